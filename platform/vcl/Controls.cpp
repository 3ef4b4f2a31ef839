/*
 * Keeps a tree of rectangles that lay themselves out, react to messages and paint with cairo.
 * Input and state changes go through Perform to the virtual WndProc, which calls handlers such as
 * MouseDown or Click, and these raise the events. Invalidation moves up to the nearest windowed
 * control, which gathers it in FInvalidRect until WM_PAINT runs PaintHandler: background, own
 * content, then graphic children. A control joins a parent through SetParent, and taking on colour
 * and font, making child windows and realigning all depend on the parent link being set first.
 * Windows are made on demand, a parent's before its children's.
 */
#include "platform/vcl/Controls.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/vcl/Forms.h"

namespace vekt::platform::vcl {

namespace {

// Rectangles that only touch do not overlap: {0,0,10,10} and {10,0,20,10} give Right 10 <= Left
// 10, so the result is the all-zero rectangle, not an inverted one.
TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
  if (r.Right <= r.Left || r.Bottom <= r.Top) return {};
  return r;
}

bool IsEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// The smallest rectangle around both. Empty inputs are skipped, because a zero rectangle would
// pull the result to the origin: {} with {50,50,60,60} must give {50,50,60,60}, not {0,0,60,60}.
TRect Union(const TRect& a, const TRect& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

TRect Offset(const TRect& r, int dx, int dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

TShiftState ShiftFromKeys(uintptr_t aKeys) {
  TShiftState shift = 0;
  if (aKeys & MK_SHIFT) shift |= rtl::ssShift;
  if (aKeys & MK_CONTROL) shift |= rtl::ssCtrl;
  if (aKeys & MK_LBUTTON) shift |= rtl::ssLeft;
  if (aKeys & MK_RBUTTON) shift |= rtl::ssRight;
  if (aKeys & MK_MBUTTON) shift |= rtl::ssMiddle;
  return shift;
}

// Tests the range 0x0200 to 0x0208, so a new message numbered inside it is treated as a mouse
// message. CM_MOUSEENTER and CM_MOUSELEAVE lie outside and go through the switch in WndProc.
bool IsMouseMessage(uint32_t aMsg) { return aMsg >= WM_MOUSEMOVE && aMsg <= WM_MBUTTONUP; }

// Paints with the canvas locked, and unbinds it however the paint ends.
class TCanvasPaintScope {
 public:
  explicit TCanvasPaintScope(TCanvas& aCanvas) : FCanvas(aCanvas) { FCanvas.Lock(); }
  ~TCanvasPaintScope() {
    // The target is dropped while the lock is still held.
    FCanvas.ClearTarget();
    FCanvas.Unlock();
  }
  // A copy would unlock the same canvas a second time when destroyed.
  TCanvasPaintScope(const TCanvasPaintScope&) = delete;
  TCanvasPaintScope& operator=(const TCanvasPaintScope&) = delete;

 private:
  TCanvas& FCanvas;
};

}  // namespace

// Multiplies in double, so the product cannot overflow an int. Halves round away from zero: 5 * 3
// / 2 = 7.5 gives 8, and -5 * 3 / 2 gives -8. A zero denominator answers -1.
int MulDiv(int aNumber, int aNumerator, int aDenominator) {
  if (aDenominator == 0) return -1;
  const double value = static_cast<double>(aNumber) * aNumerator / aDenominator;
  return static_cast<int>(std::lround(value));
}

// The single setters, Assign and ChangeScale end here, so a change of several sides raises
// OnChange once, after all four fields are stored, and equal values raise nothing.
void TPadding::SetBounds(int aLeft, int aTop, int aRight, int aBottom) {
  if (FLeft == aLeft && FTop == aTop && FRight == aRight && FBottom == aBottom) return;
  FLeft = aLeft;
  FTop = aTop;
  FRight = aRight;
  FBottom = aBottom;
  if (OnChange) OnChange(this);
}

void TPadding::ChangeScale(int aM, int aD) {
  SetBounds(MulDiv(FLeft, aM, aD), MulDiv(FTop, aM, aD), MulDiv(FRight, aM, aD), MulDiv(FBottom, aM, aD));
}

void TControlCanvas::CreateHandle() {
  cairo_surface_t* surface = nullptr;
  TPoint origin;
  TRect clip;
  // Without a parent window there is no target, and the canvas stays unbound.
  if (FControl.GetPaintTarget(surface, origin, clip)) SetTarget(surface, origin, clip);
}

// TControl

TControl::TControl() {
  // This runs for changes copied from the parent's font too, which is why ParentFontChanged has to
  // set FParentFont again afterwards.
  FFont.OnChange = [this] { FontChanged(); };
}

TControl::~TControl() { Application().ControlDestroying(this); }

namespace {

// The order must match TAlign, since the published number is cast straight back to it: index 5 is
// alClient.
constexpr const char* kAlignNames[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
constexpr const char* kFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

}  // namespace

void TControl::PublishProperties(rtl::TPropertyPublisher& aPublisher) {
  rtl::TComponent::PublishProperties(aPublisher);
  aPublisher.Int<int>("Left", FLeft, 0, [this](int aValue) { SetLeft(aValue); });
  aPublisher.Int<int>("Top", FTop, 0, [this](int aValue) { SetTop(aValue); });
  aPublisher.Int<int>("Width", FWidth, 0, [this](int aValue) { SetWidth(aValue); });
  aPublisher.Int<int>("Height", FHeight, 0, [this](int aValue) { SetHeight(aValue); });
  aPublisher.Enum("Align", FAlign, kAlignNames, alNone, [this](int aValue) { SetAlign(static_cast<TAlign>(aValue)); });
  aPublisher.Boolean("Visible", FVisible, true, [this](bool aValue) { SetVisible(aValue); });
  aPublisher.Boolean("Enabled", FEnabled, true, [this](bool aValue) { SetEnabled(aValue); });
  // A colour or font taken from the parent is not the control's own and is
  // not written. One of its own is always written: the reader places the
  // control in its parent first, so an omitted value would stay the
  // parent's instead of the widget set's default.
  aPublisher.Boolean("ParentColor", FParentColor, true, [this](bool aValue) { SetParentColor(aValue); });
  aPublisher.Int<TColor>("Color", FColor, FParentColor ? std::optional<TColor>(FColor) : std::nullopt,
                         [this](TColor aValue) { SetColor(aValue); });
  aPublisher.Boolean("ParentFont", FParentFont, true, [this](bool aValue) { SetParentFont(aValue); });
  const TFont* fontDefaults = FParentFont ? &FFont : nullptr;
  aPublisher.String("Font.Name", FFont.GetName(),
                    fontDefaults ? std::optional<std::string_view>(fontDefaults->GetName()) : std::nullopt,
                    [this](std::string aValue) { FFont.SetName(aValue); });
  aPublisher.Int<int>("Font.Size", FFont.GetSize(),
                      fontDefaults ? std::optional<int>(fontDefaults->GetSize()) : std::nullopt,
                      [this](int aValue) { FFont.SetSize(aValue); });
  aPublisher.Int<TColor>("Font.Color", FFont.GetColor(),
                         fontDefaults ? std::optional<TColor>(fontDefaults->GetColor()) : std::nullopt,
                         [this](TColor aValue) { FFont.SetColor(aValue); });
  aPublisher.Set("Font.Style", FFont.GetStyle(), kFontStyleNames,
                 fontDefaults ? std::optional<uint64_t>(fontDefaults->GetStyle()) : std::nullopt,
                 [this](uint64_t aValue) { FFont.SetStyle(static_cast<TFontStyles>(aValue)); });
}

rtl::TComponent* TControl::GetParentComponent() const { return FParent; }

// A component that is neither null nor a TWinControl is ignored, and the control stays where it
// is.
void TControl::SetParentComponent(rtl::TComponent* aParent) {
  // Null takes the control out of its parent again.
  if (!aParent) {
    SetParent(nullptr);
  } else if (auto* parent = dynamic_cast<TWinControl*>(aParent)) {
    SetParent(parent);
  }
}

void TControl::SetParent(TWinControl* aParent) {
  if (FParent == aParent) return;
  if (aParent == this) throw rtl::EComponentError("A control cannot be its own parent");
  // Walks up from the new parent. If panel A holds panel B, moving A into B reaches A on the
  // second step and throws. A cycle would make the loops that follow FParent, such as IsShowing,
  // run forever.
  for (TWinControl* p = aParent; p; p = p->FParent) {
    if (p == this) throw rtl::EComponentError("A control cannot be a parent of its own parent");
  }
  // The old parent's reference may be the last one, so this holds the control between removal and
  // insertion. With a null parent and no other reference, the control goes when this returns.
  rtl::RefPtr<TControl> keep(this);
  if (FParent) FParent->RemoveControl(this);
  if (aParent) aParent->InsertControl(this);
}

void TControl::SetBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  aWidth = std::max(aWidth, 0);
  aHeight = std::max(aHeight, 0);
  if (aLeft == FLeft && aTop == FTop && aWidth == FWidth && aHeight == FHeight) return;
  const bool resized = aWidth != FWidth || aHeight != FHeight;
  // The old place is marked before the fields change and the new place after, so the parent
  // repaints both the uncovered and the covered area.
  if (FParent && FVisible) FParent->InvalidateWindowRect(GetBoundsRect());
  FLeft = aLeft;
  FTop = aTop;
  FWidth = aWidth;
  FHeight = aHeight;
  if (FParent && FVisible) FParent->InvalidateWindowRect(GetBoundsRect());
  // An aligned control cannot keep bounds of its own choosing: the parent lays it out again. When
  // the call comes from the parent's own Realign, FAligning turns this into a no-op.
  if (FParent && FAlign != alNone) FParent->Realign();
  if (resized) Resize();
}

// Keeps the difference between outer and client size. With an outer width of 100 and a client
// width of 90, asking for 200 sets the outer width to 210.
void TControl::SetClientSize(int aWidth, int aHeight) {
  const TRect client = GetClientRect();
  SetBounds(FLeft, FTop, FWidth + aWidth - client.Right, FHeight + aHeight - client.Bottom);
}

void TControl::SetAlign(TAlign aValue) {
  if (FAlign == aValue) return;
  FAlign = aValue;
  if (FParent) FParent->Realign();
}

void TControl::SetVisible(bool aValue) {
  if (FVisible == aValue) return;
  // Hiding marks the area before the flag flips and showing marks it after. The parent realigns in
  // both cases, because hidden children take no space.
  if (FParent && FVisible) FParent->InvalidateWindowRect(GetBoundsRect());
  FVisible = aValue;
  Perform(CM_VISIBLECHANGED, aValue ? 1 : 0);
  if (FParent) {
    if (FVisible) FParent->InvalidateWindowRect(GetBoundsRect());
    FParent->Realign();
  }
}

bool TControl::IsShowing() const {
  for (const TControl* c = this; c; c = c->FParent) {
    if (!c->FVisible) return false;
  }
  return true;
}

void TControl::SetEnabled(bool aValue) {
  if (FEnabled == aValue) return;
  FEnabled = aValue;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor aValue) {
  // Cleared even when the colour is equal, so setting the parent's present colour explicitly still
  // stops the control from following later changes.
  FParentColor = false;
  if (FColor == aValue) return;
  FColor = aValue;
  Perform(CM_COLORCHANGED);
}

// Switching off keeps the current colour. Switching on without a parent changes no colour yet;
// InsertControl applies the parent's later.
void TControl::SetParentColor(bool aValue) {
  if (FParentColor == aValue) return;
  FParentColor = aValue;
  if (aValue) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!FParentColor || !FParent) return;
  if (FColor != FParent->FColor) {
    // Written straight to the field, because SetColor would clear FParentColor.
    FColor = FParent->FColor;
    Perform(CM_COLORCHANGED);
  }
  // A handler of the message may have called SetColor, which clears the flag; the control goes on
  // following its parent.
  FParentColor = true;
}

void TControl::SetParentFont(bool aValue) {
  if (FParentFont == aValue) return;
  FParentFont = aValue;
  if (aValue) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!FParentFont || !FParent) return;
  FFont.Assign(FParent->FFont);
  // A change reported by the assignment runs FontChanged, which clears the flag, so it must be set
  // after Assign and not before.
  FParentFont = true;
}

