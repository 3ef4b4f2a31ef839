/*
 * Checks how TSVGCssParser turns CSS text into name and value pairs and where it stands in the
 * text afterwards. Many tests are tables: a row's text goes through ReadList() and the result is
 * compared with the expected pairs, order included. Others call the readers for pseudo class
 * arguments, identifiers, escapes, comments and blocks directly, then check the position or the
 * remaining text, because the next read starts where the last one stopped. Parsers are local to a
 * test or a table row, so the tests share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Common/Core/CssParser.h"
#include "platform/rtl/Exception.h"
#include "tests/support/CpuTime.h"

namespace vekt {
namespace {

using Props = std::vector<std::pair<std::string, std::string>>;

// Takes the caller's parser, so that a test can ask for RemainderToString() afterwards and see
// where the list ended.
Props ReadList(TSVGCssParser& parser) {
  std::vector<TCSSProperty> list;
  parser.ReadCSSPropertyList(list);
  Props result;
  for (const TCSSProperty& p : list) result.emplace_back(p.Name, p.Value);
  return result;
}

Props ReadList(const std::string& text) {
  TSVGCssParser parser(text);
  return ReadList(parser);
}

// Catches any std::exception, so messages with a text position and messages without one can both
// be compared. An empty result means nothing was thrown, which fails against any expected message.
std::string ErrorOf(const std::string& text) {
  try {
    ReadList(text);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

struct ListCase {
  const char* text;
  Props props;
};

// Whole vectors are compared, so a missing, additional or reordered property fails the row.
void CheckLists(const std::vector<ListCase>& cases) {
  for (const ListCase& c : cases) EXPECT_EQ(ReadList(c.text), c.props) << c.text;
}

TEST(CssParser, Declarations) {
  // White space runs shrink to one space outside quotes but are kept inside them, and the quotes
  // themselves are removed. An empty value still gives a property, while a missing ":" gives none.
  // A "}" ends the list, so nothing after it is read.
  CheckLists({
      {"fill:red;stroke:blue", {{"fill", "red"}, {"stroke", "blue"}}},
      {"fill:red;stroke:blue;", {{"fill", "red"}, {"stroke", "blue"}}},
      {"  Fill : red ; ", {{"Fill", "red"}}},
      {"fill:red;;stroke:blue", {{"fill", "red"}, {"stroke", "blue"}}},
      {"; fill: red", {{"fill", "red"}}},
      {"stroke; fill: red", {{"fill", "red"}}},  // a declaration without ":" is dropped
      {"fill red", {}},
      {"fill: red } stroke: blue", {{"fill", "red"}}},
      {"stroke } fill: red", {}},
      {"stroke-dasharray: 1 ,\t 2\n 3", {{"stroke-dasharray", "1 , 2 3"}}},
      {"font-family:  'Times  New Roman',   serif", {{"font-family", "Times  New Roman, serif"}}},
      {"x: a / b", {{"x", "a / b"}}},
      {"fill:", {{"fill", ""}}},
      {"", {}},
  });
}

TEST(CssParser, VendorDeclarationsAreDropped) {
  // The prefix is matched without regard to case, and the ";" inside the comment must not end the
  // dropped declaration, or the rest of it would be read as a new one.
  CheckLists({
      {"-webkit-transform: none; fill: red", {{"fill", "red"}}},
      {"fill: red; -MOZ-x: 1 /* ; */; -ms-y: 2; -o-z: 3; stroke: blue", {{"fill", "red"}, {"stroke", "blue"}}},
  });
  // Dropping a declaration must also stop before "}", which belongs to whoever reads the enclosing
  // block.
  TSVGCssParser parser("fill: red; -webkit-x: 2}rest");
  EXPECT_EQ(ReadList(parser), (Props{{"fill", "red"}}));
  EXPECT_EQ(parser.RemainderToString(), "}rest");
}

