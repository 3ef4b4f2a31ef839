/*
 * Draws small scenes into in-memory bitmaps through TCanvas and checks chosen pixels; four of the
 * tests then compare the whole picture with a stored reference. The chosen pixels sit just either
 * side of a computed edge, so a wrong coordinate, clip or rule changes their colour. Pixels are
 * read only once the scene is closed, which is why the drawing sits in an inner block or ends with
 * EndScene. Brush, stroke, matrix and clip belong to the canvas and carry over from one drawing
 * call to the next, so the order of the setters matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FmxTestSupport.h"

namespace vekt::platform::fmx {
namespace {

using testing_support::ExpectMatchesReference;

// Colours are laid out as 0xAARRGGBB, so in Channel a shift of 16 gives red, 8 green and 0 blue.
constexpr TAlphaColor kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kBlack = 0xFF000000;

// The cast keeps only the low eight bits: kRed shifted by 16 is 0xFFFF, which becomes 255.
uint8_t Channel(TAlphaColor c, int aShift) { return static_cast<uint8_t>(c >> aShift); }

// Takes the gradient by value, so a caller can pass an lvalue and go on using it, as the test
// below does with its linear gradient for the stroke.
void SetFillGradient(TCanvas& c, TGradient g) {
  c.Fill().Kind = TBrushKind::Gradient;
  c.Fill().Gradient = std::move(g);
}

// Linear positions are fractions of the drawn shape's bounds, also for a
// stroke whose bounds have no height; equal offsets make a hard edge in
// list order; a radial gradient's offset 0 lies on the edge of the ellipse
// its transform places.
TEST(FmxCanvas, GradientsFollowTheBoundsModel) {
  TBitmap bitmap(200, 160);
  {
    TScene c(bitmap);
    c->Clear(0xFFFFFFFF);
    TGradient linear = Gradient(TGradientStyle::Linear, {{kRed, 0}, {kBlue, 1}});
    SetFillGradient(*c, linear);
    c->FillRect({10, 10, 90, 50}, 0, 0, 1);
    // The two stops at 0.5 put the edge at x = 110 + 0.5 * 80 = 150; the checks read two pixels
    // either side of it, at 148 and 152.
    SetFillGradient(*c, Gradient(TGradientStyle::Linear, {{kRed, 0}, {kRed, 0.5f}, {kGreen, 0.5f}, {kGreen, 1}}));
    c->FillRect({110, 10, 190, 50}, 0, 0, 1);
    TGradient radial = Gradient(TGradientStyle::Radial, {{kBlue, 0}, {kRed, 1}});
    // An ellipse of radii 40 x 20 centred at (50, 100).
    radial.RadialTransform.Scale = {80.0f / 80, 40.0f / 40};
    // Position is the top left of the ellipse's box, not its centre: (50, 100) less the radii (40,
    // 20) gives (10, 80).
    radial.RadialTransform.Position = {10, 80};
    SetFillGradient(*c, radial);
    c->FillRect({10, 80, 90, 120}, 0, 0, 1);
    c->Stroke().Kind = TBrushKind::Gradient;
    c->Stroke().Gradient = linear;
    c->Stroke().Thickness = 10;
    // A horizontal line has bounds 80 wide and 0 high, so the gradient must run along x alone.
    // Pixel 112 lies about 3% of the way along and is still nearly pure red.
    c->DrawLine({110, 100}, {190, 100}, 1);
  }
  const TAlphaColor left = bitmap.Pixel(12, 30), right = bitmap.Pixel(88, 30);
  // The centre of pixel 12 is 2.5 of 80 units into the rectangle, about 3%, which leaves red near
  // 247; the bound of 240 gives a little room for rounding.
  EXPECT_GT(Channel(left, 16), 240);
  EXPECT_GT(Channel(right, 0), 240);
  EXPECT_EQ(bitmap.Pixel(148, 30), kRed);
  EXPECT_EQ(bitmap.Pixel(152, 30), kGreen);
  EXPECT_GT(Channel(bitmap.Pixel(50, 100), 16), 240) << "offset 1 at the centre";
  // The centre of pixel 12 lies 37.5 from the ellipse's centre on a radius of 40, so its offset is
  // about 0.06 and blue is near 239.
  EXPECT_GT(Channel(bitmap.Pixel(12, 100), 0), 200) << "offset 0 at the edge";
  EXPECT_GT(Channel(bitmap.Pixel(112, 100), 16), 230) << "the line's own x gradient";
  EXPECT_GT(Channel(bitmap.Pixel(188, 100), 0), 230);
  ExpectMatchesReference("fmx_gradients", Picture(bitmap));
}

// Caps (flat, round, square), the miter limit, dash patterns in multiples
// of the thickness, and both fill rules.
TEST(FmxCanvas, StrokesAndFillRules) {
  TBitmap bitmap(240, 160);
  {
    TScene c(bitmap);
    c->Clear(0xFFFFFFFF);
    c->Stroke().Color = kBlack;
    c->Stroke().Thickness = 12;
    const TStrokeCap caps[] = {TStrokeCap::Flat, TStrokeCap::Round, TStrokeCap::Square};
    for (int i = 0; i < 3; ++i) {
      c->Stroke().Cap = caps[i];
      // The three lines lie at y = 20, 45 and 70. Half the thickness is 6, so the square cap
      // starts at x = 24 and covers pixel 25, while the flat one starts at 30 and leaves it white.
      c->DrawLine({30, 20.0f + 25 * i}, {100, 20.0f + 25 * i}, 1);
    }
    // Flat caps are needed again for the dashes below: square caps would lengthen each dash by 2
    // at both ends and close the gap of 4.
    c->Stroke().Cap = TStrokeCap::Flat;
    TPathData wedge;
    wedge.MoveTo({130, 20});
    wedge.LineTo({230, 35});
    wedge.LineTo({130, 50});
    // Each arm leaves the axis by atan(15 / 100), about 8.5 degrees, so the miter is 1 /
    // sin(8.5°), about 6.7 times the thickness. A limit of 1 therefore bevels the join and a limit
    // of 10 keeps the point.
    c->Stroke().MiterLimit = 1;
    c->DrawPath(wedge, 1);
    // Moves the same wedge down so that both joins can be compared in one picture, with the tips
    // at y = 35 and y = 75.
    wedge.Translate(0, 40);
    c->Stroke().MiterLimit = 10;
    c->DrawPath(wedge, 1);
    c->Stroke().Thickness = 4;
    // With a thickness of 4 the pattern is 12 of ink and 4 of gap: ink from x = 20 to 32, then a
    // gap to 36, so pixel 25 is black and pixel 34 white.
    c->Stroke().SetCustomDash({3, 1}, 0);
    c->DrawLine({20, 110}, {120, 110}, 1);
    c->Stroke().Dash = TStrokeDash::Solid;
    TPathData rings;
    rings.MoveTo({140, 100});
    rings.LineTo({220, 100});
    rings.LineTo({220, 150});
    rings.LineTo({140, 150});
    rings.ClosePath();
    // The inner ring runs in the same direction as the outer one, so a nonzero winding rule would
    // fill it too. Only even-odd leaves it open.
    rings.MoveTo({160, 110});
    rings.LineTo({200, 110});
    rings.LineTo({200, 140});
    rings.LineTo({160, 140});
    rings.ClosePath();
    c->Fill().Color = kBlue;
    c->SetFillRule(TFillRule::EvenOdd);
    c->FillPath(rings, 1);
  }
  EXPECT_EQ(bitmap.Pixel(25, 20), 0xFFFFFFFF) << "flat cap ends at the line's end";
  EXPECT_EQ(bitmap.Pixel(25, 70), kBlack) << "square cap reaches half the width past it";
  EXPECT_EQ(bitmap.Pixel(180, 125), 0xFFFFFFFF) << "even-odd leaves the inner ring open";
  EXPECT_EQ(bitmap.Pixel(150, 125), kBlue);
  EXPECT_EQ(bitmap.Pixel(238, 75), kBlack) << "a miter limit of 10 keeps the point";
  EXPECT_EQ(bitmap.Pixel(238, 35), 0xFFFFFFFF) << "a miter limit of 1 bevels it";
  EXPECT_EQ(bitmap.Pixel(25, 110), kBlack);
  EXPECT_EQ(bitmap.Pixel(34, 110), 0xFFFFFFFF) << "dash of 3 x 4 then a gap of 4";
  ExpectMatchesReference("fmx_strokes", Picture(bitmap));
}

// Miter limits far beyond any miter the bitmap can hold draw the wedge as
// a limit of 10 does, point included, instead of nothing.
TEST(FmxCanvas, HugeMiterLimitsStillDraw) {
  // The last value is close to the largest finite float, about 3.4e38, so squaring or scaling it
  // as a float would overflow.
  for (float limit : {1.5e6f, 1e7f, 1e12f, 3e38f}) {
    SCOPED_TRACE(limit);
    TBitmap bitmap(120, 40);
    {
      TScene c(bitmap);
      c->Clear(0xFFFFFFFF);
      c->Stroke().Color = kBlack;
      c->Stroke().Thickness = 12;
      c->Stroke().MiterLimit = limit;
      TPathData wedge;
      wedge.MoveTo({10, 5});
      wedge.LineTo({110, 20});
      // The arms have the same slope as in the test above, so the point reaches about 6 * 6.7 = 40
      // past x = 110, beyond the right edge. Pixel 118 is black only if the join is mitered.
      wedge.LineTo({10, 35});
      c->DrawPath(wedge, 1);
    }
    EXPECT_EQ(bitmap.Pixel(50, 11), kBlack);
    EXPECT_EQ(bitmap.Pixel(118, 20), kBlack) << "the point is mitered";
  }
}

// A clip saved with the state is gone after the restore, also under a
// rotated matrix.
TEST(FmxCanvas, ClipsFollowSavedStates) {
  TBitmap bitmap(100, 100);
  {
    TScene c(bitmap);
    c->Clear(0xFFFFFFFF);
    TCanvasSaveState* state = c->SaveState();
    // Turns first and moves second, so the clip's corner lands on (50, 10). Pixel (50, 30), turned
    // back, is about (5.9, 19.1) in the clip's own coordinates and so inside it.
    c->SetMatrix(TMatrix::CreateRotation(0.3f) * TMatrix::CreateTranslation(50, 10));
    c->IntersectClipRect({0, 0, 40, 40});
    c->Fill().Color = kRed;
    // Far larger than the clip on every side, so the clip alone decides where red ends.
    c->FillRect({-100, -100, 200, 200}, 0, 0, 1);
    c->RestoreState(state);
    // The m31 entry holds the x translation, which was 50 before the restore.
    EXPECT_EQ(c->Matrix().m31, 0);
    c->Fill().Color = kBlue;
    c->FillRect({0, 80, 100, 100}, 0, 0, 0.5f);
    c->RestoreState(state);  // freed: ignored
  }
  EXPECT_EQ(bitmap.Pixel(5, 5), 0xFFFFFFFF);
  EXPECT_EQ(bitmap.Pixel(50, 30), kRed);
  EXPECT_EQ(bitmap.Pixel(5, 90), 0xFF7F7FFF) << "half-opaque blue over white, outside the old clip";
  ExpectMatchesReference("fmx_clips", Picture(bitmap));
}

// High-speed drawing samples the nearest pixel; otherwise the picture is
// filtered.
TEST(FmxCanvas, HighSpeedSamplesTheNearestPixel) {
  TBitmap checker(4, 4);
  {
    TScene c(checker);
    c->Clear(0xFFFFFFFF);
    c->Fill().Color = kBlack;
    // Black goes where x + y is even. Drawn ten times larger, source pixel (0, 0) covers x = 0 to
    // 10, so pixel 9 is black and pixel 10 white.
    for (int y = 0; y < 4; ++y)
      for (int x = (y & 1); x < 4; x += 2) c->FillRect({float(x), float(y), float(x + 1), float(y + 1)}, 0, 0, 1);
  }
  TBitmap bitmap(80, 40);
  {
    TScene c(bitmap);
    c->DrawBitmap(checker, {0, 0, 4, 4}, {0, 0, 40, 40}, 1, true);
    c->DrawBitmap(checker, {0, 0, 4, 4}, {40, 0, 80, 40}, 1, false);
  }
  EXPECT_EQ(bitmap.Pixel(9, 5), kBlack);
  EXPECT_EQ(bitmap.Pixel(10, 5), 0xFFFFFFFF) << "a hard edge at the pixel border";
  // Pixel 50 starts the second source pixel of the copy drawn at x = 40. Filtering mixes black and
  // white there, so its value must be near neither end.
  const TAlphaColor blended = bitmap.Pixel(50, 5);
  EXPECT_GT(Channel(blended, 0), 20);
  EXPECT_LT(Channel(blended, 0), 235) << "filtered drawing mixes the neighbours";
  ExpectMatchesReference("fmx_highspeed", Picture(bitmap));
}

// Numbers cairo would refuse (and then refuse everything after) draw
// nothing; the next call with sound numbers still draws.
TEST(FmxCanvas, HostileNumbersDrawNothingAndLatchNoError) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Setup runs inside a saved state, so the matrix or clip it spoils is undone by the restore
  // before the sound drawing.
  struct TCase {
    const char* Name;
    std::function<void(TCanvas&)> Setup;
  };
  const TCase cases[] = {
      {"singular matrix", [](TCanvas& c) { c.SetMatrix(TMatrix::CreateScaling(0, 1)); }},
      {"NaN matrix", [&](TCanvas& c) { c.SetMatrix(TMatrix::CreateTranslation(nan, 0)); }},
      {"clip under a singular matrix",
       [](TCanvas& c) {
         c.SetMatrix(TMatrix::CreateScaling(0, 0));
         c.IntersectClipRect({0, 0, 10, 10});
       }},
      {"infinite clip", [&](TCanvas& c) { c.IntersectClipRect({0, 0, inf, 10}); }},
      {"negative dash", [](TCanvas& c) { c.Stroke().SetCustomDash({2, -1}, 0); }},
      {"all-zero dash", [](TCanvas& c) { c.Stroke().SetCustomDash({0, 0}, 0); }},
      {"NaN dash offset", [&](TCanvas& c) { c.Stroke().SetCustomDash({2, 1}, nan); }},
      {"NaN miter limit", [&](TCanvas& c) { c.Stroke().MiterLimit = nan; }},
      {"singular radial transform",
       [](TCanvas& c) {
         c.Fill().Kind = TBrushKind::Gradient;
         c.Fill().Gradient = Gradient(TGradientStyle::Radial, {{kRed, 0}, {kBlue, 1}});
         c.Fill().Gradient.RadialTransform.Scale = {0, 0};
       }},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    TBitmap bitmap(20, 20);
    TScene c(bitmap);
    TCanvasSaveState* state = c->SaveState();
    test.Setup(*c);
    c->Fill().Color = kRed;
    c->Stroke().Color = kRed;
    c->FillRect({0, 0, 20, 20}, 0, 0, 1);
    c->DrawLine({0, 5}, {20, 5}, 1);
    TPathData path;
    path.MoveTo({0, 0});
    // The NaN point here and the infinite destination below are tried in every case, on top of the
    // one the case sets up.
    path.LineTo({nan, 3});
    c->FillPath(path, 1);
    c->DrawBitmap(bitmap, {0, 0, 20, 20}, {0, 0, inf, 20}, 1, false);
    c->RestoreState(state);
    // A cairo surface keeps its first error, so one look after all the bad calls covers each of
    // them.
    ASSERT_EQ(cairo_surface_status(bitmap.Surface()), CAIRO_STATUS_SUCCESS);
    // Sets the kind as well as the colour, because the radial case has made the fill a gradient.
    c->Fill().Kind = TBrushKind::Solid;
    c->Fill().Color = kGreen;
    c->FillRect({0, 15, 20, 20}, 0, 0, 1);
    c->EndScene();
    EXPECT_EQ(bitmap.Pixel(10, 17), kGreen);
    // Reopens the scene that was ended by hand for the pixel read, so the count is what it was
    // when the scene object goes out of scope.
    c->BeginScene();
  }
}

TEST(FmxCanvas, ScenesNestAndEndingNothingDoesNothing) {
  TBitmap bitmap(4, 4);
  TCanvas& c = bitmap.Canvas();
  // Ending with no scene open must leave the count at 0; at -1 the next BeginScene would only
  // bring it back to 0.
  c.EndScene();
  EXPECT_EQ(c.BeginSceneCount(), 0);
  ASSERT_TRUE(c.BeginScene());
  ASSERT_TRUE(c.BeginScene());
  // Closes only the inner scene: the count goes from 2 to 1 and the fill that follows must still
  // draw.
  c.EndScene();
  c.Fill().Color = kRed;
  c.FillRect({0, 0, 4, 4}, 0, 0, 1);
  c.EndScene();
  EXPECT_EQ(c.BeginSceneCount(), 0);
  EXPECT_EQ(bitmap.Pixel(1, 1), kRed);
  c.FillRect({0, 0, 4, 4}, 0, 0, 1);  // outside a scene: nothing
  EXPECT_THROW(bitmap.SetSize(kMaxBitmapSide + 1, 1), rtl::EArgumentException);
  // The size is the one it already has, yet the red pixels must be gone, so an unchanged size is
  // no reason to skip the clearing.
  bitmap.SetSize(4, 4);
  EXPECT_EQ(bitmap.Pixel(1, 1), 0u) << "SetSize clears";
}

}  // namespace
}  // namespace vekt::platform::fmx
