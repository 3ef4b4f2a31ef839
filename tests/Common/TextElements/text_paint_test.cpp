// Painting, bounds, hit tests and text to path of text elements.

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <fstream>

#include "Common/Core/GeomUtility.h"
#include "Common/Text/DecorationBand.h"
#include "tests/Common/Elements/test_root.h"
#include "tests/Common/TextElements/text_fixture.h"
#include "tests/support/RequiredInputs.h"
#include "tests/support/Sanitizer.h"

namespace vekt::test {
namespace {

constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kLime = 0xFF00FF00;

// Spans nested deeper than a small thread stack allows are left out of the
// layout instead of overflowing the stack; the text above them is drawn.
TEST_F(TextTest, SpansTooDeepForTheStackAreLeftOut) {
  std::string spans = "a";
  for (int i = 0; i < 630; ++i) spans = "<tspan>" + spans + "</tspan>";
  Load("<text x='10' y='100' fill='blue'>a" + spans + "</text>");
  RefPtr<TSVGContextD2dWic> rc;
  RunOnStack(1 << 19, [&] { rc = Paint(); });
  ASSERT_TRUE(rc);
  EXPECT_EQ(PixelAt(rc.get(), 15, 75), kBlue);
}

// Glyph a at x 10, baseline 100: its outline covers x 10..20, y 50..100;
// the underline band y 108..112, the line-through band y 68..72.
TEST_F(TextTest, GlyphsAndDecorationsPaintWithTheirStyle) {
  struct TCase {
    const char* Attributes;
    int X, Y;
    uint32_t Pixel;
  };
  const TCase cases[] = {
      {"fill='blue'", 15, 75, kBlue},
      {"fill='blue'", 15, 110, 0},
      {"fill='blue' text-decoration='underline'", 15, 110, kBlue},
      {"fill='blue' text-decoration='underline'", 15, 105, 0},
      // A colour, style or thickness after the line keeps the line.
      {"fill='blue' text-decoration='underline red'", 15, 110, kBlue},
      {"fill='blue' style='text-decoration: line-through wavy 2px'", 15, 70, kBlue},
      {"fill='blue' style='text-decoration: Underline'", 15, 110, kBlue},
      // The stroke is kept: the outline's edge is stroked, its inside empty.
      {"fill='none' stroke='red' stroke-width='4'", 10, 75, kRed},
      {"fill='none' stroke='red' stroke-width='4'", 15, 75, 0},
      {"fill='blue' visibility='hidden'", 15, 75, 0},
  };
  for (const TCase& c : cases) {
    Load(std::string("<text x='10' y='100' ") + c.Attributes + ">a</text>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(PixelAt(rc.get(), c.X, c.Y), c.Pixel) << c.Attributes << " at " << c.X << "," << c.Y;
  }
  // A decoration reaches the text of the element's descendants and is
  // painted with the fill of the element that declares it; a tspan draws
  // its glyphs with its own fill.
  Load("<text x='10' y='100' fill='blue' text-decoration='line-through'>a<tspan fill='red'>a</tspan>"
       "<tspan fill='red' text-decoration='underline'>a</tspan></text>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 25, 60), kRed);
  EXPECT_EQ(PixelAt(rc.get(), 25, 70), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 35, 70), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 35, 110), kRed);
  EXPECT_EQ(PixelAt(rc.get(), 25, 110), 0u);
  // A hidden tspan keeps its place but draws nothing, nor the decoration
  // under it; a visible one inside it draws.
  Load("<text x='10' y='100' fill='blue' text-decoration='underline'>a<tspan visibility='hidden'>a"
       "<tspan visibility='visible'>a</tspan></tspan>a</text>");
  rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 15, 75), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 25, 75), 0u);
  EXPECT_EQ(PixelAt(rc.get(), 25, 110), 0u);
  EXPECT_EQ(PixelAt(rc.get(), 35, 75), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 45, 75), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 45, 110), kBlue);
  // The same inside a hidden text: only the visible tspan draws, with the
  // text's decoration under it.
  Load("<text x='10' y='100' fill='blue' text-decoration='underline' visibility='hidden'>a"
       "<tspan visibility='visible'>a</tspan>a</text>");
  rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 15, 75), 0u);
  EXPECT_EQ(PixelAt(rc.get(), 15, 110), 0u);
  EXPECT_EQ(PixelAt(rc.get(), 25, 75), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 25, 110), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 35, 75), 0u);
  // A gradient in bounding-box units spans the text's glyph boxes (c: x 10
  // to 40), not each glyph.
  Load("<linearGradient id='g'><stop offset='0.5' stop-color='red'/><stop offset='0.5' stop-color='blue'/>"
       "</linearGradient><text x='10' y='100' fill='url(#g)'>c</text><text x='110' y='100' fill='url(#g)'>aa</text>");
  rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 20, 75), kRed);
  EXPECT_EQ(PixelAt(rc.get(), 30, 75), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 115, 75), kRed);
  EXPECT_EQ(PixelAt(rc.get(), 125, 75), kBlue);
}

