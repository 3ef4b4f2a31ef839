/*
 * Keeps pictures in WIC bitmaps that Direct2D draws into and the CPU can also reach. A context
 * holds one TSVGBitmapD2dWic, builds its render target over it on demand, and passes mapping,
 * copying and drawing on to it. CPU access runs as Map, then Unmap, around a single held lock;
 * Unmap also takes over the colour space and alpha kind left in the map, so the context asks its
 * bitmap for these before its own fields. Drawing into a context of another format converts the
 * bitmap itself, while saving converts rows in the encoder's buffer and leaves the bitmap as it
 * was.
 */
#include "windows/Render/ContextD2DWic.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Common/Core/ImageSniff.h"
#include "Common/Core/Iri.h"
#include "Common/Render/PixelMath.h"
#include "platform/rtl/Format.h"

namespace vekt {

namespace {

// Access other than plain read or plain write asks for both rights, so a read-write map falls into
// the default case.
uint32_t LockFlags(TSVGMapAccess aAccess) {
  switch (aAccess) {
    case maRead: return d2d::WICBitmapLockRead;
    case maWrite: return d2d::WICBitmapLockWrite;
    default: return d2d::WICBitmapLockRead | d2d::WICBitmapLockWrite;
  }
}

// The message is built only after a failure, so successful steps cost no formatting. With the step
// "Encoder.Commit" the pattern used for saving becomes "Encoder.Commit failed in
// TSVGBitmapD2dWic.SaveToIStream".
void RaiseFormatted(d2d::HRESULT hr, const char* aFormat, const char* aStep) {
  if (d2d::FAILED(hr)) CheckD2dResult(hr, platform::rtl::Format(aFormat, {aStep}), true);
}

// A bitmap in another colour space or with straight alpha, read as
// premultiplied sRGB: each row is converted as it is copied out, so saving
// such a bitmap needs no converted copy of the whole picture.
class TSRGBRows : public d2d::IWICBitmapSource {
 public:
  // The colour space and alpha kind describe the pixels as stored in aBitmap; the output format is
  // fixed.
  TSRGBRows(d2d::IWICBitmap* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied)
      : FBitmap(aBitmap), FColorSpace(aColorSpace), FPremultiplied(aPremultiplied) {}

  d2d::HRESULT GetSize(uint32_t& aWidth, uint32_t& aHeight) override { return FBitmap->GetSize(aWidth, aHeight); }
  // This is the format after CopyPixels has converted the rows, so it holds whatever the two
  // fields say about the stored pixels.
  d2d::HRESULT GetPixelFormat(d2d::WICPixelFormat& aFormat) override {
    aFormat = d2d::GUID_WICPixelFormat32bppPBGRA;
    return d2d::S_OK;
  }
  d2d::HRESULT GetResolution(double& aDpiX, double& aDpiY) override { return FBitmap->GetResolution(aDpiX, aDpiY); }
  // Copies the raw pixels into the caller's buffer first and converts them there, so the source
  // bitmap is only read and can be saved again or drawn afterwards.
  d2d::HRESULT CopyPixels(const d2d::WICRect* aRect, uint32_t aStride, uint32_t aBufferSize,
                          uint8_t* aBuffer) override {
    const d2d::HRESULT hr = FBitmap->CopyPixels(aRect, aStride, aBufferSize, aBuffer);
    if (d2d::FAILED(hr)) return hr;
    // The bitmap checked the rectangle and the buffer.
    uint32_t width = 0, height = 0;
    FBitmap->GetSize(width, height);
    // A null rectangle means the whole bitmap, so its size has to be filled in before the rows can
    // be counted.
    const d2d::WICRect r =
        aRect ? *aRect : d2d::WICRect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    const int rowBytes = r.Width * 4;
    for (int32_t y = 0; y < r.Height && rowBytes > 0; ++y) {
      // Each row is wrapped as a picture one pixel high, which keeps the conversion off the
      // padding between rows. With a width of 3 and a stride of 16, row 1 starts at byte 16 and 12
      // bytes of it are converted.
      TSVGMapData row(aBuffer + static_cast<size_t>(y) * aStride, rowBytes, rowBytes, r.Width, 1, FColorSpace,
                      FPremultiplied, maReadWrite);
      row.Convert(csSRGB, true);
    }
    return d2d::S_OK;
  }

