/*
 * Shows forms as X11 windows. Each TWindow paints its form into a bitmap, copies that to the X
 * window, and turns X events into the form's mouse, key and resize calls. FWindows maps a form to
 * its window; showing, hiding and handle lookup work on that map. ProcessEvents does one round,
 * first dispatching events and then repainting forms with a pending update, and ShowModal repeats
 * such rounds until the form has a result or loses its window.
 */
#include "platform/fmx/x11/X11FormHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "platform/x11/X11Keys.h"
#include "platform/x11/X11Window.h"

namespace vekt::platform::fmx {

namespace {

// X reports the state from just before the event: a left press arrives without Button1Mask, its
// release with it.
rtl::TShiftState ShiftFromState(unsigned aState) {
  rtl::TShiftState shift = 0;
  if (aState & ShiftMask) shift |= rtl::ssShift;
  if (aState & ControlMask) shift |= rtl::ssCtrl;
  if (aState & Mod1Mask) shift |= rtl::ssAlt;
  if (aState & Button1Mask) shift |= rtl::ssLeft;
  if (aState & Button2Mask) shift |= rtl::ssMiddle;
  if (aState & Button3Mask) shift |= rtl::ssRight;
  return shift;
}

// Runs a step of a form's handling; what it raises is shown, not passed
// into the event loop.
template <class Step>
void Guarded(Step&& aStep) {
  try {
    aStep();
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

}  // namespace

class TX11FormHost::TWindow {
 public:
  TWindow(TX11FormHost& aHost, TCustomForm& aForm, const std::string& aCaption) : FHost(aHost), FForm(&aForm) {
    // Painted before the window exists, because the picture's size decides the window's size. X
    // refuses a zero width or height, hence the minimum of 1.
    FForm->PaintTo(FPicture);
    x11::TX11Display& display = FHost.FLoop.GetDisplay();
    FWindow = x11::CreateX11Window(display, std::max(FPicture.Width(), 1), std::max(FPicture.Height(), 1),
                                   aCaption.c_str());
    // Show sees the zero handle and drops this object; the destructor then has nothing to undo.
    if (!FWindow) return;
    Display* x = display.GetDisplay();
    XSelectInput(x, static_cast<Window>(FWindow),
                 StructureNotifyMask | ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                     KeyPressMask);
    // With this protocol set, the window manager's close button sends a ClientMessage instead of
    // cutting the connection.
    FDeleteWindow = XInternAtom(x, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(x, static_cast<Window>(FWindow), &FDeleteWindow, 1);
    FHost.FLoop.AddWindow(FWindow, [this](const XEvent& aEvent) { HandleEvent(aEvent); });
    Present();
  }

  ~TWindow() {
    if (!FWindow) return;
    // The loop's callback holds this object's address, so it is removed before the window goes.
    FHost.FLoop.RemoveWindow(FWindow);
    x11::DestroyX11Window(FHost.FLoop.GetDisplay(), FWindow);
  }

  x11::HWND Handle() const { return FWindow; }
  bool NeedsPaint() const { return !FForm->GetUpdateRect().IsEmpty(); }

  void Paint() {
    FForm->PaintTo(FPicture);
    const int width = std::max(FPicture.Width(), 1), height = std::max(FPicture.Height(), 1);
    // The form may have changed its own size. The new size is noted here, so the ConfigureNotify
    // that answers the resize is not taken for one by the user.
    if (width != FWidth || height != FHeight) {
      XResizeWindow(FHost.FLoop.GetDisplay().GetDisplay(), static_cast<Window>(FWindow), unsigned(width),
                    unsigned(height));
      FWidth = width;
      FHeight = height;
    }
    Present();
  }

 private:
  void Present() {
    FWidth = std::max(FPicture.Width(), 1);
    FHeight = std::max(FPicture.Height(), 1);
    if (!FPicture.IsEmpty()) x11::PresentImage(FHost.FLoop.GetDisplay(), FWindow, FPicture.Surface());
  }

  // Device pixels to the form's client units.
  float Scale() const {
    const float scale = FForm->GetSceneScale();
    // Positions are divided by this, so a zero, negative or non-finite scale falls back to 1.
    return std::isfinite(scale) && scale > 0 ? scale : 1.0f;
  }

  void HandleEvent(const XEvent& aEvent) {
    // The form stays while its handlers run, even if one hides it.
    rtl::RefPtr<TCustomForm> form(FForm.get());
    // A handler may hide the form, which destroys this TWindow, so the cases read what they need
    // from members before calling out and touch none afterwards.
    switch (aEvent.type) {
      case Expose:
        // A count above zero means more exposures follow; the last one copies the stored picture
        // without asking the form to paint.
        if (aEvent.xexpose.count == 0) Present();
        break;
      case ConfigureNotify: {
        const int width = aEvent.xconfigure.width, height = aEvent.xconfigure.height;
        // Moving a window also sends this event, with the size unchanged.
        if (width == FWidth && height == FHeight) break;
        FWidth = width;
        FHeight = height;
        Guarded([&] {
          // A width of 300 pixels at a scale of 1.5 becomes 200 client units.
          form->SetClientSize(static_cast<int>(std::lround(width / Scale())),
                              static_cast<int>(std::lround(height / Scale())));
        });
        break;
      }
      case ButtonPress:
      case ButtonRelease: {
        const XButtonEvent& e = aEvent.xbutton;
        rtl::TMouseButton button;
        switch (e.button) {
          case Button1: button = rtl::mbLeft; break;
          case Button2: button = rtl::mbMiddle; break;
          case Button3: button = rtl::mbRight; break;
          default: return;  // wheel steps
        }
        const float x = float(e.x) / Scale(), y = float(e.y) / Scale();
        const rtl::TShiftState shift = ShiftFromState(e.state);
        Guarded([&] {
          if (aEvent.type == ButtonPress)
            form->MouseDown(button, shift, x, y);
          else
            form->MouseUp(button, shift, x, y);
        });
        break;
      }
      case KeyPress: {
        // The symbol with the modifiers applied: shift gives upper case.
        KeySym sym = NoSymbol;
        char buffer[8];
        XLookupString(const_cast<XKeyEvent*>(&aEvent.xkey), buffer, sizeof buffer, &sym, nullptr);
        const rtl::TShiftState shift = ShiftFromState(aEvent.xkey.state);
        uint16_t key = x11::VirtualKeyOf(sym);
        // With Ctrl or Alt held a key types nothing.
        char32_t keyChar = shift & (rtl::ssCtrl | rtl::ssAlt) ? 0 : x11::KeyCharOf(sym);
        if (!key && !keyChar) break;
        // A typed character comes as a character, not also as its key.
        if (keyChar) key = 0;
        Guarded([&] { form->KeyDown(key, keyChar, shift); });
        break;
      }
      case MotionNotify:
        Guarded([&] {
          form->MouseMove(ShiftFromState(aEvent.xmotion.state), float(aEvent.xmotion.x) / Scale(),
                          float(aEvent.xmotion.y) / Scale());
        });
        break;
      case ClientMessage:
        // The request alone closes nothing: OnClose decides, and without a handler the window
        // stays.
        if (static_cast<Atom>(aEvent.xclient.data.l[0]) == FDeleteWindow && FHost.OnClose)
          Guarded([&] { FHost.OnClose(*form); });
        break;
      default:
        break;
    }
  }

  TX11FormHost& FHost;
  // Holds the form as long as its window exists, which keeps the plain pointers used as keys in
  // FWindows valid.
  rtl::RefPtr<TCustomForm> FForm;
  // The last painted picture, kept to answer exposures.
  TBitmap FPicture;
  x11::HWND FWindow = 0;
  Atom FDeleteWindow = 0;
  // The last known window size in device pixels, used to tell real resizes from other
  // ConfigureNotify events.
  int FWidth = 0;
  int FHeight = 0;
};

TX11FormHost::TX11FormHost(x11::TX11EventLoop& aLoop) : FLoop(aLoop) {}

// Defined here because destroying the windows needs the complete TWindow.
TX11FormHost::~TX11FormHost() = default;

bool TX11FormHost::Show(TCustomForm& aForm, const std::string& aCaption) {
  if (FWindows.count(&aForm)) return true;
  auto window = std::make_unique<TWindow>(*this, aForm, aCaption);
  if (!window->Handle()) return false;
  FWindows.emplace(&aForm, std::move(window));
  return true;
}

void TX11FormHost::Hide(TCustomForm& aForm) { FWindows.erase(&aForm); }

TModalResult TX11FormHost::ShowModal(TCustomForm& aForm) {
  // Cleared first, or a result left from an earlier showing would end the loop at once.
  aForm.SetModalResult(mrNone);
  if (!Show(aForm, aForm.GetCaption())) return mrCancel;
  // A close of this window cancels; other windows keep their handler.
  std::function<void(TCustomForm&)> previous = OnClose;
  // Calls for nested modal forms chain: each handler takes its own form and passes the others to
  // the one before it.
  OnClose = [&aForm, previous](TCustomForm& aClosed) {
    if (&aClosed == &aForm)
      aForm.SetModalResult(mrCancel);
    else if (previous)
      previous(aClosed);
  };
  struct TRestore {
    TX11FormHost& Host;
    TCustomForm& Form;
    std::function<void(TCustomForm&)> Previous;
    // Runs on every way out, exceptions included, and after the return value has been read from
    // the form.
    ~TRestore() {
      Host.OnClose = std::move(Previous);
      Host.Hide(Form);
    }
  } restore{*this, aForm, std::move(previous)};
  while (aForm.GetModalResult() == mrNone && GetHandle(aForm)) ProcessEvents(100);
  // No result here means that the window was hidden without one, which counts as a cancel.
  return aForm.GetModalResult() == mrNone ? mrCancel : aForm.GetModalResult();
}

x11::HWND TX11FormHost::GetHandle(const TCustomForm& aForm) const {
  auto it = FWindows.find(&aForm);
  return it == FWindows.end() ? 0 : it->second->Handle();
}

void TX11FormHost::PaintInvalidForms() {
  // Only the forms waiting now; a form hidden by another's paint handler
  // is skipped.
  std::vector<const TCustomForm*> waiting;
  for (const auto& [form, window] : FWindows) {
    // Collected first, because a paint handler may show or hide forms and so change the map during
    // the iteration.
    if (window->NeedsPaint()) waiting.push_back(form);
  }
  for (const TCustomForm* form : waiting) {
    auto it = FWindows.find(form);
    if (it != FWindows.end()) Guarded([&] { it->second->Paint(); });
  }
}

bool TX11FormHost::ProcessEvents(int aTimeoutMs) {
  for (const auto& entry : FWindows) {
    // With a paint pending the loop must not sleep; events already queued are still handled before
    // it.
    if (entry.second->NeedsPaint()) aTimeoutMs = 0;
  }
  bool handled = false;
  try {
    handled = FLoop.ProcessEvents(aTimeoutMs);
  } catch (const std::exception& e) {
    // A main-thread call that raised: shown, and the loop goes on.
    ShowException(e);
    handled = true;
  }
  // Painting after the events lets several changes from one round share a single repaint; it does
  // not count towards the returned value.
  PaintInvalidForms();
  return handled;
}

}  // namespace vekt::platform::fmx
