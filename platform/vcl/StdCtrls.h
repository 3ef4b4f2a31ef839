#pragma once
// The widget set's standard controls: buttons, check boxes, labels, edits,
// memos, list and combo boxes, colour boxes, group boxes and radio groups.
// Each is a model (properties and events) with a plain painter; the
// toolkit-neutral parts (text editing, list scrolling, painters) come from
// platform/widgets. Controls that take input are windowed and take the
// keyboard focus when clicked; their events fire on user actions (a click,
// a choice, typing), not when a program sets a property.

#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/widgets/GridGeometry.h"
#include "platform/widgets/ListScroll.h"
#include "platform/widgets/TextEditModel.h"

namespace vekt::platform::vcl {

// Converts between the widget set's rectangles and the shared painters'.
widgets::TWidgetRect ToWidgetRect(const TRect& aRect);

// A windowed control that can hold the keyboard focus: clicking it takes
// the focus (when TabStop), typed characters arrive in CharTyped.
class TFocusControl : public TCustomControl {
 public:
  TFocusControl();
  bool Focused() const;
  void SetFocus();
  bool GetTabStop() const { return FTabStop; }
  void SetTabStop(bool aValue) { FTabStop = aValue; }
  void WndProc(TMessage& aMessage) override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

 protected:
  // A typed character, UTF-8 encoded.
  virtual void CharTyped(const std::string& /*aChar*/) {}
  virtual void DoEnter();
  virtual void DoExit();
  void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  // The canvas set up for painting: the control's font, a clear brush.
  TCanvas& PrepareCanvas();

 private:
  bool FTabStop = true;
};

class TButton : public TFocusControl {
 public:
  TButton();
  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& aValue);
  // A non-zero result is set on the button's form when it is clicked.
  int GetModalResult() const { return FModalResult; }
  void SetModalResult(int aValue) { FModalResult = aValue; }
  // As a user's click: OnClick, then the modal result (enabled buttons only).
  void Click() override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  void KeyDown(uint16_t& aKey, TShiftState aShift) override;

 private:
  std::string FCaption;
  int FModalResult = 0;
  bool FPressed = false;
};

class TCheckBox : public TFocusControl {
 public:
  TCheckBox();
  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& aValue);
  bool GetChecked() const { return FChecked; }
  // A program's change: no event.
  void SetChecked(bool aValue);
  // As a user's click: the check flips, then OnClick.
  void Toggle();

 protected:
  void Paint() override;
  void Click() override;
  void KeyDown(uint16_t& aKey, TShiftState aShift) override;

 private:
  std::string FCaption;
  bool FChecked = false;
};

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

class TLabel : public TGraphicControl {
 public:
  TLabel();
  const std::string& GetCaption() const { return FCaption; }
  // With AutoSize the label takes the size of its text.
  void SetCaption(const std::string& aValue);
  bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool aValue);
  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment aValue);

 protected:
  void Paint() override;

 private:
  void AdjustSize();
  std::string FCaption;
  bool FAutoSize = true;
  TAlignment FAlignment = taLeftJustify;
};

// An edit (one line) or, in TMemo, several lines of text.
class TCustomEdit : public TFocusControl {
 public:
  explicit TCustomEdit(bool aMultiLine);
  const std::string& GetText() const { return FModel.GetText(); }
  // A program's change: the caret goes to the end, OnChange fires.
  void SetText(const std::string& aValue);
  bool GetReadOnly() const { return FModel.GetReadOnly(); }
  void SetReadOnly(bool aValue) { FModel.SetReadOnly(aValue); }
  int GetMaxLength() const { return static_cast<int>(FModel.GetMaxLength()); }
  void SetMaxLength(int aValue) { FModel.SetMaxLength(aValue < 0 ? 0 : static_cast<size_t>(aValue)); }
  // Only the digits 0 to 9 may be typed.
  bool GetNumbersOnly() const { return FNumbersOnly; }
  void SetNumbersOnly(bool aValue) { FNumbersOnly = aValue; }
  int GetSelStart() const { return static_cast<int>(FModel.GetSelStart()); }
  int GetSelLength() const { return static_cast<int>(FModel.GetSelLength()); }
  void SelectAll();
  const widgets::TTextEditModel& GetModel() const { return FModel; }

  TNotifyEvent OnChange;

 protected:
  void Paint() override;
  void KeyDown(uint16_t& aKey, TShiftState aShift) override;
  void CharTyped(const std::string& aChar) override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  void MouseMove(TShiftState aShift, int aX, int aY) override;
  void DoExit() override;

 private:
  TRect TextArea() const;
  int LineHeight();
  widgets::TTextEditModel::TMeasure Measure();
  size_t PositionAt(int aX, int aY);
  void Changed();
  void ScrollToCaret();

  widgets::TTextEditModel FModel;
  bool FNumbersOnly = false;
  bool FSelecting = false;
};

class TEdit : public TCustomEdit {
 public:
  TEdit() : TCustomEdit(false) {}
};

enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TCustomEdit {
 public:
  TMemo() : TCustomEdit(true) {}
  int GetLineCount() const { return GetModel().GetLineCount(); }
  std::string GetLine(int aIndex) const { return std::string(GetModel().GetLine(aIndex)); }
  TScrollStyle GetScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle aValue) { FScrollBars = aValue; }

 private:
  TScrollStyle FScrollBars = ssNone;
};