void TControl::FontChanged() {
  // A font set on the control itself stops following the parent's.
  FParentFont = false;
  Perform(CM_FONTCHANGED);
}

// With a null aParent the result is relative to the top-level control, whose own position is not
// added. For a button at (5,6) in a panel at (10,20) on a form at (300,200), point (1,1) becomes
// (16,27), or (6,7) when aParent is the panel. ClientToScreen gives (316,227).
TPoint TControl::ClientToParent(TPoint aPoint, const TWinControl* aParent) const {
  for (const TControl* c = this; c && c != aParent; c = c->FParent) {
    if (!c->FParent) {
      if (aParent) throw rtl::EComponentError("The control is not inside that parent");
      break;
    }
    aPoint.X += c->FLeft;
    aPoint.Y += c->FTop;
  }
  return aPoint;
}

TPoint TControl::ClientToScreen(TPoint aPoint) const {
  // A top-level control's position is its place on the screen.
  for (const TControl* c = this; c; c = c->FParent) {
    aPoint.X += c->FLeft;
    aPoint.Y += c->FTop;
  }
  return aPoint;
}

// The mapping only shifts, so subtracting the screen position of client point (0,0) reverses it.
TPoint TControl::ScreenToClient(TPoint aPoint) const {
  const TPoint origin = ClientToScreen({});
  return {aPoint.X - origin.X, aPoint.Y - origin.Y};
}

