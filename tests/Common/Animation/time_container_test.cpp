/*
 * Checks the clock of a time container and how it drives timed elements and its animation target.
 * Tests move it either by sample time, through TTimeline::At, or by Seek, which sets the
 * container's own time directly. The container's time is the sample time less an offset, and
 * starting, resuming and seeking change that offset. The results are read from element state, the
 * current interval, repeat progress and the scheduling state.
 */
#include <gtest/gtest.h>

#include "smil_test_support.h"

namespace vekt::test {
namespace {

class TTestTarget : public TInterfacedObject, public virtual ISMILAnimationTarget {
 public:
  int Calls = 0;
  TSMILTime LastTime;
  bool Answer = true;

  RefPtr<ISMILTimeContainer> GetTimeContainer() override { return nullptr; }
  void TimeContainerCreate(ISVGRoot*, ISMILTimeContainer*) override {}
  bool CalcAnimations(ISVGRoot*, ISMILTimeContainer* aContainer) override {
    ++Calls;
    // Read during the call, so the test can see that the container's time has already moved when
    // the target runs.
    LastTime = aContainer->GetCurrentTime();
    return Answer;
  }
};

TSMILRepeatCount Endless() {
  TSMILRepeatCount c;
  c.InitIndefinite();
  return c;
}

TEST(SMILTimeContainer, UpdateRunsTargetOnlyWhenTimeMoves) {
  TTimeline timeline;
  auto target = MakeRef<TTestTarget>();
  timeline.Container->SetAnimationTarget(target.get());
  timeline.At(100);
  EXPECT_EQ(target->Calls, 1);
  EXPECT_EQ(target->LastTime, Ms(100));
  EXPECT_EQ(timeline.Container->GetSchedulingState(), ssFrame);

  // The same sample time again: the target is not run a second time, and the container drops from
  // ssFrame back to ssIdle.
  timeline.At(100);
  EXPECT_EQ(target->Calls, 1);
  EXPECT_EQ(timeline.Container->GetSchedulingState(), ssIdle);
}

TEST(SMILTimeContainer, ClockStartPauseResume) {
  TTimeline timeline;  // started at sample time 0
  auto fresh = MakeRef<TSMILTimeContainer>(timeline.Doc.get());
  timeline.Doc->SampleTime = 700;
  fresh->SetIsStarted(true);  // its time starts at 0 now
  timeline.Doc->SampleTime = 1000;
  fresh->Update(nullptr);
  EXPECT_EQ(fresh->GetCurrentTime(), Ms(300));

  // Paused at 1000 and resumed at sample time 4000, the clock leaves out the 3000 ms between. At
  // 4500 it therefore reads 1000 + 500 = 1500.
  timeline.At(1000);
  timeline.Container->SetIsPaused(true);
  timeline.At(4000);
  EXPECT_EQ(timeline.Container->GetCurrentTime(), Ms(1000));
  timeline.Container->SetIsPaused(false);
  timeline.At(4500);
  EXPECT_EQ(timeline.Container->GetCurrentTime(), Ms(1500));
}

TEST(SMILTimeContainer, SeekForwardMatchesSteppingAndBackwardReadsNewTime) {
  TTimeline stepped, sought;
  auto a = stepped.Add("a", 1000);
  auto b = sought.Add("a", 1000);
  a->SetRepeatCount(Endless());
  b->SetRepeatCount(Endless());
  for (uint32_t t = 500; t <= 2500; t += 500) stepped.At(t);
  // One jump must leave the element where five steps of 500 did. At 2500 two repeats of 1000 are
  // complete, so the repeat count is 2.
  sought.Container->Seek(nullptr, Ms(2500));
  EXPECT_EQ(sought.Container->GetCurrentTime(), Ms(2500));
  EXPECT_EQ(b->GetState(), a->GetState());
  EXPECT_EQ(b->GetCurrentInterval(), a->GetCurrentInterval());
  EXPECT_EQ(b->GetProgressState().RepeatCount, 2);

  sought.Container->Seek(nullptr, Ms(400));
  EXPECT_EQ(sought.Container->GetCurrentTime(), Ms(400));
  // Progress is worked out on request, so it is refreshed for the new time before being read: 400
  // of 1000 ms gives 0.4 in repeat 0.
  b->UpdateProgressState(Ms(400));
  EXPECT_NEAR(b->GetProgressState().Progress, 0.4, 1e-9);
  EXPECT_EQ(b->GetProgressState().RepeatCount, 0);

  // A time before zero is clamped to zero.
  sought.Container->Seek(nullptr, Ms(-300));
  EXPECT_EQ(sought.Container->GetCurrentTime(), Ms(0));
}

// The container is never started, so the seek stores 5000 - 2000 = 3000 as its offset and leaves
// the element in its startup state.
TEST(SMILTimeContainer, SeekBeforeStartOnlyMovesOffset) {
  auto doc = MakeRef<TTestDocument>();
  auto container = MakeRef<TSMILTimeContainer>(doc.get());
  doc->Container = container.get();
  auto e = MakeRef<TSMILTimedElement>(doc.get());
  e->SetParent(container.get());
  doc->SampleTime = 5000;
  container->Seek(nullptr, Ms(2000));
  EXPECT_EQ(container->GetParentOffset(), Ms(3000));
  EXPECT_EQ(e->GetState(), esStartup);
  // No TTimeline is involved here, so the test itself must drop the plain pointer before the
  // container is released.
  doc->Container = nullptr;
}

TEST(SMILTimeContainer, LongStepsAndEmptyContainersNeverRaise) {
  TTimeline empty;
  EXPECT_NO_THROW(empty.At(5000));
  EXPECT_EQ(empty.Container->GetCurrentTime(), Ms(5000));

  TTimeline timeline;
  auto e = timeline.Add("a", 1000);
  e->SetRepeatCount(Endless());
  // An hour and half a second in one jump: 3600500 / 1000 gives 3600 full repeats and 0.5 of the
  // next. The empty log at the end shows that such a jump does not hit the pass limit.
  EXPECT_NO_THROW(timeline.Container->Seek(nullptr, Ms(3600500)));
  EXPECT_EQ(e->GetState(), esActive);
  e->UpdateProgressState(Ms(3600500));
  EXPECT_EQ(e->GetProgressState().RepeatCount, 3600);
  EXPECT_NEAR(e->GetProgressState().Progress, 0.5, 1e-9);

  EXPECT_NO_THROW(timeline.Container->Seek(nullptr, TSMILTime::Latest()));
  EXPECT_EQ(timeline.Container->GetCurrentTime(), TSMILTime::Latest());
  EXPECT_TRUE(timeline.Doc->Log.empty());
}

TEST(SMILTimeContainer, PassGuardBoundsWorkAndCatchesUpLater) {
  TTimeline timeline;
  std::vector<TSMILTiming> begins;
  // Gives 1000 begins at 0, 2, up to 1998, each starting an interval of 1 ms. A single update to
  // 1000 has about 500 of them to work through, more than the pass limit allows.
  for (int32_t t = 0; t < 2000; t += 2) begins.push_back(Offset(t));
  auto e = timeline.Add("busy", 1, begins);
  timeline.At(1000);
  EXPECT_EQ(timeline.Container->GetCurrentTime(), Ms(1000));
  // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
  // logged.
  ASSERT_FALSE(timeline.Doc->Log.empty());
  // The text is compared exactly, spelling included, so it must match the message the container
  // logs.
  EXPECT_EQ(timeline.Doc->Log.back(), "Unknkown: Max iteration count reached.");
  // The time already reads 1000 although intervals are still pending. Further small updates work
  // them off until the last one, begun at 1998, is over.
  for (uint32_t t = 1000; t <= 3000; t += 10) timeline.At(t);
  EXPECT_EQ(e->GetState(), esPostActive);
  EXPECT_EQ(e->GetCurrentInterval().BeginTime, Ms(1998));
}

TEST(SMILTimeContainer, NestedContainerPassesFrameRequestUp) {
  TTimeline timeline;
  auto nested = MakeRef<TSMILTimeContainer>(timeline.Doc.get());
  nested->SetParent(timeline.Container.get());
  auto target = MakeRef<TTestTarget>();
  nested->SetAnimationTarget(target.get());
  auto e = MakeRef<TSMILTimedElement>(timeline.Doc.get());
  e->InstanceListInit({Offset(200)}, true);
  e->SetParent(nested.get());
  nested->SetIsStarted(true);

  // Only the outer container is updated, and it has no target of its own. Its ssFrame state
  // therefore comes from the nested one. The element has no duration, so it is still active 300 ms
  // after its begin.
  timeline.At(500);
  EXPECT_GE(target->Calls, 1);
  EXPECT_EQ(timeline.Container->GetSchedulingState(), ssFrame);
  EXPECT_EQ(e->GetState(), esActive);
  EXPECT_EQ(e->GetCurrentInterval().BeginTime, Ms(200));
}

}  // namespace
}  // namespace vekt::test
