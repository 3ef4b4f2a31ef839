#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vekt::platform::codecs {

// The zlib stream of a PNG picture's rows, compressed for speed rather than
// size. Rendered pictures are mostly flat colour and empty space, so a
// match is looked for in three places only: the pixel before (a run of one
// colour), the row above, and the last place the same four bytes were seen;
// a long run of one colour is taken without looking further. Each block
// gets Huffman codes made for its own symbols. On drawings this is several
// times faster than zlib's fastest level, for files of about the same size.
class TPngDeflate {
 public:
  // aRowBytes: the bytes of one row, its filter byte included (at least 1);
  // aRows: how many rows will come, which sizes the tables for small
  // pictures.
  TPngDeflate(size_t aRowBytes, size_t aRows);

  // Where the next row is written before AddRow: aRowBytes bytes, the
  // filter byte first.
  uint8_t* NextRow();
  // Compresses the row written at NextRow().
  void AddRow();
  // Ends the stream after the last row.
  void Finish();

  // The compressed bytes produced so far; the caller may take them out
  // (clear the vector) at any time.
  std::vector<uint8_t>& Output() { return FOut; }

 private:
  void Literal(uint8_t aByte);
  void Match(size_t aLength, uint32_t aDistance);
  void FlushBlock(bool aFinal);
  void AlignToByte();
  void Reserve(size_t aSize);

  size_t FRowBytes;
  // The last 32 KiB of the stream and the rows after them; matches reach
  // back that far. FEnd is where the next row goes, FStart the stream
  // position of the window's first byte.
  std::unique_ptr<uint8_t[]> FWindow;
  size_t FWindowSize = 0;
  size_t FEnd = 0;
  uint64_t FStart = 0;
  // The last stream position seen for each hash of four bytes.
  std::vector<uint32_t> FHash;
  int FHashShift;
  // The checksum of the uncompressed stream.
  uint32_t FAdler = 1;
  // A block's symbols: a literal byte, or a match as length << 16 |
  // (distance - 1). A block is written before a row that might not fit.
  std::unique_ptr<uint32_t[]> FSymbols;
  size_t FSymbolCount = 0, FSymbolCapacity = 0;
  uint32_t FLitFreq[286] = {};
  uint32_t FDistFreq[30] = {};
  std::vector<uint8_t> FOut;
  // Bits not yet a whole byte of FOut.
  uint64_t FBits = 0;
  int FBitCount = 0;
};

}  // namespace vekt::platform::codecs
