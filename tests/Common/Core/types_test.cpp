/*
 * Checks the points, rectangles, matrices and transform items declared in Types.h against
 * hand-worked numbers. The rectangle cases fix the edge rules and the difference between a zero
 * and an undefined rectangle, which decides how a running union starts. The matrix cases fix the
 * order of multiplication, with a point multiplied from the left, and the transform cases rely on
 * that order when an item becomes a matrix. Results that pass through trigonometry go through
 * PointNear and MatrixNear, since sines and cosines of converted angles are not exact. The tests
 * share no state, so they can run in any order.
 */
#include "Common/Core/Types.h"

#include "Common/Core/Exceptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

#include "geom_test_support.h"

namespace vekt {
namespace {

constexpr double kPi = std::numbers::pi;
// Angles reach the library in radians, while the cases are easier to read in degrees: Rad(90) is
// pi / 2.
double Rad(double deg) { return deg * kPi / 180; }

// Runs the callable and hands back the text of the E it throws. E has to be named by the caller, F
// is deduced. An exception of another type is not caught here and fails the calling test, and a
// call that throws nothing gives a marker text that matches none of the expected messages.
template <class E, class F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return "<no exception>";
}

TEST(SVGPointTest, EqualityToleratesRoundingAndRoundIsHalfToEven) {
  // In doubles 0.1 + 0.2 is 0.30000000000000004, so an exact comparison would fail here. The next
  // two lines bound the tolerance from above: a gap of 0.0001 counts as different, and so does
  // 1e-11 next to zero.
  EXPECT_EQ(SVGPoint(0.1 + 0.2, 1), SVGPoint(0.3, 1));
  EXPECT_NE(SVGPoint(0.3001, 1), SVGPoint(0.3, 1));
  EXPECT_NE(SVGPoint(0, 1e-11), SVGPoint(0, 0));

  // Ties go to the even neighbour, so 2.5 drops to 2 while 3.5 climbs to 4. Values beyond the int
  // range stop at its ends and NaN becomes 0, because converting such doubles to int directly is
  // undefined behaviour in C++.
  const struct {
    double in;
    int out;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.49, 0}, {1e300, INT_MAX}, {-1e300, INT_MIN},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(SVGPoint(c.in, 0).Round().X, c.out) << c.in;
}

TEST(SVGRectTest, ContainsPointIncludesLeftTopEdgesOnly) {
  const TSVGRect r = SVGRect(0, 0, 10, 10);
  // The rectangle is half open: x = 0 belongs to it, x = 10 does not. Two rectangles that share an
  // edge therefore do not both claim a point on it.
  const struct {
    TSVGPoint p;
    bool inside;
  } cases[] = {{{0, 0}, true}, {{5, 0}, true}, {{0, 5}, true}, {{10, 5}, false},
               {{5, 10}, false}, {{9.999, 9.999}, true}, {{-0.001, 5}, false}};
  for (const auto& c : cases) EXPECT_EQ(r.ContainsPoint(c.p), c.inside) << c.p.X << "," << c.p.Y;
}

TEST(SVGRectTest, IntersectKeepsTouchingLineAndZeroesDisjoint) {
  const TSVGRect a = SVGRect(0, 0, 10, 10);
  const TSVGRect touching = SVGRect(10, 2, 20, 8);
  // The two share the line x = 10. That is no overlap for Intersects, yet Intersect still returns
  // the line as a rectangle of width 0 that keeps its place. Moved one unit further, to x = 11,
  // the result is all zeros, so an empty result alone does not tell whether the rectangles
  // touched.
  EXPECT_FALSE(TSVGRect::Intersects(a, touching));
  EXPECT_EQ(TSVGRect::Intersect(a, touching), SVGRect(10, 2, 10, 8));
  EXPECT_EQ(TSVGRect::Intersect(a, SVGRect(11, 2, 20, 8)), TSVGRect::CreateZero());
  EXPECT_TRUE(TSVGRect::Intersects(a, SVGRect(5, 5, 15, 15)));
  EXPECT_EQ(TSVGRect::Intersect(a, SVGRect(5, 5, 15, 15)), SVGRect(5, 5, 10, 10));
}

TEST(SVGRectTest, UnionTestsOnlyTheSecondOperandForEmptiness) {
  const TSVGRect r = SVGRect(10, 10, 20, 20);
  // A zero rectangle in first place counts as a real one at the origin, so the result stretches
  // from (0, 0) to (20, 20). To start from nothing, use CreateUndefined, as the next line does.
  EXPECT_EQ(TSVGRect::Union(TSVGRect::CreateZero(), r), SVGRect(0, 0, 20, 20));
  EXPECT_EQ(TSVGRect::Union(TSVGRect::CreateUndefined(), r), r);
  EXPECT_EQ(TSVGRect::Union(r, TSVGRect::CreateUndefined()), r);
  // Nothing non-empty was added to an undefined start: the result is zero.
  EXPECT_EQ(TSVGRect::Union(TSVGRect::CreateUndefined(), SVGRect(5, 5, 5, 9)), TSVGRect::CreateZero());

  // This is the way to gather bounds: start undefined, then add in place. The first call replaces
  // the start, the second takes the outer edge on each side: left min(0, 4) = 0, top min(0, -2) =
  // -2, right max(1, 5) = 5, bottom max(1, 0.5) = 1.
  TSVGRect acc = TSVGRect::CreateUndefined();
  acc.Union(SVGRect(0, 0, 1, 1));
  acc.Union(SVGRect(4, -2, 5, 0.5));
  EXPECT_EQ(acc, SVGRect(0, -2, 5, 1));

  // The undefined start is replaced however far the first rectangle lies
  // from its edges.
  for (const TSVGRect& far : {SVGRect(1e5, 2e5, 1e5 + 1, 2e5 + 1), SVGRect(-3e5, -2e5, -1e5, -7e4)})
    EXPECT_EQ(TSVGRect::Union(TSVGRect::CreateUndefined(), far), far);
}

TEST(SVGRectTest, RoundingSnapsOutward) {
  const TRect r = SVGRect(0.2, 0.2, 9.6, 9.6).Round();
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.Right, 10);
  EXPECT_EQ(r.Bottom, 10);
  // The right edge 10.4 ends at 10, not 11, so the far edges are not simply rounded up. The
  // numbers fit rounding the near edge down and the size up: left 0.5 becomes 0, width 9.9 becomes
  // 10, and right is 0 + 10.
  EXPECT_EQ(SVGRectRound(SVGRect(0.5, 0.5, 10.4, 10.4)), SVGRect(0, 0, 10, 10));
  // Rounding down means towards minus infinity, so -1.5 goes to -2. The width 4.5 grows to 5,
  // which puts the right edge at 3.
  EXPECT_EQ(SVGRectRound(SVGRect(-1.5, 2.25, 3, 4)), SVGRect(-2, 2, 3, 4));
  // An edge a rounding error short of a whole number counts as that number;
  // one a thousandth short is meant to be there.
  EXPECT_EQ(SVGRectRound(SVGRect(24.999999999999996, 11, 74.99999999999999, 21.000000000000004)),
            SVGRect(25, 11, 75, 21));
  EXPECT_EQ(SVGRectRound(SVGRect(24.999, 0, 30, 1)), SVGRect(24, 0, 30, 1));
}

