// A document of 1,000 animated elements (animate, animateColor,
// animateTransform, animateMotion and set) stepped 600 frames of 1/60 s,
// the way the animation timer steps a root: frames per second for the
// stepping alone and for stepping plus drawing each frame at 500 x 500, and
// the same in a desktop control.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Common/Package.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "tests/Common/Elements/test_root.h"
#include "windows/Controls/Control.h"
#include "windows/Package.h"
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

// The same document in a 500 x 500 desktop control on a headless form,
// stepped as the timer steps its root. Frames only mark a repaint here, so
// each frame's step and paint are timed apart; the paint renders into the
// control's buffer and copies it onto the form. "copy_ms" is what painting
// the unchanged control costs (the buffer copy and the form's background),
// "render_ms" the rest of a frame's paint.
class TBenchControl : public vcl::TVektControl {
 public:
  void Repaint() override { FView.SetNeedsRepaint(true); }
};

struct TDesktopControl {
  RefPtr<platform::vcl::TForm> Form;
  RefPtr<TBenchControl> Control;
  ISVGAnimationTimerTarget* Target = nullptr;

  TDesktopControl() {
    vcl::InitializePackage();
    Form = MakeRef<platform::vcl::TForm>();
    Form->SetBounds(0, 0, 520, 520);
    Form->HandleNeeded();
    Control = MakeRef<TBenchControl>();
    Control->SetBounds(0, 0, 500, 500);
    Control->SetParent(Form.get());
    platform::rtl::TStringList lines;
    lines.SetText(Document());
    Control->SetSVGLines(lines);
    Paint();
    Target = dynamic_cast<ISVGAnimationTimerTarget*>(Control->GetSVGRoot().get());
    Target->DoAnimationTimerStart();
  }
  void Paint() {
    Control->Invalidate();
    platform::vcl::Application().PaintInvalidWindows();
  }
};

double Seconds(std::chrono::steady_clock::duration aDuration) {
  return std::chrono::duration<double>(aDuration).count();
}

void BM_DesktopControlFrames(benchmark::State& aState) {
  using Clock = std::chrono::steady_clock;
  double step = 0, paint = 0, copy = 0;
  int frames = 0;
  for (auto _ : aState) {
    aState.PauseTiming();
    TDesktopControl desktop;
    aState.ResumeTiming();
    for (int frame = 1; frame <= kFrames; ++frame) {
      const Clock::time_point t0 = Clock::now();
      desktop.Target->DoAnimationAdvanceFrame(kFrameMs);
      const Clock::time_point t1 = Clock::now();
      desktop.Paint();
      const Clock::time_point t2 = Clock::now();
      desktop.Paint();  // nothing changed: the buffer is copied only
      const Clock::time_point t3 = Clock::now();
      step += Seconds(t1 - t0);
      paint += Seconds(t2 - t1);
      copy += Seconds(t3 - t2);
      ++frames;
    }
  }
  aState.counters["fps"] = frames / (step + paint);
  aState.counters["step_ms"] = 1e3 * step / frames;
  aState.counters["render_ms"] = 1e3 * (paint - copy) / frames;
  aState.counters["copy_ms"] = 1e3 * copy / frames;
}
BENCHMARK(BM_DesktopControlFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Painting the control when nothing changed: microseconds per paint.
void BM_DesktopControlUnchangedPaint(benchmark::State& aState) {
  TDesktopControl desktop;
  for (auto _ : aState) desktop.Paint();
}
BENCHMARK(BM_DesktopControlUnchangedPaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