TEST(CssParser, Comments) {
  CheckLists({
      {"fill:/* c */red; /* x */stroke: blue", {{"fill", "red"}, {"stroke", "blue"}}},
      {"fi/**/ll: red", {{"fill", "red"}}},
      {"fill: red // to the end of the declaration; stroke: blue", {{"fill", "red"}, {"stroke", "blue"}}},
      {"-ms-x: 1 // c; fill: red", {{"fill", "red"}}},
      {"// a whole { block: 1; }\nfill: red", {{"fill", "red"}}},
      {"fill: red /* never closed; stroke: blue", {{"fill", "red"}}},
  });
  // A line comment stops before the "}" of the block it is in.
  TSVGCssParser parser("fill: red; // note }rest");
  EXPECT_EQ(ReadList(parser), (Props{{"fill", "red"}}));
  EXPECT_EQ(parser.RemainderToString(), "}rest");
}

TEST(CssParser, ImportantAndUrls) {
  // "!important" is cut off in any case and with a space after "!", but only as a marker: "a!b"
  // and quoted text keep theirs. Inside url( ) neither "//" nor ";" has its usual meaning, so the
  // data URL survives whole.
  CheckLists({
      {"fill: red !important; stroke: blue ! IMPORTANT", {{"fill", "red"}, {"stroke", "blue"}}},
      {"fill: url(#g) !important", {{"fill", "url(#g)"}}},
      {"x: a!b", {{"x", "a!b"}}},
      {"font-family: 'A !important'", {{"font-family", "A !important"}}},
      {"fill: url(http://example.com/a.svg#g) red; stroke: blue",
       {{"fill", "url(http://example.com/a.svg#g) red"}, {"stroke", "blue"}}},
      {"fill: URL(data:image/png;base64,ab//cd) red", {{"fill", "URL(data:image/png;base64,ab//cd) red"}}},
      {"fill: url('#g')", {{"fill", "url(#g)"}}},
  });
}

// A string ends at its own quote character; the other one is text in it,
// and the declarations after the string are still read.
TEST(CssParser, QuotedTextHoldsTheOtherQuote) {
  // An unclosed string runs to the end of the text, so the last row gives one property and its ";"
  // is plain text.
  CheckLists({
      {"font-family: \"Tom's Font\"; fill: green", {{"font-family", "Tom's Font"}, {"fill", "green"}}},
      {"font-family: 'A \"B\" C', serif; fill: green", {{"font-family", "A \"B\" C, serif"}, {"fill", "green"}}},
      {"fill: url(\"#a'b\"); stroke: blue", {{"fill", "url(#a'b)"}, {"stroke", "blue"}}},
      {"fill: url('#a\"b') red", {{"fill", "url(#a\"b) red"}}},
      {"font-family: 'never closed; fill: red", {{"font-family", "never closed; fill: red"}}},
  });
}

