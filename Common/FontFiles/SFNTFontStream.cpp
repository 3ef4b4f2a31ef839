/*
 * Reads and writes the numbers of sfnt font data in a block of memory, in either byte order.
 * Sequential readers go through FetchSequential and positioned ones through Fetch, and Assemble
 * joins the bytes; the writers mirror this with Encode, followed by WriteRaw at the position or
 * Store at an offset. The view class only borrows FMemory, while the derived stream allocates and
 * frees it and keeps FSize at or below FCapacity. A change of capacity may move the block, so
 * pointers taken from it earlier must not be used afterwards.
 */
#include "Common/FontFiles/SFNTFontStream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

using platform::rtl::Exception;
using platform::rtl::TDateTime;
using platform::rtl::TSeekOrigin;

namespace {

[[noreturn]] void EndOfStream() { throw Exception("End of stream reached."); }

// Days from the date-time origin to 1904-01-01, the sfnt date origin.
constexpr double kSfntEpoch = 1462.0;
constexpr int32_t kGrowthStep = 8192;

// Positions are kept in 32 bits, so a seek beyond that range stops at the limit instead of
// wrapping round to a different place.
int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

TSFNTFontStreamRef::TSFNTFontStreamRef(bool aLittleEndian) : FLittleEndian(aLittleEndian) {}

// A null pointer or a negative size gives an empty view. The const is cast away because FMemory is
// shared with the writable derived class; this class itself never writes through it.
TSFNTFontStreamRef::TSFNTFontStreamRef(const void* aPtr, int32_t aSize, bool aLittleEndian)
    : FMemory(static_cast<uint8_t*>(const_cast<void*>(aPtr))),
      FSize(aPtr ? std::max(aSize, 0) : 0),
      FLittleEndian(aLittleEndian) {}

int64_t TSFNTFontStreamRef::Read(void* aBuffer, int64_t aCount) {
  int32_t count = Read(aBuffer, FPosition, aCount);
  FPosition += count;
  return count;
}

int32_t TSFNTFontStreamRef::Read(void* aBuffer, int64_t aOffset, int64_t aCount) const {
  // A seek can leave the position negative or past the end. Both cases end here with 0 bytes,
  // which also keeps an empty view from touching its null memory.
  if (aOffset < 0 || aCount < 0 || aOffset >= FSize) return 0;
  auto count = static_cast<int32_t>(std::min<int64_t>(aCount, FSize - aOffset));
  if (count > 0) std::memcpy(aBuffer, FMemory + aOffset, static_cast<size_t>(count));
  return count;
}

int64_t TSFNTFontStreamRef::Write(const void*, int64_t) { throw Exception("Stream is read only."); }

// The result is not limited to the data: the position may lie before the start or past the end,
// and it is the next read or write that deals with it.
int64_t TSFNTFontStreamRef::Seek(int64_t aOffset, TSeekOrigin aOrigin) {
  switch (aOrigin) {
    case TSeekOrigin::soBeginning: FPosition = ClampToInt32(aOffset); break;
    case TSeekOrigin::soCurrent: FPosition = ClampToInt32(int64_t{FPosition} + aOffset); break;
    case TSeekOrigin::soEnd: FPosition = ClampToInt32(int64_t{FSize} + aOffset); break;
  }
  return FPosition;
}

// Writes the whole content whatever the position is, and leaves the position alone.
void TSFNTFontStreamRef::SaveToStream(platform::rtl::TStream& aStream) {
  if (FSize > 0) aStream.WriteBuffer(FMemory, FSize);
}

void TSFNTFontStreamRef::SaveToFile(const std::string& aFileName) {
  platform::rtl::TFileStream file(aFileName, platform::rtl::fmCreate);
  SaveToStream(file);
}

void TSFNTFontStreamRef::Fetch(int64_t aOffset, int aCount, uint8_t* aOut) const {
  if (aOffset < 0 || aOffset + aCount > FSize) EndOfStream();
  std::memcpy(aOut, FMemory + aOffset, static_cast<size_t>(aCount));
}

void TSFNTFontStreamRef::FetchSequential(int aCount, uint8_t* aOut) {
  // A negative position counts as having nothing available, so it stays where it is when the read
  // raises.
  int64_t available = FPosition < 0 ? 0 : std::max<int64_t>(0, int64_t{FSize} - FPosition);
  if (available < aCount) {
    // With 10 bytes of data and the position at 8, a four-byte read moves the position to 10 and
    // then raises, with aOut untouched.
    FPosition += static_cast<int32_t>(available);
    EndOfStream();
  }
  std::memcpy(aOut, FMemory + FPosition, static_cast<size_t>(aCount));
  FPosition += aCount;
}

// Each step shifts the earlier bytes up, so the byte taken first ends as the highest. Bytes 01 02
// give 258 in big-endian order and 513 in little-endian order.
uint32_t TSFNTFontStreamRef::Assemble(const uint8_t* aBytes, int aCount) const {
  uint32_t value = 0;
  for (int i = 0; i < aCount; ++i) {
    uint8_t byte = FLittleEndian ? aBytes[aCount - 1 - i] : aBytes[i];
    value = (value << 8) | byte;
  }
  return value;
}

uint8_t TSFNTFontStreamRef::ReadUInt8() {
  uint8_t byte;
  FetchSequential(1, &byte);
  return byte;
}

uint8_t TSFNTFontStreamRef::ReadUInt8(int64_t aOffset) const {
  uint8_t byte;
  Fetch(aOffset, 1, &byte);
  return byte;
}

uint16_t TSFNTFontStreamRef::ReadUInt16() {
  uint8_t bytes[2];
  FetchSequential(2, bytes);
  return static_cast<uint16_t>(Assemble(bytes, 2));
}

uint16_t TSFNTFontStreamRef::ReadUInt16(int64_t aOffset) const {
  uint8_t bytes[2];
  Fetch(aOffset, 2, bytes);
  return static_cast<uint16_t>(Assemble(bytes, 2));
}

uint32_t TSFNTFontStreamRef::ReadUInt32() {
  uint8_t bytes[4];
  FetchSequential(4, bytes);
  return Assemble(bytes, 4);
}

uint32_t TSFNTFontStreamRef::ReadUInt32(int64_t aOffset) const {
  uint8_t bytes[4];
  Fetch(aOffset, 4, bytes);
  return Assemble(bytes, 4);
}

namespace {
TDateTime DateFromWords(uint32_t high, uint32_t low) {
  // The count is signed, so dates before 1904 come out as negative seconds. A count of 86400 is
  // one day and gives 1463.0.
  auto seconds = static_cast<int64_t>((uint64_t{high} << 32) | low);
  return kSfntEpoch + static_cast<double>(seconds) / 86400.0;
}
}  // namespace

TDateTime TSFNTFontStreamRef::ReadDate() {
  // The high word needs its own statement: C++ does not fix the order in which arguments are
  // evaluated, and two sequential reads in one call could swap the words.
  uint32_t high = ReadUInt32();
  return DateFromWords(high, ReadUInt32());
}

TDateTime TSFNTFontStreamRef::ReadDate(int64_t aOffset) const {
  return DateFromWords(ReadUInt32(aOffset), ReadUInt32(aOffset + 4));
}

TTableTag TSFNTFontStreamRef::ReadTag() {
  TTableTag tag{};
  // Uses the bounded Read, not FetchSequential, so a short tag does not raise. With two bytes left
  // the position moves by two and the rest of the tag stays zero. Byte order plays no part.
  FPosition += Read(tag.data(), FPosition, 4);
  return tag;
}

TTableTag TSFNTFontStreamRef::ReadTag(int64_t aOffset) const {
  TTableTag tag{};
  Read(tag.data(), aOffset, 4);
  return tag;
}

// Codes below 253 are the value itself; the others say how to read what follows. The bytes 255, 7
// give 260 and 254, 0 give 506, while 253 is followed by a full 16-bit value, high byte first even
// in a little-endian stream.
uint16_t TSFNTFontStreamRef::Read255UInt16() {
  uint8_t code = ReadUInt8();
  switch (code) {
    case 253: {
      uint16_t high = ReadUInt8();
      return static_cast<uint16_t>((high << 8) | ReadUInt8());
    }
    case 254: return static_cast<uint16_t>(ReadUInt8() + 506);
    case 255: return static_cast<uint16_t>(ReadUInt8() + 253);
    default: return code;
  }
}

// Seven bits a byte, highest first, with the top bit set on every byte but the last: 81 00 gives
// 128. On false aValue is unchanged but the bytes read stay consumed; data that ends too early
// raises instead.
bool TSFNTFontStreamRef::ReadUIntBase128(uint32_t& aValue) {
  uint32_t accumulated = 0;
  for (int i = 0; i < 5; ++i) {
    uint8_t byte = ReadUInt8();
    // A first byte of 80 would only add leading zeros, so such an encoding is refused.
    if (i == 0 && byte == 0x80) return false;
    // From 2^25 upwards the shift by seven would push bits out of the 32-bit value.
    if (accumulated >= (1u << 25)) return false;
    accumulated = (accumulated << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) {
      aValue = accumulated;
      return true;
    }
  }
  return false;
}

// Segments must not overlap. With 10-20, 30-40 and 50-60, key 25 is below 30, then above 20, and
// the empty range gives -1. Bounds outside the data raise through ReadUInt16.
int32_t TSFNTFontStreamRef::SearchUInt16(int64_t aStartIndex, int64_t aStartOffset,
                                         int64_t aEndIndex, int64_t aEndOffset, int32_t aLength,
                                         uint16_t aKey) const {
  int32_t low = 0;
  int32_t high = aLength;
  while (low < high) {
    int32_t middle = low + (high - low) / 2;
    if (aKey < ReadUInt16(aStartIndex + middle * aStartOffset)) {
      high = middle;
    } else if (aKey <= ReadUInt16(aEndIndex + middle * aEndOffset)) {
      return middle;
    } else {
      low = middle + 1;
    }
  }
  return -1;
}

void TSFNTFontStreamRef::Dump(int64_t aPosition, int64_t aLength,
                              platform::rtl::TStringList& aLines) {
  using platform::rtl::IntToHex;
  std::string hex;
  std::string text;
  int64_t lineStart = 0;
  // Runs before the first byte of each further line and once after the loop, so a short last line
  // is kept and a length of 0 still adds one line. The offsets shown count from aPosition, not
  // from the start of the stream.
  auto flush = [&] {
    aLines.Add(IntToHex(static_cast<uint64_t>(lineStart), 4) + " - " + hex + " - " + text);
    hex.clear();
    text.clear();
  };
  for (int64_t i = 0; i < aLength; ++i) {
    if (i > 0 && i % 16 == 0) {
      flush();
      lineStart = i;
    }
    uint8_t byte = ReadUInt8(aPosition + i);
    hex += IntToHex(byte, 2) + " ";
    if (byte < 32) {
      text += '.';
    } else {
      platform::rtl::Utf8Append(text, byte);
    }
  }
  flush();
}

// --- TSFNTFontStream -------------------------------------------------------

TSFNTFontStream::TSFNTFontStream(int32_t aCapacity, bool aLittleEndian)
    : TSFNTFontStreamRef(aLittleEndian) {
  SetCapacity(aCapacity);
}

TSFNTFontStream::~TSFNTFontStream() { Clear(); }

void TSFNTFontStream::Clear() {
  // Frees the block and cuts the size to 0, but does not touch the position, hence the reset
  // below.
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

void TSFNTFontStream::SetCapacity(int32_t aCapacity) {
  if (aCapacity < 0 || aCapacity > MaxSize) throw Exception("Error allocating memory");
  int64_t capacity = aCapacity;
  // Rounds up to whole steps, 1 to 8192 and 8193 to 16384, so that small appends do not reallocate
  // each time. A request equal to the current size is kept exact, which trims the slack. MaxSize
  // is itself a multiple of the step, so rounding never passes it.
  if (capacity > 0 && capacity != FSize) capacity = (capacity + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
  if (capacity == FCapacity) return;
  if (capacity == 0) {
    std::free(FMemory);
    FMemory = nullptr;
  } else {
    // The result goes to a local first: when realloc fails the old block is still valid and
    // FMemory must keep owning it.
    void* memory = std::realloc(FMemory, static_cast<size_t>(capacity));
    if (!memory) throw Exception("Error allocating memory");
    FMemory = static_cast<uint8_t*>(memory);
  }
  FCapacity = static_cast<int32_t>(capacity);
  // A smaller capacity cuts off the data beyond it.
  FSize = std::min(FSize, FCapacity);
}

void TSFNTFontStream::SetSize(int64_t aNewSize) {
  if (aNewSize < 0 || aNewSize > MaxSize) throw Exception("Error allocating memory");
  auto newSize = static_cast<int32_t>(aNewSize);
  int32_t oldSize = FSize;
  SetCapacity(newSize);
  // Bytes gained may hold data from before an earlier shrink within the same capacity, so they are
  // cleared: growing from 10 to 25 zeroes bytes 10 to 24.
  if (newSize > oldSize) std::memset(FMemory + oldSize, 0, static_cast<size_t>(newSize - oldSize));
  FSize = newSize;
  if (FPosition > FSize) FPosition = FSize;
}

void TSFNTFontStream::LoadFromStream(platform::rtl::TStream& aStream) {
  // Rewinds the source so that all of it is loaded. This stream's own position is kept, or moved
  // to the new end if the content is shorter, whereas LoadFromMemory returns to 0.
  aStream.SetPosition(0);
  int64_t size = aStream.GetSize();
  int32_t position = FPosition;
  SetSize(size);
  if (size > 0) aStream.ReadBuffer(FMemory, size);
  FPosition = std::min(position, FSize);
}

void TSFNTFontStream::LoadFromFile(const std::string& aFileName) {
  platform::rtl::TFileStream file(aFileName, platform::rtl::fmOpenRead);
  LoadFromStream(file);
}

void TSFNTFontStream::LoadFromMemory(const void* aData, int32_t aCount) {
  // A negative count raises here. aData must not point into this stream's own block, which the
  // resize can move or free.
  SetSize(aCount);
  if (aCount > 0) std::memcpy(FMemory, aData, static_cast<size_t>(aCount));
  FPosition = 0;
}

// Overwrites at the position and extends the data where needed. With size 4 and position 10,
// writing two bytes zeroes bytes 4 to 9 and leaves size and position at 12.
int64_t TSFNTFontStream::Write(const void* aBuffer, int64_t aCount) {
  if (FPosition < 0 || aCount < 0 || FPosition + aCount <= 0) return 0;
  int64_t end = FPosition + aCount;
  if (end > MaxSize) throw Exception("Error allocating memory");
  if (end > FSize) {
    if (end > FCapacity) SetCapacity(static_cast<int32_t>(end));
    // Bytes skipped by a seek past the end read as zero, never as stale memory.
    if (FPosition > FSize) std::memset(FMemory + FSize, 0, static_cast<size_t>(FPosition - FSize));
    // Set only after the gap is cleared, because the fill starts at the old size.
    FSize = static_cast<int32_t>(end);
  }
  if (aCount > 0) std::memcpy(FMemory + FPosition, aBuffer, static_cast<size_t>(aCount));
  FPosition = static_cast<int32_t>(end);
  return aCount;
}

// Write returns 0 at a negative position; here that becomes an exception, so the typed writers
// cannot lose a value silently.
void TSFNTFontStream::WriteRaw(const void* aBuffer, int64_t aCount) {
  if (Write(aBuffer, aCount) != aCount) throw platform::rtl::EWriteError("Stream write error");
}

void TSFNTFontStream::Store(int64_t aOffset, const void* aBuffer, int aCount) {
  if (aOffset < 0 || aCount < 0 || aOffset + aCount > FSize) EndOfStream();
  if (aCount > 0) std::memcpy(FMemory + aOffset, aBuffer, static_cast<size_t>(aCount));
}

// The reverse of Assemble: 0x0102 in two bytes is stored as 01 02, or as 02 01 in a little-endian
// stream.
void TSFNTFontStream::Encode(uint32_t aValue, int aCount, uint8_t* aOut) const {
  for (int i = 0; i < aCount; ++i) {
    auto byte = static_cast<uint8_t>(aValue >> (8 * i));
    aOut[FLittleEndian ? i : aCount - 1 - i] = byte;
  }
}

void TSFNTFontStream::WriteUInt16(uint16_t aValue) {
  uint8_t bytes[2];
  Encode(aValue, 2, bytes);
  WriteRaw(bytes, 2);
}

void TSFNTFontStream::WriteUInt32(uint32_t aValue) {
  uint8_t bytes[4];
  Encode(aValue, 4, bytes);
  WriteRaw(bytes, 4);
}

void TSFNTFontStream::WriteUInt16(int64_t aOffset, uint16_t aValue) {
  uint8_t bytes[2];
  Encode(aValue, 2, bytes);
  Store(aOffset, bytes, 2);
}

void TSFNTFontStream::WriteUInt32(int64_t aOffset, uint32_t aValue) {
  uint8_t bytes[4];
  Encode(aValue, 4, bytes);
  Store(aOffset, bytes, 4);
}

namespace {

// Scales to 16.16, so 1.5 becomes 98304. Clamping comes before the cast because converting an
// out-of-range double to an integer is undefined; 40000 is stored as the largest value, just under
// 32768. NaN and infinities become 0.
int32_t FixedFromDouble(double value) {
  if (!std::isfinite(value)) return 0;
  double scaled = std::nearbyint(std::clamp(value * 65536.0, -2147483648.0, 2147483647.0));
  return static_cast<int32_t>(scaled);
}

uint64_t SecondsFromDate(TDateTime value) {
  double seconds = std::trunc((value - kSfntEpoch) * 86400.0);
  if (!std::isfinite(seconds)) return 0;
  seconds = std::clamp(seconds, -9.0e18, 9.0e18);
  return static_cast<uint64_t>(static_cast<int64_t>(seconds));
}

}  // namespace

void TSFNTFontStream::WriteFixed(double aValue) { WriteInt32(FixedFromDouble(aValue)); }

void TSFNTFontStream::WriteFixed(int64_t aOffset, double aValue) {
  WriteInt32(aOffset, FixedFromDouble(aValue));
}

void TSFNTFontStream::WriteDate(TDateTime aValue) {
  uint64_t seconds = SecondsFromDate(aValue);
  WriteUInt32(static_cast<uint32_t>(seconds >> 32));
  WriteUInt32(static_cast<uint32_t>(seconds));
}

void TSFNTFontStream::WriteDate(int64_t aOffset, TDateTime aValue) {
  uint64_t seconds = SecondsFromDate(aValue);
  WriteUInt32(aOffset, static_cast<uint32_t>(seconds >> 32));
  WriteUInt32(aOffset + 4, static_cast<uint32_t>(seconds));
}

// --- free routines ---------------------------------------------------------

std::string TagToString(const TTableTag& aTag) {
  std::string text;
  for (uint8_t byte : aTag) platform::rtl::Utf8Append(text, byte);
  return text;
}

// "ab" gives 'a', 'b' and two spaces; characters after the fourth are ignored, and only the low
// eight bits of each decoded character are kept.
TTableTag StringToTag(const std::string& aText) {
  TTableTag tag{' ', ' ', ' ', ' '};
  size_t pos = 0;
  for (auto& byte : tag) {
    if (pos >= aText.size()) break;
    byte = static_cast<uint8_t>(platform::rtl::Utf8Decode(aText, pos));
  }
  return tag;
}

namespace {
// Does no bounds check: the caller provides room for count bytes at offset. The returned offset
// lets calls be chained, so two bytes stored at 4 return 6.
size_t StoreWord(uint8_t* buffer, size_t offset, uint32_t value, int count, bool littleEndian) {
  for (int i = 0; i < count; ++i) {
    buffer[offset + static_cast<size_t>(littleEndian ? i : count - 1 - i)] =
        static_cast<uint8_t>(value >> (8 * i));
  }
  return offset + static_cast<size_t>(count);
}
}  // namespace

size_t StoreInt16(uint8_t* aBuffer, size_t aOffset, int aValue, bool aLittleEndian) {
  return StoreWord(aBuffer, aOffset, static_cast<uint32_t>(aValue), 2, aLittleEndian);
}

size_t StoreUInt16(uint8_t* aBuffer, size_t aOffset, unsigned aValue, bool aLittleEndian) {
  return StoreWord(aBuffer, aOffset, aValue, 2, aLittleEndian);
}

size_t StoreUInt32(uint8_t* aBuffer, size_t aOffset, uint32_t aValue, bool aLittleEndian) {
  return StoreWord(aBuffer, aOffset, aValue, 4, aLittleEndian);
}

// Moves aOffset itself forward instead of returning the new offset as the other Store routines do.
void StoreBytes(const uint8_t* aSource, size_t aCount, size_t& aOffset, uint8_t* aBuffer) {
  if (aCount > 0) std::memcpy(aBuffer + aOffset, aSource, aCount);
  aOffset += aCount;
}

// In big-endian order the five bytes 00 00 00 01 02 sum as 0x00000001 + 0x02000000 = 0x02000001.
uint32_t CalcChecksum(const uint8_t* aData, size_t aLength, bool aLittleEndian) {
  uint32_t sum = 0;
  for (size_t i = 0; i < aLength; i += 4) {
    uint8_t word[4] = {0, 0, 0, 0};
    std::memcpy(word, aData + i, std::min<size_t>(4, aLength - i));
    sum += aLittleEndian
               ? (uint32_t{word[3]} << 24 | uint32_t{word[2]} << 16 | uint32_t{word[1]} << 8 | word[0])
               : (uint32_t{word[0]} << 24 | uint32_t{word[1]} << 16 | uint32_t{word[2]} << 8 | word[3]);
  }
  return sum;
}

void WriteOffsetTable(TSFNTFontStream& aOut, uint32_t aFlavor, uint16_t aNumTables) {
  uint16_t power = 1;
  uint16_t selector = 0;
  // Finds the largest power of two not above the table count, and its exponent. For 10 tables that
  // is 8 and 3, so the fields written are 128, 3 and 160 - 128 = 32.
  while (power * 2 <= aNumTables) {
    power = static_cast<uint16_t>(power * 2);
    ++selector;
  }
  const auto searchRange = static_cast<uint16_t>(16 * power);
  aOut.WriteUInt32(aFlavor);
  aOut.WriteUInt16(aNumTables);
  aOut.WriteUInt16(searchRange);
  aOut.WriteUInt16(selector);
  aOut.WriteUInt16(static_cast<uint16_t>(16 * aNumTables - searchRange));
}

}  // namespace vekt
