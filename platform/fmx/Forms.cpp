/*
 * Paints a form's controls into a bitmap and turns mouse and key input into calls on one control.
 * PaintTo publishes the canvas in FPaintCanvas while the children paint. A press stores its
 * control in FCaptured, which MouseTarget prefers over hit testing until the release clears it;
 * keys follow FFocused instead. The exception and modal handlers are shared by all forms and
 * guarded by one mutex.
 */
#include "platform/fmx/Forms.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>
#include <string>

namespace vekt::platform::fmx {

void TCustomForm::SetClientSize(int aWidth, int aHeight) {
  FClientWidth = std::max(aWidth, 0);
  FClientHeight = std::max(aHeight, 0);
  // Needs both sizes stored first, because GetAlignRect reads them.
  Realign();
  AddUpdateRect({0, 0, static_cast<float>(FClientWidth), static_cast<float>(FClientHeight)});
}

void TCustomForm::SetFill(TAlphaColor aValue) {
  if (aValue == FFill) return;
  FFill = aValue;
  AddUpdateRect({0, 0, static_cast<float>(FClientWidth), static_cast<float>(FClientHeight)});
}

void TCustomForm::SetSceneScale(float aValue) {
  if (aValue == FSceneScale) return;
  FSceneScale = aValue;
  AddUpdateRect({0, 0, static_cast<float>(FClientWidth), static_cast<float>(FClientHeight)});
  rtl::TMessageManager::DefaultManager().SendMessage(this, TScaleChangedMessage(this, aValue));
}

void TCustomForm::AddUpdateRect(const TRectF& aRect) {
  if (aRect.IsEmpty()) return;
  // Taken apart from the union, so an empty rectangle's corners don't stretch the result.
  // Otherwise {0, 0, 10, 10} and {20, 5, 30, 15} give {0, 0, 30, 15}.
  if (FUpdateRect.IsEmpty()) {
    FUpdateRect = aRect;
    return;
  }
  FUpdateRect = {std::min(FUpdateRect.Left, aRect.Left), std::min(FUpdateRect.Top, aRect.Top),
                 std::max(FUpdateRect.Right, aRect.Right), std::max(FUpdateRect.Bottom, aRect.Bottom)};
}

void TCustomForm::PaintTo(TBitmap& aBitmap) {
  const bool scaled = std::isfinite(FSceneScale) && FSceneScale > 0;
  const double scale = scaled ? FSceneScale : 1.0;
  // Rounds to the nearest pixel: 101 units at scale 1.5 are 151.5, so 152 pixels.
  aBitmap.SetSize(static_cast<int>(std::lround(FClientWidth * scale)), static_cast<int>(std::lround(FClientHeight * scale)));
  aBitmap.SetBitmapScale(static_cast<float>(scale));
  // Cleared before painting, so an update a paint handler asks for stays pending for the next
  // paint.
  FUpdateRect = {};
  if (aBitmap.IsEmpty()) return;
  TCanvas& canvas = aBitmap.Canvas();
  if (!canvas.BeginScene()) return;
  // Ends the scene on every way out from here, including the fill-only return and an exception
  // from a paint handler.
  struct TSceneEnd {
    TCustomForm& Form;
    TCanvas& Canvas;
    ~TSceneEnd() {
      Form.FPaintCanvas = nullptr;
      Canvas.SetScale(1);
      Canvas.EndScene();
    }
  } end{*this, canvas};
  canvas.Clear(FFill);
  if (!scaled) return;
  canvas.SetScale(FSceneScale);
  FPaintCanvas = &canvas;
  // A copy: a paint handler may change the list.
  const std::vector<rtl::RefPtr<TControl>> children = FChildren;
  for (const auto& child : children) child->PaintTo(canvas, TMatrix::Identity());
}

TControl* TCustomForm::ObjectAtPoint(TPointF aPoint) const {
  // Last child first: it is painted last and so lies on top.
  for (auto it = FChildren.rbegin(); it != FChildren.rend(); ++it) {
    if (TControl* hit = (*it)->ObjectAtPoint(aPoint)) return hit;
  }
  return nullptr;
}

TControl* TCustomForm::MouseTarget(TPointF aPoint) const { return FCaptured ? FCaptured.get() : ObjectAtPoint(aPoint); }

void TCustomForm::SetFocused(TControl* aControl) {
  if (aControl == FFocused.get()) return;
  // Null skips this test, so it takes the focus away.
  if (aControl && (!aControl->GetCanFocus() || aControl->GetScene() != this)) return;
  // Keeps the old control alive through DoExit, while FFocused already names the new one.
  rtl::RefPtr<TControl> previous = std::move(FFocused);
  FFocused = aControl;
  if (previous) previous->DoExit();
  // An exit handler may have moved the focus on.
  if (FFocused.get() == aControl && aControl) aControl->DoEnter();
}

void TCustomForm::KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift) {
  rtl::RefPtr<TControl> target = FFocused;
  if (target && target->GetAbsoluteEnabled()) target->KeyDown(aKey, aKeyChar, aShift);
}

