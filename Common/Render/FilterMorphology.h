#pragma once
// Erode and dilate of a mapped pixel map.

#include "Common/Render/MapData.h"

namespace vekt::render {

// Every destination pixel takes, channel by channel (all four bytes), the
// maximum (aDilate) or minimum of the source over a window of
// (2 aRadiusX + 1) x (2 aRadiusY + 1) pixels around it, clipped to the map.
// A negative radius, or both radii 0, writes nothing. The work covers the
// part both logical sizes share. The cost per pixel does not depend on the
// radii, and radii beyond the map size cost nothing more.
void SVGMorphology(const TSVGMapData& aSource, TSVGMapData& aDestination, bool aDilate, int aRadiusX,
                   int aRadiusY);

// The element steps of SVGMorphology on maps of aWidth x aHeight pixels:
// along each axis with a radius, the lines loaded and stored and three
// running passes, two of them over the line padded by the radius at both
// ends (radii clipped to the map as SVGMorphology clips them).
double SVGMorphologyWork(int aWidth, int aHeight, int aRadiusX, int aRadiusY);

}  // namespace vekt::render
