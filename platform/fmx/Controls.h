#pragma once
// The toolkit's controls, headless: rectangles placed in their parent's
// coordinates (single precision) that paint on the canvas of the form that
// holds them and take mouse input in their own coordinates.
//
// A parent keeps a counted reference to each child, so children go with
// their parent unless something else keeps them; the child's link to its
// parent is uncounted and cleared when the parent goes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fmx/Canvas.h"
#include "platform/fmx/TextLayout.h"
#include "platform/fmx/Types.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Events.h"

namespace vekt::platform::fmx {

using rtl::TMouseButton;
using rtl::TNotifyEvent;
using rtl::TShiftState;

struct TSizeF {
  float Width = 0;
  float Height = 0;
};

// Margins inside a control (or around it); a change raises OnChange.
class TBounds {
 public:
  float Left() const noexcept { return FLeft; }
  float Top() const noexcept { return FTop; }
  float Right() const noexcept { return FRight; }
  float Bottom() const noexcept { return FBottom; }
  void SetLeft(float aValue) { SetBounds(aValue, FTop, FRight, FBottom); }
  void SetTop(float aValue) { SetBounds(FLeft, aValue, FRight, FBottom); }
  void SetRight(float aValue) { SetBounds(FLeft, FTop, aValue, FBottom); }
  void SetBottom(float aValue) { SetBounds(FLeft, FTop, FRight, aValue); }
  // One change for all four sides; values that are not finite count as 0.
  void SetBounds(float aLeft, float aTop, float aRight, float aBottom);
  void Assign(const TBounds& aSource) { SetBounds(aSource.FLeft, aSource.FTop, aSource.FRight, aSource.FBottom); }
  // aRect less the margins.
  TRectF PaddingRect(const TRectF& aRect) const noexcept {
    return {aRect.Left + FLeft, aRect.Top + FTop, aRect.Right - FRight, aRect.Bottom - FBottom};
  }

  std::function<void(TBounds* Sender)> OnChange;

 private:
  float FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
};

class TControl;
class IScene;

// Something that holds controls: a form or another control. Children are
// painted and hit in z-order (first child at the bottom).
class TFmxObject : public rtl::TComponent {
 public:
  ~TFmxObject() override;

  std::string ClassName() const override { return "TFmxObject"; }
  // Form files keep the child controls the written root owns inside this
  // object.
  void GetChildren(const TGetChildProc& aProc, rtl::TComponent* aRoot) override;

  int ChildrenCount() const { return static_cast<int>(FChildren.size()); }
  // Places the children that have an Align in the align rectangle.
  void Realign();
  TControl* Child(int aIndex) const { return FChildren.at(static_cast<size_t>(aIndex)).get(); }
  // The scene (form) this object shows in; null when none.
  virtual IScene* GetScene() { return nullptr; }
  // False for objects that take no child controls (SetParent refuses).
  virtual bool GetAcceptsControls() const { return true; }

 protected:
  // Where aligned children go, in this object's coordinates.
  virtual TRectF GetAlignRect() const { return {}; }

