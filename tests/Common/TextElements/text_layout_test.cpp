// Layout of text elements: white space, position lists, chunks and
// anchoring, textLength, bidi order and text on a path.

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "Common/TextElements/TextChildren.h"
#include "tests/Common/TextElements/text_fixture.h"

namespace vekt::test {
namespace {

struct TPlaced {
  char16_t Char;
  double X;
  double Y;
};

// The addressable, drawn characters with their positions.
std::vector<TPlaced> Placed(TSVGObjectCacheText& aCache) {
  std::vector<TPlaced> result;
  for (int32_t i = 0; i < aCache.GetCharInfoCount(); ++i) {
    const TCharInfo& info = *aCache.GetCharInfo(i);
    if (info.FAddressable && !info.FHidden) result.push_back({info.FInputChar, info.FX, info.FY});
  }
  return result;
}

std::vector<double> Xs(TSVGObjectCacheText& aCache) {
  std::vector<double> result;
  for (const TPlaced& placed : Placed(aCache)) result.push_back(placed.X);
  return result;
}

TEST_F(TextTest, WhiteSpaceCollapsesOrIsKeptByMode) {
  struct TCase {
    const char* Style;
    std::u16string Addressable;
  };
  const TCase cases[] = {
      {"", u"a b"},
      {"white-space:nowrap", u"a b"},
      {"white-space:pre", u"   a  b "},
      {"white-space:pre-wrap", u"   a  b "},
  };
  for (const TCase& c : cases) {
    // The document keeps the line feed as a CR LF pair: one line break.
    Load(std::string("<text id='t' style='") + c.Style + "'>   a  b\n</text>");
    EXPECT_EQ(Addressable(Layout("t")), c.Addressable) << c.Style;
  }
  // xml:space preserve keeps spaces; a collapsible space after a kept one
  // adds nothing.
  Load("<text id='t' xml:space='preserve'>  a  <tspan xml:space='default'>  b  </tspan>  a  </text>");
  EXPECT_EQ(Addressable(Layout("t")), u"  a  b   a  ");
  // Spaces at the boundaries of elements collapse as one run.
  Load("<text id='t'>a <tspan> b</tspan> <tspan style='display:none'>c</tspan> </text>");
  EXPECT_EQ(Addressable(Layout("t")), u"a b");
}

TEST_F(TextTest, PositionListsAnchorCharactersAndRepeatTheLastRotation) {
  Load("<text id='t' x='10 40 80' y='100' rotate='10 20'>abcb</text>");
  TSVGObjectCacheText& cache = Layout("t");
  // a, b and c at their x; the last b follows c by c's advance.
  EXPECT_EQ(Xs(cache), (std::vector<double>{10, 40, 80, 110}));
  const bool anchored[] = {true, true, true, false};
  const double rotation[] = {10, 20, 20, 20};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cache.GetCharInfo(i)->FAnchored, anchored[i]) << i;
    EXPECT_EQ(cache.GetCharInfo(i)->FR, rotation[i]) << i;
    EXPECT_EQ(cache.GetCharInfo(i)->FY, 100) << i;
  }
  // Lists longer than the text and a single dx: the shift is applied once
  // and carried by every later character.
  Load("<text id='t' x='5 6 7 8 9 10' dx='3' y='1 2'>a</text><text id='u' dx='5' y='50'>ab</text>");
  EXPECT_EQ(Xs(Layout("t")), (std::vector<double>{8}));
  EXPECT_EQ(Xs(Layout("u")), (std::vector<double>{5, 15}));
  // A tspan's values replace the text's for its characters only.
  Load("<text id='t' x='0' y='50'>a<tspan x='100' dy='10'>b</tspan>c</text>");
  const std::vector<TPlaced> placed = Placed(Layout("t"));
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[1].X, 100);
  EXPECT_EQ(placed[1].Y, 60);
  EXPECT_EQ(placed[2].X, 120);
  EXPECT_EQ(placed[2].Y, 60);
}

TEST_F(TextTest, LetterSpacingInEmIsTheWidthWhereItIsGiven) {
  // a is 10 wide at font-size 100 and 20 at 200; 0.1em of the text is 10.
  const struct {
    const char* Body;
    std::vector<double> X;
  } cases[] = {
      {"<text id='t' x='0' y='50' letter-spacing='0.1em'>a<tspan font-size='200'>a</tspan>a</text>", {0, 20, 50}},
      {"<text id='t' x='0' y='50' letter-spacing='0.1em'>a<tspan font-size='200' letter-spacing='0.1em'>a</tspan>a</text>",
       {0, 20, 60}},
      {"<text id='t' x='0' y='50' font-size='200'>a<tspan font-size='100' letter-spacing='0.1em'>a</tspan>a</text>",
       {0, 20, 40}},
  };
  for (const auto& c : cases) {
    Load(c.Body);
    EXPECT_EQ(Xs(Layout("t")), c.X) << c.Body;
  }
}

