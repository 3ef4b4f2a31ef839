#include "Common/Elements/MarkerPlacement.h"

#include <cmath>
#include <numbers>

#include "Common/Core/GeomUtility.h"

namespace vekt {

namespace {

// The unit vector along aD; (0, 0) for a zero-length one.
TSVGPoint Unit(const TSVGPoint& aD) noexcept {
  const double length = aD.Length();
  if (!(length > 0) || !std::isfinite(length)) return {};
  return aD * (1.0 / length);
}

double AngleOf(const TSVGPoint& aD) noexcept { return std::atan2(aD.Y, aD.X); }

double Bisector(const TSVGPoint& aD, const TSVGPoint& aD0) noexcept {
  return std::atan2((aD.Y + aD0.Y) / 2, (aD.X + aD0.X) / 2);
}

// The unit tangents of a cubic at its two ends. Where the derivative
// vanishes (a control point on its end point, as exporters often write)
// the direction is the one towards the next distinct control point, which
// is where the curve heads; a curve whose four points coincide has none.
void CurveEndTangents(const TSVGCubicBezier& aCurve, TSVGPoint& aStart, TSVGPoint& aEnd) noexcept {
  TSVGPoint a, b, c;
  CalculateBezierCoefficients(aCurve, a, b, c);
  aStart = TangentOnBezier(a, b, c, 0);
  aEnd = TangentOnBezier(a, b, c, 1);
  if (aStart.X == 0 && aStart.Y == 0) {
    for (const TSVGPoint& p : {aCurve.C2, aCurve.P2}) {
      aStart = Unit(p - aCurve.P1);
      if (aStart.X != 0 || aStart.Y != 0) break;
    }
  }
  if (aEnd.X == 0 && aEnd.Y == 0) {
    for (const TSVGPoint& p : {aCurve.C1, aCurve.P1}) {
      aEnd = Unit(aCurve.P2 - p);
      if (aEnd.X != 0 || aEnd.Y != 0) break;
    }
  }
}

// The walk state shared by all paths of a list. Every segment's start and
// end point is a vertex: the start of the very first segment takes the
// start marker; the end of a segment stays pending until the walk knows
// whether anything follows it (then it is a mid vertex) or not (then it is
// the end vertex). Back ends may split a path into one item per subpath, so
// item boundaries play no part.
struct TWalk {
  std::vector<TSVGMarkerVertex>& Vertices;
  TSVGPoint Current{};
  TSVGPoint Direction{};
  TSVGPoint SubpathStart{};
  bool FirstSegment = true;
  bool AfterMove = false;
  bool HasPending = false;
  TSVGPoint PendingPoint{};
  double PendingAngle = 0;

  void Add(TSVGMarkerPosition aPosition, const TSVGPoint& aPoint, double aAngle) {
    Vertices.push_back({aPosition, aPoint, aAngle});
  }
  // A segment leaves the current point along aD: the vertex there bisects
  // the incoming and outgoing directions. The first vertex of a later
  // subpath has no incoming segment of its own (the previous subpath is not
  // connected to it), so it points along its outgoing one.
  void SegmentStart(const TSVGPoint& aD) {
    if (FirstSegment) {
      Add(mpStart, Current, AngleOf(aD));
      FirstSegment = false;
    } else if (AfterMove) {
      FlushPending();
      Add(mpMid, Current, AngleOf(aD));
    } else {
      Add(mpMid, Current, Bisector(aD, Direction));
    }
    AfterMove = false;
    HasPending = false;
  }
  // A segment arrives at aP along aD.
  void SegmentEnd(const TSVGPoint& aP, const TSVGPoint& aD) {
    Current = aP;
    Direction = aD;
    HasPending = true;
    PendingPoint = aP;
    PendingAngle = AngleOf(aD);
  }
  // A subpath ends without a segment leaving its last point: that point is
  // a mid vertex along its incoming direction.
  void FlushPending() {
    if (!HasPending) return;
    Add(mpMid, PendingPoint, PendingAngle);
    HasPending = false;
  }
  void Finish() {
    if (HasPending) Add(mpEnd, PendingPoint, PendingAngle);
    HasPending = false;
  }
  void Path(ISVGPathData& aPath);
};

void TWalk::Path(ISVGPathData& aPath) {
  RefPtr<ISVGPathDataIterator> iterator = aPath.CreateIterator();
  if (!iterator) return;
  TSVGPathPoint point;
  while (iterator->NextPoint(point)) {
    switch (point.Kind) {
      case ppMoveTo:
        // A move to where the last subpath ended (as after a close) leaves
        // that vertex pending: it is the end vertex when nothing is drawn
        // after the move, a mid vertex as before when something is.
        if (!HasPending || !(PendingPoint == point.Point)) FlushPending();
        SubpathStart = point.Point;
        Current = point.Point;
        AfterMove = true;
        break;
      case ppLineTo: {
        const TSVGPoint d = Unit(point.Point - Current);
        SegmentStart(d);
        SegmentEnd(point.Point, d);
        break;
      }
      case ppCurveTo: {
        TSVGCubicBezier curve{Current, point.Point, {}, {}};
        TSVGPathPoint next;
        if (!iterator->NextPoint(next)) return;
        curve.C2 = next.Point;
        if (!iterator->NextPoint(next)) return;
        curve.P2 = next.Point;
        TSVGPoint startTangent, endTangent;
        CurveEndTangents(curve, startTangent, endTangent);
        SegmentStart(startTangent);
        SegmentEnd(curve.P2, endTangent);
        break;
      }
      case ppClose: {
        // The closing segment back to the subpath's start.
        const TSVGPoint d = Unit(SubpathStart - Current);
        SegmentStart(d);
        SegmentEnd(SubpathStart, d);
        break;
      }
      default: break;
    }
  }
}

}  // namespace

std::vector<TSVGMarkerVertex> SVGMarkerVerticesLine(const TSVGPoint& aP0, const TSVGPoint& aP1) {
  const double angle = std::atan2(aP1.Y - aP0.Y, aP1.X - aP0.X);
  return {{mpStart, aP0, angle}, {mpEnd, aP1, angle}};
}

std::vector<TSVGMarkerVertex> SVGMarkerVerticesPath(ISVGPathDataList* aList) {
  std::vector<TSVGMarkerVertex> vertices;
  if (!aList) return vertices;
  TWalk walk{vertices};
  for (int i = 0; i < aList->GetCount(); ++i) {
    if (RefPtr<ISVGPathData> path = aList->GetItem(i)) walk.Path(*path);
  }
  walk.Finish();
  return vertices;
}

double SVGMarkerCalcAngle(const TSVGMarkerOrient& aOrient, TSVGMarkerPosition aPosition,
                          double aPathAngle) noexcept {
  switch (aOrient.MarkerOrientType) {
    case motAuto: return aPathAngle;
    case motAutoStartReverse: return aPosition == mpStart ? aPathAngle + std::numbers::pi : aPathAngle;
    default: return aOrient.Angle * std::numbers::pi / 180;
  }
}

TSVGMatrix SVGMarkerMatrix(const TSVGPoint& aVertex, double aAngle) noexcept {
  return CreateTransformationMatrix(1, 1, aVertex.X, aVertex.Y, aAngle, 0, 0);
}

}  // namespace vekt
