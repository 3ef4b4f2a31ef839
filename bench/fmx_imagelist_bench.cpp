// The cross-platform image list with 500 icons in 3 styles (normal, 20 %
// opacity, saturated) at resolutions 16, 32 and 48:
// - the full build: every icon rendered in every style at every resolution,
//   reported in ms and as ms per icon (one icon: 3 styles x 3 sizes);
// - inserting one icon at index 0 of the built list: one row of renders
//   while the rest of the grid moves down, reported in ms and as renders.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "crossplatform/ImageListFMX.h"

namespace {

constexpr int kIcons = 500;

std::string Icon(int aIndex) {
  const int hue = aIndex * 37 % 360;
  return R"x(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><circle cx="12" cy="12" r="9" fill="hsl()x" +
         std::to_string(hue) +
         R"x(,70%,50%)" stroke="#222" stroke-width="1.5"/><path d="M7 12l3 3 7-7" fill="none" stroke="white" )x"
         R"x(stroke-width="2"/><rect x="2" y="2" width=")x" +
         std::to_string(3 + aIndex % 5) + R"x(" height="3" rx="1" fill="#444"/></svg>)x";
}

vekt::RefPtr<vekt::TVektImageList> BuildList() {
  auto list = vekt::MakeRef<vekt::TVektImageList>();
  list->BeginUpdate();
  list->SetSize(16, 16);
  list->ResolutionsRegister({16, 32, 48});
  for (int i = 0; i < kIcons; ++i) list->AddSVG(Icon(i), "icon" + std::to_string(i));
  list->SVGStyles().Add().SetStyleName("Normal");
  list->SVGStyles().Add().SetOuterSVGType(vekt::ostOpacity);
  list->SVGStyles().Add().SetOuterSVGType(vekt::ostSaturate);
  list->EndUpdate();
  return list;
}

void BM_FullBuild(benchmark::State& state) {
  double ms = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto list = BuildList();
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(list->Count());
  }
  state.counters["ms_per_icon"] = ms / double(state.iterations()) / kIcons;
}
BENCHMARK(BM_FullBuild)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_InsertAtZero(benchmark::State& state) {
  auto list = BuildList();
  int renders = 0;
  list->OnProgress = [&](vekt::TVektBaseImageList*, vekt::TSVGProgressStage aStage, int, int, int,
                         const std::string&) { renders += aStage == vekt::psRender; };
  for (auto _ : state) {
    list->InsertSVG(0, Icon(kIcons), "inserted");
    state.PauseTiming();
    list->DeleteSVG(0);
    state.ResumeTiming();
  }
  state.counters["renders_per_insert"] = double(renders) / double(state.iterations());
}
BENCHMARK(BM_InsertAtZero)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
