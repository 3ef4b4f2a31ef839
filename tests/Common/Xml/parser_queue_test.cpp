/*
 * Jobs made of an id, a file name and an empty document run on a limited number of threads, and
 * their results come back through OnFinished on the main thread. That delivery depends on the main
 * thread handling synchronized calls, so the tests pump with PumpUntil or CheckSynchronize before
 * they look at results. The handlers run on that same thread and can therefore change local
 * variables without a lock. The later tests cover a queue without threads and queues destroyed
 * while work is under way.
 */
#include "Common/Xml/ParserQueue.h"

#include <gtest/gtest.h>

#include "tests/support/TempFiles.h"
#include "tests/support/MainLoop.h"

#include <chrono>

#include "platform/rtl/Stream.h"

namespace vekt {
namespace {

using platform::rtl::CheckSynchronize;
using testing_support::PumpUntil;

std::string DataFile(const std::string& name) {
  return std::string(VEKT_TEST_DATA_DIR) + "/xml/" + name;
}

RefPtr<IDOMDocument> NewDocument() {
  return ZovDomVendor()->DOMImplementation()->createDocument("", "", nullptr);
}

struct TReport {
  int ID;
  RefPtr<IDOMDocument> Doc;
  std::string Msg;
};

// A drawing big enough that parsing it takes a while, in a folder of the
// test's own that goes with it.
class TLargeFile {
 public:
  TLargeFile() : FPath(FFolder.File("large.svg")) {
    std::string text = "<svg xmlns='http://www.w3.org/2000/svg'>";
    // Each turn adds a group and a rectangle, so the parser has 8000 elements to build below the
    // root.
    for (int i = 0; i < 4000; ++i)
      text += "<g id='g" + std::to_string(i) + "'><rect x='1' y='2' width='3' height='4'/></g>\n";
    text += "</svg>";
    platform::rtl::TFileStream file(FPath, platform::rtl::fmCreate);
    file.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  }
  const std::string& Path() const { return FPath; }

 private:
  // Has to stay declared before FPath: members are initialized in declaration order, and the
  // constructor asks the folder for the path.
  testing_support::TTempFolder FFolder{"vekt-parser-queue-"};
  std::string FPath;
};

TEST(ParserQueue, OneThreadRunsJobsInOrderAndReportsFailures) {
  TSVGParserQueue queue(1);
  std::vector<TReport> reports;
  int maxRunning = 0;
  queue.OnFinished = [&](int id, const RefPtr<IDOMDocument>& doc, const std::string& msg) {
    EXPECT_TRUE(platform::rtl::IsMainThread());
    maxRunning = std::max(maxRunning, queue.RunningCount());
    reports.push_back({id, doc, msg});
  };
  queue.Add(1, DataFile("editor.svg"), NewDocument());
  queue.Add(2, DataFile("missing.svg"), NewDocument());
  queue.Add(3, DataFile("broken.svg"), NewDocument());
  queue.Add(4, DataFile("utf16.svg"), NewDocument());
  // Checked before the first pump, so nothing has been reported yet: one job holds the single
  // thread and the other three wait.
  EXPECT_EQ(queue.RunningCount(), 1);
  EXPECT_EQ(queue.WaitingCount(), 3);
  ASSERT_TRUE(PumpUntil([&] { return reports.size() == 4; }));

  EXPECT_EQ(maxRunning, 0);  // a job has left the running list when it is reported
  for (int i = 0; i < 4; ++i) EXPECT_EQ(reports[i].ID, i + 1);
  EXPECT_EQ(reports[0].Msg, "");
  EXPECT_TRUE(reports[0].Doc->documentElement());
  // A failed job is reported like the others, with its reason in the message, and does not keep
  // the following jobs from running.
  EXPECT_NE(reports[1].Msg.find("missing.svg"), std::string::npos) << reports[1].Msg;
  EXPECT_NE(reports[2].Msg.find("end tag svg does not match start tag g"), std::string::npos);
  EXPECT_EQ(reports[3].Msg, "");
  EXPECT_EQ(queue.RunningCount() + queue.WaitingCount(), 0);
}

TEST(ParserQueue, SeveralThreadsFinishEveryJob) {
  const TLargeFile large;
  TSVGParserQueue queue(3);
  std::vector<TReport> reports;
  queue.OnFinished = [&](int id, const RefPtr<IDOMDocument>& doc, const std::string& msg) {
    reports.push_back({id, doc, msg});
  };
  // Odd ids get the large file and even ids the small one, so jobs may finish in another order
  // than they were added.
  for (int i = 0; i < 8; ++i)
    queue.Add(i, i % 2 ? large.Path() : DataFile("editor.svg"), NewDocument());
  EXPECT_EQ(queue.RunningCount(), 3);
  ASSERT_TRUE(PumpUntil([&] { return reports.size() == 8; }));
  std::vector<bool> seen(8);
  for (const TReport& r : reports) {
    EXPECT_EQ(r.Msg, "");
    EXPECT_TRUE(r.Doc->documentElement());
    seen[static_cast<size_t>(r.ID)] = true;
  }
  // Eight reports alone could include one id twice; eight marked slots show that each id came
  // back.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 8);
}

TEST(ParserQueue, ZeroThreadsNeverStart) {
  TSVGParserQueue queue(0);
  int reported = 0;
  queue.OnFinished = [&](int, const RefPtr<IDOMDocument>&, const std::string&) { ++reported; };
  queue.Add(1, DataFile("editor.svg"), NewDocument());
  // Gives a job that was started by mistake the chance to report before the counts are checked.
  CheckSynchronize(20);
  EXPECT_EQ(queue.WaitingCount(), 1);
  EXPECT_EQ(queue.RunningCount(), 0);
  EXPECT_EQ(reported, 0);
}

TEST(ParserQueue, DestroyingWhileJobsRunWaitsAndReportsNothing) {
  const TLargeFile large;
  int reported = 0;
  {
    // The inner block destroys the queue with jobs still outstanding, while the counter its
    // handler writes to lives on outside.
    TSVGParserQueue queue(2);
    queue.OnFinished = [&](int, const RefPtr<IDOMDocument>&, const std::string&) { ++reported; };
    for (int i = 0; i < 5; ++i) queue.Add(i, large.Path(), NewDocument());
  }
  // Anything a finished job might still have queued must not reach a
  // queue that is gone.
  for (int i = 0; i < 5; ++i) CheckSynchronize(10);
  EXPECT_EQ(reported, 0);
}

TEST(ParserQueue, TheFinishedHandlerMayDestroyTheQueue) {
  const TLargeFile large;
  auto* queue = new TSVGParserQueue(2);
  int reported = 0;
  queue->OnFinished = [&](int, const RefPtr<IDOMDocument>&, const std::string&) {
    ++reported;
    delete queue;
    queue = nullptr;
  };
  for (int i = 0; i < 4; ++i) queue->Add(i, large.Path(), NewDocument());
  ASSERT_TRUE(PumpUntil([&] { return queue == nullptr; }));
  for (int i = 0; i < 5; ++i) CheckSynchronize(10);
  // Four jobs were added and two threads were at work, but after the first report destroyed the
  // queue no second one may arrive.
  EXPECT_EQ(reported, 1);
}

}  // namespace
}  // namespace vekt