  friend class TControl;
  std::vector<rtl::RefPtr<TControl>> FChildren;
  bool FRealigning = false;
};

// The surface controls show on: a form. It paints its controls on its
// canvas at its scale (device pixels per unit) and places them on screen.
class IScene {
 public:
  virtual ~IScene() = default;
  virtual float GetSceneScale() const = 0;
  // The canvas while the scene paints; null otherwise.
  virtual TCanvas* GetSceneCanvas() = 0;
  // A control asks to be painted again.
  virtual void AddUpdateRect(const TRectF& aRect) = 0;
  // A point of the scene's client area in screen coordinates.
  virtual TPointF ClientToScreen(TPointF aPoint) const = 0;
  // The control that takes the keys; null when none.
  virtual TControl* GetFocused() const { return nullptr; }
  virtual void SetFocused(TControl* /*aControl*/) {}
};

using TMouseEvent = std::function<void(TControl* Sender, TMouseButton Button, TShiftState Shift, float X, float Y)>;
using TMouseMoveEvent = std::function<void(TControl* Sender, TShiftState Shift, float X, float Y)>;
// Key is a virtual key (0 for a typed character), KeyChar the character
// typed (0 for a key without one); a handler sets both to 0 to take them.
using TKeyEvent = std::function<void(TControl* Sender, uint16_t& Key, char32_t& KeyChar, TShiftState Shift)>;

// The virtual keys controls are told of.
inline constexpr uint16_t vkBack = 0x08, vkTab = 0x09, vkReturn = 0x0D, vkEscape = 0x1B, vkSpace = 0x20,
                          vkEnd = 0x23, vkHome = 0x24, vkLeft = 0x25, vkUp = 0x26, vkRight = 0x27, vkDown = 0x28,
                          vkDelete = 0x2E;

// Where a control places itself in its parent when the parent aligns its
// children: along an edge (Top, Bottom, Left, Right, in that order of
// turns), over what those leave (Client) or over the whole parent
// (Contents); None keeps the control's own bounds.
enum class TAlignLayout : uint8_t { None, Top, Bottom, Left, Right, Client, Contents };

class TControl : public TFmxObject {
 public:
  TControl();
  ~TControl() override;

  std::string ClassName() const override { return "TControl"; }
  // Stores the position, the size once set, Opacity, Visible and HitTest.
  void PublishProperties(rtl::TPropertyPublisher& aPublisher) override;
  // In form files a control sits in its parent; null takes it out.
  rtl::TComponent* GetParentComponent() const override { return FParent; }
  void SetParentComponent(rtl::TComponent* aParent) override;

  // The parent (a form or control); null to take the control out.
  TFmxObject* GetParent() const { return FParent; }
  void SetParent(TFmxObject* aParent);
  TControl* GetParentControl() const { return dynamic_cast<TControl*>(FParent); }
  IScene* GetScene() override { return FParent ? FParent->GetScene() : nullptr; }

  // Top-left corner in the parent's coordinates.
  TPointF GetPosition() const { return FPosition; }
  void SetPosition(TPointF aValue);
  // The default size (GetDefaultSize) until one is set.
  float GetWidth() const { return FSizeSet ? FSize.Width : GetDefaultSize().Width; }
  float GetHeight() const { return FSizeSet ? FSize.Height : GetDefaultSize().Height; }
  // Sizes that are negative or not finite become 0. A change calls DoResized.
  void SetSize(float aWidth, float aHeight);
  void SetWidth(float aValue) { SetSize(aValue, GetHeight()); }
  void SetHeight(float aValue) { SetSize(GetWidth(), aValue); }
  void SetBounds(float aX, float aY, float aWidth, float aHeight);
  TRectF GetLocalRect() const { return {0, 0, GetWidth(), GetHeight()}; }
  TRectF GetBoundsRect() const { return {FPosition.X, FPosition.Y, FPosition.X + GetWidth(), FPosition.Y + GetHeight()}; }

