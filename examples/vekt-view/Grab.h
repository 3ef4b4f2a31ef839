#pragma once
// Reads what a window shows back from the X server into a PNG file.

#include <string>

#include "platform/x11/X11Display.h"

namespace vekt::view {

// The window's aWidth x aHeight pixels at its top left, opaque; false
// with aError set when they cannot be read or written.
bool GrabWindowToPng(platform::x11::TX11Display& aDisplay, uint64_t aWindow, int aWidth, int aHeight,
                     const std::string& aFileName, std::string& aError);

}  // namespace vekt::view
