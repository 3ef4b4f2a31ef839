/*
 * Checks how lengths and angles with units become plain numbers, and how a view box is fitted into
 * a viewport. The dimension tests resolve units without a reference first, then against the shared
 * box and font size in the fixture, and also run the conversion backwards. The later tests cover
 * the matrix, the source and destination rectangles and the buffer size computed from plain
 * rectangles. Zero, negative, overflowing and NaN sizes have their own cases, because the results
 * must stay finite or come back unchanged.
 */
#include "Common/Core/Dimensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "Common/Core/Exceptions.h"
#include "geom_test_support.h"

namespace vekt {
namespace {

// E is named by the caller and F is deduced. An exception of another type is not caught here and
// fails the test, so the exception's type is checked along with its text.
template <class E, class F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return "<no exception>";
}

// GoogleTest builds a new fixture object for each test, so every test gets its own FRef. The
// width, height and font size all differ, which makes a mix-up between them show in the results.
class DimensionTest : public ::testing::Test {
 protected:
  // A 300 x 400 box at (10, 20) with a 10 user-unit font.
  RefPtr<TSVGRefDimensions> FRef = MakeRef<TSVGRefDimensions>(SVGRect(10, 20, 310, 420), 10);
};

TEST_F(DimensionTest, ConvertWithoutReference) {
  // Absolute units follow 96 user units to the inch: 12pt is 12 * 96 / 72 = 16. Without a
  // reference an em counts as 20 units and an ex as 1. Angles pass through unchanged.
  const struct {
    TSVGDimension dim;
    double userUnits;
  } cases[] = {
      {SVGDim(12, dimPt), 16},    {SVGDim(1, dimPc), 16},   {SVGDim(25.4, dimMm), 96}, {SVGDim(2.54, dimCm), 96},
      {SVGDim(1, dimIn), 96},     {SVGDim(5, dimPx), 5},    {SVGDim(5), 5},            {SVGDim(2, dimEm), 40},
      {SVGDim(2, dimEx), 2},      {SVGDim(90, dimDeg), 90}, {SVGDim(1, dimTurn), 1},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(c.dim.Convert(), c.userUnits) << c.dim.GetAsString();
    // Back from user units into the same unit.
    EXPECT_DOUBLE_EQ(TSVGDimension::Convert(c.userUnits, c.dim.DimType), c.dim.DimValue) << c.dim.GetAsString();
  }

  // All three units raise the same text, which says "perc" even for vw and vh.
  for (TSVGDimensionType t : {dimPerc, dimVw, dimVh}) {
    EXPECT_EQ(MessageOf<ESvgException>([t] { SVGDim(1, t).Convert(); }), "Dimension perc needs reference value.");
    EXPECT_EQ(MessageOf<ESvgException>([t] { TSVGDimension::Convert(1, t); }),
              "Dimension perc needs reference value.");
  }
  EXPECT_EQ(MessageOf<ESvgException>([] { SVGDimUndefined().Convert(); }), "Dimension is undefined.");
  // Passing a reference value does not help an undefined dimension; it still raises.
  EXPECT_EQ(MessageOf<ESvgException>([] { SVGDimUndefined().Convert(10); }), "Dimension is undefined.");
  EXPECT_EQ(MessageOf<ESvgException>([] { TSVGDimension::Convert(1, 5, dimUndefined); }), "Dimension is undefined.");
}

TEST_F(DimensionTest, ResolveAgainstReference) {
  // Percentages depend on the axis, while vw and vh do not: 10vw is 30 even for y. For a length
  // without an axis, 50% is half of sqrt((300² + 400²) / 2). An ex is half the font size, so 2ex
  // is 10. The box's offset of (10, 20) does not enter into any result.
  const struct {
    TSVGDimension dim;
    double x, y, length;
  } cases[] = {
      {SVGDim(50, dimPerc), 150, 200, 0.5 * std::sqrt((300.0 * 300 + 400.0 * 400) / 2)},
      {SVGDim(10, dimVw), 30, 30, 30},
      {SVGDim(10, dimVh), 40, 40, 40},
      {SVGDim(2, dimEm), 20, 20, 20},
      {SVGDim(2, dimEx), 10, 10, 10},
      {SVGDim(1, dimIn), 96, 96, 96},
  };
  for (const auto& c : cases) {
    const std::string name = c.dim.GetAsString();
    EXPECT_DOUBLE_EQ(c.dim.CalcAsX(FRef.get()), c.x) << name;
    EXPECT_DOUBLE_EQ(c.dim.CalcAsY(FRef.get()), c.y) << name;
    EXPECT_DOUBLE_EQ(c.dim.CalcAsLength(FRef.get()), c.length) << name;
    EXPECT_DOUBLE_EQ(c.dim.CalcDefault(FRef.get()), c.length) << name;
  }
  EXPECT_NEAR(SVGDim(50, dimPerc).CalcAsLength(FRef.get()), 176.78, 0.005);
  EXPECT_DOUBLE_EQ(FRef->GetRefLeft(), 10);
  EXPECT_DOUBLE_EQ(FRef->GetRefTop(), 20);

  // The argument is the font size that relative units refer to: 150% of 12 is 18, and 2ex is 2 *
  // 12 / 2 = 12. 9pt is absolute and gives 12 by itself.
  EXPECT_DOUBLE_EQ(SVGDim(150, dimPerc).CalcAsFontSize(12), 18);
  EXPECT_DOUBLE_EQ(SVGDim(2, dimEx).CalcAsFontSize(12), 12);
  EXPECT_DOUBLE_EQ(SVGDim(9, dimPt).CalcAsFontSize(12), 12);

  // Back from user units.
  EXPECT_DOUBLE_EQ(TSVGDimension::CalcAsX(150, dimPerc, FRef.get()), 50);
  // y uses the height, so 150 / 400 is 37.5%, but vw uses the width even for y: 30 / 300 is 10.
  EXPECT_DOUBLE_EQ(TSVGDimension::CalcAsY(150, dimPerc, FRef.get()), 37.5);
  EXPECT_DOUBLE_EQ(TSVGDimension::CalcAsY(30, dimVw, FRef.get()), 10);
  EXPECT_DOUBLE_EQ(TSVGDimension::CalcAsX(10, dimEx, FRef.get()), 2);
  // A reference of 0 must give 0 and not a division by zero.
  for (TSVGDimensionType t : {dimPerc, dimVw, dimVh, dimEm, dimEx}) EXPECT_EQ(TSVGDimension::Convert(5, 0, t), 0);

  // No reference at all resolves like Convert(); CalcDefault never raises.
  EXPECT_THROW(SVGDim(50, dimPerc).CalcAsX(nullptr), ESvgException);
  EXPECT_DOUBLE_EQ(SVGDim(2, dimEm).CalcAsLength(nullptr), 40);
  EXPECT_DOUBLE_EQ(SVGDim(7, dimUndefined).CalcDefault(FRef.get()), 7);
  // Where CalcAsX() throws for lack of a reference, CalcDefault() returns the bare number.
  EXPECT_DOUBLE_EQ(SVGDim(50, dimPerc).CalcDefault(nullptr), 50);
  EXPECT_THROW(SVGDimUndefined().CalcAsX(FRef.get()), ESvgException);
}

TEST_F(DimensionTest, AnglesToRadians) {
  const double pi = std::numbers::pi;
  // A number without a unit is taken as degrees, and a unit that is no angle gives 0 instead of
  // raising.
  const struct {
    TSVGDimension dim;
    double radians;
  } cases[] = {{SVGDim(180), pi}, {SVGDim(90, dimDeg), pi / 2}, {SVGDim(100, dimGrad), pi / 2},
               {SVGDim(2, dimRad), 2}, {SVGDim(0.25, dimTurn), pi / 2}, {SVGDim(5, dimPx), 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.dim.ToRadians(), c.radians) << int(c.dim.DimType);
}

TEST_F(DimensionTest, AnimationArithmetic) {
  // The last argument is a repeat factor for the second operand: 10 + 2 * 3 = 16. Equal units are
  // kept, so no reference is needed for the sum.
  const TSVGDimension sameUnit = TSVGDimension::Add(SVGDim(10, dimPx), SVGDim(2, dimPx), FRef.get(), 3);
  EXPECT_TRUE(TSVGDimension::IsEqual(sameUnit, SVGDim(16, dimPx)));

  // Mixed units are resolved to user units first, so the sum has no unit: 10 + 18.9 is about 28.9.
  const TSVGDimension mixed = TSVGDimension::Add(SVGDim(10, dimPx), SVGDim(5, dimMm), FRef.get(), 1);
  EXPECT_EQ(mixed.DimType, dimDefault);
  EXPECT_DOUBLE_EQ(mixed.DimValue, 10 + 5 * 96 / 25.4);

  const TSVGDimension half = TSVGDimension::Interpolate(0.5, SVGDim(10, dimPerc), SVGDim(30, dimPerc), FRef.get());
  EXPECT_TRUE(TSVGDimension::IsEqual(half, SVGDim(20, dimPerc)));
  // 1in is 96 and 1em is the fixture's font size of 10, so the midpoint is 53 and the distance
  // below is 86.
  const TSVGDimension mixedHalf = TSVGDimension::Interpolate(0.5, SVGDim(1, dimIn), SVGDim(1, dimEm), FRef.get());
  EXPECT_EQ(mixedHalf.DimType, dimDefault);
  EXPECT_DOUBLE_EQ(mixedHalf.DimValue, 53);

  EXPECT_DOUBLE_EQ(TSVGDimension::Distance(SVGDim(1, dimIn), SVGDim(1, dimEm), FRef.get()), 86);
  EXPECT_TRUE(TSVGDimension::IsEqual(SVGDim(1, dimPx).Add(2), SVGDim(3, dimPx)));
  // Equality includes the unit, even though 1px and a plain 1 convert to the same user units.
  EXPECT_FALSE(TSVGDimension::IsEqual(SVGDim(1, dimPx), SVGDim(1)));
  EXPECT_TRUE(SVGDim(0, dimPerc).IsZero());
}

TEST(DimensionTextTest, GetAsStringWritesNumberAndSuffix) {
  // Angle units are written without a suffix, so the text alone does not tell degrees from turns.
  const struct {
    TSVGDimension dim;
    const char* text;
  } cases[] = {{SVGDim(90, dimDeg), "90"},     {SVGDim(12.5, dimPerc), "12.5%"}, {SVGDim(3, dimPx), "3px"},
               {SVGDim(-0.25, dimEm), "-0.25em"}, {SVGDim(1.5), "1.5"},        {SVGDim(2, dimVh), "2vh"},
               {SVGDim(1, dimTurn), "1"}};
  for (const auto& c : cases) EXPECT_EQ(c.dim.GetAsString(), c.text);
}

TEST(AspectRatioTest, GetAsStringAndEquality) {
  EXPECT_EQ(TSVGPreserveAspectRatio::InitDefault().GetAsString(), "xMidYMid meet");
  EXPECT_EQ(TSVGPreserveAspectRatio::Init(false, arNone, arSlice).GetAsString(), "none slice");
  EXPECT_EQ(TSVGPreserveAspectRatio::Init(true, arXMaxYMin, arMeet).GetAsString(), "defer xMaxYMin meet");
  // The two differ only in the defer flag, which therefore counts in the comparison.
  EXPECT_FALSE(TSVGPreserveAspectRatio::InitDefault().IsEqual(TSVGPreserveAspectRatio::Init(true, arXMidYMid, arMeet)));

  // The rectangle is not part of the text. A value with no keyword raises a plain Exception rather
  // than returning an empty string.
  EXPECT_EQ(TSVGEnableBackground::Init(ebNew, SVGRect(0, 0, 1, 1)).GetAsString(), "new");
  EXPECT_EQ(TSVGEnableBackground::Init(ebAccumulate, {}).GetAsString(), "accumulate");
  EXPECT_EQ(MessageOf<Exception>([] { TSVGEnableBackground::Init(ebNone, {}).GetAsString(); }),
            "Unknown enable-background value");

  const TSVGViewPortSettings u = TSVGViewPortSettings::InitUndefined();
  EXPECT_TRUE(u.ViewBox.IsUndefined());
  EXPECT_TRUE(u.IsEqual(TSVGViewPortSettings::InitUndefined()));
  TSVGViewPortSettings v = u;
  v.Width = SVGDim(100, dimPerc);
  EXPECT_FALSE(u.IsEqual(v));
  EXPECT_TRUE(TSVGDimRect::Empty().IsEmpty());
  EXPECT_FALSE(TSVGDimRect::Init(SVGDim(0), SVGDim(0), SVGDim(1), SVGDim(1)).IsEmpty());
}

TEST(ViewBoxMatrixTest, AlignAndMeetOrSlice) {
  const TSVGRect vb = SVGRect(0, 0, 200, 100);
  const TSVGRect vp = SVGRect(0, 0, 100, 100);
  // The scales are 100 / 200 = 0.5 and 100 / 100 = 1. Meet takes the smaller, leaving 50 units of
  // height to share out: 0, 25 or 50. Slice takes the larger, so the 200 wide content overhangs by
  // 100 and moves left by 50 or 100. arNone keeps both scales. The offsets sit in the matrix's
  // last row.
  const struct {
    TSVGAspectRatioAlign align;
    TSVGAspectRatioMeetOrSlice mos;
    TSVGMatrix expected;
  } cases[] = {
      {arXMidYMid, arMeet, {0.5, 0, 0, 0, 0.5, 0, 0, 25, 1}},
      {arXMinYMin, arMeet, {0.5, 0, 0, 0, 0.5, 0, 0, 0, 1}},
      {arXMaxYMax, arMeet, {0.5, 0, 0, 0, 0.5, 0, 0, 50, 1}},
      {arXMidYMid, arSlice, {1, 0, 0, 0, 1, 0, -50, 0, 1}},
      {arXMaxYMin, arSlice, {1, 0, 0, 0, 1, 0, -100, 0, 1}},
      {arNone, arMeet, {0.5, 0, 0, 0, 1, 0, 0, 0, 1}},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(MatrixNear(CreateViewBoxMatrix(vp, vb, c.align, c.mos), c.expected))
        << TSVGPreserveAspectRatio::Init(false, c.align, c.mos).GetAsString();

  // The view box origin and the viewport corner are both honoured.
  EXPECT_TRUE(MatrixNear(CreateViewBoxMatrix(SVGRect(10, 20, 110, 70), SVGRect(-50, -25, 50, 25), arXMinYMin, arMeet),
                         {1, 0, 0, 0, 1, 0, 60, 45, 1}));
}

TEST(ViewBoxMatrixTest, DegenerateInputGivesFiniteMatrices) {
  // Scales everything to a single point, yet holds only finite numbers. A viewport without width
  // or height gives this matrix, with no offset to its corner.
  const TSVGMatrix collapse{0, 0, 0, 0, 0, 0, 0, 0, 1};
  const TSVGRect vb = SVGRect(0, 0, 10, 10);
  EXPECT_TRUE(CreateViewBoxMatrix(SVGRect(5, 5, 5, 50), vb, arXMidYMid, arMeet).IsEqual(collapse));
  EXPECT_TRUE(CreateViewBoxMatrix(SVGRect(5, 5, 50, 5), vb, arNone, arMeet).IsEqual(collapse));
  // A view box without area: a translation to the viewport corner.
  EXPECT_TRUE(CreateViewBoxMatrix(SVGRect(5, 6, 50, 60), SVGRect(0, 0, 0, 10), arXMidYMid, arMeet)
                  .IsEqual(TSVGMatrix::CreateTranslation(5, 6)));
  EXPECT_TRUE(CreateViewBoxMatrix(SVGRect(5, 6, 50, 60), SVGRect(0, 0, -10, 10), arNone, arSlice)
                  .IsEqual(TSVGMatrix::CreateTranslation(5, 6)));
  // Scales that overflow, and NaN, collapse instead of leaking inf/NaN.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 100 / 1e-320 is beyond the range of a double and becomes infinite, although both rectangles
  // have an area.
  EXPECT_TRUE(CreateViewBoxMatrix(SVGRect(0, 0, 100, 100), SVGRect(0, 0, 1e-320, 1e-320), arXMidYMid, arMeet)
                  .IsEqual(collapse));
  EXPECT_TRUE(CreateViewBoxMatrix(SVGRect(0, 0, 1e308, 100), SVGRect(0, 0, 1e-10, 1), arNone, arMeet).IsEqual(collapse));
  EXPECT_TRUE(CreateViewBoxMatrix(SVGRect(0, 0, nan, 100), vb, arXMidYMid, arMeet).IsEqual(collapse));
}

TEST(SrceAndDestRectTest, MeetShrinksSliceCrops) {
  const TSVGRect image = SVGRect(0, 0, 50, 100);  // tall content
  const TSVGRect wide = SVGRect(10, 10, 210, 110);  // 200 x 100 viewport
  // srce is the part of the viewport that is covered and dest the part of the image shown in it.
  // Meet keeps the scale at 1, leaving 150 of the 200 free, so the middle starts at 10 + 75 = 85.
  // Slice scales by 4 and shows 100 / 4 = 25 of the image's height, starting at 0, 37.5 or 75.
  const struct {
    TSVGAspectRatioAlign align;
    TSVGAspectRatioMeetOrSlice mos;
    TSVGRect srce, dest;
  } cases[] = {
      {arXMinYMid, arMeet, SVGRect(10, 10, 60, 110), image},
      {arXMidYMid, arMeet, SVGRect(85, 10, 135, 110), image},
      {arXMaxYMid, arMeet, SVGRect(160, 10, 210, 110), image},
      {arXMidYMin, arSlice, wide, SVGRect(0, 0, 50, 25)},
      {arXMidYMid, arSlice, wide, SVGRect(0, 37.5, 50, 62.5)},
      {arXMidYMax, arSlice, wide, SVGRect(0, 75, 50, 100)},
      {arNone, arSlice, wide, image},
  };
  for (const auto& c : cases) {
    TSVGRect srce, dest;
    TSVGPreserveAspectRatio::Init(false, c.align, c.mos).CalcSrceAndDestRect(wide, image, srce, dest);
    const std::string name = TSVGPreserveAspectRatio::Init(false, c.align, c.mos).GetAsString();
    EXPECT_TRUE(RectNear(srce, c.srce)) << name;
    EXPECT_TRUE(RectNear(dest, c.dest)) << name;
  }

  // Taller viewport: meet fits the width, slice crops the sides.
  const TSVGRect tall = SVGRect(0, 0, 100, 400);
  const TSVGRect square = SVGRect(0, 0, 100, 100);
  TSVGRect srce, dest;
  TSVGPreserveAspectRatio::Init(false, arXMidYMax, arMeet).CalcSrceAndDestRect(tall, square, srce, dest);
  EXPECT_TRUE(RectNear(srce, SVGRect(0, 300, 100, 400)));
  // The scale is 4, so 100 / 4 = 25 units of width stay visible, centred from 37.5 to 62.5.
  TSVGPreserveAspectRatio::Init(false, arXMidYMid, arSlice).CalcSrceAndDestRect(tall, square, srce, dest);
  EXPECT_TRUE(RectNear(dest, SVGRect(37.5, 0, 62.5, 100)));
}

TEST(SrceAndDestRectTest, RectanglesWithoutAreaAreReturnedAsGiven) {
  const TSVGRect vp = SVGRect(0, 0, 100, 50);
  const TSVGRect image = SVGRect(0, 0, 20, 20);
  const TSVGRect zeroHeight = SVGRect(0, 0, 100, 0);
  const TSVGRect zeroImage = SVGRect(0, 0, 0, 0);
  // A negative height counts as no area too. Scaling would divide by these sizes, so the inputs
  // are handed back exactly, for meet and slice alike.
  const struct {
    TSVGRect vp, user;
  } cases[] = {{zeroHeight, image}, {vp, zeroImage}, {zeroHeight, zeroImage}, {vp, SVGRect(0, 0, 20, -5)}};
  for (TSVGAspectRatioMeetOrSlice mos : {arMeet, arSlice})
    for (const auto& c : cases) {
      TSVGRect srce, dest;
      TSVGPreserveAspectRatio::Init(false, arXMidYMid, mos).CalcSrceAndDestRect(c.vp, c.user, srce, dest);
      EXPECT_EQ(srce, c.vp);
      EXPECT_EQ(dest, c.user);
    }
}

TEST(BufferSizeTest, TransformsSnapsAndClips) {
  TSVGRect buffer, size;
  // The left factor applies first: scaling, then the shift. Swapped, the shift would be doubled to
  // (0.5, 1).
  const TSVGMatrix m = TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(2, 2), TSVGMatrix::CreateTranslation(0.25, 0.5));
  // Transformed: (0.25, 0.5, 20.65, 10.5); the corner is floored and the
  // width (20.4) and height (10) are rounded up from it.
  CalcBufferSize(SVGRect(0, 0, 10.2, 5), m, buffer, size);
  EXPECT_EQ(buffer, SVGRect(0, 0, 21, 10));
  EXPECT_EQ(size, SVGRect(0, 0, 21, 10));

  // The clip cuts the snapped buffer (0, 0, 21, 10) down to the overlap. size is the same
  // rectangle moved to the origin, here 15 - 5 = 10 wide and 8 high.
  CalcBufferSize(SVGRect(0, 0, 10.2, 5), m, SVGRect(5, -5, 15, 8), buffer, size);
  EXPECT_EQ(buffer, SVGRect(5, 0, 15, 8));
  EXPECT_EQ(size, SVGRect(0, 0, 10, 8));
}

}  // namespace
}  // namespace vekt
