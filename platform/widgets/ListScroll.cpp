/*
 * Tracks selection and scrolling for a list by index arithmetic alone. The client height is passed
 * in on each call, and changes to the top index end in SetTopIndex, which keeps it inside the
 * list.
 */
#include "platform/widgets/ListScroll.h"

#include <algorithm>
#include <cmath>

namespace vekt::platform::widgets {

void TListScroll::SetCount(int aValue) {
  FCount = std::max(aValue, 0);
  // Shrinking from 10 to 4 items moves index 7 to 3; an empty list gives -1.
  if (FItemIndex >= FCount) FItemIndex = FCount - 1;
  SetTopIndex(FTopIndex);
}

void TListScroll::SetTopIndex(int aValue) { FTopIndex = std::clamp(aValue, 0, std::max(FCount - 1, 0)); }

int TListScroll::VisibleCount(double aClientHeight) const {
  return std::max(1, static_cast<int>(std::floor(aClientHeight / FItemHeight)));
}

int TListScroll::ItemAtPos(double aY) const {
  if (aY < 0) return -1;
  const double row = std::floor(aY / FItemHeight);
  // Compared as a double, so a huge aY is rejected before the conversion to int.
  if (row >= FCount) return -1;
  const int index = FTopIndex + static_cast<int>(row);
  return index < FCount ? index : -1;
}

void TListScroll::MakeVisible(int aIndex, double aClientHeight) {
  if (aIndex < 0 || aIndex >= FCount) return;
  const int visible = VisibleCount(aClientHeight);
  if (aIndex < FTopIndex)
    FTopIndex = aIndex;
  else if (aIndex >= FTopIndex + visible)
    FTopIndex = aIndex - visible + 1;
  SetTopIndex(FTopIndex);
}

bool TListScroll::Key(TListKey aKey, double aClientHeight) {
  if (FCount == 0) return false;
  const int page = VisibleCount(aClientHeight);
  int index = FItemIndex;
  // With nothing selected (-1), Up and Down both reach item 0, and PageDown the last row of the
  // first page.
  switch (aKey) {
    case TListKey::Up: index = index < 0 ? 0 : index - 1; break;
    case TListKey::Down: index = index + 1; break;
    case TListKey::PageUp: index = index - page; break;
    case TListKey::PageDown: index = index < 0 ? page - 1 : index + page; break;
    case TListKey::Home: index = 0; break;
    case TListKey::End: index = FCount - 1; break;
  }
  index = std::clamp(index, 0, FCount - 1);
  MakeVisible(index, aClientHeight);
  // False at either end of the list, though the list may have scrolled.
  if (index == FItemIndex) return false;
  FItemIndex = index;
  return true;
}

}  // namespace vekt::platform::widgets
