/*
 * Keeps a tree of controls laid out, repainted, focused and hit tested, and draws wrapped text as
 * a filled path. A parent holds counted references to its children, while FParent is a plain back
 * pointer that SetParent and the parent's destructor maintain. A size change realigns the
 * control's own children, then asks the parent to realign, then reports the resize; FRealigning
 * stops that from running in circles. PaintTo walks down the tree and lends each control the
 * canvas only for its own paint. Handlers may change the tree, so child lists are copied before
 * calls that can run them.
 */
#include "platform/fmx/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Unicode.h"

namespace vekt::platform::fmx {

namespace {

// NaN is unequal to itself, so if stored it would defeat the tests for an unchanged value in the
// setters.
float FiniteOr0(float aValue) { return std::isfinite(aValue) ? aValue : 0.0f; }

}  // namespace

void TBounds::SetBounds(float aLeft, float aTop, float aRight, float aBottom) {
  aLeft = FiniteOr0(aLeft);
  aTop = FiniteOr0(aTop);
  aRight = FiniteOr0(aRight);
  aBottom = FiniteOr0(aBottom);
  if (aLeft == FLeft && aTop == FTop && aRight == FRight && aBottom == FBottom) return;
  FLeft = aLeft;
  FTop = aTop;
  FRight = aRight;
  FBottom = aBottom;
  // Called after all four sides are stored, because the handler starts a layout that reads them.
  if (OnChange) OnChange(this);
}

TFmxObject::~TFmxObject() {
  // A child can outlive its parent when someone else holds a reference, so its plain back pointer
  // is cleared.
  for (auto& child : FChildren) child->FParent = nullptr;
}

// Placing a child changes its size, which can ask for this layout again; such requests are dropped
// while the flag is set. TReset clears the flag even when a resize handler throws.
void TFmxObject::Realign() {
  if (FRealigning) return;
  FRealigning = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FRealigning};
  // whole stays as it is for Contents, while r is what the children placed so far have left over.
  const TRectF whole = GetAlignRect();
  TRectF r = whole;
  // A copy: a resize handler may change the list.
  const std::vector<rtl::RefPtr<TControl>> children = FChildren;
  auto place = [&](TAlignLayout aAlign) {
    for (const auto& child : children) {
      // A hidden child takes no space, so the others close up.
      if (!child->FVisible || child->FAlign != aAlign) continue;
      const TBounds& m = child->FMargins;
      const float w = child->GetWidth(), h = child->GetHeight();
      switch (aAlign) {
        case TAlignLayout::Top:
          child->SetBounds(r.Left + m.Left(), r.Top + m.Top(), r.Width() - m.Left() - m.Right(), h);
          // In an area 200 by 100, a Top child of height 20 with margins of 5 sits at y 5 with
          // width 190, and the rest then starts at 30. If margins exceed the area the width goes
          // negative, and SetSize turns it into 0.
          r.Top += m.Top() + h + m.Bottom();
          break;
        case TAlignLayout::Bottom:
          child->SetBounds(r.Left + m.Left(), r.Bottom - m.Bottom() - h, r.Width() - m.Left() - m.Right(), h);
          r.Bottom -= m.Top() + h + m.Bottom();
          break;
        case TAlignLayout::Left:
          child->SetBounds(r.Left + m.Left(), r.Top + m.Top(), w, r.Height() - m.Top() - m.Bottom());
          r.Left += m.Left() + w + m.Right();
          break;
        case TAlignLayout::Right:
          child->SetBounds(r.Right - m.Right() - w, r.Top + m.Top(), w, r.Height() - m.Top() - m.Bottom());
          r.Right -= m.Left() + w + m.Right();
          break;
        // Takes nothing from r, so several Client children lie on top of each other in the same
        // rest.
        case TAlignLayout::Client:
          child->SetBounds(r.Left + m.Left(), r.Top + m.Top(), r.Width() - m.Left() - m.Right(),
                           r.Height() - m.Top() - m.Bottom());
          break;
        case TAlignLayout::Contents:
          child->SetBounds(whole.Left + m.Left(), whole.Top + m.Top(), whole.Width() - m.Left() - m.Right(),
                           whole.Height() - m.Top() - m.Bottom());
          break;
        case TAlignLayout::None:
          break;
      }
    }
  };
  // The order settles who gets the corners: Top and Bottom span the full width, and Left and Right
  // share the height between them. Within one kind the order of the child list counts.
  for (TAlignLayout align : {TAlignLayout::Top, TAlignLayout::Bottom, TAlignLayout::Left, TAlignLayout::Right,
                             TAlignLayout::Client, TAlignLayout::Contents})
    place(align);
}

