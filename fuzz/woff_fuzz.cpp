// Converts WOFF data to sfnt.
#include <cstddef>
#include <cstdint>

#include "Common/FontFiles/SFNTConvertWOFF.h"
#include "platform/rtl/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // This cap of 1 MiB also keeps the int32_t cast below lossless.
  if (size > 1 << 20) return 0;
  vekt::TSFNTFontStreamRef source(data, static_cast<int32_t>(size));
  vekt::TSFNTFontStream destination;
  // Only the library's exception class counts as rejection; other types escape.
  try {
    vekt::WOFFReadHeader(source, destination);
  } catch (const vekt::platform::rtl::Exception&) {
  }
  return 0;
}
