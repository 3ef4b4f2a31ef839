#include "platform/rtl/Threads.h"

#include <chrono>
#include <deque>
#include <memory>

namespace vekt::platform::rtl {

namespace {

// Static initialisation runs on the thread that starts the program.
const std::thread::id gMainThreadID = std::this_thread::get_id();

// A Synchronize caller waits on this until the main thread ran its method.
struct TSyncWait {
  std::mutex Mutex;
  std::condition_variable Done;
  bool Finished = false;
  std::exception_ptr Error;
};

struct TSyncEntry {
  TThread* Thread;
  TThreadMethod Method;
  std::shared_ptr<TSyncWait> Wait;  // null for Queue
};

// The calls waiting for the main thread. It is never destroyed, so threads
// still running at program exit never touch a dead queue.
struct TSyncQueue {
  std::mutex Mutex;
  std::condition_variable Posted;
  std::deque<TSyncEntry> Entries;
};

TSyncQueue& SyncQueue() {
  static TSyncQueue* queue = new TSyncQueue;
  return *queue;
}

// The main loop's wake-up hook, kept beside the queue it watches.
struct TWakeHook {
  std::mutex Mutex;
  std::function<void()> Hook;
};

TWakeHook& WakeHook() {
  static TWakeHook* hook = new TWakeHook;
  return *hook;
}

void Post(TSyncEntry entry) {
  TSyncQueue& queue = SyncQueue();
  {
    std::lock_guard<std::mutex> lock(queue.Mutex);
    queue.Entries.push_back(std::move(entry));
  }
  queue.Posted.notify_all();
  TWakeHook& wake = WakeHook();
  std::lock_guard<std::mutex> lock(wake.Mutex);
  if (wake.Hook) wake.Hook();
}

void Finish(TSyncWait& wait, std::exception_ptr error) {
  std::lock_guard<std::mutex> lock(wait.Mutex);
  wait.Error = std::move(error);
  wait.Finished = true;
  wait.Done.notify_all();
}

}  // namespace

std::thread::id MainThreadID() { return gMainThreadID; }

void SetWakeMainThread(std::function<void()> aHook) {
  TWakeHook& wake = WakeHook();
  std::lock_guard<std::mutex> lock(wake.Mutex);
  wake.Hook = std::move(aHook);
}

bool IsMainThread() { return std::this_thread::get_id() == gMainThreadID; }

bool CheckSynchronize(int timeoutMs) {
  if (!IsMainThread()) return false;
  TSyncQueue& queue = SyncQueue();
  size_t count;
  {
    std::unique_lock<std::mutex> lock(queue.Mutex);
    if (queue.Entries.empty() && timeoutMs > 0)
      queue.Posted.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return !queue.Entries.empty(); });
    // Only the calls present now: a call that posts another must not keep
    // this loop going for ever.
    count = queue.Entries.size();
  }
  for (size_t i = 0; i < count; ++i) {
    TSyncEntry entry;
    {
      std::lock_guard<std::mutex> lock(queue.Mutex);
      if (queue.Entries.empty()) break;
      entry = std::move(queue.Entries.front());
      queue.Entries.pop_front();
    }
    if (!entry.Wait) {
      entry.Method();
      continue;
    }
    std::exception_ptr error;
    try {
      entry.Method();
    } catch (...) {
      error = std::current_exception();
    }
    Finish(*entry.Wait, std::move(error));
  }
  return count > 0;
}

void TThread::Synchronize(TThread* thread, TThreadMethod method) {
  if (IsMainThread()) {
    method();
    return;
  }
  auto wait = std::make_shared<TSyncWait>();
  Post(TSyncEntry{thread, std::move(method), wait});
  std::unique_lock<std::mutex> lock(wait->Mutex);
  wait->Done.wait(lock, [&] { return wait->Finished; });
  if (wait->Error) std::rethrow_exception(wait->Error);
}

void TThread::Queue(TThread* thread, TThreadMethod method) {
  if (IsMainThread()) {
    method();
    return;
  }
  Post(TSyncEntry{thread, std::move(method), nullptr});
}

void TThread::RemoveQueuedEvents(TThread* thread) {
  TSyncQueue& queue = SyncQueue();
  std::lock_guard<std::mutex> lock(queue.Mutex);
  // Synchronize entries stay: their callers are waiting for them.
  std::erase_if(queue.Entries,
                [&](const TSyncEntry& e) { return e.Thread == thread && !e.Wait; });
}

TThread::TThread(bool createSuspended) {
  if (!createSuspended) Start();
}

TThread::~TThread() {
  if (!FStarted) return;
  if (std::this_thread::get_id() == FThreadID) {
    // The thread frees itself from its own stack: nothing to join.
    if (FThread.joinable()) FThread.detach();
    return;
  }
  if (FFreeOnTerminate) return;
  Terminate();
  try {
    WaitFor();
  } catch (...) {
    // A queued main-thread call raised while we waited; the thread itself
    // must still be joined before its object goes.
    if (FThread.joinable()) FThread.join();
  }
}

void TThread::Start() {
  if (FStarted) throw EThread("Cannot call Start on a running or terminated thread");
  // Run waits for this lock, so the thread cannot reach its end (and free
  // itself) before FThread is assigned.
  std::lock_guard<std::mutex> lock(FStartMutex);
  FThread = std::thread(&TThread::Run, this);
  FThreadID = FThread.get_id();
  FStarted = true;
}

void TThread::Run(TThread* self) {
  { std::lock_guard<std::mutex> lock(self->FStartMutex); }
  try {
    self->Execute();
  } catch (...) {
    self->FFatalException = std::current_exception();
  }
  self->DoTerminate();
  const bool freeSelf = self->FFreeOnTerminate;
  self->FFinished.store(true, std::memory_order_release);
  // A thread that does not free itself may be deleted by its owner from
  // here on; one that does is deleted by nobody else.
  if (freeSelf) delete self;
}

void TThread::DoTerminate() {
  if (!OnTerminate) return;
  try {
    Synchronize(this, [this] { OnTerminate(*this); });
  } catch (...) {
    // The handler's failure must not take the process down with an
    // exception escaping a thread.
  }
}

int TThread::WaitFor() {
  if (FFreeOnTerminate) throw EThread("Cannot call WaitFor on a thread that frees itself");
  if (!FStarted) throw EThread("Cannot call WaitFor on a thread that was not started");
  if (std::this_thread::get_id() == FThreadID) throw EThread("A thread cannot wait for itself");
  if (IsMainThread()) {
    while (!Finished()) CheckSynchronize(5);
  }
  std::lock_guard<std::mutex> lock(FJoinMutex);
  if (FThread.joinable()) FThread.join();
  return FReturnValue;
}

void TEvent::SetEvent() {
  // Notified under the lock: a waiter that wakes may destroy the event at
  // once, so the setter must not touch it after the lock is released.
  std::lock_guard<std::mutex> lock(FMutex);
  FSignaled = true;
  if (FManualReset)
    FCondition.notify_all();
  else
    FCondition.notify_one();
}

void TEvent::ResetEvent() {
  std::lock_guard<std::mutex> lock(FMutex);
  FSignaled = false;
}

TWaitResult TEvent::WaitFor(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(FMutex);
  auto signaled = [&] { return FSignaled; };
  if (timeoutMs == INFINITE) {
    FCondition.wait(lock, signaled);
  } else if (!FCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs), signaled)) {
    return TWaitResult::wrTimeout;
  }
  if (!FManualReset) FSignaled = false;
  return TWaitResult::wrSignaled;
}

}  // namespace vekt::platform::rtl
