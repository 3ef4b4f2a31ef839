// Throughput of the neighbourhood filter kernels on a 1000 x 1000
// premultiplied map, in megapixels per second, beside a plain copy of the
// same map (the memory bandwidth they are measured against).

#include <benchmark/benchmark.h>

#include <memory>

#include "Common/Render/FilterBlur.h"
#include "Common/Render/FilterMorphology.h"
#include "Common/Render/MapData.h"

namespace {

using vekt::TSVGMapData;

constexpr int kSide = 1000;
constexpr double kMegapixels = kSide * kSide / 1e6;

std::unique_ptr<TSVGMapData> MakeMap() {
  auto map = std::make_unique<TSVGMapData>(kSide * kSide * 4, kSide * 4, kSide, kSide, vekt::csSRGB, true,
                                           vekt::maReadWrite);
  for (int y = 0; y < kSide; ++y) {
    vekt::PSVGPixelRec row = map->Row(y);
    for (int x = 0; x < kSide; ++x) {
      const auto a = static_cast<uint8_t>((x ^ y) & 0xFF);
      row[x] = vekt::TSVGPixelRec{static_cast<uint8_t>(a / 2), static_cast<uint8_t>(a / 3), a, a};
    }
  }
  return map;
}

void SetRate(benchmark::State& state) {
  state.counters["Mpixel/s"] =
      benchmark::Counter(kMegapixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Copy(benchmark::State& state) {
  auto source = MakeMap();
  auto dest = MakeMap();
  for (auto _ : state) {
    dest->Copy(*source);
    benchmark::DoNotOptimize(dest->GetData());
  }
  SetRate(state);
}
BENCHMARK(BM_Copy);

// The cost per pixel does not depend on the content, so a source used as
// scratch by earlier runs measures the same.
void BM_GaussianBlur(benchmark::State& state) {
  auto source = MakeMap();
  auto dest = MakeMap();
  const auto deviation = static_cast<double>(state.range(0));
  for (auto _ : state) {
    vekt::render::SVGGaussianBlur4(*source, *dest, deviation, deviation);
    benchmark::DoNotOptimize(dest->GetData());
  }
  SetRate(state);
}
BENCHMARK(BM_GaussianBlur)->Arg(2)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_Morphology(benchmark::State& state) {
  auto source = MakeMap();
  auto dest = MakeMap();
  const auto radius = static_cast<int>(state.range(0));
  for (auto _ : state) {
    vekt::render::SVGMorphology(*source, *dest, state.range(1) != 0, radius, radius);
    benchmark::DoNotOptimize(dest->GetData());
  }
  SetRate(state);
}
BENCHMARK(BM_Morphology)->Args({10, 0})->Args({10, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
