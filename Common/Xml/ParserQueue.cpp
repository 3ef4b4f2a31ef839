#include "Common/Xml/ParserQueue.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "Common/Xml/SaxParser.h"

namespace vekt {

using platform::rtl::TThread;

TSVGParserThread::TSVGParserThread(int aID, std::string aFilename, RefPtr<IDOMDocument> aDoc)
    : TThread(true), FID(aID), FFilename(std::move(aFilename)), FDoc(std::move(aDoc)) {
  SetFreeOnTerminate(true);
}

void TSVGParserThread::Execute() {
  if (Terminated()) return;
  // Every failure is reported through ErrMsg: a job that failed must never
  // be reported as parsed.
  try {
    TSVGSaxParser parser;
    parser.Parse(FFilename, *FDoc);
    FErrMsg.clear();
  } catch (const std::exception& e) {
    FErrMsg = e.what();
    if (FErrMsg.empty()) FErrMsg = "Parsing failed";
  } catch (...) {
    FErrMsg = "Parsing failed";
  }
}

struct TSVGParserQueue::TLink {
  // Held while a handler works on the queue and while the queue detaches,
  // so an off-main-thread destructor waits for a handler in progress.
  std::recursive_mutex Mutex;
  TSVGParserQueue* Queue;
};

TSVGParserQueue::TSVGParserQueue(int aMaxThreadCount)
    : FMaxThreadCount(aMaxThreadCount), FLink(std::make_shared<TLink>()) {
  FLink->Queue = this;
}

TSVGParserQueue::~TSVGParserQueue() {
  FDestroying = true;
  FQueue.clear();
  for (TSVGParserThread* thread : FThreadList) thread->Terminate();
  if (platform::rtl::IsMainThread()) {
    // Each running job removes itself from the list in its handler, which
    // runs here; the job frees itself after it.
    while (!FThreadList.empty()) platform::rtl::CheckSynchronize(10);
  }
  std::lock_guard<std::recursive_mutex> lock(FLink->Mutex);
  FLink->Queue = nullptr;
}

void TSVGParserQueue::Add(int aID, const std::string& aFilename, RefPtr<IDOMDocument> aDoc) {
  if (FDestroying) return;
  FQueue.push_back(TEntry{aID, aFilename, std::move(aDoc)});
  ParseNext();
}

void TSVGParserQueue::ParseNext() {
  if (FDestroying || FQueue.empty()) return;
  if (static_cast<int>(FThreadList.size()) >= FMaxThreadCount) return;
  TEntry entry = std::move(FQueue.front());
  FQueue.pop_front();
  auto* thread = new TSVGParserThread(entry.ID, std::move(entry.Filename), std::move(entry.Doc));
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

void TSVGParserQueue::ThreadTerminate(TThread& aSender, const std::shared_ptr<TLink>& aLink) {
  auto* thread = dynamic_cast<TSVGParserThread*>(&aSender);
  if (!thread) return;
  std::erase(FThreadList, thread);
  if (FDestroying) return;
  std::exception_ptr failure;
  if (OnFinished) {
    TSVGParserFinishedEvent onFinished = OnFinished;
    try {
      onFinished(thread->ID(), thread->Doc(), thread->ErrMsg());
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // The handler may have destroyed the queue.
  if (aLink->Queue != this) return;
  ParseNext();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vekt
