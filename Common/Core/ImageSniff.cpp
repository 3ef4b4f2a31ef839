/*
 * Recognizes image formats by their leading bytes and pulls a few header facts out of them,
 * without decoding pixels. The stream path tests signatures from the start and, for a PNG, walks
 * the chunk list to find its gamma, from which the color space is chosen; a broken chunk list
 * raises ESvgParserException. The memory path is separate: it reads width and height straight from
 * a byte buffer and reports failure by returning false.
 */
#include "Common/Core/ImageSniff.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Common/Core/StringParser.h"
#include "platform/rtl/Stream.h"

namespace vekt {

namespace {

using platform::rtl::TSeekOrigin;
using platform::rtl::TStream;

// Reads exactly count bytes, or raises the chunk error: a PNG that ends in
// the middle of its chunk list is broken.
void ReadChunkBytes(TStream& stream, void* buffer, int64_t count) {
  if (stream.Read(buffer, count) != count) throw ESvgParserException("Error reading Png chunks.");
}

uint32_t ReadBigEndian32(TStream& stream) {
  uint8_t bytes[4];
  ReadChunkBytes(stream, bytes, 4);
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// Rewinds first, so tests can follow one another in any order; a match leaves the stream just past
// the signature. The size must not exceed the 8-byte buffer.
bool ReadSignature(TStream& stream, const void* signature, int64_t size) {
  uint8_t bytes[8];
  stream.Seek(0, TSeekOrigin::soBeginning);
  return stream.Read(bytes, size) == size && std::memcmp(bytes, signature, static_cast<size_t>(size)) == 0;
}

// Walks the chunks up to IEND; the stream is just past the signature.
void WalkPngChunks(TStream& stream, TSVGImageInfo& info) {
  bool first = true;
  for (;;) {
    const uint32_t length = ReadBigEndian32(stream);
    char type[4];
    ReadChunkBytes(stream, type, 4);
    if (first && std::memcmp(type, "IHDR", 4) != 0) throw ESvgParserException("Error reading Png header chunk.");
    first = false;
    if (std::memcmp(type, "IEND", 4) == 0) return;
    if (std::memcmp(type, "gAMA", 4) == 0 && length == 4) {
      // The stored integer is gamma times 100000: 45455 gives 0.45455. The seek after it skips the
      // chunk's 4-byte CRC.
      info.Gamma = ReadBigEndian32(stream) / 100000.0;
      stream.Seek(4, TSeekOrigin::soCurrent);
      continue;
    }
    // Every other chunk is stepped over with its CRC; a length past the end
    // makes the next read fail.
    stream.Seek(static_cast<int64_t>(length) + 4, TSeekOrigin::soCurrent);
    // This overwrites a gamma read earlier, and a later gAMA would overwrite this one: the last
    // such chunk wins.
    if (std::memcmp(type, "sRGB", 4) == 0) info.Gamma = 0.45;
  }
}

uint32_t BigEndian16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t BigEndian32(const uint8_t* p) { return BigEndian16(p) << 16 | BigEndian16(p + 2); }
uint32_t LittleEndian16(const uint8_t* p) { return uint32_t{p[1]} << 8 | p[0]; }
uint32_t LittleEndian32(const uint8_t* p) { return LittleEndian16(p + 2) << 16 | LittleEndian16(p); }

}  // namespace

void ParseImageInfo(TStream& aStream, TSVGImageInfo& aInfo) {
  static constexpr uint8_t kJpeg[] = {0xFF, 0xD8};
  static constexpr uint8_t kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  aInfo.MimeType = mtUnknown;
  const int64_t size = aStream.GetSize();
  if (size <= 2) return;
  if (ReadSignature(aStream, kJpeg, 2)) {
    aInfo.MimeType = mtImgJpeg;
    return;
  }
  if (size <= 3) return;
  if (ReadSignature(aStream, "GIF", 3)) {
    aInfo.MimeType = mtImgGif;
    return;
  }
  // A match leaves the stream at byte 8, where the chunk walk has to begin.
  if (!ReadSignature(aStream, kPng, 8)) return;
  aInfo.MimeType = mtImgPng;
  WalkPngChunks(aStream, aInfo);
}

void GetColorSpaceAndPremultipliedFromImage(TStream& aStream, TSVGMimeType aMimeType,
                                            TSVGColorSpace& aColorSpace, bool& aPremultiplied) {
  aPremultiplied = false;
  aColorSpace = csSRGB;
  if (aMimeType != mtImgPng) return;
  const int64_t position = aStream.GetPosition();
  TSVGImageInfo info;
  // Gamma is written only when a gAMA or sRGB chunk turns up, so it needs a start value that
  // cannot pass for linear.
  info.Gamma = 0;
  ParseImageInfo(aStream, info);
  aStream.SetPosition(position);
  // Exact comparison works here, since a stored 100000 divides to precisely 1.0.
  if (info.Gamma == 1.0) aColorSpace = csLinear;
}

bool ReadImageSize(const uint8_t* aData, size_t aSize, uint32_t& aWidth, uint32_t& aHeight) {
  static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (aSize >= 24 && std::equal(std::begin(kPng), std::end(kPng), aData)) {
    aWidth = BigEndian32(aData + 16);
    aHeight = BigEndian32(aData + 20);
    return true;
  }
  if (aSize >= 10 && aData[0] == 'G' && aData[1] == 'I' && aData[2] == 'F') {
    aWidth = LittleEndian16(aData + 6);
    aHeight = LittleEndian16(aData + 8);
    return true;
  }
  if (aSize >= 26 && aData[0] == 'B' && aData[1] == 'M') {
    // The header's own size selects the layout: 12 means 16-bit dimensions, anything else is read
    // as 32-bit ones.
    if (LittleEndian32(aData + 14) == 12) {
      aWidth = LittleEndian16(aData + 18);
      aHeight = LittleEndian16(aData + 20);
    } else {
      // A negative height stores the rows top down.
      const auto height = static_cast<int32_t>(LittleEndian32(aData + 22));
      aWidth = LittleEndian32(aData + 18);
      // Negating in unsigned arithmetic avoids overflow for the lowest int32_t; -2 becomes 2.
      aHeight = height < 0 ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height);
    }
    return true;
  }
  if (aSize < 4 || aData[0] != 0xFF || aData[1] != 0xD8) return false;
  // JPEG: the frame header (SOF0 to SOF15 but DHT, JPG and DAC) holds the
  // size; every other segment is skipped by its length.
  size_t pos = 2;
  // Nine bytes reach from the marker through length, precision and height to the end of the width.
  while (pos + 9 <= aSize) {
    if (aData[pos] != 0xFF) return false;
    const uint8_t marker = aData[pos + 1];
    // Repeated 0xFF bytes are padding before a marker, so advance by one only.
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      aHeight = BigEndian16(aData + pos + 5);
      aWidth = BigEndian16(aData + pos + 7);
      return true;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;
    // The length counts its own two bytes but not the marker: at 2 with length 16, the next marker
    // is at 20.
    pos += 2 + BigEndian16(aData + pos + 2);
  }
  return false;
}


}  // namespace vekt