TEST(SVGRectTest, UndefinedOnlyWhenAllFourFieldsMatch) {
  EXPECT_TRUE(TSVGRect::CreateUndefined().IsUndefined());
  // Moves one field at a time off its undefined value, so a check that skipped a field would fail
  // in that field's pass. Adding 1 has to change the stored value; a magnitude such as 1e300 would
  // swallow it.
  for (int field = 0; field < 4; ++field) {
    TSVGRect r = TSVGRect::CreateUndefined();
    double* f[] = {&r.Left, &r.Top, &r.Right, &r.Bottom};
    *f[field] += 1;
    EXPECT_FALSE(r.IsUndefined()) << field;
  }
}

TEST(SVGRectTest, SizeSettersAndText) {
  TSVGRect r = SVGRect(1.5, 2, 3, 4);
  // The setters keep Left and Top and move the far edges: 1.5 + 10 = 11.5 and 2 + 20 = 22.
  r.SetWidth(10);
  r.SetHeight(20);
  EXPECT_EQ(r, SVGRect(1.5, 2, 11.5, 22));
  // The text holds left, top, width and height, not the four stored edges; otherwise it would end
  // in 11.5 22.
  EXPECT_EQ(r.GetAsString(), "1.5 2 10 20");
  // The amounts go left, top, right, bottom and push each edge outward: 1.5 - 1, 2 - 2, 11.5 + 3,
  // 22 + 4.
  r.Inflate(1, 2, 3, 4);
  EXPECT_EQ(r, SVGRect(0.5, 0, 14.5, 26));
}

