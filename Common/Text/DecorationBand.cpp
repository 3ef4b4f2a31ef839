#include "Common/Text/DecorationBand.h"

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

void AddFigure(ISVGPathDataSink& aSink, const std::vector<TSVGPoint>& aPoints, size_t aFirst, size_t aEnd) {
  aSink.BeginFigure();
  aSink.MoveTo(aPoints[aFirst]);
  for (size_t i = aFirst + 2; i < aEnd; i += 2) aSink.LineTo(aPoints[i]);
  for (size_t i = aEnd - 1;; i -= 2) {
    aSink.LineTo(aPoints[i]);
    if (i == aFirst + 1) break;
  }
  aSink.ClosePath(true);
  aSink.EndFigure();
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
    AddFigure(aSink, aPoints, first, q);
    first = q;
  }
  AddFigure(aSink, aPoints, first, count);
}

}  // namespace vekt
