/*
 * Reads and writes a line-based record of floors and test names, and compares one run with it.
 * Both readers pass each line through the same trimming helper, so comments, blanks and line
 * endings are treated alike. The writers emit their header as '#' lines, which the readers skip,
 * so written output can be read back. The comparison touches no streams: it works on the parsed
 * containers and returns its findings as text.
 */
#include "ConformanceRecord.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>

namespace vekt::conformance {

namespace {

// The line without surrounding blanks; empty for comments.
std::string Content(const std::string& aLine) {
  // The set includes '\r' because std::getline strips only '\n', so a CRLF file would otherwise
  // leave it on the last field.
  const size_t first = aLine.find_first_not_of(" \t\r");
  if (first == std::string::npos || aLine[first] == '#') return {};
  const size_t last = aLine.find_last_not_of(" \t\r");
  return aLine.substr(first, last - first + 1);
}

}  // namespace

TCategoryCounts ReadFloors(std::istream& aIn, std::vector<std::string>& aErrors) {
  TCategoryCounts floors;
  std::string line;
  // Skipped lines are counted too, so the reported number is the line's position in the file.
  for (int number = 1; std::getline(aIn, line); ++number) {
    const std::string content = Content(line);
    if (content.empty()) continue;
    std::istringstream fields(content);
    std::string category, count, extra;
    fields >> category >> count >> extra;
    int value = -1;
    // A missing count gives an empty range, which from_chars rejects; comparing the end pointer
    // catches trailing characters, as in "9x", where parsing stops after 9.
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), value);
    if (error != std::errc{} || end != count.data() + count.size() || value < 0 || !extra.empty()) {
      aErrors.push_back("line " + std::to_string(number) + " is not \"category count\": " + content);
      continue;
    }
    // A category listed twice keeps its last value.
    floors[category] = value;
  }
  return floors;
}

std::set<std::string> ReadNames(std::istream& aIn) {
  std::set<std::string> names;
  std::string line;
  while (std::getline(aIn, line)) {
    std::string content = Content(line);
    if (!content.empty()) names.insert(std::move(content));
  }
  return names;
}

void WriteFloors(std::ostream& aOut, const TCategoryCounts& aCounts) {
  aOut << "# Lowest number of lenient matches per category of the reference suite.\n"
          "# Rewritten by the conformance test with VEKT_CONFORMANCE_UPDATE set.\n";
  for (const auto& [category, count] : aCounts) aOut << category << ' ' << count << '\n';
}

void WriteNames(std::ostream& aOut, const std::set<std::string>& aNames) {
  aOut << "# Tests of the reference suite that match leniently; one that stops\n"
          "# matching fails the conformance test. Rewritten by the test with\n"
          "# VEKT_CONFORMANCE_UPDATE set.\n";
  for (const std::string& name : aNames) aOut << name << '\n';
}

TCheck CheckRun(const TCategoryCounts& aFloors, const std::set<std::string>& aRecorded,
                const TCategoryCounts& aCounts, const std::set<std::string>& aRun,
                const std::set<std::string>& aMatching) {
  TCheck check;
  for (const auto& [category, floor] : aFloors) {
    const auto count = aCounts.find(category);
    // Absence fails even with a floor of 0, which the comparison below could never report.
    if (count == aCounts.end()) {
      check.Failures.push_back("category " + category + " has a floor but no tests in the run");
    } else if (count->second < floor) {
      check.Failures.push_back("category " + category + ": " + std::to_string(count->second) +
                               " lenient matches, below its floor of " + std::to_string(floor));
    }
  }
  for (const std::string& name : aRecorded) {
    if (!aRun.count(name)) {
      check.Failures.push_back(name + " is recorded as matching but is not in the run");
    } else if (!aMatching.count(name)) {
      check.Failures.push_back(name + " matched before and no longer does");
    }
  }
  // New passes are kept apart from the failures, so an unrecorded match does not fail a run.
  for (const std::string& name : aMatching) {
    if (!aRecorded.count(name)) check.NewPasses.push_back(name);
  }
  return check;
}

}  // namespace vekt::conformance
