/*
 * Keeps the shared bookkeeping of paths and breaks complex shapes into simple ones. Arcs,
 * quadratic curves and rounded rectangles are reduced to MoveTo, LineTo, CurveTo and ClosePath,
 * which update the point count and end points and drop the caches; the coordinates themselves are
 * left to subclasses. Reading goes the other way: EntriesOrCopy supplies the stored entries to the
 * bounds, the path text and the flattening. Flattening walks those entries twice, once to count
 * points and once to build the polygons that stay cached until the path changes. The list class
 * spreads the same operations over several paths and treats them as one run when measuring a
 * position.
 */
#include "Common/Render/PathData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Common/Core/GeomUtility.h"
#include "Common/Core/StringBuilder.h"
#include "platform/rtl/Flattening.h"
#include "platform/rtl/Format.h"

namespace vekt {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegToRad = std::numbers::pi / 180;

bool IsFinite(const TSVGPoint& aP) noexcept { return std::isfinite(aP.X) && std::isfinite(aP.Y); }

// Rounding can push a cosine slightly past 1, where arccos gives NaN. A NaN input passes through
// unchanged and is caught by the finite tests of the arc code.
double ClampUnit(double aValue) noexcept { return std::clamp(aValue, -1.0, 1.0); }

// The signed angle of a vector against (1, 0): arccos of the normalised x,
// negative below the axis.
double VectorAngle(const TSVGPoint& aU) noexcept {
  // A zero vector gives 0/0 here, so the angle is NaN rather than an arbitrary direction.
  const double angle = std::acos(ClampUnit(aU.X / aU.Length()));
  return aU.Y < 0 ? -angle : angle;
}

platform::rtl::TFlatPoint Flat(const TSVGPoint& aP) noexcept { return {aP.X, aP.Y}; }

// Builds the polygons of a flattening; points that coincide with the last
// point within 0.001 are dropped. Without a list it only counts the points
// of each polygon (an upper bound, without dropping), so that the building
// pass can allocate every polygon once.
class TPolygonBuilder {
 public:
  TPolygonBuilder() = default;
  // Takes the sizes gathered by a counting builder; polygon i of this pass reserves aSizes[i].
  TPolygonBuilder(TSVGPolygonList& aList, const std::vector<size_t>& aSizes) : FList(&aList), FSizes(aSizes) {}

  bool Counting() const { return FList == nullptr; }
  void Append(const TSVGPoint& aP) {
    if (Counting()) {
      ++FCount;
      ++FTotal;
      return;
    }
    // The distance is tested per axis against the last point kept, not the last point offered, so
    // a run of tiny steps still yields a point once it has drifted more than 0.001.
    if (!FCurrent.empty()) {
      const TSVGPoint& last = FCurrent.back();
      if (std::fabs(aP.X - last.X) <= 0.001 && std::fabs(aP.Y - last.Y) <= 0.001) return;
    } else if (FIndex < FSizes.size()) {
      // Reached on the first point of a polygon. FIndex advances for non-empty polygons in both
      // passes, which keeps it in step with the counted sizes.
      FCurrent.reserve(FSizes[FIndex]);
    }
    FCurrent.push_back(aP);
    ++FCount;
    ++FTotal;
  }
  // Counting only: aCount points that Append would be given.
  void Skip(size_t aCount) {
    FCount += aCount;
    FTotal += aCount;
  }
  // Ends the current polygon and does nothing when it has no points, so a close followed by a move
  // leaves no empty polygon behind. A lone move still produces a polygon of one point.
  void Finish() {
    if (FCount == 0) return;
    if (Counting()) {
      FSizes.push_back(FCount);
    } else {
      FList->push_back(std::move(FCurrent));
      // A moved-from container has no guaranteed content; the fresh one makes Append see an empty
      // polygon and reserve again.
      FCurrent = TSVGPolygon();
    }
    ++FIndex;
    FCount = 0;
  }
  bool IsEmpty() const { return FCount == 0; }
  // Runs across polygons: Finish resets FCount but not this total, which FlattenEntries compares
  // with the point limit.
  size_t Total() const { return FTotal; }
  const std::vector<size_t>& Sizes() const { return FSizes; }

