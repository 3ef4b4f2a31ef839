/*
 * Shows real forms in X11 windows and compares what the server holds with what the controls should
 * paint. One test matches a whole window with a headless paint, the other follows an animation
 * frame and a click. Drawing and events arrive some time after the call that causes them, so
 * results are awaited with PumpUntil, which also runs the event loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Common/Elements/AnimationTimer.h"
#include "crossplatform/ControlFMX.h"
#include "tests/crossplatform/ControlTestSupport.h"
#include "crossplatform/ElementsFMX.h"
#include "crossplatform/ImageFMX.h"
#include "tests/crossplatform/x11/X11FormFixture.h"

namespace vekt {
namespace {

namespace fmx = platform::fmx;
using testing_support::Lines;
using testing_support::TClockRoot;
namespace x11 = platform::x11;


// The middle pieces use the raw string delimiter x because url(#g) followed by a quote would end a
// plain raw string.
const char* const kDrawing =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 60">)"
    R"x(<defs><linearGradient id="g"><stop offset="0" stop-color="#0a0"/><stop offset="1" stop-color="#fd0"/></linearGradient></defs>)x"
    R"x(<rect width="100" height="60" fill="url(#g)"/><circle cx="50" cy="30" r="22" fill="#c03" stroke="#00f" stroke-width="3"/>)x"
    R"(<text x="6" y="56" font-size="12" fill="#000">Vekt</text></svg>)";

using X11Controls = testing_support::TX11FormFixture;

// The form's headless picture as 0x00RRGGBB (the form's fill is opaque).
std::vector<uint32_t> Headless(fmx::TCustomForm& aForm) {
  fmx::TBitmap picture;
  aForm.PaintTo(picture);
  std::vector<uint32_t> pixels;
  // Row by row from the top, so pixel x,y lands at y * width + x, the order the window grab is
  // compared in.
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) pixels.push_back(picture.Pixel(x, y) & 0xFFFFFFu);
  }
  return pixels;
}

TEST_F(X11Controls, TheWindowShowsTheHeadlessPaintOfTheForm) {
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE("scene scale " + std::to_string(scale));
    auto form = MakeRef<fmx::TForm>();
    form->SetClientSize(160, 100);
    form->SetSceneScale(scale);
    auto control = MakeRef<TVektControl>();
    control->SetBounds(5, 5, 100, 60);
    control->SetSVG(Lines(kDrawing));
    control->SetParent(form.get());
    auto image = MakeRef<TVektImage>();
    image->SetBounds(110, 10, 40, 80);
    // Half opacity makes the image blend with the form's fill, so the comparison covers blending
    // as well as plain drawing.
    image->SetOpacity(0.5f);
    image->SetSVG(Lines(kDrawing));
    image->SetParent(form.get());
    const std::vector<uint32_t> expected = Headless(*form);
    const int width = int(160 * scale), height = int(100 * scale);
    // At scale 2 the picture must be 320 by 200, or 64000 pixels. A wrong size is caught here
    // instead of as a 30 second wait for a match that cannot come.
    ASSERT_EQ(expected.size(), size_t(width) * size_t(height));
    ASSERT_TRUE(FHost->Show(*form, "controls"));
    std::vector<uint32_t> shown;
    EXPECT_TRUE(PumpUntil([&] {
      // Each try takes a new grab, and the match must be exact. A grab that is empty or taken
      // before painting has finished just compares unequal and the wait goes on.
      shown = Capture(*form, width, height);
      return shown == expected;
    })) << "the window never showed the headless picture";
    // Hidden while the form is still alive, since its reference goes at the end of this pass but
    // the host stays for the next one.
    FHost->Hide(*form);
  }
}


TEST_F(X11Controls, TimerFramesAndClicksReachTheWindow) {
  std::atomic<uint32_t> clock{0};
  auto form = MakeRef<fmx::TForm>();
  form->SetClientSize(100, 50);
  form->SetSceneScale(2);
  auto control = MakeRef<TVektControl>();
  control->SetBounds(0, 0, 100, 50);
  control->SetParent(form.get());
  control->SetSVGRoot(MakeRef<TClockRoot>(clock).get());
  control->SetSVG(Lines(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 50">)"
                        R"(<rect width="100" height="50" fill="#f00"><set attributeName="fill" to="#00f" begin="1s"/>)"
                        R"(</rect></svg>)"));
  std::vector<std::string> downs;
  control->OnMouseDown = [&](fmx::TControl*, fmx::TMouseButton, fmx::TShiftState, float aX, float aY) {
    downs.push_back(std::to_string(int(aX)) + "," + std::to_string(int(aY)));
  };
  auto timer = TVektAnimationTimer::Create(nullptr);
  control->SetAnimationTimer(timer.get());
  ASSERT_TRUE(FHost->Show(*form, "animation"));
  // The form is 200 by 100 device pixels at scale 2, so index 50 * 200 + 100 is its middle. An
  // empty grab gives 0, which is neither of the awaited colours, so polling continues.
  const auto centre = [&] {
    const std::vector<uint32_t> pixels = Capture(*form, 200, 100);
    return pixels.empty() ? 0u : pixels[50 * 200 + 100];
  };
  // Red has to be on the window before the clock moves; otherwise blue could come from the first
  // paint and would say nothing about the timer.
  ASSERT_TRUE(PumpUntil([&] { return centre() == 0xFF0000u; }));
  timer->SetIsStarted(true);
  // Takes the time past the begin of 1s, after which the set element turns the fill blue.
  clock = 1500;
  EXPECT_TRUE(PumpUntil([&] { return centre() == 0x0000FFu; })) << "no frame reached the window";
  timer->SetIsStarted(false);
  // Device pixels on the window are half units in the form.
  Click(*form, 60, 40);
  EXPECT_TRUE(PumpUntil([&] { return !downs.empty(); }));
  // Device point 60,40 divided by the scale of 2 is 30,20. The control sits at the form's origin,
  // so its local point is the same. The one-entry list also rules out a second press event.
  EXPECT_EQ(downs, std::vector<std::string>{"30,20"});
  FHost->Hide(*form);
}

}  // namespace
}  // namespace vekt