TEST_F(TextTest, ChunksAreAnchoredSeparately) {
  struct TCase {
    const char* Attributes;
    std::vector<double> X;
  };
  const TCase cases[] = {
      {"x='100' text-anchor='start'", {100, 110, 130}},
      {"x='100' text-anchor='middle'", {70, 80, 100}},
      {"x='100' text-anchor='end'", {40, 50, 70}},
      // Two chunks: a alone at 100, bc ending at 60.
      {"x='100 60' text-anchor='end'", {90, 10, 30}},
      // Right to left: the start edge is the right end.
      {"x='100' direction='rtl'", {40, 50, 70}},
      // Left to right the chunk starts at a, even where later characters
      // step back past it.
      {"x='100' dx='0 -30'", {100, 80, 100}},
      {"x='100' letter-spacing='-20'", {100, 90, 90}},
      // Glyphs stretched to 120 end at the anchor or centre on it.
      {"x='100' text-anchor='end' textLength='120' lengthAdjust='spacingAndGlyphs'", {-20, 0, 40}},
      {"x='100' text-anchor='middle' textLength='120' lengthAdjust='spacingAndGlyphs'", {40, 60, 100}},
      // Without an x the first character's dx moves the anchor point.
      {"dx='100' text-anchor='middle'", {70, 80, 100}},
      {"dx='100 5' text-anchor='end'", {35, 50, 70}},
      {"dx='100' direction='rtl'", {40, 50, 70}},
  };
  for (const TCase& c : cases) {
    Load(std::string("<text id='t' y='50' ") + c.Attributes + ">abc</text>");
    EXPECT_EQ(Xs(Layout("t")), c.X) << c.Attributes;
  }
  // A negative letter-spacing sets a back over c: the chunk ends where a
  // does, 20 on from c, not where the glyph of c does.
  Load("<text id='t' x='100' y='50' text-anchor='end' letter-spacing='-20'>ca</text>");
  EXPECT_EQ(Xs(Layout("t")), (std::vector<double>{80, 90}));
}

TEST_F(TextTest, TextLengthSpacesOrStretches) {
  // Natural length 30 (a 10, b 20) stretched to 60: the gap between the two
  // takes the 30; with the glyphs stretched, positions scale by 2.
  Load("<text id='s' x='0' y='50' textLength='60'>ab</text>"
       "<text id='g' x='0' y='50' textLength='60' lengthAdjust='spacingAndGlyphs'>ab</text>"
       "<text id='n' x='0' y='50'>a<tspan textLength='60'>bb</tspan></text>");
  TSVGObjectCacheText& spacing = Layout("s");
  EXPECT_EQ(Xs(spacing), (std::vector<double>{0, 40}));
  EXPECT_EQ(spacing.GetCharInfo(1)->FXAdjust, 1);
  TSVGObjectCacheText& glyphs = Layout("g");
  EXPECT_EQ(Xs(glyphs), (std::vector<double>{0, 20}));
  EXPECT_EQ(glyphs.GetCharInfo(0)->FXAdjust, 2);
  EXPECT_EQ(glyphs.GetCharInfo(1)->FXAdjust, 2);
  // A tspan fits only its own characters.
  EXPECT_EQ(Xs(Layout("n")), (std::vector<double>{0, 10, 50}));
  const struct {
    const char* Body;
    std::vector<double> X;
  } cases[] = {
      // The text after it moves with it unless a position of its own places
      // it: added spacing follows each spaced character, the last one too,
      // while stretched glyphs end at the given length.
      {"a<tspan textLength='60'>bb</tspan>c", {0, 10, 50, 90}},
      {"a<tspan textLength='80'>bbb</tspan>c", {0, 10, 40, 70, 100}},
      {"a<tspan textLength='60' lengthAdjust='spacingAndGlyphs'>bb</tspan>c", {0, 10, 40, 70}},
      {"a<tspan textLength='20'>bb</tspan>c", {0, 10, 10, 10}},
      {"a<tspan textLength='60'>b</tspan>c", {0, 10, 30}},
      // A length of zero or less leaves the text as it is.
      {"a<tspan textLength='0'>bb</tspan>c", {0, 10, 30, 50}},
      {"a<tspan textLength='0' lengthAdjust='spacingAndGlyphs'>bb</tspan>c", {0, 10, 30, 50}},
      {"a<tspan textLength='-20'>bb</tspan>c", {0, 10, 30, 50}},
      {"a<tspan textLength='60'>bb</tspan><tspan x='100'>c</tspan>a", {0, 10, 50, 100, 130}},
      // The gaps are those between typographic characters: the i that
      // continues the fi ligature stays with it, and a still ends at 65.
      {"<tspan textLength='65'>fia</tspan>", {0, 15, 55}},
      {"<tspan textLength='65'>afi</tspan>", {0, 50, 65}},
      // A tspan with a length of its own inside one with a length keeps its
      // fit: the outer one moves it as one piece, or leaves it alone when it
      // holds nothing else.
      {"<tspan textLength='100'><tspan textLength='60'>bb</tspan></tspan>", {0, 40}},
      {"<tspan textLength='100'>a<tspan textLength='60'>bb</tspan></tspan>", {0, 40, 80}},
      {"<tspan textLength='170'><tspan textLength='60'>bb</tspan>c<tspan textLength='40'>b</tspan></tspan>",
       {0, 40, 100, 150}},
  };
  for (const auto& c : cases) {
    Load(std::string("<text id='t' x='0' y='50'>") + c.Body + "</text>");
    EXPECT_EQ(Xs(Layout("t")), c.X) << c.Body;
  }
}

