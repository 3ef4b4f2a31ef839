#pragma once
// The character-to-glyph mapping table (cmap): encoding records and the
// subtables of format 0 (byte encoding) and format 4 (segment mapping to
// delta values). Subtables of other formats map nothing.

#include "Common/FontFiles/SFNTTable.h"

namespace vekt {

class TSFNTTableCMapEncoding : public TSFNTTable {
 public:
  using TSFNTTable::TSFNTTable;

  VEKT_SFNT_FIELD(uint16_t, PlatformID, 0, U16)
  VEKT_SFNT_FIELD(uint16_t, EncodingID, 2, U16)
  // From the start of the cmap table.
  VEKT_SFNT_FIELD(uint32_t, Offset, 4, U32)
};

class TSFNTTableCMapFormat : public TSFNTTable {
 public:
  using TSFNTTable::TSFNTTable;

  virtual uint16_t GetFormat() const { return GetU16(0); }
  virtual uint16_t GetLanguage() const { return GetU16(4); }
  virtual uint16_t GetLength() const { return GetU16(2); }
  virtual void SetFormat(uint16_t aValue) { SetU16(0, aValue); }
  virtual void SetLanguage(uint16_t aValue) { SetU16(4, aValue); }
  virtual void SetLength(uint16_t aValue) { SetU16(2, aValue); }
  // The glyph of a character code, 0 when the subtable does not map it.
  virtual uint32_t GlyphId(uint32_t aChar) const = 0;
};

class TSFNTTableCMapFormat0 : public TSFNTTableCMapFormat {
 public:
  using TSFNTTableCMapFormat::TSFNTTableCMapFormat;

  uint32_t GlyphId(uint32_t aChar) const override;
};

class TSFNTTableCMapFormat4 : public TSFNTTableCMapFormat {
 public:
  // Reads the segment count once; arrays that do not fit the view raise
  // "Font file not recognized.".
  TSFNTTableCMapFormat4(TSFNTFontStream* aData, uint32_t aOffset, uint32_t aLength = kToEnd);

  VEKT_SFNT_FIELD(uint16_t, SegCountX2, 6, U16)
  VEKT_SFNT_FIELD(uint16_t, SearchRange, 8, U16)
  VEKT_SFNT_FIELD(uint16_t, EntrySelector, 10, U16)
  VEKT_SFNT_FIELD(uint16_t, RangeShift, 12, U16)

  uint16_t SegCount() const { return FSegCount; }
  // Absolute stream offsets of the arrays for a given segment count.
  uint32_t StartCodeOffset(uint16_t aSegCount) const;
  uint32_t IdDeltaOffset(uint16_t aSegCount) const;
  uint32_t IdRangeOffsetOffset(uint16_t aSegCount) const;
  // Entries of segment aSegment; "Index out of range." outside the arrays.
  uint16_t StartCode(int aSegment) const;
  int16_t IdDelta(int aSegment) const;
  uint16_t IdRangeOffset(int aSegment) const;
  uint32_t IdRangeOffsetLocation(int aSegment) const;

  uint32_t GlyphId(uint32_t aChar) const override;

 private:
  void CheckSegment(int aSegment) const;
  uint16_t FSegCount;
};

class TSFNTTableCMap : public TSFNTTable {
 public:
  using TSFNTTable::TSFNTTable;

  VEKT_SFNT_FIELD(uint16_t, Version, 0, U16)
  VEKT_SFNT_FIELD(uint16_t, NumTables, 2, U16)

  // Encoding record aIndex; "Index out of range." unless below NumTables.
  platform::rtl::RefPtr<TSFNTTableCMapEncoding> GetEncoding(int aIndex) const;
  // The subtable at aOffset from the table start: format 0 or 4, else null.
  platform::rtl::RefPtr<TSFNTTableCMapFormat> GetFormatTable(uint32_t aOffset) const;
  // The first non-zero answer of the subtables in record order, else 0.
  uint32_t GlyphId(uint32_t aChar) const;
};

}  // namespace vekt
