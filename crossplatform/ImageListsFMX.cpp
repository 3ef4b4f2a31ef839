// The two cross-platform image lists: the one that owns SVG items and
// styles, and the linked one that shows a parent's items in its own size.
#include <algorithm>

#include "Common/ImageLists/ExportNames.h"
#include "crossplatform/ImageListFMX.h"

namespace vekt {

using platform::rtl::TStringList;

namespace {

// An empty text counts as blank too, since the search for another character then finds nothing.
// The methods below use this to leave a name or text alone when none was really given.
bool IsBlank(const std::string& aText) { return aText.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

}  // namespace

TVektCustomImageList::TVektCustomImageList() : FSVGItems(this), FSVGStyles(this) {}

TVektCustomImageList::~TVektCustomImageList() {
  // The linked lists are told while this list's members still exist: on ileFree each of them runs
  // DropParent, which calls back into LinkedImageListRemove. Afterwards none of them holds a
  // pointer to the list being destroyed.
  LinkedImageListsNotify(ileFree, -1);
  FLinkedImageListList.clear();
}

// An index for which Find gives no item counts as empty, so callers need not check the range
// first.
bool TVektCustomImageList::GetSVGIsEmpty(int aIndex) const {
  const TSVGListItem* item = FSVGItems.Find(aIndex);
  return !item || item->IsEmpty();
}

int TVektCustomImageList::AddSVG(const std::string& aValue, const std::string& aName) {
  return InsertSVG(FSVGItems.Count(), aValue, aName);
}

// The name and text are set before the list renders the new item, so it
// renders once.
int TVektCustomImageList::AddSVG(const TStringList& aValue, const std::string& aName) {
  return FSVGItems
      .Insert(FSVGItems.Count(),
              [&](TSVGListItem& aItem) {
                if (!IsBlank(aName)) aItem.SetSVGName(aName);
                if (aValue.Count() > 0) aItem.Record().SVG = aValue;
              })
      .Index();
}

int TVektCustomImageList::AddSVG(const std::string& aFileName) {
  TStringList lines;
  // The file is read before an item is inserted, so a read that throws leaves the list as it was.
  lines.LoadFromFile(aFileName);
  return AddSVG(lines, ExtractName(aFileName));
}

int TVektCustomImageList::InsertSVG(int aSVGIndex, const std::string& aValue, const std::string& aName) {
  return FSVGItems
      .Insert(aSVGIndex,
              [&](TSVGListItem& aItem) {
                if (!IsBlank(aName)) aItem.SetSVGName(aName);
                if (!IsBlank(aValue)) aItem.Record().SVG.SetText(aValue);
              })
      .Index();
}

// Differs from InsertSVG in how it treats a blank value: the text is handed to the item even when
// blank, while a blank name keeps the old name. An index without an item is ignored.
void TVektCustomImageList::ReplaceSVG(int aSVGIndex, const std::string& aValue, const std::string& aName) {
  TSVGListItem* item = FSVGItems.Find(aSVGIndex);
  if (!item) return;
  if (!IsBlank(aName)) item->SetSVGName(aName);
  TStringList lines;
  lines.SetText(aValue);
  item->SetSVG(lines);
}

// Gate for the item and style events below. During an update or while loading, nothing is rendered
// and no linked list is told; the flag alone records that the images are out of date.
bool TVektCustomImageList::Deferred() {
  if (UpdateCount() > 0 || IsLoading()) {
    SetNeedRecreateImages(true);
    return true;
  }
  return false;
}

// This list handles the event first and passes it on with the same index afterwards, because the
// linked lists show these same items. The other item and style events keep this order.
void TVektCustomImageList::SVGInsert(int aIndex) {
  if (Deferred()) return;
  TVektBaseImageList::SVGInsert(aIndex);
  LinkedImageListsNotify(ileSVGAdd, aIndex);
}

void TVektCustomImageList::SVGDelete(int aIndex) {
  if (Deferred()) return;
  TVektBaseImageList::SVGDelete(aIndex);
  LinkedImageListsNotify(ileSVGDelete, aIndex);
}

void TVektCustomImageList::SVGUpdate(int aIndex) {
  if (Deferred()) return;
  TVektBaseImageList::SVGUpdate(aIndex);
  LinkedImageListsNotify(ileSVGUpdate, aIndex);
}

void TVektCustomImageList::StyleInsert(int aIndex) {
  if (Deferred()) return;
  TVektBaseImageList::StyleInsert(aIndex);
  LinkedImageListsNotify(ileStyleAdd, aIndex);
}

void TVektCustomImageList::StyleDelete(int aIndex) {
  if (Deferred()) return;
  TVektBaseImageList::StyleDelete(aIndex);
  LinkedImageListsNotify(ileStyleDelete, aIndex);
}

void TVektCustomImageList::StyleUpdate(int aIndex) {
  // Tested before Deferred, so a style change made while entities are parsed does not even set the
  // rebuild flag.
  if (IsEntityParsing()) return;
  if (Deferred()) return;
  TVektBaseImageList::StyleUpdate(aIndex);
  LinkedImageListsNotify(ileStyleUpdate, aIndex);
}

void TVektCustomImageList::RecreateImages() {
  TVektBaseImageList::RecreateImages();
  // The index -1 goes with events that concern the whole list and no single item.
  LinkedImageListsNotify(ileRecreateImages, -1);
}

void TVektCustomImageList::EndUpdate() {
  TVektBaseImageList::EndUpdate();
  // The events held back by Deferred never reached the linked lists, so they are told to rebuild
  // once the outermost update ends. In a nested update the inner EndUpdate leaves the count at 1
  // and says nothing.
  if (UpdateCount() == 0) LinkedImageListsNotify(ileRecreateImages, -1);
}

void TVektCustomImageList::Clear() {
  FSVGItems.Clear();
  FSVGStyles.Clear();
  TVektBaseImageList::Clear();
  // Inside an update ileClear is withheld; the rebuild event from EndUpdate stands in for it.
  if (UpdateCount() == 0) LinkedImageListsNotify(ileClear, -1);
}

// Three kinds of source are told apart: an object of another class goes to the base, null gives
// this list the content and settings of a newly made one, and a list of this class is copied item
// by item.
void TVektCustomImageList::Assign(const platform::rtl::TPersistent* aPersistent) {
  const auto* aSource = dynamic_cast<const TVektCustomImageList*>(aPersistent);
  if (aPersistent && !aSource) {
    TVektBaseImageList::Assign(aPersistent);
    return;
  }
  RefPtr<TVektCustomImageList> fresh;
  if (!aSource) fresh = MakeRef<TVektCustomImageList>();
  const TVektCustomImageList& source = aSource ? *aSource : *fresh;
  // Has to come before Clear, which would otherwise empty the source of a self-assignment before
  // it is read.
  if (&source == this) return;
  Clear();
  // The update keeps each Add from rendering on its own. The catch block ends it as well, since a
  // count left raised would defer later changes for good.
  BeginUpdate();
  try {
    for (int i = 0; i < source.GetSVGCount(); ++i) FSVGItems.Add().Assign(source.GetSVGItem(i));
    for (int i = 0; i < source.GetSVGStyleCount(); ++i) FSVGStyles.Add().Assign(source.GetStyleItem(i));
    AssignSettings(&source);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  LinkedImageListsNotify(ileRecreateImages, -1);
}

// Null and a list already present are ignored, so a linked list is told once for each event. The
// pointers are not owned.
void TVektCustomImageList::LinkedImageListAdd(TVektCustomLinkedImageList* aList) {
  if (aList && std::find(FLinkedImageListList.begin(), FLinkedImageListList.end(), aList) ==
                   FLinkedImageListList.end())
    FLinkedImageListList.push_back(aList);
}

void TVektCustomImageList::LinkedImageListRemove(TVektCustomLinkedImageList* aList) {
  std::erase(FLinkedImageListList, aList);
}

void TVektCustomImageList::LinkedImageListsNotify(TSVGImageListEvent aEvent, int aIndex) {
  // A list may leave while it is told: walk a copy, skipping those gone.
  const std::vector<TVektCustomLinkedImageList*> lists = FLinkedImageListList;
  for (TVektCustomLinkedImageList* list : lists)
    if (std::find(FLinkedImageListList.begin(), FLinkedImageListList.end(), list) != FLinkedImageListList.end())
      list->SVGImageListEvent(aEvent, aIndex);
}

// ---- Linked list ----

TVektCustomLinkedImageList::~TVektCustomLinkedImageList() { DropParent(); }

// Undoes both registrations made in SetParentImageList. The pointer is cleared last, as both calls
// need it. The images stay; callers that want them gone call Clear themselves.
void TVektCustomLinkedImageList::DropParent() {
  if (!FParentImageList) return;
  FParentImageList->LinkedImageListRemove(this);
  RemoveFreeNotification(FParentImageList);
  FParentImageList = nullptr;
}

// The one parent style to show, or -1 when there is no parent or the index names none of its
// styles. With two styles in the parent, index 1 gives 1, while 2 and -1 give -1.
int TVektCustomLinkedImageList::EffectiveParentStyle() const {
  if (!FParentImageList || FParentStyleIndex < 0 || FParentStyleIndex >= FParentImageList->GetSVGStyleCount())
    return -1;
  return FParentStyleIndex;
}

int TVektCustomLinkedImageList::GetSVGCount() const {
  return FParentImageList ? FParentImageList->GetSVGCount() : 0;
}

int TVektCustomLinkedImageList::GetSVGStyleCount() const {
  if (!FParentImageList) return 0;
  // An index of -1 stands for all the parent's styles; with another value the list counts a single
  // style.
  if (FParentStyleIndex == -1) return FParentImageList->GetSVGStyleCount();
  return 1;
}

bool TVektCustomLinkedImageList::GetSVGIsEmpty(int aIndex) const {
  return !FParentImageList || FParentImageList->GetSVGIsEmpty(aIndex);
}

TSVGListItem* TVektCustomLinkedImageList::GetSVGItem(int aIndex) const {
  return FParentImageList ? FParentImageList->GetSVGItem(aIndex) : nullptr;
}

TSVGImageStyle* TVektCustomLinkedImageList::GetStyleItem(int aIndex) const {
  if (!FParentImageList) return nullptr;
  // A valid chosen style replaces the index asked for; otherwise that index goes to the parent
  // unchanged.
  const int chosen = EffectiveParentStyle();
  return FParentImageList->GetStyleItem(chosen >= 0 ? chosen : aIndex);
}

void TVektCustomLinkedImageList::SetParentImageList(TVektCustomImageList* aValue) {
  if (aValue == FParentImageList) return;
  if (FParentImageList) {
    DropParent();
    Clear();
  }
  FParentImageList = aValue;
  if (FParentImageList) {
    // Two registrations are needed: the first brings the parent's item and style events, the
    // second brings Notification when the parent is removed.
    FParentImageList->LinkedImageListAdd(this);
    FParentImageList->FreeNotification(this);
  }
  SetNeedRecreateImages(true);
  Change();
}

// The value is stored without a range check. EffectiveParentStyle checks it on each use, because
// the parent may gain or lose styles later.
void TVektCustomLinkedImageList::SetParentStyleIndex(int aValue) {
  if (aValue == FParentStyleIndex) return;
  FParentStyleIndex = aValue;
  SetNeedRecreateImages(true);
  Change();
}

void TVektCustomLinkedImageList::SVGImageListEvent(TSVGImageListEvent aEvent, int aIndex) {
  // Handled here and not passed to the base, since after DropParent there are no items left to
  // render.
  if (aEvent == ileFree) {
    DropParent();
    Clear();
    return;
  }
  TVektBaseImageList::SVGImageListEvent(aEvent, aIndex);
}

void TVektCustomLinkedImageList::Notification(platform::rtl::TComponent* aComponent,
                                              platform::rtl::TOperation aOperation) {
  TVektBaseImageList::Notification(aComponent, aOperation);
  // The pointer is cleared without calling back into the parent, which is going away. If ileFree
  // came first, the pointer is null already and the test fails.
  if (aOperation == platform::rtl::TOperation::opRemove && aComponent == FParentImageList) {
    FParentImageList = nullptr;
    Clear();
  }
}

// Null calls Clear alone and does not touch the parent or the style index. A linked list as source
// hands over its parent, style index and settings within one update.
void TVektCustomLinkedImageList::Assign(const platform::rtl::TPersistent* aPersistent) {
  const auto* aSource = dynamic_cast<const TVektCustomLinkedImageList*>(aPersistent);
  if (aPersistent && !aSource) {
    TVektBaseImageList::Assign(aPersistent);
    return;
  }
  if (!aSource) {
    Clear();
    return;
  }
  BeginUpdate();
  try {
    SetParentImageList(aSource->FParentImageList);
    FParentStyleIndex = aSource->FParentStyleIndex;
    AssignSettings(aSource);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

}  // namespace vekt
