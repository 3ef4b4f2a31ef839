// Itemisation, shaping and placement over HarfBuzz.

#include "platform/gdi/Uniscribe.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/fontcore/Shaping.h"
#include "platform/gdi/FontsInternal.h"
#include "platform/rtl/Unicode.h"

namespace vekt::platform::gdi {

struct TScriptCache {
  RefPtr<TFaceData> Face;
  // Logical units per font unit; placement multiplies the stored advances and offsets by it.
  double Scale = 0;
  hb_buffer_t* Buffer = hb_buffer_create();
  // The last shaping, in output order, in font units.
  std::vector<WORD> Glyphs;
  // Entry k of this and the two offset arrays belongs to Glyphs[k]; Shape resizes all four
  // together.
  std::vector<int32_t> Advances;
  std::vector<int32_t> OffsetsX;
  std::vector<int32_t> OffsetsY;

  ~TScriptCache() { hb_buffer_destroy(Buffer); }
};

namespace {

// Longer stretches of one script and level become several items, so a
// cluster entry (16 bits) always reaches its glyph and one hostile item
// cannot grow the shaper's buffers without bound; longer items are refused.
constexpr int kMaxItemLength = 4096;

// Spaces, digits and most punctuation are common and many combining marks are inherited, so they
// say nothing about which script a font must support.
bool IsRealScript(hb_script_t aScript) {
  return aScript != HB_SCRIPT_COMMON && aScript != HB_SCRIPT_INHERITED && aScript != HB_SCRIPT_UNKNOWN &&
         aScript != HB_SCRIPT_INVALID;
}

// The cache bound to the font of the device context, made on first use.
HRESULT Bind(HDC aDC, SCRIPT_CACHE* aCache, TScriptCache*& aBound) {
  if (!aCache) return E_INVALIDARG;
  TGdiFont* font = aDC ? SelectedFont(aDC) : nullptr;
  if (!font) {
    // Without a selected font, a cache that was bound earlier still serves. E_PENDING tells the
    // caller to repeat the call with a device context; a context that has no font is an argument
    // error instead.
    if (!*aCache || !(*aCache)->Face) return aDC ? E_INVALIDARG : E_PENDING;
    aBound = *aCache;
    return S_OK;
  }
  // The caller owns the new cache through its pointer and gives it back with ScriptFreeCache.
  if (!*aCache) *aCache = new TScriptCache;
  TScriptCache& cache = **aCache;
  // Clearing the glyphs is enough to retire the old positions: Place takes at least one glyph, so
  // its comparison cannot match an empty list.
  if (cache.Face != font->Face || cache.Scale != font->Scale) {
    cache.Face = font->Face;
    cache.Scale = font->Scale;
    cache.Glyphs.clear();
  }
  aBound = &cache;
  return S_OK;
}

// Answers 0, the missing glyph, both when the character map has no entry and when the glyph number
// does not fit the 16-bit WORD.
WORD NominalGlyph(TFaceData& aFace, uint32_t aCodePoint) {
  hb_codepoint_t glyph = 0;
  if (!hb_font_get_nominal_glyph(aFace.HbFont(), aCodePoint, &glyph) || glyph > 0xFFFF) glyph = 0;
  return static_cast<WORD>(glyph);
}

// Whether the font has none of the text's letters while it has letters.
bool LacksScript(TFaceData& aFace, const std::u16string& aText) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  bool anyLetter = false;
  for (size_t pos = 0; pos < aText.size();) {
    const uint32_t codePoint = rtl::Utf16Decode(aText, pos);
    // Utf16Decode has already moved pos past the character, so skipping it here cannot stall the
    // loop.
    if (!IsRealScript(hb_unicode_script(unicode, codePoint))) continue;
    anyLetter = true;
    if (NominalGlyph(aFace, codePoint) != 0) return false;
  }
  // Text without letters, such as "12 34", returns false here and goes on to be shaped.
  return anyLetter;
}

// One glyph per character from the character map, in logical order.
void MapCharacters(TFaceData& aFace, const std::u16string& aText, fontcore::TShapedGlyphs& aShaped) {
  aShaped = {};
  aShaped.ClusterMap.resize(aText.size());
  for (size_t pos = 0; pos < aText.size();) {
    const size_t start = pos;
    const WORD glyph = NominalGlyph(aFace, rtl::Utf16Decode(aText, pos));
    // Both halves of a surrogate pair point to one glyph: a letter followed by a pair gives the
    // map 0, 1, 1 and two glyphs.
    for (size_t i = start; i < pos; ++i) aShaped.ClusterMap[i] = static_cast<uint16_t>(aShaped.Glyphs.size());
    aShaped.Glyphs.push_back(glyph);
    aShaped.Advances.push_back(std::max(hb_font_get_glyph_h_advance(aFace.HbFont(), glyph), 0));
    aShaped.OffsetsX.push_back(0);
    aShaped.OffsetsY.push_back(0);
  }
}

// What a caller may add to an item's own analysis. The defaults, which ScriptShape passes, mean
// the script of the analysis, no language and no features.
struct TShapeRequest {
  hb_script_t Script = HB_SCRIPT_INVALID;
  hb_language_t Language = nullptr;
  std::vector<hb_feature_t> Features;
};

// Shapes in logical order, keeps the result in the cache in output order and in font units, and
// copies the glyphs out. Place later recognises those glyphs and scales the stored positions, so
// both calls must use the same cache.
HRESULT Shape(HDC aDC, SCRIPT_CACHE* aCache, const char16_t* aChars, int aCount, int aMaxGlyphs,
              SCRIPT_ANALYSIS* aAnalysis, const TShapeRequest& aRequest, WORD* aGlyphs, WORD* aLogClust,
              SCRIPT_VISATTR* aVisAttr, int* aGlyphCount) {
  if (!aChars || aCount <= 0 || aCount > kMaxItemLength || aMaxGlyphs <= 0 || !aAnalysis || !aGlyphs ||
      !aLogClust || !aGlyphCount)
    return E_INVALIDARG;
  *aGlyphCount = 0;
  TScriptCache* cache = nullptr;
  if (const HRESULT hr = Bind(aDC, aCache, cache); FAILED(hr)) return hr;
  TFaceData& face = *cache->Face;
  const std::u16string text(aChars, static_cast<size_t>(aCount));
  fontcore::TShapedGlyphs shaped;
  // An undefined script skips the letter test as well as the shaper. A caller that got
  // USP_E_SCRIPT_NOT_IN_FONT can therefore repeat the call this way and receive glyph 0 for each
  // missing character.
  if (aAnalysis->eScript == SCRIPT_UNDEFINED) {
    MapCharacters(face, text, shaped);
  } else {
    if (LacksScript(face, text)) return USP_E_SCRIPT_NOT_IN_FONT;
    // A script from an OpenType tag takes precedence over the one found by itemisation.
    const hb_script_t script = aRequest.Script != HB_SCRIPT_INVALID ? aRequest.Script
                                                                     : static_cast<hb_script_t>(aAnalysis->eScript);
    fontcore::ShapeLogical(face.HbFont(), cache->Buffer, text, 0, static_cast<uint32_t>(aCount), script,
                           aAnalysis->fRTL, aRequest.Language, shaped, aRequest.Features.data(),
                           static_cast<unsigned>(aRequest.Features.size()));
  }
  const size_t count = shaped.Glyphs.size();
  // Tested before the cache arrays are resized, so a caller can retry with a larger buffer; the
  // glyph count stays 0.
  if (count > static_cast<size_t>(aMaxGlyphs)) return E_OUTOFMEMORY;
  const bool visual = aAnalysis->fRTL && !aAnalysis->fLogicalOrder;
  cache->Glyphs.resize(count);
  cache->Advances.resize(count);
  cache->OffsetsX.resize(count);
  cache->OffsetsY.resize(count);
  for (size_t k = 0; k < count; ++k) {
    // Right-to-left glyphs are stored back to front: of three glyphs, output 0 takes logical 2.
    // With fLogicalOrder set the order stays as shaped.
    const size_t i = visual ? count - 1 - k : k;
    cache->Glyphs[k] = static_cast<WORD>(std::min<uint32_t>(shaped.Glyphs[i], 0xFFFF));
    cache->Advances[k] = shaped.Advances[i];
    // Only the horizontal offset changes sign with the reversal; the vertical one does not depend
    // on direction.
    cache->OffsetsX[k] = visual ? -shaped.OffsetsX[i] : shaped.OffsetsX[i];
    cache->OffsetsY[k] = shaped.OffsetsY[i];
  }
  std::copy(cache->Glyphs.begin(), cache->Glyphs.end(), aGlyphs);
  for (int i = 0; i < aCount; ++i) {
    const uint16_t first = count > 0 ? shaped.ClusterMap[static_cast<size_t>(i)] : 0;
    // Glyph numbers in the map are mirrored along with the glyphs. With three glyphs, the logical
    // entries 0, 0, 2 become 2, 2, 0.
    aLogClust[i] = static_cast<WORD>(visual && count > 0 ? count - 1 - first : first);
  }
  if (aVisAttr) {
    for (size_t k = 0; k < count; ++k) aVisAttr[k] = {};
    for (int i = 0; i < aCount; ++i)
      if (count > 0) aVisAttr[aLogClust[i]].fClusterStart = true;
    // Runs after the cluster starts are marked, because a glyph counts as a diacritic only when it
    // has no width and does not start a cluster. A zero-width glyph that starts one gets
    // fZeroWidth alone.
    for (size_t k = 0; k < count; ++k) {
      aVisAttr[k].fZeroWidth = cache->Advances[k] == 0;
      aVisAttr[k].fDiacritic = cache->Advances[k] == 0 && !aVisAttr[k].fClusterStart;
    }
  }
  *aGlyphCount = static_cast<int>(count);
  return S_OK;
}

HRESULT Place(HDC aDC, SCRIPT_CACHE* aCache, const WORD* aGlyphs, int aGlyphCount, int* aAdvances,
              GOFFSET* aOffsets, ABC* aABC) {
  if (!aGlyphs || aGlyphCount <= 0 || !aAdvances) return E_INVALIDARG;
  TScriptCache* cache = nullptr;
  if (const HRESULT hr = Bind(aDC, aCache, cache); FAILED(hr)) return hr;
  const auto count = static_cast<size_t>(aGlyphCount);
  // The cache remembers just the last shaping, so an item should be placed before the next one is
  // shaped with the same cache. Glyphs that differ in number or value fall back to the font's
  // plain advances with zero offsets, which loses kerning and mark positions.
  const bool shaped = cache->Glyphs.size() == count && std::equal(aGlyphs, aGlyphs + count, cache->Glyphs.begin());
  const double s = cache->Scale;
  int64_t total = 0;
  for (size_t k = 0; k < count; ++k) {
    const int32_t advance = shaped ? cache->Advances[k]
                                   : std::max(hb_font_get_glyph_h_advance(cache->Face->HbFont(), aGlyphs[k]), 0);
    // Each advance is rounded by itself and the total adds the rounded values, so the ABC width
    // matches the advances handed out. At scale 0.01 two advances of 556 give 6 + 6 = 12, not 11.
    aAdvances[k] = static_cast<int>(std::lround(advance * s));
    total += aAdvances[k];
    if (aOffsets)
      aOffsets[k] = shaped ? GOFFSET{static_cast<LONG>(std::lround(cache->OffsetsX[k] * s)),
                                     static_cast<LONG>(std::lround(cache->OffsetsY[k] * s))}
                           : GOFFSET{};
  }
  // The whole width goes into abcB, with no side bearings. That field is unsigned, hence the lower
  // bound of 0.
  if (aABC) *aABC = {0, static_cast<UINT>(std::max<int64_t>(total, 0)), 0};
  return S_OK;
}

HRESULT Itemize(const char16_t* aChars, int aCount, int aMaxItems, const SCRIPT_CONTROL* aControl,
                const SCRIPT_STATE* aState, SCRIPT_ITEM* aItems, OPENTYPE_TAG* aTags, int* aItemCount) {
  // Two entries are the least that can work: one item and the closing entry.
  if (!aChars || aCount <= 0 || aMaxItems < 2 || !aItems || !aItemCount) return E_INVALIDARG;
  *aItemCount = 0;
  const std::u16string text(aChars, static_cast<size_t>(aCount));
  const std::vector<fontcore::TScript> scripts = fontcore::ResolveScripts(text, hb_unicode_funcs_get_default());
  const BYTE baseLevel = aState ? aState->uBidiLevel : 0;
  const BYTE* levels = aControl ? aControl->pLevels : nullptr;
  // Levels given per unit win; otherwise the whole text has the state's level, or 0 without a
  // state.
  auto levelAt = [&](int i) { return levels ? levels[i] : baseLevel; };
  int items = 0;
  for (int start = 0; start < aCount;) {
    // An item takes its first unit unconditionally and gives one back below only when it holds
    // more than one, so each pass moves forward.
    int end = start + 1;
    // Compares with the item's first unit and stops at the length limit: 5000 units of one script
    // and level become items of 4096 and 904.
    while (end < aCount && end - start < kMaxItemLength && levelAt(end) == levelAt(start) &&
           scripts[end] == scripts[start])
      ++end;
    // A surrogate pair stays in one item.
    if (end < aCount && end - start > 1 && rtl::IsLowSurrogate(aChars[end])) --end;
    // Keeps one entry free for the end marker: with room for 3, a third item is refused. Items
    // already written stay in the array, but the count remains 0.
    if (items + 1 >= aMaxItems) return E_OUTOFMEMORY;
    SCRIPT_ITEM& item = aItems[items];
    item = {};
    item.iCharPos = start;
    const auto script = static_cast<hb_script_t>(scripts[start]);
    item.a.eScript = script;
    item.a.s.uBidiLevel = levelAt(start);
    // Odd bidi levels run right to left, even ones left to right.
    item.a.fRTL = (item.a.s.uBidiLevel & 1) != 0;
    item.a.fLayoutRTL = item.a.fRTL;
    if (aTags) {
      hb_tag_t tags[2] = {};
      unsigned count = 2;
      // The count goes in as the room in the array and comes out as the number of tags found.
      // HarfBuzz lists the preferred tag first, and that one is reported.
      hb_ot_tags_from_script_and_language(static_cast<hb_script_t>(item.a.eScript), HB_LANGUAGE_INVALID, &count,
                                          tags, nullptr, nullptr);
      aTags[items] = count > 0 ? tags[0] : HB_OT_TAG_DEFAULT_SCRIPT;
    }
    ++items;
    start = end;
  }
  // With the text's end stored here, the length of every item, the last included, is the next
  // entry's iCharPos minus its own.
  aItems[items] = {};
  aItems[items].iCharPos = aCount;
  *aItemCount = items;
  return S_OK;
}

TShapeRequest OpenTypeRequest(OPENTYPE_TAG aScriptTag, OPENTYPE_TAG aLangSysTag, const int* aRangeChars,
                              TEXTRANGE_PROPERTIES* const* aRangeProperties, int aRanges) {
  TShapeRequest request;
  if (aScriptTag != 0) request.Script = hb_ot_tag_to_script(aScriptTag);
  // The default language tag names no real language, so it is treated like 0 and the language
  // stays unset.
  if (aLangSysTag != 0 && aLangSysTag != HB_OT_TAG_DEFAULT_LANGUAGE)
    request.Language = hb_ot_tag_to_language(aLangSysTag);
  unsigned start = 0;
  for (int r = 0; r < aRanges && aRangeChars && aRangeProperties; ++r) {
    // Ranges follow one another, each given by its length: 3 and 2 cover units 0 to 3 and 3 to 5,
    // ends exclusive. A negative length counts as empty.
    const unsigned end = start + static_cast<unsigned>(std::max(aRangeChars[r], 0));
    if (const TEXTRANGE_PROPERTIES* properties = aRangeProperties[r]) {
      for (int f = 0; f < properties->cotfRecords && properties->potfRecords; ++f) {
        const OPENTYPE_FEATURE_RECORD& record = properties->potfRecords[f];
        // The parameter becomes the feature's value: 0 turns it off, 1 turns it on, and a higher
        // number picks an alternate where the feature has several.
        request.Features.push_back({record.tagFeature, static_cast<uint32_t>(record.lParameter), start, end});
      }
    }
    // Moves on even when a range has no properties, so later ranges keep their positions.
    start = end;
  }
  return request;
}

}  // namespace

