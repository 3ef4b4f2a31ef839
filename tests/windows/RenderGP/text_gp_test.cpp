// Text of the GDI+ context: strings drawn as driver strings in faces of the
// GDI engine against the same glyphs filled as outlines on the imaging
// context, measuring against the layout's advances, and web fonts of a
// document through the GDI+ private collection.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Common/Elements/RenderToContext.h"
#include "Common/Render/Brushes.h"
#include "Common/Xml/SaxParser.h"
#include "ImageTestSupport.h"
#include "RenderJob.h"
#include "RenderRoot.h"
#include "tests/support/CollectionFontSource.h"
#include "tests/support/TempFiles.h"
#include "tests/windows/FontDWrite/EngineFixture.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/RenderGP/ContextGP.h"
#include "windows/RenderGP/FontCollectionGP.h"

namespace vekt {
namespace {

namespace fs = std::filesystem;
using testing_support::CompareImages;
using testing_support::Snapshot;
using testing_support::TRawImage;

constexpr int kWidth = 320;
constexpr int kHeight = 60;
constexpr double kSize = 32;
const TSVGPoint kOrigin{10, 42};

// A root whose documents shape text with the GDI engine and keep web fonts
// in a GDI+ private collection.
class TGdiRoot : public TSVGRenderRoot {
 public:
  RefPtr<ISVGTextLayout> CreateTextLayout() override { return MakeRef<TSVGTexLayoutGDI>(); }
  RefPtr<ISVGCustomFontCollection> CreateCustomFontCollection() override {
    return MakeRef<TSVGCustomFontCollectionGDIP>();
  }
  void RegisterFontCollections(ISVGFontSource* aFontSource) override {
    if (aFontSource) aFontSource->FontCollectionRegister(MakeRef<TSVGFontCollectionGDI>().get());
  }
  RefPtr<ISVGRoot> CreateRoot(const TSVGIri&) override { return MakeRef<TGdiRoot>(); }
};

TRawImage RenderDocumentGP(const std::string& aFileName, int aWidth, int aHeight) {
  auto root = MakeRef<TGdiRoot>();
  TSVGSaxParser parser;
  parser.Parse(fs::absolute(aFileName).string(), root.get(), nullptr);
  RefPtr<TSVGContextGP> rc(new TSVGContextGP(aWidth, aHeight, csSRGB, true, bqHighQuality, {}));
  EXPECT_TRUE(rc->BeginScene());
  rc->Clear(0xFFFFFFFF);
  SVGRenderToRenderContext(root.get(), rc.get(), aWidth, aHeight, TSVGRenderOptions{sroClippath, sroFilters}, true,
                           arXMidYMid, arMeet);
  rc->EndScene();
  return Snapshot(rc.get(), aWidth, aHeight);
}

int Ink(const TRawImage& aImage) {
  int ink = 0;
  for (size_t i = 0; i < aImage.Pixels.size(); i += 4) ink += aImage.Pixels[i] < 128;
  return ink;
}

void ExpectLenientMatch(const TRawImage& aExpected, const TRawImage& aActual, const std::string& aName) {
  const auto diff = CompareImages(aExpected, aActual, testing_support::kLenientThreshold, true);
  EXPECT_TRUE(testing_support::MatchesLeniently(diff))
      << aName << ": " << diff.Differing << " of " << diff.Total << " pixels differ";
  if (!testing_support::MatchesLeniently(diff)) {
    testing_support::WritePng(aActual, "gp-text-" + aName + ".png");
    testing_support::WritePng(aExpected, "wic-text-" + aName + ".png");
  }
}

class GPText : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::UseTestFonts();
    Fonts() = MakeRef<TSVGFontCollectionGDI>();
  }
  static void TearDownTestSuite() { Fonts() = nullptr; }
  // Faces point back at their collection: it lives as long as the tests.
  static RefPtr<TSVGFontCollectionGDI>& Fonts() {
    static RefPtr<TSVGFontCollectionGDI> fonts;
    return fonts;
  }

