#include "platform/rtl/ThreadQueue.h"

#include <algorithm>
#include <exception>
#include <mutex>

namespace vekt::platform::rtl {

struct TThreadQueue::TLink {
  // Held while a handler works on the queue and while the queue detaches,
  // so an off-main-thread destructor waits for a handler in progress.
  std::recursive_mutex Mutex;
  TThreadQueue* Queue;
};

TThreadQueue::TThreadQueue(int aMaxThreadCount, TThreadDone aOnDone)
    : FMaxThreadCount(aMaxThreadCount), FOnDone(std::move(aOnDone)), FLink(std::make_shared<TLink>()) {
  FLink->Queue = this;
}

TThreadQueue::~TThreadQueue() {
  FDestroying = true;
  FQueue.clear();
  for (TThread* thread : FThreadList) thread->Terminate();
  if (IsMainThread()) {
    // Each running job removes itself from the list in its handler, which
    // runs here; the job frees itself after it.
    while (!FThreadList.empty()) CheckSynchronize(10);
  }
  std::lock_guard<std::recursive_mutex> lock(FLink->Mutex);
  FLink->Queue = nullptr;
}

void TThreadQueue::Add(TCreateThread aCreate) {
  if (FDestroying) return;
  FQueue.push_back(std::move(aCreate));
  StartNext();
}

void TThreadQueue::StartNext() {
  if (FDestroying || FQueue.empty()) return;
  if (static_cast<int>(FThreadList.size()) >= FMaxThreadCount) return;
  TCreateThread create = std::move(FQueue.front());
  FQueue.pop_front();
  TThread* thread = create();
  thread->SetFreeOnTerminate(true);
  FThreadList.push_back(thread);
  thread->OnTerminate = [link = FLink](TThread& sender) {
    std::lock_guard<std::recursive_mutex> lock(link->Mutex);
    if (link->Queue) link->Queue->ThreadTerminate(sender, link);
  };
  try {
    thread->Start();
  } catch (...) {
    std::erase(FThreadList, thread);
    delete thread;  // never started, so it is ours to free
    throw;
  }
}

void TThreadQueue::ThreadTerminate(TThread& aSender, const std::shared_ptr<TLink>& aLink) {
  if (std::find(FThreadList.begin(), FThreadList.end(), &aSender) == FThreadList.end()) return;
  std::erase(FThreadList, &aSender);
  if (FDestroying) return;
  std::exception_ptr failure;
  if (FOnDone) {
    // A copy: the handler may destroy the queue and with it FOnDone.
    TThreadDone onDone = FOnDone;
    try {
      onDone(aSender);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // The handler may have destroyed the queue.
  if (aLink->Queue != this) return;
  StartNext();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vekt::platform::rtl