TEST(SVGMatrixTest, SingularMatricesInvertToIdentity) {
  // A matrix with determinant 0 has no inverse. The result is then the identity, not an exception
  // or infinities, so a caller that must know has to test the matrix itself. One zero scale factor
  // is enough.
  EXPECT_TRUE(TSVGMatrix::CreateNull().Inverse().IsIdentity());
  EXPECT_TRUE(TSVGMatrix::CreateScaling(0, 5).Inverse().IsIdentity());

  const TSVGMatrix m = TSVGMatrix::Multiply(
      TSVGMatrix::CreateTransformation(2, 3, 10, -4, Rad(30), 5, 6), TSVGMatrix::CreateSkewX(Rad(10)));
  EXPECT_TRUE(MatrixNear(TSVGMatrix::Multiply(m, m.Inverse()), TSVGMatrix::CreateIdentity(), 1e-12));
}

TEST(SVGMatrixTest, ConstructorsFollowTheRowVectorConvention) {
  // Rotation about a point leaves that point in place.
  const TSVGMatrix rot = TSVGMatrix::CreateRotation(Rad(90), 10, 20);
  EXPECT_TRUE(PointNear(TSVGMatrix::Multiply(SVGPoint(10, 20), rot), SVGPoint(10, 20)));
  // (11, 20) lies one unit right of the centre. A quarter turn carries the offset (1, 0) to (0,
  // 1), which gives (10, 21) and fixes the direction of positive angles.
  EXPECT_TRUE(PointNear(TSVGMatrix::Multiply(SVGPoint(11, 20), rot), SVGPoint(10, 21)));

  // Rotation about the centre first, then the translation, then the scale.
  const TSVGMatrix t = TSVGMatrix::CreateTransformation(2, 3, 1, 1, Rad(90), 0, 0);
  // Traced: (1, 1) turns about the origin to (-1, 1), the translation by (1, 1) makes it (0, 2),
  // and the scale by 2 and 3 makes it (0, 6). Another order of the steps gives another point.
  EXPECT_TRUE(PointNear(TSVGMatrix::Multiply(SVGPoint(1, 1), t), SVGPoint(0, 6)));

  const TSVGMatrix ob = TSVGMatrix::CreateObjectBounds(SVGRect(10, 20, 30, 60));
  // The unit square is mapped onto the rectangle, so (1, 1) lands on the far corner: 10 + 20 and
  // 20 + 40.
  EXPECT_TRUE(PointNear(TSVGMatrix::Multiply(SVGPoint(1, 1), ob), SVGPoint(30, 60)));

  TSVGMatrix m = TSVGMatrix::CreateTranslation(7, 8);
  // The first index is the row, and the translation sits in row 2. M also gives write access, so
  // setting M(0, 1) changes m12.
  EXPECT_EQ(m.M(2, 0), 7);
  m.M(0, 1) = 4;
  EXPECT_EQ(m.m12, 4);
  EXPECT_TRUE(SVGMatrix(m.AsMatrix()).IsEqual(m));
}

TEST(SVGMatrixTest, InterpolationRotatesTheShortWay) {
  const TSVGMatrix from = TSVGMatrix::CreateRotation(Rad(350));
  const TSVGMatrix to = TSVGMatrix::CreateRotation(Rad(10));
  // 350 and 10 degrees are 20 degrees apart through zero. Halfway is 0, and a quarter of the way
  // is -10 + 5 = -5. Interpolating the raw angles would pass through 180.
  EXPECT_TRUE(MatrixNear(TSVGMatrix::Interpolate(0.5, from, to), TSVGMatrix::CreateIdentity(), 1e-12));
  EXPECT_TRUE(MatrixNear(TSVGMatrix::Interpolate(0.25, from, to), TSVGMatrix::CreateRotation(Rad(-5)), 1e-12));
  EXPECT_TRUE(MatrixNear(TSVGMatrix::Interpolate(1, from, to), to, 1e-12));

  const TSVGMatrix a = TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(2, 2), TSVGMatrix::CreateTranslation(10, 0));
  const TSVGMatrix b = TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(4, 4), TSVGMatrix::CreateTranslation(30, 20));
  // Scale and translation are interpolated separately: 2 and 4 give 3, (10, 0) and (30, 20) give
  // (20, 10). Scaling comes first in each product, so the translations are not scaled.
  const TSVGMatrix mid = TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(3, 3), TSVGMatrix::CreateTranslation(20, 10));
  EXPECT_TRUE(MatrixNear(TSVGMatrix::Interpolate(0.5, a, b), mid, 1e-12));

  // Flips on different axes turn through 180 degrees and keep both ends.
  const TSVGMatrix flipX = TSVGMatrix::CreateScaling(-1, 1);
  const TSVGMatrix flipY = TSVGMatrix::CreateScaling(1, -1);
  EXPECT_TRUE(MatrixNear(TSVGMatrix::Interpolate(0, flipX, flipY), flipX, 1e-12));
  EXPECT_TRUE(MatrixNear(TSVGMatrix::Interpolate(1, flipX, flipY), flipY, 1e-12));
  // A mean taken entry by entry would be the zero matrix here and flatten the drawing. The
  // expected matrix is still a mirror image, with determinant -1, and it also fixes which of the
  // two equally long half turns is taken.
  EXPECT_TRUE(MatrixNear(TSVGMatrix::Interpolate(0.5, flipX, flipY),
                         TSVGMatrix::Multiply(flipY, TSVGMatrix::CreateRotation(Rad(-90))), 1e-12));
}

