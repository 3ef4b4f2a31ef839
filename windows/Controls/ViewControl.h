#pragma once
// What the graphic and the windowed control add to the view component on
// their widget-set base: the design frame, mouse input that goes to the
// document first, frames that repaint, exceptions shown by the
// application, and copying one control's view and root to another.

#include "windows/Controls/ViewComponent.h"
#include "platform/vcl/Controls.h"

namespace vekt::vcl {

template <class TBase>
class TVektViewControl : public TVektViewComponent<TBase> {
 public:
  bool GetHideDesignRect() const { return FHideDesignRect; }
  // Repaints on a change.
  void SetHideDesignRect(bool aValue);
  // Sizes the control to the document's intrinsic size.
  void CalcSize() { this->FView.CalcSize(); }

 protected:
  // Pointer input goes to the document first; the control's own events
  // follow only when no document handler cancelled the default action.
  void MouseDown(platform::rtl::TMouseButton aButton, platform::rtl::TShiftState aShift, int aX, int aY) override;
  void MouseMove(platform::rtl::TShiftState aShift, int aX, int aY) override;
  void MouseUp(platform::rtl::TMouseButton aButton, platform::rtl::TShiftState aShift, int aX, int aY) override;

  // The control takes the view's size (after CalcSize: the document's).
  void DoResize() override;
  // Timer links are followed, frames repaint while no error shows, and
  // exceptions go to the application.
  void RootNotify(ISVGRoot* aRoot, TSVGRootEvent aEvent, platform::rtl::IInterface* aSender) override;
  // The view of aSource, a copy of its root in the same timer, its parent
  // and design frame; null resets the control's own half (no root, no
  // timer, the view's defaults).
  void AssignView(TVektViewControl* aSource);

  bool FHideDesignRect = false;
};

}  // namespace vekt::vcl
