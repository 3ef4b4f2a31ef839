// Parsing and painting a document of many small filled and stroked paths
// with the command-line renderer's job on the Direct2D back end: time per
// path element, and how many allocations each element costs (operator new
// calls counted by this program, cairo's own allocations not included).
// Also a document of many small shapes painted with gradients that borrow
// their stops through href chains: parsed and painted once, and painted
// again from the parsed tree. And a document of many paths in groups that
// repeat a few style attributes, some filled with gradients of their own.
// And a parsed document of many stroked paths with sharp mitered corners,
// painted again. And an icon (a 24 x 24 view box of a few groups of paths,
// as icon themes draw them) rendered at 32 px over and over, as a batch of
// icons is: the per-document and per-element overheads of the tree walks
// dominate there, not the drawing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>

#include "Common/Elements/RenderToContext.h"
#include "Common/Xml/SaxParser.h"
#include "RenderJob.h"
#include "RenderRoot.h"
#include "platform/rtl/Stream.h"
#include "windows/Render/ContextD2DWic.h"

namespace {

std::atomic<int64_t> gAllocations{0};

}  // namespace

// GCC pairs the malloc and free inside these replacements with the new and
// delete expressions they serve and warns about a mismatch that is not one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t aSize) {
  void* p = std::malloc(aSize ? aSize : 1);
  if (!p) throw std::bad_alloc();
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return p;
}
void* operator new[](size_t aSize) { return operator new(aSize); }
void operator delete(void* aPointer) noexcept { std::free(aPointer); }
void operator delete[](void* aPointer) noexcept { std::free(aPointer); }
void operator delete(void* aPointer, size_t) noexcept { std::free(aPointer); }
void operator delete[](void* aPointer, size_t) noexcept { std::free(aPointer); }
#pragma GCC diagnostic pop

