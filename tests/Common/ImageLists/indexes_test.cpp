/*
 * Checks the arithmetic between a flat image index and its SVG and style, and the lists that tell
 * how to rebuild the images after a change. Images lie SVG by SVG with their styles side by side,
 * so index = SVG * styles + style. Without styles there is one image per SVG.
 */
#include <gtest/gtest.h>

#include "Common/ImageLists/ImageIndexes.h"

namespace vekt {
namespace {

TEST(ImageListIndexes, ImagesAreItemsTimesStyles) {
  EXPECT_EQ(ImageCount(3, 0), 3);
  EXPECT_EQ(ImageCount(3, 2), 6);
  EXPECT_EQ(ImageCount(0, 4), 0);
  // 2^30 * 2^30 does not fit in an int, so the product must be formed in 64 bits.
  EXPECT_EQ(ImageCount(1 << 30, 1 << 30), int64_t{1} << 60);
  const TSVGImageIndexes i = CalcImageIndexes(3, 2);
  EXPECT_EQ(i.SVGIndex, 1);
  EXPECT_EQ(i.StyleIndex, 1);
  EXPECT_EQ(ImageIndexOf(1, 1, 2), 3);
  EXPECT_EQ(CalcImageIndexes(4, 0).SVGIndex, 4);
}

TEST(ImageListIndexes, OrderAfterInsertingAndDeleting) {
  using C = TSVGListChange;
  struct Case {
    const char* What;
    C Change;
    // Both counts are those after the change. An expected entry is the old index of the image that
    // belongs there, or -1 for one to render. Deleting style 1 of 3 with 2 SVGs drops old images 1
    // and 4.
    int Index, SVGCount, StyleCount;
    std::vector<int> Expected;
  } cases[] = {
      {"first style of 3 SVGs: all rendered in it", C::StyleInsert, 0, 3, 1, {-1, -1, -1}},
      {"second style at 0: old images at 1, 3, 5", C::StyleInsert, 0, 3, 2, {-1, 0, -1, 1, -1, 2}},
      {"third style at the end", C::StyleInsert, 2, 2, 3, {0, 1, -1, 2, 3, -1}},
      {"style 1 of 3 deleted, 2 SVGs", C::StyleDelete, 1, 2, 2, {0, 2, 3, 5}},
      {"last style deleted: all rendered without", C::StyleDelete, 0, 2, 0, {-1, -1}},
      {"SVG inserted at 1 of 3, 2 styles", C::SVGInsert, 1, 3, 2, {0, 1, -1, -1, 2, 3}},
      {"SVG inserted at 0, no styles", C::SVGInsert, 0, 3, 0, {-1, 0, 1}},
      {"SVG 0 deleted, 2 styles", C::SVGDelete, 0, 1, 2, {2, 3}},
      {"SVG 1 of 3 deleted, no styles", C::SVGDelete, 1, 2, 0, {0, 2}},
      {"last SVG deleted", C::SVGDelete, 0, 0, 2, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ImageOrderAfter(c.Change, c.Index, c.SVGCount, c.StyleCount), c.Expected) << c.What;
}

}  // namespace
}  // namespace vekt
