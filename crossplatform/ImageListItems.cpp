// The items and styles of the cross-platform image lists and their
// collections: the records of the shared core, with every change routed to
// the owning list.
#include <algorithm>
#include <string>
#include <vector>

#include "Common/Elements/ValueScope.h"
#include "Common/ImageLists/ListItemProperties.h"
#include "crossplatform/ImageListFMX.h"
#include "platform/rtl/Exception.h"

namespace vekt {

using platform::rtl::TStringList;

namespace {

// The item itself is skipped by address, not by name, so giving an item the name it already has
// does not clash with itself: with items "a" and "b", renaming "b" to "b" is compared with "a"
// only. Without a collection the result is empty and no name is taken.
template <class T, class Name>
TStringList OtherNames(const TSVGImageListCollection<T>* aCollection, const T* aSelf, Name aName) {
  TStringList names;
  if (!aCollection) return names;
  for (int i = 0; i < aCollection->Count(); ++i)
    if (&aCollection->Items(i) != aSelf) names.Add(aName(aCollection->Items(i)));
  return names;
}

const TSVGListItemCollection* ItemsOf(TVektCustomImageList* aList) { return aList ? &aList->SVGItems() : nullptr; }
const TSVGImageStyleCollection* StylesOf(TVektCustomImageList* aList) {
  return aList ? &aList->SVGStyles() : nullptr;
}

// Runs while an item is being constructed. A collection of another type gives null, and the item
// then works detached: its setters store values but reach no list.
template <class T>
TVektCustomImageList* ListOf(platform::rtl::TCollection& aCollection) {
  auto* collection = dynamic_cast<TSVGImageListCollection<T>*>(&aCollection);
  return collection ? collection->ImageList() : nullptr;
}

}  // namespace

TSVGListItem::TSVGListItem(platform::rtl::TCollection& aCollection)
    : TCollectionItem(aCollection), FImageList(ListOf<TSVGListItem>(aCollection)) {}

void TSVGListItem::PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) {
  PublishListItem(aPublisher, *this);
}

void TSVGListItem::SetSVGName(const std::string& aValue) {
  FRecord.SVGName =
      UniqueNameAmong(aValue, OtherNames(ItemsOf(FImageList), this, [](TSVGListItem& i) { return i.GetSVGName(); }));
}

void TSVGListItem::SetSVG(const TStringList& aValue) {
  FRecord.SVG = aValue;
  // The text is stored first because the list renders from the record. A detached item, or one
  // without a position, only keeps the text.
  if (FImageList && Index() >= 0) FImageList->SVGUpdate(Index());
}

void TSVGListItem::Assign(const platform::rtl::TPersistent* aSource) {
  if (aSource) {
    const auto* source = dynamic_cast<const TSVGListItem*>(aSource);
    if (!source) {
      TCollectionItem::Assign(aSource);
      return;
    }
    // Copies the whole record, so the name may now equal that of another item, and the list is not
    // told. A caller that wants new images has to trigger them, as the collection's Assign does
    // with its update bracket.
    FRecord = source->FRecord;
    return;
  }
  // A detached item may report index -1; it is reset as if it were item 0.
  FRecord.Reset(std::max(Index(), 0),
                OtherNames(ItemsOf(FImageList), this, [](TSVGListItem& i) { return i.GetSVGName(); }));
}

TSVGImageStyle::TSVGImageStyle(platform::rtl::TCollection& aCollection)
    : TCollectionItem(aCollection), FImageList(ListOf<TSVGImageStyle>(aCollection)) {}

void TSVGImageStyle::PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) {
  PublishImageStyle(aPublisher, *this);
}

bool TSVGImageStyle::IsLoading() const { return !FImageList || FImageList->IsLoading(); }

void TSVGImageStyle::SetStyleName(const std::string& aValue) {
  FRecord.StyleName = UniqueNameAmong(
      aValue, OtherNames(StylesOf(FImageList), this, [](TSVGImageStyle& s) { return s.GetStyleName(); }));
}

void TSVGImageStyle::SetEntityNames(const TStringList& aValue) { FRecord.EntityNames = aValue; }

