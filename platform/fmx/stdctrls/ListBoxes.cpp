/*
 * Implements the item list shared by the list controls, the list box, the combo box with its open
 * list, and a combo box of colours. A change to the items reaches its control through a callback,
 * which brings the selection and scroll state back in line with the new count. The open list is a
 * separate control laid over the whole form; it points back to its combo box and must be detached
 * before that box goes away. Choices by mouse, key or code go through SetItemIndex, which raises
 * OnChange only when the index really changes.
 */
#include "platform/fmx/stdctrls/ListBoxes.h"

#include <algorithm>
#include <cstdio>

#include "platform/fmx/stdctrls/StdCtrls.h"
#include "platform/fmx/stdctrls/WidgetPaint.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace vekt::platform::fmx {

namespace {

// Used both for the scroll model and for painting rows, so that a click lands on the line drawn
// there.
constexpr float kItemHeight = 19;
constexpr float kButtonWidth = 18;

// One line of a list: its background and text.
void PaintRow(TCanvas& aCanvas, TFont& aFont, const TRectF& aRect, const std::string& aText, bool aSelected,
              bool aFocused, bool aEnabled) {
  const widgets::TWidgetTheme& theme = widgets::DefaultTheme();
  if (TNativeDrawing drawing(&aCanvas); drawing)
    widgets::PaintListRow(drawing.Context(), WidgetRect(aRect), aSelected, aFocused);
  // Disabled wins over selected, and a selected line without the focus keeps the normal text
  // colour.
  const widgets::TWidgetColor& color = !aEnabled ? theme.TextDisabled
                                       : aSelected && aFocused ? theme.SelectionText
                                                               : theme.Text;
  PaintWidgetText(aCanvas, aFont, {aRect.Left + 3, aRect.Top, aRect.Right - 2, aRect.Bottom}, aText, color,
                  TTextAlign::Leading, TTextAlign::Center);
}

// Returns false for other keys and leaves aListKey unset, so callers must not read it then.
bool ListKey(uint16_t aKey, widgets::TListKey& aListKey) {
  switch (aKey) {
    case vkUp: aListKey = widgets::TListKey::Up; return true;
    case vkDown: aListKey = widgets::TListKey::Down; return true;
    case vkHome: aListKey = widgets::TListKey::Home; return true;
    case vkEnd: aListKey = widgets::TListKey::End; return true;
    default: return false;
  }
}

}  // namespace

const TListItems::TItem& TListItems::At(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {aIndex}));
  return FItems[static_cast<size_t>(aIndex)];
}

int TListItems::Add(std::string aText, rtl::TComponent* aObject) {
  FItems.push_back({std::move(aText), aObject});
  Changed();
  return Count() - 1;
}

void TListItems::Insert(int aIndex, std::string aText, rtl::TComponent* aObject) {
  // An index equal to the count is allowed and appends, unlike in At.
  if (aIndex < 0 || aIndex > Count()) throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {aIndex}));
  FItems.insert(FItems.begin() + aIndex, TItem{std::move(aText), aObject});
  Changed();
}

void TListItems::Put(int aIndex, std::string aText) {
  // Called for its range check, which throws before the text is touched. The line's object is
  // kept.
  At(aIndex);
  FItems[static_cast<size_t>(aIndex)].Text = std::move(aText);
  Changed();
}

void TListItems::Delete(int aIndex) {
  // Throws on a bad index before anything is erased.
  At(aIndex);
  FItems.erase(FItems.begin() + aIndex);
  Changed();
}

void TListItems::Clear() {
  FItems.clear();
  Changed();
}

// Finds the first exact match, upper and lower case being different.
int TListItems::IndexOf(std::string_view aText) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Text == aText) return static_cast<int>(i);
  return -1;
}

// Compares pointers, so null finds the first line that has no object.
int TListItems::IndexOfObject(const rtl::TComponent* aObject) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Object == aObject) return static_cast<int>(i);
  return -1;
}

// Fills the list directly and reports one change at the end, where calling Add would report one
// per line. The new lines have no objects.
void TListItems::Assign(const rtl::TStringList& aLines) {
  FItems.clear();
  for (const std::string& line : aLines) FItems.push_back({line, nullptr});
  Changed();
}

// ---- TListBox ----

TListBox::TListBox() {
  FScroll.SetItemHeight(kItemHeight);
  // Set before any line is added, so the scroll count and the selection flags follow the list from
  // the start.
  FItems.OnChange = [this] { ItemsChanged(); };
}

void TListBox::ItemsChanged() {
  // The chosen line follows the lines silently: OnChange is for choices.
  FScroll.SetCount(FItems.Count());
  // Keeps one flag per line, which IsSelected and MouseDown rely on when indexing. A multiple
  // selection is lost whenever the lines change.
  FSelected.assign(static_cast<size_t>(FItems.Count()), false);
  Repaint();
}

