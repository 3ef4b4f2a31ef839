#pragma once
// Script resolution and HarfBuzz shaping into logical order, shared by the
// font stand-ins' layouts.

#include <cstdint>
#include <string>
#include <vector>

typedef struct hb_font_t hb_font_t;
typedef struct hb_buffer_t hb_buffer_t;
typedef struct hb_unicode_funcs_t hb_unicode_funcs_t;
typedef const struct hb_language_impl_t* hb_language_t;
typedef struct hb_feature_t hb_feature_t;

namespace vekt::platform::fontcore {

// hb_script_t values, as 32-bit tags.
using TScript = uint32_t;

// One script per UTF-16 unit; common and inherited characters take the
// script before them (the first script of the text at its start).
std::vector<TScript> ResolveScripts(const std::u16string& aText, hb_unicode_funcs_t* aUnicode);

// Glyphs of one shaped stretch in logical order, positions in the font's
// scale, and the index of the first glyph of the cluster of each UTF-16
// unit of the stretch.
struct TShapedGlyphs {
  std::vector<uint32_t> Glyphs;
  std::vector<int32_t> Advances;
  std::vector<int32_t> OffsetsX;  // along the run's direction
  std::vector<int32_t> OffsetsY;  // up
  std::vector<uint16_t> ClusterMap;
};

// Shapes aText[aStart, aEnd) with the buffer given (cleared first); a
// script of 0 lets HarfBuzz guess it, a null language keeps the default;
// features (ranges in units of aText) add to the script's defaults. The
// text around the stretch, up to aContextStart and from aContextEnd on
// excluded, decides its joining forms.
void ShapeLogical(hb_font_t* aFont, hb_buffer_t* aBuffer, const std::u16string& aText, uint32_t aStart,
                  uint32_t aEnd, TScript aScript, bool aRightToLeft, hb_language_t aLanguage,
                  TShapedGlyphs& aResult, const hb_feature_t* aFeatures = nullptr, unsigned aFeatureCount = 0,
                  uint32_t aContextStart = 0, uint32_t aContextEnd = UINT32_MAX);

}  // namespace vekt::platform::fontcore
