#include "Common/TextElements/TextPathGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Flattening.h"

namespace vekt {

namespace {

platform::rtl::TFlatPoint Flat(const TSVGPoint& aP) { return {aP.X, aP.Y}; }

double Distance(const TSVGPoint& aA, const TSVGPoint& aB) { return std::hypot(aB.X - aA.X, aB.Y - aA.Y); }

// A curve's derivative vanishes where a control point sits on its end; the
// chord's direction serves there.
TSVGPoint Usable(const TSVGPoint& aDerivative, const TSVGPoint& aChord) {
  const double norm = std::hypot(aDerivative.X, aDerivative.Y);
  return std::isfinite(norm) && norm > 1e-12 ? aDerivative : aChord;
}

TSVGPoint Unit(const TSVGPoint& aVector) {
  const double norm = std::hypot(aVector.X, aVector.Y);
  return norm > 0 && std::isfinite(norm) ? TSVGPoint{aVector.X / norm, aVector.Y / norm} : TSVGPoint{};
}

}  // namespace

// Walks the paths of aList with their points under aMatrix: aPath() at
// the start of each, then aSegment(kind, point, controls) for each move,
// line, cubic and close; a cubic comes with its two control points. Stops
// when aSegment returns false.
template <class P, class F>
void WalkSegments(ISVGPathDataList& aList, const TSVGMatrix& aMatrix, P&& aPath, F&& aSegment) {
  for (int i = 0; i < aList.GetCount(); ++i) {
    RefPtr<ISVGPathData> path = aList.GetItem(i);
    RefPtr<ISVGPathDataIterator> iterator = path ? path->CreateIterator() : nullptr;
    if (!iterator) continue;
    aPath();
    TSVGPathPoint point;
    TSVGPoint controls[3];
    int pendingControls = 0;
    while (iterator->NextPoint(point)) {
      const TSVGPoint p = TSVGMatrix::Multiply(point.Point, aMatrix);
      if (point.Kind == ppCurveTo) {
        controls[pendingControls++] = p;
        if (pendingControls < 3) continue;
        pendingControls = 0;
      } else if (point.Kind == ppMoveTo) {
        pendingControls = 0;
      }
      if (!aSegment(point.Kind, point.Kind == ppCurveTo ? controls[2] : p, controls)) return;
    }
  }
}

TSVGTextPathGeometry::TSVGTextPathGeometry(ISVGPathDataList* aList, const TSVGMatrix& aMatrix) {
  if (!aList) return;
  // The chords the curves take at the fine tolerance. When they and the
  // other points would pass the limit, every curve is cut into
  // proportionally fewer chords, so that the whole path is followed (a
  // little less closely) instead of only its start; only a path of more
  // lines and moves than the limit is cut short.
  double others = 0, chords = 0;
  TSVGPoint start, current;
  WalkSegments(
      *aList, aMatrix, [&] { start = current = TSVGPoint{}; },
      [&](TSVGPathPointKind aKind, const TSVGPoint& aPoint, const TSVGPoint* aControls) {
        if (aKind == ppCurveTo)
          chords += platform::rtl::CubicChordCount(Flat(current), Flat(aControls[0]), Flat(aControls[1]),
                                                   Flat(aPoint), kTolerance);
        else
          others += 2;
        if (aKind == ppMoveTo) start = aPoint;
        current = aKind == ppClose ? start : aPoint;
        return others < static_cast<double>(kMaxPoints);
      });
  const double room = static_cast<double>(kMaxPoints) - others;
  const double scale = chords > room ? std::max(room, 0.0) / chords : 1;
  bool figure = false;
  WalkSegments(
      *aList, aMatrix,
      [&] {
        start = current = TSVGPoint{};
        figure = false;
      },
      [&](TSVGPathPointKind aKind, const TSVGPoint& aPoint, const TSVGPoint* aControls) {
        if (FPoints.size() >= kMaxPoints) return false;
        switch (aKind) {
          case ppMoveTo:
            start = current = aPoint;
            AddSegmentTo(aPoint, true);
            figure = true;
            break;
          case ppLineTo:
            if (!figure) AddSegmentTo(current, true), figure = true;
            AddSegmentTo(aPoint, false);
            current = aPoint;
            break;
          case ppCurveTo:
            if (!figure) AddSegmentTo(current, true), figure = true;
            AddCubic(current, aControls[0], aControls[1], aPoint, scale);
            current = aPoint;
            break;
          case ppClose:
            if (figure) AddSegmentTo(start, false);
            current = start;
            break;
        }
        return true;
      });
}

void TSVGTextPathGeometry::AddSegmentTo(const TSVGPoint& aPoint, bool aNewFigure) {
  const double length = GetLength();
  const bool joined = !aNewFigure && !FPoints.empty();
  const TSVGPoint chord = joined ? aPoint - FPoints.back() : TSVGPoint{};
  FLength.push_back(joined ? length + Distance(FPoints.back(), aPoint) : length);
  FPoints.push_back(aPoint);
  FStarts.push_back(joined ? 0 : 1);
  FTangents.push_back({chord, chord});
}

// The chords of a curve turn a little at every point; the tangents keep the
// curve's own direction at both ends of each chord, so that a glyph placed
// between them is turned as the curve turns there, not by the chord's
// angle (which, with a fine tolerance, is still a visible step on a tight
// bend).
void TSVGTextPathGeometry::AddCubic(const TSVGPoint& aP0, const TSVGPoint& aP1, const TSVGPoint& aP2,
                                    const TSVGPoint& aP3, double aScale) {
  const int fine = platform::rtl::CubicChordCount(Flat(aP0), Flat(aP1), Flat(aP2), Flat(aP3), kTolerance);
  const int chords = aScale < 1 ? std::max(1, static_cast<int>(fine * aScale)) : fine;
  // The derivative 3 a t^2 + 2 b t + c of the curve's polynomial form.
  const TSVGPoint c = (aP1 - aP0) * 3;
  const TSVGPoint b = (aP2 - aP1) * 3 - c;
  const TSVGPoint a = aP3 - aP0 - c - b;
  const auto derivative = [&](double aT) { return a * (3 * aT * aT) + b * (2 * aT) + c; };
  int k = 0;
  platform::rtl::FlattenCubic(Flat(aP0), Flat(aP1), Flat(aP2), Flat(aP3), chords,
                              [&](const platform::rtl::TFlatPoint& aP) {
                                AddSegmentTo({aP.X, aP.Y}, false);
                                const double t = static_cast<double>(k++) / chords;
                                TSVGTangentPair& tangents = FTangents.back();
                                tangents.From = Usable(derivative(t), tangents.From);
                                tangents.To = Usable(derivative(static_cast<double>(k) / chords), tangents.To);
                              });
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
  const TSVGPoint from = Unit(FTangents[i].From), to = Unit(FTangents[i].To);
  aTangent = Unit(from * (1 - t) + to * t);
  if (aTangent.X == 0 && aTangent.Y == 0) aTangent = {(b.X - a.X) / d, (b.Y - a.Y) / d};
  return true;
}

std::shared_ptr<const TSVGTextPathGeometry> TSVGTextPathGeometryCache::Get(ISVGPathDataList* aList,
                                                                          const TSVGMatrix& aMatrix) {
  std::vector<TEntry>& entries = FEntries[aList];
  for (const TEntry& entry : entries)
    if (entry.Matrix.IsEqual(aMatrix)) return entry.Geometry;
  auto geometry = std::make_shared<const TSVGTextPathGeometry>(aList, aMatrix);
  entries.push_back({aMatrix, geometry});
  return geometry;
}

}  // namespace vekt