TEST_F(TextTest, BidiOrdersRightToLeftRunsVisually) {
  // Hebrew alef (10) then bet (20): bet is drawn first, left of alef.
  Load("<text id='h' x='0' y='50'>&#x5D0;&#x5D1;</text>"
       "<text id='m' x='0' y='50'>a&#x5D0;&#x5D1;b</text>"
       "<text id='o' x='0' y='50' direction='rtl' unicode-bidi='bidi-override'>ab</text>"
       "<text id='v' x='50' y='0' writing-mode='tb'>&#x5D0;&#x5D1;</text>");
  EXPECT_EQ(Xs(Layout("h")), (std::vector<double>{20, 0}));
  // Down a column the same: the run starts at y, not above it.
  std::vector<double> ys;
  for (const TPlaced& placed : Placed(Layout("v"))) ys.push_back(placed.Y);
  EXPECT_EQ(ys, (std::vector<double>{20, 0}));
  EXPECT_EQ(Xs(Layout("m")), (std::vector<double>{0, 30, 10, 40}));
  // An override reverses Latin letters; the right end is the start.
  EXPECT_EQ(Xs(Layout("o")), (std::vector<double>{-10, -30}));
  // A run split into chunks by a position list is ordered chunk by chunk:
  // each letter stays in its own chunk, and the chunks follow one another
  // in the paragraph's direction.
  Load("<text id='l' x='0' y='50 60'>&#x5D0;&#x5D1;</text>"
       "<text id='r' x='100' y='50 60' direction='rtl'>&#x5D0;&#x5D1;</text>");
  EXPECT_EQ(Xs(Layout("l")), (std::vector<double>{0, 10}));
  EXPECT_EQ(Xs(Layout("r")), (std::vector<double>{90, 60}));
  // A space that ends a chunk ends its line: it takes the paragraph's
  // direction and stays at the chunk's end, even when right-to-left text
  // follows in the next chunk, so the words start at the chunk's x.
  Load("<text id='s' x='0' y='50'>&#x5D0;&#x5D1; <tspan x='0' y='80'>&#x5D0;</tspan></text>"
       "<text id='sr' x='100' y='50' direction='rtl'>ab <tspan x='100' y='80'>a</tspan></text>");
  EXPECT_EQ(Xs(Layout("s")), (std::vector<double>{20, 0, 30, 0}));
  EXPECT_EQ(Xs(Layout("sr")), (std::vector<double>{70, 80, 65, 90}));
  // Each chunk is a paragraph of its own: a space that starts one after a
  // right-to-left chunk takes the paragraph's direction, not the previous
  // chunk's, and stays at the start of its line.
  Load("<text id='n' x='0' y='50'>&#x5D0;<tspan x='0' y='80'> &#x5D1;</tspan></text>");
  EXPECT_EQ(Xs(Layout("n")), (std::vector<double>{0, 0, 5}));
  // An override that spans chunks holds in each of them.
  Load("<text id='o' x='100' y='50' direction='rtl' unicode-bidi='bidi-override'>ab"
       "<tspan x='100' y='80'>ab</tspan></text>");
  EXPECT_EQ(Xs(Layout("o")), (std::vector<double>{90, 70, 90, 70}));
  // An embedding opens once, where it is declared: a tspan inside it that
  // declares none adds no level of its own, so the right-to-left embedding
  // after it stays at the end of the line.
  Load("<text id='e' x='0' y='50' unicode-bidi='embed'><tspan>ab </tspan>"
       "<tspan direction='rtl' unicode-bidi='embed'>&#x5D0;&#x5D1;</tspan></text>");
  EXPECT_EQ(Xs(Layout("e")), (std::vector<double>{0, 10, 30, 55, 35}));
  // unicode-bidi is not inherited: an override on a group leaves the text
  // inside in its own order, while the direction the group passes on holds.
  Load("<g direction='rtl' unicode-bidi='bidi-override'><text id='g' x='100' y='50'>ab</text></g>");
  EXPECT_EQ(Xs(Layout("g")), (std::vector<double>{70, 80}));
}

