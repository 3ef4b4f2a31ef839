#pragma once
// Parsing SVG files on worker threads: at most a given number at a time,
// first come first served, each finished job reported on the main thread.
//
// A job parses a file into a DOM document with TSVGSaxParser. The queue is a
// main-thread object: Add, ParseNext, OnFinished and the destructor run on
// the main thread, whose loop must call CheckSynchronize for jobs to be
// reported. A job's document must not be used elsewhere until OnFinished was
// called for it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Xml/Dom.h"
#include "platform/rtl/ThreadQueue.h"
#include "platform/rtl/Threads.h"

namespace vekt {

// aMsg is empty when the file parsed, else the message of the failure.
using TSVGParserFinishedEvent =
    std::function<void(int aID, const RefPtr<IDOMDocument>& aDoc, const std::string& aMsg)>;

// One job; frees itself after its termination handler ran.
class TSVGParserThread : public platform::rtl::TThread {
 public:
  // Created suspended.
  TSVGParserThread(int aID, std::string aFilename, RefPtr<IDOMDocument> aDoc);

  int ID() const { return FID; }
  const std::string& Filename() const { return FFilename; }
  const RefPtr<IDOMDocument>& Doc() const { return FDoc; }
  const std::string& ErrMsg() const { return FErrMsg; }

 protected:
  void Execute() override;

 private:
  int FID;
  std::string FFilename;
  RefPtr<IDOMDocument> FDoc;
  std::string FErrMsg;
};

class TSVGParserQueue {
 public:
  explicit TSVGParserQueue(int aMaxThreadCount);
  // Drops the waiting jobs and waits for the running ones, which are not
  // reported. Off the main thread it cannot wait (the jobs need the main
  // thread to end): the running jobs are then left to finish on their own
  // and are not reported either.
  ~TSVGParserQueue() = default;
  TSVGParserQueue(const TSVGParserQueue&) = delete;
  TSVGParserQueue& operator=(const TSVGParserQueue&) = delete;

  void Add(int aID, const std::string& aFilename, RefPtr<IDOMDocument> aDoc);
  // Starts the oldest waiting job when fewer than the maximum run.
  void ParseNext() { FJobs.StartNext(); }

  int WaitingCount() const { return FJobs.WaitingCount(); }
  int RunningCount() const { return FJobs.RunningCount(); }

  TSVGParserFinishedEvent OnFinished;

 private:
  void ThreadDone(platform::rtl::TThread& aThread);

  // Last member: destroyed first, while OnFinished still exists.
  platform::rtl::TThreadQueue FJobs;
};

}  // namespace vekt
