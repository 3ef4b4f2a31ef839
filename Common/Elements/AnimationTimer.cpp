/*
 * Runs animation frames for a list of targets from a background thread that sleeps, runs one frame
 * and sleeps again, while a second thread raises the sample event. Threads exist for the time the
 * timer is started and not paused; a change of state or of the target list stops the timer thread
 * first and creates a new one if the timer still runs. Each frame's measured work feeds the length
 * of the next sleep. Because frames and handlers may call back into the timer on the main thread,
 * the thread being served is remembered and, if stopped from there, retired rather than waited
 * for.
 */
#include "Common/Elements/AnimationTimer.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/rtl/FormFile.h"
#include "platform/rtl/Threads.h"
#include "platform/rtl/Time.h"

namespace vekt {

namespace {

using platform::rtl::TThread;

// Marks the thread whose call runs on the main thread for the time of the
// call.
class TThreadInCallScope {
 public:
  // Leaves the slot alone for a null thread or off the main thread. The previous value is kept for
  // the destructor to put back, so that calls can nest.
  TThreadInCallScope(TThread*& aSlot, TThread* aThread)
      : FSlot(aSlot), FOuter(aSlot) {
    if (aThread && platform::rtl::IsMainThread()) FSlot = aThread;
  }
  ~TThreadInCallScope() { FSlot = FOuter; }
  TThreadInCallScope(const TThreadInCallScope&) = delete;
  TThreadInCallScope& operator=(const TThreadInCallScope&) = delete;

