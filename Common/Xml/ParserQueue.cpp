#include "Common/Xml/ParserQueue.h"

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

TSVGParserQueue::TSVGParserQueue(int aMaxThreadCount)
    : FJobs(aMaxThreadCount, [this](TThread& thread) { ThreadDone(thread); }) {}

void TSVGParserQueue::Add(int aID, const std::string& aFilename, RefPtr<IDOMDocument> aDoc) {
  FJobs.Add([aID, aFilename, doc = std::move(aDoc)]() mutable -> TThread* {
    return new TSVGParserThread(aID, aFilename, std::move(doc));
  });
}

void TSVGParserQueue::ThreadDone(TThread& aThread) {
  auto* thread = dynamic_cast<TSVGParserThread*>(&aThread);
  if (!thread || !OnFinished) return;
  // A copy: the handler may destroy the queue and with it OnFinished.
  TSVGParserFinishedEvent onFinished = OnFinished;
  onFinished(thread->ID(), thread->Doc(), thread->ErrMsg());
}

}  // namespace vekt