HRESULT ScriptItemize(const char16_t* aChars, int aCount, int aMaxItems, const SCRIPT_CONTROL* aControl,
                      const SCRIPT_STATE* aState, SCRIPT_ITEM* aItems, int* aItemCount) {
  return Itemize(aChars, aCount, aMaxItems, aControl, aState, aItems, nullptr, aItemCount);
}

HRESULT ScriptItemizeOpenType(const char16_t* aChars, int aCount, int aMaxItems, const SCRIPT_CONTROL* aControl,
                              const SCRIPT_STATE* aState, SCRIPT_ITEM* aItems, OPENTYPE_TAG* aScriptTags,
                              int* aItemCount) {
  // Itemize takes a null tag array to mean that no tags are wanted, so the array this call
  // requires is checked here.
  if (!aScriptTags) return E_INVALIDARG;
  return Itemize(aChars, aCount, aMaxItems, aControl, aState, aItems, aScriptTags, aItemCount);
}

HRESULT ScriptLayout(int aRuns, const BYTE* aLevels, int* aVisualToLogical, int* aLogicalToVisual) {
  if (aRuns <= 0 || !aLevels) return E_INVALIDARG;
  // Position v holds the logical number of the run shown there; it starts as the logical order and
  // is reversed in place.
  std::vector<int> order(static_cast<size_t>(aRuns));
  for (int i = 0; i < aRuns; ++i) order[static_cast<size_t>(i)] = i;
  const BYTE highest = *std::max_element(aLevels, aLevels + aRuns);
  // Stays 255 when no level is odd; the loop below then does not run for levels under 255, and
  // purely left-to-right text keeps its order.
  BYTE lowestOdd = 255;
  for (int i = 0; i < aRuns; ++i)
    if (aLevels[i] & 1) lowestOdd = std::min(lowestOdd, aLevels[i]);
  // From the highest level down to the lowest odd one, every stretch of
  // runs at that level or above reverses.
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (int i = 0; i < aRuns;) {
      if (aLevels[order[static_cast<size_t>(i)]] < level) {
        ++i;
        continue;
      }
      int j = i;
      while (j < aRuns && aLevels[order[static_cast<size_t>(j)]] >= level) ++j;
      // Levels 1, 2, 2, 1 show the effect: level 2 turns 0 1 2 3 into 0 2 1 3, then level 1
      // reverses everything to 3 1 2 0. The inner left-to-right pair is reversed twice and reads
      // forwards again.
      std::reverse(order.begin() + i, order.begin() + j);
      i = j;
    }
  }
  // The two results are inverse maps, and a caller may pass null for either one.
  for (int v = 0; v < aRuns; ++v) {
    if (aVisualToLogical) aVisualToLogical[v] = order[static_cast<size_t>(v)];
    if (aLogicalToVisual) aLogicalToVisual[order[static_cast<size_t>(v)]] = v;
  }
  return S_OK;
}

