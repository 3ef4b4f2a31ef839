#include <gtest/gtest.h>

#include <gif_lib.h>
#include <jpeglib.h>
#include <zlib.h>

#include <cstring>
#include <algorithm>
#include <functional>

#include "platform/codecs/ImageCodecs.h"

namespace vekt::platform::codecs {
namespace {

TRawImage Solid(uint32_t aWidth, uint32_t aHeight, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  TRawImage image;
  image.Width = aWidth;
  image.Height = aHeight;
  for (uint32_t i = 0; i < aWidth * aHeight; ++i) image.Pixels.insert(image.Pixels.end(), {b, g, r, a});
  return image;
}

std::vector<uint8_t> Encode(TImageFormat aFormat, const TRawImage& aImage) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(EncodeImage(aFormat, aImage, out, error)) << error;
  return out;
}

void Put32Le(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

uint32_t Le32Of(const std::vector<uint8_t>& v, size_t at) {
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (uint32_t(v[at + 3]) << 24);
}

TEST(ImageCodecs, RoundTripsThroughEachEncoder) {
  TRawImage image = Solid(5, 3, 0x30, 0x60, 0x90, 0xFF);
  image.Pixels[3] = 0x80;  // one translucent pixel
  for (TImageFormat format : {TImageFormat::ifPng, TImageFormat::ifBmp, TImageFormat::ifJpeg}) {
    const std::vector<uint8_t> bytes = Encode(format, image);
    EXPECT_EQ(SniffImageFormat(bytes.data(), bytes.size()), format);
    TRawImage back;
    std::string error;
    ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), back, error)) << error;
    ASSERT_EQ(back.Width, 5u);
    ASSERT_EQ(back.Height, 3u);
    const int tolerance = format == TImageFormat::ifJpeg ? 6 : 0;
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(back.Pixels[4 * 7 + c], image.Pixels[4 * 7 + c], tolerance);
    if (format != TImageFormat::ifJpeg) {
      EXPECT_EQ(back.Pixels[3], 0x80);
    }
  }
}

// Pictures of the kinds the PNG encoder treats differently: runs of one
// colour, rows that repeat the row above, patterns seen further back,
// noise that only literals hold, rows too long for a match with the row
// above, and enough symbols for several blocks. Each must decode to the
// same pixels, through libpng and through zlib's own check of the stream.
TEST(ImageCodecs, PngKeepsEveryPixelOfEveryKindOfPicture) {
  struct TCase {
    const char* Name;
    uint32_t Width, Height;
    std::function<uint32_t(uint32_t x, uint32_t y)> Pixel;
  };
  uint32_t seed = 12345;
  auto noise = [&seed](uint32_t, uint32_t) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 1 ^ seed << 7;
  };
  const TCase cases[] = {
      {"one pixel", 1, 1, [](uint32_t, uint32_t) { return 0x80402010u; }},
      {"empty", 40, 30, [](uint32_t, uint32_t) { return 0u; }},
      {"stripes", 33, 17, [](uint32_t x, uint32_t) { return x / 5 % 2 ? 0xFF0000FFu : 0xFF00FF00u; }},
      {"gradient", 300, 40, [](uint32_t x, uint32_t y) { return 0xFF000000u | (x / 3) << 16 | (y * 5) << 8 | (x + y) % 256; }},
      {"checks", 64, 64, [](uint32_t x, uint32_t y) { return (x / 3 + y / 2) % 3 ? 0x80FFFFFFu : 0x40102030u; }},
      {"noise", 200, 100, noise},
      {"wide rows", 9000, 3, [](uint32_t x, uint32_t y) { return x % 7 == 0 ? 0xFF000000u + y : 0xFFAABBCCu; }},
      {"wide noise", 8200, 4, noise},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRawImage image;
    image.Width = c.Width;
    image.Height = c.Height;
    for (uint32_t y = 0; y < c.Height; ++y)
      for (uint32_t x = 0; x < c.Width; ++x) {
        const uint32_t v = c.Pixel(x, y);
        image.Pixels.insert(image.Pixels.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
      }
    const std::vector<uint8_t> png = Encode(TImageFormat::ifPng, image);
    TRawImage back;
    std::string error;
    ASSERT_TRUE(DecodePng(png.data(), png.size(), back, error)) << error;
    ASSERT_EQ(back.Width, c.Width);
    ASSERT_EQ(back.Height, c.Height);
    back.Pixels.resize(image.Pixels.size());
    EXPECT_TRUE(back.Pixels == image.Pixels);

    // The compressed rows, gathered from the IDAT chunks and inflated by
    // zlib, which checks the stream's own checksum.
    std::vector<uint8_t> stream;
    for (size_t at = 8; at + 12 <= png.size();) {
      const uint32_t length = uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
      if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0)
        stream.insert(stream.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
      at += 12 + length;
    }
    std::vector<uint8_t> rows((size_t(c.Width) * 4 + 1) * c.Height);
    uLongf rowsSize = rows.size();
    ASSERT_EQ(uncompress(rows.data(), &rowsSize, stream.data(), stream.size()), Z_OK);
    EXPECT_EQ(rowsSize, rows.size());
  }
}