// Vertical text stands on its central baseline (30 below the ascent at size
// 100); a raised tspan moves toward the glyphs' tops, which the column turns
// to the right.
TEST_F(TextTest, BaselineShiftInVerticalTextMovesTowardTheGlyphTops) {
  Load("<text id='v' x='100' y='0' writing-mode='tb'>a<tspan baseline-shift='10'>a</tspan>"
       "<tspan baseline-shift='-20'>a</tspan></text>");
  EXPECT_EQ(Xs(Layout("v")), (std::vector<double>{70, 80, 50}));
}

TEST_F(TextTest, LigaturesAndParagraphSeparators) {
  // fi is one glyph: i continues it and adds no advance.
  Load("<text id='l' x='0' y='50'>fia</text><text id='p' x='0' y='50'>a&#x2029;b</text>");
  TSVGObjectCacheText& ligature = Layout("l");
  EXPECT_TRUE(ligature.GetCharInfo(1)->FMiddle);
  EXPECT_EQ(ligature.GetCharInfo(2)->FX, 15);
  // A paragraph separator lays out as a space (5) instead of failing the
  // text or showing a missing glyph.
  TSVGObjectCacheText& separated = Layout("p");
  EXPECT_EQ(separated.GetCharInfoCount(), 3);
  EXPECT_GE(separated.GetCharInfo(2)->FGlyphIndex, 0);
  EXPECT_EQ(separated.GetCharInfo(2)->FX, 15);
  // A position list that reaches the second half of a surrogate pair does
  // not cut the pair: it is still shaped as the one glyph it is.
  Load("<defs><font horiz-adv-x='40'><font-face font-family='S' units-per-em='100' ascent='80' descent='-20'/>"
       "<glyph unicode='&#x1D400;' horiz-adv-x='40' d='M0 0H40V50H0Z'/></font></defs>"
       "<text id='s' font-family='S' x='0 50 100' y='50'>&#x1D400;&#x1D400;</text>");
  TSVGObjectCacheText& pair = Layout("s");
  ASSERT_EQ(pair.GetCharInfoCount(), 4);
  EXPECT_GE(pair.GetCharInfo(0)->FGlyphIndex, 0);
  EXPECT_TRUE(pair.GetCharInfo(1)->FMiddle);
  EXPECT_GE(pair.GetCharInfo(2)->FGlyphIndex, 0);
  EXPECT_EQ(pair.GetCharInfo(0)->FX, 0);
}

TEST_F(TextTest, AlignmentBaselineComesFromTheCascadeAndIsNotInherited) {
  // The face's ascent (80) is put on the parent's baseline: the tspan's b
  // sits 80 below it, whichever way the property is given.
  const char* const spans[] = {
      "<tspan alignment-baseline='text-before-edge'>b</tspan>",
      "<tspan style='alignment-baseline:text-before-edge'>b</tspan>",
      "<tspan class='top'>b</tspan>",
  };
  for (const char* span : spans) {
    Load(std::string("<style>.top { alignment-baseline: text-before-edge }</style>"
                     "<text id='t' x='0' y='50'>a") + span + "</text>");
    const std::vector<TPlaced> placed = Placed(Layout("t"));
    ASSERT_EQ(placed.size(), 2u) << span;
    EXPECT_EQ(placed[0].Y, 50) << span;
    EXPECT_EQ(placed[1].Y, 130) << span;
  }
  // A tspan inside an aligned one keeps the alphabetic baseline of its own
  // parent: the value is not passed down.
  Load("<text id='t' x='0' y='50' style='alignment-baseline:text-before-edge'>a<tspan>b</tspan></text>");
  const std::vector<TPlaced> placed = Placed(Layout("t"));
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[1].Y, placed[0].Y);
}

TEST_F(TextTest, TextOnAPathFollowsThePathsOwnTransformHoweverItIsSet) {
  // The path is drawn 20 lower whichever way its transform is given, and
  // the text follows it there; a transform on the path's group is the
  // group's and leaves the text at y = 50.
  for (const auto& [path, y] : std::vector<std::pair<std::string, double>>{
           {"<path id='p' d='M0 50H100' transform='translate(0 20)'/>", 70},
           {"<path id='p' d='M0 50H100' style='transform: translate(0px, 20px)'/>", 70},
           {"<style>.moved { transform: translate(0px, 20px) }</style><path id='p' class='moved' d='M0 50H100'/>", 70},
           {"<g transform='translate(0 20)'><path id='p' d='M0 50H100'/></g>", 50}}) {
    Load(path + "<text id='t'><textPath xlink:href='#p'>a</textPath></text>");
    TSVGObjectCacheText& placed = Layout("t");
    EXPECT_NEAR(placed.GetCharInfo(0)->FX, 0, 1e-9) << path;
    EXPECT_NEAR(placed.GetCharInfo(0)->FY, y, 1e-9) << path;
  }
  // A motion animation moves the path, and the text with it.
  Load("<path id='p' d='M0 50H100'><animateMotion values='0,20' dur='10s'/></path>"
       "<text id='t'><textPath xlink:href='#p'>a</textPath></text>");
  Doc->SetTimeContainerIsStarted(true);
  Root->SetAnimationTime(500);
  EXPECT_NEAR(Layout("t").GetCharInfo(0)->FY, 70, 1e-9);
}

