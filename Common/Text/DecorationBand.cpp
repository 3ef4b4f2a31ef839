#include "Common/Text/DecorationBand.h"

#include <algorithm>
#include <cmath>

namespace vekt {

namespace {

double Distance(const TSVGPoint& aA, const TSVGPoint& aB) { return std::hypot(aA.X - aB.X, aA.Y - aB.Y); }

// Whether the stretch of the line whose corners start at aNext goes on from
// the one at aPrevious: it starts where that one ends, or it lies on the
// same line (text moved along its baseline by letter-spacing, dx or
// textLength, whose gap the band bridges). A glyph turned by rotate or
// moved off the line by dy starts a stretch of its own instead of being
// joined to the last one by a slanted piece of band.
bool Continues(const TSVGPoint* aPrevious, const TSVGPoint* aNext) {
  const double thickness = Distance(aPrevious[0], aPrevious[1]);
  const double tolerance = thickness / 2;
  if (Distance(aNext[0], aPrevious[2]) <= tolerance && Distance(aNext[1], aPrevious[3]) <= tolerance) return true;
  const double dx = aPrevious[2].X - aPrevious[0].X, dy = aPrevious[2].Y - aPrevious[0].Y;
  const double length = std::hypot(dx, dy);
  const double nextDx = aNext[2].X - aNext[0].X, nextDy = aNext[2].Y - aNext[0].Y;
  const double nextLength = std::hypot(nextDx, nextDy);
  if (!(length > 0) || !(nextLength > 0)) return false;
  // Parallel and running the same way...
  const double cross = (dx * nextDy - dy * nextDx) / (length * nextLength);
  const double dot = (dx * nextDx + dy * nextDy) / (length * nextLength);
  if (std::fabs(cross) > 1e-3 || dot <= 0) return false;
  // ... with its upper edge on the same line.
  const double offset = ((aNext[0].X - aPrevious[0].X) * dy - (aNext[0].Y - aPrevious[0].Y) * dx) / length;
  return std::fabs(offset) <= tolerance / 2;
}

void AddFigure(ISVGPathDataSink& aSink, const TSVGPoint* aCorners, size_t aCount) {
  aSink.BeginFigure();
  aSink.MoveTo(aCorners[0]);
  for (size_t i = 1; i < aCount; ++i) aSink.LineTo(aCorners[i]);
  aSink.ClosePath(true);
  aSink.EndFigure();
}

// One rectangle over a row of stretches, from the earliest point any of
// them reaches along the line to the furthest. Right-to-left text lays its
// glyphs out against the line's direction, and a mark or a dx may step
// back: a band drawn through the stretches in the order they come would
// double back over itself, and the parts it covers twice in opposite
// directions would cancel under the nonzero rule.
void AddRow(ISVGPathDataSink& aSink, const std::vector<TSVGPoint>& aPoints, size_t aFirst, size_t aEnd) {
  const TSVGPoint top = aPoints[aFirst], bottom = aPoints[aFirst + 1];
  double dx = 0, dy = 0;
  for (size_t q = aFirst; q < aEnd && dx == 0 && dy == 0; q += 4) {
    dx = aPoints[q + 2].X - aPoints[q].X;
    dy = aPoints[q + 2].Y - aPoints[q].Y;
  }
  const double length = std::hypot(dx, dy);
  if (!(length > 0) || !std::isfinite(length)) {
    // Glyphs without advance: the band is their stretch as it is.
    const TSVGPoint corners[] = {aPoints[aFirst], aPoints[aFirst + 2], aPoints[aFirst + 3], aPoints[aFirst + 1]};
    AddFigure(aSink, corners, 4);
    return;
  }
  dx /= length;
  dy /= length;
  double low = 0, high = 0;
  for (size_t i = aFirst; i < aEnd; i += 2) {
    const double along = (aPoints[i].X - top.X) * dx + (aPoints[i].Y - top.Y) * dy;
    low = std::min(low, along);
    high = std::max(high, along);
  }
  const TSVGPoint corners[] = {{top.X + dx * low, top.Y + dy * low},
                               {top.X + dx * high, top.Y + dy * high},
                               {bottom.X + dx * high, bottom.Y + dy * high},
                               {bottom.X + dx * low, bottom.Y + dy * low}};
  AddFigure(aSink, corners, 4);
}

}  // namespace

void AddDecorationCorners(std::vector<TSVGPoint>& aPoints, double aAdvance, double aPosition, double aThickness,
                          const TSVGMatrix& aMatrix) {
  const double top = aPosition - aThickness / 2;
  const double bottom = aPosition + aThickness / 2;
  for (const TSVGPoint& corner :
       {TSVGPoint{0, top}, TSVGPoint{0, bottom}, TSVGPoint{aAdvance, top}, TSVGPoint{aAdvance, bottom}})
    aPoints.push_back(TSVGMatrix::Multiply(corner, aMatrix));
}

void AddDecorationBand(ISVGPathDataSink& aSink, const std::vector<TSVGPoint>& aPoints) {
  const size_t count = aPoints.size() / 4 * 4;
  if (count < 4) return;
  size_t first = 0;
  for (size_t q = 4; q < count; q += 4) {
    if (Continues(&aPoints[q - 4], &aPoints[q])) continue;
    AddRow(aSink, aPoints, first, q);
    first = q;
  }
  AddRow(aSink, aPoints, first, count);
}

}  // namespace vekt
