/*
 * Checks a profiler that sums call counts and elapsed time by name, on a clock the tests control.
 * The fixture's lambda reads Now, so a duration is exactly what a test adds between Start and
 * Stop. Results come back through Profiles(), or as text through Report and SaveToFile. The last
 * test leaves the fixture and covers the installed profiler pointer.
 */
#include <gtest/gtest.h>

#include "tests/TestPaths.h"

#include <filesystem>
#include <memory>

#include "Common/Core/Profiler.h"
#include "platform/rtl/StringList.h"

using namespace vekt;
using platform::rtl::TStringList;

namespace {

// A profiler on a clock the test moves by hand.
struct ProfilerFixture : ::testing::Test {
  // Declared before Profiler, so it is already initialised if the clock is read during
  // construction.
  int64_t Now = 1000;
  TProfiler Profiler{[this] { return Now; }};

  // The name must already be recorded in that profile, because the result of find is dereferenced
  // directly.
  const TProfiler::TCall& Call(std::string_view name, size_t profile = 0) {
    return Profiler.Profiles().at(profile).find(name)->second;
  }
};

TEST_F(ProfilerFixture, RepeatedMeasurementsAccumulate) {
  Profiler.Start("paint");
  Now += 30;
  Profiler.Stop("paint");
  Profiler.Start("paint");
  Now += 12;
  Profiler.Stop("paint");
  EXPECT_EQ(Call("paint").Count, 2);
  EXPECT_EQ(Call("paint").Duration, 42);
  EXPECT_EQ(Profiler.Level(), 0);
}

TEST_F(ProfilerFixture, NestedMeasurementsTrackTheLevel) {
  Profiler.Start("outer");
  Now += 5;
  Profiler.Start("inner");
  EXPECT_EQ(Profiler.Level(), 2);
  Now += 7;
  Profiler.Stop("inner");
  Profiler.Stop("outer");
  EXPECT_EQ(Call("inner").Duration, 7);
  // The outer time includes the nested call: 5 + 7 = 12.
  EXPECT_EQ(Call("outer").Duration, 12);
  EXPECT_EQ(Profiler.Level(), 0);
}

TEST_F(ProfilerFixture, StopWithoutMatchingStart) {
  Profiler.Stop("nothing");  // no profile yet: nothing changes
  EXPECT_EQ(Profiler.Level(), 0);
  EXPECT_TRUE(Profiler.Profiles().empty());

  Profiler.Start("a");
  Profiler.Stop("never-started");  // only the level moves
  EXPECT_EQ(Profiler.Level(), 0);
  EXPECT_EQ(Profiler.Profiles()[0].size(), 1u);
  EXPECT_EQ(Profiler.Profiles()[0].count("never-started"), 0u);
}

TEST_F(ProfilerFixture, ReportSortsEachProfileByDuration) {
  for (auto [name, ms] : {std::pair{"slow", 50}, {"fast", 2}, {"medium", 10}}) {
    Profiler.Start(name);
    Now += ms;
    Profiler.Stop(name);
  }
  Profiler.NewProfile();
  Profiler.Start("second");
  Now += 1;
  Profiler.Stop("second");

  TStringList lines;
  Profiler.Report(lines);
  // Durations ascend within a profile, and an empty line closes it.
  const std::vector<std::string> expected = {"fast : 1 2", "medium : 1 10", "slow : 1 50", "",
                                             "second : 1 1", ""};
  EXPECT_EQ(lines.Strings(), expected);
}

TEST_F(ProfilerFixture, SaveToFileWritesTheReport) {
  Profiler.Start("x");
  Now += 3;
  Profiler.Stop("x");
  const auto path = std::filesystem::path(vekt::testing_support::UniqueTempPath("profiler_test.txt"));
  Profiler.SaveToFile(path.string());
  TStringList lines;
  lines.LoadFromFile(path.string());
  std::filesystem::remove(path);
  EXPECT_EQ(lines.Text(), "x : 1 3\n\n");
}

TEST(ProfilerTest, InstalledProfilerIsNoneUntilSet) {
  EXPECT_EQ(Profiler(), nullptr);
  TProfiler profiler;
  SetProfiler(&profiler);
  EXPECT_EQ(Profiler(), &profiler);
  Profiler()->ErrorLog("80004005 Unspecified error");
  // Uninstalls the pointer before the local profiler goes out of scope, which would leave it
  // dangling.
  SetProfiler(nullptr);
  EXPECT_EQ(Profiler(), nullptr);
}

}  // namespace
