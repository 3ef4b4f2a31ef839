/*
 * Checks text measuring, text outlines and PDF printing against known fonts. The text tests set up
 * a TFont, lay out a string with TTextLayout, and compare either its advance width or the bounds
 * of its outline path with numbers that follow from the font's design units. The printer test
 * writes a real file, counts its pages and removes it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/fmx/Printer.h"
#include "tests/support/PdfPages.h"
#include "platform/fmx/TextLayout.h"
#include "platform/rtl/Exception.h"
#include "tests/support/TestFonts.h"

namespace vekt::platform::fmx {
namespace {

// Installs the test fonts once, before the first test of the suite, since the expected sizes hold
// for DejaVu only.
class FmxText : public testing::Test {
 protected:
  static void SetUpTestSuite() { test::UseTestFonts(); }
};

// Returns the bounds of the drawn shape, not of the advance: side bearings are left out, and
// slanted strokes count in full.
TRectF Outline(TFont& aFont, const std::u16string& aText, TPointF aTopLeft = {}) {
  TTextLayout layout(aFont);
  layout.TopLeft = aTopLeft;
  layout.Text = aText;
  TPathData path;
  layout.ConvertToPath(path);
  return path.GetBounds();
}

// The baseline lies one em below the layout's top: a letter without a
// descender sits on it, one with a descender reaches below it.
TEST_F(FmxText, BaselineIsOneEmBelowTheTop) {
  TFont font("DejaVu Sans", 100, 0);
  const TRectF x = Outline(font, u"x", {10, 20});
  // Top 20 plus an em of 100 puts the baseline at 120.
  EXPECT_NEAR(x.Bottom, 120, 0.5);
  EXPECT_NEAR(x.Left, 10, 5);
  EXPECT_GT(Outline(font, u"p", {10, 20}).Bottom, 130);
  TTextLayout layout(font);
  layout.Text = u"xx";
  const float two = layout.TextWidth();
  layout.Text = u"x";
  // Two equal letters advance exactly twice as far as one.
  EXPECT_NEAR(two, 2 * layout.TextWidth(), 0.01);
  // 1212 / 2048 * 100 = 59.18.
  EXPECT_NEAR(layout.TextWidth(), 59.2, 0.5) << "DejaVu Sans x advances 1212 of 2048 units";
}

TEST_F(FmxText, BoldItalicAndScale) {
  struct TCase {
    TFontStyles Style;
    bool Wider;    // than regular
    bool Slanted;  // "l" leans: far wider than upright
  };
  TFont regular("DejaVu Sans", 64, 0);
  const TRectF l = Outline(regular, u"l");
  TTextLayout measure(regular);
  measure.Text = u"b2P";
  const float width = measure.TextWidth();
  const TCase cases[] = {{fsBold, true, false}, {fsItalic, false, true}, {fsBold | fsItalic, true, true}};
  for (const TCase& c : cases) {
    TFont font("DejaVu Sans", 64, c.Style);
    TTextLayout layout(font);
    layout.Text = u"b2P";
    // Bold must widen the text by more than 1, while italic alone must not, as it keeps the
    // regular advances.
    EXPECT_EQ(layout.TextWidth() > width + 1, c.Wider) << int(c.Style);
    // Compares with an upright font of the same weight, so that thicker bold strokes are not taken
    // for a slant.
    TFont upright("DejaVu Sans", 64, c.Style & fsBold);
    EXPECT_EQ(Outline(font, u"l").Width() > Outline(upright, u"l").Width() * 1.5f, c.Slanted) << int(c.Style);
  }
  TFont big("DejaVu Sans", 128, 0);
  EXPECT_NEAR(Outline(big, u"l").Height(), 2 * l.Height(), 0.1);
}

// A surrogate pair is one character: one glyph, from a face that has it.
TEST_F(FmxText, SurrogatePairIsOneGlyph) {
  TFont font("DejaVu Sans", 50, 0);
  TTextLayout layout(font);
  layout.Text = u"\U0001D400";  // mathematical bold capital A
  TPathData path;
  layout.ConvertToPath(path);
  EXPECT_FALSE(path.IsEmpty());
  const float one = layout.TextWidth();
  // At size 50 one glyph advances by less than an em.
  EXPECT_GT(one, 20);
  EXPECT_LT(one, 50) << "one advance, not two missing glyphs";
}

TEST_F(FmxText, FamiliesInstalled) {
  EXPECT_TRUE(TFont::FamilyInstalled("DejaVu Sans"));
  // Names match without regard to case, and the next line shows that a generic name counts as
  // installed too.
  EXPECT_TRUE(TFont::FamilyInstalled("dejavu serif"));
  EXPECT_TRUE(TFont::FamilyInstalled("monospace"));
  EXPECT_FALSE(TFont::FamilyInstalled("No Such Family 42"));
  EXPECT_FALSE(TFont::FamilyInstalled(""));
}

TEST(FmxPrinter, WritesOnePdfPagePerPage) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("vekt-fmx-print-" + std::to_string(getpid()) + ".pdf")).string();
  TPrinter printer;
  EXPECT_THROW(printer.BeginDoc(), rtl::Exception) << "no output file";
  // There is no canvas until a document has begun.
  EXPECT_THROW(printer.Canvas(), rtl::Exception);
  printer.SetFileName(file);
  printer.BeginDoc();
  EXPECT_THROW(printer.BeginDoc(), rtl::Exception);
  for (int page = 0; page < 2; ++page) {
    // BeginDoc already opens the first page, so NewPage is called only from the second on. The
    // canvas is fetched again for each page.
    if (page > 0) printer.NewPage();
    TCanvas& canvas = printer.Canvas();
    ASSERT_TRUE(canvas.BeginScene());
    canvas.Fill().Color = 0xFF0000FF;
    canvas.FillRect({10, 10, 100, 100}, 0, 0, 1);
    canvas.EndScene();
  }
  EXPECT_EQ(printer.PageNumber(), 2);
  printer.EndDoc();
  EXPECT_FALSE(printer.Printing());
  // Counted after EndDoc, when the document is finished.
  EXPECT_EQ(testing_support::PdfPageCount(file), 2);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace vekt::platform::fmx
