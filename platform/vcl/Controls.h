#pragma once
// Controls: rectangles in a parent's client area that paint and take mouse
// input. Graphic controls paint on their parent's canvas; windowed controls
// own a window (a TWindowHost) and paint into it, then their graphic
// children in z-order (first child at the bottom).
//
// A parent keeps a counted reference to each child, so children go with
// their parent unless something else keeps them; the child's link to its
// parent is uncounted and cleared when the parent goes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/rtl/Events.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/WindowHost.h"

namespace vekt::platform::vcl {

using rtl::TMouseButton;
using rtl::TNotifyEvent;
using rtl::TShiftState;

// Control messages: what windows and the widget set tell controls.
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
// WParam: the virtual key code; LParam: the shift state (TShiftState).
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
// WParam: a typed character as a Unicode code point (after WM_KEYDOWN).
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t CM_BASE = 0xB000;
inline constexpr uint32_t CM_ENABLEDCHANGED = CM_BASE + 3;
inline constexpr uint32_t CM_COLORCHANGED = CM_BASE + 4;
inline constexpr uint32_t CM_FONTCHANGED = CM_BASE + 5;
inline constexpr uint32_t CM_VISIBLECHANGED = CM_BASE + 11;
inline constexpr uint32_t CM_PARENTCOLORCHANGED = CM_BASE + 9;
inline constexpr uint32_t CM_PARENTFONTCHANGED = CM_BASE + 8;
inline constexpr uint32_t CM_MOUSEENTER = CM_BASE + 19;
inline constexpr uint32_t CM_MOUSELEAVE = CM_BASE + 20;
// Keyboard focus arrives at / leaves a control.
inline constexpr uint32_t CM_ENTER = CM_BASE + 40;
inline constexpr uint32_t CM_EXIT = CM_BASE + 41;

// Key state of mouse messages (WParam).
inline constexpr uintptr_t MK_LBUTTON = 0x1;
inline constexpr uintptr_t MK_RBUTTON = 0x2;
inline constexpr uintptr_t MK_SHIFT = 0x4;
inline constexpr uintptr_t MK_CONTROL = 0x8;
inline constexpr uintptr_t MK_MBUTTON = 0x10;

struct TMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

// Virtual key codes of WM_KEYDOWN besides letters and digits (their
// upper-case ASCII codes).
inline constexpr uint16_t VK_BACK = 0x08;
inline constexpr uint16_t VK_TAB = 0x09;
inline constexpr uint16_t VK_RETURN = 0x0D;
inline constexpr uint16_t VK_ESCAPE = 0x1B;
inline constexpr uint16_t VK_SPACE = 0x20;
inline constexpr uint16_t VK_PRIOR = 0x21;
inline constexpr uint16_t VK_NEXT = 0x22;
inline constexpr uint16_t VK_END = 0x23;
inline constexpr uint16_t VK_HOME = 0x24;
inline constexpr uint16_t VK_LEFT = 0x25;
inline constexpr uint16_t VK_UP = 0x26;
inline constexpr uint16_t VK_RIGHT = 0x27;
inline constexpr uint16_t VK_DOWN = 0x28;
inline constexpr uint16_t VK_DELETE = 0x2E;

// A client point packed into a mouse message's LParam (16 bits each, signed).
inline intptr_t PointToLParam(int aX, int aY) {
  return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(aY)) << 16) | static_cast<uint16_t>(aX));
}
inline TPoint LParamToPoint(intptr_t aLParam) {
  return {static_cast<int16_t>(aLParam & 0xFFFF), static_cast<int16_t>((aLParam >> 16) & 0xFFFF)};
}

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum TControlStyleFlag : uint32_t {
  csAcceptsControls = 1u << 0,
  csCaptureMouse = 1u << 1,
  csClickEvents = 1u << 2,
  csOpaque = 1u << 3,
  csDoubleClicks = 1u << 4,
  csReplicatable = 1u << 5,
  csPannable = 1u << 6,
  csParentBackground = 1u << 7,
};
using TControlStyle = uint32_t;

