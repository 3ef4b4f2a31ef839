/*
 * Draws the parts of controls with cairo, taking colours from a theme and state from the caller.
 * Larger parts are built from smaller ones: FillWidgetRect lays the background, StrokeInside adds
 * a frame, and marks go on top, so the order of calls decides what stays visible. Colour, line
 * width and line cap set on the way are undone through TSaved, so a painter leaves the caller's
 * settings as they were. Rectangles without area are skipped, and no text is drawn here.
 */
#include "platform/widgets/Painters.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace vekt::platform::widgets {

namespace {

void SetColor(cairo_t* aContext, const TWidgetColor& aColor) {
  cairo_set_source_rgba(aContext, aColor.R, aColor.G, aColor.B, aColor.A);
}

// A one-unit frame along the inside of aRect.
void StrokeInside(cairo_t* aContext, const TWidgetRect& aRect, const TWidgetColor& aColor) {
  // Below one unit the reduced width or height would turn negative.
  if (aRect.W < 1 || aRect.H < 1) return;
  SetColor(aContext, aColor);
  cairo_set_line_width(aContext, 1);
  // A line is centred on its path, so half a unit inward makes it cover whole pixels. For X 10 and
  // W 20 the path runs from 10.5 to 29.5 and the line covers 10 to 30.
  cairo_rectangle(aContext, aRect.X + 0.5, aRect.Y + 0.5, aRect.W - 1, aRect.H - 1);
  cairo_stroke(aContext);
}

// A rectangle too small for the inset gets size 0, which StrokeInside then skips.
TWidgetRect Inset(const TWidgetRect& aRect, double aBy) {
  return {aRect.X + aBy, aRect.Y + aBy, std::max(0.0, aRect.W - 2 * aBy), std::max(0.0, aRect.H - 2 * aBy)};
}

// Pairs cairo_save with cairo_restore, also on an early return. Copying is disabled because a
// second restore would unbalance the context's stack. The current path is not part of the saved
// state.
class TSaved {
 public:
  explicit TSaved(cairo_t* aContext) : FContext(aContext) { cairo_save(aContext); }
  ~TSaved() { cairo_restore(FContext); }
  TSaved(const TSaved&) = delete;
  TSaved& operator=(const TSaved&) = delete;

 private:
  cairo_t* FContext;
};

}  // namespace

const TWidgetTheme& DefaultTheme() {
  // Built on first use and kept until the program ends, so the reference may be held.
  static const TWidgetTheme theme;
  return theme;
}

void FillWidgetRect(cairo_t* aContext, const TWidgetRect& aRect, const TWidgetColor& aColor) {
  if (aRect.IsEmpty()) return;
  TSaved saved(aContext);
  SetColor(aContext, aColor);
  cairo_rectangle(aContext, aRect.X, aRect.Y, aRect.W, aRect.H);
  cairo_fill(aContext);
}

void PaintButtonFace(cairo_t* aContext, const TWidgetRect& aRect, const TFaceState& aState,
                     const TWidgetTheme& aTheme) {
  if (aRect.IsEmpty()) return;
  TSaved saved(aContext);
  FillWidgetRect(aContext, aRect, aState.Pressed ? aTheme.FacePressed : aTheme.Face);
  StrokeInside(aContext, aRect, aState.Enabled ? aTheme.Border : aTheme.BorderDisabled);
  // The focus ring lies one unit inside the border, so both stay visible; a disabled button shows
  // none.
  if (aState.Focused && aState.Enabled) StrokeInside(aContext, Inset(aRect, 1), aTheme.Focus);
}

void PaintCheckBox(cairo_t* aContext, const TWidgetRect& aBox, bool aChecked, bool aEnabled,
                   const TWidgetTheme& aTheme) {
  if (aBox.IsEmpty()) return;
  TSaved saved(aContext);
  FillWidgetRect(aContext, aBox, aEnabled ? aTheme.Window : aTheme.WindowDisabled);
  StrokeInside(aContext, aBox, aEnabled ? aTheme.Border : aTheme.BorderDisabled);
  if (!aChecked) return;
  SetColor(aContext, aEnabled ? aTheme.Mark : aTheme.TextDisabled);
  // The tick thickens with the box: 2 units for a width of 16, but never below 1.5.
  cairo_set_line_width(aContext, std::max(1.5, aBox.W / 8));
  cairo_set_line_cap(aContext, CAIRO_LINE_CAP_ROUND);
  // The points are fractions of the box so the tick scales with it. A 16-unit box at the origin
  // gives (3.52, 8.32), (6.72, 11.84) and (12.48, 4.48).
  cairo_move_to(aContext, aBox.X + aBox.W * 0.22, aBox.Y + aBox.H * 0.52);
  cairo_line_to(aContext, aBox.X + aBox.W * 0.42, aBox.Y + aBox.H * 0.74);
  cairo_line_to(aContext, aBox.X + aBox.W * 0.78, aBox.Y + aBox.H * 0.28);
  cairo_stroke(aContext);
}

