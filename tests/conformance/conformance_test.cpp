// Renders the reference suite under ../shared/testdata (SVG files with the
// PNG a correct renderer draws) and reports per category how many match:
// strictly (no channel off by more than 1) and leniently (at most 1 % of the
// pixels off by more than 32, which tells anti-aliasing apart from wrong
// output; the same rule as the shared scoring script).
//
// The run is checked against the record beside this file: floor.txt holds
// the lowest number of lenient matches per category and passing.txt every
// test that matches leniently. The test fails when a category falls below
// its floor or is missing, and names each recorded test that no longer
// matches. Tests that newly match are printed; VEKT_CONFORMANCE_UPDATE=1
// rewrites both files from the run (review the diff: removed lines are
// tests that stopped matching).
//
// Skipped when the suite is absent (failed where inputs are required); VEKT_REFERENCE_SUITE names another copy
// of it. With VEKT_CONFORMANCE_OUT set, the pictures of the tests that do
// not match leniently are written there (actual and difference). Text tests
// use the suite's fonts through its fonts.conf unless FONTCONFIG_FILE is set.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "Common/Core/FileAccess.h"
#include "Common/Core/Iri.h"
#include "ConformanceRecord.h"
#include "ImageTestSupport.h"
#include "RenderJob.h"
#include "platform/rtl/Stream.h"
#include "Common/Xml/SaxParser.h"
#include "crossplatform/ElementsFMX.h"
#include "crossplatform/Render/BitmapFMX.h"
#include "windows/Render/ContextD2d3D11Bitmap.h"
#include "tests/support/RequiredInputs.h"