HRESULT ScriptShape(HDC aDC, SCRIPT_CACHE* aCache, const char16_t* aChars, int aCount, int aMaxGlyphs,
                    SCRIPT_ANALYSIS* aAnalysis, WORD* aGlyphs, WORD* aLogClust, SCRIPT_VISATTR* aVisAttr,
                    int* aGlyphCount) {
  return Shape(aDC, aCache, aChars, aCount, aMaxGlyphs, aAnalysis, {}, aGlyphs, aLogClust, aVisAttr, aGlyphCount);
}

HRESULT ScriptShapeOpenType(HDC aDC, SCRIPT_CACHE* aCache, SCRIPT_ANALYSIS* aAnalysis, OPENTYPE_TAG aScriptTag,
                            OPENTYPE_TAG aLangSysTag, int* aRangeChars, TEXTRANGE_PROPERTIES** aRangeProperties,
                            int aRanges, const char16_t* aChars, int aCount, int aMaxGlyphs, WORD* aLogClust,
                            SCRIPT_CHARPROP* aCharProps, WORD* aGlyphs, SCRIPT_GLYPHPROP* aGlyphProps,
                            int* aGlyphCount) {
  // Shape writes plain visual attributes, so they are gathered here and copied into the glyph
  // properties. A negative maximum gives an empty vector, and Shape then refuses the call.
  std::vector<SCRIPT_VISATTR> visAttr(static_cast<size_t>(std::max(aMaxGlyphs, 0)));
  const HRESULT hr = Shape(aDC, aCache, aChars, aCount, aMaxGlyphs, aAnalysis,
                           OpenTypeRequest(aScriptTag, aLangSysTag, aRangeChars, aRangeProperties, aRanges), aGlyphs,
                           aLogClust, visAttr.data(), aGlyphCount);
  if (FAILED(hr)) return hr;
  for (int k = 0; k < *aGlyphCount && aGlyphProps; ++k) aGlyphProps[k].sva = visAttr[static_cast<size_t>(k)];
  for (int i = 0; i < aCount && aCharProps; ++i) {
    // A character stands alone when neither neighbour shares its cluster entry. Entries 2, 1, 1, 0
    // give true, false, false, true.
    const bool alone = (i == 0 || aLogClust[i] != aLogClust[i - 1]) && (i + 1 == aCount || aLogClust[i + 1] != aLogClust[i]);
    aCharProps[i].fCanGlyphAlone = alone;
  }
  return hr;
}