// A sink that refuses bytes stops the encoder with an error.
TEST(ImageCodecs, PngEncoderStopsAtARefusedWrite) {
  // Noise: the compressed picture is megabytes, many pieces for the sink.
  TRawImage image = Solid(1000, 500, 0, 0, 0, 0);
  uint32_t seed = 1;
  for (uint8_t& byte : image.Pixels) byte = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  TImageRows rows{image.Width, image.Height, 96, 96, [&](uint32_t aTop, uint32_t, uint8_t*) {
                    return image.Pixels.data() + size_t(aTop) * image.Width * 4;
                  }};
  size_t calls = 0;
  std::string error;
  EXPECT_FALSE(EncodeImage(TImageFormat::ifPng, rows, [&](const uint8_t*, size_t) { return ++calls > 1000; }, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(calls, 1u);
}

TEST(ImageCodecs, IconsHoldUpTo256Pixels) {
  const std::vector<uint8_t> ico = Encode(TImageFormat::ifIco, Solid(256, 256, 1, 2, 3, 255));
  ASSERT_GT(ico.size(), 22u);
  EXPECT_EQ(ico[6], 0);  // 256 is written as 0
  EXPECT_EQ(ico[7], 0);
  TRawImage inner;
  std::string error;
  EXPECT_TRUE(DecodePng(ico.data() + 22, ico.size() - 22, inner, error));
  EXPECT_EQ(inner.Width, 256u);
  std::vector<uint8_t> out;
  EXPECT_FALSE(EncodeImage(TImageFormat::ifIco, Solid(257, 4, 0, 0, 0, 255), out, error));
}

// An icon file of one 2 x 2 8-bit bitmap image: palette red, green; the
// mask makes the top-left pixel transparent.
std::vector<uint8_t> MakeDibIcon() {
  std::vector<uint8_t> dib(40 + 256 * 4 + 2 * 4 + 2 * 4, 0);
  Put32Le(dib, 0, 40);
  Put32Le(dib, 4, 2);
  Put32Le(dib, 8, 4);  // colour and mask rows
  dib[12] = 1;
  dib[14] = 8;
  Put32Le(dib, 40, 0x00FF0000);  // index 0: red (B, G, R, 0)
  Put32Le(dib, 44, 0x0000FF00);  // index 1: green
  const size_t bits = 40 + 256 * 4;
  dib[bits + 0] = 1, dib[bits + 1] = 1;  // bottom row: green green
  dib[bits + 4] = 0, dib[bits + 5] = 1;  // top row: red green
  dib[bits + 8 + 4] = 0x80;              // top row mask: first pixel transparent
  std::vector<uint8_t> ico(22 + dib.size(), 0);
  ico[2] = 1, ico[4] = 1, ico[6] = 2, ico[7] = 2, ico[12] = 1;
  Put32Le(ico, 14, static_cast<uint32_t>(dib.size()));
  Put32Le(ico, 18, 22);
  std::copy(dib.begin(), dib.end(), ico.begin() + 22);
  return ico;
}

TEST(ImageCodecs, IconsDecodeBitmapImagesWithTheirMask) {
  const std::vector<uint8_t> ico = MakeDibIcon();
  TRawImage image;
  std::string error;
  ASSERT_TRUE(DecodeImage(ico.data(), ico.size(), image, error)) << error;
  ASSERT_EQ(image.Width, 2u);
  ASSERT_EQ(image.Height, 2u);
  const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  EXPECT_EQ(image.Pixels, expected);
}

TEST(ImageCodecs, IconsPickTheLargestImage) {
  // Two PNG images, 16 and 32 pixels, the larger listed first and second.
  const std::vector<uint8_t> small = Encode(TImageFormat::ifPng, Solid(16, 16, 1, 1, 1, 255));
  const std::vector<uint8_t> large = Encode(TImageFormat::ifPng, Solid(32, 32, 2, 2, 2, 255));
  for (bool largeFirst : {false, true}) {
    const std::vector<uint8_t>& first = largeFirst ? large : small;
    const std::vector<uint8_t>& second = largeFirst ? small : large;
    std::vector<uint8_t> ico(38 + first.size() + second.size(), 0);
    ico[2] = 1, ico[4] = 2;
    ico[6] = static_cast<uint8_t>(largeFirst ? 32 : 16), ico[22] = static_cast<uint8_t>(largeFirst ? 16 : 32);
    Put32Le(ico, 6 + 8, static_cast<uint32_t>(first.size()));
    Put32Le(ico, 6 + 12, 38);
    Put32Le(ico, 22 + 8, static_cast<uint32_t>(second.size()));
    Put32Le(ico, 22 + 12, static_cast<uint32_t>(38 + first.size()));
    std::copy(first.begin(), first.end(), ico.begin() + 38);
    std::copy(second.begin(), second.end(), ico.begin() + 38 + static_cast<long>(first.size()));
    TRawImage image;
    std::string error;
    ASSERT_TRUE(DecodeIco(ico.data(), ico.size(), image, error)) << error;
    EXPECT_EQ(image.Width, 32u);
    EXPECT_EQ(image.Pixels[0], 2);
  }
}

TEST(ImageCodecs, IconsRefuseDataOutsideTheFile) {
  const std::vector<uint8_t> good = MakeDibIcon();
  struct TCase {
    const char* Name;
    std::function<void(std::vector<uint8_t>&)> Spoil;
  };
  const TCase cases[] = {
      {"entry past the end", [](std::vector<uint8_t>& v) { Put32Le(v, 14, 0xFFFFFF00u); }},
      {"offset past the end", [](std::vector<uint8_t>& v) { Put32Le(v, 18, 0x7FFFFFFFu); }},
      {"more entries than the file holds", [](std::vector<uint8_t>& v) { v[4] = 200; }},
      {"huge bitmap", [](std::vector<uint8_t>& v) { Put32Le(v, 22 + 4, 100000), Put32Le(v, 22 + 8, 200000); }},
      {"pixels past the entry", [](std::vector<uint8_t>& v) { Put32Le(v, 22 + 4, 1000), Put32Le(v, 22 + 8, 2000); }},
      {"no mask", [](std::vector<uint8_t>& v) { v.resize(v.size() - 8), Put32Le(v, 14, Le32Of(v, 14) - 8); }},
      {"truncated", [](std::vector<uint8_t>& v) { v.resize(30); }},
  };
  for (const TCase& c : cases) {
    std::vector<uint8_t> bad = good;
    c.Spoil(bad);
    TRawImage image;
    std::string error;
    EXPECT_FALSE(DecodeIco(bad.data(), bad.size(), image, error)) << c.Name;
    EXPECT_FALSE(error.empty()) << c.Name;
  }
}

// A GIF whose frame is 2 pixels wide and aFrameHeight tall at (1, 0), rows
// alternating between indices {0, 1} and {1, 0}, index 1 transparent;
// written with the library itself.
std::vector<uint8_t> MakeGif(int aScreenWidth, int aScreenHeight, int aFrameHeight = 2, bool aInterlaced = false) {
  static std::vector<uint8_t> out;
  out.clear();
  auto write = [](GifFileType*, const GifByteType* aData, int aCount) {
    out.insert(out.end(), aData, aData + aCount);
    return aCount;
  };
  int err = 0;
  GifFileType* gif = EGifOpen(nullptr, write, &err);
  GifColorType colors[2] = {{255, 0, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  EGifPutScreenDesc(gif, aScreenWidth, aScreenHeight, 1, 0, map);
  GraphicsControlBlock gcb{0, false, 0, 1};
  GifByteType ext[4];
  EGifGCBToExtension(&gcb, ext);
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  EGifPutImageDesc(gif, 1, 0, 2, aFrameHeight, aInterlaced, nullptr);
  GifPixelType rows[2][2] = {{0, 1}, {1, 0}};
  // Interlaced rows go in four passes: every 8th from 0, from 4, every 4th
  // from 2, every 2nd from 1.
  const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < (aInterlaced ? 4 : 1); ++pass)
    for (int y = aInterlaced ? starts[pass] : 0; y < aFrameHeight; y += aInterlaced ? steps[pass] : 1)
      EGifPutLine(gif, rows[y % 2], 2);
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

TEST(ImageCodecs, GifFirstFrameOnItsScreen) {
  const std::vector<uint8_t> bytes = MakeGif(4, 2);
  TRawImage image;
  std::string error;
  ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), image, error)) << error;
  ASSERT_EQ(image.Width, 4u);
  auto pixel = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, &image.Pixels[static_cast<size_t>(y * 4 + x) * 4], 4);
    return v;
  };
  EXPECT_EQ(pixel(0, 0), 0u);            // outside the frame
  EXPECT_EQ(pixel(1, 0), 0xFFFF0000u);   // index 0: red
  EXPECT_EQ(pixel(2, 0), 0u);            // index 1 is transparent
  EXPECT_EQ(pixel(2, 1), 0xFFFF0000u);

  // Interlaced rows land where their pass puts them.
  const std::vector<uint8_t> interlaced = MakeGif(3, 7, 7, true);
  ASSERT_TRUE(DecodeGif(interlaced.data(), interlaced.size(), image, error)) << error;
  for (int y = 0; y < 7; ++y) EXPECT_EQ(image.Pixels[static_cast<size_t>(y * 3 + 1 + y % 2) * 4 + 3], 255) << y;
  for (int y = 0; y < 7; ++y) EXPECT_EQ(image.Pixels[static_cast<size_t>(y * 3 + 2 - y % 2) * 4 + 3], 0) << y;
}