TEST_F(TextTest, KerningStopsAtANewChunk) {
  // b kerns a by 5 inside a chunk; a y of its own makes a start a chunk,
  // which is shaped apart.
  Load("<text id='k' x='0' y='50'>ba</text><text id='c' x='0' y='50 60'>ba</text>");
  EXPECT_EQ(Xs(Layout("k")), (std::vector<double>{0, 15}));
  EXPECT_EQ(Xs(Layout("c")), (std::vector<double>{0, 20}));
}

TEST_F(TextTest, TextOnAPathFollowsItAndHidesWhatFallsOff) {
  // An open path of length 100 along y = 50 and a closed square of
  // perimeter 200.
  const std::string paths = "<path id='p' d='M0 50H100'/><path id='q' d='M0 0H50V50H0Z'/>";
  Load(paths + "<text id='t'><textPath xlink:href='#p' startOffset='20'>acc</textPath></text>");
  TSVGObjectCacheText& open = Layout("t");
  // a's middle at 20 + 5; the second c's middle at 40 + 15 + 20 = 75.
  EXPECT_NEAR(open.GetCharInfo(0)->FX, 20, 1e-9);
  EXPECT_NEAR(open.GetCharInfo(0)->FY, 50, 1e-9);
  EXPECT_FALSE(open.GetCharInfo(2)->FHidden);
  // From 60 the second c's middle falls at 115: off the open path.
  Load(paths + "<text id='t'><textPath xlink:href='#p' startOffset='60'>acc</textPath></text>");
  TSVGObjectCacheText& off = Layout("t");
  EXPECT_FALSE(off.GetCharInfo(1)->FHidden);
  EXPECT_TRUE(off.GetCharInfo(2)->FHidden);
  Load(paths +
       "<text id='u'><textPath xlink:href='#p' startOffset='50%'>a</textPath></text>"
       "<text id='v'><textPath xlink:href='#q' startOffset='50'>a</textPath></text>"
       "<text id='w'><textPath xlink:href='#nothing'>a</textPath>b</text>"
       "<text id='r'><textPath xlink:href='#w'>a</textPath>b</text>");
  EXPECT_NEAR(Layout("u").GetCharInfo(0)->FX, 50, 1e-9);
  // Vertical text runs along the path too, turned to it, its central
  // baseline (30 below the alphabetic one) on the path.
  Load(paths + "<text id='t' writing-mode='tb'><textPath xlink:href='#p'>ab</textPath></text>");
  TSVGObjectCacheText& vertical = Layout("t");
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(vertical.GetCharInfo(i)->FX, i * 10, 1e-9) << i;
    EXPECT_NEAR(vertical.GetCharInfo(i)->FY, 80, 1e-9) << i;
    EXPECT_NEAR(vertical.GetCharInfo(i)->FR, 0, 1e-9) << i;
  }
  // A second textPath starts its text at its own path's start; plain text
  // after a path goes on from the path's end point.
  Load(paths + "<path id='s' d='M0 150H100'/><text id='t'><textPath xlink:href='#p'>a</textPath>"
               "<textPath xlink:href='#s'>b</textPath>c</text>");
  TSVGObjectCacheText& two = Layout("t");
  EXPECT_NEAR(two.GetCharInfo(1)->FX, 0, 1e-9);
  EXPECT_NEAR(two.GetCharInfo(1)->FY, 150, 1e-9);
  EXPECT_FALSE(two.GetCharInfo(1)->FHidden);
  EXPECT_NEAR(two.GetCharInfo(2)->FX, 100, 1e-9);
  EXPECT_NEAR(two.GetCharInfo(2)->FY, 150, 1e-9);
  // The text's x moves the start along the path.
  Load(paths + "<text id='t' x='20' y='7'><textPath xlink:href='#p'>a</textPath></text>");
  EXPECT_NEAR(Layout("t").GetCharInfo(0)->FX, 20, 1e-9);
  // A dx on the text shifts the start along the path, with or without an x.
  for (const auto& [attributes, start] : std::vector<std::pair<std::string, double>>{
           {"dx='10'", 10}, {"dx='10 5'", 10}, {"x='20' dx='10'", 30}, {"dx='-5'", -5}}) {
    Load(paths + "<text id='t' " + attributes + "><textPath xlink:href='#p'>ac</textPath></text>");
    TSVGObjectCacheText& shifted = Layout("t");
    EXPECT_NEAR(shifted.GetCharInfo(0)->FX, start, 1e-9) << attributes;
    EXPECT_NEAR(shifted.GetCharInfo(1)->FX - shifted.GetCharInfo(0)->FX, attributes == "dx='10 5'" ? 15 : 10, 1e-9)
        << attributes;
  }
  Load(paths +
       "<text id='u'><textPath xlink:href='#p' startOffset='50%'>a</textPath></text>"
       "<text id='v'><textPath xlink:href='#q' startOffset='50'>a</textPath></text>"
       "<text id='w'><textPath xlink:href='#nothing'>a</textPath>b</text>"
       "<text id='r'><textPath xlink:href='#w'>a</textPath>b</text>");
  // On the square the middle lies 5 down the right side, which runs down.
  TSVGObjectCacheText& closed = Layout("v");
  EXPECT_NEAR(closed.GetCharInfo(0)->FR, 90, 1e-6);
  EXPECT_NEAR(closed.GetCharInfo(0)->FX, 50, 1e-6);
  EXPECT_NEAR(closed.GetCharInfo(0)->FY, 0, 1e-6);
  // A path that does not resolve, or names no path, leaves its characters
  // out; the white space around them stays apart.
  EXPECT_EQ(Addressable(Layout("w")), u"b");
  EXPECT_EQ(Addressable(Layout("r")), u"b");
  Load(paths + "<text id='t'>a <textPath>c</textPath> b<textPath xlink:href='#p'>a<textPath "
               "xlink:href='#q'>c</textPath></textPath></text>");
  EXPECT_EQ(Addressable(Layout("t")), u"a  ba");
  // Nor one inside a tspan; a link between the text and its textPath is
  // no obstacle.
  Load(paths + "<text id='t'>a<tspan>b<textPath xlink:href='#p'>c</textPath></tspan>"
               "<a><textPath xlink:href='#p'>d</textPath></a></text>");
  EXPECT_EQ(Addressable(Layout("t")), u"abd");
}

