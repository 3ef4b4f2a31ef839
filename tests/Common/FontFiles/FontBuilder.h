/*
 * Assembles font files in memory as strings. The byte appender writes big-endian values and
 * returns itself, so a table is written as one chain of calls. The sfnt builder lays out header,
 * directory and padded table data from a list of tables. The WOFF builder takes such a finished
 * file, reads its directory back with the big-endian readers and repacks each table, compressed
 * with zlib where that helps. Both collect the data in a separate body string, whose current size
 * gives the offset of the next piece.
 */
#pragma once
// Builds small font files for the tests and benchmarks: big-endian byte
// strings, sfnt files from a list of tables, and WOFF files from sfnt data.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vekt::fontbuilder {

// Appends big-endian values.
class TBytes {
 public:
  // Keeps the low eight bits only, which lets U16 pass its value unmasked: 0x1234 goes out as
  // 0x12, then 0x34.
  TBytes& U8(unsigned v) { FData.push_back(static_cast<char>(v & 0xFF)); return *this; }
  TBytes& U16(unsigned v) { return U8(v >> 8).U8(v); }
  TBytes& I16(int v) { return U16(static_cast<unsigned>(v) & 0xFFFF); }
  TBytes& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
  // Copies exactly four characters without looking for a terminator, so the argument must hold at
  // least four.
  TBytes& Tag(const char* tag) { FData.append(tag, 4); return *this; }
  TBytes& Raw(const std::string& bytes) { FData += bytes; return *this; }
  TBytes& Zeros(size_t count) { FData.append(count, '\0'); return *this; }
  const std::string& Str() const { return FData; }
  size_t Size() const { return FData.size(); }
  // Lets a chain of calls be returned or stored where a std::string is expected.
  operator std::string() const { return FData; }

 private:
  std::string FData;
};

// Sums big-endian 32-bit words modulo 2^32. Bytes missing from the last word count as zero, so 0,
// 0, 0, 1, 2 gives 0x00000001 + 0x02000000 = 0x02000001.
inline uint32_t Checksum(const std::string& data, size_t offset, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i < length; i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) {
      uint8_t byte = i + k < length ? static_cast<uint8_t>(data[offset + i + k]) : 0;
      word = (word << 8) | byte;
    }
    sum += word;
  }
  return sum;
}

struct TTable {
  std::string Tag;
  std::string Data;
};

// An sfnt file with the tables in the given order, each padded to four bytes.
inline std::string BuildSfnt(const std::vector<TTable>& tables, uint32_t flavor = 0x00010000) {
  auto n = static_cast<unsigned>(tables.size());
  // Finds the largest power of two not above the table count, and its exponent, for the
  // directory's search fields. Nine tables give 8 and 3, so the fields are 128, 3 and 144 - 128 =
  // 16.
  unsigned power = 1, selector = 0;
  while (power * 2 <= n) power *= 2, ++selector;
  TBytes out;
  out.U32(flavor).U16(n).U16(16 * power).U16(selector).U16(16 * n - 16 * power);
  std::string body;
  size_t offset = 12 + 16 * n;
  for (const TTable& table : tables) {
    std::string padded = table.Data;
    // The outer remainder keeps aligned data as it is: 10 bytes get 2 more, 8 bytes get none.
    padded.append((4 - padded.size() % 4) % 4, '\0');
    out.Tag(table.Tag.c_str()).U32(Checksum(padded, 0, padded.size()));
    // The offset is taken before the data is appended to the body. The length is the unpadded one,
    // so a reader does not see the padding as table data.
    out.U32(static_cast<uint32_t>(offset + body.size())).U32(static_cast<uint32_t>(table.Data.size()));
    body += padded;
  }
  return out.Str() + body;
}

inline uint32_t ReadBE32(const std::string& data, size_t offset) {
  uint32_t value = 0;
  // The cast to an unsigned byte prevents sign extension, which would set the higher bits for
  // bytes from 0x80 up. The caller must keep all four bytes inside the data.
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(data[offset + i]);
  return value;
}

inline uint16_t ReadBE16(const std::string& data, size_t offset) {
  return static_cast<uint16_t>((static_cast<uint8_t>(data[offset]) << 8) | static_cast<uint8_t>(data[offset + 1]));
}

inline std::string Deflate(const std::string& data) {
  // Goes in as the capacity, which is enough for the worst case, and comes back as the compressed
  // length that the string is then cut to.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), Z_BEST_COMPRESSION);
  out.resize(size);
  return out;
}

// An empty Metadata or PrivateData leaves that block out and its offset and lengths zero in the
// header.
struct TWoffOptions {
  bool Compress = true;
  std::string Metadata;     // stored compressed after the tables
  std::string PrivateData;  // stored after the metadata
};

// A WOFF file of an sfnt file's tables in directory order; a table is stored
// compressed when that makes it smaller.
inline std::string BuildWoff(const std::string& sfnt, const TWoffOptions& options = {}) {
  uint16_t n = ReadBE16(sfnt, 4);
  std::vector<std::pair<std::string, std::string>> stored;  // directory entry, data
  // The WOFF header takes 44 bytes and each directory entry 20. Both are multiples of four, so
  // padding the body alone keeps the file offsets aligned.
  size_t offset = 44 + 20 * size_t{n};
  std::string directory, body;
  for (uint16_t i = 0; i < n; ++i) {
    size_t entry = 12 + 16 * size_t{i};
    std::string table = sfnt.substr(ReadBE32(sfnt, entry + 8), ReadBE32(sfnt, entry + 12));
    std::string data = options.Compress ? Deflate(table) : table;
    // Equal stored and original lengths mark a table as uncompressed in WOFF, so compressed data
    // that is no smaller must give way to the plain bytes.
    if (data.size() >= table.size()) data = table;
    // The checksum is copied from the sfnt directory, as it covers the uncompressed table.
    directory += TBytes().Raw(sfnt.substr(entry, 4)).U32(static_cast<uint32_t>(offset + body.size()))
                     .U32(static_cast<uint32_t>(data.size())).U32(static_cast<uint32_t>(table.size()))
                     .U32(ReadBE32(sfnt, entry + 4)).Str();
    body += data;
    body.append((4 - body.size() % 4) % 4, '\0');
  }
  uint32_t metaOffset = 0, metaLength = 0, privOffset = 0;
  if (!options.Metadata.empty()) {
    std::string meta = Deflate(options.Metadata);
    metaOffset = static_cast<uint32_t>(offset + body.size());
    metaLength = static_cast<uint32_t>(meta.size());
    body += meta;
    body.append((4 - body.size() % 4) % 4, '\0');
  }
  if (!options.PrivateData.empty()) {
    privOffset = static_cast<uint32_t>(offset + body.size());
    body += options.PrivateData;
  }
  // Can only be computed once the tables, metadata and private data are all in the body.
  auto length = static_cast<uint32_t>(offset + body.size());
  TBytes header;
  header.Tag("wOFF").U32(ReadBE32(sfnt, 0)).U32(length).U16(n).U16(0)
      .U32(static_cast<uint32_t>(sfnt.size())).U16(1).U16(0)
      .U32(metaOffset).U32(metaLength).U32(static_cast<uint32_t>(options.Metadata.size()))
      .U32(privOffset).U32(static_cast<uint32_t>(options.PrivateData.size()));
  return header.Str() + directory + body;
}

}  // namespace vekt::fontbuilder
