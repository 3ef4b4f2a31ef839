#pragma once
// A first-in first-out queue of thread jobs that runs at most a given number
// at a time and hands each finished job to a handler on the main thread.
//
// The queue belongs to the main thread: Add, the handler and the destructor
// run there, and the main loop must call CheckSynchronize for jobs to end.
// Jobs are threads created suspended that free themselves after their
// termination handler ran; the queue creates each one only when it starts.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Threads.h"

namespace vekt::platform::rtl {

class TThreadQueue {
 public:
  // Makes the job's thread, suspended; the queue sets it to free itself.
  using TCreateThread = std::function<TThread*()>;
  // Called on the main thread when a job ended, with its thread.
  using TThreadDone = std::function<void(TThread& aThread)>;

  TThreadQueue(int aMaxThreadCount, TThreadDone aOnDone);
  // Drops the waiting jobs and waits for the running ones, which are not
  // handed to the handler. Off the main thread it cannot wait (the jobs
  // need the main thread to end): they finish on their own, unreported.
  ~TThreadQueue();
  TThreadQueue(const TThreadQueue&) = delete;
  TThreadQueue& operator=(const TThreadQueue&) = delete;

  void Add(TCreateThread aCreate);
  // Starts the oldest waiting job when fewer than the maximum run.
  void StartNext();

  int MaxThreadCount() const { return FMaxThreadCount; }
  int WaitingCount() const { return static_cast<int>(FQueue.size()); }
  int RunningCount() const { return static_cast<int>(FThreadList.size()); }

 private:
  // What the jobs' termination handlers reach the queue through; it
  // outlives the queue, so a handler never touches a queue that is gone.
  struct TLink;

  void ThreadTerminate(TThread& aSender, const std::shared_ptr<TLink>& aLink);

  std::deque<TCreateThread> FQueue;
  std::vector<TThread*> FThreadList;  // not owned: threads free themselves
  int FMaxThreadCount;
  TThreadDone FOnDone;
  bool FDestroying = false;
  std::shared_ptr<TLink> FLink;
};

}  // namespace vekt::platform::rtl
