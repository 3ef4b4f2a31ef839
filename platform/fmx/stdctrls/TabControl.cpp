/*
 * Keeps a row of tabs and shows the page of the active one. FTabs holds the pages in tab order and
 * FTabIndex picks one; ShowActivePage derives page visibility from the two. Clicks and code
 * activate a tab through SetTabIndex, while adding, hiding or showing a tab goes through
 * TabsChanged, which calls SetTabIndex if the active tab was hidden. Painting and hit testing both
 * take their layout from TabRect, so they agree.
 */
#include "platform/fmx/stdctrls/TabControl.h"

#include "platform/fmx/stdctrls/WidgetPaint.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace vekt::platform::fmx {

namespace {

constexpr float kTabHeight = 24;

}  // namespace

void TTabItem::SetText(const std::string& aValue) {
  FText = aValue;
  if (FTabControl) FTabControl->Repaint();
}

void TTabItem::SetTabVisible(bool aValue) {
  if (aValue == FTabVisible) return;
  FTabVisible = aValue;
  if (FTabControl) FTabControl->TabsChanged();
}

TTabControl::TTabControl() { Padding().SetBounds(1, kTabHeight + 1, 1, 1); }

TTabItem& TTabControl::AddTab(const std::string& aText) {
  auto tab = rtl::MakeRef<TTabItem>();
  tab->FTabControl = this;
  tab->FText = aText;
  tab->SetAlign(TAlignLayout::Client);
  // A new page starts hidden, and adding it does not activate it: the index stays -1 until
  // SetTabIndex is called.
  tab->SetVisible(false);
  // FTabs does not own its pages; the parent's hold keeps this one alive once the local reference
  // ends.
  tab->SetParent(this);
  FTabs.push_back(tab.get());
  TabsChanged();
  return *tab;
}

TTabItem& TTabControl::Tabs(int aIndex) const {
  if (aIndex < 0 || aIndex >= TabCount()) throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {aIndex}));
  return *FTabs[static_cast<size_t>(aIndex)];
}

void TTabControl::TabsChanged() {
  // The active tab hidden: the first shown one takes over.
  if (FTabIndex >= 0 && !FTabs[static_cast<size_t>(FTabIndex)]->FTabVisible) {
    int next = -1;
    for (int i = 0; i < TabCount() && next < 0; ++i)
      if (FTabs[static_cast<size_t>(i)]->FTabVisible) next = i;
    // With A, B and C shown and B active, hiding B activates A, not C. If no tab is left, next is
    // -1. SetTabIndex does the showing, repainting and OnChange, hence the return.
    SetTabIndex(next);
    return;
  }
  ShowActivePage();
  Repaint();
}

void TTabControl::ShowActivePage() {
  for (int i = 0; i < TabCount(); ++i) FTabs[static_cast<size_t>(i)]->SetVisible(i == FTabIndex);
}

void TTabControl::SetTabIndex(int aValue) {
  if (aValue < 0 || aValue >= TabCount() || !FTabs[static_cast<size_t>(aValue)]->FTabVisible) aValue = -1;
  // Compared after bad values became -1, so an invalid index raises no OnChange when no tab was
  // active.
  if (aValue == FTabIndex) return;
  FTabIndex = aValue;
  ShowActivePage();
  Repaint();
  if (OnChange) OnChange(this);
}

TRectF TTabControl::TabRect(int aIndex) {
  float x = 2;
  for (int i = 0; i < TabCount(); ++i) {
    const TTabItem& tab = *FTabs[static_cast<size_t>(i)];
    if (!tab.FTabVisible) {
      if (i == aIndex) return {};
      continue;
    }
    // Captions 30 and 40 wide give tabs from 2 to 48 and from 48 to 104; a hidden tab between them
    // takes no room.
    const float width = TextWidth(GetFont(), tab.FText) + 16;
    if (i == aIndex) return {x, 0, x + width, kTabHeight};
    x += width;
  }
  return {};
}

void TTabControl::MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  TControl::MouseDown(aButton, aShift, aX, aY);
  if (aButton != rtl::mbLeft) return;
  for (int i = 0; i < TabCount(); ++i) {
    const TRectF r = TabRect(i);
    // A hidden tab's empty rectangle contains no point, so it cannot be hit.
    if (aX >= r.Left && aX < r.Right && aY >= r.Top && aY < r.Bottom) {
      SetTabIndex(i);
      return;
    }
  }
}

void TTabControl::Paint() {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  if (TNativeDrawing drawing(canvas); drawing)
    widgets::PaintPageFrame(drawing.Context(), {0, kTabHeight, GetWidth(), GetHeight() - kTabHeight});
  for (int i = 0; i < TabCount(); ++i) {
    const TRectF r = TabRect(i);
    if (r.IsEmpty()) continue;
    // Each tab gets its own short drawing, so cairo's state is restored before the caption goes
    // through the canvas.
    if (TNativeDrawing drawing(canvas); drawing) widgets::PaintTab(drawing.Context(), WidgetRect(r), i == FTabIndex);
    PaintWidgetText(*canvas, GetFont(), r, FTabs[static_cast<size_t>(i)]->FText, widgets::DefaultTheme().Text,
                    TTextAlign::Center, TTextAlign::Center);
  }
}

}  // namespace vekt::platform::fmx
