#pragma once
// Documents with one SVG font whose glyphs are rectangles as wide as their
// advance (units per em 100, so at font-size 100 a font unit is a user
// unit): a 10, b 20, c 30, space 5, f 10, the ligature fi 15, the Hebrew
// letters alef 10 and bet 20; b kerns a by 5. Ascent 80, descent -20:
// every glyph box spans y - 80 to y + 20. The outline of h (advance 10)
// reaches past its box: 30 wide and 120 high.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Elements/RenderState.h"
#include "Common/Render/MapData.h"
#include "Common/Text/TextLayout.h"
#include "Common/TextElements/Text.h"
#include "Common/Xml/SaxParser.h"
#include "tests/Common/Elements/test_root.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/Render/PathDataD2D.h"

namespace vekt::test {

// A test root whose text layouts are the base layout, which draws SVG fonts.
class TTextTestRoot : public TTestSVGRoot {
 public:
  RefPtr<ISVGTextLayout> CreateTextLayout() override { return MakeRef<TSVGBaseTextLayout>(); }
  // The paths the Direct2D-style context draws.
  RefPtr<ISVGPathData> CreatePathData() override { return MakeRef<TSVGPathDataD2D>(); }
  RefPtr<ISVGPathDataList> CreatePathDataList() override { return MakeRef<TSVGPathDataListD2D>(); }
};

inline const char* const kTextFont =
    R"(<defs><font id="f" horiz-adv-x="10"><font-face font-family="T" units-per-em="100" ascent="80" descent="-20" underline-position="-10" underline-thickness="4" strikethrough-position="30" strikethrough-thickness="4"/>)"
    R"(<glyph unicode="a" horiz-adv-x="10" d="M0 0H10V50H0Z"/><glyph unicode="b" horiz-adv-x="20" d="M0 0H20V50H0Z"/>)"
    R"(<glyph unicode="c" horiz-adv-x="30" d="M0 0H30V50H0Z"/><glyph unicode=" " horiz-adv-x="5"/>)"
    R"(<glyph unicode="f" horiz-adv-x="10" d="M0 0H10V50H0Z"/><glyph unicode="fi" horiz-adv-x="15" d="M0 0H15V50H0Z"/>)"
    R"(<glyph unicode="&#x5D0;" horiz-adv-x="10" d="M0 0H10V50H0Z"/><glyph unicode="&#x5D1;" horiz-adv-x="20" d="M0 0H20V50H0Z"/>)"
    R"(<glyph unicode="h" horiz-adv-x="10" d="M0 0H30V120H0Z"/>)"
    R"(<glyph unicode="g" horiz-adv-x="10"><rect x="0" y="0" width="10" height="40" fill="lime"/></glyph>)"
    R"(<hkern u1="b" u2="a" k="5"/>)"
    R"(</font></defs>)";

class TextTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 200;

  void SetUp() override {
    Root = MakeRef<TTextTestRoot>();
    Root->SetRenderOptions({sroClippath, sroFilters});
    Root->SetOnLogMsg([this](ISVGRoot*, ISVGXMLDocument*, const std::string& aMsg) { Log.push_back(aMsg); });
  }

  // The body goes into an svg of 200 x 200 with the test font, and every
  // text element uses the font at size 100 unless it says otherwise.
  void Load(const std::string& aBody) {
    Root->Clear();
    Log.clear();
    Doc = TestRootLoad(*Root, "file:/tmp/text.svg",
                       std::string("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                   "width='200' height='200' font-family='T' font-size='100'>") +
                           kTextFont + aBody + "</svg>");
  }

  RefPtr<TSVGContextD2dWic> Paint() {
    RefPtr<TSVGContextD2dWic> rc = MakeRef<TSVGContextD2dWic>(kSize, kSize, csSRGB, true, bqHighQuality);
    EXPECT_TRUE(rc->BeginScene());
    rc->Clear(0);
    Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, kSize, kSize));
    rc->EndScene();
    return rc;
  }

  TSVGText& Text(const std::string& aID) { return TestElement<TSVGText>(*Doc, aID); }

  // Runs aStep on the text with its own style current, as the painting
  // and measuring walks do.
  template <class F>
  decltype(auto) InStyle(const std::string& aID, F&& aStep) {
    TSVGText& text = Text(aID);
    TSVGRenderStateScope state(Root.get(), {rspCSA, rspCVP});
    Root->CVPSet(TSVGRect::Create(0, 0, kSize, kSize));
    Root->CSARestore(text.GetSavedStyle(Root.get()));
    return aStep(text);
  }

  TSVGObjectCacheText& Layout(const std::string& aID) {
    return InStyle(aID, [this](TSVGText& aText) -> TSVGObjectCacheText& {
      aText.CalcGlyphPositions(Root.get());
      return aText.CurCacheText();
    });
  }

  // The addressable characters of the last layout, as text.
  static std::u16string Addressable(TSVGObjectCacheText& aCache) {
    std::u16string result;
    for (int32_t i = 0; i < aCache.GetCharInfoCount(); ++i)
      if (aCache.GetCharInfo(i)->FAddressable) result += aCache.GetCharInfo(i)->FInputChar;
    return result;
  }

  // Premultiplied 0xAARRGGBB of one pixel.
  static uint32_t PixelAt(ISVGBitmap* aBitmap, int aX, int aY) {
    TSVGMapGuard map(aBitmap);
    if (!map.Map(maRead)) return 0xDEADBEEF;
    return *reinterpret_cast<const uint32_t*>(map->GetData() + aY * map->GetStride() + aX * 4);
  }

  // Every pixel of the picture the body draws.
  std::vector<uint32_t> Picture(const std::string& aBody) {
    Load(aBody);
    RefPtr<TSVGContextD2dWic> rc = Paint();
    TSVGMapGuard map(rc.get());
    std::vector<uint32_t> pixels;
    if (!map.Map(maRead)) return pixels;
    for (int y = 0; y < kSize; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(map->GetData() + y * map->GetStride());
      pixels.insert(pixels.end(), row, row + kSize);
    }
    return pixels;
  }

  // Where two bodies draw differently: the first differing pixel as "x,y",
  // empty when they draw alike.
  std::string FirstDifference(const std::string& aBody, const std::string& aOther) {
    const std::vector<uint32_t> picture = Picture(aBody), other = Picture(aOther);
    if (picture.size() != other.size() || picture.empty()) return "no picture";
    for (size_t i = 0; i < picture.size(); ++i)
      if (picture[i] != other[i]) return std::to_string(i % kSize) + "," + std::to_string(i / kSize);
    return "";
  }

  RefPtr<TTextTestRoot> Root;
  RefPtr<ISVGXMLDocument> Doc;
  std::vector<std::string> Log;
};

}  // namespace vekt::test
