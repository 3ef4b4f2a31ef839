/*
 * Tests text helpers that split strings, compare them without regard to ASCII case and make names
 * unique. Splitting returns its two parts through references and reports success as a bool. Case
 * folding leaves bytes outside the ASCII letters alone, so UTF-8 text passes through intact.
 */
#include "Common/Core/StringUtils.h"

#include <gtest/gtest.h>

#include "platform/rtl/StringList.h"

namespace vekt {
namespace {

using platform::rtl::TStringList;

TEST(StringUtils, SplitStr) {
  std::string left = "L", right = "R";
  EXPECT_TRUE(SplitStr("xlink:href", ":", left, right));
  EXPECT_EQ(left, "xlink");
  EXPECT_EQ(right, "href");
  EXPECT_FALSE(SplitStr("href", ":", left, right));
  EXPECT_EQ(left, "xlink");  // unchanged

  // An index past the end puts everything in the left part, while a negative one fails.
  struct Case {
    int index;
    bool ok;
    const char* left;
    const char* right;
  } cases[] = {{0, true, "", "\xC3\xA9t\xC3\xA9"},
               {1, true, "\xC3\xA9", "t\xC3\xA9"},  // counts characters, not bytes
               {3, true, "\xC3\xA9t\xC3\xA9", ""},
               {9, true, "\xC3\xA9t\xC3\xA9", ""},
               {-1, false, "", ""}};
  for (const Case& c : cases) {
    std::string l, r;
    EXPECT_EQ(SplitStr("\xC3\xA9t\xC3\xA9", c.index, l, r), c.ok) << c.index;
    EXPECT_EQ(l, c.left) << c.index;
    EXPECT_EQ(r, c.right) << c.index;
  }
}

TEST(StringUtils, CaseFoldingTouchesOnlyAsciiLetters) {
  // Bytes of UTF-8 sequences and the characters around the letter ranges
  // ('@', '[', '`', '{') must not fold.
  EXPECT_EQ(AsciiLower("Font-FACE @[`{ \xC3\x89\xC3\xA9"), "font-face @[`{ \xC3\x89\xC3\xA9");
  // The second argument is the prefix. "@" and "`" are 0x20 apart, like the two cases of a letter,
  // yet must stay different.
  struct Case {
    const char* a;
    const char* b;
    bool same;
    bool prefix;
  } cases[] = {{"DejaVu Sans", "dejavu sans", true, true},
               {"Sans", "Sans Serif", false, false},
               {"Sans Serif", "SANS", false, true},
               {"\xC3\x89", "\xC3\xA9", false, false},
               {"@", "`", false, false},
               {"", "", true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(SameTextNoCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(StartsWithNoCase(c.a, c.b), c.prefix) << c.a << " / " << c.b;
  }
}

TEST(StringUtils, UniqueName) {
  // Names are trimmed and compared without regard to case. A taken name gets a number above the
  // highest in use, so Image1 beside Image5 becomes Image6. Leading zeros are dropped even when
  // the name is free.
  struct Case {
    const char* name;
    std::vector<std::string> list;
    const char* expected;
  } cases[] = {
      {"Image", {"Image", "Image1"}, "Image2"},
      {"Image", {}, "Image"},
      {"Image3", {"Image1"}, "Image3"},
      {"Image", {"image"}, "Image1"},
      {"Image007", {"Other"}, "Image7"},
      {"Image1", {"Image1", "Image5"}, "Image6"},
      {"  Image ", {"Image"}, "Image1"},
      {"Image123456", {"Image123456"}, "Image1234561"},  // six digits are part of the base
      {"2024", {"2024"}, "20241"},                      // digits only: no number
      {"SVGItem_0", {"SVGItem_0"}, "SVGItem_1"},
  };
  for (const Case& c : cases) {
    TStringList list;
    for (const std::string& s : c.list) list.Add(s);
    EXPECT_EQ(UniqueName(c.name, &list), c.expected) << c.name;
  }
  // Without a list there is nothing to clash with, so the name is only trimmed.
  EXPECT_EQ(UniqueName(" Image ", nullptr), "Image");
}

}  // namespace
}  // namespace vekt
