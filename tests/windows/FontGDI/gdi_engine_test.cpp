#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/StringList.h"
#include "tests/support/CollectionFontSource.h"
#include "platform/rtl/Unicode.h"
#include "tests/windows/FontDWrite/EngineFixture.h"
#include "tests/windows/FontDWrite/LayoutFixture.h"
#include "windows/FontGDI/FontGDI.h"

namespace vekt::test {
namespace {

namespace fs = std::filesystem;

using TCollectionSource = testing_support::TCollectionFontSource;

class GdiEngine : public LayoutFixture {
 protected:
  TSVGGlyphRunList GdiRuns(const std::u16string& aText, ISVGFontCollection* aCollection,
                           const std::string& aFamily = "DejaVu Sans") {
    RefPtr<TSVGTexLayoutGDI> layout = MakeRef<TSVGTexLayoutGDI>();
    layout->SetFontSize(20);
    for (size_t i = 0; i < aText.size(); ++i) {
      layout->SetChar(static_cast<int32_t>(i), aText[i]);
      layout->AddFontFamily(aFamily, static_cast<int32_t>(i));
    }
    RefPtr<TCollectionSource> source = MakeRef<TCollectionSource>(aCollection);
    TSVGGlyphRunList runs;
    layout->GlyphRun(source.get(), runs);
    return runs;
  }
};

TSVGRect OutlineBounds(ISVGGlyphRun& aRun, int32_t aGlyph) {
  RefPtr<TSVGPathDataUtil> path = MakeRef<TSVGPathDataUtil>();
  aRun.AddOutline(aGlyph, path.get(), TSVGMatrix::CreateIdentity());
  return path->GetBounds();
}

TEST_F(GdiEngine, FacesReportTheMetricsOfTheDirectWriteEngine) {
  RefPtr<TSVGFontCollectionGDI> gdiFonts = MakeRef<TSVGFontCollectionGDI>();
  RefPtr<TSVGFontCollectionDWrite> dwFonts = MakeRef<TSVGFontCollectionDWrite>();
  for (TSVGFontWeight weight : {sfwNormal, sfwBold}) {
    RefPtr<ISVGFontFace> gdiFace = FaceOf(*gdiFonts, "DejaVu Sans", weight);
    RefPtr<ISVGFontFace> dwFace = FaceOf(*dwFonts, "DejaVu Sans", weight);
    ASSERT_TRUE(gdiFace && dwFace);
    TSVGFontMetrics a, b;
    gdiFace->GetMetrics(a);
    dwFace->GetMetrics(b);
    EXPECT_EQ(a.UnitsPerEm, 2048);
    EXPECT_EQ(a.UnitsPerEm, b.UnitsPerEm);
    EXPECT_EQ(a.Ascent, b.Ascent);
    EXPECT_EQ(a.Descent, b.Descent);
    EXPECT_EQ(a.UnderlinePosition, b.UnderlinePosition);
    EXPECT_EQ(a.UnderlineThickness, b.UnderlineThickness);
    EXPECT_EQ(a.StrikeThroughPosition, b.StrikeThroughPosition);
    EXPECT_EQ(a.StrikeThroughThickness, b.StrikeThroughThickness);
    EXPECT_EQ(a.OverlinePosition, b.OverlinePosition);
    EXPECT_EQ(gdiFace->GetXHeight(), dwFace->GetXHeight());
    EXPECT_EQ(gdiFace->GetScaleFactor(16).X, 16.0 / 2048);
    EXPECT_EQ(gdiFace->GetScaleFactor(16).Y, dwFace->GetScaleFactor(16).Y);
  }
  RefPtr<ISVGFontFamily> family;
  EXPECT_FALSE(gdiFonts->SelectByFamilyName("dejavu sans", family));
  EXPECT_FALSE(gdiFonts->SelectByFamilyName("No Such Family", family));
}

TEST_F(GdiEngine, KerningPairsAreFoundByBisection) {
  RefPtr<TSVGFontCollectionGDI> fonts = MakeRef<TSVGFontCollectionGDI>();
  RefPtr<ISVGFontFace> face = FaceOf(*fonts, "DejaVu Sans");
  ASSERT_TRUE(face);
  EXPECT_LT(face->HKern(u'A', u'V'), 0);
  EXPECT_LT(face->HKern(u'T', u'o'), 0);
  EXPECT_EQ(face->HKern(0x4E00, u'A'), 0);  // a code the font lacks
  EXPECT_EQ(face->HKern(-1, 70000), 0);
  EXPECT_EQ(face->VKern(u'A', u'V'), 0);
}

// One font through both engines: the same glyphs, clusters, levels,
// advances, boxes and outlines.
TEST_F(GdiEngine, LayoutsMatchTheDirectWriteLayout) {
  const std::u16string texts[] = {
      u"office flow",                                    // ligatures
      u"e\u0301a\u0308o\u0323",                          // combining marks
      u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",  // Hebrew
      u"\u0645\u0631\u062D\u0628\u0627",                 // Arabic
      u"abc \u05D0\u05D1\u05D2 12 def",                  // mixed
  };
  RefPtr<TSVGFontCollectionGDI> fonts = MakeRef<TSVGFontCollectionGDI>();
  for (const std::u16string& text : texts) {
    RefPtr<TSVGTexLayoutDWrite> dwLayout = Layout(text);
    const TSVGGlyphRunList dw = Runs(*dwLayout);
    const TSVGGlyphRunList gdi = GdiRuns(text, fonts.get());
    std::vector<int32_t> dwGlyphs, gdiGlyphs, dwLevels, gdiLevels, dwClusters, gdiClusters;
    std::vector<double> dwAdvances, gdiAdvances;
    std::vector<TSVGRect> dwBoxes, gdiBoxes, dwOutlines, gdiOutlines;
    auto collect = [](const TSVGGlyphRunList& aRuns, std::vector<int32_t>& aGlyphs, std::vector<int32_t>& aLevels,
                      std::vector<int32_t>& aClusters, std::vector<double>& aAdvances, std::vector<TSVGRect>& aBoxes,
                      std::vector<TSVGRect>& aOutlines) {
      for (const RefPtr<ISVGGlyphRun>& run : aRuns) {
        const TSVGIntArray& glyphs = run->GetGlyphIndices();
        for (size_t g = 0; g < glyphs.size(); ++g) {
          aGlyphs.push_back(glyphs[g]);
          aAdvances.push_back(run->GetAdvances()[g].X);
          aBoxes.push_back(run->GetGlyphBoxes()[g]);
          aOutlines.push_back(OutlineBounds(*run, glyphs[g]));
        }
        for (int32_t c : run->GetClusterMap()) aClusters.push_back(c);
        for (int32_t c = 0; c < run->GetLength(); ++c) aLevels.push_back(run->GetBidiLevel());
      }
    };
    collect(dw, dwGlyphs, dwLevels, dwClusters, dwAdvances, dwBoxes, dwOutlines);
    collect(gdi, gdiGlyphs, gdiLevels, gdiClusters, gdiAdvances, gdiBoxes, gdiOutlines);
    const std::string name = platform::rtl::Utf16ToUtf8(text);
    EXPECT_EQ(gdiGlyphs, dwGlyphs) << name;
    EXPECT_EQ(gdiLevels, dwLevels) << name;
    EXPECT_EQ(gdiClusters, dwClusters) << name;
    ASSERT_EQ(gdiAdvances.size(), dwAdvances.size()) << name;
    for (size_t i = 0; i < dwAdvances.size(); ++i) {
      EXPECT_NEAR(gdiAdvances[i], dwAdvances[i], 1e-4) << name;
      EXPECT_NEAR(gdiBoxes[i].Left, dwBoxes[i].Left, 1e-4) << name;
      EXPECT_NEAR(gdiBoxes[i].Bottom, dwBoxes[i].Bottom, 1e-4) << name;
      if (dwOutlines[i].IsEmpty()) continue;
      EXPECT_NEAR(gdiOutlines[i].Left, dwOutlines[i].Left, 1e-3) << name;
      EXPECT_NEAR(gdiOutlines[i].Top, dwOutlines[i].Top, 1e-3) << name;
      EXPECT_NEAR(gdiOutlines[i].Right, dwOutlines[i].Right, 1e-3) << name;
      EXPECT_NEAR(gdiOutlines[i].Bottom, dwOutlines[i].Bottom, 1e-3) << name;
    }
  }
}

TEST_F(GdiEngine, TextStretchesGetOnePlaceholderRun) {
  RefPtr<TSVGTexLayoutGDI> layout = MakeRef<TSVGTexLayoutGDI>();
  layout->SetFontSize(20);
  layout->SetText(u"abc");
  for (int32_t i = 0; i < 3; ++i) {
    layout->AddFontFamily("DejaVu Sans", i);
    layout->AddLayoutInfo(TSVGLayoutInfo::Init(ckText, 1), i);
  }
  RefPtr<TSVGFontCollectionGDI> fonts = MakeRef<TSVGFontCollectionGDI>();
  RefPtr<TCollectionSource> source = MakeRef<TCollectionSource>(fonts.get());
  TSVGGlyphRunList runs;
  layout->GlyphRun(source.get(), runs);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->GetGlyphIndices(), TSVGIntArray{0});
  EXPECT_TRUE(runs[0]->GetGlyphBoxes()[0].IsUndefined());
  EXPECT_EQ(runs[0]->GetClusterMap(), (TSVGIntArray{0, 0, 0}));
}

std::string Renamed(std::string aData) {
  auto replace = [&](const std::string& aFrom, const std::string& aTo) {
    for (size_t at = aData.find(aFrom); at != std::string::npos; at = aData.find(aFrom, at + aTo.size()))
      aData.replace(at, aFrom.size(), aTo);
  };
  std::string wideFrom, wideTo;
  for (char c : std::string("DejaVu Sans")) wideFrom += {'\0', c};
  for (char c : std::string("DejaVu Sanz")) wideTo += {'\0', c};
  replace(wideFrom, wideTo);
  replace("DejaVu Sans", "DejaVu Sanz");
  return aData;
}

size_t TemporaryFonts() {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
    count += entry.path().filename().string().rfind("vekt-font-", 0) == 0;
  return count;
}

TEST_F(GdiEngine, PrivateFontsLoadFromFilesAndMemoryAndLeaveNoTemporaryFile) {
  const std::string ttf = Renamed(ReadFile(DejaVuSansPath()));
  const std::string formats[] = {ttf, fontbuilder::BuildWoff(ttf), ToWoff2(ttf)};
  const fs::path folder = fs::temp_directory_path() / ("vekt-gdi-engine-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const size_t before = TemporaryFonts();
  for (size_t i = 0; i < std::size(formats); ++i) {
    for (const char* name : {"font.ttf", "font.TTF", "font.woff"}) {
      RefPtr<TSVGCustomFontCollectionGDI> collection = MakeRef<TSVGCustomFontCollectionGDI>();
      const fs::path file = folder / name;
      std::ofstream(file, std::ios::binary) << formats[i];
      collection->LoadFromFile(file.string());
      LoadBytes(*collection, formats[i]);
      ASSERT_EQ(collection->Entries().size(), 2u) << i << name;
      const bool givenAsIs = i == 0 && std::string(name) != "font.woff";
      EXPECT_EQ(collection->Entries()[0].OwnsFontFile, !givenAsIs) << i << name;
      EXPECT_EQ(TemporaryFonts(), before + (givenAsIs ? 0 : 1));
      RefPtr<ISVGFontFace> face = FaceOf(*collection, "DejaVu Sanz");
      ASSERT_TRUE(face);
      const TSVGGlyphRunList runs = GdiRuns(u"Wave", collection.get(), "DejaVu Sanz");
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_EQ(runs[0]->GetGlyphIndices().size(), 4u);
      EXPECT_FALSE(OutlineBounds(*runs[0], runs[0]->GetGlyphIndices()[0]).IsEmpty());
      collection->RemoveFont("DEJAVU SANZ");
      EXPECT_TRUE(collection->Entries().empty());
      EXPECT_EQ(TemporaryFonts(), before);
      EXPECT_TRUE(fs::exists(file));
    }
  }
  fs::remove_all(folder);
}

TEST_F(GdiEngine, DataThatIsNoFontAddsNothing) {
  RefPtr<TSVGCustomFontCollectionGDI> collection = MakeRef<TSVGCustomFontCollectionGDI>();
  std::vector<std::string> log;
  collection->OnLog = [&](const std::string& aLine) { log.push_back(aLine); };
  LoadBytes(*collection, "GIF89a-not-a-font");
  LoadBytes(*collection, std::string("\x00\x01\x00\x00", 4) + std::string(60, '\xFF'));
  collection->LoadFromFile("/nonexistent/font.ttf");
  EXPECT_TRUE(collection->Entries().empty());
  EXPECT_EQ(log.size(), 3u);
  RefPtr<ISVGFontFamily> family;
  EXPECT_FALSE(collection->SelectByFamilyName("DejaVu Sans", family));
}

}  // namespace
}  // namespace vekt::test

