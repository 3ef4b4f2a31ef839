/*
 * Checks how the string parser reads colours and paints into 32-bit values with alpha in the top
 * byte, followed by red, green and blue. Colours come as hex digits, as rgb or rgba functions, or
 * as named and system colours; a paint adds keywords and an optional url reference in front. The
 * tests cover the two ways of failing, a false result and an exception, and what the output holds
 * after a failure. The tables of names behind the lookups are checked on their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Common/Core/ColorNames.h"
#include "Common/Core/CssParser.h"
#include "Common/Core/PaintRecords.h"
#include "Common/Core/StringParser.h"
#include "platform/rtl/Exception.h"

namespace vekt {
namespace {

// One read: the opacity is what the caller passes in and becomes the alpha unless the text brings
// its own. The colour of a row that fails is not used.
struct ColorCase {
  const char* text;
  double opacity;
  bool ok;
  uint32_t color;
};

void CheckColors(const std::vector<ColorCase>& cases, bool caseSensitive) {
  for (const ColorCase& c : cases) {
    TSVGStringParser parser(c.text, caseSensitive, false);
    // Preset to a value no row expects, so that a failed read is seen to write 0 and not just to
    // leave the output alone.
    uint32_t color = 0x12345678;
    EXPECT_EQ(parser.ReadColor(color, c.opacity), c.ok) << c.text;
    EXPECT_EQ(color, c.ok ? c.color : 0u) << c.text;
  }
}

// Three digits are doubled, so "#abc" means AABBCC; only three or six digits are accepted. Opacity
// is cut off, not rounded: 0.5 * 255 = 127.5 becomes 0x7F.
TEST(ColorReader, HexForms) {
  CheckColors({
                  {"#F00", 1, true, 0xFFFF0000},
                  {"#ff0000", 1, true, 0xFFFF0000},
                  {"#F00", 0.5, true, 0x7FFF0000},
                  {"#ff0000", 0.5, true, 0x7FFF0000},
                  {"#a1B2c3", 1, true, 0xFFA1B2C3},
                  {"  #abc", 1, true, 0xFFAABBCC},
                  {"#ff0000;", 1, true, 0xFFFF0000},
                  {"#ff0000 ", 1, true, 0xFFFF0000},
                  {"#abc\t\n;", 1, true, 0xFFAABBCC},
                  {"#ff 0000", 1, false, 0},
                  {"#ff00", 1, false, 0},
                  {"#ff000080", 1, false, 0},
                  {"#", 1, false, 0},
                  {"", 1, false, 0},
              },
              false);
}

// The semicolon ends the colour but is not consumed, so a caller reading a list of declarations
// still finds it.
TEST(ColorReader, HexStopsAtSemicolon) {
  TSVGStringParser parser("#00f;fill", false, false);
  uint32_t color = 0;
  ASSERT_TRUE(parser.ReadColor(color, 1));
  EXPECT_EQ(color, 0xFF0000FFu);
  EXPECT_EQ(parser.RemainderToString(), ";fill");
}

// The parser is created with its exceptions off, yet a bad digit raises all the same, because the
// error comes from the number conversion. Callers that must not raise have to catch it themselves.
TEST(ColorReader, NonHexDigitRaisesConversionError) {
  for (const char* text : {"#ggg", "#12345z"}) {
    TSVGStringParser parser(text, false, false);
    uint32_t color = 0;
    EXPECT_THROW(parser.ReadColor(color, 1), platform::rtl::EConvertError) << text;
  }
  TSVGStringParser parser("#ggg", false, false);
  uint32_t color = 0;
  try {
    parser.ReadColor(color, 1);
    FAIL();
  } catch (const platform::rtl::EConvertError& e) {
    // The quoted text shows the order of work: the digits are doubled and the alpha put in front
    // before the conversion looks at them, so "ggg" is reported as FFgggggg.
    EXPECT_EQ(e.Message(), "'$FFgggggg' is not a valid integer value");
  }
}

// Percentages and plain numbers may be mixed, and fractions are cut off: 50% is 127.5 and gives
// 0x7F, 20% gives 51 or 0x33, and 1.9 gives 1. Channels out of range are clamped, so 300 counts as
// 255 and -5 as 0.
TEST(ColorReader, FunctionalForms) {
  CheckColors({
                  {"rgb(255,0,0)", 1, true, 0xFFFF0000},
                  {"rgb( 255 , 0 , 0 )", 1, true, 0xFFFF0000},
                  {"rgb(100%,0%,0%)", 1, true, 0xFFFF0000},
                  {"rgb( 100% , 0% , 0% )", 1, true, 0xFFFF0000},
                  {"rgb(255 0 0)", 1, true, 0xFFFF0000},
                  {"rgb(50%, 20 %, 1.9)", 1, true, 0xFF7F3301},
                  {"rgb(300,-5,0)", 1, true, 0xFFFF0000},
                  {"rgb(200%,-50%,1e9)", 1, true, 0xFFFF00FF},
                  {"rgb(1,2,3)", 0.5, true, 0x7F010203},
                  {"rgb(1,2,3", 1, false, 0},
                  {"rgb(1,2,3 x)", 1, false, 0},
                  {"rgb(a,0,0)", 1, false, 0},
                  {"rgba(255,0,0,0.5)", 1, true, 0x7FFF0000},
                  {"rgba(255,0,0,0.5)", 0.1, true, 0x7FFF0000},  // its own alpha wins
                  {"rgba(255,0,0,0.5 )", 1, false, 0},
                  {"rgba(255,0,0)", 1, true, 0x00FF0000},        // missing alpha counts as 0
                  {"rgba(1,2,3", 1, false, 0},
              },
              false);
}

// Alpha is held between 0 and 1 before it is scaled, whether it comes from the text or from the
// caller. NaN counts as 0, since converting it to an integer would be undefined.
TEST(ColorReader, AlphaClampsInsteadOfWrapping) {
  CheckColors({
                  {"rgba(255,0,0,1.5)", 1, true, 0xFFFF0000},
                  {"rgba(0,0,255,-1)", 1, true, 0x000000FF},
                  {"rgba(0,0,255,1e300)", 1, true, 0xFF0000FF},
                  {"red", 2, true, 0xFFFF0000},
                  {"red", -0.5, true, 0x00FF0000},
                  {"#0f0", 1.0000001, true, 0xFF00FF00},
                  {"rgb(0,0,1)", NAN, true, 0x00000001},
              },
              false);
}

// Names match in any case but only as a whole, so "reddish" fails. "transparent" is a colour whose
// bits are all 0, which only the result tells apart from a failure. "none" and "currentColor" fail
// here because they are paint keywords, not colours.
TEST(ColorReader, NamedAndSystemColours) {
  CheckColors({
                  {"red", 1, true, 0xFFFF0000},
                  {"RED", 1, true, 0xFFFF0000},
                  {"Red", 1, true, 0xFFFF0000},
                  {"dimgray", 1, true, 0xFF696969},
                  {"dimgrey", 1, true, 0xFF696969},
                  {"AliceBlue", 1, true, 0xFFF0F8FF},
                  {"yellowgreen", 1, true, 0xFF9ACD32},
                  {"  navy;", 0.5, true, 0x7F000080},
                  {"transparent", 1, true, 0},
                  {"TRANSPARENT", 1, true, 0},
                  {"ButtonFace", 1, true, 0xFFF0F0F0},
                  {"threedface", 1, true, 0xFFF0F0F0},
                  {"Highlight", 0.5, true, 0x7F0078D7},
                  {"window", 1, true, 0xFFFFFFFF},
                  {"WindowText", 1, true, 0xFF000000},
                  {"reddish", 1, false, 0},
                  {"red-", 1, false, 0},
                  {"none", 1, false, 0},
                  {"currentColor", 1, false, 0},
              },
              false);
}

// With exact case "RGB(" is not recognised, while hex digits and colour names still match in any
// case.
TEST(ColorReader, CaseRuleAppliesToFunctionLiteralsOnly) {
  CheckColors({
                  {"RGB(1,2,3)", 1, false, 0},
                  {"rgb(1,2,3)", 1, true, 0xFF010203},
                  {"#ABC", 1, true, 0xFFAABBCC},
                  {"Red", 1, true, 0xFFFF0000},
              },
              true);
  CheckColors({{"RGBA(1,2,3,1)", 1, true, 0xFF010203}}, false);
}

TEST(ColorReader, MissingChannelRaisesWhenExceptionsAreOn) {
  TSVGStringParser parser("rgb(a,0,0)", false, true);
  uint32_t color = 0;
  try {
    parser.ReadColor(color, 1);
    FAIL();
  } catch (const ESvgParserException& e) {
    // The position counts from 0, so 4 is the "a" just after "rgb(", and the quoted text runs up
    // to and including that character.
    EXPECT_STREQ(e.what(), "Error parsing string, Number expected. at 4 (rgb(a)");
  }
  // The CSS parser raises without being asked to, unlike the string parser above, which is told so
  // by its last argument.
  TSVGCssParser css("rgb(1,,)");
  EXPECT_THROW(css.ReadColor(color, 1), ESvgParserException);
}

TEST(ColorReader, Tables) {
  EXPECT_EQ(CSSColorNames.size(), 147u);
  EXPECT_EQ(CSSSystemColorNames.size(), 28u);
  for (const TCSSColorName& entry : CSSColorNames) {
    ASSERT_TRUE(SVGFindColorName(entry.Name)) << entry.Name;
    // Looking each entry up by name has to return that same entry's value, which also catches two
    // equal names with different colours.
    EXPECT_EQ(*SVGFindColorName(entry.Name), entry.Value) << entry.Name;
    // Named colours are stored without alpha; the reader adds it from the opacity.
    EXPECT_EQ(entry.Value >> 24, 0u) << entry.Name;
  }
  for (const TCSSSystemColorName& entry : CSSSystemColorNames) {
    // System entries differ only in their low byte and have 0xFF on top, which sets them apart
    // from named colours, whose top byte is 0.
    EXPECT_EQ(static_cast<uint32_t>(entry.Value) & 0xFFFFFF00u, 0xFF000000u) << entry.Name;
    EXPECT_TRUE(SVGFindSystemColor(entry.Name)) << entry.Name;
  }
  // Numbers outside the table, negative ones included, give 0 instead of reading past its ends.
  EXPECT_EQ(SVGSystemColor(99), 0u);
  EXPECT_EQ(SVGSystemColor(-1), 0u);
}

struct PaintCase {
  const char* text;
  bool ok;
  TSVGPaintKind kind;
  uint32_t color;
  const char* fragment;  // nullptr: no reference
};

// A reference is kept even when the fallback behind it is bad: "url(#g) bogus" fails but still
// answers "g". An empty or blank text is a valid paint of kind none.
TEST(PaintReader, Paints) {
  const std::vector<PaintCase> cases = {
      {"url(#g)", true, pkNone, 0, "g"},
      {"url(#g) red", true, pkSolid, 0xFFFF0000, "g"},
      {" url('#g')  #00f", true, pkSolid, 0xFF0000FF, "g"},
      {"url(#g) none", true, pkNone, 0, "g"},
      {"url(#g) currentColor", true, pkCurrentColor, 0, "g"},
      {"url(#g", true, pkSolid, 0xFF000000, "g"},
      {"url(#g) bogus", false, pkSolid, 0, "g"},
      {"none", true, pkNone, 0, nullptr},
      {"", true, pkNone, 0, nullptr},
      {"   ", true, pkNone, 0, nullptr},
      {"currentColor", true, pkCurrentColor, 0, nullptr},
      {"red", true, pkSolid, 0xFFFF0000, nullptr},
      {"rgba(0,0,0,0.5)", true, pkSolid, 0x7F000000, nullptr},
      {"bogus", false, pkSolid, 0, nullptr},
  };
  for (const PaintCase& c : cases) {
    TSVGStringParser parser(c.text, false, false);
    TSVGPaint paint;
    // A reference is planted first, so that rows without a url prove that the reader clears what
    // an earlier read left.
    paint.HRef = TSVGIri::Create("#stale");
    EXPECT_EQ(parser.ReadPaint(paint), c.ok) << c.text;
    EXPECT_EQ(paint.Paint.Kind, c.kind) << c.text;
    EXPECT_EQ(paint.Paint.Color, c.color) << c.text;
    if (c.fragment) {
      EXPECT_EQ(paint.HRef.GetFragment(), c.fragment) << c.text;
    } else {
      EXPECT_TRUE(paint.HRef.IsEmpty()) << c.text;
    }
  }
}

// Keywords and empty text change only the kind, so the colour set before the read survives them. A
// text that is no paint at all resets the colour to 0 and leaves the kind solid, so the result has
// to be checked before the colour is used.
TEST(PaintReader, PaintColorKeepsColourForKeywords) {
  struct Case {
    const char* text;
    bool ok;
    TSVGPaintKind kind;
    uint32_t color;
  };
  const std::vector<Case> cases = {
      {"none", true, pkNone, 0xFF123456},
      {"", true, pkNone, 0xFF123456},
      {"currentColor", true, pkCurrentColor, 0xFF123456},
      {"#00f", true, pkSolid, 0xFF0000FF},
      {"lime", true, pkSolid, 0xFF00FF00},
      {"bogus", false, pkSolid, 0},
  };
  for (const Case& c : cases) {
    TSVGStringParser parser(c.text, false, false);
    TSVGPaintColor paint{pkSolid, 0xFF123456};
    EXPECT_EQ(parser.ReadPaintColor(paint), c.ok) << c.text;
    EXPECT_EQ(paint.Kind, c.kind) << c.text;
    EXPECT_EQ(paint.Color, c.color) << c.text;
  }
}

}  // namespace
}  // namespace vekt
