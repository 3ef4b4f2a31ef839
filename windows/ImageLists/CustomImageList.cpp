/*
 * Holds an image list whose pictures are rendered from SVG items combined with styles, at the
 * list's own size and at extra resolutions. A change to an item or style goes through a routing
 * method: outside an update it reaches the base class and then the linked lists, while inside one
 * it leaves just a mark to recreate the images. The base class works on images by flat index, and
 * the overrides here repeat those steps in the resolutions so that an index means the same picture
 * in both. Templates, streaming, comparison and assignment build on these parts.
 */
#include <algorithm>

#include "platform/rtl/Persistent.h"
#include "platform/vcl/Controls.h"
#include "windows/ImageLists/ImageListVCL.h"

namespace vekt::vcl {

namespace rtl = platform::rtl;
namespace pvcl = platform::vcl;

// The position in this table is the ID that SetTemplate takes, so reordering the names means
// reordering the cases there. Position 6, for instance, is the one SetTemplate treats as legacy.
const char* const kSVGImageListTemplateNames[7] = {
    "32bit transparent, normal, re-render on DPI change",
    "32bit transparent, disabled, re-render on DPI change",
    "32bit transparent, normal and disabled, re-render on DPI change",
    "32bit transparent, normal and disabled, best fitting resolution on DPI change",
    "Windows icons with 32bit bitmap images",
    "Windows icons with Png images",
    "24bit masked, normal, re-render on DPI change (legacy)",
};

TVektCustomImageList::TVektCustomImageList() = default;

TVektCustomImageList::~TVektCustomImageList() {
  // Linked lists hear of the end while the members of this list still exist. The -1 means that no
  // single image is concerned.
  LinkedImageListsNotify(ileFree, -1);
  // The collections go with the list; their items must not call back into
  // a list that is being taken down.
  FResolutions.Clear();
}

// An index outside the items counts as empty, so callers need no range check of their own.
bool TVektCustomImageList::GetSVGIsEmpty(int aIndex) const {
  const TSVGListItem* item = GetSVGItem(aIndex);
  return !item || item->IsEmpty();
}

// Returns null instead of failing on a bad index; GetSVGIsEmpty, ReplaceSVG and ExportNameFormat
// rely on that.
TSVGListItem* TVektCustomImageList::GetSVGItem(int aIndex) const {
  if (aIndex < 0 || aIndex >= FSVGItems.GetCount()) return nullptr;
  return FSVGItems.GetItem(aIndex);
}

TSVGImageStyle* TVektCustomImageList::GetStyleItem(int aIndex) const {
  if (aIndex < 0 || aIndex >= FSVGStyles.GetCount()) return nullptr;
  return FSVGStyles.GetItem(aIndex);
}

// Images lie grouped by SVG item, with the styles of one item side by side. With an effective
// style count of 3, item 2 in style 1 gets index 1 + 2 * 3 = 7.
int TVektCustomImageList::CalcResolutionImageIndex(int aSVGIndex, int aStyleIndex) const {
  return aStyleIndex + aSVGIndex * EffectiveStyleCount(GetSVGStyleCount());
}

void TVektCustomImageList::SetSVGItems(const TSVGListItemCollection& aValue) {
  // The bracket turns the changes made by the assignment into one mark for recreation. EndUpdate
  // has to run on the failing path too, or the list would stay in its update and later changes
  // would merely be marked.
  BeginUpdate();
  try {
    FSVGItems.Assign(&aValue);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TVektCustomImageList::SetSVGStyles(const TSVGImageStyleCollection& aValue) { FSVGStyles.Assign(&aValue); }

// ---- Items ----

namespace {

std::string Trimmed(const std::string& aText) {
  const auto first = aText.find_first_not_of(" \t\r\n");
  // Text of nothing but whitespace must leave here: substr with npos as its start would throw.
  if (first == std::string::npos) return std::string();
  return aText.substr(first, aText.find_last_not_of(" \t\r\n") - first + 1);
}

// A blank name or blank text leaves the item's present value alone, so ReplaceSVG can change one
// and keep the other. Trimming serves the test alone; the text is stored with its outer
// whitespace.
void FillItem(TSVGListItem& aItem, const std::string& aValue, const std::string& aName) {
  if (!Trimmed(aName).empty()) aItem.SetSVGName(aName);
  if (!Trimmed(aValue).empty()) {
    rtl::TStringList lines;
    lines.SetText(aValue);
    aItem.SetSVG(lines);
  }
}

}  // namespace

int TVektCustomImageList::AddSVG(const std::string& aValue, const std::string& aName) {
  TSVGListItem* item = FSVGItems.Add();
  FillItem(*item, aValue, aName);
  return item->GetIndex();
}

int TVektCustomImageList::InsertSVG(int aSVGIndex, const std::string& aValue, const std::string& aName) {
  TSVGListItem* item = FSVGItems.Insert(aSVGIndex);
  FillItem(*item, aValue, aName);
  return item->GetIndex();
}

// An index out of range is ignored without an error.
void TVektCustomImageList::ReplaceSVG(int aSVGIndex, const std::string& aValue, const std::string& aName) {
  if (TSVGListItem* item = GetSVGItem(aSVGIndex)) FillItem(*item, aValue, aName);
}

void TVektCustomImageList::DeleteSVG(int aSVGIndex) { FSVGItems.Delete(aSVGIndex); }

// ---- Change routing: inside an update only the mark ----

#define VEKT_ROUTE_CHANGE(Operation, Event)          \
  void TVektCustomImageList::Operation(int aIndex) { \
    if (UpdateCounter() > 0) {                       \
      SetNeedRecreateImages(true);                   \
      return;                                        \
    }                                                \
    TVektBaseImageList::Operation(aIndex);           \
    LinkedImageListsNotify(Event, aIndex);           \
  }

// Outside an update the base class acts first, so linked lists are told once the images have
// changed. Inside an update the index is dropped, since one full recreation replaces the single
// steps, and RecreateImages then sends one event for them together.
VEKT_ROUTE_CHANGE(SVGInsert, ileSVGAdd)
VEKT_ROUTE_CHANGE(SVGDelete, ileSVGDelete)
VEKT_ROUTE_CHANGE(SVGUpdate, ileSVGUpdate)
VEKT_ROUTE_CHANGE(StyleInsert, ileStyleAdd)
VEKT_ROUTE_CHANGE(StyleDelete, ileStyleDelete)
VEKT_ROUTE_CHANGE(StyleUpdate, ileStyleUpdate)

#undef VEKT_ROUTE_CHANGE

void TVektCustomImageList::RecreateImages() {
  // The count stays in 64 bits until it is capped, because a plain cast could go wrong: 2147483648
  // would become a negative int. Trimming comes before the base class rebuilds the images.
  const int64_t count = ImageCount(GetSVGCount(), GetSVGStyleCount());
  FResolutions.TrimTo(int(std::min<int64_t>(count, INT32_MAX)));
  TVektBaseImageList::RecreateImages();
  LinkedImageListsNotify(ileRecreateImages, -1);
}

void TVektCustomImageList::Clear() {
  FSVGItems.Clear();
  FSVGStyles.Clear();
  // This empties the resolutions but keeps them registered with their sizes; ResolutionsClear is
  // what removes them.
  for (const auto& resolution : FResolutions) resolution->Clear();
  TVektBaseImageList::Clear();
  // Inside an update the linked lists are not told of the clearing.
  if (UpdateCounter() == 0) LinkedImageListsNotify(ileClear, -1);
}

// ---- Images, kept in step in every resolution ----

void TVektCustomImageList::AddBlankImages(int aCount) {
  // The base class goes first because GetCount() must already give the new total. The resolutions
  // are filled up to that total, not by aCount.
  TVektBaseImageList::AddBlankImages(aCount);
  FResolutions.AddBlankImagesUpTo(GetCount());
}

void TVektCustomImageList::ImageMoveInternal(int aFrom, int aTo, bool aKeep) {
  // The same move is repeated in the resolutions; without it their indexes would point at other
  // pictures than the list's own.
  TVektBaseImageList::ImageMoveInternal(aFrom, aTo, aKeep);
  FResolutions.ImageMove(aFrom, aTo, aKeep);
}

void TVektCustomImageList::ImageDeleteInternal(int aIndex) {
  TVektBaseImageList::ImageDeleteInternal(aIndex);
  FResolutions.ImageDelete(aIndex);
}

void TVektCustomImageList::ImageReplaceInternal(int aIndex, ISVGRoot* aRoot) {
  TVektBaseImageList::ImageReplaceInternal(aIndex, aRoot);
  // Each resolution gets a fresh rendering of the SVG at its own size rather than a scaled copy of
  // the list's image. One that does not reach aIndex yet has no image to replace and is passed
  // over.
  for (const auto& resolution : FResolutions) {
    if (aIndex >= resolution->GetCount()) continue;
    DoProgress(psRender, aIndex, resolution->GetWidth(), resolution->GetHeight(), std::string());
    RefPtr<TBitmap> bitmap = CreateDefaultBitmap(resolution->GetWidth(), resolution->GetHeight());
    RenderSVG(aRoot, bitmap.get(), true);
    resolution->ImageReplace(aIndex, *bitmap);
  }
}

// ---- Resolutions ----

void TVektBaseImageList::RenderResolution(TSVGImageListResolution& aResolution) {
  RefPtr<TBitmap> bitmap = CreateDefaultBitmap(aResolution.GetWidth(), aResolution.GetHeight());
  // One bitmap and one render context serve the whole loop. With an empty bitmap there is no
  // context and nothing is rendered, yet ImageAdd still runs once per image to keep the
  // resolution's count in line with the list.
  RefPtr<ISVGRenderContext> rc = bitmap->GetEmpty() ? nullptr : CreateRC(bitmap.get());
  for (int i = 0; i < GetCount(); ++i) {
    if (rc) {
      RefPtr<ISVGRoot> root = CreateSVGRoot(i);
      DoProgress(psRender, i, aResolution.GetWidth(), aResolution.GetHeight(), std::string());
      RenderSVG(root.get(), rc.get(), true, SVGRect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()));
    }
    aResolution.ImageAdd(*bitmap);
  }
}

// Returns the position of the resolution, -1 if either width is not positive, or the existing
// position if the width is already registered. The check on GetWidth() also protects the division
// below.
int TVektCustomImageList::ResolutionAdd(int aWidth) {
  if (GetWidth() <= 0 || aWidth <= 0) return -1;
  bool exists = false;
  const int position = FResolutions.PositionOf(aWidth, exists);
  if (exists) return position;
  // The height follows the proportions of the list: for a list of 32 x 16, a width of 48 gives 16
  // * 48 / 32 = 24.
  const int height = pvcl::MulDiv(GetHeight(), aWidth, GetWidth());
  auto resolution = std::make_unique<TSVGImageListResolution>(this, aWidth, height);
  // Rendering comes before the insertion, so an exception here leaves FResolutions as it was.
  RenderResolution(*resolution);
  return FResolutions.Insert(std::move(resolution));
}

void TVektCustomImageList::ResolutionDelete(int aIndex) { FResolutions.Delete(aIndex); }

void TVektCustomImageList::ResolutionsClear() { FResolutions.Clear(); }

void TVektCustomImageList::ResolutionsRegister(const std::vector<int>& aResolutionWidths) {
  // Results are dropped: repeated widths collapse into one resolution and widths that are not
  // positive are skipped.
  for (int width : aResolutionWidths) ResolutionAdd(width);
}

// ---- Templates ----

void TVektCustomImageList::SetTemplate(int aTemplateID) {
  // An unknown ID changes nothing.
  if (aTemplateID < 0 || aTemplateID > 6) return;
  const bool legacy = aTemplateID == 6;
  BeginUpdate();
  try {
    SetBlendColor(pvcl::clNone);
    SetBkColor(legacy ? pvcl::clFuchsia : pvcl::clNone);
    SetDrawingStyle(pvcl::dsNormal);
    SetImageType(pvcl::itImage);
    SetMasked(aTemplateID == 4 || legacy);
    SetColorDepth(legacy ? pvcl::cd24Bit : pvcl::cd32Bit);
    SetClearColor(legacy ? pvcl::clFuchsia : pvcl::clNone);
    SetRenderOptions({sroFilters, sroClippath});
    SetRenderQuality(legacy ? bqHighPerformance : bqHighQuality);
    SetScaled(aTemplateID <= 1 || legacy);
    SetScalingKind(aTemplateID == 3 ? skBestFitFromResolutions : skReRender);
    // Other templates leave the export type as it is.
    if (aTemplateID == 4 || aTemplateID == 5) SetExportImageType(etIco);

    // Earlier resolutions and styles go, so templates do not pile up when applied in turn. The SVG
    // items stay.
    ResolutionsClear();
    FSVGStyles.Clear();
    const auto addStyle = [this](TSVGOuterSVGType aType, const char* aName) {
      TSVGImageStyle* style = FSVGStyles.Add();
      style->SetOuterSVGType(aType);
      style->SetStyleName(aName);
    };
    if (aTemplateID == 1) addStyle(ostSaturate, "Disabled");
    if (aTemplateID == 2 || aTemplateID == 3) {
      addStyle(ostNone, "Normal");
      addStyle(ostSaturate, "Disabled");
    }
    if (aTemplateID == 3) {
      const int width = GetWidth();
      // The factors are cut to whole pixels: a width of 16 gives 16, 20, 24 and 28, a width of 10
      // gives 10, 12, 15 and 17.
      ResolutionsRegister({width, int(width * 1.25), int(width * 1.5), int(width * 1.75)});
    }
    if (aTemplateID == 4 || aTemplateID == 5) ResolutionsRegister({16, 24, 32, 48, 64, 256});
    // Set regardless of whether the setters above found anything to change.
    SetNeedRecreateImages(true);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---- Linked image lists ----

void TVektCustomImageList::LinkedImageListAdd(TVektCustomLinkedImageList* aList) {
  // Null and repeated lists are ignored, so a list gets an event once. The pointers are not owned;
  // a linked list must be removed before it is destroyed.
  if (aList && std::find(FLinkedImageListList.begin(), FLinkedImageListList.end(), aList) == FLinkedImageListList.end())
    FLinkedImageListList.push_back(aList);
}

void TVektCustomImageList::LinkedImageListRemove(TVektCustomLinkedImageList* aList) {
  std::erase(FLinkedImageListList, aList);
}

void TVektCustomImageList::LinkedImageListsNotify(TSVGImageListEvent aEvent, int aIndex) {
  // The loop walks a copy, since a handler that links or unlinks a list would otherwise invalidate
  // the iteration.
  const std::vector<TVektCustomLinkedImageList*> lists = FLinkedImageListList;
  for (TVektCustomLinkedImageList* list : lists) list->SVGImageListEvent(aEvent, aIndex);
}

// ---- Stored resolutions ----

void TVektCustomImageList::WriteAdvData(rtl::TStream& aStream) const { FResolutions.Write(aStream); }

void TVektCustomImageList::ReadAdvData(rtl::TStream& aStream) {
  // The qualified calls take the TCustomImageList versions directly, past any override. Change()
  // follows only after a successful read.
  TCustomImageList::BeginUpdate();
  try {
    FResolutions.Read(aStream, this);
  } catch (...) {
    TCustomImageList::EndUpdate();
    throw;
  }
  TCustomImageList::EndUpdate();
  Change();
}

// After the image counts, this compares the stored resolutions byte by byte; SVG items and styles
// are not looked at. Two lists without images are equal whatever their resolutions, and null or
// another class is unequal.
bool TVektCustomImageList::Equal(const rtl::TPersistent* aObj) const {
  const auto* other = dynamic_cast<const TVektCustomImageList*>(aObj);
  if (!other || other->GetCount() != GetCount()) return false;
  if (GetCount() == 0) return true;
  rtl::TStringStream mine, theirs;
  WriteAdvData(mine);
  other->WriteAdvData(theirs);
  return mine.DataString() == theirs.DataString();
}

void TVektCustomImageList::DefineProperties(rtl::TFiler& aFiler) {
  TVektBaseImageList::DefineProperties(aFiler);
  const auto* ancestor = dynamic_cast<const TVektCustomImageList*>(aFiler.GetAncestor());
  // With an ancestor, data is written if it differs or is of another class; without one, if there
  // are images. In both cases at least one resolution is needed.
  const bool differs = aFiler.GetAncestor() ? !(ancestor && Equal(ancestor)) : GetCount() > 0;
  aFiler.DefineBinaryProperty(
      "BitmapAdv", [this](rtl::TStream& aStream) { ReadAdvData(aStream); },
      [this](rtl::TStream& aStream) { WriteAdvData(aStream); }, differs && GetResolutionCount() > 0);
}

// ---- Assignment ----

void TVektCustomImageList::Assign(const rtl::TPersistent* aSource) {
  const auto* source = dynamic_cast<const TVektCustomImageList*>(aSource);
  if (aSource && !source) {
    TVektBaseImageList::Assign(aSource);
    return;
  }
  // Must come before Clear(), which would empty the source as well.
  if (source == this) return;
  Clear();
  ResolutionsClear();
  // A null source leaves the list cleared, and the linked lists are still notified at the end.
  if (source) {
    BeginUpdate();
    try {
      for (int i = 0; i < source->FSVGItems.GetCount(); ++i) FSVGItems.Add()->Assign(source->FSVGItems.GetItem(i));
      for (int i = 0; i < source->FSVGStyles.GetCount(); ++i) FSVGStyles.Add()->Assign(source->FSVGStyles.GetItem(i));
      for (const auto& resolution : source->FResolutions) {
        // The copy is created for this list at the source's size and then takes over its content,
        // so nothing is rendered for it here.
        auto copy = std::make_unique<TSVGImageListResolution>(this, resolution->GetWidth(), resolution->GetHeight());
        copy->Assign(resolution.get());
        FResolutions.Insert(std::move(copy));
      }
      TVektBaseImageList::Assign(aSource);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
  }
  LinkedImageListsNotify(ileRecreateImages, -1);
}

}  // namespace vekt::vcl
