/*
 * Runs the single-line and multi-line edit controls on top of a text model. Keys and clicks change
 * FModel, after which the control scrolls to the caret where needed and repaints. FModified marks
 * typing not yet reported: Changed sets it and announces each edit, while Commit clears it and
 * raises OnChange once, on Enter in a single line or on leaving the control. Painting and hit
 * testing share the inset, line height and text measure, and must stay in step for clicks to land
 * on the drawn text.
 */
#include "platform/fmx/stdctrls/Edits.h"

#include <algorithm>
#include <cmath>

#include "platform/fmx/stdctrls/WidgetPaint.h"
#include "platform/rtl/Unicode.h"

namespace vekt::platform::fmx {

namespace {

constexpr float kInset = 3;

bool EditKey(uint16_t aKey, widgets::TEditKey& aEditKey) {
  switch (aKey) {
    case vkLeft: aEditKey = widgets::TEditKey::Left; return true;
    case vkRight: aEditKey = widgets::TEditKey::Right; return true;
    case vkUp: aEditKey = widgets::TEditKey::Up; return true;
    case vkDown: aEditKey = widgets::TEditKey::Down; return true;
    case vkHome: aEditKey = widgets::TEditKey::Home; return true;
    case vkEnd: aEditKey = widgets::TEditKey::End; return true;
    case vkBack: aEditKey = widgets::TEditKey::Backspace; return true;
    case vkDelete: aEditKey = widgets::TEditKey::Delete; return true;
    case vkReturn: aEditKey = widgets::TEditKey::Enter; return true;
    default: return false;
  }
}

}  // namespace

void TCustomEdit::SetText(const std::string& aValue) {
  FModel.SetText(aValue);
  // Text set by code raises neither event, and typing not yet committed will no longer raise
  // OnChange.
  FModified = false;
  Repaint();
}

// Rounded up to whole units: size 12 gives 14.4, so 15.
float TCustomEdit::LineHeight() { return std::ceil(GetFont().Size() * 1.2f); }

int TCustomEdit::VisibleLines() {
  // Counts whole lines but at least one: a height of 100 with 15-unit lines leaves 94, so 6.
  return std::max(1, static_cast<int>((GetHeight() - 2 * kInset) / LineHeight()));
}

widgets::TTextEditModel::TMeasure TCustomEdit::Measure() {
  // The function captures this and must not outlive the control.
  return [this](std::string_view aText) { return double(TextWidth(GetFont(), std::string(aText))); };
}

void TCustomEdit::Changed() {
  // Set before the handler runs, so a handler that calls SetText leaves the flag cleared.
  FModified = true;
  Repaint();
  if (OnChangeTracking) OnChangeTracking(this);
}

void TCustomEdit::Commit() {
  if (!FModified) return;
  // Cleared before the handler runs, so a handler that moves the focus away does not raise
  // OnChange a second time through DoExit.
  FModified = false;
  if (OnChange) OnChange(this);
}

void TCustomEdit::KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift) {
  // The key and character are passed by reference, so the tests below see what the base class
  // leaves in them.
  TControl::KeyDown(aKey, aKeyChar, aShift);
  bool changed = false;
  widgets::TEditKey editKey;
  // Control characters and DEL are not text; Backspace, for one, is handled by its key code below.
  if (aKeyChar >= 0x20 && aKeyChar != 0x7F) {
    std::string text;
    rtl::Utf8Append(text, aKeyChar);
    changed = FModel.Insert(text);
    aKeyChar = 0;
  } else if (aKey == vkReturn && !FModel.GetMultiLine()) {
    aKey = 0;
    Commit();
    return;
  } else if (aKey && EditKey(aKey, editKey)) {
    changed = FModel.Key(editKey, (aShift & rtl::ssShift) != 0);
    // The key counts as used even when the model had nothing to change.
    aKey = 0;
  } else {
    return;
  }
  if (FModel.GetMultiLine())
    FModel.ScrollToCaret(VisibleLines());
  else
    FModel.ScrollToCaretX(GetWidth() - 2 * kInset, Measure());
  Repaint();
  // Caret moves repaint but are not reported as changes.
  if (changed) Changed();
}

size_t TCustomEdit::PositionAt(float aX, float aY) {
  const int line = FModel.GetMultiLine() ? FModel.GetTopLine() + static_cast<int>((aY - kInset) / LineHeight()) : 0;
  // Adds back the scroll offset that Paint subtracts when it places the text.
  return FModel.PositionAt(line, aX - kInset + FModel.GetScrollX(), Measure());
}

void TCustomEdit::MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  TControl::MouseDown(aButton, aShift, aX, aY);
  if (aButton != rtl::mbLeft) return;
  FModel.SetCaret(PositionAt(aX, aY), (aShift & rtl::ssShift) != 0);
  Repaint();
}

