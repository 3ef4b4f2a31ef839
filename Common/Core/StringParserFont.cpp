#include <string>
#include <string_view>

#include "Common/Core/PaintRecords.h"
#include "Common/Core/Ranges.h"
#include "Common/Core/StringParser.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {

constexpr uint32_t kMaxCodePoint = 0x10FFFF;

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A whole text of hexadecimal digits as a code point; false for an empty
// text, another character or a value beyond the Unicode range.
bool ConvertHexCodePoint(std::string_view aText, uint32_t& aValue) {
  if (aText.empty()) return false;
  uint32_t value = 0;
  for (char c : aText) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return false;
    value = value * 16 + static_cast<uint32_t>(digit);
    if (value > kMaxCodePoint) return false;
  }
  aValue = value;
  return true;
}

std::string ReplaceWildcards(std::string_view aText, char aDigit) {
  std::string result(aText);
  for (char& c : result)
    if (c == '?') c = aDigit;
  return result;
}

// Adds the UTF-16 code units that a range of code points occupies. Text is
// matched against the ranges one UTF-16 unit at a time, so characters beyond
// U+FFFF are found by their surrogates: a range that reaches past U+FFFF
// also covers the surrogate block instead of wrapping into unrelated
// characters.
void AppendCodePointRange(TSVGUnicodeRange& aOutput, uint32_t aFrom, uint32_t aTo) {
  constexpr uint32_t kSurrogateFirst = 0xD800;
  constexpr uint32_t kSurrogateLast = 0xDFFF;
  if (aFrom > 0xFFFF) {
    aOutput.push_back(TSVGCharRange::Init(kSurrogateFirst, kSurrogateLast));
    return;
  }
  if (aTo <= 0xFFFF) {
    aOutput.push_back(TSVGCharRange::Init(static_cast<char16_t>(aFrom), static_cast<char16_t>(aTo)));
    return;
  }
  aOutput.push_back(TSVGCharRange::Init(static_cast<char16_t>(aFrom), 0xFFFF));
  if (aFrom > kSurrogateFirst) aOutput.push_back(TSVGCharRange::Init(kSurrogateFirst, kSurrogateLast));
}

// A code point that UTF-8 text can hold.
bool IsScalarValue(uint32_t aValue) {
  return aValue != 0 && aValue <= kMaxCodePoint && (aValue < 0xD800 || aValue > 0xDFFF);
}

}  // namespace

std::string TSVGStringParser::ReadFontName() {
  ResetError();
  if (FPos < 0) FPos = 0;
  SkipWhiteSpace();
  if (AtEnd()) return std::string();
  const char quote = Peek();
  if (quote != '"' && quote != '\'') return ReadDelimited(",;");
  ++FPos;
  std::string name = ReadDelimited(std::string_view(&quote, 1));
  if (!AtEnd()) ++FPos;
  return name;
}

void TSVGStringParser::ReadFontNameList(platform::rtl::TStringList& aOutput) {
  ResetError();
  aOutput.Clear();
  while (!AtEnd()) {
    const int32_t start = FPos;
    std::string name = ReadFontName();
    if (!name.empty()) aOutput.Add(std::move(name));
    SkipWhiteSpace();
    ReadValue(",", true);
    // A character that ends a name without being a separator (";") would
    // otherwise be met again and again.
    if (FPos == start) break;
  }
}

bool TSVGStringParser::ReadFontSize(TSVGFontSize& aOutput) {
  ResetError();
  if (NextCharIsNumber()) {
    TSVGDimension size;
    if (!ReadDimension(size)) return false;
    const bool relative = size.DimType == dimPerc || size.DimType == dimEm || size.DimType == dimEx;
    if (size.DimValue < 0 && !relative) return false;
    aOutput = TSVGFontSize::Init(fsValue, size);
    return true;
  }
  TSVGFontSizeMode mode = fsMedium;
  if (!ReadFontSizeMode(mode)) return false;
  aOutput = TSVGFontSize::Init(mode, SVGDim(12));
  return true;
}

TSVGUnicodeRange TSVGStringParser::ReadUnicodeRange() {
  ResetError();
  if (FPos < 0) FPos = 0;
  TSVGUnicodeRange result;
  while (!AtEnd()) {
    SkipWhiteSpace();
    if (AtEnd()) break;
    if (ReadValue("U+")) {
      const std::string first = ReadDelimited(std::string_view(" \r\n\t-,", 6));
      if (first.empty()) break;
      SkipWhiteSpace();
      uint32_t from = 0, to = 0;
      if (ReadValue("-", true)) {
        const std::string last = ReadDelimited(std::string_view(" \r\n\t,", 5));
        if (ConvertHexCodePoint(first, from) && ConvertHexCodePoint(last, to)) AppendCodePointRange(result, from, to);
      } else if (ConvertHexCodePoint(ReplaceWildcards(first, '0'), from) &&
                 ConvertHexCodePoint(ReplaceWildcards(first, 'F'), to)) {
        AppendCodePointRange(result, from, to);
      }
    } else {
      const char32_t c = ReadChar();
      AppendCodePointRange(result, c, c);
    }
    SkipWhiteSpace();
    if (!ReadValue(",", true)) break;
  }
  return result;
}

std::string TSVGStringParser::ReadUnicodeRef() {
  ResetError();
  std::string whole = ToString();
  if (FPos < 0 || !ReadValue("&#", true)) return whole;
  const bool hex = ReadValue("x", true);
  uint32_t value = 0;
  int digits = 0;
  while (!AtEnd()) {
    const char c = Peek();
    const int digit = hex ? HexDigitValue(c) : (IsDigit(c) ? c - '0' : -1);
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    if (value > kMaxCodePoint) return whole;
    ++digits;
    ++FPos;
  }
  if (digits == 0 || !IsScalarValue(value)) return whole;
  std::string result;
  platform::rtl::Utf8Append(result, value);
  return result;
}

}  // namespace vekt
