#pragma once
// The outlines of the basic shapes as path figures, for the places that
// need a shape as a path: a recorded clip, a shape cut to the part that
// can show.

#include "Common/Core/GeomTypes.h"
#include "Common/Core/IntfPathData.h"

namespace vekt {

// The ellipse's four quarters as cubics, clockwise from its rightmost point.
void SVGAddEllipseFigure(ISVGPathDataSink& aSink, double aCX, double aCY, double aRX, double aRY);
// A rectangle with its corners rounded by the radii, each limited to half
// its side; square corners when either radius is 0. Clockwise from the top
// edge.
void SVGAddRectangleFigure(ISVGPathDataSink& aSink, const TSVGRect& aRect, double aRX, double aRY);

}  // namespace vekt
