#pragma once
// The one event loop of both widget sets on X11: it waits on the X
// connection and the main-thread call queue at once (never a fixed sleep),
// hands each X event to the handler of its window and runs the queued
// main-thread calls.

#include <functional>
#include <unordered_map>

#include "platform/x11/X11Display.h"
#include "platform/x11/X11Window.h"

namespace vekt::platform::x11 {

class TX11EventLoop {
 public:
  using THandler = std::function<void(const XEvent& aEvent)>;

  // Takes over the process's main-thread wake-up while it lives.
  explicit TX11EventLoop(RefPtr<TX11Display> aDisplay);
  ~TX11EventLoop();
  TX11EventLoop(const TX11EventLoop&) = delete;
  TX11EventLoop& operator=(const TX11EventLoop&) = delete;

  TX11Display& GetDisplay() const { return *FDisplay; }
  void AddWindow(HWND aWindow, THandler aHandler);
  void RemoveWindow(HWND aWindow);

  // Handles the X events waiting and the queued main-thread calls; with
  // neither, waits up to aTimeoutMs (negative: without limit) for one of
  // them. Answers whether anything was handled. Main thread only.
  bool ProcessEvents(int aTimeoutMs);

 private:
  bool DispatchPending();

  RefPtr<TX11Display> FDisplay;
  int FWakeFd = -1;
  std::unordered_map<HWND, THandler> FHandlers;
};

}  // namespace vekt::platform::x11
