/*
 * Turns a WOFF file into an sfnt font in memory. TWOFFHeader::Read checks the header and directory
 * before any table data is touched. WOFFReadHeader then sorts the tables, writes a directory with
 * blank fields, appends each table and goes back to fill in its entry. A running checksum covers
 * everything written, and the final value in head is derived from it, so that step comes last.
 */
#include "Common/FontFiles/SFNTConvertWOFF.h"

#include <algorithm>
#include <unordered_map>

#include "platform/rtl/Exception.h"
#include "platform/rtl/ZLib.h"

namespace vekt {

using platform::rtl::Exception;

namespace {

constexpr uint32_t kWOFFSignature = 0x774F4646;  // "wOFF"
constexpr uint32_t kChecksumMagic = 0xB1B0AFBA;
constexpr int64_t kChunkSize = 65536;

[[noreturn]] void InvalidWOFF() { throw Exception("Invalid WOFF file."); }

// Inflates one table, refusing output beyond its declared length at once.
void InflateTable(const TSFNTFontStreamRef& source, const TWOFFTable& table, TSFNTFontStream& out) {
  TSFNTFontStreamRef compressed(source.GetPtr(table.Offset), static_cast<int32_t>(table.CompLength));
  platform::rtl::TZDecompressionStream inflater(compressed);
  std::vector<uint8_t> buffer(kChunkSize + 1);
  int64_t produced = 0;
  for (;;) {
    // Asks for one byte more than the table still lacks, so excess data shows up. With 10 bytes
    // declared it asks for 11: getting 10 is a short read that ends the loop, getting 11 raises.
    int64_t wanted = std::min<int64_t>(kChunkSize, int64_t{table.OrigLength} - produced + 1);
    int64_t got = inflater.Read(buffer.data(), wanted);
    if (produced + got > table.OrigLength) throw Exception("Woff decompression error.");
    out.WriteBytes(buffer.data(), static_cast<int32_t>(got));
    produced += got;
    if (got < wanted) break;
  }
  if (produced != table.OrigLength) throw Exception("Woff decompression error.");
}

}  // namespace

void TWOFFHeader::Read(TSFNTFontStreamRef& aStream) {
  aStream.SetPosition(0);
  Signature = aStream.ReadUInt32();
  if (Signature != kWOFFSignature) InvalidWOFF();
  Flavor = aStream.ReadUInt32();
  Length = aStream.ReadUInt32();
  if (Length != static_cast<uint32_t>(aStream.Size())) InvalidWOFF();
  NumTables = aStream.ReadUInt16();
  if (NumTables == 0) InvalidWOFF();
  Reserved = aStream.ReadUInt16();
  TotalSfntSize = aStream.ReadUInt32();
  MajorVersion = aStream.ReadUInt16();
  MinorVersion = aStream.ReadUInt16();
  MetaOffset = aStream.ReadUInt32();
  MetaLength = aStream.ReadUInt32();
  MetaOrigLength = aStream.ReadUInt32();
  PrivOffset = aStream.ReadUInt32();
  PrivLength = aStream.ReadUInt32();
  Tables.clear();
  Tables.reserve(NumTables);
  // Adds up the size of the sfnt output: 12 bytes of offset table, 16 per directory entry, and
  // each table rounded up to four bytes, so that 10 becomes 12. The sum is 64-bit and cannot wrap.
  uint64_t totalLength = 12 + 16 * uint64_t{NumTables};
  for (int i = 0; i < NumTables; ++i) {
    TWOFFTable table;
    table.Tag = aStream.ReadTag();
    table.Offset = aStream.ReadUInt32();
    table.CompLength = aStream.ReadUInt32();
    table.OrigLength = aStream.ReadUInt32();
    table.OrigChecksum = aStream.ReadUInt32();
    if (uint64_t{table.Offset} + table.CompLength > Length) InvalidWOFF();
    totalLength += (uint64_t{table.OrigLength} + 3) & ~uint64_t{3};
    if (totalLength > kMaxWebFontSize) InvalidWOFF();
    Tables.push_back(table);
  }
}

void WOFFReadHeader(TSFNTFontStreamRef& aSource, TSFNTFontStream& aDestination) {
  TWOFFHeader header;
  header.Read(aSource);

  std::vector<TWOFFTable>& tables = header.Tables;
  std::sort(tables.begin(), tables.end(),
            [](const TWOFFTable& a, const TWOFFTable& b) { return a.Tag < b.Tag; });
  auto numTables = static_cast<uint16_t>(tables.size());
  std::unordered_map<TTableTag, int64_t, TTableTagHash> entryByTag;
  // Room for the output up front, but never more than the tables need nor
  // more than a plausible expansion of the input.
  uint64_t needed = 12 + 16 * uint64_t{numTables};
  for (const TWOFFTable& table : tables) needed += (uint64_t{table.OrigLength} + 3) & ~uint64_t{3};
  // The cast to int32_t cannot overflow, since needed is the same sum that Read held to
  // kMaxWebFontSize.
  aDestination.SetCapacity(static_cast<int32_t>(
      std::min({uint64_t{header.TotalSfntSize}, needed, 32 * static_cast<uint64_t>(aSource.Size())})));
  WriteOffsetTable(aDestination, header.Flavor, numTables);
  for (size_t i = 0; i < tables.size(); ++i) {
    // Remembers where each entry starts, the third one at 12 + 16 * 2 = 44, so that it can be
    // filled in once its table is written.
    if (!entryByTag.emplace(tables[i].Tag, 12 + 16 * static_cast<int64_t>(i)).second) {
      throw platform::rtl::EListError("Duplicates not allowed");
    }
    static const uint8_t zeros[12] = {};
    aDestination.WriteTag(tables[i].Tag);
    aDestination.WriteBytes(zeros, 12);
  }
  // The entries' last 12 bytes are still zero here and add nothing. Each entry's share joins the
  // total after it is filled in, which works because the checksum is a plain sum of aligned words.
  uint32_t total = CalcChecksum(aDestination.Memory(), static_cast<size_t>(aDestination.Size()));

  bool hasGlyf = entryByTag.count(MakeTag("glyf")) != 0;
  if (hasGlyf != (entryByTag.count(MakeTag("loca")) != 0)) {
    throw Exception("Cannot have just one of glyf/loca");
  }

  int64_t headOffset = -1;
  for (TWOFFTable& table : tables) {
    // The output size is a multiple of four at the start of each round, because the directory is
    // and each table is padded, so every table starts aligned.
    int64_t offset = aDestination.Size();
    aDestination.SetPosition(offset);
    bool isHead = table.Tag == MakeTag("head");
    if (isHead && table.OrigLength < 12) InvalidWOFF();
    // Equal lengths mean the table is stored uncompressed.
    if (table.OrigLength == table.CompLength) {
      aDestination.WriteBytes(aSource.GetPtr(table.Offset), static_cast<int32_t>(table.OrigLength));
    } else {
      InflateTable(aSource, table, aDestination);
    }
    table.Offset = static_cast<uint32_t>(offset);
    if (isHead) {
      // The checksum of head is defined with its adjustment field, bytes 8 to 11, set to zero, so
      // the field is cleared before summing.
      aDestination.WriteUInt32(offset + 8, 0);
      headOffset = offset;
    }
    uint32_t checksum = CalcChecksum(aDestination.Memory() + offset, table.OrigLength);
    total += checksum;
    int64_t entry = entryByTag[table.Tag] + 4;
    aDestination.WriteUInt32(entry, checksum);
    aDestination.WriteUInt32(entry + 4, static_cast<uint32_t>(offset));
    aDestination.WriteUInt32(entry + 8, table.OrigLength);
    total += CalcChecksum(aDestination.Memory() + entry, 12);
    while (aDestination.Size() % 4 != 0) aDestination.WriteUInt8(0);
    if (aDestination.Size() < offset + table.OrigLength) InvalidWOFF();
  }
  // Makes the words of the whole font add up to the magic number, modulo 2^32. A total of
  // 0xB1B0AFBB gives 0xFFFFFFFF, and the two wrap round to 0xB1B0AFBA.
  if (headOffset >= 0) aDestination.WriteUInt32(headOffset + 8, kChecksumMagic - total);
}

}  // namespace vekt
