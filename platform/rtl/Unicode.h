#pragma once
// UTF-8 and UTF-16 helpers. Invalid UTF-8 decodes to U+FFFD; a lone UTF-16
// surrogate decodes to its own value (see Utf16Decode).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vekt::platform::rtl {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Appends a code point as UTF-8 (surrogates and values past U+10FFFF as U+FFFD).
void Utf8Append(std::string& out, char32_t codePoint);
// Decodes the code point starting at text[pos] and advances pos past it; an
// invalid sequence gives U+FFFD and pos moves past its longest valid-looking
// prefix (at least one byte). At or past the end: 0, pos unchanged.
char32_t Utf8Decode(std::string_view text, size_t& pos);
// Number of code points in a UTF-8 string.
size_t Utf8Length(std::string_view text);
// Byte length of the UTF-8 sequence a lead byte announces (1 for invalid bytes).
inline size_t Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The largest cut at most maxBytes long that does not split a UTF-8
// sequence (text.size() when the text is no longer than that).
size_t Utf8CutPoint(std::string_view text, size_t maxBytes);
// Byte offset of the code point with index charIndex, counting each byte
// that is not a continuation byte as one; text.size() when there are fewer.
size_t Utf8OffsetOfChar(std::string_view text, size_t charIndex);

inline constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
inline constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Decodes the code point whose first UTF-16 unit is unitAt(pos), of count
// units, and moves pos past it: two units for a surrogate pair, else one. A
// lone surrogate (a high one not followed by a low one, or a low one on its
// own) comes back as its own value, one unit long, so that positions keep
// counting units; IsSurrogate tells it apart and Utf8Append writes it as
// U+FFFD. At or past the end: 0, pos unchanged. For units that are not
// stored as char16_t (byte-swapped input); text goes through Utf16Decode.
template <class TUnitAt>
inline char32_t Utf16DecodeUnits(TUnitAt unitAt, size_t count, size_t& pos) {
  if (pos >= count) return 0;
  const char32_t unit = unitAt(pos);
  if (IsHighSurrogate(unit) && pos + 1 < count) {
    const char32_t low = unitAt(pos + 1);
    if (IsLowSurrogate(low)) {
      pos += 2;
      return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  ++pos;
  return unit;
}

inline char32_t Utf16Decode(std::u16string_view text, size_t& pos) {
  return Utf16DecodeUnits([text](size_t i) { return text[i]; }, text.size(), pos);
}

// Writes a code point as UTF-16 into out and returns the number of units
// (1 or 2). A surrogate value is written as that one unit, so decoding and
// encoding again gives back the same units; past U+10FFFF gives U+FFFD.
inline size_t Utf16Encode(char32_t codePoint, char16_t (&out)[2]) {
  if (codePoint < 0x10000) {
    out[0] = static_cast<char16_t>(codePoint);
    return 1;
  }
  if (codePoint > 0x10FFFF) {
    out[0] = static_cast<char16_t>(kReplacementChar);
    return 1;
  }
  out[0] = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
  return 2;
}

// Appends a code point as UTF-16, as Utf16Encode writes it.
inline void Utf16Append(std::u16string& out, char32_t codePoint) {
  char16_t units[2];
  out.append(units, Utf16Encode(codePoint, units));
}

std::u16string Utf8ToUtf16(std::string_view text);
// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace vekt::platform::rtl
