/*
 * Reads names from a font's naming table and writes a copy of a font under another family name.
 * Reading finds a record, locates its text in the string storage and decodes it to UTF-8 by
 * platform and encoding; combinations it does not handle give an empty string. The copy collects
 * the table directory, rebuilds the naming table from the kept records plus one new family record,
 * then writes all tables out with fresh offsets. The bytes of the other tables are copied
 * unchanged.
 */
#include "Common/FontFiles/SFNTTableName.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

using platform::rtl::RefPtr;

namespace {

// Code points of the Macintosh Roman bytes 0x80..0xFF.
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

std::string DecodeUtf16BE(const std::vector<uint8_t>& bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // An odd last byte has no partner and is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]));
  }
  return platform::rtl::Utf16ToUtf8(text);
}

std::string DecodeMacRoman(const std::vector<uint8_t>& bytes) {
  std::string text;
  // Bytes below 0x80 are ASCII in Macintosh Roman and need no table.
  for (uint8_t byte : bytes) platform::rtl::Utf8Append(text, byte < 0x80 ? byte : kMacRoman[byte - 0x80]);
  return text;
}

// Platform 3 qualifies only for encodings 0 to 2. GetName tests for Macintosh Roman separately and
// returns empty text for what remains.
bool IsUtf16(uint16_t platformID, uint16_t encoding) {
  switch (platformID) {
    case 0:
    case 2: return true;
    case 3: return encoding <= 2;
    default: return false;
  }
}

}  // namespace

RefPtr<TSFNTNameRecord> TSFNTTableName::GetNameRecord(int aIndex) const {
  if (aIndex < 0 || aIndex >= GetCount()) RaiseIndexOutOfRange();
  // Records of 12 bytes follow a 6-byte header, so index 2 starts at byte 30.
  uint64_t field = 6 + 12 * static_cast<uint64_t>(aIndex);
  return platform::rtl::MakeRef<TSFNTNameRecord>(FData, static_cast<uint32_t>(At(field, 12)), 12);
}

std::string TSFNTTableName::GetName(uint16_t aOffset, uint16_t aLength, uint16_t aPlatformID,
                                    uint16_t aEncoding) const {
  if (aLength == 0) return {};
  bool utf16 = IsUtf16(aPlatformID, aEncoding);
  if (!utf16 && !(aPlatformID == 1 && aEncoding == 0)) return {};
  // A record's offset counts from the string storage, not from the start of the table.
  uint64_t field = uint64_t{GetStringOffset()} + aOffset;
  // The buffer keeps the full stored length, so bytes cut off by the end of the table decode as
  // zeros.
  std::vector<uint8_t> bytes(aLength, 0);
  // Also keeps the subtraction below from wrapping when the text starts past the end.
  if (field < FDataLength) {
    uint64_t available = std::min<uint64_t>(aLength, FDataLength - field);
    FData->Read(bytes.data(), FDataOffset + static_cast<int64_t>(field), static_cast<int64_t>(available));
  }
  return utf16 ? DecodeUtf16BE(bytes) : DecodeMacRoman(bytes);
}

std::string TSFNTTableName::GetName(uint16_t aNameID) const {
  int count = GetCount();
  for (int i = 0; i < count; ++i) {
    RefPtr<TSFNTNameRecord> record = GetNameRecord(i);
    uint16_t language = record->GetLanguageID();
    // 0x0409 is the Windows code for US English. The first match in table order wins.
    if ((language == 0 || language == 0x0409) && record->GetNameID() == aNameID) {
      return GetName(record->GetOffset(), record->GetLength(), record->GetPlatformID(),
                     record->GetEncodingID());
    }
  }
  return {};
}

void TSFNTTableName::ToStrings(platform::rtl::TStringList& aLines) {
  int count = GetCount();
  for (int i = 0; i < count; ++i) {
    RefPtr<TSFNTNameRecord> record = GetNameRecord(i);
    std::string value = GetName(record->GetOffset(), record->GetLength(), record->GetPlatformID(),
                                record->GetEncodingID());
    aLines.Add(platform::rtl::Format("Platform: %d Encoding: %d Language: %d Name: %d Value: %s",
                                     {record->GetPlatformID(), record->GetEncodingID(),
                                      record->GetLanguageID(), record->GetNameID(), value}));
  }
}

