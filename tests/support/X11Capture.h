#pragma once
// What an X11 window shows, for tests that compare it with the pixels
// presented to it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

#include "platform/x11/X11Display.h"

namespace vekt::testing_support {

// The window's top-left aWidth x aHeight pixels as 0x00RRGGBB, row by row;
// empty when they cannot be read.
inline std::vector<uint32_t> CaptureWindow(platform::x11::TX11Display& aDisplay, uint64_t aWindow, int aWidth,
                                           int aHeight) {
  aDisplay.Sync();
  XImage* image = XGetImage(aDisplay.GetDisplay(), static_cast<Window>(aWindow), 0, 0, static_cast<unsigned>(aWidth),
                            static_cast<unsigned>(aHeight), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(aWidth) * static_cast<size_t>(aHeight));
  for (int y = 0; y < aHeight; ++y) {
    for (int x = 0; x < aWidth; ++x) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
  }
  XDestroyImage(image);
  return pixels;
}

}  // namespace vekt::testing_support