namespace vekt {
namespace {

namespace fs = std::filesystem;
using conformance::TCategoryCounts;
using testing_support::CompareImages;
using testing_support::MatchesLeniently;
using testing_support::ReadPng;
using testing_support::TRawImage;
using testing_support::WritePng;

// Tests the suite's own harness does not run either.
const std::set<std::string> kIgnored = {
    "filters/feMorphology/huge-radius", "structure/svg/negative-size",  "structure/svg/no-size",
    "structure/svg/zero-size",          "structure/svg/not-UTF-8-encoding",
    "paint-servers/radialGradient/focal-point-correction",
};

const std::string kFloorFile = std::string(VEKT_CONFORMANCE_DIR) + "/floor.txt";
const std::string kPassingFile = std::string(VEKT_CONFORMANCE_DIR) + "/passing.txt";
const std::string kD3D11FloorFile = std::string(VEKT_CONFORMANCE_DIR) + "/floor_d3d11.txt";
const std::string kCanvasFloorFile = std::string(VEKT_CONFORMANCE_DIR) + "/floor_canvas.txt";

struct TCounts {
  int Total = 0;
  int Strict = 0;
  int Lenient = 0;
};

struct TRun {
  std::map<std::string, TCounts> Categories;
  std::set<std::string> Tests;
  std::set<std::string> Matching;
};

// Test name (path below the suite without extension) of every SVG with a
// reference PNG, sorted.
std::vector<std::string> SuiteTests(const fs::path& aSuite) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(aSuite)) {
    if (entry.path().extension() != ".svg") continue;
    fs::path png = entry.path();
    png.replace_extension(".png");
    if (!fs::exists(png)) continue;
    fs::path name = fs::relative(entry.path(), aSuite);
    name.replace_extension();
    if (!kIgnored.count(name.generic_string())) names.push_back(name.generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void WriteMismatch(const char* aOutDir, std::string aName, const TRawImage& aActual, const TRawImage& aDiff) {
  std::replace(aName.begin(), aName.end(), '/', '_');
  if (!aActual.Pixels.empty()) WritePng(aActual, std::string(aOutDir) + "/" + aName + ".png");
  WritePng(aDiff, std::string(aOutDir) + "/" + aName + ".diff.png");
}

// The picture as the renderer's PNG file holds it: the file's conversion to
// straight alpha rounds, so strict counts agree with scoring the files.
TRawImage FileImage(ISVGRenderContext& aRC, const fs::path& aScratch) {
  TRawImage image;
  try {
    aRC.SaveToFile(aScratch.string());
  } catch (const std::exception&) {
    return image;
  }
  if (!ReadPng(aScratch.string(), image)) image = TRawImage{};
  return image;
}

// The suite's documents share resources in a folder beside theirs, which
// documents may not read by themselves: the suite is trusted with every
// file below its root.
TProcLoadExternalResource SuiteFiles(const fs::path& aRoot) {
  return [root = aRoot.string()](ISVGReferer*, const TSVGIri& aIri, platform::rtl::TStream& aStream,
                                 TSVGMimeType&, bool& aLoaded) {
    if (aIri.GetScheme() != isFile && aIri.GetScheme() != isUnknown) return;
    const std::string path = FileInFolder(aIri.FilePath(), root);
    if (path.empty() || !fs::is_regular_file(path)) return;
    const std::string bytes = platform::rtl::ReadFileBytes(path);
    aStream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    aLoaded = true;
  };
}

using TContextMaker = std::function<RefPtr<ISVGRenderContext>(int aWidth, int aHeight)>;
// Draws one document of the suite at the reference picture's size; an
// empty picture when it cannot be drawn.
using TPainter = std::function<TRawImage(const fs::path& aFile, int aWidth, int aHeight)>;

// Through the render job, into the context aMaker makes (the job's own when
// empty).
TPainter JobPainter(const fs::path& aSuite, const fs::path& aScratch, const TContextMaker& aMaker = nullptr) {
  return [=](const fs::path& aFile, int aWidth, int aHeight) {
    TRenderJob job;
    job.CreateContext = aMaker;
    job.OnLoadExternalResource = SuiteFiles(aSuite.parent_path());
    job.Width = aWidth;
    job.Height = aHeight;
    std::string message;
    // Relative references in the documents are resolved from their folder.
    RefPtr<ISVGRenderContext> rc = job.RenderFile(aFile.string(), message);
    return rc ? FileImage(*rc, aScratch) : TRawImage{};
  };
}

// Through the canvas back end: the package's root and SVGRenderToBitmap
// into a toolkit bitmap, each document at its own size and viewBox.
TPainter CanvasPainter(const fs::path& aSuite, const fs::path& aScratch) {
  return [=](const fs::path& aFile, int aWidth, int aHeight) {
    TRawImage image;
    try {
      auto root = MakeRef<TSVGRootFmx>();
      root->SetKeepObjectCaches(false);
      root->SetOnLoadExternalResource(SuiteFiles(aSuite.parent_path()));
      TSVGSaxParser parser;
      parser.Parse(fs::absolute(aFile).string(), root.get(), nullptr);
      RefPtr<ISVG> svg = root->GetSVG();
      if (!svg) return image;
      // The picture may be larger than the document: a document with a
      // viewBox is fitted into it as its own preserveAspectRatio says; one
      // without keeps its size, as the render job draws it.
      const TSVGRect viewBox = svg->GetViewBox();
      const bool fit = !viewBox.IsUndefined() && viewBox.GetWidth() > 0 && viewBox.GetHeight() > 0;
      const TSVGPreserveAspectRatio aspect = svg->GetPreserveAspectRatio();
      platform::fmx::TBitmap bitmap(aWidth, aHeight);
      SVGRenderToBitmap(root.get(), &bitmap, TSVGRenderOptions{sroClippath, sroFilters}, fit, aspect.Align,
                        aspect.MeetOrSlice, 0);
      MakeRef<TSVGBitmapFMX>(&bitmap, csSRGB, true)->SaveToFile(aScratch.string());
      if (!ReadPng(aScratch.string(), image)) image = TRawImage{};
    } catch (const std::exception&) {
      image = TRawImage{};
    }
    return image;
  };
}

TRun RenderSuite(const fs::path& aSuite, const char* aOutDir, const TPainter& aPainter) {
  TRun run;
  for (const std::string& name : SuiteTests(aSuite)) {
    TCounts& c = run.Categories[name.substr(0, name.find('/'))];
    ++c.Total;
    run.Tests.insert(name);
    TRawImage expected;
    if (!ReadPng((aSuite / (name + ".png")).string(), expected)) continue;
    const TRawImage actual =
        aPainter(aSuite / (name + ".svg"), static_cast<int>(expected.Width), static_cast<int>(expected.Height));
    c.Strict += CompareImages(expected, actual, 1, true).Differing == 0;
    const auto lenient = CompareImages(expected, actual, testing_support::kLenientThreshold, true);
    if (MatchesLeniently(lenient)) {
      ++c.Lenient;
      run.Matching.insert(name);
    } else if (aOutDir) {
      WriteMismatch(aOutDir, name, actual, lenient.Picture);
    }
  }
  return run;
}

// The file each picture passes through, removed however the test ends.
struct TScratchFile {
  const fs::path Path = fs::temp_directory_path() / ("vekt-conformance-" + std::to_string(getpid()) + ".png");
  TScratchFile() = default;
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;
  ~TScratchFile() {
    std::error_code error;
    fs::remove(Path, error);
  }
};

TRun RenderSuite(const fs::path& aSuite, const char* aOutDir, const TContextMaker& aMaker = nullptr) {
  const TScratchFile scratch;
  return RenderSuite(aSuite, aOutDir, JobPainter(aSuite, scratch.Path, aMaker));
}

void PrintTable(const TRun& aRun) {
  TCounts all;
  std::printf("%-16s %6s %8s %8s\n", "category", "tests", "strict", "lenient");
  for (const auto& [category, c] : aRun.Categories) {
    std::printf("%-16s %6d %8d %8d\n", category.c_str(), c.Total, c.Strict, c.Lenient);
    all.Total += c.Total;
    all.Strict += c.Strict;
    all.Lenient += c.Lenient;
  }
  std::printf("%-16s %6d %8d %8d\n", "all", all.Total, all.Strict, all.Lenient);
}

void UpdateRecord(const TCategoryCounts& aLenient, const TRun& aRun, const conformance::TCheck& aCheck) {
  std::ofstream floors(kFloorFile);
  conformance::WriteFloors(floors, aLenient);
  std::ofstream passing(kPassingFile);
  conformance::WriteNames(passing, aRun.Matching);
  ASSERT_TRUE(floors && passing) << "cannot rewrite " << kFloorFile << " and " << kPassingFile;
  for (const std::string& failure : aCheck.Failures) std::printf("dropped: %s\n", failure.c_str());
  std::printf("rewrote %s and %s (%zu new matches)\n", kFloorFile.c_str(), kPassingFile.c_str(),
              aCheck.NewPasses.size());
}

// The suite's folder, with its fonts set up; empty when it is missing.
fs::path SuiteFolder() {
  const char* suiteDir = std::getenv("VEKT_REFERENCE_SUITE");
  const fs::path suite =
      suiteDir ? fs::path(suiteDir) : fs::path(VEKT_SHARED_DIR) / "testdata" / "resvg" / "tests";
  if (!fs::is_directory(suite)) return {};
  const fs::path fonts = suite.parent_path() / "fonts.conf";
  if (fs::exists(fonts)) setenv("FONTCONFIG_FILE", fonts.c_str(), 0);
  return suite;
}

int LenientTotal(const TRun& aRun) {
  int total = 0;
  for (const auto& [category, c] : aRun.Categories) total += c.Lenient;
  return total;
}

// A pass that keeps only floors (no list of matching tests) in aFile:
// checked against the run, or rewritten from it with VEKT_CONFORMANCE_UPDATE.
void CheckFloorsOnly(const std::string& aFile, const TRun& aRun) {
  TCategoryCounts lenient;
  for (const auto& [category, c] : aRun.Categories) lenient[category] = c.Lenient;
  if (std::getenv("VEKT_CONFORMANCE_UPDATE")) {
    std::ofstream floors(aFile);
    conformance::WriteFloors(floors, lenient);
    ASSERT_TRUE(floors) << "cannot rewrite " << aFile;
    return;
  }
  std::ifstream floorIn(aFile);
  ASSERT_TRUE(floorIn) << "missing " << aFile;
  std::vector<std::string> errors;
  const TCategoryCounts floors = conformance::ReadFloors(floorIn, errors);
  for (const std::string& error : errors) ADD_FAILURE() << aFile << ": " << error;
  for (const std::string& failure : conformance::CheckRun(floors, {}, lenient, aRun.Tests, aRun.Matching).Failures)
    ADD_FAILURE() << failure;
}

TEST(Conformance, ReferenceSuite) {
  const fs::path suite = SuiteFolder();
  if (suite.empty()) VEKT_MISSING_INPUT("no reference suite");
  const char* outDir = std::getenv("VEKT_CONFORMANCE_OUT");
  if (outDir) fs::create_directories(outDir);

  const TRun run = RenderSuite(suite, outDir);
  PrintTable(run);

  const bool update = std::getenv("VEKT_CONFORMANCE_UPDATE") != nullptr;
  std::ifstream floorIn(kFloorFile);
  std::ifstream passingIn(kPassingFile);
  if (!update) {
    ASSERT_TRUE(floorIn && passingIn) << "missing " << kFloorFile << " or " << kPassingFile;
  }
  std::vector<std::string> errors;
  const TCategoryCounts floors = conformance::ReadFloors(floorIn, errors);
  for (const std::string& error : errors) ADD_FAILURE() << kFloorFile << ": " << error;
  TCategoryCounts lenient;
  for (const auto& [category, c] : run.Categories) lenient[category] = c.Lenient;
  const conformance::TCheck check =
      conformance::CheckRun(floors, conformance::ReadNames(passingIn), lenient, run.Tests, run.Matching);

  if (update) {
    UpdateRecord(lenient, run, check);
    return;
  }
  for (const std::string& name : check.NewPasses) std::printf("newly matching (not recorded yet): %s\n", name.c_str());
  if (!check.NewPasses.empty()) std::printf("record them with VEKT_CONFORMANCE_UPDATE=1\n");
  for (const std::string& failure : check.Failures) ADD_FAILURE() << failure;
}

// The suite drawn into the Direct3D 11 bitmap target: its floors are kept
// in a file of their own, and it matches at least as many tests as the
// imaging-bitmap context.
TEST(Conformance, ReferenceSuiteDirect3D11Bitmap) {
  const fs::path suite = SuiteFolder();
  if (suite.empty()) VEKT_MISSING_INPUT("no reference suite");
  ASSERT_TRUE(TSVGContextD2d3D11::IsSupported());
  const TRun wic = RenderSuite(suite, nullptr);
  // VEKT_CONFORMANCE_OUT_D3D11=DIR keeps this pass's mismatching pictures.
  const char* outDir = std::getenv("VEKT_CONFORMANCE_OUT_D3D11");
  if (outDir) fs::create_directories(outDir);
  const TRun run = RenderSuite(suite, outDir, [](int aWidth, int aHeight) {
    return RefPtr<ISVGRenderContext>(
        new TSVGContextD2d3D11Bitmap(aWidth, aHeight, csSRGB, true, bqHighQuality, TSVGTextFormattingOptions{}));
  });
  std::printf("Direct3D 11 bitmap target:\n");
  PrintTable(run);
  std::printf("imaging-bitmap context:\n");
  PrintTable(wic);
  EXPECT_GE(LenientTotal(run), LenientTotal(wic)) << "the bitmap target matches fewer tests";
  for (const std::string& name : wic.Matching)
    if (!run.Matching.count(name)) std::printf("matched by the imaging-bitmap context only: %s\n", name.c_str());
  for (const std::string& name : run.Matching)
    if (!wic.Matching.count(name)) std::printf("matched by the bitmap target only: %s\n", name.c_str());

  CheckFloorsOnly(kD3D11FloorFile, run);
}

// Tests the imaging-bitmap context matches that the canvas back end cannot,
// by what its canvas and fonts are.
const std::set<std::string> kCanvasKnownDifferences = {
    // Canvas gradients pad (no spread method), radial ones have no focal
    // point and their transform keeps no skew.
    "paint-servers/linearGradient/attributes-via-xlink-href-complex-order",
    "paint-servers/linearGradient/attributes-via-xlink-href-from-radialGradient",
    "paint-servers/radialGradient/attributes-via-xlink-href-from-linearGradient",
    "paint-servers/radialGradient/attributes-via-xlink-href-only-required",
    "paint-servers/radialGradient/fx-resolving-2",
    "paint-servers/radialGradient/fy-resolving-2",
    "paint-servers/radialGradient/gradientUnits=userSpaceOnUse-with-percent",
    // A canvas gradient spans the bounds of the path it paints, and text is
    // painted one glyph outline at a time.
    "painting/fill/linear-gradient-on-text",
    "painting/fill/radial-gradient-on-text",
    "painting/stroke/radial-gradient-on-text",
    // The toolkit's fonts give no decoration metrics: lines sit at the SVG
    // font fallbacks (fractions of the ascent).
    "text/lengthAdjust/with-underline",
    "text/text-decoration/all-types-inline",
    "text/text-decoration/indirect",
    "text/text-decoration/indirect-with-multiple-colors",
    "text/text-decoration/style-resolving-1",
    "text/text-decoration/style-resolving-3",
    "text/text-decoration/tspan-decoration",
    "text/text-decoration/underline",
    "text/text-decoration/underline-with-rotate-list-3",
    "text/text-decoration/underline-with-rotate-list-4",
};

// The suite drawn through the canvas back end (SVGRenderToBitmap into a
// toolkit bitmap): its floors are kept in a file of their own, and of the
// tests the imaging-bitmap context matches it matches at least 95 %, the
// known differences left out.
TEST(Conformance, ReferenceSuiteCanvas) {
  const fs::path suite = SuiteFolder();
  if (suite.empty()) VEKT_MISSING_INPUT("no reference suite");
  const TRun wic = RenderSuite(suite, nullptr);
  // VEKT_CONFORMANCE_OUT_CANVAS=DIR keeps this pass's mismatching pictures.
  const char* outDir = std::getenv("VEKT_CONFORMANCE_OUT_CANVAS");
  if (outDir) fs::create_directories(outDir);
  const TScratchFile scratch;
  const TRun run = RenderSuite(suite, outDir, CanvasPainter(suite, scratch.Path));
  std::printf("canvas back end:\n");
  PrintTable(run);
  int considered = 0, matched = 0;
  for (const std::string& name : wic.Matching) {
    if (kCanvasKnownDifferences.count(name)) continue;
    ++considered;
    if (run.Matching.count(name)) {
      ++matched;
    } else {
      std::printf("matched by the imaging-bitmap context only: %s\n", name.c_str());
    }
  }
  std::printf("parity: the canvas matches %d of the %d tests the imaging-bitmap context matches (%zu known "
              "differences left out): %.1f %%\n",
              matched, considered, kCanvasKnownDifferences.size(), considered ? 100.0 * matched / considered : 100.0);
  EXPECT_GE(matched * 100, considered * 95) << "the canvas matches less than 95 % of the imaging-bitmap context";

  CheckFloorsOnly(kCanvasFloorFile, run);
}

}  // namespace
}  // namespace vekt