TEST(ImageCodecs, BmpPalettesPaddingAndTruncation) {
  // 3 x 2, 8 bits per pixel, bottom-up rows padded to 4 bytes.
  std::vector<uint8_t> bmp(54 + 8 + 8, 0);
  bmp[0] = 'B', bmp[1] = 'M';
  Put32Le(bmp, 10, 62);
  Put32Le(bmp, 14, 40);
  Put32Le(bmp, 18, 3);
  Put32Le(bmp, 22, 2);
  bmp[26] = 1, bmp[28] = 8;
  Put32Le(bmp, 46, 2);
  Put32Le(bmp, 54, 0x000000FF);  // index 0: blue (bytes B, G, R, 0)
  Put32Le(bmp, 58, 0x00FF0000);  // index 1: red
  const uint8_t rows[8] = {1, 1, 1, 0, 0, 1, 0, 0};  // bottom row first
  std::memcpy(&bmp[62], rows, 8);
  TRawImage image;
  std::string error;
  ASSERT_TRUE(DecodeBmp(bmp.data(), bmp.size(), image, error)) << error;
  EXPECT_EQ(image.Pixels[0], 255);           // top-left blue
  EXPECT_EQ(image.Pixels[4 * 1 + 2], 255);   // top-middle red
  EXPECT_EQ(image.Pixels[4 * 3 + 2], 255);   // bottom-left red
  EXPECT_EQ(image.Pixels[4 * 3 + 0], 0);
  EXPECT_EQ(image.Pixels[3], 255);           // opaque

  for (size_t cut : {size_t{60}, size_t{64}, size_t{20}}) {
    EXPECT_FALSE(DecodeBmp(bmp.data(), cut, image, error)) << cut;
  }
  std::vector<uint8_t> rle = bmp;
  Put32Le(rle, 30, 1);
  EXPECT_FALSE(DecodeBmp(rle.data(), rle.size(), image, error));
}

