#pragma once
// Helpers of the desktop package's tests: the Direct3D 11 device switched
// off for a scope, bitmaps of one colour and their pixels, and documents
// parsed into a root.

#include <cstdint>
#include <string>

#include "Common/Xml/SaxParser.h"
#include "platform/d3d11/D3D11.h"
#include "platform/rtl/Stream.h"
#include "windows/ElementsVCL/ElementsVCL.h"
#include "windows/Render/ContextD2d3D11.h"

namespace vekt::vcl::testing_support {

namespace pvcl = platform::vcl;

// No Direct3D 11 device can be made within the scope; the shared device is
// dropped on entry and on exit, so the next request asks the drivers again.
class TNoDirect3D11 {
 public:
  TNoDirect3D11() {
    platform::d3d11::D3DSetDriverLimits({false, false, platform::d3d11::D3D_FEATURE_LEVEL_11_1,
                                         platform::d3d11::D3D_FEATURE_LEVEL_11_1});
    TSVGContextD2d3D11::SharedResourcesRelease();
  }
  ~TNoDirect3D11() {
    platform::d3d11::D3DSetDriverLimits(FSaved);
    TSVGContextD2d3D11::SharedResourcesRelease();
  }

 private:
  platform::d3d11::TD3DDriverLimits FSaved = platform::d3d11::D3DGetDriverLimits();
};

// A 32-bit bitmap of the alpha format, every pixel aARGB (straight colour).
inline RefPtr<TBitmap> FilledBitmap(int aWidth, int aHeight, uint32_t aARGB,
                                    pvcl::TAlphaFormat aAlphaFormat = pvcl::afPremultiplied) {
  auto bitmap = MakeRef<TBitmap>();
  bitmap->SetPixelFormat(pvcl::pf32bit);
  bitmap->SetAlphaFormat(aAlphaFormat);
  bitmap->SetSize(aWidth, aHeight);
  for (int y = 0; y < aHeight; ++y)
    for (int x = 0; x < aWidth; ++x) bitmap->SetPixelARGB(x, y, aARGB);
  return bitmap;
}

inline void ParseInto(ISVGRoot* aRoot, const std::string& aSvg) {
  platform::rtl::TStringStream stream(aSvg);
  TSVGSaxParser parser;
  parser.Parse(stream, aRoot, nullptr);
}

}  // namespace vekt::vcl::testing_support
