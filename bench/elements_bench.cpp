// Throughput of turning a large real-world-like SVG (about 5 MB, some
// 50,000 elements: layers of groups, paths, rects, circles, text with
// spans, a style element with class, id, descendant and child rules) into
// an element tree with a computed style for every element: parse, build
// the tree, then walk it as a paint pass does, each element cascading from
// its parent's computed record. A second benchmark repeats only the walk
// over a built tree, where the typed attributes and evaluated style sheets
// are cached.
//
// Memory is measured by counting the bytes the program has allocated: the
// peak above the level at the start of an iteration, per element.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "Common/Elements/ElementCore.h"
#include "Common/Elements/RenderState.h"
#include "tests/Common/Elements/test_root.h"

namespace {

std::atomic<int64_t> gLiveBytes{0};
std::atomic<int64_t> gPeakBytes{0};
std::atomic<int64_t> gAllocations{0};

void Allocated(void* aPointer) {
  if (!aPointer) return;
  const int64_t live = gLiveBytes += static_cast<int64_t>(malloc_usable_size(aPointer));
  ++gAllocations;
  int64_t peak = gPeakBytes.load(std::memory_order_relaxed);
  while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live)) {
  }
}

void Freed(void* aPointer) {
  if (aPointer) gLiveBytes -= static_cast<int64_t>(malloc_usable_size(aPointer));
}

}  // namespace

// GCC pairs the malloc and free inside these replacements with the new and
// delete expressions they serve and warns about a mismatch that is not one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t aSize) {
  void* p = std::malloc(aSize ? aSize : 1);
  if (!p) throw std::bad_alloc();
  Allocated(p);
  return p;
}
void* operator new[](size_t aSize) { return operator new(aSize); }
void operator delete(void* aPointer) noexcept {
  Freed(aPointer);
  std::free(aPointer);
}
void operator delete[](void* aPointer) noexcept { operator delete(aPointer); }
void operator delete(void* aPointer, size_t) noexcept { operator delete(aPointer); }
void operator delete[](void* aPointer, size_t) noexcept { operator delete(aPointer); }
#pragma GCC diagnostic pop

