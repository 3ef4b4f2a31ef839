// Reads arbitrary bytes as an SVG document into a root and paints it fitted
// into a 64 x 64 picture with filters and clip paths on, once through the
// imaging-bitmap context (software filters and masks) and once through the
// Direct3D 11 bitmap target (effect chains), so that fuzzed
// documents reach the element tree, paint servers, masks, markers and the
// filter graph, not only the parser. The small target keeps each run short
// whatever sizes the document asks for.
//
// Load and render failures are exceptions of the general class; anything
// else (a crash, a sanitizer report, a hang, another exception type) is a
// bug. Documents are read from memory and reach no file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Common/Elements/RenderToContext.h"
#include "Common/Xml/SaxParser.h"
#include "RenderRoot.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/Render/ContextD2d3D11Bitmap.h"

namespace {

constexpr int kSide = 64;

void Render(vekt::ISVGRoot* aRoot, vekt::ISVGRenderContext* aRC) {
  using vekt::platform::rtl::Exception;
  if (!aRC->BeginScene()) return;
  try {
    aRC->Clear(0);
    vekt::SVGRenderToRenderContext(aRoot, aRC, kSide, kSide,
                                   vekt::TSVGRenderOptions{vekt::sroClippath, vekt::sroFilters}, true,
                                   vekt::arXMidYMid, vekt::arMeet);
  } catch (const Exception&) {
  }
  try {
    aRC->EndScene();
  } catch (const Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  using vekt::platform::rtl::Exception;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto root = vekt::MakeRef<vekt::TSVGRenderRoot>();
  // Every external resource the document names is the document itself, so
  // documents that refer to themselves from outside (through use, image or
  // feImage) are exercised too.
  root->SetOnLoadExternalResource([&text](vekt::ISVGReferer*, const vekt::TSVGIri&,
                                          vekt::platform::rtl::TStream& aStream, vekt::TSVGMimeType&,
                                          bool& aLoaded) {
    aStream.Write(text.data(), static_cast<int64_t>(text.size()));
    aLoaded = true;
  });
  try {
    vekt::platform::rtl::TStringStream stream(text);
    vekt::TSVGSaxParser parser;
    parser.Parse(stream, root.get(), nullptr);
  } catch (const Exception&) {
    return 0;
  }
  if (!root->GetSVG()) return 0;

  vekt::RefPtr<vekt::ISVGRenderContext> wic(
      new vekt::TSVGContextD2dWic(kSide, kSide, vekt::csSRGB, true, vekt::bqHighQuality));
  Render(root.get(), wic.get());
  vekt::RefPtr<vekt::ISVGRenderContext> d3d11(new vekt::TSVGContextD2d3D11Bitmap(
      kSide, kSide, vekt::csSRGB, true, vekt::bqHighQuality, vekt::TSVGTextFormattingOptions{}));
  Render(root.get(), d3d11.get());
  return 0;
}
