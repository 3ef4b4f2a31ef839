#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>

#include "platform/cairo/LongStroke.h"
#include "tests/platform/cairo/TestSurface.h"

namespace vekt::platform::cairo {
namespace {

constexpr int kSize = 100;

struct Surface : test::TestSurface {
  Surface() : TestSurface(kSize, kSize) {}
};

// One corner at (20, 50) in user space, stroked 6 wide with a miter join
// under a matrix that scales y alone.
struct Corner {
  const char* Name;
  double Rise;       // the two legs climb and fall this much over 10 in x
  double Limit;      // miter limit
  double ScaleY;     // the matrix's y scale
  double TranslateY;
  int X, Y;          // a device pixel beyond the bevel, inside the miter
  bool Inked;        // whether the user-space choice is the miter
};

TEST(UserSpaceMiters, MiterOrBevelFollowsTheAngleInUserSpace) {
  const Corner corners[] = {
      // 90 degrees in user space: mitred within 1.5, though the scaled
      // corner is sharp enough on the device for cairo to bevel it.
      {"right angle stretched", 10, 1.5, 3, -100, 20, 40, true},
      // A sharp corner (ratio 3.16) in user space: bevelled within 2,
      // though the squashed corner is a right angle on the device.
      {"sharp corner squashed", 30, 2, 1.0 / 3, 0, 20, 14, false},
  };
  for (const Corner& c : corners) {
    SCOPED_TRACE(c.Name);
    Surface s;
    cairo_translate(s.Cairo, 0, c.TranslateY);
    cairo_scale(s.Cairo, 1, c.ScaleY);
    cairo_move_to(s.Cairo, 10, 50 + c.Rise);
    cairo_line_to(s.Cairo, 20, 50);
    cairo_line_to(s.Cairo, 30, 50 + c.Rise);
    cairo_set_line_width(s.Cairo, 6);
    cairo_set_miter_limit(s.Cairo, c.Limit);
    cairo_set_line_join(s.Cairo, CAIRO_LINE_JOIN_MITER);
    cairo_set_source_rgb(s.Cairo, 0, 0, 1);
    Stroke(s.Cairo);
    EXPECT_FALSE(cairo_has_current_point(s.Cairo)) << "the path is left behind";
    EXPECT_EQ(cairo_get_line_join(s.Cairo), CAIRO_LINE_JOIN_MITER);
    if (c.Inked)
      EXPECT_GT(s.Alpha(c.X, c.Y), 150);
    else
      EXPECT_LT(s.Alpha(c.X, c.Y), 10);
  }
}

// The added miter overlaps the bevelled stroke: a translucent source must
// still be painted once everywhere, on the corner as on the tip.
TEST(UserSpaceMiters, TranslucentSourceIsPaintedOnce) {
  Surface s;
  cairo_translate(s.Cairo, 0, -100);
  cairo_scale(s.Cairo, 1, 3);
  cairo_move_to(s.Cairo, 10, 60);
  cairo_line_to(s.Cairo, 20, 50);
  cairo_line_to(s.Cairo, 30, 60);
  cairo_set_line_width(s.Cairo, 6);
  cairo_set_miter_limit(s.Cairo, 1.5);
  cairo_set_source_rgba(s.Cairo, 0, 0, 1, 0.5);
  Stroke(s.Cairo);
  const int tip = s.Alpha(20, 40);
  EXPECT_GT(tip, 100);
  EXPECT_LE(tip, 129);
  EXPECT_NEAR(s.Alpha(20, 45), 128, 2);  // the corner, under bevel and miter
}

}  // namespace
}  // namespace vekt::platform::cairo
