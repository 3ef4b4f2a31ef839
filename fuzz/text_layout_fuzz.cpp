// Random UTF-16 text through the bidi algorithm and through the base text
// layout with an SVG font: runs, glyph selection, kerning and conversion to
// paths. The first bytes choose the direction and a few attribute ranges.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Common/Package.h"
#include "Common/Render/PathDataUtil.h"
#include "Common/Text/Bidi.h"
#include "Common/Text/TextLayout.h"
#include "tests/Common/Elements/test_root.h"

namespace {

using namespace vekt;

const char* const kFontDocument = R"(<svg xmlns="http://www.w3.org/2000/svg"><defs>
<font horiz-adv-x="500"><font-face font-family="F" units-per-em="1000" ascent="800" descent="-200"/>
<missing-glyph d="M0 0H300V700Z"/><glyph unicode="a" glyph-name="a" d="M0 0H100V700Z"/>
<glyph unicode="ab" d="M0 0L900 700"/><glyph unicode="&#x5D0;" glyph-name="alef" d="M0 0H200V600Z"/>
<glyph unicode="&#x627;" d="M0 0H200V600Z"/><glyph unicode="1" d="M0 0H50V600Z"/>
<glyph unicode="&#x10400;" d="M0 0H70V70Z"/><hkern g1="a" u2="U+0000-FFFF" k="10"/>
<hkern u1="a-z" g2="alef" k="-5"/></font></defs></svg>)";

struct TFixture {
  TFixture() {
    RegisterVektElements();
    Root = MakeRef<test::TTestSVGRoot>();
    Doc = test::TestRootLoad(*Root, "file:///fuzz.svg", kFontDocument);
  }
  RefPtr<test::TTestSVGRoot> Root;
  RefPtr<ISVGXMLDocument> Doc;
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  if (aSize < 2) return 0;
  const uint8_t flags = aData[0];
  std::u16string text;
  for (size_t i = 1; i + 1 < aSize; i += 2)
    text.push_back(static_cast<char16_t>(aData[i] | (aData[i + 1] << 8)));

  TBidiReference bidi;
  try {
    TSVGIntArray order = bidi.DoBidi(text, static_cast<uint8_t>(flags % 3));
    if (!text.empty()) bidi.GetLevels({static_cast<int32_t>(text.size())});
    (void)order;
  } catch (const ESvgBidiException&) {
    // A paragraph separator before the end is refused; nothing else may be.
  }

  auto layout = MakeRef<TSVGBaseTextLayout>();
  layout->SetText(text);
  layout->SetFontFamily("F");
  layout->SetDirection(flags & 4 ? drRtl : drLtr);
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length; ++i) {
    layout->AddFontSize((flags & 8) && (text[i] & 1) ? 20 : 10, i);
    if (flags & 16) layout->AddFontWeight(text[i] & 2 ? sfwBold : sfwNormal, i);
  }
  auto paths = MakeRef<TSVGPathDataListUtil>();
  TSVGRect bounds = TSVGRect::CreateUndefined();
  auto* source = dynamic_cast<ISVGFontSource*>(Fixture().Doc.get());
  layout->ToPath(source, paths.get(), bounds,
                 static_cast<TSVGTextDecoration>((flags >> 5) % 4));
  return 0;
}
