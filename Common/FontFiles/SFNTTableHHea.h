/*
 * Binds the font-wide horizontal metrics, such as line spacing and caret slope, to their byte
 * offsets.
 */
#pragma once
// The horizontal header table (hhea).

#include "Common/FontFiles/SFNTTable.h"

namespace vekt {

class TSFNTTableHHea : public TSFNTTable {
 public:
  using TSFNTTable::TSFNTTable;

  // Bytes 24 to 31 are reserved and have no accessor. NumberOfHMetrics is the pair count that the
  // hmtx view needs before it can look up a glyph.
  VEKT_SFNT_FIELD(uint32_t, TableVersion, 0, U32)
  VEKT_SFNT_FIELD(int16_t, Ascender, 4, I16)
  VEKT_SFNT_FIELD(int16_t, Descender, 6, I16)
  VEKT_SFNT_FIELD(int16_t, LineGap, 8, I16)
  VEKT_SFNT_FIELD(uint16_t, AdvanceWidthMax, 10, U16)
  VEKT_SFNT_FIELD(int16_t, MinLeftSideBearing, 12, I16)
  VEKT_SFNT_FIELD(int16_t, MinRightSideBearing, 14, I16)
  VEKT_SFNT_FIELD(int16_t, XMaxExtent, 16, I16)
  VEKT_SFNT_FIELD(int16_t, CaretSlopeRise, 18, I16)
  VEKT_SFNT_FIELD(int16_t, CaretSlopeRun, 20, I16)
  VEKT_SFNT_FIELD(int16_t, CaretOffset, 22, I16)
  VEKT_SFNT_FIELD(int16_t, MetricDataFormat, 32, I16)
  VEKT_SFNT_FIELD(uint16_t, NumberOfHMetrics, 34, U16)
};

}  // namespace vekt
