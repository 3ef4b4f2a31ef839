/*
 * Paints the standard controls with cairo and the widget painters and turns mouse, key and focus
 * messages into state changes and events. Focusable controls share TFocusControl, which routes
 * messages to CharTyped, DoEnter and DoExit and prepares the canvas for painting and measuring.
 * Text editing and list scrolling are left to models, while the controls convert coordinates,
 * repaint and raise events. In lists, combo boxes and radio groups, setting the index from code is
 * silent, while Select, the path of user input, also raises events. A combo box shows its items in
 * a popup list on the parent form, which hands drawing and choices back to it.
 */
#include "platform/vcl/StdCtrls.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>

#include "platform/rtl/Unicode.h"
#include "platform/vcl/Forms.h"
#include "platform/widgets/Painters.h"

namespace vekt::platform::vcl {

namespace {

// The result takes pressed before focused, the reverse of the parameter order here.
widgets::TFaceState FaceState(const TControl& aControl, bool aFocused, bool aPressed = false) {
  return {aControl.GetEnabled(), aPressed, aFocused};
}

TColor TextColor(const TControl& aControl) { return aControl.GetEnabled() ? clWindowText : clGray; }

// Writes aText centred vertically in aRect from its left edge + aIndent.
void TextInRow(TCanvas& aCanvas, const TRect& aRect, int aIndent, const std::string& aText) {
  // Measured on a fixed letter, not on aText, so rows with different text line up. A 20-pixel row
  // with 13-pixel text starts it 3 pixels down.
  const int height = aCanvas.TextHeight("X");
  aCanvas.TextOut(aRect.Left + aIndent, aRect.Top + (aRect.Bottom - aRect.Top - height) / 2, aText);
}

constexpr int kDropButtonWidth = 17;
constexpr int kCheckSize = 13;

}  // namespace

// Turns edges into a position and a size: edges 2, 3, 12, 8 become left 2, top 3, width 10, height
// 5.
widgets::TWidgetRect ToWidgetRect(const TRect& aRect) {
  return {double(aRect.Left), double(aRect.Top), double(aRect.Right - aRect.Left), double(aRect.Bottom - aRect.Top)};
}

// TFocusControl

TFocusControl::TFocusControl() {
  // Lists, grids and tabs raise OnClick themselves when a click chooses
  // something; buttons and check boxes ask for the click on release.
  FControlStyle &= ~csClickEvents;
}

bool TFocusControl::Focused() const { return Application().GetFocusedControl() == this; }

void TFocusControl::SetFocus() {
  if (GetEnabled()) Application().SetFocusedControl(this);
}

// Typed characters and focus changes end here, while an enabled change still goes on to the base
// class.
void TFocusControl::WndProc(TMessage& aMessage) {
  switch (aMessage.Msg) {
    case WM_CHAR:
      // 0x10FFFF is the last Unicode code point; larger values have no UTF-8 form and are dropped.
      if (aMessage.WParam <= 0x10FFFF) {
        std::string text;
        rtl::Utf8Append(text, static_cast<char32_t>(aMessage.WParam));
        CharTyped(text);
      }
      return;
    case CM_ENTER:
      DoEnter();
      return;
    case CM_EXIT:
      DoExit();
      return;
    case CM_ENABLEDCHANGED:
      // SetFocus refuses disabled controls, so one disabled while focused gives the focus up as
      // well.
      if (!GetEnabled() && Focused()) Application().SetFocusedControl(nullptr);
      break;
    default:
      break;
  }
  TCustomControl::WndProc(aMessage);
}

void TFocusControl::DoEnter() {
  Invalidate();
  if (OnEnter) OnEnter(this);
}

void TFocusControl::DoExit() {
  Invalidate();
  if (OnExit) OnExit(this);
}

void TFocusControl::MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  // The focus moves before the base class handles the press, so the control left behind gets its
  // exit handling first.
  if (aButton == rtl::mbLeft && FTabStop) SetFocus();
  TCustomControl::MouseDown(aButton, aShift, aX, aY);
}

// Painting changes the canvas font's colour, so the control's font is assigned afresh on each
// call. Call this before setting a colour, not after: the colour would be lost. The clear brush
// keeps text from filling its background.
TCanvas& TFocusControl::PrepareCanvas() {
  TCanvas& canvas = GetCanvas();
  canvas.Font().Assign(GetFont());
  canvas.Brush().SetStyle(bsClear);
  return canvas;
}

// TButton

TButton::TButton() {
  SetBounds(0, 0, 75, 25);
  // Switches back on what the TFocusControl constructor switched off, so the click comes on
  // release.
  FControlStyle |= csClickEvents;
}

void TButton::SetCaption(const std::string& aValue) {
  FCaption = aValue;
  Invalidate();
}

void TButton::Click() {
  if (!GetEnabled()) return;
  // The click handler may drop the last other reference to the button, and FModalResult is still
  // read afterwards.
  rtl::RefPtr<TControl> keep(this);
  TFocusControl::Click();
  // Read after the handlers, so a handler can change the result, or set it to 0 to keep the form
  // open.
  if (FModalResult != 0)
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
}

