/*
 * Feeds short texts to TSVGStringParser and checks its readers for font family lists, font sizes,
 * Unicode ranges and character references. The tests are tables of input and expected result, and
 * a fresh parser is built for a row, so rows do not affect one another. Bad input is expected to
 * give a defined result, such as a shorter list, false or the unchanged text, rather than an
 * exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Common/Core/PaintRecords.h"
#include "Common/Core/Ranges.h"
#include "Common/Core/StringParser.h"
#include "platform/rtl/StringList.h"

namespace vekt {
namespace {

// Copies the list into a vector, which EXPECT_EQ can compare and print as a whole.
std::vector<std::string> Names(const platform::rtl::TStringList& list) {
  std::vector<std::string> result;
  for (int i = 0; i < list.Count(); ++i) result.push_back(list[i]);
  return result;
}

TEST(FontReader, FamilyLists) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  // A closing quote ends a name even without a comma, so "'A' B, C" gives three names, and the
  // empty entry in "a,,b" is dropped.
  const std::vector<Case> cases = {
      {"Arial, 'Times New Roman', serif", {"Arial", "Times New Roman", "serif"}},
      {"\"Open Sans\",sans-serif", {"Open Sans", "sans-serif"}},
      {"Arial , serif", {"Arial ", "serif"}},  // unquoted names keep their trailing spaces
      {"a,,b", {"a", "b"}},
      {"'Unclosed", {"Unclosed"}},
      {"Arial; serif", {"Arial"}},  // ";" ends the list (and must not stall it)
      {"'A' B, C", {"A", "B", "C"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    TSVGStringParser parser(c.text, false, false);
    platform::rtl::TStringList list;
    // No expected list contains this entry, so the reader has to clear what it is given.
    list.Add("stale");
    parser.ReadFontNameList(list);
    EXPECT_EQ(Names(list), c.names) << c.text;
  }
}

TEST(FontReader, FontSize) {
  struct Case {
    const char* text;
    bool ok;
    TSVGFontSizeMode mode;
    double size;
    TSVGDimensionType unit;
  };
  // Negative sizes are refused in px and as a bare number but accepted in % and ex. The keyword
  // rows expect a size of 12 in dimDefault next to the mode.
  const std::vector<Case> cases = {
      {"12px", true, fsValue, 12, dimPx},
      {"10", true, fsValue, 10, dimDefault},
      {"1.5em", true, fsValue, 1.5, dimEm},
      {"-50%", true, fsValue, -50, dimPerc},
      {"-1ex", true, fsValue, -1, dimEx},
      {"-2px", false, fsValue, 0, dimDefault},
      {"-2", false, fsValue, 0, dimDefault},
      {"larger", true, fsLarger, 12, dimDefault},
      {"x-small", true, fsXSmall, 12, dimDefault},
      {"xx-large", true, fsXXLarge, 12, dimDefault},
      {"bogus", false, fsValue, 0, dimDefault},
      {"", false, fsValue, 0, dimDefault},
  };
  for (const Case& c : cases) {
    TSVGStringParser parser(c.text, false, false);
    TSVGFontSize size;
    EXPECT_EQ(parser.ReadFontSize(size), c.ok) << c.text;
    // The mode, size and unit columns of failing rows are fillers and are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(size.Mode, c.mode) << c.text;
    EXPECT_EQ(size.Size.DimValue, c.size) << c.text;
    EXPECT_EQ(size.Size.DimType, c.unit) << c.text;
  }
}

using Ranges = std::vector<std::pair<int, int>>;

Ranges ReadRanges(const char* text) {
  TSVGStringParser parser(text, false, false);
  Ranges result;
  for (const TSVGCharRange& r : parser.ReadUnicodeRange()) result.emplace_back(r.FromChar, r.ToChar);
  return result;
}

TEST(FontReader, UnicodeRange) {
  struct Case {
    const char* text;
    Ranges ranges;
  };
  const std::vector<Case> cases = {
      {"U+0041", {{0x41, 0x41}}},
      {"U+4??", {{0x400, 0x4FF}}},
      {"U+0020-007F", {{0x20, 0x7F}}},
      {"U+0041, U+0042-0043,U+4??", {{0x41, 0x41}, {0x42, 0x43}, {0x400, 0x4FF}}},
      {"u+41", {{0x41, 0x41}}},
      {"A", {{0x41, 0x41}}},
      {"A, \xC3\xA9", {{0x41, 0x41}, {0xE9, 0xE9}}},
      {"U+XYZ, U+41", {{0x41, 0x41}}},  // an entry that does not convert adds nothing
      {"U+41 U+42", {{0x41, 0x41}}},    // no comma: the list ends
      {"U+", {}},
      {"U+110000", {}},
      {"", {}},
      // Beyond U+FFFF the ranges cover the surrogate units those characters
      // are made of, instead of wrapping into unrelated characters.
      {"U+0-10FFFF", {{0, 0xFFFF}}},
      {"U+1F600-1F64F", {{0xD800, 0xDFFF}}},
      {"U+E000-1FFFF", {{0xE000, 0xFFFF}, {0xD800, 0xDFFF}}},
      {"\xF0\x9F\x98\x80", {{0xD800, 0xDFFF}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadRanges(c.text), c.ranges) << c.text;
}

TEST(FontReader, UnicodeRef) {
  struct Case {
    const char* text;
    std::string result;
  };
  // Decimal and hex forms are decoded to UTF-8: 0x4A is 74, the letter J, with or without the
  // closing semicolon. A reference with no digits, a zero, a lone surrogate or a number that is
  // too large comes back unchanged.
  const std::vector<Case> cases = {
      {"&#65;", "A"},
      {"&#x41;", "A"},
      {"&#x4A;", "J"},
      {"&#x4a", "J"},
      {"&#233;", "\xC3\xA9"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"abc", "abc"},
      {"&#;", "&#;"},
      {"&#x;", "&#x;"},
      {"&#xD800;", "&#xD800;"},
      {"&#0;", "&#0;"},
      {"&#99999999999;", "&#99999999999;"},
  };
  for (const Case& c : cases) {
    TSVGStringParser parser(c.text, false, false);
    EXPECT_EQ(parser.ReadUnicodeRef(), c.result) << c.text;
  }
}

}  // namespace
}  // namespace vekt