namespace {

// A 1000 x 1000 document of aCount paths, each a line, a quadratic and a
// cubic, filled and stroked.
std::string WriteDocument(int aCount) {
  std::mt19937 random(20261212);
  std::uniform_real_distribution<double> place(0, 980);
  std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">\n";
  char line[256];
  for (int i = 0; i < aCount; ++i) {
    std::snprintf(line, sizeof line,
                  "<path d=\"M%.1f %.1f l10 0 q5 5 -10 10 c 1 2 3 4 5 6 z\" fill=\"#%06x\" stroke=\"#000\" "
                  "stroke-width=\"0.5\"/>\n",
                  place(random), place(random), static_cast<unsigned>(random() & 0xFFFFFF));
    text += line;
  }
  text += "</svg>\n";
  const std::string path =
      (std::filesystem::temp_directory_path() / ("vekt-bench-" + std::to_string(aCount) + ".svg")).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void BM_ParseAndPaintPaths(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string empty = WriteDocument(0), document = WriteDocument(count);
  vekt::TRenderJob job;
  job.Width = 1000;
  job.Height = 1000;
  std::string message;
  // What a document costs without its paths, measured once.
  const int64_t before = gAllocations.load();
  if (!job.RenderFile(empty, message)) state.SkipWithError(message.c_str());
  const int64_t base = gAllocations.load() - before;
  int64_t allocations = 0;
  for (auto _ : state) {
    const int64_t start = gAllocations.load();
    if (!job.RenderFile(document, message)) state.SkipWithError(message.c_str());
    allocations += gAllocations.load() - start - base;
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["allocations_per_element"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() * count);
  std::filesystem::remove(empty);
  std::filesystem::remove(document);
}
BENCHMARK(BM_ParseAndPaintPaths)->Arg(10000)->Unit(benchmark::kMillisecond);

// Writes aText to a temporary file aName and renders it as vekt-render
// does, aSide pixels square, once per iteration; aItems items each.
void RenderFileRepeatedly(benchmark::State& state, const char* aName, const std::string& aText, int aSide,
                          int aItems) {
  const std::string path = (std::filesystem::temp_directory_path() / aName).string();
  std::ofstream(path, std::ios::binary) << aText;
  vekt::TRenderJob job;
  job.Width = aSide;
  job.Height = aSide;
  std::string message;
  for (auto _ : state) {
    if (!job.RenderFile(path, message)) state.SkipWithError(message.c_str());
  }
  state.SetItemsProcessed(state.iterations() * aItems);
  std::filesystem::remove(path);
}

void BM_RenderIcon(benchmark::State& state) {
  std::string text =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">\n"
      "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" "
      "stop-color=\"#fff\"/><stop offset=\"1\" stop-color=\"#888\"/></linearGradient></defs>\n";
  for (int g = 0; g < 4; ++g) {
    text += "<g transform=\"translate(" + std::to_string(g * 5) + " 2)\" opacity=\"0.9\">\n";
    for (int i = 0; i < 4; ++i)
      text += "  <path d=\"M1 " + std::to_string(i * 4 + 1) +
              "h4v3h-4z m1 1 c1 0 2 1 2 2\" fill=\"url(#g)\" stroke=\"#333\" stroke-width=\"0.5\"/>\n";
    text += "  <rect x=\"1\" y=\"18\" width=\"3\" height=\"3\" rx=\"1\" fill=\"#4a90d9\"/>\n</g>\n";
  }
  text += "</svg>\n";
  RenderFileRepeatedly(state, "vekt-bench-icon.svg", text, 32, 1);
}
BENCHMARK(BM_RenderIcon)->Unit(benchmark::kMicrosecond);

// A 1000 x 1000 document of aCount small rectangles, each filled and
// stroked with one of 60 gradients: 20 with five stops each, and a linear
// and a radial one per stop list that borrow it through one or two hrefs.
std::string GradientDocument(int aCount) {
  std::mt19937 random(20261213);
  std::uniform_real_distribution<double> place(0, 980);
  std::string text =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"1000\" "
      "height=\"1000\">\n<defs>\n";
  char line[256];
  for (int g = 0; g < 20; ++g) {
    text += "<linearGradient id=\"b" + std::to_string(g) + "\">";
    for (int k = 0; k < 5; ++k) {
      std::snprintf(line, sizeof line, "<stop offset=\"%d%%\" stop-color=\"#%06x\" stop-opacity=\"0.%d\"/>", k * 25,
                    static_cast<unsigned>(random() & 0xFFFFFF), 9 - k);
      text += line;
    }
    text += "</linearGradient>\n";
    std::snprintf(line, sizeof line,
                  "<linearGradient id=\"l%d\" xlink:href=\"#b%d\" x2=\"0\" y2=\"1\"/>\n"
                  "<radialGradient id=\"r%d\" xlink:href=\"#l%d\" r=\"0.6\"/>\n",
                  g, g, g, g);
    text += line;
  }
  text += "</defs>\n";
  const char kinds[] = {'b', 'l', 'r'};
  for (int i = 0; i < aCount; ++i) {
    std::snprintf(line, sizeof line,
                  "<rect x=\"%.1f\" y=\"%.1f\" width=\"16\" height=\"16\" fill=\"url(#%c%d)\" "
                  "stroke=\"url(#%c%d)\"/>\n",
                  place(random), place(random), kinds[i % 3], static_cast<int>(random() % 20), kinds[(i + 1) % 3],
                  static_cast<int>(random() % 20));
    text += line;
  }
  text += "</svg>\n";
  return text;
}

void BM_ParseAndPaintGradients(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  RenderFileRepeatedly(state, "vekt-bench-gradients.svg", GradientDocument(count), 1000, count);
}
BENCHMARK(BM_ParseAndPaintGradients)->Arg(10000)->Unit(benchmark::kMillisecond);

// A 1000 x 1000 document of aCount small paths, each in a group that gives
// its style in a style attribute, as drawing programs write them: the groups
// repeat a few style texts, and every fourth path is filled with a radial
// gradient of its own whose two stops repeat the same colours.
std::string StyledDocument(int aCount) {
  std::mt19937 random(20261216);
  std::uniform_real_distribution<double> place(0, 980);
  const char* const styles[] = {
      "fill:#d70000; fill-rule:evenodd; stroke:#000000; stroke-width:1.04pt; stroke-linecap:butt; "
      "stroke-linejoin:round; stroke-dasharray:none;",
      "fill:#007900; fill-rule:evenodd; stroke:#000000; stroke-width:1.04pt; stroke-linecap:butt; "
      "stroke-linejoin:round; stroke-dasharray:none;",
      "fill-opacity:1.0; fill-rule:nonzero; fill:black; stroke:none",
  };
  std::string text =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">\n";
  char line[512];
  for (int i = 0; i < aCount; ++i) {
    const double x = place(random), y = place(random);
    if (i % 4 == 3) {
      std::snprintf(line, sizeof line,
                    "<defs><radialGradient id=\"g%d\" cx=\"%.1f\" cy=\"%.1f\" r=\"8\" "
                    "gradientUnits=\"userSpaceOnUse\"><stop offset=\"0%%\" stop-color=\"#ffff00\" "
                    "stop-opacity=\"0.55\"/><stop offset=\"100%%\" stop-color=\"#ffa617\" stop-opacity=\"0.73\"/>"
                    "</radialGradient></defs>\n<g style=\"fill:url(#g%d); fill-rule:evenodd; stroke:none;\">",
                    i, x + 5, y + 5, i);
    } else {
      std::snprintf(line, sizeof line, "<g style=\"%s\">", styles[i % 3]);
    }
    text += line;
    std::snprintf(line, sizeof line, "<path d=\"M%.1f %.1f l10 0 q5 5 -10 10 c 1 2 3 4 5 6 z\"/></g>\n", x, y);
    text += line;
  }
  text += "</svg>\n";
  return text;
}

void BM_ParseAndPaintStyledGroups(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  RenderFileRepeatedly(state, "vekt-bench-styled.svg", StyledDocument(count), 1000, count);
}
BENCHMARK(BM_ParseAndPaintStyledGroups)->Arg(5000)->Unit(benchmark::kMillisecond);

// Parses aText once, then paints it into a new 1000 x 1000 context per
// iteration; aCount items per paint.
void RepaintDocument(benchmark::State& state, const std::string& aText, int aCount) {
  auto root = vekt::MakeRef<vekt::TSVGRenderRoot>();
  vekt::platform::rtl::TStringStream stream(aText);
  vekt::TSVGSaxParser().Parse(stream, root.get(), nullptr);
  for (auto _ : state) {
    vekt::RefPtr<vekt::ISVGRenderContext> rc(
        new vekt::TSVGContextD2dWic(1000, 1000, vekt::csSRGB, true, vekt::bqHighQuality));
    rc->BeginScene();
    rc->Clear(0);
    vekt::SVGRenderToRenderContext(root.get(), rc.get(), 1000, 1000,
                                   vekt::TSVGRenderOptions{vekt::sroClippath, vekt::sroFilters}, false,
                                   vekt::arXMidYMid, vekt::arMeet);
    rc->EndScene();
  }
  state.SetItemsProcessed(state.iterations() * aCount);
}

void BM_RepaintGradients(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  RepaintDocument(state, GradientDocument(count), count);
}
BENCHMARK(BM_RepaintGradients)->Arg(10000)->Unit(benchmark::kMillisecond);

// A 1000 x 1000 document of aCount stroked zigzag paths of 40 segments
// each, with the default miter joins, all in the picture.
std::string ZigzagDocument(int aCount) {
  std::mt19937 random(20261214);
  std::uniform_real_distribution<double> place(0, 960), step(-12, 12);
  std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">\n";
  char number[64];
  for (int i = 0; i < aCount; ++i) {
    std::snprintf(number, sizeof number, "<path d=\"M%.1f %.1f", place(random), place(random));
    text += number;
    for (int s = 0; s < 40; ++s) {
      std::snprintf(number, sizeof number, "l%.1f %.1f", 1 + (s % 2 ? 2 : 0) + step(random) / 6, step(random));
      text += number;
    }
    text += "\" fill=\"none\" stroke=\"#000\" stroke-width=\"1.5\"/>\n";
  }
  text += "</svg>\n";
  return text;
}

void BM_RepaintStrokedZigzags(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  RepaintDocument(state, ZigzagDocument(count), count);
}
BENCHMARK(BM_RepaintStrokedZigzags)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