HRESULT ScriptPlace(HDC aDC, SCRIPT_CACHE* aCache, const WORD* aGlyphs, int aGlyphCount, const SCRIPT_VISATTR*,
                    SCRIPT_ANALYSIS* aAnalysis, int* aAdvances, GOFFSET* aOffsets, ABC* aABC) {
  // The analysis must be present but is not read further, as Shape has already applied the
  // direction to the stored glyphs and offsets.
  if (!aAnalysis) return E_INVALIDARG;
  return Place(aDC, aCache, aGlyphs, aGlyphCount, aAdvances, aOffsets, aABC);
}

HRESULT ScriptPlaceOpenType(HDC aDC, SCRIPT_CACHE* aCache, SCRIPT_ANALYSIS* aAnalysis, OPENTYPE_TAG, OPENTYPE_TAG,
                            int*, TEXTRANGE_PROPERTIES**, int, const char16_t*, WORD*, SCRIPT_CHARPROP*, int,
                            const WORD* aGlyphs, const SCRIPT_GLYPHPROP*, int aGlyphCount, int* aAdvances,
                            GOFFSET* aOffsets, ABC* aABC) {
  // The script, language, range and character arguments are not used: their effect on positions is
  // already in the cached shaping.
  if (!aAnalysis) return E_INVALIDARG;
  return Place(aDC, aCache, aGlyphs, aGlyphCount, aAdvances, aOffsets, aABC);
}

