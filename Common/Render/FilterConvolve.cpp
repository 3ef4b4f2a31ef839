/*
 * Slides a kernel matrix over a pixel map and writes one output pixel per position. Walk holds the
 * loop: for each output pixel it passes the source pixels under the kernel to one callback, then
 * calls a second callback that turns what was gathered into the result. The base class feeds Walk
 * its stored std::function objects, the matrix class its own ProcKernel and ProcPixel, which share
 * the running sums FR, FG, FB and FA. Source rows are read again after output rows are written, so
 * the two maps must not share pixels.
 */
#include "Common/Render/FilterConvolve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace vekt::render {

// TSVGFilterConvolve

TSVGFilterConvolve::TSVGFilterConvolve(const TSVGMapData& aMapIn, TProcConvolveKernel aProcKernel,
                                       TProcConvolvePixel aProcPixel, TSVGEdgeMode aEdgeMode, int aTargetY,
                                       int aTargetX, int aOrderY, int aOrderX, TSVGMapData& aMapOut)
    : TSVGFilterConvolve(aMapIn, aEdgeMode, aTargetY, aTargetX, aOrderY, aOrderX, aMapOut) {
  // Set in the body because a delegating constructor cannot also initialise members.
  FProcPixel = std::move(aProcPixel);
  FProcKernel = std::move(aProcKernel);
}

TSVGFilterConvolve::TSVGFilterConvolve(const TSVGMapData& aMapIn, TSVGEdgeMode aEdgeMode, int aTargetY,
                                       int aTargetX, int aOrderY, int aOrderX, TSVGMapData& aMapOut)
    : FMapIn(&aMapIn),
      FMapOut(&aMapOut),
      FOrderX(aOrderX),
      FOrderY(aOrderY),
      FTargetX(aTargetX),
      FTargetY(aTargetY),
      FEdgeMode(aEdgeMode) {}

bool TSVGFilterConvolve::CanRun() const noexcept {
  const int width = std::min(FMapIn->GetWidth(), FMapOut->GetWidth());
  const int height = std::min(FMapIn->GetHeight(), FMapOut->GetHeight());
  // An empty map fails here too, since an order of at least 1 exceeds a size of 0. Order <= size
  // also leaves at least one column and row where the whole kernel fits.
  if (FOrderX < 1 || FOrderY < 1 || FOrderX > width || FOrderY > height || FTargetX < 0 || FTargetY < 0 ||
      FTargetX >= FOrderX || FTargetY >= FOrderY) {
    return false;
  }
  return !OverBudget();
}

bool TSVGFilterConvolve::OverBudget() const noexcept {
  const int width = std::min(FMapIn->GetWidth(), FMapOut->GetWidth());
  const int height = std::min(FMapIn->GetHeight(), FMapOut->GetHeight());
  // The cast comes first so that the whole product is computed in double; four int factors could
  // overflow. A 3 x 3 kernel on 4000 x 4000 pixels costs 144 million cells and passes.
  return static_cast<double>(FOrderX) * FOrderY * width * height > kMaxConvolveCells;
}

template <class KernelOp, class PixelOp>
void TSVGFilterConvolve::Walk(KernelOp aKernelOp, PixelOp aPixelOp) {
  // CanRun is not virtual, so this is the base check even for a matrix filter; the matrix length
  // has to be tested before Walk is called.
  if (!CanRun()) return;
  const int width = std::min(FMapIn->GetWidth(), FMapOut->GetWidth());
  const int height = std::min(FMapIn->GetHeight(), FMapOut->GetHeight());
  // Output pixels whose whole kernel lies inside the map: [x0, x1) x [y0, y1).
  const int x0 = FTargetX;
  // With width 10, order 3 and target 1 the range is 1 up to 9, so columns 1 to 8 skip the edge
  // test and columns 0 and 9 take the slower branch.
  const int x1 = width - FOrderX + FTargetX + 1;
  const int y0 = FTargetY;
  const int y1 = height - FOrderY + FTargetY + 1;
  // A source coordinate outside 0..aSize-1 by the edge mode; -1 skips the
  // cell. The order never exceeds the size, so one wrap is enough.
  const auto edge = [this](int aValue, int aSize) noexcept {
    if (aValue >= 0 && aValue < aSize) return aValue;
    switch (FEdgeMode) {
      case emDuplicate:
        return aValue < 0 ? 0 : aSize - 1;
      case emWrap:
        // For a size of 10, -1 becomes 9 and 10 becomes 0.
        return aValue < 0 ? aValue + aSize : aValue - aSize;
      default:
        return -1;
    }
  };
  for (int y = 0; y < height; ++y) {
    PSVGPixelRec out = FMapOut->Row(y);
    const bool rowInside = y >= y0 && y < y1;
    for (int x = 0; x < width; ++x) {
      if (rowInside && x >= x0 && x < x1) {
        for (int ky = 0; ky < FOrderY; ++ky) {
          const TSVGPixelRec* source = FMapIn->Row(y + ky - FTargetY) + (x - FTargetX);
          // Index of the matrix value for kx = 0. In a 3 x 3 kernel ky = 0 gives 8, 7, 6 and ky =
          // 2 gives 2, 1, 0, so the top left source pixel meets the last value.
          const int rowIndex = FOrderX * (FOrderY - ky) - 1;
          for (int kx = 0; kx < FOrderX; ++kx) aKernelOp(source + kx, rowIndex - kx);
        }
      } else {
        for (int ky = 0; ky < FOrderY; ++ky) {
          const int sy = edge(y + ky - FTargetY, height);
          if (sy < 0) continue;
          const TSVGPixelRec* row = FMapIn->Row(sy);
          const int rowIndex = FOrderX * (FOrderY - ky) - 1;
          for (int kx = 0; kx < FOrderX; ++kx) {
            const int sx = edge(x + kx - FTargetX, width);
            if (sx >= 0) aKernelOp(row + sx, rowIndex - kx);
          }
        }
      }
      aPixelOp(FMapIn->Row(y) + x, out + x);
    }
  }
}