void TControl::Invalidate() { InvalidateRect(GetClientRect()); }

void TControl::InvalidateRect(const TRect& aRect) {
  // An empty overlap is still empty after the shift, and InvalidateWindowRect drops it.
  if (FParent && FVisible) FParent->InvalidateWindowRect(Offset(Intersect(aRect, GetClientRect()), FLeft, FTop));
}

// A control without a window is painted by its parent, so this paints whatever is waiting in the
// parent's window, not just this control.
void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

// The parent is a windowed control and answers its own surface with origin (0,0), so the origin
// becomes this control's position. The clip is cut to the parent: a 30 by 20 control at (90,10) in
// a 100 by 100 parent gets {90,10,100,30}.
bool TControl::GetPaintTarget(cairo_surface_t*& aSurface, TPoint& aOrigin, TRect& aClip) {
  if (!FParent || !FParent->GetPaintTarget(aSurface, aOrigin, aClip)) return false;
  aOrigin = {aOrigin.X + FLeft, aOrigin.Y + FTop};
  aClip = Intersect(aClip, Offset(GetClientRect(), aOrigin.X, aOrigin.Y));
  return true;
}

// Calls WndProc directly, with no queue, so handlers have finished when this returns.
intptr_t TControl::Perform(uint32_t aMsg, uintptr_t aWParam, intptr_t aLParam) {
  TMessage message{aMsg, aWParam, aLParam, 0};
  WndProc(message);
  return message.Result;
}

