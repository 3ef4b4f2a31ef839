#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/codecs/ImageCodecs.h"
#include "platform/d2d/WinCodec.h"
#include "platform/rtl/Stream.h"

namespace vekt::platform::d2d {
using namespace codecs;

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


// A premultiplied picture whose pixels differ by row and column, most of
// them translucent; 70 x 250 is more than one band of rows for the
// encoders.
constexpr uint32_t kWidth = 70, kHeight = 250;

RefPtr<IWICBitmap> Pattern(IWICImagingFactory& aFactory) {
  std::vector<uint8_t> pixels;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      const unsigned a = (x * 37 + y * 11) % 256;
      pixels.insert(pixels.end(), {static_cast<uint8_t>(x * 5 % (a + 1)), static_cast<uint8_t>(y * 3 % (a + 1)),
                                   static_cast<uint8_t>((x + y) % (a + 1)), static_cast<uint8_t>(a)});
    }
  RefPtr<IWICBitmap> bitmap;
  EXPECT_EQ(aFactory.CreateBitmapFromMemory(kWidth, kHeight, GUID_WICPixelFormat32bppPBGRA, kWidth * 4,
                                            static_cast<uint32_t>(pixels.size()), pixels.data(), bitmap),
            S_OK);
  return bitmap;
}

RefPtr<IWICFormatConverter> Straight(IWICImagingFactory& aFactory, IWICBitmapSource* aSource) {
  RefPtr<IWICFormatConverter> converter;
  aFactory.CreateFormatConverter(converter);
  EXPECT_EQ(converter->Initialize(aSource, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                  WICBitmapPaletteTypeCustom),
            S_OK);
  return converter;
}

// A converter reads its source as it is asked: whole, in bands of rows or
// a rectangle into a padded buffer, the same converted bytes.
TEST(WicConverter, RectanglesAndBandsMatchTheWhole) {
  RefPtr<IWICImagingFactory> factory;
  ASSERT_EQ(WICCreateImagingFactory(factory), S_OK);
  RefPtr<IWICBitmap> bitmap = Pattern(*factory);
  RefPtr<IWICFormatConverter> converter = Straight(*factory, bitmap.get());
  const uint32_t stride = kWidth * 4;
  std::vector<uint8_t> whole(stride * kHeight);
  ASSERT_EQ(converter->CopyPixels(nullptr, stride, static_cast<uint32_t>(whole.size()), whole.data()), S_OK);
  // Straight alpha: pixel (1, 0) is B 5, G 0, R 1 over alpha 37.
  EXPECT_EQ(std::vector<uint8_t>(whole.begin() + 4, whole.begin() + 8), (std::vector<uint8_t>{34, 0, 7, 37}));

  std::vector<uint8_t> bands(whole.size());
  for (const auto& [top, rows] : {std::pair{0, 3}, std::pair{3, 200}, std::pair{203, 47}}) {
    const WICRect band{0, top, static_cast<int32_t>(kWidth), rows};
    ASSERT_EQ(converter->CopyPixels(&band, stride, stride * rows, bands.data() + top * stride), S_OK);
  }
  EXPECT_EQ(bands, whole);

  const WICRect rect{5, 17, 9, 30};
  const uint32_t padded = rect.Width * 4 + 8;
  std::vector<uint8_t> part(padded * rect.Height, 0xAB);
  ASSERT_EQ(converter->CopyPixels(&rect, padded, static_cast<uint32_t>(part.size()), part.data()), S_OK);
  for (int32_t y = 0; y < rect.Height; ++y) {
    const uint8_t* row = part.data() + y * padded;
    const uint8_t* expected = whole.data() + (rect.Y + y) * stride + rect.X * 4;
    ASSERT_EQ(std::memcmp(row, expected, rect.Width * 4), 0) << y;
    EXPECT_EQ(row[rect.Width * 4], 0xAB) << y;
  }

  for (const WICRect& bad : {WICRect{0, 240, 70, 11}, WICRect{-1, 0, 2, 2}, WICRect{65, 0, 6, 1}})
    EXPECT_EQ(converter->CopyPixels(&bad, stride, static_cast<uint32_t>(whole.size()), whole.data()), E_INVALIDARG);
  EXPECT_EQ(converter->CopyPixels(nullptr, stride, stride * kHeight - 1, whole.data()), E_INVALIDARG);
}

// A stream that takes aLimit bytes and then refuses them, or raises like a
// full disk; it counts the writes tried after the first refusal.
class TLimitedStream : public rtl::TMemoryStream {
 public:
  TLimitedStream(int64_t aLimit, bool aRaise) : FLeft(aLimit), FRaise(aRaise) {}
  int64_t Write(const void* aBuffer, int64_t aCount) override {
    if (FRefused) ++TriedAfterRefusal;
    if (aCount > FLeft) {
      FRefused = true;
      if (FRaise) throw std::runtime_error("disk full");
      aCount = FLeft;
    }
    FLeft -= aCount;
    return rtl::TMemoryStream::Write(aBuffer, aCount);
  }
  int TriedAfterRefusal = 0;

 private:
  int64_t FLeft;
  bool FRaise;
  bool FRefused = false;
};

// Runs the encoding steps into aStream; the first failure.
HRESULT Save(IWICImagingFactory& aFactory, IWICBitmapSource* aSource, WICContainerFormat aContainer,
             IWICStream* aStream) {
  RefPtr<IWICBitmapEncoder> encoder;
  RefPtr<IWICBitmapFrameEncode> frame;
  HRESULT hr = aFactory.CreateEncoder(aContainer, nullptr, encoder);
  if (SUCCEEDED(hr)) hr = encoder->Initialize(aStream, WICBitmapNoCache);
  if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame);
  if (SUCCEEDED(hr)) hr = frame->Initialize();
  if (SUCCEEDED(hr)) hr = frame->WriteSource(aSource, nullptr);
  if (SUCCEEDED(hr)) hr = frame->Commit();
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  return hr;
}