 private:
  // The reference keeps the bitmap alive for as long as an encoder may still ask for rows.
  RefPtr<d2d::IWICBitmap> FBitmap;
  TSVGColorSpace FColorSpace;
  bool FPremultiplied;
};

}  // namespace

// The size is read once here and not again, so a bitmap must have its final width before it is
// wrapped. A null bitmap is accepted and gives a size of 0 by 0; Map and Draw then do nothing.
TSVGBitmapD2dWic::TSVGBitmapD2dWic(d2d::IWICBitmap* aWICBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied)
    : FWICBitmap(aWICBitmap), FColorSpace(aColorSpace), FPremultiplied(aPremultiplied) {
  uint32_t w = 0, h = 0;
  if (aWICBitmap) aWICBitmap->GetSize(w, h);
  FWidth = static_cast<int>(w);
  FHeight = static_cast<int>(h);
}

bool TSVGBitmapD2dWic::Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) {
  // A held lock means a map is still open. A second Map is refused, because FWICLock, FLockedData
  // and FStride can describe just one map at a time.
  if (!FWICBitmap || FWICLock) return false;
  d2d::WICRect rect{0, 0, FWidth, FHeight};
  if (!CheckD2dResult(FWICBitmap->Lock(&rect, LockFlags(aAccess), FWICLock), "WICBitmap.Lock failed in Map", false)) {
    // Clearing the lock keeps the bitmap mappable: a leftover value would make later calls look
    // like a map is already open.
    FWICLock = nullptr;
    return false;
  }
  FWICLock->GetDataPointer(FBufferSize, FLockedData);
  FWICLock->GetStride(FStride);
  // A read map is a copy: callers may convert it in place, and its changes
  // must never reach the bitmap. A write map works on the locked pixels,
  // which is what unmapping it would produce anyway, without a second
  // picture-sized buffer.
  if (aAccess == maRead) {
    Data = std::make_unique<TSVGMapData>(static_cast<int>(FBufferSize), static_cast<int>(FStride), FWidth, FHeight,
                                         FColorSpace, FPremultiplied, aAccess);
    std::memcpy(Data->GetData(), FLockedData, FBufferSize);
    return true;
  }
  Data = std::make_unique<TSVGMapData>(FLockedData, static_cast<int>(FBufferSize), static_cast<int>(FStride), FWidth,
                                       FHeight, FColorSpace, FPremultiplied, aAccess);
  // A write map starts as transparent black, so pixels the caller doesn't fill end up empty
  // instead of keeping their old content. Use read-write access to change part of a picture.
  if (aAccess == maWrite) std::memset(FLockedData, 0, FBufferSize);
  return true;
}

// Ends the map opened by Map. Changes made through a read map are dropped; for the other kinds the
// bitmap takes over the pixels and their description.
void TSVGBitmapD2dWic::Unmap(std::unique_ptr<TSVGMapData>& Data) {
  if (Data && FWICLock && Data->GetAccess() != maRead) {
    // A write map normally points straight at the locked pixels and needs no copy. Data with a
    // buffer of its own is copied back, limited to the smaller of the two sizes.
    if (Data->GetData() != FLockedData)
      std::memcpy(FLockedData, Data->GetData(), std::min<size_t>(FBufferSize, static_cast<size_t>(Data->GetSize())));
    // The caller may have converted the map in place, so the bitmap has to adopt the format its
    // pixels are in now.
    FColorSpace = Data->GetColorSpace();
    FPremultiplied = Data->GetPremultiplied();
  }
  // The map goes before the lock, since its data may point into memory that is valid only while
  // the lock is held.
  Data.reset();
  FLockedData = nullptr;
  FWICLock = nullptr;
}

