#pragma once
// The band a text decoration (underline, overline, line-through) makes over
// a row of glyphs: two corners above and below the line at each glyph's
// start and end, joined into one closed figure.

#include <vector>

#include "Common/Core/GeomTypes.h"
#include "Common/Core/IntfPathData.h"

namespace vekt {

// Adds the four corners of one glyph's stretch of the line, aAdvance wide
// and aThickness thick around aPosition (glyph space, y down), placed by
// aMatrix: (0, p - t/2), (0, p + t/2), (a, p - t/2), (a, p + t/2).
void AddDecorationCorners(std::vector<TSVGPoint>& aPoints, double aAdvance, double aPosition, double aThickness,
                          const TSVGMatrix& aMatrix);
// Adds the band through corners made by AddDecorationCorners to aSink as
// one closed figure: the upper edge forward, the lower edge back. Fewer than
// four corners add nothing.
void AddDecorationBand(ISVGPathDataSink& aSink, const std::vector<TSVGPoint>& aPoints);

}  // namespace vekt