namespace {

// One directory record. Data stays empty for a table taken from the source, and the final copy
// loop relies on that.
struct TTableEntry {
  uint32_t Tag;
  uint32_t CheckSum;
  uint32_t Offset;
  uint32_t Length;
  std::vector<uint8_t> Data;  // only for a table built here
};

// The key fields stand in the order by which a naming table is sorted, so comparing two arrays is
// enough.
struct TNameEntry {
  std::array<uint16_t, 4> Key;  // platform, encoding, language, name id
  std::vector<uint8_t> Text;
};

constexpr uint32_t kNameTag = 0x6E616D65;  // "name"
constexpr uint32_t kMaxTables = 4096;

// Font data is big-endian: 0x0409 is stored as 04, 09.
void PutU16(std::vector<uint8_t>& aOut, uint16_t aValue) {
  aOut.push_back(static_cast<uint8_t>(aValue >> 8));
  aOut.push_back(static_cast<uint8_t>(aValue));
}

// The records of the naming table at aOffset that are not family names;
// records whose text lies outside the table are dropped.
std::vector<TNameEntry> KeptNameRecords(const TSFNTFontStreamRef& aSource, uint32_t aOffset, uint32_t aLength) {
  std::vector<TNameEntry> kept;
  if (aLength < 6) return kept;
  const uint32_t count = aSource.ReadUInt16(aOffset + 2);
  const uint32_t storage = aSource.ReadUInt16(aOffset + 4);
  // Stops at the end of the table when the count promises more: 40 bytes hold 2 records, since a
  // third would need 42.
  for (uint32_t i = 0; i < count && 6 + (i + 1) * 12 <= aLength; ++i) {
    const uint32_t record = aOffset + 6 + i * 12;
    TNameEntry entry;
    for (int k = 0; k < 4; ++k) entry.Key[static_cast<size_t>(k)] = aSource.ReadUInt16(record + 2 * k);
    const uint16_t id = entry.Key[3];
    // Name IDs 1, 16 and 21 are the family, typographic family and WWS family names. A record kept
    // here would still show the old family beside the new one.
    if (id == 1 || id == 16 || id == 21) continue;
    const uint32_t length = aSource.ReadUInt16(record + 8);
    const uint32_t start = storage + aSource.ReadUInt16(record + 10);
    // The caller has checked that the table fits the source, so text inside the table is inside
    // the source memory too.
    if (start + length > aLength) continue;
    entry.Text.assign(aSource.Memory() + aOffset + start, aSource.Memory() + aOffset + start + length);
    kept.push_back(std::move(entry));
  }
  return kept;
}

}  // namespace

