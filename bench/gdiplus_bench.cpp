// The example documents painted by the GDI+ context and by the imaging-bitmap
// Direct2D context: milliseconds per frame, each document parsed once and
// painted into a new 400 x 400 target per frame; GDI+ also into a metafile
// file written each frame.
//
// Medians of 3 (CPU ms per frame; nice'd, load average about 21 on 8 cores):
//   document        WIC    GDI+   GDI+ into an EMF file
//   animation      0.13   0.12   0.61
//   filters        6.38   5.46   6.31
//   hello          0.10   0.09   1.01
//   paint-servers  0.46   0.48   1.44
//   shapes         0.49   0.29   1.52
//   text           0.67   0.70   2.74
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Elements/RenderToContext.h"
#include "Common/Xml/SaxParser.h"
#include "RenderRoot.h"
#include "platform/rtl/Stream.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/RenderGP/ContextGP.h"

namespace {

using namespace vekt;

constexpr int kSize = 400;

RefPtr<ISVGRenderContext> MakeWic() {
  return RefPtr<ISVGRenderContext>(new TSVGContextD2dWic(kSize, kSize, csSRGB, true, bqHighQuality));
}

RefPtr<ISVGRenderContext> MakeGP() {
  return RefPtr<ISVGRenderContext>(new TSVGContextGP(kSize, kSize, csSRGB, true, bqHighQuality, {}));
}

// A metafile file, written (paths as vectors, the rest as bitmaps) when
// the frame's context goes.
std::string EmfFile() {
  return (std::filesystem::temp_directory_path() / ("vekt-gdiplus-bench-" + std::to_string(getpid()) + ".emf")).string();
}

RefPtr<ISVGRenderContext> MakeEmf() {
  return RefPtr<ISVGRenderContext>(new TSVGContextGP(EmfFile(), kSize, kSize, bqHighQuality, {}));
}

void PaintFrames(benchmark::State& state, const std::string& aFile, RefPtr<ISVGRenderContext> (*aMake)()) {
  std::ifstream in(aFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto root = MakeRef<TSVGRenderRoot>();
  platform::rtl::TStringStream stream(text.str());
  TSVGSaxParser().Parse(stream, root.get(), nullptr);
  for (auto _ : state) {
    RefPtr<ISVGRenderContext> rc = aMake();
    rc->BeginScene();
    rc->Clear(0);
    SVGRenderToRenderContext(root.get(), rc.get(), kSize, kSize, TSVGRenderOptions{sroClippath, sroFilters}, false,
                             arXMidYMid, arMeet);
    rc->EndScene();
  }
  std::error_code ignored;
  std::filesystem::remove(EmfFile(), ignored);
}

bool Register() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(VEKT_EXAMPLES_DIR))
    if (entry.path().extension() == ".svg") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const std::string name = file.stem().string();
    benchmark::RegisterBenchmark(("WIC/" + name).c_str(), PaintFrames, file.string(), &MakeWic)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("GDIPlus/" + name).c_str(), PaintFrames, file.string(), &MakeGP)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("GDIPlusEMF/" + name).c_str(), PaintFrames, file.string(), &MakeEmf)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}

const bool kRegistered = Register();

}  // namespace
BENCHMARK_MAIN();