// Copies directly between WIC bitmaps when both have the same colour space and alpha kind, and
// leaves other cases to the base class. The direct path replaces the whole bitmap: what the source
// rectangle doesn't cover becomes transparent.
void TSVGBitmapD2dWic::CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) {
  if (!aSrce) return;
  if (aSrce->GetPremultiplied() != FPremultiplied || aSrce->GetColorSpace() != FColorSpace) {
    TSVGBaseBitmap::CopyFrom(aSrce, aDestPoint, aSrceRect);
    return;
  }
  // The direct copy writes from the first byte of the map, so it has no way to honour an offset.
  if (aDestPoint.X != 0 || aDestPoint.Y != 0) throw ESvgRcD2dException("CopyFrom aDestpoint not supported.");
  auto* source = dynamic_cast<ISVGBitmapD2dWic*>(aSrce);
  if (!source) {
    TSVGBaseBitmap::CopyFrom(aSrce, aDestPoint, aSrceRect);
    return;
  }
  RefPtr<d2d::IWICBitmap> srcBitmap = source->GetWICBitmap();
  if (!srcBitmap) return;
  uint32_t srcW = 0, srcH = 0;
  srcBitmap->GetSize(srcW, srcH);
  TSVGMapGuard map(this);
  // The write map clears this bitmap before the copy, so an empty source area leaves it fully
  // transparent.
  if (!map.Map(maWrite)) return;
  // Limited as doubles first: a huge or NaN edge has no int value.
  const auto edge = [](double aValue) {
    // The limits are applied with fmax and fmin because these return the other operand for a NaN:
    // a NaN edge becomes 0, a negative one 0, and 2.7 becomes 2.
    return static_cast<int>(std::fmin(std::fmax(std::trunc(aValue), 0.0), double{INT32_MAX}));
  };
  const int x = edge(aSrceRect.Left);
  const int y = edge(aSrceRect.Top);
  // The right edge is the nearest of three limits: this bitmap's width, the requested edge rounded
  // outwards, and the source's width. With x 20, FWidth 100, Right 150.3 and a source 130 wide,
  // the limits are 120, 151 and 130, so 100 columns are copied.
  const double right = std::min({static_cast<double>(x) + FWidth, std::ceil(aSrceRect.Right), static_cast<double>(srcW)});
  const double bottom = std::min({static_cast<double>(y) + FHeight, std::ceil(aSrceRect.Bottom), static_cast<double>(srcH)});
  // A rectangle that is reversed or lies outside the source has no area left here and is skipped.
  if (right > x && bottom > y) {
    d2d::WICRect rect{x, y, static_cast<int32_t>(right) - x, static_cast<int32_t>(bottom) - y};
    // The stride is that of the destination map, so each copied row lands at the start of a row of
    // this bitmap.
    CheckD2dResult(srcBitmap->CopyPixels(&rect, static_cast<uint32_t>(map->GetStride()),
                                         static_cast<uint32_t>(map->GetSize()), map->GetData()),
                   "CopyPixels failed in TSVGBitmapD2dWic.CopyFrom", false);
  }
  map.Release();
}

void TSVGBitmapD2dWic::Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                            double aOpacity) {
  // A destination that isn't a Direct2D context, or is null, gives a null pointer here and takes
  // the general route below.
  auto* dest = dynamic_cast<ISVGContextD2d*>(aDestRC);
  if (!FWICBitmap) return;
  if (!dest) return SVGDrawBitmapThrough(this, aDestRC, aSrceRect, aDestRect, aOpacity);
  // The target reads raw pixels, so they must be in its own format first. The conversion stays in
  // this bitmap, and a second draw to a context of the same format has nothing to convert.
  if (FPremultiplied != aDestRC->GetPremultiplied() || FColorSpace != aDestRC->GetColorSpace())
    Convert(aDestRC->GetColorSpace(), aDestRC->GetPremultiplied());
  dest->DrawBitmap(FWICBitmap.get(), aSrceRect, aDestRect, aOpacity);
}

void TSVGBitmapD2dWic::SaveToFile(const std::string& aFilename) {
  RefPtr<d2d::IWICStream> stream;
  RaiseFormatted(TSVGContextD2D::GetSharedWICFactory()->CreateStream(stream),
                 "%s failed in TSVGBitmapD2dWic.SaveToFile", "SharedWICFactory.CreateStream");
  RaiseFormatted(stream->InitializeFromFilename(aFilename, d2d::GENERIC_WRITE),
                 "%s failed in TSVGBitmapD2dWic.SaveToFile", "WicStream.InitializeFromFilename");
  SaveToIStream(stream.get(), FileMimeType(aFilename));
}