// Returns false for an empty name, an unaccepted version, or a directory or table that does not
// fit the source, among others. Every false return comes before Clear, so aDestination is then
// unchanged.
bool SFNTCopyWithFamilyName(const TSFNTFontStreamRef& aSource, const std::string& aFamilyName,
                            TSFNTFontStream& aDestination) {
  const uint64_t size = static_cast<uint64_t>(aSource.Size());
  if (size < 12 || aFamilyName.empty()) return false;
  const uint32_t version = aSource.ReadUInt32(0);
  if (version != 0x00010000 && version != 0x4F54544F /* OTTO */ && version != 0x74727565 /* true */) return false;
  const uint32_t count = aSource.ReadUInt16(4);
  if (count == 0 || count > kMaxTables || 12 + 16ull * count > size) return false;
  std::vector<TTableEntry> tables;
  int name = -1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = 12 + 16 * i;
    TTableEntry entry{aSource.ReadUInt32(at), aSource.ReadUInt32(at + 4), aSource.ReadUInt32(at + 8),
                      aSource.ReadUInt32(at + 12), {}};
    // The sum is 64-bit because two 32-bit values could wrap and pass the test.
    if (static_cast<uint64_t>(entry.Offset) + entry.Length > size) return false;
    if (entry.Tag == kNameTag) {
      // With two naming tables it would be unclear which one to replace.
      if (name >= 0) return false;
      name = static_cast<int>(tables.size());
    }
    tables.push_back(std::move(entry));
  }

  std::vector<TNameEntry> records;
  if (name >= 0) records = KeptNameRecords(aSource, tables[static_cast<size_t>(name)].Offset,
                                           tables[static_cast<size_t>(name)].Length);
  // Platform 3, encoding 1, language 0x0409 and name ID 1: the Windows Unicode family name in US
  // English, stored as big-endian UTF-16.
  TNameEntry family{{3, 1, 0x0409, 1}, {}};
  for (char16_t unit : platform::rtl::Utf8ToUtf16(aFamilyName)) PutU16(family.Text, static_cast<uint16_t>(unit));
  // The record's length field has 16 bits, which limits the name to 32767 UTF-16 units.
  if (family.Text.empty() || family.Text.size() > 0xFFFF) return false;
  records.push_back(std::move(family));
  // A stable sort keeps records with equal keys in their source order.
  std::stable_sort(records.begin(), records.end(),
                   [](const TNameEntry& a, const TNameEntry& b) { return a.Key < b.Key; });
  std::vector<uint8_t> table;
  const size_t storage = 6 + 12 * records.size();
  // The storage offset is a 16-bit field, so at most 5460 records fit: 6 + 12 * 5460 = 65526.
  if (storage > 0xFFFF) return false;
  PutU16(table, 0);
  PutU16(table, static_cast<uint16_t>(records.size()));
  PutU16(table, static_cast<uint16_t>(storage));
  size_t text = 0;
  for (const TNameEntry& record : records) {
    // Only the start of each text must fit 16 bits; the last text may run past that.
    if (text > 0xFFFF) return false;
    for (uint16_t value : record.Key) PutU16(table, value);
    PutU16(table, static_cast<uint16_t>(record.Text.size()));
    PutU16(table, static_cast<uint16_t>(text));
    text += record.Text.size();
  }
  // The texts must follow in the same order as the records, since the offsets above were summed
  // that way.
  for (const TNameEntry& record : records) table.insert(table.end(), record.Text.begin(), record.Text.end());
  if (name < 0) {
    name = static_cast<int>(tables.size());
    tables.push_back(TTableEntry{kNameTag, 0, 0, 0, {}});
  }
  // This reference and the index are good only until the sort below moves the entries.
  TTableEntry& named = tables[static_cast<size_t>(name)];
  named.Length = static_cast<uint32_t>(table.size());
  named.CheckSum = CalcChecksum(table.data(), table.size());
  named.Data = std::move(table);

  // The directory is sorted by tag for the binary search readers may use;
  // every table starts on a four-byte boundary.
  std::sort(tables.begin(), tables.end(), [](const TTableEntry& a, const TTableEntry& b) { return a.Tag < b.Tag; });
  // Starts as the size of header and directory and ends as the size of the whole file; a 10-byte
  // table counts as 12.
  uint64_t offset = 12 + 16ull * tables.size();
  for (const TTableEntry& entry : tables) offset += (static_cast<uint64_t>(entry.Length) + 3) & ~3ull;
  if (offset > static_cast<uint64_t>(TSFNTFontStream::MaxSize)) return false;
  aDestination.Clear();
  aDestination.SetCapacity(static_cast<int32_t>(offset));
  WriteOffsetTable(aDestination, version, static_cast<uint16_t>(tables.size()));
  // Has to advance exactly as the data loop writes. With 3 tables the first starts at 12 + 48 =
  // 60, and if it is 10 bytes long the next starts at 72.
  uint32_t at = 12 + 16 * static_cast<uint32_t>(tables.size());
  for (const TTableEntry& entry : tables) {
    aDestination.WriteUInt32(entry.Tag);
    aDestination.WriteUInt32(entry.CheckSum);
    aDestination.WriteUInt32(at);
    aDestination.WriteUInt32(entry.Length);
    at += (entry.Length + 3) & ~3u;
  }
  static constexpr uint8_t kZero[3] = {0, 0, 0};
  for (const TTableEntry& entry : tables) {
    // The rebuilt naming table holds at least one record, so empty Data means a source table. The
    // source memory must therefore stay intact until this loop ends.
    const uint8_t* data = entry.Data.empty() ? aSource.Memory() + entry.Offset : entry.Data.data();
    aDestination.WriteBytes(data, static_cast<int32_t>(entry.Length));
    // A 10-byte table gets 2 zero bytes; the outer modulo turns 4 into 0 when the length is
    // already aligned.
    aDestination.WriteBytes(kZero, static_cast<int32_t>((4 - entry.Length % 4) % 4));
  }
  // Rewinds so that the caller can read the new font from its start.
  aDestination.SetPosition(0);
  return true;
}

}  // namespace vekt

