#pragma once
// UTF-8 and UTF-16 helpers. Invalid sequences decode to U+FFFD.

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

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace vekt::platform::rtl
