/*
 * Ties the collections of SVG items and styles to the image list that renders them. A collection
 * tells the list about an added or deleted entry, while an entry reports its own later edits,
 * finding the list through the collection it sits in. The data is held in each entry's FRecord;
 * setters write it first and then call the list with just an index, so the list can read the new
 * state. Name setters and resets compare a name with those of the other entries in the same
 * collection.
 */
#include "Common/ImageLists/ListItemProperties.h"
#include "platform/rtl/Persistent.h"
#include "windows/ImageLists/ImageListVCL.h"

namespace vekt::vcl {

namespace rtl = platform::rtl;

namespace {

// The names of the other items of aItem's collection, as aName picks them.
template <class T, class F>
rtl::TStringList OtherNames(const T* aItem, F aName) {
  rtl::TStringList names;
  const rtl::TCollection* collection = aItem->GetCollection();
  // An item outside a collection has no neighbours, so the result is empty and no name can clash.
  if (!collection) return names;
  for (int i = 0; i < collection->GetCount(); ++i) {
    // The cast is unchecked: aItem's collection must hold items of class T and nothing else, as
    // the collection constructors below arrange.
    const auto* other = static_cast<const T*>(collection->GetItem(i));
    // Leaving aItem out lets it keep the name it already has: for the second of a, b, c the result
    // is a, c.
    if (other != aItem) names.Add(aName(other));
  }
  return names;
}

}  // namespace

TVektBaseImageList* TSVGBaseListItem::GetImageList() const {
  // The list is not stored in the item but asked from the collection, whichever of the two kinds
  // it is. An item without a collection, or in another kind, gets nullptr.
  if (auto* items = dynamic_cast<TSVGListItemCollection*>(GetCollection())) return items->GetImageList();
  if (auto* styles = dynamic_cast<TSVGImageStyleCollection*>(GetCollection())) return styles->GetImageList();
  return nullptr;
}

bool TSVGBaseListItem::IsLoading() const {
  // Having no list counts as loading. A false result therefore also promises that GetImageList is
  // not null, which StyleChange relies on.
  const TVektBaseImageList* list = GetImageList();
  return !list || list->InState(rtl::csLoading);
}

TSVGListItem::TSVGListItem(rtl::TCollection& aCollection) : TSVGBaseListItem(aCollection) {
  // The index is known once the collection holds the item; the collection
  // fills the record then (Notify).
  FRecord.SVGName = std::string(kSVGItemDefaultName);
}

std::string TSVGListItem::UniqueSVGName(const std::string& aName) const {
  return UniqueNameAmong(aName, OtherNames(this, [](const TSVGListItem* aOther) { return aOther->GetSVGName(); }));
}

void TSVGListItem::SetSVGName(const std::string& aValue) { FRecord.SVGName = UniqueSVGName(aValue); }

void TSVGListItem::SetSVG(const rtl::TStringList& aValue) {
  FRecord.SVG = aValue;
  SVGChange();
}

void TSVGListItem::SVGChange() {
  TVektBaseImageList* list = GetImageList();
  // There is no test for loading here, unlike in StyleChange, so the list gets this call while a
  // form is being read too.
  if (list) list->SVGUpdate(GetIndex());
}

void TSVGListItem::Assign(const rtl::TPersistent* aSource) {
  if (const auto* source = dynamic_cast<const TSVGListItem*>(aSource)) {
    FRecord.SVGName = source->FRecord.SVGName;
    // Goes through the setter, not the field, so that the list hears of the new SVG once the name
    // is already in place.
    SetSVG(source->FRecord.SVG);
    return;
  }
  // Assigning null means going back to defaults, with a name chosen against the other items.
  if (!aSource) {
    FRecord.Reset(GetIndex(), OtherNames(this, [](const TSVGListItem* aOther) { return aOther->GetSVGName(); }));
    SVGChange();
    return;
  }
  TSVGBaseListItem::Assign(aSource);
}

void TSVGListItem::PublishProperties(rtl::TPropertyPublisher& aPublisher) { PublishListItem(aPublisher, *this); }

TSVGImageStyle::TSVGImageStyle(rtl::TCollection& aCollection) : TSVGBaseListItem(aCollection) {
  FRecord.StyleName = std::string(kStyleDefaultName);
}

std::string TSVGImageStyle::UniqueStyleName(const std::string& aName) const {
  return UniqueNameAmong(aName, OtherNames(this, [](const TSVGImageStyle* aOther) { return aOther->GetStyleName(); }));
}

void TSVGImageStyle::SetStyleName(const std::string& aValue) { FRecord.StyleName = UniqueStyleName(aValue); }

// Only stores the names; the list is told when SetEntityValues runs, so names are set before
// values.
void TSVGImageStyle::SetEntityNames(const rtl::TStringList& aValue) { FRecord.EntityNames = aValue; }

void TSVGImageStyle::SetEntityValues(const rtl::TStringList& aValue) {
  FRecord.EntityValues = aValue;
  StyleChange();
}

void TSVGImageStyle::SetOuterSVG(const rtl::TStringList& aValue) {
  FRecord.SetOuterSVG(aValue);
  StyleChange();
}

void TSVGImageStyle::SetOuterSVGType(TSVGOuterSVGType aValue) {
  // While loading, the type is taken as it stands, with no effect on the list or its render
  // options.
  if (IsLoading()) {
    FRecord.OuterSVGType = aValue;
    return;
  }
  if (aValue == FRecord.OuterSVGType) return;
  // Removing the outer SVG changes the type alone and skips the record's own setter. The list is
  // still told to update the style.
  if (aValue == ostNone) {
    FRecord.OuterSVGType = ostNone;
    if (TVektBaseImageList* list = GetImageList()) list->StyleUpdate(GetIndex());
    return;
  }
  if (FRecord.SetOuterSVGType(aValue)) {
    // When the record's setter answers true, filters are switched on for the whole list, added to
    // the options it already has. This comes before StyleChange so that the update runs with them
    // on.
    if (TVektBaseImageList* list = GetImageList())
      list->SetRenderOptions(list->GetRenderOptions() + TSVGRenderOptions{sroFilters});
  }
  StyleChange();
}

void TSVGImageStyle::StyleChange() {
  if (IsLoading()) return;
  // Needs no null check, because IsLoading has already returned true for a style without a list.
  GetImageList()->StyleUpdate(GetIndex());
}

void TSVGImageStyle::Assign(const rtl::TPersistent* aSource) {
  if (const auto* source = dynamic_cast<const TSVGImageStyle*>(aSource)) {
    FRecord = source->FRecord;
    StyleChange();
    return;
  }
  if (!aSource) {
    FRecord.Reset(OtherNames(this, [](const TSVGImageStyle* aOther) { return aOther->GetStyleName(); }));
    StyleChange();
    return;
  }
  TSVGBaseListItem::Assign(aSource);
}

void TSVGImageStyle::PublishProperties(rtl::TPropertyPublisher& aPublisher) { PublishImageStyle(aPublisher, *this); }

TSVGListItemCollection::TSVGListItemCollection(TVektBaseImageList* aImageList)
    : TOwnedCollection(aImageList, rtl::CollectionItemsOf<TSVGListItem>()), FImageList(aImageList) {}

void TSVGListItemCollection::Notify(rtl::TCollectionItem* aItem, rtl::TCollectionNotification aAction) {
  TOwnedCollection::Notify(aItem, aAction);
  if (aAction != rtl::TCollectionNotification::cnAdded) return;
  auto* item = static_cast<TSVGListItem*>(aItem);
  const int index = item->GetIndex();
  // The record is filled directly, not through SetSVG, so the list does not get an update for an
  // index it has not yet been told to insert.
  item->FRecord.Reset(index, OtherNames(item, [](const TSVGListItem* aOther) { return aOther->GetSVGName(); }));
  if (FImageList) FImageList->SVGInsert(index);
}

void TSVGListItemCollection::Delete(int aIndex) {
  if (aIndex < 0 || aIndex >= GetCount()) return;
  // The collection drops the item before the list is told, so during SVGDelete the entries after
  // aIndex have already moved down by one. An index out of range is ignored and the list hears
  // nothing.
  TOwnedCollection::Delete(aIndex);
  if (FImageList) FImageList->SVGDelete(aIndex);
}

// The item object stays in place and only takes over the contents; a null aValue resets it to
// defaults.
void TSVGListItemCollection::SetItem(int aIndex, const TSVGListItem* aValue) { GetItem(aIndex)->Assign(aValue); }

TSVGImageStyleCollection::TSVGImageStyleCollection(TVektBaseImageList* aImageList)
    : TOwnedCollection(aImageList, rtl::CollectionItemsOf<TSVGImageStyle>()), FImageList(aImageList) {}

void TSVGImageStyleCollection::Notify(rtl::TCollectionItem* aItem, rtl::TCollectionNotification aAction) {
  TOwnedCollection::Notify(aItem, aAction);
  if (aAction != rtl::TCollectionNotification::cnAdded) return;
  auto* style = static_cast<TSVGImageStyle*>(aItem);
  // Defaults come before StyleInsert, so the list meets a style that already has its name.
  style->Record().Reset(OtherNames(style, [](const TSVGImageStyle* aOther) { return aOther->GetStyleName(); }));
  if (FImageList) FImageList->StyleInsert(style->GetIndex());
}

void TSVGImageStyleCollection::Delete(int aIndex) {
  if (aIndex < 0 || aIndex >= GetCount()) return;
  // Same order as for the items: the collection shrinks first, then the list follows.
  TOwnedCollection::Delete(aIndex);
  if (FImageList) FImageList->StyleDelete(aIndex);
}

void TSVGImageStyleCollection::SetItem(int aIndex, const TSVGImageStyle* aValue) { GetItem(aIndex)->Assign(aValue); }

}  // namespace vekt::vcl
