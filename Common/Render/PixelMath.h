#pragma once
// Byte arithmetic, colour-space tables and single-colour routines shared by
// the pixel maps and every software filter kernel.
//
// Pixels are 32-bit BGRA records (byte 0 blue, byte 3 alpha); read as one
// 32-bit TAlphaColor the same bytes are 0xAARRGGBB. Whether the colour bytes
// are premultiplied and whether they are sRGB or linear-light values is a
// property of the map that holds them, not of the pixel.

#include <array>
#include <cmath>
#include <cstdint>

#include "Common/Core/Ranges.h"
#include "Common/Core/Types.h"
#include "Common/Core/ValueArrays.h"

namespace vekt {

// 256-entry byte lookup table (colour-space conversion, component transfer).
using TSVGPixelConvTable = std::array<uint8_t, 256>;

inline constexpr TSVGPixelRec SVGPixelRec(TAlphaColor aColor) noexcept {
  return {static_cast<uint8_t>(aColor), static_cast<uint8_t>(aColor >> 8), static_cast<uint8_t>(aColor >> 16),
          static_cast<uint8_t>(aColor >> 24)};
}

inline constexpr TAlphaColor SVGPixelColor(const TSVGPixelRec& aPixel) noexcept {
  return static_cast<TAlphaColor>(aPixel.B) | (static_cast<TAlphaColor>(aPixel.G) << 8) |
         (static_cast<TAlphaColor>(aPixel.R) << 16) | (static_cast<TAlphaColor>(aPixel.A) << 24);
}

// x div 255 without a division; exact for every product of two bytes
// (0..65025).
inline constexpr uint32_t FastDivideBy255(uint32_t x) noexcept { return (x * 257 + 255) >> 16; }

// x / 255 rounded to the nearest integer, without a division; exact for
// every product of two bytes. Scaling by a mask rounds, so that faint mask
// values do not darken the colour of what they let through.
inline constexpr uint32_t RoundDivideBy255(uint32_t x) noexcept { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Rounds half up into 0..255; NaN gives 0 so that degenerate filter
// parameters never reach an undefined float-to-int conversion.
inline uint8_t ClampToByte(double x) noexcept {
  if (!(x >= 0.0)) return 0;
  if (x > 255.0) return 255;
  return static_cast<uint8_t>(static_cast<int>(x + 0.5));
}

inline constexpr uint8_t ClampToByte(int x) noexcept {
  return static_cast<uint8_t>(x < 0 ? 0 : (x > 255 ? 255 : x));
}

// Clamps into 0..255, then rounds to nearest with ties to even; NaN gives 0.
inline uint8_t RoundToByte(double x) noexcept {
  if (!(x >= 0.0)) return 0;
  if (x >= 255.0) return 255;
  const double f = std::floor(x);
  const double d = x - f;
  int i = static_cast<int>(f);
  if (d > 0.5 || (d == 0.5 && (i & 1) != 0)) ++i;
  return static_cast<uint8_t>(i);
}

// Truncates toward zero into 0..255; NaN gives 0.
inline uint8_t TruncToByte(double x) noexcept {
  if (!(x >= 0.0)) return 0;
  if (x >= 255.0) return 255;
  return static_cast<uint8_t>(static_cast<int>(x));
}

// Luminance weights of premultiplied or straight sRGB/linear colour bytes.
inline double SVGLuminance(const TSVGPixelRec& aPixel) noexcept {
  return 0.2125 * aPixel.R + 0.7154 * aPixel.G + 0.0721 * aPixel.B;
}

// The two colour-space tables, built once on first use and read-only
// afterwards (safe to read from any thread).
const TSVGPixelConvTable& SVGLinearToSRGBTable() noexcept;
const TSVGPixelConvTable& SVGSRGBToLinearTable() noexcept;

// Single colours (TAlphaColor in and out).
TAlphaColor PixelPremultiplyAlpha(TAlphaColor aColor) noexcept;
TAlphaColor PixelUnpremultiplyAlpha(TAlphaColor aColor) noexcept;
TAlphaColor SRGBColorToLinear(TAlphaColor aColor) noexcept;
TAlphaColor LinearColorToSRGB(TAlphaColor aColor) noexcept;
TAlphaColor SVGMakeColor(TAlphaColor aColor, double aOpacity) noexcept;

// Colour arithmetic of animated colour values and gradients. Every byte,
// alpha included, is taken to linear light through the table, combined and
// taken back; the interpolation factor is expected in 0..1 and results are
// clamped to a byte whatever it is.
TAlphaColor SVGColorMultiply(TAlphaColor aColor, double aFactor) noexcept;
TAlphaColor SVGColorAdd(TAlphaColor aColor1, TAlphaColor aColor2) noexcept;
TAlphaColor SVGColorSubtract(TAlphaColor aColor1, TAlphaColor aColor2) noexcept;
TAlphaColor SVGColorDistance(TAlphaColor aColor1, TAlphaColor aColor2) noexcept;
TAlphaColor SVGColorInterpolateLinear(TAlphaColor aColor1, TAlphaColor aColor2, double aFactor) noexcept;
TAlphaColor SVGColorInterpolateSRGB(TAlphaColor aColor1, TAlphaColor aColor2, double aFactor) noexcept;

}  // namespace vekt
