#include "Common/TextElements/TextPathGeometry.h"

#include <algorithm>
#include <cmath>

namespace vekt {

namespace {

TSVGPoint CubicAt(const TSVGPoint& aP0, const TSVGPoint& aP1, const TSVGPoint& aP2, const TSVGPoint& aP3, double aT) {
  const double u = 1 - aT;
  const double a = u * u * u, b = 3 * u * u * aT, c = 3 * u * aT * aT, d = aT * aT * aT;
  return {a * aP0.X + b * aP1.X + c * aP2.X + d * aP3.X, a * aP0.Y + b * aP1.Y + c * aP2.Y + d * aP3.Y};
}

double Distance(const TSVGPoint& aA, const TSVGPoint& aB) { return std::hypot(aB.X - aA.X, aB.Y - aA.Y); }

}  // namespace

TSVGTextPathGeometry::TSVGTextPathGeometry(ISVGPathDataList* aList, const TSVGMatrix& aMatrix) {
  if (!aList) return;
  for (int i = 0; i < aList->GetCount(); ++i) {
    RefPtr<ISVGPathData> path = aList->GetItem(i);
    RefPtr<ISVGPathDataIterator> iterator = path ? path->CreateIterator() : nullptr;
    if (!iterator) continue;
    TSVGPathPoint point;
    TSVGPoint start, current;
    TSVGPoint controls[3];
    int pendingControls = 0;
    bool figure = false;
    while (iterator->NextPoint(point) && FPoints.size() < kMaxPoints) {
      const TSVGPoint p = TSVGMatrix::Multiply(point.Point, aMatrix);
      switch (point.Kind) {
        case ppMoveTo:
          start = current = p;
          AddSegmentTo(p, true);
          figure = true;
          pendingControls = 0;
          break;
        case ppLineTo:
          if (!figure) AddSegmentTo(current, true), figure = true;
          AddSegmentTo(p, false);
          current = p;
          break;
        case ppCurveTo: {
          controls[pendingControls++] = p;
          if (pendingControls < 3) break;
          pendingControls = 0;
          if (!figure) AddSegmentTo(current, true), figure = true;
          const double hull = Distance(current, controls[0]) + Distance(controls[0], controls[1]) +
                              Distance(controls[1], controls[2]);
          // Clamped as a double: a huge or NaN hull has no int value.
          const double wanted = std::ceil(hull / kChordLength);
          const int chords = wanted >= kMaxChords ? kMaxChords : wanted > 1 ? static_cast<int>(wanted) : 1;
          for (int k = 1; k <= chords; ++k)
            AddSegmentTo(CubicAt(current, controls[0], controls[1], controls[2], static_cast<double>(k) / chords), false);
          current = controls[2];
          break;
        }
        case ppClose:
          if (figure) AddSegmentTo(start, false);
          current = start;
          break;
      }
    }
  }
}

void TSVGTextPathGeometry::AddSegmentTo(const TSVGPoint& aPoint, bool aNewFigure) {
  const double length = GetLength();
  const bool joined = !aNewFigure && !FPoints.empty();
  FLength.push_back(joined ? length + Distance(FPoints.back(), aPoint) : length);
  FPoints.push_back(aPoint);
  FStarts.push_back(joined ? 0 : 1);
}

bool TSVGTextPathGeometry::PointAt(double aDistance, TSVGPoint& aPoint, TSVGPoint& aTangent) const {
  const size_t count = FPoints.size();
  if (count == 0) return false;
  // A segment runs from point i - 1 to point i when i continues a figure
  // and the distance grows along it.
  const auto isSegment = [&](size_t aIndex) {
    return aIndex > 0 && !FStarts[aIndex] && FLength[aIndex] > FLength[aIndex - 1];
  };
  // The first point at or beyond the distance, then the segment ending
  // there (or the next one, past a move); beyond the end the last segment.
  size_t i = std::lower_bound(FLength.begin(), FLength.end(), aDistance) - FLength.begin();
  while (i < count && !isSegment(i)) ++i;
  if (i >= count) {
    i = count - 1;
    while (i > 0 && !isSegment(i)) --i;
  }
  if (!isSegment(i)) {
    aPoint = FPoints[0];
    aTangent = {1, 0};
    return true;
  }
  const TSVGPoint& a = FPoints[i - 1];
  const TSVGPoint& b = FPoints[i];
  const double d = FLength[i] - FLength[i - 1];
  const double t = std::clamp((aDistance - FLength[i - 1]) / d, 0.0, 1.0);
  aPoint = {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
  aTangent = {(b.X - a.X) / d, (b.Y - a.Y) / d};
  return true;
}

}  // namespace vekt
