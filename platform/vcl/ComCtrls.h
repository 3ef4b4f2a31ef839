#pragma once
// A page control: tabs across the top, one page (tab sheet) shown below.

#include <string>
#include <vector>

#include "platform/vcl/StdCtrls.h"

namespace vekt::platform::vcl {

class TPageControl;

class TTabSheet : public TCustomControl {
 public:
  TTabSheet();
  ~TTabSheet() override;
  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(const std::string& aValue);
  TPageControl* GetPageControl() const { return FPageControl; }
  // Puts the sheet on a page control (as its last page) or takes it off.
  void SetPageControl(TPageControl* aValue);
  // A sheet without a visible tab is never shown.
  bool GetTabVisible() const { return FTabVisible; }
  void SetTabVisible(bool aValue);
  int GetPageIndex() const;

 private:
  friend class TPageControl;
  std::string FCaption;
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
};

class TPageControl : public TFocusControl {
 public:
  TPageControl();
  ~TPageControl() override;
  int GetPageCount() const { return static_cast<int>(FPages.size()); }
  TTabSheet* GetPage(int aIndex) const;
  TTabSheet* GetActivePage() const { return FActivePage; }
  // A program's choice: no event. A sheet of another control or with a
  // hidden tab is refused (nothing changes).
  void SetActivePage(TTabSheet* aPage);
  int GetActivePageIndex() const { return FActivePage ? FActivePage->GetPageIndex() : -1; }
  void SetActivePageIndex(int aIndex);
  // The tab of a page, empty when its tab is hidden.
  TRect TabRect(int aIndex);
  // The page whose tab is at a client point, -1 when none.
  int IndexOfTabAt(TPoint aPoint);
  // As a user's click on a tab: the page is shown, then OnChange.
  void SelectPage(int aIndex);
  int GetTabHeight() const { return FTabHeight; }

  TNotifyEvent OnChange;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  void Resize() override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* aPage);
  void RemovePage(TTabSheet* aPage);
  void LayoutPages();

  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
  int FTabHeight = 22;
};

}  // namespace vekt::platform::vcl
