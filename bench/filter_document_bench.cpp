// Painting a parsed 1000 x 1000 document whose two shapes carry filters over
// the whole picture: a plain Gaussian blur and a drop shadow (blur of the
// alpha, offset, flood, composite, merge). Reports milliseconds per frame
// and the share of the frame spent in the blur operations, measured inside
// the render contexts that run them; and the milliseconds per frame of the
// Direct3D 11 bitmap target, whose filters run as effect chains.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Common/Elements/RenderToContext.h"
#include "Common/Xml/SaxParser.h"
#include "RenderRoot.h"
#include "platform/rtl/Stream.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/Render/ContextD2d3D11Bitmap.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSide = 1000;

const char* const kDocument = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000">
  <defs>
    <filter id="blur" filterUnits="userSpaceOnUse" x="0" y="0" width="1000" height="1000">
      <feGaussianBlur stdDeviation="8"/>
    </filter>
    <filter id="shadow" filterUnits="userSpaceOnUse" x="0" y="0" width="1000" height="1000">
      <feGaussianBlur in="SourceAlpha" stdDeviation="6" result="blur"/>
      <feOffset dx="12" dy="12" result="moved"/>
      <feFlood flood-color="#203040" flood-opacity="0.6"/>
      <feComposite in2="moved" operator="in" result="shadow"/>
      <feMerge><feMergeNode in="shadow"/><feMergeNode in="SourceGraphic"/></feMerge>
    </filter>
  </defs>
  <rect x="50" y="50" width="900" height="400" rx="40" fill="#4080c0" filter="url(#blur)"/>
  <rect x="80" y="520" width="840" height="400" rx="40" fill="#e0a030" stroke="#602000" stroke-width="6"
        filter="url(#shadow)"/>
</svg>
)svg";

// Time spent in blur operations by every context of one frame.
struct TBlurClock {
  Clock::duration Spent{};
};

// The software back end, timing its blurs; the contexts it makes for
// offscreen buffers time theirs into the same clock.
class TTimedContext : public vekt::TSVGContextD2dWic {
 public:
  TTimedContext(int aWidth, int aHeight, vekt::TSVGColorSpace aColorSpace, bool aPremultiplied, TBlurClock& aClock)
      : TSVGContextD2dWic(aWidth, aHeight, aColorSpace, aPremultiplied, vekt::bqHighQuality), FClock(aClock) {}

  vekt::RefPtr<vekt::ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight,
                                                            vekt::TSVGColorSpace aColorSpace,
                                                            bool aPremultiplied) override {
    return vekt::RefPtr<vekt::ISVGRenderContext>(
        new TTimedContext(aWidth, aHeight, aColorSpace, aPremultiplied, FClock));
  }
  using TSVGContextD2dWic::CreateRenderContext;

  bool FilterGaussianBlur(vekt::ISVGBuffer* aIn, vekt::ISVGBuffer* aOut, double aRadiusX,
                          double aRadiusY) override {
    const auto start = Clock::now();
    const bool result = TSVGContextD2dWic::FilterGaussianBlur(aIn, aOut, aRadiusX, aRadiusY);
    FClock.Spent += Clock::now() - start;
    return result;
  }

 private:
  TBlurClock& FClock;
};

vekt::RefPtr<vekt::TSVGRenderRoot> ParsedDocument() {
  auto root = vekt::MakeRef<vekt::TSVGRenderRoot>();
  vekt::platform::rtl::TStringStream stream(kDocument);
  vekt::TSVGSaxParser parser;
  parser.Parse(stream, root.get(), nullptr);
  return root;
}

// Paints the document into a new context of aMake per frame; sets the
// milliseconds per frame.
template <class MakeContext>
Clock::duration TimeFrames(benchmark::State& state, MakeContext aMake) {
  auto root = ParsedDocument();
  Clock::duration frames{};
  for (auto _ : state) {
    const auto start = Clock::now();
    vekt::RefPtr<vekt::ISVGRenderContext> rc = aMake();
    rc->BeginScene();
    rc->Clear(0);
    vekt::SVGRenderToRenderContext(root.get(), rc.get(), kSide, kSide,
                                   vekt::TSVGRenderOptions{vekt::sroClippath, vekt::sroFilters}, false,
                                   vekt::arXMidYMid, vekt::arMeet);
    rc->EndScene();
    frames += Clock::now() - start;
  }
  const auto perFrame = std::chrono::duration<double, std::milli>(frames) / static_cast<double>(state.iterations());
  state.counters["ms_per_frame"] = perFrame.count();
  return frames;
}

void BM_BlurAndDropShadowFrame(benchmark::State& state) {
  TBlurClock blur;
  const Clock::duration frames = TimeFrames(state, [&blur] {
    return vekt::RefPtr<vekt::ISVGRenderContext>(new TTimedContext(kSide, kSide, vekt::csSRGB, true, blur));
  });
  state.counters["blur_share_%"] = frames.count() > 0 ? 100.0 * static_cast<double>(blur.Spent.count()) /
                                                            static_cast<double>(frames.count())
                                                      : 0.0;
}
BENCHMARK(BM_BlurAndDropShadowFrame)->Unit(benchmark::kMillisecond);

void BM_BlurAndDropShadowFrameDirect3D11(benchmark::State& state) {
  TimeFrames(state, [] {
    return vekt::RefPtr<vekt::ISVGRenderContext>(new vekt::TSVGContextD2d3D11Bitmap(
        kSide, kSide, vekt::csSRGB, true, vekt::bqHighQuality, vekt::TSVGTextFormattingOptions{}));
  });
}
BENCHMARK(BM_BlurAndDropShadowFrameDirect3D11)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
