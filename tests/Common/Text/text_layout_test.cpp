/*
 * Exercises the base text layout from its attribute ranges to the glyph runs built from them. A
 * test sets the text, assigns values one character position at a time, then reads back ranges,
 * lookups or runs. Two helpers copy the layout's objects into plain structs so that whole lists
 * can be compared at once.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Text/TextLayout.h"

namespace vekt {
namespace {

struct TRangeView {
  int Start;
  int Length;
  std::string Family;
  bool operator==(const TRangeView&) const = default;
};

std::vector<TRangeView> FamilyRanges(const TSVGBaseTextLayout& aLayout) {
  std::vector<TRangeView> result;
  for (const auto& range : aLayout.GetFontFamilyRanges())
    result.push_back({range.FStartPos, range.FLength, range.FFontFamily});
  return result;
}

TEST(TextLayoutRanges, RecordsRunsOfEqualValuesAndRewritesFromAnEarlierPosition) {
  auto layout = MakeRef<TSVGBaseTextLayout>();
  layout->SetText(u"abcdefgh");
  // The layout-wide value, which lookups fall back to where no range covers a position.
  layout->SetFontFamily("Wide");
  for (int i = 0; i < 5; ++i) layout->AddFontFamily("A", i);
  for (int i = 5; i < 8; ++i) layout->AddFontFamily("B", i);
  EXPECT_TRUE(layout->GetChanged());
  EXPECT_EQ(FamilyRanges(*layout), (std::vector<TRangeView>{{0, 5, "A"}, {5, 3, "B"}}));

  // Cleared so that the flag reflects the next call alone.
  layout->SetChanged(false);
  layout->AddFontFamily("A", 3);  // already holds A: nothing changes
  EXPECT_EQ(FamilyRanges(*layout), (std::vector<TRangeView>{{0, 5, "A"}, {5, 3, "B"}}));
  EXPECT_FALSE(layout->GetChanged());

  // Position 3 lies before the last range, {5, 3, "B"}, so the recorded ranges are dropped, even
  // the A on positions 0 to 2.
  layout->AddFontFamily("C", 3);
  EXPECT_EQ(FamilyRanges(*layout), (std::vector<TRangeView>{{3, 1, "C"}}));
  std::string family;
  // A lookup returns the position where its answer ends: 8, the text's length, for the fallback,
  // though C starts at 3, and 3 + 1 = 4 for C itself.
  EXPECT_EQ(layout->TryFindFontFamily(1, family), 8);
  EXPECT_EQ(family, "Wide");
  EXPECT_EQ(layout->TryFindFontFamily(3, family), 4);
  EXPECT_EQ(family, "C");
}

TEST(TextLayoutRanges, LaterOverlappingRangeWinsLookups) {
  TSVGBaseTextLayout layout;
  layout.SetText(u"abcdef");
  for (int i = 0; i < 6; ++i) layout.AddFontSize(20, i);
  // Unlike a position before the last range, this one keeps the old range: 20 still covers 0 to 5
  // and is found again at position 4.
  layout.AddFontSize(30, 2);  // opens a range inside the last one
  double size = 0;
  EXPECT_EQ(layout.TryFindFontSize(2, size), 3);
  EXPECT_EQ(size, 30);
  EXPECT_EQ(layout.TryFindFontSize(4, size), 6);
  EXPECT_EQ(size, 20);
}

TEST(TextLayoutRanges, APositionBeforeTheOnlyRangeRewritesIt) {
  TSVGBaseTextLayout layout;
  layout.SetText(u"abcdefgh");
  layout.AddFontFamily("A", 5);
  layout.AddFontFamily("B", 2);
  EXPECT_EQ(FamilyRanges(layout), (std::vector<TRangeView>{{2, 1, "B"}}));
}

TEST(TextLayout, SetCharAppendsPastTheEndAndFlagsOnlyRealChanges) {
  TSVGBaseTextLayout layout;
  layout.SetText(u"ab");
  // Position 10 is far past the end, yet the character lands at index 2 with no padding between.
  layout.SetChar(10, u'c');
  EXPECT_EQ(layout.GetText(), u"abc");
  EXPECT_TRUE(layout.GetChanged());
  layout.SetChanged(false);
  layout.SetChar(0, u'a');
  EXPECT_FALSE(layout.GetChanged());
  layout.SetTextLength(5);
  // The explicit length keeps the two trailing NULs, at which a plain literal would be cut off.
  EXPECT_EQ(layout.GetText(), std::u16string(u"abc\0\0", 5));
  EXPECT_TRUE(layout.GetChanged());
}

struct TRunView {
  int Start;
  int Length;
  int Level;
  double EmSize;
  bool operator==(const TRunView&) const = default;
};

std::vector<TRunView> Runs(TSVGBaseTextLayout& aLayout) {
  TSVGGlyphRunList runs;
  aLayout.GlyphRun(nullptr, runs);
  std::vector<TRunView> result;
  for (const auto& run : runs)
    result.push_back({run->GetStartPos(), run->GetLength(), run->GetBidiLevel(), run->GetFontEmSize()});
  return result;
}

TEST(TextLayoutRuns, SplitByAttributesAndLevels) {
  TSVGBaseTextLayout layout;
  // Latin, Hebrew, Latin; the size changes in the middle of the Hebrew word.
  layout.SetText(u"ab\u05D0\u05D1\u05D2cd");
  for (int i = 0; i < 3; ++i) layout.AddFontSize(10, i);
  for (int i = 3; i < 7; ++i) layout.AddFontSize(20, i);
  EXPECT_EQ(Runs(layout), (std::vector<TRunView>{
                              {0, 2, 0, 10}, {2, 1, 1, 10}, {3, 2, 1, 20}, {5, 2, 0, 20}}));
  // All three Hebrew letters reverse together, 4, 3, 2, although the size change splits them into
  // two runs.
  EXPECT_EQ(layout.GetBidiReorder(), (TSVGIntArray{0, 1, 4, 3, 2, 5, 6}));
}

TEST(TextLayoutRuns, WholeTextIsOneRunWithTheLayoutWideValues) {
  TSVGBaseTextLayout layout;
  layout.SetText(u"abc");
  EXPECT_EQ(Runs(layout), (std::vector<TRunView>{{0, 3, 0, 12}}));
  // Right to left with only Latin letters: one run at level 2.
  layout.SetDirection(drRtl);
  // Latin letters in a right-to-left paragraph of level 1 rise to the next even level, 2.
  EXPECT_EQ(Runs(layout), (std::vector<TRunView>{{0, 3, 2, 12}}));
}

TEST(TextLayoutRuns, ParagraphSeparatorsInsideTheTextCountAsSpaces) {
  TSVGBaseTextLayout layout;
  layout.SetText(u"\u05D0\u2029\u05D1\u0085x\u001Cy");
  std::vector<TRunView> runs = Runs(layout);
  ASSERT_FALSE(runs.empty());
  // As a space between two Hebrew letters, U+2029 takes their level 1, which makes one run of
  // three. As a separator it would fall back to the paragraph's level and end the run after the
  // first letter.
  EXPECT_EQ(runs.front(), (TRunView{0, 3, 1, 12}));
}

TEST(TextLayoutRuns, EmptyTextLeavesTheListUntouched) {
  TSVGBaseTextLayout layout;
  TSVGGlyphRunList runs;
  layout.GlyphRun(nullptr, runs);
  EXPECT_TRUE(runs.empty());
}

}  // namespace
}  // namespace vekt
