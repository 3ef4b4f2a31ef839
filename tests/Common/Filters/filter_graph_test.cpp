#include "Common/Filters/Filter.h"
#include "Common/Filters/Flood.h"
#include "tests/Common/Filters/filter_fixture.h"

namespace vekt::test {
namespace {

TEST_F(FilterTest, DefaultEffectsRegionGrowsTheBoxByTenPercentEachSide) {
  Load("<filter id='f'/><filter id='u' filterUnits='userSpaceOnUse' x='1' y='2' width='3' height='4'/>");
  Root->CBBoxSet(TSVGRect::Create(10, 20, 110, 70));
  auto& filter = Get<TSVGFilter>("f");
  filter.CalcEffectsRegion(Root.get());
  const TSVGRect region = filter.GetEffectsRegion();
  EXPECT_DOUBLE_EQ(region.Left, 0);
  EXPECT_DOUBLE_EQ(region.Top, 15);
  EXPECT_DOUBLE_EQ(region.GetWidth(), 120);
  EXPECT_DOUBLE_EQ(region.GetHeight(), 60);

  auto& user = Get<TSVGFilter>("u");
  user.CalcEffectsRegion(Root.get());
  EXPECT_DOUBLE_EQ(user.GetEffectsRegion().Left, 1);
  EXPECT_DOUBLE_EQ(user.GetEffectsRegion().Bottom, 6);
}

TEST_F(FilterTest, FloodFillsTheEffectsRegionWithItsOwnColourAndOpacity) {
  Load("<filter id='f'><feFlood flood-color='red' flood-opacity='0.5'/></filter>"
       "<rect x='10' y='10' width='40' height='40' fill='blue' filter='url(#f)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  // The region runs from 6 to 54 on both axes.
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 7, 7), TPixel{128, 255, 0, 0}));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 30), TPixel{128, 255, 0, 0}));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 4, 30), TPixel{0, 0, 0, 0}));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 56, 30), TPixel{0, 0, 0, 0}));
}

}  // namespace
}  // namespace vekt::test