void PaintRadioButton(cairo_t* aContext, const TWidgetRect& aBox, bool aChecked, bool aEnabled,
                      const TWidgetTheme& aTheme) {
  if (aBox.IsEmpty()) return;
  TSaved saved(aContext);
  const double cx = aBox.X + aBox.W / 2, cy = aBox.Y + aBox.H / 2;
  // Half the line width comes off so that the outline stays in the box: 16 units give radius 7.5,
  // and the line reaches 8. Taking the smaller side keeps the circle round in an oblong box.
  const double r = std::min(aBox.W, aBox.H) / 2 - 0.5;
  // A fresh path: an arc would join the caller's current point (text
  // drawing leaves one).
  cairo_new_path(aContext);
  cairo_arc(aContext, cx, cy, r, 0, 2 * M_PI);
  SetColor(aContext, aEnabled ? aTheme.Window : aTheme.WindowDisabled);
  // Preserving the path lets the stroke below outline the same circle.
  cairo_fill_preserve(aContext);
  SetColor(aContext, aEnabled ? aTheme.Border : aTheme.BorderDisabled);
  cairo_set_line_width(aContext, 1);
  cairo_stroke(aContext);
  if (!aChecked) return;
  // The stroke has cleared the path, so the dot starts a new one.
  cairo_arc(aContext, cx, cy, r * 0.45, 0, 2 * M_PI);
  SetColor(aContext, aEnabled ? aTheme.Mark : aTheme.TextDisabled);
  cairo_fill(aContext);
}

void PaintField(cairo_t* aContext, const TWidgetRect& aRect, const TFaceState& aState, const TWidgetTheme& aTheme) {
  if (aRect.IsEmpty()) return;
  TSaved saved(aContext);
  FillWidgetRect(aContext, aRect, aState.Enabled ? aTheme.Window : aTheme.WindowDisabled);
  // Being disabled outranks focus, so a disabled field never gets the focus colour.
  StrokeInside(aContext, aRect,
               !aState.Enabled ? aTheme.BorderDisabled : aState.Focused ? aTheme.Focus : aTheme.Border);
}

void PaintGroupFrame(cairo_t* aContext, const TWidgetRect& aRect, double aCaptionX, double aCaptionWidth,
                     double aCaptionHeight, const TWidgetTheme& aTheme) {
  if (aRect.IsEmpty()) return;
  TSaved saved(aContext);
  // The top line runs through the middle of the caption, moved to a half unit to stay sharp: Y 10
  // with a caption height of 16 gives 18.5.
  const double top = std::floor(aRect.Y + aCaptionHeight / 2) + 0.5;
  const double left = aRect.X + 0.5, right = aRect.X + aRect.W - 0.5, bottom = aRect.Y + aRect.H - 0.5;
  SetColor(aContext, aTheme.BorderDisabled);
  cairo_set_line_width(aContext, 1);
  const double gapStart = aRect.X + aCaptionX, gapEnd = gapStart + aCaptionWidth;
  // With a caption the path starts at the left end of the gap and runs round by left, bottom and
  // right to the gap's other end. It is left open, so no line crosses the text. Without a caption
  // it starts and ends at the top right corner.
  if (aCaptionWidth > 0) {
    cairo_move_to(aContext, gapStart, top);
    cairo_line_to(aContext, left, top);
  } else {
    cairo_move_to(aContext, right, top);
    cairo_line_to(aContext, left, top);
  }
  cairo_line_to(aContext, left, bottom);
  cairo_line_to(aContext, right, bottom);
  cairo_line_to(aContext, right, top);
  // A caption reaching past the frame ends the line at the right corner instead of outside it.
  if (aCaptionWidth > 0) cairo_line_to(aContext, std::min(gapEnd, right), top);
  cairo_stroke(aContext);
}

void PaintListRow(cairo_t* aContext, const TWidgetRect& aRect, bool aSelected, bool aFocused,
                  const TWidgetTheme& aTheme) {
  // Focus matters only for a selected row. The empty check and the saving of state happen in
  // FillWidgetRect.
  FillWidgetRect(aContext, aRect,
                 !aSelected ? aTheme.Window : aFocused ? aTheme.Selection : aTheme.SelectionInactive);
}

