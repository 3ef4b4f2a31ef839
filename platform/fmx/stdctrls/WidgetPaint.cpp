/*
 * Converts theme colours to the canvas's packed form, and draws and measures text for the controls
 * with the toolkit's own text layout.
 */
#include "platform/fmx/stdctrls/WidgetPaint.h"

#include <algorithm>
#include <cmath>

#include "platform/fmx/TextLayout.h"
#include "platform/rtl/Unicode.h"

namespace vekt::platform::fmx {

namespace {

// Clamped before scaling, so a value above 1 cannot spill into the neighbouring byte; 0.5 gives
// 128.
uint32_t Channel(double aValue) { return static_cast<uint32_t>(std::lround(std::clamp(aValue, 0.0, 1.0) * 255)); }

}  // namespace

TAlphaColor AlphaColor(const widgets::TWidgetColor& aColor) {
  return Channel(aColor.A) << 24 | Channel(aColor.R) << 16 | Channel(aColor.G) << 8 | Channel(aColor.B);
}

void PaintWidgetText(TCanvas& aCanvas, TFont& aFont, const TRectF& aRect, const std::string& aText,
                     const widgets::TWidgetColor& aColor, TTextAlign aHorizontal, TTextAlign aVertical,
                     bool aWordWrap) {
  const TBrush saved = aCanvas.Fill();
  aCanvas.Fill().Kind = TBrushKind::Solid;
  aCanvas.Fill().Color = AlphaColor(aColor);
  FillText(aCanvas, aFont, aRect, aText, aWordWrap, 1, aHorizontal, aVertical);
  // The fill belongs to the canvas, so later drawing must find it as it was.
  aCanvas.Fill() = saved;
}

float TextWidth(TFont& aFont, const std::string& aText) {
  TTextLayout layout(aFont);
  layout.Text = rtl::Utf8ToUtf16(aText);
  return layout.TextWidth();
}

}  // namespace vekt::platform::fmx
