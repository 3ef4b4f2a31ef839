// Renders the reference suite under ../shared/testdata (SVG files with the
// PNG a correct renderer draws) and reports per category how many match:
// strictly (no channel off by more than 1) and leniently (at most 1 % of the
// pixels off by more than 32, which tells anti-aliasing apart from wrong
// output). The test fails only when a category falls below its recorded
// floor in floor.txt, so the numbers can only rise. Skipped when the suite is
// absent; VEKT_REFERENCE_SUITE names another suite folder. With
// VEKT_CONFORMANCE_OUT set, the pictures of the tests that do
// not match leniently are written there (actual and difference).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "RenderJob.h"

namespace vekt {
namespace {

namespace fs = std::filesystem;
using testing_support::CompareImages;
using testing_support::ReadPng;
using testing_support::Snapshot;
using testing_support::TRawImage;
using testing_support::WritePng;

// Tests the suite's own harness does not run either.
const std::set<std::string> kIgnored = {
    "filters/feMorphology/huge-radius", "structure/svg/negative-size",  "structure/svg/no-size",
    "structure/svg/zero-size",          "structure/svg/not-UTF-8-encoding",
    "paint-servers/radialGradient/focal-point-correction",
};

struct TCounts {
  int Total = 0;
  int Strict = 0;
  int Lenient = 0;
};

std::map<std::string, int> ReadFloors() {
  std::map<std::string, int> floors;
  std::ifstream in(std::string(VEKT_CONFORMANCE_DIR) + "/floor.txt");
  std::string category;
  int value = 0;
  while (in >> category >> value) {
    if (!category.empty() && category[0] == '#') {
      std::string rest;
      std::getline(in, rest);
      continue;
    }
    floors[category] = value;
  }
  return floors;
}

TEST(Conformance, ReferenceSuite) {
  const char* suiteDir = std::getenv("VEKT_REFERENCE_SUITE");
  const fs::path suite =
      suiteDir ? fs::path(suiteDir) : fs::path(VEKT_SHARED_DIR) / "testdata" / "resvg" / "tests";
  if (!fs::is_directory(suite)) GTEST_SKIP() << "no reference suite at " << suite.string();
  const char* outDir = std::getenv("VEKT_CONFORMANCE_OUT");
  if (outDir) fs::create_directories(outDir);

  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(suite)) {
    if (entry.path().extension() != ".svg") continue;
    fs::path png = entry.path();
    png.replace_extension(".png");
    if (fs::exists(png)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());

  std::map<std::string, TCounts> counts;
  for (const fs::path& file : files) {
    fs::path name = fs::relative(file, suite);
    name.replace_extension();
    if (kIgnored.count(name.generic_string())) continue;
    const std::string category = name.begin()->string();
    TCounts& c = counts[category];
    ++c.Total;
    TRawImage expected;
    fs::path png = file;
    png.replace_extension(".png");
    if (!ReadPng(png.string(), expected)) continue;
    TRenderJob job;
    job.Width = static_cast<int>(expected.Width);
    job.Height = static_cast<int>(expected.Height);
    std::string message;
    // Relative references in the documents are resolved from their folder.
    RefPtr<ISVGRenderContext> rc = job.RenderFile(file.string(), message);
    TRawImage actual;
    if (rc) actual = Snapshot(rc->GetBitmap().get(), job.Width, job.Height);
    const auto strict = CompareImages(expected, actual, 1, true);
    const auto lenient = CompareImages(expected, actual, 32, true);
    c.Strict += strict.Differing == 0;
    const bool lenientOk = lenient.Differing * 100 <= lenient.Total;
    c.Lenient += lenientOk;
    if (outDir && !lenientOk) {
      std::string flat = name.generic_string();
      std::replace(flat.begin(), flat.end(), '/', '_');
      if (!actual.Pixels.empty()) WritePng(actual, std::string(outDir) + "/" + flat + ".png");
      WritePng(lenient.Picture, std::string(outDir) + "/" + flat + ".diff.png");
    }
  }

  const std::map<std::string, int> floors = ReadFloors();
  TCounts all;
  std::printf("%-16s %6s %8s %8s\n", "category", "tests", "strict", "lenient");
  for (const auto& [category, c] : counts) {
    std::printf("%-16s %6d %8d %8d\n", category.c_str(), c.Total, c.Strict, c.Lenient);
    all.Total += c.Total;
    all.Strict += c.Strict;
    all.Lenient += c.Lenient;
    auto floor = floors.find(category);
    if (floor != floors.end()) {
      EXPECT_GE(c.Lenient, floor->second) << category << " fell below its floor";
    }
  }
  std::printf("%-16s %6d %8d %8d\n", "all", all.Total, all.Strict, all.Lenient);
}

}  // namespace
}  // namespace vekt
