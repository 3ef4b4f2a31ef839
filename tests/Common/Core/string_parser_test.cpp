/*
 * Exercises a growable UTF-8 text buffer and the SVG parser that reads from it, from single
 * literals up to lists of numbers and dimensions. A parser keeps a byte position into its text;
 * readers move it forward, and many tests check the remainder to pin down exactly where a reader
 * stops. The constructor takes the text, a case-sensitivity flag and a flag that chooses between
 * raising errors and recording them. Most grammar rules are written as tables of cases, with the
 * input printed when a row fails.
 */
#include "Common/Core/StringParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/rtl/StringList.h"

namespace vekt {
namespace {

using platform::rtl::TStringList;

// Returns the message of the Exception that the action throws. The fallback text makes a missing
// error show up as an ordinary mismatch, while other exception types pass through to the test
// framework.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no exception)";
}

// ---------------------------------------------------------------- builder

TEST(StringBuilder, EditsAndTheirPreconditions) {
  TBaseStringBuilder b("hello");
  b.Insert(5, " world");  // at the length: appends
  b.Insert(0, ">");
  EXPECT_EQ(b.ToString(), ">hello world");
  b.Remove(0, 1);
  b.Remove(0, 0);
  EXPECT_EQ(b.ToString(), "hello world");

  EXPECT_EQ(ErrorOf([&] { b.Insert(-1, "x"); }), "Index cannot be negative");
  // The text is 11 bytes long, so 11 is the last legal insert position and 12 the first illegal
  // one. In the same way Remove(10, 2) would end at 12, and index 11 is one past the last
  // character.
  EXPECT_EQ(ErrorOf([&] { b.Insert(12, "x"); }), "Length exceeds maximum capacity");
  EXPECT_EQ(ErrorOf([&] { b.Remove(-1, 1); }), "Index cannot be negative");
  EXPECT_EQ(ErrorOf([&] { b.Remove(0, -1); }), "Length cannot be negative");
  EXPECT_EQ(ErrorOf([&] { b.Remove(10, 2); }), "Index exceeds bounds");
  EXPECT_EQ(ErrorOf([&] { b.GetChars(11); }), "Index exceeds bounds");
  EXPECT_EQ(ErrorOf([&] { b.SetChars(-1, 'x'); }), "Index cannot be negative");
  EXPECT_EQ(ErrorOf([&] { b.SetLength(-1); }), "Length cannot be negative");
  // A capacity below the current length is refused with the same message, here 3 against 11.
  EXPECT_EQ(ErrorOf([&] { b.SetCapacity(3); }), "Capacity cannot be negative");
  EXPECT_EQ(ErrorOf([&] { b.Replace("a", "b", 0, -1); }), "Count cannot be negative.");
  EXPECT_EQ(ErrorOf([&] { b.Replace("a", "b", 5, 7); }), "StartIndex + Count exceeds buffer.");
  // None of the refused edits above may have changed the text.
  EXPECT_EQ(b.ToString(), "hello world");

  TBaseStringBuilder empty;
  empty.Remove(0, 0);
  EXPECT_EQ(empty.GetLength(), 0);
}

TEST(StringBuilder, ReplaceScansLeftToRightWithinTheRange) {
  // start and count limit where a match may lie. In the row with count 5, the second "bc" occupies
  // positions 4 and 5, so it crosses the end at 5 and is kept.
  struct Case {
    const char* text;
    const char* oldValue;
    const char* newValue;
    int start, count;
    const char* expected;
  } cases[] = {
      {"aaa", "aa", "b", 0, 3, "ba"},           // non-overlapping
      {"aa", "a", "aa", 0, 2, "aaaa"},          // resumes after the inserted text
      {"abab", "a", "xyz", 0, 4, "xyzbxyzb"},   // grows the buffer
      {"abcabc", "abc", "", 0, 6, ""},          // shrinks
      {"abcabc", "bc", "X", 0, 5, "aXabc"},     // an occurrence crossing the end stays
      {"abcabc", "a", "X", 1, 5, "abcXbc"},     // the range start is honoured
  };
  for (const Case& c : cases) {
    TBaseStringBuilder b(c.text);
    b.Replace(c.oldValue, c.newValue, c.start, c.count);
    EXPECT_EQ(b.ToString(), c.expected) << c.text << " " << c.oldValue;
  }

  TBaseStringBuilder chars("a/b/c");
  chars.Replace(U'/', U'\\');
  EXPECT_EQ(chars.ToString(), "a\\b\\c");
  TBaseStringBuilder wide("x\xC3\xA9y\xC3\xA9");  // xéyé
  // The range counts bytes: x takes one and é two, so 3 covers both and stops before y. The
  // replacement is four bytes long, so the text after it has to move.
  wide.Replace(U'\u00E9', U'\U0001F600', 0, 3);      // only the first é is in range
  EXPECT_EQ(wide.ToString(), "x\xF0\x9F\x98\x80y\xC3\xA9");
}

TEST(StringBuilder, CapacityGrowsByDoublingAndShrinksWhenMostlyEmpty) {
  TBaseStringBuilder b;
  EXPECT_EQ(b.GetCapacity(), 16);
  b.Append(std::string(17, 'x'));
  EXPECT_EQ(b.GetCapacity(), 32);
  // The length becomes 117, more than the doubled capacity of 64, so the new capacity is 2 * 117 =
  // 234.
  b.Append(std::string(100, 'y'));
  EXPECT_EQ(b.GetCapacity(), 234);  // twice the length when doubling is not enough
  b.Remove(10, 107);
  EXPECT_EQ(b.GetCapacity(), 117);  // length 10 <= 234 / 4: half the capacity
  b.Clear();
  EXPECT_EQ(b.GetCapacity(), 16);
  EXPECT_EQ(b.GetLength(), 0);

  TBaseStringBuilder copy;
  // Assign takes over the capacity as well as the text.
  copy.Assign(b.Append("abc"));
  EXPECT_EQ(copy.ToString(), "abc");
  EXPECT_EQ(copy.GetCapacity(), b.GetCapacity());
}

TEST(StringBuilder, TextFromItsOwnBufferSurvivesGrowth) {
  TBaseStringBuilder b("0123456789abcdef");  // exactly the initial capacity
  // The argument points into the buffer that has to grow, so its bytes must be kept until they are
  // copied. The length goes from 16 to 32, then to 34 with the "ef" taken from position 30, then
  // to 68.
  b.Append(b.View());
  b.Insert(0, b.View().substr(30));
  b.Append(b);
  EXPECT_EQ(b.ToString(), "ef0123456789abcdef0123456789abcdefef0123456789abcdef0123456789abcdef");
}

TEST(StringBuilder, BorrowedTextIsReadInPlaceAndCopiedOnTheFirstChange) {
  // The view ends inside a longer text: nothing past its end is read.
  std::string source = "1 2 34";
  // The view is "1 2 3". Reading one byte too far would turn the last number into 34.
  const std::string_view view = std::string_view(source).substr(0, 5);

  TSVGStringParser numbers(std::string_view(), false, false);
  numbers.Borrow(view);
  std::vector<double> read;
  ASSERT_TRUE(numbers.ReadNumberArray(read));
  EXPECT_EQ(read, (std::vector<double>{1, 2, 3}));
  // An equal data pointer shows that parsing made no copy.
  EXPECT_EQ(numbers.View().data(), source.data());

  TBaseStringBuilder b;
  b.Borrow(view);
  const TBaseStringBuilder copy = b;
  // The text is now "1 2". The append makes it "1 2x" and SetChars then gives "9 2x", while source
  // keeps its 1.
  b.SetLength(3);  // narrows the view, still borrowed
  EXPECT_EQ(b.View().data(), source.data());
  b.Append("x");
  b.SetChars(0, '9');
  EXPECT_EQ(b.ToString(), "9 2x");
  EXPECT_EQ(source, "1 2 34");  // the change went to a copy
  source[0] = '7';
  EXPECT_EQ(copy.ToString(), "1 2 3");  // a copy owns its text
  EXPECT_EQ(b.ToString(), "9 2x");

  TBaseStringBuilder empty;
  // A default string_view has a null data pointer, so both borrowing it and growing from it must
  // work without reading from it.
  empty.Borrow(std::string_view());
  EXPECT_EQ(empty.GetLength(), 0);
  empty.AppendByte('a');
  EXPECT_EQ(empty.ToString(), "a");
}

TEST(StringBuilder, AppendsPointsAndNumbersAsText) {
  TBaseStringBuilder b;
  // A uint16_t is written as the number 65, not as the character with that code.
  b.Append(TSVGPoint::Create(1.5, -2)).Append(" ").Append(uint16_t{65});
  EXPECT_EQ(b.ToString(), "1.5,-2 65");
}

// ---------------------------------------------------------------- literals

TEST(StringParser, ReadValueIsAPrefixMatchUnderTheCaseRule) {
  // No word boundary is needed after the literal, so callers must check what follows if it
  // matters.
  TSVGStringParser p("nonezero", false, false);
  EXPECT_TRUE(p.ReadValue("none"));
  EXPECT_EQ(p.RemainderToString(), "zero");

  TSVGStringParser shortText("non", false, false);
  EXPECT_FALSE(shortText.ReadValue("none"));
  // A failed match must not move the position, so that a caller can try the next literal.
  EXPECT_EQ(shortText.GetPos(), 0);
  EXPECT_TRUE(shortText.ReadValue(""));

  TSVGStringParser upper("PX", false, false);
  EXPECT_TRUE(upper.ReadValue("px"));
  TSVGStringParser sensitive("PX", true, false);
  EXPECT_FALSE(sensitive.ReadValue("px"));
  // Only ASCII letters fold: É does not match é.
  TSVGStringParser accented("\xC3\x89", false, false);
  // The two letters differ only in their second byte, 0x89 against 0xA9. That is the same 0x20 gap
  // as between ASCII cases, so folding by that bit without a range check would wrongly match them.
  EXPECT_FALSE(accented.ReadValue("\xC3\xA9"));
}

TEST(StringParser, EndsWithLeavesThePosition) {
  TSVGStringParser p("image.SVG", false, false);
  p.SetPos(3);
  EXPECT_TRUE(p.EndsWith(".svg"));
  // The second argument asks for a case-sensitive match and overrides the parser's own setting.
  EXPECT_FALSE(p.EndsWith(".svg", true));
  EXPECT_FALSE(p.EndsWith("a longer text than this"));
  EXPECT_EQ(p.GetPos(), 3);
}

TEST(StringParser, TrimmingAndPathConversion) {
  TSVGStringParser spaces("   ", false, false);
  spaces.TrimRight();
  // Trimming an all-blank text from the right stops at one remaining space instead of emptying it.
  EXPECT_EQ(spaces.ToString(), " ");

  TSVGStringParser text(" \t a b \n", false, false);
  text.TrimLeft();
  text.TrimRight();
  EXPECT_EQ(text.ToString(), "a b");

  TSVGStringParser path("a/b\\c", false, false);
  path.ConvertToUrlPath();
  EXPECT_EQ(path.ToString(), "a/b/c");
  // The conversion also moves the position to the end, so a caller that wants to read the result
  // must set it back.
  EXPECT_TRUE(path.AtEnd());
}

TEST(StringParser, CharactersAreWholeCodePoints) {
  TSVGStringParser p("\xF0\x9F\x98\x80" "a\xE2\x80\xAB", false, false);  // U+1F600, a, U+202B
  EXPECT_EQ(p.ReadChar(), U'\U0001F600');
  // Positions are byte offsets, and the first character takes four bytes.
  EXPECT_EQ(p.GetPos(), 4);
  EXPECT_EQ(p.ReadChar(), U'a');
  EXPECT_TRUE(p.IsBidiControlChar());
  p.IncPos();
  EXPECT_TRUE(p.AtEnd());
  // Steps back over all three bytes of U+202B, not just one.
  p.DecPos();
  EXPECT_EQ(p.PeekChar(), U'\u202B');
  p.SetPos(1);
  // The text has 8 bytes. SetPos accepts 9, and it is PeekChar that raises.
  EXPECT_EQ(ErrorOf([&] { p.SetPos(9); p.PeekChar(); }), "Index exceeds bounds");

  TSVGStringParser pdf("\xE2\x80\xAC", false, false);  // U+202C is not a control here
  EXPECT_FALSE(pdf.IsBidiControlChar());
}

TEST(StringParser, DelimitedAndAttributeReaders) {
  TSVGStringParser p("abc;def", false, false);
  EXPECT_EQ(p.ReadDelimited(";"), "abc");
  EXPECT_EQ(p.RemainderToString(), ";def");
  TBaseStringBuilder out;
  // ReadDelimited stops in front of the delimiter, so the caller has to step over it; without this
  // the next read would return nothing.
  p.IncPos();
  // This overload appends to a builder and returns how many characters it read.
  EXPECT_EQ(p.ReadDelimited(out, ";"), 3);
  EXPECT_EQ(p.ReadDelimited(";"), "");

  // The count is in characters; a non-ASCII delimiter works too.
  TSVGStringParser wide("\xC3\xA9\xC3\xA9\xC2\xA7x", false, false);  // éé§x
  TBaseStringBuilder w;
  EXPECT_EQ(wide.ReadDelimited(w, "\xC2\xA7"), 2);
  EXPECT_EQ(w.ToString(), "\xC3\xA9\xC3\xA9");

  // Either quote character may enclose the value, and the other one is then plain text. An
  // unclosed value runs to the end and still succeeds. When the equals sign or the opening quote
  // is missing the read fails, but the name has already been stored.
  struct Case {
    const char* text;
    bool ok;
    const char* name;
    const char* value;
  } cases[] = {
      {"name = \"va lue\"", true, "name", "va lue"},
      {"x='y\"z'", true, "x", "y\"z"},
      {"x=\"open", true, "x", "open"},
      {"x y", false, "x", ""},
      {"x=y", false, "x", ""},
  };
  for (const Case& c : cases) {
    TSVGStringParser a(c.text, false, false);
    std::string name, value;
    EXPECT_EQ(a.ReadAttribute(name, value), c.ok) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  TSVGStringParser closing("a='b' c", false, false);
  std::string name, value;
  ASSERT_TRUE(closing.ReadAttribute(name, value));
  EXPECT_EQ(closing.RemainderToString(), "' c");  // the caller steps over the quote
}

TEST(StringParser, ClassLists) {
  TSVGStringParser p("  a  b\tc\"d", false, false);
  TStringList names;
  p.ReadClassNames(names);
  // The double quote ends the list, so c is kept and d is not read.
  EXPECT_EQ(names.Strings(), (std::vector<std::string>{"a", "b", "c"}));

  // The name must match a whole entry, so "b" is not found in "ab". A double quote ends the list:
  // b is found just before one but not after it.
  struct Case {
    const char* list;
    const char* name;
    bool caseSensitive;
    bool found;
  } cases[] = {
      {"a b", "b", true, true},    {"ab", "b", true, false},   {"a\" b", "b", true, false},
      {"a b\"", "b", true, true},  {"A B", "b", false, true},  {"A B", "b", true, false},
      {"bb b", "b", true, true},   {"", "b", true, false},
  };
  for (const Case& c : cases) {
    TSVGStringParser list(c.list, c.caseSensitive, false);
    EXPECT_EQ(list.EvalClassName(c.name), c.found) << c.list << " / " << c.name;
  }
}

TEST(StringParser, SeparatedLists) {
  TSVGStringParser p(" a ; b ; c", false, false);
  TStringList items;
  EXPECT_TRUE(p.ReadSeparatedStrings(items, U';'));
  // Blanks before an item are skipped, but those after it are kept, hence "a " and "b ".
  EXPECT_EQ(items.Strings(), (std::vector<std::string>{"a ", "b ", "c"}));

  TSVGStringParser whole(" a b ", false, false);
  // With a zero delimiter the rest of the text becomes a single item. The three items from before
  // are gone, so the reader clears the list first.
  whole.ReadSeparatedStrings(items, 0);
  EXPECT_EQ(items.Strings(), (std::vector<std::string>{"a b "}));

  TSVGStringParser words("  one two\tthree ", false, false);
  EXPECT_EQ(words.ReadSpaceSeparatedStrings()->Strings(),
            (std::vector<std::string>{"one", "two", "three"}));

  // A zero delimiter splits numbers on whitespace, unlike the string reader above, which does not
  // split at all.
  struct Case {
    const char* text;
    char32_t delimiter;
    bool ok;
    std::vector<double> numbers;
  } cases[] = {
      {"1;2; 3", U';', true, {1, 2, 3}},
      {"1 2\t3", 0, true, {1, 2, 3}},
      {"1;2 3", U';', true, {1, 2}},  // a missing delimiter ends the list
      {"1;x", U';', false, {1}},
      {"", U';', true, {}},
  };
  for (const Case& c : cases) {
    TSVGStringParser n(c.text, false, false);
    // The leftover 99 must disappear even for empty input. A failure keeps what was read before
    // it, so "1;x" gives 1.
    std::vector<double> numbers{99};
    EXPECT_EQ(n.ReadSeparatedNumbers(numbers, c.delimiter), c.ok) << c.text;
    EXPECT_EQ(numbers, c.numbers) << c.text;
  }
}

// ---------------------------------------------------------------- numbers

TEST(StringParser, NumberGrammar) {
  // The remainder is checked for failing rows too, since callers go on from there. An e followed
  // by m or x is left for the unit, while "1e+" has committed to an exponent and fails.
  struct Case {
    const char* text;
    bool ok;
    double value;
    const char* rest;
  } cases[] = {
      {"1em", true, 1, "em"},
      {"1ex", true, 1, "ex"},
      {"1e5", true, 100000, ""},
      {"1E-2x", true, 0.01, "x"},
      {"-.5", true, -0.5, ""},
      {"+3", true, 3, ""},
      {"5.", true, 5, ""},
      {"  7", true, 7, ""},
      {"1.5.5", true, 1.5, ".5"},
      {"1e 2", true, 100, ""},   // comma-whitespace after the letter is swallowed
      {"1e,2", true, 100, ""},
      {"1e x", true, 1, " x"},   // stepping back lands after the skipped space
      {"1e+", false, 0, ""},
      {".", false, 0, ""},
      {"-", false, 0, "" },
      {"-x", false, 0, "x"},     // the sign stays consumed
      {",7", false, 0, ",7"},    // commas are not skipped
      {"", false, 0, ""},
      {"1e400", false, 0, ""},   // overflow does not convert
      {"1e-400", true, 0, ""},   // underflow gives zero
      {"0.1", true, 0.1, ""},
      {"9007199254740993", true, 9007199254740992.0, ""},  // exactly rounded
  };
  for (const Case& c : cases) {
    TSVGStringParser p(c.text, false, false);
    double value = -1;
    EXPECT_EQ(p.ReadNumber(value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(p.RemainderToString(), c.rest) << c.text;
  }
}

TEST(StringParser, ShortAndLongNumbersConvertExactly) {
  // The reader converts short numbers itself; every result must equal the
  // exactly rounded conversion of the same text.
  uint64_t seed = 42;
  // A linear congruential generator with a fixed seed, so each run tests the same texts. The low
  // bits of such a generator repeat quickly, which is why the result is taken from above bit 33.
  auto next = [&seed](uint64_t range) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (seed >> 33) % range;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string text = next(2) ? "-" : "";
    // Up to 21 digits on each side of the point produce both short numbers and ones with more
    // digits than a 64-bit integer can hold.
    const uint64_t intDigits = next(22), fracDigits = next(22);
    for (uint64_t d = 0; d < intDigits; ++d) text += static_cast<char>('0' + next(10));
    if (fracDigits > 0 || intDigits == 0) text += '.';
    // The second condition adds at least one digit after a point. With no digits drawn on either
    // side the text would otherwise be a lone ".", which is not a number.
    for (uint64_t d = 0; d < fracDigits || text.back() == '.'; ++d) text += static_cast<char>('0' + next(10));
    // About a third of the texts get an exponent, from -40 to 39.
    if (next(3) == 0) text += "e" + std::to_string(static_cast<int64_t>(next(80)) - 40);
    double expected = 0, actual = 0;
    ASSERT_TRUE(SVGConvertNumber(text, expected)) << text;
    TSVGStringParser p(text, false, false);
    ASSERT_TRUE(p.ReadNumber(actual)) << text;
    ASSERT_EQ(actual, expected) << text;
    // Zero and negative zero compare equal, so the sign needs its own check.
    ASSERT_EQ(std::signbit(actual), std::signbit(expected)) << text;
  }
  // These sit at rounding limits. 1e22 is the largest power of ten a double holds exactly, and
  // 1e23 is the first that it does not. 4503599627370497.5 lies halfway between two doubles and
  // must go to the even one, 4503599627370498.
  for (const char* text : {"0e-400", "0.000000000000000000000000000001", "1e22", "1e23", "123456789012345678901",
                           "0.1e-30", "-0", "4503599627370497.5"}) {
    double expected = 0, actual = 0;
    ASSERT_TRUE(SVGConvertNumber(text, expected)) << text;
    TSVGStringParser p(text, false, false);
    ASSERT_TRUE(p.ReadNumber(actual)) << text;
    EXPECT_EQ(actual, expected) << text;
  }
}

TEST(StringParser, ReadNumberInternalAppendsTheGrammarText) {
  struct Case {
    const char* text;
    const char* appended;
  } cases[] = {{"-1.5e+3px", "-1.5e+3"}, {"1e 2", "1e2"}, {"2em", "2"}, {"x", ""}};
  for (const Case& c : cases) {
    TSVGStringParser p(c.text, false, false);
    TBaseStringBuilder out;
    // The return value is the number of bytes appended. For "1e 2" that is 3, because the skipped
    // blank is not copied.
    EXPECT_EQ(p.ReadNumberInternal(out), static_cast<int32_t>(std::string_view(c.appended).size())) << c.text;
    EXPECT_EQ(out.ToString(), c.appended);
  }
}

TEST(StringParser, ErrorsAreRaisedOrRecorded) {
  // With the last argument true, a malformed number raises instead of only returning false.
  TSVGStringParser raising("1e+", false, true);
  double value = 0;
  EXPECT_EQ(ErrorOf([&] { raising.ReadNumber(value); }),
            "Error parsing string, Exponent digits expected. at 3 (1e+)");

  TSVGStringParser quiet("abc", false, false);
  EXPECT_EQ(quiet.ReadFloat(7), 7);
  // The error is recorded and the default returned. The part in parentheses is the text from its
  // start through the character at the error position.
  EXPECT_EQ(quiet.GetExceptionMsg(), "Error parsing string, Number expected. at 0 (a)");
  quiet.ResetError();
  EXPECT_EQ(quiet.GetExceptionMsg(), "");

  TSVGStringParser loud("abc", false, true);
  EXPECT_EQ(ErrorOf([&] { loud.ReadFloat(7); }), "Error parsing string, Number expected. at 0 (a)");
  // A number too large for a double is an error too, not the default.
  TSVGStringParser huge("1e999 2", false, false);
  EXPECT_EQ(huge.ReadFloat(7), 7);
  EXPECT_EQ(huge.GetExceptionMsg(), "Error parsing string, Number out of range. at 5 (1e999 )");

  // Positions count characters; at the end the whole text is the context.
  TSVGStringParser accented("\xC3\xA9xy", false, true);
  // Byte 3 is the y, the character with index 2, because é takes two bytes.
  accented.SetPos(3);
  EXPECT_EQ(ErrorOf([&] { accented.RaiseExpected(")"); }),
            "Error parsing string, \")\" expected. at 2 (\xC3\xA9xy)");
  accented.SetPos(4);
  EXPECT_EQ(ErrorOf([&] { accented.RaiseError("Oops"); }), "Error parsing string, Oops at 3 (\xC3\xA9xy)");
}

TEST(StringParser, RaiseErrorDispatchesToSubclasses) {
  struct Strict : TSVGStringParser {
    using TSVGStringParser::TSVGStringParser;
    std::vector<std::string> Errors;
    // Replacing this one method catches errors from both ReadFloat and RaiseExpected. It receives
    // the bare message, before position and context are added.
    void RaiseError(const std::string& aErrorText) override { Errors.push_back(aErrorText); }
  };
  Strict p("x", false, false);
  p.ReadFloat(0);
  p.RaiseExpected("(");
  EXPECT_EQ(p.Errors, (std::vector<std::string>{"Number expected.", "\"(\" expected."}));
}

TEST(StringParser, ReadFloatAndReadIntegerSkipCommas) {
  // ReadNumber refuses a leading comma; this reader skips commas and blanks first.
  TSVGStringParser f(" , 2.5", false, false);
  EXPECT_EQ(f.ReadFloat(0), 2.5);

  // Both limits of int32_t are accepted, and one above the maximum fails rather than wrapping
  // round.
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {",-12", true, -12},           {"+7", true, 7},
      {"12.5", true, 12},            {"-2147483648", true, std::numeric_limits<int32_t>::min()},
      {"2147483647", true, 2147483647}, {"2147483648", false, 0},
      {"x", false, 0},               {"-", false, 0},
  };
  for (const Case& c : cases) {
    TSVGStringParser p(c.text, false, false);
    int32_t value = 0;
    EXPECT_EQ(p.ReadInteger(value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(StringParser, DimensionsAndUnits) {
  // A blank may stand before the unit. An unknown unit, or one in the wrong case when case
  // matters, is not an error: the type stays dimDefault and the letters are left unread.
  struct Case {
    const char* text;
    bool caseSensitive;
    double value;
    TSVGDimensionType type;
    const char* rest;
  } cases[] = {
      {"10px", false, 10, dimPx, ""},     {"10 %", false, 10, dimPerc, ""},
      {"1em", false, 1, dimEm, ""},       {"1ex", false, 1, dimEx, ""},
      {"2.5PT", false, 2.5, dimPt, ""},   {"2.5PT", true, 2.5, dimDefault, "PT"},
      {"3x", false, 3, dimDefault, "x"},  {"45deg", false, 45, dimDeg, ""},
      {"100grad", false, 100, dimGrad, ""}, {"1rad", false, 1, dimRad, ""},
      {"1turn", false, 1, dimTurn, ""},   {"5vh", false, 5, dimVh, ""},
      {"5vw", false, 5, dimVw, ""},       {"1in", false, 1, dimIn, ""},
      {"1pc", false, 1, dimPc, ""},       {"1mm", false, 1, dimMm, ""},
      {"1cm", false, 1, dimCm, ""},       {"4", false, 4, dimDefault, ""},
  };
  for (const Case& c : cases) {
    TSVGStringParser p(c.text, c.caseSensitive, false);
    TSVGDimension d;
    ASSERT_TRUE(p.ReadDimension(d)) << c.text;
    EXPECT_EQ(d.DimValue, c.value) << c.text;
    EXPECT_EQ(d.DimType, c.type) << c.text;
    EXPECT_EQ(p.RemainderToString(), c.rest) << c.text;
  }
  TSVGStringParser bad("px", false, false);
  TSVGDimension d;
  EXPECT_FALSE(bad.ReadDimension(d));

  TSVGStringParser point(" 1 ,2", false, false);
  TSVGPoint pt;
  ASSERT_TRUE(point.ReadPoint(pt));
  EXPECT_EQ(pt.X, 1);
  EXPECT_EQ(pt.Y, 2);
}

TEST(StringParser, NumberAndLengthLists) {
  // Runs of commas and blanks count as one separator, and none is needed where a sign or a second
  // point starts a new number: "1-2.5.5" reads as 1, -2.5 and 0.5. A character that cannot start a
  // number ends the list successfully.
  struct Case {
    const char* text;
    bool ok;
    std::vector<double> numbers;
    const char* rest;
  } cases[] = {
      {"1,2 3x", true, {1, 2, 3}, "x"},
      {"", true, {}, ""},
      {" 1,,2 , 3 ", true, {1, 2, 3}, ""},
      {"1-2.5.5", true, {1, -2.5, 0.5}, ""},
      {"1 2 -", false, {99}, ""},                        // a failing item leaves the output
      {"1 \xD9\xA3", false, {99}, "\xD9\xA3"},           // Arabic-Indic three starts a number but is not read
      {"1e 2 3", true, {100, 3}, ""},
  };
  for (const Case& c : cases) {
    TSVGStringParser p(c.text, false, false);
    // 99 shows whether the output was touched. Unlike ReadSeparatedNumbers, a failure here
    // discards the numbers already read.
    std::vector<double> numbers{99};
    EXPECT_EQ(p.ReadNumberArray(numbers), c.ok) << c.text;
    EXPECT_EQ(numbers, c.numbers) << c.text;
    EXPECT_EQ(p.RemainderToString(), c.rest) << c.text;
  }

  TSVGStringParser dims("1px, 2% 3", false, false);
  std::vector<TSVGDimension> out;
  ASSERT_TRUE(dims.ReadDimArray(out));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].DimType, dimPx);
  EXPECT_EQ(out[1].DimType, dimPerc);
  EXPECT_EQ(out[2].DimValue, 3);
  EXPECT_EQ(out[2].DimType, dimDefault);
}

TEST(StringParser, ReadersNeverLeaveTheText) {
  // A position set outside the text (or stepped before its start) reads as
  // nothing there; it never touches memory outside the buffer.
  for (int32_t pos : {-1, -5, 3, 100}) {
    TSVGStringParser p("1 2", false, false);
    // The text has three bytes, so 3 is exactly its end and 100 lies far beyond it.
    p.SetPos(pos);
    double value = 0;
    int32_t integer = 0;
    std::vector<double> numbers;
    TBaseStringBuilder out;
    EXPECT_FALSE(p.ReadNumber(value)) << pos;
    EXPECT_EQ(p.ReadFloat(9), 9) << pos;
    EXPECT_FALSE(p.ReadInteger(integer)) << pos;
    EXPECT_EQ(p.ReadNumberInternal(out), 0) << pos;
    EXPECT_FALSE(p.IsBidiControlChar()) << pos;
    EXPECT_EQ(p.ReadDelimited(";"), "") << pos;
  }
}

TEST(StringParser, ConvertNumberRejectsWhatTheGrammarDoesNot) {
  // The whole text must be one number, so surrounding blanks fail, as do hexadecimal, inf and nan,
  // which the C library's strtod would take.
  for (const char* text : {"", "+", ".", "e5", "1e", "1e+", "0x10", "1 ", " 1", "inf", "nan", "1,5"}) {
    double value = 0;
    EXPECT_FALSE(SVGConvertNumber(text, value)) << text;
  }
  double value = 0;
  // The exponent does not fit in 32 bits, but with only zero digits the result is still zero and
  // keeps its sign.
  ASSERT_TRUE(SVGConvertNumber("-0.000e-99999999999", value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(std::signbit(value));
}

}  // namespace
}  // namespace vekt
