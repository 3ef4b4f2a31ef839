/*
 * Runs text through the Uniscribe calls in the order a caller needs them: itemizing cuts it into
 * runs, each run's analysis steers shaping, and the shaped glyphs and attributes go on to
 * placement. The fixture's device context, font and script cache are shared by the helpers, and
 * the cache carries font data from one call to the next. Item, Shape and CMap wrap the buffer
 * handling so that the tests can compare whole vectors. Run reordering is tested apart from the
 * fixture, as it needs nothing but embedding levels.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/Uniscribe.h"
#include "tests/support/TestFonts.h"

namespace gdi = vekt::platform::gdi;

namespace {

// DejaVu Sans at its em square selected into a memory device context.
class Uniscribe : public testing::Test {
 protected:
  // Runs once, ahead of the first SetUp, which already looks up a font by name.
  static void SetUpTestSuite() { vekt::test::UseTestFonts(); }

  void SetUp() override {
    FDC = gdi::CreateCompatibleDC(nullptr);
    gdi::LOGFONTW logFont;
    // A negative height asks for the em height and not the cell height. At 2048 a font unit is one
    // pixel, so advances and kerning are not blurred by scaling.
    logFont.lfHeight = -2048;
    std::u16string name = u"DejaVu Sans";
    // The copy writes eleven letters and no terminator, so it relies on the rest of lfFaceName
    // being zero.
    std::copy(name.begin(), name.end(), logFont.lfFaceName);
    FFont = gdi::CreateFontIndirectW(&logFont);
    // The object selected before is kept because TearDown must put it back before the font can be
    // deleted.
    FPrevious = gdi::SelectObject(FDC, FFont);
  }
  void TearDown() override {
    // The order matters: the cache goes while its font still exists, the font is deselected before
    // it is deleted, since GDI does not delete a selected object, and the device context goes
    // last.
    gdi::ScriptFreeCache(&FCache);
    gdi::SelectObject(FDC, FPrevious);
    gdi::DeleteObject(FFont);
    gdi::DeleteDC(FDC);
  }

  struct TShaped {
    // Starts as a failure so that a result nobody filled in cannot pass for success.
    gdi::HRESULT Result = gdi::E_FAIL;
    std::vector<gdi::WORD> Glyphs;
    std::vector<gdi::WORD> Clusters;
    std::vector<gdi::SCRIPT_VISATTR> Attributes;
  };

  // Itemizes a text expected to form a single run and returns that run. The level goes in as the
  // paragraph's embedding level, so 1 gives a right-to-left item for Hebrew. Room for four leaves
  // space for the run, the end marker and unexpected splits, which the count check then reports.
  gdi::SCRIPT_ITEM Item(const std::u16string& aText, gdi::BYTE aLevel = 0) {
    std::vector<gdi::SCRIPT_ITEM> items(4);
    gdi::SCRIPT_STATE state;
    state.uBidiLevel = aLevel;
    int count = 0;
    EXPECT_EQ(gdi::ScriptItemize(aText.data(), static_cast<int>(aText.size()), 4, nullptr, &state, items.data(),
                                 &count),
              gdi::S_OK);
    EXPECT_EQ(count, 1);
    return items[0];
  }

  // Shapes one run into buffers of aMaxGlyphs and trims them to the count reported. The analysis
  // is taken by value because ScriptShape receives a writable pointer to it, and the caller's item
  // has to stay as itemized.
  TShaped Shape(const std::u16string& aText, gdi::SCRIPT_ANALYSIS aAnalysis, int aMaxGlyphs = 64,
                gdi::HDC aDC = nullptr) {
    TShaped shaped;
    shaped.Glyphs.resize(static_cast<size_t>(aMaxGlyphs));
    // Clusters have one entry per UTF-16 unit and are not trimmed later; glyphs and attributes
    // have one per glyph.
    shaped.Clusters.resize(aText.size());
    shaped.Attributes.resize(static_cast<size_t>(aMaxGlyphs));
    int count = 0;
    shaped.Result = gdi::ScriptShape(aDC ? aDC : FDC, &FCache, aText.data(), static_cast<int>(aText.size()),
                                     aMaxGlyphs, &aAnalysis, shaped.Glyphs.data(), shaped.Clusters.data(),
                                     shaped.Attributes.data(), &count);
    shaped.Glyphs.resize(static_cast<size_t>(count));
    shaped.Attributes.resize(static_cast<size_t>(count));
    return shaped;
  }

  // Maps each unit to its nominal glyph without shaping. The status goes out through aResult
  // because S_FALSE, for characters the font lacks, still comes with usable glyphs.
  std::vector<gdi::WORD> CMap(const std::u16string& aText, gdi::DWORD aFlags, gdi::HRESULT& aResult) {
    std::vector<gdi::WORD> glyphs(aText.size());
    aResult = gdi::ScriptGetCMap(FDC, &FCache, aText.data(), static_cast<int>(aText.size()), aFlags, glyphs.data());
    return glyphs;
  }

  gdi::HDC FDC = nullptr;
  gdi::HFONT FFont = nullptr;
  gdi::HGDIOBJ FPrevious = nullptr;
  // Has to be null before the first call. Once filled, it can stand in for the device context, as
  // the placement test shows.
  gdi::SCRIPT_CACHE FCache = nullptr;
};

TEST_F(Uniscribe, ItemsSplitAtScriptsAndLevelsAndNeedRoomForTheEnd) {
  const std::u16string text = u"abc \u05D0\u05D1 12";
  // One level per unit: "abc " is level 0, the two letters and the space after them level 1, and
  // the digits level 2. The runs therefore start at 0, 4 and 7.
  const std::vector<gdi::BYTE> levels = {0, 0, 0, 0, 1, 1, 1, 2, 2};
  gdi::SCRIPT_CONTROL control;
  control.pLevels = levels.data();
  std::vector<gdi::SCRIPT_ITEM> items(8);
  int count = 0;
  const int length = static_cast<int>(text.size());
  // Three runs need four entries, because an end marker follows the last run; room for three is
  // one short.
  EXPECT_EQ(gdi::ScriptItemize(text.data(), length, 3, &control, nullptr, items.data(), &count), gdi::E_OUTOFMEMORY);
  ASSERT_EQ(gdi::ScriptItemize(text.data(), length, 4, &control, nullptr, items.data(), &count), gdi::S_OK);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(items[0].iCharPos, 0);
  EXPECT_FALSE(items[0].a.fRTL);
  EXPECT_EQ(items[1].iCharPos, 4);
  EXPECT_TRUE(items[1].a.fRTL);
  EXPECT_NE(items[1].a.eScript, items[0].a.eScript);
  EXPECT_EQ(items[2].iCharPos, 7);
  // Level 2 is even, so the digits read left to right inside right-to-left text.
  EXPECT_EQ(items[2].a.s.uBidiLevel, 2);
  // The marker after the last run holds the text's length, so any run ends where the next entry
  // starts.
  EXPECT_EQ(items[3].iCharPos, length);
  std::vector<gdi::OPENTYPE_TAG> tags(8);
  ASSERT_EQ(gdi::ScriptItemizeOpenType(text.data(), length, 8, &control, nullptr, items.data(), tags.data(), &count),
            gdi::S_OK);
  // The tag keeps its first letter in the highest byte: 6C 61 74 6E.
  EXPECT_EQ(tags[0], 0x6C61746Eu);  // 'latn'
  EXPECT_EQ(tags[1], 0x68656272u);  // 'hebr'
  EXPECT_EQ(gdi::ScriptItemize(text.data(), 0, 4, nullptr, nullptr, items.data(), &count), gdi::E_INVALIDARG);
}

// A long text of one script comes in items short enough to shape, never
// splitting a surrogate pair.
TEST_F(Uniscribe, LongTextsComeInItemsThatShape) {
  // Each round adds eight units, five for the word and its space, two for the surrogate pair and
  // one for the last space, so the text ends at exactly 10000 units. The pairs give a careless cut
  // something to split.
  std::u16string text;
  while (text.size() < 10000) text += u"word \U0001D400 ";
  const int length = static_cast<int>(text.size());
  std::vector<gdi::SCRIPT_ITEM> items(64);
  int count = 0;
  ASSERT_EQ(gdi::ScriptItemize(text.data(), length, 64, nullptr, nullptr, items.data(), &count), gdi::S_OK);
  ASSERT_GE(count, 3);
  for (int k = 0; k < count; ++k) {
    const int start = items[static_cast<size_t>(k)].iCharPos;
    const int end = items[static_cast<size_t>(k) + 1].iCharPos;
    // Masking with 0xFC00 picks out low surrogates, DC00 to DFFF. A run ending right before one
    // would cut its pair; the last run ends at the text's length, where no unit is left to test.
    EXPECT_FALSE(end < length && (text[static_cast<size_t>(end)] & 0xFC00) == 0xDC00);
    // Room for two glyphs per unit and 16 more, so that a failure points at the run's length and
    // not at a tight buffer.
    const TShaped shaped = Shape(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)),
                                 items[static_cast<size_t>(k)].a, 2 * (end - start) + 16);
    EXPECT_EQ(shaped.Result, gdi::S_OK) << k;
  }
}

TEST_F(Uniscribe, LigaturesShareAClusterAndGrowingRoomSucceeds) {
  const std::u16string text = u"office";
  const gdi::SCRIPT_ITEM item = Item(text);
  // With the ligature the word takes four glyphs, o, ffi, c and e, so room for three fails and the
  // larger default succeeds with the same item.
  EXPECT_EQ(Shape(text, item.a, 3).Result, gdi::E_OUTOFMEMORY);
  const TShaped shaped = Shape(text, item.a);
  ASSERT_EQ(shaped.Result, gdi::S_OK);
  ASSERT_LT(shaped.Glyphs.size(), text.size());  // the ffi ligature
  // Units 1 to 3 are the f, f and i, which all point to the one ligature glyph: the clusters are
  // {0, 1, 1, 1, 2, 3}.
  EXPECT_EQ(shaped.Clusters[1], shaped.Clusters[2]);
  EXPECT_EQ(shaped.Clusters[2], shaped.Clusters[3]);
  EXPECT_TRUE(shaped.Attributes[shaped.Clusters[1]].fClusterStart);
  // In left-to-right text the cluster indices may repeat but not fall.
  for (size_t i = 1; i < text.size(); ++i) EXPECT_GE(shaped.Clusters[i], shaped.Clusters[i - 1]);
}

TEST_F(Uniscribe, RightToLeftGlyphsComeInVisualOrder) {
  const std::u16string text = u"\u05E9\u05DC\u05D5\u05DD";
  const gdi::SCRIPT_ITEM item = Item(text, 1);
  ASSERT_TRUE(item.a.fRTL);
  const TShaped shaped = Shape(text, item.a);
  ASSERT_EQ(shaped.Result, gdi::S_OK);
  gdi::HRESULT result;
  // The character map answers in text order, which makes it the reference for the shaped glyphs:
  // they must be the same ones reversed.
  const std::vector<gdi::WORD> nominal = CMap(text, 0, result);
  EXPECT_EQ(result, gdi::S_OK);
  ASSERT_EQ(shaped.Glyphs.size(), 4u);
  EXPECT_EQ(shaped.Glyphs, std::vector<gdi::WORD>(nominal.rbegin(), nominal.rend()));
  // Clusters stay in text order while glyphs are in visual order, so the first letter points to
  // the last glyph.
  EXPECT_EQ(shaped.Clusters, (std::vector<gdi::WORD>{3, 2, 1, 0}));
}

TEST_F(Uniscribe, FontsWithoutTheScriptFallBackToTheCharacterMap) {
  const std::u16string text = u"\u6F22\u5B57";
  const gdi::SCRIPT_ITEM item = Item(text);
  // Shaping reports the missing script instead of returning empty boxes, which lets a caller try
  // another font or map the characters directly.
  EXPECT_EQ(Shape(text, item.a).Result, gdi::USP_E_SCRIPT_NOT_IN_FONT);
  gdi::HRESULT result;
  // Glyph 0 stands for a missing character, and S_FALSE says that at least one was missing.
  EXPECT_EQ(CMap(text, 0, result), (std::vector<gdi::WORD>{0, 0}));
  EXPECT_EQ(result, gdi::S_FALSE);
  gdi::SCRIPT_FONTPROPERTIES properties;
  ASSERT_EQ(gdi::ScriptGetFontProperties(FDC, &FCache, &properties), gdi::S_OK);
  EXPECT_EQ(properties.wgBlank, CMap(u" ", 0, result)[0]);
  EXPECT_EQ(properties.wgDefault, 0);
  // Undefined script: one glyph per character, no shaping.
  gdi::SCRIPT_ANALYSIS undefined = item.a;
  undefined.eScript = gdi::SCRIPT_UNDEFINED;
  // Five units give four glyphs: both halves of the pair point to glyph 0, and f, f and i stay
  // apart because no ligature is formed without shaping.
  const TShaped mapped = Shape(u"\U0001D400ffi", undefined);
  ASSERT_EQ(mapped.Result, gdi::S_OK);
  EXPECT_EQ(mapped.Glyphs.size(), 4u);
  EXPECT_EQ(mapped.Clusters, (std::vector<gdi::WORD>{0, 0, 1, 2, 3}));
  // Mirroring for right-to-left mapping.
  EXPECT_EQ(CMap(u"(", gdi::SGCM_RTL, result), CMap(u")", 0, result));
}

TEST_F(Uniscribe, PlacementReturnsTheShapedKerningAndNeedsAFont) {
  const std::u16string text = u"AV";
  const gdi::SCRIPT_ITEM item = Item(text);
  const TShaped shaped = Shape(text, item.a);
  ASSERT_EQ(shaped.Result, gdi::S_OK);
  gdi::SCRIPT_ANALYSIS analysis = item.a;
  int kerned[2] = {}, nominal[2] = {};
  gdi::GOFFSET offsets[2];
  gdi::ABC abc;
  // No device context is needed here, because shaping has already filled the cache for this font.
  ASSERT_EQ(gdi::ScriptPlace(nullptr, &FCache, shaped.Glyphs.data(), 2, shaped.Attributes.data(), &analysis, kerned,
                             offsets, &abc),
            gdi::S_OK);
  // The run's total width is the sum of its advances, kerning included.
  EXPECT_EQ(abc.abcB, static_cast<gdi::UINT>(kerned[0] + kerned[1]));
  // The A twice, so that its advance is measured without a V after it and can be compared with the
  // kerned one.
  const gdi::WORD alone[2] = {shaped.Glyphs[0], shaped.Glyphs[0]};
  ASSERT_EQ(gdi::ScriptPlace(FDC, &FCache, alone, 2, nullptr, &analysis, nominal, nullptr, nullptr), gdi::S_OK);
  EXPECT_LT(kerned[0], nominal[0]);
  gdi::ScriptFreeCache(&FCache);
  EXPECT_EQ(FCache, nullptr);
  // With the cache emptied and no device context there is no font to ask, so E_PENDING tells the
  // caller to repeat the call with a context.
  EXPECT_EQ(gdi::ScriptPlace(nullptr, &FCache, alone, 2, nullptr, &analysis, nominal, nullptr, nullptr),
            gdi::E_PENDING);
}

TEST_F(Uniscribe, OpenTypeShapingTakesFeaturesByRange) {
  const std::u16string text = u"office";
  const gdi::SCRIPT_ITEM item = Item(text);
  gdi::SCRIPT_ANALYSIS analysis = item.a;
  // A parameter of 0 switches the feature off; ligatures are otherwise on, as the plain shaping
  // test of the same word shows.
  gdi::OPENTYPE_FEATURE_RECORD noLigatures{0x6C696761u /* liga */, 0};
  gdi::TEXTRANGE_PROPERTIES properties{&noLigatures, 1};
  gdi::TEXTRANGE_PROPERTIES* ranges[] = {&properties};
  // Range lengths are counted in characters. This single range covers all six units of the text.
  int rangeChars[] = {static_cast<int>(text.size())};
  std::vector<gdi::WORD> glyphs(32), clusters(text.size());
  std::vector<gdi::SCRIPT_CHARPROP> charProps(text.size());
  std::vector<gdi::SCRIPT_GLYPHPROP> glyphProps(32);
  int count = 0;
  ASSERT_EQ(gdi::ScriptShapeOpenType(FDC, &FCache, &analysis, 0x6C61746Eu, 0, rangeChars, ranges, 1, text.data(),
                                     static_cast<int>(text.size()), 32, clusters.data(), charProps.data(),
                                     glyphs.data(), glyphProps.data(), &count),
            gdi::S_OK);
  // One glyph per letter, six in place of the four that the ligature would leave.
  EXPECT_EQ(count, static_cast<int>(text.size()));
  EXPECT_TRUE(charProps[0].fCanGlyphAlone);
  std::vector<int> advances(static_cast<size_t>(count));
  // Placement takes the same ranges and the clusters, glyphs and properties that shaping wrote, so
  // it has to follow ScriptShapeOpenType on the same text.
  EXPECT_EQ(gdi::ScriptPlaceOpenType(FDC, &FCache, &analysis, 0x6C61746Eu, 0, rangeChars, ranges, 1, text.data(),
                                     clusters.data(), charProps.data(), static_cast<int>(text.size()), glyphs.data(),
                                     glyphProps.data(), count, advances.data(), nullptr, nullptr),
            gdi::S_OK);
  EXPECT_GT(advances[0], 0);
}

