// The two back ends side by side: each document of a set parsed and painted
// at 500 x 500 pixels (fitted, filters and clip paths on), through the
// command-line renderer's job on the Direct2D-style imaging bitmap and
// through the canvas back end's SVGRenderToBitmap. The sets are the
// examples and the first 100 documents of the reference suite (sorted by
// path; skipped when the suite is absent). Reported as milliseconds per
// document; the ratio is canvas over imaging bitmap.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Common/Xml/SaxParser.h"
#include "RenderJob.h"
#include "crossplatform/ElementsFMX.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 500;

std::vector<std::string> Examples() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(fs::path(VEKT_SOURCE_DIR) / "examples"))
    if (entry.path().extension() == ".svg") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> SuiteFiles() {
  std::vector<std::string> files;
  const fs::path suite = fs::path(VEKT_SHARED_DIR) / "testdata" / "resvg" / "tests";
  if (!fs::is_directory(suite)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(suite))
    if (entry.path().extension() == ".svg") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  if (files.size() > 100) files.resize(100);
  return files;
}

const std::vector<std::string>& Set(int aIndex) {
  static const std::vector<std::string> examples = Examples(), suite = SuiteFiles();
  return aIndex == 0 ? examples : suite;
}

void PaintImagingBitmap(const std::string& aFile) {
  vekt::TRenderJob job;
  job.Width = kSide;
  job.Height = kSide;
  std::string message;
  benchmark::DoNotOptimize(job.RenderFile(aFile, message));
}

void PaintCanvas(const std::string& aFile) {
  try {
    auto root = vekt::MakeRef<vekt::TSVGRootFmx>();
    root->SetKeepObjectCaches(false);
    vekt::TSVGSaxParser parser;
    parser.Parse(aFile, root.get(), nullptr);
    vekt::platform::fmx::TBitmap bitmap(kSide, kSide);
    vekt::SVGRenderToBitmap(root.get(), &bitmap, vekt::TSVGRenderOptions{vekt::sroClippath, vekt::sroFilters}, true,
                            vekt::arXMidYMid, vekt::arMeet, 0);
  } catch (const std::exception&) {
  }
}

template <void (*Paint)(const std::string&)>
void BM_Documents(benchmark::State& state) {
  const std::vector<std::string>& files = Set(static_cast<int>(state.range(0)));
  if (files.empty()) {
    state.SkipWithError("no documents in this set");
    return;
  }
  for (auto _ : state)
    for (const std::string& file : files) Paint(file);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
  state.counters["ms_per_document"] = benchmark::Counter(
      static_cast<double>(files.size()) * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Argument 0: the examples; 1: 100 suite documents.
BENCHMARK_TEMPLATE(BM_Documents, PaintImagingBitmap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Documents, PaintCanvas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
