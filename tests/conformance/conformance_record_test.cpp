/*
 * Tests the record's readers, writers and run check on in-memory streams and literal sets, so no
 * files or rendering are needed. The expected messages are compared word for word, so rewording
 * one in the implementation means changing it here as well.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ConformanceRecord.h"

namespace vekt::conformance {
namespace {

TEST(ConformanceRecord, FloorsSkipCommentsAndBlanksAndReportBadLines) {
  std::istringstream in(
      "# a comment first\n"
      "\n"
      "filters 28\n"
      "  painting\t70  \r\n"
      "shapes\n"
      "text -1\n"
      "masking 4 extra\n"
      "structure 9x\n");
  std::vector<std::string> errors;
  const TCategoryCounts floors = ReadFloors(in, errors);
  EXPECT_EQ(floors, (TCategoryCounts{{"filters", 28}, {"painting", 70}}));
  // The four rejected lines are a missing count, a negative one, a third field and trailing
  // characters after the digits.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "line 5 is not \"category count\": shapes");
}

TEST(ConformanceRecord, WrittenFilesReadBack) {
  // The zero count matters: 0 is a valid floor and must survive the round trip, while negative
  // values are rejected.
  const TCategoryCounts counts{{"filters", 28}, {"text", 0}};
  const std::set<std::string> names{"a/b/c", "shapes/rect/simple-case"};
  std::stringstream floors, passing;
  WriteFloors(floors, counts);
  WriteNames(passing, names);
  std::vector<std::string> errors;
  EXPECT_EQ(ReadFloors(floors, errors), counts);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ReadNames(passing), names);
}

TEST(ConformanceRecord, RunIsCheckedAgainstFloorsAndRecordedTests) {
  const TCategoryCounts floors{{"painting", 2}, {"shapes", 1}, {"text", 0}};
  const std::set<std::string> recorded{"painting/a", "painting/b", "shapes/c", "shapes/gone"};
  const std::set<std::string> run{"painting/a", "painting/b", "painting/new", "shapes/c"};
  const std::set<std::string> matching{"painting/a", "painting/new", "shapes/c"};
  const TCheck check = CheckRun(floors, recorded, {{"painting", 2}, {"shapes", 0}}, run, matching);
  // The order is fixed: categories first, then recorded names, each sorted by its container.
  // Painting has 2 matches against a floor of 2 and passes, since only a lower count fails.
  EXPECT_EQ(check.Failures, (std::vector<std::string>{
                                "category shapes: 0 lenient matches, below its floor of 1",
                                "category text has a floor but no tests in the run",
                                "painting/b matched before and no longer does",
                                "shapes/gone is recorded as matching but is not in the run",
                            }));
  EXPECT_EQ(check.NewPasses, std::vector<std::string>{"painting/new"});

  // Here painting/new and shapes/c match without being recorded, yet Failures stays empty.
  const TCheck clean = CheckRun(floors, {"painting/a"}, {{"painting", 2}, {"shapes", 1}, {"text", 0}}, run, matching);
  EXPECT_TRUE(clean.Failures.empty());
}

}  // namespace
}  // namespace vekt::conformance