TControl::TControl() {
  // Margins are read by the parent's Realign and padding concerns the control's own children, so
  // each change reruns a different layout.
  FMargins.OnChange = [this](TBounds*) { ParentRealign(); };
  FPadding.OnChange = [this](TBounds*) { Realign(); };
}

TControl::~TControl() = default;

void TFmxObject::GetChildren(const TGetChildProc& aProc, rtl::TComponent* aRoot) {
  rtl::TComponent::GetChildren(aProc, aRoot);
  // A copy: the procedure may change the children.
  const std::vector<rtl::RefPtr<TControl>> children = FChildren;
  for (const rtl::RefPtr<TControl>& child : children) {
    // Children owned by another component are passed over, even though they sit in this parent.
    if (child->GetOwner() == aRoot) aProc(child.get());
  }
}

void TControl::PublishProperties(rtl::TPropertyPublisher& aPublisher) {
  TFmxObject::PublishProperties(aPublisher);
  // Values come back in through the setters, so loading a property clamps, repaints and realigns
  // as a call from code would. Each coordinate is set on its own and keeps the other.
  aPublisher.Double("Position.X", FPosition.X, 0.0,
                    [this](double aValue) { SetPosition({ToSingle(aValue), FPosition.Y}); });
  aPublisher.Double("Position.Y", FPosition.Y, 0.0,
                    [this](double aValue) { SetPosition({FPosition.X, ToSingle(aValue)}); });
  // A size never set follows the control's default size.
  const TSizeF defaults = FSizeSet ? TSizeF{-1, -1} : GetDefaultSize();
  // SetSize never stores a negative number, so a size that was set cannot equal the -1 used as its
  // default, even when it happens to match GetDefaultSize.
  aPublisher.Double("Size.Width", GetWidth(), defaults.Width,
                    [this](double aValue) { SetWidth(ToSingle(aValue)); });
  aPublisher.Double("Size.Height", GetHeight(), defaults.Height,
                    [this](double aValue) { SetHeight(ToSingle(aValue)); });
  aPublisher.Double("Opacity", FOpacity, 1.0, [this](double aValue) { SetOpacity(ToSingle(aValue)); });
  aPublisher.Boolean("Visible", FVisible, true, [this](bool aValue) { SetVisible(aValue); });
  aPublisher.Boolean("HitTest", FHitTest, true, [this](bool aValue) { SetHitTest(aValue); });
}

void TControl::SetParentComponent(rtl::TComponent* aParent) {
  if (!aParent) {
    SetParent(nullptr);
    return;
  }
  auto* parent = dynamic_cast<TFmxObject*>(aParent);
  if (!parent) throw rtl::EComponentError("A control sits only in a form or a control.");
  SetParent(parent);
}

void TControl::ParentRealign() {
  // An unaligned control has no part in the parent's layout, so its changes need no realign.
  if (FAlign != TAlignLayout::None && FParent) FParent->Realign();
}

void TControl::SetAlign(TAlignLayout aValue) {
  if (aValue == FAlign) return;
  FAlign = aValue;
  ParentRealign();
}

