#pragma once
// Collections: ordered lists of persistent items of one kind that the
// collection makes and owns. Each item knows its collection, its index and
// an ID that stays the same while the item moves. A change to an item or to
// the list reaches the collection's Update (once per update bracket), and
// Notify hears each item come and go.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Persistent.h"

namespace vekt::platform::rtl {

class TCollection;

class TCollectionItem : public TPersistent {
 public:
  // Items are made by their collection (TCollection::Add, Insert).
  explicit TCollectionItem(TCollection& aCollection) : FCollection(&aCollection) {}

  std::string ClassName() const override { return "TCollectionItem"; }
  TPersistent* GetOwner() const override;

  TCollection* GetCollection() const { return FCollection; }
  int GetIndex() const;
  // Moves the item to aValue in its collection (clamped to the list).
  void SetIndex(int aValue);
  int GetID() const { return FID; }
  // A name for lists and editors; the class name unless a class says more.
  virtual std::string GetDisplayName() const { return ClassName(); }

 protected:
  // Tells the collection that this item (or, with aAllItems, the whole
  // list) changed.
  void Changed(bool aAllItems);

 private:
  friend class TCollection;
  TCollection* FCollection;
  int FID = 0;
};

enum class TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollection : public TPersistent {
 public:
  using TItemFactory = std::function<std::unique_ptr<TCollectionItem>(TCollection&)>;

  // aItemFactory makes the collection's items (of the collection's item
  // class); without one it makes plain TCollectionItem objects.
  explicit TCollection(TItemFactory aItemFactory = {});
  ~TCollection() override;

  std::string ClassName() const override { return "TCollection"; }
  // Replaces the items with copies of aSource's items (a collection).
  void Assign(const TPersistent* aSource) override;

  int GetCount() const { return static_cast<int>(FItems.size()); }
  // Index checks raise EListError "List index out of bounds (%d)".
  TCollectionItem* GetItem(int aIndex) const;
  TCollectionItem* Add();
  TCollectionItem* Insert(int aIndex);
  void Delete(int aIndex);
  void Clear();
  // The item with that ID, or null.
  TCollectionItem* FindItemID(int aID) const;
  // Changes inside the bracket reach Update once, at the outermost end.
  void BeginUpdate();
  void EndUpdate();
  int GetUpdateCount() const { return FUpdateCount; }

 protected:
  // aItem changed, or the whole list when null. Called outside any update
  // bracket only.
  virtual void Update(TCollectionItem* aItem);
  virtual void Notify(TCollectionItem* aItem, TCollectionNotification aAction);
  // Runs Update now, or at the end of the update bracket.
  void Changed(TCollectionItem* aItem = nullptr);

 private:
  friend class TCollectionItem;
  void MoveItem(int aFrom, int aTo);
  TItemFactory FItemFactory;
  std::vector<std::unique_ptr<TCollectionItem>> FItems;
  int FNextID = 0;
  int FUpdateCount = 0;
  bool FChangedInUpdate = false;
};

// A collection that belongs to an object (usually a component), for name
// paths and editors.
class TOwnedCollection : public TCollection {
 public:
  TOwnedCollection(TPersistent* aOwner, TItemFactory aItemFactory = {})
      : TCollection(std::move(aItemFactory)), FOwner(aOwner) {}
  std::string ClassName() const override { return "TOwnedCollection"; }
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  TPersistent* FOwner;
};

// The factory of a collection of T items.
template <class T>
TCollection::TItemFactory CollectionItemsOf() {
  return [](TCollection& aCollection) -> std::unique_ptr<TCollectionItem> { return std::make_unique<T>(aCollection); };
}

}  // namespace vekt::platform::rtl
