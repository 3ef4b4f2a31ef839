// Path throughput: reading about 1 MB of path text into a point-list path,
// and flattening a path of many curves and arcs.

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>

#include "Common/Render/PathDataUtil.h"
#include "Common/Render/PathString.h"
#include "platform/rtl/Format.h"

namespace {

using vekt::MakeRef;
using vekt::RefPtr;
using vekt::TSVGPathDataUtil;

class TRandom {
 public:
  // A coordinate in 0..1000 with two decimals.
  std::string Coord() { return vekt::platform::rtl::FloatToStr(static_cast<double>(Next() % 100000) / 100.0); }
  std::string Pair() {
    std::string pair = Coord();
    pair += ',';
    pair += Coord();
    return pair;
  }
  uint32_t Next() { return FSeed = FSeed * 1664525u + 1013904223u; }

 private:
  uint32_t FSeed = 12345;
};

// Appends the parts in order (no temporaries joined with operator+).
void Cat(std::string& aText, std::initializer_list<std::string> aParts) {
  for (const std::string& part : aParts) aText += part;
}

// A mix of the commands found in drawings exported by editors.
std::string MakePathText(size_t targetBytes) {
  TRandom random;
  std::string text;
  text.reserve(targetBytes + 256);
  auto add = [&](const char* aCommand, int aPairs) {
    text += aCommand;
    for (int i = 0; i < aPairs; ++i) {
      text += random.Pair();
      text += ' ';
    }
  };
  while (text.size() < targetBytes) {
    add("M", 1);
    add("L", 2);
    add("C", 3);
    add("s", 2);
    add("Q", 2);
    add("t", 1);
    add("A", 1);
    text += "30 0 1 ";
    add("", 1);
    Cat(text, {"h", random.Coord(), " v", random.Coord(), " z "});
  }
  return text;
}

void BM_ParsePathString(benchmark::State& state) {
  const std::string text = MakePathText(1 << 20);
  size_t entries = 0;
  for (auto _ : state) {
    RefPtr<TSVGPathDataUtil> path = MakeRef<TSVGPathDataUtil>();
    path->ParseSVGPathString(text);
    entries = path->GetData().size();
    benchmark::DoNotOptimize(entries);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_ParsePathString)->Unit(benchmark::kMillisecond);

// A complex outline: a random walk of small relative curves and arcs in
// figures of 200 segments, as in map outlines or traced drawings.
std::string MakeOutlineText(int aSegments) {
  TRandom random;
  auto delta = [&]() { return vekt::platform::rtl::FloatToStr(static_cast<double>(random.Next() % 4000) / 100.0 - 20); };
  std::string text;
  for (int i = 0; i < aSegments; ++i) {
    if (i % 200 == 0) {
      if (i > 0) text += "z ";
      Cat(text, {"M", random.Pair(), " "});
    }
    switch (random.Next() % 4) {
      case 0:
        Cat(text, {"c", delta(), ",", delta(), " ", delta(), ",", delta(), " ", delta(), ",", delta(), " "});
        break;
      case 1:
        Cat(text, {"q", delta(), ",", delta(), " ", delta(), ",", delta(), " "});
        break;
      case 2:
        Cat(text, {"a10,15 30 0 1 ", delta(), ",", delta(), " "});
        break;
      default:
        Cat(text, {"l", delta(), ",", delta(), " "});
        break;
    }
  }
  text += 'z';
  return text;
}

// Segments produced per second by the flattening of a complex path.
void BM_FlattenPath(benchmark::State& state) {
  RefPtr<TSVGPathDataUtil> path = MakeRef<TSVGPathDataUtil>();
  path->ParseSVGPathString(MakeOutlineText(20000));
  size_t segments = 0;
  for (auto _ : state) {
    path->Flatten(0.25);
    segments = 0;
    for (const vekt::TSVGPolygon& polygon : path->GetPolygonList()) segments += polygon.size() - 1;
    benchmark::DoNotOptimize(segments);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(segments));
  state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_FlattenPath)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