void TButton::Paint() {
  TCanvas& canvas = PrepareCanvas();
  cairo_t* cr = canvas.GetContext();
  if (!cr) return;
  const TRect client = GetClientRect();
  widgets::PaintButtonFace(cr, ToWidgetRect(client), FaceState(*this, Focused(), FPressed));
  canvas.Font().SetColor(TextColor(*this));
  const TSize size = canvas.TextExtent(FCaption);
  // Centres by halving the space left over: a 31-pixel caption on a 75-pixel button starts at 22.
  canvas.TextOut((client.Right - size.cx) / 2, (client.Bottom - size.cy) / 2, FCaption);
}

// Only the pressed look is handled here and in MouseUp; neither raises the click itself.
void TButton::MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  if (aButton == rtl::mbLeft) {
    FPressed = true;
    Invalidate();
  }
  TFocusControl::MouseDown(aButton, aShift, aX, aY);
}

void TButton::MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  if (aButton == rtl::mbLeft && FPressed) {
    FPressed = false;
    Invalidate();
  }
  TFocusControl::MouseUp(aButton, aShift, aX, aY);
}

void TButton::KeyDown(uint16_t& aKey, TShiftState aShift) {
  TFocusControl::KeyDown(aKey, aShift);
  // The base call takes the key by reference, so the test comes after it and sees any change made
  // there.
  if (aKey == VK_RETURN || aKey == VK_SPACE) Click();
}

// TCheckBox

TCheckBox::TCheckBox() {
  SetBounds(0, 0, 97, 17);
  FControlStyle |= csClickEvents;
}

void TCheckBox::SetCaption(const std::string& aValue) {
  FCaption = aValue;
  Invalidate();
}

// Setting the state from code raises no click; Toggle does that for user input.
void TCheckBox::SetChecked(bool aValue) {
  if (FChecked == aValue) return;
  FChecked = aValue;
  Invalidate();
}

// The state changes before the event, so handlers see the new value. The base Click is named
// explicitly because this class's own Click calls Toggle and would recurse without end.
void TCheckBox::Toggle() {
  if (!GetEnabled()) return;
  SetChecked(!FChecked);
  TFocusControl::Click();
}

void TCheckBox::Click() { Toggle(); }

void TCheckBox::KeyDown(uint16_t& aKey, TShiftState aShift) {
  TFocusControl::KeyDown(aKey, aShift);
  if (aKey == VK_SPACE) Toggle();
}