// A translucent text is drawn as one group in every place it is shown: at
// its own place and through a use that passes it another fill (its glyph
// where the stroke overlaps the fill shows half opaque, not three quarters),
// also when its glyphs are held by a tspan, and at every draw of one root.
// The layout through the use used to leave its style on the element, and
// the next draw took the text's own opacity as already applied.
TEST_F(TextTest, TranslucentTextDrawsAlikeAtItsPlaceAndThroughAUse) {
  const char* const cases[] = {
      "<text id='t' x='10' y='100' opacity='0.5'>a</text>",
      "<text id='t' x='10' y='100' opacity='0.5'><tspan>a</tspan></text>",
      "<text id='t' x='10' y='100' opacity='0.5' stroke='black' stroke-width='4'>a</text>",
  };
  const auto alpha = [](uint32_t aPixel) { return static_cast<int>(aPixel >> 24); };
  for (const char* text : cases) {
    Load(std::string(text) + "<use href='#t' x='100' fill='blue' stroke='blue'/>");
    for (int draw = 1; draw <= 3; ++draw) {
      RefPtr<TSVGContextD2dWic> rc = Paint();
      for (const int x : {11, 15, 111, 115})
        EXPECT_NEAR(alpha(PixelAt(rc.get(), x, 75)), 128, 2) << text << " draw " << draw << " at " << x;
    }
  }
}

// A decoration covers its whole run whatever the direction: right-to-left
// glyphs come in against the line's direction, and a band drawn through them
// in that order folded back over itself and lost the parts it crossed twice.
// Vertical text stands on its central line (30 below the ascent of the test
// font at size 100, whose em box is 100 high): the underline runs down the
// column 50 left of that line, past the glyphs' own underline position.
TEST_F(TextTest, DecorationsCoverRightToLeftAndVerticalRuns) {
  const struct {
    const char* Text;
    std::vector<std::pair<int, int>> Covered, Clear;
  } cases[] = {
      {"<text x='10' y='100' fill='blue' text-decoration='underline'>&#x5D0;&#x5D1;&#x5D0;&#x5D1;</text>",
       {{15, 110}, {25, 110}, {35, 110}, {45, 110}, {55, 110}, {65, 110}},
       {{75, 110}, {15, 105}}},
      {"<text x='10' y='100' fill='blue' text-decoration='underline'>a&#x5D0;&#x5D1;&#x5D0;b</text>",
       {{15, 110}, {25, 110}, {35, 110}, {45, 110}, {55, 110}, {65, 110}},
       {{85, 110}}},
      {"<text x='100' y='20' fill='blue' writing-mode='tb' text-decoration='underline'>aab</text>",
       {{50, 25}, {50, 45}, {50, 55}},
       {{60, 25}, {50, 65}, {40, 25}}},
  };
  for (const auto& c : cases) {
    Load(c.Text);
    RefPtr<TSVGContextD2dWic> rc = Paint();
    for (const auto& [x, y] : c.Covered) EXPECT_EQ(PixelAt(rc.get(), x, y), kBlue) << c.Text << " at " << x << "," << y;
    for (const auto& [x, y] : c.Clear) EXPECT_EQ(PixelAt(rc.get(), x, y), 0u) << c.Text << " at " << x << "," << y;
  }
}

