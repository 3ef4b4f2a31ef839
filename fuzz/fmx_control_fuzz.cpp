// Reads arbitrary bytes as a form file of a cross-platform form holding the
// package's controls (their settings, links by name and "SVGComp" text)
// and paints the form at 64 x 64 pixels, so the stored text is parsed and
// drawn. Errors of reading, parsing or limits are exceptions of the
// general class; anything else (a crash, a sanitizer report, a hang, a
// huge allocation, another exception type) is a bug.
#include <cstddef>
#include <cstdint>
#include <string>

#include "crossplatform/Package.h"
#include "platform/fmx/Forms.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormFile.h"

namespace rtl = vekt::platform::rtl;
namespace fmx = vekt::platform::fmx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every control parses and renders its text: bound the work per input.
  if (size > 16384) return 0;
  vekt::fmx::InitializePackage();
  // A broken document is painted with its message, not reported here.
  fmx::SetExceptionHandler([](const std::exception&) {});
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto form = rtl::MakeRef<fmx::TForm>();
  form->SetClientSize(64, 64);
  try {
    rtl::TStringStream stream(text);
    rtl::ReadComponent(stream, *form);
  } catch (const rtl::Exception&) {
  }
  fmx::TBitmap picture;
  form->PaintTo(picture);
  return 0;
}
