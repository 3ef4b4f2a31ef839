#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "EngineFixture.h"
#include "LayoutFixture.h"
#include "Common/FontFiles/SFNTTableName.h"
#include "Common/Text/GlyphRun.h"
#include "windows/Render/ContextD2DWic.h"
#include "tests/support/RequiredInputs.h"
#include "windows/Render/PathDataD2D.h"

namespace vekt::test {
namespace {

using TextLayoutDWrite = LayoutFixture;

dwrite::IDWriteFontFace* DWriteFaceOf(ISVGGlyphRun& aRun) {
  auto* run = dynamic_cast<ISVGGlyphRunDWrite*>(&aRun);
  return run ? run->GetGlyphRunDWrite().fontFace : nullptr;
}

std::string Base64(const std::string& aBytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < aBytes.size(); i += 3) {
    uint32_t word = static_cast<uint8_t>(aBytes[i]) << 16;
    if (i + 1 < aBytes.size()) word |= static_cast<uint8_t>(aBytes[i + 1]) << 8;
    if (i + 2 < aBytes.size()) word |= static_cast<uint8_t>(aBytes[i + 2]);
    for (size_t k = 0; k < 4; ++k)
      out += i + k <= aBytes.size() ? kDigits[(word >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

bool FromWebFont(ISVGGlyphRun& aRun) {
  RefPtr<dwrite::IDWriteFontCollection> system;
  TSVGFontCollectionDWrite::GetSharedDWriteFactory()->GetSystemFontCollection(system, false);
  RefPtr<dwrite::IDWriteFontCollection> used = dynamic_cast<ISVGGlyphRunDWrite&>(aRun).GetFontCollectionDWrite();
  return used && used.get() != system.get();
}

double TotalAdvance(const TSVGGlyphRunList& aRuns) {
  double total = 0;
  for (const auto& run : aRuns)
    for (const TSVGPoint& advance : run->GetAdvances()) total += advance.X;
  return total;
}

TEST_F(TextLayoutDWrite, LatinTextInDejaVuGivesOneRunWithOutlines) {
  RefPtr<TSVGTexLayoutDWrite> layout = Layout(u"Hello");
  TSVGGlyphRunList runs = Runs(*layout);
  ASSERT_EQ(runs.size(), 1u);
  ISVGGlyphRun& run = *runs[0];
  EXPECT_EQ(run.GetStartPos(), 0);
  EXPECT_EQ(run.GetLength(), 5);
  EXPECT_EQ(run.GetBidiLevel(), 0);
  EXPECT_EQ(run.GetFontEmSize(), 20);
  EXPECT_EQ(run.GetGlyphIndices(), (TSVGIntArray{43, 72, 79, 79, 82}));
  EXPECT_EQ(run.GetClusterMap(), (TSVGIntArray{0, 1, 2, 3, 4}));
  // 'H' is 1540 units wide in DejaVu Sans (2048 per em).
  EXPECT_NEAR(run.GetAdvances()[0].X, 1540 * 20.0 / 2048, 1e-3);
  RefPtr<ISVGPathDataList> paths = MakeRef<TSVGPathDataListD2D>();
  TSVGRect bounds = TSVGRect::CreateUndefined();
  layout->ToPath(Source, paths.get(), bounds, tdUnderline);
  EXPECT_EQ(paths->GetCount(), 6);
  EXPECT_LT(bounds.Top, -10);
  EXPECT_GT(bounds.Right, 50);
  // The underline's centre lies below the baseline.
  const TSVGRect underline = paths->GetItem(0)->GetBounds();
  EXPECT_GT(underline.Top + underline.Bottom, 0);
}

TEST_F(TextLayoutDWrite, MixedLatinHebrewAndArabicGiveRunsLevelsClustersAndVisualOrder) {
  const std::u16string text = u"ab \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627";
  RefPtr<TSVGTexLayoutDWrite> layout = Layout(text);
  TSVGGlyphRunList runs = Runs(*layout);
  ASSERT_EQ(runs.size(), 3u);
  struct TExpected {
    int32_t Start, Length, Level;
  };
  const TExpected expected[] = {{0, 3, 0}, {3, 5, 1}, {8, 5, 1}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(runs[i]->GetStartPos(), expected[i].Start) << i;
    EXPECT_EQ(runs[i]->GetLength(), expected[i].Length) << i;
    EXPECT_EQ(runs[i]->GetBidiLevel(), expected[i].Level) << i;
    // One glyph per character: each unit maps to its own glyph.
    TSVGIntArray identity(static_cast<size_t>(expected[i].Length));
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(runs[i]->GetClusterMap(), identity) << i;
  }
  // Glyphs stay in logical order: the Hebrew run starts with shin.
  RefPtr<ISVGFontFace> face = runs[1]->GetFontFace();
  TSVGIntArray shin, clusters;
  TSVGFloatArray advances;
  face->SelectGlyphs(u"\u05E9", 0, 1, shin, clusters, advances);
  EXPECT_EQ(runs[1]->GetGlyphIndices()[0], shin[0]);
  // Arabic letters take their joining forms: alef (final) differs from its
  // isolated form.
  TSVGIntArray alef;
  face->SelectGlyphs(u"\u0627", 0, 1, alef, clusters, advances);
  EXPECT_NE(runs[2]->GetGlyphIndices()[4], alef[0]);
  EXPECT_EQ(layout->GetBidiReorder(), (TSVGIntArray{0, 1, 2, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
}

TEST_F(TextLayoutDWrite, LigaturesAndCombiningMarksKeepTheirClusters) {
  struct TCase {
    std::u16string Text;
    size_t Glyphs;
    TSVGIntArray Clusters;
  };
  // Lam-alef is one glyph for two characters; e + acute share the cluster
  // of the e, whether the font composes them or places the mark.
  for (const TCase& c : {TCase{u"\u0644\u0627", 1, {0, 0}}, TCase{u"xe\u0301x", 0, {0, 1, 1, 0}}}) {
    TSVGGlyphRunList runs = Runs(*Layout(c.Text));
    ASSERT_EQ(runs.size(), 1u);
    const TSVGIntArray& map = runs[0]->GetClusterMap();
    if (c.Glyphs > 0) {
      EXPECT_EQ(runs[0]->GetGlyphIndices().size(), c.Glyphs);
      EXPECT_EQ(map, c.Clusters);
    } else {
      ASSERT_EQ(map.size(), 4u);
      EXPECT_EQ(map[0], 0);
      EXPECT_EQ(map[1], map[2]);
      EXPECT_EQ(map[3], static_cast<int32_t>(runs[0]->GetGlyphIndices().size()) - 1);
    }
  }
}

TEST_F(TextLayoutDWrite, SurrogatePairsAreOneCharacter) {
  TSVGGlyphRunList runs = Runs(*Layout(u"a\U0001F600b"));
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0]->GetGlyphIndices().size(), 3u);
  EXPECT_NE(runs[0]->GetGlyphIndices()[1], 0);
  EXPECT_EQ(runs[0]->GetClusterMap(), (TSVGIntArray{0, 1, 1, 2}));
}

TEST_F(TextLayoutDWrite, FamiliesNotInstalledFallBackAndListsTakeTheFirstInstalledName) {
  const double sans = TotalAdvance(Runs(*Layout(u"H", "DejaVu Sans")));
  const double serif = TotalAdvance(Runs(*Layout(u"H", "DejaVu Serif")));
  ASSERT_NE(sans, serif);
  EXPECT_EQ(TotalAdvance(Runs(*Layout(u"H", "No Such Family"))), sans);
  EXPECT_EQ(TotalAdvance(Runs(*Layout(u"H", "No Such Family, 'DejaVu Serif', DejaVu Sans"))), serif);
  EXPECT_EQ(TotalAdvance(Runs(*Layout(u"H", "serif"))), serif);
}

// DejaVu Serif has no Hebrew (DejaVu Sans has); no DejaVu font has
// Devanagari (the suite's Noto font has).
TEST_F(TextLayoutDWrite, ACharacterTheFaceLacksComesFromAFaceThatHasIt) {
  struct TCase {
    std::u16string Text;
    const char* Family;
    bool NeedsSuiteFonts;
  };
  for (const TCase& c : {TCase{u"a\u05E9b", "DejaVu Serif", false}, TCase{u"a\u0915b", "DejaVu Sans", true}}) {
    if (c.NeedsSuiteFonts && !HaveSuiteFonts()) {
      if (testing_support::InputsRequired()) ADD_FAILURE() << "missing: the reference suite's fonts";
      continue;
    }
    TSVGGlyphRunList runs = Runs(*Layout(c.Text, c.Family));
    ASSERT_EQ(runs.size(), 3u) << c.Family;
    EXPECT_EQ(runs[1]->GetStartPos(), 1);
    EXPECT_NE(runs[1]->GetGlyphIndices()[0], 0) << c.Family;
    EXPECT_NE(DWriteFaceOf(*runs[1]), DWriteFaceOf(*runs[0])) << c.Family;
    EXPECT_EQ(DWriteFaceOf(*runs[2]), DWriteFaceOf(*runs[0])) << c.Family;
  }
  // A character no installed font has stays in the first face as its
  // missing glyph, without splitting the run.
  TSVGGlyphRunList runs = Runs(*Layout(u"a\U0010FFFDb"));
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0]->GetGlyphIndices().size(), 3u);
  EXPECT_EQ(runs[0]->GetGlyphIndices()[1], 0);
  EXPECT_EQ(runs[0]->GetClusterMap(), (TSVGIntArray{0, 1, 1, 2}));
}

// Spaces and punctuation between words of a fallback font are that font's,
// so the gaps between the words are its own; between words of the first
// face, and after a symbol from a fallback font, they stay in the first face.
TEST_F(TextLayoutDWrite, SpacesAndPunctuationTakeTheFaceOfTheLettersBeforeThem) {
  struct TCase {
    std::u16string Text;
    std::vector<std::pair<int32_t, bool>> Runs;  // length, from the first face
  };
  const TCase cases[] = {
      {u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", {{9, false}}},
      {u"\u05E9\u05DC, \u05D5", {{5, false}}},
      {u"ab cd \u05E9\u05DC", {{6, true}, {2, false}}},
      {u"\U0001F600 1", {{2, false}, {2, true}}},
  };
  const dwrite::IDWriteFontFace* first = DWriteFaceOf(*Runs(*Layout(u"a", "DejaVu Serif"))[0]);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.Text.begin(), c.Text.end())));
    TSVGGlyphRunList runs = Runs(*Layout(c.Text, "DejaVu Serif"));
    ASSERT_EQ(runs.size(), c.Runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i]->GetLength(), c.Runs[i].first) << i;
      EXPECT_EQ(DWriteFaceOf(*runs[i]) == first, c.Runs[i].second) << i;
    }
  }
}

