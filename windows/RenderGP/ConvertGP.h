#pragma once
// Engine geometry as GDI+ single-precision values.

#include "Common/Core/GeomTypes.h"
#include "platform/gdi/GdiPlusGeometry.h"

namespace vekt {

namespace gdiplus = platform::gdi::gdiplus;

inline gdiplus::PointF ToGP(const TSVGPoint& aP) { return {static_cast<float>(aP.X), static_cast<float>(aP.Y)}; }

// (left, top, right, bottom) as (x, y, width, height).
inline gdiplus::RectF ToGP(const TSVGRect& aRect) {
  return {static_cast<float>(aRect.Left), static_cast<float>(aRect.Top), static_cast<float>(aRect.Right - aRect.Left),
          static_cast<float>(aRect.Bottom - aRect.Top)};
}

inline gdiplus::Matrix ToGP(const TSVGMatrix& aM) {
  return gdiplus::Matrix(static_cast<float>(aM.m11), static_cast<float>(aM.m12), static_cast<float>(aM.m21),
                         static_cast<float>(aM.m22), static_cast<float>(aM.m31), static_cast<float>(aM.m32));
}

}  // namespace vekt