 private:
  TSVGPolygonList* FList = nullptr;
  // Filled by Finish while counting, read by Append while building.
  std::vector<size_t> FSizes;
  TSVGPolygon FCurrent;
  size_t FIndex = 0;
  size_t FCount = 0;
  size_t FTotal = 0;
};

// One pass of the flattening over the entries into aBuilder.
void FlattenEntries(std::span<const TSVGPathPoint> aEntries, double aTolerance, TPolygonBuilder& aBuilder) {
  // The pen position, needed because a curve's entries do not include its own start point.
  TSVGPoint current;
  TSVGPoint figureStart;
  bool afterClose = false;
  const size_t n = aEntries.size();
  for (size_t i = 0; i < n; ++i) {
    const TSVGPathPoint& e = aEntries[i];
    // A segment straight after a close starts where the closed figure
    // started, as the next subpath of SVG path data does.
    if (afterClose && (e.Kind == ppLineTo || e.Kind == ppCurveTo) && aBuilder.IsEmpty()) aBuilder.Append(current);
    // Cleared before the switch so that the entry directly after a close is the one that sees it;
    // the close case sets it again.
    afterClose = false;
    switch (e.Kind) {
      case ppMoveTo:
        aBuilder.Finish();
        aBuilder.Append(e.Point);
        current = figureStart = e.Point;
        break;
      case ppLineTo:
        aBuilder.Append(e.Point);
        current = e.Point;
        break;
      case ppClose:
        // The pen returns to the figure's start without adding a point. For move (0,0), line
        // (10,0), line (10,10), close, line (5,5) the polygons are (0,0) (10,0) (10,10) and (0,0)
        // (5,5), the second start coming from the test above the switch.
        aBuilder.Finish();
        current = figureStart;
        afterClose = true;
        break;
      case ppCurveTo: {
        // The points gathered so far are kept, because the caller runs Finish after this returns.
        if (i + 2 >= n) return;  // an incomplete curve ends the flattening
        const TSVGPoint start = current;
        const platform::rtl::TFlatPoint p0 = Flat(start), p1 = Flat(e.Point), p2 = Flat(aEntries[i + 1].Point),
                                        p3 = Flat(aEntries[i + 2].Point);
        current = aEntries[i + 2].Point;
        i += 2;
        // Past the limit of 4194304 points a curve shrinks to one chord, so the path keeps its
        // rough course while the point count grows slowly.
        const int chords = aBuilder.Total() >= TSVGPathData::kMaxFlattenedPoints
                               ? 1
                               : platform::rtl::CubicChordCount(p0, p1, p2, p3, aTolerance);
        if (aBuilder.Counting()) {
          // One point per chord plus the start appended below. The start usually repeats the
          // previous point and is dropped while building, which is why the count is an upper
          // bound.
          aBuilder.Skip(static_cast<size_t>(chords) + 1);
          break;
        }
        // Needed when a curve opens the data without a move before it; otherwise the polygon
        // already ends here and Append drops the repeat.
        aBuilder.Append(start);
        platform::rtl::FlattenCubic(p0, p1, p2, p3, chords,
                                    [&](const platform::rtl::TFlatPoint& aP) { aBuilder.Append({aP.X, aP.Y}); });
        break;
      }
    }
  }
}

}  // namespace

// Each slice is first laid out symmetrically about the x axis on the unit circle, then rotated to
// its place, scaled by the radii, moved to the centre and passed through aMatrix. For a 90 degree
// slice from angle 0, k is about 0.3905 and m about 0.3166; after the 45 degree rotation the first
// control point lands at (1, 0.5523).
void SVGArcPartToCubics(const TSVGPoint& aCentre, const TSVGPoint& aRadius, double aStartAngle,
                        double aSweepAngle, const TSVGMatrix& aMatrix, TSVGArcCubics& aResult) noexcept {
  aResult.Kind = TSVGArcCubics::akNone;
  aResult.Count = 0;
  double start = aStartAngle * kDegToRad;
  // Whole turns are removed and the sign is kept: 450 degrees becomes 90, -450 becomes -90.
  start -= kTwoPi * std::trunc(start / kTwoPi);
  const double sweep = std::clamp(aSweepAngle * kDegToRad, -kTwoPi, kTwoPi);
  // The negated comparison also rejects a NaN sweep. A sweep near zero has to stop here because
  // the slice formula divides by the sine of half its angle.
  if (!(std::fabs(sweep) >= 1e-10) || !std::isfinite(start)) return;
  const double step = sweep > 0 ? kPi / 2 : -kPi / 2;
  double position = 0;
  double segmentStart = start;
  // A full turn needs four quarter steps; the bound is only a guard.
  for (int i = 0; i < TSVGArcCubics::kMaxCubics; ++i) {
    const double next = position + step;
    // A remainder under 0.01 radians is merged into the last step.
    const bool last = sweep > 0 ? next >= sweep - 0.01 : next <= sweep + 0.01;
    const double angle = last ? sweep - position : step;
    const double t = angle / 2;
    const double cosT = std::cos(t);
    const double sinT = std::sin(t);
    const double k = 4 * (1 - cosT) / 3;
    // The sign of m follows the sweep, so the same formula serves both directions.
    const double m = sinT - cosT * k / sinT;
    const TSVGPoint unit[3] = {{cosT + k, -m}, {cosT + k, m}, {cosT, sinT}};
    const double cosR = std::cos(t + segmentStart);
    const double sinR = std::sin(t + segmentStart);
    for (int j = 0; j < 3; ++j) {
      const TSVGPoint p = {aCentre.X + aRadius.X * (unit[j].X * cosR - unit[j].Y * sinR),
                           aCentre.Y + aRadius.Y * (unit[j].X * sinR + unit[j].Y * cosR)};
      aResult.Points[aResult.Count][j] = TSVGMatrix::Multiply(p, aMatrix);
    }
    ++aResult.Count;
    if (last) break;
    position = next;
    segmentStart += step;
  }
  aResult.Kind = aResult.Count > 0 ? TSVGArcCubics::akCubics : TSVGArcCubics::akNone;
}

