#pragma once
// Top-level windows (the platform's HWND is the X window id) and the one
// way pixels reach them: an image surface copied onto the window.

#include <cstdint>

#include "platform/x11/X11Display.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vekt::platform::x11 {

using HWND = uint64_t;

// A window of aWidth x aHeight pixels (1 to 16384 a side), shown and ready
// to be drawn on; 0 when it cannot be made or did not appear within a few
// seconds.
HWND CreateX11Window(TX11Display& aDisplay, int aWidth, int aHeight, const char* aTitle);
void DestroyX11Window(TX11Display& aDisplay, HWND aWindow);
// Copies aImage (an ARGB32 image surface) to the window's top-left corner
// and waits until the server has it; false when it could not be drawn.
bool PresentImage(TX11Display& aDisplay, HWND aWindow, cairo_surface_t* aImage);

}  // namespace vekt::platform::x11
