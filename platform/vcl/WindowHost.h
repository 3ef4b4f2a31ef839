#pragma once
// Windows behind windowed controls. A window host holds a window's pixels
// (an ARGB32 image surface the size of its client area) and, on a display,
// the window that shows them. Without a display, hosts are offscreen: their
// pixels are what a program or test reads back.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/rtl/Geometry.h"
#include "platform/rtl/Interface.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vekt::platform::vcl {

using HWND = uint64_t;

// What a windowed control asks of its window (CreateParams).
inline constexpr uint32_t CS_VREDRAW = 0x1;
inline constexpr uint32_t CS_HREDRAW = 0x2;

struct TCreateParams {
  std::string Caption;
  int X = 0, Y = 0, Width = 0, Height = 0;
  // The parent window; 0 for a top-level window.
  HWND WndParent = 0;
  uint32_t WindowClassStyle = CS_VREDRAW | CS_HREDRAW;
};

class TWindowHost : public virtual rtl::IInterface {
 public:
  virtual HWND GetHandle() const = 0;
  // The window's pixels, client-sized; the host keeps it.
  virtual cairo_surface_t* GetSurface() = 0;
  // Position in the parent's client area (top-level: on the screen) and
  // size; the pixels are kept where both sizes have them.
  virtual void SetBounds(const rtl::TRect& aBounds) = 0;
  virtual void SetVisible(bool aValue) = 0;
  virtual void SetCaption(const std::string& aCaption) = 0;
  // Shows what was painted in aRect (client coordinates).
  virtual void Present(const rtl::TRect& aRect) = 0;

  // The window system's events as control messages (mouse, WM_SIZE with
  // the new client size, WM_CLOSE), for the control that owns the window.
  std::function<void(uint32_t aMsg, uintptr_t aWParam, intptr_t aLParam)> OnMessage;
};

// A window system: makes windows and turns its events into control
// messages. The application's loop waits on it and on the main-thread call
// queue at once.
class TWindowSystem {
 public:
  virtual ~TWindowSystem() = default;
  // A window for aParams, or null when none can be made.
  virtual rtl::RefPtr<TWindowHost> CreateWindowHost(const TCreateParams& aParams) = 0;
  // Handles the events that are waiting; with none, waits up to aTimeoutMs
  // (negative: without limit) for an event or a main-thread call. Answers
  // whether an event was handled.
  virtual bool ProcessEvents(int aTimeoutMs) = 0;
};

// Offscreen windows: an image surface each, at most 16384 pixels a side.
rtl::RefPtr<TWindowHost> CreateOffscreenWindow(const TCreateParams& aParams);

}  // namespace vekt::platform::vcl
