// The properties form files store for the desktop image lists.
#include "Common/Elements/ViewProperties.h"
#include "Common/ImageLists/ListSourceProperties.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Persistent.h"
#include "windows/ImageLists/ImageListVCL.h"
#include "windows/ImageLists/LinkedImage.h"

namespace vekt::vcl {

namespace rtl = platform::rtl;
namespace pvcl = platform::vcl;

namespace {

// The position of a name in these tables is the value its setter casts to the enum, so the order
// must match the enum's declaration. cd32Bit, for example, stands at position 6. Inserting or
// reordering a name would make stored forms load as another value.
const char* const kColorDepthNames[] = {"cdDefault", "cdDeviceDependent", "cd4Bit", "cd8Bit",
                                        "cd16Bit",   "cd24Bit",           "cd32Bit"};
const char* const kDrawingStyleNames[] = {"dsFocus", "dsSelected", "dsNormal", "dsTransparent"};
const char* const kImageTypeNames[] = {"itImage", "itMask"};
const char* const kBufferQualityNames[] = {"bqHighPerformance", "bqHighQuality"};
const char* const kScalingKindNames[] = {"skReRender", "skBestFitFromResolutions"};

// Sides past the largest bitmap are refused while reading.
constexpr int kMaxSide = 16384;

void CheckSide(int aValue) {
  // Both ends are allowed: 0 and 16384 pass, while -1 and 16385 raise the read error.
  if (aValue < 0 || aValue > kMaxSide) throw rtl::EReadError("Invalid property value");
}

}  // namespace

// Each entry gives a property's name, its current value, its default and the code that takes a
// value read back. Reading goes through the setters, not the fields, so a loaded value has the
// same effects as one set by a program. A default given here has to agree with the value a new
// list starts with.
void TVektBaseImageList::PublishProperties(rtl::TPropertyPublisher& aPublisher) {
  TDragImageList::PublishProperties(aPublisher);
  aPublisher.Int<TColor>("BlendColor", GetBlendColor(), pvcl::clNone, [this](TColor aValue) { SetBlendColor(aValue); });
  aPublisher.Int<TColor>("BkColor", GetBkColor(), pvcl::clNone, [this](TColor aValue) { SetBkColor(aValue); });
  aPublisher.Int<TColor>("ClearColor", FClearColor, pvcl::clNone, [this](TColor aValue) { SetClearColor(aValue); });
  aPublisher.Int<int>("AllocBy", GetAllocBy(), 4, [this](int aValue) { SetAllocBy(aValue); });
  // Enums travel as plain integers, so the default is cast to int here and the value is cast back
  // in the setter.
  aPublisher.Enum("ColorDepth", GetColorDepth(), kColorDepthNames, int(pvcl::cd32Bit),
                  [this](int aValue) { SetColorDepth(TColorDepth(aValue)); });
  aPublisher.Enum("DrawingStyle", GetDrawingStyle(), kDrawingStyleNames, int(pvcl::dsNormal),
                  [this](int aValue) { SetDrawingStyle(TDrawingStyle(aValue)); });
  // Height and Width are separate properties but SetSize takes both, so each one passes on the
  // current value of the other. Starting at 16 by 16, a Height of 32 gives 16 by 32, and a
  // following Width of 32 gives 32 by 32.
  aPublisher.Int<int>("Height", GetHeight(), 16, [this](int aValue) {
    // The check has to come before SetSize, so that a refused side leaves the list as it was.
    CheckSide(aValue);
    SetSize(GetWidth(), aValue);
  });
  aPublisher.Int<int>("Width", GetWidth(), 16, [this](int aValue) {
    CheckSide(aValue);
    SetSize(aValue, GetHeight());
  });
  aPublisher.Enum("ImageType", GetImageType(), kImageTypeNames, int(pvcl::itImage),
                  [this](int aValue) { SetImageType(TImageType(aValue)); });
  aPublisher.Boolean("Masked", GetMasked(), false, [this](bool aValue) { SetMasked(aValue); });
  aPublisher.Boolean("ShareImages", GetShareImages(), false, [this](bool aValue) { SetShareImages(aValue); });
  aPublisher.Boolean("AutoViewbox", FAutoViewbox, false, [this](bool aValue) { SetAutoViewbox(aValue); });
  aPublisher.Boolean("Scaled", FScaled, false, [this](bool aValue) { SetScaled(aValue); });
  aPublisher.Enum("AspectRatioAlign", FAspectRatioAlign, kAspectRatioAlignNames, int(arXMidYMid),
                  [this](int aValue) { SetAspectRatioAlign(TSVGAspectRatioAlign(aValue)); });
  aPublisher.Enum("AspectRatioMeetOrSlice", FAspectRatioMeetOrSlice, kAspectRatioMeetOrSliceNames, int(arMeet),
                  [this](int aValue) { SetAspectRatioMeetOrSlice(TSVGAspectRatioMeetOrSlice(aValue)); });
  aPublisher.String("ExportFolder", FExportFolder, "", [this](std::string aValue) { SetExportFolder(aValue); });
  aPublisher.String("ExportSeparator", FExportSeparator, "_",
                    [this](std::string aValue) { SetExportSeparator(aValue); });
  aPublisher.Enum("ExportImageType", FExportImageType, kExportImageTypeNames, int(etPng),
                  [this](int aValue) { SetExportImageType(TSVGExportImageType(aValue)); });
  // A set is handed over as a bit mask and rebuilt with FromBits. The default has filters and clip
  // paths on, so a stored form must be able to express either of them being off.
  aPublisher.Set("RenderOptions", FRenderOptions.Bits(), kRenderOptionNames,
                 TSVGRenderOptions{sroFilters, sroClippath}.Bits(),
                 [this](uint64_t aValue) { SetRenderOptions(TSVGRenderOptions::FromBits(aValue)); });
  aPublisher.Enum("RenderQuality", FRenderQuality, kBufferQualityNames, int(bqHighQuality),
                  [this](int aValue) { SetRenderQuality(TSVGBufferQuality(aValue)); });
  aPublisher.Enum("ScalingKind", FScalingKind, kScalingKindNames, int(skReRender),
                  [this](int aValue) { SetScalingKind(TSVGScalingKind(aValue)); });
}

void TVektCustomImageList::PublishProperties(rtl::TPropertyPublisher& aPublisher) {
  TVektBaseImageList::PublishProperties(aPublisher);
  // The items and styles follow the properties of the base class, which include the size and
  // render options they are drawn with.
  PublishListSources(aPublisher, FSVGItems, FSVGStyles);
}

void TVektCustomLinkedImageList::PublishProperties(rtl::TPropertyPublisher& aPublisher) {
  TVektBaseImageList::PublishProperties(aPublisher);
  // The link is published through the name kept in FParentName, not as a pointer, since the parent
  // may not exist yet when this list is read.
  PublishParentLink(aPublisher, *this, FParentName);
}

void TVektCustomLinkedImageList::Loaded() {
  // By now the components of the form have been read, so the stored name can be matched to a
  // TVektCustomImageList. The link is made before the inherited Loaded, which then runs with the
  // parent in place.
  LinkStoredParent<TVektCustomImageList>(*this, FParentName);
  TVektBaseImageList::Loaded();
}

// Form reading creates components by class name, so this has to run before a form that uses these
// classes is loaded.
void RegisterImageListClasses() {
  // A program that starts both widget sets keeps the first package's
  // class under a name both use.
  rtl::RegisterClassIfFree<TVektImageList>("TVektImageList");
  rtl::RegisterClassIfFree<TVektLinkedImageList>("TVektLinkedImageList");
  rtl::RegisterClassIfFree<TVektLinkedImage>("TVektLinkedImage");
}

}  // namespace vekt::vcl
