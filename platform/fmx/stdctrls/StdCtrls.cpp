/*
 * Runs the clicking, checking, dragging and painting of the standard controls. A left press,
 * tracked by the mouse moves that follow, becomes a Click when it is released over the control;
 * Enter and space call Click directly. Subclasses override Click to act around OnClick: a button
 * passes its modal result to its form afterwards, while check boxes and radio buttons change their
 * state before it. A change of checked state goes through SetIsChecked, whose CheckedChanged step
 * lets a radio button clear its siblings. Painters draw the face or frame through cairo first and
 * the text over it.
 */
#include "platform/fmx/stdctrls/StdCtrls.h"

#include <algorithm>

#include "platform/fmx/stdctrls/WidgetPaint.h"

namespace vekt::platform::fmx {

namespace {

constexpr float kBoxSize = 13;
constexpr float kGroupCaptionHeight = 17;

}  // namespace

TCustomForm* ParentForm(TControl* aControl) {
  // A scene that is not a form gives null here, as does a control without a scene, so callers have
  // one case to test.
  return aControl ? dynamic_cast<TCustomForm*>(aControl->GetScene()) : nullptr;
}

void TTextControl::SetText(const std::string& aValue) {
  if (aValue == FText) return;
  FText = aValue;
  Repaint();
  // Runs after the text is stored; an override that sets the same text again ends at the check
  // above instead of recursing.
  TextChanged();
}

void TTextControl::PaintText(const TRectF& aRect, const std::string& aText, TTextAlign aHorizontal,
                             TTextAlign aVertical, bool aWordWrap) {
  const widgets::TWidgetTheme& theme = widgets::DefaultTheme();
  if (TCanvas* canvas = GetCanvas())
    PaintWidgetText(*canvas, GetFont(), aRect, aText, GetAbsoluteEnabled() ? theme.Text : theme.TextDisabled,
                    aHorizontal, aVertical, aWordWrap);
}

void TLabel::SetTextAlign(TTextAlign aValue) {
  FTextAlign = aValue;
  Repaint();
}

void TLabel::SetWordWrap(bool aValue) {
  FWordWrap = aValue;
  Repaint();
}

void TLabel::Paint() { PaintText(GetLocalRect(), FText, FTextAlign, TTextAlign::Center, FWordWrap); }

void TClickControl::Click() {
  if (OnClick) OnClick(this);
}

void TClickControl::MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  TTextControl::MouseDown(aButton, aShift, aX, aY);
  if (aButton != rtl::mbLeft) return;
  // FDown says that a press began here and holds until the left button is released; FPressed is
  // only the look, and goes off while the pointer is dragged outside.
  FDown = true;
  FPressed = true;
  Repaint();
}

void TClickControl::MouseMove(TShiftState aShift, float aX, float aY) {
  TTextControl::MouseMove(aShift, aX, aY);
  if (!FDown) return;
  // The right and bottom edges are outside: on a button 80 wide, 79.5 still counts and 80 does
  // not.
  const bool inside = aX >= 0 && aY >= 0 && aX < GetWidth() && aY < GetHeight();
  if (inside == FPressed) return;
  FPressed = inside;
  Repaint();
}

void TClickControl::MouseUp(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  TTextControl::MouseUp(aButton, aShift, aX, aY);
  if (aButton != rtl::mbLeft || !FDown) return;
  const bool click = aX >= 0 && aY >= 0 && aX < GetWidth() && aY < GetHeight();
  // Both flags are cleared before Click, so a handler that runs for long, for example in a modal
  // loop, does not leave the control drawn as pressed.
  FDown = false;
  FPressed = false;
  Repaint();
  if (click) Click();
}

void TClickControl::KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift) {
  TTextControl::KeyDown(aKey, aKeyChar, aShift);
  if (aKey == vkReturn || aKeyChar == U' ') {
    // Cleared through the references, so the caller sees the key as used up.
    aKey = 0;
    aKeyChar = 0;
    Click();
  }
}

