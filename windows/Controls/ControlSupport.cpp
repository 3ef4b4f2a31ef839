/*
 * Paints the error text and the design frame directly on a canvas, and raises the error for
 * assignments between unrelated classes.
 */
#include "windows/Controls/ControlSupport.h"

#include "platform/rtl/Exception.h"

namespace vekt::vcl {

using platform::vcl::TCanvas;

void PaintErrorMessage(TCanvas& aCanvas, int aWidth, int aHeight, const std::string& aMessage) {
  aCanvas.Brush().SetColor(platform::vcl::clWhite);
  aCanvas.FillRect({0, 0, aWidth, aHeight});
  aCanvas.Font().SetColor(platform::vcl::clBlack);
  // The last two values are edges, not sizes: a 105 x 105 control gives text from 10 to 85 both
  // ways.
  platform::vcl::TRect rect{10, 10, aWidth - 20, aHeight - 20};
  std::string text = aMessage;
  aCanvas.TextRect(rect, text, platform::vcl::tfWordBreak);
}

void PaintDesignRect(TCanvas& aCanvas, int aWidth, int aHeight) {
  aCanvas.Pen().SetStyle(platform::vcl::psDash);
  // Rectangle also fills with the brush, so a clear one leaves the drawing underneath visible.
  aCanvas.Brush().SetStyle(platform::vcl::bsClear);
  aCanvas.Rectangle(0, 0, aWidth, aHeight);
}

void RaiseAssignError(const std::string& aSourceClass, const std::string& aTargetClass) {
  throw platform::rtl::EConvertError("Cannot assign a " + aSourceClass + " to a " + aTargetClass);
}

}  // namespace vekt::vcl
