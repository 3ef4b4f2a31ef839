/*
 * Exercises text layout and its drawing into an in-memory bitmap. Tests build a layout or a glyph
 * run in DejaVu Sans, draw it in black on white through a Direct2D target, then count dark pixels
 * per row and compare them with the reported line and font metrics. Draw replaces the shared
 * bitmap on each call, and the ink counters read whatever it drew last, so they must come after
 * it. The remaining tests look at line metrics alone: how text splits into lines, what a short
 * buffer reports, and how long shaping takes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/d2d/D2D1.h"
#include "platform/dwrite/DWrite.h"
#include "tests/support/CpuTime.h"
#include "tests/support/TestFonts.h"

namespace vekt::platform::dwrite {
namespace {

using d2d::D2D1_POINT_2F;

class TextDrawing : public testing::Test {
 protected:
  static void SetUpTestSuite() { test::UseTestFonts(); }

  void SetUp() override {
    ASSERT_EQ(DWriteCreateFactory(DWRITE_FACTORY_TYPE_ISOLATED, Factory), S_OK);
    ASSERT_EQ(d2d::D2D1CreateFactory(D2D), S_OK);
    ASSERT_EQ(d2d::WICCreateImagingFactory(Imaging), S_OK);
  }

  // The 1000 by 1000 box is larger than the text of the drawing tests. Failures are reported with
  // EXPECT because ASSERT returns without a value and cannot be used in a function that returns
  // one.
  RefPtr<IDWriteTextLayout> Layout(const std::u16string& aText, float aSize = 20) {
    RefPtr<IDWriteTextFormat> format;
    RefPtr<IDWriteTextLayout> layout;
    EXPECT_EQ(Factory->CreateTextFormat(u"DejaVu Sans", nullptr, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                                        DWRITE_FONT_STRETCH_NORMAL, aSize, u"", format),
              S_OK);
    EXPECT_EQ(Factory->CreateTextLayout(aText.data(), static_cast<uint32_t>(aText.size()), format.get(), 1000, 1000,
                                        layout),
              S_OK);
    return layout;
  }

  std::vector<DWRITE_LINE_METRICS> Lines(IDWriteTextLayout& aLayout) {
    uint32_t count = 0;
    // Asks with no room first, only to learn the count; that call's result is not checked. The
    // second call, with a buffer of exactly that size, must succeed.
    aLayout.GetLineMetrics(nullptr, 0, &count);
    std::vector<DWRITE_LINE_METRICS> lines(count);
    EXPECT_EQ(aLayout.GetLineMetrics(lines.data(), count, &count), S_OK);
    return lines;
  }

  // The same family, weight, stretch and style that Layout asks for, so metrics read from this
  // face apply to the text of a layout.
  RefPtr<IDWriteFontFace> Face() {
    RefPtr<IDWriteFontCollection> system;
    Factory->GetSystemFontCollection(system, false);
    uint32_t index = 0;
    bool exists = false;
    system->FindFamilyName(u"DejaVu Sans", &index, &exists);
    RefPtr<IDWriteFontFamily> family;
    RefPtr<IDWriteFont> font;
    RefPtr<IDWriteFontFace> face;
    system->GetFontFamily(index, family);
    family->GetFirstMatchingFont(DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_NORMAL, DWRITE_FONT_STYLE_NORMAL, font);
    font->CreateFontFace(face);
    return face;
  }

  // A white target of the given size; aDraw draws black between BeginDraw
  // and EndDraw, whose result is returned.
  template <class F>
  HRESULT Draw(uint32_t aWidth, uint32_t aHeight, F aDraw) {
    // Creates a new bitmap for each drawing, so no ink from an earlier call is left to be counted.
    EXPECT_EQ(Imaging->CreateBitmap(aWidth, aHeight, d2d::GUID_WICPixelFormat32bppPBGRA, d2d::WICBitmapCacheOnLoad,
                                    Pixels),
              S_OK);
    RefPtr<d2d::ID2D1RenderTarget> target;
    EXPECT_EQ(D2D->CreateWicBitmapRenderTarget(Pixels.get(), {}, target), S_OK);
    RefPtr<d2d::ID2D1SolidColorBrush> black;
    target->CreateSolidColorBrush({0, 0, 0, 1}, nullptr, black);
    target->BeginDraw();
    // Clearing to opaque white matters to the ink count, which takes every pixel with a low colour
    // value as drawn.
    target->Clear({1, 1, 1, 1});
    aDraw(*target, black.get());
    return target->EndDraw();
  }

  // Pixels darker than mid grey, per row of the last drawing.
  std::vector<int> InkPerRow() {
    RefPtr<d2d::IWICBitmapLock> lock;
    EXPECT_EQ(Pixels->Lock(nullptr, d2d::WICBitmapLockRead, lock), S_OK);
    uint32_t width = 0, height = 0, stride = 0, size = 0;
    uint8_t* data = nullptr;
    Pixels->GetSize(width, height);
    lock->GetStride(stride);
    lock->GetDataPointer(size, data);
    std::vector<int> rows(height, 0);
    // Rows are stride bytes apart, which may be more than width * 4. Looking at the first byte of
    // a pixel, its blue, is enough because black on white gives equal colour channels.
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) rows[y] += data[y * stride + x * 4] < 128;
    return rows;
  }

  int Ink() {
    int total = 0;
    for (int row : InkPerRow()) total += row;
    return total;
  }

  RefPtr<IDWriteFactory> Factory;
  RefPtr<d2d::ID2D1Factory> D2D;
  RefPtr<d2d::IWICImagingFactory> Imaging;
  RefPtr<d2d::IWICBitmap> Pixels;
};

TEST_F(TextDrawing, LinesEndAfterEachHardBreak) {
  struct TCase {
    std::u16string Text;
    std::vector<uint32_t> Lengths;
    std::vector<uint32_t> Breaks;
  };
  // A line's length includes its break, so the lengths add up to the text's. "Ab\r\nCd" gives 2 +
  // 2 = 4 and then 2, the pair counting as one break of length 2. A break at the very end opens
  // one more, empty line: "Ab\rCd" with a paragraph separator gives 3, 3 and 0. In the last row
  // the second break stands alone and makes a line of length 1.
  const TCase cases[] = {
      {u"", {0}, {0}},
      {u"Ab", {2}, {0}},
      {u"Ab\nCd", {3, 2}, {1, 0}},
      {u"Ab\r\nCd", {4, 2}, {2, 0}},
      {u"Ab\rCd\u2029", {3, 3, 0}, {1, 1, 0}},
      {u"A\u2028\u0085B", {2, 1, 1}, {1, 1, 0}},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(std::string(test.Text.begin(), test.Text.end()));
    RefPtr<IDWriteTextLayout> layout = Layout(test.Text);
    const std::vector<DWRITE_LINE_METRICS> lines = Lines(*layout);
    ASSERT_EQ(lines.size(), test.Lengths.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].length, test.Lengths[i]);
      EXPECT_EQ(lines[i].newlineLength, test.Breaks[i]);
      // The empty text is left out, as its only line has no neighbour to take metrics from.
      if (!test.Text.empty()) {
        // Empty lines take the metrics of their neighbours.
        EXPECT_GT(lines[i].baseline, 0);
        EXPECT_GT(lines[i].height, lines[i].baseline);
      }
    }
  }
}

// A word of another script starts a new run every few characters; shaping
// each run must not cost the length of the whole text.
TEST_F(TextDrawing, TextOfManyShortRunsIsShapedInTimeItsLengthAllows) {
  std::u16string text;
  // Each round has 8 characters and changes script twice, giving 160000 characters in about 40000
  // runs. Walking the whole text for each run would take some 6.4 billion steps, far beyond the
  // limit below.
  for (int i = 0; i < 20000; ++i) text += u"abc \u03b1\u03b2\u03b3 ";
  RefPtr<IDWriteTextLayout> layout = Layout(text);
  // Started after the layout exists, so the limit covers only the work done when the line metrics
  // are requested.
  testing_support::TCpuStopwatch watch;
  // The text is far wider than the layout's 1000 units and still must form one line, since it has
  // no hard break.
  ASSERT_EQ(Lines(*layout).size(), 1u);
  EXPECT_LT(watch.Seconds(), 1.5);
}

TEST_F(TextDrawing, LineMetricsReportTheCountWhenTheRoomIsShort) {
  RefPtr<IDWriteTextLayout> layout = Layout(u"a  \nb\nc");
  DWRITE_LINE_METRICS first;
  uint32_t count = 0;
  // Room for one line of three: the call fails, yet it fills that one entry and reports the full
  // count, so a caller can enlarge its buffer and ask again.
  EXPECT_EQ(layout->GetLineMetrics(&first, 1, &count), E_NOT_SUFFICIENT_BUFFER);
  EXPECT_EQ(count, 3u);
  // "a", two spaces and the newline make 4. The trailing whitespace is 3 because the newline
  // counts as part of it.
  EXPECT_EQ(first.length, 4u);
  EXPECT_EQ(first.trailingWhitespaceLength, 3u);
  // A null buffer is accepted only with room for 0, as Lines uses it; claiming room for 1 is an
  // argument error.
  EXPECT_EQ(layout->GetLineMetrics(nullptr, 1, &count), E_INVALIDARG);
}

// Each line's ink lies between its top and its bottom as the metrics give
// them, below the origin.
TEST_F(TextDrawing, LayoutLinesAreDrawnWhereTheirMetricsSay) {
  RefPtr<IDWriteTextLayout> layout = Layout(u"Hxg\nHxg", 24);
  const std::vector<DWRITE_LINE_METRICS> lines = Lines(*layout);
  ASSERT_EQ(lines.size(), 2u);
  // Starting ten rows down leaves an area above the text that must stay white, which would show
  // ink drawn too high.
  const float top = 10;
  ASSERT_EQ(Draw(80, 90,
                 [&](d2d::ID2D1RenderTarget& aTarget, d2d::ID2D1Brush* aBrush) {
                   aTarget.DrawTextLayout({5, top}, layout.get(), aBrush, d2d::D2D1_DRAW_TEXT_OPTIONS_NONE);
                 }),
            S_OK);
  const std::vector<int> rows = InkPerRow();
  float lineTop = top;
  for (const DWRITE_LINE_METRICS& line : lines) {
    int ink = 0;
    // The line's rows are rounded outwards, from the floor of its top to the ceiling of its
    // bottom. With a fractional height, neighbouring lines share the row between them.
    for (int y = static_cast<int>(lineTop); y < static_cast<int>(std::ceil(lineTop + line.height)); ++y) ink += rows[y];
    EXPECT_GT(ink, 50);
    // The cap height of H reaches well above the baseline.
    const int baseline = static_cast<int>(lineTop + line.baseline);
    EXPECT_GT(rows[baseline - 10], 0);
    // Adds the unrounded height, so rounding errors do not build up from line to line.
    lineTop += line.height;
  }
  for (int y = 0; y < static_cast<int>(top); ++y) EXPECT_EQ(rows[y], 0) << y;
  // The descender of the last g must end inside its line's height; any ink further down fails
  // here.
  for (int y = static_cast<int>(std::ceil(lineTop)); y < 90; ++y) EXPECT_EQ(rows[y], 0) << y;
}

// An underline spans the decorated text below the baseline, a
// strikethrough crosses it above.
TEST_F(TextDrawing, DecorationsFollowTheTextTheyMark) {
  for (const bool under : {true, false}) {
    SCOPED_TRACE(under ? "underline" : "strikethrough");
    RefPtr<IDWriteTextLayout> layout = Layout(u"oooo", 40);
    // The layout is drawn at the origin, so the baseline's distance from the top is also its
    // position in bitmap rows.
    const float baseline = Lines(*layout)[0].baseline;
    if (under)
      layout->SetUnderline(true, {1, 2});
    else
      layout->SetStrikethrough(true, {1, 2});
    DWRITE_FONT_METRICS m;
    Face()->GetMetrics(&m);
    const float scale = 40.0f / m.designUnitsPerEm;
    // Font positions grow upwards and rows grow downwards, hence the minus. A negative underline
    // position becomes a positive offset, below the baseline, and a positive strikethrough
    // position a negative one, above it.
    const float offset = under ? -m.underlinePosition * scale : -m.strikethroughPosition * scale;
    const float thickness = (under ? m.underlineThickness : m.strikethroughThickness) * scale;
    ASSERT_EQ(Draw(120, 60,
                   [&](d2d::ID2D1RenderTarget& aTarget, d2d::ID2D1Brush* aBrush) {
                     aTarget.DrawTextLayout({0, 0}, layout.get(), aBrush, d2d::D2D1_DRAW_TEXT_OPTIONS_NONE);
                   }),
              S_OK);
    // The offset is the upper edge of the line, so half the thickness leads to its middle, the row
    // most certain to be covered.
    const int row = static_cast<int>(baseline + offset + thickness / 2);
    const int ink = InkPerRow()[row];
    // Two of the four glyphs: about half the text's width of about 98
    // pixels, wider than the glyph strokes the row crosses otherwise.
    EXPECT_GT(ink, 40);
    // The upper limit catches a line drawn under all four letters, which would give about 98
    // pixels. The range {1, 2} starts at the second letter and covers two.
    EXPECT_LT(ink, 70);
  }
}

TEST_F(TextDrawing, GlyphRunsDrawOnlyGlyphsTheFaceHas) {
  RefPtr<IDWriteFontFace> face = Face();
  const uint16_t glyphs[] = {43, 44};
  // Valid glyph indices end at the count minus one, so the count itself is the first one outside.
  const uint16_t outside[] = {43, face->GetGlyphCount()};
  const float advances[] = {20, 20};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In each faulty array only the second entry is bad. Since nothing may be drawn, the whole run
  // must be checked before its first, valid glyph reaches the bitmap.
  const float badAdvances[] = {20, nan};
  const DWRITE_GLYPH_OFFSET badOffsets[] = {{0, 0}, {0, nan}};
  struct TCase {
    const char* Name;
    DWRITE_GLYPH_RUN Run;
    D2D1_POINT_2F Origin;
    HRESULT Result;
    bool Drawn;
  };
  // The run only points to the face and the arrays, so they must live until the drawing is done.
  const auto run = [&](const uint16_t* aGlyphs, uint32_t aCount, const float* aAdvances,
                       const DWRITE_GLYPH_OFFSET* aOffsets = nullptr, float aSize = 30) {
    DWRITE_GLYPH_RUN r;
    r.fontFace = face.get();
    r.fontEmSize = aSize;
    r.glyphCount = aCount;
    r.glyphIndices = aGlyphs;
    r.glyphAdvances = aAdvances;
    r.glyphOffsets = aOffsets;
    return r;
  };
  DWRITE_GLYPH_RUN faceless = run(glyphs, 2, advances);
  faceless.fontFace = nullptr;
  // Runs with nothing to show, having no glyphs or size 0, succeed without ink, while malformed
  // ones fail without ink. Missing advances are no error: the face's own are used.
  const TCase cases[] = {
      {"valid", run(glyphs, 2, advances), {5, 40}, S_OK, true},
      {"design advances", run(glyphs, 2, nullptr), {5, 40}, S_OK, true},
      {"no glyphs", run(glyphs, 0, advances), {5, 40}, S_OK, false},
      {"size 0", run(glyphs, 2, advances, nullptr, 0), {5, 40}, S_OK, false},
      {"glyph past the face", run(outside, 2, advances), {5, 40}, E_INVALIDARG, false},
      {"advance not a number", run(glyphs, 2, badAdvances), {5, 40}, E_INVALIDARG, false},
      {"offset not a number", run(glyphs, 2, advances, badOffsets), {5, 40}, E_INVALIDARG, false},
      {"origin not a number", run(glyphs, 2, advances), {nan, 40}, E_INVALIDARG, false},
      {"size not a number", run(glyphs, 2, advances, nullptr, nan), {5, 40}, E_INVALIDARG, false},
      {"no face", faceless, {5, 40}, E_INVALIDARG, false},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    // DrawGlyphRun returns nothing itself; its error is kept by the target and appears in the
    // result of EndDraw, which Draw passes on.
    EXPECT_EQ(Draw(60, 50,
                   [&](d2d::ID2D1RenderTarget& aTarget, d2d::ID2D1Brush* aBrush) {
                     aTarget.DrawGlyphRun(test.Origin, &test.Run, aBrush);
                   }),
              test.Result);
    EXPECT_EQ(Ink() > 0, test.Drawn);
  }
}

}  // namespace
}  // namespace vekt::platform::dwrite
