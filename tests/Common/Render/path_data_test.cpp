/*
 * Checks what a path answers about itself: length, bounds, the point at a distance, hits, shape
 * and flattened polygons. Many tests are tables of path text that ParsePath turns into an object,
 * whose answers are then compared with plain geometry. Lengths and bounds are derived from the
 * stored points, so some tests query a path, change it and query again to show that no old answer
 * remains. Curves are compared with a tolerance, many straight shapes exactly, and Dump writes the
 * entries back as text where their exact sequence matters.
 */
#include "Common/Render/PathDataUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "tests/Common/Render/PathTestUtil.h"

namespace vekt {
namespace {

using testing::Dump;
using testing::ParsePath;

constexpr double kPi = std::numbers::pi;
const TSVGMatrix kIdentity = TSVGMatrix::CreateIdentity();

TEST(PathMeasure, LengthBoundsAndPointAtLength) {
  struct Case {
    const char* text;
    double length;
    TSVGRect bounds;
    double at;
    TSVGPoint point, tangent;
  };
  // A negative distance gives a zero point and a zero tangent. A radius too small for its chord is
  // scaled up, so A1,1 over a chord of 10 acts as radius 5, and a zero radius gives a straight
  // line. The quadratic becomes a cubic with control points two thirds of the way to (5,5), at y =
  // 10/3, which sets its lower bound. After Z the relative m counts from (0,0), so 32 is 2 units
  // into the line from (20,0).
  const Case cases[] = {
      {"M0,0 L10,0 L10,10", 20, {0, 0, 10, 10}, 15, {10, 5}, {0, 1}},
      {"M0,0 L10,0 L10,10", 20, {0, 0, 10, 10}, -1, {0, 0}, {0, 0}},
      {"M0,0 L10,0 L10,10", 20, {0, 0, 10, 10}, 0, {0, 0}, {1, 0}},
      // Beyond the end the last segment is extended.
      {"M0,0 L10,0 L10,10", 20, {0, 0, 10, 10}, 25, {10, 15}, {0, 1}},
      // The closing edge is not part of the measured outline.
      {"M0,0 H10 V10 H0 Z", 30, {0, 0, 10, 10}, 30, {0, 10}, {-1, 0}},
      {"m0,0 h10 v10 h-10 z m20,0 h5", 35, {0, 0, 25, 10}, 32, {22, 0}, {1, 0}},
      // Half circle of radius 5; control points count for the bounds.
      {"M0,0 A5,5 0 0 1 10,0", 5 * kPi, {0, -5, 10, 0}, 5 * kPi / 2, {5, -5}, {1, 0}},
      {"M0,0 A1,1 0 0 1 10,0", 5 * kPi, {0, -5, 10, 0}, 5 * kPi / 2, {5, -5}, {1, 0}},
      {"M0,0 A0,1 0 0 1 10,0", 10, {0, 0, 10, 0}, 4, {4, 0}, {1, 0}},
      // A quarter circle of radius 1 with packed flags.
      {"M0,0 a1 1 0 00 1 1", kPi / 2, {0, 0, 1, 1}, kPi / 2, {1, 1}, {1, 0}},
      // Full circle drawn as two arcs.
      {"M-5,0 A5,5 0 1 1 5,0 A5,5 0 1 1 -5,0", 10 * kPi, {-5, -5, 5, 5}, 5 * kPi, {5, 0}, {0, 1}},
      // A quarter of a cubic circle; bounds include the control points.
      {"M5,0 C5,2.7614237 2.7614237,5 0,5", 5 * kPi / 2, {0, 0, 5, 5}, 0, {5, 0}, {0, 1}},
      {"M5,0 C5,2.7614237 2.7614237,5 0,5", 5 * kPi / 2, {0, 0, 5, 5}, 5 * kPi / 2, {0, 5}, {-1, 0}},
      {"M0,0 Q5,5 10,0", 11.4779, {0, 0, 10, 10.0 / 3}, 0, {0, 0}, {std::sqrt(0.5), std::sqrt(0.5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.at));
    RefPtr<TSVGPathDataUtil> path = ParsePath(c.text);
    EXPECT_NEAR(path->GetPathLength(), c.length, c.length * 1e-3);
    const TSVGRect bounds = path->GetBounds();
    EXPECT_NEAR(bounds.Left, c.bounds.Left, 1e-6);
    EXPECT_NEAR(bounds.Top, c.bounds.Top, 1e-6);
    EXPECT_NEAR(bounds.Right, c.bounds.Right, 1e-6);
    EXPECT_NEAR(bounds.Bottom, c.bounds.Bottom, 1e-6);
    TSVGPoint point, tangent;
    path->CalcPointOnPath(kIdentity, c.at, point, tangent);
    EXPECT_NEAR(point.X, c.point.X, 0.01);
    EXPECT_NEAR(point.Y, c.point.Y, 0.01);
    // The tangent gets more room than the point, about 4.6 degrees near an axis, enough for a
    // direction taken along a short chord of the curve.
    EXPECT_NEAR(tangent.X, c.tangent.X, 0.08);
    EXPECT_NEAR(tangent.Y, c.tangent.Y, 0.08);
  }
}

TEST(PathMeasure, EmptyPath) {
  RefPtr<TSVGPathDataUtil> path = ParsePath("");
  EXPECT_TRUE(path->IsEmpty());
  EXPECT_TRUE(path->GetIsClosed());
  EXPECT_TRUE(path->GetBounds().IsUndefined());
  EXPECT_EQ(path->GetPathLength(), 0);
  EXPECT_EQ(path->PtInPath({0, 0}, frNonZero), 0);
  // Non-zero start values prove that both results are written, not left alone.
  TSVGPoint point{1, 1}, tangent{1, 1};
  path->CalcPointOnPath(kIdentity, 3, point, tangent);
  EXPECT_EQ(point, (TSVGPoint{0, 0}));
  EXPECT_EQ(tangent, (TSVGPoint{0, 0}));
}

TEST(PathMeasure, TransformedLengthIsCachedPerMatrix) {
  RefPtr<TSVGPathDataUtil> path = ParsePath("M0,0 L10,0 L10,10");
  const TSVGMatrix twice = TSVGMatrix::CreateScaling(2, 2);
  const TSVGMatrix thrice = TSVGMatrix::CreateScaling(3, 3);
  // Alternating the matrices would expose a length stored under the wrong one; each answer is 20
  // units times the scale.
  EXPECT_DOUBLE_EQ(path->GetPathLength(twice), 40);
  EXPECT_DOUBLE_EQ(path->GetPathLength(thrice), 60);
  EXPECT_DOUBLE_EQ(path->GetPathLength(), 20);
  EXPECT_DOUBLE_EQ(path->GetPathLength(twice), 40);
  // A change drops every cached length.
  path->LineTo({20, 10});
  EXPECT_DOUBLE_EQ(path->GetPathLength(twice), 60);
  EXPECT_DOUBLE_EQ(path->GetPathLength(), 30);

  TSVGPoint point, tangent;
  // The distance counts in transformed units: the first leg is 30 long under this matrix, so 45
  // lies 15 along the second.
  path->CalcPointOnPath(thrice, 45, point, tangent);
  EXPECT_NEAR(point.X, 30, 1e-9);
  EXPECT_NEAR(point.Y, 15, 1e-9);
}

TEST(PathMeasure, PathListWalksItsPaths) {
  RefPtr<TSVGPathDataListUtil> list = MakeRef<TSVGPathDataListUtil>();
  list->Add(ParsePath("M0,0 L10,0").get());
  list->Add(ParsePath("M0,10 L0,20").get());
  EXPECT_DOUBLE_EQ(list->GetPathLength(), 20);
  EXPECT_DOUBLE_EQ(list->GetPathLength(TSVGMatrix::CreateScaling(2, 2)), 40);
  const TSVGRect bounds = list->GetBounds();
  EXPECT_EQ(bounds, (TSVGRect{0, 0, 10, 20}));
  EXPECT_EQ(list->GetLastPoint(), (TSVGPoint{0, 20}));
  TSVGPoint point, tangent;
  // The first path uses up 10 and the gap between the paths adds nothing, so 15 is 5 into the
  // second. Past the total of 20 the list answers (0,0), whereas a single path extends its last
  // segment.
  list->CalcPointOnPath(kIdentity, 15, point, tangent);
  EXPECT_EQ(point, (TSVGPoint{0, 15}));
  EXPECT_EQ(tangent, (TSVGPoint{0, 1}));
  list->CalcPointOnPath(kIdentity, 21, point, tangent);
  EXPECT_EQ(point, (TSVGPoint{0, 0}));

  // A copy holds copies: changing it leaves the original alone.
  RefPtr<ISVGPathDataList> copy = list->CreateCopy();
  ASSERT_EQ(copy->GetCount(), 2);
  EXPECT_NE(copy->GetItem(0).get(), list->GetItem(0).get());
  copy->GetItem(0)->ApplyMatrix(TSVGMatrix::CreateScaling(3, 3));
  EXPECT_DOUBLE_EQ(list->GetItem(0)->GetPathLength(), 10);
  EXPECT_DOUBLE_EQ(copy->GetItem(0)->GetPathLength(), 30);

  RefPtr<TSVGPathDataListUtil> moved = MakeRef<TSVGPathDataListUtil>();
  moved->AssignTransform(list.get(), TSVGMatrix::CreateTranslation(1, 2));
  EXPECT_EQ(moved->GetBounds(), (TSVGRect{1, 2, 11, 22}));
}

// The box of a list lying wholly past 65535 units (where the undefined
// rectangle's edges are) on either side is the box of its paths alone.
TEST(PathMeasure, PathListBoundsFarFromTheOrigin) {
  struct Case {
    const char* first;
    const char* second;
    TSVGRect bounds;
  };
  // A minimum taken against 65535 would leave the left edge there instead of at 100000, and the
  // mirrored case does the same to the maximum. The empty second path must add nothing to the box.
  const Case cases[] = {
      {"M100020,100020 h160 v70", "M100000,100100 L100010,100110", {100000, 100020, 100180, 100110}},
      {"M-100020,-100020 h-160 v-70", "M-100000,-100100 L-100010,-100110", {-100180, -100110, -100000, -100020}},
      {"M-70000,80000 L-69000,90000", "", {-70000, 80000, -69000, 90000}},
      {"M8000040,8000100 h120", "M8000040,8000120 h120 v10", {8000040, 8000100, 8000160, 8000130}},
  };
  for (const Case& c : cases) {
    RefPtr<TSVGPathDataListUtil> list = MakeRef<TSVGPathDataListUtil>();
    list->Add(ParsePath(c.first).get());
    list->Add(ParsePath(c.second).get());
    EXPECT_EQ(list->GetBounds(), c.bounds) << c.first;
  }
}

TEST(PathHitTest, FillRules) {
  struct Case {
    const char* text;
    TSVGPoint p;
    int nonZero, evenOdd;
  };
  // The even-odd result is a crossing count to be read by its parity: (15,5) gives 2 for the two
  // sides of the square, so a test for non-zero would call it inside. On the circle of radius 5,
  // 4.9 is inside and (3.6,3.6), at 5.09 from the centre, is outside.
  const Case cases[] = {
      {"M0,0 H10 V10 H0 Z", {5, 5}, 1, 1},
      {"M0,0 H10 V10 H0 Z", {15, 5}, 0, 2},  // even: outside
      // Nested squares in the same direction: winding 2, crossings 2.
      {"M0,0 H10 V10 H0 Z M2,2 H8 V8 H2 Z", {5, 5}, 2, 2},
      // Opposite directions cancel the winding.
      {"M0,0 H10 V10 H0 Z M2,2 V8 H8 V2 Z", {5, 5}, 0, 2},
      {"M0,0 H10 V10 H0 Z M2,2 V8 H8 V2 Z", {1, 5}, 1, 1},
      // An open figure is tested as if closed.
      {"M0,0 H10 V10", {7, 3}, -1, 1},
      // A circle from arcs.
      {"M-5,0 A5,5 0 1 1 5,0 A5,5 0 1 1 -5,0", {0, 4.9}, -1, 1},
      {"M-5,0 A5,5 0 1 1 5,0 A5,5 0 1 1 -5,0", {3.6, 3.6}, 0, 2},
  };
  for (const Case& c : cases) {
    RefPtr<TSVGPathDataUtil> path = ParsePath(c.text);
    // The sign of the winding depends on the drawing direction, so its size alone is compared.
    EXPECT_EQ(std::abs(path->PtInPath(c.p, frNonZero)), std::abs(c.nonZero)) << c.text;
    EXPECT_EQ(path->PtInPath(c.p, frEvenOdd), c.evenOdd) << c.text;
  }
}

TEST(PathHitTest, Stroke) {
  struct Case {
    const char* text;
    TSVGPoint p;
    double width;
    bool hit;
  };
  // A hit lies within half the width of a segment: for width 2, 0.9 hits and 1.1 misses. The
  // distance is perpendicular, so (5,5.5) is 0.35 from the diagonal and (5,6) is 0.71, against a
  // half width of 0.5.
  const Case cases[] = {
      {"M0,0 L10,0", {5, 0.9}, 2, true},
      {"M0,0 L10,0", {5, 1.1}, 2, false},
      {"M0,0 L10,0", {10.5, 0}, 2, false},  // no caps
      {"M0,0 L0,10", {-0.9, 5}, 2, true},
      {"M0,0 L10,10", {5, 5.5}, 1, true},
      {"M0,0 L10,10", {5, 6}, 1, false},
      // The closing edge is not stroked by this test.
      {"M0,0 H10 V10 H0 Z", {0.5, 5}, 2, false},
      {"M0,0 H10 V10 H0 Z", {9.5, 5}, 2, true},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePath(c.text)->PtInStroke(c.p, c.width), c.hit) << c.text;
}

TEST(PathShape, IsRect) {
  struct Case {
    std::vector<const char*> paths;
    bool result;
    TSVGRect rect;
  };
  const TSVGRect undefined = TSVGRect::CreateUndefined();
  // One figure must have exactly four corners with axis-parallel sides, closed or not; a fifth
  // point repeating the first is refused, and so is a curve that happens to be straight. A further
  // rectangle must span the same width or height and leave no gap: y 0..5 and 5..9 join to 0..9,
  // but 0..5 and 7..9 do not.
  const Case cases[] = {
      {{"M0,0 L10,0 L10,5 L0,5 Z"}, true, {0, 0, 10, 5}},
      {{"M10,5 V0 H0 V5"}, true, {0, 0, 10, 5}},
      {{"M0,0 L10,0 L10,5 L0,5 L0,0 Z"}, false, undefined},
      {{"M0,0 L10,0 L10,5 Z"}, false, undefined},
      {{"M0,0 L10,0 L20,0 L20,5 Z"}, false, undefined},
      {{"M0,0 L10,1 L10,5 L0,5 Z"}, false, undefined},
      {{"M0,0 C0,0 10,0 10,0 L10,5 L0,5 Z"}, false, undefined},
      {{""}, false, undefined},
      // Rectangles that form one rectangle together accumulate...
      {{"M0,0 L10,0 L10,5 L0,5 Z", "M0,5 L10,5 L10,9 L0,9 Z"}, true, {0, 0, 10, 9}},
      {{"M0,0 H10 V5 H0 Z M10,0 H20 V5 H10 Z"}, true, {0, 0, 20, 5}},
      {{"M0,0 H10 V20 H0 Z", "M0,5 H10 V9 H0 Z"}, true, {0, 0, 10, 20}},
      // ...others are not one rectangle.
      {{"M0,0 L10,0 L10,5 L0,5 Z", "M0,7 L10,7 L10,9 L0,9 Z"}, false, undefined},
      {{"M0,0 H10 V5 H0 Z M20,0 H30 V5 H20 Z"}, false, undefined},
      {{"M0,0 H10 V5 H0 Z", "M1,1 H5 V4 H1 Z"}, false, undefined},
  };
  for (const Case& c : cases) {
    // The same rect passes through all paths of a case and carries the union so far. A refusal
    // resets it to undefined, even after an earlier success.
    TSVGRect rect = TSVGRect::CreateUndefined();
    bool result = true;
    // IsRect stands before && so that it still runs, and updates rect, when result is already
    // false.
    for (const char* text : c.paths) result = ParsePath(text)->IsRect(rect) && result;
    EXPECT_EQ(result, c.result) << c.paths[0];
    EXPECT_EQ(rect, c.rect) << c.paths[0];
  }
}

TEST(PathShape, RoundedRectangleCorners) {
  struct Case {
    TSVGCorners corners;
    TSVGCornerType type;
    double rx, ry;
    const char* entries;
  };
  const TSVGCorners all = {crTopLeft, crTopRight, crBottomLeft, crBottomRight};
  // Control points lie half a radius from the curve's ends, as in C0,5 5,0 for radius 10. A radius
  // of 80 is cut to 50, half the width, and the zero-length line L50,0 stays in the output. An
  // unshaped corner becomes three points, the sharp corner between the two places where the shape
  // would start and end, so with radius 0 all three coincide.
  const Case cases[] = {
      {all, ctRound, 10, 10,
       "M0,10 C0,5 5,0 10,0 L90,0 C95,0 100,5 100,10 L100,40 C100,45 95,50 90,50 L10,50 C5,50 0,45 0,40 Z"},
      // Radii beyond half a side are clamped.
      {all, ctRound, 80, 10,
       "M0,10 C0,5 25,0 50,0 L50,0 C75,0 100,5 100,10 L100,40 C100,45 75,50 50,50 L50,50 C25,50 0,45 0,40 Z"},
      {all, ctBevel, 10, 10, "M0,10 L10,0 L90,0 L100,10 L100,40 L90,50 L10,50 L0,40 Z"},
      {all, ctInnerRound, 10, 10,
       "M0,10 C5,10 10,5 10,0 L90,0 C90,5 95,10 100,10 L100,40 C95,40 90,45 90,50 L10,50 C10,45 5,40 0,40 Z"},
      {all, ctInnerLine, 10, 10,
       "M0,10 L5,10 L10,5 L10,0 L90,0 L90,5 L95,10 L100,10 L100,40 L95,40 L90,45 L90,50 L10,50 L10,45 L5,40 "
       "L0,40 Z"},
      // Only the top-right corner shaped; the others are sharp.
      {{crTopRight}, ctBevel, 10, 10, "M0,10 L0,0 L10,0 L90,0 L100,10 L100,40 L100,50 L90,50 L10,50 L0,50 L0,40 Z"},
      {{}, ctRound, 0, 0, "M0,0 L0,0 L0,0 L100,0 L100,0 L100,0 L100,50 L100,50 L100,50 L0,50 L0,50 L0,50 Z"},
  };
  for (const Case& c : cases) {
    RefPtr<TSVGPathDataUtil> path = MakeRef<TSVGPathDataUtil>();
    path->AddRectangle({0, 0, 100, 50}, c.rx, c.ry, c.corners, c.type);
    EXPECT_EQ(Dump(*path), c.entries) << int(c.type) << " " << c.rx;
    EXPECT_TRUE(path->GetIsClosed());
  }
  // A sharp rectangle still measures as its outline without the closing edge.
  RefPtr<TSVGPathDataUtil> sharp = MakeRef<TSVGPathDataUtil>();
  sharp->AddRectangle({0, 0, 100, 50}, 0, 0, {}, ctRound);
  // 100 + 50 + 100 = 250: repeated corner points add nothing, and the closing side of 50 is not
  // counted.
  EXPECT_DOUBLE_EQ(sharp->GetPathLength(), 250);
  TSVGRect rect = TSVGRect::CreateUndefined();
  EXPECT_FALSE(sharp->IsRect(rect));  // repeated corner points
}

TEST(PathArc, SegmentsPerSweep) {
  struct Case {
    double sweep;
    int cubics;
  };
  // A remainder under 0.01 radians is merged into the last quarter.
  const Case cases[] = {{90, 1}, {180, 2}, {270.3, 3}, {270.6, 4}, {360, 4}, {720, 4}, {-200, 3}, {1e-12, 0}};
  // A cubic covers a quarter turn at most, apart from a merged remainder. 0.3 degrees is 0.0052
  // radians, so 270.3 needs 3 cubics; 0.6 degrees is 0.0105 and takes a fourth. Sweeps beyond a
  // full turn stop at 4.
  for (const Case& c : cases) {
    TSVGArcCubics arc;
    SVGArcPartToCubics({0, 0}, {1, 1}, 0, c.sweep, kIdentity, arc);
    EXPECT_EQ(arc.Count, c.cubics) << c.sweep;
    if (arc.Count == 0) continue;
    const double end = c.sweep * kPi / 180;
    const TSVGPoint last = arc.Points[arc.Count - 1][2];
    if (std::fabs(c.sweep) <= 360) {
      EXPECT_NEAR(last.X, std::cos(end), 1e-12) << c.sweep;
      EXPECT_NEAR(last.Y, std::sin(end), 1e-12) << c.sweep;
    }
  }
}

TEST(PathArc, HostileArgumentsGiveALineOrNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    TSVGPoint p1, radius;
    double angle;
    TSVGPoint p2;
    TSVGArcCubics::TKind kind;
  };
  // Input that is not finite, or overflows on the way, falls back to a line: from -1e308 to 1e308
  // the difference of 2e308 is more than a double holds. Equal end points give nothing, and so
  // does a distance of 1e-300, while 1e-6 still makes an arc.
  const Case cases[] = {
      {{0, 0}, {nan, 5}, 0, {10, 0}, TSVGArcCubics::akLine},
      {{0, 0}, {5, 5}, inf, {10, 0}, TSVGArcCubics::akLine},
      {{0, 0}, {inf, 5}, 0, {10, 0}, TSVGArcCubics::akLine},
      {{0, nan}, {5, 5}, 0, {10, 0}, TSVGArcCubics::akLine},
      {{0, 0}, {1e-300, 1e300}, 0, {10, 0}, TSVGArcCubics::akLine},
      {{-1e308, 0}, {1e308, 1e308}, 0, {1e308, 0}, TSVGArcCubics::akLine},
      {{0, 0}, {1e-300, 1e-300}, 45, {1e-300, 0}, TSVGArcCubics::akNone},  // equal within rounding
      {{0, 0}, {1e-6, 1e-6}, 45, {1e-6, 0}, TSVGArcCubics::akCubics},
      {{3, 3}, {5, 5}, 0, {3, 3}, TSVGArcCubics::akNone},
  };
  for (const Case& c : cases) {
    TSVGArcCubics arc;
    SVGArcToCubics(c.p1, c.radius, c.angle, true, false, c.p2, arc);
    EXPECT_EQ(int(arc.Kind), int(c.kind)) << c.radius.X << " " << c.angle;
    for (int i = 0; i < arc.Count; ++i)
      for (const TSVGPoint& p : arc.Points[i]) EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
  }
}

TEST(PathFlatten, AdaptiveAndBounded) {
  // A straight cubic needs no more than its end points, however long.
  for (double length : {0.3, 100.0, 1e6}) {
    RefPtr<TSVGPathDataUtil> path = MakeRef<TSVGPathDataUtil>();
    path->MoveTo({0, 0});
    path->CurveTo({length / 3, 0}, {2 * length / 3, 0}, {length, 0});
    ASSERT_EQ(path->GetPolygonList().size(), 1u);
    EXPECT_EQ(path->GetPolygonList()[0].size(), 2u) << length;
  }
  // A circle stays within the tolerance and gets more chords as it grows.
  size_t previous = 0;
  for (double r : {1.0, 10.0, 100.0}) {
    const std::string radius = testing::Num(r);
    RefPtr<TSVGPathDataUtil> path = ParsePath("M-" + radius + ",0 A" + radius + "," + radius + " 0 1 1 " + radius +
                                              ",0 A" + radius + "," + radius + " 0 1 1 -" + radius + ",0");
    const TSVGPolygon& polygon = path->GetPolygonList().at(0);
    EXPECT_GT(polygon.size(), previous);
    previous = polygon.size();
    for (size_t i = 1; i < polygon.size(); ++i) {
      // A chord is farthest from the circle at its middle, so this measures the worst error. The
      // share of 3e-4 of the radius is there because a cubic quarter arc itself strays from a true
      // circle by about 0.027 percent.
      const TSVGPoint mid = (polygon[i - 1] + polygon[i]) * 0.5;
      EXPECT_NEAR(mid.Length(), r, 0.25 * TSVGPathData::kFlattenToleranceFactor + r * 3e-4) << r;
    }
  }
  // A huge curve is capped per curve.
  RefPtr<TSVGPathDataUtil> huge = ParsePath("M0,0 C1e12,1e12 -1e12,1e12 0,0");
  // The extra 1 is the start point: n segments have n + 1 points.
  EXPECT_LE(huge->GetPolygonList().at(0).size(), size_t(TSVGPathData::kMaxCurveSegments) + 1);
}

TEST(PathFlatten, NonFiniteCoordinatesDoNotBreakQueries) {
  // Relative coordinates are added to the current point, so 1e308 + 1e308 overflows to infinity
  // inside the path.
  RefPtr<TSVGPathDataUtil> path = ParsePath("M1e308,1e308 c1e308,1e308 1e308,-1e308 1e308,1e308 a1e308 1 45 1 1 -1e308,5 Z");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  path->LineTo({nan, 0});
  path->CurveTo({nan, nan}, {0, nan}, {1, 1});
  // The results are ignored: what counts is that each query returns at all.
  path->GetPathLength();
  path->GetPathLength(TSVGMatrix::CreateScaling(2, 2));
  path->PtInPath({0, 0}, frNonZero);
  path->PtInStroke({0, 0}, 1);
  TSVGPoint point, tangent;
  path->CalcPointOnPath(kIdentity, 10, point, tangent);
  TSVGRect rect = TSVGRect::CreateUndefined();
  EXPECT_FALSE(path->IsRect(rect));
  EXPECT_FALSE(path->GetSVGPathString().empty());
}

TEST(PathDataUtil, BookkeepingCopiesAndTransforms) {
  RefPtr<TSVGPathDataUtil> path = ParsePath("M1,2 L3,4 C5,6 7,8 9,10 Z");
  // M and L store one entry each, the curve three and Z one, which makes 6. The Z entry holds the
  // marker kClosePoint, so GetLastPoint has to report the start of the figure instead.
  EXPECT_EQ(path->GetCount(), 6u);
  EXPECT_EQ(path->GetFirstPoint(), (TSVGPoint{1, 2}));
  EXPECT_EQ(path->GetLastPoint(), (TSVGPoint{1, 2}));
  EXPECT_TRUE(path->GetIsClosed());
  EXPECT_EQ(path->GetData().back().Point, TSVGPathDataUtil::kClosePoint);

  // Bounds follow ApplyMatrix.
  EXPECT_EQ(path->GetBounds(), (TSVGRect{1, 2, 9, 10}));
  // The box was read just before, so a stored one would still say (1,2,9,10). The negative scale
  // swaps the ends: y 2..10 becomes -10..-2, and the top must remain the smaller value.
  path->ApplyMatrix(TSVGMatrix::CreateScaling(2, -1));
  EXPECT_EQ(path->GetBounds(), (TSVGRect{2, -10, 18, -2}));
  EXPECT_EQ(Dump(*path), "M2,-2 L6,-4 C10,-6 14,-8 18,-10 Z");

  RefPtr<ISVGPathData> copy = path->CreateCopy();
  EXPECT_EQ(copy->GetSVGPathString(), path->GetSVGPathString());
  EXPECT_EQ(copy->GetBounds(), path->GetBounds());

  // A transformed copy has its own bounds, not the source's.
  RefPtr<TSVGPathData> moved = path->CreatePathData(TSVGMatrix::CreateTranslation(100, 0));
  EXPECT_EQ(moved->GetBounds(), (TSVGRect{102, -10, 118, -2}));
  EXPECT_EQ(moved->GetFirstPoint(), (TSVGPoint{102, -2}));

  // Appending a path to itself doubles it.
  RefPtr<TSVGPathDataUtil> line = ParsePath("M0,0 L1,0");
  // Source and target share one storage here, so growing it while reading could invalidate the
  // source or never reach its end.
  line->AddPathData(line.get());
  EXPECT_EQ(Dump(*line), "M0,0 L1,0 M0,0 L1,0");
  line->AddPathData(ParsePath("M0,0 L0,1").get(), TSVGMatrix::CreateTranslation(5, 5));
  EXPECT_EQ(Dump(*line), "M0,0 L1,0 M0,0 L1,0 M5,5 L5,6");
  EXPECT_EQ(line->GetLastPoint(), (TSVGPoint{5, 6}));
  // Three lines of length 1; the jumps made by moves do not count.
  EXPECT_DOUBLE_EQ(line->GetPathLength(), 3);

  // AddPoints replays entries through the sink.
  RefPtr<TSVGPathDataUtil> replay = MakeRef<TSVGPathDataUtil>();
  // Replaying has to rebuild the curve from its three entries and recognise the close marker.
  replay->AddPoints(path->GetData());
  EXPECT_EQ(Dump(*replay), Dump(*path));
}

}  // namespace
}  // namespace vekt
