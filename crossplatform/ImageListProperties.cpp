// What form files store of the cross-platform image lists, and how a list
// read from one is checked before it is used.
#include "Common/Elements/ViewProperties.h"
#include "Common/ImageLists/ListSourceProperties.h"
#include "crossplatform/ImageListFMX.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Persistent.h"

namespace vekt {

namespace rtl = platform::rtl;

void TVektBaseImageList::PublishProperties(rtl::TPropertyPublisher& aPublisher) {
  TCustomImageList::PublishProperties(aPublisher);
  aPublisher.Enum("AspectRatioAlign", FAspectRatioAlign, kAspectRatioAlignNames, int(arXMidYMid),
                  [this](int aValue) { SetAspectRatioAlign(TSVGAspectRatioAlign(aValue)); });
  aPublisher.Enum("AspectRatioMeetOrSlice", FAspectRatioMeetOrSlice, kAspectRatioMeetOrSliceNames, int(arMeet),
                  [this](int aValue) { SetAspectRatioMeetOrSlice(TSVGAspectRatioMeetOrSlice(aValue)); });
  aPublisher.Boolean("AutoViewbox", FAutoViewbox, false, [this](bool aValue) { SetAutoViewbox(aValue); });
  aPublisher.Int<TAlphaColor>("ClearColor", FClearColor, 0, [this](TAlphaColor aValue) { SetClearColor(aValue); });
  aPublisher.String("ExportFolder", FExportFolder, "", [this](std::string aValue) { SetExportFolder(aValue); });
  aPublisher.Enum("ExportImageType", FExportImageType, kExportImageTypeNames, int(etPng), [this](int aValue) {
    // This side has no icon writer.
    if (aValue == etIco) throw rtl::EReadError("Invalid property value");
    SetExportImageType(TSVGExportImageType(aValue));
  });
  aPublisher.String("ExportSeparator", FExportSeparator, "_",
                    [this](std::string aValue) { SetExportSeparator(aValue); });
  aPublisher.Set("RenderOptions", FRenderOptions.Bits(), kRenderOptionNames,
                 TSVGRenderOptions{sroFilters, sroClippath}.Bits(),
                 [this](uint64_t aValue) { SetRenderOptions(TSVGRenderOptions::FromBits(aValue)); });
}

void TVektBaseImageList::Loaded() {
  TCustomImageList::Loaded();
  // The stored sheets and destinations are the rendered images; when they
  // do not fit the items and styles read (a sheet too large to store, or a
  // file written by hand), the images are rendered again.
  if (!StoredGridUsable()) RecreateImages();
}

void TVektCustomImageList::PublishProperties(rtl::TPropertyPublisher& aPublisher) {
  TVektBaseImageList::PublishProperties(aPublisher);
  PublishListSources(aPublisher, FSVGItems, FSVGStyles);
}

void TVektCustomLinkedImageList::PublishProperties(rtl::TPropertyPublisher& aPublisher) {
  TVektBaseImageList::PublishProperties(aPublisher);
  PublishParentLink(aPublisher, *this, FParentName);
}

void TVektCustomLinkedImageList::Loaded() {
  LinkStoredParent<TVektCustomImageList>(*this, FParentName);
  TVektBaseImageList::Loaded();
}

}  // namespace vekt