// Headers that announce huge images are refused before any allocation.
TEST(ImageCodecs, OversizedImagesAreRejected) {
  EXPECT_TRUE(ImageSizeAllowed(32768, 8192));
  EXPECT_FALSE(ImageSizeAllowed(32769, 1));
  EXPECT_FALSE(ImageSizeAllowed(32768, 32768));

  TRawImage image;
  std::string error;
  std::vector<uint8_t> bmp = Encode(TImageFormat::ifBmp, Solid(2, 2, 0, 0, 0, 255));
  Put32Le(bmp, 18, 40000);
  EXPECT_FALSE(DecodeBmp(bmp.data(), bmp.size(), image, error));
  EXPECT_NE(error.find("exceed"), std::string::npos) << error;

  std::vector<uint8_t> png = Encode(TImageFormat::ifPng, Solid(2, 2, 0, 0, 0, 255));
  const uint8_t big[8] = {0, 0, 0x9C, 0x40, 0, 0, 0x9C, 0x40};  // 40000 x 40000
  std::memcpy(&png[16], big, 8);
  const uLong crc = crc32(0, &png[12], 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  EXPECT_FALSE(DecodePng(png.data(), png.size(), image, error));

  std::vector<uint8_t> jpeg = Encode(TImageFormat::ifJpeg, Solid(8, 8, 0, 0, 0, 255));
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = 0x9C, jpeg[i + 6] = 0x40, jpeg[i + 7] = 0x9C, jpeg[i + 8] = 0x40;
      break;
    }
  }
  EXPECT_FALSE(DecodeJpeg(jpeg.data(), jpeg.size(), image, error));
  EXPECT_NE(error.find("exceed"), std::string::npos) << error;

  const std::vector<uint8_t> gif = MakeGif(40000, 40000);
  EXPECT_FALSE(DecodeGif(gif.data(), gif.size(), image, error));
  EXPECT_NE(error.find("exceed"), std::string::npos) << error;
}

