#pragma once
// What the graphic and the windowed control add to the view component on
// their widget-set base: the design frame, mouse input that goes to the
// document first, frames that repaint, exceptions shown by the
// application, and copying one control's view and root to another.

#include <string>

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

  // Form files: the view's display settings, the buffer quality, the
  // design frame and the timer (by name, linked in Loaded).
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;
  void Loaded() override;

 protected:
  // The auto view box and clipping a new control of the class starts with
  // (form files leave them out).
  virtual bool DefaultAutoViewbox() const { return false; }
  virtual bool DefaultClipping() const { return false; }
  // What the controls that keep their own source store: Filename, SVGDoc
  // (by name) and the SVG text as "SVGComp".
  void PublishSource(platform::rtl::TPropertyPublisher& aPublisher);
  void DefineSource(platform::rtl::TFiler& aFiler);
  // The component of the owner with that name; null when none.
  platform::rtl::TComponent* FindSibling(const std::string& aName) const;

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
  void AssignView(const TVektViewControl* aSource);

  bool FHideDesignRect = false;

 private:
  // Names read from a form file, linked once all is read.
  std::string FAnimationTimerName;
  std::string FSVGDocName;
};

}  // namespace vekt::vcl
