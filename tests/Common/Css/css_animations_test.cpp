#include "Common/Css/CssAnimations.h"

#include <gtest/gtest.h>

#include <string>

#include "css_fixture.h"

namespace vekt::csstest {
namespace {

TCSSEvaluatedPropertyDict Properties(std::initializer_list<std::pair<const char*, const char*>> aItems) {
  TCSSEvaluatedPropertyDict result;
  for (const auto& [name, value] : aItems) result[name] = TCSSEvaluatedProperty{name, value, {}, 0, 0};
  return result;
}

TEST(CssAnimations, ListsAlignByPositionAndRepeatTheirLastItem) {
  auto specs = ReadCSSAnimations(Properties({{"animation-name", "a, b ,c"},
                                             {"animation-duration", "1s, 250ms"},
                                             {"animation-delay", "2"},
                                             {"animation-iteration-count", "infinite, 3, x"},
                                             {"animation-direction", "alternate"},
                                             {"animation-fill-mode", "forwards, both"},
                                             {"animation-timing-function",
                                              "cubic-bezier(0.1, 0.2, 0.3, 0.4), linear"}}));
  ASSERT_EQ(specs.size(), 3u);
  EXPECT_EQ(specs[0].Name, "a");
  EXPECT_EQ(specs[0].Duration, 1000);
  EXPECT_EQ(specs[1].Duration, 250);
  EXPECT_EQ(specs[2].Duration, 250);
  EXPECT_EQ(specs[0].Delay, 0);  // a bare number has no unit
  EXPECT_EQ(specs[0].IterationCount, -1);
  EXPECT_EQ(specs[1].IterationCount, 3);
  EXPECT_EQ(specs[2].IterationCount, 0);
  EXPECT_EQ(specs[2].Direction, adAlternate);
  EXPECT_EQ(specs[0].FillMode, afmForwards);
  EXPECT_EQ(specs[2].FillMode, afmBoth);
  EXPECT_EQ(specs[0].TimingFunction.Kind, atfCubicBezier);
  EXPECT_DOUBLE_EQ(specs[0].TimingFunction.n3, 0.4);
  EXPECT_EQ(specs[1].TimingFunction.Kind, atfLinear);

  // A negative count runs once: -1 would otherwise read as "infinite".
  for (const char* text : {"-1", "-3"}) {
    const auto read = ReadCSSAnimations(Properties({{"animation-name", "a"}, {"animation-iteration-count", text}}));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].IterationCount, 1) << text;
  }

  auto defaults = ReadCSSAnimations(Properties({{"animation-name", "a"}}));
  ASSERT_EQ(defaults.size(), 1u);
  EXPECT_EQ(defaults[0].Duration, 0);
  EXPECT_EQ(defaults[0].IterationCount, 1);
  EXPECT_EQ(defaults[0].TimingFunction.Kind, atfEase);
  EXPECT_TRUE(ReadCSSAnimations(Properties({{"animation-duration", "1s"}})).empty());
}

TEST(CssAnimations, AnElementCarriesTheFirstNamesOfALongList) {
  std::string names;
  for (size_t i = 0; i < kMaxCSSAnimations + 500; ++i) names += "n" + std::to_string(i) + ", ";
  const auto specs = ReadCSSAnimations(Properties({{"animation-name", names.c_str()}, {"animation-duration", "1s, 2s"}}));
  ASSERT_EQ(specs.size(), kMaxCSSAnimations);
  EXPECT_EQ(specs.front().Name, "n0");
  EXPECT_EQ(specs.back().Name, "n1023");
  EXPECT_EQ(specs.back().Duration, 2000);
}

// One expected segment of a keyframes rule: property, from and to offset,
// value at each end, timing function.
struct TSegment {
  const char* Name;
  double From, To;
  const char* ValueFrom;
  const char* ValueTo;
  TCSSAnimationTimingFunctionKind Kind;
};

template <class TSegments, size_t N>
void ExpectSegments(const TSegments& aSegments, const TSegment (&aExpected)[N]) {
  ASSERT_EQ(aSegments.size(), N);
  for (size_t i = 0; i < N; ++i) {
    EXPECT_EQ(aSegments[i].Name, aExpected[i].Name) << i;
    EXPECT_DOUBLE_EQ(aSegments[i].PointFrom, aExpected[i].From) << i;
    EXPECT_DOUBLE_EQ(aSegments[i].PointTo, aExpected[i].To) << i;
    EXPECT_EQ(aSegments[i].ValueFrom, aExpected[i].ValueFrom) << i;
    EXPECT_EQ(aSegments[i].ValueTo, aExpected[i].ValueTo) << i;
    EXPECT_EQ(aSegments[i].TimingFunction.Kind, aExpected[i].Kind) << i;
  }
}

TEST(CssAnimations, SegmentsOfAKeyframesRule) {
  auto sheet = ParseSheet(
      "@keyframes k { from { opacity: 0; fill: red } "
      "50% { opacity: 1; animation-timing-function: linear; fill: blue; stroke: green } }");
  ICSSKeyFrames& rule = *sheet->GetKeyframeList().at("k");
  const auto segments = BuildKeyframeSegments(rule, TCSSAnimationTimingFunction{});
  const TSegment expected[] = {
      // A step's timing function eases the segments that start there.
      {"opacity", 0, 0.5, "0", "1", atfEase},  {"fill", 0, 0.5, "red", "blue", atfEase},
      {"stroke", 0, 0.5, "", "green", atfEase}, {"opacity", 0.5, 1, "1", "", atfLinear},
      {"fill", 0.5, 1, "blue", "", atfLinear},  {"stroke", 0.5, 1, "green", "", atfLinear},
  };
  ExpectSegments(segments, expected);
}

