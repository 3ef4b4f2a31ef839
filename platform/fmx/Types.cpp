/*
 * Builds, combines and applies the toolkit's matrices. The factories start from the identity and
 * change only the entries they need.
 */
#include "platform/fmx/Types.h"

namespace vekt::platform::fmx {

TMatrix TMatrix::CreateTranslation(float aX, float aY) noexcept {
  TMatrix m;
  m.m31 = aX;
  m.m32 = aY;
  return m;
}

TMatrix TMatrix::CreateScaling(float aX, float aY) noexcept {
  TMatrix m;
  m.m11 = aX;
  m.m22 = aY;
  return m;
}

TMatrix TMatrix::CreateRotation(float aRadians) noexcept {
  TMatrix m;
  // A positive angle turns the X axis towards Y: a quarter turn takes (1, 0) to (0, 1).
  const float c = std::cos(aRadians), s = std::sin(aRadians);
  m.m11 = c;
  m.m12 = s;
  m.m21 = -s;
  m.m22 = c;
  return m;
}

TMatrix TMatrix::operator*(const TMatrix& b) const noexcept {
  TMatrix r;
  // Order matters: translating by 10 and then scaling by 2 takes x = 1 to 22, the other order to
  // 12.
  r.m11 = m11 * b.m11 + m12 * b.m21 + m13 * b.m31;
  r.m12 = m11 * b.m12 + m12 * b.m22 + m13 * b.m32;
  r.m13 = m11 * b.m13 + m12 * b.m23 + m13 * b.m33;
  r.m21 = m21 * b.m11 + m22 * b.m21 + m23 * b.m31;
  r.m22 = m21 * b.m12 + m22 * b.m22 + m23 * b.m32;
  r.m23 = m21 * b.m13 + m22 * b.m23 + m23 * b.m33;
  r.m31 = m31 * b.m11 + m32 * b.m21 + m33 * b.m31;
  r.m32 = m31 * b.m12 + m32 * b.m22 + m33 * b.m32;
  r.m33 = m31 * b.m13 + m32 * b.m23 + m33 * b.m33;
  return r;
}

TPointF TMatrix::Transform(TPointF p) const noexcept {
  // The third column is ignored; there is no perspective division.
  return {p.X * m11 + p.Y * m21 + m31, p.X * m12 + p.Y * m22 + m32};
}

bool TMatrix::IsAffineInvertible() const noexcept {
  const float all[] = {m11, m12, m21, m22, m31, m32};
  for (float v : all)
    if (!std::isfinite(v)) return false;
  // In double, a scale of 1e-30 on both axes keeps a nonzero determinant that float would round to
  // 0.
  const double det = double(m11) * m22 - double(m12) * m21;
  return std::isfinite(det) && det != 0;
}

}  // namespace vekt::platform::fmx