// Letter-spacing opens a gap after each glyph that the decoration covers, in
// one text node or across the nodes of tspans alike: a tspan that changes
// nothing does not break the line. Glyph a spans 10 at x 10 and at 30; the
// underline band lies at y 108..112 and ends with the last glyph.
TEST_F(TextTest, DecorationsRunOnThroughLetterSpacingAcrossSpans) {
  const struct {
    const char* Content;
    std::vector<int> Covered, Clear;
  } cases[] = {
      {"aa", {15, 25, 35}, {45}},
      {"a<tspan>a</tspan>", {15, 25, 35}, {45}},
      {"<tspan>a</tspan><tspan fill='red'>a</tspan>", {15, 25, 35}, {45}},
      // A dx gap between the spans is no letter-spacing: it stays open.
      {"a<tspan dx='10'>a</tspan>", {15, 45}, {25, 35}},
  };
  for (const auto& c : cases) {
    Load(std::string("<text x='10' y='100' fill='blue' text-decoration='underline' letter-spacing='10'>") + c.Content +
         "</text>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    for (int x : c.Covered) EXPECT_EQ(PixelAt(rc.get(), x, 110), kBlue) << c.Content << " at " << x;
    for (int x : c.Clear) EXPECT_EQ(PixelAt(rc.get(), x, 110), 0u) << c.Content << " at " << x;
  }
}

// A decoration over text split across tspans that change nothing draws as
// over one text node: it runs on through the gaps dx and textLength open
// between the nodes, and where bidi reordering puts the glyphs of one node
// among those of another it is drawn once, not a second time under them
// (which a translucent fill shows). Each pair draws the same picture.
TEST_F(TextTest, DecorationsDrawAlikeOverOneTextNodeOrSeveral) {
  const struct {
    const char* Attributes;
    const char* Whole;
    const char* Split;
  } cases[] = {
      {"x='10' dx='0 10 10'", "abc", "a<tspan>b</tspan>c"},
      {"x='10' dx='0 10 10'", "abc", "<tspan>a</tspan>b<tspan>c</tspan>"},
      {"x='10' textLength='150'", "abc", "a<tspan>b</tspan>c"},
      {"x='10' textLength='150' lengthAdjust='spacingAndGlyphs'", "abc", "a<tspan>b</tspan>c"},
      {"x='10'", "a &#x5D0;&#x5D1;&#x5D0; b", "a &#x5D0;<tspan>&#x5D1;</tspan>&#x5D0; b"},
      {"x='10'", "a &#x5D0;&#x5D1;&#x5D0; b", "a <tspan>&#x5D0;&#x5D1;</tspan>&#x5D0; b"},
      {"direction='rtl' x='190'", "&#x5D0;&#x5D1; ab", "&#x5D0;<tspan>&#x5D1; a</tspan>b"},
      {"x='10' letter-spacing='5'", "a &#x5D0;&#x5D1;&#x5D0; b", "a &#x5D0;<tspan>&#x5D1;</tspan>&#x5D0; b"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("<text y='100' fill='blue' fill-opacity='0.5' ") +
                             c.Attributes + " text-decoration='underline overline line-through'>";
    EXPECT_EQ(FirstDifference(text + c.Whole + "</text>", text + c.Split + "</text>"), "")
        << c.Attributes << " " << c.Split;
  }
}

// Along a bent path each glyph turns a little from the one before; the
// underline bends with them rather than going on straight from the first
// glyph. The path is the upper half of a circle of radius 60 round
// (100, 100); the underline lies 10 inside it, the glyphs outside.
TEST_F(TextTest, DecorationsFollowABentTextPath) {
  Load("<defs><path id='p' d='M40 100A60 60 0 0 1 160 100'/></defs><text fill='blue' text-decoration='underline'>"
       "<textPath xlink:href='#p'><tspan fill='red'>aaaaaaaaa</tspan></textPath></text>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  // 85 along the path, 1.42 radians round from its start, radius 50.
  EXPECT_EQ(PixelAt(rc.get(), 93, 51), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 52, 86), kBlue);
  // Straight on from the first glyph, where the band went before: between
  // the underline and the glyphs, and among the glyphs.
  EXPECT_EQ(PixelAt(rc.get(), 50, 77), 0u);
  EXPECT_NE(PixelAt(rc.get(), 50, 30), kBlue);
  // Letter-spacing leaves gaps between the glyphs along the path; the
  // underline runs on through them. A circle of radius 150 round (100, 220):
  // the third glyph ends 50 along the path, the fourth starts at 60, and the
  // underline lies at radius 140.
  Load("<defs><path id='p' d='M10 100A150 150 0 0 1 190 100'/></defs>"
       "<text fill='blue' text-decoration='underline' letter-spacing='10'>"
       "<textPath xlink:href='#p'>aaaaaa</textPath></text>");
  rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 62, 85), kBlue);
  // On a straight path the band ends with the last glyph, as on a line: no
  // gap follows it to cover.
  const std::string underlined = "fill='blue' text-decoration='underline' letter-spacing='10'";
  EXPECT_EQ(FirstDifference("<defs><path id='p' d='M10 100H190'/></defs><text " + underlined +
                                "><textPath xlink:href='#p'>aaa<tspan>a</tspan></textPath></text>",
                            "<text x='10' y='100' " + underlined + ">aaaa</text>"),
            "");
}