TEST(CssParser, FontShorthand) {
  // A shorthand with a size and a family sets the style, variant and weight
  // it leaves out back to normal.
  const std::pair<std::string, std::string> style{"font-style", "normal"}, variant{"font-variant", "normal"},
      weight{"font-weight", "normal"};
  // The parts given come first, in reading order, followed by the resets. A line height or a
  // second size is read and dropped: "12px/14px" gives only 12px. Unlike a font-family
  // declaration, the family here keeps its quotes. Keywords match whole words, so "Smallville" is
  // a family although it begins like "small".
  CheckLists({
      {"font: italic bold 12px/14px Times New Roman",
       {{"font-style", "italic"}, {"font-weight", "bold"}, {"font-size", "12px"},
        {"font-family", "Times New Roman"}, variant}},
      {"font: small-caps 12px serif",
       {{"font-variant", "small-caps"}, {"font-size", "12px"}, {"font-family", "serif"}, style, weight}},
      {"font: 700 12px Arial", {{"font-weight", "700"}, {"font-size", "12px"}, {"font-family", "Arial"}, style, variant}},
      {"font: 12px / 1.5 'Open Sans', sans-serif",
       {{"font-size", "12px"}, {"font-family", "'Open Sans', sans-serif"}, style, variant, weight}},
      {"font: 12px/ 2 serif", {{"font-size", "12px"}, {"font-family", "serif"}, style, variant, weight}},
      {"font: 12px 14px serif", {{"font-size", "12px"}, {"font-family", "serif"}, style, variant, weight}},
      {"font: bold large/1.2 serif",
       {{"font-weight", "bold"}, {"font-size", "large"}, {"font-family", "serif"}, style, variant}},
      {"font: normal normal large Smallville",
       {{"font-size", "large"}, {"font-family", "Smallville"}, style, variant, weight}},
      {"font: Oblique 10pt Arial !important; fill: red",
       {{"font-style", "Oblique"}, {"font-size", "10pt"}, {"font-family", "Arial"}, variant, weight, {"fill", "red"}}},
      {"font: 'Semi;colon' 9px", {{"font-size", "9px"}, {"font-family", "'Semi;colon'"}, style, variant, weight}},
      {"FONT: bolder 1em/**/serif}x",
       {{"font-weight", "bolder"}, {"font-size", "1em"}, {"font-family", "serif"}, style, variant}},
      {"font: italic small-caps 900 9px serif",
       {{"font-style", "italic"}, {"font-variant", "small-caps"}, {"font-weight", "900"}, {"font-size", "9px"},
        {"font-family", "serif"}}},
      // Without a size or a family the shorthand sets only what it gives.
      {"font: bold italic", {{"font-weight", "bold"}, {"font-style", "italic"}}},
      {"font: 12px", {{"font-size", "12px"}}},
      // "inherit" alone passes every part down, the size included.
      {"font: INHERIT !important",
       {{"font-style", "inherit"}, {"font-variant", "inherit"}, {"font-weight", "inherit"},
        {"font-stretch", "inherit"}, {"font-size", "inherit"}, {"font-family", "inherit"}}},
  });
}

TEST(CssParser, AnimationShorthand) {
  // The first time is the duration and the second the delay, wherever they stand: in "a 2s +3 .5s"
  // the delay is .5s. A keyword must match the whole word, so "linear-fade" is a name. "none" is
  // taken as a fill mode first, and the name is then added as "none". One animation lists only the
  // parts found, whereas several list all eight longhands in a fixed order.
  CheckLists({
      {"animation: spin 2s linear infinite",
       {{"animation-name", "spin"},
        {"animation-duration", "2s"},
        {"animation-timing-function", "linear"},
        {"animation-iteration-count", "infinite"}}},
      {"animation: slide 500ms ease-in-out 1s 3 alternate-reverse both paused",
       {{"animation-name", "slide"},
        {"animation-duration", "500ms"},
        {"animation-timing-function", "ease-in-out"},
        {"animation-delay", "1s"},
        {"animation-iteration-count", "3"},
        {"animation-direction", "alternate-reverse"},
        {"animation-fill-mode", "both"},
        {"animation-play-state", "paused"}}},
      {"animation: cubic-bezier(0.1,0.7,1,0.1) linear-fade -0.5S",
       {{"animation-timing-function", "cubic-bezier(0.1,0.7,1,0.1)"},
        {"animation-name", "linear-fade"},
        {"animation-duration", "-0.5S"}}},
      {"animation: -slide normal 1s", {{"animation-name", "-slide"}, {"animation-duration", "1s"}}},
      {"animation: a 2s +3 .5s", {{"animation-name", "a"}, {"animation-duration", "2s"}, {"animation-iteration-count", "+3"}, {"animation-delay", ".5s"}}},
      // Without a name the shorthand still sets one: no animation runs.
      {"animation: none", {{"animation-fill-mode", "none"}, {"animation-name", "none"}}},
      {"animation: 2s linear; fill: red",
       {{"animation-duration", "2s"}, {"animation-timing-function", "linear"}, {"animation-name", "none"}, {"fill", "red"}}},
      {"animation: s 4s cubic-bezier(0.9, 0, 1, 0.1) backwards",
       {{"animation-name", "s"},
        {"animation-duration", "4s"},
        {"animation-timing-function", "cubic-bezier(0.9, 0, 1, 0.1)"},
        {"animation-fill-mode", "backwards"}}},
      {"animation: steps(4,  end) s 1s",
       {{"animation-timing-function", "steps(4, end)"}, {"animation-name", "s"}, {"animation-duration", "1s"}}},
      // Several animations: one aligned list per longhand, initial values
      // where an animation leaves a part out.
      {"animation: a 2s linear, b 1s cubic-bezier(0, 0, 1, 1) 0.5s forwards; fill: red",
       {{"animation-name", "a, b"},
        {"animation-duration", "2s, 1s"},
        {"animation-timing-function", "linear, cubic-bezier(0, 0, 1, 1)"},
        {"animation-delay", "0s, 0.5s"},
        {"animation-iteration-count", "1, 1"},
        {"animation-direction", "normal, normal"},
        {"animation-fill-mode", "none, forwards"},
        {"animation-play-state", "running, running"},
        {"fill", "red"}}},
      {"animation: a 1s 2s,b 3,3s 4s",
       {{"animation-name", "a, b, none"},
        {"animation-duration", "1s, 0s, 3s"},
        {"animation-timing-function", "ease, ease, ease"},
        {"animation-delay", "2s, 0s, 4s"},
        {"animation-iteration-count", "1, 3, 1"},
        {"animation-direction", "normal, normal, normal"},
        {"animation-fill-mode", "none, none, none"},
        {"animation-play-state", "running, running, running"}}},
  });
}