TEST(SVGTransformTest, GetAsStringWritesSvgSyntax) {
  // Each text is made while the table is being built, on a fresh transform, so no case inherits
  // values from the one before.
  auto make = [](auto setter) {
    TSVGTransform t;
    setter(t);
    return t.GetAsString();
  };
  // Optional arguments are dropped when they add nothing: a zero y, even with a unit, and a second
  // scale factor equal to the first. A matrix loses its third column, which leaves six numbers,
  // and angles stored in radians are written in degrees.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {make([](TSVGTransform& t) { t.SetMatrix({1, 0.5, 0, -2, 1.25, 0, 10, 20, 1}); }), "matrix(1,0.5,-2,1.25,10,20)"},
      {make([](TSVGTransform& t) { t.SetTranslate(SVGDim(10), SVGDim(0, dimPx)); }), "translate(10)"},
      {make([](TSVGTransform& t) { t.SetTranslate(SVGDim(10), SVGDim(5, dimPx)); }), "translate(10,5px)"},
      {make([](TSVGTransform& t) { t.SetScale(2, 2); }), "scale(2)"},
      {make([](TSVGTransform& t) { t.SetScale(2, 0.5); }), "scale(2,0.5)"},
      {make([](TSVGTransform& t) { t.SetRotate(Rad(90)); }), "rotate(90)"},
      {make([](TSVGTransform& t) { t.SetRotate(Rad(-45), SVGDim(10), SVGDim(20, dimPerc)); }), "rotate(-45,10,20%)"},
      {make([](TSVGTransform& t) { t.SetSkewX(Rad(30)); }), "skewX(30)"},
      {make([](TSVGTransform& t) { t.SetSkewY(Rad(12.5)); }), "skewY(12.5)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);

  // A transform without a kind has no text form and throws.
  EXPECT_EQ(MessageOf<Exception>([] { TSVGTransform().GetAsString(); }), "Unknown transform type");
}

TEST(SVGTransformTest, CalcMatrixResolvesLengths) {
  // The reference is 200 wide and 100 high with a font size of 10. So 50% across is 100 and 2em is
  // 20; the rotation centre of 10% and 10% becomes (20, 10), the point that must stay in place.
  auto ref = MakeRef<TSVGRefDimensions>(SVGRect(0, 0, 200, 100), 10);
  TSVGTransform t;
  t.SetTranslate(SVGDim(50, dimPerc), SVGDim(2, dimEm));
  EXPECT_TRUE(MatrixNear(t.CalcMatrix(ref.get()), TSVGMatrix::CreateTranslation(100, 20)));
  t.SetRotate(Rad(90), SVGDim(10, dimPerc), SVGDim(10, dimPerc));
  EXPECT_TRUE(PointNear(TSVGMatrix::Multiply(SVGPoint(20, 10), t.CalcMatrix(ref.get())), SVGPoint(20, 10)));
  // Without a kind there are no lengths to resolve, so the null reference does no harm and the
  // result is the identity.
  EXPECT_TRUE(TSVGTransform().CalcMatrix(nullptr).IsIdentity());
  // A percentage needs a reference.
  EXPECT_THROW(t.CalcMatrix(nullptr), ESvgException);

  // The default origin is the middle of the reference, 200 / 2 and 100 / 2. The InitSVG origin is
  // the zero point and gets by without a reference.
  EXPECT_TRUE(MatrixNear(TSVGTransformOrigin::Init().CreateTranslation(ref.get()),
                         TSVGMatrix::CreateTranslation(100, 50)));
  EXPECT_TRUE(TSVGTransformOrigin::InitSVG().CreateTranslation(nullptr).IsIdentity());
}

TEST(SVGTransformTest, InterpolateAndAddWorkPerKind) {
  TSVGTransform r350, r10;
  r350.SetRotate(Rad(350));
  r10.SetRotate(Rad(10));
  // Items interpolate their stored angles linearly (unlike matrices).
  const TSVGTransform mid = TSVGTransform::Interpolate(0.5, r350, r10, nullptr);
  EXPECT_EQ(mid.FTransformType, ttRotate);
  EXPECT_NEAR(mid.FAngle, Rad(180), 1e-12);
  EXPECT_TRUE(MatrixNear(mid.FMatrix, TSVGMatrix::CreateRotation(Rad(180))));

  TSVGTransform t1, t2;
  t1.SetTranslate(SVGDim(10, dimPx), SVGDim(1));
  t2.SetTranslate(SVGDim(5, dimMm), SVGDim(2));
  // Add computes first + n * second. The x lengths have different units, so both are converted and
  // the sum carries the default unit: 5mm is 5 * 96 / 25.4, taken twice. For y it is 1 + 2 * 2 =
  // 5.
  const TSVGTransform sum = TSVGTransform::Add(t1, t2, nullptr, 2);
  EXPECT_EQ(sum.FX.DimType, dimDefault);
  EXPECT_NEAR(sum.FX.DimValue, 10 + 2 * 5 * 96 / 25.4, 1e-9);
  EXPECT_TRUE(TSVGDimension::IsEqual(sum.FY, SVGDim(5)));

  TSVGTransform s1, s2;
  s1.SetScale(1, 2);
  s2.SetScale(0.5, 1);
  // Factors add up rather than multiply: 1 + 3 * 0.5 = 2.5 and 2 + 3 * 1 = 5.
  const TSVGTransform s = TSVGTransform::Add(s1, s2, nullptr, 3);
  EXPECT_EQ(s.GetAsString(), "scale(2.5,5)");
  EXPECT_EQ(TSVGTransform::Interpolate(0.5, s1, s2, nullptr).GetAsString(), "scale(0.75,1.5)");

  EXPECT_EQ(MessageOf<Exception>([&] { TSVGTransform::Interpolate(0.5, r10, s1, nullptr); }),
            "Transforms must be of same type for interpolation.");
  EXPECT_EQ(MessageOf<Exception>([&] { TSVGTransform::Add(r10, s1, nullptr, 1); }),
            "Transforms must be of same type for interpolation.");
  // Two transforms without a kind do match each other, so they get past the comparison of kinds
  // and fail with the other message.
  EXPECT_EQ(MessageOf<Exception>([] { TSVGTransform::Add({}, {}, nullptr, 1); }), "Unknown transform type");
}

TEST(SVGTransformTest, MatrixItemsInterpolateAndAccumulate) {
  TSVGTransform a, b;
  a.SetMatrix(TSVGMatrix::CreateTranslation(1, 0));
  b.SetMatrix(TSVGMatrix::CreateTranslation(2, 0));
  // Matrix items accumulate by multiplication. For translations that is a sum, 1 + 3 * 2 = 7, and
  // a count of 0 leaves the first item as it was.
  EXPECT_TRUE(MatrixNear(TSVGTransform::Add(a, b, nullptr, 3).FMatrix, TSVGMatrix::CreateTranslation(7, 0)));
  EXPECT_TRUE(TSVGTransform::Add(a, b, nullptr, 0).FMatrix.IsEqual(a.FMatrix));
  EXPECT_TRUE(MatrixNear(TSVGTransform::Interpolate(0.5, a, b, nullptr).FMatrix,
                         TSVGMatrix::CreateTranslation(1.5, 0)));

  // The first is applied, then the second n times.
  TSVGTransform s, r;
  s.SetMatrix(TSVGMatrix::CreateScaling(2, 1));
  r.SetMatrix(TSVGMatrix::CreateRotation(Rad(90)));
  const TSVGTransform sr = TSVGTransform::Add(s, r, nullptr, 1);
  EXPECT_EQ(sr.FTransformType, ttMatrix);
  // (1, 0) is stretched to (2, 0) and then turned to (0, 2). With the factors swapped it would end
  // at (0, 1).
  EXPECT_TRUE(PointNear(TSVGMatrix::Multiply(SVGPoint(1, 0), sr.FMatrix), SVGPoint(0, 2), 1e-12));

  // A huge repeat count costs a few dozen products, not INT_MAX.
  TSVGTransform id;
  // The identity stays the identity however often it is multiplied, so the result can be compared
  // with the first item at this count.
  id.SetMatrix(TSVGMatrix::CreateIdentity());
  EXPECT_TRUE(TSVGTransform::Add(a, id, nullptr, INT_MAX).FMatrix.IsEqual(a.FMatrix));
}

}  // namespace
}  // namespace vekt