// A PNG file written chunk by chunk: the header of aWidth x aHeight
// samples, the palette and transparency chunks when given, and aScanlines
// (each row with its filter byte, in pass order when aInterlaced) packed
// into one data chunk.
std::vector<uint8_t> PngFile(uint32_t aWidth, uint32_t aHeight, uint8_t aDepth, uint8_t aColorType, bool aInterlaced,
                             const std::vector<uint8_t>& aScanlines, const std::vector<uint8_t>& aPalette,
                             const std::vector<uint8_t>& aTransparency) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto chunk = [&png](const char* aType, const std::vector<uint8_t>& aData) {
    for (int i = 0; i < 4; ++i) png.push_back(static_cast<uint8_t>(aData.size() >> (24 - 8 * i)));
    const size_t start = png.size();
    png.insert(png.end(), aType, aType + 4);
    png.insert(png.end(), aData.begin(), aData.end());
    const uLong crc = crc32(0, &png[start], static_cast<uInt>(png.size() - start));
    for (int i = 0; i < 4; ++i) png.push_back(static_cast<uint8_t>(crc >> (24 - 8 * i)));
  };
  std::vector<uint8_t> header(13, 0);
  for (int i = 0; i < 4; ++i) header[i] = static_cast<uint8_t>(aWidth >> (24 - 8 * i));
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<uint8_t>(aHeight >> (24 - 8 * i));
  header[8] = aDepth;
  header[9] = aColorType;
  header[12] = aInterlaced ? 1 : 0;
  chunk("IHDR", header);
  if (!aPalette.empty()) chunk("PLTE", aPalette);
  if (!aTransparency.empty()) chunk("tRNS", aTransparency);
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(aScanlines.size())));
  uLongf packedSize = static_cast<uLongf>(packed.size());
  EXPECT_EQ(compress(packed.data(), &packedSize, aScanlines.data(), static_cast<uLong>(aScanlines.size())), Z_OK);
  packed.resize(packedSize);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return png;
}

// A one-row PNG: aRow holds the samples as the file stores them (filter
// byte 0 is added).
std::vector<uint8_t> MakePng(uint32_t aWidth, uint8_t aDepth, uint8_t aColorType, const std::vector<uint8_t>& aRow,
                             const std::vector<uint8_t>& aPalette = {}, const std::vector<uint8_t>& aTransparency = {}) {
  std::vector<uint8_t> raw = {0};
  raw.insert(raw.end(), aRow.begin(), aRow.end());
  return PngFile(aWidth, 1, aDepth, aColorType, false, raw, aPalette, aTransparency);
}

// 16-bit samples without a gAMA chunk are sRGB values like 8-bit ones (not
// linear light, which would pale them), and every colour type comes out as
// straight B, G, R, A bytes. Samples are multiples of 257, so each has an
// exact 8-bit value.
TEST(ImageCodecs, PngColourTypesAndDepths) {
  struct TCase {
    const char* Name;
    uint8_t Depth;
    uint8_t ColorType;
    uint32_t Width;
    std::vector<uint8_t> Row;
    std::vector<uint8_t> Palette;
    std::vector<uint8_t> Transparency;
    std::vector<uint8_t> Bgra;
  };
  const TCase cases[] = {
      {"grey 16", 16, 0, 2, {0x80, 0x80, 0x20, 0x20}, {}, {}, {0x80, 0x80, 0x80, 0xFF, 0x20, 0x20, 0x20, 0xFF}},
      {"grey and alpha 16", 16, 4, 1, {0x40, 0x40, 0xFF, 0xFF}, {}, {}, {0x40, 0x40, 0x40, 0xFF}},
      {"rgb 16", 16, 2, 1, {0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00}, {}, {}, {0x00, 0x80, 0xFF, 0xFF}},
      {"rgba 16", 16, 6, 2, {0x20, 0x20, 0x40, 0x40, 0x60, 0x60, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, {}, {},
       {0x60, 0x40, 0x20, 0xFF, 0, 0, 0, 0}},
      {"rgba 16 translucent", 16, 6, 1, {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80}, {}, {},
       {0x00, 0xFF, 0x00, 0x80}},
      {"palette 4 with transparency", 4, 3, 3, {0x01, 0x20}, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0x80, 0}, {0xFF, 0x40},
       {0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0x40, 0, 0x80, 0, 0xFF}},
  };
  for (const TCase& c : cases) {
    const std::vector<uint8_t> png = MakePng(c.Width, c.Depth, c.ColorType, c.Row, c.Palette, c.Transparency);
    TRawImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(png.data(), png.size(), image, error)) << c.Name << ": " << error;
    EXPECT_EQ(image.Width, c.Width) << c.Name;
    EXPECT_EQ(image.Pixels, c.Bgra) << c.Name;
  }
}

