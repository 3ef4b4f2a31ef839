/*
 * Pins the GeomUtility functions on shapes small enough to verify by hand: squares, right angles,
 * a pentagram and a few Bezier curves. Results that pass through trigonometry are mostly compared
 * with a tolerance, simple ones exactly. Out-parameters such as t, s, p and dir are reused between
 * calls, so a check belongs to the call just before it. Degenerate input, such as an empty
 * polygon, a zero-length line or a null matrix, has its expected fallback pinned as well.
 */
#include "Common/Core/GeomUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "geom_test_support.h"

namespace vekt {
namespace {

constexpr double kPi = std::numbers::pi;
double Rad(double deg) { return deg * kPi / 180; }

TEST(GeomUtilityTest, PointInPolygonRules) {
  const TSVGPolygon square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // The crossing count is the number of edges to the left of the point, and an odd count means
  // inside: 1 at x = 5, 2 at x = 15 and 0 at x = -5.
  EXPECT_EQ(PtInPolyCrossing(square, 5, 5), 1);
  EXPECT_EQ(PtInPolyWinding(square, 5, 5), 1);
  EXPECT_EQ(PtInPolyCrossing(square, 15, 5), 2);  // both sides lie to the left
  EXPECT_EQ(PtInPolyCrossing(square, -5, 5), 0);
  EXPECT_EQ(PtInPolyWinding(square, 15, 5), 0);

  // A pentagram: its centre is covered twice, so even-odd says outside and
  // non-zero says inside.
  TSVGPolygon star;
  for (int i = 0; i < 5; ++i) {
    // Steps of 144 degrees, two fifths of a turn, join every second corner of a pentagon and so
    // make the edges cross.
    const double a = Rad(-90 + i * 144);
    star.push_back({50 + 40 * std::cos(a), 50 + 40 * std::sin(a)});
  }
  EXPECT_EQ(PtInPolyCrossing(star, 50, 50) % 2, 0);
  EXPECT_NE(PtInPolyWinding(star, 50, 50), 0);
  EXPECT_EQ(PtInPolyCrossing(TSVGPolygon{}, 0, 0), 0);
}

TEST(GeomUtilityTest, TransformRectBoundsTheCorners) {
  // The corners go to (0, 0), (d, d), (0, 2d) and (-d, d) with d about 7.07, so the box is larger
  // than the square it bounds.
  const TSVGRect r = TransformRect(SVGRect(0, 0, 10, 10), TSVGMatrix::CreateRotation(Rad(45)));
  const double d = 10 / std::sqrt(2.0);
  EXPECT_TRUE(RectNear(r, SVGRect(-d, 0, d, 2 * d), 1e-12));
  EXPECT_TRUE(TransformRect(TSVGRect::CreateUndefined(), TSVGMatrix::CreateScaling(2, 2)).IsUndefined());
  // The quarter turn moves the centre (5, 5) to (-5, 5) and swaps the radii, giving -5 plus or
  // minus 1 across and 5 plus or minus 2 down.
  EXPECT_TRUE(RectNear(GetAxisAlignBoundingBoxEllipse(5, 5, 2, 1, TSVGMatrix::CreateRotation(Rad(90))),
                       SVGRect(-6, 3, -4, 7), 1e-12));
}

TEST(GeomUtilityTest, DecomposeAndRecompose) {
  TSVGPoint t, s;
  double angle, a, b, c, d;
  // A mirror has to appear as a negative X scale with angle 0, not as a rotation.
  MatrixDecompose(TSVGMatrix::CreateScaling(-1, 1), t, s, angle, a, b, c, d);
  EXPECT_TRUE(PointNear(s, SVGPoint(-1, 1)));
  EXPECT_EQ(angle, 0);
  MatrixDecompose(TSVGMatrix::CreateRotation(Rad(90)), t, s, angle, a, b, c, d);
  EXPECT_NEAR(angle, 90, 1e-12);
  EXPECT_TRUE(PointNear(s, SVGPoint(1, 1), 1e-12));

  const TSVGMatrix cases[] = {
      TSVGMatrix::CreateScaling(-1, 1),
      TSVGMatrix::CreateRotation(Rad(90)),
      TSVGMatrix::CreateTransformation(2, -3, 10, 20, Rad(200), 4, 5),
      // A skew leaves a remainder in the 2x2 part; the translation must
      // still come back unchanged.
      TSVGMatrix::Multiply(TSVGMatrix::CreateSkewX(Rad(30)), TSVGMatrix::CreateTranslation(7, -9)),
      TSVGMatrix::Multiply(TSVGMatrix::CreateRotation(Rad(-40)),
                           TSVGMatrix::Multiply(TSVGMatrix::CreateSkewY(Rad(20)), TSVGMatrix::CreateTranslation(3, 4))),
  };
  // a, b, c and d carry what translation, scale and angle do not express, so MatrixRecompose needs
  // them from the same MatrixDecompose call to rebuild a skewed matrix.
  for (const TSVGMatrix& m : cases) {
    MatrixDecompose(m, t, s, angle, a, b, c, d);
    EXPECT_TRUE(MatrixNear(MatrixRecompose(t, s, angle, a, b, c, d), m, 1e-12));
  }
}

TEST(GeomUtilityTest, PtOnPolyWalksTheSegments) {
  // Both segments are 10 long: distance 15 uses up the first and goes 5 into the second, and 25
  // overshoots the end by 5. In that last case the result is false, yet p and dir are still set.
  const TSVGPolygon poly = {{0, 0}, {10, 0}, {10, 10}};
  TSVGPoint p, dir;
  EXPECT_TRUE(PtOnPoly(poly, 0, p, dir));
  EXPECT_EQ(p, SVGPoint(0, 0));
  EXPECT_EQ(dir, SVGPoint(1, 0));
  // A point on the last segment is on the polyline.
  EXPECT_TRUE(PtOnPoly(poly, 15, p, dir));
  EXPECT_EQ(p, SVGPoint(10, 5));
  EXPECT_EQ(dir, SVGPoint(0, 1));
  // Beyond the end: on the extension of the last segment.
  EXPECT_FALSE(PtOnPoly(poly, 25, p, dir));
  EXPECT_EQ(p, SVGPoint(10, 15));
  EXPECT_EQ(dir, SVGPoint(0, 1));

  // The sentinel shows that a negative distance or a polyline with a single point leaves p alone.
  p = dir = SVGPoint(-1, -1);
  EXPECT_FALSE(PtOnPoly(poly, -1, p, dir));
  EXPECT_FALSE(PtOnPoly(TSVGPolygon{{1, 1}}, 0, p, dir));
  EXPECT_EQ(p, SVGPoint(-1, -1));

  // A repeated last point keeps the direction of the segment before it.
  EXPECT_FALSE(PtOnPoly(TSVGPolygon{{0, 0}, {10, 0}, {10, 0}}, 12, p, dir));
  // The zero-length last segment gives no direction to extend along, so p stays on the end point
  // instead of reaching (12, 0).
  EXPECT_EQ(p, SVGPoint(10, 0));
  EXPECT_EQ(dir, SVGPoint(1, 0));

  const TSVGMatrix scale = TSVGMatrix::CreateScaling(2, 2);
  // Distances are measured after the transform: the scaled corners are (0, 0), (20, 0) and (20,
  // 20), so 30 ends halfway along the second segment.
  EXPECT_DOUBLE_EQ(PolyLength(poly, scale), 40);
  EXPECT_TRUE(PtOnPoly(poly, scale, 30, p, dir));
  EXPECT_EQ(p, SVGPoint(20, 10));
}

TEST(GeomUtilityTest, LinesAndPoints) {
  TSVGPoint p{-1, -1};
  EXPECT_TRUE(LineIntersectPt({0, 0}, {10, 10}, {5, -5}, {5, 20}, p));  // vertical second line
  EXPECT_EQ(p, SVGPoint(5, 5));
  EXPECT_TRUE(LineIntersectPt({3, -1}, {3, 1}, {0, 2}, {6, 2}, p));
  EXPECT_EQ(p, SVGPoint(3, 2));
  // Parallel lines, and a line whose two points coincide, have no single intersection and give
  // false.
  EXPECT_FALSE(LineIntersectPt({0, 0}, {1, 1}, {0, 1}, {1, 2}, p));
  EXPECT_FALSE(LineIntersectPt({0, 0}, {0, 0}, {0, 1}, {1, 2}, p));

  EXPECT_DOUBLE_EQ(DistancePointToLine({0, 5}, {-1, 0}, {1, 0}), 5);
  // Two equal points define no line; -1 reports that and cannot be mistaken for a distance.
  EXPECT_EQ(DistancePointToLine({0, 5}, {1, 1}, {1, 1}), -1);

  // A rectangle without height yields 0 for Y rather than a division by zero; X is 5 / 10.
  EXPECT_EQ(NormalizePoint({5, 7}, SVGRect(0, 2, 10, 2)), SVGPoint(0.5, 0));

  const struct {
    TPoint to;
    double angle;
  } angles[] = {{{10, 0}, 0}, {{0, -10}, kPi / 2}, {{-10, 0}, kPi}, {{0, 10}, 3 * kPi / 2}, {{0, 0}, kPi / 2}};
  // Negative Y counts as up, so the target (0, -10) is a quarter turn and (0, 10) three quarters.
  // Coinciding points give pi / 2.
  for (const auto& c : angles) EXPECT_NEAR(AnglePt2FromPt1({0, 0}, c.to), c.angle, 1e-12);

  const TPoint q = PtAtDistAndAngleFromPt({10, 10}, 5, kPi / 2);
  EXPECT_EQ(q.X, 10);
  EXPECT_EQ(q.Y, 5);
  const TPoint m = PtBetween2Pts({0, 7}, {10, 7}, 0.25);
  EXPECT_EQ(m.X, 2);  // 2.5 rounds to even
  EXPECT_EQ(m.Y, 7);

  EXPECT_DOUBLE_EQ(PolySignedArea(TSVGPolygon{{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 100);
}

TEST(GeomUtilityTest, MatrixHelpers) {
  TSVGMatrix m = TSVGMatrix::CreateScaling(2, 3);
  m.m13 = 5;  // the third column is not part of the unity test
  EXPECT_FALSE(IsUnity(m));
  EXPECT_TRUE(IsUnity(TSVGMatrix{1, 0, 5, 0, 1, 5, 0, 0, 7}));
  EXPECT_TRUE(IsAxisAligned(m));

  const TSVGMatrix r = TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(2, 3), TSVGMatrix::CreateRotation(Rad(30)));
  EXPECT_TRUE(PointNear(ScaleFromTransform(r), SVGPoint(2, 3), 1e-12));
  TSVGPoint t, s;
  double rot = 0, shear = 0;
  TranslateScaleRotationShear(TSVGMatrix::CreateScaling(2, 3), t, s, rot, shear);
  EXPECT_EQ(s, SVGPoint(2, 3));
  EXPECT_EQ(rot, 0);
  EXPECT_TRUE(MatrixNear(Inv(TSVGMatrix::CreateNull()), TSVGMatrix::CreateIdentity()));
  // Z grows by the root mean square of the factors 3 and 4: sqrt((9 + 16) / 2) = sqrt(12.5).
  EXPECT_NEAR(TransformPoint(TSVGPoint3D{1, 1, 2}, TSVGMatrix::CreateScaling(3, 4)).Z, 2 * std::sqrt(12.5), 1e-12);
}

TEST(GeomUtilityTest, BezierSampling) {
  const TSVGCubicBezier c{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  // The count is the number of points, with both ends included from 2 on. With 3, the middle one
  // lies at t = 0.5: X = (3 * 10 + 10) / 8 = 5 and Y = (3 * 10 + 3 * 10) / 8 = 7.5.
  EXPECT_TRUE(CreateBezier(c, 0).empty());
  ASSERT_EQ(CreateBezier(c, 1).size(), 1u);
  const TSVGPolygon two = CreateBezier(c, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], c.P1);
  EXPECT_EQ(two[1], c.P2);
  EXPECT_EQ(CreateBezier(c, 3)[1], SVGPoint(5, 7.5));

  TSVGPoint A, B, Cc;
  CalculateBezierCoefficients(c, A, B, Cc);
  EXPECT_TRUE(PointNear(TangentOnBezier(A, B, Cc, 0.5), SVGPoint(1, 0)));
  EXPECT_TRUE(PointNear(NormalOnBezier(A, B, Cc, 0.5), SVGPoint(0, -1)));
  // A degenerate curve has a zero derivative, returned as it is.
  const TSVGCubicBezier dot{{1, 1}, {1, 1}, {1, 1}, {1, 1}};
  CalculateBezierCoefficients(dot, A, B, Cc);
  EXPECT_EQ(TangentOnBezier(A, B, Cc, 0.3), SVGPoint(0, 0));
}

// Largest distance from points of the cubic to the closest of the quads,
// sampled densely.
double MaxDeviation(const TSVGCubicBezier& c, const TSVGQuadBezierArray& quads) {
  TSVGPoint A, B, Cc;
  CalculateBezierCoefficients(c, A, B, Cc);
  double worst = 0;
  for (int i = 0; i <= 200; ++i) {
    const TSVGPoint p = PointOnBezier(A, B, Cc, c.P1, i / 200.0);
    // Starting at the largest double makes an empty quad list end in a huge deviation, so it
    // cannot pass a bound.
    double best = std::numeric_limits<double>::max();
    for (const TSVGQuadBezier& q : quads)
      for (int j = 0; j <= 400; ++j) {
        const double t = j / 400.0;
        const TSVGPoint qp = q.P1 * ((1 - t) * (1 - t)) + q.C * (2 * t * (1 - t)) + q.P2 * (t * t);
        // Measuring to sample points can overstate the distance to a quad slightly but not
        // understate it; the bounds 0.6 and 0.25 used with this function sit above the tolerances
        // 0.5 and 0.2.
        best = std::min(best, (qp - p).Length());
      }
    worst = std::max(worst, best);
  }
  return worst;
}

TEST(GeomUtilityTest, CubicToQuads) {
  const TSVGCubicBezier line{{0, 0}, {10, 10}, {20, 20}, {30, 30}};
  const TSVGQuadBezierArray one = CubicToQuads(line, 0.1);
  ASSERT_EQ(one.size(), 1u);
  // For a straight cubic with evenly spaced points a single quad is exact, with its control point
  // halfway along.
  EXPECT_EQ(one[0].C, SVGPoint(15, 15));

  // S-shape with its inflection at t = 0.5, the point (50, 0).
  const TSVGCubicBezier s{{0, 0}, {50, 100}, {50, -100}, {100, 0}};
  const TSVGQuadBezierArray quads = CubicToQuads(s, 0.5);
  ASSERT_GE(quads.size(), 2u);
  EXPECT_TRUE(PointNear(quads.front().P1, s.P1));
  EXPECT_TRUE(PointNear(quads.back().P2, s.P2));
  size_t firstHalf = 0;
  while (firstHalf < quads.size() && !(quads[firstHalf].P2 == SVGPoint(50, 0))) ++firstHalf;
  // When the search finds nothing, firstHalf equals quads.size(), and when it finds the last quad
  // it equals size() - 1; both fail. The earlier ASSERT_GE keeps the subtraction from wrapping.
  EXPECT_LT(firstHalf, quads.size() - 1) << "no segment ends at the inflection";
  // Neighbours have to share their joint, otherwise the quads would not form one continuous curve.
  for (size_t i = 1; i < quads.size(); ++i) EXPECT_TRUE(PointNear(quads[i].P1, quads[i - 1].P2, 1e-9));
  EXPECT_LE(MaxDeviation(s, quads), 0.6);

  const TSVGCubicBezier arc{{0, 0}, {0, 55}, {45, 100}, {100, 100}};
  EXPECT_LE(MaxDeviation(arc, CubicToQuads(arc, 0.2)), 0.25);
}

}  // namespace
}  // namespace vekt
