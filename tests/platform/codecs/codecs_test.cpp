#include <gtest/gtest.h>

#include <gif_lib.h>
#include <zlib.h>

#include <cstring>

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

// A 2 x 2 GIF with a transparent index, written with the library itself.
std::vector<uint8_t> MakeGif(int aScreenWidth, int aScreenHeight) {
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
  EGifPutImageDesc(gif, 1, 0, 2, 2, false, nullptr);
  GifPixelType rows[2][2] = {{0, 1}, {1, 0}};
  EGifPutLine(gif, rows[0], 2);
  EGifPutLine(gif, rows[1], 2);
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

TEST(ImageCodecs, TruncatedAndForeignDataFailCleanly) {
  const std::vector<uint8_t> png = Encode(TImageFormat::ifPng, Solid(16, 16, 9, 9, 9, 255));
  const std::vector<uint8_t> jpeg = Encode(TImageFormat::ifJpeg, Solid(16, 16, 9, 9, 9, 255));
  const std::vector<uint8_t> gif = MakeGif(2, 2);
  TRawImage image;
  std::string error;
  for (const auto* bytes : {&png, &jpeg, &gif}) {
    for (size_t cut : {bytes->size() / 2, size_t{12}, size_t{1}}) {
      error.clear();
      const bool ok = DecodeImage(bytes->data(), cut, image, error);
      // libjpeg pads a cut-off scan with grey; every other cut must fail.
      if (!ok) {
        EXPECT_FALSE(error.empty());
      }
      if (bytes != &jpeg || cut < 100) {
        EXPECT_FALSE(ok) << cut;
      }
    }
  }
  const uint8_t text[] = "hello";
  EXPECT_FALSE(DecodeImage(text, sizeof text, image, error));
  EXPECT_EQ(error, "Unknown image format");
}

}  // namespace
}  // namespace vekt::platform::codecs