// A value with more animations than an element carries keeps the first
// ones, aligned in every list; the rest of it is read over, errors and all,
// and the declarations after it are read.
TEST(CssParser, AnimationShorthandKeepsTheFirstAnimations) {
  std::string value;
  for (size_t i = 0; i < kMaxCSSAnimations; ++i) value += "a" + std::to_string(i) + " 1s,";
  // The text after the last kept animation holds a third time and a second number, which raise
  // errors in an animation that is kept. The 100000 commas would each add an entry if they were
  // counted.
  const Props props = ReadList("animation: " + value + "b 1s 2s 3s, c 4 5" + std::string(100000, ',') + "; fill: red");
  // Eight animation longhands plus the fill that follows them.
  ASSERT_EQ(props.size(), 9u);
  for (size_t i = 0; i < 8; ++i) {
    const std::string& list = props[i].second;
    // n entries are joined by n - 1 commas, so equal counts show that the lists stay aligned.
    EXPECT_EQ(std::count(list.begin(), list.end(), ','), static_cast<long>(kMaxCSSAnimations) - 1) << props[i].first;
  }
  EXPECT_EQ(props[0].second.substr(0, 8), "a0, a1, ");
  EXPECT_EQ(props[0].second.substr(props[0].second.size() - 5), "a1023");
  EXPECT_EQ(props[8], (std::pair<std::string, std::string>{"fill", "red"}));
}