TEST_F(TextTest, TrefShowsTheTextOfItsReferenceAndReferencesBackAreRefused) {
  Load("<defs><text id='src'>ab<tspan>c</tspan></text><rect id='r'>cb</rect></defs>"
       "<text id='t' x='0' y='50'><tref xlink:href='#src'/>a<tref xlink:href='#r'/></text>"
       "<text id='self' x='0' y='50'>b<tref id='back' xlink:href='#self'/>"
       "<textPath id='around' xlink:href='#self'>c</textPath></text>");
  EXPECT_EQ(Addressable(Layout("t")), u"abcacb");
  // References back to the text are refused, each logged once however
  // often the text is laid out.
  EXPECT_EQ(Addressable(Layout("self")), u"b");
  Layout("self");
  for (const char* id : {"\"back\"", "\"around\""}) {
    int refused = 0;
    for (const std::string& line : Log) refused += line.find(id) != std::string::npos;
    EXPECT_EQ(refused, 1) << id;
  }
  // Texts whose trefs name each other show each other's own text and hold
  // no count on each other, so both go with their document.
  Load("<text id='a' x='0' y='50'>A<tref xlink:href='#b'/></text>"
       "<text id='b' x='0' y='100'>B<tref xlink:href='#a'/></text>");
  const int countA = Text("a").RefCount(), countB = Text("b").RefCount();
  EXPECT_EQ(Addressable(Layout("a")), u"AB");
  EXPECT_EQ(Addressable(Layout("b")), u"BA");
  Paint();
  EXPECT_EQ(Text("a").RefCount(), countA);
  EXPECT_EQ(Text("b").RefCount(), countB);
  // A text whose only content is a tref is drawn.
  Load("<defs><rect id='r'>a</rect></defs><text x='10' y='100' fill='blue'><tref xlink:href='#r'/></text>");
  EXPECT_EQ(PixelAt(Paint().get(), 15, 75), 0xFF0000FFu);
}

TEST_F(TextTest, LinksInsideTextLayOutTheirCharactersInTheirStyle) {
  Load("<text id='t'>a <a>b</a> <tspan><a xlink:href='#t'>c</a> d</tspan></text>");
  EXPECT_EQ(Addressable(Layout("t")), u"a b c d");
  Load("<text x='10' y='100' fill='red'><a fill='blue'>a</a></text>");
  EXPECT_EQ(PixelAt(Paint().get(), 15, 75), 0xFF0000FFu);
}

TEST_F(TextTest, CacheAnswersOutsideItsArrays) {
  Load("<text id='t' x='7' y='50'>ab</text>");
  TSVGObjectCacheText& cache = Layout("t");
  EXPECT_EQ(cache.GetBidiReorder(-1), -1);
  EXPECT_EQ(cache.GetBidiReorder(99), 99);
  const TCSSPositionInfo beyond = cache.GetCSSPosition(99);
  EXPECT_EQ(beyond.X + beyond.Y + beyond.R, 0);
  // The same character again keeps the computed position; another resets.
  cache.CharInfoSet(u'a', 0, wsNormal);
  EXPECT_EQ(cache.GetCharInfo(0)->FX, 7);
  cache.CharInfoSet(u'c', 0, wsNormal);
  EXPECT_EQ(cache.GetCharInfo(0)->FX, 0);
  EXPECT_EQ(cache.GetCharInfo(7), nullptr);
}

}  // namespace
}  // namespace vekt::test