void TControl::WndProc(TMessage& aMessage) {
  if (IsMouseMessage(aMessage.Msg)) {
    DoMouseMessage(aMessage);
    return;
  }
  switch (aMessage.Msg) {
    case WM_KEYDOWN: {
      // KeyDown takes the key by reference, so an override can see a 0 set by OnKeyDown after
      // calling the base. The message itself is not altered.
      uint16_t key = static_cast<uint16_t>(aMessage.WParam);
      KeyDown(key, static_cast<TShiftState>(aMessage.LParam));
      break;
    }
    case CM_MOUSEENTER:
      if (OnMouseEnter) OnMouseEnter(this);
      break;
    case CM_MOUSELEAVE:
      if (OnMouseLeave) OnMouseLeave(this);
      break;
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
      Invalidate();
      break;
    case CM_PARENTCOLORCHANGED:
      ParentColorChanged();
      break;
    case CM_PARENTFONTCHANGED:
      ParentFontChanged();
      break;
    default:
      break;
  }
}

void TControl::DoMouseMessage(TMessage& aMessage) {
  const TPoint pt = LParamToPoint(aMessage.LParam);
  const TShiftState shift = ShiftFromKeys(aMessage.WParam);
  switch (aMessage.Msg) {
    case WM_MOUSEMOVE:
      MouseMove(shift, pt.X, pt.Y);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      const TMouseButton button =
          aMessage.Msg == WM_LBUTTONDOWN ? rtl::mbLeft : aMessage.Msg == WM_RBUTTONDOWN ? rtl::mbRight : rtl::mbMiddle;
      // Remembered before MouseDown runs; the matching release uses it to decide on a click.
      if (button == rtl::mbLeft && (FControlStyle & csClickEvents)) FClicking = true;
      MouseDown(button, shift, pt.X, pt.Y);
      break;
    }
    // FClicking is not set here, so the release after a double click raises MouseUp but no second
    // Click.
    case WM_LBUTTONDBLCLK:
      if (FControlStyle & csDoubleClicks) DblClick();
      MouseDown(rtl::mbLeft, shift | rtl::ssDouble, pt.X, pt.Y);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      const TMouseButton button =
          aMessage.Msg == WM_LBUTTONUP ? rtl::mbLeft : aMessage.Msg == WM_RBUTTONUP ? rtl::mbRight : rtl::mbMiddle;
      // The flag is read and cleared before Click, so messages handled inside a click handler do
      // not see a press that is already used up.
      const bool click = button == rtl::mbLeft && FClicking;
      if (button == rtl::mbLeft) FClicking = false;
      // A release outside the control is no click.
      const TRect client = GetClientRect();
      // Right and bottom edges are outside: a control 100 wide accepts X from 0 to 99. Coordinates
      // are signed, so a release to the left of the control arrives negative.
      const bool inside = pt.X >= client.Left && pt.Y >= client.Top && pt.X < client.Right && pt.Y < client.Bottom;
      // A click handler may drop the last reference to this control, and MouseUp still has to run
      // on it.
      rtl::RefPtr<TControl> keep(this);
      if (click && inside) Click();
      MouseUp(button, shift, pt.X, pt.Y);
      break;
    }
    default:
      break;
  }
}

