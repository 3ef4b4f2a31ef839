#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d2d/ImageCodecs.h"
#include "platform/d2d/WinCodec.h"

namespace vekt::platform::d2d {
namespace {

using TRow = std::array<uint32_t, 3>;

// A 3 x 1 PNG: translucent, opaque and transparent (straight alpha).
std::vector<uint8_t> ThreePixelPng() {
  TRawImage image;
  image.Width = 3;
  image.Height = 1;
  image.Pixels = {100, 50, 200, 128, 0, 0, 255, 255, 10, 20, 30, 0};
  std::vector<uint8_t> png;
  std::string error;
  EXPECT_TRUE(EncodeImage(TImageFormat::ifPng, image, png, error)) << error;
  return png;
}

TRow Row(IWICBitmapSource* aSource) {
  TRow row{};
  EXPECT_EQ(aSource->CopyPixels(nullptr, 12, 12, reinterpret_cast<uint8_t*>(row.data())), S_OK);
  return row;
}

// The first frame of aPng, decoded by aDecoder; null when it does not
// decode.
RefPtr<IWICBitmapFrameDecode> DecodeFrame(IWICImagingFactory& aFactory, const std::vector<uint8_t>& aPng,
                                          RefPtr<IWICBitmapDecoder>& aDecoder) {
  RefPtr<IWICStream> stream;
  aFactory.CreateStream(stream);
  stream->InitializeFromMemory(aPng.data(), static_cast<uint32_t>(aPng.size()));
  RefPtr<IWICBitmapFrameDecode> frame;
  if (aFactory.CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad, aDecoder) == S_OK)
    aDecoder->GetFrame(0, frame);
  return frame;
}

// The decoding chain hands one block of pixels from the decoder to the
// bitmap; each step still sees the pixels it would have copied.
TEST(WicPixels, DecodedPixelsAreSharedButEachStepKeepsItsOwn) {
  RefPtr<IWICImagingFactory> factory;
  ASSERT_EQ(WICCreateImagingFactory(factory), S_OK);
  const std::vector<uint8_t> png = ThreePixelPng();
  RefPtr<IWICBitmapDecoder> decoder;
  RefPtr<IWICBitmapFrameDecode> frame = DecodeFrame(*factory, png, decoder);
  ASSERT_TRUE(frame);
  RefPtr<IWICFormatConverter> premultiplied;
  factory->CreateFormatConverter(premultiplied);
  ASSERT_EQ(premultiplied->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                      WICBitmapPaletteTypeCustom),
            S_OK);
  const TRow straight{0x80C83264u, 0xFFFF0000u, 0x001E140Au};
  const TRow expected{0x80641932u, 0xFFFF0000u, 0u};
  EXPECT_EQ(Row(premultiplied.get()), expected);
  EXPECT_EQ(Row(frame.get()), straight);

  // Converted in place once the frame is gone; back to straight alpha on
  // the way out.
  frame = nullptr;
  decoder = nullptr;
  RefPtr<IWICBitmap> bitmap;
  ASSERT_EQ(factory->CreateBitmapFromSource(premultiplied.get(), WICBitmapCacheOnLoad, bitmap), S_OK);
  EXPECT_EQ(Row(bitmap.get()), expected);
  RefPtr<IWICFormatConverter> back;
  factory->CreateFormatConverter(back);
  ASSERT_EQ(back->Initialize(premultiplied.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                             WICBitmapPaletteTypeCustom),
            S_OK);
  EXPECT_EQ(Row(back.get())[1], straight[1]);

  // Writing into the bitmap leaves the converter it came from alone.
  {
    RefPtr<IWICBitmapLock> lock;
    ASSERT_EQ(bitmap->Lock(nullptr, WICBitmapLockWrite, lock), S_OK);
    uint32_t size = 0;
    uint8_t* data = nullptr;
    lock->GetDataPointer(size, data);
    ASSERT_EQ(size, 12u);
    data[0] = 7;
  }
  EXPECT_EQ(Row(bitmap.get())[0], 0x80641907u);
  EXPECT_EQ(Row(premultiplied.get()), expected);

  // Widened by a transparent column, its pixels kept; never narrowed.
  premultiplied = nullptr;
  back = nullptr;
  ASSERT_EQ(WICWidenBitmap(bitmap.get(), 4), S_OK);
  uint32_t w = 0, h = 0;
  bitmap->GetSize(w, h);
  EXPECT_EQ(w, 4u);
  std::array<uint32_t, 4> wide{};
  ASSERT_EQ(bitmap->CopyPixels(nullptr, 16, 16, reinterpret_cast<uint8_t*>(wide.data())), S_OK);
  EXPECT_EQ(wide, (std::array<uint32_t, 4>{0x80641907u, 0xFFFF0000u, 0u, 0u}));
  EXPECT_EQ(WICWidenBitmap(bitmap.get(), 3), E_INVALIDARG);
}

// Every row moves to its wider place: in place for a decoded picture,
// which has the room, and through a copy for a bitmap made from memory.
TEST(WicPixels, WideningMovesEveryRow) {
  RefPtr<IWICImagingFactory> factory;
  ASSERT_EQ(WICCreateImagingFactory(factory), S_OK);
  for (const bool decoded : {true, false}) {
    const uint32_t width = decoded ? 3 : 5, wider = width + (decoded ? 1 : 3), height = 7;
    TRawImage image;
    image.Width = width;
    image.Height = height;
    for (uint32_t i = 0; i < width * height; ++i)
      image.Pixels.insert(image.Pixels.end(), {static_cast<uint8_t>(i), 0, 0, 255});
    RefPtr<IWICBitmap> bitmap;
    std::vector<uint8_t> png;
    std::string error;
    if (decoded) {
      ASSERT_TRUE(EncodeImage(TImageFormat::ifPng, image, png, error)) << error;
      RefPtr<IWICBitmapDecoder> decoder;
      RefPtr<IWICBitmapFrameDecode> frame = DecodeFrame(*factory, png, decoder);
      ASSERT_TRUE(frame);
      ASSERT_EQ(factory->CreateBitmapFromSource(frame.get(), WICBitmapCacheOnLoad, bitmap), S_OK);
    } else {
      ASSERT_EQ(factory->CreateBitmapFromMemory(width, height, GUID_WICPixelFormat32bppBGRA, width * 4,
                                                width * 4 * height, image.Pixels.data(), bitmap),
                S_OK);
    }
    ASSERT_EQ(WICWidenBitmap(bitmap.get(), wider), S_OK);
    std::vector<uint32_t> wide(wider * height);
    ASSERT_EQ(bitmap->CopyPixels(nullptr, wider * 4, wider * 4 * height, reinterpret_cast<uint8_t*>(wide.data())),
              S_OK);
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < wider; ++x)
        EXPECT_EQ(wide[y * wider + x], x < width ? 0xFF000000u | (y * width + x) : 0u) << x << "," << y;
  }
}

}  // namespace
}  // namespace vekt::platform::d2d
