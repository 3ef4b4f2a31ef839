/*
 * Checks the animation timer on its own and then against a real document root. Two tests drive
 * frames by hand on a clock they move themselves, so sleep lengths can be compared exactly; the
 * threaded tests start the timer at 1000 frames per second and pump the main loop until a counter
 * or state shows the expected effect. Targets record the calls they get, and handlers set by a
 * test act from within those calls. In the threaded tests pumping is part of the mechanism, since
 * synchronized handlers run on the main thread while a timer thread waits.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Common/Elements/AnimationTimer.h"
#include "Common/Elements/DocumentComponent.h"
#include "platform/ide/Registration.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "tests/Common/AnimationElements/animation_fixture.h"
#include "tests/support/MainLoop.h"

namespace vekt::test {
namespace {

using testing_support::PumpUntil;

// A target that counts what the timer tells it; its sync can be made to
// fail.
class TFakeTarget : public TInterfacedObject, public virtual ISVGAnimationTimerTarget {
 public:
  // Atomic so that a sync on another thread can raise it while the test polls it. The plain
  // counters below give no such guarantee.
  std::atomic<int> Syncs{0};
  int Starts = 0, Stops = 0, Pauses = 0, Unpauses = 0, Connects = 0, Disconnects = 0, Exceptions = 0;
  // Sum of the milliseconds passed in, not a number of calls.
  uint32_t Advanced = 0;
  bool Fail = false;
  std::function<void()> OnSync;

  void DoAnimationAdvanceFrame(uint32_t aDeltaTime) override { Advanced += aDeltaTime; }
  void DoAnimationTimerSync() override {
    // Counted before the handler and the throw, so a failing sync still shows up. The handler
    // comes ahead of the check of Fail and can therefore still change the outcome of the same
    // call.
    ++Syncs;
    if (OnSync) OnSync();
    if (Fail) throw platform::rtl::Exception("frame failed");
  }
  void DoAnimationTimerConnect(IInterface*) override { ++Connects; }
  void DoAnimationTimerDisconnect(IInterface*) override { ++Disconnects; }
  void DoAnimationException(IInterface*) override { ++Exceptions; }
  void DoAnimationTimerStart() override { ++Starts; }
  void DoAnimationTimerStop() override { ++Stops; }
  void DoAnimationTimerPause() override { ++Pauses; }
  void DoAnimationTimerUnpause() override { ++Unpauses; }
};

// Frames driven by hand against a clock the test moves: aWork ms of work
// after each sleep. Answers the sleeps used.
std::vector<uint32_t> RunFrames(TVektCustomAnimationTimer& aTimer, uint32_t& aClock, uint32_t aWork, int aFrames) {
  std::vector<uint32_t> delays;
  for (int i = 0; i < aFrames; ++i) {
    const uint32_t delay = aTimer.CalcInterval();
    delays.push_back(delay);
    // The clock must move before DoTimer, so that the frame is seen to have taken the sleep plus
    // the work. With a sleep of 20 and 30 ms of work, 50 ms have passed, yet the average duration
    // checked later is 30: the sleep is not part of it.
    aClock += delay + aWork;
    aTimer.DoTimer(nullptr);
  }
  return delays;
}

TEST(AnimationTimer, IntervalConvergesOneMillisecondPerFrame) {
  RefPtr<TVektAnimationTimer> timer = TVektAnimationTimer::Create(nullptr);
  uint32_t clock = 1000;
  timer->TickCount = [&clock] { return clock; };
  timer->SetFrameRate(25);
  EXPECT_EQ(timer->GetFPS(), 0);
  EXPECT_EQ(timer->GetAvarageDuration(), 0u);
  // Without samples the first sleep is the initial delay; the first frame
  // is measured from the clock at construction time, so start it there.
  clock = 0;
  // At 25 frames per second a frame has 40 ms; 30 ms of work leave 10 to sleep. From 20 the sleep
  // drops by one a frame and reaches 10 at index 10, so the remaining frames check that it stays
  // there.
  std::vector<uint32_t> delays = RunFrames(*timer, clock, 30, 30);
  EXPECT_EQ(delays[0], 20u);
  for (size_t i = 1; i < delays.size(); ++i) {
    if (delays[i - 1] > 10) EXPECT_EQ(delays[i], delays[i - 1] - 1) << i;
    else EXPECT_EQ(delays[i], 10u) << i;
  }
  EXPECT_EQ(timer->GetAvarageDuration(), 30u);

  // Work longer than a frame: the sleep stops at 1 ms.
  delays = RunFrames(*timer, clock, 60, 40);
  // At one millisecond a frame, going from 10 to 1 takes nine steps, so 40 frames leave ample room
  // to show that the sleep doesn't fall to 0.
  EXPECT_EQ(delays.back(), 1u);
  EXPECT_GT(timer->GetFPS(), 0);
}

// A rate of 0 would leave no finite frame length, so the setter stores 1 and the interval stays
// positive after measured frames too.
TEST(AnimationTimer, FrameRateOfZeroIsHeldAtOne) {
  RefPtr<TVektAnimationTimer> timer = TVektAnimationTimer::Create(nullptr);
  timer->SetFrameRate(0);
  EXPECT_EQ(timer->GetFrameRate(), 1u);
  uint32_t clock = 0;
  timer->TickCount = [&clock] { return clock; };
  RunFrames(*timer, clock, 5, 3);
  EXPECT_GT(timer->CalcInterval(), 0u);
}

TEST(AnimationTimer, FormFileRoundTrip) {
  RefPtr<TVektAnimationTimer> timer = TVektAnimationTimer::Create(nullptr);
  platform::rtl::TStringStream defaults("");
  timer->WriteToStream(defaults, "Timer1");
  // Properties still at their defaults are left out, which leaves just the object and end lines.
  EXPECT_EQ(defaults.DataString(), "object Timer1: TVektAnimationTimer\nend\n");

  timer->SetFrameRate(30);
  timer->SetSampleInterval(250);
  platform::rtl::TStringStream stream("");
  timer->WriteToStream(stream, "Timer1");
  // Writing leaves the position at the end, so the stream is rewound before it is read.
  stream.SetPosition(0);
  RefPtr<TVektAnimationTimer> copy = TVektAnimationTimer::Create(nullptr);
  EXPECT_EQ(copy->ReadFromStream(stream), "Timer1");
  EXPECT_EQ(copy->GetFrameRate(), 30u);
  EXPECT_EQ(copy->GetSampleInterval(), 250u);

  defaults.SetPosition(0);
  RefPtr<TVektAnimationTimer> fresh = TVektAnimationTimer::Create(nullptr);
  // With no properties in the text, the reader leaves the values from construction, among them a
  // rate of 40.
  fresh->ReadFromStream(defaults);
  EXPECT_EQ(fresh->GetSampleInterval(), TVektCustomAnimationTimer::kDefaultSampleInterval);
  EXPECT_EQ(fresh->GetFrameRate(), 40u);

  platform::rtl::TStringStream negative("object T: TVektAnimationTimer\n  FrameRate = -5\nend\n");
  fresh->ReadFromStream(negative);
  // A negative rate is raised to 1 like a rate of 0, whereas a negative sample interval, below, is
  // a read error.
  EXPECT_EQ(fresh->GetFrameRate(), 1u);

  for (const char* bad : {"object T: TVektAnimationTimer\n  FrameRate = fast\nend\n",
                          "object T: TVektAnimationTimer\n  SampleInterval = -1\nend\n",
                          "object T: TVektAnimationTimer\n  Colour = 1\nend\n",
                          "object T: TOther\nend\n", "object T: TVektAnimationTimer\n  FrameRate = 3\n", ""}) {
    platform::rtl::TStringStream text(bad);
    // A new timer for each text, so that nothing a failed read has already set carries over to the
    // next case.
    RefPtr<TVektAnimationTimer> target = TVektAnimationTimer::Create(nullptr);
    EXPECT_THROW(target->ReadFromStream(text), platform::rtl::EReadError) << bad;
  }
}

TEST(AnimationTimer, RegisteredOnVektPage) {
  Register();
  auto found = platform::ide::FindComponentClass("TVektAnimationTimer");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Page, "Vekt");
  RefPtr<platform::rtl::TComponent> made = found->ComponentClass.Create(nullptr);
  EXPECT_NE(dynamic_cast<TVektAnimationTimer*>(made.get()), nullptr);
}

TEST(AnimationTimer, TargetsFollowStateAndLastRemovalStops) {
  RefPtr<TVektAnimationTimer> timer = TVektAnimationTimer::Create(nullptr);
  timer->SetFrameRate(1000);
  int stateChanges = 0;
  timer->OnStateChange = [&](IInterface*) { ++stateChanges; };
  RefPtr<TFakeTarget> a = MakeRef<TFakeTarget>(), b = MakeRef<TFakeTarget>();
  timer->TargetAdd(a.get());
  timer->TargetAdd(b.get());
  timer->TargetAdd(a.get());
  // Adding the same target twice connects it once.
  EXPECT_EQ(a->Connects, 1);
  timer->SetIsStarted(true);
  EXPECT_EQ(stateChanges, 1);
  EXPECT_EQ(a->Starts, 1);
  ASSERT_TRUE(PumpUntil([&] { return a->Syncs >= 3 && b->Syncs >= 3; }));

  // Removing one of two targets stops and disconnects that target alone; the timer keeps running
  // and reports no state change, which is why the final count is 2: one start, one stop.
  timer->TargetRemove(a.get());
  EXPECT_TRUE(timer->GetIsStarted());
  EXPECT_EQ(a->Stops, 1);
  EXPECT_EQ(a->Disconnects, 1);
  const int before = b->Syncs;
  ASSERT_TRUE(PumpUntil([&] { return b->Syncs >= before + 2; }));

  timer->TargetRemove(b.get());
  // The stop after the last removal is waited for, as it need not be complete when TargetRemove
  // returns.
  ASSERT_TRUE(PumpUntil([&] { return !timer->GetIsStarted(); }));
  EXPECT_EQ(stateChanges, 2);
}

TEST(AnimationTimer, PauseStopsFramesAndSamplesAndAllowsStepping) {
  RefPtr<TVektAnimationTimer> timer = TVektAnimationTimer::Create(nullptr);
  timer->SetFrameRate(1000);
  timer->SetSampleInterval(1);
  std::atomic<int> samples{0};
  timer->OnSample = [&](IInterface*) { ++samples; };
  RefPtr<TFakeTarget> target = MakeRef<TFakeTarget>();
  timer->TargetAdd(target.get());
  timer->SetIsStarted(true);
  ASSERT_TRUE(PumpUntil([&] { return samples >= 2 && target->Syncs >= 2; }));
  timer->AdvanceFrame(40);
  // Stepping by hand is ignored while the timer runs; the same call takes effect once it is
  // paused.
  EXPECT_EQ(target->Advanced, 0u);

  timer->SetIsPaused(true);
  EXPECT_EQ(target->Pauses, 1);
  const int syncs = target->Syncs, sampled = samples;
  // Gives late calls 20 ms to arrive, so that a frame or sample slipping through the pause would
  // change the counts.
  platform::rtl::CheckSynchronize(20);
  EXPECT_EQ(target->Syncs, syncs);
  EXPECT_EQ(samples, sampled);
  timer->AdvanceFrame(40);
  EXPECT_EQ(target->Advanced, 40u);

  timer->SetIsPaused(false);
  ASSERT_TRUE(PumpUntil([&] { return samples > sampled; }));
  // An interval of 0 turns sampling off, and a positive one turns it on again without restarting
  // the timer.
  timer->SetSampleInterval(0);
  const int stopped = samples;
  platform::rtl::CheckSynchronize(20);
  EXPECT_EQ(samples, stopped);
  timer->SetSampleInterval(1);
  ASSERT_TRUE(PumpUntil([&] { return samples > stopped; }));
  // Locals are destroyed in reverse order, so the timer outlives the counter its sample handler
  // refers to; it is stopped while that counter still exists.
  timer->SetIsStarted(false);
}

TEST(AnimationTimer, FailingTargetStopsTimerAndAloneGetsTheException) {
  for (bool synchronize : {true, false}) {
    RefPtr<TVektAnimationTimer> timer = TVektAnimationTimer::Create(nullptr);
    timer->SetFrameRate(1000);
    timer->SetSynchronize(synchronize);
    RefPtr<TFakeTarget> good = MakeRef<TFakeTarget>(), bad = MakeRef<TFakeTarget>();
    bad->Fail = true;
    timer->TargetAdd(good.get());
    timer->TargetAdd(bad.get());
    timer->SetIsStarted(true);
    ASSERT_TRUE(PumpUntil([&] { return !timer->GetIsStarted(); })) << synchronize;
    ASSERT_TRUE(PumpUntil([&] { return bad->Exceptions == 1; })) << synchronize;
    EXPECT_EQ(good->Exceptions, 0);
    EXPECT_EQ(good->Stops, 1);
  }
}

// Handlers run on the main thread inside a call the timer's threads wait
// for; stopping, pausing or restarting the timer from there must not wait
// for those threads in turn.
TEST(AnimationTimer, HandlersMayChangeTheTimerFromItsOwnCalls) {
  RefPtr<TVektAnimationTimer> timer = TVektAnimationTimer::Create(nullptr);
  timer->SetFrameRate(1000);
  RefPtr<TFakeTarget> a = MakeRef<TFakeTarget>(), b = MakeRef<TFakeTarget>();
  timer->TargetAdd(a.get());
  timer->TargetAdd(b.get());

  // A frame that removes its own target: the other one goes on.
  a->OnSync = [&] { timer->TargetRemove(a.get()); };
  timer->SetIsStarted(true);
  ASSERT_TRUE(PumpUntil([&] { return a->Disconnects == 1 && b->Syncs >= 3; }));
  EXPECT_TRUE(timer->GetIsStarted());

  // A frame that stops the timer.
  b->OnSync = [&] { timer->SetIsStarted(false); };
  ASSERT_TRUE(PumpUntil([&] { return !timer->GetIsStarted(); }));
  b->OnSync = nullptr;

  // A sample event that pauses it.
  timer->SetSampleInterval(1);
  timer->OnSample = [&](IInterface*) { timer->SetIsPaused(true); };
  timer->SetIsStarted(true);
  ASSERT_TRUE(PumpUntil([&] { return timer->GetIsPaused(); }));
  // Cleared before resuming, or the next sample would pause the timer again.
  timer->OnSample = nullptr;
  timer->SetIsPaused(false);

  // A state handler that starts it again after a failed frame stopped it.
  int restarts = 0;
  timer->OnStateChange = [&](IInterface*) {
    // The start notice returns before the counter is touched. The first stop finds 0, raises it to
    // 1 and restarts; a later stop finds a nonzero count and returns, so there is a single
    // restart.
    if (timer->GetIsStarted() || restarts++) return;
    // Must precede the restart, or the next frame would fail again and stop the timer for good.
    b->Fail = false;
    timer->SetIsStarted(true);
  };
  b->Fail = true;
  ASSERT_TRUE(PumpUntil([&] { return restarts == 1 && b->Exceptions == 1; }));
  const int syncs = b->Syncs;
  ASSERT_TRUE(PumpUntil([&] { return b->Syncs >= syncs + 3; }));
  EXPECT_TRUE(timer->GetIsStarted());
  timer->OnStateChange = nullptr;
  timer->SetIsStarted(false);
}

// The timer drives a real root: the animated value follows the root's clock.
TEST_F(AnimationTest, TimerStepsConnectedRoot) {
  Load("<rect id='r' x='0' width='10' height='10'><animate attributeName='x' from='0' to='100' dur='10s' "
       "fill='freeze'/></rect>");
  RefPtr<TVektAnimationTimer> timer = TVektAnimationTimer::Create(nullptr);
  timer->SetFrameRate(1000);
  // The document's clock started with the root's clock at 0.
  timer->TargetAdd(Root.get());
  timer->SetIsStarted(true);
  Root->Clock = 5000;
  // The value runs from 0 to 100 in 10 s, so 5000 ms give 50. A missing attribute reads as NaN,
  // which fails the comparison and keeps the wait going.
  ASSERT_TRUE(PumpUntil([&] { return std::abs(Number("r", "x") - 50) < 1e-9; }));
  timer->SetIsPaused(true);
  // The step adds 2000 ms to the 5000 already reached: 7 of 10 s, hence 70.
  timer->AdvanceFrame(2000);
  EXPECT_NEAR(Number("r", "x"), 70, 1e-9);
  timer->TargetRemove(Root.get());
}

}  // namespace
}  // namespace vekt::test
