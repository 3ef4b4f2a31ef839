/*
 * Wraps an ARGB32 cairo image surface in a device context and reads or writes its pixels directly
 * in memory. PixelAt does the bounds check for both pixel calls. Direct access needs a flush
 * before it and, after a write, a dirty mark.
 */
#include "platform/gdi/DeviceContext.h"

#include <cairo.h>

#include <cstddef>

#include "platform/gdi/FontsInternal.h"

namespace vekt::platform::gdi {

namespace {

uint32_t* PixelAt(HDC aDC, int aX, int aY) {
  if (!aDC || !aDC->Surface) return nullptr;
  cairo_surface_t* s = aDC->Surface;
  if (aX < 0 || aY < 0 || aX >= cairo_image_surface_get_width(s) || aY >= cairo_image_surface_get_height(s)) {
    return nullptr;
  }
  cairo_surface_flush(s);
  // Rows are stride bytes apart, so the row is found in bytes before stepping in pixels.
  unsigned char* row = cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(aY) * cairo_image_surface_get_stride(s);
  return reinterpret_cast<uint32_t*>(row) + aX;
}

}  // namespace

HDC CreateDCOnSurface(cairo_surface_t* aSurface) {
  if (!aSurface || cairo_surface_status(aSurface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(aSurface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(aSurface) != CAIRO_FORMAT_ARGB32) {
    return nullptr;
  }
  auto* dc = new TDeviceContext;
  dc->Surface = cairo_surface_reference(aSurface);
  return dc;
}

BOOL DeleteDC(HDC aDC) {
  if (!aDC) return 0;
  // The font counts the contexts it is selected into, so the count must drop with the context.
  if (aDC->Font) --aDC->Font->Selected;
  if (aDC->Surface) cairo_surface_destroy(aDC->Surface);
  delete aDC;
  return 1;
}

cairo_surface_t* GetDCSurface(HDC aDC) { return aDC ? aDC->Surface : nullptr; }

COLORREF GetPixel(HDC aDC, int aX, int aY) {
  const uint32_t* p = PixelAt(aDC, aX, aY);
  if (!p) return CLR_INVALID;
  // Pixels hold red high and COLORREF holds it low: 0xFF112233 comes back as 0x00332211.
  return RGB(static_cast<uint8_t>(*p >> 16), static_cast<uint8_t>(*p >> 8), static_cast<uint8_t>(*p));
}

COLORREF SetPixel(HDC aDC, int aX, int aY, COLORREF aColor) {
  uint32_t* p = PixelAt(aDC, aX, aY);
  if (!p) return CLR_INVALID;
  *p = 0xFF000000u | ((aColor & 0xFFu) << 16) | (aColor & 0xFF00u) | ((aColor >> 16) & 0xFFu);
  cairo_surface_mark_dirty_rectangle(aDC->Surface, aX, aY, 1, 1);
  return aColor & 0xFFFFFFu;
}

}  // namespace vekt::platform::gdi
