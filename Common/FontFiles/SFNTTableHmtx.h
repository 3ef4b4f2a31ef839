#pragma once
// The horizontal metrics table (hmtx): HMetricCount (advance, bearing) pairs
// followed by a bearing array for the remaining glyphs. The table does not
// store its counts: the font sets them from hhea and maxp.

#include "Common/FontFiles/SFNTTable.h"

namespace vekt {

class TSFNTTableHmtx : public TSFNTTable {
 public:
  using TSFNTTable::TSFNTTable;

  uint16_t GetHMetricCount() const { return FHMetricCount; }
  void SetHMetricCount(uint16_t aValue) { FHMetricCount = aValue; }
  uint16_t GetGlyphCount() const { return FGlyphCount; }
  void SetGlyphCount(uint16_t aValue) { FGlyphCount = aValue; }
  // GlyphCount - HMetricCount; raises "Metric count exceeds glyph count, not
  // sure if this is allowed." when GlyphCount is the smaller.
  uint16_t GetLSBCount() const;

  // Glyphs beyond the pairs share the last pair's advance. "Index out of
  // range." without pairs.
  uint16_t GetAdvanceWidth(uint16_t aGlyphID) const;
  // An out-of-range glyph is ignored.
  void SetAdvanceWidth(uint16_t aGlyphID, uint16_t aValue);
  int16_t GetLeftSideBearing(uint16_t aGlyphID) const;
  void SetLeftSideBearing(uint16_t aGlyphID, int16_t aValue);

 private:
  uint16_t FHMetricCount = 0;
  uint16_t FGlyphCount = 0;
};

}  // namespace vekt
