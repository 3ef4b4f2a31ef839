// Encodes a picture as PNG and checks the file: the PNG decoder must read
// back exactly the pixels given, and zlib must inflate the IDAT stream
// (checksum included) to the unfiltered rows.
//
// Input: width - 1 and height - 1 as two little-endian 16-bit numbers (taken
// modulo 16384 and 2048: rows may be longer than the 32 KiB a match reaches
// back), a byte whose lowest bit allows a large picture, then the pixels as
// B, G, R, A bytes. The height is cut so that the picture holds at most
// 64 KB, or 4 MB when large (those are slow to check, so most runs take
// small ones); pixels beyond the input repeat it from the start, so that
// short inputs make large pictures of runs and repeats too.

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codecs/ImageCodecs.h"

using namespace vekt::platform::codecs;

namespace {

constexpr uint32_t kMaxWidth = 16384;
constexpr uint32_t kMaxHeight = 2048;
constexpr size_t kMaxSmallBytes = size_t{64} << 10;
constexpr size_t kMaxLargeBytes = size_t{4} << 20;

uint32_t Get32(const uint8_t* aData) {
  return uint32_t{aData[0]} << 24 | uint32_t{aData[1]} << 16 | uint32_t{aData[2]} << 8 | aData[3];
}

// The IDAT chunks' data, joined; aborts on a malformed chunk list.
std::vector<uint8_t> IdatStream(const std::vector<uint8_t>& aPng) {
  std::vector<uint8_t> stream;
  size_t at = 8;
  bool ended = false;
  while (at + 12 <= aPng.size()) {
    const uint32_t length = Get32(aPng.data() + at);
    if (length > aPng.size() - at - 12) std::abort();
    const uint8_t* type = aPng.data() + at + 4;
    const uint8_t* data = type + 4;
    if (crc32(crc32(0, type, 4), data, length) != Get32(data + length)) std::abort();
    if (std::memcmp(type, "IDAT", 4) == 0) stream.insert(stream.end(), data, data + length);
    at += 12 + size_t{length};
    if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
      break;
    }
  }
  if (!ended || at != aPng.size()) std::abort();
  return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  if (aSize < 6) return 0;
  const uint32_t width = 1 + (aData[0] | uint32_t{aData[1]} << 8) % kMaxWidth;
  uint32_t height = 1 + (aData[2] | uint32_t{aData[3]} << 8) % kMaxHeight;
  const size_t maxBytes = aData[4] & 1 ? kMaxLargeBytes : kMaxSmallBytes;
  if (size_t{width} * height * 4 > maxBytes) height = static_cast<uint32_t>(maxBytes / (size_t{width} * 4));
  const uint8_t* pixels = aData + 5;
  const size_t given = aSize - 5;

  TRawImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels.resize(size_t{width} * height * 4);
  for (size_t at = 0; at < image.Pixels.size(); at += given)
    std::memcpy(image.Pixels.data() + at, pixels, std::min(given, image.Pixels.size() - at));

  std::vector<uint8_t> png;
  std::string error;
  if (!EncodeImage(TImageFormat::ifPng, image, png, error)) std::abort();

  TRawImage back;
  if (!DecodePng(png.data(), png.size(), back, error)) std::abort();
  if (back.Width != width || back.Height != height || back.Pixels != image.Pixels) std::abort();

  // The rows as stored: a filter byte (none) and R, G, B, A.
  const size_t rowBytes = size_t{width} * 4 + 1;
  const std::vector<uint8_t> stream = IdatStream(png);
  std::vector<uint8_t> rows(rowBytes * height + 1);
  uLongf rowsSize = rows.size();
  if (uncompress(rows.data(), &rowsSize, stream.data(), stream.size()) != Z_OK) std::abort();
  if (rowsSize != rowBytes * height) std::abort();
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = rows.data() + y * rowBytes;
    const uint8_t* in = image.Pixels.data() + size_t{y} * width * 4;
    if (row[0] != 0) std::abort();
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = row + 1 + 4 * x;
      if (p[0] != in[4 * x + 2] || p[1] != in[4 * x + 1] || p[2] != in[4 * x] || p[3] != in[4 * x + 3])
        std::abort();
    }
  }
  return 0;
}
