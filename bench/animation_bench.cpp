// A document of 1,000 animated elements (animate, animateColor,
// animateTransform, animateMotion and set) stepped 600 frames of 1/60 s,
// the way the animation timer steps a root: frames per second for the
// stepping alone and for stepping plus drawing each frame at 500 x 500.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Common/Package.h"
#include "tests/Common/Elements/test_root.h"
#include "windows/Render/ContextD2DWic.h"

namespace {

using namespace vekt;

constexpr int kElements = 1000;
constexpr int kFrames = 600;
constexpr uint32_t kFrameMs = 1000 / 60;

std::string Document() {
  std::string text =
      "<svg xmlns='http://www.w3.org/2000/svg' width='500' height='500' viewBox='0 0 1000 1000'>\n";
  char line[512];
  for (int i = 0; i < kElements; ++i) {
    const int x = (i % 40) * 25, y = (i / 40) * 40;
    const char* animation = "";
    switch (i % 5) {
      case 0: animation = "<animate attributeName='x' values='0;15;0' dur='2s' repeatCount='indefinite'/>"; break;
      case 1:
        animation = "<animateColor attributeName='fill' from='#3a7bd5' to='#d53a6b' dur='3s' "
                    "repeatCount='indefinite'/>";
        break;
      case 2:
        animation = "<animateTransform attributeName='transform' type='rotate' from='0' to='360' dur='4s' "
                    "repeatCount='indefinite' additive='sum'/>";
        break;
      case 3: animation = "<animateMotion path='M0,0 q10,20 20,0' dur='2.5s' repeatCount='indefinite'/>"; break;
      default: animation = "<set attributeName='height' to='20' begin='1s' dur='1s' repeatCount='indefinite'/>";
    }
    std::snprintf(line, sizeof line,
                  "<rect x='0' y='0' width='15' height='15' fill='#2a9d55' transform='translate(%d,%d)'>%s</rect>\n",
                  x, y, animation);
    text += line;
  }
  return text + "</svg>\n";
}

struct TDocument {
  RefPtr<test::TTestSVGRoot> Root;
  RefPtr<ISVGXMLDocument> Doc;

  TDocument() {
    RegisterVektElements();
    RegisterZovDomVendor();
    RegisterSaxParser();
    Root = MakeRef<test::TTestSVGRoot>();
    Doc = test::TestRootLoad(*Root, "file:///bench/animation.svg", Document());
    Doc->SetTimeContainerIsStarted(true);
  }

  void Step(int aFrame) {
    Root->Clock = static_cast<uint32_t>(aFrame) * kFrameMs;
    Root->DoAnimationTimerSync();
  }
};

void BM_AnimationStep(benchmark::State& aState) {
  for (auto _ : aState) {
    aState.PauseTiming();
    TDocument document;
    aState.ResumeTiming();
    for (int frame = 1; frame <= kFrames; ++frame) document.Step(frame);
  }
  aState.counters["fps"] =
      benchmark::Counter(static_cast<double>(kFrames) * aState.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnimationStep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AnimationStepAndDraw(benchmark::State& aState) {
  for (auto _ : aState) {
    aState.PauseTiming();
    TDocument document;
    RefPtr<TSVGContextD2dWic> rc = MakeRef<TSVGContextD2dWic>(500, 500, csSRGB, true, bqHighQuality);
    aState.ResumeTiming();
    for (int frame = 1; frame <= kFrames; ++frame) {
      document.Step(frame);
      if (!rc->BeginScene()) continue;
      rc->Clear(0xFFFFFFFF);
      document.Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, 500, 500));
      rc->EndScene();
    }
  }
  aState.counters["fps"] =
      benchmark::Counter(static_cast<double>(kFrames) * aState.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnimationStepAndDraw)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
