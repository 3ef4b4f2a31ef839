/*
 * Wraps a GDI+ bitmap so that its pixels can be mapped, drawn and saved. Map copies the pixels out
 * and holds the GDI+ lock until Unmap copies them back. Drawing and saving use the bitmap directly
 * when its colour space and premultiplication suit the target, and otherwise convert a mapped
 * copy. Those two properties are kept beside the bitmap, because the GDI+ pixel format does not
 * tell how the engine means the bytes.
 */
#include <cmath>
#include <cstring>

#include "Common/Core/Iri.h"
#include "windows/RenderGP/ContextGP.h"

namespace vekt {

namespace {

// The encoder whose MIME type is aMimeType exactly; the last one wins, as
// the platform's lookup walks them all. -1 when none has it.
int FindEncoder(const char16_t* aMimeType, gdiplus::CLSID& aClsid) {
  uint32_t count = 0, size = 0;
  // GDI+ wants the number of encoders asked for before the list itself.
  if (gdiplus::GetImageEncodersSize(&count, &size) != gdiplus::Ok || size == 0) return -1;
  std::vector<gdiplus::ImageCodecInfo> encoders(count);
  if (gdiplus::GetImageEncoders(count, size, encoders.data()) != gdiplus::Ok) return -1;
  int found = -1;
  for (uint32_t i = 0; i < count; ++i) {
    if (std::u16string_view(encoders[i].MimeType) == aMimeType) {
      aClsid = encoders[i].Clsid;
      found = static_cast<int>(i);
    }
  }
  return found;
}

}  // namespace

// Takes ownership of aBitmap. Null is allowed: the size is then 0 x 0, Map returns false, Draw
// does nothing and SaveToFile throws.
TSVGBitmapGP::TSVGBitmapGP(gdiplus::Bitmap* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied)
    : FGPBitmap(aBitmap), FColorSpace(aColorSpace), FPremultiplied(aPremultiplied) {}

int TSVGBitmapGP::GetWidth() { return FGPBitmap ? static_cast<int>(FGPBitmap->GetWidth()) : 0; }

int TSVGBitmapGP::GetHeight() { return FGPBitmap ? static_cast<int>(FGPBitmap->GetHeight()) : 0; }

bool TSVGBitmapGP::Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) {
  // One mapping at a time: FBitmapData describes the single lock that Unmap has to give back.
  if (!FGPBitmap || FMapped || GetWidth() == 0 || GetHeight() == 0) return false;
  const uint32_t flags = aAccess == maRead    ? gdiplus::ImageLockModeRead
                         : aAccess == maWrite ? gdiplus::ImageLockModeWrite
                                              : gdiplus::ImageLockModeRead | gdiplus::ImageLockModeWrite;
  // The bitmap stores the 32-bit premultiplied layout; its bytes are
  // whatever colour space and premultiplication this bitmap says.
  if (FGPBitmap->LockBits(nullptr, flags, gdiplus::PixelFormat32bppPARGB, &FBitmapData) != gdiplus::Ok) return false;
  const int stride = FBitmapData.Stride;
  // A stride of 400 bytes and 50 rows make a buffer of 20000 bytes; padding at the row ends is
  // included.
  const int size = std::abs(stride) * GetHeight();
  Data = std::make_unique<TSVGMapData>(size, stride, GetWidth(), GetHeight(), FColorSpace, FPremultiplied, aAccess);
  // Unmap writes the whole buffer back, so pixels the caller leaves alone must hold something
  // defined: transparent black. For the other modes the buffer starts with the present pixels.
  if (aAccess == maWrite)
    std::memset(Data->GetData(), 0, static_cast<size_t>(size));
  else
    std::memcpy(Data->GetData(), FBitmapData.Scan0, static_cast<size_t>(size));
  FMapped = true;
  return true;
}

void TSVGBitmapGP::Unmap(std::unique_ptr<TSVGMapData>& Data) {
  if (!FMapped) return;
  // Changes made to a read mapping are dropped. This lets Draw and SaveToFile convert the mapped
  // data without touching the bitmap.
  if (Data && Data->GetAccess() != maRead) {
    std::memcpy(FBitmapData.Scan0, Data->GetData(),
                std::min<size_t>(static_cast<size_t>(Data->GetSize()),
                                 static_cast<size_t>(std::abs(FBitmapData.Stride)) * FBitmapData.Height));
    // The caller may have converted the data while it was mapped, so the bitmap takes over the
    // form the bytes now have.
    FColorSpace = Data->GetColorSpace();
    FPremultiplied = Data->GetPremultiplied();
  }
  // Reached without Data too, so the lock ends either way.
  FGPBitmap->UnlockBits(&FBitmapData);
  Data.reset();
  FMapped = false;
}