  // The one run the GDI engine lays aText out in, in DejaVu Sans.
  static RefPtr<ISVGGlyphRun> Layout(const std::u16string& aText, double aSize) {
    RefPtr<TSVGTexLayoutGDI> layout = MakeRef<TSVGTexLayoutGDI>();
    layout->SetFontSize(aSize);
    for (size_t i = 0; i < aText.size(); ++i) {
      layout->SetChar(static_cast<int32_t>(i), aText[i]);
      layout->AddFontFamily("DejaVu Sans", static_cast<int32_t>(i));
    }
    auto source = MakeRef<testing_support::TCollectionFontSource>(Fonts().get());
    TSVGGlyphRunList runs;
    layout->GlyphRun(source.get(), runs);
    return runs.size() == 1 ? runs[0] : nullptr;
  }

  // The pen position of each glyph from kOrigin.
  static std::vector<TSVGPoint> Pens(ISVGGlyphRun& aRun) {
    std::vector<TSVGPoint> pens;
    TSVGPoint pen = kOrigin;
    for (const TSVGPoint& advance : aRun.GetAdvances()) {
      pens.push_back(pen);
      pen.X += advance.X;
    }
    return pens;
  }

  template <class TContext, class F>
  static TRawImage Picture(RefPtr<TContext> aRC, F aDraw) {
    EXPECT_TRUE(aRC->BeginScene());
    aRC->Clear(0xFFFFFFFF);
    auto black = MakeRef<TSVGSolidBrush>(0xFF000000);
    aRC->ApplyFill(black.get(), 1, 1, frNonZero);
    aDraw(*aRC);
    aRC->EndScene();
    return Snapshot(aRC.get(), kWidth, kHeight);
  }

  static TRawImage GP(const std::function<void(TSVGContextGP&)>& aDraw) {
    return Picture(RefPtr<TSVGContextGP>(new TSVGContextGP(kWidth, kHeight, csSRGB, true, bqHighQuality,
                                                           {tfoStrings, tfoStringsWithPlacedCharacters})),
                   aDraw);
  }

  // The run's glyphs filled as outlines at their pens on the imaging
  // context: what the engine draws where a context has no text side.
  static TRawImage Outlined(ISVGGlyphRun& aRun) {
    RefPtr<TSVGContextD2dWic> wic(new TSVGContextD2dWic(kWidth, kHeight, csSRGB, true, bqHighQuality));
    return Picture(wic, [&](TSVGContextD2D& aRC) {
      RefPtr<TSVGPathData> path = aRC.CreatePathData();
      const std::vector<TSVGPoint> pens = Pens(aRun);
      for (size_t i = 0; i < pens.size(); ++i)
        aRun.AddOutline(aRun.GetGlyphIndices()[i], path.get(), TSVGMatrix::CreateTranslation(pens[i].X, pens[i].Y));
      aRC.FillPath(path.get());
    });
  }
};

// Each string drawn from one origin (nominal advances) and with a position
// per character (the layout's, kerning included) matches its outlines.
TEST_F(GPText, StringsMatchTheImagingContext) {
  struct TCase {
    const char* Name;
    std::u16string Text;
    bool Kerned;  // the layout moves glyphs from their nominal advances
  };
  const TCase cases[] = {
      {"latin", u"Hello, world", false},
      {"digits", u"0123456789", false},
      {"accents", u"\u00e0\u00e9\u00ee\u00f5\u00fc \u00c7a", false},
      {"kerned", u"AVATAR Type", true},
  };
  for (const TCase& c : cases) {
    RefPtr<ISVGGlyphRun> run = Layout(c.Text, kSize);
    ASSERT_TRUE(run) << c.Name;
    ASSERT_EQ(run->GetGlyphIndices().size(), c.Text.size()) << c.Name << ": one glyph per character";
    const TRawImage expected = Outlined(*run);
    EXPECT_GT(Ink(expected), 400) << c.Name;
    ExpectLenientMatch(expected, GP([&](TSVGContextGP& aRC) { aRC.DrawGlyphRun(c.Text, run.get(), Pens(*run), tdNone); }),
                       std::string(c.Name) + "-placed");
    const TRawImage fromOrigin = GP([&](TSVGContextGP& aRC) {
      aRC.DrawString(c.Text, run->GetFontFace().get(), kSize, kOrigin);
    });
    if (c.Kerned) {
      EXPECT_FALSE(testing_support::MatchesLeniently(
          CompareImages(expected, fromOrigin, testing_support::kLenientThreshold, true)))
          << c.Name << ": driver strings do not kern";
    } else {
      ExpectLenientMatch(expected, fromOrigin, std::string(c.Name) + "-origin");
    }
  }
}

