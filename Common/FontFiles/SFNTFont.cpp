/*
 * Reads the table directory of an sfnt font and serves lookups from it. The constructor fills the
 * tag map once, and DumpTable and TryGetTable find their table there through RequireEntry, then
 * work on the same stream.
 */
#include "Common/FontFiles/SFNTFont.h"

#include "Common/FontFiles/SFNTTable.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace vekt {

void RaiseTableNotFound(const TTableTag& aTag) {
  throw platform::rtl::Exception(platform::rtl::Format("Table %s not found", {TagToString(aTag)}));
}

// A stream that is not owned must outlive the font. A null stream gives a font with an empty
// directory. If reading the directory raises, an owned stream is still freed.
TSFNTFont::TSFNTFont(TSFNTFontStream* aFontStream, bool aOwnsFontStream)
    : FOwnedStream(aOwnsFontStream ? aFontStream : nullptr), FFontStream(aFontStream) {
  if (!FFontStream) return;
  FFontStream->SetPosition(0);
  ReadOffsetTables();
}

void TSFNTFont::ReadOffsetTables() {
  TSFNTFontStream& stream = *FFontStream;
  if (stream.Size() < 12) RaiseFontNotRecognized();
  FScalarType = stream.ReadUInt32();
  FNumTables = stream.ReadUInt16();
  FSearchRange = stream.ReadUInt16();
  FEntrySelector = stream.ReadUInt16();
  FRangeShift = stream.ReadUInt16();
  if (12 + 16 * int64_t{FNumTables} > stream.Size()) RaiseFontNotRecognized();
  FTables.reserve(FNumTables);
  for (int i = 0; i < FNumTables; ++i) {
    TSFNTTableEntry entry;
    entry.Tag = stream.ReadTag();
    entry.CheckSum = stream.ReadUInt32();
    entry.Offset = stream.ReadUInt32();
    entry.Length = stream.ReadUInt32();
    // Added in 64 bits, so a large offset and length cannot wrap round to a small sum.
    if (uint64_t{entry.Offset} + entry.Length > static_cast<uint64_t>(stream.Size())) {
      RaiseFontNotRecognized();
    }
    if (!FTables.emplace(entry.Tag, entry).second) {
      throw platform::rtl::EListError("Duplicates not allowed");
    }
  }
}

const TSFNTTableEntry* TSFNTFont::FindEntry(const TTableTag& aTag) const {
  auto found = FTables.find(aTag);
  return found == FTables.end() ? nullptr : &found->second;
}

const TSFNTTableEntry& TSFNTFont::RequireEntry(const TTableTag& aTag) const {
  const TSFNTTableEntry* entry = FindEntry(aTag);
  if (!entry) RaiseTableNotFound(aTag);
  return *entry;
}

void TSFNTFont::DumpTable(const TTableTag& aTag, platform::rtl::TStringList& aLines) {
  if (!FFontStream) return;
  const TSFNTTableEntry& entry = RequireEntry(aTag);
  FFontStream->Dump(entry.Offset, entry.Length, aLines);
}

bool TSFNTFont::TryGetTable(const TTableTag& aTag, platform::rtl::RefPtr<TSFNTTable>& aTable) {
  if (!FFontStream) return false;
  // A missing tag raises here, so false means only that the font has no stream.
  const TSFNTTableEntry& entry = RequireEntry(aTag);
  aTable = TSFNTTable::CreateTable(aTag, FFontStream, entry.Offset, entry.Length);
  return true;
}

uint32_t TSFNTFont::CalculateTableChecksum(uint32_t aOffset, uint32_t aLength) {
  const TSFNTFontStream& stream = *FFontStream;
  // Rounds up to whole words: a length of 10 gives 3.
  int64_t words = (int64_t{aLength} + 3) / 4;
  int64_t offset = aOffset;
  uint32_t sum = 0;
  while (words > 0 && stream.Size() - offset >= 4) {
    sum += stream.ReadUInt32(offset);
    offset += 4;
    --words;
  }
  if (words > 0) {
    uint8_t bytes[4] = {0, 0, 0, 0};
    stream.Read(bytes, offset, 4);
    uint32_t word = 0;
    // Builds the word in the stream's byte order. Final bytes 01 02 give 0x01020000 in big-endian
    // order and 0x00000201 in little-endian.
    for (int i = 0; i < 4; ++i) {
      word = (word << 8) | bytes[stream.LittleEndian() ? 3 - i : i];
    }
    sum += word;
  }
  return sum;
}

}  // namespace vekt
