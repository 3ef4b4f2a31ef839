/*
 * Implements the filter primitives that work pixel by pixel on one or two input maps placed over
 * an output map. Two walkers do the geometry: the one-input Walk visits the whole output and
 * clears what the input does not cover, while the two-input Walk visits just the box around both
 * inputs and leaves the rest untouched. Each Execute loads its coefficients if it has any, then
 * hands small per-pixel steps to its walker. The functions at the end fill the byte tables that
 * TSVGFilterCompTrans takes. Filters keep pointers to their maps, so the maps must outlive them.
 */
#include "Common/Render/FilterKernels.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>
#include <utility>

#include "Common/Core/ValueWriters.h"
#include "Common/Render/FilterBlendModes.h"

namespace vekt::render {

namespace {

// The output columns (or rows) [Start, End) that an input covers, for an
// output of aOutSize and an input of aInSize placed at origin aP.
struct TCoverRange {
  int Start = 0;
  int End = 0;
  bool IsEmpty() const noexcept { return End <= Start; }
};

// The origin is the input position that falls on output position 0. With an output of 10 and an
// input of 4, aP = -3 gives [3, 7) and aP = 2 gives [0, 2).
TCoverRange CoverRange(int aP, int aOutSize, int aInSize) noexcept {
  // 64-bit so that extreme origins cannot overflow.
  const long long start = std::clamp<long long>(-static_cast<long long>(aP), 0, aOutSize);
  // Using start as the lower bound keeps End from falling below Start. An input of 4 at aP = 5
  // ends at -1, which is raised to 0 and gives an empty range.
  const long long end = std::clamp<long long>(static_cast<long long>(aInSize) - aP, start, aOutSize);
  return {static_cast<int>(start), static_cast<int>(end)};
}

// Does no bounds check: x and y must come from the cover ranges of the same map and origin.
inline const TSVGPixelRec* InputPixel(const TSVGMapData& aMap, TPoint aP, int x, int y) noexcept {
  return aMap.Row(y + aP.Y) + (x + aP.X);
}

// Colour and alpha rows of a 20-value colour matrix without the offsets.
bool CopyRGBRows(const TSVGNumberArray& aMatrix, double* aTarget) noexcept {
  // On failure aTarget stays unwritten, so the caller must not use it.
  if (aMatrix.size() != 20) return false;
  for (int row = 0; row < 3; ++row) {
    // Source rows have five columns and target rows four: row 1, column 2 is read from index 7 and
    // stored at index 6.
    for (int col = 0; col < 4; ++col) aTarget[row * 4 + col] = aMatrix[static_cast<size_t>(row * 5 + col)];
  }
  return true;
}

}  // namespace

// TSVGCustomFilter

TSVGCustomFilter::TSVGCustomFilter() : FProcClear(&TSVGCustomFilter::ProcClear) {}

// The clear step that stays in force when a filter is built without one of its own.
void TSVGCustomFilter::ProcClear(TSVGPixelRec* POut, int, int) { *POut = TSVGPixelRec{}; }

// TSVGFilterCoverArea

TSVGFilterCoverArea::TSVGFilterCoverArea(const TSVGMapData& aMapIn, TProcCoverCopy aProcCopy,
                                         TProcCoverClear aProcClear, TPoint aP, TSVGMapData& aMapOut)
    : FMapIn(&aMapIn), FMapOut(&aMapOut), FP(aP), FProcCopy(std::move(aProcCopy)) {
  // An empty callback keeps the default from the base constructor, so Execute can call FProcClear
  // without testing it.
  if (aProcClear) FProcClear = std::move(aProcClear);
}

// For derived filters that pass their own steps to Walk. FProcCopy stays empty here, so the
// inherited Execute would do nothing.
TSVGFilterCoverArea::TSVGFilterCoverArea(const TSVGMapData& aMapIn, TPoint aP, TSVGMapData& aMapOut)
    : FMapIn(&aMapIn), FMapOut(&aMapOut), FP(aP) {}

// Calls exactly one of the two steps for each output pixel, row by row and left to right. As a
// template it lets the derived filters pass plain functions and lambdas without going through
// std::function.
template <class CopyOp, class ClearOp>
void TSVGFilterCoverArea::Walk(CopyOp copyOp, ClearOp clearOp) {
  const int width = FMapOut->GetWidth();
  const int height = FMapOut->GetHeight();
  const TCoverRange xs = CoverRange(FP.X, width, FMapIn->GetWidth());
  const TCoverRange ys = CoverRange(FP.Y, height, FMapIn->GetHeight());
  for (int y = 0; y < height; ++y) {
    PSVGPixelRec out = FMapOut->Row(y);
    // Rows without input are finished before InputPixel is called, which would otherwise form a
    // pointer outside the input map.
    if (ys.IsEmpty() || xs.IsEmpty() || y < ys.Start || y >= ys.End) {
      for (int x = 0; x < width; ++x) clearOp(out + x, x, y);
      continue;
    }
    // Starts at the first covered column and advances together with x through the middle loop.
    // With FP.X = -3 output column 3 reads input column 0.
    const TSVGPixelRec* in = InputPixel(*FMapIn, FP, xs.Start, y);
    for (int x = 0; x < xs.Start; ++x) clearOp(out + x, x, y);
    for (int x = xs.Start; x < xs.End; ++x, ++in) copyOp(in, out + x, x, y);
    for (int x = xs.End; x < width; ++x) clearOp(out + x, x, y);
  }
}

void TSVGFilterCoverArea::Execute() {
  // Without a copy step the output is left as it is; not even the clear step runs.
  if (!FProcCopy) return;
  Walk([this](const TSVGPixelRec* in, TSVGPixelRec* out, int x, int y) { FProcCopy(in, out, x, y); },
       [this](TSVGPixelRec* out, int x, int y) { FProcClear(out, x, y); });
}

// TSVGFilterCoverAreas

TSVGFilterCoverAreas::TSVGFilterCoverAreas(const TSVGMapData& aMapIn1, const TSVGMapData& aMapIn2,
                                           TProcCoverCombine aProcCombine, TProcCoverCopy aProcCopy,
                                           TProcCoverClear aProcClear, TPoint aP1, TPoint aP2,
                                           TSVGMapData& aMapOut)
    : FMapIn1(&aMapIn1),
      FMapIn2(&aMapIn2),
      FMapOut(&aMapOut),
      FP1(aP1),
      FP2(aP2),
      FProcCopy(std::move(aProcCopy)),
      FProcCombine(std::move(aProcCombine)) {
  if (aProcClear) FProcClear = std::move(aProcClear);
}

TSVGFilterCoverAreas::TSVGFilterCoverAreas(const TSVGMapData& aMapIn1, const TSVGMapData& aMapIn2, TPoint aP1,
                                           TPoint aP2, TSVGMapData& aMapOut)
    : FMapIn1(&aMapIn1), FMapIn2(&aMapIn2), FMapOut(&aMapOut), FP1(aP1), FP2(aP2) {}

// Chooses a step by how many inputs cover a pixel: combineOp for both, copyOp for one, clearOp for
// neither. Passing nullptr as copyOp sends the single-input pixels to combineOp as well, with the
// inputs kept in their order because many operators are not symmetric.
template <class CombineOp, class CopyOp, class ClearOp>
void TSVGFilterCoverAreas::Walk(CombineOp combineOp, CopyOp copyOp, ClearOp clearOp) {
  const int width = FMapOut->GetWidth();
  const int height = FMapOut->GetHeight();
  TCoverRange xs1 = CoverRange(FP1.X, width, FMapIn1->GetWidth());
  TCoverRange ys1 = CoverRange(FP1.Y, height, FMapIn1->GetHeight());
  TCoverRange xs2 = CoverRange(FP2.X, width, FMapIn2->GetWidth());
  TCoverRange ys2 = CoverRange(FP2.Y, height, FMapIn2->GetHeight());
  // An input that covers nothing takes no part in the box.
  const bool has1 = !xs1.IsEmpty() && !ys1.IsEmpty();
  const bool has2 = !xs2.IsEmpty() && !ys2.IsEmpty();
  // With nothing covered there is no box, and the output keeps its old pixels instead of being
  // cleared.
  if (!has1 && !has2) return;
  // Both axes are emptied together. An input that misses the output only vertically still has a
  // filled column range, which would otherwise widen the box.
  if (!has1) xs1 = ys1 = TCoverRange{};
  if (!has2) xs2 = ys2 = TCoverRange{};
  // An emptied range starts at 0, so a plain minimum would pull the box to the left edge. The
  // maximum of the ends needs no such care, since an end of 0 never wins over a real one.
  const TCoverRange boxX{!has1 ? xs2.Start : !has2 ? xs1.Start : std::min(xs1.Start, xs2.Start),
                         std::max(xs1.End, xs2.End)};
  const TCoverRange boxY{!has1 ? ys2.Start : !has2 ? ys1.Start : std::min(ys1.Start, ys2.Start),
                         std::max(ys1.End, ys2.End)};
  // CoverRange already limits the ranges to the output size; this stops the walk before a write
  // outside the map if that ever changes.
  if (boxX.Start < 0 || boxY.Start < 0 || boxX.End > width || boxY.End > height) {
    throw Exception("Outbuffer overflow");
  }
  // Within a row the coverage only changes at the range ends, so each row
  // is walked in segments of constant coverage.
  int cuts[6] = {boxX.Start, boxX.End, xs1.Start, xs1.End, xs2.Start, xs2.End};
  // The 0, 0 of an absent input may lie left of the box and is moved to its start. Inputs over
  // columns [2, 6) and [4, 9) give the sorted cuts 2, 2, 4, 6, 9, 9: copy 2 to 4, combine 4 to 6,
  // copy 6 to 9.
  for (int& cut : cuts) cut = std::clamp(cut, boxX.Start, boxX.End);
  std::sort(std::begin(cuts), std::end(cuts));
  for (int y = boxY.Start; y < boxY.End; ++y) {
    PSVGPixelRec out = FMapOut->Row(y);
    const bool row1 = y >= ys1.Start && y < ys1.End;
    const bool row2 = y >= ys2.Start && y < ys2.End;
    for (int i = 0; i + 1 < 6; ++i) {
      const int start = cuts[i];
      const int end = cuts[i + 1];
      // Clamped or shared range ends produce equal cuts, which make empty segments.
      if (start == end) continue;
      // Testing the first column is enough, because no range begins or ends inside a segment.
      const bool in1 = row1 && start >= xs1.Start && start < xs1.End;
      const bool in2 = row2 && start >= xs2.Start && start < xs2.End;
      if (in1 && in2) {
        const TSVGPixelRec* p1 = InputPixel(*FMapIn1, FP1, start, y);
        const TSVGPixelRec* p2 = InputPixel(*FMapIn2, FP2, start, y);
        for (int x = start; x < end; ++x, ++p1, ++p2) combineOp(p1, p2, out + x, x, y);
      } else if (in1 || in2) {
        const TSVGPixelRec* p = in1 ? InputPixel(*FMapIn1, FP1, start, y) : InputPixel(*FMapIn2, FP2, start, y);
        // Has to be decided at compile time: a null pointer type cannot be called, so the copying
        // branch must be discarded for it.
        if constexpr (std::is_null_pointer_v<CopyOp>) {
          // The missing input is transparent there.
          static constexpr TSVGPixelRec kClear{};
          for (int x = start; x < end; ++x, ++p) {
            if (in1)
              combineOp(p, &kClear, out + x, x, y);
            else
              combineOp(&kClear, p, out + x, x, y);
          }
        } else {
          for (int x = start; x < end; ++x, ++p) copyOp(p, out + x, x, y);
        }
      } else {
        // Reached inside the box only, for example in the gap between two separate inputs or in
        // the free corners of two that overlap diagonally.
        for (int x = start; x < end; ++x) clearOp(out + x, x, y);
      }
    }
  }
}

void TSVGFilterCoverAreas::Execute() {
  // Both steps are required, even if the placement of the inputs would use just one of them.
  if (!FProcCombine || !FProcCopy) return;
  Walk([this](const TSVGPixelRec* in1, const TSVGPixelRec* in2, TSVGPixelRec* out, int x,
              int y) { FProcCombine(in1, in2, out, x, y); },
       [this](const TSVGPixelRec* in, TSVGPixelRec* out, int x, int y) { FProcCopy(in, out, x, y); },
       [this](TSVGPixelRec* out, int x, int y) { FProcClear(out, x, y); });
}

namespace {

// The two unused parameters are the output position, which the walkers pass to every step.
inline void ClearPixel(TSVGPixelRec* out, int, int) noexcept { *out = TSVGPixelRec{}; }

inline void CopyPixel(const TSVGPixelRec* in, TSVGPixelRec* out, int, int) noexcept { *out = *in; }

}  // namespace

// Per-pixel kernels

TSVGFilterCopy::TSVGFilterCopy(const TSVGMapData& aMapIn, TPoint aP, TSVGMapData& aMapOut)
    : TSVGFilterCoverArea(aMapIn, aP, aMapOut) {}

void TSVGFilterCopy::Execute() { Walk(CopyPixel, ClearPixel); }

TSVGFilterCopyAlpha::TSVGFilterCopyAlpha(const TSVGMapData& aMapIn, TPoint aP, TSVGMapData& aMapOut)
    : TSVGFilterCoverArea(aMapIn, aP, aMapOut) {}

void TSVGFilterCopyAlpha::Execute() {
  // The new pixel is complete before it is stored, so input and output may be the same pixel.
  Walk([](const TSVGPixelRec* in, TSVGPixelRec* out, int, int) { *out = TSVGPixelRec{0, 0, 0, in->A}; },
       ClearPixel);
}

TSVGFilterColorMatrix::TSVGFilterColorMatrix(const TSVGMapData& aMapIn, const TSVGNumberArray& aMatrix, TPoint aP,
                                             TSVGMapData& aMapOut)
    : TSVGFilterCoverArea(aMapIn, aP, aMapOut), FMatrix(aMatrix) {}

void TSVGFilterColorMatrix::Execute() {
  // A matrix of any other length leaves the output untouched; it is not cleared either.
  if (FMatrix.size() != 20) return;
  // The addresses are listed in the order of the flat matrix, five per row, so value 7 goes to
  // a12. The order must stay in step with the matrix layout.
  double* coefficients[20] = {&a00, &a01, &a02, &a03, &a04, &a10, &a11, &a12, &a13, &a14,
                              &a20, &a21, &a22, &a23, &a24, &a30, &a31, &a32, &a33, &a34};
  for (size_t i = 0; i < 20; ++i) *coefficients[i] = FMatrix[i];
  Walk(
      [this](const TSVGPixelRec* in, TSVGPixelRec* out, int, int) {
        // A transparent pixel has no colour, but the offset column still
        // applies to it: a matrix that raises alpha or inverts it paints
        // the area around the shape.
        const TSVGPixelRec p = in->A == 0 ? TSVGPixelRec{} : *in;
        const double r = p.R, g = p.G, b = p.B, a = p.A;
        // Channels are in 0..255 while the offset column is in 0..1, hence the factor 255: an a04
        // of 0.5 adds 127.5. For alpha, a33 = -1 with a34 = 1 turns 0 into 255 and 255 into 0.
        out->R = ClampToByte(a00 * r + a01 * g + a02 * b + a03 * a + a04 * 255);
        out->G = ClampToByte(a10 * r + a11 * g + a12 * b + a13 * a + a14 * 255);
        out->B = ClampToByte(a20 * r + a21 * g + a22 * b + a23 * a + a24 * 255);
        out->A = ClampToByte(a30 * r + a31 * g + a32 * b + a33 * a + a34 * 255);
        // A pixel the matrix leaves without alpha has no colour either: a
        // later primitive that raises its alpha shows black there.
        if (out->A == 0) *out = TSVGPixelRec{};
      },
      ClearPixel);
}

TSVGFilterColorMatrix3x4::TSVGFilterColorMatrix3x4(const TSVGMapData& aMapIn, TSVGNumberArray aMatrix, TPoint aP,
                                                   TSVGMapData& aMapOut)
    : TSVGFilterCoverArea(aMapIn, aP, aMapOut), FMatrix(std::move(aMatrix)) {}

void TSVGFilterColorMatrix3x4::Execute() {
  double values[12];
  // The offset column and the alpha row are dropped here, so this filter can neither add a
  // constant to a colour nor change alpha.
  if (!CopyRGBRows(FMatrix, values)) return;
  double* coefficients[12] = {&a00, &a01, &a02, &a03, &a10, &a11, &a12, &a13, &a20, &a21, &a22, &a23};
  for (int i = 0; i < 12; ++i) *coefficients[i] = values[i];
  Walk(
      [this](const TSVGPixelRec* in, TSVGPixelRec* out, int, int) {
        // Copied first, because writing out->R would change the input of the next two lines if
        // both pointers named the same pixel.
        const TSVGPixelRec p = *in;
        // There is no offset that could paint a transparent pixel, so it stays transparent
        // whatever colour bytes it still holds.
        if (p.A == 0) {
          *out = TSVGPixelRec{};
          return;
        }
        const double r = p.R, g = p.G, b = p.B, a = p.A;
        out->R = ClampToByte(a00 * r + a01 * g + a02 * b + a03 * a);
        out->G = ClampToByte(a10 * r + a11 * g + a12 * b + a13 * a);
        out->B = ClampToByte(a20 * r + a21 * g + a22 * b + a23 * a);
        out->A = p.A;
      },
      ClearPixel);
}

// The matrix is built once from the saturation; the inherited Execute does the rest and expects 20
// values from the helper.
TSVGFilterSaturate::TSVGFilterSaturate(const TSVGMapData& aMapIn, double aSaturation, TPoint aP,
                                       TSVGMapData& aMapOut)
    : TSVGFilterColorMatrix3x4(aMapIn, SVGColorMatrixSaturate(aSaturation), aP, aMapOut) {}

TSVGFilterHueRotate::TSVGFilterHueRotate(const TSVGMapData& aMapIn, double aDegrees, TPoint aP,
                                         TSVGMapData& aMapOut)
    : TSVGFilterColorMatrix3x4(aMapIn, SVGColorMatrixHueRotate(aDegrees), aP, aMapOut) {}

TSVGFilterLuminanceToAlpha::TSVGFilterLuminanceToAlpha(const TSVGMapData& aMapIn, TPoint aP, TSVGMapData& aMapOut)
    : TSVGFilterCoverArea(aMapIn, aP, aMapOut) {}

// The brightness of a pixel becomes its alpha and the colour goes to black. Transparent pixels are
// caught first, so that colour bytes left in them cannot produce alpha.
void TSVGFilterLuminanceToAlpha::Execute() {
  Walk(
      [](const TSVGPixelRec* in, TSVGPixelRec* out, int, int) {
        const TSVGPixelRec p = *in;
        *out = p.A == 0 ? TSVGPixelRec{} : TSVGPixelRec{0, 0, 0, ClampToByte(SVGLuminance(p))};
      },
      ClearPixel);
}

TSVGFilterLuminanceToAlphaMask::TSVGFilterLuminanceToAlphaMask(const TSVGMapData& aMapIn, TPoint aP,
                                                               TSVGMapData& aMapOut)
    : TSVGFilterCoverArea(aMapIn, aP, aMapOut) {}

// Unlike the other one-input filters this one reads the output as well: the map must already hold
// the content to be masked, and the input is the mask. Content the mask does not cover is cleared.
void TSVGFilterLuminanceToAlphaMask::Execute() {
  // Mask content is mostly runs of one colour: the luminance of the last
  // colour read is kept for the pixels that repeat it, and a fully bright
  // pixel leaves the output as it is.
  uint32_t lastColor = 0;
  // The two starting values must belong together, since a first pixel of colour 0 uses this
  // luminance without computing it.
  unsigned lastLuminance = 0;
  Walk(
      [&](const TSVGPixelRec* in, TSVGPixelRec* out, int, int) {
        const uint32_t color = in->Color();
        if (color != lastColor) {
          lastColor = color;
          lastLuminance = RoundToByte(SVGLuminance(*in));
        }
        const unsigned l = lastLuminance;
        if (l == 255) return;
        // All four bytes shrink by the same factor, so colour and alpha keep their ratio. A byte
        // of 200 under luminance 128 becomes 25600 / 255, which is 100.
        out->B = static_cast<uint8_t>(RoundDivideBy255(out->B * l));
        out->G = static_cast<uint8_t>(RoundDivideBy255(out->G * l));
        out->R = static_cast<uint8_t>(RoundDivideBy255(out->R * l));
        out->A = static_cast<uint8_t>(RoundDivideBy255(out->A * l));
      },
      ClearPixel);
}

// The tables come in the order alpha, blue, green, red and share one type, so the compiler does
// not notice two that are swapped.
TSVGFilterCompTrans::TSVGFilterCompTrans(const TSVGMapData& aMapIn, const TSVGPixelConvTable& aTableA,
                                         const TSVGPixelConvTable& aTableB, const TSVGPixelConvTable& aTableG,
                                         const TSVGPixelConvTable& aTableR, TPoint aP, TSVGMapData& aMapOut,
                                         bool aTransparentIsBlack)
    : TSVGFilterCoverArea(aMapIn, aP, aMapOut),
      FTransparentIsBlack(aTransparentIsBlack),
      FTableR(aTableR),
      FTableG(aTableG),
      FTableB(aTableB),
      FTableA(aTableA) {}

// Each channel is looked up in its own table, independent of the other three. A byte can index the
// whole table, so no range test is needed.
void TSVGFilterCompTrans::Execute() {
  Walk(
      [this](const TSVGPixelRec* in, TSVGPixelRec* out, int, int) {
        // Functions that raise alpha show the colour they give to black
        // where a pixel had none, not the colour an earlier primitive left
        // in its straight colour bytes when it took the alpha away.
        const TSVGPixelRec p = FTransparentIsBlack && in->A == 0 ? TSVGPixelRec{} : *in;
        *out = TSVGPixelRec{FTableB[p.B], FTableG[p.G], FTableR[p.R], FTableA[p.A]};
      },
      ClearPixel);
}

// Displacement

TSVGFilterPixelShift::TSVGFilterPixelShift(const TSVGMapData& aMapImage, TSVGColorComponent aYChannel,
                                           TSVGColorComponent aXChannel, double aScale, TPoint aPDisplacement,
                                           TPoint aPImage, const TSVGMapData& aMapDisplacement,
                                           TSVGMapData& aMapOut)
    : TSVGFilterCoverArea(aMapDisplacement, aPDisplacement, aMapOut),
      FWidth(aMapImage.GetWidth()),
      FHeight(aMapImage.GetHeight()),
      FScale(aScale),
      FXChannel(aXChannel),
      FYChannel(aYChannel),
      FPImage(aPImage),
      FPSrce(&aMapImage.GetRows()) {
  // Execute uses both values as an index into a table of four channels, so a larger one is refused
  // at construction.
  if (aXChannel > ccAlpha || aYChannel > ccAlpha) throw Exception("Invalid color component");
}

void TSVGFilterPixelShift::Execute() {
  const TSVGPixelRecArray& rows = *FPSrce;
  // Indexed by TSVGColorComponent, so the entries must stay in the order of that enumeration.
  static constexpr uint8_t TSVGPixelRec::*kChannels[4] = {&TSVGPixelRec::B, &TSVGPixelRec::G, &TSVGPixelRec::R,
                                                          &TSVGPixelRec::A};
  const auto xChannel = kChannels[FXChannel];
  const auto yChannel = kChannels[FYChannel];
  const double originX = FPImage.X;
  const double originY = FPImage.Y;
  // Positions outside the image read as transparent, which makes its border fade out when a sample
  // falls between the last pixel and the outside.
  auto imagePixel = [&](int x, int y) -> TSVGPixelRec {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return {};
    return rows[static_cast<size_t>(y)][x];
  };
  // The map being walked is the displacement map. Its pixels only say where to read; the colours
  // come from the image through imagePixel.
  Walk(
      [&](const TSVGPixelRec* in, TSVGPixelRec* out, int x, int y) {
        // A channel byte of 0 shifts by minus half the scale and 255 by plus half: with a scale of
        // 20 the shift runs from -10 to 10. No byte gives exactly zero, as the middle would be
        // 127.5.
        const double sx = originX + x + (in->*xChannel / 255.0 - 0.5) * FScale;
        const double sy = originY + y + (in->*yChannel / 255.0 - 0.5) * FScale;
        // Outside [-1, size) all four neighbours are outside the image; the
        // test also keeps huge or NaN positions away from int conversion.
        if (!(sx >= -1.0 && sx < FWidth && sy >= -1.0 && sy < FHeight)) {
          *out = TSVGPixelRec{};
          return;
        }
        // Rounded down rather than cut off: a position of -0.25 must give -1, and a plain
        // conversion would give 0 and a negative weight.
        const int x0 = static_cast<int>(std::floor(sx));
        const int y0 = static_cast<int>(std::floor(sy));
        // The nearer neighbour weighs more and each pair adds up to 1. For sx = 3.25 column 3 gets
        // 0.75 and column 4 gets 0.25.
        const double wx0 = x0 + 1 - sx, wx1 = sx - x0;
        const double wy0 = y0 + 1 - sy, wy1 = sy - y0;
        const TSVGPixelRec p00 = imagePixel(x0, y0), p10 = imagePixel(x0 + 1, y0);
        const TSVGPixelRec p01 = imagePixel(x0, y0 + 1), p11 = imagePixel(x0 + 1, y0 + 1);
        // Mixes one channel across the upper and the lower pair first, then mixes the two rows.
        auto mix = [&](uint8_t TSVGPixelRec::*c) {
          return TruncToByte((wx0 * p00.*c + wx1 * p10.*c) * wy0 + (wx0 * p01.*c + wx1 * p11.*c) * wy1);
        };
        *out = TSVGPixelRec{mix(&TSVGPixelRec::B), mix(&TSVGPixelRec::G), mix(&TSVGPixelRec::R),
                            mix(&TSVGPixelRec::A)};
      },
      ClearPixel);
}

// Blend

namespace {

// Applies one colour formula to the three colour bytes; alpha follows the same rule for all the
// formulas below. These formulas treat colours as already multiplied by their alpha.
template <class ColorOp>
void BlendPixel(const TSVGPixelRec* in1, const TSVGPixelRec* in2, TSVGPixelRec* out, ColorOp colorOp) noexcept {
  const unsigned qa = in1->A;
  const unsigned qb = in2->A;
  // Both inputs are copied before the first write, so the output may be one of them.
  const TSVGPixelRec a = *in1;
  const TSVGPixelRec b = *in2;
  out->B = ClampToByte(colorOp(a.B, b.B, qa, qb));
  out->G = ClampToByte(colorOp(a.G, b.G, qa, qb));
  out->R = ClampToByte(colorOp(a.R, b.R, qa, qb));
  // The transparent parts multiply: two alphas of 128 leave 127 * 127 / 255, about 63, and give
  // 192.
  out->A = static_cast<uint8_t>(255 - FastDivideBy255((255 - qa) * (255 - qb)));
}

// The first input lies on top, and the second shows through by the alpha the first leaves free.
// With a = 100, qa = 128 and b = 200 the second adds 25400 / 255, a little under 100.
int BlendNormal(int a, int b, unsigned qa, unsigned) noexcept {
  return a + static_cast<int>(FastDivideBy255((255 - qa) * b));
}

// The first two terms keep each colour where the other input is transparent, the third multiplies
// where both have colour. With two opaque inputs just a * b / 255 remains, so white leaves the
// other colour unchanged.
int BlendMultiply(int a, int b, unsigned qa, unsigned qb) noexcept {
  return static_cast<int>(FastDivideBy255((255 - qa) * b + (255 - qb) * a + a * b));
}

// Needs no alpha: a colour of 0 adds nothing and takes nothing away. Two values of 128 give 256
// less about 64.
int BlendScreen(int a, int b, unsigned, unsigned) noexcept {
  return b + a - static_cast<int>(FastDivideBy255(a * b));
}

// Lays each input over the other and keeps the darker result. For opaque inputs this is the
// smaller byte: 80 and 200 give 80.
int BlendDarken(int a, int b, unsigned qa, unsigned qb) noexcept {
  return std::min(a + static_cast<int>(FastDivideBy255((255 - qa) * b)),
                  b + static_cast<int>(FastDivideBy255((255 - qb) * a)));
}

// The same two layerings as BlendDarken, but the brighter one wins.
int BlendLighten(int a, int b, unsigned qa, unsigned qb) noexcept {
  return std::max(a + static_cast<int>(FastDivideBy255((255 - qa) * b)),
                  b + static_cast<int>(FastDivideBy255((255 - qb) * a)));
}

}  // namespace

TSVGFilterBlend::TSVGFilterBlend(const TSVGMapData& aMapIn1, const TSVGMapData& aMapIn2, TSVGBlendMode aBlendMode,
                                 TPoint aP1, TPoint aP2, TSVGMapData& aMapOut)
    : TSVGFilterCoverAreas(aMapIn1, aMapIn2, aP1, aP2, aMapOut), FBlendMode(aBlendMode) {}

void TSVGFilterBlend::Execute() {
  // Where one input is missing its partner's pixel is copied. The five formulas above come to the
  // same value against a transparent pixel, apart from rounding, so copying just saves the work.
  auto run = [this](auto colorOp) {
    Walk([colorOp](const TSVGPixelRec* in1, const TSVGPixelRec* in2, TSVGPixelRec* out, int,
                   int) { BlendPixel(in1, in2, out, colorOp); },
         CopyPixel, ClearPixel);
  };
  switch (FBlendMode) {
    case bmMultiply:
      run(BlendMultiply);
      break;
    case bmScreen:
      run(BlendScreen);
      break;
    case bmDarken:
      run(BlendDarken);
      break;
    case bmLighten:
      run(BlendLighten);
      break;
    case bmNormal:
      run(BlendNormal);
      break;
    // The remaining modes go through one function that receives the mode for each pixel. They use
    // the same walk and the same copy and clear steps.
    default: {
      const TSVGBlendMode mode = FBlendMode;
      Walk([mode](const TSVGPixelRec* in1, const TSVGPixelRec* in2, TSVGPixelRec* out, int,
                  int) { SVGBlendPixelMode(*in1, *in2, *out, mode); },
           CopyPixel, ClearPixel);
      break;
    }
  }
}

// Composite

namespace {

// Applies the same integer formula to the colour bytes (with a, b) and to
// alpha (with qa, qb), clamping each result to a byte.
template <class ColorOp, class AlphaOp>
void CompositePixel(const TSVGPixelRec* in1, const TSVGPixelRec* in2, TSVGPixelRec* out, ColorOp colorOp,
                    AlphaOp alphaOp) noexcept {
  const unsigned qa = in1->A;
  const unsigned qb = in2->A;
  const TSVGPixelRec a = *in1;
  const TSVGPixelRec b = *in2;
  // The operators return unsigned values that may pass 255, as in 200 + 100 for the lighter
  // operator; the clamp brings them back to a byte.
  out->B = ClampToByte(static_cast<int>(colorOp(a.B, b.B, qa, qb)));
  out->G = ClampToByte(static_cast<int>(colorOp(a.G, b.G, qa, qb)));
  out->R = ClampToByte(static_cast<int>(colorOp(a.R, b.R, qa, qb)));
  out->A = ClampToByte(static_cast<int>(alphaOp(qa, qb)));
}

}  // namespace

TSVGFilterComposite::TSVGFilterComposite(const TSVGMapData& aMapIn1, const TSVGMapData& aMapIn2,
                                         TSVGCompositeOperator aOperator, double aK1, double aK2, double aK3,
                                         double aK4, TPoint aP1, TPoint aP2, TSVGMapData& aMapOut)
    : TSVGFilterCoverAreas(aMapIn1, aMapIn2, aP1, aP2, aMapOut),
      FOperator(aOperator),
      FK1(aK1),
      FK2(aK2),
      FK3(aK3),
      FK4(aK4) {}

void TSVGFilterComposite::Execute() {
  // Where only one input has pixels, over and lighter give that input;
  // every other operator is computed against a transparent partner.
  auto run = [this](auto colorOp, auto alphaOp) {
    auto combine = [colorOp, alphaOp](const TSVGPixelRec* in1, const TSVGPixelRec* in2, TSVGPixelRec* out, int,
                                      int) { CompositePixel(in1, in2, out, colorOp, alphaOp); };
    // Copying would be wrong for the others: coIn, for instance, must give 0 where its second
    // input is missing.
    if (FOperator == coOver || FOperator == coLighter)
      Walk(combine, CopyPixel, ClearPixel);
    else
      Walk(combine, nullptr, ClearPixel);
  };
  switch (FOperator) {
    case coOver:
      // Truncates its quotient: a = 100, qa = 128 and b = 200 give 100 + 99. The sum stays in
      // range as long as no colour exceeds its alpha.
      run([](unsigned a, unsigned b, unsigned qa, unsigned) { return a + (255 - qa) * b / 255; },
          [](unsigned qa, unsigned qb) { return qa + (255 - qa) * qb / 255; });
      break;
    // The Porter-Duff operators round their products: truncated, the faint
    // edge of a shadow cut out with "in" lost its colour.
    case coIn:
      // Keeps the first input in proportion to the alpha of the second: a = 200 under qb = 128
      // gives 100.
      run([](unsigned a, unsigned, unsigned, unsigned qb) { return RoundDivideBy255(qb * a); },
          [](unsigned qa, unsigned qb) { return RoundDivideBy255(qa * qb); });
      break;
    case coOut:
      // The counterpart of coIn: the first input remains by the alpha the second leaves free, so
      // an opaque second input removes it.
      run([](unsigned a, unsigned, unsigned, unsigned qb) { return RoundDivideBy255((255 - qb) * a); },
          [](unsigned qa, unsigned qb) { return RoundDivideBy255((255 - qb) * qa); });
      break;
    case coTop:
      // In the alpha formula the terms with qa cancel to 255 * qb, so the result always has the
      // alpha of the second input.
      run([](unsigned a, unsigned b, unsigned qa, unsigned qb) { return RoundDivideBy255(qb * a + (255 - qa) * b); },
          [](unsigned qa, unsigned qb) { return RoundDivideBy255(qb * qa + (255 - qa) * qb); });
      break;
    case coXor:
      // Each input remains only where the other is transparent; two opaque pixels give 0.
      run([](unsigned a, unsigned b, unsigned qa,
             unsigned qb) { return RoundDivideBy255((255 - qb) * a + (255 - qa) * b); },
          [](unsigned qa, unsigned qb) { return RoundDivideBy255((255 - qb) * qa + (255 - qa) * qb); });
      break;
    case coLighter:
      // The sums can reach 510 and rely on the clamp in CompositePixel.
      run([](unsigned a, unsigned b, unsigned, unsigned) { return a + b; },
          [](unsigned qa, unsigned qb) { return qa + qb; });
      break;
    case coArithmetic: {
      // Passes nullptr as the copy step because the coefficients also apply where a single input
      // has pixels: k2 scales the first input and k4 adds its constant there. Holding arithmetic
      // by reference is fine, as Walk returns before it goes out of scope.
      const auto walk = [this](auto arithmetic) {
        Walk(
            [&arithmetic](const TSVGPixelRec* in1, const TSVGPixelRec* in2, TSVGPixelRec* out, int, int) {
              const TSVGPixelRec a = *in1;
              const TSVGPixelRec b = *in2;
              *out = TSVGPixelRec{arithmetic(a.B, b.B), arithmetic(a.G, b.G), arithmetic(a.R, b.R),
                                  arithmetic(a.A, b.A)};
            },
            nullptr, ClearPixel);
      };
      // Up to this size no term or sum of the channel formula in 0..255
      // units overflows.
      constexpr double kPlainLimit = 1e300;
      const double big = std::max({std::fabs(FK1), std::fabs(FK2), std::fabs(FK3), std::fabs(FK4)});
      if (!(big > kPlainLimit)) {
        // Moves the formula from 0..1 to byte units: the product of two bytes is one factor of 255
        // too large, and the constant one too small. With k1 = 1, two bytes of 255 give 255.
        const double k1 = FK1 / 255, k2 = FK2, k3 = FK3, k4 = FK4 * 255;
        walk([=](uint8_t a, uint8_t b) { return RoundToByte(k1 * a * b + k2 * a + k3 * b + k4); });
        break;
      }
      // Larger (or infinite) coefficients are divided by the largest one and
      // the sum multiplied back: a channel of 0 then adds nothing however
      // large its coefficient, coefficients that cancel still cancel, and a
      // result beyond the range saturates instead of becoming inf - inf.
      static constexpr double kMax = std::numeric_limits<double>::max();
      // Limited to the largest finite double, since dividing an infinite coefficient by an
      // infinite scale would give NaN.
      const double scale = std::min(big, kMax);
      const auto unit = [scale](double aK) { return std::clamp(aK, -kMax, kMax) / scale; };
      const double k1 = unit(FK1) / 255, k2 = unit(FK2), k3 = unit(FK3), k4 = unit(FK4) * 255;
      // Multiplying back comes last. For k2 = 1e308, k3 = -1e308 and equal bytes the scaled terms
      // cancel to 0, where the plain formula would subtract infinity from infinity.
      walk([=](uint8_t a, uint8_t b) { return RoundToByte((k1 * a * b + k2 * a + k3 * b + k4) * scale); });
      break;
    }
    default:
      // An operator outside the enumeration writes nothing.
      break;
  }
}

// Component-transfer tables

void SVGCompTransTableInitIdentity(TSVGPixelConvTable& aTable) noexcept {
  for (int i = 0; i < 256; ++i) aTable[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
}

// Treats the n values as the corner points of n - 1 equally long straight segments over the input
// range. Without values the table changes nothing.
void SVGCompTransTableInitTable(TSVGPixelConvTable& aTable, const TSVGNumberArray& aValues) noexcept {
  const size_t n = aValues.size();
  if (n == 0) {
    SVGCompTransTableInitIdentity(aTable);
    return;
  }
  // One value has no segment, and the formula below would divide by zero; the table becomes
  // constant.
  if (n == 1) {
    aTable.fill(ClampToByte(aValues[0] * 255));
    return;
  }
  const double segments = static_cast<double>(n - 1);
  // Stops at 254, which keeps k at n - 2 or less and makes k + 1 a valid index. Input 255 would
  // give k = n - 1 and is set after the loop.
  for (int i = 0; i < 255; ++i) {
    const size_t k = (n - 1) * static_cast<size_t>(i) / 255;
    // The bracket is the distance from the start of segment k, and multiplying by segments turns
    // it into 0..1. For the values 0, 1, 0 and i = 64, k is 0 and v is about 0.502, so the entry
    // is 128.
    const double v = aValues[k] + (i / 255.0 - k / segments) * segments * (aValues[k + 1] - aValues[k]);
    aTable[static_cast<size_t>(i)] = ClampToByte(v * 255);
  }
  aTable[255] = ClampToByte(aValues[n - 1] * 255);
}

void SVGCompTransTableInitDiscrete(TSVGPixelConvTable& aTable, const TSVGNumberArray& aValues) noexcept {
  const size_t n = aValues.size();
  if (n == 0) {
    SVGCompTransTableInitIdentity(aTable);
    return;
  }
  for (int i = 0; i < 256; ++i) {
    // Splits the input into n steps without interpolation. With four values, 63 gives step 0 and
    // 64 gives step 1; 255 would give 4 and is held at the last step, 3.
    const size_t k = std::min(n * static_cast<size_t>(i) / 255, n - 1);
    aTable[static_cast<size_t>(i)] = ClampToByte(aValues[k] * 255);
  }
}

void SVGCompTransTableInitLinear(TSVGPixelConvTable& aTable, double aSlope, double aIntercept) noexcept {
  // The slope applies to the byte directly, while the intercept is in 0..1 and needs the factor
  // 255. Slope 0.5 and intercept 0.25 turn 200 into 163.75 before the clamp.
  for (int i = 0; i < 256; ++i) aTable[static_cast<size_t>(i)] = ClampToByte(i * aSlope + 255 * aIntercept);
}

void SVGCompTransTableInitGamma(TSVGPixelConvTable& aTable, double aAmplitude, double aExponent,
                                double aOffset) noexcept {
  for (int i = 0; i < 256; ++i) {
    // Computed in 0..1, because a power of the raw byte would have another scale. With amplitude
    // 1, exponent 2 and offset 0, input 128 gives about 0.252, or 64 as a byte. An exponent of 0
    // makes the table constant, since pow(0, 0) is 1 as well.
    const double v = aAmplitude * std::pow(i / 255.0, aExponent) + aOffset;
    aTable[static_cast<size_t>(i)] = ClampToByte(v * 255);
  }
}

}  // namespace vekt::render