// Calls that cannot draw leave the picture alone: no positions, no text, an
// em size of 0 or NaN. A face of another engine is refused.
TEST_F(GPText, StringsThatCannotBeDrawnDrawNothing) {
  RefPtr<ISVGGlyphRun> run = Layout(u"Hx", kSize);
  ASSERT_TRUE(run);
  RefPtr<ISVGFontFace> face = run->GetFontFace();
  auto foreign = MakeRef<TSVGBaseGlyphRun>(0, 2, 0, test::FaceOf(*MakeRef<TSVGFontCollectionDWrite>(), "DejaVu Sans").get(), kSize);
  auto unsized = MakeRef<TSVGBaseGlyphRun>(0, 2, 0, face.get(), 0);
  auto nan = MakeRef<TSVGBaseGlyphRun>(0, 2, 0, face.get(), std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(Ink(GP([&](TSVGContextGP& aRC) { aRC.DrawGlyphRun(u"Hx", run.get(), {}, tdNone); })), 0);
  EXPECT_EQ(Ink(GP([&](TSVGContextGP& aRC) { aRC.DrawGlyphRun(u"", run.get(), {kOrigin}, tdNone); })), 0);
  for (ISVGGlyphRun* bad : std::initializer_list<ISVGGlyphRun*>{unsized.get(), nan.get(), nullptr})
    EXPECT_EQ(Ink(GP([&](TSVGContextGP& aRC) { aRC.DrawGlyphRun(u"Hx", bad, {kOrigin}, tdNone); })), 0);
  EXPECT_THROW(GP([&](TSVGContextGP& aRC) { aRC.DrawGlyphRun(u"Hx", foreign.get(), {kOrigin}, tdNone); }),
               ESvgRcGPException);
  // Fewer positions than characters: the text follows the first.
  EXPECT_GT(Ink(GP([&](TSVGContextGP& aRC) { aRC.DrawGlyphRun(u"Hx", run.get(), {kOrigin}, tdNone); })), 100);
  const int plain = Ink(GP([&](TSVGContextGP& aRC) { aRC.DrawGlyphRun(u"oooo", run.get(), {kOrigin}, tdNone); }));
  EXPECT_GT(Ink(GP([&](TSVGContextGP& aRC) { aRC.DrawGlyphRun(u"oooo", run.get(), {kOrigin}, tdUnderline); })),
            plain + 60);
}

// The measured box spans the layout's advances (design units at the em
// size of the face) from the pen, the face's ascent above the baseline and
// its descent below; trailing spaces count.
TEST_F(GPText, MeasureStringSpansTheLayoutsAdvances) {
  RefPtr<TSVGContextGP> rc(new TSVGContextGP(8, 8, csSRGB, true, bqHighQuality, {tfoStrings}));
  for (const std::u16string text : {u"Hello world", u"Hello world  ", u"0123"}) {
    RefPtr<ISVGGlyphRun> run = Layout(text, kSize);
    ASSERT_TRUE(run);
    RefPtr<ISVGFontFace> face = run->GetFontFace();
    double advance = 0;
    for (const TSVGPoint& a : run->GetAdvances()) advance += a.X;
    const double units = face->GetUnitsPerEM() / kSize;
    TSVGRect box;
    ASSERT_TRUE(rc->MeasureString(text, face.get(), {100, 2000}, box));
    EXPECT_NEAR(box.Left, 100, 1e-3);
    EXPECT_NEAR(box.GetWidth(), advance * units, 1);
    EXPECT_NEAR(box.Top, 2000 - face->GetAscent(), 1e-3);
    EXPECT_NEAR(box.Bottom, 2000 + std::fabs(face->GetDescent()), 1);
  }
  TSVGRect box = TSVGRect::Create(1, 2, 3, 4);
  RefPtr<ISVGFontFace> dwrite = test::FaceOf(*MakeRef<TSVGFontCollectionDWrite>(), "DejaVu Sans");
  EXPECT_FALSE(rc->MeasureString(u"x", dwrite.get(), {0, 0}, box)) << "a face of another engine";
  EXPECT_EQ(box, TSVGRect::Create(1, 2, 3, 4));
}

// A document's WOFF font reaches the GDI+ collection and draws as the font
// it was made from; without the @font-face rule the family is unknown.
TEST_F(GPText, PrivateWoffFontInADocument) {
  testing_support::TTempFolder folder("vekt-gp-woff-");
  const std::string serif = test::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
  std::ofstream(folder.File("font.woff"), std::ios::binary)
      << fontbuilder::BuildWoff(test::RenamedDejaVu(serif, "DejaVu Serif", "DejaVu Seraf"));
  auto document = [&](const std::string& aName, const std::string& aFamily, bool aFontFace) {
    std::ofstream(folder.File(aName))
        << "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' width='200' height='50'>"
        << (aFontFace ? "<style>@font-face { font-family: 'DejaVu Seraf'; src: url(font.woff) }</style>" : "")
        << "<text x='5' y='38' font-family='" << aFamily << "' font-size='32'>Hamburg</text></svg>";
    return RenderDocumentGP(folder.File(aName), 200, 50);
  };
  const TRawImage web = document("web.svg", "DejaVu Seraf", true);
  const TRawImage installed = document("installed.svg", "DejaVu Serif", false);
  const TRawImage missing = document("missing.svg", "DejaVu Seraf", false);
  EXPECT_GT(Ink(web), 400);
  ExpectLenientMatch(installed, web, "woff");
  EXPECT_FALSE(testing_support::MatchesLeniently(
      CompareImages(installed, missing, testing_support::kLenientThreshold, true)));

  // The collection itself: file and memory loads reach GDI+, names match
  // without regard to case, the stream is left at its start.
  auto fonts = MakeRef<TSVGCustomFontCollectionGDIP>();
  fonts->LoadFromFile(folder.File("font.woff"));
  platform::rtl::TMemoryStream stream;
  const std::string woff = fontbuilder::BuildWoff(test::RenamedDejaVu(serif, "DejaVu Serif", "DejaVu Serax"));
  stream.WriteBuffer(woff.data(), static_cast<int64_t>(woff.size()));
  fonts->LoadFromStream(stream);
  EXPECT_EQ(stream.GetPosition(), 0);
  EXPECT_EQ(fonts->Entries().size(), 2u);
  EXPECT_EQ(fonts->GetGPCollection()->GetFamilyCount(), 2);
  RefPtr<ISVGFontFamily> family;
  EXPECT_TRUE(fonts->SelectByFamilyName("dejavu serax", family));
  RefPtr<ISVGFontFace> face = test::FaceOf(*fonts, "DejaVu Seraf", sfwBold);
  ASSERT_TRUE(face);
  std::unique_ptr<gdiplus::Font> font;
  ASSERT_TRUE(fonts->SelectFont(face.get(), font, 12));
  EXPECT_EQ(font->GetStyle(), gdiplus::FontStyleBold);
  EXPECT_EQ(font->GetSize(), 12);
  EXPECT_GT(Ink(GP([&](TSVGContextGP& aRC) { aRC.DrawString(u"Hamburg", face.get(), kSize, kOrigin); })), 400);
}

// The example with text, its glyphs shaped by the GDI engine and drawn by
// the GDI+ context, against the imaging context with the DirectWrite
// engine.
TEST_F(GPText, TextExampleMatchesTheImagingContext) {
  const std::string file = std::string(VEKT_EXAMPLES_DIR) + "/text.svg";
  TRenderJob job;
  job.Width = 240;
  job.Height = 200;
  job.Background = 0xFFFFFFFF;
  std::string message;
  RefPtr<ISVGRenderContext> wic = job.RenderFile(file, message);
  ASSERT_TRUE(wic) << message;
  ExpectLenientMatch(Snapshot(wic.get(), 240, 200), RenderDocumentGP(file, 240, 200), "example");
}

}  // namespace
}  // namespace vekt