void TCheckBox::Paint() {
  TCanvas& canvas = PrepareCanvas();
  cairo_t* cr = canvas.GetContext();
  if (!cr) return;
  const TRect client = GetClientRect();
  // A 17-pixel control leaves (17 - 13) / 2 = 2 pixels above the box.
  const int top = (client.Bottom - kCheckSize) / 2;
  widgets::PaintCheckBox(cr, ToWidgetRect({0, top, kCheckSize, top + kCheckSize}), FChecked, GetEnabled());
  canvas.Font().SetColor(TextColor(*this));
  TextInRow(canvas, client, kCheckSize + 5, FCaption);
  if (Focused()) {
    cairo_save(cr);
    const auto& focus = widgets::DefaultTheme().Focus;
    cairo_set_source_rgb(cr, focus.R, focus.G, focus.B);
    // Half-pixel positions let a one-pixel line cover whole pixels instead of blurring over two.
    // At 97 pixels wide the frame starts at 16.5 and is 80 wide, ending at 96.5, inside the last
    // pixel column.
    cairo_rectangle(cr, kCheckSize + 3.5, 0.5, std::max(0, client.Right - kCheckSize - 4), client.Bottom - 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

// TLabel

TLabel::TLabel() {
  SetBounds(0, 0, 30, 13);
  FControlStyle &= ~csCaptureMouse;
}

void TLabel::SetCaption(const std::string& aValue) {
  FCaption = aValue;
  AdjustSize();
  Invalidate();
}

// Switching it on resizes the label at once; switching it off leaves the present bounds.
void TLabel::SetAutoSize(bool aValue) {
  FAutoSize = aValue;
  AdjustSize();
}

void TLabel::SetAlignment(TAlignment aValue) {
  FAlignment = aValue;
  Invalidate();
}

void TLabel::AdjustSize() {
  if (!FAutoSize) return;
  // Measured on a scratch surface: the label may not be on a window yet.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  TCanvas canvas;
  canvas.SetTarget(surface);
  canvas.Font().Assign(GetFont());
  // An empty caption is measured as a space, so the label keeps a line's height while its width
  // becomes 0 below.
  const TSize size = canvas.TextExtent(FCaption.empty() ? std::string(" ") : FCaption);
  // The canvas must let go of the surface before it is destroyed.
  canvas.ClearTarget();
  cairo_surface_destroy(surface);
  SetBounds(GetLeft(), GetTop(), FCaption.empty() ? 0 : size.cx, size.cy);
}

void TLabel::Paint() {
  TCanvas& canvas = GetCanvas();
  canvas.Font().Assign(GetFont());
  // An enabled label uses its own font colour, unlike the controls that take TextColor.
  canvas.Font().SetColor(GetEnabled() ? GetFont().GetColor() : clGray);
  canvas.Brush().SetStyle(bsClear);
  const int width = canvas.TextWidth(FCaption);
  int x = 0;
  // With 20 pixels of text in a 30-pixel label, x is 10 for right alignment and 5 for centred.
  // Text wider than the label makes x negative, so its start is cut off.
  if (FAlignment == taRightJustify) x = GetWidth() - width;
  if (FAlignment == taCenter) x = (GetWidth() - width) / 2;
  canvas.TextOut(x, 0, FCaption);
}

// TCustomEdit

TCustomEdit::TCustomEdit(bool aMultiLine) : FModel(aMultiLine) {
  SetBounds(0, 0, aMultiLine ? 185 : 121, aMultiLine ? 89 : 21);
  SetColor(clWindow);
}

void TCustomEdit::SetText(const std::string& aValue) {
  // Setting the same text again raises no OnChange and leaves the caret and selection as they are.
  if (aValue == FModel.GetText()) return;
  FModel.SetText(aValue);
  Changed();
}

void TCustomEdit::SelectAll() {
  FModel.SelectAll();
  Invalidate();
}

void TCustomEdit::Changed() {
  Invalidate();
  if (OnChange) OnChange(this);
}

// Painting, hit testing and scrolling all use this rectangle, so clicks land on the text as drawn.
// A client area of 121 by 21 gives 3, 2 to 118, 19.
TRect TCustomEdit::TextArea() const {
  const TRect client = GetClientRect();
  return {client.Left + 3, client.Top + 2, client.Right - 3, client.Bottom - 2};
}

// At least 1, because ScrollToCaret and PositionAt divide by it.
int TCustomEdit::LineHeight() { return std::max(1, PrepareCanvas().TextHeight("X")); }

// The returned function refers to this control's canvas, so it must not outlive the control. It
// measures with the font the canvas has when it is called.
widgets::TTextEditModel::TMeasure TCustomEdit::Measure() {
  TCanvas& canvas = PrepareCanvas();
  return [&canvas](std::string_view aText) { return double(canvas.TextWidth(std::string(aText))); };
}

// Several lines scroll by whole lines, a single line by pixels. With 85 pixels of text area and
// 13-pixel lines, 6 lines count as visible.
void TCustomEdit::ScrollToCaret() {
  const TRect area = TextArea();
  if (FModel.GetMultiLine())
    FModel.ScrollToCaret((area.Bottom - area.Top) / LineHeight());
  else
    FModel.ScrollToCaretX(std::max(0, area.Right - area.Left - 1), Measure());
}

size_t TCustomEdit::PositionAt(int aX, int aY) {
  const TRect area = TextArea();
  const int line =
      FModel.GetMultiLine() ? FModel.GetTopLine() + (aY < area.Top ? 0 : (aY - area.Top) / LineHeight()) : 0;
  return FModel.PositionAt(line, aX - area.Left + FModel.GetScrollX(), Measure());
}

void TCustomEdit::Paint() {
  TCanvas& canvas = PrepareCanvas();
  cairo_t* cr = canvas.GetContext();
  if (!cr) return;
  widgets::PaintField(cr, ToWidgetRect(GetClientRect()), FaceState(*this, Focused()));
  const TRect area = TextArea();
  // LineHeight and Measure both run PrepareCanvas, which resets the font, so they must come before
  // the text colour is set below.
  const int lineHeight = LineHeight();
  const auto measure = Measure();
  cairo_save(cr);
  cairo_rectangle(cr, area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top);
  cairo_clip(cr);
  const bool multi = FModel.GetMultiLine();
  const int firstLine = multi ? FModel.GetTopLine() : 0;
  // A single line is centred: in an area from 2 to 19, a 13-pixel line starts at 2 + (17 - 13) / 2
  // = 4.
  const int top = multi ? area.Top : area.Top + (area.Bottom - area.Top - lineHeight) / 2;
  const int scrollX = static_cast<int>(FModel.GetScrollX());
  const size_t selStart = FModel.GetSelStart(), selEnd = selStart + FModel.GetSelLength();
  // The selection is hidden without focus but stays in the model.
  const bool showSelection = Focused() && FModel.HasSelection();
  canvas.Font().SetColor(TextColor(*this));
  for (int line = firstLine, y = top; line < FModel.GetLineCount() && y < area.Bottom; ++line, y += lineHeight) {
    const std::string text(FModel.GetLine(line));
    const size_t start = FModel.GetLineStart(line), end = start + text.size();
    const int x = area.Left - scrollX;
    // Both comparisons include equality, so an empty line inside the selection qualifies too.
    if (showSelection && selStart <= end && selEnd >= start) {
      // Cuts the selection to this line and makes it relative to the line's start. For a line at
      // 10 to 15 and a selection from 12 to 20, a is 2 and b is 5.
      const size_t a = std::max(selStart, start) - start, b = std::min(selEnd, end) - start;
      const int x0 = x + canvas.TextWidth(text.substr(0, a)), x1 = x + canvas.TextWidth(text.substr(0, b));
      const auto& sel = widgets::DefaultTheme().Selection;
      cairo_set_source_rgb(cr, sel.R, sel.G, sel.B);
      // A selection running past the line's end is at least 4 pixels wide here, which makes
      // selected empty lines visible.
      cairo_rectangle(cr, x0, y, std::max(x1 - x0, selEnd > end ? 4 : 0), lineHeight);
      cairo_fill(cr);
    }
    canvas.TextOut(x, y, text);
  }
  if (Focused() && GetEnabled()) {
    const int caretLine = FModel.GetCaretLine();
    // A caret above the first visible line is skipped; one below the area is removed by the clip.
    if (caretLine >= firstLine) {
      const double x = area.Left - scrollX + FModel.XOfPosition(FModel.GetCaret(), measure);
      widgets::PaintCaret(cr, x, top + (caretLine - firstLine) * lineHeight, lineHeight);
    }
  }
  cairo_restore(cr);
}

// Runs the key through the model, then scrolls to the caret. OnChange is raised only when the
// model reports changed text; caret moves just repaint. Printable characters arrive through
// CharTyped instead.
void TCustomEdit::KeyDown(uint16_t& aKey, TShiftState aShift) {
  TFocusControl::KeyDown(aKey, aShift);
  const bool shift = (aShift & rtl::ssShift) != 0;
  bool changed = false;
  switch (aKey) {
    case VK_LEFT: changed = FModel.Key(widgets::TEditKey::Left, shift); break;
    case VK_RIGHT: changed = FModel.Key(widgets::TEditKey::Right, shift); break;
    case VK_UP: changed = FModel.Key(widgets::TEditKey::Up, shift); break;
    case VK_DOWN: changed = FModel.Key(widgets::TEditKey::Down, shift); break;
    case VK_HOME: changed = FModel.Key(widgets::TEditKey::Home, shift); break;
    case VK_END: changed = FModel.Key(widgets::TEditKey::End, shift); break;
    case VK_BACK: changed = FModel.Key(widgets::TEditKey::Backspace); break;
    case VK_DELETE: changed = FModel.Key(widgets::TEditKey::Delete); break;
    case VK_RETURN: changed = FModel.Key(widgets::TEditKey::Enter); break;
    case 'A':
      if (aShift & rtl::ssCtrl) FModel.SelectAll();
      break;
    default:
      // Other keys leave at once, so pressing them does not scroll the view back to the caret.
      return;
  }
  ScrollToCaret();
  if (changed)
    Changed();
  else
    Invalidate();
}

void TCustomEdit::CharTyped(const std::string& aChar) {
  // aChar holds one character in UTF-8, so a size other than 1 cannot be an ASCII digit. The
  // filter covers typing, not SetText.
  if (FNumbersOnly && (aChar.size() != 1 || aChar[0] < '0' || aChar[0] > '9')) return;
  if (!FModel.Insert(aChar)) return;
  ScrollToCaret();
  Changed();
}

void TCustomEdit::MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  TFocusControl::MouseDown(aButton, aShift, aX, aY);
  if (aButton != rtl::mbLeft) return;
  // With Shift the selection is extended to the click, as it is while dragging; without it the
  // caret simply moves.
  FModel.SetCaret(PositionAt(aX, aY), (aShift & rtl::ssShift) != 0);
  FSelecting = true;
  Invalidate();
}

void TCustomEdit::MouseMove(TShiftState aShift, int aX, int aY) {
  TFocusControl::MouseMove(aShift, aX, aY);
  if (!FSelecting) return;
  // No release is handled in this class, so a drag ends at the first move that arrives without the
  // left button.
  if (!(aShift & rtl::ssLeft)) {
    FSelecting = false;
    return;
  }
  FModel.SetCaret(PositionAt(aX, aY), true);
  Invalidate();
}

void TCustomEdit::DoExit() {
  FSelecting = false;
  TFocusControl::DoExit();
}

// TListBox

TListBox::TListBox() {
  SetBounds(0, 0, 121, 97);
  SetColor(clWindow);
}

void TListBox::SetItems(std::vector<std::string> aItems) {
  FItems = std::move(aItems);
  // FMarks must keep one entry per item, since items and marks are read by the same index.
  FMarks.assign(FItems.size(), false);
  FScroll.SetCount(GetCount());
  Invalidate();
}

void TListBox::SetItemIndex(int aValue) {
  FScroll.SetItemIndex(aValue);
  // Uses the index the scroller holds after the call, not aValue. The visible height excludes the
  // top and bottom borders.
  FScroll.MakeVisible(FScroll.GetItemIndex(), GetClientHeight() - 2 * BorderWidth());
  Invalidate();
}

void TListBox::SetItemHeight(int aValue) {
  FScroll.SetItemHeight(aValue);
  Invalidate();
}

// The point is in client coordinates. The side and bottom borders belong to no item and give -1.
int TListBox::ItemAtPos(TPoint aPoint) const {
  const int border = BorderWidth();
  if (aPoint.X < border || aPoint.X >= GetClientWidth() - border) return -1;
  if (aPoint.Y >= GetClientHeight() - border) return -1;
  return FScroll.ItemAtPos(aPoint.Y - border);
}

// The rectangle moves with the scroll position, so it can lie outside the visible area.
TRect TListBox::ItemRect(int aIndex) const {
  const int border = BorderWidth();
  const int top = border + static_cast<int>(FScroll.ItemTop(aIndex));
  return {border, top, GetClientWidth() - border, top + GetItemHeight()};
}

// The path of a user's choice: it moves the index, flips the item's mark in multi-select mode,
// then raises the click. An index outside the list does nothing.
void TListBox::Select(int aIndex) {
  if (aIndex < 0 || aIndex >= GetCount()) return;
  SetItemIndex(aIndex);
  if (FMultiSelect) FMarks[size_t(aIndex)] = !FMarks[size_t(aIndex)];
  TFocusControl::Click();
}

void TListBox::SetMultiSelect(bool aValue) {
  FMultiSelect = aValue;
  // Marks do not carry over between the modes, nor from an earlier multi-select setting.
  FMarks.assign(FItems.size(), false);
  Invalidate();
}

bool TListBox::GetSelected(int aIndex) const {
  if (aIndex < 0 || aIndex >= GetCount()) return false;
  return FMultiSelect ? bool(FMarks[size_t(aIndex)]) : aIndex == GetItemIndex();
}

// In single mode, true moves the selection to the item, while false clears it only if this item
// holds it.
void TListBox::SetSelected(int aIndex, bool aValue) {
  if (aIndex < 0 || aIndex >= GetCount()) return;
  if (FMultiSelect)
    FMarks[size_t(aIndex)] = aValue;
  else if (aValue)
    SetItemIndex(aIndex);
  else if (aIndex == GetItemIndex())
    SetItemIndex(-1);
  Invalidate();
}

void TListBox::Paint() {
  TCanvas& canvas = PrepareCanvas();
  cairo_t* cr = canvas.GetContext();
  if (!cr) return;
  const TRect client = GetClientRect();
  widgets::PaintField(cr, ToWidgetRect(client), FaceState(*this, Focused()));
  const int border = BorderWidth();
  cairo_save(cr);
  cairo_rectangle(cr, border, border, client.Right - 2 * border, client.Bottom - 2 * border);
  cairo_clip(cr);
  for (int i = FScroll.GetTopIndex(); i < GetCount(); ++i) {
    const TRect row = ItemRect(i);
    if (row.Top >= client.Bottom) break;
    const bool selected = GetSelected(i);
    // A list without a tab stop does not take the focus on a click, so its selection is drawn as
    // active anyway. The combo box's popup relies on this.
    widgets::PaintListRow(cr, ToWidgetRect(row), selected, Focused() || !GetTabStop());
    DrawItem(canvas, i, row, selected);
  }
  cairo_restore(cr);
}

void TListBox::DrawItem(TCanvas& aCanvas, int aIndex, const TRect& aRect, bool aSelected) {
  aCanvas.Font().SetColor(!GetEnabled() ? clGray : aSelected && (Focused() || !GetTabStop()) ? clHighlightText
                                                                                                 : clWindowText);
  TextInRow(aCanvas, aRect, 2, FItems[size_t(aIndex)]);
}

void TListBox::MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  TFocusControl::MouseDown(aButton, aShift, aX, aY);
  if (aButton != rtl::mbLeft) return;
  const int index = ItemAtPos({aX, aY});
  if (index >= 0) Select(index);
}

void TListBox::KeyDown(uint16_t& aKey, TShiftState aShift) {
  TFocusControl::KeyDown(aKey, aShift);
  widgets::TListKey key;
  switch (aKey) {
    case VK_UP: key = widgets::TListKey::Up; break;
    case VK_DOWN: key = widgets::TListKey::Down; break;
    case VK_PRIOR: key = widgets::TListKey::PageUp; break;
    case VK_NEXT: key = widgets::TListKey::PageDown; break;
    case VK_HOME: key = widgets::TListKey::Home; break;
    case VK_END: key = widgets::TListKey::End; break;
    default: return;
  }
  // The event follows only when the scroller reports a change. Keys move the index but do not
  // touch the marks of multi-select mode.
  if (FScroll.Key(key, GetClientHeight() - 2 * BorderWidth())) {
    Invalidate();
    TFocusControl::Click();
  }
}

// TComboPopup

TComboPopup::TComboPopup(TComboBox& aCombo) : FCombo(&aCombo) { SetTabStop(false); }

// Rows are drawn by the combo box, so a descendant's own drawing, such as the colour squares of
// TColorBox, appears in the list too.
void TComboPopup::DrawItem(TCanvas& aCanvas, int aIndex, const TRect& aRect, bool aSelected) {
  if (FCombo)
    FCombo->DrawItem(aCanvas, aIndex, aRect, aSelected);
  else
    TListBox::DrawItem(aCanvas, aIndex, aRect, aSelected);
}

// The base class is deliberately not called: the choice goes to the combo box, which closes this
// list and raises its own events.
void TComboPopup::MouseDown(TMouseButton aButton, TShiftState /*aShift*/, int aX, int aY) {
  if (aButton != rtl::mbLeft || !FCombo) return;
  const int index = ItemAtPos({aX, aY});
  if (index >= 0) FCombo->Select(index);
}

// TComboBox

TComboBox::TComboBox() {
  SetBounds(0, 0, 145, 21);
  SetColor(clWindow);
}

TComboBox::~TComboBox() {
  if (FPopup) {
    // The popup is reference-counted and may outlive this object, so its link back is cut first.
    FPopup->Detach();
    FPopup->SetParent(nullptr);
  }
}

void TComboBox::SetItems(std::vector<std::string> aItems) {
  // The popup holds a copy of the items, so it is closed before they change; the next opening
  // copies them again.
  SetDroppedDown(false);
  FItems = std::move(aItems);
  // The index is kept by position, not by text: index 4 becomes -1 when only 3 items remain.
  if (FItemIndex >= GetCount()) FItemIndex = -1;
  Invalidate();
}

void TComboBox::SetItemIndex(int aValue) {
  const int index = aValue >= 0 && aValue < GetCount() ? aValue : -1;
  if (index == FItemIndex) return;
  FItemIndex = index;
  Invalidate();
}

std::string TComboBox::GetText() const { return FItemIndex >= 0 ? FItems[size_t(FItemIndex)] : std::string(); }

bool TComboBox::GetDroppedDown() const { return FPopup && FPopup->GetParent() && FPopup->GetVisible(); }

void TComboBox::SetDroppedDown(bool aValue) {
  if (aValue == GetDroppedDown()) return;
  // The list was open to get here, so FPopup is not null.
  if (!aValue) {
    // Hidden, not freed: the list may be closing from inside its own
    // window's mouse event.
    FPopup->SetVisible(false);
    Invalidate();
    return;
  }
  TCustomForm* form = GetParentForm(this);
  // Without a form or items the list stays closed, and no event reports it.
  if (!form || FItems.empty()) return;
  if (!FPopup) FPopup = rtl::MakeRef<TComboPopup>(*this);
  // Put on the form again, as its last child, so its window lies above
  // every other one.
  FPopup->SetParent(nullptr);
  const int itemHeight = std::max(PrepareCanvas().TextHeight("X") + 2, 14);
  FPopup->SetItemHeight(itemHeight);
  FPopup->SetItems(FItems);
  // The popup is a child of the form, not of the combo box, so its position is worked out through
  // screen coordinates.
  const TPoint origin = ClientToScreen({0, 0});
  const TPoint formOrigin = form->ClientToScreen({0, 0});
  const int rows = std::min(GetCount(), FDropDownCount);
  // Placed just below the combo box. With 20 items, a limit of 8 and 15-pixel rows, the height is
  // 8 * 15 + 2 = 122.
  FPopup->SetBounds(origin.X - formOrigin.X, origin.Y - formOrigin.Y + GetHeight(), GetWidth(),
                    rows * itemHeight + 2);
  // Comes after the items and bounds, because scrolling the chosen item into view needs both.
  FPopup->SetItemIndex(FItemIndex);
  FPopup->SetVisible(true);
  FPopup->SetParent(form);
  Invalidate();
}

// Closes the list and stores the index before raising events, so handlers see the finished state.
// Choosing the current item again still raises both events.
void TComboBox::Select(int aIndex) {
  if (aIndex < 0 || aIndex >= GetCount() || !GetEnabled()) return;
  // OnChange may release the combo box, yet OnSelect is read after it.
  rtl::RefPtr<TControl> keep(this);
  SetDroppedDown(false);
  SetItemIndex(aIndex);
  if (OnChange) OnChange(this);
  if (OnSelect) OnSelect(this);
}

void TComboBox::Paint() {
  TCanvas& canvas = PrepareCanvas();
  cairo_t* cr = canvas.GetContext();
  if (!cr) return;
  const TRect client = GetClientRect();
  widgets::PaintField(cr, ToWidgetRect(client), FaceState(*this, Focused()));
  // For a client area of 145 by 21 the button spans 127 to 144 across and 1 to 20 down.
  const TRect button{client.Right - kDropButtonWidth - 1, 1, client.Right - 1, client.Bottom - 1};
  widgets::PaintDropDownButton(cr, ToWidgetRect(button), FaceState(*this, false, GetDroppedDown()));
  if (FItemIndex < 0) return;
  const TRect text{2, 2, button.Left - 1, client.Bottom - 2};
  cairo_save(cr);
  cairo_rectangle(cr, text.Left, text.Top, text.Right - text.Left, text.Bottom - text.Top);
  cairo_clip(cr);
  widgets::PaintListRow(cr, ToWidgetRect(text), Focused(), true);
  DrawItem(canvas, FItemIndex, text, Focused());
  cairo_restore(cr);
}

void TComboBox::DrawItem(TCanvas& aCanvas, int aIndex, const TRect& aRect, bool aSelected) {
  aCanvas.Font().SetColor(!GetEnabled() ? clGray : aSelected ? clHighlightText : clWindowText);
  TextInRow(aCanvas, aRect, 2, FItems[size_t(aIndex)]);
}

void TComboBox::MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  TFocusControl::MouseDown(aButton, aShift, aX, aY);
  if (aButton == rtl::mbLeft) SetDroppedDown(!GetDroppedDown());
  Invalidate();
}

