// Reads arbitrary bytes as a form file holding a cross-platform
// TVektImageList (items, styles, settings, and the toolkit list's sources
// with their PNG sheets, scales and layers), then draws every image at 16
// pixels and renders the list at 16 pixels. Errors of reading, parsing or
// limits are exceptions of the general class; anything else (a crash, a
// sanitizer report, a hang, a huge allocation, another exception type) is
// a bug.
#include <cstddef>
#include <cstdint>
#include <string>

#include "crossplatform/ImageListFMX.h"
#include "crossplatform/Package.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormFile.h"

namespace rtl = vekt::platform::rtl;
using vekt::TVektImageList;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every image is parsed and rendered on its own: bound the work per input.
  if (size > 16384) return 0;
  vekt::fmx::InitializePackage();
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto list = rtl::MakeRef<TVektImageList>();
  try {
    rtl::TStringStream stream(text);
    rtl::ReadComponent(stream, *list);
    for (int i = 0; i < list->Count() && i < 64; ++i) list->Bitmap(16, 16, i);
    if (list->ImageCount() <= 256 && (list->GetWidth() != 16 || list->GetHeight() != 16)) list->SetSize(16, 16);
  } catch (const rtl::Exception&) {
  }
  return 0;
}
