/*
 * Builds the two colour-space tables and does arithmetic on single packed colours. Some routines
 * unpack the colour into a pixel record and treat alpha apart from the colour bytes; others go
 * through PerByte, which treats all four bytes alike. The linear-light operations look bytes up in
 * the sRGB-to-linear table, combine them, and use the result as an index into the opposite table,
 * so it has to be brought into 0..255 first.
 */
#include "Common/Render/PixelMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/rtl/ColorTransfer.h"

namespace vekt {

namespace {

TSVGPixelConvTable BuildTable(double (*transfer)(double)) noexcept {
  TSVGPixelConvTable table{};
  for (int i = 0; i < 256; ++i) {
    const double v = transfer(i / 255.0);
    // Rounds half up: a transfer result of 0.5 gives 127.5 + 0.5 = 128. The transfer has to stay
    // within 0..1, because converting a double beyond the byte range is undefined.
    table[i] = static_cast<uint8_t>(std::trunc(v * 255.0 + 0.5));
  }
  return table;
}

inline uint8_t Channel(TAlphaColor aColor, int aShift) noexcept {
  return static_cast<uint8_t>(aColor >> aShift);
}

// Applies op to each of the four bytes of two colours and reassembles them.
template <class Op>
TAlphaColor PerByte(TAlphaColor aColor1, TAlphaColor aColor2, Op op) noexcept {
  TAlphaColor result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // op must return a value that fits a byte; anything larger or negative would spill into the
    // neighbouring channels through the OR.
    result |= static_cast<TAlphaColor>(op(Channel(aColor1, shift), Channel(aColor2, shift))) << shift;
  }
  return result;
}

// Maps only the colour bytes through a table; alpha is kept.
TAlphaColor ColorThroughTable(TAlphaColor aColor, const TSVGPixelConvTable& aTable) noexcept {
  TSVGPixelRec p = SVGPixelRec(aColor);
  p.B = aTable[p.B];
  p.G = aTable[p.G];
  p.R = aTable[p.R];
  return SVGPixelColor(p);
}

}  // namespace

const TSVGPixelConvTable& SVGLinearToSRGBTable() noexcept {
  static const TSVGPixelConvTable table = BuildTable(platform::rtl::LinearToSRGB);
  return table;
}

const TSVGPixelConvTable& SVGSRGBToLinearTable() noexcept {
  static const TSVGPixelConvTable table = BuildTable(platform::rtl::SRGBToLinear);
  return table;
}

TAlphaColor PixelPremultiplyAlpha(TAlphaColor aColor) noexcept {
  TSVGPixelRec p = SVGPixelRec(aColor);
  // Alpha 0 drops the colour bytes, so it cannot be recovered later. Otherwise each byte is scaled
  // and rounded: 200 at alpha 128 is 25600 / 255, stored as 100.
  if (p.A == 0) return 0;
  if (p.A == 255) return aColor;
  p.B = static_cast<uint8_t>(RoundDivideBy255(p.B * p.A));
  p.G = static_cast<uint8_t>(RoundDivideBy255(p.G * p.A));
  p.R = static_cast<uint8_t>(RoundDivideBy255(p.R * p.A));
  return SVGPixelColor(p);
}

TAlphaColor PixelUnpremultiplyAlpha(TAlphaColor aColor) noexcept {
  TSVGPixelRec p = SVGPixelRec(aColor);
  // Must precede the divisions by alpha below. Adding a / 2 rounds to nearest: 100 at alpha 128
  // gives (25500 + 64) / 128 = 199, so a premultiplied 200 does not come back exactly.
  if (p.A == 0) return 0;
  if (p.A == 255) return aColor;
  // A premultiplied colour byte never exceeds its alpha; clamping keeps
  // malformed input from overflowing the byte.
  const unsigned a = p.A;
  p.B = static_cast<uint8_t>((std::min<unsigned>(p.B, a) * 255 + a / 2) / a);
  p.G = static_cast<uint8_t>((std::min<unsigned>(p.G, a) * 255 + a / 2) / a);
  p.R = static_cast<uint8_t>((std::min<unsigned>(p.R, a) * 255 + a / 2) / a);
  return SVGPixelColor(p);
}

