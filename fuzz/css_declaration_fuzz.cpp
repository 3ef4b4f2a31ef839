// Runs the CSS declaration reader and its helpers over arbitrary text: a
// declaration block with the shorthands expanded, identifiers, escapes,
// skipped blocks and pseudo-class arguments, plus the font value readers
// that read the longhand values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Common/Core/CssParser.h"
#include "Common/Core/PaintRecords.h"
#include "Common/Core/Ranges.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

namespace {

using vekt::TSVGCssParser;

template <class Reader>
void Run(const std::string& text, Reader&& reader) {
  TSVGCssParser parser(text);
  try {
    reader(parser);
  } catch (const vekt::ESvgParserException&) {
  } catch (const vekt::platform::rtl::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Run(text, [](TSVGCssParser& p) {
    // A style sheet's shape: blocks of declarations, each read to its "}".
    for (int i = 0; i < 256 && !p.AtEnd(); ++i) {
      const int32_t before = p.GetPos();
      std::vector<vekt::TCSSProperty> list;
      p.ReadCSSPropertyList(list);
      for (const vekt::TCSSProperty& property : list) {
        TSVGCssParser value(property.Value.Text());
        vekt::TSVGFontSize size;
        value.ReadFontSize(size);
        value.SetPos(0);
        vekt::platform::rtl::TStringList names;
        value.ReadFontNameList(names);
      }
      if (!p.AtEnd()) p.IncPos();
      if (p.GetPos() <= before) break;
    }
  });
  Run(text, [](TSVGCssParser& p) {
    std::string ident;
    for (int i = 0; i < 256 && !p.AtEnd(); ++i) {
      if (!p.ReadCSSIdent(ident) && !p.ReadCSSComment()) p.IncPos();
    }
  });
  Run(text, [](TSVGCssParser& p) {
    vekt::TBaseStringBuilder out;
    p.ReadCSSEscape(out);
    p.ReadCSSIgnoreBlock();
  });
  for (auto name : {vekt::csspcNthChild, vekt::csspcLanguage, vekt::csspcFirstChild}) {
    Run(text, [name](TSVGCssParser& p) {
      vekt::TCSSPseudoClass pseudo;
      pseudo.Name = name;
      p.ReadCSSPseudoClass(pseudo);
    });
  }
  Run(text, [](TSVGCssParser& p) {
    (void)p.ReadUnicodeRange();
    p.SetPos(0);
    (void)p.ReadUnicodeRef();
  });
  return 0;
}
