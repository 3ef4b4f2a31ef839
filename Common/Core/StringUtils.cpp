/*
 * Compares, splits and numbers short texts such as keywords and item names. Comparison folds ASCII
 * letters only, so it needs no locale and leaves UTF-8 bytes alone. UniqueName builds on the
 * helpers here: it trims a name, splits off its trailing number and compares the bases without
 * regard to case. The functions share no state and hand back strings of their own.
 */
#include "Common/Core/StringUtils.h"

#include <algorithm>

#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

std::string AsciiLower(std::string_view aText) {
  std::string result(aText);
  for (char& c : result) c = AsciiLower(c);
  return result;
}

bool SameTextNoCase(std::string_view aLeft, std::string_view aRight) {
  return aLeft.size() == aRight.size() &&
         std::equal(aLeft.begin(), aLeft.end(), aRight.begin(),
                    [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

bool StartsWithNoCase(std::string_view aText, std::string_view aPrefix) {
  return aText.size() >= aPrefix.size() && SameTextNoCase(aText.substr(0, aPrefix.size()), aPrefix);
}

bool IsOneOf(std::string_view aText, std::initializer_list<std::string_view> aNames) {
  return std::find(aNames.begin(), aNames.end(), aText) != aNames.end();
}

namespace {

std::string_view Trim(std::string_view text) {
  // Like the class library's Trim: control characters and spaces.
  while (!text.empty() && static_cast<uint8_t>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<uint8_t>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

struct TNumberedName {
  std::string_view Base;
  int Number = -1;  // -1: no trailing number
};

// Counting stops at 10 digits, which is enough to tell that a run exceeds the limit of 5; the
// limit also keeps the sum well inside an int. A longer run, or a name made of digits alone,
// counts as a plain name: "Icon12" gives "Icon" and 12, "2024" stays whole.
TNumberedName SplitNumber(std::string_view name) {
  constexpr size_t kMaxCounted = 10;
  constexpr size_t kMaxNumberDigits = 5;
  size_t digits = 0;
  while (digits < kMaxCounted && digits < name.size() && name[name.size() - 1 - digits] >= '0' &&
         name[name.size() - 1 - digits] <= '9')
    ++digits;
  if (digits == 0 || digits > kMaxNumberDigits || digits == name.size()) return {name, -1};
  int number = 0;
  for (char c : name.substr(name.size() - digits)) number = number * 10 + (c - '0');
  return {name.substr(0, name.size() - digits), number};
}

}  // namespace

// Characters are counted as UTF-8 sequences, so a split never falls inside a well-formed one:
// index 2 in "aéb" is byte 3. The min keeps a sequence cut off at the end of the text from moving
// pos past it.
bool SplitStr(std::string_view aText, int aIndex, std::string& aLeft, std::string& aRight) {
  if (aIndex < 0) return false;
  size_t pos = 0;
  for (int i = 0; i < aIndex && pos < aText.size(); ++i)
    pos += std::min(platform::rtl::Utf8SequenceLength(static_cast<uint8_t>(aText[pos])), aText.size() - pos);
  aLeft = aText.substr(0, pos);
  aRight = aText.substr(pos);
  return true;
}

// An empty separator is found at position 0, which gives an empty aLeft and the whole text in
// aRight.
bool SplitStr(std::string_view aText, std::string_view aSeparator, std::string& aLeft, std::string& aRight) {
  const size_t at = aText.find(aSeparator);
  if (at == std::string_view::npos) return false;
  aLeft = aText.substr(0, at);
  aRight = aText.substr(at + aSeparator.size());
  return true;
}

std::string UniqueName(std::string_view aName, const platform::rtl::TStringList* aList) {
  const std::string_view name = Trim(aName);
  if (aList == nullptr) return std::string(name);
  const TNumberedName candidate = SplitNumber(name);
  int highest = -1;
  bool taken = false;
  for (const std::string& entry : *aList) {
    const TNumberedName other = SplitNumber(Trim(entry));
    // The bases are trimmed again because a space may precede the number: "Icon 2" and "Icon2"
    // share the base "Icon" and so collide.
    if (!SameTextNoCase(Trim(other.Base), Trim(candidate.Base))) continue;
    highest = std::max(highest, other.Number);
    if (other.Number == candidate.Number) taken = true;
  }
  std::string result(candidate.Base);
  // The lower bound of 1 serves a list where no entry of this base has a number: highest is then
  // -1, and a second "Icon" becomes "Icon1". With "Icon" and "Icon7" in the list it becomes
  // "Icon8".
  if (taken) return result + std::to_string(std::max(highest + 1, 1));
  if (candidate.Number >= 0) result += std::to_string(candidate.Number);
  return result;
}

}  // namespace vekt
