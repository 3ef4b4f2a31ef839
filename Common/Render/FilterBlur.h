#pragma once
// Gaussian blur of a mapped pixel map.

#include <cstdint>

#include "Common/Render/MapData.h"

namespace vekt::render {

// Blurs aSource into aDestination with the standard deviations aDeviationX
// and aDeviationY in device pixels. Both maps must have the same logical
// size (raises Exception otherwise); aSource is scratch and may lose its
// contents. The bytes are blurred as they are, so a premultiplied map gives
// the correct result.
//
// Deviations of 2 and more use five box blurs whose cost per pixel does not
// depend on the deviation. Pixels outside the map count as transparent
// black, and each box pass keeps only what lands on the map: near the map's
// edges the blur fades a little faster than an exact Gaussian, as other
// renderers' blurs do at the edges of a filter region. Smaller deviations
// use the recursive filter other renderers take for them, which extends
// the map's edges by their own pixels and cuts its results to whole levels
// (maps of over 4 Mpixel take an exact Gaussian kernel instead). A
// deviation of 0 leaves its axis unblurred; a negative or NaN deviation on
// either axis disables the blur and aDestination takes aSource's pixels. A
// deviation so much larger than the map that every pixel's share rounds to
// nothing leaves aDestination transparent without running the boxes.
void SVGGaussianBlur4(TSVGMapData& aSource, TSVGMapData& aDestination, double aDeviationX, double aDeviationY);

// Whether SVGGaussianBlur4 with these deviations leaves every pixel of a map
// of aWidth x aHeight pixels, or of any smaller one, transparent.
bool SVGGaussianBlurClears(double aDeviationX, double aDeviationY, int64_t aWidth, int64_t aHeight);

// How many whole device pixels along its axis a blur of aDeviation reaches:
// no output pixel reads input farther off than that. 0 for a deviation that
// does not blur.
int64_t SVGGaussianBlurReach(double aDeviation);

// The work of FilterGaussianBlur with an output over aOutRect reading an
// input at aInRect, in passes over one pixel (see SVGGaussianBlurMargins for
// the margins it reads around the output): the copies into and out of the
// working map, and along each axis blurred the loading and storing of its
// lines and a pass for every box over the line and its padding, or for
// every tap of the exact kernel.
double SVGGaussianBlurWork(const TSVGRect& aOutRect, const TSVGRect& aInRect, double aDeviationX,
                           double aDeviationY);

// How far, in whole device pixels, a blur whose output covers aOutRect
// reads its input (at aInRect) beyond each edge of the output: as far as
// its kernel reaches and the input has pixels. A subregion bounds what a
// blur shows, not what it reads, so the output's edges do not fade. None
// when the widened area would pass the bitmap size limits.
struct TBlurMargins {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};
TBlurMargins SVGGaussianBlurMargins(const TSVGRect& aOutRect, const TSVGRect& aInRect, double aDeviationX,
                                    double aDeviationY);

}  // namespace vekt::render
