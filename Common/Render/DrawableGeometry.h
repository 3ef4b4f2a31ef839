#pragma once
// Whether geometry can be handed to a render context. Contexts draw in
// single precision: a coordinate, length or matrix entry past its range
// turns infinite there, and an infinite matrix puts the back end in an
// error state in which nothing more is drawn. Geometry that fails these
// checks is refused rather than drawn.

#include "Common/Core/GeomTypes.h"
#include "Common/Core/IntfRender.h"

namespace vekt {

// The largest magnitude that stays finite in single precision.
inline constexpr double kMaxDrawableValue = 3.4028234663852886e38;

// Finite and within kMaxDrawableValue (NaN is not).
bool SVGDrawableValue(double aValue);
bool SVGDrawableMatrix(const TSVGMatrix& aMatrix);
// A user-space box grown by aOutset on every side (a stroke), under
// aMatrix: the box, the outset, the matrix and the box's image.
bool SVGDrawableBox(const TSVGRect& aBox, double aOutset, const TSVGMatrix& aMatrix);
// A gradient's points, radius and transform, and its transform placed on
// the box it paints in bounding-box units.
bool SVGDrawableGradient(ISVGGradientBrush& aBrush);

}  // namespace vekt
