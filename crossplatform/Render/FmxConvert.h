/*
 * Narrows the engine's double geometry to the toolkit's float types, field by field, so precision
 * beyond a float is lost.
 */
#pragma once
// Conversions between the engine's geometry and the toolkit's.

#include "Common/Core/GeomTypes.h"
#include "platform/fmx/Types.h"

namespace vekt {

inline platform::fmx::TMatrix ToFmx(const TSVGMatrix& m) noexcept {
  // The third column is always 0, 0, 1, and the translation sits in the bottom row.
  return {static_cast<float>(m.m11), static_cast<float>(m.m12), 0, static_cast<float>(m.m21),
          static_cast<float>(m.m22), 0, static_cast<float>(m.m31), static_cast<float>(m.m32), 1};
}

inline platform::fmx::TRectF ToFmx(const TSVGRect& r) noexcept {
  return {static_cast<float>(r.Left), static_cast<float>(r.Top), static_cast<float>(r.Right),
          static_cast<float>(r.Bottom)};
}

inline platform::fmx::TPointF ToFmx(const TSVGPoint& p) noexcept {
  return {static_cast<float>(p.X), static_cast<float>(p.Y)};
}

}  // namespace vekt
