// The cross-platform controls in a form, painted headless:
// - a 500 x 500 TVektControl showing examples/animation.svg at scene scale
//   2 (a 1000 x 1000 buffer), one animation step of 25 ms per frame;
// - a form of 100 TVektImage icons of 32 x 32, every icon drawn again each
//   frame (and, for comparison, the same form painted unchanged).
// Each reports frames per second and "outside_engine": the share of a
// frame spent outside the engine's rendering (buffers, drawing them onto
// the form, the form's own paint), from the engine alone rendering the
// same steps into bitmaps of the same sizes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Common/Elements/AnimationTimer.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/RenderToContext.h"
#include "Common/Xml/SaxParser.h"
#include "crossplatform/ControlFMX.h"
#include "crossplatform/ElementsFMX.h"
#include "crossplatform/ImageFMX.h"
#include "platform/fmx/Forms.h"
#include "platform/rtl/StringList.h"

namespace {

namespace fmx = vekt::platform::fmx;
using Clock = std::chrono::steady_clock;

constexpr int kEngineFrames = 40;
constexpr uint32_t kStepMs = 25;
const vekt::TSVGRenderOptions kOptions{vekt::sroFilters, vekt::sroClippath};

std::string AnimationFile() { return std::string(VEKT_SOURCE_DIR) + "/examples/animation.svg"; }

std::string Icon(int aIndex) {
  const int hue = aIndex * 37 % 360;
  return R"x(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><defs><linearGradient id="g" x2="0" y2="1">)x"
         R"x(<stop offset="0" stop-color="hsl()x" + std::to_string(hue) + R"x(,70%,60%)"/>)x"
         R"x(<stop offset="1" stop-color="hsl()x" + std::to_string((hue + 40) % 360) +
         R"x(,70%,35%)"/></linearGradient></defs>)x"
         R"x(<rect x="2" y="2" width="20" height="20" rx="4" fill="url(#g)"/>)x"
         R"x(<path d="M7 12l3 3 7-7" fill="none" stroke="#fff" stroke-width="2" stroke-linecap="round"/>)x"
         R"x(<circle cx="18" cy="6" r=")x" + std::to_string(1 + aIndex % 3) + R"x(" fill="#fd0"/></svg>)x";
}

vekt::platform::rtl::TStringList Lines(const std::string& aText) {
  vekt::platform::rtl::TStringList lines;
  lines.SetText(aText);
  return lines;
}

double Seconds(Clock::duration aDuration) { return std::chrono::duration<double>(aDuration).count(); }

// Seconds per frame of the engine alone, as a control's view renders:
// aStep, then every root into a bitmap context of its own (made once)
// inside a scene, cleared first.
template <class Step>
double EngineFrameTime(std::vector<vekt::RefPtr<vekt::ISVGRoot>>& aRoots, int aSide, bool aAutoViewBox, Step&& aStep) {
  std::vector<std::unique_ptr<fmx::TBitmap>> bitmaps;
  std::vector<vekt::RefPtr<vekt::ISVGRenderContext>> contexts;
  for (size_t i = 0; i < aRoots.size(); ++i) {
    bitmaps.push_back(std::make_unique<fmx::TBitmap>(aSide, aSide));
    contexts.push_back(vekt::TSVGRenderContextManager::CreateRenderContextBitmap(bitmaps.back().get()));
  }
  const auto start = Clock::now();
  for (int frame = 0; frame < kEngineFrames; ++frame) {
    aStep(frame);
    for (size_t i = 0; i < aRoots.size(); ++i) {
      vekt::TSVGSceneScope scene(contexts[i].get());
      contexts[i]->Clear(0);
      vekt::SVGRenderToRenderContext(aRoots[i].get(), contexts[i].get(), aSide, aSide, kOptions, aAutoViewBox,
                                     vekt::arXMidYMid, vekt::arMeet);
      scene.End();
    }
  }
  return Seconds(Clock::now() - start) / kEngineFrames;
}

void Report(benchmark::State& state, double aFrameSeconds, double aEngineSeconds) {
  state.counters["fps"] = aFrameSeconds > 0 ? 1 / aFrameSeconds : 0;
  state.counters["outside_engine"] = aFrameSeconds > 0 ? 1 - aEngineSeconds / aFrameSeconds : 0;
}

void BM_AnimatedControlAtScale2(benchmark::State& state) {
  auto form = vekt::MakeRef<fmx::TForm>();
  form->SetClientSize(500, 500);
  form->SetSceneScale(2);
  auto control = vekt::MakeRef<vekt::TVektControl>();
  control->SetBounds(0, 0, 500, 500);
  control->SetParent(form.get());
  control->SetFilename(AnimationFile());
  control->SetAutoViewbox(true);
  // Stepped by hand: a paused timer moves its targets by the step asked.
  auto timer = vekt::TVektAnimationTimer::Create(nullptr);
  control->SetAnimationTimer(timer.get());
  control->ParseSVG();
  timer->SetIsStarted(true);
  timer->SetIsPaused(true);
  fmx::TBitmap picture;
  // The picture changes a second later (the squares move).
  const auto row = [&] {
    std::vector<fmx::TAlphaColor> pixels;
    for (int x = 0; x < picture.Width(); ++x) pixels.push_back(picture.Pixel(x, picture.Height() * 5 / 16));
    return pixels;
  };
  form->PaintTo(picture);
  const std::vector<fmx::TAlphaColor> before = row();
  timer->AdvanceFrame(1000);
  form->PaintTo(picture);
  if (row() == before) {
    state.SkipWithError("the animation does not move");
    return;
  }
  const auto start = Clock::now();
  int64_t frames = 0;
  for (auto _ : state) {
    timer->AdvanceFrame(kStepMs);
    form->PaintTo(picture);
    ++frames;
  }
  const double frameSeconds = Seconds(Clock::now() - start) / double(frames);

  std::vector<vekt::RefPtr<vekt::ISVGRoot>> roots{vekt::MakeRef<vekt::TSVGRootFmx>()};
  vekt::TSVGSaxParser parser;
  parser.Parse(AnimationFile(), roots[0].get(), nullptr);
  auto engineTimer = vekt::TVektAnimationTimer::Create(nullptr);
  engineTimer->TargetAdd(dynamic_cast<vekt::ISVGAnimationTimerTarget*>(roots[0].get()));
  engineTimer->SetIsStarted(true);
  engineTimer->SetIsPaused(true);
  const double engine = EngineFrameTime(roots, 1000, true, [&](int) { engineTimer->AdvanceFrame(kStepMs); });
  Report(state, frameSeconds, engine);
}
BENCHMARK(BM_AnimatedControlAtScale2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HundredIcons(benchmark::State& state) {
  const bool redraw = state.range(0) != 0;
  auto form = vekt::MakeRef<fmx::TForm>();
  form->SetClientSize(400, 400);
  std::vector<vekt::RefPtr<vekt::TVektImage>> icons;
  for (int i = 0; i < 100; ++i) {
    auto icon = vekt::MakeRef<vekt::TVektImage>();
    icon->SetBounds(float(i % 10) * 40 + 4, float(i / 10) * 40 + 4, 32, 32);
    icon->SetSVG(Lines(Icon(i)));
    icon->SetParent(form.get());
    icons.push_back(icon);
  }
  fmx::TBitmap picture;
  form->PaintTo(picture);
  const auto start = Clock::now();
  int64_t frames = 0;
  for (auto _ : state) {
    if (redraw)
      for (auto& icon : icons) icon->Repaint();
    form->PaintTo(picture);
    ++frames;
  }
  const double frameSeconds = Seconds(Clock::now() - start) / double(frames);

  std::vector<vekt::RefPtr<vekt::ISVGRoot>> roots;
  for (int i = 0; i < 100; ++i) {
    roots.push_back(vekt::MakeRef<vekt::TSVGRootFmx>());
    vekt::TSVGSaxParser parser;
    parser.Parse(Lines(Icon(i)), roots.back().get());
  }
  const double engine = redraw ? EngineFrameTime(roots, 32, true, [](int) {}) : 0;
  Report(state, frameSeconds, engine);
}
BENCHMARK(BM_HundredIcons)->Arg(1)->Arg(0)->ArgName("redraw")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
