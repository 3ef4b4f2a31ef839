/*
 * Decides which bitmap properties are accepted and gives TBitmap1 the behaviour that its options
 * switch on or off. The constructors store the options unchecked, so CheckBitmapProperties has to
 * pass first. Afterwards CreateImagePattern and Map consult the stored options, while the pixels
 * stay in TBitmap. Map and Unmap share the FMapped flag with TBitmap::CopyFromBitmap, which
 * refuses to write while it is set.
 */
#include "platform/d2d/D2D1Bitmap.h"

namespace vekt::platform::d2d {

HRESULT CheckBitmapProperties(const D2D1_BITMAP_PROPERTIES1& p) {
  const uint32_t known = D2D1_BITMAP_OPTIONS_TARGET | D2D1_BITMAP_OPTIONS_CANNOT_DRAW | D2D1_BITMAP_OPTIONS_CPU_READ |
                         D2D1_BITMAP_OPTIONS_GDI_COMPATIBLE;
  if ((p.bitmapOptions & ~known) != 0) return E_INVALIDARG;
  if (p.pixelFormat.format != d3d11::DXGI_FORMAT_B8G8R8A8_UNORM && p.pixelFormat.format != d3d11::DXGI_FORMAT_UNKNOWN)
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
  if (p.pixelFormat.alphaMode == D2D1_ALPHA_MODE_STRAIGHT) return WINCODEC_ERR_UNSUPPORTEDOPERATION;
  // The negated form also turns away NaN; zero passes and becomes 96 in Dpi.
  if (!(p.dpiX >= 0) || !(p.dpiY >= 0)) return E_INVALIDARG;
  // A CPU-readable bitmap is a copy to read from: never drawn or drawn into.
  if ((p.bitmapOptions & D2D1_BITMAP_OPTIONS_CPU_READ) &&
      (!(p.bitmapOptions & D2D1_BITMAP_OPTIONS_CANNOT_DRAW) || (p.bitmapOptions & D2D1_BITMAP_OPTIONS_TARGET)))
    return E_INVALIDARG;
  if ((p.bitmapOptions & D2D1_BITMAP_OPTIONS_GDI_COMPATIBLE) && !(p.bitmapOptions & D2D1_BITMAP_OPTIONS_TARGET))
    return E_INVALIDARG;
  return S_OK;
}

namespace {

float Dpi(float aDpi) { return aDpi > 0 ? aDpi : 96; }

}  // namespace

TBitmap1::TBitmap1(uint32_t aWidth, uint32_t aHeight, const D2D1_BITMAP_PROPERTIES1& aProperties)
    : TBitmap(aWidth, aHeight),
      FOptions(aProperties.bitmapOptions),
      FDpiX(Dpi(aProperties.dpiX)),
      FDpiY(Dpi(aProperties.dpiY)) {}

// aSurface must not be null. The base class references its cairo surface, and FDxgiSurface holds
// the object itself for GetDxgiSurface.
TBitmap1::TBitmap1(IDXGISurface* aSurface, const D2D1_BITMAP_PROPERTIES1& aProperties)
    : TBitmap(aSurface->GetCairoSurface()),
      FOptions(aProperties.bitmapOptions),
      FDpiX(Dpi(aProperties.dpiX)),
      FDpiY(Dpi(aProperties.dpiY)),
      FDxgiSurface(aSurface) {}

cairo_pattern_t* TBitmap1::CreateImagePattern(HRESULT& aError) {
  if (FOptions & D2D1_BITMAP_OPTIONS_CANNOT_DRAW) {
    aError = D2DERR_BITMAP_CANNOT_DRAW;
    return nullptr;
  }
  return TBitmap::CreateImagePattern(aError);
}

D2D1_SIZE_F TBitmap1::GetSize() {
  const D2D1_SIZE_U size = GetPixelSize();
  // Dpi has made both divisors positive. For example, 300 pixels at 144 dpi give 300 * 96 / 144 =
  // 200 units.
  return {static_cast<float>(size.width * 96.0 / FDpiX), static_cast<float>(size.height * 96.0 / FDpiY)};
}

HRESULT TBitmap1::Map(uint32_t aOptions, D2D1_MAPPED_RECT& aMapped) {
  if (!(FOptions & D2D1_BITMAP_OPTIONS_CPU_READ) || aOptions != D2D1_MAP_OPTIONS_READ) return E_INVALIDARG;
  if (FMapped) return D2DERR_WRONG_STATE;
  cairo_surface_t* surface = GetSurface();
  // Completes pending cairo drawing before the caller reads the memory directly.
  cairo_surface_flush(surface);
  aMapped.bits = cairo_image_surface_get_data(surface);
  aMapped.pitch = static_cast<uint32_t>(cairo_image_surface_get_stride(surface));
  FMapped = true;
  return S_OK;
}

HRESULT TBitmap1::Unmap() {
  if (!FMapped) return D2DERR_WRONG_STATE;
  FMapped = false;
  return S_OK;
}

HRESULT TBitmap1::GetDxgiSurface(RefPtr<IDXGISurface>& aSurface) {
  // A bitmap made without a DXGI surface clears aSurface as well as failing.
  aSurface = FDxgiSurface;
  return FDxgiSurface ? S_OK : E_FAIL;
}

}  // namespace vekt::platform::d2d