 private:
  TThread*& FSlot;
  TThread* FOuter;
};

}  // namespace

// ---------------------------------------------------------------------------
// Threads

TSVGAnimationTimerThread::TSVGAnimationTimerThread(TVektCustomAnimationTimer& aTimer)
    : TThread(true), FTimer(aTimer) {}

TSVGAnimationTimerThread::~TSVGAnimationTimerThread() {
  if (Started() && !Finished()) Stop();
}

void TSVGAnimationTimerThread::Stop() {
  // The flag goes up before the event: the loop tests Terminated() right after its wait, and a
  // thread woken too early would run another frame and sleep again.
  Terminate();
  FSleepEvent.SetEvent();
}

void TSVGAnimationTimerThread::Execute() {
  while (!Terminated()) {
    // The sleep comes first, so a new thread's first frame runs one interval after its start.
    FSleepEvent.WaitFor(FTimer.CalcInterval());
    if (Terminated()) return;
    if (FTimer.FSynchronize)
      Synchronize([this] { FTimer.DoTimer(this); });
    else
      FTimer.DoTimer(this);
    // A timer without targets lets its thread end.
    if (FCount == 0) return;
  }
}

TSVGSampleThread::TSVGSampleThread(TVektCustomAnimationTimer& aTimer) : TThread(true), FTimer(aTimer) {}

TSVGSampleThread::~TSVGSampleThread() {
  if (Started() && !Finished()) Stop();
}

void TSVGSampleThread::Stop() {
  Terminate();
  FSleepEvent.SetEvent();
}

void TSVGSampleThread::Execute() {
  while (!Terminated()) {
    // The interval is read anew each round, so a changed value applies from the next wait on.
    FSleepEvent.WaitFor(FTimer.FSampleInterval.load());
    if (Terminated()) return;
    Synchronize([this] {
      TThreadInCallScope scope(FTimer.FThreadInCall, this);
      if (!FTimer.FDestroying && FTimer.OnSample) FTimer.OnSample(&FTimer);
    });
  }
}

// ---------------------------------------------------------------------------
// Timer

TVektCustomAnimationTimer::TVektCustomAnimationTimer() : TickCount(platform::rtl::GetTickCount) {}

TVektCustomAnimationTimer::~TVektCustomAnimationTimer() {
  // The flags drop before the threads stop, so that ThreadTerminated neither notifies targets nor
  // raises OnStateChange for a timer being destroyed.
  FDestroying = true;
  FIsStarted = false;
  FIsPaused = false;
  SampleThreadStop();
  ThreadStop();
  // The list is emptied before the disconnect calls: a target that answers with TargetRemove finds
  // nothing to remove.
  const std::vector<RefPtr<ISVGAnimationTimerTarget>> targets = std::move(FTargetList);
  for (const RefPtr<ISVGAnimationTimerTarget>& target : targets)
    target->DoAnimationTimerDisconnect(static_cast<IInterface*>(this));
}

void TVektCustomAnimationTimer::StateChanged() {
  if (OnStateChange) OnStateChange(this);
}

// Null and already listed targets are ignored. The thread is stopped before the list changes,
// since a frame may be walking it on that thread; restarting also resets the measurements.
void TVektCustomAnimationTimer::TargetAdd(ISVGAnimationTimerTarget* aTarget) {
  if (!aTarget || std::find(FTargetList.begin(), FTargetList.end(), aTarget) != FTargetList.end()) return;
  ThreadStop();
  RefPtr<ISVGAnimationTimerTarget> target(aTarget);
  if (Running()) target->DoAnimationTimerStart();
  FTargetList.push_back(target);
  target->DoAnimationTimerConnect(static_cast<IInterface*>(this));
  if (Running()) ThreadCreate();
}

void TVektCustomAnimationTimer::TargetRemove(ISVGAnimationTimerTarget* aTarget) {
  auto it = std::find(FTargetList.begin(), FTargetList.end(), aTarget);
  if (it == FTargetList.end()) return;
  ThreadStop();
  // This reference keeps the target alive for the disconnect call after its list entry is gone.
  RefPtr<ISVGAnimationTimerTarget> target = *it;
  if (FIsStarted) target->DoAnimationTimerStop();
  FTargetList.erase(std::find(FTargetList.begin(), FTargetList.end(), aTarget));
  target->DoAnimationTimerDisconnect(static_cast<IInterface*>(this));
  if (Running()) ThreadCreate();
}

void TVektCustomAnimationTimer::AdvanceFrame(uint32_t aDeltaTime) {
  if (!FIsPaused) return;
  // A copy, so that a target may add or remove targets while it is being stepped.
  const std::vector<RefPtr<ISVGAnimationTimerTarget>> targets = FTargetList;
  for (const RefPtr<ISVGAnimationTimerTarget>& target : targets) target->DoAnimationAdvanceFrame(aDeltaTime);
}

// The thread is not restarted: CalcInterval reads the rate each frame and drifts towards it. Going
// from 40 to 20 with no measurable work, the sleep climbs from 25 to 50 ms over 25 frames.
void TVektCustomAnimationTimer::SetFrameRate(uint32_t aValue) { FFrameRate = std::max<uint32_t>(aValue, 1); }

// aFlag is the member itself, stored first so that Running() already answers for the new state.
// The old thread is stopped before targets are told, and OnStateChange comes last, when the new
// thread, if one is due, exists.
void TVektCustomAnimationTimer::ChangeState(bool& aFlag, bool aValue, TTargetCall aOn, TTargetCall aOff) {
  if (aValue == aFlag) return;
  aFlag = aValue;
  ThreadStop();
  const std::vector<RefPtr<ISVGAnimationTimerTarget>> targets = FTargetList;
  for (const RefPtr<ISVGAnimationTimerTarget>& target : targets) (target.get()->*(aValue ? aOn : aOff))();
  if (Running()) ThreadCreate();
  StateChanged();
}

void TVektCustomAnimationTimer::SetIsStarted(bool aValue) {
  ChangeState(FIsStarted, aValue, &ISVGAnimationTimerTarget::DoAnimationTimerStart,
              &ISVGAnimationTimerTarget::DoAnimationTimerStop);
}

void TVektCustomAnimationTimer::SetIsPaused(bool aValue) {
  ChangeState(FIsPaused, aValue, &ISVGAnimationTimerTarget::DoAnimationTimerPause,
              &ISVGAnimationTimerTarget::DoAnimationTimerUnpause);
}

void TVektCustomAnimationTimer::SetSynchronize(bool aValue) {
  if (aValue == FSynchronize) return;
  FSynchronize = aValue;
  if (Running()) ThreadCreate();
}

void TVektCustomAnimationTimer::SetSampleInterval(uint32_t aValue) {
  if (aValue == FSampleInterval) return;
  FSampleInterval = aValue;
  if (!Running()) return;
  // A running sample thread picks up a new period by itself; just the changes to and from 0 need a
  // thread stopped or started.
  if (aValue == 0)
    SampleThreadStop();
  else if (!FSampleThread)
    SampleThreadStart();
}

uint32_t TVektCustomAnimationTimer::GetDelay() const {
  std::lock_guard<std::mutex> lock(FMeasureLock);
  return FDelay;
}

// For 100 frames of 5 ms work and 20 ms sleep the total is 2500 ms, which gives 40. Before the
// first measured frame the result is 0.
double TVektCustomAnimationTimer::GetFPS() const {
  std::lock_guard<std::mutex> lock(FMeasureLock);
  // A frame that took no measurable work still counts its sleep.
  const int64_t total = FTimeTotal + FDelayTotal;
  if (total <= 0) return 0;
  return static_cast<double>(FTimeSampleCount) * 1000.0 / static_cast<double>(total);
}

uint32_t TVektCustomAnimationTimer::GetAvarageDuration() const {
  std::lock_guard<std::mutex> lock(FMeasureLock);
  if (FTimeSampleCount == 0) return 0;
  return static_cast<uint32_t>(FTimeTotal / FTimeSampleCount);
}

// Starts measuring afresh, so that time spent stopped or paused does not count as work. The first
// sleep is the whole frame time, 25 ms at rate 40; above 1000 the division gives 0, which
// CalcInterval raises to 1 after the first frame.
void TVektCustomAnimationTimer::ThreadCreate() {
  ThreadStop();
  {
    std::lock_guard<std::mutex> lock(FMeasureLock);
    FTimeSamples.fill(0);
    FDelaySamples.fill(0);
    FTimeTotal = FDelayTotal = 0;
    FTimeIndex = 0;
    FTimeSampleCount = 0;
    FDelay = 1000 / FFrameRate;
    FLastTickCount = TickCount();
  }
  FTimerThread = std::make_unique<TSVGAnimationTimerThread>(*this);
  // Set before Start(), as a thread may end soon after it begins.
  FTimerThread->OnTerminate = [this](TThread& aThread) {
    ThreadTerminated(static_cast<TSVGAnimationTimerThread&>(aThread));
  };
  FTimerThread->Start();
  SampleThreadStart();
}

void TVektCustomAnimationTimer::ThreadStop() {
  // The thread leaves the member and is marked before it is stopped, so its end handler treats the
  // end as intended and does not take it for the current thread.
  if (std::unique_ptr<TSVGAnimationTimerThread> thread = std::move(FTimerThread); thread && !thread->Finished()) {
    thread->FStoppedByTimer = true;
    thread->Stop();
    ThreadEnd(std::move(thread));
  }
  SampleThreadStop();
  RetiredThreadsFree();
}

void TVektCustomAnimationTimer::SampleThreadStart() {
  SampleThreadStop();
  if (FSampleInterval == 0) return;
  FSampleThread = std::make_unique<TSVGSampleThread>(*this);
  FSampleThread->Start();
}

void TVektCustomAnimationTimer::SampleThreadStop() {
  if (!FSampleThread) return;
  std::unique_ptr<TSVGSampleThread> thread = std::move(FSampleThread);
  thread->Stop();
  ThreadEnd(std::move(thread));
}

void TVektCustomAnimationTimer::ThreadEnd(std::unique_ptr<platform::rtl::TThread> aThread) {
  // For example, a target that pauses the timer from a synchronized frame arrives here with the
  // thread that waits for that very frame; waiting would deadlock. DoTimer then sees Terminated()
  // and returns, and a later ThreadStop frees the thread.
  if (aThread.get() == FThreadInCall)
    FRetiredThreads.push_back(std::move(aThread));
  else if (!aThread->Finished())
    aThread->WaitFor();
}

void TVektCustomAnimationTimer::RetiredThreadsFree() {
  std::vector<std::unique_ptr<platform::rtl::TThread>> waiting;
  for (std::unique_ptr<platform::rtl::TThread>& thread : std::exchange(FRetiredThreads, {})) {
    if (thread.get() == FThreadInCall)
      waiting.push_back(std::move(thread));
    else if (!thread->Finished())
      thread->WaitFor();
  }
  // Appended rather than assigned, so that threads retired during the waits above are kept.
  for (std::unique_ptr<platform::rtl::TThread>& thread : waiting) FRetiredThreads.push_back(std::move(thread));
}

void TVektCustomAnimationTimer::ThreadTerminated(TSVGAnimationTimerThread& aThread) {
  TThreadInCallScope scope(FThreadInCall, &aThread);
  // The thread ended by itself, for lack of targets or through an exception: the timer falls back
  // to stopped and tells its targets, as SetIsStarted(false) would.
  if (!aThread.FStoppedByTimer && Running() && !FDestroying) {
    FIsStarted = false;
    const std::vector<RefPtr<ISVGAnimationTimerTarget>> targets = FTargetList;
    for (const RefPtr<ISVGAnimationTimerTarget>& target : targets) target->DoAnimationTimerStop();
    StateChanged();
  }
  // A thread the timer replaced leaves the sample thread of its successor.
  if (&aThread == FTimerThread.get()) SampleThreadStop();
  // Reported last, when the targets have already been told of the stop. The thread's own reference
  // keeps the failed target alive until here, even if it has left the list.
  if (aThread.FatalException() && aThread.FTargetInError) {
    RefPtr<TSVGAnimationException> error = MakeRef<TSVGAnimationException>(aThread.FatalException());
    aThread.FTargetInError->DoAnimationException(error.get());
  }
}

void TVektCustomAnimationTimer::DoTimer(TSVGAnimationTimerThread* aThread) {
  TThreadInCallScope scope(FThreadInCall, aThread);
  // Cleared up front: a frame that is cut short or throws leaves 0, and Execute ends on 0. A null
  // aThread runs a frame without this bookkeeping.
  if (aThread) aThread->FCount = 0;
  // By index and holding the target: a target may change the list from its
  // frame, which stops this thread and ends the frame.
  for (size_t i = 0; i < FTargetList.size(); ++i) {
    RefPtr<ISVGAnimationTimerTarget> target = FTargetList[i];
    try {
      target->DoAnimationTimerSync();
    } catch (...) {
      if (aThread) aThread->FTargetInError = target;
      throw;
    }
    // Once the thread is stopped, the remaining targets are skipped and the partial frame is not
    // measured.
    if (aThread && aThread->Terminated()) return;
  }
  CalcFPS();
  if (aThread) aThread->FCount = FTargetList.size();
}

void TVektCustomAnimationTimer::CalcFPS() {
  std::lock_guard<std::mutex> lock(FMeasureLock);
  // Work is the time since the last measurement less the intended sleep: 32 ms elapsed with a
  // delay of 20 count as 12, and 18 ms count as 0. A counter going from 0xFFFFFFF6 to 20 yields
  // 30.
  const uint32_t now = TickCount();
  // The tick counter wraps; the unsigned difference does not.
  const int64_t work = std::max<int64_t>(0, static_cast<int64_t>(static_cast<uint32_t>(now - FLastTickCount)) -
                                                static_cast<int64_t>(FDelay));
  FLastTickCount = now;
  const int32_t clamped = static_cast<int32_t>(std::min<int64_t>(work, std::numeric_limits<int32_t>::max()));
  // The totals are kept running by swapping the oldest sample for the new one; until the ring has
  // filled, the replaced slots hold 0.
  FTimeTotal += clamped - FTimeSamples[FTimeIndex];
  FTimeSamples[FTimeIndex] = clamped;
  const int32_t delay = static_cast<int32_t>(FDelay);
  FDelayTotal += delay - FDelaySamples[FTimeIndex];
  FDelaySamples[FTimeIndex] = delay;
  FTimeIndex = (FTimeIndex + 1) % kSampleCount;
  if (FTimeSampleCount < kSampleCount) ++FTimeSampleCount;
}

// At rate 40 the target is 25 ms: with average work of 10 and a sleep of 20 the frame takes 30, so
// the sleep drops to 19 and goes on down to 15. It does not fall below 1, even when the work alone
// exceeds the target.
uint32_t TVektCustomAnimationTimer::CalcInterval() {
  std::lock_guard<std::mutex> lock(FMeasureLock);
  if (FTimeSampleCount == 0) return FDelay;
  const uint64_t average = static_cast<uint64_t>(FTimeTotal) / FTimeSampleCount;
  const uint64_t target = 1000 / FFrameRate;
  if (FDelay == 0) FDelay = 1;
  const uint64_t frame = average + FDelay;
  if (frame < target)
    ++FDelay;
  else if (frame > target && FDelay >= 2)
    --FDelay;
  return FDelay;
}

// ---------------------------------------------------------------------------
// Form file

void TVektCustomAnimationTimer::WriteToStream(platform::rtl::TStream& aStream, const std::string& aName) {
  platform::rtl::WriteComponentText(aStream, aName, ClassName(), [this](platform::rtl::TFormWriter& aWriter) {
    if (FFrameRate != kDefaultFrameRate) aWriter.WriteInteger("FrameRate", FFrameRate);
    // Written ahead of IsStarted: on reading, a timer both paused and started is paused first, so
    // no thread is started in between.
    if (FIsPaused) aWriter.WriteBoolean("IsPaused", true);
    if (FIsStarted) aWriter.WriteBoolean("IsStarted", true);
    if (FSampleInterval != kDefaultSampleInterval) aWriter.WriteInteger("SampleInterval", FSampleInterval);
  });
}

std::string TVektCustomAnimationTimer::ReadFromStream(platform::rtl::TStream& aStream) {
  using platform::rtl::TFormValue;
  // Rejects what does not fit an unsigned 32-bit value instead of letting the cast wrap it.
  auto count = [](const TFormValue& aValue) {
    const int64_t value = aValue.AsInteger();
    if (value < 0 || value > std::numeric_limits<uint32_t>::max())
      throw platform::rtl::EReadError("Invalid property value");
    return static_cast<uint32_t>(value);
  };
  SetLoading(true);
  std::string name;
  try {
    name = platform::rtl::ReadComponentText(aStream, ClassName(), [&](const std::string& aName, const TFormValue& aValue) {
      // A rate of 0 or below is held at 1, as the setter holds 0.
      if (aName == "FrameRate")
        SetFrameRate(aValue.AsInteger() <= 0 ? 1 : count(aValue));
      else if (aName == "IsPaused")
        SetIsPaused(aValue.AsBoolean());
      else if (aName == "IsStarted")
        SetIsStarted(aValue.AsBoolean());
      else if (aName == "SampleInterval")
        SetSampleInterval(count(aValue));
      else
        throw platform::rtl::EReadError("Property " + aName + " does not exist");
    });
  } catch (...) {
    // Loading is ended on failure too, before the error is passed on; properties read up to then
    // keep their new values.
    SetLoading(false);
    throw;
  }
  Loaded();
  return name;
}

RefPtr<TVektAnimationTimer> TVektAnimationTimer::Create(platform::rtl::TComponent* aOwner) {
  return platform::rtl::CreateComponent<TVektAnimationTimer>(aOwner);
}

}  // namespace vekt
