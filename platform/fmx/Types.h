#pragma once
// Value types of the cross-platform toolkit's graphics: single-precision
// points and rectangles, its 3 x 3 matrix (row vectors, translation in the
// third row) and 32-bit ARGB colours.

#include <cmath>
#include <cstdint>
#include <limits>

namespace vekt::platform::fmx {

using TAlphaColor = uint32_t;

// A double (a stored value) as single precision; one past the float range
// becomes NaN, so setters treat it as any value that is not finite.
inline float ToSingle(double aValue) noexcept {
  return std::fabs(aValue) <= std::numeric_limits<float>::max() ? static_cast<float>(aValue)
                                                                  : std::numeric_limits<float>::quiet_NaN();
}

struct TPointF {
  float X = 0;
  float Y = 0;
};

struct TRectF {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;

  float Width() const noexcept { return Right - Left; }
  float Height() const noexcept { return Bottom - Top; }
  bool IsEmpty() const noexcept { return !(Right > Left) || !(Bottom > Top); }
};

struct TMatrix {
  float m11 = 1, m12 = 0, m13 = 0;
  float m21 = 0, m22 = 1, m23 = 0;
  float m31 = 0, m32 = 0, m33 = 1;

  static TMatrix Identity() noexcept { return {}; }
  static TMatrix CreateTranslation(float aX, float aY) noexcept;
  static TMatrix CreateScaling(float aX, float aY) noexcept;
  static TMatrix CreateRotation(float aRadians) noexcept;
  // this x aOther: this acts first.
  TMatrix operator*(const TMatrix& aOther) const noexcept;
  TPointF Transform(TPointF aPoint) const noexcept;
  // Every entry finite and the 2 x 2 part invertible: the matrix maps the
  // plane onto the plane.
  bool IsAffineInvertible() const noexcept;
};

}  // namespace vekt::platform::fmx
