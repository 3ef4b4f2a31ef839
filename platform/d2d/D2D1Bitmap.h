#pragma once
// The bitmaps of the stand-in: premultiplied BGRA in a cairo image surface,
// and the Direct2D 1.1 bitmaps with options on top.

#include <cairo.h>

#include <cstdint>
#include <cstring>

#include "platform/d2d/D2D1_1.h"

namespace vekt::platform::d2d {

// Pixels of its own, or a view of an imaging bitmap's pixels (no copy):
// drawing with a view reads the imaging bitmap as it is then. Writing into
// a view gives the bitmap pixels of its own first.
class TBitmap : public virtual ID2D1Bitmap {
 public:
  TBitmap(uint32_t aWidth, uint32_t aHeight) : FWidth(aWidth), FHeight(aHeight) {
    FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(aWidth), static_cast<int>(aHeight));
  }
  TBitmap(IWICBitmapSource* aOwner, uint8_t* aData, uint32_t aWidth, uint32_t aHeight, uint32_t aStride)
      : FWidth(aWidth), FHeight(aHeight), FViewOwner(aOwner) {
    FSurface = cairo_image_surface_create_for_data(aData, CAIRO_FORMAT_ARGB32, static_cast<int>(aWidth),
                                                   static_cast<int>(aHeight), static_cast<int>(aStride));
  }
  // Shares aSurface's pixels (a texture's).
  explicit TBitmap(cairo_surface_t* aSurface)
      : FWidth(static_cast<uint32_t>(cairo_image_surface_get_width(aSurface))),
        FHeight(static_cast<uint32_t>(cairo_image_surface_get_height(aSurface))),
        FSurface(cairo_surface_reference(aSurface)) {}
  ~TBitmap() override { cairo_surface_destroy(FSurface); }
  cairo_pattern_t* CreateImagePattern(HRESULT&) override { return cairo_pattern_create_for_surface(GetSurface()); }
  D2D1_RECT_F GetImageBounds() override { return {0, 0, static_cast<float>(FWidth), static_cast<float>(FHeight)}; }
  bool Valid() const { return cairo_surface_status(FSurface) == CAIRO_STATUS_SUCCESS; }
  D2D1_SIZE_U GetPixelSize() override { return {FWidth, FHeight}; }
  cairo_surface_t* GetSurface() override {
    // The imaging bitmap may have changed since cairo last read it.
    if (FViewOwner) cairo_surface_mark_dirty(FSurface);
    return FSurface;
  }
  HRESULT CopyFromBitmap(const D2D1_POINT_2U* aDestPoint, ID2D1Bitmap* aBitmap, const D2D1_RECT_U* aSrcRect) override {
    if (!aBitmap) return E_INVALIDARG;
    if (FMapped) return D2DERR_WRONG_STATE;
    const D2D1_SIZE_U srcSize = aBitmap->GetPixelSize();
    const D2D1_RECT_U r = aSrcRect ? *aSrcRect : D2D1_RECT_U{0, 0, srcSize.width, srcSize.height};
    const D2D1_POINT_2U d = aDestPoint ? *aDestPoint : D2D1_POINT_2U{0, 0};
    if (r.right < r.left || r.bottom < r.top || r.right > srcSize.width || r.bottom > srcSize.height ||
        static_cast<uint64_t>(d.x) + (r.right - r.left) > FWidth || static_cast<uint64_t>(d.y) + (r.bottom - r.top) > FHeight)
      return E_INVALIDARG;
    if (FViewOwner && !Detach()) return E_OUTOFMEMORY;
    cairo_surface_t* src = aBitmap->GetSurface();
    cairo_surface_flush(src);
    cairo_surface_flush(FSurface);
    const int srcStride = cairo_image_surface_get_stride(src), dstStride = cairo_image_surface_get_stride(FSurface);
    const uint8_t* s = cairo_image_surface_get_data(src);
    uint8_t* t = cairo_image_surface_get_data(FSurface);
    for (uint32_t y = r.top; y < r.bottom; ++y)
      std::memmove(t + static_cast<size_t>(d.y + y - r.top) * dstStride + d.x * 4u,
                   s + static_cast<size_t>(y) * srcStride + r.left * 4u, (r.right - r.left) * 4u);
    cairo_surface_mark_dirty(FSurface);
    return S_OK;
  }

 protected:
  bool FMapped = false;

 private:
  // Replaces the view by a copy of the pixels it shows.
  bool Detach() {
    cairo_surface_t* own = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(FWidth), static_cast<int>(FHeight));
    if (cairo_surface_status(own) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(own);
      return false;
    }
    cairo_surface_flush(own);
    const int srcStride = cairo_image_surface_get_stride(FSurface), dstStride = cairo_image_surface_get_stride(own);
    const uint8_t* s = cairo_image_surface_get_data(FSurface);
    uint8_t* t = cairo_image_surface_get_data(own);
    for (uint32_t y = 0; y < FHeight; ++y)
      std::memcpy(t + static_cast<size_t>(y) * dstStride, s + static_cast<size_t>(y) * srcStride, FWidth * 4u);
    cairo_surface_mark_dirty(own);
    cairo_surface_destroy(FSurface);
    FSurface = own;
    FViewOwner = nullptr;
    return true;
  }

  uint32_t FWidth, FHeight;
  cairo_surface_t* FSurface;
  RefPtr<IWICBitmapSource> FViewOwner;
};

class TBitmap1 : public TBitmap, public ID2D1Bitmap1 {
 public:
  TBitmap1(uint32_t aWidth, uint32_t aHeight, const D2D1_BITMAP_PROPERTIES1& aProperties);
  TBitmap1(IDXGISurface* aSurface, const D2D1_BITMAP_PROPERTIES1& aProperties);

  cairo_pattern_t* CreateImagePattern(HRESULT& aError) override;
  uint32_t GetOptions() override { return FOptions; }
  D2D1_SIZE_F GetSize() override;
  void GetDpi(float& aDpiX, float& aDpiY) override {
    aDpiX = FDpiX;
    aDpiY = FDpiY;
  }
  HRESULT Map(uint32_t aOptions, D2D1_MAPPED_RECT& aMapped) override;
  HRESULT Unmap() override;
  HRESULT GetDxgiSurface(RefPtr<IDXGISurface>& aSurface) override;

 private:
  uint32_t FOptions;
  float FDpiX, FDpiY;
  RefPtr<IDXGISurface> FDxgiSurface;
};

// The options and pixel format a bitmap can be made with.
HRESULT CheckBitmapProperties(const D2D1_BITMAP_PROPERTIES1& aProperties);

}  // namespace vekt::platform::d2d