// Runs are reversed from the highest level down to the lowest odd one. For {1, 2, 2, 1}, the two
// level 2 runs swap to give 0, 2, 1, 3, then the whole line at level 1 or more is reversed to 3,
// 1, 2, 0.
TEST(ScriptLayout, RunsReverseByLevel) {
  struct TCase {
    std::vector<gdi::BYTE> Levels;
    std::vector<int> Visual;
  };
  const TCase cases[] = {
      {{0, 0, 0}, {0, 1, 2}},
      {{1, 1, 1}, {2, 1, 0}},
      {{0, 1, 1, 0}, {0, 2, 1, 3}},
      {{0, 1, 2, 1, 0}, {0, 3, 2, 1, 4}},
      {{1, 2, 2, 1}, {3, 1, 2, 0}},
  };
  for (const TCase& c : cases) {
    const int runs = static_cast<int>(c.Levels.size());
    std::vector<int> visual(c.Levels.size()), logical(c.Levels.size());
    ASSERT_EQ(gdi::ScriptLayout(runs, c.Levels.data(), visual.data(), logical.data()), gdi::S_OK);
    EXPECT_EQ(visual, c.Visual);
    // The two results are inverse maps: the run shown at position v must name v as its place.
    for (int v = 0; v < runs; ++v) EXPECT_EQ(logical[static_cast<size_t>(visual[static_cast<size_t>(v)])], v);
  }
}

}  // namespace