// Finds the ellipse's centre from the two end points, derives the start angle and sweep, and
// leaves the cubics to SVGArcPartToCubics. The work is done in a frame centred midway between the
// end points and turned by -aAngle, where the ellipse's axes lie along x and y.
void SVGArcToCubics(const TSVGPoint& aP1, const TSVGPoint& aRadius, double aAngle, bool aLargeFlag,
                    bool aSweepFlag, const TSVGPoint& aP2, TSVGArcCubics& aResult) noexcept {
  aResult.Kind = TSVGArcCubics::akNone;
  aResult.Count = 0;
  if (aP1 == aP2) return;
  // Set before the checks so that each early return below leaves a straight line as the result.
  aResult.Kind = TSVGArcCubics::akLine;
  if (aRadius.X == 0 || aRadius.Y == 0) return;
  // Anything that does not give a finite ellipse below stays a line.
  if (!IsFinite(aP1) || !IsFinite(aP2) || !IsFinite(aRadius) || !std::isfinite(aAngle)) return;

  double rx = std::fabs(aRadius.X);
  double ry = std::fabs(aRadius.Y);
  const double phi = aAngle * kDegToRad;
  const double cosPhi = std::cos(phi);
  const double sinPhi = std::sin(phi);
  const double dx2 = (aP1.X - aP2.X) / 2;
  const double dy2 = (aP1.Y - aP2.Y) / 2;
  const double x1p = cosPhi * dx2 + sinPhi * dy2;
  const double y1p = -sinPhi * dx2 + cosPhi * dy2;

  // Radii too small to reach the end point are scaled up just enough.
  const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
  // A lambda above 1 means that no ellipse of this size reaches both points. From (0,0) to (10,0)
  // with radii 3 and no rotation, lambda is 25/9, the scale is 5/3 and both radii become 5.
  if (lambda > 1) {
    const double scale = std::sqrt(lambda);
    rx *= scale;
    ry *= scale;
  }
  const double rx2 = rx * rx;
  const double ry2 = ry * ry;
  const double den = rx2 * y1p * y1p + ry2 * x1p * x1p;
  double s = den > 0 ? (rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p) / den : 0;
  // After scaling, the exact value is 0 and rounding can make it slightly negative; the negated
  // test also turns NaN into 0 before the square root.
  if (!(s > 0)) s = 0;
  double c = std::sqrt(s);
  // Two ellipses usually pass through both points, with centres on opposite sides of the chord.
  // The pair of flags picks the side.
  if (aLargeFlag == aSweepFlag) c = -c;
  const double cxp = c * rx * y1p / ry;
  const double cyp = -c * ry * x1p / rx;
  // Back from the working frame: rotate by phi, then add the midpoint of the end points.
  const double cx = cosPhi * cxp - sinPhi * cyp + (aP1.X + aP2.X) / 2;
  const double cy = sinPhi * cxp + cosPhi * cyp + (aP1.Y + aP2.Y) / 2;

  // The directions from the centre to the start and end points, divided by the radii so that the
  // angles are those of the unit circle.
  const TSVGPoint u = {(x1p - cxp) / rx, (y1p - cyp) / ry};
  const TSVGPoint v = {(-x1p - cxp) / rx, (-y1p - cyp) / ry};
  const double theta1 = VectorAngle(u);
  double delta = std::acos(ClampUnit(TSVGPoint::Dot(u, v) / (u.Length() * v.Length())));
  // Arccos gives 0 to 180 degrees without a direction; the cross product supplies the sign. The
  // next two lines add or remove a full turn where the sign disagrees with the sweep flag: +90
  // degrees with the flag off becomes -270.
  if (u.X * v.Y - u.Y * v.X < 0) delta = -delta;
  if (!aSweepFlag && delta > 0) delta -= kTwoPi;
  if (aSweepFlag && delta < 0) delta += kTwoPi;
  // Finite input can still overflow when the radii are squared; the result then stays the line set
  // at the top.
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry) ||
      !std::isfinite(theta1) || !std::isfinite(delta))
    return;

  // The arc is built around the origin with unrotated axes, so the rotation has to come before the
  // move to the centre; the other way round would swing the centre as well.
  const TSVGMatrix m = TSVGMatrix::Multiply(TSVGMatrix::CreateRotation(phi), TSVGMatrix::CreateTranslation(cx, cy));
  SVGArcPartToCubics(TSVGPoint{}, TSVGPoint{rx, ry}, theta1 / kDegToRad, delta / kDegToRad, m, aResult);
  // A sweep too small for a cubic still joins two different points, so it becomes a line rather
  // than vanishing.
  if (aResult.Kind == TSVGArcCubics::akNone) {
    aResult.Kind = TSVGArcCubics::akLine;
    return;
  }
  // End exactly on the requested point rather than on its trigonometric
  // reconstruction, so that closing and joining stay exact.
  aResult.Points[aResult.Count - 1][2] = aP2;
}