// Ideographs stand upright in vertical text while letters turn with the
// line: the glyph is centred across the column and its em box placed along
// its advance. The ideograph of this font fills the left half of its em.
TEST_F(TextTest, IdeographsStandUprightInVerticalText) {
  const std::string font =
      "<defs><font horiz-adv-x='100'><font-face font-family='I' units-per-em='100' ascent='80' descent='-20'/>"
      "<glyph unicode='&#x65E5;' horiz-adv-x='100' d='M0 0H50V80H0Z'/>"
      "<glyph unicode='a' horiz-adv-x='100' d='M0 0H50V80H0Z'/></font></defs>";
  Load(font + "<text x='100' y='40' font-family='I' fill='blue' writing-mode='tb'>&#x65E5;</text>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 60, 30), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 95, 85), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 125, 60), 0u);
  // A letter lies on its side: its baseline 30 left of the column's middle.
  Load(font + "<text x='100' y='40' font-family='I' fill='blue' writing-mode='tb'>a</text>");
  rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 125, 60), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 60, 30), 0u);
}

// Counts the figures a sink is given.
class TFigureCount : public TInterfacedObject, public virtual ISVGPathDataSink {
 public:
  int Figures = 0;
  void BeginFigure() override { ++Figures; }
  void EndFigure() override {}
  void MoveTo(const TSVGPoint&) override {}
  void LineTo(const TSVGPoint&) override {}
  void CurveTo(const TSVGPoint&, const TSVGPoint&, const TSVGPoint&) override {}
  void ClosePath(bool) override {}
  void AddQuadCurve(const TSVGPoint&, const TSVGPoint&, const TSVGPoint&) override {}
  void AddArc(const TSVGPoint&, const TSVGPoint&, double, bool, bool, const TSVGPoint&) override {}
};

TEST(DecorationBand, GlyphsOnOneLineShareABandAndTurnedOrRaisedOnesGetTheirOwn) {
  // Two glyphs 10 wide on a line 2 thick; the second placed by its matrix.
  const struct {
    const char* Name;
    TSVGMatrix Second;
    int Figures;
  } cases[] = {
      {"adjacent", TSVGMatrix::CreateTranslation(10, 0), 1},
      {"spaced apart on the line", TSVGMatrix::CreateTranslation(25, 0), 1},
      {"raised by dy", TSVGMatrix::CreateTranslation(10, -20), 2},
      {"turned by rotate", TSVGMatrix::Multiply(TSVGMatrix::CreateRotation(0.5), TSVGMatrix::CreateTranslation(10, 0)), 2},
  };
  for (const auto& c : cases) {
    std::vector<TSVGPoint> corners;
    AddDecorationCorners(corners, 10, 5, 2, TSVGMatrix::CreateIdentity());
    AddDecorationCorners(corners, 10, 5, 2, c.Second);
    auto sink = MakeRef<TFigureCount>();
    AddDecorationBand(*sink, corners);
    EXPECT_EQ(sink->Figures, c.Figures) << c.Name;
  }
}

