/*
 * Checks which property values a CSS keyframe animation yields at chosen times on a timeline. A
 * TRun stores the timing in its constructor, a test then adds key frame segments, and Start sorts
 * them, ties the animation to a timed element and puts that element into the container. At moves
 * the clock and picks one property out of what CalcAttributes returns. Opacity makes timing
 * visible as a number, since with linear timing it is a plain mix of the two ends of a segment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "Common/Animation/KeyframesInstance.h"
#include "Common/Attributes/Attributes.h"
#include "Common/Attributes/StyleRecord.h"
#include "smil_test_support.h"

namespace vekt::test {
namespace {

TCSSAnimationTimingFunction Linear() {
  TCSSAnimationTimingFunction f;
  f.Init(atfLinear);
  return f;
}

// A CSS animation run under a started container.
struct TRun {
  // Declared first, so it is destroyed last: the references to the timed element and the instance
  // are dropped while the container still exists.
  TTimeline Timeline;
  RefPtr<TCSSKeyframesInstance> Instance = MakeRef<TCSSKeyframesInstance>();
  RefPtr<TSMILTimedElement> Timed;

  // Times are in milliseconds. A count of -1 runs endlessly, while 0 or -5 makes the animation
  // give no values at all.
  TRun(int32_t aDelay, int32_t aDuration, int32_t aCount, TCSSAnimationDirection aDirection,
       TCSSAnimationFillMode aFill) {
    Instance->SetName("fade");
    Instance->SetDelay(aDelay);
    Instance->SetDuration(aDuration);
    Instance->SetIterationCount(aCount);
    Instance->SetDirection(aDirection);
    Instance->SetFillMode(aFill);
  }

  // Call this once the segments are added, because sorting happens here. The timed element joins
  // the container last, when it is already tied to the animation.
  void Start() {
    Instance->SortKeyFrames();
    Timed = MakeRef<TSMILTimedElement>(Timeline.Doc.get());
    Instance->SetTimedElement(Timed.get());
    Timed->SetParent(Timeline.Container.get());
  }

  // The last value given for aProperty at time aMs, if any.
  std::optional<RefPtr<ISVGAttribute>> At(uint32_t aMs, const std::string& aProperty,
                                          ISVGStyleAttributes* aStyle = nullptr) {
    Timeline.At(aMs);
    // Stays empty when no attribute of that name is returned, which is how the tests tell "no
    // value" from a value of 0.
    std::optional<RefPtr<ISVGAttribute>> result;
    for (const auto& attr : Instance->CalcAttributes(nullptr, aStyle, nullptr))
      if (attr->GetLocalName() == aProperty) result = attr;
    return result;
  }
};

struct TFadeCase {
  TCSSAnimationDirection Direction;
  TCSSAnimationFillMode Fill;
  // Opacity at 250 (delay), 500 (first iteration starts), 750, 1750, 2750
  // (a quarter into iterations 1 to 3) and 4000 (ended); -1 = no value.
  double Expected[6];
};

class CSSKeyframesFade : public ::testing::TestWithParam<TFadeCase> {};

TEST_P(CSSKeyframesFade, OpacityAtFixedTimes) {
  const TFadeCase& c = GetParam();
  TRun run(500, 1000, 3, c.Direction, c.Fill);
  // The last two arguments are the end offset and then the start offset, so this segment runs from
  // 0 at offset 0 to 1 at offset 1.
  run.Instance->AddAttributeKeyFrame("opacity", "0", Linear(), "1", 1, 0);
  run.Start();
  const uint32_t times[6] = {250, 500, 750, 1750, 2750, 4000};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(times[i]);
    const auto attr = run.At(times[i], "opacity");
    if (c.Expected[i] < 0) {
      EXPECT_FALSE(attr.has_value());
      continue;
    }
    // Stops the test here, because the next line dereferences the optional.
    ASSERT_TRUE(attr.has_value());
    EXPECT_NEAR((*attr)->GetValue()->GetAsNumber(), c.Expected[i], 1e-9);
  }
}

// The active time is 500 to 3500, three iterations of 1000 after the delay. At 2750 the run is
// 2250 in, a quarter into the third iteration. With adAlternateReverse that iteration runs
// backwards like the first, giving 1 - 0.25 = 0.75, and it stops at 0, the value held at 4000.
// Backwards fill supplies the value during the delay, forwards fill the one after the end.
INSTANTIATE_TEST_SUITE_P(
    Table, CSSKeyframesFade,
    ::testing::Values(TFadeCase{adNormal, afmNone, {-1, 0, 0.25, 0.25, 0.25, -1}},
                      TFadeCase{adNormal, afmBoth, {0, 0, 0.25, 0.25, 0.25, 1}},
                      TFadeCase{adReverse, afmForwards, {-1, 1, 0.75, 0.75, 0.75, 0}},
                      TFadeCase{adReverse, afmBackwards, {1, 1, 0.75, 0.75, 0.75, -1}},
                      TFadeCase{adAlternate, afmBoth, {0, 0, 0.25, 0.75, 0.25, 1}},
                      TFadeCase{adAlternateReverse, afmBoth, {1, 1, 0.75, 0.25, 0.75, 0}}));

// Two iterations go 0 to 1 and back to 0, so the value held at 5000 is 0 and not the end value of
// the segment.
TEST(CSSKeyframes, AlternatingEvenCountHoldsWhereLastIterationStopped) {
  TRun run(0, 1000, 2, adAlternate, afmForwards);
  run.Instance->AddAttributeKeyFrame("opacity", "0", Linear(), "1", 1, 0);
  run.Start();
  auto attr = run.At(5000, "opacity");
  ASSERT_TRUE(attr.has_value());
  EXPECT_NEAR((*attr)->GetValue()->GetAsNumber(), 0, 1e-9);
}

TEST(CSSKeyframes, SegmentsPickedByOffsetAndHeldAtTheEnds) {
  TRun run(0, 1000, 1, adReverse, afmForwards);
  // Added out of order: sorting puts the first segment first.
  run.Instance->AddAttributeKeyFrame("opacity", "0.2", Linear(), "1", 1, 0.5);
  run.Instance->AddAttributeKeyFrame("opacity", "0", Linear(), "0.2", 0.5, 0);
  run.Start();
  // In reverse, 250 ms is position 0.75, halfway through the segment from offset 0.5 to 1: 0.2 +
  // 0.5 * 0.8 = 0.6. At 750 ms the position is 0.25, halfway through the other segment, giving
  // 0.1.
  EXPECT_NEAR((*run.At(250, "opacity"))->GetValue()->GetAsNumber(), 0.6, 1e-9);  // p 0.75
  EXPECT_NEAR((*run.At(750, "opacity"))->GetValue()->GetAsNumber(), 0.1, 1e-9);  // p 0.25
  // Ended in reverse: the values of offset 0, not of the last segment.
  EXPECT_NEAR((*run.At(2000, "opacity"))->GetValue()->GetAsNumber(), 0, 1e-9);
}

// An empty start value is filled in when values are calculated, so one running animation can give
// different results as the style passed in changes. At 500 the mix is halfway from 0.5 to 0, which
// is 0.25.
TEST(CSSKeyframes, MissingValueTakesComputedStyleThenInitialValue) {
  TRun run(0, 1000, -1, adNormal, afmNone);
  run.Instance->AddAttributeKeyFrame("opacity", "", Linear(), "0", 1, 0);
  run.Start();
  auto style = MakeRef<TSVGStyleAttributes>();
  auto computed = MakeRef<TSVGAttribute>("opacity");
  computed->SetNodeValue("0.5");
  style->SetAttribute(atOpacity, computed.get());
  EXPECT_NEAR((*run.At(500, "opacity", style.get()))->GetValue()->GetAsNumber(), 0.25, 1e-9);
  // Without a computed value the initial opacity (1) is the start.
  EXPECT_NEAR((*run.At(1500, "opacity"))->GetValue()->GetAsNumber(), 0.5, 1e-9);
  // Endless: still running long after.
  EXPECT_TRUE(run.At(100250, "opacity").has_value());
}

TEST(CSSKeyframes, StepsAndDiscreteValues) {
  TRun run(0, 1000, 1, adNormal, afmNone);
  TCSSAnimationTimingFunction steps;
  steps.Init(atfSteps, atfsEnd, 4);
  run.Instance->AddAttributeKeyFrame("opacity", "0", steps, "1", 1, 0);
  run.Instance->AddAttributeKeyFrame("fill-rule", "nonzero", Linear(), "evenodd", 1, 0);
  run.Instance->AddAttributeKeyFrame("visibility", "hidden", Linear(), "visible", 1, 0);
  run.Start();
  // With four steps that jump at their end, progress 0.3 has completed one step (0.3 * 4 = 1.2),
  // so the output is 1/4.
  EXPECT_NEAR((*run.At(300, "opacity"))->GetValue()->GetAsNumber(), 0.25, 1e-9);
  // These keywords cannot be mixed, so the start value still holds at 0.4 and the end value has
  // replaced it by 0.6.
  EXPECT_EQ((*run.At(400, "fill-rule"))->GetValue()->GetAsString(), "nonzero");
  EXPECT_EQ((*run.At(600, "fill-rule"))->GetValue()->GetAsString(), "evenodd");
  // Visible wins anywhere inside a step between hidden and visible.
  EXPECT_EQ((*run.At(100, "visibility"))->GetValue()->GetAsString(), "visible");
}

// Both fill directions are switched on here, which shows that filling does not bring back a value
// when the count or duration leaves nothing to play.
TEST(CSSKeyframes, NoValuesWithoutTimingDurationOrIterations) {
  for (int32_t count : {0, -5}) {
    TRun run(0, 1000, count, adNormal, afmBoth);
    run.Instance->AddAttributeKeyFrame("opacity", "0", Linear(), "1", 1, 0);
    run.Start();
    EXPECT_FALSE(run.At(500, "opacity").has_value()) << count;
  }
  TRun zero(0, 0, 1, adNormal, afmBoth);
  zero.Instance->AddAttributeKeyFrame("opacity", "0", Linear(), "1", 1, 0);
  zero.Start();
  EXPECT_FALSE(zero.At(500, "opacity").has_value());

  // This instance has a duration but no timed element, and so has no time to calculate from; the
  // result is an empty list.
  auto bare = MakeRef<TCSSKeyframesInstance>();
  bare->SetDuration(1000);
  EXPECT_TRUE(bare->CalcAttributes(nullptr, nullptr, nullptr).empty());
}

TEST(CSSKeyframes, InvalidValuesProduceNothing) {
  TRun run(0, 1000, 1, adNormal, afmNone);
  run.Instance->AddAttributeKeyFrame("opacity", "zero", Linear(), "1", 1, 0);
  run.Start();
  EXPECT_FALSE(run.Instance->GetKeyFrameList()[0]->GetValid());
  EXPECT_FALSE(run.At(500, "opacity").has_value());
  // The segment is repaired after Start. Its validity follows the new text, and the next
  // calculation uses it without another sort or start.
  run.Instance->GetKeyFrameList()[0]->SetValueFrom("0");
  EXPECT_TRUE(run.Instance->GetKeyFrameList()[0]->GetValid());
  EXPECT_TRUE(run.At(600, "opacity").has_value());
}

// The delay becomes the begin of the interval, so it starts at 300. The timed element freezes even
// though the CSS fill is backwards, so its fill alone does not tell whether a value remains after
// the end. No key frames are needed for any of this.
TEST(CSSKeyframes, TimedElementTakesTheAnimationTiming) {
  TRun run(300, 800, -1, adNormal, afmBackwards);
  run.Start();
  EXPECT_EQ(run.Timed->GetDur(), Ms(800));
  EXPECT_EQ(run.Timed->GetFill(), flFreeze);
  EXPECT_TRUE(run.Timed->GetRepeatCount().IsIndefinite());
  EXPECT_TRUE(run.Timed->GetMax().IsUnResolved());
  EXPECT_EQ(run.Instance->GetTimeStart(), 300);
  EXPECT_TRUE(std::isinf(run.Instance->GetTimeEnd()));
  run.Timeline.At(400);
  EXPECT_EQ(run.Timed->GetCurrentInterval().BeginTime, Ms(300));
  EXPECT_TRUE(run.Instance->OverwritesAnimationValue());
  EXPECT_TRUE(run.Instance->IsContributing(Ms(400)));
}

}  // namespace
}  // namespace vekt::test
