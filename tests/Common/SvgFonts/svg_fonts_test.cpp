/*
 * Loads one small SVG document with fonts and font faces and checks how text becomes glyphs,
 * advances, kerning and paths. The SvgFonts tests call the font and its face directly, in font
 * units of 1000 to the em. The SvgFontLayout tests run TSVGBaseTextLayout over the same document
 * at size 10, where one unit is 0.01. Expected numbers in both groups come from the advances and
 * kerning pairs in kFontDocument, so an edit there moves them too.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Render/PathDataUtil.h"
#include "Common/SvgFonts/SvgFonts.h"
#include "Common/Text/TextLayout.h"
#include "tests/Common/Elements/test_root.h"

namespace vekt::test {
namespace {

// Glyph outlines are rectangles as wide as their advance, so positions and
// widths of the converted paths show which glyph went where.
const char* const kFontDocument = R"(<svg xmlns="http://www.w3.org/2000/svg"><defs>
<font id="test" horiz-adv-x="500"><font-face font-family="Test" units-per-em="1000" ascent="800" descent="-200"/><missing-glyph horiz-adv-x="300" d="M0 0H300V700H0Z"/><glyph unicode="f" glyph-name="f" horiz-adv-x="100" d="M0 0H100V700H0Z"/><glyph unicode="fi" glyph-name="fi" horiz-adv-x="900" d="M0 0H900V700H0Z"/><glyph unicode="o" glyph-name="o" horiz-adv-x="400" d="M0 0H400V500H0Z"/><glyph unicode="a" glyph-name="a"/><glyph unicode="b" glyph-name="b"/><glyph unicode="c" glyph-name="c"/><glyph unicode="c" glyph-name="c2" horiz-adv-x="600"/><glyph unicode="&#x5D0;" glyph-name="alef" horiz-adv-x="200" d="M0 0H200V600H0Z"/><glyph unicode="&#x5D1;" glyph-name="bet" horiz-adv-x="700" d="M0 0H700V600H0Z"/><hkern g1="a, b" u2="c" k="50"/><hkern u1="U+0062" u2="U+0061-0062" k="20"/></font>
<font-face id="alias" font-family="Alias"><font-face-src><font-face-uri href="#nowhere"/><font-face-uri href="#test"/></font-face-src></font-face>
<font-face id="installed" font-family="Installed"><font-face-src><font-face-name name="DejaVu Sans"/></font-face-src></font-face>
<font id="bare"><glyph unicode="fi" d="M0 0H10V10H0Z"/><glyph unicode="o" glyph-name="dup"/><glyph unicode="x" glyph-name="dup"/></font>
</defs></svg>)";

class SvgFonts : public ::testing::Test {
 protected:
  // Runs before each test on a new fixture, so a test may change attributes without disturbing the
  // others. The root has to exist first, because the document is loaded through it.
  void SetUp() override {
    FRoot = MakeRef<TTestSVGRoot>();
    FDoc = TestRootLoad(*FRoot, "file:///fonts.svg", kFontDocument);
    FFont = Font("test");
  }

  // An unknown id is reported but does not end the test, so the caller has to check the result
  // before relying on it.
  RefPtr<ISVGFont> Font(const std::string& aId) {
    RefPtr<ISVGElement> element;
    EXPECT_TRUE(FDoc->ElementTryFind(aId, element));
    return Supports<ISVGFont>(element);
  }

  // The index is a position among the font's child nodes, where the font-face is 0. For an unknown
  // name it gives -2, which is no child position and also differs from the -1 of cluster maps.
  int32_t IndexOf(ISVGFont* aFont, const std::string& aName) {
    RefPtr<ISVGGlyph> glyph = aFont->FindGlyphID(aName);
    return glyph ? glyph->GetGlyphIndex() : -2;
  }

  RefPtr<TTestSVGRoot> FRoot;
  RefPtr<ISVGXMLDocument> FDoc;
  RefPtr<ISVGFont> FFont;
};

// ClusterMap has one entry per UTF-16 unit of the text: the position of its glyph in the selected
// list, or -1 without a glyph. Advances has one entry per glyph, in font units after kerning. So
// "fi" gives two map entries but one advance.
struct TSelection {
  std::vector<std::string> Glyphs;  // glyph names; "missing" for the missing glyph
  TSVGIntArray ClusterMap;
  TSVGFloatArray Advances;
};

TEST_F(SvgFonts, SelectsTheLongestMatchingGlyphCaseSensitively) {
  ASSERT_TRUE(FFont);
  // SelectGlyphs returns child node indices. They are turned into names here, because a name tells
  // c from c2 while their unicode is the same.
  auto select = [&](ISVGFont* aFont, const std::u16string& aText) {
    TSVGIntArray indices;
    TSelection result;
    EXPECT_TRUE(aFont->SelectGlyphs(aText, 0, static_cast<int32_t>(aText.size()), indices,
                                    result.ClusterMap, result.Advances));
    auto* node = dynamic_cast<IXMLNode*>(aFont);
    for (int32_t index : indices) {
      auto glyph = Supports<ISVGGlyph>(node->GetChildNodes()->Get(index));
      result.Glyphs.push_back(glyph->GetIsMissing() ? "missing" : glyph->GetGlyphName());
    }
    return result;
  };
  struct TCase {
    std::u16string Text;
    std::vector<std::string> Glyphs;
    TSVGIntArray ClusterMap;
    TSVGFloatArray Advances;
  };
  // Kerning is taken off the advance of the left glyph. In "acba" the first a has the font's
  // default 500 less 50 for the pair with c, c2 has its own 600, b has 500 less 20 before a, and
  // the last a has nothing after it and keeps 500.
  const TCase cases[] = {
      {u"fi", {"fi"}, {0, 0}, {900}},
      {u"fo", {"f", "o"}, {0, 1}, {100, 400}},
      {u"FI", {"missing", "missing"}, {0, 1}, {300, 300}},
      // The later of two glyphs with one unicode wins.
      {u"c", {"c2"}, {0}, {600}},
      // Pairs by name (a, b before c) and by unicode range (b before a).
      {u"acba", {"a", "c2", "b", "a"}, {0, 1, 2, 3}, {450, 600, 480, 500}},
      {u"bc", {"b", "c2"}, {0, 1}, {450, 600}},
      {u"ab", {"a", "b"}, {0, 1}, {500, 500}},
      // No kerning across a missing glyph.
      {u"aXc", {"a", "missing", "c2"}, {0, 1, 2}, {500, 300, 600}},
      // An astral character without glyph is one missing glyph.
      {u"\U00010400o", {"missing", "o"}, {0, 0, 1}, {300, 400}},
  };
  for (const TCase& c : cases) {
    TSelection s = select(FFont.get(), c.Text);
    EXPECT_EQ(s.Glyphs, c.Glyphs) << std::string(c.Text.begin(), c.Text.end());
    EXPECT_EQ(s.ClusterMap, c.ClusterMap) << std::string(c.Text.begin(), c.Text.end());
    EXPECT_EQ(s.Advances, c.Advances) << std::string(c.Text.begin(), c.Text.end());
  }
  // A run inside a longer text matches only the text of the run: the f
  // and i of fi in two runs are two glyphs.
  auto selectRun = [&](std::u16string_view aText, int32_t aStart, int32_t aLength) {
    TSVGIntArray indices, clusters;
    TSVGFloatArray advances;
    EXPECT_TRUE(FFont->SelectGlyphs(aText, aStart, aLength, indices, clusters, advances));
    return advances;
  };
  // Start and length count UTF-16 units of the whole text. In "ofio" the run 1, 2 is the ligature
  // with 900, while the run 2, 2 holds i and o; the i has no glyph of its own and takes the 300 of
  // the missing glyph.
  EXPECT_EQ(selectRun(u"ofio", 1, 2), (TSVGFloatArray{900}));
  EXPECT_EQ(selectRun(u"ofio", 1, 1), (TSVGFloatArray{100}));
  EXPECT_EQ(selectRun(u"ofio", 2, 2), (TSVGFloatArray{300, 400}));
  // A font without missing glyph: the f has no glyph of its own (only "fi"
  // starts with f) and gets no glyph at all.
  RefPtr<ISVGFont> bare = Font("bare");
  TSelection s = select(bare.get(), u"fo");
  // The f takes no place in the glyph list, so the o is glyph 0 and not 1.
  EXPECT_EQ(s.ClusterMap, (TSVGIntArray{-1, 0}));
  EXPECT_EQ(s.Glyphs.size(), 1u);
}

TEST_F(SvgFonts, KerningByGlyphIndexes) {
  // The pair gives its right side by unicode, so it holds for the glyph named c as well, although
  // text selects c2.
  EXPECT_EQ(FFont->HKern(IndexOf(FFont.get(), "a"), IndexOf(FFont.get(), "c")), 50);
  EXPECT_EQ(FFont->HKern(IndexOf(FFont.get(), "b"), IndexOf(FFont.get(), "a")), 20);
  EXPECT_EQ(FFont->HKern(IndexOf(FFont.get(), "c"), IndexOf(FFont.get(), "a")), 0);
  // Index 0 is the font-face and 9999 lies beyond the font's children; both are accepted and
  // simply have no pair. The document has no vertical pairs, so VKern gives 0 even for a and c.
  EXPECT_EQ(FFont->HKern(0, 9999), 0);
  EXPECT_EQ(FFont->VKern(IndexOf(FFont.get(), "a"), IndexOf(FFont.get(), "c")), 0);
}

TEST_F(SvgFonts, FontWithoutFaceUsesDefaultsAndNameLookupTakesTheFirst) {
  RefPtr<ISVGFont> bare = Font("bare");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->GetFontFace());
  // The font gives no vertical metrics, so these are the defaults.
  EXPECT_EQ(bare->GetVertAdvY(), 1000);
  EXPECT_EQ(bare->GetVertOriginY(), 0);
  // By name the first of two equal glyphs wins, whereas selection by unicode takes the later one.
  RefPtr<ISVGGlyph> dup = bare->FindGlyphID("dup");
  ASSERT_TRUE(dup);
  EXPECT_EQ(dup->GetUniCode(), "o");
  TSVGGlyphMetrics metrics;
  dup->GetMetrics(metrics);
  // Without an advance, an outline or a face the cell is an empty but defined rectangle.
  EXPECT_EQ(metrics.Cell, TSVGRect::Create(0, 0, 0, 0));
}

TEST_F(SvgFonts, FaceMetricsScaleAndGlyphLookup) {
  RefPtr<ISVGFontFaceSVG> face = FFont->GetFontFace();
  ASSERT_TRUE(face);
  // 20 / 1000 = 0.02. The y factor is negative because font units grow upwards and SVG coordinates
  // downwards.
  EXPECT_EQ(face->GetScaleFactor(20), (TSVGPoint{0.02, -0.02}));
  TSVGFontMetrics metrics;
  face->GetMetrics(metrics);
  // The font-face states no underline or strike-through values, so these two are derived. At size
  // 10 they become 1.6 and 0.8, the numbers that DecorationsAddOneFigure builds on.
  EXPECT_DOUBLE_EQ(metrics.UnderlinePosition, -160);
  EXPECT_DOUBLE_EQ(metrics.StrikeThroughThickness, 80);
  TSVGGlyphMetrics glyph;
  EXPECT_TRUE(face->GetGlyphMetrics(IndexOf(FFont.get(), "o"), glyph));
  EXPECT_EQ(glyph.HorizAdvX, 400);
  // The cell comes from the advance, ascent and descent and not from the outline: it reaches up to
  // -800, although the o is 500 high.
  EXPECT_EQ(glyph.Cell, TSVGRect::Create(0, -800, 400, 200));
  EXPECT_TRUE(face->GetGlyphMetrics(0, glyph));  // the font-face itself: no glyph
  // The call succeeds for a child that is no glyph, so a caller has to look at the cell to tell
  // the difference.
  EXPECT_TRUE(glyph.Cell.IsUndefined());
  EXPECT_FALSE(face->GetGlyph(-1));
  // A face inside a font refers to itself.
  EXPECT_EQ(face->GetReferencedFontFace(FRoot.get()).get(),
            static_cast<ISVGFontDescriptor*>(face.get()));
  auto* faceElement = dynamic_cast<IXMLNode*>(face.get());
  // An em of zero must give a zero scale and no division by zero. This step comes last because the
  // checks above need the em of 1000.
  dynamic_cast<IXMLNode*>(faceElement)->SetAttribute("units-per-em", std::string("0"));
  EXPECT_EQ(face->GetScaleFactor(20), (TSVGPoint{0, 0}));
}

TEST_F(SvgFonts, FaceSourcesNameAnotherFontOrAnInstalledFont) {
  auto faceOf = [&](const std::string& aId) {
    RefPtr<ISVGElement> element;
    EXPECT_TRUE(FDoc->ElementTryFind(aId, element));
    return Supports<ISVGFontFaceSVG>(element);
  };
  RefPtr<ISVGFontFaceSVG> alias = faceOf("alias");
  ASSERT_TRUE(alias);
  // The first uri names an id that does not exist and is passed over. The second leads to the
  // font, and the result is that font's own face.
  EXPECT_EQ(alias->GetReferencedFontFace(FRoot.get()).get(),
            static_cast<ISVGFontDescriptor*>(FFont->GetFontFace().get()));
  RefPtr<ISVGFontFaceSVG> installed = faceOf("installed");
  // A source that is just a name leads to no face in the document, so the result is null and the
  // name is offered through GetLocalName.
  EXPECT_FALSE(installed->GetReferencedFontFace(FRoot.get()));
  EXPECT_EQ(installed->GetLocalName(), "DejaVu Sans");
  // The document's font matching finds the aliased font's face by family.
  RefPtr<ISVGFontDescriptor> found;
  ASSERT_TRUE(dynamic_cast<ISVGFontSource*>(FDoc.get())
                  ->SelectBestMatch("Alias", sfsNormal, sfvNormal, sfw400, sfstNormal, 12, found));
  EXPECT_EQ(found.get(), static_cast<ISVGFontDescriptor*>(FFont->GetFontFace().get()));
}

TEST_F(SvgFonts, ChangingAGlyphRefilesIt) {
  auto* node = dynamic_cast<IXMLNode*>(FFont->FindGlyphID("o").get());
  ASSERT_TRUE(node);
  EXPECT_TRUE(FFont->FindGlyphUniCode("o"));
  auto advances = [&](std::u16string_view aText) {
    TSVGIntArray indices, clusters;
    TSVGFloatArray result;
    FFont->SelectGlyphs(aText, 0, static_cast<int32_t>(aText.size()), indices, clusters, result);
    return result;
  };
  // No glyph has the unicode q yet, so it gets the 300 of the missing glyph. Selecting before the
  // change matters: a lookup table filled here and not renewed would show in the last check.
  EXPECT_EQ(advances(u"oq"), (TSVGFloatArray{400, 300}));
  node->SetAttribute("unicode", std::string("q"));
  EXPECT_FALSE(FFont->FindGlyphUniCode("o"));
  EXPECT_TRUE(FFont->FindGlyphUniCode("q"));
  // Text laid out after the change finds the glyph by its new unicode.
  EXPECT_EQ(advances(u"oq"), (TSVGFloatArray{300, 400}));
}

// ---------------------------------------------------------------------------
// Layout with the document's SVG fonts

class SvgFontLayout : public SvgFonts {
 protected:
  // At size 10 an advance of 900 font units becomes 9. The direction is that of the paragraph;
  // right-to-left letters are still reordered within a left-to-right one.
  RefPtr<TSVGBaseTextLayout> Layout(const std::u16string& aText, TSVGDirection aDirection) {
    auto layout = MakeRef<TSVGBaseTextLayout>();
    layout->SetText(aText);
    layout->SetFontFamily("Test");
    layout->SetFontSize(10);
    layout->SetDirection(aDirection);
    return layout;
  }

  // Left edge and width of every converted path, in list order.
  std::vector<std::pair<double, double>> Boxes(ISVGPathDataList* aList) {
    std::vector<std::pair<double, double>> result;
    for (int i = 0; i < aList->GetCount(); ++i) {
      TSVGRect bounds = aList->GetItem(i)->GetBounds();
      result.emplace_back(bounds.Left, bounds.GetWidth());
    }
    return result;
  }

  // The loaded document itself is the font source. The plain pointer is good as long as FDoc holds
  // the document.
  ISVGFontSource* FontSource() { return dynamic_cast<ISVGFontSource*>(FDoc.get()); }
};

using TBoxes = std::vector<std::pair<double, double>>;

TEST_F(SvgFontLayout, ConvertsGlyphsToPathsAlongThePen) {
  RefPtr<TSVGBaseTextLayout> layout = Layout(u"fio", drLtr);
  auto paths = MakeRef<TSVGPathDataListUtil>();
  TSVGRect bounds = TSVGRect::CreateUndefined();
  layout->ToPath(FontSource(), paths.get(), bounds, tdNone);
  // fi (9 wide at size 10), then o (4 wide) at 9.
  EXPECT_EQ(Boxes(paths.get()), (TBoxes{{0, 9}, {9, 4}}));
  // The bounds join the glyph cells: 9 + 4 = 13 wide, from -8 for the ascent to 2 for the descent.
  EXPECT_EQ(bounds, TSVGRect::Create(0, -8, 13, 2));
  TSVGGlyphRunList runs;
  layout->GlyphRun(FontSource(), runs);
  ASSERT_EQ(runs.size(), 1u);
  // The f and i share glyph 0, and the o is glyph 1.
  EXPECT_EQ(runs[0]->GetClusterMap(), (TSVGIntArray{0, 0, 1}));
  EXPECT_TRUE(runs[0]->GetFontFace());
}

// 40000 is above 32767. Kept in signed 16 bits, the last entry 39999 would come back as -25537.
TEST_F(SvgFontLayout, RunsLongerThanSixteenBitIndexesKeepTheirClusterMap) {
  RefPtr<TSVGBaseTextLayout> layout = Layout(std::u16string(40000, u'o'), drLtr);
  TSVGGlyphRunList runs;
  layout->GlyphRun(FontSource(), runs);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->GetGlyphIndices().size(), 40000u);
  EXPECT_EQ(runs[0]->GetClusterMap().back(), 39999);
}

TEST_F(SvgFontLayout, RightToLeftTextIsPlacedInVisualOrder) {
  // Logical alef (2 wide) then bet (7 wide): bet is shown first.
  RefPtr<TSVGBaseTextLayout> layout = Layout(u"o\u05D0\u05D1", drLtr);
  auto paths = MakeRef<TSVGPathDataListUtil>();
  TSVGRect bounds = TSVGRect::CreateUndefined();
  layout->ToPath(FontSource(), paths.get(), bounds, tdNone);
  // The o stays first in the left-to-right paragraph, bet follows at 4, and alef at 4 + 7 = 11.
  EXPECT_EQ(Boxes(paths.get()), (TBoxes{{0, 4}, {4, 7}, {11, 2}}));
}

TEST_F(SvgFontLayout, DecorationsAddOneFigure) {
  // FigureIndex tells which of the two paths is the line: an underline comes before the glyph and
  // a line-through after it, so painting in list order puts one beneath the text and the other
  // over it. Top and Bottom lie half the thickness from the middle: 1.6 - 0.4 = 1.2 and 1.6 + 0.4
  // = 2.0.
  struct TCase {
    TSVGTextDecoration Decoration;
    int FigureIndex;
    double Top;
    double Bottom;
  };
  // Underline at -160 * -0.01 = 1.6, 0.8 thick; line-through at -2.4.
  for (const TCase& c : {TCase{tdUnderline, 0, 1.2, 2.0}, TCase{tdLineThrough, 1, -2.8, -2.0}}) {
    RefPtr<TSVGBaseTextLayout> layout = Layout(u"o", drLtr);
    auto paths = MakeRef<TSVGPathDataListUtil>();
    TSVGRect bounds = TSVGRect::CreateUndefined();
    layout->ToPath(FontSource(), paths.get(), bounds, c.Decoration);
    ASSERT_EQ(paths->GetCount(), 2);
    TSVGRect line = paths->GetItem(c.FigureIndex)->GetBounds();
    EXPECT_NEAR(line.Top, c.Top, 1e-9);
    EXPECT_NEAR(line.Bottom, c.Bottom, 1e-9);
    // The line is as wide as the advance of the o, 400 * 0.01.
    EXPECT_NEAR(line.GetWidth(), 4, 1e-9);
  }
  // No glyphs, no decoration.
  RefPtr<TSVGBaseTextLayout> layout = Layout(u"o", drLtr);
  // With an unknown family and no font source no glyph is found, and an underline is not drawn
  // alone.
  layout->SetFontFamily("Nothing-Like-This");
  auto paths = MakeRef<TSVGPathDataListUtil>();
  TSVGRect bounds = TSVGRect::CreateUndefined();
  layout->ToPath(nullptr, paths.get(), bounds, tdUnderline);
  EXPECT_EQ(paths->GetCount(), 0);
}

}  // namespace
}  // namespace vekt::test