void TListBox::SetMultiSelect(bool aValue) {
  FMultiSelect = aValue;
  // Switching the mode starts with no flags set; the current item index stays.
  FSelected.assign(static_cast<size_t>(FItems.Count()), false);
  Repaint();
}

bool TListBox::IsSelected(int aIndex) const {
  if (aIndex < 0 || aIndex >= FItems.Count()) return false;
  // With multiple selection the flags decide, and the item index is just the line last gone to;
  // otherwise that index is the selection.
  return FMultiSelect ? FSelected[static_cast<size_t>(aIndex)] : aIndex == FScroll.GetItemIndex();
}

void TListBox::SetItemIndex(int aValue) {
  const int previous = FScroll.GetItemIndex();
  FScroll.SetItemIndex(aValue);
  // Compares what the scroll model ended up with, not aValue, as the model may have adjusted it.
  if (FScroll.GetItemIndex() == previous) return;
  // The 2 is the border, one unit at the top and one at the bottom.
  if (FScroll.GetItemIndex() >= 0) FScroll.MakeVisible(FScroll.GetItemIndex(), GetHeight() - 2);
  Repaint();
  if (OnChange) OnChange(this);
}

// Takes off the top border, so the first line starts at y = 1.
int TListBox::ItemAtPos(float aY) const { return FScroll.ItemAtPos(aY - 1); }

void TListBox::MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  TControl::MouseDown(aButton, aShift, aX, aY);
  if (aButton != rtl::mbLeft) return;
  const int index = ItemAtPos(aY);
  if (index < 0) return;
  if (FMultiSelect) {
    FSelected[static_cast<size_t>(index)] = !FSelected[static_cast<size_t>(index)];
    // Needed here because SetItemIndex returns without painting when the pressed line is already
    // the current one.
    Repaint();
  }
  SetItemIndex(index);
}

void TListBox::KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift) {
  TControl::KeyDown(aKey, aKeyChar, aShift);
  widgets::TListKey key;
  if (!ListKey(aKey, key)) return;
  aKey = 0;
  // The key is tried on a copy. Applied to FScroll itself, it would change the index before
  // SetItemIndex compares it, and OnChange would never be raised.
  widgets::TListScroll moved = FScroll;
  moved.Key(key, GetHeight() - 2);
  FScroll.SetTopIndex(moved.GetTopIndex());
  SetItemIndex(moved.GetItemIndex());
  // Covers a key that scrolled the list without changing the index.
  Repaint();
}

void TListBox::Paint() {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  const bool enabled = GetAbsoluteEnabled(), focused = IsFocused();
  if (TNativeDrawing drawing(canvas); drawing)
    widgets::PaintField(drawing.Context(), WidgetRect(GetLocalRect()), {enabled, false, focused});
  TCanvasSaveState* state = canvas->SaveState();
  canvas->IntersectClipRect({1, 1, GetWidth() - 1, GetHeight() - 1});
  // One line more than fits is painted, so a partly visible last line shows; the count caps it.
  const int last = std::min(FItems.Count(), FScroll.GetTopIndex() + FScroll.VisibleCount(GetHeight() - 2) + 1);
  for (int i = FScroll.GetTopIndex(); i < last; ++i) {
    const float top = 1 + static_cast<float>(FScroll.ItemTop(i));
    PaintRow(*canvas, GetFont(), {1, top, GetWidth() - 1, top + kItemHeight}, FItems[i], IsSelected(i),
             focused, enabled);
  }
  canvas->RestoreState(state);
}

// ---- TComboBox and its open list ----

// Covers the whole form while a combo box's list is open: the list shows
// under the box, and a click beside it closes it.
class TComboPopup : public TControl {
 public:
  // The list is placed in form coordinates, which are also local ones as the popup fills the form.
  // A box at y 100, 22 high, with three lines gets a list from 122 to 181: three times 19 plus 2
  // for the border. On a form 150 high that doesn't fit, so it goes above, from 41 to 100. If
  // there is no room above either, it stays below.
  TComboPopup(TComboBox& aCombo, TCustomForm& aForm) : FCombo(&aCombo) {
    FScroll.SetItemHeight(kItemHeight);
    FScroll.SetCount(aCombo.FItems.Count());
    FScroll.SetItemIndex(aCombo.FItemIndex);
    const TPointF origin = aCombo.LocalToAbsolute({0, 0});
    const float rows = static_cast<float>(std::min(aCombo.FItems.Count(), aCombo.FDropDownCount));
    FList = {origin.X, origin.Y + aCombo.GetHeight(), origin.X + aCombo.GetWidth(),
             origin.Y + aCombo.GetHeight() + rows * kItemHeight + 2};
    // Above the box when the form has no room below it.
    if (FList.Bottom > static_cast<float>(aForm.GetClientHeight()) && origin.Y - FList.Height() >= 0)
      FList = {FList.Left, origin.Y - FList.Height(), FList.Right, origin.Y};
    // Scrolls to the current choice, which may lie beyond the rows shown.
    if (FScroll.GetItemIndex() >= 0) FScroll.MakeVisible(FScroll.GetItemIndex(), FList.Height() - 2);
    SetAlign(TAlignLayout::Contents);
  }

