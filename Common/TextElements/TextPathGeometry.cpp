#include "Common/TextElements/TextPathGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Flattening.h"

namespace vekt {

namespace {

platform::rtl::TFlatPoint Flat(const TSVGPoint& aP) { return {aP.X, aP.Y}; }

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
          platform::rtl::FlattenCubic(Flat(current), Flat(controls[0]), Flat(controls[1]), Flat(controls[2]),
                                      kTolerance,
                                      [this](const platform::rtl::TFlatPoint& aP) { AddSegmentTo({aP.X, aP.Y}, false); });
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
