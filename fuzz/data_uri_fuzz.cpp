// Decodes arbitrary data: URI payloads. A payload either decodes completely
// or raises ESvgParserException with nothing written to the stream.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Common/Core/StringParser.h"
#include "platform/rtl/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vekt::TSVGStringParser parser(text, false, false);
  vekt::platform::rtl::TMemoryStream stream;
  try {
    const vekt::TSVGMimeType type = parser.ReadData(stream);
    if (type > vekt::mtUnsupported || stream.GetPosition() != 0) __builtin_trap();
  } catch (const vekt::ESvgParserException&) {
    if (stream.GetSize() != 0) __builtin_trap();
  }
  try {
    vekt::SVGPercentDecode(text);
  } catch (const vekt::ESvgParserException&) {
  }
  return 0;
}
