/*
 * Keeps an ordered list of owned items and funnels every change through Changed, which calls
 * Update at once or defers it to the end of the outermost bracket. Add goes through Insert, Clear
 * through Delete, and Assign through both, so they share the same notifications.
 */
#include "platform/rtl/Collection.h"

#include <algorithm>

namespace vekt::platform::rtl {

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

// The position is searched for rather than stored, so moves need no renumbering. An item not yet
// in the list gives -1, which MoveItem ignores.
int TCollectionItem::GetIndex() const {
  const auto& items = FCollection->FItems;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

void TCollectionItem::SetIndex(int aValue) { FCollection->MoveItem(GetIndex(), aValue); }

void TCollectionItem::Changed(bool aAllItems) { FCollection->Changed(aAllItems ? nullptr : this); }

TCollection::TCollection(TItemFactory aItemFactory) : FItemFactory(std::move(aItemFactory)) {
  if (!FItemFactory) FItemFactory = CollectionItemsOf<TCollectionItem>();
}

// The items go without notifications: a derived collection is already gone
// when this destructor runs.
TCollection::~TCollection() = default;

void TCollection::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TCollection*>(aSource);
  if (!source) {
    TPersistent::Assign(aSource);
    return;
  }
  // Without this, Clear would empty the source before it was copied.
  if (source == this) return;
  BeginUpdate();
  try {
    Clear();
    for (const auto& item : source->FItems) Add()->Assign(item.get());
  } catch (...) {
    // The bracket must close on failure too, or the count would stay above zero and hold back
    // later updates.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::GetItem(int aIndex) const {
  if (aIndex < 0 || aIndex >= GetCount()) throw EListError("List index out of bounds (" + std::to_string(aIndex) + ")");
  return FItems[static_cast<size_t>(aIndex)].get();
}

TCollectionItem* TCollection::Add() { return Insert(GetCount()); }

TCollectionItem* TCollection::Insert(int aIndex) {
  if (aIndex < 0 || aIndex > GetCount()) throw EListError("List index out of bounds (" + std::to_string(aIndex) + ")");
  std::unique_ptr<TCollectionItem> item = FItemFactory(*this);
  if (!item || item->FCollection != this) throw EListError("Collection item made for another collection");
  // The counter only grows, so the ID of a deleted item is not given out again.
  item->FID = FNextID++;
  TCollectionItem* added = item.get();
  FItems.insert(FItems.begin() + aIndex, std::move(item));
  Notify(added, TCollectionNotification::cnAdded);
  Changed();
  return added;
}

void TCollection::Delete(int aIndex) {
  TCollectionItem* item = GetItem(aIndex);
  // The item is still in the list and alive while the handler runs.
  Notify(item, TCollectionNotification::cnDeleting);
  // The handler may have moved the item.
  const auto it = std::find_if(FItems.begin(), FItems.end(), [item](const auto& aItem) { return aItem.get() == item; });
  if (it == FItems.end()) return;
  // Ownership is taken out first, so the item is destroyed only after the list has dropped it.
  std::unique_ptr<TCollectionItem> gone = std::move(*it);
  FItems.erase(it);
  gone.reset();
  Changed();
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  try {
    while (!FItems.empty()) Delete(GetCount() - 1);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int aID) const {
  for (const auto& item : FItems) {
    if (item->FID == aID) return item.get();
  }
  return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  // An end without a matching begin is ignored.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FChangedInUpdate) {
    // Reset before the call, so changes made in a bracket that Update itself opens are recorded
    // afresh.
    FChangedInUpdate = false;
    Update(nullptr);
  }
}

void TCollection::Update(TCollectionItem* /*aItem*/) {}

void TCollection::Notify(TCollectionItem* /*aItem*/, TCollectionNotification /*aAction*/) {}

void TCollection::Changed(TCollectionItem* aItem) {
  if (FUpdateCount > 0) {
    // Which item changed is not kept, so the deferred Update gets null, meaning the whole list.
    FChangedInUpdate = true;
    return;
  }
  Update(aItem);
}

void TCollection::MoveItem(int aFrom, int aTo) {
  if (aFrom < 0 || aFrom >= GetCount()) return;
  aTo = std::clamp(aTo, 0, GetCount() - 1);
  if (aFrom == aTo) return;
  auto first = FItems.begin();
  // Rotating only the span between the positions keeps the other items in order. In A B C D,
  // moving 0 to 2 gives B C A D, and moving 3 to 1 gives A D B C.
  if (aFrom < aTo)
    std::rotate(first + aFrom, first + aFrom + 1, first + aTo + 1);
  else
    std::rotate(first + aTo, first + aFrom, first + aFrom + 1);
  Changed();
}

}  // namespace vekt::platform::rtl
