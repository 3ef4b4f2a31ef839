#include "Common/Text/DecorationBand.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vekt {

namespace {

double Distance(const TSVGPoint& aA, const TSVGPoint& aB) { return std::hypot(aA.X - aB.X, aA.Y - aB.Y); }

// Whether the stretch whose corners start at aNext starts where the one at
// aPrevious ends.
bool Meets(const TSVGPoint* aPrevious, const TSVGPoint* aNext) {
  const double tolerance = Distance(aPrevious[0], aPrevious[1]) / 2;
  return Distance(aNext[0], aPrevious[2]) <= tolerance && Distance(aNext[1], aPrevious[3]) <= tolerance;
}

// Whether the stretch of the line whose corners start at aNext goes on from
// the one at aPrevious along the same straight line: it runs the same way
// and starts where that one ends or lies on its line (text moved along its
// baseline by letter-spacing, dx or textLength, whose gap the band
// bridges). A glyph turned by rotate or by a bend of its text path, or
// moved off the line by dy, starts a stretch of its own instead.
bool Continues(const TSVGPoint* aPrevious, const TSVGPoint* aNext) {
  const double dx = aPrevious[2].X - aPrevious[0].X, dy = aPrevious[2].Y - aPrevious[0].Y;
  const double length = std::hypot(dx, dy);
  const double nextDx = aNext[2].X - aNext[0].X, nextDy = aNext[2].Y - aNext[0].Y;
  const double nextLength = std::hypot(nextDx, nextDy);
  if (!(length > 0) || !(nextLength > 0)) return Meets(aPrevious, aNext);
  // Parallel and running the same way...
  const double cross = (dx * nextDy - dy * nextDx) / (length * nextLength);
  const double dot = (dx * nextDx + dy * nextDy) / (length * nextLength);
  if (std::fabs(cross) > 1e-3 || dot <= 0) return false;
  if (Meets(aPrevious, aNext)) return true;
  // ... with its upper edge on the same line.
  const double tolerance = Distance(aPrevious[0], aPrevious[1]) / 2;
  const double offset = ((aNext[0].X - aPrevious[0].X) * dy - (aNext[0].Y - aPrevious[0].Y) * dx) / length;
  return std::fabs(offset) <= tolerance / 2;
}

using TRowCorners = std::array<TSVGPoint, 4>;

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
// The corners come top start, top end, bottom end, bottom start.
TRowCorners RowCorners(std::span<const TSVGPoint> aPoints, size_t aFirst, size_t aEnd) {
  const TSVGPoint top = aPoints[aFirst], bottom = aPoints[aFirst + 1];
  double dx = 0, dy = 0;
  for (size_t q = aFirst; q < aEnd && dx == 0 && dy == 0; q += 4) {
    dx = aPoints[q + 2].X - aPoints[q].X;
    dy = aPoints[q + 2].Y - aPoints[q].Y;
  }
  const double length = std::hypot(dx, dy);
  if (!(length > 0) || !std::isfinite(length)) {
    // Glyphs without advance: the band is their stretch as it is.
    return {aPoints[aFirst], aPoints[aFirst + 2], aPoints[aFirst + 3], aPoints[aFirst + 1]};
  }
  dx /= length;
  dy /= length;
  double low = 0, high = 0;
  for (size_t i = aFirst; i < aEnd; i += 2) {
    const double along = (aPoints[i].X - top.X) * dx + (aPoints[i].Y - top.Y) * dy;
    low = std::min(low, along);
    high = std::max(high, along);
  }
  return {TSVGPoint{top.X + dx * low, top.Y + dy * low}, TSVGPoint{top.X + dx * high, top.Y + dy * high},
          TSVGPoint{bottom.X + dx * high, bottom.Y + dy * high}, TSVGPoint{bottom.X + dx * low, bottom.Y + dy * low}};
}

// One closed figure over rows that follow on from one another at an angle,
// as glyphs do along a bent text path: forward along their upper edges and
// back along their lower ones, so the band bends with the glyphs.
void AddChain(ISVGPathDataSink& aSink, const std::vector<TRowCorners>& aRows) {
  if (aRows.empty()) return;
  std::vector<TSVGPoint> outline;
  outline.reserve(aRows.size() * 4);
  for (const TRowCorners& row : aRows) {
    outline.push_back(row[0]);
    outline.push_back(row[1]);
  }
  for (auto row = aRows.rbegin(); row != aRows.rend(); ++row) {
    outline.push_back((*row)[2]);
    outline.push_back((*row)[3]);
  }
  AddFigure(aSink, outline.data(), outline.size());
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

void AddDecorationBand(ISVGPathDataSink& aSink, std::span<const TSVGPoint> aPoints) {
  const size_t count = aPoints.size() / 4 * 4;
  if (count < 4) return;
  std::vector<TRowCorners> chain;
  size_t first = 0;
  for (size_t q = 4; q < count; q += 4) {
    if (Continues(&aPoints[q - 4], &aPoints[q])) continue;
    chain.push_back(RowCorners(aPoints, first, q));
    if (!Meets(&aPoints[q - 4], &aPoints[q])) {
      AddChain(aSink, chain);
      chain.clear();
    }
    first = q;
  }
  chain.push_back(RowCorners(aPoints, first, count));
  AddChain(aSink, chain);
}

}  // namespace vekt