void TControl::KeyDown(uint16_t& aKey, TShiftState aShift) {
  if (OnKeyDown) OnKeyDown(this, aKey, aShift);
}

void TControl::MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  if (OnMouseDown) OnMouseDown(this, aButton, aShift, aX, aY);
}

void TControl::MouseMove(TShiftState aShift, int aX, int aY) {
  if (OnMouseMove) OnMouseMove(this, aShift, aX, aY);
}

void TControl::MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  if (OnMouseUp) OnMouseUp(this, aButton, aShift, aX, aY);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

// Each value is rounded on its own: scaling by 3 / 2 turns a width of 75 into 113 (112.5 rounded
// up).
void TControl::ChangeScale(int aM, int aD, bool /*aIsDpiChange*/) {
  if (aM == aD || aD == 0) return;
  SetBounds(MulDiv(FLeft, aM, aD), MulDiv(FTop, aM, aD), MulDiv(FWidth, aM, aD), MulDiv(FHeight, aM, aD));
  // A font taken from the parent changes along with the parent's. Setting its size here would also
  // detach it through FontChanged.
  if (!FParentFont) {
    FFont.SetSize(MulDiv(FFont.GetSize(), aM, aD));
  }
}

// TGraphicControl

TGraphicControl::TGraphicControl() : FCanvas(*this) {}

void TGraphicControl::WndProc(TMessage& aMessage) {
  if (aMessage.Msg == WM_PAINT) {
    // PaintControls has already set the canvas target before sending this message; the scope
    // unbinds it after Paint.
    TCanvasPaintScope scope(FCanvas);
    Paint();
    return;
  }
  TControl::WndProc(aMessage);
}

// TWinControl

TWinControl::TWinControl() {
  FControlStyle |= csAcceptsControls;
  FPadding.OnChange = [this](TPadding*) { Realign(); };
}

TWinControl::~TWinControl() {
  Application().RemoveInvalid(this);
  // Moved out so that the child list is already empty while the children are detached. Clearing
  // FParent matters for a child that something else still holds.
  std::vector<rtl::RefPtr<TControl>> children = std::move(FControls);
  FControls.clear();
  for (const rtl::RefPtr<TControl>& child : children) {
    // A child window lives inside this one's window: it goes first.
    if (auto* win = dynamic_cast<TWinControl*>(child.get())) win->DestroyHandle();
    child->FParent = nullptr;
  }
  children.clear();
  // The callback captures this, so it is removed before the reference to the window is released.
  if (FWindow) FWindow->OnMessage = nullptr;
  FWindow = nullptr;
}

TControl* TWinControl::GetControl(int aIndex) const {
  if (aIndex < 0 || aIndex >= GetControlCount())
    throw rtl::EListError("List index out of bounds (" + std::to_string(aIndex) + ")");
  return FControls[static_cast<size_t>(aIndex)].get();
}

void TWinControl::GetChildren(const TGetChildProc& aProc, rtl::TComponent* aRoot) {
  rtl::TComponent::GetChildren(aProc, aRoot);
  // A copy: the procedure may change the children.
  const std::vector<rtl::RefPtr<TControl>> controls = FControls;
  for (const rtl::RefPtr<TControl>& control : controls) {
    if (control->GetOwner() == aRoot) aProc(control.get());
  }
}

