// Runs the string parser's number, length, list, IRI and url() readers on
// arbitrary text, with errors raised and with errors only recorded.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Core/StringParser.h"
#include "platform/rtl/StringList.h"

namespace {

using vekt::ESvgParserException;
using vekt::TSVGStringParser;

template <typename Reader>
void Run(std::string_view text, bool exceptions, Reader reader) {
  TSVGStringParser parser(text, false, exceptions);
  try {
    reader(parser);
  } catch (const ESvgParserException&) {
  }
  // A reader may stop anywhere, but never outside the text.
  if (parser.GetPos() < 0 || parser.GetPos() > parser.GetLength()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool exceptions : {false, true}) {
    Run(text, exceptions, [](TSVGStringParser& p) {
      double value;
      while (!p.AtEnd()) {
        const int32_t before = p.GetPos();
        p.ReadNumber(value);
        if (p.GetPos() == before) p.IncPos();
      }
    });
    Run(text, exceptions, [](TSVGStringParser& p) {
      // The reader's own conversion of short numbers must agree with the
      // general one on the span it consumed.
      double value = 0;
      p.SkipWhiteSpace();
      const int32_t start = p.GetPos();
      const bool ok = p.ReadNumber(value);
      std::string span = p.SubString(start, p.GetPos() - start);
      // An exponent letter with no exponent after it stays consumed.
      while (!span.empty() && std::string_view("eE \t\r\n,").find(span.back()) != std::string_view::npos)
        span.pop_back();
      double expected = 0;
      if (ok && span.find_first_of(" \t\r\n,") == std::string::npos &&
          (!vekt::SVGConvertNumber(span, expected) ||
           std::memcmp(&expected, &value, sizeof value) != 0))
        __builtin_trap();
    });
    Run(text, exceptions, [](TSVGStringParser& p) { p.ReadFloat(0); });
    Run(text, exceptions, [](TSVGStringParser& p) {
      int32_t value;
      p.ReadInteger(value);
    });
    Run(text, exceptions, [](TSVGStringParser& p) {
      std::vector<double> numbers;
      p.ReadNumberArray(numbers);
    });
    Run(text, exceptions, [](TSVGStringParser& p) {
      std::vector<vekt::TSVGDimension> lengths;
      p.ReadDimArray(lengths);
    });
    Run(text, exceptions, [](TSVGStringParser& p) {
      std::vector<double> numbers;
      p.ReadSeparatedNumbers(numbers, U';');
    });
    Run(text, exceptions, [](TSVGStringParser& p) {
      vekt::platform::rtl::TStringList list;
      p.ReadSeparatedStrings(list, U',');
      p.SetPos(0);
      p.ReadClassNames(list);
      p.EvalClassName("a");
      p.SetPos(0);
      std::string name, value;
      p.ReadAttribute(name, value);
    });
    Run(text, exceptions, [](TSVGStringParser& p) {
      vekt::TSVGIri iri;
      p.ReadIri(iri);
      p.SetPos(0);
      std::string url;
      p.ReadUrl(url);
    });
    Run(text, exceptions, [](TSVGStringParser& p) {
      while (!p.AtEnd()) p.ReadChar();
      p.RaiseError("fuzz");
    });
  }
  try {
    vekt::TSVGIri iri = vekt::TSVGIri::Create(text);
    vekt::TSVGIri::AbsIri(vekt::TSVGIri::Create(vekt::isFile, "/base/dir/doc.svg", ""), iri).AsString();
  } catch (const ESvgParserException&) {
  }
  return 0;
}