void TControl::SetEnabled(bool aValue) {
  if (aValue == FEnabled) return;
  FEnabled = aValue;
  if (!FEnabled) {
    IScene* scene = GetScene();
    // Walks up from the focused control. Meeting this one on the way means the focus is on it or
    // inside it, and a disabled branch must not keep it.
    for (TControl* c = scene ? scene->GetFocused() : nullptr; c; c = c->GetParentControl()) {
      if (c == this) {
        scene->SetFocused(nullptr);
        break;
      }
    }
  }
  Repaint();
}

bool TControl::GetAbsoluteEnabled() const {
  for (const TControl* c = this; c; c = c->GetParentControl()) {
    if (!c->FEnabled) return false;
  }
  return true;
}

bool TControl::IsFocused() const {
  IScene* scene = const_cast<TControl*>(this)->GetScene();
  return scene && scene->GetFocused() == this;
}

void TControl::SetFocus() {
  if (!GetCanFocus() || !GetAbsoluteEnabled() || !FVisible) return;
  if (IScene* scene = GetScene()) scene->SetFocused(this);
}

// Key and character are passed by reference, so a handler can change them for the caller.
void TControl::KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift) {
  if (OnKeyDown) OnKeyDown(this, aKey, aKeyChar, aShift);
}

void TControl::DoEnter() {
  Repaint();
  if (OnEnter) OnEnter(this);
}

void TControl::DoExit() {
  Repaint();
  if (OnExit) OnExit(this);
}

void TControl::SetParent(TFmxObject* aParent) {
  if (aParent == FParent) return;
  if (aParent && !aParent->GetAcceptsControls()) throw rtl::EComponentError("The parent does not accept controls.");
  // Climbs from the new parent to the top; meeting this control there would close a loop. Both
  // checks come before any change, so an exception leaves the tree as it was.
  for (TFmxObject* p = aParent; p; p = dynamic_cast<TControl*>(p) ? static_cast<TControl*>(p)->FParent : nullptr) {
    if (p == this) throw rtl::EComponentError("A control cannot be its own parent.");
  }
  rtl::RefPtr<TControl> self(this);  // kept while it moves
  if (FParent) {
    // Must run while the control is still linked, because its scene and absolute position come
    // from the parent chain.
    Repaint();
    // The focus does not leave with the control.
    IScene* scene = GetScene();
    for (TControl* c = scene ? scene->GetFocused() : nullptr; c; c = c->GetParentControl()) {
      if (c == this) {
        scene->SetFocused(nullptr);
        break;
      }
    }
    std::erase_if(FParent->FChildren, [&](const rtl::RefPtr<TControl>& c) { return c.get() == this; });
    // FParent still points to the old parent, whose list no longer holds this control, so the
    // siblings fill the gap.
    ParentRealign();
  }
  FParent = aParent;
  if (FParent) {
    // The last in the list is painted last and hit tested first, so a newly added control lies on
    // top.
    FParent->FChildren.push_back(self);
    ParentRealign();
    Repaint();
  }
}

void TControl::SetPosition(TPointF aValue) {
  aValue = {FiniteOr0(aValue.X), FiniteOr0(aValue.Y)};
  if (aValue.X == FPosition.X && aValue.Y == FPosition.Y) return;
  // Marks the old place, and the second call marks the new one.
  Repaint();
  FPosition = aValue;
  Repaint();
}

void TControl::SetSize(float aWidth, float aHeight) {
  aWidth = std::max(FiniteOr0(aWidth), 0.0f);
  aHeight = std::max(FiniteOr0(aHeight), 0.0f);
  // Compared before FSize is overwritten. FSizeSet is raised even for an equal size, since from
  // then on the size counts as chosen and no longer follows the default.
  const bool changed = aWidth != GetWidth() || aHeight != GetHeight();
  FSize = {aWidth, aHeight};
  FSizeSet = true;
  if (!changed) return;
  Repaint();
  Realign();
  // A parent in the middle of Realign is the one setting this size, so it is not asked again.
  if (FParent && !FParent->FRealigning) ParentRealign();
  // Comes last, so that the handler finds the children and siblings already arranged.
  DoResized();
}