void PaintGridCell(cairo_t* aContext, const TWidgetRect& aRect, bool aFixed, bool aSelected, double aLineWidth,
                   const TWidgetTheme& aTheme) {
  if (aRect.IsEmpty()) return;
  TSaved saved(aContext);
  // A fixed cell keeps its header colour even when selected.
  FillWidgetRect(aContext, aRect, aFixed ? aTheme.FixedCell : aSelected ? aTheme.Selection : aTheme.Window);
  if (aLineWidth <= 0) return;
  SetColor(aContext, aTheme.GridLine);
  // The lines lie just outside aRect, matching cell sizes that exclude them. For W 64 and a line
  // of 1 the right strip covers 64 to 65; it is taller by the line width to fill the corner, which
  // the bottom strip leaves out.
  cairo_rectangle(aContext, aRect.X + aRect.W, aRect.Y, aLineWidth, aRect.H + aLineWidth);
  cairo_rectangle(aContext, aRect.X, aRect.Y + aRect.H, aRect.W, aLineWidth);
  cairo_fill(aContext);
}

void PaintTab(cairo_t* aContext, const TWidgetRect& aRect, bool aActive, const TWidgetTheme& aTheme) {
  if (aRect.IsEmpty()) return;
  TSaved saved(aContext);
  // An inactive tab starts 2 units lower, so the active one stands out.
  const TWidgetRect body = aActive ? aRect : TWidgetRect{aRect.X, aRect.Y + 2, aRect.W, aRect.H - 2};
  FillWidgetRect(aContext, body, aActive ? aTheme.Window : aTheme.Face);
  SetColor(aContext, aTheme.Border);
  cairo_set_line_width(aContext, 1);
  const double bottom = aRect.Y + aRect.H;
  // Only the left, top and right sides are drawn; the open bottom lets the tab run into what lies
  // below it.
  cairo_move_to(aContext, body.X + 0.5, bottom);
  cairo_line_to(aContext, body.X + 0.5, body.Y + 0.5);
  cairo_line_to(aContext, body.X + body.W - 0.5, body.Y + 0.5);
  cairo_line_to(aContext, body.X + body.W - 0.5, bottom);
  cairo_stroke(aContext);
}

void PaintPageFrame(cairo_t* aContext, const TWidgetRect& aRect, const TWidgetTheme& aTheme) {
  if (aRect.IsEmpty()) return;
  TSaved saved(aContext);
  FillWidgetRect(aContext, aRect, aTheme.Window);
  StrokeInside(aContext, aRect, aTheme.Border);
}

void PaintDropDownButton(cairo_t* aContext, const TWidgetRect& aRect, const TFaceState& aState,
                         const TWidgetTheme& aTheme) {
  if (aRect.IsEmpty()) return;
  TSaved saved(aContext);
  // Focus is not passed on, so this button shows no focus ring.
  PaintButtonFace(aContext, aRect, {aState.Enabled, aState.Pressed, false}, aTheme);
  const double cx = aRect.X + aRect.W / 2, cy = aRect.Y + aRect.H / 2;
  // Half the arrow's width, at least 2. A 20 by 20 button gives 4, so the arrow is 8 wide and 4
  // high.
  const double s = std::max(2.0, std::min(aRect.W, aRect.H) / 5);
  SetColor(aContext, aState.Enabled ? aTheme.Mark : aTheme.TextDisabled);
  cairo_move_to(aContext, cx - s, cy - s / 2);
  cairo_line_to(aContext, cx + s, cy - s / 2);
  cairo_line_to(aContext, cx, cy + s / 2);
  cairo_close_path(aContext);
  cairo_fill(aContext);
}

void PaintEllipsisButton(cairo_t* aContext, const TWidgetRect& aRect, const TFaceState& aState,
                         const TWidgetTheme& aTheme) {
  if (aRect.IsEmpty()) return;
  TSaved saved(aContext);
  PaintButtonFace(aContext, aRect, aState, aTheme);
  SetColor(aContext, aState.Enabled ? aTheme.Mark : aTheme.TextDisabled);
  // The dots are a fifth of the width apart, at least 2: in a 20-unit button they sit at 6, 10 and
  // 14.
  const double cy = aRect.Y + aRect.H / 2, step = std::max(2.0, aRect.W / 5);
  cairo_new_path(aContext);
  for (int i = -1; i <= 1; ++i) {
    // Without a new sub-path an arc would be joined by a line to an earlier point.
    cairo_new_sub_path(aContext);
    cairo_arc(aContext, aRect.X + aRect.W / 2 + i * step, cy, 1, 0, 2 * M_PI);
    cairo_fill(aContext);
  }
}

void PaintCaret(cairo_t* aContext, double aX, double aY, double aHeight, const TWidgetTheme& aTheme) {
  TSaved saved(aContext);
  SetColor(aContext, aTheme.Text);
  // Rounding down puts the caret on one whole pixel column in an unscaled context: 12.7 covers 12
  // to 13.
  cairo_rectangle(aContext, std::floor(aX), aY, 1, aHeight);
  cairo_fill(aContext);
}

}  // namespace vekt::platform::widgets
