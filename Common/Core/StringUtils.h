#pragma once
// Small string routines of the markup side and the image lists: splitting
// names and making item names unique.

#include <string>
#include <string_view>

namespace vekt {

namespace platform::rtl {
class TStringList;
}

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
