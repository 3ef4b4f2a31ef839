#pragma once
// A tab control: a row of tabs over the page of the active one. Pages are
// TTabItem children added with AddTab; a hidden tab shows neither its tab
// nor its page. A click on a tab activates it; a change of the active tab,
// also one made in code, raises OnChange.

#include <string>
#include <vector>

#include "platform/fmx/Controls.h"

namespace vekt::platform::fmx {

class TTabControl;

class TTabItem : public TControl {
 public:
  const std::string& GetText() const { return FText; }
  void SetText(const std::string& aValue);
  // Whether the tab shows in the row (its page shows only while active).
  bool GetTabVisible() const { return FTabVisible; }
  void SetTabVisible(bool aValue);
  TTabControl* TabControl() const { return FTabControl; }

 private:
  friend class TTabControl;
  TTabControl* FTabControl = nullptr;
  std::string FText;
  bool FTabVisible = true;
};

class TTabControl : public TControl {
 public:
  TTabControl();
  // A new page with the caption, as the last tab.
  TTabItem& AddTab(const std::string& aText);
  int TabCount() const { return static_cast<int>(FTabs.size()); }
  // Raises EListError outside the tabs.
  TTabItem& Tabs(int aIndex) const;
  // -1 when no tab is active.
  int GetTabIndex() const { return FTabIndex; }
  // An index outside the tabs or of a hidden tab activates none.
  void SetTabIndex(int aValue);
  TTabItem* GetActiveTab() const { return FTabIndex >= 0 ? FTabs[static_cast<size_t>(FTabIndex)] : nullptr; }
  // The tab's rectangle in the row; empty for a hidden one.
  TRectF TabRect(int aIndex);

  bool GetCanFocus() const override { return true; }
  void MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) override;

  TNotifyEvent OnChange;

 protected:
  TSizeF GetDefaultSize() const override { return {300, 200}; }
  void Paint() override;

 private:
  friend class TTabItem;
  void TabsChanged();
  void ShowActivePage();

  std::vector<TTabItem*> FTabs;
  int FTabIndex = -1;
};

}  // namespace vekt::platform::fmx
