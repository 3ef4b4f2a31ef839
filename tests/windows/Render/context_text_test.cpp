/*
 * Checks how the Direct2D context draws text, mostly by counting dark pixels and comparing
 * pictures. Shape turns a string into a glyph run through DirectWrite, Picture draws in black on
 * white and returns a snapshot, and Ink measures how much was drawn. Tests compare such measures
 * with each other or with loose bounds, so small differences in anti-aliasing do not matter.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Common/Render/Brushes.h"
#include "Common/Render/PathData.h"
#include "tests/support/GlyphRunRenderer.h"
#include "tests/support/ImageTestSupport.h"
#include "tests/support/TestFonts.h"
#include "windows/FontDWrite/TextLayoutDWrite.h"
#include "windows/Render/ContextD2DWic.h"

namespace vekt {
namespace {

using testing_support::TRawImage;

constexpr int kWidth = 200;
constexpr int kHeight = 70;
const TSVGPoint kOrigin{12, 45};

class D2dContextText : public testing::Test {
 protected:
  // Runs once before the first test of the suite, ahead of the font lookups in Shape.
  static void SetUpTestSuite() { test::UseTestFonts(); }

  // The first run the font system shapes from aText in DejaVu Sans.
  static RefPtr<TSVGGlyphRunDWrite> Shape(const std::u16string& aText, float aSize) {
    RefPtr<dwrite::IDWriteFactory> factory = TSVGFontCollectionDWrite::GetSharedDWriteFactory();
    RefPtr<dwrite::IDWriteFontCollection> system;
    factory->GetSystemFontCollection(system, false);
    RefPtr<dwrite::IDWriteTextFormat> format;
    RefPtr<dwrite::IDWriteTextLayout> layout;
    factory->CreateTextFormat(u"DejaVu Sans", system.get(), 400, dwrite::DWRITE_FONT_STYLE_NORMAL, 5, aSize, u"",
                              format);
    // The layout box is a million units each way, so the text is not wrapped and can shape into a
    // single run.
    factory->CreateTextLayout(aText.data(), static_cast<uint32_t>(aText.size()), format.get(), 1e6f, 1e6f, layout);
    RefPtr<TSVGGlyphRunDWrite> result;
    RefPtr<testing_support::TGlyphRunRenderer> renderer(
        new testing_support::TGlyphRunRenderer([&](const dwrite::DWRITE_GLYPH_RUN& aRun) {
          // Draw calls back once per run and later runs are dropped. The run kept is labelled with
          // the length of the whole text, which fits only when the text shapes into one run. With
          // no run at all the result stays null, so callers check it.
          if (result) return;
          auto face = MakeRef<TSVGFontFaceDWrite>(aRun.fontFace, "DejaVu Sans", dwrite::DWRITE_FONT_STYLE_NORMAL, 400, 5);
          result = MakeRef<TSVGGlyphRunDWrite>(0, static_cast<int32_t>(aText.size()), 0, system.get(), face.get(),
                                               aRun.fontEmSize, aRun);
        }));
    layout->Draw(nullptr, renderer.get(), 0, 0);
    return result;
  }

  // A white picture with aDraw drawing in black.
  template <class F>
  static TRawImage Picture(F aDraw) {
    RefPtr<TSVGContextD2dWic> rc(new TSVGContextD2dWic(kWidth, kHeight, csSRGB, true, bqHighQuality));
    // ASSERT macros return without a value and cannot be used in a function that returns a
    // picture, hence EXPECT. An exception from aDraw passes straight out, which the EXPECT_THROW
    // below relies on.
    EXPECT_TRUE(rc->BeginScene());
    rc->Clear(0xFFFFFFFF);
    auto black = MakeRef<TSVGSolidBrush>(0xFF000000);
    rc->ApplyFill(black.get(), 1, 1, frNonZero);
    aDraw(*rc);
    EXPECT_TRUE(rc->EndScene());
    return testing_support::Snapshot(rc.get(), kWidth, kHeight);
  }

  // Looks at the first channel only, which is enough for black on white. Values under 128 count,
  // so faint anti-aliased edges are left out.
  static int Ink(const TRawImage& aImage) {
    int ink = 0;
    for (size_t i = 0; i < aImage.Pixels.size(); i += 4) ink += aImage.Pixels[i] < 128;
    return ink;
  }
};

// The run drawn by the context and the same glyphs filled as outlines from
// its baseline origin agree but for anti-aliasing.
TEST_F(D2dContextText, GlyphRunDrawsItsGlyphsAtTheBaselineOrigin) {
  const std::u16string text = u"AVekt Hyg";
  RefPtr<TSVGGlyphRunDWrite> run = Shape(text, 32);
  ASSERT_TRUE(run);
  const TRawImage drawn = Picture([&](TSVGContextD2D& aRC) {
    // The second origin must leave no mark: the outlined picture has glyphs at kOrigin only, and
    // the two have to agree.
    aRC.DrawGlyphRun(text, run.get(), {kOrigin, TSVGPoint{150, 10}}, tdNone);
  });
  const TRawImage outlined = Picture([&](TSVGContextD2D& aRC) {
    RefPtr<TSVGPathData> path = aRC.CreatePathData();
    const dwrite::DWRITE_GLYPH_RUN& glyphs = run->GetGlyphRunDWrite();
    double pen = kOrigin.X;
    for (uint32_t i = 0; i < glyphs.glyphCount; ++i) {
      // The ascender offset points up while y grows downwards, so it is subtracted. The pen moves
      // by the advance alone; offsets shift a single glyph and do not carry over to the next.
      run->AddOutline(glyphs.glyphIndices[i], path.get(),
                      TSVGMatrix::CreateTranslation(pen + glyphs.glyphOffsets[i].advanceOffset,
                                                    kOrigin.Y - glyphs.glyphOffsets[i].ascenderOffset));
      pen += glyphs.glyphAdvances[i];
    }
    aRC.FillPath(path.get());
  });
  // Two blank pictures would agree as well, so the comparison counts only once enough ink is
  // there.
  EXPECT_GT(Ink(outlined), 500);
  const testing_support::TImageDiff diff = testing_support::CompareImages(outlined, drawn, 48, false);
  EXPECT_LE(diff.Differing, 10u);
}

// Decorations as the text element asks for them; a line break sets the
// text after it on a line of its own below.
TEST_F(D2dContextText, DecorationsAndLinesFollowTheText) {
  const std::u16string text = u"oooo";
  RefPtr<TSVGGlyphRunDWrite> run = Shape(text, 32);
  ASSERT_TRUE(run);
  auto draw = [&](const std::u16string& aText, TSVGTextDecoration aDecoration) {
    return Picture([&](TSVGContextD2D& aRC) { aRC.DrawGlyphRun(aText, run.get(), {kOrigin}, aDecoration); });
  };
  const int plain = Ink(draw(text, tdNone));
  EXPECT_GT(plain, 100);
  EXPECT_EQ(Ink(draw(text, tdOverline)), plain);
  EXPECT_EQ(Ink(draw(text, tdBlink)), plain);
  EXPECT_GT(Ink(draw(text, tdUnderline)), plain + 60);
  // The line crosses letters that are already dark, so it adds fewer new pixels than the underline
  // and gets a lower bound.
  EXPECT_GT(Ink(draw(text, tdLineThrough)), plain + 40);
  const TRawImage lines = Picture([&](TSVGContextD2D& aRC) {
    // The run was shaped from four letters, yet the text passed here decides what is drawn. With
    // the first baseline at 30, dark pixels from row 40 down can come only from the second line.
    aRC.DrawGlyphRun(u"o\no", run.get(), {TSVGPoint{12, 30}}, tdNone);
  });
  int below = 0;
  for (int y = 40; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) below += lines.Pixels[(y * kWidth + x) * 4] < 128;
  EXPECT_GT(below, 50);
}

// Calls that can draw nothing draw nothing; a run of another font engine and
// a size the font system refuses raise.
TEST_F(D2dContextText, GlyphRunsThatCannotBeDrawnLeaveThePictureAlone) {
  RefPtr<TSVGGlyphRunDWrite> run = Shape(u"Hx", 32);
  ASSERT_TRUE(run);
  // Has the same font face and size but is not a DirectWrite run, so its type alone causes the
  // error.
  auto foreign = MakeRef<TSVGBaseGlyphRun>(0, 2, 0, run->GetFontFace().get(), 32);
  EXPECT_EQ(Ink(Picture([&](TSVGContextD2D& aRC) { aRC.DrawGlyphRun(u"Hx", run.get(), {}, tdNone); })), 0);
  EXPECT_EQ(Ink(Picture([&](TSVGContextD2D& aRC) { aRC.DrawGlyphRun(u"", run.get(), {kOrigin}, tdNone); })), 0);
  EXPECT_THROW(Picture([&](TSVGContextD2D& aRC) { aRC.DrawGlyphRun(u"Hx", foreign.get(), {kOrigin}, tdNone); }),
               ESvgRcD2dException);
  EXPECT_EQ(Ink(Picture([&](TSVGContextD2D& aRC) { aRC.DrawGlyphRun(u"Hx", nullptr, {kOrigin}, tdNone); })), 0);
  // Changes the shared run in place, so the cases that need a valid size have to come before this.
  run->SetFontEmSize(0);
  EXPECT_EQ(Ink(Picture([&](TSVGContextD2D& aRC) { aRC.DrawGlyphRun(u"Hx", run.get(), {kOrigin}, tdNone); })), 0);
  // Unlike 0, NaN is not taken as nothing to draw. It gets as far as CreateTextFormat, which
  // refuses it with 80070057, the invalid argument code.
  run->SetFontEmSize(std::numeric_limits<double>::quiet_NaN());
  RefPtr<TSVGContextD2dWic> rc(new TSVGContextD2dWic(8, 8, csSRGB, true, bqHighQuality));
  ASSERT_TRUE(rc->BeginScene());
  try {
    rc->DrawGlyphRun(u"Hx", run.get(), {kOrigin}, tdNone);
    // ADD_FAILURE does not return, so the scene is still closed below when no exception comes.
    ADD_FAILURE() << "no exception";
  } catch (const ESvgRcD2dException& e) {
    EXPECT_STREQ(e.what(), "80070057 CreateTextFormat failed in RenderGlyph");
  }
  rc->EndScene();
}

}  // namespace
}  // namespace vekt