HRESULT SaveToStream(IWICImagingFactory& aFactory, IWICBitmapSource* aSource, WICContainerFormat aContainer,
                     rtl::TStream& aOut) {
  RefPtr<IWICStream> stream;
  aFactory.CreateStream(stream);
  stream->InitializeFromIStream(&aOut);
  return Save(aFactory, aSource, aContainer, stream.get());
}

// The file streamed out a band at a time is the one encoded in memory, in
// a file or in a caller's stream alike; lossless formats hold the pixels.
TEST(WicEncoder, FileAndMemoryGetTheSameBytes) {
  RefPtr<IWICImagingFactory> factory;
  ASSERT_EQ(WICCreateImagingFactory(factory), S_OK);
  RefPtr<IWICBitmap> bitmap = Pattern(*factory);
  TRawImage straight;
  straight.Width = kWidth;
  straight.Height = kHeight;
  straight.Pixels.resize(kWidth * 4 * kHeight);
  ASSERT_EQ(Straight(*factory, bitmap.get())
                ->CopyPixels(nullptr, kWidth * 4, static_cast<uint32_t>(straight.Pixels.size()),
                             straight.Pixels.data()),
            S_OK);
  const std::string path = testing::TempDir() + "vekt_wic_" + std::to_string(getpid());
  for (const auto& [container, format] :
       {std::pair{GUID_ContainerFormatPng, TImageFormat::ifPng}, std::pair{GUID_ContainerFormatBmp, TImageFormat::ifBmp},
        std::pair{GUID_ContainerFormatJpeg, TImageFormat::ifJpeg}, std::pair{GUID_ContainerFormatIco, TImageFormat::ifIco}}) {
    rtl::TMemoryStream memory;
    ASSERT_EQ(SaveToStream(*factory, bitmap.get(), container, memory), S_OK) << container;
    {
      RefPtr<IWICStream> file;
      factory->CreateStream(file);
      ASSERT_EQ(file->InitializeFromFilename(path, GENERIC_WRITE), S_OK);
      ASSERT_EQ(Save(*factory, bitmap.get(), container, file.get()), S_OK) << container;
    }
    const std::string written = rtl::ReadFileBytes(path);
    const std::vector<uint8_t> streamed(memory.Memory(), memory.Memory() + memory.GetSize());
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), streamed) << container;
    std::vector<uint8_t> inMemory;
    std::string error;
    ASSERT_TRUE(EncodeImage(format, straight, inMemory, error)) << error;
    EXPECT_EQ(streamed, inMemory) << container;
    if (format == TImageFormat::ifPng || format == TImageFormat::ifBmp) {
      TRawImage back;
      ASSERT_TRUE(DecodeImage(streamed.data(), streamed.size(), back, error)) << error;
      EXPECT_EQ(back.Pixels, straight.Pixels) << container;
    }
  }
  std::filesystem::remove(path);
}

// Reads one band, then fails.
class TFailingSource : public IWICBitmapSource {
 public:
  HRESULT GetSize(uint32_t& aWidth, uint32_t& aHeight) override {
    aWidth = kWidth;
    aHeight = kHeight;
    return S_OK;
  }
  HRESULT GetPixelFormat(WICPixelFormat& aFormat) override {
    aFormat = GUID_WICPixelFormat32bppPBGRA;
    return S_OK;
  }
  HRESULT GetResolution(double& aDpiX, double& aDpiY) override {
    aDpiX = aDpiY = 96;
    return S_OK;
  }
  HRESULT CopyPixels(const WICRect* aRect, uint32_t, uint32_t aBufferSize, uint8_t* aBuffer) override {
    if (aRect && aRect->Y > 0) return WINCODEC_ERR_BADIMAGE;
    std::memset(aBuffer, 0, aBufferSize);
    return S_OK;
  }
};

// A stream that refuses bytes, at once or midway, or raises, fails the
// save, and no more writes are tried after a refusal; so does a source
// that cannot be read.
TEST(WicEncoder, FailuresMidwayAreReported) {
  RefPtr<IWICImagingFactory> factory;
  ASSERT_EQ(WICCreateImagingFactory(factory), S_OK);
  RefPtr<IWICBitmap> bitmap = Pattern(*factory);
  for (const WICContainerFormat container :
       {GUID_ContainerFormatPng, GUID_ContainerFormatBmp, GUID_ContainerFormatJpeg, GUID_ContainerFormatIco}) {
    // A 70 x 250 BMP is two pieces of output: the second one is refused.
    for (const int64_t limit : {int64_t{0}, int64_t{65536}})
      for (const bool raise : {false, true}) {
        TLimitedStream out(limit, raise);
        const HRESULT hr = SaveToStream(*factory, bitmap.get(), container, out);
        if (limit > 0 && container != GUID_ContainerFormatBmp) continue;  // the whole file fits
        EXPECT_EQ(hr, WINCODEC_ERR_STREAMWRITE) << container << " " << limit << " " << raise;
        EXPECT_EQ(out.TriedAfterRefusal, 0) << container;
      }
    rtl::TMemoryStream out;
    RefPtr<IWICBitmapSource> failing(new TFailingSource);
    EXPECT_EQ(SaveToStream(*factory, failing.get(), container, out), WINCODEC_ERR_BADIMAGE) << container;
  }
}

}  // namespace
}  // namespace vekt::platform::d2d
