/*
 * Checks the conversions between numbers and text, the quoting of strings and the printf-like
 * Format. Most tests walk a table of inputs and expected results, and the round trip feeds the
 * output of FloatToStr to TryStrToFloat. The Try functions report bad text through their result,
 * while StrToFloat, StrToInt and StrToInt64 raise EConvertError.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

using namespace vekt::platform::rtl;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FloatToStr, GeneralFormatWith15Digits) {
  struct Case {
    double Value;
    const char* Expected;
  };
  // Rounding to 15 digits happens before the notation is chosen: 999999999999999.9 becomes 1E15,
  // while 1e14 is still written out. On the small side 0.00001 stays plain and 0.000001 turns into
  // 1E-6. Negative zero loses its sign.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {100, "100"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123.456, "123.456"},
      {9.9999999999999999, "10"},
      {1e14, "100000000000000"},
      {999999999999999.9, "1E15"},
      {1e15, "1E15"},
      {1e20, "1E20"},
      {-1.5e20, "-1.5E20"},
      {123456789012345678.0, "1.23456789012346E17"},
      {0.00001, "0.00001"},
      {0.000012345, "0.000012345"},
      {0.000001, "1E-6"},
      {1.5e-7, "1.5E-7"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {std::nan(""), "NAN"},
      {kInf, "INF"},
      {-kInf, "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.Value), c.Expected) << c.Value;
}

TEST(FloatToStr, RoundTripsTo15SignificantDigits) {
  // Writing and reading back yields the value rounded to 15 digits; every
  // exponent range is visited.
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  // The range reaches down into the subnormals and stops at 307, because a mantissa below 10 then
  // stays under the largest double.
  std::uniform_int_distribution<int> exponent(-320, 307);
  for (int i = 0; i < 20000; ++i) {
    const double v = (i % 2 ? -1 : 1) * mantissa(rng) * std::pow(10.0, exponent(rng));
    char buf[40];
    // Precision 14 counts the digits after the point, which makes 15 significant digits with the
    // one before it.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    double expected = 0;
    std::from_chars(buf, res.ptr, expected);
    const std::string text = FloatToStr(v);
    double back = 0;
    ASSERT_TRUE(TryStrToFloat(text, back)) << text;
    ASSERT_EQ(back, expected) << text;
  }
}

TEST(FloatToStr, FixedDecimals) {
  EXPECT_EQ(FloatToStrFixed(1.005, 2), "1.00");  // 1.005 is stored just below
  EXPECT_EQ(FloatToStrFixed(2.5, 0), "2");       // ties to even, as the binary value is exact
  // A negative value that rounds to zero drops its sign.
  EXPECT_EQ(FloatToStrFixed(-0.001, 2), "0.00");
  EXPECT_EQ(FloatToStrFixed(1e20, 1), "100000000000000000000.0");
  EXPECT_EQ(FloatToStrFixed(-kInf, 3), "-INF");
  // A negative number of decimals acts as 0, and the tie at 1.5 goes to the even 2.
  EXPECT_EQ(FloatToStrFixed(1.5, -4), "2");
}

TEST(TryStrToFloat, AcceptsDecimalNumbersOnly) {
  struct Good {
    const char* Text;
    double Value;
  };
  // Values too small for a double are accepted and become 0, whereas 1e400 in the list below is
  // refused because it is too large.
  const Good good[] = {
      {"1", 1},       {"-2.5", -2.5}, {"+7", 7},          {".5", 0.5},
      {"5.", 5},      {"1e3", 1000},  {"1E-3", 0.001},    {"-.5e+1", -5},
      {"00012", 12},  {"1e-400", 0},  {"0e999999999", 0}, {"0.000000000000000000001e-320", 0},
  };
  for (const auto& g : good) {
    double v = -99;
    EXPECT_TRUE(TryStrToFloat(g.Text, v)) << g.Text;
    EXPECT_EQ(v, g.Value) << g.Text;
  }
  const char* bad[] = {"",    " 1",  "1 ",  "1e",   "1e+", "e5",  ".",   "+",   "-",  "+-1",
                       "1.2.3", "0x10", "1,5", "inf", "NAN", "1e400", "-1e999", "12a", "--1"};
  for (const char* b : bad) {
    // The odd start value reveals a failed call that writes to its output anyway.
    double v = -99;
    EXPECT_FALSE(TryStrToFloat(b, v)) << b;
    EXPECT_EQ(v, -99) << "unchanged on failure: " << b;
  }
  EXPECT_EQ(StrToFloat("0.25"), 0.25);
  try {
    StrToFloat("1,5");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'1,5' is not a valid floating point value");
  }
}

TEST(Integers, ParseDecimalAndHex) {
  struct Case {
    const char* Text;
    bool Ok;
    int32_t Value;
  };
  // Hex input covers all 32 bits, so $FFFFFFFF wraps to -1, but decimal 2147483648 is out of
  // range. A sign goes before the prefix: -$10 is valid and $-1 is not.
  const Case cases[] = {
      {"12", true, 12},
      {"-12", true, -12},
      {"+7", true, 7},
      {"$FF", true, 255},
      {"0x1f", true, 31},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"$100000000", false, 0},
      {"", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"0x", false, 0},
      {"$", false, 0},
      {"$-1", false, 0},
      {"1.0", false, 0},
  };
  for (const auto& c : cases) {
    int32_t v = -99;
    EXPECT_EQ(TryStrToInt(c.Text, v), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(v, c.Value) << c.Text;
    }
  }
  int64_t big = 0;
  EXPECT_TRUE(TryStrToInt64("-9223372036854775808", big));
  EXPECT_EQ(big, INT64_MIN);
  EXPECT_FALSE(TryStrToInt64("9223372036854775808", big));
  // With 64 bits to fill, eight hex digits stay positive: this is 4289379276.
  EXPECT_EQ(StrToInt64("$FFAABBCC"), 0xFFAABBCC);
  EXPECT_THROW(StrToInt64("$FFAABBCG"), EConvertError);
  try {
    StrToInt("x1");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'x1' is not a valid integer value");
  }
}

TEST(Quoting, DoublesTheQuoteCharacter) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  // Just the quote character in use is doubled, so another kind passes through unchanged.
  EXPECT_EQ(QuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");
}

TEST(Integers, WriteDecimalAndHex) {
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(IntToStr(42), "42");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // The digit count is a minimum and does not cut longer values.
  EXPECT_EQ(IntToHex(0x1ABC, 2), "1ABC");
  EXPECT_EQ(IntToHex(UINT64_MAX, 0), "FFFFFFFFFFFFFFFF");
}

TEST(Format, Specifiers) {
  struct Case {
    std::string Result;
    const char* Expected;
  };
  // Width includes the sign, so %05d turns -42 into -0042. For text, width and precision count
  // characters, not bytes: %.2s keeps the three bytes of "h\xC3\xA9". INF is padded with spaces
  // even under the 0 flag.
  const Case cases[] = {
      {Format("Invalid attribute value %s = %s", {"fill", "#zz"}), "Invalid attribute value fill = #zz"},
      {Format("%d|%3d|%-3d|%05d|%.3d", {7, 5, 5, -42, 7}), "7|  5|5  |-0042|007"},
      {Format("%u %i", {4000000000u, -1}), "4000000000 -1"},
      {Format("%x %X %08x %.4X", {255, 255, 255, 10}), "ff FF 000000ff 000A"},
      {Format("%x", {-1}), "ffffffff"},
      {Format("%g %g %g", {0.1, 1e20, 3}), "0.1 1E20 3"},
      {Format("%.3g", {1234.5}), "1.23E3"},
      {Format("%f %.2f %4.4f %8.3f", {1.0, 2.345, 1.5, -3.14159}), "1.000000 2.35 1.5000   -3.142"},
      {Format("%e %.2E", {1.5, 12345.0}), "1.500000e+00 1.23E+04"},
      {Format("%5s|%-5s|%.2s", {"\xC3\xA9", "ab", "h\xC3\xA9llo"}), "    \xC3\xA9|ab   |h\xC3\xA9"},
      {Format("100%% %s", {std::string("done")}), "100% done"},
      {Format("%08.3f", {kInf}), "     INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Result, c.Expected);
}

TEST(Format, MissingOrMismatchedArgumentsAreWrittenAsText) {
  EXPECT_EQ(Format("%s and %d", {"one"}), "one and %d");
  // An argument of the wrong kind is written in its own natural form, so %d shows 2.5 in full
  // instead of truncating it.
  EXPECT_EQ(Format("%d %d %d", {"abc", 2.0, 2.5}), "abc 2 2.5");
  EXPECT_EQ(Format("%s %s %x", {5, 0.5, 1.5}), "5 0.5 1.5");
  EXPECT_EQ(Format("%05s", {"ab"}), "   ab") << "no zero padding for text";
  EXPECT_EQ(Format("%q %s", {"x"}), "%q x") << "unknown specifiers consume nothing";
  EXPECT_EQ(Format("50%", {}), "50%");
  EXPECT_EQ(Format("%-", {1}), "%-");
  // Surplus arguments are ignored.
  EXPECT_EQ(Format("no args", {1, 2}), "no args");
  const char* nothing = nullptr;
  // A null C string is written as empty text.
  EXPECT_EQ(Format("[%s]", {nothing}), "[]");
  // The result stops at 4096 characters, so a huge width in a format string cannot demand a huge
  // allocation.
  EXPECT_EQ(Format("%999999999d", {1}).size(), 4096u) << "widths are bounded";
}

}  // namespace
