#pragma once
// Gaussian blur of a mapped pixel map.

#include "Common/Render/MapData.h"

namespace vekt::render {

// Blurs aSource into aDestination with the standard deviations aDeviationX
// and aDeviationY in device pixels. Both maps must have the same logical
// size (raises Exception otherwise); aSource is scratch and may lose its
// contents. The bytes are blurred as they are, so a premultiplied map gives
// the correct result.
//
// Pixels outside the map count as transparent black. A deviation of 0 leaves
// its axis unblurred; a negative or NaN deviation on either axis disables the
// blur and aDestination takes aSource's pixels. Deviations below 2 use an
// exact Gaussian kernel; larger ones five box blurs whose cost per pixel
// does not depend on the deviation.
void SVGGaussianBlur4(TSVGMapData& aSource, TSVGMapData& aDestination, double aDeviationX, double aDeviationY);

}  // namespace vekt::render