TEST_F(TextLayoutDWrite, TextChunksBecomeOneEntryPerRun) {
  RefPtr<TSVGTexLayoutDWrite> plain = Layout(u"Hello");
  RefPtr<TSVGTexLayoutDWrite> chunk = Layout(u"Hello");
  for (int32_t i = 0; i < 5; ++i) chunk->AddLayoutInfo(TSVGLayoutInfo::Init(ckText, 3), i);
  TSVGGlyphRunList runs = Runs(*chunk);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->GetGlyphIndices(), TSVGIntArray{0});
  EXPECT_EQ(runs[0]->GetClusterMap(), (TSVGIntArray{0, 0, 0, 0, 0}));
  EXPECT_EQ(runs[0]->GetLayoutInfo().Kind, ckText);
  EXPECT_EQ(runs[0]->GetLayoutInfo().ID, 3);
  EXPECT_NEAR(runs[0]->GetAdvances()[0].X, TotalAdvance(Runs(*plain)), 1e-3);
  EXPECT_LT(runs[0]->GetGlyphBoxes()[0].Top, 0);
}

TEST_F(TextLayoutDWrite, SizeRangesGiveRunsOfTheirOwnEmSize) {
  RefPtr<TSVGTexLayoutDWrite> layout = Layout(u"abcd");
  layout->AddFontSize(10, 0);
  layout->AddFontSize(10, 1);
  layout->AddFontSize(30, 2);
  layout->AddFontSize(30, 3);
  TSVGGlyphRunList runs = Runs(*layout);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]->GetFontEmSize(), 10);
  EXPECT_EQ(runs[1]->GetFontEmSize(), 30);
  EXPECT_EQ(runs[1]->GetStartPos(), 2);
  // 'a' at 10 and 30 in one layout: three times the advance.
  RefPtr<TSVGTexLayoutDWrite> same = Layout(u"aa");
  same->AddFontSize(10, 0);
  same->AddFontSize(30, 1);
  TSVGGlyphRunList sized = Runs(*same);
  ASSERT_EQ(sized.size(), 2u);
  EXPECT_NEAR(sized[1]->GetAdvances()[0].X, 3 * sized[0]->GetAdvances()[0].X, 1e-4);
  // A range of size 0 shows nothing; the rest keeps its size.
  RefPtr<TSVGTexLayoutDWrite> hidden = Layout(u"ab");
  hidden->AddFontSize(0, 1);
  TSVGGlyphRunList shown = Runs(*hidden);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->GetLength(), 1);
  EXPECT_EQ(shown[0]->GetFontEmSize(), 20);
}