// A PNG of aWidth x aHeight whose pixel (x, y) is aPixel(x, y) as the file
// stores it (aBytes bytes a pixel), written plainly or in the seven
// interlace passes.
std::vector<uint8_t> MakeImagePng(uint32_t aWidth, uint32_t aHeight, uint8_t aDepth, uint8_t aColorType,
                                  bool aInterlaced, size_t aBytes,
                                  const std::function<std::vector<uint8_t>(uint32_t, uint32_t)>& aPixel,
                                  const std::vector<uint8_t>& aTransparency = {}) {
  struct TPass {
    uint32_t X, Y, Dx, Dy;
  };
  const std::vector<TPass> passes = aInterlaced ? std::vector<TPass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                                : std::vector<TPass>{{0, 0, 1, 1}};
  std::vector<uint8_t> raw;
  for (const TPass& pass : passes) {
    if (pass.X >= aWidth) continue;
    for (uint32_t y = pass.Y; y < aHeight; y += pass.Dy) {
      raw.push_back(0);
      for (uint32_t x = pass.X; x < aWidth; x += pass.Dx) {
        const std::vector<uint8_t> pixel = aPixel(x, y);
        EXPECT_EQ(pixel.size(), aBytes);
        raw.insert(raw.end(), pixel.begin(), pixel.end());
      }
    }
  }
  return PngFile(aWidth, aHeight, aDepth, aColorType, aInterlaced, raw, {}, aTransparency);
}

// An interlaced file decodes to the same pixels as the same picture stored
// plainly, for 16-bit samples of every colour type as for 8-bit ones (the
// 16-bit interlaced files used to come out with their rows scrambled).
TEST(ImageCodecs, InterlacedPngMatchesPlainPng) {
  auto value = [](uint32_t x, uint32_t y, int k) { return static_cast<uint8_t>((x * 23 + y * 41 + k * 77) & 0xFF); };
  auto alpha = [](uint32_t x, uint32_t y) { return static_cast<uint8_t>((x + y) % 3 == 0 ? 0x40 : 0xFF); };
  struct TCase {
    const char* Name;
    uint8_t Depth;
    uint8_t ColorType;
    size_t Bytes;
    std::vector<uint8_t> Transparency;
  };
  const TCase cases[] = {
      {"rgba 8", 8, 6, 4, {}},          {"rgba 16", 16, 6, 8, {}},
      {"rgb 16", 16, 2, 6, {}},         {"rgb 16 with tRNS", 16, 2, 6, {0, 23, 0, 23, 0, 154}},
      {"grey 16", 16, 0, 2, {}},        {"grey and alpha 16", 16, 4, 4, {}},
  };
  for (const TCase& c : cases) {
    auto pixel = [&](uint32_t x, uint32_t y) {
      std::vector<uint8_t> out;
      const int channels = c.ColorType == 6 ? 4 : c.ColorType == 2 ? 3 : c.ColorType == 4 ? 2 : 1;
      for (int k = 0; k < channels; ++k) {
        const bool isAlpha = (c.ColorType == 6 && k == 3) || (c.ColorType == 4 && k == 1);
        const uint8_t v = isAlpha ? alpha(x, y) : value(x, y, k);
        out.push_back(v);
        if (c.Depth == 16) out.push_back(v);
      }
      return out;
    };
    for (uint32_t size : {1u, 5u, 11u}) {
      const std::vector<uint8_t> plain = MakeImagePng(size, size + 2, c.Depth, c.ColorType, false, c.Bytes, pixel, c.Transparency);
      const std::vector<uint8_t> interlaced = MakeImagePng(size, size + 2, c.Depth, c.ColorType, true, c.Bytes, pixel, c.Transparency);
      TRawImage expected, image;
      std::string error;
      ASSERT_TRUE(DecodeImage(plain.data(), plain.size(), expected, error)) << c.Name << ": " << error;
      ASSERT_TRUE(DecodeImage(interlaced.data(), interlaced.size(), image, error)) << c.Name << ": " << error;
      EXPECT_EQ(image.Width, size) << c.Name;
      EXPECT_EQ(image.Height, size + 2) << c.Name;
      EXPECT_EQ(image.Pixels, expected.Pixels) << c.Name << " " << size;
      // The plain decode is the reference; check it against the samples too.
      const uint32_t x = size - 1, y = size + 1;
      const uint8_t* p = &expected.Pixels[(static_cast<size_t>(y) * size + x) * 4];
      const uint8_t grey = value(x, y, 0);
      const uint8_t r = c.ColorType & 2 ? value(x, y, 0) : grey;
      const uint8_t g = c.ColorType & 2 ? value(x, y, 1) : grey;
      const uint8_t b = c.ColorType & 2 ? value(x, y, 2) : grey;
      EXPECT_EQ(p[2], r) << c.Name;
      EXPECT_EQ(p[1], g) << c.Name;
      EXPECT_EQ(p[0], b) << c.Name;
      EXPECT_EQ(p[3], c.ColorType & 4 ? alpha(x, y) : 0xFF) << c.Name;
    }
  }
  // The tRNS colour of an interlaced 16-bit file becomes transparent.
  auto key = [](uint32_t x, uint32_t) {
    const uint8_t v = x == 2 ? 0x10 : 0x90;
    return std::vector<uint8_t>{v, v, v, v, v, v};
  };
  const std::vector<uint8_t> keyed = MakeImagePng(9, 9, 16, 2, true, 6, key, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10});
  TRawImage image;
  std::string error;
  ASSERT_TRUE(DecodeImage(keyed.data(), keyed.size(), image, error)) << error;
  for (uint32_t y = 0; y < 9; ++y) {
    EXPECT_EQ(image.Pixels[(y * 9 + 2) * 4 + 3], 0) << y;
    EXPECT_EQ(image.Pixels[(y * 9 + 3) * 4 + 3], 0xFF) << y;
  }
}

