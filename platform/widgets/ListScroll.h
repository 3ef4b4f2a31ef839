#pragma once
// A list of equally high rows (list boxes, drop-down lists): the selected
// item and the first shown one, kept inside the count.

namespace vekt::platform::widgets {

enum class TListKey { Up, Down, PageUp, PageDown, Home, End };

class TListScroll {
 public:
  int GetCount() const { return FCount; }
  // A smaller count moves the item index and the top index inside it
  // (no item: -1).
  void SetCount(int aValue);
  double GetItemHeight() const { return FItemHeight; }
  void SetItemHeight(double aValue) { FItemHeight = aValue < 1 ? 1 : aValue; }
  int GetItemIndex() const { return FItemIndex; }
  // -1 or an index inside the list; anything else selects nothing.
  void SetItemIndex(int aValue) { FItemIndex = aValue >= 0 && aValue < FCount ? aValue : -1; }
  int GetTopIndex() const { return FTopIndex; }
  void SetTopIndex(int aValue);

  // Rows that fit fully in aClientHeight (at least 1).
  int VisibleCount(double aClientHeight) const;
  // The item at client y, -1 below the last one.
  int ItemAtPos(double aY) const;
  // The top of an item's row in client coordinates.
  double ItemTop(int aIndex) const { return (aIndex - FTopIndex) * FItemHeight; }
  // Scrolls so that aIndex is shown.
  void MakeVisible(int aIndex, double aClientHeight);
  // Moves the item index by a key and scrolls it into view; answers
  // whether it changed.
  bool Key(TListKey aKey, double aClientHeight);

 private:
  int FCount = 0;
  double FItemHeight = 16;
  int FItemIndex = -1;
  int FTopIndex = 0;
};

}  // namespace vekt::platform::widgets