using TMouseEvent = std::function<void(rtl::IInterface* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(rtl::IInterface* Sender, TShiftState Shift, int X, int Y)>;
// A handler may set Key to 0 to have the key ignored afterwards.
using TKeyEvent = std::function<void(rtl::IInterface* Sender, uint16_t& Key, TShiftState Shift)>;

// Integer margins inside a control (or around it); a change raises OnChange.
class TPadding {
 public:
  int GetLeft() const { return FLeft; }
  int GetTop() const { return FTop; }
  int GetRight() const { return FRight; }
  int GetBottom() const { return FBottom; }
  void SetLeft(int aValue) { SetBounds(aValue, FTop, FRight, FBottom); }
  void SetTop(int aValue) { SetBounds(FLeft, aValue, FRight, FBottom); }
  void SetRight(int aValue) { SetBounds(FLeft, FTop, aValue, FBottom); }
  void SetBottom(int aValue) { SetBounds(FLeft, FTop, FRight, aValue); }
  void SetBounds(int aLeft, int aTop, int aRight, int aBottom);
  void Assign(const TPadding& aSource) { SetBounds(aSource.FLeft, aSource.FTop, aSource.FRight, aSource.FBottom); }
  // Each side multiplied by M / D, rounded (one change).
  void ChangeScale(int aM, int aD);

  std::function<void(TPadding* Sender)> OnChange;

 private:
  int FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
};

int MulDiv(int aNumber, int aNumerator, int aDenominator);

class TWinControl;
class TControl;

// The canvas of a control: bound to its pixels while it paints, and on
// demand outside painting.
class TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TControl& aControl) : FControl(aControl) {}

 protected:
  void CreateHandle() override;

 private:
  TControl& FControl;
};

class TControl : public rtl::TComponent {
 public:
  TControl();
  ~TControl() override;

  std::string ClassName() const override { return "TControl"; }
  // Stores the bounds, Align, Visible, Enabled, the colour and the font
  // (each only when not taken from the parent).
  void PublishProperties(rtl::TPropertyPublisher& aPublisher) override;
  // In form files a control sits in its parent.
  rtl::TComponent* GetParentComponent() const override;
  void SetParentComponent(rtl::TComponent* aParent) override;

  TWinControl* GetParent() const { return FParent; }
  virtual void SetParent(TWinControl* aParent);

  int GetLeft() const { return FLeft; }
  int GetTop() const { return FTop; }
  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  void SetLeft(int aValue) { SetBounds(aValue, FTop, FWidth, FHeight); }
  void SetTop(int aValue) { SetBounds(FLeft, aValue, FWidth, FHeight); }
  void SetWidth(int aValue) { SetBounds(FLeft, FTop, aValue, FHeight); }
  void SetHeight(int aValue) { SetBounds(FLeft, FTop, FWidth, aValue); }
  // Negative sizes become 0.
  virtual void SetBounds(int aLeft, int aTop, int aWidth, int aHeight);
  TRect GetBoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  virtual TRect GetClientRect() const { return {0, 0, FWidth, FHeight}; }
  int GetClientWidth() const { return GetClientRect().Right; }
  int GetClientHeight() const { return GetClientRect().Bottom; }
  void SetClientSize(int aWidth, int aHeight);

  TAlign GetAlign() const { return FAlign; }
  void SetAlign(TAlign aValue);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool aValue);
  // Shown on screen: visible, and so is every parent up to a top-level one.
  bool IsShowing() const;
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool aValue);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor aValue);
  bool GetParentColor() const { return FParentColor; }
  void SetParentColor(bool aValue);
  TFont& GetFont() { return FFont; }
  bool GetParentFont() const { return FParentFont; }
  void SetParentFont(bool aValue);
  TControlStyle GetControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle aValue) { FControlStyle = aValue; }

  TPoint ClientToScreen(TPoint aPoint) const;
  TPoint ScreenToClient(TPoint aPoint) const;
  // Client point to the parent's client point.
  TPoint ClientToParent(TPoint aPoint, const TWinControl* aParent = nullptr) const;

  // Marks the control's area for painting in the next paint pass.
  virtual void Invalidate();
  // Paints what is marked now.
  virtual void Update();
  // Invalidate and Update.
  virtual void Repaint();

  // Sends a message to the control now; answers its Result.
  intptr_t Perform(uint32_t aMsg, uintptr_t aWParam = 0, intptr_t aLParam = 0);
  virtual void WndProc(TMessage& aMessage);

  // Multiplies position and size (and the font when it is the control's
  // own) by M / D.
  virtual void ChangeScale(int aM, int aD, bool aIsDpiChange);
  void ScaleBy(int aM, int aD) { ChangeScale(aM, aD, false); }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnResize;
  TKeyEvent OnKeyDown;

 protected:
  virtual void KeyDown(uint16_t& aKey, TShiftState aShift);
  virtual void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY);
  virtual void MouseMove(TShiftState aShift, int aX, int aY);
  virtual void MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY);
  virtual void Click();
  virtual void DblClick();
  virtual void Resize();
  // Where the control's pixels are: surface, the origin of its client
  // area and the visible part (surface coordinates). False when it has
  // none (no parent window).
  virtual bool GetPaintTarget(cairo_surface_t*& aSurface, TPoint& aOrigin, TRect& aClip);
  // Invalidates aRect of the control's client area.
  void InvalidateRect(const TRect& aRect);

  TControlStyle FControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;

 private:
  friend class TWinControl;
  friend class TControlCanvas;
  void DoMouseMessage(TMessage& aMessage);
  void ParentColorChanged();
  void ParentFontChanged();
  void FontChanged();

  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clBtnFace;
  bool FParentColor = true;
  TFont FFont;
  bool FParentFont = true;
  // The mouse button pressed over this control, for Click.
  bool FClicking = false;
};