TEST_F(TextLayoutDWrite, RightToLeftDirectionAndEmptyOrZeroSizedText) {
  RefPtr<TSVGTexLayoutDWrite> layout = Layout(u"abc");
  layout->SetDirection(drRtl);
  TSVGGlyphRunList runs = Runs(*layout);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->GetBidiLevel(), 2);
  EXPECT_TRUE(Runs(*Layout(u"abc", "DejaVu Sans", 0)).empty());
  EXPECT_TRUE(Runs(*Layout(u"")).empty());
}

// Glyph indices are unsigned 16-bit in fonts: the engine keeps them whole.
TEST_F(TextLayoutDWrite, GlyphIndicesAbove32767AreKept) {
  RefPtr<TSVGTexLayoutDWrite> layout = Layout(u"a");
  RefPtr<ISVGFontFaceDWrite> face = Supports<ISVGFontFaceDWrite>(FaceOf(*MakeRef<TSVGFontCollectionDWrite>(), "DejaVu Sans"));
  ASSERT_TRUE(face);
  const uint16_t glyph = 40000;
  const float advance = 5;
  dwrite::DWRITE_GLYPH_RUN run;
  run.fontFace = face->GetDwriteFontFace().get();
  run.fontEmSize = 10;
  run.glyphCount = 1;
  run.glyphIndices = &glyph;
  run.glyphAdvances = &advance;
  const uint16_t cluster = 0;
  dwrite::DWRITE_GLYPH_RUN_DESCRIPTION description;
  description.string = u"a";
  description.stringLength = 1;
  description.clusterMap = &cluster;
  TSVGGlyphRunList runs;
  layout->DoGlyphRunD2D(run, description, runs, nullptr, nullptr);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->GetGlyphIndices(), TSVGIntArray{40000});
  EXPECT_EQ(dynamic_cast<ISVGGlyphRunDWrite&>(*runs[0]).GetGlyphRunDWrite().glyphIndices[0], 40000);
}

