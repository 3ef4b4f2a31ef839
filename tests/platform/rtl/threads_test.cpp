/*
 * Tests threads, events, locks and the queue that carries calls from workers to the main thread,
 * along with a registry of named resources. A worker hands over a call with Synchronize, which
 * waits for it to finish, or Queue, which does not. Those calls run when the main thread calls
 * CheckSynchronize, or while it waits for or destroys a thread. The tests run on the main thread,
 * so they must pump the queue themselves wherever they wait for a flag that a queued call sets.
 */
#include "platform/rtl/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "platform/rtl/ModuleResources.h"

using namespace vekt::platform::rtl;

namespace {

// Runs main-thread calls until pred holds; false after about five seconds.
template <class Pred>
bool PumpUntil(Pred pred) {
  // The steady clock is unaffected by changes to the system time, so the limit holds even if the
  // clock is set during the run.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    CheckSynchronize(10);
  }
  return true;
}

// Runs a given function as the thread body and passes it the thread, so the body can reach
// SetReturnValue and Terminated, which are made public here.
class TLambdaThread : public TThread {
 public:
  explicit TLambdaThread(std::function<void(TLambdaThread&)> body) : FBody(std::move(body)) {}
  using TThread::SetReturnValue;
  using TThread::Terminated;
  // Signals from the destructor so a test can see a self-deleting thread go without touching the
  // object.
  ~TLambdaThread() override {
    if (Destroyed) Destroyed->SetEvent();
  }
  // Not owned. The event must outlive the thread, because the destructor uses it.
  TEvent* Destroyed = nullptr;

 protected:
  void Execute() override { FBody(*this); }

 private:
  std::function<void(TLambdaThread&)> FBody;
};

}  // namespace

TEST(ThreadSync, SynchronizeRunsOnMainThreadAndRethrowsInCaller) {
  EXPECT_TRUE(IsMainThread());
  std::atomic<bool> ranOnMain{false};
  std::atomic<bool> rethrown{false};
  TLambdaThread thread([&](TLambdaThread& self) {
    self.Synchronize([&] { ranOnMain = IsMainThread(); });
    try {
      // The exception is raised on the main thread, carried back and thrown again here, where its
      // original type can still be caught.
      self.Synchronize([] { throw std::runtime_error("boom"); });
    } catch (const std::runtime_error&) {
      rethrown = true;
    }
  });
  thread.Start();
  ASSERT_TRUE(PumpUntil([&] { return rethrown.load(); }));
  thread.WaitFor();
  EXPECT_TRUE(ranOnMain);
}

TEST(ThreadSync, SynchronizeOnMainThreadRunsImmediately) {
  bool ran = false;
  TThread::Synchronize(nullptr, [&] { ran = true; });
  EXPECT_TRUE(ran);
  // False means nothing was waiting: the call ran on the spot and was not queued.
  EXPECT_FALSE(CheckSynchronize(0));
}

TEST(ThreadSync, QueuedCallsRunInOrderAndCanBeRemoved) {
  std::vector<int> order;
  TEvent queued;
  TLambdaThread thread([&](TLambdaThread& self) {
    // The index is captured by value because the call runs after the loop has moved on. The vector
    // needs no lock, since the queued calls touch it on the main thread only.
    for (int i = 0; i < 3; ++i) self.Queue([&order, i] { order.push_back(i); });
    queued.SetEvent();
  });
  thread.Start();
  ASSERT_EQ(queued.WaitFor(5000), TWaitResult::wrSignaled);
  ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  thread.WaitFor();

  bool ran = false;
  TEvent posted;
  TLambdaThread dropped([&](TLambdaThread& self) {
    self.Queue([&] { ran = true; });
    posted.SetEvent();
  });
  dropped.Start();
  // Waiting on the event does not pump the queue, so the call is known to be posted but has not
  // yet run.
  ASSERT_EQ(posted.WaitFor(5000), TWaitResult::wrSignaled);
  // Removal must come before CheckSynchronize, which would otherwise run the call and set ran.
  TThread::RemoveQueuedEvents(&dropped);
  CheckSynchronize(0);
  EXPECT_FALSE(ran);
  dropped.WaitFor();
}

TEST(Thread, LifecycleTerminateReturnValueAndFatalException) {
  TEvent running;
  std::atomic<bool> terminateOnMain{false};
  TLambdaThread worker([&](TLambdaThread& self) {
    running.SetEvent();
    while (!self.Terminated()) std::this_thread::yield();
    self.SetReturnValue(42);
  });
  worker.OnTerminate = [&](TThread&) { terminateOnMain = IsMainThread(); };
  EXPECT_FALSE(worker.Started());
  // A thread that was not started has nothing to wait for, so this throws instead of blocking
  // forever.
  EXPECT_THROW(worker.WaitFor(), EThread);
  worker.Start();
  EXPECT_THROW(worker.Start(), EThread);
  // Ensures the body is already in its loop, so that Terminate is what ends it.
  ASSERT_EQ(running.WaitFor(5000), TWaitResult::wrSignaled);
  // Terminate only asks: the body has to poll Terminated and return by itself.
  worker.Terminate();
  // Nothing here pumps the queue, yet OnTerminate must run on the main thread, so WaitFor has to
  // run pending calls while it waits.
  EXPECT_EQ(worker.WaitFor(), 42);
  EXPECT_TRUE(worker.Finished());
  EXPECT_TRUE(terminateOnMain);
  EXPECT_FALSE(worker.FatalException());

  TLambdaThread failing([](TLambdaThread&) { throw Exception("failed"); });
  failing.Start();
  // An exception that leaves the body is stored in the thread, and WaitFor does not throw it. The
  // caller has to look at FatalException.
  failing.WaitFor();
  ASSERT_TRUE(failing.FatalException());
  EXPECT_THROW(std::rethrow_exception(failing.FatalException()), Exception);
}

