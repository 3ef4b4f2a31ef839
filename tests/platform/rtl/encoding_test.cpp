/*
 * Checks the conversions between UTF-8, UTF-16, Windows-1252 and ASCII, both through the encoding
 * objects and through the lower-level functions. Text is held as UTF-8, so GetString decodes bytes
 * into it and GetBytes encodes it again. Malformed input is not an error: decoding yields
 * replacement characters, and encoding puts a question mark where a code page lacks a character.
 * The low-level UTF-16 functions differ in keeping lone surrogates as they are. Many cases feed
 * broken sequences to fix how many replacements come out and where reading resumes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Unicode.h"

using namespace vekt::platform::rtl;

namespace {

// U+FFFD, the replacement character, in UTF-8.
const std::string kFffd = "\xEF\xBF\xBD";
// "Aé€😀": one, two, three and four UTF-8 bytes, the last one a surrogate pair in UTF-16.
const std::string kMixed = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";

struct Utf8Case {
  const char* Name;
  std::string Input;
  std::string Expected;
};

// One replacement covers the longest run of bytes that could still begin a valid sequence. F0 9F
// 98 is such a beginning and gives one, but E0 cannot be followed by 80, so in E0 80 AF each byte
// gives its own.
TEST(Utf8Decoding, ReplacesEachMaximalInvalidPrefix) {
  // Some literals are split in two because a hex escape takes in every hex digit after it: "\x82b"
  // would read as one escape.
  const Utf8Case cases[] = {
      {"valid mixed", kMixed, kMixed},
      {"real U+FFFD stays", kFffd, kFffd},
      {"stray continuation", "a\x80z", "a" + kFffd + "z"},
      {"overlong two-byte", "\xC0\xAF", kFffd + kFffd},
      {"overlong three-byte", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
      {"encoded surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"past U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"invalid lead F5", "\xF5", kFffd},
      {"truncated four-byte at end", "\xF0\x9F\x98", kFffd},
      {"truncated three-byte before ASCII", "a\xE2\x82" "b", "a" + kFffd + "b"},
      {"bad byte after long ASCII run", "0123456789abcdef\xFFtail", "0123456789abcdef" + kFffd + "tail"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TEncoding::UTF8()->GetString(c.Input), c.Expected) << c.Name;
    // Encoding UTF-8 text to UTF-8 cleans it the same way.
    EXPECT_EQ(TEncoding::UTF8()->GetBytes(c.Input), c.Expected) << c.Name;
  }
}

TEST(Decoders, AnyBytesGiveWellFormedUtf8AndValidTextRoundTrips) {
  // A fixed seed repeats the same input on each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 40);
  const TEncoding* all[] = {TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode(),
                            TEncoding::ANSI(), TEncoding::ASCII()};
  for (int i = 0; i < 3000; ++i) {
    std::string bytes(static_cast<size_t>(length(rng)), '\0');
    // Odd rounds draw from all byte values; even rounds set the top bit, so they hold no ASCII and
    // hit the error paths far more often.
    for (auto& b : bytes) b = static_cast<char>(i % 2 ? byte(rng) : 0x80 | byte(rng));
    for (const TEncoding* enc : all) {
      const std::string text = enc->GetString(bytes);
      // Decoding UTF-8 leaves well-formed text alone and changes anything else, so equality proves
      // the text well formed.
      ASSERT_EQ(TEncoding::UTF8()->GetString(text), text) << enc->EncodingName();
      // The ASCII encoder turns the U+FFFD of a bad byte into a question mark, so its text need
      // not come back. Windows-1252 is checked byte by byte in a test of its own.
      if (enc != TEncoding::ANSI() && enc != TEncoding::ASCII()) {
        ASSERT_EQ(enc->GetString(enc->GetBytes(text)), text) << enc->EncodingName();
      }
    }
  }
}

TEST(Utf8Decoding, DecodeAdvancesAndLengthCountsReplacements) {
  size_t pos = 0;
  EXPECT_EQ(Utf8Decode(kMixed, pos), U'A');
  EXPECT_EQ(Utf8Decode(kMixed, pos), U'\u00E9');
  EXPECT_EQ(Utf8Decode(kMixed, pos), U'\u20AC');
  EXPECT_EQ(Utf8Decode(kMixed, pos), U'\U0001F600');
  EXPECT_EQ(pos, kMixed.size());
  // The end gives 0 and does not move the position. A U+0000 in the text decodes to 0 as well, so
  // a loop has to test the position and not the result.
  EXPECT_EQ(Utf8Decode(kMixed, pos), 0u) << "past the end";
  EXPECT_EQ(pos, kMixed.size());

  EXPECT_EQ(Utf8Length(kMixed), 4u);
  // Two replacements and two letters: the length counts what decoding would give, not bytes.
  EXPECT_EQ(Utf8Length("\xC0\xAF" "ab"), 4u);
  EXPECT_EQ(Utf8Length("\xF0\x9F\x98"), 1u);
}

TEST(Utf8Decoding, AppendRejectsSurrogatesAndOutOfRange) {
  std::string out;
  // Surrogates have no valid UTF-8 form and 0x110000 is past the last code point, so both become
  // U+FFFD; 0x10FFFF is the highest value kept.
  Utf8Append(out, 0xD800);
  Utf8Append(out, 0x110000);
  Utf8Append(out, 0x10FFFF);
  EXPECT_EQ(out, kFffd + kFffd + "\xF4\x8F\xBF\xBF");
}

TEST(Utf16Conversion, RoundTripsAndReplacesUnpairedSurrogates) {
  EXPECT_EQ(Utf8ToUtf16(kMixed), u"A\u00E9\u20AC\U0001F600");
  EXPECT_EQ(Utf16ToUtf8(u"A\u00E9\u20AC\U0001F600"), kMixed);
  const std::u16string loneHigh = {u'a', 0xD83D, u'b'};
  const std::u16string loneLow = {0xDE00, u'c'};
  const std::u16string highAtEnd = {u'x', 0xD83D};
  // The bad unit alone is replaced. The b after it is not swallowed as the missing half of a pair.
  EXPECT_EQ(Utf16ToUtf8(loneHigh), "a" + kFffd + "b");
  EXPECT_EQ(Utf16ToUtf8(loneLow), kFffd + "c");
  EXPECT_EQ(Utf16ToUtf8(highAtEnd), "x" + kFffd);
}

struct Utf16DecodeCase {
  const char* Name;
  std::u16string Text;
  size_t Pos;
  char32_t Expected;
  size_t NextPos;
};

// Returning a lone surrogate as its own value, one unit long, loses nothing, so a caller can write
// back exactly what it read. A position at or past the end gives 0 and stays put, even at 5 in a
// text of two units.
TEST(Utf16Decoding, DecodesPairsAndKeepsLoneSurrogatesOneUnitLong) {
  const Utf16DecodeCase cases[] = {
      {"BMP", u"a\u20ACb", 1, 0x20AC, 2},
      {"astral pair", u"x\U0001F600", 1, 0x1F600, 3},
      {"highest pair", u"\U0010FFFF", 0, 0x10FFFF, 2},
      {"lone high before a letter", {0xD83D, u'a'}, 0, 0xD83D, 1},
      {"lone low", {u'a', 0xDE00, u'b'}, 1, 0xDE00, 2},
      {"reversed pair: low first", {0xDE00, 0xD83D}, 0, 0xDE00, 1},
      {"reversed pair: then high at the end", {0xDE00, 0xD83D}, 1, 0xD83D, 2},
      {"high at the end", {u'a', 0xD83D}, 1, 0xD83D, 2},
      {"two highs, the second one paired", {0xD83D, 0xD83D, 0xDE00}, 0, 0xD83D, 1},
      {"at the end", u"ab", 2, 0, 2},
      {"past the end", u"ab", 5, 0, 5},
      {"empty", u"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    size_t pos = c.Pos;
    EXPECT_EQ(Utf16Decode(c.Text, pos), c.Expected) << c.Name;
    EXPECT_EQ(pos, c.NextPos) << c.Name;
  }
}

TEST(Utf16Decoding, EncodeWritesWhatDecodeReads) {
  // A pair carries the code point less 0x10000 in two halves of ten bits. For 0x1F600 that leaves
  // 0xF600: the high half is 0x3D, giving D83D, and the low half 0x200, giving DE00.
  const struct {
    char32_t CodePoint;
    std::u16string Units;
  } cases[] = {
      {U'A', u"A"},
      {0xFFFF, u"\uFFFF"},
      {0x10000, {0xD800, 0xDC00}},
      {0x1F600, {0xD83D, 0xDE00}},
      {0x10FFFF, {0xDBFF, 0xDFFF}},
      {0xD83D, {0xD83D}},  // a lone surrogate stays itself, so the text round-trips
      {0xDE00, {0xDE00}},
      {0x110000, u"\uFFFD"},
  };
  for (const auto& c : cases) {
    std::u16string out;
    Utf16Append(out, c.CodePoint);
    EXPECT_EQ(out, c.Units) << std::hex << uint32_t{c.CodePoint};
  }
  // In order: a letter, a lone low, a high followed by another high, a proper pair and a high at
  // the end.
  const std::u16string hostile = {u'a', 0xDE00, 0xD83D, 0xD83D, 0xDE00, 0xD800};
  std::u16string again;
  // The loop has no step of its own; Utf16Decode moves the position, by at least one unit while
  // any are left.
  for (size_t pos = 0; pos < hostile.size();) Utf16Append(again, Utf16Decode(hostile, pos));
  EXPECT_EQ(again, hostile);
}

TEST(Utf8Positions, CutsAndOffsetsFallOnSequenceStarts) {
  EXPECT_EQ(Utf8CutPoint(kMixed, 100), kMixed.size());
  EXPECT_EQ(Utf8CutPoint(kMixed, kMixed.size()), kMixed.size());
  // The sequences start at 0, 1, 3 and 6 in ten bytes. Cutting at 9 would leave part of the last
  // one, so the cut falls back to 6.
  EXPECT_EQ(Utf8CutPoint(kMixed, 9), 6u) << "inside the four-byte sequence";
  EXPECT_EQ(Utf8CutPoint(kMixed, 6), 6u) << "just before it";
  EXPECT_EQ(Utf8CutPoint(kMixed, 2), 1u) << "inside the two-byte sequence";
  // With no sequence start to fall back to, the cut goes to the beginning.
  EXPECT_EQ(Utf8CutPoint("\x80\x80\x80", 2), 0u) << "continuation bytes only";
  // Character 4 is one past the last and gives the length; asking further gives the same instead
  // of running over.
  const size_t offsets[] = {0, 1, 3, 6, kMixed.size(), kMixed.size()};
  for (size_t i = 0; i < std::size(offsets); ++i) EXPECT_EQ(Utf8OffsetOfChar(kMixed, i), offsets[i]) << i;
}

TEST(Utf16Encoding, LittleAndBigEndian) {
  // The length is passed because the bytes contain zeros, at which a plain literal would end.
  const std::string le("A\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10);
  const std::string be("\0A\0\xE9\x20\xAC\xD8\x3D\xDE\x00", 10);
  EXPECT_EQ(TEncoding::Unicode()->GetBytes(kMixed), le);
  EXPECT_EQ(TEncoding::BigEndianUnicode()->GetBytes(kMixed), be);
  EXPECT_EQ(TEncoding::Unicode()->GetString(le), kMixed);
  EXPECT_EQ(TEncoding::BigEndianUnicode()->GetString(be), kMixed);
}

TEST(Utf16Encoding, MalformedInputBecomesReplacementCharacters) {
  const TEncoding* le = TEncoding::Unicode();
  EXPECT_EQ(le->GetString(std::string("\x3D\xD8" "a\0", 4)), kFffd + "a") << "high without low";
  EXPECT_EQ(le->GetString(std::string("\x00\xDE" "b\0", 4)), kFffd + "b") << "low alone";
  EXPECT_EQ(le->GetString(std::string("\x3D\xD8", 2)), kFffd) << "high at the end";
  // The first two bytes form a whole unit; the single byte left over cannot, and becomes one
  // replacement.
  EXPECT_EQ(le->GetString(std::string("a\0b", 3)), "a" + kFffd) << "odd byte count";
  EXPECT_EQ(TEncoding::BigEndianUnicode()->GetString(std::string("\xD8\x3D\xD8\x3D\xDE\x00", 6)),
            kFffd + "\xF0\x9F\x98\x80")
      << "two highs, the second one paired";
}

TEST(AnsiEncoding, Windows1252) {
  const TEncoding* ansi = TEncoding::ANSI();
  EXPECT_EQ(ansi->GetString("\x80"), "\xE2\x82\xAC");           // U+20AC
  EXPECT_EQ(ansi->GetString("\x9F"), "\xC5\xB8");               // U+0178
  EXPECT_EQ(ansi->GetString("\x92"), "\xE2\x80\x99");           // U+2019
  // The five bytes without a character map to the control codes of the same value. That gives all
  // 256 bytes a distinct character, which the loop below needs to get each byte back.
  EXPECT_EQ(ansi->GetString("\x81\x8D\x8F\x90\x9D"),            // undefined: C1 controls
            "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
  EXPECT_EQ(ansi->GetString("caf\xE9 \xA0"), "caf\xC3\xA9 \xC2\xA0");

  EXPECT_EQ(ansi->GetBytes("\xE2\x82\xAC\xC3\xA9\xC5\xB8\xC2\x81"), "\x80\xE9\x9F\x81");
  // One question mark per character, not per byte: the four-byte sequence gives a single one.
  EXPECT_EQ(ansi->GetBytes("\xC4\x80 \xF0\x9F\x98\x80"), "? ?") << "characters the code page lacks";
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(ansi->GetBytes(ansi->GetString(byte)), byte) << "byte " << b;
  }
}

TEST(AsciiEncoding, SevenBitsOnly) {
  // The two directions use different substitutes: decoding can use U+FFFD, while encoding has to
  // stay within seven bits and writes a question mark.
  EXPECT_EQ(TEncoding::ASCII()->GetString("ab\x80" "c\xFF"), "ab" + kFffd + "c" + kFffd);
  EXPECT_EQ(TEncoding::ASCII()->GetBytes("a\xC3\xA9\xF0\x9F\x98\x80z"), "a??z");
}

TEST(EncodingProperties, PreamblesAndByteCounts) {
  EXPECT_EQ(TEncoding::UTF8()->GetPreamble(), "\xEF\xBB\xBF");
  EXPECT_EQ(TEncoding::Unicode()->GetPreamble(), "\xFF\xFE");
  EXPECT_EQ(TEncoding::BigEndianUnicode()->GetPreamble(), "\xFE\xFF");
  EXPECT_EQ(TEncoding::ANSI()->GetPreamble(), "");
  EXPECT_EQ(TEncoding::ASCII()->GetPreamble(), "");
  // Compares pointers: the default is the same shared object, not an equal copy.
  EXPECT_EQ(TEncoding::Default(), TEncoding::UTF8());
  EXPECT_TRUE(TEncoding::ANSI()->IsSingleByte());
  EXPECT_FALSE(TEncoding::UTF8()->IsSingleByte());

  // The bound must hold whether characters are counted as code points or
  // as UTF-16 units, and must not overflow.
  const std::string samples[] = {"\xF0\x9F\x98\x80", "\xE2\x82\xAC", kMixed, "plain"};
  for (const TEncoding* enc : {TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode()}) {
    for (const auto& s : samples) {
      // U+1F600 is the tight case: it counts as one character but takes four bytes in all three
      // encodings.
      EXPECT_LE(enc->GetBytes(s).size(), enc->GetMaxByteCount(Utf8Length(s))) << enc->EncodingName();
    }
    // Several bytes per character would exceed size_t here, so the result stops at SIZE_MAX
    // instead of wrapping to a small number that a caller might allocate.
    EXPECT_EQ(enc->GetMaxByteCount(SIZE_MAX / 2), SIZE_MAX);
  }
  EXPECT_EQ(TEncoding::ANSI()->GetMaxByteCount(7), 7u);
}

TEST(EncodingProperties, DetectsByteOrderMarks) {
  struct Case {
    std::string Bytes;
    const TEncoding* Expected;
    size_t Length;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF<a/>", TEncoding::UTF8(), 3},
      {"\xFF\xFE<\0", TEncoding::Unicode(), 2},
      {"\xFE\xFF\0<", TEncoding::BigEndianUnicode(), 2},
      {"\xEF\xBB", nullptr, 0},
      {"<a/>", nullptr, 0},
      {"", nullptr, 0},
  };
  for (const auto& c : cases) {
    // Starts at a value no case expects, so a call that finds no mark must set the length to 0 and
    // not leave it untouched.
    size_t length = 99;
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.Bytes.data());
    EXPECT_EQ(TEncoding::GetBufferEncoding(bytes, c.Bytes.size(), length), c.Expected) << c.Bytes;
    EXPECT_EQ(length, c.Length) << c.Bytes;
  }
}

}  // namespace
