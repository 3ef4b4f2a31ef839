#pragma once
// Raw image codecs behind the imaging stand-in: decoders for PNG, JPEG, GIF
// (first frame), BMP and ICO (the largest image) into straight-alpha BGRA rows, and encoders for
// PNG, JPEG, BMP and ICO from straight-alpha BGRA rows. Decoders check the
// declared size against the bounds below before allocating anything.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vekt::platform::codecs {

// Largest image a decoder accepts: per side and in all.
inline constexpr uint32_t kMaxImageSide = 32768;
inline constexpr uint64_t kMaxImagePixels = uint64_t{1} << 28;

enum class TImageFormat : uint8_t { ifUnknown, ifBmp, ifPng, ifJpeg, ifGif, ifIco };

// Straight (not premultiplied) B, G, R, A bytes, rows top down, no padding.
struct TRawImage {
  uint32_t Width = 0;
  uint32_t Height = 0;
  double DpiX = 96;
  double DpiY = 96;
  std::vector<uint8_t> Pixels;
};

// The container the leading bytes announce.
TImageFormat SniffImageFormat(const uint8_t* aData, size_t aSize);

// True when a decoder may allocate an image of this size.
bool ImageSizeAllowed(uint64_t aWidth, uint64_t aHeight);

// Each returns false and sets aError on bad, truncated or oversized data.
bool DecodeImage(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError);
bool DecodePng(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError);
bool DecodeJpeg(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError);
bool DecodeGif(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError);
bool DecodeBmp(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError);
// The largest image of an icon file (the deepest of equal sizes): a PNG or
// a device-independent bitmap whose mask makes its pixels transparent.
bool DecodeIco(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError);

// A picture handed to an encoder a band of rows at a time, so that
// encoding needs no copy of the whole picture. Rows returns aCount rows of
// straight-alpha BGRA from row aTop, without padding: its own memory or
// aScratch (room for aCount rows) filled; null when they cannot be read.
struct TImageRows {
  uint32_t Width = 0;
  uint32_t Height = 0;
  double DpiX = 96;
  double DpiY = 96;
  std::function<const uint8_t*(uint32_t aTop, uint32_t aCount, uint8_t* aScratch)> Rows;
};

// Takes encoded bytes in order as the encoder produces them; false when
// they could not be written, which stops the encoder.
using TByteSink = std::function<bool(const uint8_t* aData, size_t aSize)>;

// Encodes a band at a time, passing the bytes to aSink in pieces of at
// most a few dozen kilobytes. False with aError set when the pixels cannot
// be read, the sink refuses bytes or the format cannot hold the picture;
// the sink may then have taken part of the file.
bool EncodeImage(TImageFormat aFormat, const TImageRows& aImage, const TByteSink& aSink, std::string& aError);
// The same for a picture in memory, the bytes gathered in aOut (left empty
// on failure).
bool EncodeImage(TImageFormat aFormat, const TRawImage& aImage, std::vector<uint8_t>& aOut, std::string& aError);

}  // namespace vekt::platform::codecs
