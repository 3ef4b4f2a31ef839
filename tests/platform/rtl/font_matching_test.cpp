/*
 * Checks how font widths map to the stretch steps 1 to 9 and how faces rank against a request. In
 * the rank functions the first argument is the face and the second the request, and the smaller
 * rank wins.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/FontMatching.h"

using namespace vekt::platform::rtl;

TEST(FontMatching, WidthsMapToTheNearestStretchStep) {
  // Font libraries report the steps rounded (63, 87, 113) or as any width
  // between them; each lands on its nearest step, both ways round.
  const struct {
    double Width;
    // Widths beyond the scale go to the end steps, and NaN counts as the normal step 5.
    int Stretch;
  } kCases[] = {{50, 1},  {63, 2},  {62.5, 2}, {70, 3},  {87, 4},   {87.5, 4}, {95, 5}, {100, 5},
                {113, 6}, {112.5, 6}, {140, 8}, {200, 9}, {1e9, 9}, {-5, 1},  {NAN, 5}};
  for (const auto& c : kCases) EXPECT_EQ(FontStretchFromWidth(c.Width), c.Stretch) << c.Width;
  for (int step = 1; step <= 9; ++step) EXPECT_EQ(FontStretchFromWidth(FontStretchWidth(step)), step);
  for (int outside : {0, 10, -1}) EXPECT_EQ(FontStretchWidth(outside), 100);
}

TEST(FontMatching, RanksOrderFacesAsRequested) {
  // Each row: a request and faces from best to worst.
  EXPECT_LT(FontStretchRank(87.5, 100), FontStretchRank(75, 100));
  // Direction outweighs distance: at 100 the narrower 50 beats the closer 112.5, while at 125 the
  // wider 150 beats 112.5.
  EXPECT_LT(FontStretchRank(50, 100), FontStretchRank(112.5, 100));
  EXPECT_LT(FontStretchRank(150, 125), FontStretchRank(112.5, 125));
  EXPECT_LT(FontStyleRank(fmsOblique, fmsNormal), FontStyleRank(fmsItalic, fmsNormal));
  EXPECT_LT(FontStyleRank(fmsOblique, fmsItalic), FontStyleRank(fmsNormal, fmsItalic));
  EXPECT_LT(FontStyleRank(fmsItalic, fmsOblique), FontStyleRank(fmsNormal, fmsOblique));
  EXPECT_LT(FontWeightRank(500, 400), FontWeightRank(300, 400));
  EXPECT_LT(FontWeightRank(300, 400), FontWeightRank(600, 400));
  EXPECT_LT(FontWeightRank(400, 500), FontWeightRank(600, 500));
  // Above 500 heavier faces come first, so 900 beats the closer 500.
  EXPECT_LT(FontWeightRank(900, 600), FontWeightRank(500, 600));
  EXPECT_LT(FontWeightRank(100, 300), FontWeightRank(400, 300));
  for (double w : {100.0, 400.0, 500.0, 900.0}) EXPECT_EQ(FontWeightRank(w, w), (TFontMatchRank{0, 0}));
}
