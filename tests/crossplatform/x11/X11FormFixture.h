#pragma once
// The X11 tests of the cross-platform forms: a display, the shared event
// loop and a form host per test, bounded waits on the loop, window grabs
// and clicks sent to a form's window.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "RequiredInputs.h"
#include "platform/fmx/x11/X11FormHost.h"

// Last: Xlib defines names (None, Bool) the toolkit uses.
#include <X11/Xlib.h>

#include "X11Capture.h"

namespace vekt::testing_support {

class TX11FormFixture : public testing::Test {
 protected:
  void SetUp() override {
    auto display = platform::x11::TX11Display::Open();
    if (!display) VEKT_MISSING_INPUT("no X display (run under xvfb-run)");
    FLoop = std::make_unique<platform::x11::TX11EventLoop>(std::move(display));
    FHost = std::make_unique<platform::fmx::TX11FormHost>(*FLoop);
  }
  void TearDown() override {
    FHost.reset();
    FLoop.reset();
  }
  // Runs the loop until aPred holds; false after 30 s.
  template <class Pred>
  bool PumpUntil(Pred aPred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!aPred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      FHost->ProcessEvents(20);
    }
    return true;
  }
  Display* XDisplay() const { return FLoop->GetDisplay().GetDisplay(); }
  Window WindowOf(const platform::fmx::TCustomForm& aForm) const {
    return static_cast<Window>(FHost->GetHandle(aForm));
  }
  std::vector<uint32_t> Capture(platform::fmx::TCustomForm& aForm, int aWidth, int aHeight) {
    return CaptureWindow(FLoop->GetDisplay(), FHost->GetHandle(aForm), aWidth, aHeight);
  }
  // A left click at a point of the form's window.
  void Click(platform::fmx::TCustomForm& aForm, int aX, int aY) {
    Display* display = XDisplay();
    const Window window = WindowOf(aForm);
    for (int type : {ButtonPress, ButtonRelease}) {
      XEvent event{};
      event.xbutton.type = type;
      event.xbutton.display = display;
      event.xbutton.window = window;
      event.xbutton.x = aX;
      event.xbutton.y = aY;
      event.xbutton.button = Button1;
      event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
      event.xbutton.same_screen = True;
      XSendEvent(display, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    XFlush(display);
  }

  std::unique_ptr<platform::x11::TX11EventLoop> FLoop;
  std::unique_ptr<platform::fmx::TX11FormHost> FHost;
};

}  // namespace vekt::testing_support
