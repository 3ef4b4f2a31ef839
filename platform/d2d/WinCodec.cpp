#include "platform/d2d/WinCodec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/codecs/ImageCodecs.h"
#include "platform/d2d/WinCodecInternal.h"

namespace vekt::platform::d2d {

using namespace codecs;

namespace {

// Converts rows of 32-bit pixels in place between straight and
// premultiplied alpha. Opaque and fully transparent pixels, most of a
// drawing, stay as they are (a transparent premultiplied pixel is all
// zeros); only edges and translucent areas are computed.
void Premultiply(uint8_t* aPixels, size_t aBytes) {
  for (size_t i = 0; i < aBytes; i += 4) {
    uint8_t* p = aPixels + i;
    const unsigned a = p[3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
  }
}

void Unpremultiply(uint8_t* aPixels, size_t aBytes) {
  for (size_t i = 0; i < aBytes; i += 4) {
    uint8_t* p = aPixels + i;
    const unsigned a = p[3];
    if (a == 255) continue;
    if (a == 0) {
      p[0] = p[1] = p[2] = 0;
      continue;
    }
    for (int c = 0; c < 3; ++c)
      p[c] = static_cast<uint8_t>(std::min(255u, (std::min<unsigned>(p[c], a) * 255 + a / 2) / a));
  }
}

void ConvertPixels(uint8_t* aPixels, size_t aBytes, WICPixelFormat aFrom, WICPixelFormat aTo) {
  if (aFrom == aTo) return;
  if (aTo == GUID_WICPixelFormat32bppPBGRA)
    Premultiply(aPixels, aBytes);
  else
    Unpremultiply(aPixels, aBytes);
}

// Rows of 32-bit pixels, top down without padding, in the format they were
// written in. A decoded picture is one block from the decoder to the
// bitmap that is drawn: frames and converters share it instead of copying
// tens of megabytes at each step.
struct TPixelBlock {
  WICPixelFormat Format = GUID_WICPixelFormat32bppPBGRA;
  std::vector<uint8_t> Bytes;
};

// The pixels of a bitmap, frame or converter: a block and the format they
// are handed out in. A converter's block may still hold its source's
// format: rows are converted as they are copied out. Only frames and
// converters share a block; a bitmap makes its block its own before
// anybody may write into it or read it in place.
struct TPixels {
  uint32_t Width = 0;
  uint32_t Height = 0;
  WICPixelFormat Format = GUID_WICPixelFormat32bppPBGRA;
  double DpiX = 96, DpiY = 96;
  std::shared_ptr<TPixelBlock> Block;

  uint32_t Stride() const { return Width * 4; }
  size_t Size() const { return static_cast<size_t>(Width) * Height * 4; }
  uint8_t* Data() const { return Block ? Block->Bytes.data() : nullptr; }
  bool Empty() const { return !Block || Block->Bytes.empty(); }

  HRESULT Allocate(uint32_t aWidth, uint32_t aHeight) {
    if (!ImageSizeAllowed(aWidth, aHeight)) return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    try {
      auto block = std::make_shared<TPixelBlock>();
      block->Format = Format;
      block->Bytes.assign(static_cast<size_t>(aWidth) * aHeight * 4, 0);
      Block = std::move(block);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    Width = aWidth;
    Height = aHeight;
    return S_OK;
  }

  // Takes aBytes (rows of aWidth pixels in aFormat) without copying.
  HRESULT Adopt(uint32_t aWidth, uint32_t aHeight, WICPixelFormat aFormat, std::vector<uint8_t>&& aBytes) {
    try {
      auto block = std::make_shared<TPixelBlock>();
      block->Format = aFormat;
      block->Bytes = std::move(aBytes);
      Block = std::move(block);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    Width = aWidth;
    Height = aHeight;
    Format = aFormat;
    return S_OK;
  }

  // Shares aSource's block; the rows are converted to aFormat when read.
  void Share(const TPixels& aSource, WICPixelFormat aFormat) {
    *this = aSource;
    Format = aFormat;
  }

  // Converts the block to this format in place when nothing else uses it
  // (the pixels handed out stay the same).
  void ConvertIfAlone() const {
    if (!Block || Block->Format == Format || Block.use_count() != 1) return;
    ConvertPixels(Block->Bytes.data(), Block->Bytes.size(), Block->Format, Format);
    Block->Format = Format;
  }

  // Makes the block this object's own and in its format, copying it only
  // when it is shared.
  HRESULT MakeOwn() {
    if (!Block) return S_OK;
    ConvertIfAlone();
    if (Block.use_count() == 1) return S_OK;
    try {
      auto own = std::make_shared<TPixelBlock>();
      own->Format = Format;
      own->Bytes.resize(Size());
      CopyTo(nullptr, Stride(), static_cast<uint32_t>(own->Bytes.size()), own->Bytes.data());
      Block = std::move(own);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT CopyTo(const WICRect* aRect, uint32_t aStride, uint32_t aBufferSize, uint8_t* aBuffer) const {
    WICRect r = aRect ? *aRect : WICRect{0, 0, static_cast<int32_t>(Width), static_cast<int32_t>(Height)};
    if (!aBuffer) return E_POINTER;
    if (r.X < 0 || r.Y < 0 || r.Width < 0 || r.Height < 0 || static_cast<uint64_t>(r.X) + r.Width > Width ||
        static_cast<uint64_t>(r.Y) + r.Height > Height)
      return E_INVALIDARG;
    if (r.Width == 0 || r.Height == 0) return S_OK;
    const uint64_t rowBytes = static_cast<uint64_t>(r.Width) * 4;
    if (aStride < rowBytes || static_cast<uint64_t>(aStride) * (r.Height - 1) + rowBytes > aBufferSize)
      return E_INVALIDARG;
    for (int32_t y = 0; y < r.Height; ++y) {
      uint8_t* row = aBuffer + static_cast<size_t>(y) * aStride;
      std::memcpy(row, Data() + (static_cast<size_t>(r.Y + y) * Width + r.X) * 4, rowBytes);
      ConvertPixels(row, rowBytes, Block->Format, Format);
    }
    return S_OK;
  }

  // aWidth pixels a row (at least the width), the new columns transparent;
  // in place when the block has the room (decoders leave room for an even
  // width).
  HRESULT Widen(uint32_t aWidth) {
    if (aWidth < Width || !ImageSizeAllowed(aWidth, Height)) return E_INVALIDARG;
    if (aWidth == Width) return S_OK;
    HRESULT hr = MakeOwn();
    if (FAILED(hr)) return hr;
    const size_t oldStride = Stride();
    const size_t newStride = static_cast<size_t>(aWidth) * 4;
    std::vector<uint8_t>& bytes = Block->Bytes;
    try {
      if (bytes.capacity() < newStride * Height) {
        std::vector<uint8_t> wider(newStride * Height, 0);
        for (size_t y = 0; y < Height; ++y)
          std::memcpy(wider.data() + y * newStride, bytes.data() + y * oldStride, oldStride);
        bytes = std::move(wider);
      } else {
        // Within the capacity, so the rows stay where they are; each moves
        // to its wider place from the last up, never over one still to move.
        bytes.resize(newStride * Height);
        for (size_t y = Height; y-- > 0;) {
          std::memmove(bytes.data() + y * newStride, bytes.data() + y * oldStride, oldStride);
          std::memset(bytes.data() + y * newStride + oldStride, 0, newStride - oldStride);
        }
      }
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    Width = aWidth;
    return S_OK;
  }
};

class TWICBitmapSourceBase : public virtual IWICBitmapSource {
 public:
  HRESULT GetSize(uint32_t& aWidth, uint32_t& aHeight) override {
    aWidth = FPixels.Width;
    aHeight = FPixels.Height;
    return S_OK;
  }
  HRESULT GetPixelFormat(WICPixelFormat& aFormat) override {
    aFormat = FPixels.Format;
    return S_OK;
  }
  HRESULT GetResolution(double& aDpiX, double& aDpiY) override {
    aDpiX = FPixels.DpiX;
    aDpiY = FPixels.DpiY;
    return S_OK;
  }
  HRESULT CopyPixels(const WICRect* aRect, uint32_t aStride, uint32_t aBufferSize, uint8_t* aBuffer) override {
    return FPixels.CopyTo(aRect, aStride, aBufferSize, aBuffer);
  }
  // Frames and converters never write into their pixels once made, so
  // what is made from them may share the pixels; bitmaps may be written.
  virtual bool Unchanging() const { return false; }

  TPixels FPixels;
};

class TWICBitmap;

class TWICBitmapLock : public IWICBitmapLock {
 public:
  TWICBitmapLock(TWICBitmap* aOwner, TPixels& aPixels);
  ~TWICBitmapLock() override;
  HRESULT GetSize(uint32_t& aWidth, uint32_t& aHeight) override {
    aWidth = FPixels.Width;
    aHeight = FPixels.Height;
    return S_OK;
  }
  HRESULT GetStride(uint32_t& aStride) override {
    aStride = FPixels.Stride();
    return S_OK;
  }
  HRESULT GetDataPointer(uint32_t& aSize, uint8_t*& aData) override {
    aSize = static_cast<uint32_t>(FPixels.Size());
    aData = FPixels.Data();
    return S_OK;
  }

 private:
  RefPtr<IWICBitmap> FOwnerRef;
  TWICBitmap* FOwner;
  TPixels& FPixels;
};

class TWICBitmap : public TWICBitmapSourceBase, public IWICBitmap {
 public:
  HRESULT Lock(const WICRect* aRect, uint32_t aFlags, RefPtr<IWICBitmapLock>& aLock) override {
    if (FLocked) return WINCODEC_ERR_ALREADYLOCKED;
    if (!(aFlags & (WICBitmapLockRead | WICBitmapLockWrite))) return E_INVALIDARG;
    // Only whole-bitmap locks are handed out; a partial rectangle would need
    // a stride into the middle of the block.
    if (aRect && (aRect->X != 0 || aRect->Y != 0 || static_cast<uint32_t>(aRect->Width) != FPixels.Width ||
                  static_cast<uint32_t>(aRect->Height) != FPixels.Height))
      return E_INVALIDARG;
    const HRESULT hr = FPixels.MakeOwn();
    if (FAILED(hr)) return hr;
    aLock = RefPtr<IWICBitmapLock>(new TWICBitmapLock(this, FPixels));
    return S_OK;
  }
  HRESULT SetResolution(double aDpiX, double aDpiY) override {
    if (!(aDpiX > 0) || !(aDpiY > 0)) return E_INVALIDARG;
    FPixels.DpiX = aDpiX;
    FPixels.DpiY = aDpiY;
    return S_OK;
  }

  bool FLocked = false;
};

TWICBitmapLock::TWICBitmapLock(TWICBitmap* aOwner, TPixels& aPixels)
    : FOwnerRef(aOwner), FOwner(aOwner), FPixels(aPixels) {
  FOwner->FLocked = true;
}
TWICBitmapLock::~TWICBitmapLock() { FOwner->FLocked = false; }

}  // namespace

uint8_t* UnlockedWicPixels(IWICBitmapSource* aSource, uint32_t& aStride) {
  auto* bitmap = dynamic_cast<TWICBitmap*>(aSource);
  if (!bitmap || bitmap->FLocked || bitmap->FPixels.Empty() || FAILED(bitmap->FPixels.MakeOwn())) return nullptr;
  aStride = bitmap->FPixels.Stride();
  return bitmap->FPixels.Data();
}

HRESULT WICWidenBitmap(IWICBitmap* aBitmap, uint32_t aWidth) {
  auto* bitmap = dynamic_cast<TWICBitmap*>(aBitmap);
  if (!bitmap) return E_NOTIMPL;
  if (bitmap->FLocked) return WINCODEC_ERR_ALREADYLOCKED;
  return bitmap->FPixels.Widen(aWidth);
}

namespace {

class TWICStream : public IWICStream {
 public:
  HRESULT InitializeFromMemory(const uint8_t* aData, uint32_t aSize) override {
    if (!aData && aSize) return E_INVALIDARG;
    FMemory = aData;
    FMemorySize = aSize;
    return S_OK;
  }
  HRESULT InitializeFromFilename(const std::string& aFileName, uint32_t aAccess) override {
    if (!(aAccess & GENERIC_WRITE)) return E_INVALIDARG;
    try {
      FOwnedFile = std::make_unique<rtl::TFileStream>(aFileName, rtl::fmCreate);
    } catch (const std::exception&) {
      return E_ACCESSDENIED;
    }
    FOut = FOwnedFile.get();
    return S_OK;
  }
  HRESULT InitializeFromIStream(rtl::TStream* aStream) override {
    if (!aStream) return E_POINTER;
    FOut = aStream;
    return S_OK;
  }
  HRESULT Write(const uint8_t* aData, uint32_t aSize) override {
    if (!FOut) return WINCODEC_ERR_NOTINITIALIZED;
    try {
      if (FOut->Write(aData, aSize) != aSize) return WINCODEC_ERR_STREAMWRITE;
    } catch (const std::exception&) {
      return WINCODEC_ERR_STREAMWRITE;
    }
    return S_OK;
  }
  const uint8_t* GetMemory(uint32_t& aSize) override {
    aSize = FMemorySize;
    return FMemory;
  }

 private:
  const uint8_t* FMemory = nullptr;
  uint32_t FMemorySize = 0;
  std::unique_ptr<rtl::TFileStream> FOwnedFile;
  rtl::TStream* FOut = nullptr;
};

class TWICFrameDecode : public TWICBitmapSourceBase, public IWICBitmapFrameDecode {
 public:
  bool Unchanging() const override { return true; }
};

// The pixels of a frame or converter of ours, which may be shared; null
// for any other source.
const TPixels* ShareablePixels(IWICBitmapSource* aSource) {
  auto* own = dynamic_cast<TWICBitmapSourceBase*>(aSource);
  return own && own->Unchanging() && !own->FPixels.Empty() ? &own->FPixels : nullptr;
}

// Decodes when created: the container is known from the leading bytes and
// the first frame is read in full, so later calls cannot fail on data.
class TWICDecoder : public IWICBitmapDecoder {
 public:
  HRESULT GetFrame(uint32_t aIndex, RefPtr<IWICBitmapFrameDecode>& aFrame) override {
    if (aIndex != 0) return E_INVALIDARG;
    aFrame = FFrame;
    return S_OK;
  }
  RefPtr<TWICFrameDecode> FFrame;
};

// Converts as it is read: a decoded frame's pixels are shared (converted
// in place once nothing else holds them); any other source is read through
// on each CopyPixels, only the rows asked for, so a converter never holds
// a picture-sized copy.
class TWICFormatConverter : public TWICBitmapSourceBase, public IWICFormatConverter {
 public:
  HRESULT Initialize(IWICBitmapSource* aSource, WICPixelFormat aDestFormat, WICBitmapDitherType, void*, double,
                     WICBitmapPaletteType) override {
    if (!aSource) return E_INVALIDARG;
    if (const TPixels* shared = ShareablePixels(aSource)) {
      FPixels.Share(*shared, aDestFormat);
      FSource = nullptr;
      return S_OK;
    }
    uint32_t w = 0, h = 0;
    aSource->GetSize(w, h);
    if (!ImageSizeAllowed(w, h)) return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    aSource->GetPixelFormat(FSourceFormat);
    FPixels = TPixels{};
    FPixels.Width = w;
    FPixels.Height = h;
    FPixels.Format = aDestFormat;
    aSource->GetResolution(FPixels.DpiX, FPixels.DpiY);
    FSource = RefPtr<IWICBitmapSource>(aSource);
    return S_OK;
  }
  HRESULT CopyPixels(const WICRect* aRect, uint32_t aStride, uint32_t aBufferSize, uint8_t* aBuffer) override {
    if (!FSource) return FPixels.CopyTo(aRect, aStride, aBufferSize, aBuffer);
    const HRESULT hr = FSource->CopyPixels(aRect, aStride, aBufferSize, aBuffer);
    if (FAILED(hr)) return hr;
    // The source checked the rectangle and the buffer.
    const WICRect r = aRect ? *aRect
                            : WICRect{0, 0, static_cast<int32_t>(FPixels.Width), static_cast<int32_t>(FPixels.Height)};
    for (int32_t y = 0; y < r.Height; ++y)
      ConvertPixels(aBuffer + static_cast<size_t>(y) * aStride, static_cast<size_t>(r.Width) * 4, FSourceFormat,
                    FPixels.Format);
    return S_OK;
  }
  bool Unchanging() const override { return true; }

 private:
  RefPtr<IWICBitmapSource> FSource;
  WICPixelFormat FSourceFormat = GUID_WICPixelFormat32bppPBGRA;
};

class TWICFrameEncode;

class TWICEncoder : public IWICBitmapEncoder {
 public:
  explicit TWICEncoder(WICContainerFormat aContainer) : FContainer(aContainer) {}
  HRESULT Initialize(IWICStream* aStream, WICBitmapCreateCacheOption) override {
    if (!aStream) return E_INVALIDARG;
    if (FStream) return WINCODEC_ERR_WRONGSTATE;
    FStream = aStream;
    return S_OK;
  }
  HRESULT CreateNewFrame(RefPtr<IWICBitmapFrameEncode>& aFrame) override;
  // Writes the committed frame in the container format. The encoder reads
  // the frame's rows a band at a time and its bytes go to the stream as
  // they are made: saving needs no copy of the picture nor of the file.
  HRESULT Commit() override {
    if (!FStream || !FFrameReady) return WINCODEC_ERR_WRONGSTATE;
    static const TImageFormat kFormats[] = {TImageFormat::ifBmp, TImageFormat::ifPng, TImageFormat::ifJpeg,
                                            TImageFormat::ifGif, TImageFormat::ifIco};
    HRESULT readResult = S_OK, writeResult = S_OK;
    const uint32_t stride = FWidth * 4;
    TImageRows rows{FWidth, FHeight, FDpiX, FDpiY, [&](uint32_t aTop, uint32_t aCount, uint8_t* aScratch) {
                      const WICRect rect{0, static_cast<int32_t>(aTop), static_cast<int32_t>(FWidth),
                                         static_cast<int32_t>(aCount)};
                      readResult = FSource->CopyPixels(&rect, stride, stride * aCount, aScratch);
                      return SUCCEEDED(readResult) ? static_cast<const uint8_t*>(aScratch) : nullptr;
                    }};
    const TByteSink sink = [&](const uint8_t* aData, size_t aSize) {
      writeResult = FStream->Write(aData, static_cast<uint32_t>(aSize));
      return SUCCEEDED(writeResult);
    };
    std::string error;
    if (EncodeImage(kFormats[FContainer], rows, sink, error)) return S_OK;
    if (FAILED(writeResult)) return writeResult;
    if (FAILED(readResult)) return readResult;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
  }

  WICContainerFormat FContainer;
  RefPtr<IWICStream> FStream;
  // The frame's pixels, straight alpha, read when the encoder commits.
  RefPtr<IWICBitmapSource> FSource;
  uint32_t FWidth = 0, FHeight = 0;
  double FDpiX = 96, FDpiY = 96;
  bool FFrameCreated = false;
  bool FFrameReady = false;
};

class TWICFrameEncode : public IWICBitmapFrameEncode {
 public:
  explicit TWICFrameEncode(TWICEncoder* aEncoder) : FEncoder(aEncoder) {}
  HRESULT Initialize() override {
    FInitialized = true;
    return S_OK;
  }
  // Takes the pixels as straight alpha, the form every container stores,
  // through a converter that reads the source as the encoder asks.
  HRESULT WriteSource(IWICBitmapSource* aSource, const WICRect* aRect) override {
    if (!FInitialized) return WINCODEC_ERR_WRONGSTATE;
    if (!aSource || aRect) return E_INVALIDARG;
    auto converter = RefPtr<TWICFormatConverter>(new TWICFormatConverter);
    HRESULT hr = converter->Initialize(aSource, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                       WICBitmapPaletteTypeCustom);
    if (FAILED(hr)) return hr;
    converter->GetSize(FEncoder->FWidth, FEncoder->FHeight);
    converter->GetResolution(FEncoder->FDpiX, FEncoder->FDpiY);
    FEncoder->FSource = converter;
    FWritten = true;
    return S_OK;
  }
  HRESULT Commit() override {
    if (!FWritten) return WINCODEC_ERR_WRONGSTATE;
    FEncoder->FFrameReady = true;
    return S_OK;
  }

 private:
  RefPtr<TWICEncoder> FEncoder;
  bool FInitialized = false;
  bool FWritten = false;
};

HRESULT TWICEncoder::CreateNewFrame(RefPtr<IWICBitmapFrameEncode>& aFrame) {
  if (!FStream) return WINCODEC_ERR_NOTINITIALIZED;
  // Every container written here holds a single image.
  if (FFrameCreated) return WINCODEC_ERR_UNSUPPORTEDOPERATION;
  FFrameCreated = true;
  aFrame = RefPtr<IWICBitmapFrameEncode>(new TWICFrameEncode(this));
  return S_OK;
}

class TWICImagingFactory : public IWICImagingFactory {
 public:
  HRESULT CreateStream(RefPtr<IWICStream>& aStream) override {
    aStream = RefPtr<IWICStream>(new TWICStream);
    return S_OK;
  }
  HRESULT CreateDecoderFromStream(IWICStream* aStream, const void*, WICDecodeOptions,
                                  RefPtr<IWICBitmapDecoder>& aDecoder) override {
    if (!aStream) return E_INVALIDARG;
    uint32_t size = 0;
    const uint8_t* data = aStream->GetMemory(size);
    if (!data || SniffImageFormat(data, size) == TImageFormat::ifUnknown) return WINCODEC_ERR_COMPONENTNOTFOUND;
    TRawImage image;
    std::string error;
    try {
      if (!DecodeImage(data, size, image, error)) return WINCODEC_ERR_BADIMAGE;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    auto frame = RefPtr<TWICFrameDecode>(new TWICFrameDecode);
    const HRESULT hr = frame->FPixels.Adopt(image.Width, image.Height, GUID_WICPixelFormat32bppBGRA,
                                            std::move(image.Pixels));
    if (FAILED(hr)) return hr;
    frame->FPixels.DpiX = image.DpiX;
    frame->FPixels.DpiY = image.DpiY;
    auto decoder = RefPtr<TWICDecoder>(new TWICDecoder);
    decoder->FFrame = frame;
    aDecoder = decoder;
    return S_OK;
  }
  HRESULT CreateFormatConverter(RefPtr<IWICFormatConverter>& aConverter) override {
    aConverter = RefPtr<IWICFormatConverter>(new TWICFormatConverter);
    return S_OK;
  }
  HRESULT CreateBitmap(uint32_t aWidth, uint32_t aHeight, WICPixelFormat aFormat, WICBitmapCreateCacheOption,
                       RefPtr<IWICBitmap>& aBitmap) override {
    auto bitmap = RefPtr<TWICBitmap>(new TWICBitmap);
    bitmap->FPixels.Format = aFormat;
    HRESULT hr = bitmap->FPixels.Allocate(aWidth, aHeight);
    if (FAILED(hr)) return hr;
    aBitmap = bitmap;
    return S_OK;
  }
  HRESULT CreateBitmapFromMemory(uint32_t aWidth, uint32_t aHeight, WICPixelFormat aFormat, uint32_t aStride,
                                 uint32_t aBufferSize, const uint8_t* aBuffer, RefPtr<IWICBitmap>& aBitmap) override {
    if (!aBuffer) return E_INVALIDARG;
    const uint64_t rowBytes = static_cast<uint64_t>(aWidth) * 4;
    if (aStride < rowBytes || (aHeight && static_cast<uint64_t>(aStride) * (aHeight - 1) + rowBytes > aBufferSize))
      return E_INVALIDARG;
    auto bitmap = RefPtr<TWICBitmap>(new TWICBitmap);
    bitmap->FPixels.Format = aFormat;
    HRESULT hr = bitmap->FPixels.Allocate(aWidth, aHeight);
    if (FAILED(hr)) return hr;
    for (uint32_t y = 0; y < aHeight; ++y)
      std::memcpy(bitmap->FPixels.Data() + y * rowBytes, aBuffer + static_cast<size_t>(y) * aStride, rowBytes);
    aBitmap = bitmap;
    return S_OK;
  }
  HRESULT CreateBitmapFromSource(IWICBitmapSource* aSource, WICBitmapCreateCacheOption,
                                 RefPtr<IWICBitmap>& aBitmap) override {
    if (!aSource) return E_INVALIDARG;
    auto bitmap = RefPtr<TWICBitmap>(new TWICBitmap);
    // A decoded picture becomes the bitmap without a copy: converted in
    // place when its frame is gone, and made the bitmap's own when written.
    if (const TPixels* shared = ShareablePixels(aSource)) {
      shared->ConvertIfAlone();
      bitmap->FPixels.Share(*shared, shared->Format);
      aBitmap = bitmap;
      return S_OK;
    }
    uint32_t w = 0, h = 0;
    aSource->GetSize(w, h);
    aSource->GetPixelFormat(bitmap->FPixels.Format);
    HRESULT hr = bitmap->FPixels.Allocate(w, h);
    if (FAILED(hr)) return hr;
    aSource->GetResolution(bitmap->FPixels.DpiX, bitmap->FPixels.DpiY);
    hr = aSource->CopyPixels(nullptr, bitmap->FPixels.Stride(), static_cast<uint32_t>(bitmap->FPixels.Size()),
                             bitmap->FPixels.Data());
    if (FAILED(hr)) return hr;
    aBitmap = bitmap;
    return S_OK;
  }
  HRESULT CreateEncoder(WICContainerFormat aContainer, const void*, RefPtr<IWICBitmapEncoder>& aEncoder) override {
    // Only the containers with an encoder here; GIF is read-only.
    if (aContainer == GUID_ContainerFormatGif) return WINCODEC_ERR_COMPONENTNOTFOUND;
    aEncoder = RefPtr<IWICBitmapEncoder>(new TWICEncoder(aContainer));
    return S_OK;
  }
};

}  // namespace

HRESULT WICCreateImagingFactory(RefPtr<IWICImagingFactory>& aFactory) {
  aFactory = RefPtr<IWICImagingFactory>(new TWICImagingFactory);
  return S_OK;
}

}  // namespace vekt::platform::d2d