TEST_F(TextTest, PositionsOutOfRangeDrawNothing) {
  // Lengths that overflow to infinity place nothing where it can be drawn:
  // the glyph is skipped, and off its path it is hidden.
  Load("<text id='t' x='1e308' dx='1e308' y='100' fill='blue'>a</text><text x='10' y='100' fill='blue'>a</text>"
       "<path id='p' d='M0 50H100'/><text id='u' letter-spacing='1e308'>"
       "<textPath xlink:href='#p'>aaa</textPath></text>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 15, 75), kBlue);
  EXPECT_TRUE(RectIsUndefined(InStyle("t", [this](TSVGText& aText) { return aText.CalcBBox(Root.get(), {biFill}); })));
  TSVGObjectCacheText& cache = Layout("u");
  EXPECT_TRUE(cache.GetCharInfo(2)->FHidden);
}

// Characters count against the render's budget before they are laid out:
// a text past it stops the render with the limit's diagnostic and draws
// nothing; within it the text draws, each render counting afresh.
TEST_F(TextTest, CharactersPastTheBudgetStopTheRender) {
  Load("<text x='10' y='100' fill='blue'>a<tspan>aa</tspan></text>");
  std::vector<TSVGDiagnostic> limits;
  Root->SetOnDiagnostic([&](ISVGRoot*, ISVGXMLDocument*, const TSVGDiagnostic& aDiagnostic) {
    if (IsLimitDiagnostic(aDiagnostic.Kind)) limits.push_back(aDiagnostic);
  });
  for (const uint64_t limit : {2, 3, 3}) {
    SCOPED_TRACE(limit);
    limits.clear();
    TSVGRenderLimits budget;
    budget.TextCharacters = limit;
    Root->SetRenderLimits(budget);
    RefPtr<TSVGContextD2dWic> rc = Paint();
    if (limit < 3) {
      ASSERT_EQ(limits.size(), 1u);
      EXPECT_EQ(limits[0].Kind, dkTextCharacters);
      EXPECT_EQ(limits[0].Text, "Render stopped: more than 2 characters of text laid out");
      EXPECT_EQ(PixelAt(rc.get(), 15, 75), 0u);
    } else {
      EXPECT_TRUE(limits.empty());
      EXPECT_EQ(PixelAt(rc.get(), 35, 75), kBlue);
    }
  }
}

// A font-face source that names no SVG font element leaves the family to
// the next name of the list: an address that cannot be read does not stop
// the render, and a file that is no document is not read again as one for
// every text that asks for the family.
TEST_F(TextTest, FontFaceSourcesThatNameNoFontFallBackToTheNextFamily) {
  const std::string file = "vekt_text_" + std::to_string(getpid()) + ".ttf";
  {
    std::ofstream out("/tmp/" + file, std::ios::binary);
    out << "not a document";
  }
  const std::string sources[] = {"url(" + file + ")", "url(missing.svg#f)", "url('//')"};
  for (const std::string& src : sources) {
    size_t logged[2] = {0, 0};
    for (int count : {1, 3}) {
      std::string texts;
      for (int i = 0; i < count; ++i) texts += "<text x='10' y='100' fill='blue' font-family='Gone, T'>a</text>";
      Load("<style>@font-face { font-family: Gone; src: " + src + " }</style>" + texts);
      RefPtr<TSVGContextD2dWic> rc = Paint();
      EXPECT_EQ(PixelAt(rc.get(), 15, 75), kBlue) << src;
      logged[count == 3] = Log.size();
    }
    EXPECT_EQ(logged[1], logged[0]) << src << ": " << (Log.empty() ? "" : Log.back());
  }
  std::remove(("/tmp/" + file).c_str());
}

TEST_F(TextTest, SvgFontGlyphsPaintTheGraphicsTheyHold) {
  // Glyph g holds a lime rectangle 40 units high standing on the baseline.
  Load("<text x='10' y='100' fill='blue'>g</text>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 15, 80), kLime);
  EXPECT_EQ(PixelAt(rc.get(), 15, 50), 0u);
}

// Opacity paints the text through a buffer: the buffer holds all the text
// draws, also where outlines or strokes reach past the glyph boxes.
TEST_F(TextTest, TranslucentTextKeepsWhatLiesPastItsGlyphBoxes) {
  struct TCase {
    const char* Body;
    int X, Y;
  };
  const TCase cases[] = {
      // a: box x 10..20, y 20..120; the stroke reaches 20 past its outline.
      {"<text x='10' y='100' fill='none' stroke='blue' stroke-width='40' opacity='0.5'>a</text>", 35, 75},
      {"<g opacity='0.5'><text x='10' y='100' fill='none' stroke='blue' stroke-width='40'>a</text></g>", 35, 75},
      // A tspan's stroke counts for the text's buffer.
      {"<text x='10' y='100' fill='blue' opacity='0.5'>a<tspan stroke='blue' stroke-width='40'>a</tspan></text>",
       45, 75},
      // h: box x 10..20, y 70..170; outline x 10..40, y 30..150.
      {"<text x='10' y='150' fill='blue' opacity='0.5'>h</text>", 35, 100},
      {"<text x='10' y='150' fill='blue' opacity='0.5'>h</text>", 15, 40},
      {"<g opacity='0.5'><text x='10' y='150' fill='blue'>h</text></g>", 35, 40},
      // Lengths in em are resolved anew each time the style is computed;
      // the text keeps its opacity all the same.
      {"<text x='10' y='100' fill='blue' opacity='0.5' letter-spacing='0.1em'>a</text>", 15, 75},
      {"<text x='10' y='100' fill='none' stroke='blue' stroke-width='0.4em' opacity='0.5'>a</text>", 35, 75},
  };
  for (const TCase& c : cases) {
    Load(c.Body);
    RefPtr<TSVGContextD2dWic> rc = Paint();
    const uint32_t pixel = PixelAt(rc.get(), c.X, c.Y);
    EXPECT_NEAR(static_cast<int>(pixel >> 24), 0x80, 2) << c.Body << " at " << c.X << "," << c.Y;
    EXPECT_EQ(pixel & 0xFFFF00, 0u) << c.Body;
  }
}

TEST_F(TextTest, BoxesAndHitsFollowTheGlyphBoxes) {
  // Boxes span the cell: y 20..120 at baseline 100; a at 0..10, b at 50..70.
  Load("<text id='t' x='0 50' y='100'>ab</text><text id='e'></text><text id='s'> </text>");
  Paint();
  TSVGText& text = Text("t");
  const TSVGRect box = InStyle("t", [this](TSVGText& aText) { return aText.CalcBBox(Root.get(), {biFill}); });
  EXPECT_EQ(box.Left, 0);
  EXPECT_EQ(box.Top, 20);
  EXPECT_EQ(box.Right, 70);
  EXPECT_EQ(box.Bottom, 120);
  EXPECT_TRUE(text.PointInFill(Root.get(), {5, 80}));
  EXPECT_TRUE(text.PointInFill(Root.get(), {60, 80}));
  // Between the glyphs, inside the text's bounds.
  EXPECT_FALSE(text.PointInFill(Root.get(), {30, 80}));
  for (const char* id : {"e", "s"}) {
    EXPECT_TRUE(RectIsUndefined(InStyle(id, [this](TSVGText& aText) { return aText.CalcBBox(Root.get(), {biFill}); })))
        << id;
    EXPECT_FALSE(Text(id).PointInFill(Root.get(), {0, 0})) << id;
  }
}

TEST_F(TextTest, StretchedGlyphsWidenAlongTheLineAfterTheirRotation) {
  // a (cell 0..10, y - 80..y + 20) stretched to twice its width and turned
  // a quarter: it turns about its origin to x - 20..x + 80, y..y + 10, and
  // then widens along the line, not along its own advance.
  Load("<text id='t' x='50' y='100' textLength='20' lengthAdjust='spacingAndGlyphs' rotate='90'>a</text>");
  const TSVGRect box = InStyle("t", [this](TSVGText& aText) { return aText.CalcBBox(Root.get(), {biFill}); });
  EXPECT_EQ(box.Left, 10);
  EXPECT_EQ(box.Right, 210);
  EXPECT_EQ(box.Top, 100);
  EXPECT_EQ(box.Bottom, 110);
}

TEST_F(TextTest, DocumentHitTestsFindTextOnItsGlyphsOnly) {
  // Under a translation by 10: a covers x 10..20 and b 60..80 on the page;
  // the stroked text s has no fill.
  Load("<g transform='translate(10 0)'><text id='t' x='0 50' y='100' fill='blue'>ab</text>"
       "<text id='s' x='90' y='180' fill='none' stroke='red'>a</text></g>");
  Paint();
  ISVGObject* text = &Text("t");
  ISVGObject* stroked = &Text("s");
  const struct {
    TSVGPoint Point;
    ISVGObject* Expected;
  } cases[] = {{{15, 80}, text}, {{40, 80}, nullptr}, {{70, 80}, text}, {{105, 150}, stroked}, {{125, 150}, nullptr}};
  for (const auto& c : cases)
    EXPECT_EQ(Root->ObjectAtPt(c.Point, false).get(), c.Expected) << c.Point.X << "," << c.Point.Y;
}

TEST_F(TextTest, TextToPathWritesNumbersWithAPointInAnyLocale) {
  Load("<text id='t' x='10.5' y='100.25'>ab</text>");
  const auto firstPath = [this] {
    return InStyle("t", [this](TSVGText& aText) {
      aText.TextToPath(Root.get());
      auto* group = dynamic_cast<platform::xml::IXMLNode*>(aText.GetTextToPathGroup().get());
      return group ? group->GetChildNodes()->Get(0) : nullptr;
    });
  };
  RefPtr<platform::xml::IXMLNode> plain = firstPath();
  ASSERT_NE(plain, nullptr);
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) VEKT_MISSING_INPUT("no comma-decimal locale de_DE.UTF-8 (package locales)");
  RefPtr<platform::xml::IXMLNode> german = firstPath();
  std::setlocale(LC_ALL, previous.c_str());
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(german->GetAttribute("transform"), "matrix(1,0,0,1,10.5,100.25)");
  EXPECT_EQ(german->GetAttribute("d"), plain->GetAttribute("d"));
}

TEST_F(TextTest, TextToPathReplacesTheTextByAGroupOfGlyphPaths) {
  Root->SetRenderOptions({sroClippath, sroFilters, sroTextToPath});
  Load("<g id='parent'><text id='t' x='10.5' y='100' fill='blue'>ab<tspan id='s' fill='red'>c</tspan></text></g>");
  RefPtr<TSVGText> text(&Text("t"));
  RefPtr<TSVGContextD2dWic> rc = Paint();
  // The text's place and id now belong to a group with its attributes
  // (without x and y), a path per glyph and a nested group per tspan.
  RefPtr<ISVGElement> found;
  ASSERT_TRUE(Doc->ElementTryFind("t", found));
  auto* top = dynamic_cast<platform::xml::IXMLNode*>(found.get());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetLocalName(), "g");
  EXPECT_EQ(top->GetParentNode(), dynamic_cast<platform::xml::IXMLNode*>(&TestElement<ISVGElement>(*Doc, "parent")));
  EXPECT_EQ(top->GetAttribute("fill"), "blue");
  EXPECT_FALSE(top->HasAttribute("x"));
  EXPECT_FALSE(top->HasAttribute("y"));
  platform::xml::IXMLNodeList* children = top->GetChildNodes();
  ASSERT_EQ(children->GetCount(), 3);
  EXPECT_EQ(children->Get(0)->GetLocalName(), "path");
  EXPECT_EQ(children->Get(0)->GetAttribute("transform"), "matrix(1,0,0,1,10.5,100)");
  EXPECT_EQ(children->Get(1)->GetAttribute("transform"), "matrix(1,0,0,1,20.5,100)");
  EXPECT_FALSE(children->Get(0)->GetAttribute("d").empty());
  RefPtr<platform::xml::IXMLNode> span = children->Get(2);
  EXPECT_EQ(span->GetLocalName(), "g");
  EXPECT_EQ(span->GetAttribute("id"), "s");
  ASSERT_EQ(span->GetChildNodes()->GetCount(), 1);
  EXPECT_EQ(span->GetChildNodes()->Get(0)->GetAttribute("transform"), "matrix(1,0,0,1,40.5,100)");
  EXPECT_EQ(text->GetTextToPathGroup(), nullptr);
  // The paths draw what the text drew.
  EXPECT_EQ(PixelAt(rc.get(), 15, 75), kBlue);
  rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 15, 75), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 45, 75), kRed);
}

}  // namespace
}  // namespace vekt::test