// ---- TSVGPathData ----

TSVGPathData::TSVGPathData() = default;
TSVGPathData::~TSVGPathData() = default;

// Counts entries rather than segments: a move, line or close adds 1 and a curve adds 3.
uint32_t TSVGPathData::GetCount() { return FPointCount; }

bool TSVGPathData::IsEmpty() { return GetCount() == 0; }

TSVGPoint TSVGPathData::GetFirstPoint() { return FFirstPoint; }

TSVGPoint TSVGPathData::GetLastPoint() { return FLastPoint; }

// Each operation that alters the geometry has to come through here, or a stale length, polygon
// list or converted copy would go on being used. FPathLength keeps its old value and is only
// flagged.
void TSVGPathData::InvalidateCaches() {
  FRecalcBounds = true;
  FRecalcPathLength = true;
  FTransformedLength.reset();
  FPolygonList.reset();
  FConversions.clear();
}

RefPtr<IInterface> TSVGPathData::GetConversion(const void* aKind) const {
  for (const TConversion& c : FConversions)
    if (c.Kind == aKind) return c.Data;
  return nullptr;
}

// Replaces the copy already held for aKind, so there is at most one entry per kind.
void TSVGPathData::SetConversion(const void* aKind, RefPtr<IInterface> aConversion) {
  for (TConversion& c : FConversions) {
    if (c.Kind == aKind) {
      c.Data = std::move(aConversion);
      return;
    }
  }
  FConversions.push_back({aKind, std::move(aConversion)});
}

void TSVGPathData::Recalc() { InvalidateCaches(); }

void TSVGPathData::BeginFigure() { FPointCount = 0; }

void TSVGPathData::EndFigure() {}

void TSVGPathData::ApplyPathData() {}

// Every move overwrites FFirstPoint, so it holds the start of the latest figure, which is where
// ClosePath returns to.
void TSVGPathData::MoveTo(const TSVGPoint& aP) {
  InvalidateCaches();
  FFirstPoint = aP;
  FLastPoint = aP;
  ++FPointCount;
}

void TSVGPathData::LineTo(const TSVGPoint& aP) {
  InvalidateCaches();
  FLastPoint = aP;
  ++FPointCount;
}

// The control points go unused because this class stores no coordinates; a subclass that keeps
// them has to do so in its override.
void TSVGPathData::CurveTo(const TSVGPoint& /*aCP1*/, const TSVGPoint& /*aCP2*/, const TSVGPoint& aP2) {
  InvalidateCaches();
  FLastPoint = aP2;
  FPointCount += 3;
}

// With aClosed false the figure stays open: the caches are dropped, but the count and last point
// do not change.
void TSVGPathData::ClosePath(bool aClosed) {
  InvalidateCaches();
  if (!aClosed) return;
  FLastPoint = FFirstPoint;
  ++FPointCount;
}

// Raises the quadratic to an identical cubic by placing both controls two thirds of the way
// towards aCP. From (0,0) by (3,3) to (6,0) they are (2,2) and (4,2).
void TSVGPathData::AddQuadCurve(const TSVGPoint& aP1, const TSVGPoint& aCP, const TSVGPoint& aP2) {
  CurveTo(aP1 * (1.0 / 3) + aCP * (2.0 / 3), aCP * (2.0 / 3) + aP2 * (1.0 / 3), aP2);
}

