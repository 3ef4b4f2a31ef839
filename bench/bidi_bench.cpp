// Bidi levels and reordering of 1 MB of mixed Hebrew, Latin and Arabic text
// with digits and spaces, as one paragraph; reported in MB of UTF-16 text.

#include <benchmark/benchmark.h>

#include <string>

#include "Common/Text/Bidi.h"

namespace {

std::u16string MixedText(size_t aBytes) {
  const std::u16string words[] = {u"שלום ", u"world ", u"مرحبا ", u"123 ", u"עולם, ", u"text. ",
                                  u"كتاب ", u"(٣٤) "};
  std::u16string text;
  for (size_t i = 0; text.size() * 2 < aBytes; ++i) text += words[(i * 7 + i / 3) % 8];
  text.resize(aBytes / 2);
  return text;
}

void BM_BidiLevelsAndReordering(benchmark::State& state) {
  const std::u16string text = MixedText(1 << 20);
  const vekt::TSVGIntArray lineBreaks{static_cast<int32_t>(text.size())};
  for (auto _ : state) {
    vekt::TBidiReference bidi;
    vekt::TSVGIntArray order = bidi.DoBidi(text, 0);
    vekt::TSVGIntArray levels = bidi.GetLevels(lineBreaks);
    benchmark::DoNotOptimize(order.data());
    benchmark::DoNotOptimize(levels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * int64_t(text.size() * 2));
}
BENCHMARK(BM_BidiLevelsAndReordering)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
