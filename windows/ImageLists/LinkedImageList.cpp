/*
 * An image list without sources of its own: items, styles and resolutions are looked up in a
 * parent list, and without a parent the counts are 0 and the lookups give null or -1.
 * ParentStyleIndex can narrow the parent's styles to a single one, which changes both the number
 * of images and the index arithmetic. Parent events drive the re-rendering, and the link is
 * dropped by whichever notice of the parent's end comes first.
 */
#include "platform/rtl/Persistent.h"
#include "windows/ImageLists/ImageListVCL.h"

namespace vekt::vcl {

namespace rtl = platform::rtl;

TVektCustomLinkedImageList::~TVektCustomLinkedImageList() {
  // The parent holds a raw pointer to this list, which must not outlive it.
  if (FParentImageList) FParentImageList->LinkedImageListRemove(this);
}

int TVektCustomLinkedImageList::GetResolutionCount() const {
  return FParentImageList ? FParentImageList->GetResolutionCount() : 0;
}

int TVektCustomLinkedImageList::GetSVGCount() const { return FParentImageList ? FParentImageList->GetSVGCount() : 0; }

bool TVektCustomLinkedImageList::GetSVGIsEmpty(int aIndex) const {
  return FParentImageList ? FParentImageList->GetSVGIsEmpty(aIndex) : true;
}

TSVGListItem* TVektCustomLinkedImageList::GetSVGItem(int aIndex) const {
  return FParentImageList ? FParentImageList->GetSVGItem(aIndex) : nullptr;
}

int TVektCustomLinkedImageList::GetSVGStyleCount() const {
  if (!FParentImageList) return 0;
  // Any index but -1 counts as one style, even one the parent does not have; ParentStyle then
  // falls back to the style asked for.
  return FParentStyleIndex == -1 ? FParentImageList->GetSVGStyleCount() : 1;
}

int TVektCustomLinkedImageList::ParentStyle(int aStyleIndex) const {
  // Reads the parent unchecked, so callers test for null first.
  const bool named = FParentStyleIndex >= 0 && FParentStyleIndex < FParentImageList->GetSVGStyleCount();
  return named ? FParentStyleIndex : aStyleIndex;
}

TSVGImageStyle* TVektCustomLinkedImageList::GetStyleItem(int aIndex) const {
  return FParentImageList ? FParentImageList->GetStyleItem(ParentStyle(aIndex)) : nullptr;
}

TSVGImageListResolution* TVektCustomLinkedImageList::GetResolutionByIndex(int aIndex) const {
  return FParentImageList ? FParentImageList->GetResolutionByIndex(aIndex) : nullptr;
}

int TVektCustomLinkedImageList::CalcResolutionImageIndex(int aSVGIndex, int aStyleIndex) const {
  if (!FParentImageList) return -1;
  // The parent's images are laid out by its full style count, not by this list's count of 1: with
  // 3 parent styles and ParentStyleIndex 1, item 2 is image 1 + 2 * 3 = 7.
  return ParentStyle(aStyleIndex) + aSVGIndex * EffectiveStyleCount(FParentImageList->GetSVGStyleCount());
}

TSVGImageListResolution* TVektCustomLinkedImageList::FindBestFitResolution(int aWidth) const {
  return FParentImageList ? FParentImageList->FindBestFitResolution(aWidth) : nullptr;
}

void TVektCustomLinkedImageList::SetParentImageList(TVektCustomImageList* aValue) {
  if (aValue == FParentImageList) return;
  if (FParentImageList) {
    FParentImageList->LinkedImageListRemove(this);
    FParentImageList->RemoveFreeNotification(this);
    // Unset before Clear, so that the list is already without sources while it empties.
    FParentImageList = nullptr;
    Clear();
  }
  FParentImageList = aValue;
  if (FParentImageList) {
    FParentImageList->LinkedImageListAdd(this);
    FParentImageList->FreeNotification(this);
  }
  SetNeedRecreateImages(true);
  Change();
}

void TVektCustomLinkedImageList::SetParentStyleIndex(int aValue) { ChangeSetting(FParentStyleIndex, aValue); }

void TVektCustomLinkedImageList::SVGImageListEvent(TSVGImageListEvent aEvent, int aIndex) {
  switch (aEvent) {
    case ileFree:
      // Only the pointer is dropped, since the parent is ending and needs no deregistration.
      FParentImageList = nullptr;
      Clear();
      break;
    case ileStyleAdd:
    case ileStyleDelete:
    case ileStyleUpdate:
      // The parent's styles decide which pictures this list shows and how
      // many: render again, once at the end of an update.
      SetNeedRecreateImages(true);
      if (UpdateCounter() == 0) RecreateImages();
      break;
    default:
      TVektBaseImageList::SVGImageListEvent(aEvent, aIndex);
      break;
  }
}

void TVektCustomLinkedImageList::Notification(rtl::TComponent* aComponent, rtl::TOperation aOperation) {
  TVektBaseImageList::Notification(aComponent, aOperation);
  // Does nothing when ileFree came first, as the pointer is null by then.
  if (aOperation == rtl::TOperation::opRemove && aComponent == FParentImageList) {
    FParentImageList = nullptr;
    Clear();
  }
}

void TVektCustomLinkedImageList::Assign(const rtl::TPersistent* aSource) {
  const auto* source = dynamic_cast<const TVektCustomLinkedImageList*>(aSource);
  // Another kind of source is left to the base class, and null just empties the list.
  if (aSource && !source) {
    TVektBaseImageList::Assign(aSource);
    return;
  }
  if (!source) {
    Clear();
    return;
  }
  // The bracket holds rendering back until parent, style index and settings are all taken over;
  // both exits call EndUpdate, or the list would stay locked in the update.
  BeginUpdate();
  try {
    SetParentImageList(source->FParentImageList);
    FParentStyleIndex = source->FParentStyleIndex;
    TVektBaseImageList::Assign(aSource);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

}  // namespace vekt::vcl
