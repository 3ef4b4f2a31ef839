#pragma once
// Ranges and per-character records of the text layout, and the small metric,
// image and pixel records filled by the font and image code.

#include <cstdint>
#include <string>

#include "Common/Core/Enumerations.h"
#include "Common/Core/GeomTypes.h"
#include "Common/Core/Iri.h"

namespace vekt {

// A run of characters [start, start + length) carrying one attribute value.
class TSVGIntegerRange {
 public:
  TSVGIntegerRange(int aStartPos, int aLength) : FStartPos(aStartPos), FLength(aLength) {}
  virtual ~TSVGIntegerRange() = default;

  void IncLength() { ++FLength; }
  bool Includes(int aValue) const {
    return aValue >= FStartPos && static_cast<int64_t>(aValue) < int64_t{FStartPos} + FLength;
  }

  int FStartPos;
  int FLength;
};

class TSVGFontFamilyRange : public TSVGIntegerRange {
 public:
  TSVGFontFamilyRange(int aStartPos, int aLength, std::string aFontFamily)
      : TSVGIntegerRange(aStartPos, aLength), FFontFamily(std::move(aFontFamily)) {}
  std::string FFontFamily;
};

class TSVGFontSizeRange : public TSVGIntegerRange {
 public:
  TSVGFontSizeRange(int aStartPos, int aLength, double aFontSize)
      : TSVGIntegerRange(aStartPos, aLength), FFontSize(aFontSize) {}
  double FFontSize;
};

class TSVGFontWeightRange : public TSVGIntegerRange {
 public:
  TSVGFontWeightRange(int aStartPos, int aLength, TSVGFontWeight aFontWeight)
      : TSVGIntegerRange(aStartPos, aLength), FFontWeight(aFontWeight) {}
  TSVGFontWeight FFontWeight;
};

class TSVGFontStyleRange : public TSVGIntegerRange {
 public:
  TSVGFontStyleRange(int aStartPos, int aLength, TSVGFontStyle aFontStyle)
      : TSVGIntegerRange(aStartPos, aLength), FFontStyle(aFontStyle) {}
  TSVGFontStyle FFontStyle;
};

class TSVGFontStretchRange : public TSVGIntegerRange {
 public:
  TSVGFontStretchRange(int aStartPos, int aLength, TSVGFontStretch aFontStretch)
      : TSVGIntegerRange(aStartPos, aLength), FFontStretch(aFontStretch) {}
  TSVGFontStretch FFontStretch;
};

// Which text chunk a range of characters belongs to.
struct TSVGLayoutInfo {
  TSVGChunkKind Kind = ckGlyphsToPaths;
  int ID = 0;

  static constexpr TSVGLayoutInfo Init(TSVGChunkKind aKind, int aID) { return {aKind, aID}; }
  // Orders by kind, then by id; negative, zero or positive.
  static int Compare(const TSVGLayoutInfo& aLeft, const TSVGLayoutInfo& aRight);
};

class TSVGLayoutInfoRange : public TSVGIntegerRange {
 public:
  TSVGLayoutInfoRange(int aStartPos, int aLength, const TSVGLayoutInfo& aInfo)
      : TSVGIntegerRange(aStartPos, aLength), FInfo(aInfo) {}
  TSVGLayoutInfo FInfo;
};

// Layout state of one input character. A text holds one per character,
// so the fields are ordered to leave no padding.
class TCharInfo {
 public:
  TCharInfo(char16_t aInputChar, TSVGWhiteSpace aWhitespace, int aCharIndex) {
    Init(aInputChar, aWhitespace, aCharIndex);
  }

  // Stores the character, its index and white-space mode and resets the
  // layout: at the origin, unrotated, visible, addressable, no glyph yet.
  void Init(char16_t aInputChar, TSVGWhiteSpace aWhitespace, int aCharIndex);
  // One diagnostic line describing the character.
  std::string AsString() const;

  TSVGRect FGlyphBox = TSVGRect::CreateUndefined();
  double FAdvance = 0;
  double FX = 0;
  double FY = 0;
  double FR = 0;
  double FXAdjust = 1;
  double FYAdjust = 1;
  int FCharIndex = 0;
  int FGlyphIndex = -1;
  // The glyphs of the character's cluster, from FGlyphIndex on: marks and
  // the parts of a conjunct come with the character that starts it.
  int FGlyphCount = 1;
  int FGlyphRunIndex = 0;
  char16_t FInputChar = 0;
  TSVGWhiteSpace FWhiteSpace = wsNormal;
  bool FHidden = false;
  bool FAddressable = true;
  bool FMiddle = false;
  bool FAnchored = false;
};

// An inclusive range of UTF-16 code units (unicode-range and glyph ranges).
struct TSVGCharRange {
  char16_t FromChar = 0;
  char16_t ToChar = 0;

  static constexpr TSVGCharRange Init(char16_t aFromChar, char16_t aToChar) {
    return {aFromChar, aToChar};
  }
  constexpr bool InRange(char16_t aChar) const { return FromChar <= aChar && aChar <= ToChar; }
};

struct TFontNames {
  std::string Filename;
  std::string FontFamily;
  std::string FontSubFamily;
  std::string UniqueFontID;
  std::string FontFullName;
};

struct TSVGFontMetrics {
  double UnitsPerEm = 0;
  double Ascent = 0;
  double Descent = 0;
  double UnderlinePosition = 0;
  double UnderlineThickness = 0;
  double StrikeThroughPosition = 0;
  double StrikeThroughThickness = 0;
  double OverlinePosition = 0;
  double OverlineThickness = 0;
};

struct TSVGGlyphMetrics {
  double HorizAdvX = 0;
  double VertOriginX = 0;
  double VertOriginY = 0;
  double VertAdvY = 0;
  TSVGRect Cell = TSVGRect::CreateUndefined();
};

struct TSVGImageInfo {
  TSVGMimeType MimeType{};
  int Width = 0;
  int Height = 0;
  double Gamma = 0;
};

// One 32-bit pixel: bytes B, G, R, A in memory order, which read as one
// 32-bit colour give 0xAARRGGBB.
struct TSVGPixelRec {
  uint8_t B = 0;
  uint8_t G = 0;
  uint8_t R = 0;
  uint8_t A = 0;

  constexpr uint32_t Color() const {
    return uint32_t{A} << 24 | uint32_t{R} << 16 | uint32_t{G} << 8 | B;
  }
  constexpr void SetColor(uint32_t aColor) {
    B = static_cast<uint8_t>(aColor);
    G = static_cast<uint8_t>(aColor >> 8);
    R = static_cast<uint8_t>(aColor >> 16);
    A = static_cast<uint8_t>(aColor >> 24);
  }
  constexpr uint16_t LoWord() const { return static_cast<uint16_t>(Color()); }
  constexpr uint16_t HiWord() const { return static_cast<uint16_t>(Color() >> 16); }
  static constexpr TSVGPixelRec FromColor(uint32_t aColor) {
    TSVGPixelRec pixel;
    pixel.SetColor(aColor);
    return pixel;
  }
};
static_assert(sizeof(TSVGPixelRec) == 4, "a pixel is exactly four bytes");
using PSVGPixelRec = TSVGPixelRec*;

}  // namespace vekt