TEST_F(TextLayoutDWrite, WebFontsOfTheDocumentComeBeforeInstalledFonts) {
  platform::rtl::TMemoryStream stream;
  const std::string serif = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
  stream.WriteBuffer(serif.data(), static_cast<int64_t>(serif.size()));
  Source->FontCollectionAddCustomFont(stream);
  TSVGGlyphRunList runs = Runs(*Layout(u"H", "DejaVu Serif"));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(FromWebFont(*runs[0]));
  EXPECT_FALSE(FromWebFont(*Runs(*Layout(u"H", "DejaVu Sans"))[0]));
}

TEST_F(TextLayoutDWrite, FontFaceRulesLoadWebFontsFromDataIris) {
  const std::string woff = fontbuilder::BuildWoff(ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
  Doc->LoadFromXML("<svg xmlns=\"http://www.w3.org/2000/svg\"><style>@font-face { font-family: Mono; src: "
                   "url(data:font/woff;base64," + Base64(woff) + "); }</style></svg>");
  Doc->GetStyleSheet();  // style sheets are read when first asked for
  TSVGGlyphRunList runs = Runs(*Layout(u"H", "DejaVu Sans Mono"));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(FromWebFont(*runs[0]));
}

// Documents exported by design tools embed fonts under a family of their
// own, rarely the one stored in the file: the rule's family finds the font
// (in any letter case), the faces loaded under one family are chosen by
// weight, and a font-face element's font-face-uri works the same way.
TEST_F(TextLayoutDWrite, WebFontsAreFoundUnderTheFamilyOfTheirRule) {
  const std::string dir = "/usr/share/fonts/truetype/dejavu/";
  const std::string mono = Base64(fontbuilder::BuildWoff(ReadFile(dir + "DejaVuSansMono.ttf")));
  const std::string sans = Base64(ReadFile(dir + "DejaVuSans.ttf"));
  const std::string bold = Base64(ReadFile(dir + "DejaVuSans-Bold.ttf"));
  Doc->LoadFromXML(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"><style>"
      "@font-face { font-family: 'Brand Mono'; src: url(data:font/woff;base64," + mono + ") }"
      "@font-face { font-family: Brand; src: url(data:font/ttf;base64," + sans + ") }"
      "@font-face { font-family: Brand; font-weight: bold; src: url(data:font/ttf;base64," + bold + ") }"
      "</style><font-face font-family=\"Uri Face\"><font-face-src><font-face-uri xlink:href=\"data:font/ttf;base64," +
      mono + "\"/></font-face-src></font-face></svg>");
  Doc->GetStyleSheet();
  auto advance = [&](const std::string& aFamily, TSVGFontWeight aWeight) {
    RefPtr<TSVGTexLayoutDWrite> layout = Layout(u"Hi", aFamily);
    for (int32_t i = 0; i < 2; ++i) layout->AddFontWeight(aWeight, i);
    TSVGGlyphRunList runs = Runs(*layout);
    EXPECT_EQ(runs.size(), 1u) << aFamily;
    EXPECT_TRUE(!runs.empty() && FromWebFont(*runs[0])) << aFamily;
    return TotalAdvance(runs);
  };
  const double monoWidth = advance("DejaVu Sans Mono", sfwNormal);
  const struct {
    const char* Family;
    TSVGFontWeight Weight;
    double Expected;
  } cases[] = {
      {"Brand Mono", sfwNormal, monoWidth},
      {"brand mono", sfwNormal, monoWidth},
      {"Uri Face", sfwNormal, monoWidth},
      {"Brand", sfwNormal, advance("DejaVu Sans", sfwNormal)},
      {"Brand", sfwBold, advance("DejaVu Sans", sfwBold)},
  };
  EXPECT_GT(cases[4].Expected, cases[3].Expected + 1);
  for (const auto& c : cases) EXPECT_NEAR(advance(c.Family, c.Weight), c.Expected, 1e-6) << c.Family;
}

// A source whose data is no font, or a damaged one, gives way to the next
// source of its rule, as a source that cannot be found does.
TEST_F(TextLayoutDWrite, FontFaceSourcesTheCollectionRefusesGiveWayToTheNext) {
  const std::string dir = "/usr/share/fonts/truetype/dejavu/";
  const std::string mono = Base64(fontbuilder::BuildWoff(ReadFile(dir + "DejaVuSansMono.ttf")));
  const std::string damaged = Base64(ReadFile(dir + "DejaVuSans.ttf").substr(0, 2000));
  Doc->LoadFromXML("<svg xmlns=\"http://www.w3.org/2000/svg\"><style>@font-face { font-family: Next; src: "
                   "url(data:font/ttf;base64,AAAAAAAA), url(data:font/ttf;base64," + damaged + "), "
                   "url(data:font/woff;base64," + mono + ") format('woff') }</style></svg>");
  Doc->GetStyleSheet();
  TSVGGlyphRunList runs = Runs(*Layout(u"Hi", "Next"));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(FromWebFont(*runs[0]));
  EXPECT_NEAR(TotalAdvance(runs), TotalAdvance(Runs(*Layout(u"Hi", "DejaVu Sans Mono"))), 1e-6);
}

// TeX converters embed one subset font per TeX font under the TeX font's
// name; the subsets share one stored family and style (or store none), so
// each rule's family must lead to its own font, not to the first of them.
TEST_F(TextLayoutDWrite, WebFontsSharingOrLackingAStoredFamilyStayApart) {
  const std::string dir = "/usr/share/fonts/truetype/dejavu/";
  const std::string sansFile = ReadFile(dir + "DejaVuSans.ttf");
  const std::string monoFile = ReadFile(dir + "DejaVuSansMono.ttf");
  auto renamed = [&](const std::string& aFamily) {
    TSFNTFontStreamRef source(monoFile.data(), static_cast<int32_t>(monoFile.size()));
    TSFNTFontStream copy;
    EXPECT_TRUE(SFNTCopyWithFamilyName(source, aFamily, copy));
    return std::string(reinterpret_cast<const char*>(copy.Memory()), static_cast<size_t>(copy.Size()));
  };
  // Mono stored under Sans's family, and Mono whose only family record is empty.
  const std::string shared = renamed("DejaVu Sans");
  std::string blank = renamed("X");
  for (uint32_t i = 0, count = fontbuilder::ReadBE16(blank, 4); i < count; ++i) {
    if (blank.compare(12 + 16 * i, 4, "name") != 0) continue;
    const uint32_t table = fontbuilder::ReadBE32(blank, 12 + 16 * i + 8);
    for (uint32_t r = 0, records = fontbuilder::ReadBE16(blank, table + 2); r < records; ++r)
      if (fontbuilder::ReadBE16(blank, table + 6 + 12 * r + 6) == 1) blank[table + 6 + 12 * r + 9] = '\0';
  }
  auto advance = [&](const std::string& aFamily, bool aWebFont) {
    TSVGGlyphRunList runs = Runs(*Layout(u"Hi", aFamily));
    EXPECT_EQ(runs.size(), 1u) << aFamily;
    if (aWebFont) {
      EXPECT_TRUE(!runs.empty() && FromWebFont(*runs[0])) << aFamily;
    }
    return TotalAdvance(runs);
  };
  // The installed fonts, measured before the document brings its own.
  const double sansWidth = advance("DejaVu Sans", false);
  const double monoWidth = advance("DejaVu Sans Mono", false);
  EXPECT_GT(std::abs(sansWidth - monoWidth), 1);
  Doc->LoadFromXML(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>"
      "@font-face{font-family:textface;src:url(data:application/x-font-ttf;base64," + Base64(sansFile) + ")}"
      "@font-face{font-family:codeface;src:url(data:application/x-font-woff;base64," +
      Base64(fontbuilder::BuildWoff(shared)) + ")}"
      "@font-face{font-family:blankface;src:url(data:application/x-font-ttf;base64," + Base64(blank) + ")}"
      "</style></svg>");
  Doc->GetStyleSheet();
  EXPECT_NEAR(advance("textface", true), sansWidth, 1e-6);
  EXPECT_NEAR(advance("codeface", true), monoWidth, 1e-6);
  EXPECT_NEAR(advance("blankface", true), monoWidth, 1e-6);
}

TEST_F(TextLayoutDWrite, SvgFontFamiliesAreServedByTheDocument) {
  Doc->LoadFromXML(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><font horiz-adv-x=\"500\">"
      "<font-face font-family=\"Sfont\" units-per-em=\"1000\"/>"
      "<glyph unicode=\"A\" d=\"M0 0h500v500z\"/></font></defs></svg>");
  TSVGGlyphRunList runs = Runs(*Layout(u"AA", "Sfont"));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(dynamic_cast<ISVGFontFaceSVG*>(runs[0]->GetFontFace().get()));
  EXPECT_EQ(runs[0]->GetGlyphIndices().size(), 2u);
  EXPECT_NEAR(TotalAdvance(runs), 20, 1e-9);
}

// A render context measures text as the layout places glyph cells: a run
// at its em size in user units, a string in the face's design units; what
// it cannot measure leaves the bounds as they were.
TEST_F(TextLayoutDWrite, TheRenderContextMeasuresStringsAndRunsAsGlyphCells) {
  RefPtr<TSVGContextD2dWic> context(new TSVGContextD2dWic(4, 4, csSRGB, true, bqHighQuality));
  ISVGTextRendering& text = *context;
  TSVGGlyphRunList runs = Runs(*Layout(u"Hello"));
  ASSERT_EQ(runs.size(), 1u);
  ISVGGlyphRun& run = *runs[0];
  RefPtr<ISVGFontFace> face = run.GetFontFace();
  ASSERT_TRUE(face);
  TSVGFontMetrics m;
  face->GetMetrics(m);
  const double scale = 20 / m.UnitsPerEm;

  TSVGRect box;
  ASSERT_TRUE(text.MeasureGlyphRun(u"Hello", &run, TSVGPoint{10, 50}, box));
  EXPECT_DOUBLE_EQ(box.Left, 10);
  EXPECT_NEAR(box.Right, 10 + TotalAdvance(runs), 1e-9);
  EXPECT_NEAR(box.Top, 50 - m.Ascent * scale, 1e-9);
  EXPECT_NEAR(box.Bottom, 50 - m.Descent * scale, 1e-9);

  ASSERT_TRUE(text.MeasureString(u"Hello", face.get(), TSVGPoint{0, 0}, box));
  EXPECT_NEAR(box.Right * scale, TotalAdvance(runs), 1e-6);
  EXPECT_DOUBLE_EQ(box.Top, -m.Ascent);
  EXPECT_DOUBLE_EQ(box.Bottom, -m.Descent);
  ASSERT_TRUE(text.MeasureString(u"", face.get(), TSVGPoint{3, 0}, box));
  EXPECT_EQ(box.Left, 3);
  EXPECT_EQ(box.Right, 3);

  const TSVGRect before = TSVGRect::Create(1, 2, 3, 4);
  box = before;
  auto faceless = MakeRef<TSVGBaseGlyphRun>(0, 5, 0, nullptr, 20);
  EXPECT_FALSE(text.MeasureString(u"Hello", nullptr, TSVGPoint{0, 0}, box));
  EXPECT_FALSE(text.MeasureGlyphRun(u"Hello", faceless.get(), TSVGPoint{0, 0}, box));
  EXPECT_FALSE(text.MeasureGlyphRun(u"Hello", nullptr, TSVGPoint{0, 0}, box));
  EXPECT_FALSE(text.MeasureGlyphRun(u"Hello", &run, TSVGPoint{std::nan(""), 0}, box));
  EXPECT_EQ(box.Left, before.Left);
  EXPECT_EQ(box.Top, before.Top);
  EXPECT_EQ(box.Right, before.Right);
  EXPECT_EQ(box.Bottom, before.Bottom);
}

}  // namespace
}  // namespace vekt::test