class TGraphicControl : public TControl {
 public:
  TGraphicControl();
  std::string ClassName() const override { return "TGraphicControl"; }
  TCanvas& GetCanvas() { return FCanvas; }
  void WndProc(TMessage& aMessage) override;

 protected:
  virtual void Paint() {}

 private:
  friend class TWinControl;
  TControlCanvas FCanvas;
};

class TWinControl : public TControl {
 public:
  TWinControl();
  ~TWinControl() override;

  std::string ClassName() const override { return "TWinControl"; }
  // Form files keep the child controls the written root owns inside this
  // control.
  void GetChildren(const TGetChildProc& aProc, rtl::TComponent* aRoot) override;

  int GetControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* GetControl(int aIndex) const;
  // The topmost visible child under aPoint (client coordinates), graphic
  // and windowed; enabled children only unless aAllowDisabled.
  TControl* ControlAtPos(TPoint aPoint, bool aAllowDisabled = false) const;

  HWND GetHandle();
  bool HandleAllocated() const { return FWindow != nullptr; }
  void HandleNeeded() { GetHandle(); }
  TWindowHost* GetWindowHost() const { return FWindow.get(); }
  void DestroyHandle();

  TPadding& GetPadding() { return FPadding; }
  void SetPadding(const TPadding& aValue) { FPadding.Assign(aValue); }

  void SetBounds(int aLeft, int aTop, int aWidth, int aHeight) override;
  void SetParent(TWinControl* aParent) override;
  void Invalidate() override;
  void Update() override;
  void WndProc(TMessage& aMessage) override;
  void ChangeScale(int aM, int aD, bool aIsDpiChange) override;
  // Places the aligned children in the client area less the padding.
  void Realign();

  // The part of the window waiting to be painted (empty when none).
  TRect GetInvalidRect() const { return FInvalidRect; }

 protected:
  virtual void CreateParams(TCreateParams& aParams);
  virtual void CreateHandle();
  // Paints the window: background, the control itself (PaintWindow), then
  // the graphic children in z-order.
  virtual void PaintHandler();
  virtual void PaintWindow() {}
  void PaintControls();
  // The part being painted, during a paint pass (client coordinates).
  TRect GetPaintRect() const { return FPaintRect; }
  bool GetPaintTarget(cairo_surface_t*& aSurface, TPoint& aOrigin, TRect& aClip) override;

 private:
  friend class TControl;
  void InsertControl(TControl* aControl);
  void RemoveControl(TControl* aControl);
  void InvalidateWindowRect(const TRect& aRect);
  void UpdateWindowBounds();

  std::vector<rtl::RefPtr<TControl>> FControls;
  rtl::RefPtr<TWindowHost> FWindow;
  TPadding FPadding;
  TRect FInvalidRect;
  TRect FPaintRect;
  bool FPainting = false;
  bool FAligning = false;
};

class TCustomControl : public TWinControl {
 public:
  TCustomControl();
  std::string ClassName() const override { return "TCustomControl"; }
  TCanvas& GetCanvas() { return FCanvas; }

 protected:
  virtual void Paint() {}
  void PaintWindow() override;

 private:
  TControlCanvas FCanvas;
};

}  // namespace vekt::platform::vcl