namespace {

using namespace vekt;

constexpr const char* kStyle = R"(
    .layer { fill: #336699; stroke: #1a1a1a; stroke-width: 0.5 }
    .layer.alt { fill: #996633 }
    .hl { fill: orange; fill-opacity: 0.8 }
    g.layer > rect { opacity: 0.9; stroke-dasharray: 2 1 }
    .layer circle { stroke: #cc0000; stroke-width: 2px }
    .label { font-family: 'DejaVu Sans', sans-serif; font-size: 12px; font-weight: bold }
    text.label tspan { baseline-shift: super; font-weight: bolder }
    .shape:first-child { stroke-linejoin: round }
    .icon path { fill: none; stroke: currentColor; stroke-linecap: round }
    #layer7 { fill: red !important }
    .muted { opacity: 0.5; color: #777 }
    polygon { fill-rule: evenodd }
    .grid line { stroke: #dddddd; stroke-width: 0.25 }
  )";

// One layer: 8 elements, about 1.1 KB.
void AppendLayer(std::string& s, int i) {
  const std::string n = std::to_string(i);
  const std::string x = std::to_string(i % 97 * 3);
  const std::string y = std::to_string(i % 89 * 2);
  s += "  <g id=\"layer" + n + "\" class=\"layer" + (i % 3 == 0 ? " alt" : "") +
       "\" transform=\"translate(" + x + "," + y + ")\">\n";
  s += "    <path class=\"shape\" id=\"p" + n + "\" d=\"M " + x + "," + y +
       " c 10.5,-20.25 50.25,-20.75 60.125,0.5 l 20,60 l -12.5,4.25 q 8,6 -3.5,12.75 "
       "a 5,5 0 0 1 -10,0 h -100 v -20 c 1.25,-3.5 4.75,-6.125 8.5,-6.125 s 7.25,2.625 8.5,6.125 "
       "l 3.75,-1.5 l 2.25,4.75 l -4.5,2.25 c -0.5,2.5 -2.75,4.5 -5.25,4.5 c -2.5,0 -4.75,-2 "
       "-5.25,-4.5 l -4.5,-2.25 l 2.25,-4.75 z m 40.5,10.25 c 3.125,0 5.625,2.5 5.625,5.625 "
       "s -2.5,5.625 -5.625,5.625 s -5.625,-2.5 -5.625,-5.625 s 2.5,-5.625 5.625,-5.625 z\" style=\"stroke-miterlimit:4;fill-opacity:0.75\" />\n";
  s += "    <rect class=\"hl\" id=\"r" + n + "\" x=\"" + x + "\" y=\"" + y +
       "\" width=\"40\" height=\"30\" rx=\"2.5\" fill=\"#ff6600\" />\n";
  s += "    <circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"7.5\" fill=\"none\" "
       "stroke-opacity=\"0.6\" />\n";
  s += "    <text class=\"label\" x=\"" + x + "\" y=\"" + y + "\" font-size=\"10\">Layer " + n +
       " <tspan font-style=\"italic\">caf&#233;</tspan></text>\n";
  s += "    <g class=\"icon muted\"><path d=\"M 1,1 L 9,9 M 9,1 L 1,9\" "
       "stroke-width=\"1.5\" /><polygon points=\"0,0 10,0 10,10 0,10 5,5\" /></g>\n";
  s += "  </g>\n";
}

std::string MakeDocument() {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"1200\" height=\"800\" viewBox=\"0 0 1200 800\" color=\"#202020\" "
      "font-size=\"14\">\n  <title>Bench</title>\n  <style>";
  s += kStyle;
  s += "</style>\n  <defs><linearGradient id=\"grad\"><stop offset=\"0\" stop-color=\"#000\"/>"
       "<stop offset=\"1\" stop-color=\"#fff\"/></linearGradient></defs>\n";
  for (int i = 0; s.size() < 5 * 1024 * 1024; ++i) AppendLayer(s, i);
  s += "</svg>\n";
  return s;
}

const std::string& Document() {
  static const std::string doc = MakeDocument();
  return doc;
}

// The walk of a paint pass: each element cascades from the record its
// parent left in the root, and the root's record is restored after the
// element's subtree.
void StyleTree(ISVGRoot* aRoot, IXMLNode* aNode, int64_t& aCount) {
  auto* element = dynamic_cast<ISVGElement*>(aNode);
  if (!element) return;
  const TSVGStyleAttributeRec parent = aRoot->CSASave();
  element->ApplyStyle(aRoot, parent);
  ++aCount;
  platform::xml::IXMLNodeList* children = aNode->GetChildNodes();
  for (int i = 0; i < children->GetCount(); ++i) StyleTree(aRoot, children->Get(i).get(), aCount);
  aRoot->CSARestore(parent);
}

int64_t StyleDocument(TSVGRoot& aRoot, ISVGXMLDocument& aDoc) {
  int64_t count = 0;
  aRoot.GetCSA()->Init();
  StyleTree(&aRoot, aDoc.GetDocumentElement().get(), count);
  return count;
}

void Setup() {
  RegisterZovDomVendor();
  RegisterSaxParser();
}

void BM_BuildTreeAndStyle(benchmark::State& state) {
  Setup();
  const std::string& text = Document();
  int64_t elements = 0;
  int64_t peak = 0;
  int64_t allocations = 0;
  for (auto _ : state) {
    const int64_t base = gLiveBytes.load();
    gPeakBytes = base;
    const int64_t allocationsBefore = gAllocations.load();
    {
      auto root = MakeRef<test::TTestSVGRoot>();
      RefPtr<ISVGXMLDocument> doc = test::TestRootLoad(*root, "bench.svg", text);
      elements = StyleDocument(*root, *doc);
      benchmark::DoNotOptimize(root->GetCSA()->GetCurFontSize());
      root->Clear();
    }
    peak = std::max(peak, gPeakBytes.load() - base);
    allocations = gAllocations.load() - allocationsBefore;
  }
  state.SetItemsProcessed(state.iterations() * elements);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["peak_bytes_per_element"] = static_cast<double>(peak) / elements;
  state.counters["allocs_per_element"] = static_cast<double>(allocations) / elements;
}
BENCHMARK(BM_BuildTreeAndStyle)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RestyleBuiltTree(benchmark::State& state) {
  Setup();
  auto root = MakeRef<test::TTestSVGRoot>();
  RefPtr<ISVGXMLDocument> doc = test::TestRootLoad(*root, "bench.svg", Document());
  int64_t elements = StyleDocument(*root, *doc);
  int64_t allocations = 0;
  for (auto _ : state) {
    const int64_t allocationsBefore = gAllocations.load();
    elements = StyleDocument(*root, *doc);
    allocations = gAllocations.load() - allocationsBefore;
  }
  state.SetItemsProcessed(state.iterations() * elements);
  state.counters["allocs_per_element"] = static_cast<double>(allocations) / elements;
  root->Clear();
}
BENCHMARK(BM_RestyleBuiltTree)->Unit(benchmark::kMillisecond);

// A long run of siblings under sibling and position rules, styled through
// the elements' own interface between renders, as a program reading the
// computed style of every element does in a style pass.
constexpr int kSiblings = 25000;

std::string SiblingsDocument(const char* aStyle) {
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>";
  s += aStyle;
  s += "</style><g id=\"g\">";
  for (int i = 0; i < kSiblings; ++i) s += i == kSiblings / 2 ? "<rect class=\"a\"/>" : "<rect/>";
  return s + "</g></svg>";
}

// The saved style of every child of the group, asked one by one.
void StyleSiblings(ISVGRoot* aRoot, IXMLNode* aGroup) {
  platform::xml::IXMLNodeList* children = aGroup->GetChildNodes();
  for (int i = 0; i < children->GetCount(); ++i) {
    auto* element = dynamic_cast<ISVGElement*>(children->Get(i).get());
    if (element) benchmark::DoNotOptimize(element->GetSavedStyle(aRoot).CurFontSize);
  }
}

void BM_StyleSiblingsThroughTheInterface(benchmark::State& state) {
  Setup();
  auto root = MakeRef<test::TTestSVGRoot>();
  RefPtr<ISVGXMLDocument> doc = test::TestRootLoad(
      *root, "bench.svg", SiblingsDocument(".a ~ rect { fill: blue } rect:nth-child(3n) { stroke: red }"));
  IXMLNode* group = &test::TestElement<TSVGElement>(*doc, "g");
  for (auto _ : state) {
    // A new sheet: every element matches the rules again.
    doc->StyleSheetClear();
    TSVGStylePass pass(root.get());
    StyleSiblings(root.get(), group);
  }
  state.SetItemsProcessed(state.iterations() * kSiblings);
  root->Clear();
}
BENCHMARK(BM_StyleSiblingsThroughTheInterface)->Unit(benchmark::kMillisecond);

// A class set on one element in the middle of the run, under rules whose
// sibling combinators read no class, and the styles asked again.
void BM_ClassChangeAmongSiblings(benchmark::State& state) {
  Setup();
  auto root = MakeRef<test::TTestSVGRoot>();
  RefPtr<ISVGXMLDocument> doc =
      test::TestRootLoad(*root, "bench.svg", SiblingsDocument("rect + rect { opacity: 0.5 } .b { stroke-width: 2 }"));
  IXMLNode* group = &test::TestElement<TSVGElement>(*doc, "g");
  StyleSiblings(root.get(), group);
  RefPtr<IXMLNode> middle = group->GetChildNodes()->Get(kSiblings / 2 + 1);
  bool set = false;
  for (auto _ : state) {
    set = !set;
    middle->SetAttribute("class", set ? std::optional<std::string>("b") : std::nullopt);
    StyleSiblings(root.get(), group);
  }
  state.SetItemsProcessed(state.iterations());
  root->Clear();
}
BENCHMARK(BM_ClassChangeAmongSiblings)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