// Goes through the virtual ArcSvgTo, so a subclass that draws arcs itself overrides that one
// method.
void TSVGPathData::AddArc(const TSVGPoint& aP1, const TSVGPoint& Radius, double aAngle, bool aLargeFlag,
                          bool aSweepFlag, const TSVGPoint& aP2) {
  ArcSvgTo(aP1, Radius, aAngle, aLargeFlag, aSweepFlag, aP2);
}

// aP1 serves the arc calculation and is not emitted, so it should equal the current point. With
// equal end points the count is 0 and nothing is added.
void TSVGPathData::ArcSvgTo(const TSVGPoint& aP1, const TSVGPoint& Radius, double aAngle, bool aLargeFlag,
                            bool aSweepFlag, const TSVGPoint& aP2) {
  TSVGArcCubics arc;
  SVGArcToCubics(aP1, Radius, aAngle, aLargeFlag, aSweepFlag, aP2, arc);
  if (arc.Kind == TSVGArcCubics::akLine) {
    LineTo(aP2);
    return;
  }
  for (int i = 0; i < arc.Count; ++i) CurveTo(arc.Points[i][0], arc.Points[i][1], arc.Points[i][2]);
}

// Adds curves without a move or a joining line; the caller must already have brought the path to
// the start of the arc.
void TSVGPathData::AddArcSvgPart(const TSVGPoint& aCentre, const TSVGPoint& aRadius, double aStartAngle,
                                 double aSweepAngle, const TSVGMatrix& aMatrix) {
  TSVGArcCubics arc;
  SVGArcPartToCubics(aCentre, aRadius, aStartAngle, aSweepAngle, aMatrix, arc);
  for (int i = 0; i < arc.Count; ++i) CurveTo(arc.Points[i][0], arc.Points[i][1], arc.Points[i][2]);
}

void TSVGPathData::AddRectangle(const TSVGRect& aRect, double aXRadius, double aYRadius, TSVGCorners aCorners,
                                TSVGCornerType aCornerType) {
  const double l = aRect.Left;
  const double t = aRect.Top;
  const double r = aRect.Right;
  const double b = aRect.Bottom;
  double rx = aXRadius;
  double ry = aYRadius;
  // Each radius is limited on its own to half the side, so opposite corners meet at most in the
  // middle: a width of 10 turns an x radius of 8 into 5.
  if (aRect.GetWidth() - 2 * rx < 0) rx = aRect.GetWidth() / 2;
  if (aRect.GetHeight() - 2 * ry < 0) ry = aRect.GetHeight() / 2;
  // Round corners put their control points at half the radius.
  const double hx = rx / 2;
  const double hy = ry / 2;

  // One corner from its start point (already current) to aEnd: sharp
  // through aSharp when the corner is not in the set, otherwise of the
  // corner type. Inner corners bend towards the rectangle's centre through
  // aInner1 and aInner2, as curve controls or as line vertices.
  auto corner = [&](TSVGCorner aKind, const TSVGPoint& aSharp, const TSVGPoint& aRoundC1,
                    const TSVGPoint& aRoundC2, const TSVGPoint& aInner1, const TSVGPoint& aInner2,
                    const TSVGPoint& aEnd) {
    // A sharp corner still runs from the same start to the same aEnd, so the edges between corners
    // do not depend on the corner set.
    if (!aCorners.Contains(aKind)) {
      LineTo(aSharp);
      LineTo(aEnd);
      return;
    }
    switch (aCornerType) {
      case ctBevel:
        LineTo(aEnd);
        break;
      case ctInnerRound:
        CurveTo(aInner1, aInner2, aEnd);
        break;
      case ctInnerLine:
        LineTo(aInner1);
        LineTo(aInner2);
        LineTo(aEnd);
        break;
      case ctRound:
      default:
        CurveTo(aRoundC1, aRoundC2, aEnd);
        break;
    }
  };

  // Starts below the top left corner and goes along the top, right and bottom sides. For a
  // rectangle from (0,0) to (100,50) with radii 10 it starts at (0,10), and a round first corner
  // has controls (0,5) and (5,0) and ends at (10,0).
  MoveTo({l, t + ry});
  corner(crTopLeft, {l, t}, {l, t + hy}, {l + hx, t}, {l + hx, t + ry}, {l + rx, t + hy}, {l + rx, t});
  LineTo({r - rx, t});
  corner(crTopRight, {r, t}, {r - hx, t}, {r, t + hy}, {r - rx, t + hy}, {r - hx, t + ry}, {r, t + ry});
  LineTo({r, b - ry});
  corner(crBottomRight, {r, b}, {r, b - hy}, {r - hx, b}, {r - hx, b - ry}, {r - rx, b - hy}, {r - rx, b});
  LineTo({l + rx, b});
  corner(crBottomLeft, {l, b}, {l + hx, b}, {l, b - hy}, {l + rx, b - hy}, {l + hx, b - ry}, {l, b - ry});
  // The closing edge draws the left side, from the end of the bottom left corner up to the start.
  ClosePath(true);
}

