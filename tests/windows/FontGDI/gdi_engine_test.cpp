/*
 * Tests the GDI font engine by running text and fonts through it and checking the results against
 * the DirectWrite engine, fixed values or a recorded list of drawing calls. Most layout checks
 * take one path: a font collection is wrapped in a source, a layout is filled character by
 * character, and the resulting glyph runs are read for indices, advances, boxes and outlines.
 * Tests of private fonts also watch the temporary folder, since loading may write a file there
 * that must go when the font is removed. The outline tests bypass fonts altogether: they build
 * native glyph buffers byte by byte and replay them into a sink that records each call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "Common/FontFiles/SFNTTableName.h"
#include "platform/rtl/StringList.h"
#include "tests/support/CollectionFontSource.h"
#include "tests/support/RequiredInputs.h"
#include "platform/rtl/Unicode.h"
#include "tests/windows/FontDWrite/EngineFixture.h"
#include "tests/windows/FontDWrite/LayoutFixture.h"
#include "windows/FontGDI/FontGDI.h"

namespace vekt::test {
namespace {

namespace fs = std::filesystem;

using TCollectionSource = testing_support::TCollectionFontSource;

// Inherits the DirectWrite layout fixture, so a test can lay out the same text with both engines
// and compare the runs.
class GdiEngine : public LayoutFixture {
 protected:
  // Lays out the text at size 20 with one family set on each UTF-16 unit. The runs stay usable
  // after the layout and the source go out of scope, which the callers rely on when they ask for
  // outlines later.
  TSVGGlyphRunList GdiRuns(const std::u16string& aText, ISVGFontCollection* aCollection,
                           const std::string& aFamily = "DejaVu Sans") {
    RefPtr<TSVGTexLayoutGDI> layout = MakeRef<TSVGTexLayoutGDI>();
    layout->SetFontSize(20);
    // Indices count UTF-16 units, not code points, so a surrogate pair would take two positions,
    // each with its own family.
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

// Collects the outline in a path object and returns its bounds. The identity matrix leaves the
// coordinates as the run delivers them, so bounds from two engines compare directly. A glyph
// without contours, such as a space, gives an empty rectangle, and callers test for that.
TSVGRect OutlineBounds(ISVGGlyphRun& aRun, int32_t aGlyph) {
  RefPtr<TSVGPathDataUtil> path = MakeRef<TSVGPathDataUtil>();
  aRun.AddOutline(aGlyph, path.get(), TSVGMatrix::CreateIdentity());
  return path->GetBounds();
}

TEST_F(GdiEngine, FacesReportTheMetricsOfTheDirectWriteEngine) {
  RefPtr<TSVGFontCollectionGDI> gdiFonts = MakeRef<TSVGFontCollectionGDI>();
  RefPtr<TSVGFontCollectionDWrite> dwFonts = MakeRef<TSVGFontCollectionDWrite>();
  // Both weights are compared, so picking the wrong face for bold would show up as well as a wrong
  // metric.
  for (TSVGFontWeight weight : {sfwNormal, sfwBold}) {
    RefPtr<ISVGFontFace> gdiFace = FaceOf(*gdiFonts, "DejaVu Sans", weight);
    RefPtr<ISVGFontFace> dwFace = FaceOf(*dwFonts, "DejaVu Sans", weight);
    ASSERT_TRUE(gdiFace && dwFace);
    TSVGFontMetrics a, b;
    gdiFace->GetMetrics(a);
    dwFace->GetMetrics(b);
    // The literal pins the value itself; the comparison on the next line alone would pass if both
    // engines were wrong in the same way.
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
    // At size 16 one font unit is 16 / 2048 = 0.0078125.
    EXPECT_EQ(gdiFace->GetScaleFactor(16).X, 16.0 / 2048);
    EXPECT_EQ(gdiFace->GetScaleFactor(16).Y, dwFace->GetScaleFactor(16).Y);
  }
  RefPtr<ISVGFontFamily> family;
  // Family lookup in this collection is expected to respect letter case, unlike the custom
  // collection, which a later test asks for "CodeFace" after loading "codeface".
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
  // Codes outside the 16-bit range, below zero or above 65535, must give zero kerning and not be
  // cut down to some other character.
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
    // The collection is created once outside the loop and shared by the five texts, so state it
    // keeps from one layout must not disturb the next.
    const TSVGGlyphRunList gdi = GdiRuns(text, fonts.get());
    std::vector<int32_t> dwGlyphs, gdiGlyphs, dwLevels, gdiLevels, dwClusters, gdiClusters;
    std::vector<double> dwAdvances, gdiAdvances;
    std::vector<TSVGRect> dwBoxes, gdiBoxes, dwOutlines, gdiOutlines;
    // Flattens the runs into plain lists so that two layouts can be compared item by item. Glyph
    // data gets one entry per glyph, and the bidi level is repeated for each character of its run.
    // Three characters at level 0 followed by two at level 1 give 0 0 0 1 1, however the engine
    // splits them into runs.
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
    // This must stop the test on a mismatch, because the loop below indexes both sides with the
    // same counter. Boxes and outlines are pushed together with the advances, so this one check
    // covers their sizes too.
    ASSERT_EQ(gdiAdvances.size(), dwAdvances.size()) << name;
    for (size_t i = 0; i < dwAdvances.size(); ++i) {
      EXPECT_NEAR(gdiAdvances[i], dwAdvances[i], 1e-4) << name;
      EXPECT_NEAR(gdiBoxes[i].Left, dwBoxes[i].Left, 1e-4) << name;
      EXPECT_NEAR(gdiBoxes[i].Bottom, dwBoxes[i].Bottom, 1e-4) << name;
      // Bounds of an empty outline carry no position worth comparing; the spaces in these texts
      // are such glyphs. Advance and box have been checked by then.
      if (dwOutlines[i].IsEmpty()) continue;
      EXPECT_NEAR(gdiOutlines[i].Left, dwOutlines[i].Left, 1e-3) << name;
      EXPECT_NEAR(gdiOutlines[i].Top, dwOutlines[i].Top, 1e-3) << name;
      EXPECT_NEAR(gdiOutlines[i].Right, dwOutlines[i].Right, 1e-3) << name;
      EXPECT_NEAR(gdiOutlines[i].Bottom, dwOutlines[i].Bottom, 1e-3) << name;
    }
  }
}

// Characters marked as text stretches are not shaped into letters: the three of them share one run
// that holds a single glyph of index 0.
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
  // The undefined box marks the glyph as a placeholder with no extent of its own.
  EXPECT_TRUE(runs[0]->GetGlyphBoxes()[0].IsUndefined());
  // One entry per character, each pointing at glyph 0, so the three characters form one cluster.
  EXPECT_EQ(runs[0]->GetClusterMap(), (TSVGIntArray{0, 0, 0}));
}

// Counts the files in the current temporary folder whose names start with the prefix. Searching
// backwards from position 0 can match nowhere but at the start, and the comparison adds 1 or 0.
// The folder is looked up on each call, so a changed TMPDIR takes effect at once.
size_t TemporaryFonts() {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
    count += entry.path().filename().string().rfind("vekt-font-", 0) == 0;
  return count;
}

// Points the temporary folder at a folder of this process's own while in
// scope, so tests running beside it cannot add files to what is counted.
class TPrivateTempDir {
 public:
  explicit TPrivateTempDir(const fs::path& aFolder) {
    // The old value is copied into a string before setenv, because the pointer from getenv may not
    // survive a change to the environment.
    if (const char* old = std::getenv("TMPDIR")) FOld = old;
    // The folder has to exist before it is used, since temp_directory_path fails when TMPDIR names
    // something that is not a directory.
    fs::create_directories(aFolder);
    setenv("TMPDIR", aFolder.c_str(), 1);
  }
  ~TPrivateTempDir() {
    // A variable that was unset before is removed again; setting it to an empty string would be a
    // different state. The folder itself is left for the test to delete.
    if (FOld) setenv("TMPDIR", FOld->c_str(), 1);
    else unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> FOld;
};

TEST_F(GdiEngine, PrivateFontsLoadFromFilesAndMemoryAndLeaveNoTemporaryFile) {
  const std::string ttf = RenamedDejaVu(ReadFile(DejaVuSansPath()));
  const std::string formats[] = {ttf, fontbuilder::BuildWoff(ttf), ToWoff2(ttf)};
  // Computed before the guard below redirects TMPDIR, so it lies in the real temporary folder. The
  // process id keeps parallel runs apart.
  const fs::path folder = fs::temp_directory_path() / ("vekt-gdi-engine-" + std::to_string(getpid()));
  // Creating "tmp" also creates its parent, which the font files are written into. They stay out
  // of the counted folder that way.
  const TPrivateTempDir temp(folder / "tmp");
  const size_t before = TemporaryFonts();
  for (size_t i = 0; i < std::size(formats); ++i) {
    // Each of the three formats is stored under each of the three names, nine cases in all, so the
    // name often contradicts the content.
    for (const char* name : {"font.ttf", "font.TTF", "font.woff"}) {
      RefPtr<TSVGCustomFontCollectionGDI> collection = MakeRef<TSVGCustomFontCollectionGDI>();
      const fs::path file = folder / name;
      // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
      // file before it is loaded.
      std::ofstream(file, std::ios::binary) << formats[i];
      collection->LoadFromFile(file.string());
      LoadBytes(*collection, formats[i]);
      // The same font is loaded once from the file and once from memory, and both entries are kept
      // although they share a family name.
      ASSERT_EQ(collection->Entries().size(), 2u) << i << name;
      // A file is used in place when its content is plain TrueType and its name does not end in
      // .woff; the case of the extension does not matter. WOFF data named font.ttf fails the first
      // condition, TrueType data named font.woff the second.
      const bool givenAsIs = i == 0 && std::string(name) != "font.woff";
      EXPECT_EQ(collection->Entries()[0].OwnsFontFile, !givenAsIs) << i << name;
      // With no temporary fonts beforehand, the expected count is 0 for a file used in place and 1
      // otherwise. The entry loaded from memory adds no file in either case.
      EXPECT_EQ(TemporaryFonts(), before + (givenAsIs ? 0 : 1));
      RefPtr<ISVGFontFace> face = FaceOf(*collection, "DejaVu Sanz");
      ASSERT_TRUE(face);
      const TSVGGlyphRunList runs = GdiRuns(u"Wave", collection.get(), "DejaVu Sanz");
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_EQ(runs[0]->GetGlyphIndices().size(), 4u);
      EXPECT_FALSE(OutlineBounds(*runs[0], runs[0]->GetGlyphIndices()[0]).IsEmpty());
      // One call removes both entries, matching the name in any letter case. The temporary file
      // goes with them, but the file the user supplied must remain.
      collection->RemoveFont("DEJAVU SANZ");
      EXPECT_TRUE(collection->Entries().empty());
      EXPECT_EQ(TemporaryFonts(), before);
      EXPECT_TRUE(fs::exists(file));
    }
  }
  fs::remove_all(folder);
}

// TeX converters embed one subset font per TeX font under the TeX font's
// name, and the subsets share one stored family: each rule's name must
// lead to its own font, in any letter case, not to the first of them.
TEST_F(GdiEngine, WebFontsSharingAStoredFamilyStayApart) {
  const std::string sans = ReadFile(DejaVuSansPath());
  const std::string mono = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
  TSFNTFontStreamRef source(mono.data(), static_cast<int32_t>(mono.size()));
  TSFNTFontStream copy;
  // Gives the monospaced font the family name stored in the proportional one, so the stored names
  // can no longer tell the two apart.
  ASSERT_TRUE(SFNTCopyWithFamilyName(source, "DejaVu Sans", copy));
  const std::string shared(reinterpret_cast<const char*>(copy.Memory()), static_cast<size_t>(copy.Size()));
  // Sums the horizontal advances of "Hi". The total serves as a fingerprint of the font that was
  // really used, since the two fonts space these letters differently.
  auto width = [&](ISVGFontCollection* aCollection, const std::string& aFamily) {
    double total = 0;
    for (const RefPtr<ISVGGlyphRun>& run : GdiRuns(u"Hi", aCollection, aFamily))
      for (const auto& advance : run->GetAdvances()) total += advance.X;
    return total;
  };
  RefPtr<TSVGCustomFontCollectionGDI> plain = MakeRef<TSVGCustomFontCollectionGDI>();
  LoadBytes(*plain, sans);
  LoadBytes(*plain, mono);
  const double sansWidth = width(plain.get(), "DejaVu Sans");
  const double monoWidth = width(plain.get(), "DejaVu Sans Mono");
  // The checks below prove something only if the two widths clearly differ, so the test stops here
  // if they do not.
  ASSERT_GT(std::abs(sansWidth - monoWidth), 1);

  RefPtr<TSVGCustomFontCollectionGDI> collection = MakeRef<TSVGCustomFontCollectionGDI>();
  // Each font is registered under a name given by the caller, which has to win over the family
  // stored in the data.
  for (const auto& [bytes, family] : {std::pair{sans, "textface"}, std::pair{shared, "codeface"}}) {
    platform::rtl::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    collection->LoadFromStream(stream, family);
  }
  EXPECT_NEAR(width(collection.get(), "textface"), sansWidth, 1e-6);
  EXPECT_NEAR(width(collection.get(), "codeface"), monoWidth, 1e-6);
  EXPECT_NEAR(width(collection.get(), "CodeFace"), monoWidth, 1e-6);
}

TEST_F(GdiEngine, DataThatIsNoFontAddsNothing) {
  RefPtr<TSVGCustomFontCollectionGDI> collection = MakeRef<TSVGCustomFontCollectionGDI>();
  std::vector<std::string> log;
  collection->OnLog = [&](const std::string& aLine) { log.push_back(aLine); };
  LoadBytes(*collection, "GIF89a-not-a-font");
  // The explicit length 4 is needed because the literal begins with a zero byte and would
  // otherwise become an empty string. The result has a valid TrueType signature followed by 60
  // bytes of 0xFF, so it passes a look at the signature but has no usable table directory.
  LoadBytes(*collection, std::string("\x00\x01\x00\x00", 4) + std::string(60, '\xFF'));
  collection->LoadFromFile("/nonexistent/font.ttf");
  EXPECT_TRUE(collection->Entries().empty());
  // One line for each failed load, the missing file included.
  EXPECT_EQ(log.size(), 3u);
  RefPtr<ISVGFontFamily> family;
  // The custom collection does not fall back on installed fonts, although other tests find this
  // family there.
  EXPECT_FALSE(collection->SelectByFamilyName("DejaVu Sans", family));
}

}  // namespace
}  // namespace vekt::test

namespace vekt::test {
namespace {

// Fonts damaged inside (bytes changed across the glyph data) still load or
// are refused, and shape and outline without fault.
TEST_F(GdiEngine, DamagedFontsShapeAndOutlineWithoutFault) {
  const std::string ttf = RenamedDejaVu(ReadFile(DejaVuSansPath()));
  // A fixed seed makes each test run damage the same bytes. It carries over from round to round,
  // so the twelve rounds differ.
  uint32_t seed = 12345;
  for (int round = 0; round < 12; ++round) {
    std::string damaged = ttf;
    for (int n = 0; n < 64; ++n) {
      // Unsigned 32-bit arithmetic wraps, which the generator depends on.
      seed = seed * 1103515245u + 12345u;
      // The position comes from the upper 24 bits and the new value from the top 8. The position
      // can fall anywhere in the file, table directory and names included, not just in glyph data.
      damaged[(seed >> 8) % damaged.size()] = static_cast<char>(seed >> 24);
    }
    RefPtr<TSVGCustomFontCollectionGDI> collection = MakeRef<TSVGCustomFontCollectionGDI>();
    collection->OnLog = [](const std::string&) {};
    LoadBytes(*collection, damaged);
    // Refusing a damaged font is an accepted outcome, so the round ends without a failure.
    if (collection->Entries().empty()) continue;
    // The family is read from the entry because the damage may have changed the stored name.
    // Nothing is expected of the runs; the test passes by getting through them.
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

namespace vekt::test {
namespace {

// Records what a glyph outline sends to its sink.
class TRecordingSink : public TInterfacedObject, public virtual ISVGPathDataSink {
 public:
  // Names and points go into two separate lists. Points are stored flat, so a reader must know how
  // many each call adds: one for move and line, three for quad and cubic, none for the others.
  std::vector<std::string> Calls;
  std::vector<TSVGPoint> Points;
  void BeginFigure() override { Calls.push_back("begin"); }
  void EndFigure() override { Calls.push_back("end"); }
  void MoveTo(const TSVGPoint& aP) override { Add("move", {aP}); }
  void CurveTo(const TSVGPoint& a1, const TSVGPoint& a2, const TSVGPoint& a3) override { Add("cubic", {a1, a2, a3}); }
  void LineTo(const TSVGPoint& aP) override { Add("line", {aP}); }
  void ClosePath(bool) override { Calls.push_back("close"); }
  void AddQuadCurve(const TSVGPoint& a1, const TSVGPoint& a2, const TSVGPoint& a3) override {
    Add("quad", {a1, a2, a3});
  }
  void AddArc(const TSVGPoint&, const TSVGPoint&, double, bool, bool, const TSVGPoint&) override {
    Calls.push_back("arc");
  }

 private:
  void Add(const char* aCall, std::initializer_list<TSVGPoint> aPoints) {
    Calls.push_back(aCall);
    Points.insert(Points.end(), aPoints);
  }
};

// A native outline: one contour from the start through the records.
std::vector<uint8_t> Contour(std::pair<int16_t, int16_t> aStart,
                             const std::vector<std::pair<gdi::WORD, std::vector<std::pair<int16_t, int16_t>>>>& aRecords) {
  // Room for the 16-byte header, which is filled in last because it holds the total size of the
  // contour. Records therefore start at offset 16, with the type at 16 and the point count at 18.
  std::vector<uint8_t> out(16);
  auto put = [&](const void* aData, size_t aSize) {
    const auto* bytes = static_cast<const uint8_t*>(aData);
    out.insert(out.end(), bytes, bytes + aSize);
  };
  // Whole units with a zero fraction, so expected coordinates can be compared exactly.
  auto fixed = [](int16_t aValue) { return gdi::FIXED{0, aValue}; };
  for (const auto& [type, points] : aRecords) {
    const gdi::WORD count = static_cast<gdi::WORD>(points.size());
    put(&type, 2);
    put(&count, 2);
    for (const auto& [x, y] : points) {
      const gdi::POINTFX p{fixed(x), fixed(y)};
      put(&p, sizeof p);
    }
  }
  // The size counts the header itself. One line record with two points gives 16 + 4 + 2 * 8 = 36.
  const gdi::TTPOLYGONHEADER header{static_cast<gdi::DWORD>(out.size()), gdi::TT_POLYGON_TYPE,
                                    {fixed(aStart.first), fixed(aStart.second)}};
  std::memcpy(out.data(), &header, 16);
  return out;
}

// Walks a native buffer through a glyph object and returns the names of the calls made. A test
// that also needs the points passes its own sink and reads them from it afterwards; otherwise a
// temporary one is used.
std::vector<std::string> Replay(const std::vector<uint8_t>& aBuffer, TRecordingSink* aSink = nullptr) {
  RefPtr<TRecordingSink> sink = aSink ? RefPtr<TRecordingSink>(aSink) : MakeRef<TRecordingSink>();
  RefPtr<TSVGGlyphGDI> glyph = MakeRef<TSVGGlyphGDI>(1, gdi::GLYPHMETRICS{}, aBuffer);
  glyph->AddOutline(sink.get(), TSVGMatrix::CreateIdentity());
  return sink->Calls;
}

// Three points of one quadratic record make two curves that meet at the
// midpoint of the two controls; cubic records come out as cubic curves.
TEST(GlyphOutlineGDI, RecordsBecomeCurvesWithImpliedPoints) {
  RefPtr<TRecordingSink> sink = MakeRef<TRecordingSink>();
  // The quadratic record starts at (0,0) with controls (10,20) and (30,20) and ends at (40,0). The
  // implied point is ((10+30)/2, 20) = (20,20), so the curves run from (0,0) to (20,20) and from
  // there to (40,0).
  const auto buffer = Contour({0, 0}, {{gdi::TT_PRIM_QSPLINE, {{10, 20}, {30, 20}, {40, 0}}},
                                       {gdi::TT_PRIM_CSPLINE, {{40, -10}, {10, -10}, {0, 0}}},
                                       {gdi::TT_PRIM_LINE, {{0, 5}}}});
  EXPECT_EQ(Replay(buffer, sink.get()),
            (std::vector<std::string>{"begin", "move", "quad", "quad", "cubic", "line", "close", "end"}));
  // y is flipped: the native outline's y axis points up.
  const std::vector<TSVGPoint> expected = {{0, 0},   {0, 0},   {10, -20}, {20, -20}, {20, -20}, {30, -20}, {40, 0},
                                           {40, 10}, {10, 10}, {0, 0},    {0, -5}};
  // Stops on a mismatch, because the loop indexes both lists.
  ASSERT_EQ(sink->Points.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sink->Points[i].X, expected[i].X) << i;
    EXPECT_EQ(sink->Points[i].Y, expected[i].Y) << i;
  }
}

// Damaged buffers end the walk where they stop making sense; the figure is
// always closed.
TEST(GlyphOutlineGDI, MalformedBuffersStopInsideTheirBounds) {
  // A valid contour of 36 bytes that the cases below alter one field at a time.
  const auto good = Contour({0, 0}, {{gdi::TT_PRIM_LINE, {{1, 1}, {2, 0}}}});
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Buffer;
    std::vector<std::string> Calls;
  };
  std::vector<TCase> cases;
  cases.push_back({"empty", {}, {"begin", "end"}});
  cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 10), {"begin", "end"}});
  auto wrongType = good;
  // Byte 4 is the low byte of the header's type field.
  wrongType[4] = 7;
  cases.push_back({"wrong type", wrongType, {"begin", "end"}});
  auto longContour = good;
  // Byte 0 is the low byte of the contour size, which now claims 200 bytes where 36 exist.
  longContour[0] = 200;
  cases.push_back({"contour past the end", longContour, {"begin", "end"}});
  auto manyPoints = good;
  // Byte 18 is the low byte of the point count, which becomes 255. The header is still good, so
  // the move is sent, but no line is drawn from the overlong record and no close follows.
  manyPoints[18] = 0xFF;
  cases.push_back({"record past the contour", manyPoints, {"begin", "move", "end"}});
  auto cut = good;
  // The buffer has 35 bytes while the header still says 36, so the contour is rejected before its
  // first move.
  cut.pop_back();
  cases.push_back({"cut short", cut, {"begin", "end"}});
  auto tiny = good;
  // A size of 4 is less than the 16-byte header, so it cannot be used to find the records or the
  // next contour.
  tiny[0] = 4;
  cases.push_back({"contour shorter than its header", tiny, {"begin", "end"}});
  auto unknown = good;
  // Byte 16 is the low byte of the record type. An unknown type ends the records, but the contour
  // is still closed, unlike the case with too many points.
  unknown[16] = 9;
  cases.push_back({"unknown record", unknown, {"begin", "move", "close", "end"}});
  auto twice = good;
  // Contours follow each other directly, so the size in the first header leads to the second. Both
  // belong to one figure, with a single begin and end.
  twice.insert(twice.end(), good.begin(), good.end());
  cases.push_back({"two contours", twice,
                   {"begin", "move", "line", "line", "close", "move", "line", "line", "close", "end"}});
  for (const TCase& c : cases) EXPECT_EQ(Replay(c.Buffer), c.Calls) << c.Name;
}

// The suite's CFF font without its colour bitmaps, which make FreeType
// take it for a bitmap font.
std::string CffFont(const std::string& aOtf) {
  std::vector<fontbuilder::TTable> tables;
  const uint16_t count = fontbuilder::ReadBE16(aOtf, 4);
  for (uint16_t i = 0; i < count; ++i) {
    // The table directory starts after a 12-byte header and has 16 bytes per entry: tag at 0,
    // offset at 8, length at 12. Entry 2 begins at 12 + 32 = 44, with its offset at 52 and its
    // length at 56.
    const size_t entry = 12 + 16u * i;
    const std::string tag = aOtf.substr(entry, 4);
    if (tag == "sbix") continue;
    tables.push_back({tag, aOtf.substr(fontbuilder::ReadBE32(aOtf, entry + 8), fontbuilder::ReadBE32(aOtf, entry + 12))});
  }
  // The font is built anew because dropping a table changes the table count and moves the data
  // behind it.
  return fontbuilder::BuildSfnt(tables, 0x4F54544Fu);
}

// A CFF font from file and memory: its glyphs come out whole, as cubic
// curves.
TEST_F(GdiEngine, OpenTypeFontsWithCubicOutlinesLoadWhole) {
  const std::string suiteFont = SuiteFontsDir() + "/CFF-and-SBIX.otf";
  if (!fs::exists(suiteFont)) {
    // Where the inputs are required, the recorded failure stands even though the test then skips;
    // elsewhere it is a plain skip.
    if (testing_support::InputsRequired()) ADD_FAILURE() << "missing: the reference suite's fonts";
    GTEST_SKIP() << "the reference suite's fonts are not present";
  }
  const std::string otf = CffFont(ReadFile(suiteFont));
  const fs::path path = fs::temp_directory_path() / ("vekt-gdi-cff-" + std::to_string(getpid()) + ".otf");
  std::ofstream(path, std::ios::binary) << otf;
  RefPtr<TSVGCustomFontCollectionDWrite> dwFonts = MakeRef<TSVGCustomFontCollectionDWrite>();
  LoadBytes(*dwFonts, otf);
  RefPtr<ISVGFontFace> dwFace = FaceOf(*dwFonts, "CFF Outlines and SBIX");
  ASSERT_TRUE(dwFace);
  for (bool fromFile : {true, false}) {
    RefPtr<TSVGCustomFontCollectionGDI> collection = MakeRef<TSVGCustomFontCollectionGDI>();
    if (fromFile) {
      collection->LoadFromFile(path.string());
    } else {
      LoadBytes(*collection, otf);
    }
    ASSERT_EQ(collection->Entries().size(), 1u);
    // Holds for both ways of loading: a plain .otf file is used in place, and memory data needs no
    // file.
    EXPECT_FALSE(collection->Entries()[0].OwnsFontFile);
    const TSVGGlyphRunList runs = GdiRuns(u"AB", collection.get(), "CFF Outlines and SBIX");
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0]->GetGlyphIndices().size(), 2u);
    for (int32_t glyph : runs[0]->GetGlyphIndices()) {
      RefPtr<TRecordingSink> sink = MakeRef<TRecordingSink>();
      runs[0]->AddOutline(glyph, sink.get(), TSVGMatrix::CreateIdentity());
      EXPECT_NE(std::count(sink->Calls.begin(), sink->Calls.end(), "cubic"), 0) << glyph;
      EXPECT_EQ(std::count(sink->Calls.begin(), sink->Calls.end(), "quad"), 0) << glyph;
      // Each contour that is opened must also be closed.
      EXPECT_EQ(std::count(sink->Calls.begin(), sink->Calls.end(), "move"),
                std::count(sink->Calls.begin(), sink->Calls.end(), "close"));
      RefPtr<TSVGPathDataUtil> dwPath = MakeRef<TSVGPathDataUtil>();
      // Size 20 matches the size GdiRuns sets; with any other value the two outlines would differ
      // in scale.
      dwFace->AddOutline(glyph, dwPath.get(), 20, TSVGMatrix::CreateIdentity());
      const TSVGRect expected = dwPath->GetBounds();
      const TSVGRect actual = OutlineBounds(*runs[0], glyph);
      EXPECT_NEAR(actual.Left, expected.Left, 1e-3);
      EXPECT_NEAR(actual.Top, expected.Top, 1e-3);
      EXPECT_NEAR(actual.Right, expected.Right, 1e-3);
      EXPECT_NEAR(actual.Bottom, expected.Bottom, 1e-3);
    }
  }
  fs::remove(path);
}

// Data that converts but that GDI refuses leaves no temporary file behind.
TEST_F(GdiEngine, RefusedFontsLeaveNoTemporaryFile) {
  const fs::path file = fs::temp_directory_path() / ("vekt-gdi-refused-" + std::to_string(getpid()) + ".woff");
  std::ofstream(file, std::ios::binary) << std::string("\x00\x01\x00\x00", 4) + std::string(60, '\xFF');
  // Counted after the input file is written. That file's name begins differently from the counted
  // prefix, so it does not enter the count.
  const size_t before = TemporaryFonts();
  RefPtr<TSVGCustomFontCollectionGDI> collection = MakeRef<TSVGCustomFontCollectionGDI>();
  std::vector<std::string> log;
  collection->OnLog = [&](const std::string& aLine) { log.push_back(aLine); };
  collection->LoadFromFile(file.string());
  EXPECT_TRUE(collection->Entries().empty());
  // The refusal is reported once, although the data passes through conversion before GDI turns it
  // down.
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(TemporaryFonts(), before);
  fs::remove(file);
}

}  // namespace
}  // namespace vekt::test
