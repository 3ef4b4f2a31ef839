/*
 * Checks the font engine against the installed DejaVu fonts, from family lookup down to single
 * glyphs. A family name selects a family, the best match for style and weight gives a face, and
 * the face then supplies metrics, glyph indices, advances and outlines. Values that can be reached
 * in two ways are compared with each other, such as the metrics record with the getters and a
 * glyph's box with its outline. The last test needs no font and covers the conversion between the
 * engine's enumerations and DirectWrite's numbers.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace vekt::test {
namespace {

class FontEngine : public testing::Test {
 protected:
  static void SetUpTestSuite() { UseTestFonts(); }
  // GoogleTest builds a new fixture for each test, so every test starts with a collection in which
  // nothing has been looked up.
  RefPtr<TSVGFontCollectionDWrite> System = MakeRef<TSVGFontCollectionDWrite>();
};

TEST_F(FontEngine, FamilyLookupStripsStyleWordsOnceAndReportsTheInstalledName) {
  struct TCase {
    const char* Request;
    const char* Found;  // null: not found
  };
  // The found name is the request without its style words, in the request's own letter case:
  // "dejavu sans" comes back in lower case. Several style words may be removed, but "Bold" alone
  // is not found.
  for (const TCase& c : {TCase{"DejaVu Sans", "DejaVu Sans"}, TCase{"dejavu sans", "dejavu sans"},
                         TCase{"DejaVu Sans Bold", "DejaVu Sans"},
                         TCase{"DejaVu Sans Bold Italic Light", "DejaVu Sans"}, TCase{"sans-serif", "sans-serif"},
                         TCase{"No Such Family", nullptr}, TCase{"Bold", nullptr}}) {
    RefPtr<ISVGFontFamily> family;
    // Stops the test on a mismatch, so family is set wherever it is used below.
    ASSERT_EQ(System->SelectByFamilyName(c.Request, family), c.Found != nullptr) << c.Request;
    if (c.Found) {
      EXPECT_EQ(family->GetFamilyName(), c.Found) << c.Request;
    }
  }
}

TEST_F(FontEngine, FamilyNamesAreListedOnlyOnceTheCollectionExists) {
  platform::rtl::TStringList names;
  System->GetFontFamilyNames(names);
  EXPECT_EQ(names.Count(), 0);
  RefPtr<ISVGFontFamily> family;
  // The result does not matter; the lookup is made because it creates the collection. The list
  // then also holds families that were not asked for.
  System->SelectByFamilyName("DejaVu Serif", family);
  System->GetFontFamilyNames(names);
  EXPECT_GE(names.IndexOf("DejaVu Sans Mono"), 0);
}

// One convention for every face: font units, y up, the same values from the
// record and from the single getters, every field set.
TEST_F(FontEngine, MetricsKeepOneSignConventionAndFillEveryField) {
  RefPtr<ISVGFontFace> face = FaceOf(*System, "DejaVu Sans");
  ASSERT_TRUE(face);
  TSVGFontMetrics m;
  face->GetMetrics(m);
  EXPECT_EQ(m.UnitsPerEm, 2048);
  EXPECT_GT(m.Ascent, 0);
  // With y up, whatever lies below the baseline is negative, which covers the descent and the
  // underline.
  EXPECT_LT(m.Descent, 0);
  EXPECT_LT(m.UnderlinePosition, 0);
  EXPECT_GT(m.StrikeThroughPosition, 0);
  EXPECT_GT(m.OverlinePosition, m.StrikeThroughPosition);
  for (double thickness : {m.UnderlineThickness, m.StrikeThroughThickness, m.OverlineThickness})
    EXPECT_GT(thickness, 0);
  EXPECT_EQ(m.Ascent, face->GetAscent());
  EXPECT_EQ(m.Descent, face->GetDescent());
  EXPECT_EQ(m.UnderlinePosition, face->GetUnderlinePosition());
  EXPECT_EQ(m.StrikeThroughPosition, face->GetStrikethroughPosition());
  // The scale turns those font units into user space (y down).
  const TSVGPoint scale = face->GetScaleFactor(16);
  // 16 / 2048 units per em is 0.0078125; the negative Y factor turns y up into y down.
  EXPECT_DOUBLE_EQ(scale.X, 0.0078125);
  EXPECT_DOUBLE_EQ(scale.Y, -0.0078125);
}

TEST_F(FontEngine, GlyphBoxAndOutlineOfAKnownGlyphAgree) {
  RefPtr<ISVGFontFace> face = FaceOf(*System, "DejaVu Sans");
  TSVGIntArray glyphs, clusters;
  TSVGFloatArray advances;
  ASSERT_TRUE(face->SelectGlyphs(u"H", 0, 1, glyphs, clusters, advances));
  ASSERT_EQ(glyphs, TSVGIntArray{43});
  TSVGGlyphMetrics metrics;
  EXPECT_TRUE(face->GetGlyphMetrics(43, metrics));
  EXPECT_EQ(metrics.HorizAdvX, 1540);
  EXPECT_EQ(advances, TSVGFloatArray{1540});
  RefPtr<TSVGPathDataUtil> path = MakeRef<TSVGPathDataUtil>();
  // An em size of 2048 equals the face's units per em, so the outline is not scaled and can be
  // compared with the glyph's cell in font units.
  face->AddOutline(43, path.get(), 2048, TSVGMatrix::CreateIdentity());
  const TSVGRect bounds = path->GetBounds();
  EXPECT_NEAR(bounds.Left, metrics.Cell.Left, 1e-3);
  EXPECT_NEAR(bounds.Top, metrics.Cell.Top, 1e-3);
  EXPECT_NEAR(bounds.Right, metrics.Cell.Right, 1e-3);
  EXPECT_NEAR(bounds.Bottom, metrics.Cell.Bottom, 1e-3);
  EXPECT_LT(bounds.Top, -1400);  // y down: the cap height lies above
}

// A surrogate pair is one character with one glyph; both its units map to it.
TEST_F(FontEngine, CharactersOutsideTheBasicPlaneMapByCodePoint) {
  RefPtr<ISVGFontFace> face = FaceOf(*System, "DejaVu Sans");
  TSVGIntArray glyphs, clusters;
  TSVGFloatArray advances;
  // The text is four UTF-16 units but three characters. The pair's units 1 and 2 both map to glyph
  // 1, and "b" maps to glyph 2.
  ASSERT_TRUE(face->SelectGlyphs(u"a\U0001F600b", 0, 4, glyphs, clusters, advances));
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_NE(glyphs[1], 0);
  EXPECT_EQ(clusters, (TSVGIntArray{0, 1, 1, 2}));
  // A lone surrogate has no glyph but still one entry.
  ASSERT_TRUE(face->SelectGlyphs(u"\xD83D", 0, 1, glyphs, clusters, advances));
  EXPECT_EQ(glyphs, TSVGIntArray{0});
}

TEST_F(FontEngine, BestMatchMapsStyleWeightAndStretch) {
  RefPtr<ISVGFontFace> regular = FaceOf(*System, "DejaVu Sans");
  RefPtr<ISVGFontFace> bold = FaceOf(*System, "DejaVu Sans", sfwBold, sfsItalic);
  ASSERT_TRUE(regular && bold);
  EXPECT_EQ(bold->GetFontWeight(), sfwBold);
  EXPECT_EQ(bold->GetFontStyle(), sfsItalic);
  // Both advances are for the same glyph index, so a wider one shows that a different font was
  // really chosen, not just reported as bold.
  TSVGGlyphMetrics a, b;
  regular->GetGlyphMetrics(43, a);
  bold->GetGlyphMetrics(43, b);
  EXPECT_GT(b.HorizAdvX, a.HorizAdvX);
}

TEST(FontEngineMaps, EngineValuesMapBothWays) {
  EXPECT_EQ(D2FontWeight(sfw100), 100u);
  EXPECT_EQ(D2FontWeight(sfw900), 900u);
  // Relative values have no number of their own: "bolder" becomes the normal weight 400, and
  // "wider" below becomes 0.
  EXPECT_EQ(D2FontWeight(sfwBolder), 400u);
  EXPECT_EQ(D2FontStretch(sfstSemiCondensed), 4u);
  EXPECT_EQ(D2FontStretch(sfstCondensed), 3u);
  EXPECT_EQ(D2FontStretch(sfstWider), 0u);
  EXPECT_EQ(D2FontStyle(sfsOblique), dwrite::DWRITE_FONT_STYLE_OBLIQUE);
  // The uint32_t arguments select the overloads for the opposite direction. Numbers without a
  // counterpart give the "All" value: 450 lies between two weights, stretch ends at 9 and style at
  // 2.
  EXPECT_EQ(D2FontWeight(uint32_t{700}), sfwBold);
  EXPECT_EQ(D2FontWeight(uint32_t{450}), sfwAll);
  EXPECT_EQ(D2FontStretch(uint32_t{3}), sfstCondensed);
  EXPECT_EQ(D2FontStretch(uint32_t{10}), sfstAll);
  EXPECT_EQ(D2FontStyle(uint32_t{3}), sfsAll);
}

}  // namespace
}  // namespace vekt::test