void TSVGBitmapGP::CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) {
  if (aDestPoint.X != 0 || aDestPoint.Y != 0) throw ESvgRcGPException("CopyFrom aDestpoint not supported.");
  // Through the mapped pixels of both: the source stays as it is and this
  // bitmap keeps its size and format, whatever kind of bitmap the source is.
  TSVGBaseBitmap::CopyFrom(aSrce, aDestPoint, aSrceRect);
}

void TSVGBitmapGP::Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                        double aOpacity) {
  auto* dest = dynamic_cast<ISVGContextGP*>(aDestRC);
  if (!FGPBitmap) return;
  // A target of another back end cannot take a GDI+ bitmap.
  if (!dest) return SVGDrawBitmapThrough(this, aDestRC, aSrceRect, aDestRect, aOpacity);
  if (aDestRC->GetColorSpace() == FColorSpace && aDestRC->GetPremultiplied() == FPremultiplied) {
    dest->DrawBitmap(FGPBitmap.get(), aSrceRect, aDestRect, aOpacity);
    return;
  }
  // A converted copy; this bitmap stays as it is.
  TSVGMapGuard map(this);
  if (!map.Map(maRead)) return;
  map->Convert(aDestRC->GetColorSpace(), aDestRC->GetPremultiplied());
  gdiplus::Bitmap converted(GetWidth(), GetHeight());
  gdiplus::BitmapData data;
  if (converted.LockBits(nullptr, gdiplus::ImageLockModeWrite, gdiplus::PixelFormat32bppPARGB, &data) != gdiplus::Ok)
    return;
  // Copied row by row, as the two strides may differ; the copied part is 4 bytes a pixel, so 400
  // bytes for a width of 100.
  for (int y = 0; y < GetHeight(); ++y) {
    std::memcpy(static_cast<uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                static_cast<const uint8_t*>(map->GetData()) + static_cast<ptrdiff_t>(y) * map->GetStride(),
                static_cast<size_t>(GetWidth()) * 4);
  }
  converted.UnlockBits(&data);
  map.Release();
  dest->DrawBitmap(&converted, aSrceRect, aDestRect, aOpacity);
}

void TSVGBitmapGP::SaveToFile(const std::string& aFilename) {
  const char16_t* mime = nullptr;
  // The format follows from the file name alone, and an unsupported one throws before anything is
  // written.
  switch (FileMimeType(aFilename)) {
    case mtImgBmp: mime = u"image/bmp"; break;
    case mtImgJpeg: mime = u"image/jpeg"; break;
    case mtImgPng: mime = u"image/png"; break;
    default: throw ESvgRcGPException("Unsupported format");
  }
  gdiplus::CLSID clsid;
  if (FindEncoder(mime, clsid) < 0) throw ESvgRcGPException("Encoder not installed.");
  if (!FGPBitmap) throw ESvgRcGPException("Failed to save " + aFilename);
  // Files hold premultiplied sRGB: other pixels are converted in a copy.
  if (FColorSpace != csSRGB || !FPremultiplied) {
    TSVGMapGuard map(this);
    if (!map.Map(maRead)) throw ESvgRcGPException("Failed to save " + aFilename);
    map->Convert(csSRGB, true);
    // This constructor does not copy: the GDI+ bitmap reads the mapped buffer in place, so it has
    // to be saved while the map guard is still in scope.
    gdiplus::Bitmap copy(GetWidth(), GetHeight(), std::abs(map->GetStride()), gdiplus::PixelFormat32bppPARGB,
                         static_cast<uint8_t*>(map->GetData()));
    if (copy.Save(aFilename, &clsid) != gdiplus::Ok) throw ESvgRcGPException("Failed to save " + aFilename);
    return;
  }
  if (FGPBitmap->Save(aFilename, &clsid) != gdiplus::Ok) throw ESvgRcGPException("Failed to save " + aFilename);
}

}  // namespace vekt
