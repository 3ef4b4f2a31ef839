#pragma once
// In-memory font files. TSFNTFontStreamRef is a read-only view of a block of
// memory with readers for the numeric types of the sfnt formats (big-endian
// unless asked otherwise); TSFNTFontStream owns its memory, grows as it is
// written and adds the matching writers. Every read is bounded by the data;
// positioned writes are bounded by the current size.

#include <cstdint>
#include <string>

#include "Common/FontFiles/SFNTIntf.h"
#include "Common/FontFiles/SFNTTypes.h"
#include "platform/rtl/Interface.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Time.h"

namespace vekt {

namespace platform::rtl {
class TStringList;
}

class TSFNTFontStreamRef : public platform::rtl::TStream {
 public:
  explicit TSFNTFontStreamRef(bool aLittleEndian = false);
  // A view of aSize bytes at aPtr; the caller keeps the memory alive.
  TSFNTFontStreamRef(const void* aPtr, int32_t aSize, bool aLittleEndian = false);
  TSFNTFontStreamRef(const TSFNTFontStreamRef&) = delete;
  TSFNTFontStreamRef& operator=(const TSFNTFontStreamRef&) = delete;

  int64_t Read(void* aBuffer, int64_t aCount) override;
  // Copies up to aCount bytes from aOffset without moving the position;
  // returns the count copied (0 for negative arguments or an offset at or
  // past the end).
  int32_t Read(void* aBuffer, int64_t aOffset, int64_t aCount) const;
  // Raises "Stream is read only.".
  int64_t Write(const void* aBuffer, int64_t aCount) override;
  int64_t Seek(int64_t aOffset, platform::rtl::TSeekOrigin aOrigin) override;
  int64_t GetSize() override { return FSize; }

  void SaveToStream(platform::rtl::TStream& aStream);
  void SaveToFile(const std::string& aFileName);

  const uint8_t* Memory() const { return FMemory; }
  int32_t Size() const { return FSize; }
  int32_t Position() const { return FPosition; }
  bool LittleEndian() const { return FLittleEndian; }
  void Skip(int32_t aCount) { Seek(aCount, platform::rtl::TSeekOrigin::soCurrent); }
  // The address of aOffset; callers address only bytes below Size().
  const uint8_t* GetPtr(int64_t aOffset) const { return FMemory + aOffset; }

  // Sequential readers read at the position and advance it; positioned ones
  // (leading aOffset) leave it alone. A read past the end raises "End of
  // stream reached." after the sequential form has passed the bytes there were.
  uint8_t ReadUInt8();
  uint8_t ReadUInt8(int64_t aOffset) const;
  uint16_t ReadUInt16();
  uint16_t ReadUInt16(int64_t aOffset) const;
  int16_t ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }
  int16_t ReadInt16(int64_t aOffset) const { return static_cast<int16_t>(ReadUInt16(aOffset)); }
  uint32_t ReadUInt32();
  uint32_t ReadUInt32(int64_t aOffset) const;
  int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
  int32_t ReadInt32(int64_t aOffset) const { return static_cast<int32_t>(ReadUInt32(aOffset)); }
  int16_t ReadFWord() { return ReadInt16(); }
  int16_t ReadFWord(int64_t aOffset) const { return ReadInt16(aOffset); }
  uint16_t ReadUFWord() { return ReadUInt16(); }
  uint16_t ReadUFWord(int64_t aOffset) const { return ReadUInt16(aOffset); }
  double ReadFixed() { return ReadInt32() / 65536.0; }
  double ReadFixed(int64_t aOffset) const { return ReadInt32(aOffset) / 65536.0; }
  double Read2Dot14() { return ReadInt16() / 16384.0; }
  double Read2Dot14(int64_t aOffset) const { return ReadInt16(aOffset) / 16384.0; }
  // Seconds since 1904-01-01 00:00 as a signed 64-bit count, high word first.
  platform::rtl::TDateTime ReadDate();
  platform::rtl::TDateTime ReadDate(int64_t aOffset) const;
  // Four raw bytes; bytes past the end read as zero.
  TTableTag ReadTag();
  TTableTag ReadTag(int64_t aOffset) const;
  // The WOFF2 number encodings.
  uint16_t Read255UInt16();
  bool ReadUIntBase128(uint32_t& aValue);

  // Binary search over aLength ascending segments whose lower bounds are
  // 16-bit values at aStartIndex + i * aStartOffset and upper bounds at
  // aEndIndex + i * aEndOffset: the segment holding aKey, or -1.
  int32_t SearchUInt16(int64_t aStartIndex, int64_t aStartOffset, int64_t aEndIndex,
                       int64_t aEndOffset, int32_t aLength, uint16_t aKey) const;

  // Hex dump, 16 bytes a line: "OOOO - HH HH ... - chars".
  void Dump(int64_t aPosition, int64_t aLength, platform::rtl::TStringList& aLines);

 protected:
  // Copies aCount bytes at aOffset into aOut or raises "End of stream reached.".
  void Fetch(int64_t aOffset, int aCount, uint8_t* aOut) const;
  uint32_t Assemble(const uint8_t* aBytes, int aCount) const;
  void FetchSequential(int aCount, uint8_t* aOut);

