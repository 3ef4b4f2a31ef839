/*
 * Runs forms on a real X display and checks painting, mouse input and waking of the message loop.
 * The fixture opens the display and gives it to Application(), so the forms made afterwards become
 * X windows. Results arrive only while messages are handled, so the tests pump the loop until a
 * condition holds instead of checking once. Windows are checked through captured pixels, and
 * clicks are sent as X events to a chosen window.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RequiredInputs.h"
#include "X11Capture.h"
#include "platform/rtl/Threads.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/x11/X11WindowSystem.h"

namespace vcl = vekt::platform::vcl;
namespace rtl = vekt::platform::rtl;

namespace {

// Four coloured quadrants.
class TPaintBox : public vcl::TGraphicControl {
 protected:
  // The index gives column i % 2 and row i / 2. In a 40 by 30 box a quadrant is 20 by 15, so i = 3
  // fills from (20, 15) to (40, 30) in yellow.
  void Paint() override {
    const int w = GetWidth() / 2, h = GetHeight() / 2;
    const vcl::TColor colours[4] = {vcl::clRed, vcl::clLime, vcl::clBlue, vcl::clYellow};
    for (int i = 0; i < 4; ++i) {
      GetCanvas().Brush().SetColor(colours[i]);
      GetCanvas().FillRect({(i % 2) * w, (i / 2) * h, (i % 2 + 1) * w, (i / 2 + 1) * h});
    }
  }
};

class X11Forms : public testing::Test {
 protected:
  void SetUp() override {
    FSystem = vcl::TX11WindowSystem::Open();
    if (!FSystem) VEKT_MISSING_INPUT("no X display (run under xvfb-run)");
    vcl::Application().SetWindowSystem(FSystem.get());
  }
  void TearDown() override {
    // Application() holds a plain pointer, so it is cleared before the window system is destroyed.
    vcl::Application().SetWindowSystem(nullptr);
    FSystem.reset();
  }
  // Runs the application's loop until aPred holds; false after 30 s.
  template <class Pred>
  bool PumpUntil(Pred aPred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!aPred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // The wait is bounded, so the condition and the deadline are looked at again even when no
      // event comes.
      vcl::Application().HandleMessage(20);
    }
    return true;
  }
  std::unique_ptr<vcl::TX11WindowSystem> FSystem;
};

uint32_t At(const std::vector<uint32_t>& aPixels, int aWidth, int aX, int aY) {
  // Pixels lie row by row: in a window 120 wide, (25, 15) is element 15 * 120 + 25 = 1825. The
  // casts come before the multiplication, so it is done in size_t.
  return aPixels[size_t(aY) * size_t(aWidth) + size_t(aX)];
}

}  // namespace

TEST_F(X11Forms, APaintBoxShowsItsPatternOnTheFormWindow) {
  auto form = rtl::MakeRef<vcl::TForm>();
  form->SetBounds(0, 0, 120, 90);
  form->SetColor(vcl::clWhite);
  auto box = rtl::MakeRef<TPaintBox>();
  box->SetBounds(20, 10, 40, 30);
  box->SetParent(form.get());
  form->Show();
  const vcl::HWND window = form->GetHandle();
  std::vector<uint32_t> pixels;
  // The window may not be mapped or painted yet, so it is captured anew on each pass. One point
  // inside the box and one on the form's background must both be right before the exact checks
  // start.
  const bool shown = PumpUntil([&] {
    pixels = vekt::testing_support::CaptureWindow(FSystem->GetDisplay(), window, 120, 90);
    return !pixels.empty() && At(pixels, 120, 25, 15) == 0xFF0000u && At(pixels, 120, 5, 5) == 0xFFFFFFu;
  });
  ASSERT_TRUE(shown) << "the pattern never appeared";
  // The box covers x 20 to 59 and y 10 to 39. The four points lie near its corners, one in each
  // quadrant, and the last two lie just outside it.
  EXPECT_EQ(At(pixels, 120, 21, 11), 0xFF0000u);
  EXPECT_EQ(At(pixels, 120, 58, 11), 0x00FF00u);
  EXPECT_EQ(At(pixels, 120, 21, 38), 0x0000FFu);
  EXPECT_EQ(At(pixels, 120, 58, 38), 0xFFFF00u);
  EXPECT_EQ(At(pixels, 120, 19, 10), 0xFFFFFFu);
  EXPECT_EQ(At(pixels, 120, 60, 40), 0xFFFFFFu);
  form = nullptr;
}

TEST_F(X11Forms, ASyntheticClickReachesTheControlUnderIt) {
  auto form = rtl::MakeRef<vcl::TForm>();
  form->SetBounds(0, 0, 200, 150);
  // The panel has a window of its own, while the paint boxes are graphic controls that receive the
  // mouse through their parent's window.
  auto panel = rtl::MakeRef<vcl::TCustomControl>();
  panel->SetBounds(100, 50, 80, 80);
  panel->SetParent(form.get());
  auto inner = rtl::MakeRef<TPaintBox>();
  inner->SetBounds(10, 10, 30, 30);
  inner->SetParent(panel.get());
  auto outer = rtl::MakeRef<TPaintBox>();
  outer->SetBounds(10, 10, 30, 30);
  outer->SetParent(form.get());
  std::vector<std::string> clicks;
  inner->OnClick = [&](rtl::IInterface*) { clicks.push_back("inner"); };
  outer->OnClick = [&](rtl::IInterface*) { clicks.push_back("outer"); };
  panel->OnClick = [&](rtl::IInterface*) { clicks.push_back("panel"); };
  form->Show();
  // Handles the events from showing the form before any click is sent.
  vcl::Application().ProcessMessages();

  Display* display = FSystem->GetDisplay().GetDisplay();
  auto click = [&](vcl::HWND aWindow, int aX, int aY) {
    for (int type : {ButtonPress, ButtonRelease}) {
      XEvent event{};
      event.xbutton.type = type;
      event.xbutton.display = display;
      event.xbutton.window = static_cast<Window>(aWindow);
      event.xbutton.x = aX;
      event.xbutton.y = aY;
      event.xbutton.button = Button1;
      // In X the state field tells which buttons were down just before the event, so only the
      // release carries the button's mask.
      event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
      event.xbutton.same_screen = True;
      XSendEvent(display, static_cast<Window>(aWindow), False,
                 type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    // Xlib buffers requests, so the events are pushed out before the test starts waiting for them.
    XFlush(display);
  };
  // In the panel's child window, over its graphic child; then on the form.
  click(panel->GetHandle(), 15, 15);
  // Waiting for each click before sending the next ties the recorded order to the order of
  // sending.
  ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 1; }));
  // The inner box ends at 40 in both directions, so (60, 60) hits the bare panel.
  click(panel->GetHandle(), 60, 60);
  ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 2; }));
  click(form->GetHandle(), 20, 20);
  ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 3; }));
  EXPECT_EQ(clicks, (std::vector<std::string>{"inner", "panel", "outer"}));
  form = nullptr;
}

TEST_F(X11Forms, TheLoopWakesForMainThreadCalls) {
  // A plain bool is enough: the worker only queues the call, and the main thread both sets and
  // reads the flag.
  bool ran = false;
  std::thread worker([&] { rtl::TThread::Queue(nullptr, [&] { ran = true; }); });
  // One wait without a limit: only the queued call can end it.
  const auto start = std::chrono::steady_clock::now();
  while (!ran) vcl::Application().HandleMessage(-1);
  worker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}
