/*
 * Gives typed access to the font header, with versions converted from 16.16 fixed point and
 * timestamps to TDateTime.
 */
#pragma once
// The font header table (head).

#include "Common/FontFiles/SFNTTable.h"

namespace vekt {

class TSFNTTableHead : public TSFNTTable {
 public:
  using TSFNTTable::TSFNTTable;

  // Fixed-point fields take 4 bytes and dates 8, so Created at 20 puts Modified at 28.
  // IndexToLocFormat matters outside this table: it tells whether the loca table stores 16-bit or
  // 32-bit offsets.
  VEKT_SFNT_FIELD(double, TableVersion, 0, Fixed)
  VEKT_SFNT_FIELD(double, FontRevision, 4, Fixed)
  VEKT_SFNT_FIELD(uint32_t, ChecksumAdjustment, 8, U32)
  VEKT_SFNT_FIELD(uint32_t, MagicNumber, 12, U32)
  VEKT_SFNT_FIELD(uint16_t, Flags, 16, U16)
  VEKT_SFNT_FIELD(uint16_t, UnitsPerEm, 18, U16)
  VEKT_SFNT_FIELD(platform::rtl::TDateTime, Created, 20, Date)
  VEKT_SFNT_FIELD(platform::rtl::TDateTime, Modified, 28, Date)
  VEKT_SFNT_FIELD(int16_t, XMin, 36, I16)
  VEKT_SFNT_FIELD(int16_t, YMin, 38, I16)
  VEKT_SFNT_FIELD(int16_t, XMax, 40, I16)
  VEKT_SFNT_FIELD(int16_t, YMax, 42, I16)
  VEKT_SFNT_FIELD(uint16_t, MacStyle, 44, U16)
  VEKT_SFNT_FIELD(uint16_t, LowestRecPPEM, 46, U16)
  VEKT_SFNT_FIELD(int16_t, FontDirectionHint, 48, I16)
  VEKT_SFNT_FIELD(int16_t, IndexToLocFormat, 50, I16)
  VEKT_SFNT_FIELD(int16_t, GlyphDataFormat, 52, I16)

  // One line per field, "Version 1.0000", "UnitsPerEm 2048", ...
  void ToStrings(platform::rtl::TStringList& aLines) override;
};

}  // namespace vekt
