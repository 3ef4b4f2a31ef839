/*
 * Drives SMIL timed elements through a timeline that adds them under a container and samples them
 * at chosen millisecond times, then checks the state, interval and progress they report. A table
 * of intervals feeds one parameterised test: a row configures its element before the first sample,
 * and its samples then run in order on the same timeline. The later tests build their own
 * timelines for syncbase and event conditions, repeat notifications and parent changes. Samples on
 * a timeline go forward in time, since an interval opened at one sample is cut, ended or frozen at
 * a later one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "smil_test_support.h"

namespace vekt::test {
namespace {

TEST(SMILTimeInstanceList, InsertKeepsOrderAndOneInstancePerKindAndTime) {
  TSMILTimeInstanceList list;
  // Four inserts leave three instances. The second (200, tikAttribute) is dropped as a duplicate,
  // while (200, tikEvent) stays because its kind differs.
  list.InsertSortedAndUnique(Ms(200), tikAttribute);
  list.InsertSortedAndUnique(Ms(100), tikAttribute);
  list.InsertSortedAndUnique(Ms(200), tikEvent);
  list.InsertSortedAndUnique(Ms(200), tikAttribute);
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_EQ(list[0].FTime, Ms(100));
  EXPECT_EQ(list[1].FKind, tikAttribute);
  EXPECT_EQ(list[2].FKind, tikEvent);
  // The search is strict: from 100 it skips the instance at 100 and gives 200, and from the last
  // instance it gives an unresolved time instead of 200 again.
  EXPECT_EQ(list.NextAfter(Ms(100)), Ms(200));
  EXPECT_TRUE(list.NextAfter(Ms(200)).IsUnResolved());

  // Removal goes by kind, so the attribute instances at 100 and 200 both leave in one call.
  list.Remove(tikAttribute);
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list[0].FKind, tikEvent);
}

// One element under a started container, sampled at increasing times.
struct TSample {
  // Milliseconds; must not be negative, as the test casts it to unsigned.
  int32_t Time;
  TSMILElementState State;
  // When the element does not contribute, Progress and Iteration are not compared and the rows
  // just hold 0 there. With a freeze fill this can be true in esPostActive too.
  bool Contributing;
  double Progress;
  // Counted from zero: 2500 ms into repeats of 1000 ms is iteration 2 at progress 0.5.
  int32_t Iteration;
};

struct TIntervalCase {
  const char* Name;
  int32_t Dur;  // -1: indefinite
  // Offsets in milliseconds. An empty list begins the element at 0, which is why RepeatCountThree
  // expects progress 0.5 at 500.
  std::vector<int32_t> Begins;
  std::vector<int32_t> Ends;
  // Runs after the element has joined the timeline and before the first sample, so it can replace
  // what Add was given, as the unresolved duration row does.
  std::function<void(TSMILTimedElement&)> Setup;
  std::vector<TSample> Samples;
};

std::vector<TSMILTiming> Offsets(const std::vector<int32_t>& aTimes) {
  std::vector<TSMILTiming> result;
  for (int32_t t : aTimes) result.push_back(Offset(t));
  return result;
}

TSMILRepeatCount Count(double aCount) {
  TSMILRepeatCount c;
  c.Init(aCount);
  return c;
}

// Rows without setup still need a callable: the test calls Setup unconditionally, and an empty
// std::function would throw.
const auto kNone = [](TSMILTimedElement&) {};

class SMILIntervals : public ::testing::TestWithParam<TIntervalCase> {};

TEST_P(SMILIntervals, StateAndProgressAtSampleTimes) {
  const TIntervalCase& c = GetParam();
  TTimeline timeline;
  auto e = timeline.Add("a", c.Dur, Offsets(c.Begins), Offsets(c.Ends));
  c.Setup(*e);
  for (const TSample& s : c.Samples) {
    SCOPED_TRACE(s.Time);
    // The timeline has to reach the sample time before the state is read.
    timeline.At(static_cast<uint32_t>(s.Time));
    EXPECT_EQ(e->GetState(), s.State);
    const bool contributing = e->IsContributing(Ms(s.Time));
    EXPECT_EQ(contributing, s.Contributing);
    if (!contributing) continue;
    // Brings the progress state to this sample's time before the two checks read it.
    e->UpdateProgressState(Ms(s.Time));
    EXPECT_NEAR(e->GetProgressState().Progress, s.Progress, 1e-9);
    EXPECT_EQ(e->GetProgressState().RepeatCount, s.Iteration);
  }
}

const TIntervalCase kIntervalCases[] = {
    {"NoBeginIndefiniteDurStaysActive", -1, {}, {}, kNone,
     {{10, esActive, true, 0, 0}, {3600000, esActive, true, 0, 0}}},
    {"RepeatCountThree", 1000, {}, {}, [](TSMILTimedElement& e) { e.SetRepeatCount(Count(3)); },
     {{500, esActive, true, 0.5, 0}, {2500, esActive, true, 0.5, 2}, {3000, esPostActive, false, 0, 0}}},
    {"RepeatCountZeroIsOnce", 1000, {}, {}, [](TSMILTimedElement& e) { e.SetRepeatCount(Count(0)); },
     {{900, esActive, true, 0.9, 0}, {1500, esPostActive, false, 0, 0}}},
    {"NegativeRepeatCountIsOnce", 1000, {}, {},
     [](TSMILTimedElement& e) { e.SetRepeatCount(Count(-2)); },
     {{1500, esPostActive, false, 0, 0}}},
    {"RepeatCountWithoutDurNeverEnds", -1, {}, {},
     [](TSMILTimedElement& e) { e.SetRepeatCount(Count(2)); },
     {{100000, esActive, true, 0, 0}}},
    {"RepeatCountWithoutDurEndsAtMax", -1, {}, {},
     [](TSMILTimedElement& e) {
       // Two repeats of an indefinite duration give no end, as the row before shows at 100000 ms.
       // Here the max supplies it.
       e.SetRepeatCount(Count(2));
       e.SetMax(Ms(5000));
     },
     {{4900, esActive, true, 0, 0}, {5000, esPostActive, false, 0, 0}}},
    {"UnresolvedDurEndsAtEndInstance", 0, {}, {5000},
     [](TSMILTimedElement& e) { e.SetDur(Unres()); },
     {{4999, esActive, true, 0, 0}, {5000, esPostActive, false, 0, 0}}},
    {"EndInstanceCutsRepeats", 1000, {}, {1500},
     [](TSMILTimedElement& e) { e.SetRepeatCount(Count(5)); },
     {{1200, esActive, true, 0.2, 1}, {1500, esPostActive, false, 0, 0}}},
    {"EndBeforeBeginNeverResolves", 1000, {2000}, {1000}, kNone,
     {{500, esWaiting, false, 0, 0}, {5000, esWaiting, false, 0, 0}}},
    {"MinGreaterThanMaxIgnored", 1000, {}, {},
     [](TSMILTimedElement& e) {
       // A min above the max is not applied: with 5000 in force the element would still be active
       // at 1000.
       e.SetMin(Ms(5000));
       e.SetMax(Ms(2000));
     },
     {{1000, esPostActive, false, 0, 0}}},
    {"MinExtendsActiveDuration", 1000, {}, {},
     [](TSMILTimedElement& e) {
       // The only iteration is over at 1000, but the min keeps the element active until 3000.
       // Meanwhile progress stays at 1.0 of iteration 0 and no new iteration starts.
       e.SetMin(Ms(3000));
       e.SetFill(flFreeze);
     },
     {{2000, esActive, true, 1.0, 0}, {3000, esPostActive, true, 1.0, 0}}},
    {"MaxCutsMidIterationFreeze", 1000, {}, {},
     [](TSMILTimedElement& e) {
       // The max cuts iteration 2 at 2500. The frozen progress is that of the last millisecond
       // inside the interval, (2499 - 2000) / 1000 = 0.499.
       e.SetRepeatCount(Count(TSMILRepeatCount::kIndefinite));
       e.SetMax(Ms(2500));
       e.SetFill(flFreeze);
     },
     {{2400, esActive, true, 0.4, 2}, {3000, esPostActive, true, 0.499, 2}}},
    {"FreezeAtIterationEndShowsItsEnd", 1000, {}, {},
     [](TSMILTimedElement& e) {
       // The end at 2000 falls on an iteration boundary, so the freeze shows the full end of
       // iteration 1: not 0.999, and not the start of an iteration 2.
       e.SetRepeatCount(Count(2));
       e.SetFill(flFreeze);
     },
     {{2000, esPostActive, true, 1.0, 1}, {9000, esPostActive, true, 1.0, 1}}},
    {"RepeatDurLimits", 1000, {}, {},
     [](TSMILTimedElement& e) { e.SetRepeatDur(Ms(2500)); },
     {{2400, esActive, true, 0.4, 2}, {2500, esPostActive, false, 0, 0}}},
    {"BeginList", 500, {0, 2000}, {}, kNone,
     {{250, esActive, true, 0.5, 0}, {1000, esPostActive, false, 0, 0},
      {2250, esActive, true, 0.5, 0}, {2600, esPostActive, false, 0, 0}}},
    {"BeginListInOneLongStep", 500, {0, 2000}, {}, kNone, {{2250, esActive, true, 0.5, 0}}},
    {"RestartAlwaysCutsAtNextBegin", 1000, {0, 500}, {}, kNone, {{600, esActive, true, 0.1, 0}}},
    {"RestartWhenNotActiveIgnoresBeginInside", 1000, {0, 500}, {},
     [](TSMILTimedElement& e) { e.SetRestart(rsWhenNotActive); },
     {{600, esActive, true, 0.6, 0}, {1200, esPostActive, false, 0, 0}}},
    {"RestartWhenNotActiveBeginsAgainAfterEnd", 500, {0, 2000}, {},
     [](TSMILTimedElement& e) { e.SetRestart(rsWhenNotActive); },
     {{250, esActive, true, 0.5, 0}, {2100, esActive, true, 0.2, 0}}},
    {"RestartNeverStaysEnded", 500, {0, 2000}, {},
     [](TSMILTimedElement& e) { e.SetRestart(rsNever); },
     {{250, esActive, true, 0.5, 0}, {2250, esPostActive, false, 0, 0}}},
    {"OffsetBegin", 1000, {1500}, {}, kNone,
     {{1000, esWaiting, false, 0, 0}, {2000, esActive, true, 0.5, 0}}},
};

// Row names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, SMILIntervals, ::testing::ValuesIn(kIntervalCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SMILTimedElement, RestartAlwaysIntervalIsCutAndNewOneBegins) {
  TTimeline timeline;
  auto e = timeline.Add("a", 1000, Offsets({0, 500}));
  timeline.At(600);
  // The begin at 500 falls inside 0..1000, so that interval is cut and a full duration starts
  // there, ending at 500 + 1000 = 1500.
  EXPECT_EQ(e->GetCurrentInterval().BeginTime, Ms(500));
  EXPECT_EQ(e->GetCurrentInterval().EndTime, Ms(1500));
}

TEST(SMILTimedElement, SyncbaseBeginsFollowOtherElement) {
  TTimeline timeline;
  auto a = timeline.Add("a", 1000);
  // The element runs 0..3000, which puts onEnd at 3000 + 500, onBegin at 0 + 200 and onRepeat at 2
  // x 1000.
  a->SetRepeatCount(Count(3));
  auto onEnd = timeline.Add("onEnd", 1000, {Syncbase("a", tsEnd, 500)});
  auto onBegin = timeline.Add("onBegin", 1000, {Syncbase("a", tsBegin, 200)});
  auto onRepeat = timeline.Add("onRepeat", 100, {Syncbase("a", tsRepeat, 0, 2)});
  // No element has this ID, so the condition stays unresolved and the element is still waiting
  // after the last sample.
  auto unrelated = timeline.Add("x", 100, {Syncbase("nobody", tsBegin)});

  timeline.At(300);
  EXPECT_EQ(onBegin->GetState(), esActive);
  EXPECT_EQ(onBegin->GetCurrentInterval().BeginTime, Ms(200));
  // onRepeat lasts 100 ms, so only a sample from 2000 up to 2100 finds it active.
  timeline.At(2050);
  EXPECT_EQ(onRepeat->GetState(), esActive);
  EXPECT_EQ(onRepeat->GetCurrentInterval().BeginTime, Ms(2000));
  timeline.At(3600);
  EXPECT_EQ(onEnd->GetState(), esActive);
  EXPECT_EQ(onEnd->GetCurrentInterval().BeginTime, Ms(3500));
  EXPECT_EQ(unrelated->GetState(), esWaiting);
}

// Carries nothing but a type. Its timestamp is 0, so the instance times expected below can only
// come from the timeline's own time.
class TTestEvent : public TInterfacedObject, public virtual ISVGEvent {
 public:
  explicit TTestEvent(TSVGEventType aType) : FType(aType) {}
  bool GetBubbles() override { return false; }
  bool GetCancelable() override { return false; }
  RefPtr<ISVGElement> GetCurrentTarget() override { return nullptr; }
  TSVGEventPhase GetEventPhase() override { return {}; }
  TSVGEventType GetEventType() override { return FType; }
  RefPtr<ISVGElement> GetTarget() override { return nullptr; }
  uint32_t GetTimeStamp() override { return 0; }
  void SetCurrentTarget(ISVGElement*) override {}
  void SetTarget(ISVGElement*) override {}
  void PreventDefault() override {}
  void StopPropagation() override {}

 private:
  TSVGEventType FType;
};

TEST(SMILTimedElement, EventBeginAndEnd) {
  TTimeline timeline;
  std::vector<TSMILTiming> end = {Event(etMouseUp)};
  // The same helper makes the begin condition below; clearing the flag turns this one into an end
  // condition.
  end[0].IsBegin = false;
  auto e = timeline.Add("a", -1, {Event(etClick, 100)}, end);
  timeline.At(1000);
  EXPECT_EQ(e->GetState(), esWaiting);

  auto click = MakeRef<TTestEvent>(etClick);
  e->DoEvent(click.get(), "");
  // No condition names this event type, so it adds no instance and the count stays at 1.
  e->DoEvent(MakeRef<TTestEvent>(etMouseOver).get(), "");
  ASSERT_EQ(e->GetBeginTimes().Count(), 1u);
  // The time of the last sample, 1000, plus the condition's offset of 100.
  EXPECT_EQ(e->GetBeginTimes()[0].FTime, Ms(1100));
  timeline.At(1200);
  EXPECT_EQ(e->GetState(), esActive);
  // An end condition on an event keeps the interval open until it comes.
  EXPECT_TRUE(e->GetCurrentInterval().EndTime.IsInDefinite());

  // The timeline must stand at 1500 when the event arrives, because the end takes that time. The
  // sample at 1600 then closes the interval at 1500, not at 1600.
  timeline.At(1500);
  e->DoEvent(MakeRef<TTestEvent>(etMouseUp).get(), "");
  timeline.At(1600);
  EXPECT_EQ(e->GetState(), esPostActive);
  EXPECT_EQ(e->GetCurrentInterval().EndTime, Ms(1500));
}

TEST(SMILTimedElement, RepeatNotificationsCarryIterationAndTime) {
  TTimeline timeline;
  auto e = timeline.Add("a", 1000);
  e->SetRepeatCount(Count(3));
  // Samples fall in mid-iteration, yet the notifications carry the exact boundaries 1000 and 2000.
  // The sample at 3500 lies past the end at 3000 and adds no third repeat.
  for (uint32_t t = 500; t <= 3500; t += 1000) timeline.At(t);
  std::vector<std::pair<int32_t, int32_t>> repeats;
  for (const auto& info : timeline.Doc->Notifications)
    if (info.Kind == tikRepeat) repeats.emplace_back(info.RepeatCount, info.BeginTime.Time);
  EXPECT_EQ(repeats, (std::vector<std::pair<int32_t, int32_t>>{{1, 1000}, {2, 2000}}));
}

TEST(SMILTimedElement, WithoutParentOrDocumentNothingHappens) {
  auto e = MakeRef<TSMILTimedElement>(nullptr);
  // Without a container there is no clock to ask, so the time is unresolved and not 0.
  EXPECT_TRUE(e->GetCurrentTime().IsUnResolved());
  e->InstanceListInit({}, true);
  EXPECT_TRUE(e->GetBeginTimes().IsEmpty());  // filled by the parent's notification
  e->LogMsg("ignored");
  TSMILNotifyDependentsInfo info;
  info.Init(tikSyncBase, 0, Ms(0), Ms(10));
  e->Notify(e.get(), info);  // sender is not the parent: no instance
  EXPECT_TRUE(e->GetBeginTimes().IsEmpty());
}

TEST(SMILTimedElement, ParentChangeMovesElementAndLogIndents) {
  TTimeline timeline;
  auto nested = MakeRef<TSMILTimeContainer>(timeline.Doc.get());
  nested->SetParent(timeline.Container.get());
  auto e = timeline.Add("anim", 1000);
  ASSERT_EQ(timeline.Container->GetChildren().size(), 2u);

  // Moving to another parent must also take the element out of the old parent's children, or it
  // would be listed under both.
  e->SetParent(nested.get());
  EXPECT_EQ(timeline.Container->GetChildren().size(), 1u);
  ASSERT_EQ(nested->GetChildren().size(), 1u);
  e->LogMsg("begin");
  // With an empty ID the log line uses a fixed placeholder name; the indent depends on the nesting
  // and stays the same.
  e->SetID("");
  e->LogMsg("x");
  EXPECT_EQ(timeline.Doc->Log, (std::vector<std::string>{"        anim: begin", "        Unknkown: x"}));

  // A container that goes first leaves no dangling parent link behind.
  e->SetParent(nullptr);
  e->SetParent(nested.get());
  // The container leaves its own parent and the local reference is cleared while the element lives
  // on, so its parent link has to read null afterwards.
  nested->SetParent(nullptr);
  nested = nullptr;
  EXPECT_EQ(e->GetParent(), nullptr);
}

}  // namespace
}  // namespace vekt::test
