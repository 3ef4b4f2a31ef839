/*
 * Gives each UTF-16 unit a script, then shapes one stretch of text with HarfBuzz and stores the
 * glyphs in logical order. Shaping sees the surrounding context as well, so positions are shifted
 * to the context's start on the way in and back to units of the whole text on the way out. The
 * cluster map is built last, since it relies on the clusters rising in logical order.
 */
#include "platform/fontcore/Shaping.h"

#include <hb.h>

#include <algorithm>

#include "platform/rtl/Unicode.h"

namespace vekt::platform::fontcore {

namespace {

bool IsRealScript(hb_script_t aScript) {
  return aScript != HB_SCRIPT_COMMON && aScript != HB_SCRIPT_INHERITED && aScript != HB_SCRIPT_UNKNOWN;
}

}  // namespace

std::vector<TScript> ResolveScripts(const std::u16string& aText, hb_unicode_funcs_t* aUnicode) {
  const auto length = static_cast<uint32_t>(aText.size());
  std::vector<TScript> scripts(length, HB_SCRIPT_COMMON);
  for (size_t pos = 0; pos < length;) {
    const size_t start = pos;
    const hb_script_t script = hb_unicode_script(aUnicode, rtl::Utf16Decode(aText, pos));
    scripts[start] = script;
    // Decoding moved pos by two units, a surrogate pair; both halves get the script so no run can
    // split them.
    if (pos - start == 2) scripts[start + 1] = script;
  }
  TScript last = HB_SCRIPT_INVALID;
  uint32_t firstReal = length;
  for (uint32_t i = 0; i < length; ++i) {
    if (IsRealScript(static_cast<hb_script_t>(scripts[i]))) {
      if (firstReal == length) firstReal = i;
      last = scripts[i];
    } else if (last != HB_SCRIPT_INVALID) {
      scripts[i] = last;
    }
  }
  // Units before the first real script take that script: in "1a" the digit becomes Latin. A text
  // with no real script keeps what the lookup gave.
  for (uint32_t i = 0; i < firstReal && firstReal < length; ++i) scripts[i] = scripts[firstReal];
  return scripts;
}

void ShapeLogical(hb_font_t* aFont, hb_buffer_t* aBuffer, const std::u16string& aText, uint32_t aStart,
                  uint32_t aEnd, TScript aScript, bool aRightToLeft, hb_language_t aLanguage,
                  TShapedGlyphs& aResult, const hb_feature_t* aFeatures, unsigned aFeatureCount,
                  uint32_t aContextStart, uint32_t aContextEnd) {
  const auto size = static_cast<uint32_t>(aText.size());
  // The end is limited first, then the start to it, so the stretch may be empty but never
  // reversed. The context is then made to enclose it.
  aEnd = std::min(aEnd, size);
  aStart = std::min(aStart, aEnd);
  const uint32_t contextStart = std::min(aContextStart, aStart);
  const uint32_t contextEnd = std::clamp(aContextEnd, aEnd, size);
  hb_buffer_clear_contents(aBuffer);
  // The buffer holds the context only; clusters count from its start.
  hb_buffer_add_utf16(aBuffer, reinterpret_cast<const uint16_t*>(aText.data()) + contextStart,
                      static_cast<int>(contextEnd - contextStart), aStart - contextStart,
                      static_cast<int>(aEnd - aStart));
  std::vector<hb_feature_t> features;
  // Feature ranges count in units of aText, but the buffer starts at the context. With a context
  // start of 5, a range of 7 to 9 becomes 2 to 4, and one that ends before the context becomes
  // empty. The caller's array stays unchanged.
  if (contextStart > 0 && aFeatureCount > 0) {
    features.assign(aFeatures, aFeatures + aFeatureCount);
    for (hb_feature_t& feature : features) {
      feature.start = feature.start > contextStart ? feature.start - contextStart : 0;
      if (feature.end != HB_FEATURE_GLOBAL_END)
        feature.end = feature.end > contextStart ? feature.end - contextStart : 0;
    }
    aFeatures = features.data();
  }
  hb_buffer_set_direction(aBuffer, aRightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  if (aScript != 0) hb_buffer_set_script(aBuffer, static_cast<hb_script_t>(aScript));
  if (aLanguage) hb_buffer_set_language(aBuffer, aLanguage);
  // Fills in only the properties still unset, so it must follow the explicit direction, script and
  // language.
  hb_buffer_guess_segment_properties(aBuffer);
  hb_shape(aFont, aBuffer, aFeatures, aFeatureCount);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(aBuffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(aBuffer, &count);
  aResult.Glyphs.clear();
  aResult.Advances.clear();
  aResult.OffsetsX.clear();
  aResult.OffsetsY.clear();
  std::vector<uint32_t> clusters;
  clusters.reserve(count);
  aResult.Glyphs.reserve(count);
  aResult.Advances.reserve(count);
  // The shaper gives right-to-left glyphs in visual order; runs hold them
  // in logical order.
  for (unsigned k = 0; k < count; ++k) {
    const unsigned i = aRightToLeft ? count - 1 - k : k;
    aResult.Glyphs.push_back(infos[i].codepoint);
    aResult.Advances.push_back(positions[i].x_advance);
    // HarfBuzz offsets point right; the result counts them along the run, so right-to-left turns
    // the sign.
    aResult.OffsetsX.push_back(aRightToLeft ? -positions[i].x_offset : positions[i].x_offset);
    aResult.OffsetsY.push_back(positions[i].y_offset);
    // Back to units of aText, to compare with pos below.
    clusters.push_back(infos[i].cluster + contextStart);
  }
  // Each unit maps to the first glyph of the cluster that holds it.
  aResult.ClusterMap.assign(aEnd - aStart, 0);
  size_t glyph = 0;
  size_t first = 0;
  for (uint32_t pos = aStart; pos < aEnd && count > 0; ++pos) {
    // Moves to the last glyph whose cluster starts at or before pos, while first stays at the
    // glyph that opened the cluster. Clusters 0, 0, 2 over three units give the map 0, 0, 2.
    while (glyph + 1 < count && clusters[glyph + 1] <= pos) {
      ++glyph;
      if (clusters[glyph] != clusters[glyph - 1]) first = glyph;
    }
    aResult.ClusterMap[pos - aStart] = static_cast<uint16_t>(first);
  }
}

}  // namespace vekt::platform::fontcore
