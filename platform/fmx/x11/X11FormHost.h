#pragma once
// Forms of the toolkit shown as top-level X11 windows, on the one event
// loop both widget sets share (platform/x11). Each shown form keeps its
// picture in a bitmap at its scene scale, copies it to the window when
// exposed and paints again once its controls ask for it; button and motion
// events reach the form's mouse routing in client coordinates.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/fmx/Bitmap.h"
#include "platform/fmx/Forms.h"
#include "platform/x11/X11EventLoop.h"

namespace vekt::platform::fmx {

class TX11FormHost {
 public:
  // On aLoop, which the caller keeps alive as long as the host (it may be
  // the one the desktop widget set runs).
  explicit TX11FormHost(x11::TX11EventLoop& aLoop);
  ~TX11FormHost();
  TX11FormHost(const TX11FormHost&) = delete;
  TX11FormHost& operator=(const TX11FormHost&) = delete;

  // Shows aForm in a window of its client size in device pixels, painted
  // at once; false when no window can be made. The host keeps a counted
  // reference to the form while it shows.
  bool Show(TCustomForm& aForm, const std::string& aCaption);
  void Hide(TCustomForm& aForm);
  // Shows aForm until its modal result is set or its window is closed
  // (mrCancel), handling events meanwhile, then hides it; mrCancel when
  // no window can be made. Main thread only.
  TModalResult ShowModal(TCustomForm& aForm);
  // The form's window; 0 when it does not show.
  x11::HWND GetHandle(const TCustomForm& aForm) const;

  // Handles the X events and main-thread calls that are waiting (with
  // none, waits up to aTimeoutMs, negative without limit, unless a form
  // waits to be painted), then paints the forms whose controls asked for
  // it. Answers whether anything was handled. Main thread only.
  bool ProcessEvents(int aTimeoutMs);
  // Paints the forms with a waiting update rectangle and shows them.
  void PaintInvalidForms();

  // The window manager asked to close the form's window.
  std::function<void(TCustomForm& aForm)> OnClose;

 private:
  class TWindow;
  std::unordered_map<const TCustomForm*, std::unique_ptr<TWindow>> FWindows;
  x11::TX11EventLoop& FLoop;
};

}  // namespace vekt::platform::fmx
