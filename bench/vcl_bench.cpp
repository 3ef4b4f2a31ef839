// The widget set's drawing costs: a canvas drawing a 512 x 512
// premultiplied bitmap, and an 800 x 600 form painted and presented on an
// X11 window (skipped without a display).

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/x11/X11WindowSystem.h"

namespace vcl = vekt::platform::vcl;
namespace rtl = vekt::platform::rtl;

// Measures two separate costs: blending one bitmap onto another in memory, and repainting a form
// through a real window. The first needs no window system; the second installs one in the global
// application object for its duration and must take it out again.
static void BM_CanvasDrawPremultiplied512(benchmark::State& state) {
  auto target = rtl::MakeRef<vcl::TBitmap>();
  target->SetPixelFormat(vcl::pf32bit);
  target->SetSize(512, 512);
  auto source = rtl::MakeRef<vcl::TBitmap>();
  source->SetPixelFormat(vcl::pf32bit);
  source->SetAlphaFormat(vcl::afPremultiplied);
  source->SetSize(512, 512);
  // Alpha is x / 2, from 0 at the left edge to 255 at x = 510, so the blend meets every alpha
  // value.
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) source->SetPixelARGB(x, y, uint32_t(x / 2) << 24 | 0xFF4020u);
  vcl::TCanvas& canvas = target->GetCanvas();
  for (auto _ : state) {
    canvas.Draw(0, 0, source.get());
    benchmark::DoNotOptimize(target->ScanLine(0));
  }
}
BENCHMARK(BM_CanvasDrawPremultiplied512)->Unit(benchmark::kMillisecond);

namespace {
class TFilledForm : public vcl::TForm {
 protected:
  void Paint() override {
    GetCanvas().Brush().SetColor(vcl::clTeal);
    GetCanvas().FillRect({20, 20, 780, 580});
  }
};
}  // namespace

static void BM_PresentForm800x600OnX11(benchmark::State& state) {
  std::unique_ptr<vcl::TX11WindowSystem> system = vcl::TX11WindowSystem::Open();
  if (!system) {
    state.SkipWithError("no X display");
    return;
  }
  vcl::Application().SetWindowSystem(system.get());
  {
    auto form = rtl::MakeRef<TFilledForm>();
    form->SetBounds(0, 0, 800, 600);
    form->Show();
    // Handles messages pending after Show before timing starts.
    vcl::Application().ProcessMessages();
    for (auto _ : state) {
      form->Repaint();
      // Inside the loop, so the time for the sync counts towards each frame.
      system->GetDisplay().Sync();
    }
  }
  // The application was given a raw pointer; clear it before the unique_ptr destroys the window
  // system on return.
  vcl::Application().SetWindowSystem(nullptr);
}
BENCHMARK(BM_PresentForm800x600OnX11)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