// A JPEG of aWidth x aHeight written by libjpeg: aSetUp sets the colour
// space and options after the defaults, aRow fills each row of
// input_components bytes a pixel.
template <typename TSetUp, typename TRow>
std::vector<uint8_t> WriteJpeg(int aWidth, int aHeight, int aComponents, J_COLOR_SPACE aSpace, TSetUp aSetUp,
                               TRow aRow) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(aWidth);
  info.image_height = static_cast<JDIMENSION>(aHeight);
  info.input_components = aComponents;
  info.in_color_space = aSpace;
  jpeg_set_defaults(&info);
  aSetUp(info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(aWidth) * static_cast<size_t>(aComponents));
  while (info.next_scanline < info.image_height) {
    aRow(row);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(out, out + size);
  free(out);
  return bytes;
}

// A 16 x 16 JPEG of one CMYK colour, with or without the Adobe marker; the
// four bytes are stored as given.
std::vector<uint8_t> MakeCmykJpeg(bool aAdobe, const uint8_t (&aCmyk)[4]) {
  return WriteJpeg(
      16, 16, 4, JCS_CMYK,
      [&](jpeg_compress_struct& info) {
        jpeg_set_colorspace(&info, JCS_CMYK);
        jpeg_set_quality(&info, 100, TRUE);
        info.write_Adobe_marker = aAdobe ? TRUE : FALSE;
      },
      [&](std::vector<uint8_t>& row) {
        for (size_t x = 0; x < row.size(); x += 4) std::copy(aCmyk, aCmyk + 4, row.begin() + static_cast<ptrdiff_t>(x));
      });
}

// CMYK JPEGs decode to their colours instead of failing; the Adobe marker
// means the inks are stored inverted.
TEST(ImageCodecs, CmykJpegsDecodeToTheirColours) {
  struct TCase {
    const char* Name;
    bool Adobe;
    uint8_t Cmyk[4];
    uint8_t Bgr[3];
  };
  const TCase cases[] = {
      {"plain cyan", false, {255, 0, 0, 0}, {255, 255, 0}},
      {"plain half black", false, {0, 0, 0, 128}, {127, 127, 127}},
      {"adobe magenta", true, {255, 0, 255, 255}, {255, 0, 255}},
      {"adobe yellow and half black", true, {255, 255, 0, 127}, {0, 127, 127}},
  };
  for (const TCase& c : cases) {
    const std::vector<uint8_t> jpeg = MakeCmykJpeg(c.Adobe, c.Cmyk);
    TRawImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(jpeg.data(), jpeg.size(), image, error)) << c.Name << ": " << error;
    ASSERT_EQ(image.Width, 16u) << c.Name;
    const uint8_t* p = &image.Pixels[(8 * 16 + 8) * 4];
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.Bgr[i], 3) << c.Name << " channel " << i;
    EXPECT_EQ(p[3], 255) << c.Name;
  }
}

