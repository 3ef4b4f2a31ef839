#pragma once
// The viewer's window on the X server: its first size, whether it shows
// yet, and what it shows read back into a PNG file.

#include <chrono>
#include <string>

#include "platform/x11/X11Display.h"

namespace vekt::view {

// The window's first size stays on a usual screen.
inline constexpr int kMinWindowSide = 16;
inline constexpr int kMaxWindowSide = 4096;
// How long the window may take to appear on the server.
inline constexpr auto kMapTimeout = std::chrono::seconds(10);

// The server shows the window.
bool WindowViewable(platform::x11::TX11Display& aDisplay, uint64_t aWindow);

// The window's aWidth x aHeight pixels at its top left, opaque; false
// with aError set when they cannot be read or written.
bool GrabWindowToPng(platform::x11::TX11Display& aDisplay, uint64_t aWindow, int aWidth, int aHeight,
                     const std::string& aFileName, std::string& aError);

}  // namespace vekt::view