// Called by SetParent once the old parent has let go. The child is appended and so becomes
// topmost. FParent is set before colour and font are taken over, since both read it.
void TWinControl::InsertControl(TControl* aControl) {
  FControls.emplace_back(aControl);
  aControl->FParent = this;
  if (aControl->FParentColor) aControl->ParentColorChanged();
  if (aControl->FParentFont) aControl->ParentFontChanged();
  auto* win = dynamic_cast<TWinControl*>(aControl);
  // Without a window here the child waits, and CreateHandle makes its window later.
  if (win && HandleAllocated()) win->HandleNeeded();
  if (aControl->FVisible) InvalidateWindowRect(aControl->GetBoundsRect());
  if (aControl->FAlign != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* aControl) {
  auto it = std::find(FControls.begin(), FControls.end(), aControl);
  if (it == FControls.end()) return;
  if (aControl->FVisible) InvalidateWindowRect(aControl->GetBoundsRect());
  // Takes over the list's reference, so the control outlives the erase and its window can still be
  // destroyed below.
  rtl::RefPtr<TControl> keep = std::move(*it);
  FControls.erase(it);
  aControl->FParent = nullptr;
  if (auto* win = dynamic_cast<TWinControl*>(aControl)) win->DestroyHandle();
  Realign();
}

// Searches from the last child, the topmost, down. A disabled child that is passed over does not
// block the point: an enabled one beneath it can be found.
TControl* TWinControl::ControlAtPos(TPoint aPoint, bool aAllowDisabled) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = it->get();
    if (!c->FVisible || (!c->FEnabled && !aAllowDisabled)) continue;
    const TRect r = c->GetBoundsRect();
    if (aPoint.X >= r.Left && aPoint.Y >= r.Top && aPoint.X < r.Right && aPoint.Y < r.Bottom) return c;
  }
  return nullptr;
}

void TWinControl::CreateParams(TCreateParams& aParams) {
  aParams.X = GetLeft();
  aParams.Y = GetTop();
  aParams.Width = GetWidth();
  aParams.Height = GetHeight();
  // GetHandle makes the parent's window when there is none, and that in turn makes windows for its
  // children, this one included. CreateHandle therefore checks FWindow again after this call.
  aParams.WndParent = GetParent() ? GetParent()->GetHandle() : 0;
}

void TWinControl::CreateHandle() {
  TCreateParams params;
  CreateParams(params);
  // Making the parent's window made this one too (a parent makes its
  // children's windows).
  if (FWindow) return;
  TWindowSystem* system = Application().GetWindowSystem();
  // Without a window system the control draws into an offscreen window.
  FWindow = system ? system->CreateWindowHost(params) : CreateOffscreenWindow(params);
  if (!FWindow) throw rtl::EComponentError("Error creating window");
  // Exceptions from handlers stop here and go to the application instead of unwinding into the
  // window's caller.
  FWindow->OnMessage = [this](uint32_t aMsg, uintptr_t aWParam, intptr_t aLParam) {
    try {
      Perform(aMsg, aWParam, aLParam);
    } catch (...) {
      Application().HandleException();
    }
  };
  // A child window shows with its parent window: made while the parent is
  // hidden, it appears when the parent does.
  FWindow->SetVisible(GetParent() ? GetVisible() : IsShowing());
  InvalidateWindowRect(GetClientRect());
  // FWindow is set by now, so a child asking for its parent's handle gets it instead of starting
  // CreateHandle again.
  for (const rtl::RefPtr<TControl>& child : FControls) {
    if (auto* win = dynamic_cast<TWinControl*>(child.get())) win->HandleNeeded();
  }
}

HWND TWinControl::GetHandle() {
  if (!FWindow) CreateHandle();
  return FWindow->GetHandle();
}

// Child windows go first, recursively. The control can get a window again through GetHandle, and
// CreateHandle then marks its whole area.
void TWinControl::DestroyHandle() {
  if (!FWindow) return;
  for (const rtl::RefPtr<TControl>& child : FControls) {
    if (auto* win = dynamic_cast<TWinControl*>(child.get())) win->DestroyHandle();
  }
  Application().RemoveInvalid(this);
  FInvalidRect = {};
  FWindow->OnMessage = nullptr;
  FWindow = nullptr;
}

void TWinControl::SetParent(TWinControl* aParent) {
  // The window belongs to the old parent's window: a new one is made on
  // demand under the new parent.
  if (aParent != GetParent()) DestroyHandle();
  TControl::SetParent(aParent);
}

