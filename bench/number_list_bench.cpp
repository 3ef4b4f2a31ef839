// Throughput of the number-list reader on a points-style list of about 1 MB.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Common/Core/StringParser.h"
#include "platform/rtl/Format.h"

namespace {

// Generates comma-joined pairs from a fixed seed, so each run parses the same input, then times
// one parser pass over the text per iteration. The text is built before the loop and stays out of
// the timing.
std::string MakePointList(size_t targetBytes) {
  std::string text;
  text.reserve(targetBytes + 64);
  uint32_t seed = 12345;
  while (text.size() < targetBytes) {
    seed = seed * 1664525u + 1013904223u;
    // Two decimals, from -500 to 499.99, so minus signs are parsed as well: a remainder of 12345
    // gives 123.45 - 500 = -376.55.
    const double x = static_cast<double>(seed % 100000) / 100.0 - 500.0;
    seed = seed * 1664525u + 1013904223u;
    const double y = static_cast<double>(seed % 100000) / 100.0;
    text += vekt::platform::rtl::FloatToStr(x);
    text += ',';
    text += vekt::platform::rtl::FloatToStr(y);
    text += ' ';
  }
  return text;
}

void BM_ReadNumberArray(benchmark::State& state) {
  const std::string text = MakePointList(1 << 20);
  std::vector<double> numbers;
  for (auto _ : state) {
    vekt::TSVGStringParser parser(text, false, false);
    const bool ok = parser.ReadNumberArray(numbers);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(numbers.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["numbers"] = static_cast<double>(numbers.size());
}
BENCHMARK(BM_ReadNumberArray)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
