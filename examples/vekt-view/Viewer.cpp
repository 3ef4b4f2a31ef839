/*
 * Shows one SVG document in a window and runs the event loop until the application terminates or a
 * requested picture has been taken. RunViewer checks that the file can be read, then picks the
 * kind of control; both desktop kinds share the template Show. Show loads the document first, then
 * connects to the X server, puts the control on a form, links the timer and pumps messages. The
 * application object, the swap chain hook and the control hold plain links to objects local to
 * Show, so the end of Show undoes those links before the objects go.
 */
#include "Viewer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "Common/Elements/AnimationTimer.h"
#include "Grab.h"
#include "ShownDocument.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/x11/X11WindowSystem.h"
#include "platform/x11/X11SwapChain.h"
#include "windows/Controls/Control.h"
#include "windows/Controls/WinControl.h"
#include "windows/Package.h"
#include "windows/Render/ContextD2d3D.h"

namespace vekt::view {

namespace pvcl = platform::vcl;
using Clock = std::chrono::steady_clock;

namespace {

template <class T>
int Show(const TViewerOptions& aOptions, std::ostream& aEvents, std::ostream& aErrors) {
  TShownDocument<T> shown;
  std::string error;
  // Loading comes before the display is opened, so a bad document returns 2 even where no X server
  // is running.
  if (!shown.Load(aOptions.Input, error)) {
    aErrors << "vekt-view: " << aOptions.Input << ": " << error << '\n';
    return 2;
  }
  T& control = shown.Control();
  std::unique_ptr<pvcl::TX11WindowSystem> system = pvcl::TX11WindowSystem::Open();
  if (!system) {
    aErrors << "vekt-view: no X display to show the window on (is DISPLAY set?)\n";
    return 1;
  }
  pvcl::Application().SetWindowSystem(system.get());
  // The windowed control presents through a swap chain on its X window.
  RefPtr<d3d11::IDXGIFactory> factory = TSVGContextD2d3D::GetDXGIFactory();
  if (factory) platform::x11::InstallX11SwapChains(*factory, RefPtr<platform::x11::TX11Display>(&system->GetDisplay()));

  // The inner block ends the life of the form and the timer while the window system is still
  // installed; only after it are the swap chain hook and the window system removed.
  int status = 0;
  {
    auto timer = TVektAnimationTimer::Create(nullptr);
    auto form = MakeRef<pvcl::TForm>();
    form->SetCaption("vekt-view: " + std::filesystem::path(aOptions.Input).filename().string());
    form->SetColor(pvcl::clWhite);
    // The window opens at the document's own size, held between the two limits on each side
    // separately, so a very wide drawing may open with other proportions.
    form->SetClientSize(std::clamp(control.GetWidth(), kMinWindowSide, kMaxWindowSide),
                        std::clamp(control.GetHeight(), kMinWindowSide, kMaxWindowSide));
    control.SetAlign(pvcl::alClient);
    control.SetParent(form.get());
    control.OnSVGEvent = [&aEvents](IInterface*, ISVGRoot*, ISVGEvent* aEvent, const std::string&) {
      PrintEvent(aEvents, aEvent);
    };
    // The handler captures the local form by reference rather than holding a counted one, which
    // would make the form own itself. The message loop must therefore stay inside this block.
    form->OnKeyDown = [&form](IInterface*, uint16_t& aKey, TShiftState) {
      if (aKey == pvcl::VK_ESCAPE) form->Close();
    };
    StartAnimation(control, *timer, aOptions);
    pvcl::Application().SetMainForm(form.get());
    form->Show();

    const uint64_t window = form->GetHandle();
    const Clock::time_point mapDeadline = Clock::now() + kMapTimeout;
    // Waits in steps of at most 10 ms until the window is viewable. Once the deadline passes the
    // code goes on regardless, so a window that is never mapped cannot block here.
    while (!WindowViewable(system->GetDisplay(), window) && Clock::now() < mapDeadline && !pvcl::Application().GetTerminated())
      pvcl::Application().HandleMessage(10);
    // The delay counts from here, so time spent waiting for the window is not part of it. With a
    // delay of 0 the first pass of the loop grabs.
    const Clock::time_point grabAt = Clock::now() + std::chrono::milliseconds(aOptions.GrabAfterMs);
    while (!pvcl::Application().GetTerminated()) {
      int timeout = -1;
      if (!aOptions.GrabTo.empty()) {
        // Rounding up keeps the grab from coming early: 0.4 ms left gives 1 and one more wait,
        // while rounding down would give 0 and grab at once.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(grabAt - Clock::now()).count();
        if (left <= 0) {
          pvcl::Application().ProcessMessages();
          if (!GrabWindowToPng(system->GetDisplay(), window, form->GetClientWidth(), form->GetClientHeight(),
                               aOptions.GrabTo, error)) {
            aErrors << "vekt-view: " << error << '\n';
            status = 1;
          }
          break;
        }
        // The cap keeps a long delay within int: with 5000 ms left the loop waits at most 1000 and
        // then works out the rest again.
        timeout = int(std::min<long long>(left, 1000));
      }
      pvcl::Application().HandleMessage(timeout);
    }
    timer->SetIsStarted(false);
    control.SetAnimationTimer(nullptr);
    control.SetParent(nullptr);
    pvcl::Application().SetMainForm(nullptr);
  }
  if (factory) platform::x11::InstallX11SwapChains(*factory, nullptr);
  pvcl::Application().SetWindowSystem(nullptr);
  return status;
}

}  // namespace

int RunViewer(const TViewerOptions& aOptions, std::ostream& aEvents, std::ostream& aErrors) {
  vcl::InitializePackage();
  std::error_code error;
  // The error_code overload reports a missing path as false instead of throwing. Opening the
  // stream as well catches a regular file that exists but may not be read.
  if (!std::filesystem::is_regular_file(aOptions.Input, error) || !std::ifstream(aOptions.Input)) {
    aErrors << "vekt-view: cannot read " << aOptions.Input << '\n';
    return 2;
  }
  if (aOptions.CrossPlatform) return ShowCrossPlatform(aOptions, aEvents, aErrors);
  if (aOptions.Windowed) return Show<vcl::TVektWinControl>(aOptions, aEvents, aErrors);
  return Show<vcl::TVektControl>(aOptions, aEvents, aErrors);
}

}  // namespace vekt::view
