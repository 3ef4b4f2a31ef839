#pragma once
// Forms (top-level windowed controls) and the application object that
// runs the event loop: window-system events, main-thread calls and paints
// of invalidated windows, waiting for them without fixed sleeps.

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"

namespace vekt::platform::vcl {

enum class TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };

// Modal results: how a modal form was closed.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;

class TCustomForm : public TCustomControl {
 public:
  TCustomForm();
  ~TCustomForm() override;

  std::string ClassName() const override { return "TCustomForm"; }
  void PublishProperties(rtl::TPropertyPublisher& aPublisher) override;

  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& aValue);
  int GetPixelsPerInch() const { return FPixelsPerInch; }
  // Scales the form and its controls to aValue dots per inch (a
  // TChangeScaleMessage goes out first).
  void ScaleForPPI(int aValue);

  void Show();
  void Hide();
  // Shows the form and runs the event loop until ModalResult is set (a
  // button with a modal result sets it) or the form closes; answers the
  // result (mrCancel when closed without one) and hides the form. Raises
  // without a window system (offscreen nobody can answer it).
  TModalResult ShowModal();
  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult aValue) { FModalResult = aValue; }
  // Asks OnClose; hides (or, with caFree, releases) the form.
  void Close();
  void ChangeScale(int aM, int aD, bool aIsDpiChange) override;
  void WndProc(TMessage& aMessage) override;

  TNotifyEvent OnPaint;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  std::function<void(rtl::IInterface* Sender, TCloseAction& Action)> OnClose;

 protected:
  void CreateParams(TCreateParams& aParams) override;
  void Paint() override;

 private:
  std::string FCaption;
  int FPixelsPerInch = 96;
  TModalResult FModalResult = mrNone;
};

// The form a control sits on (null when it is on none).
TCustomForm* GetParentForm(TControl* aControl);

class TForm : public TCustomForm {
 public:
  std::string ClassName() const override { return "TForm"; }
};

using TExceptionEvent = std::function<void(const std::exception& aError)>;

class TApplication {
 public:
  TApplication() = default;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The window system windowed controls get their windows from; null
  // (the default) for offscreen windows. The caller keeps it alive while
  // any window of it exists.
  void SetWindowSystem(TWindowSystem* aSystem) { FWindowSystem = aSystem; }
  TWindowSystem* GetWindowSystem() const { return FWindowSystem; }

  TCustomForm* GetMainForm() const { return FMainForm; }
  // The first form shown becomes the main form unless one is set.
  void SetMainForm(TCustomForm* aForm) { FMainForm = aForm; }

  // Handles everything waiting (events, main-thread calls, paints) without
  // waiting for more.
  void ProcessMessages();
  // Waits up to aTimeoutMs (negative: without limit) for an event or a
  // main-thread call, handles what came and paints; answers whether
  // anything came.
  bool HandleMessage(int aTimeoutMs = -1);
  // Runs the loop until Terminate or the main form closes.
  void Run();
  void Terminate() { FTerminated = true; }
  bool GetTerminated() const { return FTerminated; }

  // Reports an exception through OnException, or the handler set here
  // (stderr by default); never waits for a user while headless.
  void ShowException(const std::exception& aError);
  void SetExceptionHandler(TExceptionEvent aHandler) { FExceptionHandler = std::move(aHandler); }
  // Shows the exception being handled (call from a catch block).
  void HandleException();
  TExceptionEvent OnException;

  // The control the mouse is over, and the one that has the mouse while
  // a button is down.
  TControl* GetMouseControl() const { return FMouseControl; }
  TControl* GetCaptureControl() const { return FCaptureControl; }
  // The control that takes typed keys (one in the application): its form
  // hands keys to it. Changing it sends CM_EXIT to the old one and
  // CM_ENTER to the new one.
  TControl* GetFocusedControl() const { return FFocusedControl; }
  void SetFocusedControl(TControl* aControl);

  // Paints every window with an invalid part.
  void PaintInvalidWindows();

 private:
  friend class TControl;
  friend class TWinControl;
  friend class TCustomForm;
  // Routes a mouse message that reached a window to the control under the
  // point (or the capturing one) and tracks enter and leave.
  void RouteMouse(TWinControl& aWindow, TMessage& aMessage);
  void SetMouseControl(TControl* aControl);
  void ControlDestroying(TControl* aControl);
  void AddInvalid(TWinControl* aControl);
  void RemoveInvalid(TWinControl* aControl);

  TWindowSystem* FWindowSystem = nullptr;
  TCustomForm* FMainForm = nullptr;
  bool FTerminated = false;
  TExceptionEvent FExceptionHandler;
  TControl* FMouseControl = nullptr;
  TControl* FCaptureControl = nullptr;
  TControl* FFocusedControl = nullptr;
  std::vector<TWinControl*> FInvalid;
};

// The application of this process (main thread only).
TApplication& Application();

}  // namespace vekt::platform::vcl