void TControl::SetBounds(float aX, float aY, float aWidth, float aHeight) {
  // The position goes first, so a resize handler already sees the new place.
  SetPosition({aX, aY});
  SetSize(aWidth, aHeight);
}

void TControl::SetOpacity(float aValue) {
  // Out of range values are clamped, 1.7 to 1 and -3 to 0, while NaN and infinities count as
  // opaque.
  aValue = std::isfinite(aValue) ? std::clamp(aValue, 0.0f, 1.0f) : 1.0f;
  if (aValue == FOpacity) return;
  FOpacity = aValue;
  Repaint();
}

// A control at 0.5 inside a parent at 0.5 yields 0.25. PaintTo does not apply this, so painting
// code has to pass it on.
float TControl::GetAbsoluteOpacity() const {
  float opacity = FOpacity;
  for (const TControl* p = GetParentControl(); p; p = p->GetParentControl()) opacity *= p->FOpacity;
  return opacity;
}

void TControl::SetVisible(bool aValue) {
  if (aValue == FVisible) return;
  // Repaint ignores a hidden control, so only one of the two calls acts: this one when hiding, the
  // last one when showing, once the layout has placed the control.
  Repaint();
  FVisible = aValue;
  ParentRealign();
  Repaint();
}

// Adds up the positions along the parent chain: (5, 5) inside a parent at (10, 20) gives (15, 25).
TMatrix TControl::GetAbsoluteMatrix() const {
  TMatrix m = TMatrix::CreateTranslation(FPosition.X, FPosition.Y);
  for (const TControl* p = GetParentControl(); p; p = p->GetParentControl()) {
    m = m * TMatrix::CreateTranslation(p->FPosition.X, p->FPosition.Y);
  }
  return m;
}

TPointF TControl::LocalToAbsolute(TPointF aPoint) const { return GetAbsoluteMatrix().Transform(aPoint); }

TPointF TControl::AbsoluteToLocal(TPointF aPoint) const {
  const TMatrix m = GetAbsoluteMatrix();
  // Subtracting is a full inverse only because the matrix is nothing but translations; a scale or
  // rotation added there would need a real inversion here.
  return {aPoint.X - m.m31, aPoint.Y - m.m32};
}

TPointF TControl::LocalToScreen(TPointF aPoint) const {
  const TPointF absolute = LocalToAbsolute(aPoint);
  IScene* scene = const_cast<TControl*>(this)->GetScene();
  return scene ? scene->ClientToScreen(absolute) : absolute;
}

// Null except while PaintTo runs this control's own paint.
TCanvas* TControl::GetCanvas() const { return FPaintCanvas; }

void TControl::Repaint() {
  if (!FVisible) return;
  if (IScene* scene = GetScene()) {
    const TMatrix m = GetAbsoluteMatrix();
    scene->AddUpdateRect({m.m31, m.m32, m.m31 + GetWidth(), m.m32 + GetHeight()});
  }
}

void TControl::PaintTo(TCanvas& aCanvas, const TMatrix& aParentMatrix) {
  // Ends the whole branch: children of a hidden control are not painted either.
  if (!FVisible) return;
  rtl::RefPtr<TControl> self(this);  // a paint handler may take it out
  const TMatrix matrix = TMatrix::CreateTranslation(FPosition.X, FPosition.Y) * aParentMatrix;
  TCanvasSaveState* state = aCanvas.SaveState();
  aCanvas.SetMatrix(matrix);
  FPaintCanvas = &aCanvas;
  try {
    Paint();
    DoPaint();
  } catch (...) {
    // The canvas pointer must not outlive the call, and the canvas gets its matrix and clip back
    // before the exception travels on.
    FPaintCanvas = nullptr;
    aCanvas.RestoreState(state);
    throw;
  }
  FPaintCanvas = nullptr;
  // Restored before the children paint, so a clip set in this control's paint does not cut them.
  aCanvas.RestoreState(state);
  // A copy: a child's paint may reorder the list.
  const std::vector<rtl::RefPtr<TControl>> children = FChildren;
  for (const auto& child : children) child->PaintTo(aCanvas, matrix);
}

