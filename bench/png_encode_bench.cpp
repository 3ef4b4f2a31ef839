// PNG encoding of a 1000 x 1000 picture, in megapixels per second, with
// the file's size: a drawing (empty space, flat shapes with smooth edges,
// a gradient), as a render produces, and noise, which holds no matches;
// and of the same drawing at icon size (32 x 32), where the code tables
// made for the one block cost more than the rows.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/codecs/ImageCodecs.h"

namespace {

using vekt::platform::codecs::TRawImage;

constexpr uint32_t kSide = 1000;

void Put(TRawImage& aImage, uint32_t aX, uint32_t aY, uint32_t aBgra) {
  uint8_t* p = aImage.Pixels.data() + (static_cast<size_t>(aY) * aImage.Width + aX) * 4;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(aBgra >> (8 * i));
}

// The drawing at aSide pixels a side, its shapes scaled with it.
TRawImage Drawing(uint32_t aSide = kSide) {
  TRawImage image;
  image.Width = image.Height = aSide;
  image.Pixels.assign(static_cast<size_t>(aSide) * aSide * 4, 0);
  const double scale = static_cast<double>(kSide) / aSide;
  for (uint32_t y = 0; y < aSide; ++y) {
    for (uint32_t x = 0; x < aSide; ++x) {
      // A band of vertical gradient at the top, discs with soft edges below.
      if (y * scale < 250) {
        Put(image, x, y, 0xFF000000u | static_cast<uint32_t>(y * scale * 255 / 250) << 16 | 0x8000u |
                             static_cast<uint32_t>(x * scale * 255 / kSide));
        continue;
      }
      const double u = (x + 0.5) * scale, v = (y + 0.5) * scale;
      for (int disc = 0; disc < 6; ++disc) {
        const double cx = 120 + 150.0 * disc, cy = 400 + 90.0 * (disc % 3), r = 60 + 10.0 * disc;
        const double coverage = std::clamp((r - std::hypot(u - cx, v - cy)) / scale + 0.5, 0.0, 1.0);
        if (coverage > 0)
          Put(image, x, y, static_cast<uint32_t>(coverage * 255) << 24 | (0x203040u * (disc + 1) & 0xFFFFFFu));
      }
    }
  }
  return image;
}

TRawImage Noise() {
  TRawImage image;
  image.Width = image.Height = kSide;
  image.Pixels.resize(static_cast<size_t>(kSide) * kSide * 4);
  uint32_t seed = 1;
  for (uint8_t& byte : image.Pixels) byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  return image;
}

void Encode(benchmark::State& state, const TRawImage& aImage) {
  std::vector<uint8_t> png;
  std::string error;
  for (auto _ : state) {
    if (!vekt::platform::codecs::EncodeImage(vekt::platform::codecs::TImageFormat::ifPng, aImage, png, error))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["Mpixel/s"] = benchmark::Counter(
      double{aImage.Width} * aImage.Height / 1e6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["KiB"] = static_cast<double>(png.size()) / 1024;
}

void BM_PngEncodeDrawing(benchmark::State& state) { Encode(state, Drawing()); }
BENCHMARK(BM_PngEncodeDrawing)->Unit(benchmark::kMillisecond);

void BM_PngEncodeNoise(benchmark::State& state) { Encode(state, Noise()); }
BENCHMARK(BM_PngEncodeNoise)->Unit(benchmark::kMillisecond);

void BM_PngEncodeIcon(benchmark::State& state) { Encode(state, Drawing(32)); }
BENCHMARK(BM_PngEncodeIcon)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
