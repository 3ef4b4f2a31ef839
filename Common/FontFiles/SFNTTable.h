#pragma once
// The base of every table view: a font stream and the absolute offset and
// length of the bytes the view describes. Fields are read from the stream on
// every access and written in place; a field outside the view's bytes raises
// "Font file not recognized." (the font lies about its own layout).

#include <cstdint>

#include "Common/FontFiles/SFNTFontStream.h"
#include "Common/FontFiles/SFNTIntf.h"

namespace vekt {

class TSFNTTable : public platform::rtl::TInterfacedObject, public virtual ISFNTTable {
 public:
  // Length of a view that reaches to the end of the stream.
  static constexpr uint32_t kToEnd = 0xFFFFFFFF;

  TSFNTTable(TSFNTFontStream* aData, uint32_t aOffset, uint32_t aLength = kToEnd);

  // Adds "Not implemented"; tables with a text form override it.
  void ToStrings(platform::rtl::TStringList& aLines) override;

  TSFNTFontStream* Data() const { return FData; }
  uint32_t DataOffset() const { return FDataOffset; }
  uint32_t DataLength() const { return FDataLength; }

  // The view class a tag selects (cmap, head, hhea, hmtx, maxp, name, OS/2),
  // a plain table view for any other tag.
  static platform::rtl::RefPtr<TSFNTTable> CreateTable(const TTableTag& aTableTag,
                                                       TSFNTFontStream* aData, uint32_t aOffset,
                                                       uint32_t aLength = kToEnd);

 protected:
  // Absolute stream offset of a field of aSize bytes at aField in the view.
  int64_t At(uint64_t aField, uint32_t aSize) const;
  // True when aSize bytes at aField lie inside the view.
  bool Holds(uint64_t aField, uint64_t aSize) const { return aField + aSize <= FDataLength; }

  uint8_t GetU8(uint64_t aField) const { return FData->ReadUInt8(At(aField, 1)); }
  uint16_t GetU16(uint64_t aField) const { return FData->ReadUInt16(At(aField, 2)); }
  int16_t GetI16(uint64_t aField) const { return FData->ReadInt16(At(aField, 2)); }
  uint32_t GetU32(uint64_t aField) const { return FData->ReadUInt32(At(aField, 4)); }
  double GetFixed(uint64_t aField) const { return FData->ReadFixed(At(aField, 4)); }
  double Get2Dot14(uint64_t aField) const { return FData->Read2Dot14(At(aField, 2)); }
  platform::rtl::TDateTime GetDate(uint64_t aField) const { return FData->ReadDate(At(aField, 8)); }

  void SetU8(uint64_t aField, uint8_t aValue) { FData->WriteUInt8(At(aField, 1), aValue); }
  void SetU16(uint64_t aField, uint16_t aValue) { FData->WriteUInt16(At(aField, 2), aValue); }
  void SetI16(uint64_t aField, int16_t aValue) { FData->WriteInt16(At(aField, 2), aValue); }
  void SetU32(uint64_t aField, uint32_t aValue) { FData->WriteUInt32(At(aField, 4), aValue); }
  void SetFixed(uint64_t aField, double aValue) { FData->WriteFixed(At(aField, 4), aValue); }
  void SetDate(uint64_t aField, platform::rtl::TDateTime aValue) {
    FData->WriteDate(At(aField, 8), aValue);
  }

  TSFNTFontStream* FData;
  uint32_t FDataOffset;
  uint32_t FDataLength;
};

[[noreturn]] void RaiseFontNotRecognized();
[[noreturn]] void RaiseIndexOutOfRange();

}  // namespace vekt

// A getter and setter pair of a fixed field; Kind names the reader and
// writer pair of the base (U8, U16, I16, U32, Fixed, Date).
#define VEKT_SFNT_FIELD(Type, Name, Offset, Kind)                          \
  Type Get##Name() const { return static_cast<Type>(Get##Kind(Offset)); } \
  void Set##Name(Type aValue) { Set##Kind(Offset, aValue); }