void TWinControl::UpdateWindowBounds() {
  if (FWindow) FWindow->SetBounds(GetBoundsRect());
}

void TWinControl::SetBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  // Compared before the base call changes the fields, with the same clamping of negative sizes to
  // 0.
  const bool resized = std::max(aWidth, 0) != GetWidth() || std::max(aHeight, 0) != GetHeight();
  TControl::SetBounds(aLeft, aTop, aWidth, aHeight);
  // Resize has already run inside the base call, so the window's bounds and the children are
  // brought up to date only after OnResize.
  UpdateWindowBounds();
  if (resized) {
    Realign();
    InvalidateWindowRect(GetClientRect());
  }
}

void TWinControl::Realign() {
  // Placing an aligned child makes its SetBounds call back into this method; the flag ends that
  // recursion.
  if (FAligning) return;
  FAligning = true;
  TRect area = GetClientRect();
  area = {area.Left + FPadding.GetLeft(), area.Top + FPadding.GetTop(), area.Right - FPadding.GetRight(),
          area.Bottom - FPadding.GetBottom()};
  // Each band takes its share off the area left for the next. In a 200 by 100 client area, a top
  // child 20 high gets (0,0) 200 by 20, a left child 50 wide gets (0,20) 50 by 80, and an alClient
  // child gets (50,20) 150 by 80.
  auto place = [&](TAlign aAlign) {
    for (const rtl::RefPtr<TControl>& ref : FControls) {
      TControl* c = ref.get();
      if (c->FAlign != aAlign || !c->FVisible) continue;
      // Once the area is used up these stay at 0, so later children get no room instead of
      // negative sizes.
      const int width = std::max(0, area.Right - area.Left), height = std::max(0, area.Bottom - area.Top);
      switch (aAlign) {
        case alTop:
          c->SetBounds(area.Left, area.Top, width, std::min(c->FHeight, height));
          area.Top += c->FHeight;
          break;
        case alBottom:
          c->SetBounds(area.Left, area.Bottom - std::min(c->FHeight, height), width, std::min(c->FHeight, height));
          area.Bottom -= c->FHeight;
          break;
        case alLeft:
          c->SetBounds(area.Left, area.Top, std::min(c->FWidth, width), height);
          area.Left += c->FWidth;
          break;
        case alRight:
          c->SetBounds(area.Right - std::min(c->FWidth, width), area.Top, std::min(c->FWidth, width), height);
          area.Right -= c->FWidth;
          break;
        case alClient:
          // The area is not reduced, so several alClient children share the same rectangle.
          c->SetBounds(area.Left, area.Top, width, height);
          break;
        default:
          break;
      }
    }
  };
  // Top and bottom go first and span the full width; left and right share the height between them.
  // Children with alNone or alCustom are not placed.
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) place(align);
  FAligning = false;
}

void TWinControl::InvalidateWindowRect(const TRect& aRect) {
  const TRect r = Intersect(aRect, GetClientRect());
  if (IsEmpty(r)) return;
  // One bounding rectangle is kept, not a list: {0,0,10,10} and {90,90,100,100} together mark
  // {0,0,100,100}.
  FInvalidRect = Union(FInvalidRect, r);
  if (FWindow) Application().AddInvalid(this);
}

void TWinControl::Invalidate() { InvalidateWindowRect(GetClientRect()); }

void TWinControl::Update() {
  if (!FWindow || IsEmpty(FInvalidRect) || FPainting) return;
  Perform(WM_PAINT);
}

bool TWinControl::GetPaintTarget(cairo_surface_t*& aSurface, TPoint& aOrigin, TRect& aClip) {
  // Using the canvas outside a paint pass can therefore create the window, and its parents'
  // windows too.
  HandleNeeded();
  aSurface = FWindow->GetSurface();
  aOrigin = {};
  aClip = GetClientRect();
  return true;
}

