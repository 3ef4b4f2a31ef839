#pragma once
// Text entry: a one-line edit and a memo of lines, on the shared text
// editing model. Typed text, backspace, delete, the arrows, home and end
// edit and move the caret while the control has the focus; enter commits
// an edit and breaks a memo's line.

#include <string>

#include "platform/fmx/Controls.h"
#include "platform/rtl/StringList.h"
#include "platform/widgets/TextEditModel.h"

namespace vekt::platform::fmx {

class TCustomEdit : public TControl {
 public:
  explicit TCustomEdit(bool aMultiLine) : FModel(aMultiLine) {}

  const std::string& GetText() const { return FModel.GetText(); }
  // Text set in code raises no event.
  void SetText(const std::string& aValue);
  bool GetReadOnly() const { return FModel.GetReadOnly(); }
  void SetReadOnly(bool aValue) { FModel.SetReadOnly(aValue); }
  // Most characters the text may hold (0: no limit).
  int GetMaxLength() const { return static_cast<int>(FModel.GetMaxLength()); }
  void SetMaxLength(int aValue) { FModel.SetMaxLength(aValue < 0 ? 0 : static_cast<size_t>(aValue)); }
  const widgets::TTextEditModel& Model() const { return FModel; }

  bool GetCanFocus() const override { return true; }
  void KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift) override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) override;
  void DoExit() override;

  // Each change the user makes.
  TNotifyEvent OnChangeTracking;
  // The user's changes are committed: enter in an edit, or leaving the
  // control after a change.
  TNotifyEvent OnChange;

 protected:
  void Paint() override;
  float LineHeight();
  // The caret position at a local point.
  size_t PositionAt(float aX, float aY);
  void Commit();

 private:
  void Changed();
  int VisibleLines();
  widgets::TTextEditModel::TMeasure Measure();

  widgets::TTextEditModel FModel;
  bool FModified = false;
};

class TEdit : public TCustomEdit {
 public:
  TEdit() : TCustomEdit(false) {}

 protected:
  TSizeF GetDefaultSize() const override { return {100, 22}; }
};

class TMemo : public TCustomEdit {
 public:
  TMemo() : TCustomEdit(true) {}
  // The text as lines, and lines into the text (no events).
  rtl::TStringList GetLines() const;
  void SetLines(const rtl::TStringList& aValue);

 protected:
  TSizeF GetDefaultSize() const override { return {200, 100}; }
};

}  // namespace vekt::platform::fmx
