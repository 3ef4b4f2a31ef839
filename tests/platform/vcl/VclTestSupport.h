#pragma once
// Reading the pixels of offscreen windows and canvases in widget-set tests.

#include <cairo.h>

#include <cstdint>

namespace vekt::vcl_test {

// The ARGB32 pixel at (aX, aY) (premultiplied, 0xAARRGGBB).
inline uint32_t PixelAt(cairo_surface_t* aSurface, int aX, int aY) {
  cairo_surface_flush(aSurface);
  const unsigned char* row = cairo_image_surface_get_data(aSurface) + aY * cairo_image_surface_get_stride(aSurface);
  return reinterpret_cast<const uint32_t*>(row)[aX];
}

// A white opaque ARGB32 surface; the caller destroys it.
inline cairo_surface_t* WhiteSurface(int aWidth, int aHeight) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, aWidth, aHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}

}  // namespace vekt::vcl_test
