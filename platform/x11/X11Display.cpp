/*
 * Owns one Xlib connection from Open to the destructor, and offers a full round trip and a bounded
 * wait for a particular event.
 */
#include "platform/x11/X11Display.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>

namespace vekt::platform::x11 {

RefPtr<TX11Display> TX11Display::Open(const std::string& aName) {
  Display* display = XOpenDisplay(aName.empty() ? nullptr : aName.c_str());
  if (!display) return nullptr;
  return RefPtr<TX11Display>(new TX11Display(display));
}

TX11Display::~TX11Display() { XCloseDisplay(FDisplay); }

void TX11Display::Sync() { XSync(FDisplay, False); }

bool TX11Display::WaitForEvent(const std::function<bool(const XEvent&)>& aMatch, std::chrono::milliseconds aTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + aTimeout;
  XFlush(FDisplay);
  for (;;) {
    // The queue is emptied before the time is checked, so even a zero timeout sees events already
    // there. Events that aMatch refuses are taken off the queue and lost to other readers.
    while (XPending(FDisplay) > 0) {
      XEvent event;
      XNextEvent(FDisplay, &event);
      if (aMatch(event)) return true;
    }
    // Rounds down, so less than a millisecond left counts as expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Wakes as soon as the server writes; bounded by the time left.
    pollfd fd{ConnectionNumber(FDisplay), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
  }
}

}  // namespace vekt::platform::x11