// Files hold sRGB colours: pixels in another colour space or straight
// alpha are converted row by row while they are encoded.
void TSVGBitmapD2dWic::SaveToIStream(d2d::IWICStream* aStream, TSVGMimeType aMimeType) {
  // The container is chosen before an encoder is made, so an unsupported type raises without
  // anything written by this method.
  d2d::WICContainerFormat container;
  switch (aMimeType) {
    case mtImgBmp: container = d2d::GUID_ContainerFormatBmp; break;
    case mtImgJpeg: container = d2d::GUID_ContainerFormatJpeg; break;
    case mtImgPng: container = d2d::GUID_ContainerFormatPng; break;
    case mtImgIco: container = d2d::GUID_ContainerFormatIco; break;
    default: throw ESvgRcD2dException("Unsupported format");
  }
  RefPtr<d2d::IWICBitmapSource> source = FWICBitmap;
  // Premultiplied sRGB pixels go to the encoder as they are; the converting wrapper is used just
  // for the rest.
  if (FWICBitmap && (FColorSpace != csSRGB || !FPremultiplied))
    source = RefPtr<d2d::IWICBitmapSource>(new TSRGBRows(FWICBitmap.get(), FColorSpace, FPremultiplied));
  const char* kFormat = "%s failed in TSVGBitmapD2dWic.SaveToIStream";
  RefPtr<d2d::IWICBitmapEncoder> encoder;
  RaiseFormatted(TSVGContextD2D::GetSharedWICFactory()->CreateEncoder(container, nullptr, encoder), kFormat,
                 "SharedWICFactory.CreateEncoder");
  // WIC expects this order: the encoder is initialized before it makes a frame, the frame before
  // it takes pixels, and the frame is committed before the encoder. Each step raises on failure,
  // so a later one doesn't run on a half-prepared object.
  RaiseFormatted(encoder->Initialize(aStream, d2d::WICBitmapNoCache), kFormat, "Encoder.Initialize");
  RefPtr<d2d::IWICBitmapFrameEncode> frame;
  RaiseFormatted(encoder->CreateNewFrame(frame), kFormat, "Encoder.CreateNewFrame");
  RaiseFormatted(frame->Initialize(), kFormat, "FrameEncode.Initialize");
  RaiseFormatted(frame->WriteSource(source.get(), nullptr), kFormat, "FrameEncode.WriteSource");
  RaiseFormatted(frame->Commit(), kFormat, "FrameEncode.Commit");
  RaiseFormatted(encoder->Commit(), kFormat, "Encoder.Commit");
}

// A width or height below 1 gives a context without a bitmap; its colour space and alpha kind then
// come from the fields set here.
TSVGContextD2dWic::TSVGContextD2dWic(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied,
                                     double aDPIX, double aDPIY, TSVGBufferQuality aQuality)
    : TSVGContextD2D(aWidth, aHeight, aDPIX, aDPIY, aQuality, {}), FColorSpace(aColorSpace), FPremultiplied(aPremultiplied) {
  FBitmap = MakeBitmap(aWidth, aHeight, aColorSpace, aPremultiplied);
  // The bitmap's width is rounded up to an even number of pixels.
  if (FBitmap) FWidth = FBitmap->GetWidth();
}

// Draws into the given bitmap itself, not into a copy. The base class gets placeholder values
// first, and size and resolution are then taken from the bitmap.
TSVGContextD2dWic::TSVGContextD2dWic(d2d::IWICBitmap* aWICBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied,
                                     TSVGBufferQuality aQuality)
    : TSVGContextD2D(0, 0, 96, 96, aQuality, {}), FColorSpace(aColorSpace), FPremultiplied(aPremultiplied) {
  if (!aWICBitmap) return;
  FBitmap = MakeRef<TSVGBitmapD2dWic>(aWICBitmap, aColorSpace, aPremultiplied);
  FWidth = FBitmap->GetWidth();
  FHeight = FBitmap->GetHeight();
  double dpiX = 96, dpiY = 96;
  aWICBitmap->GetResolution(dpiX, dpiY);
  FDPIX = static_cast<float>(dpiX);
  FDPIY = static_cast<float>(dpiY);
}

TSVGContextD2dWic::TSVGContextD2dWic(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied,
                                     TSVGBufferQuality aQuality)
    : TSVGContextD2dWic(aWidth, aHeight, aColorSpace, aPremultiplied, 96, 96, aQuality) {}

// Tries the real steps on a small throwaway bitmap, and reports a failure as false instead of
// raising. Both objects are released on return.
bool TSVGContextD2dWic::IsSupported() {
  RefPtr<d2d::IWICBitmap> bitmap;
  if (!CheckD2dResult(GetSharedWICFactory()->CreateBitmap(8, 8, d2d::GUID_WICPixelFormat32bppPBGRA,
                                                          d2d::WICBitmapCacheOnLoad, bitmap),
                      "CreateBitmap failed in TSVGContextD2D_Wic.IsSupported", false))
    return false;
  RefPtr<d2d::ID2D1RenderTarget> target;
  return CheckD2dResult(GetSharedFactory()->CreateWicBitmapRenderTarget(bitmap.get(), {96, 96}, target),
                        "CreateWicBitmapRenderTarget failed in CreateResources", false);
}

