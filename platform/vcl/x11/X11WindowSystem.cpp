/*
 * Gives controls X windows to draw in and sends them what the X server reports. A control paints
 * into the image surface from GetSurface, and Present copies a rectangle of it to the window; an
 * Expose event repeats that copy without asking the control. Each host registers a handler with
 * the event loop of its window system, and ProcessEvents runs that loop. A size change from
 * outside is only reported as WM_SIZE; the surfaces follow when SetBounds is called. Hosts refer
 * to the loop, so they must be gone before the window system is.
 */
#include "platform/vcl/x11/X11WindowSystem.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>

#include "platform/vcl/Controls.h"
#include "platform/x11/X11Keys.h"

namespace vekt::platform::vcl {

namespace {

constexpr int kMaxSide = 16384;

// X refuses a window with a zero side, so an empty control still gets one pixel.
int ClampSide(int aValue) { return std::clamp(aValue, 1, kMaxSide); }

// Translates modifier and button bits into MK_ flags. X numbers the middle button 2 and the right
// button 3.
uintptr_t KeysFromState(unsigned aState) {
  uintptr_t keys = 0;
  if (aState & ShiftMask) keys |= MK_SHIFT;
  if (aState & ControlMask) keys |= MK_CONTROL;
  if (aState & Button1Mask) keys |= MK_LBUTTON;
  if (aState & Button2Mask) keys |= MK_MBUTTON;
  if (aState & Button3Mask) keys |= MK_RBUTTON;
  return keys;
}

class TX11WindowHost : public TWindowHost {
 public:
  TX11WindowHost(x11::TX11EventLoop& aLoop, const TCreateParams& aParams) : FLoop(aLoop) {
    Display* display = aLoop.GetDisplay().GetDisplay();
    const int screen = DefaultScreen(display);
    const int width = ClampSide(aParams.Width), height = ClampSide(aParams.Height);
    XSetWindowAttributes attributes{};
    // With no background the server does not clear exposed areas first, which avoids a flash
    // before Present fills them.
    attributes.background_pixmap = None;
    // ForgetGravity drops the window's contents on a resize, so the whole window is exposed again.
    // NorthWestGravity keeps them at the top left, and only new areas are exposed.
    attributes.bit_gravity =
        (aParams.WindowClassStyle & (CS_HREDRAW | CS_VREDRAW)) ? ForgetGravity : NorthWestGravity;
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask;
    // Keys go to the form: a key pressed over a child window reaches its
    // top-level window, which alone asks for them.
    if (!aParams.WndParent) attributes.event_mask |= KeyPressMask;
    // GetHandle returns the X window id, so a parent's handle converts straight back to a Window.
    const Window parent = aParams.WndParent ? static_cast<Window>(aParams.WndParent) : RootWindow(display, screen);
    FWindow = XCreateWindow(display, parent, aParams.X, aParams.Y, unsigned(width), unsigned(height), 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWBitGravity | CWEventMask,
                            &attributes);
    if (!aParams.WndParent) {
      // By joining this protocol the window is told of a close request through a ClientMessage;
      // otherwise the window manager may simply cut the connection.
      Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
      XSetWMProtocols(display, FWindow, &deleteWindow, 1);
      FDeleteWindow = deleteWindow;
      XStoreName(display, FWindow, aParams.Caption.c_str());
    }
    FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    FTarget = cairo_xlib_surface_create(display, FWindow, DefaultVisual(display, screen), width, height);
    // The handler captures this, so the destructor has to unregister it before anything else goes.
    FLoop.AddWindow(FWindow, [this](const XEvent& aEvent) { HandleEvent(aEvent); });
  }

  ~TX11WindowHost() override {
    FLoop.RemoveWindow(FWindow);
    // The cairo target draws on the X window and must be destroyed while that window still exists.
    cairo_surface_destroy(FTarget);
    cairo_surface_destroy(FSurface);
    XDestroyWindow(FLoop.GetDisplay().GetDisplay(), FWindow);
    XFlush(FLoop.GetDisplay().GetDisplay());
  }

