/*
 * Exercises fonts through the DirectWrite interfaces: finding families by name, choosing a font by
 * weight, stretch and style, and reading glyph metrics and outlines. A test usually goes from
 * collection to family to font to face, then has the face write an outline into a sink that keeps
 * its bounding box and figure counts for comparison with the metrics. The fixture makes a factory
 * and system collection for each test after the suite's fonts are set up. The last test builds a
 * collection from memory instead, with the factory calling back into loaders that must be
 * registered first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dwrite/DWrite.h"
#include "platform/rtl/Unicode.h"
#include "tests/support/RequiredInputs.h"
#include "tests/support/TestFonts.h"

namespace vekt::platform::dwrite {
namespace {

// Points of the figures a glyph outline produces.
class TRecordingSink : public rtl::TInterfacedObject, public virtual IDWriteGeometrySink {
 public:
  void SetFillMode(d2d::D2D1_FILL_MODE) override {}
  void BeginFigure(d2d::D2D1_POINT_2F aStart, d2d::D2D1_FIGURE_BEGIN) override {
    ++Figures;
    Add(aStart);
  }
  void AddLines(const d2d::D2D1_POINT_2F* aPoints, uint32_t aCount) override {
    for (uint32_t i = 0; i < aCount; ++i) Add(aPoints[i]);
  }
  // Only the end point of each segment enters the box. Control points may lie outside the curve
  // and would make the box too large; in turn, a curve that bulges past its end points is not
  // measured there.
  void AddBeziers(const d2d::D2D1_BEZIER_SEGMENT* aBeziers, uint32_t aCount) override {
    for (uint32_t i = 0; i < aCount; ++i) Add(aBeziers[i].point3);
  }
  // Adds one for a closed figure and nothing for an open one, so Closed equals Figures only when
  // every figure was closed.
  void EndFigure(d2d::D2D1_FIGURE_END aEnd) override { Closed += aEnd == d2d::D2D1_FIGURE_END_CLOSED; }
  HRESULT Close() override { return S_OK; }

  int Figures = 0;
  int Closed = 0;
  // The box starts inside out, so the first point sets all four sides. With no points at all its
  // width stays negative, about -2e9, and cannot pass for ink.
  float MinX = 1e9f, MinY = 1e9f, MaxX = -1e9f, MaxY = -1e9f;

 private:
  void Add(d2d::D2D1_POINT_2F p) {
    MinX = std::min(MinX, p.x);
    MinY = std::min(MinY, p.y);
    MaxX = std::max(MaxX, p.x);
    MaxY = std::max(MaxY, p.y);
  }
};

class FontSystem : public testing::Test {
 protected:
  // Runs once, before the first SetUp, so the test fonts are chosen before any system collection
  // is requested here.
  static void SetUpTestSuite() { test::UseTestFonts(); }

  void SetUp() override {
    // A failed ASSERT in SetUp makes gtest skip the test body, so the tests can use Factory and
    // System without checking them.
    ASSERT_TRUE(SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_ISOLATED, Factory)));
    ASSERT_TRUE(SUCCEEDED(Factory->GetSystemFontCollection(System, false)));
  }

  // Returns null when the name is not found, which the lookup reports through exists as well as
  // through its result; both must agree before the index is used. Callers that dereference the
  // result at once depend on the family being installed.
  static RefPtr<IDWriteFontFamily> Family(IDWriteFontCollection& aCollection, const char16_t* aName) {
    uint32_t index = 0;
    bool exists = false;
    RefPtr<IDWriteFontFamily> family;
    if (SUCCEEDED(aCollection.FindFamilyName(aName, &index, &exists)) && exists)
      aCollection.GetFontFamily(index, family);
    return family;
  }

  static std::u16string NameOf(IDWriteFontFamily& aFamily) {
    RefPtr<IDWriteLocalizedStrings> names;
    aFamily.GetFamilyNames(names);
    uint32_t length = 0;
    // The length leaves out the terminator, but the buffer needs room for it. For "DejaVu Sans"
    // the length is 11, the buffer holds 12 units, and the final resize drops the terminator again
    // so that comparisons with plain strings hold.
    names->GetStringLength(0, &length);
    std::u16string text(length + 1, u'\0');
    names->GetString(0, text.data(), length + 1);
    text.resize(length);
    return text;
  }

  // Needs DejaVu Sans in the system collection, as no step is checked. The arguments 400 and 5 are
  // the normal weight and normal stretch.
  RefPtr<IDWriteFontFace> RegularFace() {
    RefPtr<IDWriteFont> font;
    RefPtr<IDWriteFontFace> face;
    Family(*System, u"DejaVu Sans")->GetFirstMatchingFont(400, 5, DWRITE_FONT_STYLE_NORMAL, font);
    font->CreateFontFace(face);
    return face;
  }

  RefPtr<IDWriteFactory> Factory;
  RefPtr<IDWriteFontCollection> System;
};

TEST_F(FontSystem, FindsInstalledFamiliesAndGenericNamesWithoutRegardToCase) {
  struct TCase {
    const char16_t* Name;
    const char16_t* Family;  // null: not found
  };
  for (const TCase& c : {TCase{u"DejaVu Sans", u"DejaVu Sans"}, TCase{u"dejavu SANS", u"DejaVu Sans"},
                         TCase{u"DejaVu Sans Condensed", u"DejaVu Sans Condensed"},
                         TCase{u"monospace", u"DejaVu Sans Mono"}, TCase{u"serif", u"DejaVu Serif"},
                         // Metric equals stand in for office fonts; mere look-alikes do not.
                         TCase{u"Courier New", u"DejaVu Sans Mono"}, TCase{u"courier new", u"DejaVu Sans Mono"},
                         TCase{u"Times New Roman", nullptr}, TCase{u"No Such Family", nullptr}}) {
    RefPtr<IDWriteFontFamily> family = Family(*System, c.Name);
    // Compares only whether a family was found, so one table serves both outcomes. A mismatch ends
    // the test here; an expected miss skips the name check below.
    ASSERT_EQ(family != nullptr, c.Family != nullptr) << rtl::Utf16ToUtf8(c.Name);
    if (family) {
      // The family answers with its own name, not the one asked for: "dejavu SANS" must give
      // "DejaVu Sans", and "monospace" the family behind it.
      EXPECT_EQ(NameOf(*family), c.Family);
    }
  }
}

// Generic names and metric equals are worked out when first asked for: the
// answer does not depend on which is asked first, nor on several threads
// asking at once.
TEST_F(FontSystem, AliasesAnswerTheSameInAnyOrderAndFromSeveralThreads) {
  // An empty second name means not found. "SERIF" checks that generic names ignore case too, and
  // "courier" that an alias must match the whole name "Courier New".
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"Courier New", u"DejaVu Sans Mono"}, {u"monospace", u"DejaVu Sans Mono"},
      {u"SERIF", u"DejaVu Serif"},           {u"Times New Roman", u""},
      {u"courier", u""},                     {u"No Such Family", u""}};
  std::vector<std::thread> threads;
  // Sized before the threads start, so the outer vector never moves while they run. Each thread
  // appends only to its own element, which is why no lock is needed.
  std::vector<std::vector<std::u16string>> answers(8);
  for (size_t t = 0; t < answers.size(); ++t) {
    // The index t is captured by value because the loop changes it while the threads run.
    // Everything else is captured by reference and stays alive until the joins below.
    threads.emplace_back([&, t] {
      // With six names and eight threads, threads 6 and 7 begin at the same names as threads 0 and
      // 1. The first lookups therefore cover both different names and the same name asked for at
      // once.
      for (size_t i = 0; i < expected.size(); ++i) {
        // Each thread starts at another name.
        const auto& name = expected[(i + t) % expected.size()].first;
        RefPtr<IDWriteFontFamily> family = Family(*System, name.c_str());
        answers[t].push_back(family ? NameOf(*family) : u"");
      }
    });
  }
  // All answers are compared after the joins, when no thread writes to them any more. The
  // comparison repeats the rotation (i + t) % 6 to pair each answer with its name.
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < answers.size(); ++t)
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(answers[t][i], expected[(i + t) % expected.size()].second)
          << rtl::Utf16ToUtf8(expected[(i + t) % expected.size()].first);
}

TEST_F(FontSystem, PicksTheNearestFontByStretchThenStyleThenWeight) {
  struct TCase {
    DWRITE_FONT_WEIGHT Weight;
    DWRITE_FONT_STRETCH Stretch;
    DWRITE_FONT_STYLE Style;
    DWRITE_FONT_WEIGHT GotWeight;
    DWRITE_FONT_STRETCH GotStretch;
    DWRITE_FONT_STYLE GotStyle;
  };
  constexpr auto N = DWRITE_FONT_STYLE_NORMAL;
  constexpr auto O = DWRITE_FONT_STYLE_OBLIQUE;
  // Each row holds the request, then the font expected for it. A weight of 300 lies 100 from both
  // 200 and 400, and the lighter one must win; 500 must give 400 and not 700. The italic row
  // expects the oblique face, since the family is asked for a slant it has only in that form.
  const TCase cases[] = {
      {400, 5, N, 400, 5, N},
      {300, 5, N, 200, 5, N},  // lighter requests look lighter first
      {100, 5, N, 200, 5, N},  // nothing lighter: the next heavier
      {500, 5, N, 400, 5, N},  // 500 falls back to 400 before going heavier
      {600, 5, N, 700, 5, N},  // bolder requests look heavier first
      {400, 5, DWRITE_FONT_STYLE_ITALIC, 400, 5, O},
      {700, 3, N, 700, 4, N},  // condensed: the nearest narrower face
      {400, 9, N, 400, 5, N},  // nothing wider: the nearest narrower
  };
  RefPtr<IDWriteFontFamily> family = Family(*System, u"DejaVu Sans");
  ASSERT_TRUE(family);
  for (const TCase& c : cases) {
    RefPtr<IDWriteFont> font;
    ASSERT_TRUE(SUCCEEDED(family->GetFirstMatchingFont(c.Weight, c.Stretch, c.Style, font)));
    EXPECT_EQ(font->GetWeight(), c.GotWeight) << c.Weight << " " << c.Stretch << " " << c.Style;
    EXPECT_EQ(font->GetStretch(), c.GotStretch) << c.Weight << " " << c.Stretch << " " << c.Style;
    EXPECT_EQ(font->GetStyle(), c.GotStyle) << c.Weight << " " << c.Stretch << " " << c.Style;
  }
}

// A variable font's named instances are faces of the family with their own
// weights: a bold request gets the bold instance, whose outlines and
// advances are the instance's, not the default ones.
TEST_F(FontSystem, NamedInstancesOfAVariableFontAreFacesWithTheirOwnWeights) {
  if (!test::HaveSuiteFonts()) VEKT_MISSING_INPUT("the reference suite's fonts");
  RefPtr<IDWriteFontFamily> family = Family(*System, u"Roboto Flex");
  ASSERT_TRUE(family);
  struct TShape {
    DWRITE_FONT_WEIGHT Weight;
    uint32_t Advance;
    float InkWidth;
  };
  // Gets the font for a weight at normal stretch and measures its "l". The reported weight shows
  // which instance was chosen, while the advance and ink width show whether its outlines really
  // follow that weight.
  auto shape = [&](DWRITE_FONT_WEIGHT aWeight) {
    RefPtr<IDWriteFont> font;
    RefPtr<IDWriteFontFace> face;
    EXPECT_TRUE(SUCCEEDED(family->GetFirstMatchingFont(aWeight, 5, DWRITE_FONT_STYLE_NORMAL, font)));
    EXPECT_TRUE(SUCCEEDED(font->CreateFontFace(face)));
    const uint32_t codePoint = 'l';
    uint16_t glyph = 0;
    face->GetGlyphIndices(&codePoint, 1, &glyph);
    DWRITE_GLYPH_METRICS m;
    face->GetDesignGlyphMetrics(&glyph, 1, &m, false);
    DWRITE_FONT_METRICS metrics;
    face->GetMetrics(&metrics);
    // Drawing at an em size equal to the units per em makes the scale 1, so outline coordinates
    // can be compared with design metrics directly.
    const float emSize = metrics.designUnitsPerEm;
    RefPtr<TRecordingSink> one(new TRecordingSink);
    face->GetGlyphRunOutline(emSize, &glyph, nullptr, nullptr, 1, false, false, one.get());
    // Two glyphs without advances of their own stand apart by the shaper's
    // advance, which must be the instance's too.
    const uint16_t pair[] = {glyph, glyph};
    RefPtr<TRecordingSink> two(new TRecordingSink);
    face->GetGlyphRunOutline(emSize, pair, nullptr, nullptr, 2, false, false, two.get());
    // If one glyph has ink width w and advance a, the second copy ends at a + w from the first
    // one's left edge. Subtracting the single width w leaves a. The tolerance of 1 allows for
    // rounding.
    EXPECT_NEAR((two->MaxX - two->MinX) - (one->MaxX - one->MinX), m.advanceWidth, 1) << aWeight;
    return TShape{font->GetWeight(), m.advanceWidth, one->MaxX - one->MinX};
  };
  const TShape thin = shape(100), regular = shape(400), bold = shape(700), black = shape(900);
  EXPECT_EQ(thin.Weight, 100);
  EXPECT_EQ(regular.Weight, 400);
  EXPECT_EQ(bold.Weight, 700);
  EXPECT_EQ(black.Weight, 900);
  // The stem of an l grows with the weight, and so does its advance.
  EXPECT_LT(thin.InkWidth, regular.InkWidth);
  // Neighbouring weights must differ strictly. If instances shared the default outline, their
  // widths would be equal and these checks would fail even with correct reported weights.
  EXPECT_LT(regular.InkWidth, bold.InkWidth);
  EXPECT_LT(bold.InkWidth, black.InkWidth);
  EXPECT_LT(regular.Advance, bold.Advance);
}

// The outline of a glyph fills exactly the box its design metrics give, in
// the same y-down orientation.
TEST_F(FontSystem, GlyphOutlineMatchesItsDesignMetrics) {
  RefPtr<IDWriteFontFace> face = RegularFace();
  DWRITE_FONT_METRICS metrics;
  face->GetMetrics(&metrics);
  EXPECT_EQ(metrics.designUnitsPerEm, 2048);
  EXPECT_GT(metrics.ascent, 1500);
  EXPECT_GT(metrics.descent, 300);
  // Design metrics measure upwards from the baseline, so an underline below it has a negative
  // position. Outlines use the opposite direction, with y growing downwards.
  EXPECT_LT(metrics.underlinePosition, 0);
  // The last code point is a noncharacter, which no font maps to a character glyph. It must come
  // back as glyph 0, the missing glyph, without failing the call or disturbing the other two
  // results.
  const uint32_t codePoints[] = {'H', 0x1F600, 0x10FFFF};
  uint16_t glyphs[3];
  ASSERT_TRUE(SUCCEEDED(face->GetGlyphIndices(codePoints, 3, glyphs)));
  EXPECT_EQ(glyphs[0], 43);
  EXPECT_NE(glyphs[1], 0);
  EXPECT_EQ(glyphs[2], 0);
  DWRITE_GLYPH_METRICS m;
  ASSERT_TRUE(SUCCEEDED(face->GetDesignGlyphMetrics(glyphs, 1, &m, false)));
  EXPECT_EQ(m.advanceWidth, 1540u);
  RefPtr<TRecordingSink> sink(new TRecordingSink);
  // The size 2048 equals the units per em checked above, so no scaling enters the comparisons
  // below.
  ASSERT_TRUE(SUCCEEDED(face->GetGlyphRunOutline(2048, glyphs, nullptr, nullptr, 1, false, false, sink.get())));
  EXPECT_EQ(sink->Figures, 1);
  EXPECT_EQ(sink->Closed, 1);
  // The side bearings are the gaps between the advance box and the ink. On the right the ink ends
  // at 1540 minus the right bearing. Vertically the box is measured from its top, so subtracting
  // verticalOriginY moves the zero to the baseline, where the outline has its origin.
  EXPECT_FLOAT_EQ(sink->MinX, m.leftSideBearing);
  EXPECT_FLOAT_EQ(sink->MaxX, m.advanceWidth - m.rightSideBearing);
  EXPECT_FLOAT_EQ(sink->MinY, m.topSideBearing - m.verticalOriginY);
  EXPECT_FLOAT_EQ(sink->MaxY, m.advanceHeight - m.bottomSideBearing - m.verticalOriginY);
}

TEST_F(FontSystem, RightToLeftOutlinesRunLeftwardsFromTheOrigin) {
  RefPtr<IDWriteFontFace> face = RegularFace();
  const uint16_t glyphs[] = {43, 43};
  // Given advances replace the font's own. At size 10 the H of advance 1540 would take 1540 / 2048
  // * 10, about 7.5 units, so its ink fits in a step of 10. The first glyph then lies between -10
  // and 0 and the second between -20 and -10.
  const float advances[] = {10, 10};
  RefPtr<TRecordingSink> sink(new TRecordingSink);
  face->GetGlyphRunOutline(10, glyphs, advances, nullptr, 2, false, true, sink.get());
  EXPECT_EQ(sink->Figures, 2);
  EXPECT_GE(sink->MinX, -20.0f);
  EXPECT_LE(sink->MaxX, 0.0f);
}

// Serves one font file under the key "dejavu" and one collection of it.
class TMemoryLoader : public rtl::TInterfacedObject,
                      public virtual IDWriteFontCollectionLoader,
                      public virtual IDWriteFontFileLoader {
 public:
  explicit TMemoryLoader(std::vector<uint8_t> aData) : FData(std::move(aData)) {}

  // Holds its own copy of the bytes, so it can still be read after the loader that made it is
  // gone.
  class TStream : public rtl::TInterfacedObject, public virtual IDWriteFontFileStream {
   public:
    explicit TStream(std::vector<uint8_t> aData) : FData(std::move(aData)) {}
    // Hands out a pointer into FData instead of a copy. It is valid as long as the stream lives,
    // and ReleaseFileFragment therefore has nothing to free.
    HRESULT ReadFileFragment(const void** aStart, uint64_t aOffset, uint64_t aSize, void**) override {
      if (aOffset + aSize > FData.size()) return E_FAIL;
      *aStart = FData.data() + aOffset;
      return S_OK;
    }
    void ReleaseFileFragment(void*) override {}
    HRESULT GetFileSize(uint64_t* aSize) override {
      *aSize = FData.size();
      return S_OK;
    }
    HRESULT GetLastWriteTime(uint64_t*) override { return E_NOTIMPL; }

   private:
    std::vector<uint8_t> FData;
  };

  class TEnumerator : public rtl::TInterfacedObject, public virtual IDWriteFontFileEnumerator {
   public:
    TEnumerator(IDWriteFactory* aFactory, TMemoryLoader* aLoader) : FFactory(aFactory), FLoader(aLoader) {}
    // The first call announces one file and later calls announce none, which ends the enumeration.
    HRESULT MoveNext(bool& aHas) override {
      aHas = !FDone;
      FDone = true;
      return S_OK;
    }
    HRESULT GetCurrentFontFile(RefPtr<IDWriteFontFile>& aFile) override {
      // Passes the loader itself with the key, so opening the file leads back to its
      // CreateStreamFromKey. The size 6 counts the letters without a terminator.
      return FFactory->CreateCustomFontFileReference("dejavu", 6, FLoader, aFile);
    }

   private:
    // Plain pointers that hold no reference: the factory and the loader must outlive the
    // enumerator.
    IDWriteFactory* FFactory;
    TMemoryLoader* FLoader;
    bool FDone = false;
  };

  // The collection key is ignored, so any key gives the same one-file collection.
  HRESULT CreateEnumeratorFromKey(IDWriteFactory* aFactory, const void*, uint32_t,
                                  RefPtr<IDWriteFontFileEnumerator>& aEnumerator) override {
    aEnumerator = RefPtr<IDWriteFontFileEnumerator>(new TEnumerator(aFactory, this));
    return S_OK;
  }
  HRESULT CreateStreamFromKey(const void* aKey, uint32_t aSize, RefPtr<IDWriteFontFileStream>& aStream) override {
    // The key is counted bytes, not a terminated string. The size is tested first so that six
    // bytes are read only when the key has exactly six.
    if (aSize != 6 || std::string(static_cast<const char*>(aKey), 6) != "dejavu") return E_INVALIDARG;
    aStream = RefPtr<IDWriteFontFileStream>(new TStream(FData));
    return S_OK;
  }

 private:
  std::vector<uint8_t> FData;
};

TEST_F(FontSystem, CustomCollectionsNeedRegisteredLoadersAndTheirFacesOutliveThem) {
  std::ifstream file(test::DejaVuSansPath(), std::ios::binary);
  RefPtr<TMemoryLoader> loader(new TMemoryLoader(
      std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>())));
  RefPtr<IDWriteFontCollection> collection;
  // Nothing is registered yet, so the collection is refused. The following steps add one
  // registration at a time, and creation succeeds only when both loaders are known to the factory.
  EXPECT_EQ(Factory->CreateCustomFontCollection(loader.get(), "c", 1, collection), E_INVALIDARG);
  ASSERT_EQ(Factory->RegisterFontCollectionLoader(loader.get()), S_OK);
  EXPECT_EQ(Factory->RegisterFontCollectionLoader(loader.get()), DWRITE_E_ALREADYREGISTERED);
  // The file loader is not registered yet: the enumeration fails.
  EXPECT_EQ(Factory->CreateCustomFontCollection(loader.get(), "c", 1, collection), E_INVALIDARG);
  ASSERT_EQ(Factory->RegisterFontFileLoader(loader.get()), S_OK);
  ASSERT_EQ(Factory->CreateCustomFontCollection(loader.get(), "c", 1, collection), S_OK);
  RefPtr<IDWriteFontFamily> family = Family(*collection, u"DejaVu Sans");
  ASSERT_TRUE(family);
  RefPtr<IDWriteFont> font;
  RefPtr<IDWriteFontFace> face;
  family->GetFirstMatchingFont(400, 5, DWRITE_FONT_STYLE_NORMAL, font);
  ASSERT_EQ(font->CreateFontFace(face), S_OK);
  // From here on the test lets go of every custom object except the face: both registrations, the
  // loader, the factory, the collection, the family and the font. The outline below can only work
  // if the face itself keeps what it needs of the font data.
  Factory->UnregisterFontFileLoader(loader.get());
  Factory->UnregisterFontCollectionLoader(loader.get());
  loader = nullptr;
  Factory = nullptr;
  collection = nullptr;
  family = nullptr;
  font = nullptr;
  const uint16_t glyph = 43;
  RefPtr<TRecordingSink> sink(new TRecordingSink);
  EXPECT_EQ(face->GetGlyphRunOutline(16, &glyph, nullptr, nullptr, 1, false, false, sink.get()), S_OK);
  EXPECT_EQ(sink->Figures, 1);
}

}  // namespace
}  // namespace vekt::platform::dwrite
