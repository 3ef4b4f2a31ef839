#pragma once
// The animation timer: a non-visual component that runs the animations of
// the document roots connected to it in real time. While it is started and
// not paused a timer thread wakes at an adaptive interval and lets every
// target step its clock, on the main thread (through the synchronize queue)
// or on the timer thread itself; a sample thread raises OnSample at a fixed
// period. The timer measures how long each frame's work takes and moves its
// sleep interval by 1 ms per frame towards the requested frame rate.

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Common/Core/IntfRoot.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Threads.h"

namespace vekt {

class TVektCustomAnimationTimer;

// What a target whose frame failed receives (DoAnimationException): the
// exception that ended the timer's thread.
class TSVGAnimationException : public TInterfacedObject {
 public:
  explicit TSVGAnimationException(std::exception_ptr aException) : FException(std::move(aException)) {}
  std::exception_ptr GetException() const { return FException; }

 private:
  std::exception_ptr FException;
};

class TSVGAnimationTimerThread : public platform::rtl::TThread {
 public:
  explicit TSVGAnimationTimerThread(TVektCustomAnimationTimer& aTimer);
  ~TSVGAnimationTimerThread() override;
  // Wakes the thread from its sleep and makes it end.
  void Stop();
  // Set when the timer itself ended the thread.
  bool GetStoppedByTimer() const { return FStoppedByTimer; }
  ISVGAnimationTimerTarget* GetTargetInError() const { return FTargetInError.get(); }

 protected:
  void Execute() override;

 private:
  friend class TVektCustomAnimationTimer;
  TVektCustomAnimationTimer& FTimer;
  platform::rtl::TEvent FSleepEvent{false, false};
  RefPtr<ISVGAnimationTimerTarget> FTargetInError;
  size_t FCount = 0;
  bool FStoppedByTimer = false;
};

class TSVGSampleThread : public platform::rtl::TThread {
 public:
  explicit TSVGSampleThread(TVektCustomAnimationTimer& aTimer);
  ~TSVGSampleThread() override;
  void Stop();

 protected:
  void Execute() override;

 private:
  TVektCustomAnimationTimer& FTimer;
  platform::rtl::TEvent FSleepEvent{false, false};
};

class TVektCustomAnimationTimer : public platform::rtl::TComponent {
 public:
  static constexpr uint32_t kDefaultFrameRate = 40;
  // What a new timer starts with and the stored default: a timer written
  // to a form file and read back keeps its interval.
  static constexpr uint32_t kDefaultSampleInterval = 125;
  static constexpr uint32_t kInitialDelay = 20;
  static constexpr size_t kSampleCount = 100;

  TVektCustomAnimationTimer();
  ~TVektCustomAnimationTimer() override;

  void TargetAdd(ISVGAnimationTimerTarget* aTarget);
  void TargetRemove(ISVGAnimationTimerTarget* aTarget);
  const std::vector<RefPtr<ISVGAnimationTimerTarget>>& GetTargets() const { return FTargetList; }

  // Steps every target by aDeltaTime ms; only while paused.
  void AdvanceFrame(uint32_t aDeltaTime);

  uint32_t GetFrameRate() const { return FFrameRate; }
  // A rate of 0 is held at 1: the rate divides the second.
  void SetFrameRate(uint32_t aValue);
  bool GetIsStarted() const { return FIsStarted; }
  void SetIsStarted(bool aValue);
  bool GetIsPaused() const { return FIsPaused; }
  void SetIsPaused(bool aValue);
  bool GetSynchronize() const { return FSynchronize; }
  void SetSynchronize(bool aValue);
  uint32_t GetSampleInterval() const { return FSampleInterval; }
  void SetSampleInterval(uint32_t aValue);

  uint32_t GetDelay() const;
  // Frames per second measured over the last 100 frames: work plus sleep.
  double GetFPS() const;
  // Mean work of a frame in ms over the last 100 frames.
  uint32_t GetAvarageDuration() const;

  platform::rtl::TNotifyEvent OnStateChange;
  platform::rtl::TNotifyEvent OnSample;
  // The millisecond tick counter the measurement reads; the platform's
  // thread tick count unless replaced (tests replace it).
  std::function<uint32_t()> TickCount;

  // One frame: every target steps its clock, then the frame is measured.
  // An exception of a target is passed on after that target is recorded
  // for the thread's end handler.
  void DoTimer(TSVGAnimationTimerThread* aThread);
  // The sleep before the next frame, moved 1 ms towards the frame rate.
  uint32_t CalcInterval();

  // The published properties that differ from their stored defaults, in
  // the text form-file format; reading sets them through their setters.
  void WriteToStream(platform::rtl::TStream& aStream, const std::string& aName);
  std::string ReadFromStream(platform::rtl::TStream& aStream);

 protected:
  std::string ClassName() const override { return "TVektCustomAnimationTimer"; }

 private:
  friend class TSVGAnimationTimerThread;
  friend class TSVGSampleThread;

  using TTargetCall = void (ISVGAnimationTimerTarget::*)();
  // Stores a state flag and, when it changed, tells every target (aOn or
  // aOff), restarts the thread as the new state asks and raises
  // OnStateChange.
  void ChangeState(bool& aFlag, bool aValue, TTargetCall aOn, TTargetCall aOff);
  void ThreadCreate();
  void ThreadStop();
  void SampleThreadStart();
  void SampleThreadStop();
  void ThreadTerminated(TSVGAnimationTimerThread& aThread);
  // Waits for a stopped thread and frees it; a thread stopped from inside
  // its own main-thread call waits for that call to return, so it is kept
  // and freed later.
  void ThreadEnd(std::unique_ptr<platform::rtl::TThread> aThread);
  void RetiredThreadsFree();
  void CalcFPS();
  void StateChanged();
  bool Running() const { return FIsStarted && !FIsPaused; }

  std::unique_ptr<TSVGAnimationTimerThread> FTimerThread;
  // The thread whose call (a frame, the timer thread's end handler or a
  // sample event) runs on the main thread just now: a target or handler
  // that stops, pauses or restarts the timer from there cannot wait for it.
  platform::rtl::TThread* FThreadInCall = nullptr;
  std::vector<std::unique_ptr<platform::rtl::TThread>> FRetiredThreads;
  uint32_t FFrameRate = kDefaultFrameRate;
  bool FIsStarted = false;
  bool FIsPaused = false;
  bool FSynchronize = true;
  bool FDestroying = false;
  std::vector<RefPtr<ISVGAnimationTimerTarget>> FTargetList;
  std::unique_ptr<TSVGSampleThread> FSampleThread;
  std::atomic<uint32_t> FSampleInterval{kDefaultSampleInterval};

  // Frame measurement: written by whichever thread runs the frames, read
  // by the main thread.
  mutable std::mutex FMeasureLock;
  int64_t FTimeTotal = 0;
  std::array<int32_t, kSampleCount> FTimeSamples{};
  int64_t FDelayTotal = 0;
  std::array<int32_t, kSampleCount> FDelaySamples{};
  size_t FTimeIndex = 0;
  uint32_t FTimeSampleCount = 0;
  uint32_t FLastTickCount = 0;
  uint32_t FDelay = kInitialDelay;
};

class TVektAnimationTimer : public TVektCustomAnimationTimer {
 public:
  static RefPtr<TVektAnimationTimer> Create(platform::rtl::TComponent* aOwner);

 protected:
  std::string ClassName() const override { return "TVektAnimationTimer"; }
};

}  // namespace vekt
