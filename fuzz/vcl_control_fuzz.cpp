// Reads arbitrary bytes as the stored SVG text ("SVGComp") of a TVektControl
// in a form file and paints the form. An input whose first byte is odd has
// the rest compressed first, so its SVG text reaches the parser and the
// renderer through the control; an even one is stored as it is, as a
// damaged or hostile file would hold it. Errors of reading are exceptions of
// the general class, parse errors show as the control's message; anything
// else (a crash, a sanitizer report, a hang, a huge allocation, another
// exception type) is a bug.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormFile.h"
#include "platform/rtl/ZLib.h"
#include "platform/vcl/Forms.h"
#include "windows/Package.h"

namespace rtl = vekt::platform::rtl;
namespace pvcl = vekt::platform::vcl;

namespace {

std::string Hex(const std::string& aBytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < aBytes.size(); ++i) {
    if (i % 32 == 0) text += "\n      ";
    const auto byte = static_cast<unsigned char>(aBytes[i]);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::string Compressed(const std::string& aText) {
  rtl::TMemoryStream out;
  {
    rtl::TZCompressionStream compressor(out, rtl::TZCompressionLevel::zcDefault);
    compressor.WriteBuffer(aText.data(), static_cast<int64_t>(aText.size()));
    compressor.Finish();
  }
  return std::string(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.GetSize()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every input is parsed and rendered: bound the work per input.
  if (size < 1 || size > 16384) return 0;
  vekt::vcl::InitializePackage();
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) bytes = Compressed(bytes);
  const std::string text =
      "object Form1: TForm\n"
      "  Width = 80\n"
      "  Height = 60\n"
      "  object Svg1: TVektControl\n"
      "    Width = 64\n"
      "    Height = 48\n"
      "    SVGComp = {" +
      Hex(bytes) + "}\n  end\nend\n";
  auto form = rtl::MakeRef<pvcl::TForm>();
  try {
    rtl::TStringStream stream(text);
    rtl::ReadComponent(stream, *form);
  } catch (const rtl::Exception&) {
    return 0;
  }
  form->HandleNeeded();
  pvcl::Application().PaintInvalidWindows();
  return 0;
}