// Makes an empty bitmap with the width rounded up to even: 5 becomes 6, while 6 stays 6. Callers
// must use the width of the result, not the one they asked for. A size below 1 gives null.
RefPtr<TSVGBitmapD2dWic> TSVGContextD2dWic::MakeBitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                      bool aPremultiplied) {
  if (aWidth < 1 || aHeight < 1) return nullptr;
  // The rounded width is the one checked, since that is what gets allocated.
  SVGCheckBitmapSize(aWidth + (aWidth & 1), aHeight);
  RefPtr<d2d::IWICBitmap> bitmap;
  CheckD2dResult(GetSharedWICFactory()->CreateBitmap(static_cast<uint32_t>(aWidth + (aWidth & 1)),
                                                     static_cast<uint32_t>(aHeight), d2d::GUID_WICPixelFormat32bppPBGRA,
                                                     d2d::WICBitmapCacheOnLoad, bitmap),
                 "CreateBitmap failed in TSVGContextD2D_Wic.CreateBitmap", true);
  return MakeRef<TSVGBitmapD2dWic>(bitmap.get(), aColorSpace, aPremultiplied);
}

RefPtr<ISVGBitmap> TSVGContextD2dWic::GetBitmap() { return RefPtr<ISVGBitmap>(FBitmap.get()); }

// Unmapping or drawing can change the bitmap's format after construction, so the bitmap's answer
// goes before the field, which serves when there is no bitmap.
TSVGColorSpace TSVGContextD2dWic::GetColorSpace() { return FBitmap ? FBitmap->GetColorSpace() : FColorSpace; }

bool TSVGContextD2dWic::GetPremultiplied() { return FBitmap ? FBitmap->GetPremultiplied() : FPremultiplied; }

RefPtr<d2d::IWICBitmap> TSVGContextD2dWic::GetWICBitmap() { return FBitmap ? FBitmap->GetWICBitmap() : nullptr; }

void TSVGContextD2dWic::CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) {
  if (RecordSpoiled()) return;
  if (FBitmap) FBitmap->CopyFrom(aSrce, aDestPoint, aSrceRect);
}

void TSVGContextD2dWic::Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                             double aOpacity) {
  if (FBitmap) FBitmap->Draw(aDestRC, aSrceRect, aDestRect, aOpacity);
}

RefPtr<ISVGBitmap> TSVGContextD2dWic::CreateBitmap(int aWidth, int aHeight) {
  return CreateBitmap(aWidth, aHeight, GetColorSpace(), GetPremultiplied());
}

RefPtr<ISVGBitmap> TSVGContextD2dWic::CreateBitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                   bool aPremultiplied) {
  return RefPtr<ISVGBitmap>(MakeBitmap(aWidth, aHeight, aColorSpace, aPremultiplied).get());
}

RefPtr<ISVGBitmap> TSVGContextD2dWic::CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize,
                                                   void* aBuffer) {
  return CreateBitmap(aWidth, aHeight, aStride, aBufferSize, aBuffer, GetColorSpace(), GetPremultiplied());
}

RefPtr<ISVGBitmap> TSVGContextD2dWic::CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize, void* aBuffer,
                                                   TSVGColorSpace aColorSpace, bool aPremultiplied) {
  if (aWidth < 1 || aHeight < 1) return nullptr;
  // An odd width is refused here, not rounded up as in MakeBitmap, because the caller has already
  // laid out the pixels.
  if (aWidth % 2 != 0) throw ESvgRcD2dException("Width must be divisible by two.");
  SVGCheckBitmapBuffer(aWidth, aHeight, aStride, aBufferSize, aBuffer);
  // This must come before the cast below, where a stride of -16 would turn into a huge unsigned
  // number.
  if (aStride < 0) throw ESvgRcD2dException("CreateBitmap failed in TSVGContextD2D_Wic.CreateBitmap");
  RefPtr<d2d::IWICBitmap> bitmap;
  CheckD2dResult(GetSharedWICFactory()->CreateBitmapFromMemory(
                     static_cast<uint32_t>(aWidth), static_cast<uint32_t>(aHeight), d2d::GUID_WICPixelFormat32bppPBGRA,
                     static_cast<uint32_t>(aStride), static_cast<uint32_t>(aBufferSize),
                     static_cast<const uint8_t*>(aBuffer), bitmap),
                 "CreateBitmap failed in TSVGContextD2D_Wic.CreateBitmap", true);
  return RefPtr<ISVGBitmap>(MakeRef<TSVGBitmapD2dWic>(bitmap.get(), aColorSpace, aPremultiplied).get());
}