  // Afterwards MouseDown and Paint do nothing, so the popup may outlive its combo box.
  void Detach() { FCombo = nullptr; }
  const TRectF& ListRect() const { return FList; }

  void MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) override {
    TControl::MouseDown(aButton, aShift, aX, aY);
    // CloseUp drops the combo box's reference and takes the popup off the form; this one keeps it
    // alive until the method ends.
    rtl::RefPtr<TComboPopup> self(this);
    // Copied because CloseUp clears FCombo through Detach, and the box is still needed after that.
    TComboBox* combo = FCombo;
    if (!combo) return;
    const bool inside = aX >= FList.Left && aX < FList.Right && aY >= FList.Top && aY < FList.Bottom;
    const int index = inside ? FScroll.ItemAtPos(aY - FList.Top - 1) : -1;
    // Closes before choosing, so an OnChange handler runs with the list already gone. A press
    // beside the list ends here.
    combo->CloseUp();
    if (index >= 0) combo->SetItemIndex(index);
  }

 protected:
  void Paint() override {
    TCanvas* canvas = GetCanvas();
    if (!canvas || !FCombo) return;
    if (TNativeDrawing drawing(canvas); drawing)
      widgets::PaintField(drawing.Context(), WidgetRect(FList), {true, false, false});
    TCanvasSaveState* state = canvas->SaveState();
    canvas->IntersectClipRect({FList.Left + 1, FList.Top + 1, FList.Right - 1, FList.Bottom - 1});
    // The count is read from the combo box at each paint; it matches the scroll model because a
    // change of the items closes the list.
    const int last = std::min(FCombo->FItems.Count(), FScroll.GetTopIndex() + FScroll.VisibleCount(FList.Height() - 2) + 1);
    for (int i = FScroll.GetTopIndex(); i < last; ++i) {
      const float top = FList.Top + 1 + static_cast<float>(FScroll.ItemTop(i));
      PaintRow(*canvas, GetFont(), {FList.Left + 1, top, FList.Right - 1, top + kItemHeight}, FCombo->FItems[i],
               i == FScroll.GetItemIndex(), true, true);
    }
    canvas->RestoreState(state);
  }

 private:
  TComboBox* FCombo;
  TRectF FList;
  widgets::TListScroll FScroll;
};

TComboBox::TComboBox() {
  FItems.OnChange = [this] {
    // The open list took its size and line count when it was made, so it can't stay open over
    // changed items.
    CloseUp();
    // An index past the end becomes -1 without OnChange; one still in range is kept.
    if (FItemIndex >= FItems.Count()) FItemIndex = -1;
    Repaint();
  };
}

// The popup holds a plain pointer to this box, so it must be detached before the box is gone.
TComboBox::~TComboBox() { CloseUp(); }

void TComboBox::SetItemIndex(int aValue) {
  // Out of range means no choice, not an error.
  if (aValue < 0 || aValue >= FItems.Count()) aValue = -1;
  if (aValue == FItemIndex) return;
  FItemIndex = aValue;
  Repaint();
  if (OnChange) OnChange(this);
}

TControl* TComboBox::Popup() const { return FPopup.get(); }

void TComboBox::DropDown() {
  // Does nothing when the list is already open or there are no lines to show.
  if (FPopup || FItems.Count() == 0) return;
  TCustomForm* form = ParentForm(this);
  if (!form) return;
  // The box keeps its own reference next to the form's parent link, so CloseUp can find the popup
  // again.
  FPopup = rtl::MakeRef<TComboPopup>(*this, *form);
  FPopup->SetParent(form);
}

void TComboBox::CloseUp() {
  if (!FPopup) return;
  // The reference moves to a local first: FPopup is given up before the popup leaves the form, and
  // the object lives until the last call on it is done.
  rtl::RefPtr<TComboPopup> popup = std::move(FPopup);
  popup->Detach();
  popup->SetParent(nullptr);
}

void TComboBox::MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  TControl::MouseDown(aButton, aShift, aX, aY);
  if (aButton != rtl::mbLeft) return;
  if (FPopup)
    CloseUp();
  else
    DropDown();
}

