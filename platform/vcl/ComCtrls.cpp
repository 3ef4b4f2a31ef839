/*
 * Runs a tabbed notebook: the control holds its pages in tab order and a pointer to the active
 * one, and each page points back to its control. Inserting, removing, hiding or activating a page
 * settles the active page first and then calls LayoutPages, which shows that page and hides the
 * others. Tab positions are not stored; TabRect measures them from the captions for both painting
 * and mouse hits. A click goes through IndexOfTabAt to SelectPage, which alone fires OnChange.
 */
#include "platform/vcl/ComCtrls.h"

#include <cairo.h>

#include <algorithm>

#include "platform/widgets/Painters.h"

namespace vekt::platform::vcl {

// TTabSheet

TTabSheet::TTabSheet() {
  // Hidden until LayoutPages finds it to be the active page.
  SetVisible(false);
  SetColor(clWindow);
  SetParentColor(false);
}

TTabSheet::~TTabSheet() {
  if (FPageControl) FPageControl->RemovePage(this);
}

void TTabSheet::SetCaption(const std::string& aValue) {
  FCaption = aValue;
  if (FPageControl) FPageControl->Invalidate();
}

void TTabSheet::SetPageControl(TPageControl* aValue) {
  if (aValue == FPageControl) return;
  // Holds a reference across the move, since RemovePage takes away the parent and InsertPage still
  // needs the page.
  rtl::RefPtr<TControl> keep(this);
  if (FPageControl) FPageControl->RemovePage(this);
  if (aValue) aValue->InsertPage(this);
}

void TTabSheet::SetTabVisible(bool aValue) {
  if (aValue == FTabVisible) return;
  FTabVisible = aValue;
  if (!FPageControl) return;
  TPageControl* control = FPageControl;
  // A hidden tab's page gives way to the first page still shown.
  if (!aValue && control->FActivePage == this) {
    control->FActivePage = nullptr;
    for (TTabSheet* page : control->FPages)
      if (page->FTabVisible) {
        control->FActivePage = page;
        break;
      }
  }
  if (aValue && !control->FActivePage) control->FActivePage = this;
  control->LayoutPages();
}

int TTabSheet::GetPageIndex() const {
  if (!FPageControl) return -1;
  const auto& pages = FPageControl->FPages;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// TPageControl

TPageControl::TPageControl() { SetBounds(0, 0, 289, 193); }

TPageControl::~TPageControl() {
  // Pages may outlive the control; without this their destructor would call RemovePage on a
  // destroyed object.
  for (TTabSheet* page : FPages) page->FPageControl = nullptr;
}

TTabSheet* TPageControl::GetPage(int aIndex) const {
  if (aIndex < 0 || aIndex >= GetPageCount())
    throw rtl::EListError("List index out of bounds (" + std::to_string(aIndex) + ")");
  return FPages[size_t(aIndex)];
}

void TPageControl::InsertPage(TTabSheet* aPage) {
  FPages.push_back(aPage);
  aPage->FPageControl = this;
  aPage->SetParent(this);
  if (!FActivePage && aPage->FTabVisible) FActivePage = aPage;
  LayoutPages();
}

void TPageControl::RemovePage(TTabSheet* aPage) {
  // Taken out of the list first, so the search for a new active page cannot pick it again.
  std::erase(FPages, aPage);
  aPage->FPageControl = nullptr;
  if (FActivePage == aPage) {
    FActivePage = nullptr;
    for (TTabSheet* page : FPages)
      if (page->FTabVisible) {
        FActivePage = page;
        break;
      }
  }
  if (aPage->GetParent() == this) aPage->SetParent(nullptr);
  LayoutPages();
}

void TPageControl::LayoutPages() {
  const TRect client = GetClientRect();
  for (TTabSheet* page : FPages) {
    // Leaves a 2 pixel margin: a 289 by 193 client area with FTabHeight 24 gives a page at (2, 26)
    // of 285 by 165. A control too small for that gives size 0, not a negative one.
    page->SetBounds(2, FTabHeight + 2, std::max(0, client.Right - 4), std::max(0, client.Bottom - FTabHeight - 4));
    page->SetVisible(page == FActivePage);
  }
  Invalidate();
}

void TPageControl::SetActivePage(TTabSheet* aPage) {
  if (aPage == FActivePage) return;
  // Null passes and leaves no page shown; a page of another control or with a hidden tab is
  // ignored.
  if (aPage && (aPage->FPageControl != this || !aPage->FTabVisible)) return;
  FActivePage = aPage;
  LayoutPages();
}

void TPageControl::SetActivePageIndex(int aIndex) {
  SetActivePage(aIndex >= 0 && aIndex < GetPageCount() ? FPages[size_t(aIndex)] : nullptr);
}

TRect TPageControl::TabRect(int aIndex) {
  if (aIndex < 0 || aIndex >= GetPageCount() || !FPages[size_t(aIndex)]->FTabVisible) return {};
  TCanvas& canvas = PrepareCanvas();
  // Hidden tabs take no room: captions 30 and 40 wide give tabs from 2 to 48 and from 48 to 104.
  int x = 2;
  for (int i = 0; i < aIndex; ++i)
    if (FPages[size_t(i)]->FTabVisible) x += canvas.TextWidth(FPages[size_t(i)]->FCaption) + 16;
  return {x, 0, x + canvas.TextWidth(FPages[size_t(aIndex)]->FCaption) + 16, FTabHeight + 2};
}

int TPageControl::IndexOfTabAt(TPoint aPoint) {
  for (int i = 0; i < GetPageCount(); ++i) {
    const TRect r = TabRect(i);
    // Right and bottom edges are excluded, so a shared edge belongs to the tab on its right and a
    // hidden tab's empty rectangle never matches.
    if (aPoint.X >= r.Left && aPoint.X < r.Right && aPoint.Y >= r.Top && aPoint.Y < r.Bottom) return i;
  }
  return -1;
}

void TPageControl::SelectPage(int aIndex) {
  if (aIndex < 0 || aIndex >= GetPageCount() || !GetEnabled()) return;
  TTabSheet* page = FPages[size_t(aIndex)];
  if (page == FActivePage || !page->FTabVisible) return;
  SetActivePage(page);
  if (OnChange) OnChange(this);
}

void TPageControl::Paint() {
  TCanvas& canvas = PrepareCanvas();
  cairo_t* cr = canvas.GetContext();
  if (!cr) return;
  const TRect client = GetClientRect();
  // Painted before the tabs, so the active one, 2 pixels taller, covers the top of the frame below
  // it.
  widgets::PaintPageFrame(cr, ToWidgetRect({0, FTabHeight, client.Right, client.Bottom}));
  canvas.Font().SetColor(GetEnabled() ? clWindowText : clGray);
  for (int i = 0; i < GetPageCount(); ++i) {
    const TRect tab = TabRect(i);
    if (tab.Right <= tab.Left) continue;
    const bool active = FPages[size_t(i)] == FActivePage;
    widgets::PaintTab(cr, ToWidgetRect({tab.Left, tab.Top, tab.Right, active ? tab.Bottom : FTabHeight}), active);
    const int height = canvas.TextHeight("X");
    canvas.TextOut(tab.Left + 8, (FTabHeight - height) / 2 + (active ? 0 : 1), FPages[size_t(i)]->FCaption);
  }
}

void TPageControl::MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  TFocusControl::MouseDown(aButton, aShift, aX, aY);
  if (aButton == rtl::mbLeft) SelectPage(IndexOfTabAt({aX, aY}));
}

void TPageControl::Resize() {
  TFocusControl::Resize();
  LayoutPages();
}

}  // namespace vekt::platform::vcl
