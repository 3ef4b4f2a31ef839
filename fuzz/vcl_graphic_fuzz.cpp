// Loads arbitrary bytes as an SVG picture (TVektGraphic.LoadFromStream) and
// draws it at 48 x 32 pixels. Bad text shows its error message instead of
// the drawing; anything else (a crash, a sanitizer report, a hang, a huge
// allocation, an exception) is a bug.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "windows/Graphic/Graphic.h"
#include "windows/Package.h"

namespace rtl = vekt::platform::rtl;
namespace pvcl = vekt::platform::vcl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every input is parsed and rendered: bound the work per input.
  if (size > 16384) return 0;
  vekt::vcl::InitializePackage();
  auto graphic = rtl::MakeRef<vekt::vcl::TVektGraphic>();
  rtl::TMemoryStream stream;
  stream.WriteBuffer(data, static_cast<int64_t>(size));
  stream.SetPosition(0);
  graphic->LoadFromStream(stream);
  auto bitmap = rtl::MakeRef<pvcl::TBitmap>();
  bitmap->SetPixelFormat(pvcl::pf32bit);
  bitmap->SetSize(48, 32);
  graphic->Draw(bitmap->GetCanvas(), pvcl::TRect{0, 0, 48, 32});
  return 0;
}