RefPtr<ISVGBitmap> TSVGContextD2dWic::CreateBitmap(TStream& aStream, TSVGMimeType aMimeType) {
  TSVGColorSpace colorSpace = csSRGB;
  bool premultiplied = false;
  // Only the colour space found here is used; the alpha flag is received because the call returns
  // both.
  GetColorSpaceAndPremultipliedFromImage(aStream, aMimeType, colorSpace, premultiplied);
  RefPtr<d2d::IWICBitmap> bitmap = CreateWICBitmapFromStream(aStream);
  // The decoded pixels are premultiplied whatever the file held.
  return RefPtr<ISVGBitmap>(MakeRef<TSVGBitmapD2dWic>(bitmap.get(), colorSpace, true).get());
}

RefPtr<ISVGRenderContext> TSVGContextD2dWic::CreateRenderContext(int aWidth, int aHeight) {
  return CreateRenderContext(aWidth, aHeight, GetColorSpace(), GetPremultiplied());
}

RefPtr<ISVGRenderContext> TSVGContextD2dWic::CreateRenderContext(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                                 bool aPremultiplied) {
  // The new context inherits this one's resolution and quality, so the same drawing comes out at
  // the same scale.
  return RefPtr<ISVGRenderContext>(new TSVGContextD2dWic(aWidth, aHeight, aColorSpace, aPremultiplied, FDPIX, FDPIY, FQuality));
}

// Unlike the sized overloads, the new context takes its resolution from the decoded bitmap; only
// the quality comes from this context.
RefPtr<ISVGRenderContext> TSVGContextD2dWic::CreateRenderContext(TStream* aStream, TSVGMimeType aMimeType) {
  if (!aStream) return nullptr;
  TSVGColorSpace colorSpace = csSRGB;
  bool premultiplied = false;
  GetColorSpaceAndPremultipliedFromImage(*aStream, aMimeType, colorSpace, premultiplied);
  RefPtr<d2d::IWICBitmap> decoded = CreateWICBitmapFromStream(*aStream);
  if (!decoded) return nullptr;
  uint32_t w = 0, h = 0;
  decoded->GetSize(w, h);
  // The sum is made in 64 bits: a width of 4294967295 counts as 4294967296 here, where 32 bits
  // would wrap to 0 and could pass the check.
  SVGCheckBitmapSize(int64_t{w} + (w & 1), h);
  // The decoded bitmap, premultiplied, becomes the new context's own: a
  // large picture is held once, not copied into a second bitmap. Like every
  // bitmap of this context it is an even number of pixels wide: an odd
  // width gains a transparent column, in place.
  CheckD2dResult(d2d::WICWidenBitmap(decoded.get(), w + (w & 1)),
                 "CopyPixels failed in TSVGContextD2D_Wic.CreateRenderContext", true);
  return RefPtr<ISVGRenderContext>(new TSVGContextD2dWic(decoded.get(), colorSpace, true, FQuality));
}

// Makes a Direct2D bitmap for use with this context's target. Such bitmaps belong to the target
// that made them, so they can't be kept for use after it is replaced.
RefPtr<d2d::ID2D1Bitmap> TSVGContextD2dWic::CreateBitmapFromWicBitmap(d2d::IWICBitmap* aWICBitmap) {
  RefPtr<d2d::ID2D1RenderTarget> target = GetTarget();
  if (!target) throw ESvgRcD2dException("CreateBitmapFromWicBitmap failed in TSVGContextD2D_Wic.Draw");
  d2d::D2D1_BITMAP_PROPERTIES props{FDPIX, FDPIY};
  RefPtr<d2d::ID2D1Bitmap> bitmap;
  CheckD2dResult(target->CreateBitmapFromWicBitmap(aWICBitmap, &props, bitmap),
                 "CreateBitmapFromWicBitmap failed in TSVGContextD2D_Wic.Draw", true);
  return bitmap;
}