  uint8_t* FMemory = nullptr;
  int32_t FSize = 0;
  int32_t FPosition = 0;
  bool FLittleEndian = false;
};

class TSFNTFontStream : public TSFNTFontStreamRef {
 public:
  explicit TSFNTFontStream(int32_t aCapacity = 0, bool aLittleEndian = false);
  ~TSFNTFontStream() override;

  // Largest size a font stream grows to.
  static constexpr int32_t MaxSize = 0x7FFFE000;

  void Clear();
  void LoadFromStream(platform::rtl::TStream& aStream);
  void LoadFromFile(const std::string& aFileName);
  // Copies aCount bytes into a new stream content (size aCount, position 0).
  void LoadFromMemory(const void* aData, int32_t aCount);
  void SetSize(int64_t aNewSize) override;
  int32_t Capacity() const { return FCapacity; }
  void SetCapacity(int32_t aCapacity);
  int64_t Write(const void* aBuffer, int64_t aCount) override;

  uint8_t* Memory() { return FMemory; }
  uint8_t* GetPtr(int64_t aOffset) { return FMemory + aOffset; }

  void WriteUInt8(uint8_t aValue) { WriteRaw(&aValue, 1); }
  void WriteInt8(int8_t aValue) { WriteUInt8(static_cast<uint8_t>(aValue)); }
  void WriteUInt16(uint16_t aValue);
  void WriteInt16(int16_t aValue) { WriteUInt16(static_cast<uint16_t>(aValue)); }
  void WriteUFWord(uint16_t aValue) { WriteUInt16(aValue); }
  void WriteFWord(int16_t aValue) { WriteInt16(aValue); }
  void WriteUInt32(uint32_t aValue);
  void WriteInt32(int32_t aValue) { WriteUInt32(static_cast<uint32_t>(aValue)); }
  void WriteFixed(double aValue);
  void WriteDate(platform::rtl::TDateTime aValue);
  void WriteTag(const TTableTag& aTag) { WriteRaw(aTag.data(), 4); }
  void WriteBytes(const void* aBuffer, int32_t aCount) { WriteRaw(aBuffer, aCount); }

  // Positioned writers store into the existing data: they neither grow the
  // stream nor move the position, and raise "End of stream reached." for
  // bytes outside it.
  void WriteUInt8(int64_t aOffset, uint8_t aValue) { Store(aOffset, &aValue, 1); }
  void WriteInt8(int64_t aOffset, int8_t aValue) { WriteUInt8(aOffset, static_cast<uint8_t>(aValue)); }
  void WriteUInt16(int64_t aOffset, uint16_t aValue);
  void WriteInt16(int64_t aOffset, int16_t aValue) { WriteUInt16(aOffset, static_cast<uint16_t>(aValue)); }
  void WriteUFWord(int64_t aOffset, uint16_t aValue) { WriteUInt16(aOffset, aValue); }
  void WriteFWord(int64_t aOffset, int16_t aValue) { WriteInt16(aOffset, aValue); }
  void WriteUInt32(int64_t aOffset, uint32_t aValue);
  void WriteInt32(int64_t aOffset, int32_t aValue) { WriteUInt32(aOffset, static_cast<uint32_t>(aValue)); }
  void WriteFixed(int64_t aOffset, double aValue);
  void WriteDate(int64_t aOffset, platform::rtl::TDateTime aValue);
  void WriteBytes(const void* aBuffer, int64_t aOffset, int32_t aCount) { Store(aOffset, aBuffer, aCount); }

  // Checks the signature (00 01 00 00 or "OTTO", else "Font file not
  // recognized.") and returns a font over this stream, which must outlive it.
  platform::rtl::RefPtr<ISFNTFont> CreateFont();

 private:
  void WriteRaw(const void* aBuffer, int64_t aCount);
  void Store(int64_t aOffset, const void* aBuffer, int aCount);
  void Encode(uint32_t aValue, int aCount, uint8_t* aOut) const;

  int32_t FCapacity = 0;
};

// Tags as text: each byte becomes the character with its code; missing
// characters of a string become spaces.
std::string TagToString(const TTableTag& aTag);
TTableTag StringToTag(const std::string& aText);

// Store the low 16 or 32 bits of aValue at aBuffer + aOffset; return the
// offset after them.
size_t StoreInt16(uint8_t* aBuffer, size_t aOffset, int aValue, bool aLittleEndian = false);
size_t StoreUInt16(uint8_t* aBuffer, size_t aOffset, unsigned aValue, bool aLittleEndian = false);
size_t StoreUInt32(uint8_t* aBuffer, size_t aOffset, uint32_t aValue, bool aLittleEndian = false);
void StoreBytes(const uint8_t* aSource, size_t aCount, size_t& aOffset, uint8_t* aBuffer);

// The sfnt checksum: the sum of 32-bit words modulo 2^32, the last partial
// word padded with zero bytes.
uint32_t CalcChecksum(const uint8_t* aData, size_t aLength, bool aLittleEndian = false);

// Writes the offset table that starts an sfnt font: the flavor (version),
// the table count and the binary-search fields derived from it.
void WriteOffsetTable(TSFNTFontStream& aOut, uint32_t aFlavor, uint16_t aNumTables);

}  // namespace vekt