  // 0 to 1 (values outside are clamped; not finite is 1).
  float GetOpacity() const { return FOpacity; }
  void SetOpacity(float aValue);
  // The opacity times that of every parent control.
  float GetAbsoluteOpacity() const;
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool aValue);
  // Takes mouse input (else the input goes to what lies below).
  bool GetHitTest() const { return FHitTest; }
  void SetHitTest(bool aValue) { FHitTest = aValue; }
  // A disabled control (or one in a disabled parent) gets no mouse or key
  // input and cannot take the focus.
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool aValue);
  bool GetAbsoluteEnabled() const;

  TAlignLayout GetAlign() const { return FAlign; }
  void SetAlign(TAlignLayout aValue);
  // Space kept around the control when it is aligned, and inside it for
  // its aligned children.
  TBounds& Margins() { return FMargins; }
  TBounds& Padding() { return FPadding; }

  // Keys: a control that can take the focus gets the keys typed while it
  // has it. SetFocus does nothing for a control that cannot take it.
  virtual bool GetCanFocus() const { return false; }
  bool IsFocused() const;
  void SetFocus();
  // The scene's entry point for a key; raises OnKeyDown.
  virtual void KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift);
  // The control took the focus, or lost it: raise OnEnter and OnExit.
  virtual void DoEnter();
  virtual void DoExit();

  // Local point to the scene's client area, and back; to the screen.
  TPointF LocalToAbsolute(TPointF aPoint) const;
  TPointF AbsoluteToLocal(TPointF aPoint) const;
  TPointF LocalToScreen(TPointF aPoint) const;
  // The matrix from local coordinates to the scene's client area.
  TMatrix GetAbsoluteMatrix() const;

  // The canvas while the scene paints this control; null otherwise.
  TCanvas* GetCanvas() const;
  // Asks the scene to paint the control again.
  virtual void Repaint();
  bool IsDesigning() const { return InState(rtl::csDesigning); }

  // Raised after the control painted itself (before its children).
  TNotifyEvent OnPaint;
  TNotifyEvent OnResized;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TKeyEvent OnKeyDown;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // The scene's entry points: paint the control and its children on the
  // scene's canvas, whose matrix maps the parent's coordinates; mouse input
  // at a local point.
  void PaintTo(TCanvas& aCanvas, const TMatrix& aParentMatrix);
  virtual void MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY);
  virtual void MouseMove(TShiftState aShift, float aX, float aY);
  virtual void MouseUp(TMouseButton aButton, TShiftState aShift, float aX, float aY);
  // The topmost visible control that hits at a point of the scene's client
  // area: this control or one of its children; null when none.
  TControl* ObjectAtPoint(TPointF aAbsolute);

 protected:
  virtual TSizeF GetDefaultSize() const { return {}; }
  // Paints the control on GetCanvas() in local coordinates.
  virtual void Paint() {}
  // The paint hook after Paint: raises OnPaint.
  virtual void DoPaint();
  // The size changed: raises OnResized.
  virtual void DoResized();
  // The dashed outline controls show at design time.
  void DrawDesignBorder(TAlphaColor aColor);
  // aText into aRect with the control's font (the canvas's fill colour).
  void FillText(const TRectF& aRect, const std::string& aText, bool aWordWrap, float aOpacity,
                TTextAlign aHorizontal, TTextAlign aVertical);

 public:
  // The font the control's texts are drawn and measured with.
  TFont& GetFont();
  void SetFont(const std::string& aFamily, float aSize, TFontStyles aStyle = 0);

 protected:
  TRectF GetAlignRect() const override { return FPadding.PaddingRect(GetLocalRect()); }

 private:
  // A change of the control's place in the alignment: the parent aligns
  // its children again.
  void ParentRealign();

  friend class TFmxObject;
  TFmxObject* FParent = nullptr;
  TPointF FPosition;
  TSizeF FSize;
  bool FSizeSet = false;
  float FOpacity = 1;
  bool FVisible = true;
  bool FHitTest = true;
  bool FEnabled = true;
  TAlignLayout FAlign = TAlignLayout::None;
  TBounds FMargins;
  TBounds FPadding;
  TCanvas* FPaintCanvas = nullptr;
  std::unique_ptr<TFont> FFont;
};

// aText into aRect with aFont and the canvas's fill brush: lines broken at
// line feeds and, with aWordWrap, between words where a line gets wider
// than the rectangle; clipped to the rectangle.
void FillText(TCanvas& aCanvas, TFont& aFont, const TRectF& aRect, const std::string& aText, bool aWordWrap,
              float aOpacity, TTextAlign aHorizontal, TTextAlign aVertical);

}  // namespace vekt::platform::fmx
