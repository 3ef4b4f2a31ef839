#pragma once
// Parsing SVG files on worker threads: at most a given number at a time,
// first come first served, each finished job reported on the main thread.
//
// A job parses a file into a DOM document with TSVGSaxParser. The queue is a
// main-thread object: Add, ParseNext, OnFinished and the destructor run on
// the main thread, whose loop must call CheckSynchronize for jobs to be
// reported. A job's document must not be used elsewhere until OnFinished was
// called for it.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Xml/Dom.h"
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
  ~TSVGParserQueue();
  TSVGParserQueue(const TSVGParserQueue&) = delete;
  TSVGParserQueue& operator=(const TSVGParserQueue&) = delete;

  void Add(int aID, const std::string& aFilename, RefPtr<IDOMDocument> aDoc);
  // Starts the oldest waiting job when fewer than the maximum run.
  void ParseNext();

  int WaitingCount() const { return static_cast<int>(FQueue.size()); }
  int RunningCount() const { return static_cast<int>(FThreadList.size()); }

  TSVGParserFinishedEvent OnFinished;

 private:
  struct TEntry {
    int ID;
    std::string Filename;
    RefPtr<IDOMDocument> Doc;
  };
  // What the jobs' termination handlers reach the queue through; it
  // outlives the queue, so a handler never touches a queue that is gone.
  struct TLink;

  void ThreadTerminate(platform::rtl::TThread& aSender, const std::shared_ptr<TLink>& aLink);

  std::deque<TEntry> FQueue;
  std::vector<TSVGParserThread*> FThreadList;  // not owned: threads free themselves
  int FMaxThreadCount;
  bool FDestroying = false;
  std::shared_ptr<TLink> FLink;
};

}  // namespace vekt
