#include "platform/x11/X11EventLoop.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "platform/rtl/Threads.h"

namespace vekt::platform::x11 {

TX11EventLoop::TX11EventLoop(RefPtr<TX11Display> aDisplay) : FDisplay(std::move(aDisplay)) {
  FWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  const int fd = FWakeFd;
  if (fd >= 0)
    rtl::SetWakeMainThread([fd] {
      const uint64_t one = 1;
      // A full counter already wakes the loop: nothing is lost.
      [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    });
}

TX11EventLoop::~TX11EventLoop() {
  rtl::SetWakeMainThread(nullptr);
  if (FWakeFd >= 0) ::close(FWakeFd);
}

void TX11EventLoop::AddWindow(HWND aWindow, THandler aHandler) { FHandlers[aWindow] = std::move(aHandler); }

void TX11EventLoop::RemoveWindow(HWND aWindow) { FHandlers.erase(aWindow); }

bool TX11EventLoop::DispatchPending() {
  Display* display = FDisplay->GetDisplay();
  bool handled = false;
  // Only the events present now: a handler that makes requests that
  // answer with events must not keep this loop going for ever.
  for (int count = XPending(display); count > 0; --count) {
    XEvent event;
    XNextEvent(display, &event);
    handled = true;
    auto it = FHandlers.find(event.xany.window);
    if (it == FHandlers.end()) continue;
    // A copy: the handler may remove its window.
    const THandler handler = it->second;
    handler(event);
  }
  return handled;
}

bool TX11EventLoop::ProcessEvents(int aTimeoutMs) {
  Display* display = FDisplay->GetDisplay();
  XFlush(display);
  bool handled = DispatchPending();
  handled = rtl::CheckSynchronize(0) || handled;
  if (handled || aTimeoutMs == 0 || XEventsQueued(display, QueuedAlready) > 0) return handled;
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {FWakeFd, POLLIN, 0}};
  if (::poll(fds, FWakeFd >= 0 ? 2 : 1, aTimeoutMs) > 0 && (fds[1].revents & POLLIN)) {
    uint64_t count;
    [[maybe_unused]] const ssize_t got = ::read(FWakeFd, &count, sizeof count);
  }
  handled = DispatchPending();
  return rtl::CheckSynchronize(0) || handled;
}

}  // namespace vekt::platform::x11
