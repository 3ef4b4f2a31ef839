#pragma once
// The imaging interfaces the render contexts call: memory bitmaps with
// locks, streams, decoders with frames, a format converter to premultiplied
// BGRA, and encoders by container format. Pixels are 32-bit B, G, R, A.
// Failures come back as HRESULT codes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/Interface.h"
#include "platform/rtl/Stream.h"

namespace vekt::platform::d2d {

using HRESULT = int32_t;
using rtl::IInterface;
using rtl::RefPtr;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT WINCODEC_ERR_WRONGSTATE = static_cast<HRESULT>(0x88982F04u);
inline constexpr HRESULT WINCODEC_ERR_VALUEOUTOFRANGE = static_cast<HRESULT>(0x88982F05u);
inline constexpr HRESULT WINCODEC_ERR_NOTINITIALIZED = static_cast<HRESULT>(0x88982F0Cu);
inline constexpr HRESULT WINCODEC_ERR_ALREADYLOCKED = static_cast<HRESULT>(0x88982F0Du);
inline constexpr HRESULT WINCODEC_ERR_COMPONENTNOTFOUND = static_cast<HRESULT>(0x88982F50u);
inline constexpr HRESULT WINCODEC_ERR_BADIMAGE = static_cast<HRESULT>(0x88982F60u);
inline constexpr HRESULT WINCODEC_ERR_UNSUPPORTEDOPERATION = static_cast<HRESULT>(0x88982F81u);
inline constexpr HRESULT WINCODEC_ERR_STREAMWRITE = static_cast<HRESULT>(0x88982F70u);
inline constexpr HRESULT WINCODEC_ERR_IMAGESIZEOUTOFRANGE = static_cast<HRESULT>(0x88982F8Au);

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

enum WICPixelFormat : uint8_t { GUID_WICPixelFormat32bppBGRA, GUID_WICPixelFormat32bppPBGRA };
enum WICContainerFormat : uint8_t {
  GUID_ContainerFormatBmp, GUID_ContainerFormatPng, GUID_ContainerFormatJpeg, GUID_ContainerFormatGif,
  GUID_ContainerFormatIco
};
enum WICBitmapLockFlags : uint32_t { WICBitmapLockRead = 1, WICBitmapLockWrite = 2 };
enum WICBitmapCreateCacheOption : uint32_t { WICBitmapNoCache, WICBitmapCacheOnDemand, WICBitmapCacheOnLoad };
enum WICDecodeOptions : uint32_t { WICDecodeMetadataCacheOnDemand, WICDecodeMetadataCacheOnLoad };
enum WICBitmapDitherType : uint32_t { WICBitmapDitherTypeNone };
enum WICBitmapPaletteType : uint32_t { WICBitmapPaletteTypeCustom };
enum WICStreamAccess : uint32_t { GENERIC_READ = 0x80000000u, GENERIC_WRITE = 0x40000000u };

struct WICRect {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

class IWICBitmapSource : public virtual IInterface {
 public:
  virtual HRESULT GetSize(uint32_t& aWidth, uint32_t& aHeight) = 0;
  virtual HRESULT GetPixelFormat(WICPixelFormat& aFormat) = 0;
  virtual HRESULT GetResolution(double& aDpiX, double& aDpiY) = 0;
  // Copies the rectangle (the whole image when null) row by row.
  virtual HRESULT CopyPixels(const WICRect* aRect, uint32_t aStride, uint32_t aBufferSize, uint8_t* aBuffer) = 0;
};

class IWICBitmapLock : public virtual IInterface {
 public:
  virtual HRESULT GetSize(uint32_t& aWidth, uint32_t& aHeight) = 0;
  virtual HRESULT GetStride(uint32_t& aStride) = 0;
  virtual HRESULT GetDataPointer(uint32_t& aSize, uint8_t*& aData) = 0;
};

// Pixels in memory; one lock at a time.
class IWICBitmap : public virtual IWICBitmapSource {
 public:
  virtual HRESULT Lock(const WICRect* aRect, uint32_t aFlags, RefPtr<IWICBitmapLock>& aLock) = 0;
  virtual HRESULT SetResolution(double aDpiX, double aDpiY) = 0;
};

// Bytes to decode (from memory) or a destination for encoded bytes (a
// file or a caller's stream).
class IWICStream : public virtual IInterface {
 public:
  virtual HRESULT InitializeFromMemory(const uint8_t* aData, uint32_t aSize) = 0;
  virtual HRESULT InitializeFromFilename(const std::string& aFileName, uint32_t aAccess) = 0;
  virtual HRESULT InitializeFromIStream(rtl::TStream* aStream) = 0;
  virtual HRESULT Write(const uint8_t* aData, uint32_t aSize) = 0;
  virtual const uint8_t* GetMemory(uint32_t& aSize) = 0;
};

class IWICBitmapFrameDecode : public virtual IWICBitmapSource {};

class IWICBitmapDecoder : public virtual IInterface {
 public:
  virtual HRESULT GetFrame(uint32_t aIndex, RefPtr<IWICBitmapFrameDecode>& aFrame) = 0;
};

class IWICFormatConverter : public virtual IWICBitmapSource {
 public:
  virtual HRESULT Initialize(IWICBitmapSource* aSource, WICPixelFormat aDestFormat, WICBitmapDitherType aDither,
                             void* aPalette, double aAlphaThreshold, WICBitmapPaletteType aPaletteType) = 0;
};

class IWICBitmapFrameEncode : public virtual IInterface {
 public:
  virtual HRESULT Initialize() = 0;
  virtual HRESULT WriteSource(IWICBitmapSource* aSource, const WICRect* aRect) = 0;
  virtual HRESULT Commit() = 0;
};

class IWICBitmapEncoder : public virtual IInterface {
 public:
  virtual HRESULT Initialize(IWICStream* aStream, WICBitmapCreateCacheOption aOption) = 0;
  virtual HRESULT CreateNewFrame(RefPtr<IWICBitmapFrameEncode>& aFrame) = 0;
  virtual HRESULT Commit() = 0;
};

class IWICImagingFactory : public virtual IInterface {
 public:
  virtual HRESULT CreateStream(RefPtr<IWICStream>& aStream) = 0;
  virtual HRESULT CreateDecoderFromStream(IWICStream* aStream, const void* aVendor, WICDecodeOptions aOptions,
                                          RefPtr<IWICBitmapDecoder>& aDecoder) = 0;
  virtual HRESULT CreateFormatConverter(RefPtr<IWICFormatConverter>& aConverter) = 0;
  virtual HRESULT CreateBitmap(uint32_t aWidth, uint32_t aHeight, WICPixelFormat aFormat,
                               WICBitmapCreateCacheOption aOption, RefPtr<IWICBitmap>& aBitmap) = 0;
  virtual HRESULT CreateBitmapFromMemory(uint32_t aWidth, uint32_t aHeight, WICPixelFormat aFormat, uint32_t aStride,
                                         uint32_t aBufferSize, const uint8_t* aBuffer,
                                         RefPtr<IWICBitmap>& aBitmap) = 0;
  virtual HRESULT CreateBitmapFromSource(IWICBitmapSource* aSource, WICBitmapCreateCacheOption aOption,
                                         RefPtr<IWICBitmap>& aBitmap) = 0;
  virtual HRESULT CreateEncoder(WICContainerFormat aContainer, const void* aVendor,
                                RefPtr<IWICBitmapEncoder>& aEncoder) = 0;
};

HRESULT WICCreateImagingFactory(RefPtr<IWICImagingFactory>& aFactory);

// Not one of the imaging interfaces: makes a bitmap of this factory aWidth
// pixels wide (at least its width), the new columns transparent. A decoded
// picture has room for an even width, so that a context that draws into
// even widths takes it over without a copy. Call it before the pixels are
// read in place. E_NOTIMPL for bitmaps made elsewhere.
HRESULT WICWidenBitmap(IWICBitmap* aBitmap, uint32_t aWidth);

}  // namespace vekt::platform::d2d
