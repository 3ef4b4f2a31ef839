#pragma once
// Small string routines of the markup side and the image lists: ASCII case
// folding, splitting names and making item names unique.

#include <initializer_list>
#include <string>
#include <string_view>

namespace vekt {

namespace platform::rtl {
class TStringList;
}

// ASCII letter case folding, as keywords, names and units are compared:
// other bytes (digits, punctuation, UTF-8 sequences) stay as they are.
constexpr char AsciiLower(char aChar) noexcept {
  return aChar >= 'A' && aChar <= 'Z' ? static_cast<char>(aChar + ('a' - 'A')) : aChar;
}
std::string AsciiLower(std::string_view aText);
// Equality, and a prefix test, ignoring ASCII letter case.
bool SameTextNoCase(std::string_view aLeft, std::string_view aRight);
bool StartsWithNoCase(std::string_view aText, std::string_view aPrefix);
// Whether aText equals one of aNames, letter case included.
bool IsOneOf(std::string_view aText, std::initializer_list<std::string_view> aNames);

// aLeft := the first aIndex characters, aRight := the rest (an index past
// the end gives the whole text and nothing); false for a negative index.
bool SplitStr(std::string_view aText, int aIndex, std::string& aLeft, std::string& aRight);
// Splits at the first occurrence of aSeparator (case-sensitive); false, with
// the outputs unchanged, when it does not occur.
bool SplitStr(std::string_view aText, std::string_view aSeparator, std::string& aLeft, std::string& aRight);

// The trimmed name, made unique within aList: a name that collides with an
// entry (same base, ignoring letter case, and the same trailing number or
// both none) gets the base followed by one more than the highest number in
// use. A trailing number is a run of 1 to 5 digits after another character.
// Without a list the trimmed name is returned.
std::string UniqueName(std::string_view aName, const platform::rtl::TStringList* aList);

}  // namespace vekt
