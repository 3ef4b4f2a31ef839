// The viewer's cross-platform window: the document in the cross-platform
// TVektControl on a toolkit form shown as an X11 window.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

#include "Common/Elements/AnimationTimer.h"
#include "Grab.h"
#include "ShownDocument.h"
#include "Viewer.h"
#include "crossplatform/ControlFMX.h"
#include "crossplatform/Package.h"
#include "platform/fmx/Forms.h"
#include "platform/fmx/x11/X11FormHost.h"
#include "platform/x11/X11EventLoop.h"

namespace vekt::view {

namespace fmx = platform::fmx;
using Clock = std::chrono::steady_clock;

// Returns 2 when the document cannot be loaded, 1 when there is no display, the window cannot be
// made or the grab fails, and otherwise 0, even if the window is closed before the grab.
int ShowCrossPlatform(const TViewerOptions& aOptions, std::ostream& aEvents, std::ostream& aErrors) {
  vekt::fmx::InitializePackage();
  TShownDocument<TVektControl> shown;
  std::string error;
  if (!shown.Load(aOptions.Input, error)) {
    aErrors << "vekt-view: " << aOptions.Input << ": " << error << '\n';
    return 2;
  }
  TVektControl& control = shown.Control();
  RefPtr<platform::x11::TX11Display> display = platform::x11::TX11Display::Open();
  if (!display) {
    aErrors << "vekt-view: no X display to show the window on (is DISPLAY set?)\n";
    return 1;
  }
  platform::x11::TX11EventLoop loop(display);
  fmx::TX11FormHost host(loop);

  int status = 0;
  auto timer = TVektAnimationTimer::Create(nullptr);
  auto form = MakeRef<fmx::TForm>();
  // Clamping comes before rounding, so a huge side cannot overflow the int: 100000 becomes 4096,
  // and 0.5 becomes 16.
  const auto side = [](float aValue) {
    return int(std::lround(std::clamp(aValue, float(kMinWindowSide), float(kMaxWindowSide))));
  };
  form->SetClientSize(side(control.GetWidth()), side(control.GetHeight()));
  control.SetBounds(0, 0, float(form->GetClientWidth()), float(form->GetClientHeight()));
  control.SetParent(form.get());
  control.OnSVGEvent = [&aEvents](fmx::TControl*, ISVGRoot*, ISVGEvent* aEvent, const std::string&) {
    PrintEvent(aEvents, aEvent);
  };
  StartAnimation(control, *timer, aOptions);
  bool closed = false;
  host.OnClose = [&closed](fmx::TCustomForm&) { closed = true; };
  if (!host.Show(*form, "vekt-view: " + std::filesystem::path(aOptions.Input).filename().string())) {
    aErrors << "vekt-view: the window could not be made\n";
    status = 1;
    // Skips both loops below yet still runs the detaching steps at the end.
    closed = true;
  }
  const uint64_t window = host.GetHandle(*form);
  const Clock::time_point mapDeadline = Clock::now() + kMapTimeout;
  while (!closed && !WindowViewable(*display, window) && Clock::now() < mapDeadline) host.ProcessEvents(10);
  // The delay counts from here, after the wait for the window, so time spent mapping it does not
  // use up the delay.
  const Clock::time_point grabAt = Clock::now() + std::chrono::milliseconds(aOptions.GrabAfterMs);
  while (!closed) {
    int timeout = -1;
    if (!aOptions.GrabTo.empty()) {
      // Rounded up, so 0.4 ms left counts as 1 and the grab is never early.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(grabAt - Clock::now()).count();
      if (left <= 0) {
        // Handles waiting events and repaints first, so that the grab reads current pixels.
        host.ProcessEvents(0);
        host.PaintInvalidForms();
        if (!GrabWindowToPng(*display, window, form->GetClientWidth(), form->GetClientHeight(), aOptions.GrabTo,
                             error)) {
          aErrors << "vekt-view: " << error << '\n';
          status = 1;
        }
        break;
      }
      // The cap also keeps a long delay within int; the time left is worked out anew on each pass.
      timeout = int(std::min<long long>(left, 1000));
    }
    host.ProcessEvents(timeout);
    // The control fills the client area as the window is resized.
    const float width = float(form->GetClientWidth()), height = float(form->GetClientHeight());
    if (control.GetWidth() != width || control.GetHeight() != height) control.SetSize(width, height);
  }
  // The shown document was declared before the timer and form, so it is destroyed after them; its
  // control must let go of both while they still exist.
  timer->SetIsStarted(false);
  control.SetAnimationTimer(nullptr);
  host.Hide(*form);
  control.SetParent(nullptr);
  return status;
}

}  // namespace vekt::view
