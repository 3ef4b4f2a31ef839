#pragma once
// An ARGB32 image surface with a cairo context on it, for the cairo tests.

#include <cairo.h>

#include <array>
#include <cstdint>

namespace vekt::platform::cairo::test {

struct TestSurface {
  TestSurface(int aWidth, int aHeight)
      : Pixels(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, aWidth, aHeight)), Cairo(cairo_create(Pixels)) {}
  TestSurface(const TestSurface&) = delete;
  TestSurface& operator=(const TestSurface&) = delete;
  ~TestSurface() {
    cairo_destroy(Cairo);
    cairo_surface_destroy(Pixels);
  }
  // Premultiplied channels of one pixel (blue, green, red, alpha).
  std::array<int, 4> At(int x, int y) {
    cairo_surface_flush(Pixels);
    const uint8_t* p = cairo_image_surface_get_data(Pixels) + y * cairo_image_surface_get_stride(Pixels) + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  int Alpha(int x, int y) { return At(x, y)[3]; }

  cairo_surface_t* Pixels;
  cairo_t* Cairo;
};

}  // namespace vekt::platform::cairo::test