namespace vekt::test {
namespace {

// Fonts damaged inside (bytes changed across the glyph data) still load or
// are refused, and shape and outline without fault.
TEST_F(GdiEngine, DamagedFontsShapeAndOutlineWithoutFault) {
  const std::string ttf = Renamed(ReadFile(DejaVuSansPath()));
  uint32_t seed = 12345;
  for (int round = 0; round < 12; ++round) {
    std::string damaged = ttf;
    for (int n = 0; n < 64; ++n) {
      seed = seed * 1103515245u + 12345u;
      damaged[(seed >> 8) % damaged.size()] = static_cast<char>(seed >> 24);
    }
    RefPtr<TSVGCustomFontCollectionGDI> collection = MakeRef<TSVGCustomFontCollectionGDI>();
    collection->OnLog = [](const std::string&) {};
    LoadBytes(*collection, damaged);
    if (collection->Entries().empty()) continue;
    const TSVGGlyphRunList runs =
        GdiRuns(u"office \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627", collection.get(),
                collection->Entries()[0].FontName);
    for (const RefPtr<ISVGGlyphRun>& run : runs)
      for (int32_t glyph : run->GetGlyphIndices()) OutlineBounds(*run, glyph);
    collection->RemoveFont(collection->Entries()[0].FontName);
  }
}

}  // namespace
}  // namespace vekt::test
