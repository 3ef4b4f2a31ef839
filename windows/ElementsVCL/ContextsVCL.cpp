/*
 * Copies pixels between bitmaps and device contexts through cairo surfaces, and defines the
 * constructors of the widget set's render contexts. A bitmap with premultiplied 32-bit pixels
 * lends its own memory to a surface; any other format goes through a converted copy, which
 * CopyDCToBitmap has to convert back. Copies that involve a bitmap are cut to the area both sides
 * have. A missing surface or an empty bitmap makes a copy do nothing. The constructors pass their
 * arguments on to the shared base contexts.
 */
#include "windows/ElementsVCL/ContextsVCL.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>

namespace vekt::vcl {

namespace gdi = platform::gdi;
using platform::vcl::afPremultiplied;
using platform::vcl::pf32bit;

namespace {

int SurfaceWidth(cairo_surface_t* aSurface) {
  // Another surface type counts as 0 wide, which makes CopySurface return without copying.
  return cairo_surface_get_type(aSurface) == CAIRO_SURFACE_TYPE_IMAGE ? cairo_image_surface_get_width(aSurface) : 0;
}

int SurfaceHeight(cairo_surface_t* aSurface) {
  return cairo_surface_get_type(aSurface) == CAIRO_SURFACE_TYPE_IMAGE ? cairo_image_surface_get_height(aSurface) : 0;
}

// aSrce's pixels over aDest's in (0, 0, aWidth, aHeight), as a plain copy.
void CopySurface(cairo_surface_t* aSrce, cairo_surface_t* aDest, int aWidth, int aHeight) {
  if (aWidth <= 0 || aHeight <= 0) return;
  cairo_t* cr = cairo_create(aDest);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, aSrce, 0, 0);
  cairo_rectangle(cr, 0, 0, aWidth, aHeight);
  cairo_fill(cr);
  cairo_destroy(cr);
  // Finishes pending drawing, since CopyDCToBitmap reads the pixel memory directly afterwards.
  cairo_surface_flush(aDest);
}

bool SharesPixels(const TBitmap& aBitmap) {
  // Both conditions matter: cairo's ARGB32 format is 32 bits per pixel with the colours already
  // multiplied by alpha.
  return aBitmap.GetPixelFormat() == pf32bit && aBitmap.GetAlphaFormat() == afPremultiplied;
}

uint32_t Premultiply(uint32_t aARGB) {
  const uint32_t a = aARGB >> 24;
  if (a == 255) return aARGB;
  // Adding 127 rounds to the nearest value. For 0x80FF0000, red becomes (255 * 128 + 127) / 255 =
  // 128, which gives 0x80800000.
  auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (scale((aARGB >> 16) & 0xFF) << 16) | (scale((aARGB >> 8) & 0xFF) << 8) | scale(aARGB & 0xFF);
}

uint32_t Unpremultiply(uint32_t aARGB) {
  const uint32_t a = aARGB >> 24;
  if (a == 255) return aARGB;
  // Fully transparent pixels have no colour to recover, and the division below would be by zero.
  if (a == 0) return 0;
  // Adding half of the alpha rounds: 0x80800000 gives red (128 * 255 + 64) / 128 = 255. The limit
  // of 255 catches a colour larger than its alpha, which would otherwise spill into the next
  // channel.
  auto scale = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (scale((aARGB >> 16) & 0xFF) << 16) | (scale((aARGB >> 8) & 0xFF) << 8) | scale(aARGB & 0xFF);
}

// The bitmap's pixels as a premultiplied image surface: its own memory
// when it holds premultiplied 32-bit pixels, else a converted copy.
cairo_surface_t* BitmapSurface(TBitmap& aBitmap) {
  const int width = aBitmap.GetWidth(), height = aBitmap.GetHeight();
  // The surface only borrows this memory, so it must be destroyed before the bitmap is freed or
  // reallocated. The caller destroys the surface in both cases.
  if (SharesPixels(aBitmap))
    return cairo_image_surface_create_for_data(aBitmap.ScanLine(0), CAIRO_FORMAT_ARGB32, width, height,
                                               aBitmap.GetStride());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // A surface that could not be created has no data; it is still returned for the caller to
  // destroy.
  if (!data) return surface;
  for (int y = 0; y < height; ++y) {
    // Rows are found by the stride, which may be larger than width * 4.
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < width; ++x) row[x] = Premultiply(aBitmap.GetPixelARGB(x, y));
  }
  // The pixels were written without cairo's knowledge, so it must be told before it uses the
  // surface.
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

void CopyBitmapToDC(TBitmap& aBitmap, HDC aDC) {
  cairo_surface_t* dest = aDC ? gdi::GetDCSurface(aDC) : nullptr;
  if (!dest || aBitmap.GetEmpty()) return;
  cairo_surface_t* srce = BitmapSurface(aBitmap);
  // A 200 x 100 bitmap and a 150 x 300 target copy 150 x 100 pixels, unscaled from the top left
  // corner.
  CopySurface(srce, dest, std::min(aBitmap.GetWidth(), SurfaceWidth(dest)),
              std::min(aBitmap.GetHeight(), SurfaceHeight(dest)));
  cairo_surface_destroy(srce);
}

void CopyDCToBitmap(HDC aDC, TBitmap& aBitmap) {
  cairo_surface_t* srce = aDC ? gdi::GetDCSurface(aDC) : nullptr;
  if (!srce || aBitmap.GetEmpty()) return;
  const int width = std::min(aBitmap.GetWidth(), SurfaceWidth(srce));
  const int height = std::min(aBitmap.GetHeight(), SurfaceHeight(srce));
  cairo_surface_t* dest = BitmapSurface(aBitmap);
  CopySurface(srce, dest, width, height);
  // With shared memory the copy has already landed in the bitmap. Otherwise only the copied area
  // is written back, so pixels outside it keep their exact values.
  if (!SharesPixels(aBitmap)) {
    const uint8_t* data = cairo_image_surface_get_data(dest);
    const int stride = cairo_image_surface_get_stride(dest);
    // Missing pixel data ends the loop before its first row.
    for (int y = 0; data && y < height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
      for (int x = 0; x < width; ++x) aBitmap.SetPixelARGB(x, y, Unpremultiply(row[x]));
    }
  }
  cairo_surface_destroy(dest);
}

void CopyDCToDC(HDC aSrce, HDC aDest, int aWidth, int aHeight) {
  cairo_surface_t* srce = aSrce ? gdi::GetDCSurface(aSrce) : nullptr;
  cairo_surface_t* dest = aDest ? gdi::GetDCSurface(aDest) : nullptr;
  // Two handles can lead to the same surface, where a copy onto itself would change nothing.
  if (!srce || !dest || srce == dest) return;
  cairo_surface_flush(srce);
  // The size is not cut to the source here: within the target, an area beyond the source becomes
  // transparent.
  CopySurface(srce, dest, aWidth, aHeight);
}

// The bitmap must not be null, as its size is read before the base constructor runs.
TSVGContextD2dWicBitmapVcl::TSVGContextD2dWicBitmapVcl(TBitmap* aBitmap, TSVGColorSpace aColorSpace,
                                                       bool aPremultiplied, TSVGBufferQuality aQuality,
                                                       bool aPreserveContent)
    : TSVGContextBitmapVcl(aBitmap, aPreserveContent, aBitmap->GetWidth(), aBitmap->GetHeight(), aColorSpace,
                           aPremultiplied, aQuality) {}

// The size comes from the caller, because the device context is known only through the callback.
TSVGContextD2dWicDcVcl::TSVGContextD2dWicDcVcl(TSVGGetDestHDCEvent aProcGetDestHDC, int aWidth, int aHeight,
                                               TSVGColorSpace aColorSpace, bool aPremultiplied,
                                               TSVGBufferQuality aQuality)
    : TSVGContextDcVcl(std::move(aProcGetDestHDC), aWidth, aHeight, aColorSpace, aPremultiplied, aQuality) {}

// Takes its size from the bitmap as well, so null is not allowed here either; the text formatting
// options go to the same base.
TSVGContextD2d3D11BitmapVcl::TSVGContextD2d3D11BitmapVcl(TBitmap* aBitmap, TSVGColorSpace aColorSpace,
                                                         bool aPremultiplied, TSVGBufferQuality aQuality,
                                                         TSVGTextFormattingOptions aOptions, bool aPreserveContent)
    : TSVGContextBitmapVcl(aBitmap, aPreserveContent, aBitmap->GetWidth(), aBitmap->GetHeight(), aColorSpace,
                           aPremultiplied, aQuality, aOptions) {}

TSVGContextD2d3D11DcVcl::TSVGContextD2d3D11DcVcl(TSVGGetDestHDCEvent aProcGetDestHDC, int aWidth, int aHeight,
                                                 TSVGColorSpace aColorSpace, bool aPremultiplied,
                                                 TSVGBufferQuality aQuality, TSVGTextFormattingOptions aOptions)
    : TSVGContextDcVcl(std::move(aProcGetDestHDC), aWidth, aHeight, aColorSpace, aPremultiplied, aQuality, aOptions) {}

// Bound to a window handle instead of a callback, so it builds on the window context and not on
// the device-context base.
TSVGContextD2d3D11WindowVcl::TSVGContextD2d3D11WindowVcl(HWND aWindowHandle, int aWidth, int aHeight,
                                                         TSVGColorSpace aColorSpace, bool aPremultiplied,
                                                         TSVGBufferQuality aQuality)
    : TSVGContextD2d3D11Window(aWindowHandle, aWidth, aHeight, aColorSpace, aPremultiplied, aQuality) {}

}  // namespace vekt::vcl
