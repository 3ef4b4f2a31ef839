// Reads arbitrary bytes as a form file holding a TVektImageList (items,
// styles, stored resolutions) and renders it at 16 px; inputs starting
// with '#' instead split the rest into an item's text and a style's
// entity value and render that. Errors of reading, parsing or limits are
// exceptions of the general class; anything else (a crash, a sanitizer
// report, a hang, a huge allocation, another exception type) is a bug.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormFile.h"
#include "windows/ImageLists/ImageListVCL.h"
#include "windows/Package.h"

namespace rtl = vekt::platform::rtl;
using vekt::vcl::TVektImageList;

namespace {

void ItemAndEntity(const std::string& aText) {
  const size_t split = aText.find('\n');
  auto list = rtl::MakeRef<TVektImageList>();
  list->AddSVG(aText.substr(0, split));
  auto* style = list->GetSVGStyles().Add();
  rtl::TStringList values;
  for (const std::string& line : style->GetEntityNames())
    values.Add(split == std::string::npos ? line : aText.substr(split + 1));
  style->SetEntityValues(values);
  list->PurgeEntities();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every image is parsed and rendered on its own: bound the work per input.
  if (size > 16384) return 0;
  vekt::vcl::InitializePackage();
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    if (!text.empty() && text[0] == '#') {
      ItemAndEntity(text.substr(1));
      return 0;
    }
    rtl::TStringStream stream(text);
    auto list = rtl::MakeRef<TVektImageList>();
    rtl::ReadComponent(stream, *list);
    if (list->GetWidth() != 16) list->SetSize(16, 16);
  } catch (const rtl::Exception&) {
  }
  return 0;
}