void TSVGImageStyle::SetEntityValues(const TStringList& aValue) {
  FRecord.EntityValues = aValue;
  StyleChange();
}

void TSVGImageStyle::SetOuterSVG(const TStringList& aValue) {
  // Raises for malformed text before StyleChange is reached, so a refused value renders nothing.
  FRecord.SetOuterSVG(aValue);
  StyleChange();
}

void TSVGImageStyle::SetOuterSVGType(TSVGOuterSVGType aValue) {
  if (IsLoading()) {
    FRecord.OuterSVGType = aValue;
    return;
  }
  // This test comes after the loading branch, so setting the current type again neither builds a
  // document nor renders.
  if (aValue == FRecord.OuterSVGType) return;
  if (FRecord.SetOuterSVGType(aValue) && FImageList) {
    // The getter returns a copy, so the changed set has to be handed back through the setter to
    // take effect. A list with only sroClippath ends up with both sroClippath and sroFilters.
    TSVGRenderOptions options = FImageList->GetRenderOptions();
    options.Include(sroFilters);
    FImageList->SetRenderOptions(options);
  }
  StyleChange();
}

void TSVGImageStyle::StyleChange() {
  // IsLoading is also true without a list, which is what makes the use of FImageList here valid;
  // keep that test first.
  if (!IsLoading() && Index() >= 0) FImageList->StyleUpdate(Index());
}

void TSVGImageStyle::Assign(const platform::rtl::TPersistent* aSource) {
  if (aSource) {
    const auto* source = dynamic_cast<const TSVGImageStyle*>(aSource);
    if (!source) {
      TCollectionItem::Assign(aSource);
      return;
    }
    FRecord = source->FRecord;
    return;
  }
  FRecord.Reset(OtherNames(StylesOf(FImageList), this, [](TSVGImageStyle& s) { return s.GetStyleName(); }));
}

namespace {

// Only the pointer's type picks the overload and the pointer is never read, so a null one serves.
// Being constexpr, the result can drive if constexpr in the collection template.
constexpr bool kIsItem(const TSVGListItem*) { return true; }
constexpr bool kIsItem(const TSVGImageStyle*) { return false; }

}  // namespace

template <class T>
TSVGImageListCollection<T>::TSVGImageListCollection(TVektCustomImageList* aImageList)
    : TOwnedCollection(aImageList, platform::rtl::CollectionItemsOf<T>()), FImageList(aImageList) {}

template <class T>
std::string TSVGImageListCollection<T>::ClassName() const {
  return kIsItem(static_cast<T*>(nullptr)) ? "TSVGListItemCollection" : "TSVGImageStyleCollection";
}

template <class T>
T& TSVGImageListCollection<T>::Items(int aIndex) const {
  return static_cast<T&>(*GetItem(aIndex));
}

template <class T>
T* TSVGImageListCollection<T>::Find(int aIndex) const noexcept {
  // The range is tested before GetItem because this method is noexcept and an error raised there
  // would end the program.
  return aIndex >= 0 && aIndex < Count() ? static_cast<T*>(GetItem(aIndex)) : nullptr;
}

template <class T>
int TSVGImageListCollection<T>::IndexOf(const T* aItem) const noexcept {
  return aItem && aItem->GetCollection() == this ? aItem->GetIndex() : -1;
}

template <class T>
T& TSVGImageListCollection<T>::Insert(int aIndex, const std::function<void(T&)>& aInit) {
  // Positions outside the collection are pulled to the nearest end: with 3 items, 7 becomes 3
  // (append) and -2 becomes 0.
  aIndex = std::clamp(aIndex, 0, Count());
  constexpr bool items = kIsItem(static_cast<T*>(nullptr));
  if (FImageList) {
    const int svgs = FImageList->GetSVGCount(), styles = FImageList->GetSVGStyleCount();
    // Checked for the grid as it will be, one row or one column larger, and before the item
    // exists, so a refusal leaves the collection as it was.
    FImageList->CheckGrid(items ? svgs + 1 : svgs, items ? styles : styles + 1);
  }
  T* result = nullptr;
  {
    // Keeps Notify and Update silent while the item is half built; the list hears of it once,
    // after this block, when its name and content are set.
    TValueScope<bool> quiet(FQuiet, true);
    result = static_cast<T*>(TOwnedCollection::Insert(aIndex));
    result->Assign(nullptr);
    if (aInit) {
      try {
        aInit(*result);
      } catch (...) {
        // Still quiet here, so the list never learns of the item whose setup failed.
        TOwnedCollection::Delete(aIndex);
        throw;
      }
    }
  }
  if (!FImageList) return *result;
  if constexpr (items)
    FImageList->SVGInsert(aIndex);
  else
    FImageList->StyleInsert(aIndex);
  return *result;
}

