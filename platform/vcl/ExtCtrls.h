#pragma once
// Panels, paint boxes and splitters.

#include <string>

#include "platform/vcl/Controls.h"

namespace vekt::platform::vcl {

enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised };

// A plain area (its colour, an optional bevel and centred caption) that
// holds other controls.
class TPanel : public TCustomControl {
 public:
  TPanel();
  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& aValue);
  TBevelCut GetBevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut aValue);

 protected:
  void Paint() override;

 private:
  std::string FCaption;
  TBevelCut FBevelOuter = bvRaised;
};

// An area the program paints in OnPaint on its canvas.
class TPaintBox : public TGraphicControl {
 public:
  TPaintBox();
  TNotifyEvent OnPaint;

 protected:
  void Paint() override;
};

// A bar between an aligned control and the rest of its parent; dragging it
// resizes that control (to at least MinSize).
class TSplitter : public TGraphicControl {
 public:
  TSplitter();
  int GetMinSize() const { return FMinSize; }
  void SetMinSize(int aValue) { FMinSize = aValue < 1 ? 1 : aValue; }
  // The control it resizes: the visible sibling aligned the same way whose
  // edge touches the splitter (null when none).
  TControl* FindControl() const;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  void MouseMove(TShiftState aShift, int aX, int aY) override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;

 private:
  int FMinSize = 30;
  bool FDragging = false;
  TPoint FDownPoint;
};

}  // namespace vekt::platform::vcl