void TButton::Click() {
  // The handler first: it may still refuse to close by clearing the result.
  rtl::RefPtr<TControl> self(this);
  // The reference in self keeps the button alive if the handler drops it from its form; the lines
  // below still read its members.
  TClickControl::Click();
  if (FModalResult == mrNone) return;
  if (TCustomForm* form = ParentForm(this)) form->SetModalResult(FModalResult);
}

void TButton::Paint() {
  // The drawing lives only for this statement, so cairo's state is restored before the caption is
  // painted.
  if (TNativeDrawing drawing(GetCanvas()); drawing)
    widgets::PaintButtonFace(drawing.Context(), WidgetRect(GetLocalRect()),
                             {GetAbsoluteEnabled(), IsPressed(), IsFocused()});
  PaintText(GetLocalRect(), FText, TTextAlign::Center);
}

void TCheckControl::SetIsChecked(bool aValue) {
  if (aValue == FIsChecked) return;
  // The new state is stored before anything is told of it, so CheckedChanged and OnChange read the
  // new value, and setting that value again from inside them does nothing.
  FIsChecked = aValue;
  Repaint();
  CheckedChanged();
  if (OnChange) OnChange(this);
}

TRectF TCheckControl::BoxRect() const {
  // Centres the box: at the default height of 19 its top is 3 and it spans 3 to 16.
  const float top = (GetHeight() - kBoxSize) / 2;
  return {1, top, 1 + kBoxSize, top + kBoxSize};
}

TRectF TCheckControl::CaptionRect() const { return {kBoxSize + 6, 0, GetWidth(), GetHeight()}; }

void TCheckBox::Click() {
  // Toggles first, so OnChange comes before OnClick and a click handler reads the new state.
  SetIsChecked(!GetIsChecked());
  TClickControl::Click();
}

void TCheckBox::Paint() {
  if (TNativeDrawing drawing(GetCanvas()); drawing)
    widgets::PaintCheckBox(drawing.Context(), WidgetRect(BoxRect()), GetIsChecked(), GetAbsoluteEnabled());
  PaintText(CaptionRect(), FText, TTextAlign::Leading);
}

void TRadioButton::CheckedChanged() {
  TFmxObject* parent = GetParent();
  // Being unchecked needs no work, which also ends the recursion: the SetIsChecked(false) below
  // comes back here for the sibling and stops. Siblings raise their OnChange before this button
  // raises its own. Buttons with an empty group name form a group of their own.
  if (!GetIsChecked() || !parent) return;
  for (int i = 0; i < parent->ChildrenCount(); ++i) {
    auto* other = dynamic_cast<TRadioButton*>(parent->Child(i));
    if (other && other != this && other->FGroupName == FGroupName) other->SetIsChecked(false);
  }
}

void TRadioButton::Click() {
  // Clicking a checked button changes nothing and raises no OnChange, but OnClick still follows.
  SetIsChecked(true);
  TClickControl::Click();
}

void TRadioButton::Paint() {
  if (TNativeDrawing drawing(GetCanvas()); drawing)
    widgets::PaintRadioButton(drawing.Context(), WidgetRect(BoxRect()), GetIsChecked(), GetAbsoluteEnabled());
  PaintText(CaptionRect(), FText, TTextAlign::Leading);
}

TGroupBox::TGroupBox() { Padding().SetBounds(6, kGroupCaptionHeight + 4, 6, 6); }

void TGroupBox::Paint() {
  // A caption measuring 40 gives 46, so its text gets the span from 11 to 57; an empty caption
  // gives 0 and no extra room.
  const float captionWidth = FText.empty() ? 0 : TextWidth(GetFont(), FText) + 6;
  if (TNativeDrawing drawing(GetCanvas()); drawing)
    widgets::PaintGroupFrame(drawing.Context(), WidgetRect(GetLocalRect()), 8, captionWidth, kGroupCaptionHeight);
  PaintText({11, 0, 11 + captionWidth, kGroupCaptionHeight}, FText, TTextAlign::Leading);
}