void TWinControl::WndProc(TMessage& aMessage) {
  if (aMessage.Msg == WM_PAINT) {
    PaintHandler();
    return;
  }
  if (aMessage.Msg == WM_SIZE) {
    // The window system changed the size (a user or window manager).
    const TPoint size = LParamToPoint(aMessage.LParam);
    // A report of the size already held is ignored, so a resize made through SetBounds does not
    // start another one.
    if (size.X != GetWidth() || size.Y != GetHeight()) SetBounds(GetLeft(), GetTop(), size.X, size.Y);
    return;
  }
  if (IsMouseMessage(aMessage.Msg)) {
    // The application decides which control gets the message, so the mouse branch of
    // TControl::WndProc is not reached from here.
    Application().RouteMouse(*this, aMessage);
    return;
  }
  // Applies to child windows; the window of a top-level control is not shown or hidden here.
  if (aMessage.Msg == CM_VISIBLECHANGED && FWindow && GetParent()) FWindow->SetVisible(GetVisible());
  // Children that follow the parent take the new value and, when it changes them, send the same
  // message on to their own children. The change stops at a child with its own colour or font.
  if (aMessage.Msg == CM_COLORCHANGED || aMessage.Msg == CM_FONTCHANGED) {
    for (const rtl::RefPtr<TControl>& child : FControls)
      child->Perform(aMessage.Msg == CM_COLORCHANGED ? CM_PARENTCOLORCHANGED : CM_PARENTFONTCHANGED);
  }
  TControl::WndProc(aMessage);
}

void TWinControl::PaintHandler() {
  if (!FWindow || FPainting) return;
  // What is invalidated while painting waits for the next pass.
  const TRect rect = IsEmpty(FInvalidRect) ? GetClientRect() : FInvalidRect;
  FInvalidRect = {};
  Application().RemoveInvalid(this);
  rtl::RefPtr<TControl> keep(this);
  FPainting = true;
  // Clears the flag even when a paint handler throws. It is declared after keep and so destroyed
  // before it, while the control the flag belongs to still exists.
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FPainting};
  cairo_surface_t* surface = FWindow->GetSurface();
  if (!(FControlStyle & csOpaque)) {
    cairo_t* cr = cairo_create(surface);
    const TColor rgb = ColorToRGB(GetColor());
    cairo_set_source_rgb(cr, GetRValue(rgb) / 255.0, GetGValue(rgb) / 255.0, GetBValue(rgb) / 255.0);
    cairo_rectangle(cr, rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
    cairo_fill(cr);
    cairo_destroy(cr);
  }
  FPaintRect = rect;
  PaintWindow();
  PaintControls();
  // Pending cairo drawing must reach the surface before the window presents it.
  cairo_surface_flush(surface);
  FWindow->Present(rect);
}

void TWinControl::PaintControls() {
  cairo_surface_t* surface = FWindow->GetSurface();
  // A copy: a paint handler may change the children.
  const std::vector<rtl::RefPtr<TControl>> children = FControls;
  for (const rtl::RefPtr<TControl>& child : children) {
    // Windowed children paint into their own windows. The parent check skips children that an
    // earlier paint handler has moved elsewhere.
    if (!child->FVisible || dynamic_cast<TWinControl*>(child.get()) || child->FParent != this) continue;
    const TRect clip = Intersect(child->GetBoundsRect(), FPaintRect);
    if (IsEmpty(clip)) continue;
    // The cast is unchecked: a child that is not a TWinControl has to be a TGraphicControl.
    auto* graphic = static_cast<TGraphicControl*>(child.get());
    // The origin lets the child draw in its own coordinates. A 50 by 20 child at (40,10) with a
    // paint area of {0,0,60,100} is clipped to {40,10,60,30}.
    graphic->FCanvas.SetTarget(surface, {child->FLeft, child->FTop}, clip);
    child->Perform(WM_PAINT);
  }
}

void TWinControl::ChangeScale(int aM, int aD, bool aIsDpiChange) {
  if (aM == aD || aD == 0) return;
  FPadding.ChangeScale(aM, aD);
  const std::vector<rtl::RefPtr<TControl>> children = FControls;
  // Children are scaled before this control, so the realign caused by its new size works with
  // their scaled sizes. The copy allows handlers to change the child list.
  for (const rtl::RefPtr<TControl>& child : children) child->ChangeScale(aM, aD, aIsDpiChange);
  TControl::ChangeScale(aM, aD, aIsDpiChange);
}

// TCustomControl

TCustomControl::TCustomControl() : FCanvas(*this) {}

// Runs inside PaintHandler, after the paint rectangle is set. The canvas is locked before it is
// bound, and drawing is clipped to the part being painted.
void TCustomControl::PaintWindow() {
  TCanvasPaintScope scope(FCanvas);
  FCanvas.SetTarget(GetWindowHost()->GetSurface(), {}, GetPaintRect());
  Paint();
}

}  // namespace vekt::platform::vcl