void TControl::DoPaint() {
  if (OnPaint) OnPaint(this);
}

void TControl::DoResized() {
  if (OnResized) OnResized(this);
}

void TControl::MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  if (OnMouseDown) OnMouseDown(this, aButton, aShift, aX, aY);
}

void TControl::MouseMove(TShiftState aShift, float aX, float aY) {
  if (OnMouseMove) OnMouseMove(this, aShift, aX, aY);
}

void TControl::MouseUp(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  if (OnMouseUp) OnMouseUp(this, aButton, aShift, aX, aY);
}

TControl* TControl::ObjectAtPoint(TPointF aAbsolute) {
  if (!FVisible) return nullptr;
  // Goes against the paint order, so the topmost control wins. Children are asked before this
  // control's own bounds and HitTest, so a child that sticks out, or sits in a parent that takes
  // no hits, can still be found.
  for (auto it = FChildren.rbegin(); it != FChildren.rend(); ++it) {
    if (TControl* hit = (*it)->ObjectAtPoint(aAbsolute)) return hit;
  }
  if (!FHitTest) return nullptr;
  const TPointF local = AbsoluteToLocal(aAbsolute);
  // Right and bottom edges are excluded: at width 10, x = 10 belongs to the neighbour, and two
  // adjoining controls never both claim it.
  return local.X >= 0 && local.Y >= 0 && local.X < GetWidth() && local.Y < GetHeight() ? this : nullptr;
}

void TControl::DrawDesignBorder(TAlphaColor aColor) {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  TRectF r = GetLocalRect();
  // A line of thickness 1 is centred on its path, so the inset of half a unit keeps it inside: at
  // width 10 it runs from 0.5 to 9.5 and covers 0 to 10.
  r = {r.Left + 0.5f, r.Top + 0.5f, r.Right - 0.5f, r.Bottom - 0.5f};
  // The stroke belongs to the canvas and is shared by later drawing, so all of it is copied and
  // put back.
  const TStrokeBrush saved = canvas->Stroke();
  canvas->Stroke().Kind = TBrushKind::Solid;
  canvas->Stroke().Color = aColor;
  canvas->Stroke().Thickness = 1;
  canvas->Stroke().SetCustomDash({3, 3}, 0);
  canvas->DrawRect(r, 0, 0, 1);
  canvas->Stroke() = saved;
}

void TControl::SetFont(const std::string& aFamily, float aSize, TFontStyles aStyle) {
  // Frees the former font, so a reference obtained from GetFont must not be kept across this call.
  FFont = std::make_unique<TFont>(aFamily, aSize, aStyle);
  Repaint();
}

TFont& TControl::GetFont() {
  // Created on first use, so controls that never show text carry no font.
  if (!FFont) FFont = std::make_unique<TFont>("sans-serif", 12.0f, 0);
  return *FFont;
}

void TControl::FillText(const TRectF& aRect, const std::string& aText, bool aWordWrap, float aOpacity,
                        TTextAlign aHorizontal, TTextAlign aVertical) {
  if (TCanvas* canvas = GetCanvas()) fmx::FillText(*canvas, GetFont(), aRect, aText, aWordWrap, aOpacity, aHorizontal, aVertical);
}