// Transforms the two remembered points; stored coordinates are the subclass's part.
void TSVGPathData::ApplyMatrix(const TSVGMatrix& aMatrix) {
  FFirstPoint = TSVGMatrix::Multiply(FFirstPoint, aMatrix);
  FLastPoint = TSVGMatrix::Multiply(FLastPoint, aMatrix);
  InvalidateCaches();
}

void TSVGPathData::AddPathData(ISVGPathData* aPathData) {
  if (!aPathData) return;
  FPointCount += aPathData->GetCount();
  FLastPoint = aPathData->GetLastPoint();
  InvalidateCaches();
}

// The matrix does not affect the number of entries, so the count is added as it is and just the
// last point is transformed.
void TSVGPathData::AddPathData(ISVGPathData* aPathData, const TSVGMatrix& aMatrix) {
  if (!aPathData) return;
  FPointCount += aPathData->GetCount();
  FLastPoint = TSVGMatrix::Multiply(aPathData->GetLastPoint(), aMatrix);
  InvalidateCaches();
}

// aPoints is read between the calls to the sink operations, so it must not view storage that those
// calls can reallocate.
void TSVGPathData::AddPoints(std::span<const TSVGPathPoint> aPoints) {
  const size_t n = aPoints.size();
  for (size_t i = 0; i < n; ++i) {
    const TSVGPathPoint& e = aPoints[i];
    switch (e.Kind) {
      case ppMoveTo:
        MoveTo(e.Point);
        break;
      case ppLineTo:
        LineTo(e.Point);
        break;
      case ppCurveTo:
        if (i + 2 >= n) return;  // an incomplete curve ends the data
        CurveTo(e.Point, aPoints[i + 1].Point, aPoints[i + 2].Point);
        i += 2;
        break;
      case ppClose:
        ClosePath(true);
        break;
    }
  }
}

// Transforms into a separate buffer first, so the sink operations receive final coordinates.
void TSVGPathData::AddPoints(std::span<const TSVGPathPoint> aPoints, const TSVGMatrix& aMatrix) {
  std::vector<TSVGPathPoint> transformed;
  transformed.reserve(aPoints.size());
  for (const TSVGPathPoint& e : aPoints) transformed.push_back(TSVGPathPoint::Transform(e, aMatrix));
  AddPoints(transformed);
}

// Copies the bookkeeping and gives this path its own polygons; the coordinates are for the
// subclass to copy. A null source, one of another class or the path itself changes nothing.
// Converted copies and the transformed length are dropped and made again on demand.
void TSVGPathData::Assign(IInterface* Source) {
  auto* source = dynamic_cast<TSVGPathData*>(Source);
  if (!source || source == this) return;
  FPointCount = source->FPointCount;
  FFirstPoint = source->FFirstPoint;
  FLastPoint = source->FLastPoint;
  FPathLength = source->FPathLength;
  FRecalcPathLength = source->FRecalcPathLength;
  FTransformedLength.reset();
  FConversions.clear();
  if (source->FPolygonList) FPolygonList = std::make_unique<TSVGPolygonList>(*source->FPolygonList);
  else FPolygonList.reset();
}

bool TSVGPathData::GetEntries(std::span<const TSVGPathPoint>& /*aEntries*/) { return false; }

// The span views either the path's own storage or aBuffer, so aBuffer has to outlive it and the
// path must not change while it is in use. Without an iterator the span is empty.
std::span<const TSVGPathPoint> TSVGPathData::EntriesOrCopy(std::vector<TSVGPathPoint>& aBuffer) {
  std::span<const TSVGPathPoint> entries;
  if (GetEntries(entries)) return entries;
  aBuffer.clear();
  RefPtr<ISVGPathDataIterator> iterator = CreateIterator();
  if (!iterator) return {};
  iterator->Rewind();
  TSVGPathPoint entry;
  while (iterator->NextPoint(entry)) aBuffer.push_back(entry);
  return aBuffer;
}