void TComboBox::KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift) {
  TControl::KeyDown(aKey, aKeyChar, aShift);
  switch (aKey) {
    case vkUp:
      if (FItemIndex > 0) SetItemIndex(FItemIndex - 1);
      break;
    case vkDown:
      if (FItemIndex + 1 < FItems.Count()) SetItemIndex(FItemIndex + 1);
      break;
    case vkReturn:
      if (FPopup) CloseUp(); else DropDown();
      break;
    case vkEscape:
      CloseUp();
      break;
    default:
      return;
  }
  aKey = 0;
}

// The list doesn't stay open once the box loses the focus.
void TComboBox::DoExit() {
  CloseUp();
  TControl::DoExit();
}

void TComboBox::Paint() {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  const bool enabled = GetAbsoluteEnabled();
  // In a box 100 wide the button runs from 81 to 99, and the value's area ends at 80.
  const TRectF button{GetWidth() - kButtonWidth - 1, 1, GetWidth() - 1, GetHeight() - 1};
  if (TNativeDrawing drawing(canvas); drawing) {
    widgets::PaintField(drawing.Context(), WidgetRect(GetLocalRect()), {enabled, false, IsFocused()});
    widgets::PaintDropDownButton(drawing.Context(), WidgetRect(button), {enabled, FPopup != nullptr, false});
  }
  PaintValue({3, 1, button.Left - 1, GetHeight() - 1});
}

// With no choice the field stays blank.
void TComboBox::PaintValue(const TRectF& aRect) {
  if (FItemIndex < 0) return;
  const widgets::TWidgetTheme& theme = widgets::DefaultTheme();
  PaintWidgetText(*GetCanvas(), GetFont(), aRect, FItems[FItemIndex],
                  GetAbsoluteEnabled() ? theme.Text : theme.TextDisabled, TTextAlign::Leading, TTextAlign::Center);
}

// ---- TColorComboBox ----

namespace {

struct TNamedColor {
  const char* Name;
  TAlphaColor Color;
};

// The order here is the order of the items, and so fixes their indexes.
constexpr TNamedColor kNamedColors[] = {
    {"Null", 0x00000000},    {"Black", 0xFF000000},  {"White", 0xFFFFFFFF},  {"Red", 0xFFFF0000},
    {"Lime", 0xFF00FF00},    {"Blue", 0xFF0000FF},   {"Yellow", 0xFFFFFF00}, {"Fuchsia", 0xFFFF00FF},
    {"Aqua", 0xFF00FFFF},    {"Gray", 0xFF808080},   {"Silver", 0xFFC0C0C0}, {"Maroon", 0xFF800000},
    {"Green", 0xFF008000},   {"Navy", 0xFF000080},   {"Olive", 0xFF808000},  {"Purple", 0xFF800080},
    {"Teal", 0xFF008080},
};

}  // namespace

TColorComboBox::TColorComboBox() {
  // FColors and the items are filled in step, so an item index is also the index of its colour.
  // Adding or removing items elsewhere would break that pairing.
  for (const TNamedColor& c : kNamedColors) {
    FColors.push_back(c.Color);
    Items().Add(c.Name);
  }
}

TAlphaColor TColorComboBox::GetColor() const {
  const int index = GetItemIndex();
  // No choice gives 0, which is also the value of the first named colour; use the item index to
  // tell them apart.
  return index >= 0 && index < static_cast<int>(FColors.size()) ? FColors[static_cast<size_t>(index)] : 0;
}

void TColorComboBox::SetColor(TAlphaColor aValue) {
  auto it = std::find(FColors.begin(), FColors.end(), aValue);
  // An unknown colour is added to the list under its hex value, so 0xFF123456 shows as
  // "#FF123456". Setting it again finds the same entry.
  if (it == FColors.end()) {
    char name[16];
    std::snprintf(name, sizeof name, "#%08X", static_cast<unsigned>(aValue));
    FColors.push_back(aValue);
    Items().Add(name);
    // The iterator is taken anew because push_back may have moved the elements.
    it = FColors.end() - 1;
  }
  SetItemIndex(static_cast<int>(it - FColors.begin()));
}

void TColorComboBox::PaintValue(const TRectF& aRect) {
  if (GetItemIndex() < 0) return;
  const TRectF swatch{aRect.Left, aRect.Top + 3, aRect.Left + 14, aRect.Bottom - 3};
  if (TNativeDrawing drawing(GetCanvas()); drawing) {
    const TAlphaColor c = GetColor();
    widgets::FillWidgetRect(drawing.Context(), WidgetRect(swatch),
                            {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                             (c >> 24) / 255.0});
  }
  // The name starts 4 units after the 14 wide swatch: with the area starting at 3, the swatch ends
  // at 17 and the text begins at 21.
  TComboBox::PaintValue({swatch.Right + 4, aRect.Top, aRect.Right, aRect.Bottom});
}

}  // namespace vekt::platform::fmx