HRESULT ScriptGetCMap(HDC aDC, SCRIPT_CACHE* aCache, const char16_t* aChars, int aCount, DWORD aFlags,
                      WORD* aGlyphs) {
  if (!aChars || aCount <= 0 || !aGlyphs) return E_INVALIDARG;
  TScriptCache* cache = nullptr;
  if (const HRESULT hr = Bind(aDC, aCache, cache); FAILED(hr)) return hr;
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  const std::u16string_view text(aChars, static_cast<size_t>(aCount));
  bool missing = false;
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    uint32_t codePoint = rtl::Utf16Decode(text, pos);
    // In right-to-left text an opening bracket is shown with the closing shape, so the mirrored
    // character is looked up. Characters without a mirror image come back unchanged.
    if (aFlags & SGCM_RTL) codePoint = hb_unicode_mirroring(unicode, codePoint);
    const WORD glyph = NominalGlyph(*cache->Face, codePoint);
    // A missing glyph does not end the loop, so the whole output is filled even when the result is
    // S_FALSE.
    missing |= glyph == 0;
    // The output has one entry per UTF-16 unit, so both halves of a surrogate pair receive the
    // same glyph. Shape, by contrast, emits a single glyph for the pair.
    for (size_t i = start; i < pos; ++i) aGlyphs[i] = glyph;
  }
  return missing ? S_FALSE : S_OK;
}

