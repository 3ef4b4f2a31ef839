// WOFF 1.0 and WOFF2 decoding of a real font, in bytes of sfnt output a second.
#include <benchmark/benchmark.h>

#include <string>

#include "Common/FontFiles/SFNTConvertWOFF.h"
#include "Common/FontFiles/SFNTConvertWOFF2.h"
#include "platform/rtl/Stream.h"
#include "tests/Common/FontFiles/FontBuilder.h"
#include "tests/support/FileBytes.h"

namespace {

// Times two font decoders through one shared loop: each benchmark compresses the same TrueType
// file once, then Decode unpacks it into a new stream on every iteration. The function-local
// statics keep file reading and compression out of the timed loop, and they survive when the
// library calls a benchmark function again to settle its iteration count.
const std::string& Ttf() {
  static const std::string ttf =
      vekt::platform::rtl::ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  return ttf;
}

template <class Convert>
void Decode(benchmark::State& state, const std::string& file, Convert convert) {
  int64_t produced = 0;
  for (auto _ : state) {
    // New streams on each pass, so no read position or earlier output carries over.
    vekt::TSFNTFontStreamRef source(file.data(), static_cast<int32_t>(file.size()));
    vekt::TSFNTFontStream destination;
    convert(source, destination);
    benchmark::DoNotOptimize(destination.Memory());
    produced += destination.Size();
  }
  state.SetBytesProcessed(produced);
  state.counters["input_bytes"] = static_cast<double>(file.size());
}

void BM_WoffDecode(benchmark::State& state) {
  static const std::string woff = vekt::fontbuilder::BuildWoff(Ttf());
  Decode(state, woff, vekt::WOFFReadHeader);
}
BENCHMARK(BM_WoffDecode)->Unit(benchmark::kMillisecond);

void BM_Woff2Decode(benchmark::State& state) {
  static const std::string woff2 = vekt::test::ToWoff2(Ttf());
  Decode(state, woff2, vekt::WOFF2ReadHeader);
}
BENCHMARK(BM_Woff2Decode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
