#include "windows/ImageListEditor/EditorListAdaptorVCL.h"

#include "Common/Core/Dimensions.h"
#include "platform/rtl/Exception.h"

namespace vekt::vcl {

namespace rtl = platform::rtl;

namespace {

const char kNotAnImageList[] = "Not an TVektImageList or TVektLinkedImageList";

}  // namespace

TSVGEditorListAdaptorVCL::TSVGEditorListAdaptorVCL() : FImageList(MakeRef<TVektImageList>()) { Hook(*FImageList); }

TSVGEditorListAdaptorVCL::~TSVGEditorListAdaptorVCL() {
  if (FImageList) Unhook(*FImageList);
  if (FLinkedImageList) Unhook(*FLinkedImageList);
}

TVektBaseImageList* TSVGEditorListAdaptorVCL::BaseImageList() const {
  if (FImageList) return FImageList.get();
  return FLinkedImageList.get();
}

TVektBaseImageList& TSVGEditorListAdaptorVCL::List() const {
  TVektBaseImageList* list = BaseImageList();
  if (!list) throw rtl::Exception("No imagelist assigned");
  return *list;
}

void TSVGEditorListAdaptorVCL::Hook(TVektBaseImageList& aList) {
  aList.OnChange = [this](IInterface*) {
    if (FEvents) FEvents->ImageListChange();
  };
  aList.OnProgress = [this](TVektBaseImageList*, TSVGProgressStage aStage, int aIndex, int aWidth, int aHeight,
                            const std::string& aMsg) {
    if (FEvents) FEvents->Progress(aStage, aIndex, aWidth, aHeight, aMsg);
  };
}

void TSVGEditorListAdaptorVCL::Unhook(TVektBaseImageList& aList) {
  aList.OnChange = nullptr;
  aList.OnProgress = nullptr;
}

void TSVGEditorListAdaptorVCL::LoadFrom(rtl::TComponent* aSource) {
  if (auto* source = dynamic_cast<TVektCustomImageList*>(aSource)) {
    if (!FImageList) {
      FImageList = MakeRef<TVektImageList>();
      Hook(*FImageList);
    }
    if (FLinkedImageList) {
      Unhook(*FLinkedImageList);
      FLinkedImageList = nullptr;
    }
    FImageList->Assign(source);
    return;
  }
  if (auto* source = dynamic_cast<TVektCustomLinkedImageList*>(aSource)) {
    if (FImageList) {
      Unhook(*FImageList);
      FImageList = nullptr;
    }
    if (!FLinkedImageList) {
      FLinkedImageList = MakeRef<TVektLinkedImageList>();
      Hook(*FLinkedImageList);
    }
    FLinkedImageList->Assign(source);
    return;
  }
  throw rtl::Exception(kNotAnImageList);
}

void TSVGEditorListAdaptorVCL::StoreTo(rtl::TComponent* aTarget) {
  if (auto* target = dynamic_cast<TVektCustomImageList*>(aTarget); target && FImageList)
    target->Assign(FImageList.get());
  else if (auto* linked = dynamic_cast<TVektCustomLinkedImageList*>(aTarget); linked && FLinkedImageList)
    linked->Assign(FLinkedImageList.get());
}

void TSVGEditorListAdaptorVCL::BeginUpdate() { List().BeginUpdate(); }
void TSVGEditorListAdaptorVCL::EndUpdate() { List().EndUpdate(); }

int TSVGEditorListAdaptorVCL::Count() const { return List().GetCount(); }
int TSVGEditorListAdaptorVCL::SVGCount() const { return List().GetSVGCount(); }
int TSVGEditorListAdaptorVCL::SVGStyleCount() const { return List().GetSVGStyleCount(); }
int TSVGEditorListAdaptorVCL::ImageWidth() const { return List().GetWidth(); }
int TSVGEditorListAdaptorVCL::ImageHeight() const { return List().GetHeight(); }
void TSVGEditorListAdaptorVCL::SetImageSize(int aWidth, int aHeight) { List().SetSize(aWidth, aHeight); }

std::string TSVGEditorListAdaptorVCL::SVGName(int aIndex) const {
  const TSVGListItem* item = List().GetSVGItem(aIndex);
  return item ? item->GetSVGName() : std::string();
}

rtl::TStringList TSVGEditorListAdaptorVCL::SVGLines(int aIndex) const {
  const TSVGListItem* item = List().GetSVGItem(aIndex);
  return item ? item->GetSVG() : rtl::TStringList();
}

void TSVGEditorListAdaptorVCL::SetSVGName(int aIndex, const std::string& aName) {
  if (!FImageList) return;
  if (TSVGListItem* item = FImageList->GetSVGItem(aIndex)) item->SetSVGName(aName);
}

int TSVGEditorListAdaptorVCL::AddSVG(const std::string& aValue, const std::string& aName) {
  return FImageList ? FImageList->AddSVG(aValue, aName) : -1;
}

int TSVGEditorListAdaptorVCL::InsertSVG(int aIndex, const std::string& aValue, const std::string& aName) {
  return FImageList ? FImageList->InsertSVG(aIndex, aValue, aName) : -1;
}

void TSVGEditorListAdaptorVCL::ReplaceSVG(int aIndex, const std::string& aValue, const std::string& aName) {
  if (FImageList) FImageList->ReplaceSVG(aIndex, aValue, aName);
}

void TSVGEditorListAdaptorVCL::DeleteSVG(int aIndex) {
  if (FImageList) FImageList->DeleteSVG(aIndex);
}

void TSVGEditorListAdaptorVCL::MoveSVG(int aFrom, int aTo) {
  if (!FImageList || aFrom < 0 || aFrom >= FImageList->GetSVGCount()) return;
  FImageList->GetSVGItems().GetItem(aFrom)->SetIndex(aTo);
}

void TSVGEditorListAdaptorVCL::Clear() { List().Clear(); }
void TSVGEditorListAdaptorVCL::RecreateImages() { List().RecreateImages(); }

TSVGImageStyle* TSVGEditorListAdaptorVCL::Style(int aIndex) const { return List().GetStyleItem(aIndex); }

std::string TSVGEditorListAdaptorVCL::StyleName(int aIndex) const {
  const TSVGImageStyle* style = Style(aIndex);
  return style ? style->GetStyleName() : std::string();
}

void TSVGEditorListAdaptorVCL::SetStyleName(int aIndex, const std::string& aName) {
  if (!FImageList) return;
  if (TSVGImageStyle* style = Style(aIndex)) style->SetStyleName(aName);
}

void TSVGEditorListAdaptorVCL::AddStyle(const std::string& aName) {
  if (!FImageList) return;
  // A new style has no outer SVG (ostNone).
  TSVGImageStyle* style = FImageList->GetSVGStyles().Add();
  if (!aName.empty()) style->SetStyleName(aName);
}

void TSVGEditorListAdaptorVCL::DeleteStyle(int aIndex) {
  if (FImageList) FImageList->GetSVGStyles().Delete(aIndex);
}

TSVGOuterSVGType TSVGEditorListAdaptorVCL::OuterSVGType(int aIndex) const {
  const TSVGImageStyle* style = Style(aIndex);
  return style ? style->GetOuterSVGType() : ostNone;
}

void TSVGEditorListAdaptorVCL::SetOuterSVGType(int aIndex, TSVGOuterSVGType aType) {
  if (!FImageList) return;
  if (TSVGImageStyle* style = Style(aIndex)) style->SetOuterSVGType(aType);
}

rtl::TStringList TSVGEditorListAdaptorVCL::OuterSVG(int aIndex) const {
  const TSVGImageStyle* style = Style(aIndex);
  return style ? style->GetOuterSVG() : rtl::TStringList();
}

void TSVGEditorListAdaptorVCL::SetOuterSVG(int aIndex, const rtl::TStringList& aLines) {
  if (!FImageList) return;
  if (TSVGImageStyle* style = Style(aIndex)) style->SetOuterSVG(aLines);
}

rtl::TStringList TSVGEditorListAdaptorVCL::EntityNames(int aIndex) const {
  const TSVGImageStyle* style = Style(aIndex);
  return style ? style->GetEntityNames() : rtl::TStringList();
}

rtl::TStringList TSVGEditorListAdaptorVCL::EntityValues(int aIndex) const {
  const TSVGImageStyle* style = Style(aIndex);
  return style ? style->GetEntityValues() : rtl::TStringList();
}

void TSVGEditorListAdaptorVCL::SetEntityValues(int aIndex, const rtl::TStringList& aValues) {
  if (!FImageList) return;
  if (TSVGImageStyle* style = Style(aIndex)) style->SetEntityValues(aValues);
}

void TSVGEditorListAdaptorVCL::PurgeEntities() {
  if (FImageList) FImageList->PurgeEntities();
}

int TSVGEditorListAdaptorVCL::ResolutionCount() const { return List().GetResolutionCount(); }

int TSVGEditorListAdaptorVCL::ResolutionWidth(int aIndex) const {
  const TSVGImageListResolution* resolution = List().GetResolutionByIndex(aIndex);
  return resolution ? resolution->GetWidth() : 0;
}

int TSVGEditorListAdaptorVCL::ResolutionHeight(int aIndex) const {
  const TSVGImageListResolution* resolution = List().GetResolutionByIndex(aIndex);
  return resolution ? resolution->GetHeight() : 0;
}

// A linked list shows its parent's resolutions and has none of its own.
void TSVGEditorListAdaptorVCL::ResolutionsClear() {
  if (FImageList) FImageList->ResolutionsClear();
}

void TSVGEditorListAdaptorVCL::ResolutionsRegister(const std::vector<int>& aWidths) {
  if (FImageList) FImageList->ResolutionsRegister(aWidths);
}

int64_t TSVGEditorListAdaptorVCL::GetSetting(TSVGEditorSetting aSetting) const {
  const TVektBaseImageList& list = List();
  switch (aSetting) {
    case TSVGEditorSetting::AutoViewbox: return list.GetAutoViewbox();
    case TSVGEditorSetting::AspectRatioAlign: return list.GetAspectRatioAlign();
    case TSVGEditorSetting::AspectRatioMeetOrSlice: return list.GetAspectRatioMeetOrSlice();
    case TSVGEditorSetting::ClearColor: return list.GetClearColor();
    case TSVGEditorSetting::BkColor: return list.GetBkColor();
    case TSVGEditorSetting::ColorDepth: return list.GetColorDepth();
    case TSVGEditorSetting::Masked: return list.GetMasked();
    case TSVGEditorSetting::RenderOptions: return int64_t(list.GetRenderOptions().Bits());
    case TSVGEditorSetting::RenderQuality: return list.GetRenderQuality();
    case TSVGEditorSetting::ScalingKind: return list.GetScalingKind();
    case TSVGEditorSetting::Scaled: return list.GetScaled();
    case TSVGEditorSetting::ExportImageType: return list.GetExportImageType();
  }
  return 0;
}

void TSVGEditorListAdaptorVCL::SetSetting(TSVGEditorSetting aSetting, int64_t aValue) {
  TVektBaseImageList& list = List();
  switch (aSetting) {
    case TSVGEditorSetting::AutoViewbox: list.SetAutoViewbox(aValue != 0); break;
    case TSVGEditorSetting::AspectRatioAlign:
      if (aValue >= arNone && aValue <= arXMaxYMax) list.SetAspectRatioAlign(TSVGAspectRatioAlign(aValue));
      break;
    case TSVGEditorSetting::AspectRatioMeetOrSlice:
      if (aValue >= arMeet && aValue <= arSlice) list.SetAspectRatioMeetOrSlice(TSVGAspectRatioMeetOrSlice(aValue));
      break;
    case TSVGEditorSetting::ClearColor: list.SetClearColor(TColor(aValue)); break;
    case TSVGEditorSetting::BkColor: list.SetBkColor(TColor(aValue)); break;
    case TSVGEditorSetting::ColorDepth:
      if (aValue >= platform::vcl::cdDefault && aValue <= platform::vcl::cd32Bit)
        list.SetColorDepth(TColorDepth(aValue));
      break;
    case TSVGEditorSetting::Masked: list.SetMasked(aValue != 0); break;
    case TSVGEditorSetting::RenderOptions: list.SetRenderOptions(TSVGRenderOptions::FromBits(uint64_t(aValue))); break;
    case TSVGEditorSetting::RenderQuality:
      if (aValue >= bqHighPerformance && aValue <= bqHighQuality) list.SetRenderQuality(TSVGBufferQuality(aValue));
      break;
    case TSVGEditorSetting::ScalingKind:
      if (aValue >= skReRender && aValue <= skBestFitFromResolutions) list.SetScalingKind(TSVGScalingKind(aValue));
      break;
    case TSVGEditorSetting::Scaled: list.SetScaled(aValue != 0); break;
    case TSVGEditorSetting::ExportImageType:
      if (aValue >= etBmp && aValue <= etSvg) list.SetExportImageType(TSVGExportImageType(aValue));
      break;
  }
}

std::string TSVGEditorListAdaptorVCL::ExportFolder() const { return List().GetExportFolder(); }
void TSVGEditorListAdaptorVCL::SetExportFolder(const std::string& aValue) { List().SetExportFolder(aValue); }
std::string TSVGEditorListAdaptorVCL::ExportSeparator() const { return List().GetExportSeparator(); }
void TSVGEditorListAdaptorVCL::SetExportSeparator(const std::string& aValue) { List().SetExportSeparator(aValue); }

std::vector<std::string> TSVGEditorListAdaptorVCL::TemplateNames() const {
  return {std::begin(kSVGImageListTemplateNames), std::end(kSVGImageListTemplateNames)};
}

void TSVGEditorListAdaptorVCL::SetTemplate(int aTemplateID) {
  if (FImageList) FImageList->SetTemplate(aTemplateID);
}

std::vector<std::string> TSVGEditorListAdaptorVCL::ColorDepthNames() const {
  return {"cdDefault", "cdDeviceDependent", "cd4Bit", "cd8Bit", "cd16Bit", "cd24Bit", "cd32Bit"};
}

rtl::TComponent* TSVGEditorListAdaptorVCL::ParentImageList() const {
  return FLinkedImageList ? FLinkedImageList->GetParentImageList() : nullptr;
}

void TSVGEditorListAdaptorVCL::SetParentImageList(rtl::TComponent* aParent) {
  if (FLinkedImageList) FLinkedImageList->SetParentImageList(dynamic_cast<TVektCustomImageList*>(aParent));
}

int TSVGEditorListAdaptorVCL::StyleCountOf(rtl::TComponent* aParent) const {
  const auto* parent = dynamic_cast<const TVektCustomImageList*>(aParent);
  return parent ? parent->GetSVGStyleCount() : 0;
}

int TSVGEditorListAdaptorVCL::ParentStyleIndex() const {
  return FLinkedImageList ? FLinkedImageList->GetParentStyleIndex() : -1;
}

void TSVGEditorListAdaptorVCL::SetParentStyleIndex(int aValue) {
  if (FLinkedImageList) FLinkedImageList->SetParentStyleIndex(aValue);
}

std::string TSVGEditorListAdaptorVCL::ExportNameFormat(int aIndex, int aResolutionIndex) {
  return List().ExportNameFormat(aIndex, aResolutionIndex, false);
}

void TSVGEditorListAdaptorVCL::SaveImagesToExportFolder(bool) { List().SaveImagesToExportFolder(); }

}  // namespace vekt::vcl
