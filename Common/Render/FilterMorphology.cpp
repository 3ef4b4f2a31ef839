#include "Common/Render/FilterMorphology.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Common/Render/FilterLines.h"

namespace vekt::render {

namespace {

struct TMax {
  static constexpr uint8_t Neutral = 0;
  static uint8_t Apply(uint8_t a, uint8_t b) noexcept { return std::max(a, b); }
};

struct TMin {
  static constexpr uint8_t Neutral = 255;
  static uint8_t Apply(uint8_t a, uint8_t b) noexcept { return std::min(a, b); }
};

template <class Op>
void Combine(uint8_t* aOut, const uint8_t* aA, const uint8_t* aB, int aWidth) noexcept {
  for (int j = 0; j < aWidth; ++j) aOut[j] = Op::Apply(aA[j], aB[j]);
}

// The running extremes of one line (van Herk / Gil-Werman): the line is
// padded with aRadius neutral elements at both ends and cut into blocks of
// 2 aRadius + 1; G holds the extreme from each block's start, H the one to
// its end. Every window spans at most two blocks, so each output element
// costs three combinations whatever the radius.
template <class Op>
class TMorphLine {
 public:
  TMorphLine(int aCount, int aWidth, int aRadius)
      : FWidth(aWidth),
        FRadius(aRadius),
        FPadded(aCount + 2 * aRadius),
        FNeutral(static_cast<size_t>(aWidth), Op::Neutral),
        FG(static_cast<size_t>(FPadded) * aWidth),
        FH(static_cast<size_t>(FPadded) * aWidth) {}

  void Run(const uint8_t* aIn, uint8_t* aOut, int aCount) {
    const int block = 2 * FRadius + 1;
    auto element = [&](int p) -> const uint8_t* {
      const int i = p - FRadius;
      return i < 0 || i >= aCount ? FNeutral.data() : aIn + static_cast<ptrdiff_t>(i) * FWidth;
    };
    for (int p = 0; p < FPadded; ++p) {
      if (p % block == 0) {
        std::copy_n(element(p), FWidth, G(p));
      } else {
        Combine<Op>(G(p), G(p - 1), element(p), FWidth);
      }
    }
    for (int p = FPadded - 1; p >= 0; --p) {
      if (p == FPadded - 1 || (p + 1) % block == 0) {
        std::copy_n(element(p), FWidth, H(p));
      } else {
        Combine<Op>(H(p), H(p + 1), element(p), FWidth);
      }
    }
    for (int x = 0; x < aCount; ++x) {
      Combine<Op>(aOut + static_cast<ptrdiff_t>(x) * FWidth, H(x), G(x + 2 * FRadius), FWidth);
    }
  }

 private:
  uint8_t* G(int p) noexcept { return FG.data() + static_cast<ptrdiff_t>(p) * FWidth; }
  uint8_t* H(int p) noexcept { return FH.data() + static_cast<ptrdiff_t>(p) * FWidth; }

  int FWidth;
  int FRadius;
  int FPadded;
  std::vector<uint8_t> FNeutral;
  std::vector<uint8_t> FG;
  std::vector<uint8_t> FH;
};

template <class Op>
void Morphology(const TSVGMapData& aSource, TSVGMapData& aDestination, int aWidth, int aHeight, int aRadiusX,
                int aRadiusY) {
  TLineBuffers<uint8_t> lines(aWidth, aHeight);
  if (aRadiusX > 0) {
    TMorphLine<Op> line(aWidth, 4, aRadiusX);
    for (int y = 0; y < aHeight; ++y) {
      LoadRow(aSource.Row(y), aWidth, lines.A());
      line.Run(lines.A(), lines.B(), aWidth);
      StoreRow(lines.B(), aWidth, aDestination.Row(y));
    }
  } else {
    for (int y = 0; y < aHeight; ++y) std::copy_n(aSource.Row(y), aWidth, aDestination.Row(y));
  }
  if (aRadiusY == 0) return;
  for (int x0 = 0; x0 < aWidth; x0 += kStripPixels) {
    const int stripWidth = std::min(kStripPixels, aWidth - x0);
    TMorphLine<Op> line(aHeight, stripWidth * 4, aRadiusY);
    LoadStrip(aDestination, aHeight, x0, stripWidth, lines.A());
    line.Run(lines.A(), lines.B(), aHeight);
    StoreStrip(lines.B(), aHeight, x0, stripWidth, aDestination);
  }
}

}  // namespace

double SVGMorphologyWork(int aWidth, int aHeight, int aRadiusX, int aRadiusY) {
  if (aWidth <= 0 || aHeight <= 0 || aRadiusX < 0 || aRadiusY < 0 || (aRadiusX == 0 && aRadiusY == 0)) return 0;
  const double pixels = static_cast<double>(aWidth) * aHeight;
  const auto axis = [&](int aRadius, int aCount) {
    // Without a radius the rows are copied.
    if (aRadius == 0) return pixels;
    const double padded = aCount + 2.0 * std::min(aRadius, aCount - 1);
    return pixels * (2 + 1 + 2 * padded / aCount);
  };
  return axis(aRadiusX, aWidth) + (aRadiusY == 0 ? 0 : axis(aRadiusY, aHeight));
}

void SVGMorphology(const TSVGMapData& aSource, TSVGMapData& aDestination, bool aDilate, int aRadiusX,
                   int aRadiusY) {
  if (aRadiusX < 0 || aRadiusY < 0 || (aRadiusX == 0 && aRadiusY == 0)) return;
  const int width = std::min(aSource.GetWidth(), aDestination.GetWidth());
  const int height = std::min(aSource.GetHeight(), aDestination.GetHeight());
  if (width <= 0 || height <= 0) return;
  // A window as wide as the map already covers every pixel of a row from
  // any position; a larger radius changes nothing.
  const int radiusX = std::min(aRadiusX, width - 1);
  const int radiusY = std::min(aRadiusY, height - 1);
  if (aDilate) {
    Morphology<TMax>(aSource, aDestination, width, height, radiusX, radiusY);
  } else {
    Morphology<TMin>(aSource, aDestination, width, height, radiusX, radiusY);
  }
}

}  // namespace vekt::render
