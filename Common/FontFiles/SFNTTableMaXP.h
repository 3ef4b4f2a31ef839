/*
 * Binds the glyph count and the TrueType resource limits to their byte offsets.
 */
#pragma once
// The maximum profile table (maxp). A version 0.5 table holds only the
// first two fields.

#include "Common/FontFiles/SFNTTable.h"

namespace vekt {

class TSFNTTableMaXP : public TSFNTTable {
 public:
  using TSFNTTable::TSFNTTable;

  // The version stays a raw 32-bit value: 0.5 reads as 0x00005000 and 1.0 as 0x00010000. Check it
  // before using MaxPoints or a later field, because a 0.5 table ends at byte 6.
  VEKT_SFNT_FIELD(uint32_t, TableVersion, 0, U32)
  VEKT_SFNT_FIELD(uint16_t, NumGlyphs, 4, U16)
  VEKT_SFNT_FIELD(uint16_t, MaxPoints, 6, U16)
  VEKT_SFNT_FIELD(uint16_t, MaxContours, 8, U16)
  VEKT_SFNT_FIELD(uint16_t, MaxCompositePoints, 10, U16)
  VEKT_SFNT_FIELD(uint16_t, MaxCompositeContours, 12, U16)
  VEKT_SFNT_FIELD(uint16_t, MaxZones, 14, U16)
  VEKT_SFNT_FIELD(uint16_t, MaxTwilightPoints, 16, U16)
  VEKT_SFNT_FIELD(uint16_t, MaxStorage, 18, U16)
  VEKT_SFNT_FIELD(uint16_t, MaxFunctionDefs, 20, U16)
  VEKT_SFNT_FIELD(uint16_t, MaxInstructionDefs, 22, U16)
  VEKT_SFNT_FIELD(uint16_t, MaxStackElements, 24, U16)
  VEKT_SFNT_FIELD(uint16_t, MaxSizeOfInstructions, 26, U16)
  VEKT_SFNT_FIELD(uint16_t, MaxComponentElements, 28, U16)
  VEKT_SFNT_FIELD(uint16_t, MaxComponentDepth, 30, U16)
};

}  // namespace vekt