// Control points count too, so the box encloses the curve but can be larger: a curve from (0,0) by
// (0,10) and (10,10) to (10,0) rises to 7.5, while the box reaches 10. A path without points gives
// the undefined rectangle.
TSVGRect TSVGPathData::GetBounds() {
  std::vector<TSVGPathPoint> buffer;
  TSVGRect result = TSVGRect::CreateUndefined();
  bool any = false;
  for (const TSVGPathPoint& e : EntriesOrCopy(buffer)) {
    if (e.Kind == ppClose) continue;
    if (!any) {
      result = {e.Point.X, e.Point.Y, e.Point.X, e.Point.Y};
      any = true;
      continue;
    }
    result.Left = std::min(result.Left, e.Point.X);
    result.Top = std::min(result.Top, e.Point.Y);
    result.Right = std::max(result.Right, e.Point.X);
    result.Bottom = std::max(result.Bottom, e.Point.Y);
  }
  return result;
}

TSVGRect TSVGPathData::GetBounds(const TSVGMatrix& aMatrix) {
  std::vector<TSVGPathPoint> buffer;
  TSVGRect result = TSVGRect::CreateUndefined();
  bool any = false;
  for (const TSVGPathPoint& e : EntriesOrCopy(buffer)) {
    if (e.Kind == ppClose) continue;
    // Transforming every point, rather than the finished box, keeps the result tight under
    // rotation.
    const TSVGPoint p = TSVGMatrix::Multiply(e.Point, aMatrix);
    if (!any) {
      result = {p.X, p.Y, p.X, p.Y};
      any = true;
      continue;
    }
    result.Left = std::min(result.Left, p.X);
    result.Top = std::min(result.Top, p.Y);
    result.Right = std::max(result.Right, p.X);
    result.Bottom = std::max(result.Bottom, p.Y);
  }
  return result;
}

// The reference holds until the path changes, which destroys the list, or Flatten refills it.
const TSVGPolygonList& TSVGPathData::GetPolygonList() {
  if (!FPolygonList) Flatten(0.25);
  return *FPolygonList;
}

void TSVGPathData::Flatten(double Flatness) {
  if (!FPolygonList) FPolygonList = std::make_unique<TSVGPolygonList>();
  FPolygonList->clear();
  const double flatness = Flatness > 0.25 ? Flatness : 0.25;  // NaN too
  // At the smallest flatness, 0.25, the allowed deviation is 0.0025.
  const double tolerance = flatness * kFlattenToleranceFactor;

  std::vector<TSVGPathPoint> buffer;
  const std::span<const TSVGPathPoint> entries = EntriesOrCopy(buffer);
  // Counting first lets every polygon be allocated once: long polygons
  // would otherwise be copied on each regrowth.
  TPolygonBuilder counter;
  FlattenEntries(entries, tolerance, counter);
  // FlattenEntries leaves a last, unclosed figure pending; without this call its size would be
  // missing.
  counter.Finish();
  FPolygonList->reserve(counter.Sizes().size());
  TPolygonBuilder builder(*FPolygonList, counter.Sizes());
  // Must get the same entries and tolerance as the counting pass, or the counted sizes would not
  // match the polygons.
  FlattenEntries(entries, tolerance, builder);
  builder.Finish();
}

std::string TSVGPathData::GetSVGPathString() {
  std::vector<TSVGPathPoint> buffer;
  const std::span<const TSVGPathPoint> entries = EntriesOrCopy(buffer);
  // Ten entries give an estimate of 136; the cap of 1048576 keeps the cast to int32_t in range for
  // huge paths.
  TBaseStringBuilder text(static_cast<int32_t>(std::min<size_t>(entries.size() * 12 + 16, 1 << 20)));
  const size_t n = entries.size();
  // No increment in the loop header, because a curve takes up to three entries and the other kinds
  // take one.
  for (size_t i = 0; i < n;) {
    const TSVGPathPoint& e = entries[i];
    switch (e.Kind) {
      case ppMoveTo:
        text.AppendByte('M').Append(e.Point).AppendByte(' ');
        ++i;
        break;
      case ppLineTo:
        text.AppendByte('L').Append(e.Point).AppendByte(' ');
        ++i;
        break;
      case ppClose:
        text.Append("Z ");
        ++i;
        break;
      case ppCurveTo:
        text.AppendByte('C');
        // Stops at the end of the data or at an entry of another kind, so an incomplete curve
        // writes just the points it has.
        for (int j = 0; j < 3 && i < n && entries[i].Kind == ppCurveTo; ++j, ++i)
          text.Append(entries[i].Point).AppendByte(' ');
        break;
    }
  }
  return text.ToString();
}

// ---- TSVGPathDataList ----

TSVGPathDataList::TSVGPathDataList() = default;
TSVGPathDataList::~TSVGPathDataList() = default;

void TSVGPathDataList::CheckIndex(int aIndex, int aCount) const {
  if (aIndex < 0 || aIndex >= aCount)
    throw platform::rtl::EListError(platform::rtl::Format("List index out of bounds (%d)", {aIndex}));
}

