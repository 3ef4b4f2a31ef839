#pragma once
// What the desktop controls and the graphic share: the manager and root
// they render with, the message painted instead of a drawing that failed,
// the design frame, and the handler adapters they give their roots.

#include <string>

#include "windows/Controls/ControlRoot.h"
#include "Common/Elements/View.h"
#include "platform/vcl/Controls.h"
#include "windows/ElementsVCL/ElementsVCL.h"

namespace vekt::vcl {

inline TSVGPadding PaddingOf(const platform::vcl::TPadding& aPadding) {
  TSVGPadding padding;
  padding.Init(aPadding.GetLeft(), aPadding.GetTop(), aPadding.GetRight(), aPadding.GetBottom());
  return padding;
}

// White area, the message in black, word-wrapped inside a margin of 10
// pixels on the left and top and 20 on the right and bottom.
void PaintErrorMessage(platform::vcl::TCanvas& aCanvas, int aWidth, int aHeight, const std::string& aMessage);
// The dashed frame that shows a control at design time.
void PaintDesignRect(platform::vcl::TCanvas& aCanvas, int aWidth, int aHeight);

// The class library's error for an assignment between unrelated classes.
[[noreturn]] void RaiseAssignError(const std::string& aSourceClass, const std::string& aTargetClass);

}  // namespace vekt::vcl