TEST(CssParser, AnimationShorthandErrors) {
  struct Case {
    const char* text;
    const char* message;
  };
  // A surplus time or number is reported with the position after it: "animation: a 1s 2s 3s" has
  // 21 characters, hence 21. A malformed value is reported by its own text, without a position.
  // Iteration counts must be whole and not negative, so 2.5 and -2 are refused.
  const std::vector<Case> cases = {
      {"animation: a 1s 2s 3s", "Error parsing css, Unexpected time. at 21 (animation: a 1s 2s 3s)"},
      {"animation: a 2 3", "Error parsing css, Unexpected number. at 16 (animation: a 2 3)"},
      {"animation: a 2.5", "Could not read iteration count: 2.5"},
      {"animation: a -2", "Could not read iteration count: -2"},
      {"animation: a 3min", "Could not read iteration count: 3min"},
      {"animation: a 1.2.3s", "Could not read time value: 1.2.3s"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
}

TEST(CssParser, ErrorMessageContext) {
  auto messageAt = [](const std::string& text, int32_t pos) {
    TSVGCssParser parser(text);
    parser.SetPos(pos);
    try {
      parser.RaiseError("Oops.");
    } catch (const ESvgParserException& e) {
      return std::string(e.what());
    }
    return std::string("no exception");
  };
  // The text in brackets includes the character at the position, so position 1 in "abc" shows
  // "ab". Position 3 is the end and has no character to add.
  EXPECT_EQ(messageAt("abc", 1), "Error parsing css, Oops. at 1 (ab)");
  EXPECT_EQ(messageAt("abc", 3), "Error parsing css, Oops. at 3 (abc)");
  EXPECT_EQ(messageAt("", 0), "Error parsing css, Oops. at 0 ()");
  // SetPos() counts bytes but the message counts characters: byte 2 is where the second two-byte
  // character starts, which is character 1. That character must be shown whole, not cut in the
  // middle.
  EXPECT_EQ(messageAt("\xC3\xA9\xC3\xA9x", 2), "Error parsing css, Oops. at 1 (\xC3\xA9\xC3\xA9)");
  const std::string text = std::string(300, 'a') + "Z";
  // The context is limited to the last 256 characters, here 255 times "a" and the "Z".
  EXPECT_EQ(messageAt(text, 300), "Error parsing css, Oops. at 300 (" + std::string(255, 'a') + "Z)");
}

TEST(CssParser, PseudoClassArguments) {
  struct Case {
    TCSSPseudoClassType name;
    const char* text;
    int a;
    int b;
    const char* data;
  };
  // The text starts just after the "(". A and B are the parts of An+B: "odd" is 2n+1, a bare "3"
  // has A = 0, and "-n" means A = -1. Language keeps its argument in Data instead.
  const std::vector<Case> cases = {
      {csspcNthChild, "2n+1)", 2, 1, ""},
      {csspcNthChild, "odd)", 2, 1, ""},
      {csspcNthChild, "even )", 2, 0, ""},
      {csspcNthChild, "3)", 0, 3, ""},
      {csspcNthOfType, " 2n + 1 )", 2, 1, ""},
      {csspcNthOfType, "-2n-1)", -2, -1, ""},
      {csspcNthChild, "n)", 1, 0, ""},
      {csspcNthChild, "-n+3)", -1, 3, ""},
      {csspcNthChild, "+5)", 0, 5, ""},
      {csspcLanguage, "en-GB)", 0, 0, "en-GB"},
      {csspcFirstChild, " )", 0, 0, ""},
  };
  for (const Case& c : cases) {
    TSVGCssParser parser(c.text);
    TCSSPseudoClass pseudo;
    pseudo.Name = c.name;
    parser.ReadCSSPseudoClass(pseudo);
    EXPECT_EQ(pseudo.A, c.a) << c.text;
    EXPECT_EQ(pseudo.B, c.b) << c.text;
    EXPECT_EQ(pseudo.Data, c.data) << c.text;
    // The closing ")" must be consumed too, or the selector would go on from the wrong place.
    EXPECT_TRUE(parser.AtEnd()) << c.text;
  }
  // In turn: no closing bracket, an argument that is no An+B, and a coefficient too large for a
  // 32-bit integer. Each must throw rather than give a wrapped or partial value.
  for (const char* text : {"2n+1", "x)", "99999999999n)"}) {
    TSVGCssParser parser(text);
    TCSSPseudoClass pseudo;
    pseudo.Name = csspcNthChild;
    EXPECT_THROW(parser.ReadCSSPseudoClass(pseudo), ESvgParserException) << text;
  }
  TSVGCssParser parser("2n+1");
  TCSSPseudoClass pseudo;
  pseudo.Name = csspcNthChild;
  try {
    parser.ReadCSSPseudoClass(pseudo);
  } catch (const ESvgParserException& e) {
    EXPECT_STREQ(e.what(), "Error parsing css, \")\" expected. at 4 (2n+1)");
  }
}

TEST(CssParser, IdentifiersAndEscapes) {
  struct Case {
    const char* text;
    bool ok;
    const char* ident;
    int32_t pos;
  };
  // Positions are in bytes, so two accented letters and a "t" end at 5. The space after "\41" ends
  // the escape and is swallowed, giving "Ax". A failed read leaves the position at 0, so the
  // caller can try something else there.
  const std::vector<Case> cases = {
      {"-foo bar", true, "-foo", 4},
      {"_a-b1 c", true, "_a-b1", 5},
      {"\\41 x", true, "Ax", 5},
      {"\xC3\xA9t\xC3\xA9", true, "\xC3\xA9t\xC3\xA9", 5},
      {"a\\41", true, "a", 1},  // an escape only starts an identifier
      {"--foo", false, "", 0},
      {"1abc", false, "", 0},
      {"-", false, "", 0},
      {"\\\nx", false, "", 0},
  };
  for (const Case& c : cases) {
    TSVGCssParser parser(c.text);
    // The marker shows that a failed read does not touch the output string.
    std::string ident = "unchanged";
    EXPECT_EQ(parser.ReadCSSIdent(ident), c.ok) << c.text;
    EXPECT_EQ(ident, c.ok ? c.ident : "unchanged") << c.text;
    EXPECT_EQ(parser.GetPos(), c.pos) << c.text;
  }

  // A lone backslash, zero, a value above 10FFFF and a surrogate such as D800 all become U+FFFD,
  // since none of them names a usable character. In "\0000411" the escape takes 000041, which is
  // "A", and leaves the last 1 unread.
  const std::vector<std::pair<const char*, const char*>> escapes = {
      {"\\", "\xEF\xBF\xBD"},        {"\\0", "\xEF\xBF\xBD"},    {"\\110000", "\xEF\xBF\xBD"},
      {"\\D800", "\xEF\xBF\xBD"},    {"\\;", ";"},               {"\\1F600", "\xF0\x9F\x98\x80"},
      {"\\\xC3\xA9", "\xC3\xA9"},    {"\\0000411", "A"},  // at most six digits
  };
  for (const auto& [text, expected] : escapes) {
    TSVGCssParser parser(text);
    TBaseStringBuilder out;
    EXPECT_TRUE(parser.ReadCSSEscape(out)) << text;
    EXPECT_EQ(out.ToString(), expected) << text;
  }
}

TEST(CssParser, CommentAndBlockSkipping) {
  struct Case {
    const char* text;
    bool ok;
    const char* rest;
  };
  const std::vector<Case> comments = {
      {"/* a */  b", true, "b"},        {"// x; y", true, " y"},  {"// a { b; } c", true, " c"},
      {"// x }y", true, "}y"},          {"/x", false, "/x"},      {"/* open", true, ""},
      {"// open", true, ""},            {"/", false, "/"},
  };
  for (const Case& c : comments) {
    TSVGCssParser parser(c.text);
    EXPECT_EQ(parser.ReadCSSComment(), c.ok) << c.text;
    EXPECT_EQ(parser.RemainderToString(), c.rest) << c.text;
  }
  // The nested pair must be counted and the "}" in the comment must not be, otherwise the skip
  // would end too early.
  TSVGCssParser parser("{ a { b } /* } */ c } d");
  parser.ReadCSSIgnoreBlock();
  EXPECT_EQ(parser.RemainderToString(), " d");
}

TEST(CssParser, HostileTextIsReadInLinearTime) {
  const std::vector<std::string> patterns = {"/*", "//{", "/", "url(", "a/*b*/", "font:", "animation:x "};
  for (const std::string& pattern : patterns) {
    std::string text;
    while (text.size() < 400000) text += pattern;
    // Started after the text is built, so only parsing is timed. Raising an error is an acceptable
    // outcome here; the time limit is what counts.
    const testing_support::TCpuStopwatch work;
    try {
      ReadList(text);
      ReadList("x:" + text);
    } catch (const std::exception&) {
    }
    EXPECT_LT(work.Seconds(), 5) << pattern;
  }
}

}  // namespace
}  // namespace vekt
