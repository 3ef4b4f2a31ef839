#pragma once
// Lists of lines to choose from: a list box, a combo box that opens a plain
// list under itself, and a combo box of named colours. The chosen line is
// the item index (-1: none); a change of it, also one made in code, raises
// OnChange. Lines may carry an object (not owned), as the parent-list box
// of an editor carries the components it names.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fmx/Controls.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"
#include "platform/widgets/ListScroll.h"

namespace vekt::platform::fmx {

class TListItems {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  // Index checks raise EListError "List index out of bounds (%d)".
  const std::string& operator[](int aIndex) const { return At(aIndex).Text; }
  rtl::TComponent* Objects(int aIndex) const { return At(aIndex).Object; }
  int Add(std::string aText, rtl::TComponent* aObject = nullptr);
  void Insert(int aIndex, std::string aText, rtl::TComponent* aObject = nullptr);
  void Put(int aIndex, std::string aText);
  void Delete(int aIndex);
  void Clear();
  int IndexOf(std::string_view aText) const;
  int IndexOfObject(const rtl::TComponent* aObject) const;
  // The lines of aLines, without objects.
  void Assign(const rtl::TStringList& aLines);

  // Raised after every change.
  std::function<void()> OnChange;

 private:
  struct TItem {
    std::string Text;
    rtl::TComponent* Object = nullptr;
  };
  const TItem& At(int aIndex) const;
  void Changed() {
    if (OnChange) OnChange();
  }
  std::vector<TItem> FItems;
};

class TListBox : public TControl {
 public:
  TListBox();
  TListItems& Items() { return FItems; }
  const TListItems& Items() const { return FItems; }
  int GetItemIndex() const { return FScroll.GetItemIndex(); }
  // An index outside the list selects nothing.
  void SetItemIndex(int aValue);
  float GetItemHeight() const { return static_cast<float>(FScroll.GetItemHeight()); }
  // With several lines chosen at once, a click toggles its line (and makes
  // it the item index); without, the selection is the item index alone.
  bool GetMultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool aValue);
  bool IsSelected(int aIndex) const;
  // The line under a local point; -1 when none.
  int ItemAtPos(float aY) const;

  bool GetCanFocus() const override { return true; }
  void MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) override;
  void KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift) override;

  TNotifyEvent OnChange;

 protected:
  TSizeF GetDefaultSize() const override { return {200, 200}; }
  void Paint() override;

 private:
  void ItemsChanged();
  TListItems FItems;
  widgets::TListScroll FScroll;
  bool FMultiSelect = false;
  std::vector<bool> FSelected;
};

class TComboPopup;

class TComboBox : public TControl {
 public:
  TComboBox();
  ~TComboBox() override;
  TListItems& Items() { return FItems; }
  const TListItems& Items() const { return FItems; }
  int GetItemIndex() const { return FItemIndex; }
  // An index outside the list selects nothing.
  void SetItemIndex(int aValue);
  // Lines the open list shows at once.
  int GetDropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int aValue) { FDropDownCount = aValue < 1 ? 1 : aValue; }

  // Opens the list under the box on its form (nothing without a form or
  // lines); a click on a line chooses it and closes the list, a click
  // beside it closes it.
  void DropDown();
  void CloseUp();
  bool GetDroppedDown() const { return FPopup != nullptr; }
  // The open list, for input; null when closed.
  TControl* Popup() const;

  bool GetCanFocus() const override { return true; }
  void MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) override;
  void KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift) override;
  void DoExit() override;

  TNotifyEvent OnChange;

 protected:
  TSizeF GetDefaultSize() const override { return {120, 22}; }
  void Paint() override;
  // Paints what the box shows of its chosen line inside aRect.
  virtual void PaintValue(const TRectF& aRect);

 private:
  friend class TComboPopup;
  TListItems FItems;
  int FItemIndex = -1;
  int FDropDownCount = 8;
  rtl::RefPtr<TComboPopup> FPopup;
};

// A combo box of named colours ("Null" is no colour); a colour that has no
// name is added as its hexadecimal text.
class TColorComboBox : public TComboBox {
 public:
  TColorComboBox();
  // Null (0) when nothing is chosen.
  TAlphaColor GetColor() const;
  void SetColor(TAlphaColor aValue);

 protected:
  void PaintValue(const TRectF& aRect) override;

 private:
  std::vector<TAlphaColor> FColors;
};

}  // namespace vekt::platform::fmx