namespace {

// Scales every pixel of aContent by the alpha of the pixel at the same place
// in aMask, both locked, when they are of one size: the mask operation
// without copying either bitmap. False leaves the work to the caller.
bool AlphaMaskInPlace(d2d::IWICBitmap* aContent, d2d::IWICBitmap* aMask) {
  uint32_t w = 0, h = 0, maskW = 0, maskH = 0;
  aContent->GetSize(w, h);
  aMask->GetSize(maskW, maskH);
  // One bitmap can't serve as both sides, since it would have to be locked for writing and for
  // reading at once.
  if (w != maskW || h != maskH || aContent == aMask) return false;
  // The locks are released on every return, so the fallback in AlphaMask finds both bitmaps
  // unlocked.
  RefPtr<d2d::IWICBitmapLock> contentLock, maskLock;
  if (d2d::FAILED(aContent->Lock(nullptr, d2d::WICBitmapLockRead | d2d::WICBitmapLockWrite, contentLock)) ||
      d2d::FAILED(aMask->Lock(nullptr, d2d::WICBitmapLockRead, maskLock)))
    return false;
  uint32_t contentStride = 0, maskStride = 0, contentSize = 0, maskSize = 0;
  uint8_t* content = nullptr;
  uint8_t* mask = nullptr;
  contentLock->GetStride(contentStride);
  maskLock->GetStride(maskStride);
  contentLock->GetDataPointer(contentSize, content);
  maskLock->GetDataPointer(maskSize, mask);
  // Checks that each row holds w pixels of 4 bytes and that h full strides fit the buffer,
  // multiplying in 64 bits so the product can't wrap. Nothing has been changed yet, so returning
  // false lets the caller start from intact pixels.
  if (!content || !mask || contentStride < w * 4 || maskStride < w * 4 ||
      static_cast<uint64_t>(contentStride) * h > contentSize || static_cast<uint64_t>(maskStride) * h > maskSize)
    return false;
  for (uint32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<TSVGPixelRec*>(content + static_cast<size_t>(y) * contentStride);
    const auto* maskRow = reinterpret_cast<const TSVGPixelRec*>(mask + static_cast<size_t>(y) * maskStride);
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t a = maskRow[x].A;
      TSVGPixelRec& p = row[x];
      // Colour and alpha shrink by the same factor, so a premultiplied pixel stays consistent.
      // With a mask alpha of 128, an alpha of 255 becomes 128 and a blue of 200 about 100; a mask
      // alpha of 0 clears the pixel.
      p.B = static_cast<uint8_t>(FastDivideBy255(p.B * a));
      p.G = static_cast<uint8_t>(FastDivideBy255(p.G * a));
      p.R = static_cast<uint8_t>(FastDivideBy255(p.R * a));
      p.A = static_cast<uint8_t>(FastDivideBy255(p.A * a));
    }
  }
  return true;
}

}  // namespace

