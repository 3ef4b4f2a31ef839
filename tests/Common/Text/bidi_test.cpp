/*
 * Runs TBidiReference, an implementation of the Unicode Bidirectional Algorithm, on short texts
 * and on the Unicode conformance files. DoBidi starts from UTF-16 text and BuildReference from
 * ready classes; both leave their result in the object, so one of them has to run before GetLevels
 * or GetReordering. Those two take line breaks as exclusive end offsets, the last being the text
 * length. Levels and orders count UTF-16 units, so the character file is compared after mapping
 * units back to code points.
 */
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Common/Text/Bidi.h"
#include "tests/support/RequiredInputs.h"

namespace vekt {
namespace {

using Levels = TSVGIntArray;

// ExpectedOrder lists logical indices from left to right, so {2, 1, 0} shows the last unit first.
// Even levels run left to right and odd ones right to left.
struct TLevelCase {
  const char* Name;
  std::u16string Text;
  uint8_t ParagraphLevel;
  Levels ExpectedLevels;
  Levels ExpectedOrder;
};

class BidiLevels : public ::testing::TestWithParam<TLevelCase> {};

TEST_P(BidiLevels, ResolvesLevelsAndOrder) {
  const TLevelCase& c = GetParam();
  TBidiReference bidi;
  Levels order = bidi.DoBidi(c.Text, c.ParagraphLevel);
  // Reads the state that DoBidi left behind, so it has to come second. The single break at the
  // text length makes the whole text one line.
  Levels levels = bidi.GetLevels({static_cast<int32_t>(c.Text.size())});
  EXPECT_EQ(levels, c.ExpectedLevels);
  EXPECT_EQ(order, c.ExpectedOrder);
}

// In LatinInRtlParagraph the letters rise from paragraph level 1 to 2, and the trailing spaces
// fall back to 1. Reversing the level 2 run gives 1, 0, 2, 3, and reversing the whole line then
// gives 3, 2, 0, 1. In ArabicThenDigits the digits count as Arabic numbers, get level 2 and so
// keep their own order.
INSTANTIATE_TEST_SUITE_P(
    Cases, BidiLevels,
    ::testing::Values(
        TLevelCase{"Latin", u"abc", 0, {0, 0, 0}, {0, 1, 2}},
        TLevelCase{"Hebrew", u"\u05D0\u05D1\u05D2", 0, {1, 1, 1}, {2, 1, 0}},
        TLevelCase{"LatinInRtlParagraph", u"ab  ", 1, {2, 2, 1, 1}, {3, 2, 0, 1}},
        TLevelCase{"ArabicThenDigits", u"\u0627\u0628" u"12", 0, {1, 1, 2, 2}, {2, 3, 1, 0}},
        TLevelCase{"UnmatchedIsolateReachesTheEnd", u"a\u2067b", 0, {0, 0, 2}, {0, 1, 2}},
        // An astral right-to-left letter is classified as its character, so
        // both of its code units are right-to-left.
        TLevelCase{"AstralRtlLetter", u"a\U00010800\U00010801", 0, {0, 1, 1, 1, 1},
                   {0, 4, 3, 2, 1}},
        TLevelCase{"TrailingParagraphSeparator", u"\u05D0\u2029", 0, {1, 0}, {0, 1}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Bidi, ParagraphLevelComesFromTheFirstStrongCharacterOutsideIsolates) {
  TBidiReference bidi;
  // The a stands inside an isolate and is passed over, so the Hebrew letter decides. Digits are
  // not strong, and a text without a strong character falls back to level 0.
  bidi.DoBidi(u"\u2066a\u2069\u05D0");
  EXPECT_EQ(bidi.GetParagraphEmbeddingLevel(), 1);
  bidi.DoBidi(u"123");
  EXPECT_EQ(bidi.GetParagraphEmbeddingLevel(), 0);
}

// An LRE leads to the next even level and an RLE to the next odd one: 2, 3, 4, 5 and so on. Pair n
// thus ends at 2n + 1, which is 125 for pair 62.
TEST(Bidi, EmbeddingsStopAtTheMaximumDepth) {
  std::u16string text;
  // 62 pairs of LRE RLE reach levels 124 and 125; the rest only overflow.
  for (int i = 0; i < 64; ++i) text += u"\u202A\u202B";
  text += u"\u05D0";
  TBidiReference bidi;
  bidi.DoBidi(text, 0);
  Levels levels = bidi.GetLevels({static_cast<int32_t>(text.size())});
  // A right-to-left letter keeps an odd level, so nothing is added to 125 here.
  EXPECT_EQ(levels.back(), 125);
  EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 125);
}

TEST(Bidi, RejectsBadInput) {
  TBidiReference bidi;
  // Returns the text of the exception so that exact messages can be compared, or a marker when the
  // call went through.
  auto message = [&](auto&& call) {
    try {
      call();
    } catch (const ESvgBidiException& e) {
      return e.Message();
    }
    return std::string("no exception");
  };
  // A paragraph separator is accepted as the last character, as in the TrailingParagraphSeparator
  // case, but not before it.
  EXPECT_EQ(message([&] { bidi.DoBidi(u"a\u2029b"); }), "B type before end of paragraph at index: 1");
  EXPECT_EQ(message([&] { bidi.BuildReference({}, {0}, {0}); }), "Types is empty.");
  EXPECT_EQ(message([&] { bidi.BuildReference({btL}, {}, {0}); }), "PairTypes is empty.");
  EXPECT_EQ(message([&] { bidi.BuildReference({btL}, {0}, {}); }), "PairValues is empty.");
  // The two pair arrays are compared with each other and not with the types: other tests pass one
  // entry for several types.
  EXPECT_EQ(message([&] { bidi.BuildReference({btL}, {0, 0}, {0}); }),
            "PairTypes is different length from PairValues.");
  // 2 is still accepted and leaves the level to the text, as CheckClassLine uses it, so 3 is the
  // first illegal value.
  EXPECT_EQ(message([&] { bidi.BuildReference({btL}, {0}, 3, {0}); }),
            "Illegal paragraph embedding level: 3");
  // Sets the length of 4 that the next calls are checked against. Breaks have to be above 0, rise
  // strictly and end at that length.
  bidi.DoBidi(u"abcd");
  EXPECT_EQ(message([&] { bidi.GetLevels({2, 2, 4}); }), "Bad linebreak: 2 at index: 1");
  EXPECT_EQ(message([&] { bidi.GetLevels({0, 4}); }), "Bad linebreak: 0 at index: 0");
  EXPECT_EQ(message([&] { bidi.GetLevels({3}); }), "Last linebreak must be at 4");
  EXPECT_EQ(message([] { BidiTypeNameToType("l"); }), "Unknown bidi type name l");
  EXPECT_EQ(BidiTypeNameToType("PDI"), btPDI);
}

TEST(Bidi, ClassifiesCodeUnitsOutsideTheTableAsOtherNeutral) {
  // 0x110000 is one past the last Unicode code point.
  EXPECT_EQ(BidiClassOf(0x110000), btON);
  EXPECT_EQ(BidiClassOf(0x0378), btL);  // unassigned, between two Latin-class ranges
  // A high surrogate without a low one after it is classified by itself and not joined with the a.
  TBidiTypeArray lone = BidiClassify(u"\xD800" u"a");
  EXPECT_EQ(lone[0], btL);
}

TEST(Bidi, ReorderingReversesRunsFromTheHighestLevelDown) {
  // Level 2 first reverses positions 3 and 4, giving 0, 1, 2, 4, 3, 5, 6. Level 1 then reverses
  // positions 1 to 5, which gives 0, 5, 3, 4, 2, 1, 6.
  EXPECT_EQ(CalcBidiReordering({0, 1, 1, 2, 2, 1, 0}), (Levels{0, 5, 3, 4, 2, 1, 6}));
  // The run is reversed once for level 2 and again for level 1, so it ends as it began.
  EXPECT_EQ(CalcBidiReordering({2, 2}), (Levels{0, 1}));
  EXPECT_TRUE(CalcBidiReordering({}).empty());
}

TEST(Bidi, MultiLineReorderingIsOffsetByTheLineStart) {
  TBidiReference bidi;
  // Four right-to-left classes get level 1. The breaks 2 and 4 make two lines that are reversed
  // separately, and the indices of the second still count from the start of the text.
  bidi.BuildReference({btR, btR, btR, btR}, {0}, 0, {0});
  EXPECT_EQ(bidi.GetReordering({2, 4}), (Levels{1, 0, 3, 2}));
}

// The conformance file of the Unicode Character Database, without the lines
// whose text holds paired brackets (this algorithm does not resolve them).
std::u16string ToUtf16(const std::vector<char32_t>& aCodePoints) {
  // Code points from 0x10000 up become two units. For U+10800 the rest is 0x800, which gives
  // 0xD802 and 0xDC00.
  std::u16string text;
  for (char32_t c : aCodePoints) {
    if (c < 0x10000) {
      text += static_cast<char16_t>(c);
    } else {
      c -= 0x10000;
      text += static_cast<char16_t>(0xD800 + (c >> 10));
      text += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
  return text;
}

// Closing bracket -> its opening bracket, from BidiBrackets.txt; the two
// canonically equivalent angle brackets count as one pair.
using TBracketPairs = std::map<char32_t, char32_t>;

// The line "0029; 0028; c" maps 0x29 to 0x28. A file that cannot be opened gives an empty map, and
// then no text counts as having a bracket pair.
TBracketPairs ReadBrackets(const std::string& aPath) {
  TBracketPairs closing;
  std::ifstream in(aPath);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // stoul stops at the semicolon, so this is the first field. On the lines marked c, which are
    // the ones kept, it is the closing bracket.
    auto open = static_cast<char32_t>(std::stoul(line, nullptr, 16));
    auto partner = static_cast<char32_t>(std::stoul(line.substr(line.find(';') + 1), nullptr, 16));
    if (line.find("; c") != std::string::npos) closing[open] = partner;
  }
  return closing;
}

// Both brackets of a comparison have to pass through here, so that U+2329 closed by U+3009 still
// counts as a pair.
char32_t CanonicalBracket(char32_t c) { return c == 0x2329 ? 0x3008 : c == 0x232A ? 0x3009 : c; }

// Whether the text holds a bracket pair (rule BD16), the only lines whose
// result depends on paired-bracket resolution.
bool HasBracketPair(const std::vector<char32_t>& aText, const TBracketPairs& aClosing) {
  std::set<char32_t> openers;
  for (const auto& [close, open] : aClosing) openers.insert(CanonicalBracket(open));
  std::vector<char32_t> stack;
  for (char32_t c : aText) {
    c = CanonicalBracket(c);
    if (openers.count(c)) {
      stack.push_back(c);
      continue;
    }
    auto found = aClosing.find(c);
    if (found == aClosing.end()) continue;
    char32_t open = CanonicalBracket(found->second);
    // Searches back through the openers seen so far, so in "( [ )" the last bracket still finds
    // the first. Nothing is taken off the stack, because the first pair found ends the search.
    for (size_t i = stack.size(); i-- > 0;) {
      if (stack[i] == open) return true;
    }
  }
  return false;
}

bool CheckConformanceLine(const std::string& aLine, const TBracketPairs& aBrackets,
                          bool& aSkipped) {
  // The fields are code points, paragraph direction, paragraph level, levels and visual order; the
  // third is not compared. The caller has to look at aSkipped first, since a line left out returns
  // false as well.
  std::vector<std::string> fields;
  std::stringstream split(aLine);
  for (std::string field; std::getline(split, field, ';');) fields.push_back(field);
  aSkipped = fields.size() < 5;
  if (aSkipped) return false;
  std::vector<char32_t> codePoints;
  std::stringstream codes(fields[0]);
  for (std::string code; codes >> code;) codePoints.push_back(std::stoul(code, nullptr, 16));
  aSkipped = HasBracketPair(codePoints, aBrackets);
  if (aSkipped) return false;
  // The file uses 0 for left-to-right, 1 for right-to-left and 2 for automatic, which are the
  // values DoBidi takes, so the number is passed on unchanged.
  int direction = std::stoi(fields[1]);
  std::u16string text = ToUtf16(codePoints);
  TBidiReference bidi;
  TSVGIntArray unitOrder;
  Levels unitLevels;
  try {
    unitOrder = bidi.DoBidi(text, static_cast<uint8_t>(direction));
    unitLevels = bidi.GetLevels({static_cast<int32_t>(text.size())});
  } catch (const ESvgBidiException&) {
    return false;
  }
  // Levels and order per code point: the first unit of each code point.
  std::vector<int> unitToCodePoint;
  // The second unit of a surrogate pair is marked -1. An a, U+10800 and b give 0, 1, -1, 2.
  for (size_t i = 0; i < codePoints.size(); ++i) {
    unitToCodePoint.push_back(static_cast<int>(i));
    if (codePoints[i] >= 0x10000) unitToCodePoint.push_back(-1);
  }
  std::stringstream expectedLevels(fields[3]);
  std::vector<bool> removed;
  size_t unit = 0;
  // An x stands for a character that the algorithm removes, such as an embedding control. Its
  // level is not compared, and it is dropped from the visual order below, but unit still has to
  // move past it, by two for a surrogate pair.
  for (std::string level; expectedLevels >> level;) {
    bool isRemoved = level == "x";
    removed.push_back(isRemoved);
    if (!isRemoved && unitLevels[unit] != std::stoi(level)) return false;
    unit += codePoints[removed.size() - 1] >= 0x10000 ? 2 : 1;
  }
  std::vector<int> visual;
  // Dropping the -1 entries leaves each code point once in the order, also where a right-to-left
  // run shows its second unit first.
  for (int index : unitOrder) {
    int codePoint = unitToCodePoint[index];
    if (codePoint >= 0 && !removed[codePoint]) visual.push_back(codePoint);
  }
  std::vector<int> expectedOrder;
  std::stringstream order(fields[4]);
  for (int index; order >> index;) expectedOrder.push_back(index);
  return visual == expectedOrder;
}

TEST(BidiConformance, CharacterTestFile) {
  const std::string dir = "/usr/share/unicode/";
  std::ifstream in(dir + "BidiCharacterTest.txt");
  if (!in) VEKT_MISSING_INPUT("BidiCharacterTest.txt is not installed (package unicode-data)");
  TBracketPairs brackets = ReadBrackets(dir + "BidiBrackets.txt");
  int passed = 0;
  int failed = 0;
  int bracketLines = 0;
  std::string firstFailure;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    bool skip = false;
    bool ok = CheckConformanceLine(line, brackets, skip);
    // Tested before ok, because ok is false for a line left out and would count it as failed.
    if (skip) {
      ++bracketLines;
    } else if (ok) {
      ++passed;
    } else {
      ++failed;
      if (firstFailure.empty()) firstFailure = line;
    }
  }
  std::cout << "BidiCharacterTest.txt: " << passed << " of " << passed + failed
            << " lines pass (" << bracketLines << " lines with bracket pairs left out)\n";
  // Puts the count into the test report, so that it can be read without the console output.
  RecordProperty("passed", passed);
  EXPECT_EQ(failed, 0) << "first failing line: " << firstFailure;
}

// The class-sequence conformance file: every rule but paired brackets, for
// each paragraph direction in the line's bit set (auto, LTR, RTL).
bool CheckClassLine(const std::string& aClasses, int aDirection, const std::string& aLevels,
                    const std::string& aOrder) {
  TBidiTypeArray types;
  std::stringstream names(aClasses);
  for (std::string name; names >> name;) types.push_back(BidiTypeNameToType(name));
  TBidiReference bidi;
  // Turns the file's direction bit into a paragraph level: 1 (automatic) becomes 2, 2
  // (left-to-right) becomes 0, and 4 (right-to-left) becomes 1.
  const uint8_t paragraphLevel = aDirection == 1 ? 2 : aDirection == 2 ? 0 : 1;
  // One entry in each pair array meets the checks for empty input and equal length.
  bidi.BuildReference(types, {0}, paragraphLevel, {0});
  const int32_t length = static_cast<int32_t>(types.size());
  Levels levels = bidi.GetLevels({length});
  Levels order = bidi.GetReordering({length});
  std::stringstream expectedLevels(aLevels);
  std::vector<bool> removed;
  for (std::string level; expectedLevels >> level;) {
    // One class stands for one unit here, so positions in the line index levels directly, without
    // the mapping that CheckConformanceLine needs.
    removed.push_back(level == "x");
    if (!removed.back() && levels[removed.size() - 1] != std::stoi(level)) return false;
  }
  Levels visual;
  for (int index : order) {
    if (!removed[index]) visual.push_back(index);
  }
  Levels expectedOrder;
  std::stringstream expected(aOrder);
  for (int index; expected >> index;) expectedOrder.push_back(index);
  return visual == expectedOrder;
}

TEST(BidiConformance, ClassTestFile) {
  std::ifstream in("/usr/share/unicode/BidiTest.txt");
  if (!in) VEKT_MISSING_INPUT("BidiTest.txt is not installed (package unicode-data)");
  // The expected values stand on their own lines ahead of the data. They are kept across
  // iterations and hold for the lines that follow until a new @Levels or @Reorder line replaces
  // them.
  std::string levels;
  std::string order;
  int passed = 0;
  int failed = 0;
  std::string firstFailure;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("@Levels:", 0) == 0) {
      levels = line.substr(8);
      continue;
    }
    if (line.rfind("@Reorder:", 0) == 0) {
      order = line.substr(9);
      continue;
    }
    size_t semicolon = line.find(';');
    std::string classes = line.substr(0, semicolon);
    int directions = std::stoi(line.substr(semicolon + 1));
    // One line can stand for up to three cases: 7 runs all directions, 3 just automatic and
    // left-to-right. The counters therefore count cases and not lines.
    for (int direction : {1, 2, 4}) {
      if (!(directions & direction)) continue;
      if (CheckClassLine(classes, direction, levels, order)) {
        ++passed;
      } else {
        ++failed;
        if (firstFailure.empty()) firstFailure = classes + " / " + std::to_string(direction);
      }
    }
  }
  std::cout << "BidiTest.txt: " << passed << " of " << passed + failed << " cases pass\n";
  EXPECT_EQ(failed, 0) << "first failing case: " << firstFailure;
}

}  // namespace
}  // namespace vekt
