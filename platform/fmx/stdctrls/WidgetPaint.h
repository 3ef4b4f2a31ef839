#pragma once
// Between the toolkit's canvas and the shared widget painters: rectangles,
// colours and cairo's context of the canvas that paints a control.

#include <cairo.h>

#include <string>

#include "platform/fmx/Controls.h"
#include "platform/widgets/Widgets.h"

namespace vekt::platform::fmx {

inline widgets::TWidgetRect WidgetRect(const TRectF& aRect) {
  return {aRect.Left, aRect.Top, aRect.Width(), aRect.Height()};
}

inline TRectF RectF(const widgets::TWidgetRect& aRect) {
  return {float(aRect.X), float(aRect.Y), float(aRect.X + aRect.W), float(aRect.Y + aRect.H)};
}

TAlphaColor AlphaColor(const widgets::TWidgetColor& aColor);

// Cairo's context of a canvas for the painters, its state saved for the
// length of the block; false when nothing would draw.
class TNativeDrawing {
 public:
  explicit TNativeDrawing(TCanvas* aCanvas) : FContext(aCanvas ? aCanvas->NativeContext() : nullptr) {
    if (FContext) cairo_save(FContext);
  }
  ~TNativeDrawing() {
    if (FContext) cairo_restore(FContext);
  }
  TNativeDrawing(const TNativeDrawing&) = delete;
  TNativeDrawing& operator=(const TNativeDrawing&) = delete;
  explicit operator bool() const { return FContext != nullptr; }
  cairo_t* Context() const { return FContext; }

 private:
  cairo_t* FContext;
};

// aText into aRect on aCanvas with aFont in a colour of the theme.
void PaintWidgetText(TCanvas& aCanvas, TFont& aFont, const TRectF& aRect, const std::string& aText,
                     const widgets::TWidgetColor& aColor, TTextAlign aHorizontal, TTextAlign aVertical,
                     bool aWordWrap = false);
// The width of aText in aFont.
float TextWidth(TFont& aFont, const std::string& aText);

}  // namespace vekt::platform::fmx
