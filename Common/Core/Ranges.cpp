/*
 * Orders the layout's chunk records, and resets and prints the state of single characters.
 * TCharInfo's constructor runs Init, so a new record and a reused one get their starting values
 * from the same place.
 */
#include "Common/Core/Ranges.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

int TSVGLayoutInfo::Compare(const TSVGLayoutInfo& aLeft, const TSVGLayoutInfo& aRight) {
  // Ids are compared, not subtracted, since the difference of two distant ints could overflow. The
  // kind decides first: an id counts only between equal kinds.
  if (aLeft.Kind == aRight.Kind) return aLeft.ID < aRight.ID ? -1 : (aLeft.ID > aRight.ID ? 1 : 0);
  return static_cast<int>(aLeft.Kind) - static_cast<int>(aRight.Kind);
}

void TCharInfo::Init(char16_t aInputChar, TSVGWhiteSpace aWhitespace, int aCharIndex) {
  FInputChar = aInputChar;
  FWhiteSpace = aWhitespace;
  FCharIndex = aCharIndex;
  FX = 0;
  FY = 0;
  FR = 0;
  FHidden = false;
  FAddressable = true;
  FMiddle = false;
  FAnchored = false;
  FXAdjust = 1;
  FYAdjust = 1;
  FGlyphIndex = -1;
  FGlyphCount = 1;
  FGlyphBox = TSVGRect::CreateUndefined();
}

std::string TCharInfo::AsString() const {
  // A lone surrogate half comes out as U+FFFD.
  std::string character;
  platform::rtl::Utf8Append(character, FInputChar);
  auto boolText = [](bool value) { return value ? "True" : "False"; };
  return platform::rtl::Format(
      "Char: %s CharIndex: %d X: %3.2f Y: %3.2f Addressable: %s Anchored: %s ",
      {character, FCharIndex, FX, FY, boolText(FAddressable), boolText(FAnchored)});
}

}  // namespace vekt