void TCustomForm::MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  // The counted reference keeps the target alive even if a handler takes it out of the form.
  rtl::RefPtr<TControl> target(MouseTarget({aX, aY}));
  if (!target || !target->GetAbsoluteEnabled()) return;
  // A press moves the focus to the control under it, or to the nearest of
  // its parents that takes it.
  for (TControl* c = target.get(); c; c = c->GetParentControl()) {
    if (c->GetCanFocus()) {
      SetFocused(c);
      break;
    }
  }
  // A focus handler may have disabled or moved it.
  if (!target->GetAbsoluteEnabled() || target->GetScene() != this) return;
  FCaptured = target;
  // Worked out after the focus handlers, which may have moved the control.
  const TPointF local = target->AbsoluteToLocal({aX, aY});
  target->MouseDown(aButton, aShift, local.X, local.Y);
}

void TCustomForm::MouseMove(TShiftState aShift, float aX, float aY) {
  rtl::RefPtr<TControl> target(MouseTarget({aX, aY}));
  if (!target || !target->GetAbsoluteEnabled()) return;
  // May lie outside a captured control: one placed directly on the form at (100, 50) gets (90, 60)
  // as (-10, 10).
  const TPointF local = target->AbsoluteToLocal({aX, aY});
  target->MouseMove(aShift, local.X, local.Y);
}

void TCustomForm::MouseUp(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  rtl::RefPtr<TControl> target(MouseTarget({aX, aY}));
  // Cleared after the target is looked up, so the release reaches the captured control, and before
  // the enabled test, so a control disabled meanwhile gives up the mouse too.
  FCaptured = nullptr;
  if (!target || !target->GetAbsoluteEnabled()) return;
  const TPointF local = target->AbsoluteToLocal({aX, aY});
  target->MouseUp(aButton, aShift, local.X, local.Y);
}

namespace {

struct TFormHandlers {
  std::mutex Lock;
  TExceptionHandler Handler;
  TModalHandler Modal;
};

TFormHandlers& FormHandlers() {
  // Built on first use, so it is ready even for calls during static initialisation.
  static TFormHandlers display;
  return display;
}

}  // namespace

void ShowException(const std::exception& aError) {
  TExceptionHandler handler;
  {
    // Only the copy is made under the lock; the handler runs without it and may itself replace
    // handlers without deadlock.
    std::lock_guard guard(FormHandlers().Lock);
    handler = FormHandlers().Handler;
  }
  if (handler) {
    handler(aError);
    return;
  }
  // One line: a message with line breaks would read as several reports.
  std::string line = aError.what();
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::cerr << line << '\n';
}

TExceptionHandler SetExceptionHandler(TExceptionHandler aHandler) {
  std::lock_guard guard(FormHandlers().Lock);
  // The swap leaves the previous handler in the parameter, which is returned.
  std::swap(FormHandlers().Handler, aHandler);
  return aHandler;
}

}  // namespace vekt::platform::fmx

namespace vekt::platform::fmx {

TModalHandler SetModalHandler(TModalHandler aHandler) {
  std::lock_guard guard(FormHandlers().Lock);
  std::swap(FormHandlers().Modal, aHandler);
  return aHandler;
}

TModalResult TCustomForm::ShowModal() {
  TModalHandler handler;
  {
    std::lock_guard guard(FormHandlers().Lock);
    handler = FormHandlers().Modal;
  }
  // Drops the result of an earlier showing before the handler runs.
  FModalResult = mrNone;
  if (!handler) return mrCancel;
  const TModalResult result = handler(*this);
  // Callers never get mrNone: a handler that returns it counts as cancelled.
  return result == mrNone ? mrCancel : result;
}

}  // namespace vekt::platform::fmx
