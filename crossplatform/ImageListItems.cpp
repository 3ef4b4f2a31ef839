// The items and styles of the cross-platform image lists and their
// collections: the records of the shared core, with every change routed to
// the owning list.
#include <algorithm>

#include "crossplatform/ImageListFMX.h"
#include "platform/rtl/Exception.h"

namespace vekt {

using platform::rtl::TStringList;

namespace {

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

}  // namespace

int TSVGListItem::Index() const { return FImageList ? FImageList->SVGItems().IndexOf(this) : -1; }

void TSVGListItem::SetSVGName(const std::string& aValue) {
  FRecord.SVGName =
      UniqueNameAmong(aValue, OtherNames(ItemsOf(FImageList), this, [](TSVGListItem& i) { return i.GetSVGName(); }));
}

void TSVGListItem::SetSVG(const TStringList& aValue) {
  FRecord.SVG = aValue;
  if (FImageList && Index() >= 0) FImageList->SVGUpdate(Index());
}

void TSVGListItem::Assign(const TSVGListItem* aSource) {
  if (aSource) {
    FRecord = aSource->FRecord;
    return;
  }
  FRecord.Reset(std::max(Index(), 0),
                OtherNames(ItemsOf(FImageList), this, [](TSVGListItem& i) { return i.GetSVGName(); }));
}

int TSVGImageStyle::Index() const { return FImageList ? FImageList->SVGStyles().IndexOf(this) : -1; }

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
  FRecord.SetOuterSVG(aValue);
  StyleChange();
}

void TSVGImageStyle::SetOuterSVGType(TSVGOuterSVGType aValue) {
  if (IsLoading()) {
    FRecord.OuterSVGType = aValue;
    return;
  }
  if (aValue == FRecord.OuterSVGType) return;
  if (FRecord.SetOuterSVGType(aValue) && FImageList) {
    TSVGRenderOptions options = FImageList->GetRenderOptions();
    options.Include(sroFilters);
    FImageList->SetRenderOptions(options);
  }
  StyleChange();
}

void TSVGImageStyle::StyleChange() {
  if (!IsLoading() && Index() >= 0) FImageList->StyleUpdate(Index());
}

void TSVGImageStyle::Assign(const TSVGImageStyle* aSource) {
  if (aSource) {
    FRecord = aSource->FRecord;
    return;
  }
  FRecord.Reset(OtherNames(StylesOf(FImageList), this, [](TSVGImageStyle& s) { return s.GetStyleName(); }));
}

template <class T>
T& TSVGImageListCollection<T>::Items(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count())
    throw platform::rtl::EListError("List index out of bounds (" + std::to_string(aIndex) + ")");
  return *FItems[size_t(aIndex)];
}

template <class T>
T* TSVGImageListCollection<T>::Find(int aIndex) const noexcept {
  return aIndex >= 0 && aIndex < Count() ? FItems[size_t(aIndex)].get() : nullptr;
}

template <class T>
int TSVGImageListCollection<T>::IndexOf(const T* aItem) const noexcept {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == aItem) return static_cast<int>(i);
  return -1;
}

namespace {

constexpr bool kIsItem(const TSVGListItem*) { return true; }
constexpr bool kIsItem(const TSVGImageStyle*) { return false; }

}  // namespace

template <class T>
T& TSVGImageListCollection<T>::Insert(int aIndex, const std::function<void(T&)>& aInit) {
  aIndex = std::clamp(aIndex, 0, Count());
  constexpr bool items = kIsItem(static_cast<T*>(nullptr));
  if (FImageList) {
    const int svgs = FImageList->GetSVGCount(), styles = FImageList->GetSVGStyleCount();
    FImageList->CheckGrid(items ? svgs + 1 : svgs, items ? styles : styles + 1);
  }
  auto item = std::make_unique<T>(FImageList);
  T& result = *item;
  FItems.insert(FItems.begin() + aIndex, std::move(item));
  result.Assign(nullptr);
  if (aInit) {
    try {
      aInit(result);
    } catch (...) {
      FItems.erase(FItems.begin() + aIndex);
      throw;
    }
  }
  if (!FImageList) return result;
  if constexpr (items)
    FImageList->SVGInsert(aIndex);
  else
    FImageList->StyleInsert(aIndex);
  return result;
}

template <class T>
T& TSVGImageListCollection<T>::Add() {
  return Insert(Count());
}

template <class T>
void TSVGImageListCollection<T>::Delete(int aIndex) {
  if (aIndex < 0 || aIndex >= Count()) return;
  FItems.erase(FItems.begin() + aIndex);
  if (!FImageList) return;
  if constexpr (kIsItem(static_cast<T*>(nullptr)))
    FImageList->SVGDelete(aIndex);
  else
    FImageList->StyleDelete(aIndex);
}

template <class T>
void TSVGImageListCollection<T>::Move(int aFrom, int aTo) {
  if (aFrom < 0 || aFrom >= Count() || aTo < 0 || aTo >= Count() || aFrom == aTo) return;
  auto item = std::move(FItems[size_t(aFrom)]);
  FItems.erase(FItems.begin() + aFrom);
  FItems.insert(FItems.begin() + aTo, std::move(item));
  // Every image would stay under its old index otherwise.
  if (FImageList) FImageList->SetNeedRecreateImages(true);
  Update();
}

template <class T>
void TSVGImageListCollection<T>::Update() {
  if (FImageList) FImageList->Change();
}

template <class T>
void TSVGImageListCollection<T>::Assign(const TSVGImageListCollection& aSource) {
  if (&aSource == this) return;
  if (FImageList) FImageList->BeginUpdate();
  try {
    while (Count() > 0) Delete(Count() - 1);
    for (int i = 0; i < aSource.Count(); ++i) Add().Assign(&aSource.Items(i));
  } catch (...) {
    if (FImageList) FImageList->EndUpdate();
    throw;
  }
  if (FImageList) FImageList->EndUpdate();
}

template class TSVGImageListCollection<TSVGListItem>;
template class TSVGImageListCollection<TSVGImageStyle>;

}  // namespace vekt