void TPanel::Paint() {
  if (TNativeDrawing drawing(GetCanvas()); drawing)
    widgets::PaintButtonFace(drawing.Context(), WidgetRect(GetLocalRect()), {true, false, false});
}

void TToolBar::Paint() {
  if (TNativeDrawing drawing(GetCanvas()); drawing)
    widgets::FillWidgetRect(drawing.Context(), WidgetRect(GetLocalRect()), widgets::DefaultTheme().Face);
}

void TSplitter::Paint() {
  if (TNativeDrawing drawing(GetCanvas()); drawing)
    widgets::FillWidgetRect(drawing.Context(), WidgetRect(GetLocalRect()), widgets::DefaultTheme().FixedCell);
}

// Works from the current bounds on each call, so reordered, hidden or realigned siblings need no
// bookkeeping.
TControl* TSplitter::ResizedSibling() const {
  TFmxObject* parent = GetParent();
  const TAlignLayout align = GetAlign();
  if (!parent || align == TAlignLayout::None || align == TAlignLayout::Client || align == TAlignLayout::Contents)
    return nullptr;
  // The nearest sibling on the splitter's outer side aligned to the same edge.
  TControl* best = nullptr;
  float bestGap = 0;
  const TRectF me = GetBoundsRect();
  for (int i = 0; i < parent->ChildrenCount(); ++i) {
    TControl* c = parent->Child(i);
    if (c == this || c->GetAlign() != align || !c->GetVisible()) continue;
    const TRectF r = c->GetBoundsRect();
    float gap;
    switch (align) {
      case TAlignLayout::Left: gap = me.Left - r.Right; break;
      case TAlignLayout::Right: gap = r.Left - me.Right; break;
      case TAlignLayout::Top: gap = me.Top - r.Bottom; break;
      default: gap = r.Top - me.Bottom; break;
    }
    // Siblings on the inner side give a clearly negative gap and drop out; half a unit of overlap
    // is allowed for rounding. With a left splitter at 100, panels ending at 60 and 100 have gaps
    // of 40 and 0, and the second wins.
    if (gap < -0.5f) continue;
    if (!best || gap < bestGap) {
      best = c;
      bestGap = gap;
    }
  }
  return best;
}

void TSplitter::MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  TControl::MouseDown(aButton, aShift, aX, aY);
  if (aButton != rtl::mbLeft) return;
  FDragging = true;
  FDownPoint = {aX, aY};
}

void TSplitter::MouseMove(TShiftState aShift, float aX, float aY) {
  TControl::MouseMove(aShift, aX, aY);
  if (!FDragging) return;
  TControl* sibling = ResizedSibling();
  if (!sibling) return;
  switch (GetAlign()) {
    // The splitter follows the edge it drags, and aX is local to it, so the difference from the
    // press point is only the movement not yet applied. Pressed at 2 with the pointer now at 12, a
    // width of 100 becomes 110. Right and bottom subtract, since moving towards the sibling
    // shrinks it.
    case TAlignLayout::Left: sibling->SetWidth(std::max(FMinSize, sibling->GetWidth() + aX - FDownPoint.X)); break;
    case TAlignLayout::Right: sibling->SetWidth(std::max(FMinSize, sibling->GetWidth() - aX + FDownPoint.X)); break;
    case TAlignLayout::Top: sibling->SetHeight(std::max(FMinSize, sibling->GetHeight() + aY - FDownPoint.Y)); break;
    default: sibling->SetHeight(std::max(FMinSize, sibling->GetHeight() - aY + FDownPoint.Y)); break;
  }
}

void TSplitter::MouseUp(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  TControl::MouseUp(aButton, aShift, aX, aY);
  FDragging = false;
}

}  // namespace vekt::platform::fmx
