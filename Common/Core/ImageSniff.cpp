#include "Common/Core/ImageSniff.h"

#include <cstring>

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
      info.Gamma = ReadBigEndian32(stream) / 100000.0;
      stream.Seek(4, TSeekOrigin::soCurrent);
      continue;
    }
    // Every other chunk is stepped over with its CRC; a length past the end
    // makes the next read fail.
    stream.Seek(static_cast<int64_t>(length) + 4, TSeekOrigin::soCurrent);
    if (std::memcmp(type, "sRGB", 4) == 0) info.Gamma = 0.45;
  }
}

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
  info.Gamma = 0;
  ParseImageInfo(aStream, info);
  aStream.SetPosition(position);
  if (info.Gamma == 1.0) aColorSpace = csLinear;
}

}  // namespace vekt
