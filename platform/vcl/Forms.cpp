/*
 * Runs forms and the message loop that serves them. A form shows, hides and closes its window, and
 * ShowModal pumps the application's HandleMessage until a result is set or the form is hidden.
 * Each pass of that loop handles window events, then calls queued for the main thread, then
 * repaints the windows collected in FInvalid. The application also tracks the focused, hovered and
 * capturing controls as plain pointers, so ControlDestroying must clear them when a control goes
 * away.
 */
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <iostream>

#include "platform/rtl/Threads.h"
#include "platform/vcl/Messaging.h"

namespace vekt::platform::vcl {

// TCustomForm

TCustomForm::TCustomForm() {
  SetVisible(false);
  SetBounds(0, 0, 320, 240);
  SetParentColor(false);
  SetColor(clBtnFace);
}

TCustomForm::~TCustomForm() {
  // The application must not keep a pointer to a form that is gone.
  if (Application().GetMainForm() == this) Application().SetMainForm(nullptr);
}

void TCustomForm::SetCaption(const std::string& aValue) {
  // The text is kept even without a window, because CreateParams passes it on when one is created
  // later.
  FCaption = aValue;
  if (GetWindowHost()) GetWindowHost()->SetCaption(aValue);
}

void TCustomForm::PublishProperties(rtl::TPropertyPublisher& aPublisher) {
  TCustomControl::PublishProperties(aPublisher);
  aPublisher.String("Caption", FCaption, "", [this](std::string aValue) { SetCaption(aValue); });
}

void TCustomForm::CreateParams(TCreateParams& aParams) {
  TCustomControl::CreateParams(aParams);
  aParams.Caption = FCaption;
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::Show() {
  // The first form shown becomes the main form if none is set, so closing it later ends the
  // application.
  if (!Application().GetMainForm()) Application().SetMainForm(this);
  SetVisible(true);
  // The window must exist before the next line uses its host.
  HandleNeeded();
  GetWindowHost()->SetVisible(true);
  if (OnShow) OnShow(this);
}

void TCustomForm::Hide() {
  SetVisible(false);
  if (GetWindowHost()) GetWindowHost()->SetVisible(false);
  if (OnHide) OnHide(this);
}

// OnClose may change the action: caNone keeps the form open, caHide only hides it, and caFree also
// destroys the window and removes the form from its owner. The extra reference keeps the object
// alive until the end, since the handler or the removal may drop the last other one.
void TCustomForm::Close() {
  TCloseAction action = TCloseAction::caHide;
  rtl::RefPtr<TControl> keep(this);
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  Hide();
  if (Application().GetMainForm() == this) Application().Terminate();
  if (action == TCloseAction::caFree) {
    DestroyHandle();
    if (GetOwner()) GetOwner()->RemoveComponent(this);
  }
}

// A result left from an earlier run is cleared first, or the loop would end at once. Closing the
// window hides the form without setting a result, which then counts as mrCancel.
TModalResult TCustomForm::ShowModal() {
  // Offscreen, nobody could answer the form: the loop would never end.
  if (!Application().GetWindowSystem()) throw rtl::Exception("Cannot show a modal form without a display");
  FModalResult = mrNone;
  rtl::RefPtr<TControl> keep(this);
  Show();
  while (FModalResult == mrNone && GetVisible()) Application().HandleMessage(-1);
  if (FModalResult == mrNone) FModalResult = mrCancel;
  if (GetVisible()) Hide();
  return FModalResult;
}

// The search starts with the control itself, so a form yields itself; null is returned when no
// form is found up the chain.
TCustomForm* GetParentForm(TControl* aControl) {
  for (TControl* c = aControl; c; c = c->GetParent())
    if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
  return nullptr;
}

void TCustomForm::WndProc(TMessage& aMessage) {
  if (aMessage.Msg == WM_CLOSE) {
    Close();
    return;
  }
  // Keys go to the focused control when it sits on this form and takes
  // input; otherwise the form takes them.
  if (aMessage.Msg == WM_KEYDOWN || aMessage.Msg == WM_CHAR) {
    TControl* focused = Application().GetFocusedControl();
    // Excluding the form itself prevents endless recursion, as its WndProc would be entered again.
    if (focused && focused != this && focused->IsShowing() && focused->GetEnabled() &&
        GetParentForm(focused) == this) {
      rtl::RefPtr<TControl> keep(focused);
      focused->WndProc(aMessage);
      return;
    }
  }
  TCustomControl::WndProc(aMessage);
}

void TCustomForm::ChangeScale(int aM, int aD, bool aIsDpiChange) {
  // Equal values change nothing, and a zero divisor is refused. Sizes scale by aM / aD, and the
  // message goes out before they change.
  if (aM == aD || aD == 0) return;
  TMessageManager::DefaultManager().SendMessage(this, TChangeScaleMessage(this, aM, aD, aIsDpiChange));
  // The form keeps its place on the screen; its size and children scale.
  const int left = GetLeft(), top = GetTop();
  TWinControl::ChangeScale(aM, aD, aIsDpiChange);
  SetBounds(left, top, GetWidth(), GetHeight());
}

void TCustomForm::ScaleForPPI(int aValue) {
  if (aValue <= 0 || aValue == FPixelsPerInch) return;
  // Scaling is relative to the current density, not the first one: going from 96 to 144 and then
  // to 120 scales by 144/96 and then by 120/144.
  const int old = FPixelsPerInch;
  FPixelsPerInch = aValue;
  ChangeScale(aValue, old, true);
}

// TApplication

TApplication& Application() {
  // Created on the first call, so it is ready whenever other code first asks for it.
  static TApplication application;
  return application;
}

// OnException goes first, then FExceptionHandler; the error stream is used only when neither is
// set.
void TApplication::ShowException(const std::exception& aError) {
  if (OnException) {
    OnException(aError);
    return;
  }
  if (FExceptionHandler) {
    FExceptionHandler(aError);
    return;
  }
  std::cerr << aError.what() << '\n';
}

// Call this only inside a catch block: the bare throw raises the current exception again to learn
// its type, and without one it ends the program.
void TApplication::HandleException() {
  try {
    throw;
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    ShowException(rtl::Exception("Unknown exception"));
  }
}

void TApplication::AddInvalid(TWinControl* aControl) {
  // A window waits at most once, however often it is invalidated before the next pass.
  if (std::find(FInvalid.begin(), FInvalid.end(), aControl) == FInvalid.end()) FInvalid.push_back(aControl);
}

void TApplication::RemoveInvalid(TWinControl* aControl) { std::erase(FInvalid, aControl); }

void TApplication::PaintInvalidWindows() {
  // Only the windows waiting now: one that invalidates itself while it
  // paints waits for the next pass.
  std::vector<TWinControl*> windows = std::move(FInvalid);
  FInvalid.clear();
  for (TWinControl* window : windows) {
    // Each window has its own try, so one that fails to paint does not keep the others from it.
    try {
      window->Update();
    } catch (...) {
      HandleException();
    }
  }
}

// Handles what is pending without waiting, whereas HandleMessage can block.
void TApplication::ProcessMessages() {
  try {
    if (FWindowSystem) FWindowSystem->ProcessEvents(0);
    rtl::CheckSynchronize(0);
  } catch (...) {
    HandleException();
  }
  PaintInvalidWindows();
}

bool TApplication::HandleMessage(int aTimeoutMs) {
  bool handled = false;
  // Windows waiting to be painted are not kept waiting.
  if (!FInvalid.empty()) aTimeoutMs = 0;
  try {
    if (FWindowSystem) {
      handled = FWindowSystem->ProcessEvents(aTimeoutMs);
      // CheckSynchronize stands first so that it runs even when events were handled; the other way
      // round, || would skip it.
      handled = rtl::CheckSynchronize(0) || handled;
    } else {
      // Headless there is nothing but main-thread calls to wait for.
      handled = rtl::CheckSynchronize(aTimeoutMs < 0 ? 100 : aTimeoutMs);
    }
  } catch (...) {
    HandleException();
  }
  PaintInvalidWindows();
  return handled;
}

void TApplication::Run() {
  // Cleared before the main form is shown, so a Terminate called from its OnShow still ends the
  // loop.
  FTerminated = false;
  if (FMainForm && !FMainForm->GetVisible()) FMainForm->Show();
  while (!FTerminated) HandleMessage(-1);
}

void TApplication::SetMouseControl(TControl* aControl) {
  if (FMouseControl == aControl) return;
  TControl* old = FMouseControl;
  // Stored before the leave message, whose handler may move the mouse control again; the enter
  // message is sent only if aControl is still the current one.
  FMouseControl = aControl;
  if (old) old->Perform(CM_MOUSELEAVE);
  if (aControl && FMouseControl == aControl) aControl->Perform(CM_MOUSEENTER);
}

void TApplication::RouteMouse(TWinControl& aWindow, TMessage& aMessage) {
  rtl::RefPtr<TControl> keepWindow(&aWindow);
  const TPoint pt = LParamToPoint(aMessage.LParam);
  TControl* target = FCaptureControl;
  if (!target) {
    target = &aWindow;
    // Only children without a window of their own are picked here; over a windowed child the
    // message stays with aWindow. A disabled target drops it before the hover state changes.
    if (TControl* child = aWindow.ControlAtPos(pt); child && !dynamic_cast<TWinControl*>(child)) target = child;
    if (!target->GetEnabled()) return;
  }
  SetMouseControl(target);
  if (!target) return;
  TPoint local = pt;
  if (target != &aWindow) {
    // Going through screen coordinates also works when a capturing control lies in another window.
    // With the window at (100,100) and the target at (110,120), point (15,30) becomes (5,10).
    const TPoint origin = target->ClientToScreen({});
    const TPoint windowOrigin = aWindow.ClientToScreen({});
    local = {pt.X - (origin.X - windowOrigin.X), pt.Y - (origin.Y - windowOrigin.Y)};
  }
  rtl::RefPtr<TControl> keep(target);
  const bool down = aMessage.Msg == WM_LBUTTONDOWN || aMessage.Msg == WM_RBUTTONDOWN || aMessage.Msg == WM_MBUTTONDOWN ||
                    aMessage.Msg == WM_LBUTTONDBLCLK;
  const bool up = aMessage.Msg == WM_LBUTTONUP || aMessage.Msg == WM_RBUTTONUP || aMessage.Msg == WM_MBUTTONUP;
  // From the press on, messages go to this control even when the pointer leaves it, until a button
  // is released.
  if (down && (target->GetControlStyle() & csCaptureMouse)) FCaptureControl = target;
  TMessage routed{aMessage.Msg, aMessage.WParam, PointToLParam(local.X, local.Y), 0};
  // The window itself takes the message as a control; re-entering its
  // WndProc would route it again.
  if (dynamic_cast<TWinControl*>(target))
    target->TControl::WndProc(routed);
  else
    target->WndProc(routed);
  aMessage.Result = routed.Result;
  if (up) FCaptureControl = nullptr;
}

void TApplication::SetFocusedControl(TControl* aControl) {
  if (FFocusedControl == aControl) return;
  rtl::RefPtr<TControl> keepNew(aControl);
  if (TControl* old = FFocusedControl) {
    rtl::RefPtr<TControl> keepOld(old);
    // The focus is empty while CM_EXIT runs, so a control set by the handler can be told apart and
    // wins over aControl. keepNew protects aControl in case the handler releases it.
    FFocusedControl = nullptr;
    old->Perform(CM_EXIT);
  }
  // An exit handler may have moved the focus itself.
  if (FFocusedControl) return;
  FFocusedControl = aControl;
  if (aControl) aControl->Perform(CM_ENTER);
}

// The pointers are simply cleared, with no exit or leave message to a control that is being
// destroyed.
void TApplication::ControlDestroying(TControl* aControl) {
  if (FFocusedControl == aControl) FFocusedControl = nullptr;
  if (FMouseControl == aControl) FMouseControl = nullptr;
  if (FCaptureControl == aControl) FCaptureControl = nullptr;
}

}  // namespace vekt::platform::vcl