HRESULT ScriptGetFontProperties(HDC aDC, SCRIPT_CACHE* aCache, SCRIPT_FONTPROPERTIES* aProperties) {
  // The caller must leave or set cBytes to the structure's size before the call.
  if (!aProperties || aProperties->cBytes != sizeof(SCRIPT_FONTPROPERTIES)) return E_INVALIDARG;
  TScriptCache* cache = nullptr;
  if (const HRESULT hr = Bind(aDC, aCache, cache); FAILED(hr)) return hr;
  TFaceData& face = *cache->Face;
  aProperties->wgBlank = NominalGlyph(face, u' ');
  aProperties->wgDefault = 0;
  aProperties->wgInvalid = 0;
  // U+0640 is the Arabic tatweel, the stroke that lengthens joined letters. A font without it
  // reports 0xFFFF and width 0, since glyph 0 would name the missing glyph.
  const WORD kashida = NominalGlyph(face, 0x0640);
  aProperties->wgKashida = kashida != 0 ? kashida : 0xFFFF;
  aProperties->iKashidaWidth =
      kashida != 0 ? static_cast<int>(std::lround(hb_font_get_glyph_h_advance(face.HbFont(), kashida) * cache->Scale))
                   : 0;
  return S_OK;
}

HRESULT ScriptFreeCache(SCRIPT_CACHE* aCache) {
  if (!aCache) return E_INVALIDARG;
  // Deleting null does nothing, so a cache that was never filled, or was already freed, is
  // accepted. Resetting the pointer lets Bind make a new cache on the next use.
  delete *aCache;
  *aCache = nullptr;
  return S_OK;
}

}  // namespace vekt::platform::gdi
