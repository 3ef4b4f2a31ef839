/*
 * Finds a glyph's advance and left side bearing by turning its number into a byte offset. Both
 * counts start at 0 and must be set first, since they decide where the pairs end and how long the
 * bearing array is.
 */
#include "Common/FontFiles/SFNTTableHmtx.h"

#include "platform/rtl/Exception.h"

namespace vekt {

uint16_t TSFNTTableHmtx::GetLSBCount() const {
  if (FGlyphCount < FHMetricCount) {
    throw platform::rtl::Exception("Metric count exceeds glyph count, not sure if this is allowed.");
  }
  return static_cast<uint16_t>(FGlyphCount - FHMetricCount);
}

uint16_t TSFNTTableHmtx::GetAdvanceWidth(uint16_t aGlyphID) const {
  if (FHMetricCount == 0) RaiseIndexOutOfRange();
  // With 3 pairs, glyph 4 uses pair 2, at byte 8.
  int pair = aGlyphID < FHMetricCount ? aGlyphID : FHMetricCount - 1;
  return GetU16(4 * static_cast<uint64_t>(pair));
}

void TSFNTTableHmtx::SetAdvanceWidth(uint16_t aGlyphID, uint16_t aValue) {
  if (FHMetricCount == 0) return;
  int pair = aGlyphID < FHMetricCount ? aGlyphID : FHMetricCount - 1;
  // For a glyph beyond the pairs this changes the last pair, and with it the advance of the glyphs
  // sharing it.
  SetU16(4 * static_cast<uint64_t>(pair), aValue);
}

int16_t TSFNTTableHmtx::GetLeftSideBearing(uint16_t aGlyphID) const {
  if (aGlyphID < FHMetricCount) return GetI16(4 * uint64_t{aGlyphID} + 2);
  int entry = aGlyphID - FHMetricCount;
  if (entry >= GetLSBCount()) RaiseIndexOutOfRange();
  // With 3 pairs and 5 glyphs, glyph 4 is entry 1, at byte 12 + 2 = 14.
  return GetI16(4 * uint64_t{FHMetricCount} + 2 * static_cast<uint64_t>(entry));
}

void TSFNTTableHmtx::SetLeftSideBearing(uint16_t aGlyphID, int16_t aValue) {
  if (aGlyphID < FHMetricCount) {
    SetI16(4 * uint64_t{aGlyphID} + 2, aValue);
    return;
  }
  int entry = aGlyphID - FHMetricCount;
  // A write beyond the bearing array is dropped, where the getter raises.
  if (entry < GetLSBCount()) SetI16(4 * uint64_t{FHMetricCount} + 2 * static_cast<uint64_t>(entry), aValue);
}

}  // namespace vekt
