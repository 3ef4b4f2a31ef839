/*
 * Lends out a GDI device context on a private copy of a target's pixels and carries the result
 * back. Get makes the copy and the context, and refuses while one is held. Release copies the
 * wanted area to the target and then drops both, also when the target no longer fits, so that Get
 * can be called again. An object destroyed while it still holds a context discards what was drawn.
 */
#include "platform/d2d/D2D1GdiInterop.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace vekt::platform::d2d {

namespace {

bool IsArgbImage(cairo_surface_t* aSurface) {
  return aSurface && cairo_surface_get_type(aSurface) == CAIRO_SURFACE_TYPE_IMAGE &&
         cairo_image_surface_get_format(aSurface) == CAIRO_FORMAT_ARGB32;
}

// Copies the rows of [aLeft, aRight) x [aTop, aBottom) between two image
// surfaces of the same size.
void CopyRect(cairo_surface_t* aFrom, cairo_surface_t* aTo, int aLeft, int aTop, int aRight, int aBottom) {
  // Pending cairo drawing must be in memory before the bytes are touched directly, and the mark at
  // the end tells cairo that they changed.
  cairo_surface_flush(aFrom);
  cairo_surface_flush(aTo);
  const int fromStride = cairo_image_surface_get_stride(aFrom), toStride = cairo_image_surface_get_stride(aTo);
  const unsigned char* from = cairo_image_surface_get_data(aFrom);
  unsigned char* to = cairo_image_surface_get_data(aTo);
  for (int y = aTop; y < aBottom; ++y) {
    // A pixel takes four bytes; each surface is stepped by its own stride.
    std::memcpy(to + static_cast<ptrdiff_t>(y) * toStride + aLeft * 4,
                from + static_cast<ptrdiff_t>(y) * fromStride + aLeft * 4, static_cast<size_t>(aRight - aLeft) * 4);
  }
  cairo_surface_mark_dirty(aTo);
}

}  // namespace

TD2DGdiDC::~TD2DGdiDC() {
  if (FDC) gdi::DeleteDC(FDC);
  if (FCopy) cairo_surface_destroy(FCopy);
}

HRESULT TD2DGdiDC::Get(cairo_surface_t* aTarget, D2D1_DC_INITIALIZE_MODE aMode, gdi::HDC* aDC) {
  if (!aDC) return E_POINTER;
  *aDC = nullptr;
  if (FDC) return D2DERR_WRONG_STATE;
  if (!IsArgbImage(aTarget)) return D2DERR_TARGET_NOT_GDI_COMPATIBLE;
  const int width = cairo_image_surface_get_width(aTarget), height = cairo_image_surface_get_height(aTarget);
  FCopy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(FCopy) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(FCopy);
    FCopy = nullptr;
    return E_OUTOFMEMORY;
  }
  // In the other mode nothing is copied, as cairo creates image surfaces cleared to transparent.
  if (aMode == D2D1_DC_INITIALIZE_MODE_COPY) CopyRect(aTarget, FCopy, 0, 0, width, height);
  FDC = gdi::CreateDCOnSurface(FCopy);
  *aDC = FDC;
  return FDC ? S_OK : E_FAIL;
}

HRESULT TD2DGdiDC::Release(cairo_surface_t* aTarget, const gdi::RECT* aUpdate) {
  if (!FDC) return D2DERR_WRONG_STATE;
  HRESULT hr = S_OK;
  if (IsArgbImage(aTarget) && cairo_image_surface_get_width(aTarget) == cairo_image_surface_get_width(FCopy) &&
      cairo_image_surface_get_height(aTarget) == cairo_image_surface_get_height(FCopy)) {
    int left = 0, top = 0, right = cairo_image_surface_get_width(FCopy), bottom = cairo_image_surface_get_height(FCopy);
    if (aUpdate) {
      // Right and bottom are clamped against the new left and top, so an inverted rectangle copies
      // nothing. At width 100, left 120 and right 50 both become 100.
      left = std::clamp(aUpdate->left, 0, right);
      top = std::clamp(aUpdate->top, 0, bottom);
      right = std::clamp(aUpdate->right, left, right);
      bottom = std::clamp(aUpdate->bottom, top, bottom);
    }
    CopyRect(FCopy, aTarget, left, top, right, bottom);
  } else {
    hr = D2DERR_WRONG_STATE;
  }
  // The context goes before the surface that it draws on.
  gdi::DeleteDC(FDC);
  FDC = nullptr;
  cairo_surface_destroy(FCopy);
  FCopy = nullptr;
  return hr;
}

}  // namespace vekt::platform::d2d
