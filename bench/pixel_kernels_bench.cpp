// Throughput of the software pixel layer on a 1000 x 1000 map, in
// megapixels per second.

#include <benchmark/benchmark.h>

#include <memory>

#include "Common/Render/FilterKernels.h"
#include "Common/Render/MapData.h"

namespace {

using vekt::TSVGMapData;

// Times colour-space conversion, normal blending and arithmetic compositing on maps of one size.
// Each benchmark makes its own gradient maps before the loop, so building them is not timed. The
// conversion works in place on a single map, while the two filters read a source and a backdrop
// and write to a third map. Rates come from the iteration count times the pixels in a map.
constexpr int kSide = 1000;
constexpr double kMegapixels = kSide * kSide / 1e6;

std::unique_ptr<TSVGMapData> MakeGradientMap(bool premultiplied) {
  auto map = std::make_unique<TSVGMapData>(kSide * kSide * 4, kSide * 4, kSide, kSide, vekt::csSRGB,
                                           premultiplied, vekt::maReadWrite);
  for (int y = 0; y < kSide; ++y) {
    vekt::PSVGPixelRec row = map->Row(y);
    for (int x = 0; x < kSide; ++x) {
      // Alpha ramps along the row in integer steps: 0 at x = 0, 127 at x = 500 and 254 at x = 999,
      // so a row mixes transparent and nearly opaque pixels.
      const auto a = static_cast<uint8_t>(x * 255 / kSide);
      row[x] = vekt::TSVGPixelRec{static_cast<uint8_t>(y % 256), static_cast<uint8_t>(x % 256), a, a};
    }
  }
  return map;
}

void SetRate(benchmark::State& state) {
  state.counters["Mpixel/s"] =
      benchmark::Counter(kMegapixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A round trip sRGB <-> linear with un-premultiplying and premultiplying.
void BM_ColorSpaceConvert(benchmark::State& state) {
  auto map = MakeGradientMap(true);
  for (auto _ : state) {
    map->Convert(vekt::csLinear, true);
    // Going back to sRGB leaves the map in the colour space the next iteration starts from.
    map->Convert(vekt::csSRGB, true);
    benchmark::ClobberMemory();
  }
  // Two conversions per iteration, so 10 iterations count as 20 megapixels.
  state.counters["Mpixel/s"] =
      benchmark::Counter(2 * kMegapixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ColorSpaceConvert)->Unit(benchmark::kMillisecond);

void BM_BlendNormal(benchmark::State& state) {
  auto source = MakeGradientMap(true);
  auto backdrop = MakeGradientMap(true);
  auto out = MakeGradientMap(true);
  for (auto _ : state) {
    vekt::render::TSVGFilterBlend(*source, *backdrop, vekt::bmNormal, {0, 0}, {0, 0}, *out).Execute();
    benchmark::ClobberMemory();
  }
  SetRate(state);
}
BENCHMARK(BM_BlendNormal)->Unit(benchmark::kMillisecond);

void BM_CompositeArithmetic(benchmark::State& state) {
  auto source = MakeGradientMap(true);
  auto backdrop = MakeGradientMap(true);
  auto out = MakeGradientMap(true);
  for (auto _ : state) {
    vekt::render::TSVGFilterComposite(*source, *backdrop, vekt::coArithmetic, 0.5, 0.5, 0.25, 0.1, {0, 0}, {0, 0},
                                      *out)
        .Execute();
    benchmark::ClobberMemory();
  }
  SetRate(state);
}
BENCHMARK(BM_CompositeArithmetic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
