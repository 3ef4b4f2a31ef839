#pragma once
// The toolkit's standard controls that show a text or hold others: labels,
// buttons, check boxes, radio buttons, group boxes, panels, layouts, tool
// bars, splitters and paint boxes. Each is a model (properties, events) on
// TControl with a plain painter from the shared widget painters.

#include <string>

#include "platform/fmx/Controls.h"
#include "platform/fmx/Forms.h"

namespace vekt::platform::fmx {

// A control that shows a text.
class TTextControl : public TControl {
 public:
  const std::string& GetText() const { return FText; }
  void SetText(const std::string& aValue);

 protected:
  virtual void TextChanged() {}
  // The text in black (grey when disabled) into aRect.
  void PaintText(const TRectF& aRect, const std::string& aText, TTextAlign aHorizontal,
                 TTextAlign aVertical = TTextAlign::Center, bool aWordWrap = false);
  std::string FText;
};

class TLabel : public TTextControl {
 public:
  TLabel() { SetHitTest(false); }
  TTextAlign GetTextAlign() const { return FTextAlign; }
  void SetTextAlign(TTextAlign aValue);
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool aValue);

 protected:
  TSizeF GetDefaultSize() const override { return {120, 17}; }
  void Paint() override;

 private:
  TTextAlign FTextAlign = TTextAlign::Leading;
  bool FWordWrap = false;
};

// A control that is clicked: a press and a release of the left button
// over it (or space or enter while it has the focus) raise OnClick.
class TClickControl : public TTextControl {
 public:
  bool GetCanFocus() const override { return true; }
  // What a click does; raises OnClick.
  virtual void Click();
  bool IsPressed() const { return FPressed; }

  TNotifyEvent OnClick;

  void MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) override;
  void MouseMove(TShiftState aShift, float aX, float aY) override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, float aX, float aY) override;
  void KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift) override;

 private:
  bool FPressed = false;
  bool FDown = false;
};

class TButton : public TClickControl {
 public:
  // A click on a button with a modal result sets it on its form, which
  // closes a modal form.
  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult aValue) { FModalResult = aValue; }
  void Click() override;

 protected:
  TSizeF GetDefaultSize() const override { return {80, 22}; }
  void Paint() override;

 private:
  TModalResult FModalResult = mrNone;
};

// A click control with a checked state; every change of IsChecked, also
// one made in code, raises OnChange.
class TCheckControl : public TClickControl {
 public:
  bool GetIsChecked() const { return FIsChecked; }
  void SetIsChecked(bool aValue);

  TNotifyEvent OnChange;

 protected:
  TSizeF GetDefaultSize() const override { return {120, 19}; }
  // The state changed; runs before OnChange.
  virtual void CheckedChanged() {}
  // The box (or circle) at the left and the caption after it.
  TRectF BoxRect() const;
  TRectF CaptionRect() const;

 private:
  bool FIsChecked = false;
};

// A click toggles IsChecked.
class TCheckBox : public TCheckControl {
 public:
  void Click() override;

 protected:
  void Paint() override;
};

// A click checks it; checking one unchecks the others of its group name
// among its siblings.
class TRadioButton : public TCheckControl {
 public:
  const std::string& GetGroupName() const { return FGroupName; }
  void SetGroupName(const std::string& aValue) { FGroupName = aValue; }
  void Click() override;

 protected:
  void CheckedChanged() override;
  void Paint() override;

 private:
  std::string FGroupName;
};

// Holds controls under a caption in a frame; its padding keeps aligned
// children inside the frame.
class TGroupBox : public TTextControl {
 public:
  TGroupBox();

 protected:
  TSizeF GetDefaultSize() const override { return {120, 100}; }
  void Paint() override;
};

// Holds controls on a plain face with a frame.
class TPanel : public TControl {
 protected:
  TSizeF GetDefaultSize() const override { return {120, 100}; }
  void Paint() override;
};

// Holds controls; shows nothing and lets the mouse through where it has
// no child.
class TLayout : public TControl {
 public:
  TLayout() { SetHitTest(false); }

 protected:
  TSizeF GetDefaultSize() const override { return {120, 100}; }
};

// A strip of buttons along an edge: a plain face.
class TToolBar : public TControl {
 protected:
  TSizeF GetDefaultSize() const override { return {120, 40}; }
  void Paint() override;
};

// Dragging it resizes the sibling aligned to the same edge just before it
// (never below MinSize).
class TSplitter : public TControl {
 public:
  float GetMinSize() const { return FMinSize; }
  void SetMinSize(float aValue) { FMinSize = aValue < 0 ? 0 : aValue; }

  void MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) override;
  void MouseMove(TShiftState aShift, float aX, float aY) override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, float aX, float aY) override;

 protected:
  TSizeF GetDefaultSize() const override { return {5, 5}; }
  void Paint() override;

 private:
  TControl* ResizedSibling() const;

  float FMinSize = 8;
  bool FDragging = false;
  TPointF FDownPoint;
};

// A surface its OnPaint handler draws on.
class TPaintBox : public TControl {
 protected:
  TSizeF GetDefaultSize() const override { return {100, 100}; }
};

// The form a control shows in; null when none.
TCustomForm* ParentForm(TControl* aControl);

}  // namespace vekt::platform::fmx