  bool Created() const { return FWindow != 0; }
  HWND GetHandle() const override { return FWindow; }
  cairo_surface_t* GetSurface() override { return FSurface; }

  void SetBounds(const rtl::TRect& aBounds) override {
    const int width = ClampSide(aBounds.Right - aBounds.Left), height = ClampSide(aBounds.Bottom - aBounds.Top);
    XMoveResizeWindow(FLoop.GetDisplay().GetDisplay(), FWindow, aBounds.Left, aBounds.Top, unsigned(width),
                      unsigned(height));
    // A pure move ends here and keeps the surface, and with it pointers obtained from GetSurface.
    if (width == cairo_image_surface_get_width(FSurface) && height == cairo_image_surface_get_height(FSurface)) return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_surface(cr, FSurface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(FSurface);
    FSurface = surface;
    // Cairo does not follow the size of an X window by itself; without this call drawing would be
    // clipped to the old size.
    cairo_xlib_surface_set_size(FTarget, width, height);
  }

  void SetVisible(bool aValue) override {
    Display* display = FLoop.GetDisplay().GetDisplay();
    if (aValue)
      XMapWindow(display, FWindow);
    else
      XUnmapWindow(display, FWindow);
    // Xlib buffers requests, so without a flush the change could wait until the next traffic with
    // the server.
    XFlush(display);
  }

  void SetCaption(const std::string& aCaption) override {
    // FDeleteWindow is set for top-level windows only, so it also tells whether there is a title
    // to change.
    if (FDeleteWindow) XStoreName(FLoop.GetDisplay().GetDisplay(), FWindow, aCaption.c_str());
  }

  void Present(const rtl::TRect& aRect) override {
    cairo_surface_flush(FSurface);
    cairo_t* cr = cairo_create(FTarget);
    // SOURCE replaces the window's pixels. Blending would let translucent ones build up each time
    // the same area is presented.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, FSurface, 0, 0);
    cairo_rectangle(cr, aRect.Left, aRect.Top, aRect.Right - aRect.Left, aRect.Bottom - aRect.Top);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(FTarget);
    XFlush(FLoop.GetDisplay().GetDisplay());
  }

 private:
  void Send(uint32_t aMsg, uintptr_t aWParam, intptr_t aLParam) {
    if (OnMessage) OnMessage(aMsg, aWParam, aLParam);
  }

  void HandleEvent(const XEvent& aEvent) {
    switch (aEvent.type) {
      case Expose: {
        const XExposeEvent& e = aEvent.xexpose;
        // X gives a position and a size, while Present takes edges: x 10 with width 30 becomes
        // Left 10 and Right 40.
        Present({e.x, e.y, e.x + e.width, e.y + e.height});
        break;
      }
      case ConfigureNotify:
        // A size equal to the surface's, as after SetBounds, sends nothing. That keeps a control
        // that answers WM_SIZE with SetBounds from going round in a loop.
        if (aEvent.xconfigure.width != cairo_image_surface_get_width(FSurface) ||
            aEvent.xconfigure.height != cairo_image_surface_get_height(FSurface))
          Send(WM_SIZE, 0, PointToLParam(aEvent.xconfigure.width, aEvent.xconfigure.height));
        break;
      case ButtonPress:
      case ButtonRelease: {
        const XButtonEvent& e = aEvent.xbutton;
        const bool press = aEvent.type == ButtonPress;
        uint32_t msg;
        // X reports the buttons as they were just before the event, so the switch below flips the
        // button concerned. A left press arrives without MK_LBUTTON and gains it; a release
        // arrives with it and loses it.
        uintptr_t keys = KeysFromState(e.state);
        switch (e.button) {
          case Button1: msg = press ? WM_LBUTTONDOWN : WM_LBUTTONUP, keys ^= MK_LBUTTON; break;
          case Button2: msg = press ? WM_MBUTTONDOWN : WM_MBUTTONUP, keys ^= MK_MBUTTON; break;
          case Button3: msg = press ? WM_RBUTTONDOWN : WM_RBUTTONUP, keys ^= MK_RBUTTON; break;
          default: return;  // wheel steps
        }
        Send(msg, keys, PointToLParam(e.x, e.y));
        break;
      }
      case KeyPress: {
        // XLookupKeysym and XLookupString take a non-const event, hence the copy.
        XKeyEvent key = aEvent.xkey;
        TShiftState shift = 0;
        if (key.state & ShiftMask) shift |= rtl::ssShift;
        if (key.state & ControlMask) shift |= rtl::ssCtrl;
        if (key.state & Mod1Mask) shift |= rtl::ssAlt;
        // Index 0 is the keysym without Shift, so "a" and "A" give the same virtual key. A result
        // of 0 sends no WM_KEYDOWN, but a character may still follow.
        const uint16_t vk = x11::VirtualKeyOf(XLookupKeysym(&key, 0));
        if (vk) Send(WM_KEYDOWN, vk, static_cast<intptr_t>(shift));
        // The character the key types (Latin-1 through XLookupString, the
        // keysym's Unicode value beyond it), unless Ctrl or Alt is held.
        if (shift & (rtl::ssCtrl | rtl::ssAlt)) break;
        char buffer[8];
        KeySym sym = NoSymbol;
        const int length = XLookupString(&key, buffer, sizeof buffer, &sym, nullptr);
        uint32_t codePoint = 0;
        // The cast keeps Latin-1 characters above 0x7F positive. In the other branch, keysym
        // 0x010020AC gives code point 0x20AC.
        if (length == 1) codePoint = static_cast<unsigned char>(buffer[0]);
        else if ((sym & 0xFF000000) == 0x01000000) codePoint = static_cast<uint32_t>(sym & 0x00FFFFFF);
        // Control characters such as Backspace (0x08), Enter (0x0D) and Delete (0x7F) are not sent
        // as text.
        if (codePoint >= 0x20 && codePoint != 0x7F) Send(WM_CHAR, codePoint, static_cast<intptr_t>(shift));
        break;
      }
      case MotionNotify:
        Send(WM_MOUSEMOVE, KeysFromState(aEvent.xmotion.state), PointToLParam(aEvent.xmotion.x, aEvent.xmotion.y));
        break;
      case ClientMessage:
        if (FDeleteWindow && static_cast<Atom>(aEvent.xclient.data.l[0]) == FDeleteWindow) Send(WM_CLOSE, 0, 0);
        break;
      default:
        break;
    }
  }

  // Not owned; the destructor still uses it.
  x11::TX11EventLoop& FLoop;
  Window FWindow = 0;
  Atom FDeleteWindow = 0;
  // What controls paint into and what survives when the window is covered; FTarget only draws on
  // the X window.
  cairo_surface_t* FSurface = nullptr;
  cairo_surface_t* FTarget = nullptr;
};

}  // namespace

std::unique_ptr<TX11WindowSystem> TX11WindowSystem::Open(const std::string& aDisplayName) {
  rtl::RefPtr<x11::TX11Display> display = x11::TX11Display::Open(aDisplayName);
  if (!display) return nullptr;
  return std::make_unique<TX11WindowSystem>(std::move(display));
}

// FDisplay is declared before FLoop and so is initialized first: the reference is copied before it
// is moved into the loop.
TX11WindowSystem::TX11WindowSystem(rtl::RefPtr<x11::TX11Display> aDisplay)
    : FDisplay(aDisplay), FLoop(std::move(aDisplay)) {}

TX11WindowSystem::~TX11WindowSystem() = default;

rtl::RefPtr<TWindowHost> TX11WindowSystem::CreateWindowHost(const TCreateParams& aParams) {
  auto host = rtl::MakeRef<TX11WindowHost>(FLoop, aParams);
  if (!host->Created()) return nullptr;
  return host;
}

bool TX11WindowSystem::ProcessEvents(int aTimeoutMs) { return FLoop.ProcessEvents(aTimeoutMs); }

}  // namespace vekt::platform::vcl
