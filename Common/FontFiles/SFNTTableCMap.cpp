/*
 * Maps character codes to glyph numbers by trying the cmap subtables in record order. The table
 * view takes an offset from each encoding record, builds a subtable view for the format found
 * there and asks it for the glyph. An answer of 0 means unmapped, so the search moves on to the
 * next record. All these views share one font stream and differ in start and length.
 */
#include "Common/FontFiles/SFNTTableCMap.h"

namespace vekt {

using platform::rtl::MakeRef;
using platform::rtl::RefPtr;

// The byte array follows a 6-byte header, so code 65 reads byte 71.
uint32_t TSFNTTableCMapFormat0::GlyphId(uint32_t aChar) const {
  return aChar <= 255 ? GetU8(6 + uint64_t{aChar}) : 0;
}

TSFNTTableCMapFormat4::TSFNTTableCMapFormat4(TSFNTFontStream* aData, uint32_t aOffset,
                                             uint32_t aLength)
    : TSFNTTableCMapFormat(aData, aOffset, aLength), FSegCount(static_cast<uint16_t>(GetU16(6) / 2)) {
  // Four 2-byte arrays of FSegCount entries plus 16 fixed bytes: 2 segments need 32 bytes.
  if (!Holds(0, 16 + 8 * uint64_t{FSegCount})) RaiseFontNotRecognized();
}

uint32_t TSFNTTableCMapFormat4::StartCodeOffset(uint16_t aSegCount) const {
  return FDataOffset + 16 + 2u * aSegCount;
}

uint32_t TSFNTTableCMapFormat4::IdDeltaOffset(uint16_t aSegCount) const {
  return FDataOffset + 16 + 4u * aSegCount;
}

uint32_t TSFNTTableCMapFormat4::IdRangeOffsetOffset(uint16_t aSegCount) const {
  return FDataOffset + 16 + 6u * aSegCount;
}

// The index is signed so that a negative one is caught before the callers cast it to unsigned.
void TSFNTTableCMapFormat4::CheckSegment(int aSegment) const {
  if (aSegment < 0 || aSegment >= FSegCount) RaiseIndexOutOfRange();
}

uint16_t TSFNTTableCMapFormat4::StartCode(int aSegment) const {
  CheckSegment(aSegment);
  return GetU16(16 + 2u * FSegCount + 2u * static_cast<unsigned>(aSegment));
}

int16_t TSFNTTableCMapFormat4::IdDelta(int aSegment) const {
  CheckSegment(aSegment);
  return GetI16(16 + 4u * FSegCount + 2u * static_cast<unsigned>(aSegment));
}

uint16_t TSFNTTableCMapFormat4::IdRangeOffset(int aSegment) const {
  CheckSegment(aSegment);
  return GetU16(16 + 6u * FSegCount + 2u * static_cast<unsigned>(aSegment));
}

uint32_t TSFNTTableCMapFormat4::IdRangeOffsetLocation(int aSegment) const {
  CheckSegment(aSegment);
  return IdRangeOffsetOffset(FSegCount) + 2u * static_cast<unsigned>(aSegment);
}

uint32_t TSFNTTableCMapFormat4::GlyphId(uint32_t aChar) const {
  if (aChar > 0xFFFF) return 0;
  auto code = static_cast<uint16_t>(aChar);
  // The search runs on the stream, not on this view, so it gets absolute positions; the array at
  // byte 14 holds the end codes.
  int segment = FData->SearchUInt16(StartCodeOffset(FSegCount), 2, FDataOffset + 14, 2, FSegCount, code);
  if (segment < 0) return 0;
  uint16_t start = StartCode(segment);
  if (code < start) return 0;
  auto delta = static_cast<uint16_t>(IdDelta(segment));
  uint16_t rangeOffset = IdRangeOffset(segment);
  // The sum wraps modulo 65536, which lets a delta lower a code: 65 with delta -36 gives 65 +
  // 65500 = 65565, wrapped to 29.
  if (rangeOffset == 0) return static_cast<uint16_t>(code + delta);
  // A range offset counts from its own place in the array, hence the location term. With 2
  // segments the entry of segment 0 is at byte 28; range offset 4 and a code 3 above the start
  // give 28 + 4 + 6 = 38.
  uint64_t field = uint64_t{IdRangeOffsetLocation(segment)} - FDataOffset + rangeOffset +
                   2 * uint64_t{static_cast<uint16_t>(code - start)};
  uint16_t glyph = GetU16(field);
  // A stored 0 means no glyph, so the delta must not be added to it.
  return glyph == 0 ? 0 : static_cast<uint16_t>(glyph + delta);
}

RefPtr<TSFNTTableCMapEncoding> TSFNTTableCMap::GetEncoding(int aIndex) const {
  if (aIndex < 0 || aIndex >= GetNumTables()) RaiseIndexOutOfRange();
  uint64_t field = 4 + 8 * static_cast<uint64_t>(aIndex);
  return MakeRef<TSFNTTableCMapEncoding>(FData, static_cast<uint32_t>(At(field, 8)), 8);
}

RefPtr<TSFNTTableCMapFormat> TSFNTTableCMap::GetFormatTable(uint32_t aOffset) const {
  uint16_t format = GetU16(aOffset);
  auto offset = static_cast<uint32_t>(At(aOffset, 2));
  // The view runs to the end of the cmap table, not to the subtable's stored length.
  uint32_t length = FDataLength - aOffset;
  switch (format) {
    case 0: return MakeRef<TSFNTTableCMapFormat0>(FData, offset, length);
    case 4: return MakeRef<TSFNTTableCMapFormat4>(FData, offset, length);
    default: return nullptr;
  }
}

uint32_t TSFNTTableCMap::GlyphId(uint32_t aChar) const {
  int count = GetNumTables();
  for (int i = 0; i < count; ++i) {
    RefPtr<TSFNTTableCMapFormat> subtable = GetFormatTable(GetEncoding(i)->GetOffset());
    if (!subtable) continue;
    if (uint32_t glyph = subtable->GlyphId(aChar)) return glyph;
  }
  return 0;
}

}  // namespace vekt