void TCustomEdit::DoExit() {
  // Pending typing is reported before the base class handles the exit.
  Commit();
  TControl::DoExit();
}

void TCustomEdit::Paint() {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  const TRectF bounds = GetLocalRect();
  const bool enabled = GetAbsoluteEnabled(), focused = IsFocused();
  const widgets::TWidgetTheme& theme = widgets::DefaultTheme();
  const float lineHeight = LineHeight();
  const bool multiLine = FModel.GetMultiLine();
  const int first = multiLine ? FModel.GetTopLine() : 0;
  // One line beyond the whole ones, so that a partly visible bottom line is drawn too; the clip
  // cuts it off.
  const int last = multiLine ? std::min(FModel.GetLineCount(), first + VisibleLines() + 1) : 1;
  const float top = multiLine ? kInset : (GetHeight() - lineHeight) / 2;
  const widgets::TTextEditModel::TMeasure measure = Measure();
  const float left = kInset - static_cast<float>(FModel.GetScrollX());
  const TRectF inner{kInset, 1, GetWidth() - kInset, GetHeight() - 1};
  if (TNativeDrawing drawing(canvas); drawing) {
    cairo_t* cr = drawing.Context();
    widgets::PaintField(cr, WidgetRect(bounds), {enabled, false, focused});
    cairo_rectangle(cr, inner.Left, inner.Top, inner.Width(), inner.Height());
    cairo_clip(cr);
    // The selection under the text of each line it covers.
    if (FModel.HasSelection()) {
      const size_t selStart = FModel.GetSelStart(), selEnd = selStart + FModel.GetSelLength();
      for (int line = first; line < last; ++line) {
        const size_t lineStart = FModel.GetLineStart(line), lineEnd = lineStart + FModel.GetLine(line).size();
        // The comparisons are strict, so an empty line inside the selection is not skipped. Its x0
        // and x1 are equal, and the minimum width of 2 below makes it visible.
        if (selEnd < lineStart || selStart > lineEnd) continue;
        const double x0 = FModel.XOfPosition(std::max(selStart, lineStart), measure);
        const double x1 = FModel.XOfPosition(std::min(selEnd, lineEnd), measure);
        const float y = top + static_cast<float>(line - first) * lineHeight;
        widgets::FillWidgetRect(cr, {left + x0, y, std::max(x1 - x0, 2.0), lineHeight},
                                focused ? theme.Selection : theme.SelectionInactive);
      }
    }
  }
  TCanvasSaveState* state = canvas->SaveState();
  canvas->IntersectClipRect(inner);
  // No character is narrower than about 2 units: the rest of a long line
  // (a whole SVG document on one line) lies beyond the right edge and is
  // not laid out.
  const size_t shownChars = static_cast<size_t>((GetWidth() + FModel.GetScrollX()) / 2) + 2;
  for (int line = first; line < last; ++line) {
    const float y = top + static_cast<float>(line - first) * lineHeight;
    const std::string_view text = FModel.GetLine(line);
    // The offset helper turns the character limit into a byte offset in the UTF-8 text. The right
    // edge lies far out, so the clip alone bounds the line.
    PaintWidgetText(*canvas, GetFont(), {left, y, left + 1e6f, y + lineHeight},
                    std::string(text.substr(0, rtl::Utf8OffsetOfChar(text, shownChars))),
                    enabled ? theme.Text : theme.TextDisabled, TTextAlign::Leading, TTextAlign::Center);
  }
  canvas->RestoreState(state);
  if (!focused) return;
  const int caretLine = FModel.GetCaretLine();
  // A caret scrolled out of view is not drawn.
  if (caretLine < first || caretLine >= last) return;
  if (TNativeDrawing drawing(canvas); drawing)
    widgets::PaintCaret(drawing.Context(), left + FModel.XOfPosition(FModel.GetCaret(), measure),
                        top + static_cast<float>(caretLine - first) * lineHeight, lineHeight);
}

rtl::TStringList TMemo::GetLines() const {
  rtl::TStringList lines;
  for (int i = 0; i < Model().GetLineCount(); ++i) lines.Add(std::string(Model().GetLine(i)));
  // An empty memo has no lines, and text ending in a line break no empty last line.
  if (lines.Count() > 0 && lines[lines.Count() - 1].empty()) lines.Delete(lines.Count() - 1);
  return lines;
}

void TMemo::SetLines(const rtl::TStringList& aValue) {
  std::string text;
  for (int i = 0; i < aValue.Count(); ++i) {
    // Breaks go between lines, not after the last one, so "a" and "b" are joined by a single
    // break.
    if (i) text += '\n';
    text += aValue[i];
  }
  SetText(text);
}

}  // namespace vekt::platform::fmx