// The list refers to the same path object rather than a copy. The loops below call through every
// entry without a test, so aPathData must not be null.
void TSVGPathDataList::Add(ISVGPathData* aPathData) { FList.emplace_back(aPathData); }

void TSVGPathDataList::Insert(int aIndex, ISVGPathData* aPathData) {
  // One more than the count is allowed, so with three paths index 3 appends.
  CheckIndex(aIndex, GetCount() + 1);
  FList.insert(FList.begin() + aIndex, RefPtr<ISVGPathData>(aPathData));
}

RefPtr<ISVGPathData> TSVGPathDataList::GetItem(int aIndex) {
  CheckIndex(aIndex, GetCount());
  return FList[static_cast<size_t>(aIndex)];
}

void TSVGPathDataList::SetItem(int aIndex, ISVGPathData* Value) {
  CheckIndex(aIndex, GetCount());
  FList[static_cast<size_t>(aIndex)] = Value;
}

int TSVGPathDataList::GetCount() { return static_cast<int>(FList.size()); }

void TSVGPathDataList::Clear() { FList.clear(); }

// Changes the paths in place: other holders of a path see the change, and a path listed twice is
// transformed twice.
void TSVGPathDataList::ApplyMatrix(const TSVGMatrix& aMatrix) {
  for (const RefPtr<ISVGPathData>& path : FList) path->ApplyMatrix(aMatrix);
}

void TSVGPathDataList::Assign(IInterface* Source) {
  auto* source = dynamic_cast<TSVGPathDataList*>(Source);
  // The self test has to precede Clear, which would otherwise empty the source before it is
  // copied.
  if (!source || source == this) return;
  Clear();
  for (const RefPtr<ISVGPathData>& path : source->FList) FList.push_back(path->CreateCopy());
}

void TSVGPathDataList::AssignTransform(IInterface* Source, const TSVGMatrix& aMatrix) {
  auto* source = dynamic_cast<TSVGPathDataList*>(Source);
  if (!source || source == this) return;
  Clear();
  for (const RefPtr<ISVGPathData>& path : source->FList) {
    // The copies come from this list's own CreatePathData, whereas Assign asks each source path
    // for its copy.
    RefPtr<ISVGPathData> copy = CreatePathData();
    copy->AssignTransform(path.get(), aMatrix);
    FList.push_back(std::move(copy));
  }
}

TSVGRect TSVGPathDataList::GetBounds() {
  // The undefined rectangle only marks that no path has given bounds yet:
  // taken into the union it would stretch the box of a path lying wholly
  // beyond its edges (65535 units out) back to them.
  TSVGRect result = TSVGRect::CreateUndefined();
  for (const RefPtr<ISVGPathData>& path : FList) {
    if (path->IsEmpty()) continue;
    const TSVGRect bounds = path->GetBounds();
    if (RectIsUndefined(bounds)) continue;
    result = RectIsUndefined(result) ? bounds : MaxRect(result, bounds);
  }
  return result;
}

TSVGPoint TSVGPathDataList::GetFirstPoint() { return FList.empty() ? TSVGPoint{} : FList.front()->GetFirstPoint(); }

TSVGPoint TSVGPathDataList::GetLastPoint() { return FList.empty() ? TSVGPoint{} : FList.back()->GetLastPoint(); }

// Gaps between consecutive paths add nothing to the length.
double TSVGPathDataList::GetPathLength() {
  double result = 0;
  for (const RefPtr<ISVGPathData>& path : FList) result += path->GetPathLength();
  return result;
}

double TSVGPathDataList::GetPathLength(const TSVGMatrix& aMatrix) {
  double result = 0;
  for (const RefPtr<ISVGPathData>& path : FList) result += path->GetPathLength(aMatrix);
  return result;
}

// Walks the paths, using up aPos by their lengths. With lengths 10 and 20, position 15 becomes
// position 5 on the second path, while exactly 10 is still the end of the first. Beyond the total
// length, or with an empty list, point and tangent stay at their defaults.
void TSVGPathDataList::CalcPointOnPath(const TSVGMatrix& aMatrix, double aPos, TSVGPoint& aPoint,
                                       TSVGPoint& aTangent) {
  aPoint = TSVGPoint{};
  aTangent = TSVGPoint{};
  double remaining = aPos;
  for (const RefPtr<ISVGPathData>& path : FList) {
    const double length = path->GetPathLength(aMatrix);
    if (length >= remaining) {
      path->CalcPointOnPath(aMatrix, remaining, aPoint, aTangent);
      return;
    }
    remaining -= length;
  }
}

}  // namespace vekt
