#pragma once
// Script itemisation, shaping and placement over HarfBuzz with the fonts of
// the font stand-in. Items split where the script or the bidi level
// changes, and after 4096 UTF-16 units; the caller gives the resolved levels (SCRIPT_CONTROL::pLevels),
// as no bidi algorithm runs here. Glyphs of right-to-left items come in
// visual order, each unit's cluster entry naming the glyph of its cluster
// that comes logically first.

#include <cstdint>

#include "platform/gdi/Fonts.h"

namespace vekt::platform::gdi {

inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000Au);
inline constexpr HRESULT USP_E_SCRIPT_NOT_IN_FONT = static_cast<HRESULT>(0x80040200u);

// Scripts are ISO 15924 tags as HarfBuzz numbers them; 0 shapes nothing:
// one glyph per character from the character map.
inline constexpr uint32_t SCRIPT_UNDEFINED = 0;
inline constexpr DWORD SGCM_RTL = 1;

using OPENTYPE_TAG = uint32_t;

struct SCRIPT_CONTROL {
  // Resolved embedding levels, one per UTF-16 unit of the itemised text;
  // null: every unit takes the state's level.
  const BYTE* pLevels = nullptr;
};

struct SCRIPT_STATE {
  BYTE uBidiLevel = 0;
};

struct SCRIPT_ANALYSIS {
  uint32_t eScript = SCRIPT_UNDEFINED;
  bool fRTL = false;
  bool fLayoutRTL = false;
  bool fLogicalOrder = false;
  bool fNoGlyphIndex = false;
  SCRIPT_STATE s;
};

struct SCRIPT_ITEM {
  int iCharPos = 0;
  SCRIPT_ANALYSIS a;
};

struct SCRIPT_VISATTR {
  bool fClusterStart = false;
  bool fDiacritic = false;
  bool fZeroWidth = false;
};

struct GOFFSET {
  LONG du = 0;
  LONG dv = 0;
};

struct ABC {
  int abcA = 0;
  UINT abcB = 0;
  int abcC = 0;
};

struct SCRIPT_FONTPROPERTIES {
  int cBytes = sizeof(SCRIPT_FONTPROPERTIES);
  WORD wgBlank = 0;
  WORD wgDefault = 0;
  WORD wgInvalid = 0;
  WORD wgKashida = 0xFFFF;
  int iKashidaWidth = 0;
};

struct OPENTYPE_FEATURE_RECORD {
  OPENTYPE_TAG tagFeature = 0;
  LONG lParameter = 0;
};

struct TEXTRANGE_PROPERTIES {
  OPENTYPE_FEATURE_RECORD* potfRecords = nullptr;
  int cotfRecords = 0;
};

struct SCRIPT_CHARPROP {
  bool fCanGlyphAlone = false;
};

struct SCRIPT_GLYPHPROP {
  SCRIPT_VISATTR sva;
};

// The font a cache was made for and the positions of its last shaping,
// which placement of the same glyphs returns.
struct TScriptCache;
using SCRIPT_CACHE = TScriptCache*;

// aItems gets the items and one entry past them at the text's end, so it
// needs room for one more item than the text has; E_OUTOFMEMORY when
// aMaxItems is too small.
HRESULT ScriptItemize(const char16_t* aChars, int aCount, int aMaxItems, const SCRIPT_CONTROL* aControl,
                      const SCRIPT_STATE* aState, SCRIPT_ITEM* aItems, int* aItemCount);
// Also the OpenType script tag of each item.
HRESULT ScriptItemizeOpenType(const char16_t* aChars, int aCount, int aMaxItems, const SCRIPT_CONTROL* aControl,
                              const SCRIPT_STATE* aState, SCRIPT_ITEM* aItems, OPENTYPE_TAG* aScriptTags,
                              int* aItemCount);
// The visual order of runs from their levels.
HRESULT ScriptLayout(int aRuns, const BYTE* aLevels, int* aVisualToLogical, int* aLogicalToVisual);

// Glyphs of one item with the font selected into aDC (or the cache's font
// when aDC is null: E_PENDING when the cache has none). E_OUTOFMEMORY when
// more than aMaxGlyphs glyphs result; USP_E_SCRIPT_NOT_IN_FONT when the
// font has none of the item's letters.
HRESULT ScriptShape(HDC aDC, SCRIPT_CACHE* aCache, const char16_t* aChars, int aCount, int aMaxGlyphs,
                    SCRIPT_ANALYSIS* aAnalysis, WORD* aGlyphs, WORD* aLogClust, SCRIPT_VISATTR* aVisAttr,
                    int* aGlyphCount);
HRESULT ScriptShapeOpenType(HDC aDC, SCRIPT_CACHE* aCache, SCRIPT_ANALYSIS* aAnalysis, OPENTYPE_TAG aScriptTag,
                            OPENTYPE_TAG aLangSysTag, int* aRangeChars, TEXTRANGE_PROPERTIES** aRangeProperties,
                            int aRanges, const char16_t* aChars, int aCount, int aMaxGlyphs, WORD* aLogClust,
                            SCRIPT_CHARPROP* aCharProps, WORD* aGlyphs, SCRIPT_GLYPHPROP* aGlyphProps,
                            int* aGlyphCount);
// Advances in logical units, offsets and the ABC width of shaped glyphs.
HRESULT ScriptPlace(HDC aDC, SCRIPT_CACHE* aCache, const WORD* aGlyphs, int aGlyphCount,
                    const SCRIPT_VISATTR* aVisAttr, SCRIPT_ANALYSIS* aAnalysis, int* aAdvances, GOFFSET* aOffsets,
                    ABC* aABC);
HRESULT ScriptPlaceOpenType(HDC aDC, SCRIPT_CACHE* aCache, SCRIPT_ANALYSIS* aAnalysis, OPENTYPE_TAG aScriptTag,
                            OPENTYPE_TAG aLangSysTag, int* aRangeChars, TEXTRANGE_PROPERTIES** aRangeProperties,
                            int aRanges, const char16_t* aChars, WORD* aLogClust, SCRIPT_CHARPROP* aCharProps,
                            int aCount, const WORD* aGlyphs, const SCRIPT_GLYPHPROP* aGlyphProps, int aGlyphCount,
                            int* aAdvances, GOFFSET* aOffsets, ABC* aABC);
// Nominal glyphs (mirrored characters with SGCM_RTL); S_FALSE when some
// character has none (its glyph is the default glyph).
HRESULT ScriptGetCMap(HDC aDC, SCRIPT_CACHE* aCache, const char16_t* aChars, int aCount, DWORD aFlags,
                      WORD* aGlyphs);
HRESULT ScriptGetFontProperties(HDC aDC, SCRIPT_CACHE* aCache, SCRIPT_FONTPROPERTIES* aProperties);
HRESULT ScriptFreeCache(SCRIPT_CACHE* aCache);

}  // namespace vekt::platform::gdi
