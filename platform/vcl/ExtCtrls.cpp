/*
 * Draws panels and paint boxes and lets a splitter resize its neighbour. The painting methods take
 * the control's canvas and, where they draw through cairo directly, do nothing without a context.
 * A splitter drag runs from MouseDown, which records the grab point, through MouseMove, which
 * looks up the neighbour and changes its size, to MouseUp.
 */
#include "platform/vcl/ExtCtrls.h"

#include <cairo.h>

#include <algorithm>

#include "platform/vcl/StdCtrls.h"
#include "platform/widgets/Painters.h"

namespace vekt::platform::vcl {

// TPanel

TPanel::TPanel() { SetBounds(0, 0, 185, 41); }

void TPanel::SetCaption(const std::string& aValue) {
  FCaption = aValue;
  Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut aValue) {
  FBevelOuter = aValue;
  Invalidate();
}

void TPanel::Paint() {
  TCanvas& canvas = GetCanvas();
  cairo_t* cr = canvas.GetContext();
  if (!cr) return;
  if (FBevelOuter != bvNone) {
    const auto& theme = widgets::DefaultTheme();
    cairo_save(cr);
    const auto& color = FBevelOuter == bvRaised ? theme.BorderDisabled : theme.Border;
    cairo_set_source_rgb(cr, color.R, color.G, color.B);
    cairo_set_line_width(cr, 1);
    // The half-pixel inset centres the one-pixel line on the pixel grid: at width 185 it runs from
    // 0.5 to 184.5 and fills the edge pixels sharply, without blurring over two.
    cairo_rectangle(cr, 0.5, 0.5, GetWidth() - 1, GetHeight() - 1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  if (FCaption.empty()) return;
  canvas.Font().Assign(GetFont());
  canvas.Brush().SetStyle(bsClear);
  const TSize size = canvas.TextExtent(FCaption);
  // The spare space is halved, so a 45 wide caption on a 185 wide panel starts at 70. A caption
  // wider than the panel overhangs on both sides.
  canvas.TextOut((GetWidth() - size.cx) / 2, (GetHeight() - size.cy) / 2, FCaption);
}

// TPaintBox

TPaintBox::TPaintBox() { SetBounds(0, 0, 105, 105); }

void TPaintBox::Paint() {
  // The canvas font is reset before each call, so a handler starts from the control's own font
  // whatever the last painting left.
  GetCanvas().Font().Assign(GetFont());
  if (OnPaint) OnPaint(this);
}

// TSplitter

TSplitter::TSplitter() {
  SetBounds(0, 0, 3, 100);
  SetAlign(alLeft);
}

TControl* TSplitter::FindControl() const {
  TWinControl* parent = GetParent();
  if (!parent) return nullptr;
  for (int i = 0; i < parent->GetControlCount(); ++i) {
    TControl* c = parent->GetControl(i);
    if (c == this || !c->GetVisible() || c->GetAlign() != GetAlign()) continue;
    // Edges must meet exactly: a left-aligned control ending at 120 is found by a splitter
    // starting at 120. Other alignments find nothing, so dragging then has no effect.
    const TRect r = c->GetBoundsRect(), s = GetBoundsRect();
    switch (GetAlign()) {
      case alLeft: if (r.Right == s.Left) return c; break;
      case alRight: if (r.Left == s.Right) return c; break;
      case alTop: if (r.Bottom == s.Top) return c; break;
      case alBottom: if (r.Top == s.Bottom) return c; break;
      default: break;
    }
  }
  return nullptr;
}

void TSplitter::Paint() {
  if (cairo_t* cr = GetCanvas().GetContext())
    widgets::FillWidgetRect(cr, ToWidgetRect(GetClientRect()), widgets::DefaultTheme().Face);
}

void TSplitter::MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  TGraphicControl::MouseDown(aButton, aShift, aX, aY);
  if (aButton != rtl::mbLeft) return;
  FDragging = true;
  FDownPoint = {aX, aY};
}

void TSplitter::MouseMove(TShiftState aShift, int aX, int aY) {
  TGraphicControl::MouseMove(aShift, aX, aY);
  if (!FDragging) return;
  TControl* control = FindControl();
  if (!control) return;
  // The offset is in the splitter's own coordinates and is added to the current size, which relies
  // on the splitter moving along with the control's edge. For alRight and alBottom the control
  // lies beyond the splitter, so the sign turns. With a minimum of 30, a width of 40 dragged by
  // -25 stops at 30.
  const int dx = aX - FDownPoint.X, dy = aY - FDownPoint.Y;
  switch (GetAlign()) {
    case alLeft: control->SetWidth(std::max(FMinSize, control->GetWidth() + dx)); break;
    case alRight: control->SetWidth(std::max(FMinSize, control->GetWidth() - dx)); break;
    case alTop: control->SetHeight(std::max(FMinSize, control->GetHeight() + dy)); break;
    case alBottom: control->SetHeight(std::max(FMinSize, control->GetHeight() - dy)); break;
    default: break;
  }
}

void TSplitter::MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  // The drag ends before the inherited handling runs, so code called from there no longer sees it
  // as active.
  if (aButton == rtl::mbLeft) FDragging = false;
  TGraphicControl::MouseUp(aButton, aShift, aX, aY);
}

}  // namespace vekt::platform::vcl
