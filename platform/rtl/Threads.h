#pragma once
// Threads, the main-thread call queue, and the two synchronisation objects
// the library uses (a re-entrant critical section and an event).
//
// Worker threads hand work to the main thread with TThread::Synchronize
// (waits until it ran) or TThread::Queue (returns at once). The calls run
// when the main thread's loop calls CheckSynchronize; a Synchronize issued on
// the main thread itself runs immediately. The main thread is the thread
// that started the program (the one that ran static initialisation).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/rtl/Exception.h"

namespace vekt::platform::rtl {

class EThread : public Exception {
  using Exception::Exception;
};

using TThreadMethod = std::function<void()>;

std::thread::id MainThreadID();
bool IsMainThread();

// Runs the calls waiting for the main thread, in the order they were issued.
// Waits up to timeoutMs for the first one when none is waiting. Answers
// whether any call ran. Does nothing (and answers false) off the main
// thread. An exception raised by a queued call propagates to the caller;
// the calls after it stay waiting.
bool CheckSynchronize(int timeoutMs = 0);

// Called (on the posting thread) whenever a call is queued for the main
// thread, so a main loop that waits on something else (a window system's
// connection) wakes up. One hook for the process; null removes it.
void SetWakeMainThread(std::function<void()> aHook);

class TThread {
 public:
  // A thread is created suspended when asked, else started at once.
  explicit TThread(bool createSuspended = true);
  // Destroying a running thread that does not free itself terminates it
  // and waits for it. A thread that frees itself is deleted by its own
  // thread after OnTerminate ran; delete it yourself only while it was
  // never started.
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Starts a suspended thread; raises EThread when it already started.
  void Start();
  // Asks Execute to end (it polls Terminated()).
  void Terminate() { FTerminated.store(true, std::memory_order_release); }
  bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
  // True once Execute and OnTerminate are done.
  bool Finished() const { return FFinished.load(std::memory_order_acquire); }
  bool Started() const { return FStarted; }

  // Waits until the thread ended and answers ReturnValue. On the main thread
  // it keeps running CheckSynchronize meanwhile, so a worker that
  // synchronizes cannot deadlock against the waiter. Raises EThread for a
  // thread that frees itself (it may be gone while waiting), for a thread
  // that was never started, and when a thread waits for itself.
  int WaitFor();

  bool FreeOnTerminate() const { return FFreeOnTerminate; }
  // Set before Start.
  void SetFreeOnTerminate(bool value) { FFreeOnTerminate = value; }
  int ReturnValue() const { return FReturnValue; }
  // What escaped Execute, or null.
  std::exception_ptr FatalException() const { return FFatalException; }

  // Called on the main thread after Execute returned (or raised).
  std::function<void(TThread& sender)> OnTerminate;

  // Runs method on the main thread and waits for it; an exception it raises
  // is raised again here. thread may be null.
  static void Synchronize(TThread* thread, TThreadMethod method);
  void Synchronize(TThreadMethod method) { Synchronize(this, std::move(method)); }
  // Hands method to the main thread without waiting; on the main thread
  // itself it runs at once, as Synchronize.
  static void Queue(TThread* thread, TThreadMethod method);
  void Queue(TThreadMethod method) { Queue(this, std::move(method)); }
  // Drops the calls queued for thread that have not run yet.
  static void RemoveQueuedEvents(TThread* thread);

 protected:
  virtual void Execute() = 0;
  void SetReturnValue(int value) { FReturnValue = value; }

 private:
  static void Run(TThread* self);
  void DoTerminate();

  std::thread FThread;
  std::thread::id FThreadID;
  std::mutex FStartMutex;
  std::mutex FJoinMutex;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  bool FStarted = false;
  bool FFreeOnTerminate = false;
  int FReturnValue = 0;
  std::exception_ptr FFatalException;
};

// A re-entrant lock: the owning thread may enter it again.
class TCriticalSection {
 public:
  void Acquire() { FMutex.lock(); }
  void Release() { FMutex.unlock(); }
  void Enter() { Acquire(); }
  void Leave() { Release(); }
  bool TryEnter() { return FMutex.try_lock(); }
  // For std::lock_guard and friends.
  void lock() { Acquire(); }
  void unlock() { Release(); }

 private:
  std::recursive_mutex FMutex;
};

enum class TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

inline constexpr uint32_t INFINITE = 0xFFFFFFFF;

// A signal threads wait for. A manual-reset event stays set until
// ResetEvent; an auto-reset event releases one waiter and clears itself.
class TEvent {
 public:
  explicit TEvent(bool manualReset = true, bool initialState = false)
      : FManualReset(manualReset), FSignaled(initialState) {}

  void SetEvent();
  void ResetEvent();
  TWaitResult WaitFor(uint32_t timeoutMs = INFINITE);

 private:
  std::mutex FMutex;
  std::condition_variable FCondition;
  const bool FManualReset;
  bool FSignaled;
};

}  // namespace vekt::platform::rtl