void TSVGFilterConvolve::Execute() {
  // Calling an empty std::function would throw.
  if (!FProcKernel || !FProcPixel) return;
  Walk([this](const TSVGPixelRec* in, int m) { FProcKernel(in, m); },
       [this](const TSVGPixelRec* in, TSVGPixelRec* out) { FProcPixel(in, out); });
}

// TSVGFilterConvolveMatrix

TSVGFilterConvolveMatrix::TSVGFilterConvolveMatrix(const TSVGMapData& aMapIn, bool aPreserveAlpha,
                                                   TSVGEdgeMode aEdgeMode, int aTargetY, int aTargetX,
                                                   double aBias, double aDivisor, int aOrderY, int aOrderX,
                                                   const TSVGNumberArray& aKernelMatrix, TSVGMapData& aMapOut)
    : TSVGFilterConvolve(aMapIn, aEdgeMode, aTargetY, aTargetX, aOrderY, aOrderX, aMapOut),
      FKernelMatrix(aKernelMatrix),
      // Dividing by 0 would make every byte infinite or NaN.
      FDivisor(aDivisor == 0 || std::isnan(aDivisor) ? 1.0 : aDivisor),
      FBias(aBias),
      FPreserveAlpha(aPreserveAlpha),
      FBias255(aBias * 255) {}

bool TSVGFilterConvolveMatrix::CanRun() const noexcept {
  // A matrix of another length would be read outside its values.
  return TSVGFilterConvolve::CanRun() &&
         FKernelMatrix.size() == static_cast<size_t>(FOrderX) * static_cast<size_t>(FOrderY);
}

void TSVGFilterConvolveMatrix::Execute() {
  if (!CanRun()) return;
  Walk([this](const TSVGPixelRec* in, int m) { ProcKernel(in, m); },
       [this](const TSVGPixelRec* in, TSVGPixelRec* out) { ProcPixel(in, out); });
}

void TSVGFilterConvolveMatrix::ProcKernel(const TSVGPixelRec* PIn, int aM) noexcept {
  const double k = FKernelMatrix[static_cast<size_t>(aM)];
  FR += PIn->R * k;
  FG += PIn->G * k;
  FB += PIn->B * k;
  FA += PIn->A * k;
}

void TSVGFilterConvolveMatrix::ProcPixel(const TSVGPixelRec* PIn, TSVGPixelRec* POut) noexcept {
  // Alpha is worked out before the colours because it is their upper limit.
  const uint8_t alpha = FPreserveAlpha ? 255 : ClampToByte(FA / FDivisor + FBias255);
  const double limit = alpha;
  const auto colour = [&](double aSum) noexcept -> uint8_t {
    const double value = aSum / FDivisor + FBias255;
    // Written as a negation so that NaN also ends up as 0.
    if (!(value > 0)) return 0;
    if (value > limit) return alpha;
    return static_cast<uint8_t>(value + 0.5);
  };
  POut->R = colour(FR);
  POut->G = colour(FG);
  POut->B = colour(FB);
  POut->A = FPreserveAlpha ? PIn->A : alpha;
  // The sums must start at zero for the next output pixel.
  FR = FG = FB = FA = 0;
}

}  // namespace vekt::render
