#pragma once
// Which characters stand upright in vertical text.

namespace vekt {

// Whether aCodePoint keeps its upright form in a vertical line, as the
// ideographs, kana, hangul and the symbols of those scripts do (Unicode's
// vertical orientation U); every other character is turned sideways with
// the line.
bool IsUprightInVerticalText(char32_t aCodePoint);

}  // namespace vekt
