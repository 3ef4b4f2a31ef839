#include <gtest/gtest.h>

#include "LayoutFixture.h"
#include "windows/Render/PathDataD2D.h"

namespace vekt::test {
namespace {

using TextLayoutDWrite = LayoutFixture;

TEST_F(TextLayoutDWrite, LatinTextInDejaVuGivesOneRunWithOutlines) {
  RefPtr<TSVGTexLayoutDWrite> layout = Layout(u"Hello");
  TSVGGlyphRunList runs = Runs(*layout);
  ASSERT_EQ(runs.size(), 1u);
  ISVGGlyphRun& run = *runs[0];
  EXPECT_EQ(run.GetStartPos(), 0);
  EXPECT_EQ(run.GetLength(), 5);
  EXPECT_EQ(run.GetBidiLevel(), 0);
  EXPECT_EQ(run.GetFontEmSize(), 20);
  EXPECT_EQ(run.GetGlyphIndices(), (TSVGIntArray{43, 72, 79, 79, 82}));
  EXPECT_EQ(run.GetClusterMap(), (TSVGIntArray{0, 1, 2, 3, 4}));
  // 'H' is 1540 units wide in DejaVu Sans (2048 per em).
  EXPECT_NEAR(run.GetAdvances()[0].X, 1540 * 20.0 / 2048, 1e-3);
  RefPtr<ISVGPathDataList> paths = MakeRef<TSVGPathDataListD2D>();
  TSVGRect bounds = TSVGRect::CreateUndefined();
  layout->ToPath(Source, paths.get(), bounds, tdUnderline);
  EXPECT_EQ(paths->GetCount(), 6);
  EXPECT_LT(bounds.Top, -10);
  EXPECT_GT(bounds.Right, 50);
}

}  // namespace
}  // namespace vekt::test