TEST(ImageCodecs, TruncatedAndForeignDataFailCleanly) {
  const std::vector<uint8_t> png = Encode(TImageFormat::ifPng, Solid(16, 16, 9, 9, 9, 255));
  const std::vector<uint8_t> jpeg = Encode(TImageFormat::ifJpeg, Solid(16, 16, 9, 9, 9, 255));
  const std::vector<uint8_t> gif = MakeGif(2, 2);
  TRawImage image;
  std::string error;
  for (const auto* bytes : {&png, &jpeg, &gif}) {
    for (size_t cut : {bytes->size() / 2, size_t{12}, size_t{1}}) {
      error.clear();
      EXPECT_FALSE(DecodeImage(bytes->data(), cut, image, error)) << cut;
      EXPECT_FALSE(error.empty());
    }
  }
  // Headers that announce far more rows than the rest of the file can hold
  // fail before the picture is made.
  TRawImage none;
  const std::vector<uint8_t> shortPng = PngFile(16384, 16384, 8, 6, false, std::vector<uint8_t>(100), {}, {});
  EXPECT_FALSE(DecodePng(shortPng.data(), shortPng.size(), none, error));
  const std::vector<uint8_t> shortGif = MakeGif(8192, 8192, 256);
  EXPECT_FALSE(DecodeGif(shortGif.data(), shortGif.size() / 2, none, error));
  EXPECT_EQ(none.Pixels.capacity(), 0u);

  const uint8_t text[] = "hello";
  EXPECT_FALSE(DecodeImage(text, sizeof text, image, error));
  EXPECT_EQ(error, "Unknown image format");
}

// A 64 x 64 JPEG of noise, baseline or progressive: its scans are most of
// the file.
std::vector<uint8_t> MakeNoiseJpeg(bool aProgressive) {
  uint32_t seed = 1;
  return WriteJpeg(
      64, 64, 3, JCS_RGB,
      [&](jpeg_compress_struct& info) {
        jpeg_set_quality(&info, 95, TRUE);
        if (aProgressive) jpeg_simple_progression(&info);
      },
      [&](std::vector<uint8_t>& row) {
        for (uint8_t& v : row) v = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
      });
}

// A file cut short is refused, not padded; one whose header announces far
// more than its data can hold is refused before the picture is made. Files
// that only lack the closing marker still read.
TEST(ImageCodecs, ShortImageDataIsRefusedBeforeItsPictureIsMade) {
  TRawImage image;
  std::string error;
  for (const bool progressive : {false, true}) {
    const std::vector<uint8_t> jpeg = MakeNoiseJpeg(progressive);
    ASSERT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), image, error)) << error;
    EXPECT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size() - 2, image, error)) << error;
    for (const size_t cut : {jpeg.size() * 3 / 4, jpeg.size() - 40}) {
      error.clear();
      EXPECT_FALSE(DecodeJpeg(jpeg.data(), cut, image, error)) << progressive << " " << cut;
      EXPECT_EQ(error, "Truncated JPEG image data");
    }
  }

  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
  };
  std::vector<uint8_t> hugeJpeg = Encode(TImageFormat::ifJpeg, Solid(8, 8, 0, 0, 0, 255));
  for (size_t i = 2; i + 9 < hugeJpeg.size(); ++i) {
    if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
      hugeJpeg[i + 5] = 0x20, hugeJpeg[i + 6] = 0x00, hugeJpeg[i + 7] = 0x20, hugeJpeg[i + 8] = 0x00;
      break;
    }
  }
  const Case cases[] = {{"JPEG announcing 8192 x 8192", hugeJpeg},
                        {"GIF of 2 x 2 on a screen of 16384 x 16384", MakeGif(16384, 16384)}};
  for (const Case& c : cases) {
    TRawImage none;
    error.clear();
    EXPECT_FALSE(DecodeImage(c.Bytes.data(), c.Bytes.size(), none, error)) << c.Name;
    EXPECT_FALSE(error.empty()) << c.Name;
    EXPECT_EQ(none.Pixels.capacity(), 0u) << c.Name;
  }
  // A screen of any common size still reads around a small frame.
  const std::vector<uint8_t> gif = MakeGif(4096, 4096);
  ASSERT_TRUE(DecodeGif(gif.data(), gif.size(), image, error)) << error;
  EXPECT_EQ(image.Width, 4096u);
}

}  // namespace
}  // namespace vekt::platform::codecs