// A list of text lines with one selected item.
class TListBox : public TFocusControl {
 public:
  TListBox();
  const std::vector<std::string>& GetItems() const { return FItems; }
  // Replaces the lines; the selection stays when it is still inside.
  void SetItems(std::vector<std::string> aItems);
  int GetCount() const { return static_cast<int>(FItems.size()); }
  int GetItemIndex() const { return FScroll.GetItemIndex(); }
  // A program's choice (-1: none): no event.
  void SetItemIndex(int aValue);
  int GetTopIndex() const { return FScroll.GetTopIndex(); }
  int GetItemHeight() const { return static_cast<int>(FScroll.GetItemHeight()); }
  void SetItemHeight(int aValue);
  // The item at a client point, -1 when none.
  int ItemAtPos(TPoint aPoint) const;
  TRect ItemRect(int aIndex) const;
  // As a user's choice: selects the item (with MultiSelect, flips its
  // mark), then OnClick.
  void Select(int aIndex);
  // Several items may be marked; a click flips one.
  bool GetMultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool aValue);
  // Whether an item is marked (without MultiSelect: the item index).
  bool GetSelected(int aIndex) const;
  void SetSelected(int aIndex, bool aValue);

 protected:
  void Paint() override;
  // Draws one row (background painted); the default writes its text.
  virtual void DrawItem(TCanvas& aCanvas, int aIndex, const TRect& aRect, bool aSelected);
  void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  void KeyDown(uint16_t& aKey, TShiftState aShift) override;
  // The list's frame inset (0 for a drop-down list).
  virtual int BorderWidth() const { return 1; }

 private:
  std::vector<std::string> FItems;
  widgets::TListScroll FScroll;
  bool FMultiSelect = false;
  std::vector<bool> FMarks;
};

class TComboBox;

// The list a combo box opens under itself: a plain list box on the form.
class TComboPopup : public TListBox {
 public:
  explicit TComboPopup(TComboBox& aCombo);
  void Detach() { FCombo = nullptr; }

 protected:
  void DrawItem(TCanvas& aCanvas, int aIndex, const TRect& aRect, bool aSelected) override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  int BorderWidth() const override { return 1; }

 private:
  TComboBox* FCombo;
};

// A drop-down list of text lines (the text is the selected line).
class TComboBox : public TFocusControl {
 public:
  TComboBox();
  ~TComboBox() override;
  const std::vector<std::string>& GetItems() const { return FItems; }
  // Replaces the lines; the selection stays when it is still inside.
  void SetItems(std::vector<std::string> aItems);
  int GetCount() const { return static_cast<int>(FItems.size()); }
  int GetItemIndex() const { return FItemIndex; }
  // A program's choice (-1: none): no event.
  void SetItemIndex(int aValue);
  std::string GetText() const;
  // Lines shown at most when dropped down.
  int GetDropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int aValue) { FDropDownCount = aValue < 1 ? 1 : aValue; }
  bool GetDroppedDown() const;
  // Opens the list under the combo box on its form (or closes it).
  void SetDroppedDown(bool aValue);
  // As a user's choice: selects the line, closes the list, then OnChange
  // and OnSelect.
  void Select(int aIndex);
  TListBox* GetPopup() const { return FPopup.get(); }

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;

 protected:
  friend class TComboPopup;
  void Paint() override;
  // Draws one line (background painted); the default writes its text.
  virtual void DrawItem(TCanvas& aCanvas, int aIndex, const TRect& aRect, bool aSelected);
  void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  void KeyDown(uint16_t& aKey, TShiftState aShift) override;
  void DoExit() override;

 private:
  std::vector<std::string> FItems;
  int FItemIndex = -1;
  int FDropDownCount = 8;
  rtl::RefPtr<TComboPopup> FPopup;
};

// Which colours a colour box offers.
enum TColorBoxStyle : uint32_t {
  cbStandardColors = 1u << 0,
  cbExtendedColors = 1u << 1,
  cbSystemColors = 1u << 2,
  cbIncludeNone = 1u << 3,
  cbIncludeDefault = 1u << 4,
  cbCustomColor = 1u << 5,
};

// A combo box of named colours, each line with its swatch.
class TColorBox : public TComboBox {
 public:
  TColorBox();
  uint32_t GetStyle() const { return FStyle; }
  void SetStyle(uint32_t aValue);
  TColor GetColor(int aIndex) const;
  // The chosen colour (clBlack when none is chosen).
  TColor GetSelected() const;
  // Chooses a colour; one the box does not list is added as a custom line
  // (with cbCustomColor) or leaves the box without a choice.
  void SetSelected(TColor aValue);

 protected:
  void DrawItem(TCanvas& aCanvas, int aIndex, const TRect& aRect, bool aSelected) override;

 private:
  void Fill();
  uint32_t FStyle = cbStandardColors | cbExtendedColors | cbSystemColors;
  std::vector<TColor> FColors;
};

// A frame with a caption around other controls.
class TGroupBox : public TCustomControl {
 public:
  TGroupBox();
  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& aValue);

 protected:
  void Paint() override;

 private:
  std::string FCaption;
};

// A group box of radio buttons, one per line, one chosen.
class TRadioGroup : public TFocusControl {
 public:
  TRadioGroup();
  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& aValue);
  const std::vector<std::string>& GetItems() const { return FItems; }
  void SetItems(std::vector<std::string> aItems);
  int GetItemIndex() const { return FItemIndex; }
  // A program's choice (-1: none): no event.
  void SetItemIndex(int aValue);
  // As a user's choice: the button is chosen, then OnClick.
  void Select(int aIndex);
  TRect ButtonRect(int aIndex) const;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;

 private:
  std::string FCaption;
  std::vector<std::string> FItems;
  int FItemIndex = -1;
};

}  // namespace vekt::platform::vcl
