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
          AddCubic(current, controls[0], controls[1], controls[2]);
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
                                    const TSVGPoint& aP3) {
  const int chords = platform::rtl::CubicChordCount(Flat(aP0), Flat(aP1), Flat(aP2), Flat(aP3), kTolerance);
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
