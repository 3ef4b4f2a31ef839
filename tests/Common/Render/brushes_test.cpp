/*
 * Checks how gradient brushes turn stops into colours and how brushes of each class copy and
 * assign their settings. The colour tests build a gradient from a stop list, prepare it, and
 * compare interpolated colours at chosen offsets in sRGB or linear light. The copy tests set
 * values, copy through the brush interface and ask the result for its concrete interface, so both
 * class and content are verified.
 */
#include "Common/Render/Brushes.h"

#include <gtest/gtest.h>

#include "TestRenderContext.h"

namespace vekt {
namespace {

constexpr TAlphaColor kRed = 0xFFFF0000;
constexpr TAlphaColor kGreen = 0xFF00FF00;
constexpr TAlphaColor kBlue = 0xFF0000FF;

// PreparePoints must follow the assignment, since it derives each stop's CorrOffset from the list
// as it stands then.
RefPtr<TSVGLinGradBrush> MakeGradient(std::initializer_list<TSVGGradientPoint> aStops) {
  auto brush = MakeRef<TSVGLinGradBrush>();
  brush->Points().assign(aStops);
  brush->PreparePoints();
  return brush;
}

// Colours are packed as ARGB: shift 24 picks alpha, 16 red, 8 green and 0 blue.
uint8_t Channel(TAlphaColor aColor, int aShift) { return static_cast<uint8_t>(aColor >> aShift); }

TEST(BrushTest, PreparePointsClampsAndNeverDecreases) {
  // Each offset is limited to 0..1 and then raised to its predecessor if smaller: 0.8 stays, 0.3
  // becomes 0.8, 1.5 becomes 1, and -1 becomes 1 because the stop before it already sits there.
  auto brush = MakeGradient({TSVGGradientPoint::Init(kRed, 1, 0.8), TSVGGradientPoint::Init(kRed, 1, 0.3),
                             TSVGGradientPoint::Init(kRed, 1, 1.5), TSVGGradientPoint::Init(kRed, 1, -1)});
  const auto& points = brush->GetPoints();
  EXPECT_DOUBLE_EQ(points[0].CorrOffset, 0.8);
  EXPECT_DOUBLE_EQ(points[1].CorrOffset, 0.8);
  EXPECT_DOUBLE_EQ(points[2].CorrOffset, 1.0);
  EXPECT_DOUBLE_EQ(points[3].CorrOffset, 1.0);
  EXPECT_DOUBLE_EQ(points[1].Offset, 0.3);  // the written offset is kept

  // The first stop has no predecessor to raise it, so this shows the lower limit of 0 by itself.
  auto negativeFirst = MakeGradient({TSVGGradientPoint::Init(kRed, 1, -0.5), TSVGGradientPoint::Init(kRed, 1, 0.5)});
  EXPECT_DOUBLE_EQ(negativeFirst->GetPoints()[0].CorrOffset, 0.0);
}

TEST(BrushTest, InterpolateColorAtKnownOffsets) {
  // Three lists cover different cases: evenly spread stops, two stops sharing an offset, and stops
  // that leave both ends of the range uncovered. At 0.25 the first list is halfway from red to
  // green, and 255 * 0.5 = 127.5 is cut to 0x7F in both channels.
  auto rgb = MakeGradient({TSVGGradientPoint::Init(kRed, 1, 0), TSVGGradientPoint::Init(kGreen, 1, 0.5),
                           TSVGGradientPoint::Init(kBlue, 1, 1)});
  auto shared = MakeGradient({TSVGGradientPoint::Init(kRed, 1, 0.5), TSVGGradientPoint::Init(kGreen, 1, 0.5),
                              TSVGGradientPoint::Init(kBlue, 1, 1)});
  auto late = MakeGradient({TSVGGradientPoint::Init(kRed, 0.5, 0.25), TSVGGradientPoint::Init(kBlue, 1, 0.75)});
  struct Case {
    // A bare pointer is enough, as the brushes above are held until the test ends.
    TSVGGradientBrush* Brush;
    double Offset;
    TAlphaColor Expected;
  } cases[] = {
      {rgb.get(), 0.0, kRed},
      {rgb.get(), 0.5, kGreen},  // the green-blue pair decides with t = 0
      {rgb.get(), 1.0, kBlue},
      {rgb.get(), 0.25, 0xFF7F7F00},
      {rgb.get(), -3, kRed},
      {rgb.get(), 7, kBlue},
      {shared.get(), 0.5, kGreen},  // the second stop at the shared offset
      {shared.get(), 0.2, kRed},
      {late.get(), 0.0, 0x7FFF0000},  // before the first stop: its colour with opacity 0.5
      {late.get(), 0.9, kBlue},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Brush->InterpolateColor(c.Offset, csSRGB), c.Expected) << "offset " << c.Offset;
  }
}

TEST(BrushTest, InterpolateColorInLinearLight) {
  auto brush = MakeGradient({TSVGGradientPoint::Init(kRed, 1, 0), TSVGGradientPoint::Init(kBlue, 1, 1)});
  const TAlphaColor srgb = brush->InterpolateColor(0.5, csSRGB);
  const TAlphaColor linear = brush->InterpolateColor(0.5, csLinear);
  EXPECT_EQ(srgb, 0xFF7F007Fu);
  // The linear-light midpoint of full red and full blue is about 188 per
  // channel once taken back to sRGB: brighter than the sRGB midpoint.
  EXPECT_EQ(Channel(linear, 24), 255);
  // The tolerance leaves room for rounding on the way to linear light and back; the fixed alpha
  // and the unused green channel are compared exactly.
  EXPECT_NEAR(Channel(linear, 16), 188, 2);
  EXPECT_NEAR(Channel(linear, 0), 188, 2);
  EXPECT_EQ(Channel(linear, 8), 0);
  // At the stops themselves the way through linear light must return the exact colour, with no
  // rounding drift.
  EXPECT_EQ(brush->InterpolateColor(0.0, csLinear), kRed);
  EXPECT_EQ(brush->InterpolateColor(1.0, csLinear), kBlue);
}

TEST(BrushTest, StopOpacityAndDegenerateLists) {
  auto half = MakeGradient({TSVGGradientPoint::Init(kRed, 0.5, 0), TSVGGradientPoint::Init(kRed, 0.5, 1)});
  // Half opacity gives 255 * 0.5 = 127.5, cut to 127, and two equal stops must keep it in between.
  EXPECT_EQ(Channel(half->InterpolateColor(0.5, csSRGB), 24), 127);

  // Opacities outside 0..1 are clamped, never wrapped into the byte.
  auto over = MakeGradient({TSVGGradientPoint::Init(kRed, 3, 0), TSVGGradientPoint::Init(kRed, -2, 1)});
  // An opacity of 3 acts as 1 and gives alpha 255; -2 acts as 0.
  EXPECT_EQ(Channel(over->InterpolateColor(0, csSRGB), 24), 255);
  EXPECT_EQ(Channel(over->InterpolateColor(1, csSRGB), 24), 0);

  auto one = MakeGradient({TSVGGradientPoint::Init(kRed, 1, 0.5)});
  // One stop forms no pair to interpolate, so the result is transparent black everywhere, even at
  // the stop's own offset. The brush below, with no stops at all, gives the same.
  for (double offset : {0.0, 0.5, 1.0}) EXPECT_EQ(one->InterpolateColor(offset, csSRGB), 0u);
  EXPECT_EQ(MakeRef<TSVGRadGradBrush>()->InterpolateColor(0.5, csLinear), 0u);
}

TEST(BrushTest, InitialState) {
  auto brush = MakeRef<TSVGRadGradBrush>();
  TSVGGradientBrush& gradient = *brush;
  EXPECT_EQ(gradient.GetKind(), bkGradient);
  EXPECT_EQ(gradient.GetUnits(), ouObjectBoundingBox);
  EXPECT_EQ(gradient.GetSpreadMethod(), smPad);
  EXPECT_TRUE(gradient.GetTransform().IsIdentity());
  EXPECT_EQ(gradient.GetBounds().Left, TSVGRect::CreateUndefined().Left);
  EXPECT_EQ(MakeRef<TSVGSolidBrush>(kRed)->GetKind(), bkSolid);
  // Without a bitmap the brush reports bkNone, so callers can tell that there is nothing to paint.
  EXPECT_EQ(MakeRef<TSVGBitmapBrush>(nullptr)->GetKind(), bkNone);
}

TEST(BrushTest, CopiesKeepClassAndSettings) {
  auto solid = MakeRef<TSVGSolidBrush>(kGreen);
  auto solidCopy = Supports<ISVGSolidBrush>(solid->CreateCopy());
  ASSERT_TRUE(solidCopy);
  EXPECT_EQ(solidCopy->GetColor(), kGreen);
  EXPECT_EQ(solidCopy->GetKind(), bkSolid);

  auto radial = MakeRef<TSVGRadGradBrush>();
  radial->Points().push_back(TSVGGradientPoint::Init(kRed, 1, 0));
  radial->Points().push_back(TSVGGradientPoint::Init(kBlue, 1, 1));
  // The numbers differ so that the sums below notice a lost field: 1 + 2 + 3 = 6 for centre and
  // radius, 4 + 5 = 9 for the focus.
  radial->SetCx(1);
  radial->SetCy(2);
  radial->SetR(3);
  radial->SetFx(4);
  radial->SetFy(5);
  radial->SetSpreadMethod(smReflect);
  radial->SetColorInterpolation(csLinear);
  radial->SetUnits(ouUserSpaceOnUse);
  radial->SetTransform(TSVGMatrix::CreateTranslation(7, 8));
  radial->SetBounds(TSVGRect::Create(0, 0, 10, 10));
  auto radialCopy = Supports<ISVGRadGradBrush>(radial->CreateCopy());
  ASSERT_TRUE(radialCopy);
  // The copy must not answer to the linear interface either, or code that picks by interface could
  // take the wrong branch.
  EXPECT_FALSE(Supports<ISVGLinGradBrush>(radialCopy));
  EXPECT_EQ(radialCopy->GetPoints().size(), 2u);
  EXPECT_EQ(radialCopy->GetCx() + radialCopy->GetCy() + radialCopy->GetR(), 6);
  EXPECT_EQ(radialCopy->GetFx() + radialCopy->GetFy(), 9);
  EXPECT_EQ(radialCopy->GetSpreadMethod(), smReflect);
  EXPECT_EQ(radialCopy->GetColorInterpolation(), csLinear);
  EXPECT_EQ(radialCopy->GetUnits(), ouUserSpaceOnUse);
  EXPECT_EQ(radialCopy->GetTransform().m31, 7);
  EXPECT_EQ(radialCopy->GetBounds().Left, TSVGRect::CreateUndefined().Left);  // bounds stay per use

  // Assigning again replaces the stops instead of piling them up.
  radialCopy->Assign(radial.get());
  // Assigning a brush to itself must keep its stops; clearing the list before copying would empty
  // the source as well.
  radialCopy->Assign(radialCopy.get());
  EXPECT_EQ(radialCopy->GetPoints().size(), 2u);
}

TEST(BrushTest, BitmapBrushCopyKeepsBitmapAndTransform) {
  RefPtr<ISVGBitmap> bitmap = MakeRef<test::TTestBitmap>(2, 2);
  auto brush = MakeRef<TSVGBitmapBrush>(bitmap.get(), TSVGMatrix::CreateScaling(2, 3));
  auto copy = Supports<ISVGBitmapBrush>(brush->CreateCopy());
  ASSERT_TRUE(copy);
  // The copy refers to the same bitmap object, not to a duplicate of its pixels.
  EXPECT_EQ(copy->GetBitmap(), bitmap);
  EXPECT_EQ(copy->GetTransform().m22, 3);
}

TEST(BrushTest, AssignFromAnotherClassCopiesTheSharedPart) {
  auto linear = MakeRef<TSVGLinGradBrush>();
  linear->SetX2(9);
  // Set to a kind that differs from the source's, so the check below proves that Assign overwrites
  // it.
  linear->SetKind(bkResource);
  auto radial = MakeRef<TSVGRadGradBrush>();
  radial->SetSpreadMethod(smRepeat);
  radial->Points().push_back(TSVGGradientPoint::Init(kRed, 1, 0));
  linear->Assign(radial.get());
  EXPECT_EQ(linear->GetKind(), bkGradient);
  EXPECT_EQ(linear->GetSpreadMethod(), smRepeat);
  EXPECT_EQ(linear->GetPoints().size(), 1u);
  // A radial brush has no X2, so the linear brush's own value has to survive the assignment.
  EXPECT_EQ(linear->GetX2(), 9);

  auto solid = MakeRef<TSVGSolidBrush>(kRed);
  solid->Assign(linear.get());
  // The kind belongs to the part all brushes share, so even a solid brush takes it over from a
  // gradient. Its colour has no counterpart there and stays red.
  EXPECT_EQ(solid->GetKind(), bkGradient);
  EXPECT_EQ(solid->GetColor(), kRed);
}

}  // namespace
}  // namespace vekt