TEST(Thread, FreeOnTerminateDeletesItselfAfterOnTerminate) {
  TEvent destroyed;
  bool terminated = false;
  // Allocated with new and never deleted here, because the thread deletes itself when it ends.
  auto* thread = new TLambdaThread([](TLambdaThread&) {});
  thread->Destroyed = &destroyed;
  thread->SetFreeOnTerminate(true);
  thread->OnTerminate = [&](TThread&) { terminated = true; };
  // Must come before Start: once running, the thread may delete itself at any time, and the
  // pointer must not be used again.
  EXPECT_THROW(thread->WaitFor(), EThread);
  thread->Start();
  ASSERT_TRUE(PumpUntil([&] { return terminated; }));
  // Also keeps the event, a local variable, alive until the destructor has signalled it.
  EXPECT_EQ(destroyed.WaitFor(5000), TWaitResult::wrSignaled);
}

TEST(Thread, DestroyingARunningThreadTerminatesAndWaits) {
  TEvent running;
  // Declared outside the block, because the worker still writes to it while its destructor waits
  // at the closing brace.
  std::atomic<bool> sawTerminate{false};
  {
    TLambdaThread worker([&](TLambdaThread& self) {
      running.SetEvent();
      while (!self.Terminated()) std::this_thread::yield();
      // A synchronized call while the owner is in the destructor must not
      // deadlock: the destructor keeps the main-thread queue running.
      self.Synchronize([&] { sawTerminate = true; });
    });
    worker.Start();
    ASSERT_EQ(running.WaitFor(5000), TWaitResult::wrSignaled);
  }
  EXPECT_TRUE(sawTerminate);
}

TEST(Event, ManualAndAutoReset) {
  // The first argument selects manual reset and the second the starting state. A manual event
  // stays signalled through repeated waits until ResetEvent.
  TEvent manual(true, false);
  EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrTimeout);
  manual.SetEvent();
  EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrSignaled);
  EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrSignaled);
  manual.ResetEvent();
  EXPECT_EQ(manual.WaitFor(1), TWaitResult::wrTimeout);

  // Starts signalled, and the first successful wait consumes the signal, so the second one times
  // out.
  TEvent autoReset(false, true);
  EXPECT_EQ(autoReset.WaitFor(0), TWaitResult::wrSignaled);
  EXPECT_EQ(autoReset.WaitFor(0), TWaitResult::wrTimeout);

  TEvent crossThread(false, false);
  TLambdaThread setter([&](TLambdaThread&) { crossThread.SetEvent(); });
  setter.Start();
  EXPECT_EQ(crossThread.WaitFor(5000), TWaitResult::wrSignaled);
  setter.WaitFor();
}

TEST(CriticalSection, ReentrantForOwnerExclusiveForOthers) {
  TCriticalSection cs;
  cs.Enter();
  cs.Enter();
  // Starts as true so that the false seen below can only come from the other thread's TryEnter.
  std::atomic<bool> otherGotIt{true};
  TLambdaThread other([&](TLambdaThread&) { otherGotIt = cs.TryEnter(); });
  other.Start();
  other.WaitFor();
  EXPECT_FALSE(otherGotIt);
  // Entering twice needs leaving twice; after one Leave the lock would still be held.
  cs.Leave();
  cs.Leave();
  TLambdaThread after([&](TLambdaThread&) {
    otherGotIt = cs.TryEnter();
    // The lock belongs to the thread that took it, so that same thread has to release it before it
    // ends.
    if (otherGotIt) cs.Leave();
  });
  after.Start();
  after.WaitFor();
  EXPECT_TRUE(otherGotIt);
}

TEST(ModuleResources, RegisterFindReplaceAndStream) {
  RegisterResource("Test_Blob", RT_RCDATA, std::string("a\0b", 3));
  // Both the resource name and the type are matched without regard to case.
  auto blob = FindResource("TEST_BLOB", "rcdata");
  ASSERT_TRUE(blob);
  EXPECT_EQ(*blob, std::string("a\0b", 3));
  EXPECT_FALSE(FindResource("Test_Blob", "ICON"));

  // Differs from the first name only in case, so it replaces that entry and does not add a second.
  RegisterResource("test_blob", RT_RCDATA, "new");
  EXPECT_EQ(*blob, std::string("a\0b", 3));  // a held blob survives replacement
  TResourceStream stream("Test_Blob", RT_RCDATA);
  EXPECT_EQ(stream.GetSize(), 3);
  char buf[3];
  stream.ReadBuffer(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "new");
  EXPECT_THROW(stream.Write("x", 1), EStreamError);

  EXPECT_TRUE(UnregisterResource("Test_Blob", RT_RCDATA));
  try {
    TResourceStream missing("Test_Blob", RT_RCDATA);
    FAIL();
  } catch (const EResNotFound& e) {
    // The message gives the name as the caller wrote it.
    EXPECT_STREQ(e.what(), "Resource Test_Blob not found");
  }
}
