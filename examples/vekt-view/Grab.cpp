#include "Grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "platform/codecs/ImageCodecs.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ReplacingFile.h"

namespace vekt::view {

namespace {

// A request the server refuses (a window that went meanwhile) is reported
// here instead of ending the program.
bool gRefused = false;
int NoteRefusal(Display*, XErrorEvent*) {
  gRefused = true;
  return 0;
}

// Channel of a pixel under a visual's mask, scaled to 8 bits.
uint8_t Channel(unsigned long aPixel, unsigned long aMask) {
  if (!aMask) return 0;
  int shift = 0;
  while (!((aMask >> shift) & 1)) ++shift;
  const unsigned long max = aMask >> shift;
  return static_cast<uint8_t>(((aPixel & aMask) >> shift) * 255 / max);
}

}  // namespace

bool WindowViewable(platform::x11::TX11Display& aDisplay, uint64_t aWindow) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(aDisplay.GetDisplay(), static_cast<Window>(aWindow), &attributes) &&
         attributes.map_state == IsViewable;
}

bool GrabWindowToPng(platform::x11::TX11Display& aDisplay, uint64_t aWindow, int aWidth, int aHeight,
                     const std::string& aFileName, std::string& aError) {
  Display* display = aDisplay.GetDisplay();
  aDisplay.Sync();
  gRefused = false;
  XErrorHandler previous = XSetErrorHandler(NoteRefusal);
  XImage* image = XGetImage(display, static_cast<Window>(aWindow), 0, 0, static_cast<unsigned>(aWidth),
                            static_cast<unsigned>(aHeight), AllPlanes, ZPixmap);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (!image || gRefused) {
    if (image) XDestroyImage(image);
    aError = "the window's pixels cannot be read";
    return false;
  }
  platform::codecs::TRawImage raw;
  raw.Width = static_cast<uint32_t>(aWidth);
  raw.Height = static_cast<uint32_t>(aHeight);
  raw.Pixels.reserve(size_t(aWidth) * size_t(aHeight) * 4);
  for (int y = 0; y < aHeight; ++y) {
    for (int x = 0; x < aWidth; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      raw.Pixels.insert(raw.Pixels.end(), {Channel(p, image->blue_mask), Channel(p, image->green_mask),
                                           Channel(p, image->red_mask), 0xFF});
    }
  }
  XDestroyImage(image);
  std::vector<uint8_t> png;
  if (!platform::codecs::EncodeImage(platform::codecs::TImageFormat::ifPng, raw, png, aError)) return false;
  // Written beside the target and renamed over it: a failed write leaves
  // an earlier picture as it was.
  try {
    platform::rtl::SaveFileReplacing(aFileName, [&png](platform::rtl::TStream& aStream) {
      aStream.WriteBuffer(png.data(), static_cast<int64_t>(png.size()));
    });
  } catch (const platform::rtl::Exception& e) {
    aError = e.what();
    return false;
  }
  return true;
}

}  // namespace vekt::view
