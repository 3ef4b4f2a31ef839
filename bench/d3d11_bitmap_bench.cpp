// A 1000 x 1000 frame drawn into the Direct3D 11 bitmap target and read
// back with a read map, against the imaging-bitmap context; and the read
// map alone against a plain copy of 4 MB.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Common/Core/PaintRecords.h"
#include "Common/Render/Bitmap.h"
#include "Common/Render/Brushes.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/Render/ContextD2d3D11Bitmap.h"

namespace {

using namespace vekt;

// Draws one test frame into two kinds of render context and times drawing and reading back
// together, then times the read map by itself. DrawFrame does the painting, and Frame wraps it in
// a scene that is ended before the pixels are mapped. A memcpy of the same number of bytes is the
// yardstick for the map. All of them take the frame's side from this constant.
constexpr int kSize = 1000;

// A gradient background and a grid of translucent circles.
void DrawFrame(ISVGRenderContext& rc) {
  rc.Clear(0xFFFFFFFF);
  auto gradient = MakeRef<TSVGLinGradBrush>();
  gradient->Points().push_back(TSVGGradientPoint::Init(0xFFFF0000, 1, 0));
  gradient->Points().push_back(TSVGGradientPoint::Init(0xFF0000FF, 1, 1));
  // With user space units the end point (1000, 1000) is a position in the drawing, not a fraction
  // of the filled shape, so the colours run diagonally over the whole frame.
  gradient->SetUnits(ouUserSpaceOnUse);
  gradient->SetX2(kSize);
  gradient->SetY2(kSize);
  rc.ApplyFill(gradient.get(), 1, 1, frNonZero);
  rc.FillRect(TSVGRect::Create(0, 0, kSize, kSize));
  auto brush = MakeRef<TSVGSolidBrush>(0x8030C060);
  rc.ApplyFill(brush.get(), 1, 1, frNonZero);
  // Centres go from 25 to 975 in steps of 50. With radius 22 the 400 circles stay inside the frame
  // and 6 units apart, so none blends over another.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) rc.FillCircle(25 + x * 50, 25 + y * 50, 22);
}

// One frame and its pixels read back.
template <class Context>
void Frame(benchmark::State& state, Context& rc) {
  for (auto _ : state) {
    rc.BeginScene();
    DrawFrame(rc);
    rc.EndScene();
    TSVGMapGuard map(&rc);
    if (!map.Map(maRead)) state.SkipWithError("no map");
    benchmark::DoNotOptimize(map->GetData()[0]);
  }
}

void BM_FrameD3D11Bitmap(benchmark::State& state) {
  if (!TSVGContextD2d3D11::IsSupported()) return state.SkipWithError("no Direct3D 11 device");
  // Created once outside the timed loop, so the cost of setting up the context is not part of a
  // frame.
  TSVGContextD2d3D11Bitmap rc(kSize, kSize, csSRGB, true, bqHighQuality, TSVGTextFormattingOptions{});
  Frame(state, rc);
}

void BM_FrameWic(benchmark::State& state) {
  TSVGContextD2dWic rc(kSize, kSize, csSRGB, true, bqHighQuality);
  Frame(state, rc);
}

void BM_ReadMapD3D11Bitmap(benchmark::State& state) {
  if (!TSVGContextD2d3D11::IsSupported()) return state.SkipWithError("no Direct3D 11 device");
  TSVGContextD2d3D11Bitmap rc(kSize, kSize, csSRGB, true, bqHighQuality, TSVGTextFormattingOptions{});
  // The frame is drawn once before timing starts, and the loop only maps it.
  rc.BeginScene();
  DrawFrame(rc);
  rc.EndScene();
  for (auto _ : state) {
    TSVGMapGuard map(&rc);
    if (!map.Map(maRead)) state.SkipWithError("no map");
    benchmark::DoNotOptimize(map->GetData()[0]);
  }
  state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}

void BM_PlainCopy4MB(benchmark::State& state) {
  std::vector<uint8_t> source(kSize * kSize * 4, 0x5A), target(kSize * kSize * 4);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    // Makes the compiler treat memory as read and changed here, so it can't drop the repeated copy
    // of unchanged bytes.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kSize * kSize * 4);
}

BENCHMARK(BM_FrameD3D11Bitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMapD3D11Bitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy4MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