// Tries the in-place multiplication first, and draws through the target only when that declines,
// as for a mask of another size.
void TSVGContextD2dWic::AlphaMask(ISVGBuffer* aMask) {
  if (RecordSpoiled() || !aMask) return;
  // This reference must outlive maskWic, which is a plain pointer into the same object.
  RefPtr<ISVGBitmap> maskBitmap = aMask->GetBitmap();
  auto* maskWic = dynamic_cast<ISVGBitmapD2dWic*>(maskBitmap.get());
  if (!FBitmap || !GetTarget()) return;
  // Another kind of mask is applied through both maps.
  if (!maskWic) return TSVGBaseRenderContext::AlphaMask(aMask);
  RefPtr<d2d::IWICBitmap> maskPixels = maskWic->GetWICBitmap();
  RefPtr<d2d::IWICBitmap> ownPixels = FBitmap->GetWICBitmap();
  if (!maskPixels || !ownPixels) return;
  if (AlphaMaskInPlace(ownPixels.get(), maskPixels.get())) return;
  // Masks of another size are stretched over this context while drawing
  // into it, which needs a copy of the current pixels to draw from.
  RefPtr<d2d::IWICBitmap> snapshot;
  CheckD2dResult(GetSharedWICFactory()->CreateBitmapFromSource(ownPixels.get(), d2d::WICBitmapCacheOnLoad, snapshot),
                 "CreateBitmapFromWicBitmap failed in TSVGContextD2D_Wic.Draw", true);
  RefPtr<d2d::ID2D1Bitmap> mask = CreateBitmapFromWicBitmap(maskPixels.get());
  RefPtr<d2d::ID2D1Bitmap> content = CreateBitmapFromWicBitmap(snapshot.get());
  d2d::D2D1_BITMAP_BRUSH_PROPERTIES brushProps{d2d::D2D1_EXTEND_MODE_CLAMP, d2d::D2D1_EXTEND_MODE_CLAMP,
                                              d2d::D2D1_BITMAP_INTERPOLATION_MODE_LINEAR};
  d2d::D2D1_BRUSH_PROPERTIES props{1, D2DIdentityMatrix()};
  RefPtr<d2d::ID2D1BitmapBrush> brush;
  CheckD2dResult(FTarget->CreateBitmapBrush(content.get(), &brushProps, &props, brush),
                 "CreateBitmapBrush failed in AlphaMask", true);
  const d2d::D2D1_ANTIALIAS_MODE antialias = FTarget->GetAntialiasMode();
  // Direct2D accepts FillOpacityMask only in aliased mode; the previous mode is put back on each
  // way out.
  FTarget->SetAntialiasMode(d2d::D2D1_ANTIALIAS_MODE_ALIASED);
  // The mask must cover the whole context whatever transform is set, so the current matrix is
  // saved and replaced by the identity while drawing.
  const TSVGMatrix matrix = FMatrix;
  const d2d::D2D1_SIZE_U maskSize = mask->GetPixelSize();
  const d2d::D2D1_RECT_F dest{0, 0, static_cast<float>(FWidth), static_cast<float>(FHeight)};
  // Source and destination differ in size, which is what stretches the mask: one of 50 by 40 over
  // a context of 100 by 80 makes each mask pixel cover 2 by 2.
  const d2d::D2D1_RECT_F src{0, 0, static_cast<float>(maskSize.width), static_cast<float>(maskSize.height)};
  const bool begun = BeginScene();
  try {
    if (begun) {
      // The old pixels must go first, as the fill blends over what is there and hidden parts would
      // otherwise stay visible. The snapshot still holds them for the brush.
      Clear(0);
      SetMatrix(TSVGMatrix::CreateIdentity());
      FTarget->FillOpacityMask(mask.get(), brush.get(), d2d::D2D1_OPACITY_MASK_CONTENT_GRAPHICS, &dest, &src);
    }
  } catch (...) {
    // A scene begun here is closed even when drawing raised, and the matrix and antialias mode are
    // restored before the error goes on.
    if (begun) EndScene();
    SetMatrix(matrix);
    if (FTarget) FTarget->SetAntialiasMode(antialias);
    throw;
  }
  // The result is kept until the state is restored, so a failed EndScene still leaves the context
  // with its own matrix and mode.
  const bool drawn = !begun || EndScene();
  SetMatrix(matrix);
  if (FTarget) FTarget->SetAntialiasMode(antialias);
  if (!drawn) throw ESvgRcD2dException("Drawing the mask failed in AlphaMask");
}

// Can be called repeatedly: an existing target is kept, and without a bitmap there is nothing to
// build one on. The target is set before the quality and the base class's resources, so both find
// it in place.
void TSVGContextD2dWic::CreateResources() {
  if (FTarget || !FBitmap || !FBitmap->GetWICBitmap()) return;
  d2d::D2D1_RENDER_TARGET_PROPERTIES props{FDPIX, FDPIY};
  CheckD2dResult(GetSharedFactory()->CreateWicBitmapRenderTarget(FBitmap->GetWICBitmap().get(), props, FTarget),
                 "CreateWicBitmapRenderTarget failed in CreateResources", true);
  FTarget->SetDpi(FDPIX, FDPIY);
  SetBufferQuality(FQuality);
  TSVGContextD2D::CreateResources();
}

// Drops the bitmap along with the target, so the context loses its pixels and a later
// CreateResources makes no target. A bitmap handed out earlier lives on through its own
// references.
void TSVGContextD2dWic::DisposeResources() {
  FTarget = nullptr;
  FBitmap = nullptr;
  TSVGContextD2D::DisposeResources();
}

// A context without a bitmap reports false, the same answer as for a bitmap that is already
// mapped.
bool TSVGContextD2dWic::DoMap(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) {
  return FBitmap && FBitmap->Map(Data, aAccess);
}

void TSVGContextD2dWic::DoUnmap(std::unique_ptr<TSVGMapData>& Data) {
  if (FBitmap) FBitmap->Unmap(Data);
}

}  // namespace vekt
