// Runs the colour and paint readers over arbitrary text with every parser
// flavour: a plain parser with exceptions off and on, either case rule, and
// the CSS parser that always raises.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Common/Core/CssParser.h"
#include "Common/Core/PaintRecords.h"
#include "Common/Core/StringParser.h"
#include "platform/rtl/Exception.h"

namespace {

using vekt::TSVGStringParser;

template <class Reader>
void Run(TSVGStringParser& parser, Reader&& reader) {
  try {
    reader(parser);
  } catch (const vekt::ESvgParserException&) {
  } catch (const vekt::platform::rtl::EConvertError&) {
  }
}

void ReadAll(TSVGStringParser& parser, double opacity) {
  Run(parser, [&](TSVGStringParser& p) {
    uint32_t color = 0;
    p.SetPos(0);
    p.ReadColor(color, opacity);
  });
  Run(parser, [](TSVGStringParser& p) {
    vekt::TSVGPaintColor paint;
    p.SetPos(0);
    if (p.ReadPaintColor(paint)) (void)paint.GetAsString();
  });
  Run(parser, [](TSVGStringParser& p) {
    vekt::TSVGPaint paint;
    p.SetPos(0);
    if (p.ReadPaint(paint)) (void)paint.GetAsString();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the opacity, including values outside 0..1.
  const double opacity = (static_cast<int>(data[0]) - 64) / 64.0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (bool caseSensitive : {false, true}) {
    for (bool exceptions : {false, true}) {
      TSVGStringParser parser(text, caseSensitive, exceptions);
      ReadAll(parser, opacity);
    }
  }
  vekt::TSVGCssParser css(text);
  ReadAll(css, opacity);
  return 0;
}