template <class T>
T& TSVGImageListCollection<T>::Add() {
  return Insert(Count());
}

template <class T>
void TSVGImageListCollection<T>::Delete(int aIndex) {
  if (aIndex < 0 || aIndex >= Count()) return;
  {
    TValueScope<bool> quiet(FQuiet, true);
    TOwnedCollection::Delete(aIndex);
  }
  // The list is told once the item is gone: deleting item 1 of 3 calls SVGDelete(1) while the
  // count is already 2.
  if (!FImageList) return;
  if constexpr (kIsItem(static_cast<T*>(nullptr)))
    FImageList->SVGDelete(aIndex);
  else
    FImageList->StyleDelete(aIndex);
}

template <class T>
void TSVGImageListCollection<T>::Move(int aFrom, int aTo) {
  // A move onto the same position leaves before the flag is set. Otherwise the flag must precede
  // SetIndex, whose notification is what triggers the render.
  if (aFrom < 0 || aFrom >= Count() || aTo < 0 || aTo >= Count() || aFrom == aTo) return;
  // Every image would stay under its old index otherwise.
  if (FImageList) FImageList->SetNeedRecreateImages(true);
  // The runtime collection's change notification reaches Update.
  GetItem(aFrom)->SetIndex(aTo);
}

template <class T>
void TSVGImageListCollection<T>::Update() {
  if (FImageList) FImageList->Change();
}

template <class T>
void TSVGImageListCollection<T>::Update(platform::rtl::TCollectionItem* aItem) {
  TOwnedCollection::Update(aItem);
  if (!FQuiet) Update();
}

template <class T>
void TSVGImageListCollection<T>::Notify(platform::rtl::TCollectionItem* aItem,
                                        platform::rtl::TCollectionNotification aAction) {
  TOwnedCollection::Notify(aItem, aAction);
  if (FQuiet || !FImageList) return;
  // Added or removed by the runtime collection itself (a form file being
  // read): a new item gets its name, and the grid is built again at the
  // next change notification (nothing renders while loading).
  if (aAction == platform::rtl::TCollectionNotification::cnAdded) static_cast<T*>(aItem)->Assign(nullptr);
  FImageList->SetNeedRecreateImages(true);
}

template <class T>
void TSVGImageListCollection<T>::Clear() {
  TValueScope<bool> quiet(FQuiet, true);
  TOwnedCollection::Clear();
}

template <class T>
void TSVGImageListCollection<T>::Assign(const platform::rtl::TPersistent* aSource) {
  const auto* source = dynamic_cast<const TSVGImageListCollection*>(aSource);
  if (!source) {
    TOwnedCollection::Assign(aSource);
    return;
  }
  // Assigning to itself must stop here, or the loop below would delete the very items to be
  // copied.
  if (source == this) return;
  if (FImageList) FImageList->BeginUpdate();
  try {
    while (Count() > 0) Delete(Count() - 1);
    // Add announces a freshly reset item and the copy fills it silently afterwards. The
    // surrounding update defers rendering, so EndUpdate works from the copied content.
    for (int i = 0; i < source->Count(); ++i) Add().Assign(&source->Items(i));
  } catch (...) {
    // Balances BeginUpdate on failure too, or the list would stay in its update; items copied so
    // far remain.
    if (FImageList) FImageList->EndUpdate();
    throw;
  }
  if (FImageList) FImageList->EndUpdate();
}

// The member templates are defined in this source file, so other units can link only against the
// types instantiated here.
template class TSVGImageListCollection<TSVGListItem>;
template class TSVGImageListCollection<TSVGImageStyle>;

}  // namespace vekt
