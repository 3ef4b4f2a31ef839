#pragma once
// Windows of the widget set on an X server: forms are top-level X windows,
// windowed controls child windows. Each keeps its pixels in an image
// surface and copies them to the window (cairo-xlib) when painted or
// exposed; X events become control messages.

#include <memory>
#include <string>

#include "platform/vcl/WindowHost.h"
#include "platform/x11/X11EventLoop.h"

namespace vekt::platform::vcl {

class TX11WindowSystem : public TWindowSystem {
 public:
  // On the server aDisplayName names (DISPLAY when empty); null when none
  // answers.
  static std::unique_ptr<TX11WindowSystem> Open(const std::string& aDisplayName = std::string());
  explicit TX11WindowSystem(rtl::RefPtr<x11::TX11Display> aDisplay);
  ~TX11WindowSystem() override;

  rtl::RefPtr<TWindowHost> CreateWindowHost(const TCreateParams& aParams) override;
  bool ProcessEvents(int aTimeoutMs) override;
  x11::TX11Display& GetDisplay() const { return *FDisplay; }
  x11::TX11EventLoop& GetEventLoop() { return FLoop; }

 private:
  rtl::RefPtr<x11::TX11Display> FDisplay;
  x11::TX11EventLoop FLoop;
};

}  // namespace vekt::platform::vcl
