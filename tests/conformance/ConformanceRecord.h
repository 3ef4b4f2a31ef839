#pragma once
// The recorded state of the reference suite: the lowest number of lenient
// matches per category (floor.txt) and the names of the tests that match
// (passing.txt). A run is checked against both, so a category that drops
// and a single test that stops matching are each reported by name.

#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vekt::conformance {

// Category -> lenient matches.
using TCategoryCounts = std::map<std::string, int>;

// Lines "category count"; '#' starts a comment line, blank lines are
// skipped. Lines that do not read as that are described in aErrors.
TCategoryCounts ReadFloors(std::istream& aIn, std::vector<std::string>& aErrors);
// One test name per line, with the same comments and blank lines.
std::set<std::string> ReadNames(std::istream& aIn);

void WriteFloors(std::ostream& aOut, const TCategoryCounts& aCounts);
void WriteNames(std::ostream& aOut, const std::set<std::string>& aNames);

struct TCheck {
  // Each a sentence naming the category or test: categories missing from
  // the run or below their floor, recorded tests that no longer match.
  std::vector<std::string> Failures;
  // Tests that match but are not recorded yet.
  std::vector<std::string> NewPasses;
};

// aRun holds every test of the run and aMatching the ones that match.
TCheck CheckRun(const TCategoryCounts& aFloors, const std::set<std::string>& aRecorded,
                const TCategoryCounts& aCounts, const std::set<std::string>& aRun,
                const std::set<std::string>& aMatching);

}  // namespace vekt::conformance
