/*
 * Creates, destroys and paints top-level X11 windows over the Xlib connection that a TX11Display
 * holds. A new window is handed out after the server has reported it mapped, so a caller can draw
 * at once. Pixels reach a window through a cairo surface that lives for one call, and destroying
 * or painting ends with Sync on the display.
 */
#include "platform/x11/X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

namespace vekt::platform::x11 {

namespace {

constexpr int kMaxWindowSide = 16384;
constexpr std::chrono::milliseconds kMapTimeout{5000};

}  // namespace

HWND CreateX11Window(TX11Display& aDisplay, int aWidth, int aHeight, const char* aTitle) {
  if (aWidth < 1 || aHeight < 1 || aWidth > kMaxWindowSide || aHeight > kMaxWindowSide) return 0;
  Display* display = aDisplay.GetDisplay();
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  // StructureNotifyMask makes the server send the MapNotify that the wait below looks for; without
  // it the wait would run to its timeout.
  attributes.event_mask = StructureNotifyMask | ExposureMask;
  const Window window =
      XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(aWidth),
                    static_cast<unsigned>(aHeight), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixel | CWEventMask, &attributes);
  if (!window) return 0;
  if (aTitle) XStoreName(display, window, aTitle);
  XMapWindow(display, window);
  const bool mapped = aDisplay.WaitForEvent(
      [window](const XEvent& e) { return e.type == MapNotify && e.xmap.window == window; }, kMapTimeout);
  if (!mapped) {
    // The caller gets 0 and never learns the id, so the window has to be destroyed here.
    XDestroyWindow(display, window);
    aDisplay.Sync();
    return 0;
  }
  return window;
}

void DestroyX11Window(TX11Display& aDisplay, HWND aWindow) {
  if (!aWindow) return;
  XDestroyWindow(aDisplay.GetDisplay(), static_cast<Window>(aWindow));
  aDisplay.Sync();
}

bool PresentImage(TX11Display& aDisplay, HWND aWindow, cairo_surface_t* aImage) {
  if (!aWindow || !aImage || cairo_surface_get_type(aImage) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  Display* display = aDisplay.GetDisplay();
  XWindowAttributes attributes;
  // Visual and size are read on each call: the cairo surface needs the window's own visual, and
  // the window may have been resized since the last one.
  if (!XGetWindowAttributes(display, static_cast<Window>(aWindow), &attributes)) return false;
  cairo_surface_t* target = cairo_xlib_surface_create(display, static_cast<Window>(aWindow), attributes.visual,
                                                      attributes.width, attributes.height);
  cairo_t* cr = cairo_create(target);
  // SOURCE replaces the window's pixels instead of blending translucent ones with what was there.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, aImage, 0, 0);
  // The fill covers the image's area: a 100 x 50 image changes the top-left 100 x 50 pixels of a
  // larger window and leaves the rest.
  cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(aImage), cairo_image_surface_get_height(aImage));
  cairo_fill(cr);
  // A cairo context keeps its first error, so one check covers the drawing calls above; it must
  // come before the context is destroyed.
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  aDisplay.Sync();
  return drawn;
}

}  // namespace vekt::platform::x11