// Up and Down go through Select, so they raise the events and also close an open list. From no
// selection, Down chooses item 0.
void TComboBox::KeyDown(uint16_t& aKey, TShiftState aShift) {
  TFocusControl::KeyDown(aKey, aShift);
  switch (aKey) {
    case VK_UP:
      if (FItemIndex > 0) Select(FItemIndex - 1);
      break;
    case VK_DOWN:
      if (FItemIndex + 1 < GetCount()) Select(FItemIndex + 1);
      break;
    case VK_ESCAPE:
    case VK_RETURN:
      SetDroppedDown(false);
      break;
    default:
      break;
  }
}

void TComboBox::DoExit() {
  SetDroppedDown(false);
  // The list is closed first, so it does not stay open once the focus has gone elsewhere.
  TFocusControl::DoExit();
}

// TColorBox

namespace {

struct TNamedColor {
  TColor Color;
  const char* Name;
};

constexpr TNamedColor kStandardColors[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"},   {clPurple, "clPurple"}, {clTeal, "clTeal"},   {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"},     {clLime, "clLime"},   {clYellow, "clYellow"},
    {clBlue, "clBlue"},   {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
};
// Colours hold blue in the high byte and red in the low one: 0xF0CAA6 is red A6, green CA, blue
// F0.
constexpr TNamedColor kExtendedColors[] = {
    {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
};
constexpr TNamedColor kSystemColors[] = {
    {clWindow, "clWindow"},       {clWindowText, "clWindowText"},       {clBtnFace, "clBtnFace"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
};

}  // namespace

TColorBox::TColorBox() { Fill(); }

// Rebuilding shifts positions, so the selection is carried over by colour rather than by index.
void TColorBox::SetStyle(uint32_t aValue) {
  const TColor selected = GetSelected();
  // Without a selection GetSelected answers clBlack, so this flag prevents black from being
  // selected by accident.
  const bool chosen = GetItemIndex() >= 0;
  FStyle = aValue;
  Fill();
  if (chosen) SetSelected(selected);
}

// FColors and the item names are filled in step, so one index serves both. Custom colours added
// earlier are dropped.
void TColorBox::Fill() {
  std::vector<std::string> names;
  FColors.clear();
  auto add = [&](TColor aColor, const char* aName) {
    FColors.push_back(aColor);
    names.emplace_back(aName);
  };
  if (FStyle & cbIncludeNone) add(clNone, "clNone");
  if (FStyle & cbIncludeDefault) add(clDefault, "clDefault");
  if (FStyle & cbStandardColors)
    for (const TNamedColor& c : kStandardColors) add(c.Color, c.Name);
  if (FStyle & cbExtendedColors)
    for (const TNamedColor& c : kExtendedColors) add(c.Color, c.Name);
  if (FStyle & cbSystemColors)
    for (const TNamedColor& c : kSystemColors) add(c.Color, c.Name);
  SetItems(std::move(names));
}

TColor TColorBox::GetColor(int aIndex) const {
  return aIndex >= 0 && aIndex < static_cast<int>(FColors.size()) ? FColors[size_t(aIndex)] : clBlack;
}

TColor TColorBox::GetSelected() const { return GetColor(GetItemIndex()); }

// Selects the first line with this colour. An unlisted colour clears the selection, unless custom
// colours are allowed and it can be added.
void TColorBox::SetSelected(TColor aValue) {
  const auto it = std::find(FColors.begin(), FColors.end(), aValue);
  if (it != FColors.end()) {
    SetItemIndex(static_cast<int>(it - FColors.begin()));
    return;
  }
  if (!(FStyle & cbCustomColor)) {
    SetItemIndex(-1);
    return;
  }
  // A colour of its own: listed (once) as a custom line at the end.
  char name[16];
  // Eight hexadecimal digits, the dollar sign and the ending zero take 10 of the 16 characters;
  // 0x123456 becomes "$00123456".
  std::snprintf(name, sizeof name, "$%08X", static_cast<uint32_t>(aValue));
  std::vector<std::string> items = GetItems();
  items.emplace_back(name);
  // The colour is appended along with its name to keep both lists the same length. Selecting it
  // again finds it here and adds no second line.
  FColors.push_back(aValue);
  SetItems(std::move(items));
  SetItemIndex(GetCount() - 1);
}

void TColorBox::DrawItem(TCanvas& aCanvas, int aIndex, const TRect& aRect, bool aSelected) {
  const TColor color = GetColor(aIndex);
  // A 17-pixel row gives a side of 13. The outline runs between pixel centres, hence side - 1
  // below.
  const int side = std::max(0, aRect.Bottom - aRect.Top - 4);
  if (cairo_t* cr = aCanvas.GetContext()) {
    cairo_save(cr);
    const double x = aRect.Left + 2.5, y = aRect.Top + 2.5;
    cairo_rectangle(cr, x, y, side - 1, side - 1);
    // These two stand for no definite colour, so their square stays an empty outline.
    if (color != clNone && color != clDefault) {
      const TColor rgb = ColorToRGB(color);
      cairo_set_source_rgb(cr, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0, GetBValue(rgb) / 255.0);
      // Keeps the path, so the same rectangle can be outlined next.
      cairo_fill_preserve(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  aCanvas.Font().SetColor(!GetEnabled() ? clGray : aSelected ? clHighlightText : clWindowText);
  TextInRow(aCanvas, aRect, side + 6, GetItems()[size_t(aIndex)]);
}

// TGroupBox

TGroupBox::TGroupBox() {
  SetBounds(0, 0, 185, 105);
  // The larger second value keeps aligned children below the caption, which is drawn at the top
  // edge.
  GetPadding().SetBounds(6, 16, 6, 6);
}

void TGroupBox::SetCaption(const std::string& aValue) {
  FCaption = aValue;
  Invalidate();
}

void TGroupBox::Paint() {
  TCanvas& canvas = GetCanvas();
  canvas.Font().Assign(GetFont());
  canvas.Brush().SetStyle(bsClear);
  cairo_t* cr = canvas.GetContext();
  if (!cr) return;
  const TSize size = canvas.TextExtent(FCaption);
  // The caption is written at 8, two pixels after the 6 passed here, and the width has 4 to spare,
  // leaving two pixels on either side. An empty caption passes 0.
  widgets::PaintGroupFrame(cr, ToWidgetRect(GetClientRect()), 6, FCaption.empty() ? 0 : size.cx + 4, size.cy);
  canvas.Font().SetColor(TextColor(*this));
  canvas.TextOut(8, 0, FCaption);
}

// TRadioGroup

TRadioGroup::TRadioGroup() {
  SetBounds(0, 0, 185, 105);
  SetTabStop(true);
}

void TRadioGroup::SetCaption(const std::string& aValue) {
  FCaption = aValue;
  Invalidate();
}

void TRadioGroup::SetItems(std::vector<std::string> aItems) {
  FItems = std::move(aItems);
  // A selection past the end of the new items is dropped; otherwise it stays at the same position.
  if (FItemIndex >= static_cast<int>(FItems.size())) FItemIndex = -1;
  Invalidate();
}

void TRadioGroup::SetItemIndex(int aValue) {
  FItemIndex = aValue >= 0 && aValue < static_cast<int>(FItems.size()) ? aValue : -1;
  Invalidate();
}

// Used for clicks: unlike SetItemIndex it refuses a disabled group and raises the click, even when
// the item was already chosen.
void TRadioGroup::Select(int aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<int>(FItems.size()) || !GetEnabled()) return;
  SetItemIndex(aIndex);
  TFocusControl::Click();
}

// Shares the height below the caption evenly, for both painting and hit testing. At height 105
// with 3 items, each row gets (105 - 16 - 4) / 3 = 28 pixels, so they start at 16, 44 and 72. A
// count of at least 1 avoids dividing by zero.
TRect TRadioGroup::ButtonRect(int aIndex) const {
  const int count = std::max<int>(1, static_cast<int>(FItems.size()));
  const int top = 16, height = std::max(1, (GetHeight() - top - 4) / count);
  return {8, top + aIndex * height, GetWidth() - 8, top + (aIndex + 1) * height};
}

void TRadioGroup::Paint() {
  TCanvas& canvas = PrepareCanvas();
  cairo_t* cr = canvas.GetContext();
  if (!cr) return;
  const TSize size = canvas.TextExtent(FCaption);
  widgets::PaintGroupFrame(cr, ToWidgetRect(GetClientRect()), 6, FCaption.empty() ? 0 : size.cx + 4, size.cy);
  canvas.Font().SetColor(TextColor(*this));
  canvas.TextOut(8, 0, FCaption);
  for (int i = 0; i < static_cast<int>(FItems.size()); ++i) {
    const TRect row = ButtonRect(i);
    const int top = row.Top + (row.Bottom - row.Top - kCheckSize) / 2;
    widgets::PaintRadioButton(cr, ToWidgetRect({row.Left, top, row.Left + kCheckSize, top + kCheckSize}),
                              i == FItemIndex, GetEnabled());
    TextInRow(canvas, row, kCheckSize + 5, FItems[size_t(i)]);
  }
}

void TRadioGroup::MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  TFocusControl::MouseDown(aButton, aShift, aX, aY);
  if (aButton != rtl::mbLeft) return;
  for (int i = 0; i < static_cast<int>(FItems.size()); ++i) {
    const TRect r = ButtonRect(i);
    // The right and bottom edges are excluded, so a point on the border of two rows belongs to the
    // lower one alone. The whole row reacts, not just the button.
    if (aX >= r.Left && aX < r.Right && aY >= r.Top && aY < r.Bottom) {
      Select(i);
      return;
    }
  }
}

}  // namespace vekt::platform::vcl