// Expects straight colour bytes: the curve is not linear, so converting premultiplied bytes gives
// a different result.
TAlphaColor SRGBColorToLinear(TAlphaColor aColor) noexcept {
  return ColorThroughTable(aColor, SVGSRGBToLinearTable());
}

TAlphaColor LinearColorToSRGB(TAlphaColor aColor) noexcept {
  return ColorThroughTable(aColor, SVGLinearToSRGBTable());
}

TAlphaColor SVGMakeColor(TAlphaColor aColor, double aOpacity) noexcept {
  // A negative opacity clears alpha but keeps the colour bytes. Below 1 the existing alpha is
  // scaled and truncated, so 0.5 of 255 gives 127; from 1 upwards, and for NaN, the colour is
  // returned unchanged.
  if (aOpacity < 0) return aColor & 0x00FFFFFFu;
  if (aOpacity < 1) {
    const auto alpha = static_cast<TAlphaColor>(TruncToByte(aOpacity * Channel(aColor, 24)));
    return (aColor & 0x00FFFFFFu) | (alpha << 24);
  }
  return aColor;
}

TAlphaColor SVGColorMultiply(TAlphaColor aColor, double aFactor) noexcept {
  const TSVGPixelConvTable& toLinear = SVGSRGBToLinearTable();
  const TSVGPixelConvTable& toSRGB = SVGLinearToSRGBTable();
  // PerByte needs two colours, so 0 fills the unused second one.
  return PerByte(aColor, 0, [&](uint8_t a, uint8_t) { return toSRGB[ClampToByte(toLinear[a] * aFactor)]; });
}

TAlphaColor SVGColorAdd(TAlphaColor aColor1, TAlphaColor aColor2) noexcept {
  const TSVGPixelConvTable& toLinear = SVGSRGBToLinearTable();
  const TSVGPixelConvTable& toSRGB = SVGLinearToSRGBTable();
  return PerByte(aColor1, aColor2,
                 [&](uint8_t a, uint8_t b) { return toSRGB[ClampToByte(toLinear[a] + toLinear[b])]; });
}

TAlphaColor SVGColorSubtract(TAlphaColor aColor1, TAlphaColor aColor2) noexcept {
  const TSVGPixelConvTable& toLinear = SVGSRGBToLinearTable();
  const TSVGPixelConvTable& toSRGB = SVGLinearToSRGBTable();
  return PerByte(aColor1, aColor2,
                 [&](uint8_t a, uint8_t b) { return toSRGB[ClampToByte(toLinear[a] - toLinear[b])]; });
}

TAlphaColor SVGColorDistance(TAlphaColor aColor1, TAlphaColor aColor2) noexcept {
  const TSVGPixelConvTable& toLinear = SVGSRGBToLinearTable();
  const TSVGPixelConvTable& toSRGB = SVGLinearToSRGBTable();
  // Two bytes differ by at most 255, so the absolute difference is a valid index without clamping.
  return PerByte(aColor1, aColor2,
                 [&](uint8_t a, uint8_t b) { return toSRGB[std::abs(toLinear[a] - toLinear[b])]; });
}

TAlphaColor SVGColorInterpolateLinear(TAlphaColor aColor1, TAlphaColor aColor2, double aFactor) noexcept {
  const TSVGPixelConvTable& toLinear = SVGSRGBToLinearTable();
  const TSVGPixelConvTable& toSRGB = SVGLinearToSRGBTable();
  return PerByte(aColor1, aColor2, [&](uint8_t a, uint8_t b) {
    const double la = toLinear[a];
    return toSRGB[TruncToByte(la + aFactor * (toLinear[b] - la))];
  });
}

TAlphaColor SVGColorInterpolateSRGB(TAlphaColor aColor1, TAlphaColor aColor2, double aFactor) noexcept {
  // b - a is a signed int, so falling channels work too. The result is truncated: from 20 to 10 at
  // factor 0.25 gives 17.5, stored as 17.
  return PerByte(aColor1, aColor2, [&](uint8_t a, uint8_t b) { return TruncToByte(a + aFactor * (b - a)); });
}

}  // namespace vekt
