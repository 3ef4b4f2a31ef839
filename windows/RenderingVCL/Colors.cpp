/*
 * Converts between the widget set's colours, which keep red in the low byte, and the engine's
 * 0xAARRGGBB.
 */
#include <cstdio>

#include "windows/RenderingVCL/RenderingVCL.h"

namespace vekt::vcl {

namespace pvcl = platform::vcl;

TAlphaColor ColorToSvgColor(TColor aColor) {
  // Tested before ColorToRGB because clNone stands for no colour; anything else comes out opaque.
  if (aColor == pvcl::clNone) return 0;
  const TColor rgb = pvcl::ColorToRGB(aColor);
  return 0xFF000000u | (TAlphaColor(pvcl::GetRValue(rgb)) << 16) | (TAlphaColor(pvcl::GetGValue(rgb)) << 8) |
         pvcl::GetBValue(rgb);
}

TColor SvgColorToColor(TAlphaColor aColor) {
  return pvcl::RGBColor(uint8_t(aColor >> 16), uint8_t(aColor >> 8), uint8_t(aColor));
}

std::string ColorToCSSColor(TColor aColor) {
  const TAlphaColor color = ColorToSvgColor(aColor);
  // Nine characters and the terminator fill it exactly: opaque red gives "#FF0000FF", clNone
  // "#00000000".
  char text[10];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", unsigned(color >> 16) & 0xFF, unsigned(color >> 8) & 0xFF,
                unsigned(color) & 0xFF, unsigned(color >> 24));
  return text;
}

TColor GetControlColor(pvcl::TControl* aControl) {
  while (aControl && aControl->GetParentColor() && aControl->GetParent()) aControl = aControl->GetParent();
  return aControl ? pvcl::ColorToRGB(aControl->GetColor()) : 0;
}

}  // namespace vekt::vcl