namespace {

// With space 100 and 40 used, Center gives 30 and Trailing 60. Content larger than the space gives
// a negative offset: 140 used and centred starts at -20 and sticks out on both sides.
float AlignedOffset(float aSpace, float aUsed, TTextAlign aAlign) {
  switch (aAlign) {
    case TTextAlign::Center: return (aSpace - aUsed) / 2;
    case TTextAlign::Trailing: return aSpace - aUsed;
    default: return 0;
  }
}

float Width(TFont& aFont, const std::u16string& aText) {
  TTextLayout layout(aFont);
  layout.Text = aText;
  return layout.TextWidth();
}

// Lines of aText: broken at line feeds and, with a width limit, between words.
std::vector<std::u16string> BreakLines(TFont& aFont, const std::u16string& aText, bool aWordWrap, float aWidth) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  // The test includes the end of the text, so an empty text and one ending in a line feed still
  // yield a last, empty line: "a\n" gives two.
  while (start <= aText.size()) {
    size_t end = aText.find(u'\n', start);
    if (end == std::u16string::npos) end = aText.size();
    std::u16string paragraph = aText.substr(start, end - start);
    // Takes off the carriage return of a CR LF pair.
    if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.pop_back();
    if (!aWordWrap) {
      lines.push_back(std::move(paragraph));
    } else {
      std::u16string line;
      size_t pos = 0;
      while (pos <= paragraph.size()) {
        size_t space = paragraph.find(u' ', pos);
        if (space == std::u16string::npos) space = paragraph.size();
        const std::u16string word = paragraph.substr(pos, space - pos);
        std::u16string candidate = line.empty() ? word : line + u' ' + word;
        // A line is filled until the next word would pass the limit, and the space at the break is
        // dropped. A single word wider than the limit stays whole on its own line, since an empty
        // line is never broken.
        if (!line.empty() && Width(aFont, candidate) > aWidth) {
          lines.push_back(std::move(line));
          line = word;
        } else {
          line = std::move(candidate);
        }
        pos = space + 1;
      }
      lines.push_back(std::move(line));
    }
    start = end + 1;
  }
  return lines;
}

}  // namespace

void FillText(TCanvas& aCanvas, TFont& aFont, const TRectF& aRect, const std::string& aText, bool aWordWrap,
              float aOpacity, TTextAlign aHorizontal, TTextAlign aVertical) {
  if (aRect.IsEmpty() || aText.empty()) return;
  const std::vector<std::u16string> lines = BreakLines(aFont, rtl::Utf8ToUtf16(aText), aWordWrap, aRect.Width());
  TTextLayout probe(aFont);
  // Measured once without text, so every line, empty ones included, advances by the same amount.
  const float lineHeight = probe.TextHeight() * 1.2f;
  const float height = lineHeight * static_cast<float>(lines.size());
  // With a text height of 10 each line takes 12, so three lines take 36 and, centred in a height
  // of 100, start 32 below the top.
  float y = aRect.Top + AlignedOffset(aRect.Height(), height, aVertical);
  TPathData path;
  for (const std::u16string& line : lines) {
    if (y > aRect.Bottom) break;
    // Lines wholly above the box are not converted, yet y still moves on, so the rest keep their
    // places.
    if (!line.empty() && y + lineHeight >= aRect.Top) {
      TTextLayout layout(aFont);
      layout.Text = line;
      // The width depends on the text, which therefore has to be assigned first.
      layout.TopLeft = {aRect.Left + AlignedOffset(aRect.Width(), layout.TextWidth(), aHorizontal), y};
      layout.ConvertToPath(path);
    }
    y += lineHeight;
  }
  if (path.IsEmpty()) return;
  TCanvasSaveState* state = aCanvas.SaveState();
  aCanvas.IntersectClipRect(aRect);
  // All lines are filled as one path, so a gradient spans the bounds of the visible text and not
  // aRect. The clip cuts off what sticks out of the box.
  aCanvas.FillPath(path, aOpacity);
  aCanvas.RestoreState(state);
}

}  // namespace vekt::platform::fmx
