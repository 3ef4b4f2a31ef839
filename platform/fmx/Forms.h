#pragma once
// The toolkit's forms, headless: a form is the scene its controls show in.
// It paints them into a bitmap at its scene scale (device pixels per unit),
// routes mouse input in client coordinates to the control under the point
// (or the one that has the mouse while a button is down), and announces
// scale changes through the message manager.

#include <exception>
#include <functional>
#include <string>

#include "platform/fmx/Bitmap.h"
#include "platform/fmx/Controls.h"
#include "platform/rtl/Messaging.h"

namespace vekt::platform::fmx {

class TCustomForm;

// How a modal form was closed; mrNone while it shows.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2;

// Sent by a form (the sender) whose scene scale changed.
class TScaleChangedMessage : public rtl::TMessageBase {
 public:
  TScaleChangedMessage(TCustomForm* aForm, float aScale) : FForm(aForm), FScale(aScale) {}
  TCustomForm* GetForm() const { return FForm; }
  float GetScale() const { return FScale; }

 private:
  TCustomForm* FForm;
  float FScale;
};

class TCustomForm : public TFmxObject, public IScene {
 public:
  std::string ClassName() const override { return "TCustomForm"; }
  IScene* GetScene() override { return this; }

  // Position of the client area on screen.
  TPointF GetScreenPosition() const { return FScreenPosition; }
  void SetScreenPosition(TPointF aValue) { FScreenPosition = aValue; }
  int GetClientWidth() const { return FClientWidth; }
  int GetClientHeight() const { return FClientHeight; }
  // Negative sizes become 0.
  void SetClientSize(int aWidth, int aHeight);
  TAlphaColor GetFill() const { return FFill; }
  void SetFill(TAlphaColor aValue);

  float GetSceneScale() const override { return FSceneScale; }
  // On change stores the scale, asks for a paint and sends a
  // TScaleChangedMessage. Any value is kept: one that is not finite or not
  // above 0 paints nothing.
  void SetSceneScale(float aValue);

  TCanvas* GetSceneCanvas() override { return FPaintCanvas; }
  void AddUpdateRect(const TRectF& aRect) override;
  TPointF ClientToScreen(TPointF aPoint) const override {
    return {aPoint.X + FScreenPosition.X, aPoint.Y + FScreenPosition.Y};
  }
  // The part waiting to be painted, in client units (empty when none).
  TRectF GetUpdateRect() const { return FUpdateRect; }

  // Sizes aBitmap to the client area in device pixels, fills it with the
  // form's colour and paints the controls in z-order. With a scale that is
  // not finite or not above 0 the bitmap gets the client size in units and
  // only the fill. Clears the update rectangle.
  void PaintTo(TBitmap& aBitmap);

  // Mouse input at a client point: to the control that has the mouse, else
  // the topmost one under the point; a button down gives that control the
  // mouse until the button goes up.
  void MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY);
  void MouseMove(TShiftState aShift, float aX, float aY);
  void MouseUp(TMouseButton aButton, TShiftState aShift, float aX, float aY);
  TControl* GetCaptured() const { return FCaptured.get(); }

  // The topmost control under a client point; null when none.
  TControl* ObjectAtPoint(TPointF aPoint) const;

  // The control that takes the keys. A change tells the old one DoExit and
  // the new one DoEnter; a control that cannot take the focus is refused.
  TControl* GetFocused() const override { return FFocused.get(); }
  void SetFocused(TControl* aControl) override;
  // A key at the form: to the focused control when it is enabled.
  void KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift);

  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& aValue) { FCaption = aValue; }
  // Set by the buttons that close a modal form; ShowModal returns it.
  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult aValue) { FModalResult = aValue; }
  // Shows the form until its modal result is set, through the modal
  // handler; without one (nobody to answer, as in a headless run) the
  // form is not shown and the answer is mrCancel.
  TModalResult ShowModal();

 protected:
  TRectF GetAlignRect() const override {
    return {0, 0, static_cast<float>(FClientWidth), static_cast<float>(FClientHeight)};
  }

 private:
  TControl* MouseTarget(TPointF aPoint) const;

  TPointF FScreenPosition;
  int FClientWidth = 0;
  int FClientHeight = 0;
  TAlphaColor FFill = 0xFFFFFFFF;
  float FSceneScale = 1;
  TCanvas* FPaintCanvas = nullptr;
  TRectF FUpdateRect;
  rtl::RefPtr<TControl> FCaptured;
  rtl::RefPtr<TControl> FFocused;
  std::string FCaption;
  TModalResult FModalResult = mrNone;
};

class TForm : public TCustomForm {
 public:
  std::string ClassName() const override { return "TForm"; }
};

using TExceptionHandler = std::function<void(const std::exception& aError)>;

// Shows an exception to the user: through the handler set, else as one
// line on stderr. Never waits for a user.
void ShowException(const std::exception& aError);
// Replaces the handler (an empty one restores the stderr line); answers the
// previous one.
TExceptionHandler SetExceptionHandler(TExceptionHandler aHandler);

// Runs a modal form: a host's window loop or a test's script.
using TModalHandler = std::function<TModalResult(TCustomForm& aForm)>;
// Replaces the handler (an empty one leaves forms unshown); answers the
// previous one.
TModalHandler SetModalHandler(TModalHandler aHandler);

}  // namespace vekt::platform::fmx