namespace vekt::test {
namespace {

TEST_F(TextTest, PathGeometryFollowsCurvesClosely) {
  // A quarter circle of radius 100 as one cubic: a quarter of 2πr within
  // the cubic's own error, the middle at 45 degrees; a move between two
  // lines adds no distance.
  RefPtr<ISVGPathDataList> list = Root->CreatePathDataList();
  list->ParseSVGPathString("M100 0 C100 55.2285 55.2285 100 0 100 M200 0 H210");
  const TSVGTextPathGeometry geometry(list.get(), TSVGMatrix::CreateIdentity());
  EXPECT_NEAR(geometry.GetLength(), 157.08 + 10, 0.05);
  TSVGPoint point, tangent;
  ASSERT_TRUE(geometry.PointAt(157.08 / 2, point, tangent));
  EXPECT_NEAR(point.X, 70.71, 0.05);
  EXPECT_NEAR(point.Y, 70.71, 0.05);
  EXPECT_NEAR(tangent.X, -0.7071, 0.01);
  EXPECT_NEAR(tangent.Y, 0.7071, 0.01);
  ASSERT_TRUE(geometry.PointAt(157.08 + 5, point, tangent));
  EXPECT_NEAR(point.X, 205, 0.05);
  EXPECT_NEAR(point.Y, 0, 1e-9);
  EXPECT_FALSE(TSVGTextPathGeometry().PointAt(0, point, tangent));
}

// A path whose curves would take more points than the geometry holds is
// followed to its end all the same, its curves cut into fewer chords.
TEST_F(TextTest, PathGeometryFollowsALongCurvyPathToItsEnd) {
  // 6,000 quarter circles of radius 100, down and up in turn.
  std::string d = "M0 0";
  for (int i = 0; i < 3000; ++i) d += " c0 55.2285 44.7715 100 100 100 c55.2285 0 100 -44.7715 100 -100";
  RefPtr<ISVGPathDataList> list = Root->CreatePathDataList();
  list->ParseSVGPathString(d);
  const TSVGTextPathGeometry geometry(list.get(), TSVGMatrix::CreateIdentity());
  const double length = 6000 * 157.08;
  EXPECT_NEAR(geometry.GetLength(), length, length * 1e-3);
  EXPECT_NEAR(geometry.GetLastPoint().X, 600000, 1e-6);
  EXPECT_NEAR(geometry.GetLastPoint().Y, 0, 1e-6);
}

// The path found is kept until ids change: one that gives up its id is
// left, one that takes it is followed.
TEST_F(TextTest, TextPathFollowsIdChangesOfItsPath) {
  Load("<path id='p' d='M0 50H100'/><path id='q' d='M0 80H100'/>"
       "<text id='t'><textPath id='tp' xlink:href='#p'>a</textPath></text>");
  auto& textPath = TestElement<TSVGTextPath>(*Doc, "tp");
  auto& p = TestElement<TSVGElement>(*Doc, "p");
  auto& q = TestElement<TSVGElement>(*Doc, "q");
  EXPECT_EQ(dynamic_cast<TSVGElement*>(textPath.GetPathElement(Root.get()).get()), &p);
  p.SetAttribute("id", std::string("old"));
  EXPECT_EQ(textPath.GetPathElement(Root.get()), nullptr);
  q.SetAttribute("id", std::string("p"));
  EXPECT_EQ(dynamic_cast<TSVGElement*>(textPath.GetPathElement(Root.get()).get()), &q);
}

// A reference is looked up again when an animation changes href, as
// well as when ids change, so the text shown follows both.
TEST_F(TextTest, TrefAndTextPathFollowTheirAnimatedHrefAndIdChanges) {
  Load("<defs><text id='a'>a</text><text id='b'>bc</text></defs>"
       "<path id='p' d='M0 50H100'/><path id='q' d='M0 150H100'/>"
       "<text id='t'><tref xlink:href='#a'><set attributeName='href' to='#b' begin='1s'/></tref></text>"
       "<text id='on'><textPath id='tp' xlink:href='#p'>a"
       "<set attributeName='href' to='#q' begin='1s'/></textPath></text>");
  Doc->SetTimeContainerIsStarted(true);
  Root->SetAnimationTime(500);
  EXPECT_EQ(Addressable(Layout("t")), u"a");
  auto& textPath = TestElement<TSVGTextPath>(*Doc, "tp");
  auto& p = TestElement<TSVGElement>(*Doc, "p");
  auto& q = TestElement<TSVGElement>(*Doc, "q");
  EXPECT_EQ(dynamic_cast<TSVGElement*>(textPath.GetPathElement(Root.get()).get()), &p);
  Root->SetAnimationTime(1500);
  EXPECT_EQ(Addressable(Layout("t")), u"bc");
  EXPECT_EQ(dynamic_cast<TSVGElement*>(textPath.GetPathElement(Root.get()).get()), &q);
  Root->SetAnimationTime(500);
  EXPECT_EQ(Addressable(Layout("t")), u"a");
  EXPECT_EQ(dynamic_cast<TSVGElement*>(textPath.GetPathElement(Root.get()).get()), &p);

  // The text a tref shows goes with the id it names.
  auto& a = TestElement<TSVGElement>(*Doc, "a");
  auto& b = TestElement<TSVGElement>(*Doc, "b");
  a.SetAttribute("id", std::string("old"));
  EXPECT_EQ(Addressable(Layout("t")), u"");
  b.SetAttribute("id", std::string("a"));
  EXPECT_EQ(Addressable(Layout("t")), u"bc");
}

TEST_F(TextTest, TextFillingACurvedPathEndsWhereThePathEnds) {
  // An S-shaped cubic, its true length by Simpson's rule on the speed.
  const std::string path = "<path id='p' d='M0 100C50 0 150 200 200 100'/>";
  const auto speed = [](double t) {
    const double u = 1 - t;
    const double dx = 3 * u * u * 50 + 6 * u * t * 100 + 3 * t * t * 50;
    const double dy = 3 * u * u * -100 + 6 * u * t * 200 + 3 * t * t * -100;
    return std::hypot(dx, dy);
  };
  constexpr int kSteps = 20000;
  double trueLength = speed(0) + speed(1);
  for (int i = 1; i < kSteps; ++i) trueLength += (i % 2 ? 4 : 2) * speed(static_cast<double>(i) / kSteps);
  trueLength /= 3 * kSteps;

  Load(path + "<text id='t'><textPath id='tp' xlink:href='#p'>a</textPath></text>");
  Layout("t");
  const double length = TestElement<ISVGTextPath>(*Doc, "tp").GetCalculatedLength();
  EXPECT_NEAR(length, trueLength, 0.01);

  // Small glyphs spaced out to the length the text path reports: the last
  // one's advance ends on the path's end point, drawn.
  char number[32];
  const auto written = std::to_chars(number, number + sizeof number, length);
  Load(path + "<text id='t' font-size='2'><textPath xlink:href='#p' textLength='" +
       std::string(number, written.ptr) + "'>aaaaa</textPath></text>");
  TSVGObjectCacheText& cache = Layout("t");
  ASSERT_EQ(cache.GetCharInfoCount(), 5);
  const TCharInfo& last = *cache.GetCharInfo(4);
  EXPECT_FALSE(last.FHidden);
  const double advance = last.FAdvance * last.FXAdjust;
  const double angle = last.FR * std::numbers::pi / 180;
  EXPECT_NEAR(last.FX + advance * std::cos(angle), 200, 0.01);
  EXPECT_NEAR(last.FY + advance * std::sin(angle), 100, 0.01);
}

// Layout keeps the style of every tspan with its own result: those that set
// nothing of their own share one record, one that sets a property has its
// own, and a tspan whose style changes gets a record of its own without
// touching the shared one.
TEST_F(TextTest, TspansStyledAlikeShareTheirLayoutStyle) {
  Load("<text id='t' y='100'><tspan id='a'>a</tspan><tspan id='b'>b</tspan>"
       "<tspan id='c' fill='red'>c</tspan><tspan id='d' fill='red'>d</tspan><tspan id='e'>e</tspan></text>");
  TSVGObjectCacheText* cache = &Layout("t");
  const auto record = [&](const char* aID) {
    for (const TTextContentElement& entry : cache->Content().Elements)
      if (entry.Element == &TestElement<TSVGElement>(*Doc, aID)) return entry.Style;
    return std::shared_ptr<const TSVGStyleAttributeRec>();
  };
  const auto fill = [&](const char* aID) { return record(aID)->AttrArray.Get(atFill); };
  ASSERT_NE(record("a"), nullptr);
  EXPECT_EQ(record("a"), record("b"));
  EXPECT_EQ(record("a"), record("e"));
  EXPECT_NE(record("a"), record("c"));
  EXPECT_NE(record("c"), record("d"));
  EXPECT_EQ(fill("a"), nullptr);
  ASSERT_NE(fill("c"), nullptr);
  const auto before = record("a");

  TestElement<TSVGElement>(*Doc, "b").SetAttribute("fill", std::string("blue"));
  cache = &Layout("t");
  ASSERT_NE(fill("b"), nullptr);
  EXPECT_EQ(fill("b")->GetNodeValue(), "blue");
  EXPECT_EQ(fill("a"), nullptr);
  EXPECT_EQ(fill("e"), nullptr);
  EXPECT_EQ(fill("c")->GetNodeValue(), "red");
  EXPECT_EQ(before->AttrArray.Get(atFill), nullptr);
}

}  // namespace
}  // namespace vekt::test