TEST(CssAnimations, SegmentsFollowOffsetsNotSourceOrder) {
  // Steps out of order, a repeated offset overriding the earlier one, a
  // property skipped by the middle step, an important declaration and an
  // offset out of range.
  auto sheet = ParseSheet(
      "@keyframes k { to { fill: blue; stroke: red !important } 0% { fill: red; opacity: 0.2 } "
      "50% { fill: lime } 50% { fill: yellow; animation-timing-function: linear } 150% { fill: black } }");
  ICSSKeyFrames& rule = *sheet->GetKeyframeList().at("k");
  const auto segments = BuildKeyframeSegments(rule, TCSSAnimationTimingFunction{});
  const TSegment expected[] = {
      {"fill", 0, 0.5, "red", "yellow", atfEase},
      {"fill", 0.5, 1, "yellow", "blue", atfLinear},
      {"opacity", 0, 1, "0.2", "", atfEase},
  };
  ExpectSegments(segments, expected);
}

TEST(CssAnimations, FromStepWithOnlyATimingFunctionEasesPropertiesStartingThere) {
  auto sheet = ParseSheet("@keyframes k { from { animation-timing-function: linear } 70% { fill: blue } }");
  const auto segments = BuildKeyframeSegments(*sheet->GetKeyframeList().at("k"), TCSSAnimationTimingFunction{});
  const TSegment expected[] = {
      {"fill", 0, 0.7, "", "blue", atfLinear},
      {"fill", 0.7, 1, "blue", "", atfEase},
  };
  ExpectSegments(segments, expected);
}

TEST(CssAnimations, EvaluatedSheetSetsUpNamedRulesOnly) {
  auto sheet = ParseSheet("@keyframes a { to { opacity: 1 } } @keyframes b { to { x: 1 } }");
  auto evaluated = TCSSEvaluatedStyleSheet::Create(nullptr);
  evaluated->GetProperties() = Properties(
      {{"animation-name", "a, missing, NONE, b, a"}, {"animation-duration", "1s, 2s, 3s, 4s, 5s"}});
  evaluated->CreateKeyframesInstances(sheet.get());
  const auto& animations = evaluated->GetAnimations();
  ASSERT_EQ(animations.size(), 2u);
  EXPECT_EQ(animations[0].Decl.Name, "b");
  // A name listed twice keeps its last set-up.
  EXPECT_EQ(animations[1].Decl.Name, "a");
  EXPECT_EQ(animations[1].Decl.Duration, 5000);
  ASSERT_EQ(animations[1].Segments.size(), 1u);
  EXPECT_EQ(animations[1].Segments[0].ValueTo, "1");

  evaluated->GetProperties().clear();
  evaluated->CreateKeyframesInstances(sheet.get());
  EXPECT_TRUE(evaluated->GetAnimations().empty());
}

// Every element holds its own copy of its animations' segments: the
// elements evaluated against one sheet share one budget of them, and an
// evaluation that ends gives its share back.
TEST(CssAnimations, ElementsShareOneBudgetOfKeyframeSegments) {
  // One step at 49,999 offsets: 50,000 segments of opacity, two animations'
  // worth fit in the budget and three do not.
  std::string offsets;
  for (int i = 1; i < 50000; ++i) offsets += (i > 1 ? "," : "") + std::to_string(i * 0.002) + "%";
  auto sheet = ParseSheet("@keyframes k { " + offsets + " { opacity: 0.5 } } @keyframes small { to { x: 1 } }");
  const auto evaluate = [&sheet] {
    auto evaluated = TCSSEvaluatedStyleSheet::Create(nullptr);
    evaluated->GetProperties() = Properties({{"animation-name", "k, small"}, {"animation-duration", "1s"}});
    evaluated->CreateKeyframesInstances(sheet.get());
    return evaluated;
  };
  const auto names = [](const RefPtr<TCSSEvaluatedStyleSheet>& aEvaluated) {
    std::string result;
    for (const auto& animation : aEvaluated->GetAnimations()) result += animation.Decl.Name + ";";
    return result;
  };
  auto first = evaluate();
  auto second = evaluate();
  ASSERT_EQ(first->GetAnimations().size(), 2u);
  EXPECT_EQ(first->GetAnimations()[0].Segments.size(), 50000u);
  EXPECT_EQ(names(second), "k;small;");
  // The long animation no longer fits; the short one after it still does.
  auto third = evaluate();
  EXPECT_EQ(names(third), "small;");
  first = nullptr;
  auto fourth = evaluate();
  EXPECT_EQ(names(fourth), "k;small;");
  // Set up again in place with the budget full, an evaluation gives back
  // what it held before it takes its share again.
  second->CreateKeyframesInstances(sheet.get());
  EXPECT_EQ(names(second), "k;small;");
}

}  // namespace
}  // namespace vekt::csstest
