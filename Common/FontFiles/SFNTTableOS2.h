/*
 * Gives typed access to the OS/2 table by tying each named value to a fixed byte offset and width.
 * Single numbers are declared through the field macro, while the Panose digits and the vendor id,
 * which are byte arrays, have methods of their own.
 */
#pragma once
// The OS/2 and Windows metrics table (OS/2).

#include "Common/FontFiles/SFNTTable.h"

namespace vekt {

class TSFNTTableOS2 : public TSFNTTable {
 public:
  using TSFNTTable::TSFNTTable;

  // The offsets are those of the file format, so a field can't be moved or renumbered. Bytes 32 to
  // 41 and 58 to 61 are left out here because the Panose digits and the vendor id fill them. The
  // fields from offset 78 on came with later table versions and a version 0 table has none of
  // them, so look at TableVersion before relying on their values.
  VEKT_SFNT_FIELD(uint16_t, TableVersion, 0, U16)
  VEKT_SFNT_FIELD(int16_t, XAvgCharWidth, 2, I16)
  VEKT_SFNT_FIELD(uint16_t, UsWeightClass, 4, U16)
  VEKT_SFNT_FIELD(uint16_t, UsWidthClass, 6, U16)
  VEKT_SFNT_FIELD(uint16_t, FsType, 8, U16)
  VEKT_SFNT_FIELD(int16_t, YSubscriptXSize, 10, I16)
  VEKT_SFNT_FIELD(int16_t, YSubscriptYSize, 12, I16)
  VEKT_SFNT_FIELD(int16_t, YSubscriptXOffset, 14, I16)
  VEKT_SFNT_FIELD(int16_t, YSubscriptYOffset, 16, I16)
  VEKT_SFNT_FIELD(int16_t, YSuperscriptXSize, 18, I16)
  VEKT_SFNT_FIELD(int16_t, YSuperscriptYSize, 20, I16)
  VEKT_SFNT_FIELD(int16_t, YSuperscriptXOffset, 22, I16)
  VEKT_SFNT_FIELD(int16_t, YSuperscriptYOffset, 24, I16)
  VEKT_SFNT_FIELD(int16_t, YStrikeoutSize, 26, I16)
  VEKT_SFNT_FIELD(int16_t, YStrikeoutPosition, 28, I16)
  VEKT_SFNT_FIELD(int16_t, SFamilyClass, 30, I16)
  VEKT_SFNT_FIELD(uint32_t, UlUnicodeRange1, 42, U32)
  VEKT_SFNT_FIELD(uint32_t, UlUnicodeRange2, 46, U32)
  VEKT_SFNT_FIELD(uint32_t, UlUnicodeRange3, 50, U32)
  VEKT_SFNT_FIELD(uint32_t, UlUnicodeRange4, 54, U32)
  VEKT_SFNT_FIELD(uint16_t, FsSelection, 62, U16)
  VEKT_SFNT_FIELD(uint16_t, UsFirstCharIndex, 64, U16)
  VEKT_SFNT_FIELD(uint16_t, UsLastCharIndex, 66, U16)
  VEKT_SFNT_FIELD(int16_t, STypoAscender, 68, I16)
  VEKT_SFNT_FIELD(int16_t, STypoDescender, 70, I16)
  VEKT_SFNT_FIELD(int16_t, STypoLineGap, 72, I16)
  VEKT_SFNT_FIELD(uint16_t, UsWinAscent, 74, U16)
  VEKT_SFNT_FIELD(uint16_t, UsWinDescent, 76, U16)
  VEKT_SFNT_FIELD(uint32_t, UlCodePageRange1, 78, U32)
  VEKT_SFNT_FIELD(uint32_t, UlCodePageRange2, 82, U32)
  VEKT_SFNT_FIELD(int16_t, SxHeight, 86, I16)
  VEKT_SFNT_FIELD(int16_t, SCapHeight, 88, I16)
  VEKT_SFNT_FIELD(uint16_t, UsDefaultChar, 90, U16)
  VEKT_SFNT_FIELD(uint16_t, UsBreakChar, 92, U16)
  VEKT_SFNT_FIELD(uint16_t, UsMaxContext, 94, U16)
  VEKT_SFNT_FIELD(uint16_t, UsLowerOpticalPointSize, 96, U16)
  VEKT_SFNT_FIELD(uint16_t, UsUpperOpticalPointSize, 98, U16)

  // Panose digit 0..9; "Index out of range" beyond, which the setter ignores.
  uint8_t GetPanose(int aIndex) const;
  // Digit aIndex is the byte at 32 + aIndex, so digit 9 is byte 41.
  void SetPanose(int aIndex, uint8_t aValue);
  // The vendor id, four raw bytes.
  TTableTag GetAchVendId() const;
  void SetAchVendId(const TTableTag& aValue);
};

}  // namespace vekt
