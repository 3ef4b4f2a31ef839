/*
 * Opens a real X window, presents a cairo image in it and compares the pixels read back with those
 * written. A second test checks that creation returns 0 for sizes out of range. Both need a
 * running X server.
 */
#include <cairo.h>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "RequiredInputs.h"
#include "X11Capture.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Window.h"

namespace x11 = vekt::platform::x11;

TEST(X11Window, ShowsThePresentedImage) {
  auto display = x11::TX11Display::Open();
  if (!display) VEKT_MISSING_INPUT("no X display (run under xvfb-run)");
  constexpr int kWidth = 40, kHeight = 30;
  const x11::HWND window = x11::CreateX11Window(*display, kWidth, kHeight, "test");
  ASSERT_NE(window, 0u);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_surface_flush(image);
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image));
  // Cairo gives the stride in bytes; rows are indexed here in 4-byte pixels.
  const int stride = cairo_image_surface_get_stride(image) / 4;
  std::vector<uint32_t> expected;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The largest values, 39 * 6 = 234 and 29 * 8 = 232, fit in a byte, so no channel spills
      // into the next.
      const uint32_t rgb = (static_cast<uint32_t>(x * 6) << 16) | (static_cast<uint32_t>(y * 8) << 8) | 0x40u;
      data[y * stride + x] = 0xFF000000u | rgb;
      expected.push_back(rgb);
    }
  }
  // Cairo must be told of pixels written directly into its buffer before the image is used again.
  cairo_surface_mark_dirty(image);
  EXPECT_TRUE(x11::PresentImage(*display, window, image));
  EXPECT_EQ(vekt::testing_support::CaptureWindow(*display, window, kWidth, kHeight), expected);
  EXPECT_FALSE(x11::PresentImage(*display, 0, image));
  cairo_surface_destroy(image);
  x11::DestroyX11Window(*display, window);
}

TEST(X11Window, RefusesSizesOutOfRange) {
  auto display = x11::TX11Display::Open();
  if (!display) VEKT_MISSING_INPUT("no X display (run under xvfb-run)");
  EXPECT_EQ(x11::CreateX11Window(*display, 0, 10, nullptr), 0u);
  EXPECT_EQ(x11::CreateX11Window(*display, 10, 20000, nullptr), 0u);
}
