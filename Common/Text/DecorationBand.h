#pragma once
// The band a text decoration (underline, overline, line-through) makes over
// a row of glyphs: two corners above and below the line at each glyph's
// start and end, joined into closed figures.

#include <span>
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
// closed figures, all wound the same way: a rectangle for each row of
// stretches that go on from one another on one straight line, reaching from
// the first point of the row along the line to the last whatever order the
// glyphs came in, and a new one where a glyph is turned or moved off the
// line. Rows that start where the one before ends, at an angle to it (glyphs
// along a bent path), are joined into one figure that bends with them.
// Fewer than four corners add nothing.
void AddDecorationBand(ISVGPathDataSink& aSink, std::span<const TSVGPoint> aPoints);

}  // namespace vekt
