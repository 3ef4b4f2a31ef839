// The example documents painted by the GDI+ context and by the imaging-bitmap
// Direct2D context: milliseconds per frame, each document parsed once and
// painted into a new 400 x 400 target per frame.
#include <benchmark/benchmark.h>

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
  }
  return true;
}

const bool kRegistered = Register();

}  // namespace
BENCHMARK_MAIN();
