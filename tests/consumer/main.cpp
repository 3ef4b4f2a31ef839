// A program of its own that uses the installed library: it draws a small
// document with the desktop back end and checks one pixel.

#include <cstdint>
#include <cstdio>
#include <string>

#include "Common/Elements/RenderToContext.h"
#include "Common/Elements/Root.h"
#include "Common/Render/Bitmap.h"
#include "Common/Xml/SaxParser.h"
#include "crossplatform/Package.h"
#include "platform/rtl/Stream.h"
#include "windows/Package.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/Render/PathDataD2D.h"

namespace {

using namespace vekt;

// The root is the factory that parsing and rendering ask for their objects. Path data comes from
// the Direct2D classes, the same back end as the context made in main. Text layouts and font
// collections are null, which suffices here because the document holds no text.
class TConsumerRoot : public TSVGRoot {
 public:
  // A constant clock keeps the picture the same from run to run.
  uint32_t GetTimerTime() override { return 0; }
  RefPtr<ISVGTextLayout> CreateTextLayout() override { return nullptr; }
  RefPtr<ISVGCustomFontCollection> CreateCustomFontCollection() override { return nullptr; }
  RefPtr<ISVGPathData> CreatePathData() override { return MakeRef<TSVGPathDataD2D>(); }
  RefPtr<ISVGPathDataList> CreatePathDataList() override { return MakeRef<TSVGPathDataListD2D>(); }
  RefPtr<ISVGRoot> CreateRoot(const TSVGIri&) override { return MakeRef<TConsumerRoot>(); }
  RefPtr<ISVGRoot> CreateCopy() override {
    auto copy = MakeRef<TConsumerRoot>();
    copy->Assign(this);
    return copy;
  }
  void RegisterFontCollections(ISVGFontSource*) override {}
};

}  // namespace

int main() {
  vcl::InitializePackage();
  fmx::InitializePackage();
  auto root = MakeRef<TConsumerRoot>();
  platform::rtl::TStringStream text(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
      "<defs><linearGradient id=\"g\"><stop stop-color=\"#00ff00\"/></linearGradient></defs>"
      "<circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"url(#g)\"/></svg>");
  TSVGSaxParser().Parse(text, root.get(), nullptr);
  RefPtr<ISVGRenderContext> rc(new TSVGContextD2dWic(20, 20, csSRGB, true, bqHighQuality));
  if (!rc->BeginScene()) return 1;
  rc->Clear(0);
  SVGRenderToRenderContext(root.get(), rc.get(), 20, 20, TSVGRenderOptions{sroClippath, sroFilters}, true,
                           arXMidYMid, arMeet);
  rc->EndScene();
  TSVGMapGuard map(rc.get());
  if (!map.Map(maRead)) {
    std::fprintf(stderr, "consumer: cannot read the picture\n");
    return 1;
  }
  // The 10 x 10 view box fills 20 x 20 pixels, so one unit is 2 pixels and the circle's centre (5,
  // 5) lands on pixel (10, 10). Its address is 10 whole strides down plus 10 pixels of 4 bytes.
  const uint32_t centre = *reinterpret_cast<const uint32_t*>(map->GetData() + 10 * map->GetStride() + 10 * 4);
  const uint32_t corner = *reinterpret_cast<const uint32_t*>(map->GetData());
  // A gradient with a single stop paints that stop's colour everywhere, hence opaque green at the
  // centre. The corner lies outside the circle, whose radius is 8 pixels, and keeps the 0 from
  // Clear.
  if (centre != 0xFF00FF00u || corner != 0) {
    std::fprintf(stderr, "consumer: wrong picture (centre %08x, corner %08x)\n", centre, corner);
    return 1;
  }
  std::printf("consumer: %s and %s draw\n", vcl::PackageName(), fmx::PackageName());
  return 0;
}
