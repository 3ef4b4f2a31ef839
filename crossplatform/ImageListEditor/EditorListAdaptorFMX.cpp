#include "crossplatform/ImageListEditor/EditorListAdaptorFMX.h"

#include <cmath>

#include "Common/Core/Dimensions.h"
#include "platform/rtl/Exception.h"

namespace vekt::fmx {

namespace rtl = platform::rtl;

namespace {

const char kNotAnImageList[] = "Not an TVektImageList or TVektLinkedImageList";

}  // namespace

TSVGEditorListAdaptorFMX::TSVGEditorListAdaptorFMX() : FImageList(MakeRef<TVektImageList>()) { Hook(*FImageList); }

TSVGEditorListAdaptorFMX::~TSVGEditorListAdaptorFMX() {
  if (FImageList) Unhook(*FImageList);
  if (FLinkedImageList) Unhook(*FLinkedImageList);
}

TVektBaseImageList* TSVGEditorListAdaptorFMX::BaseImageList() const {
  if (FImageList) return FImageList.get();
  return FLinkedImageList.get();
}

TVektBaseImageList& TSVGEditorListAdaptorFMX::List() const {
  TVektBaseImageList* list = BaseImageList();
  if (!list) throw rtl::Exception("No imagelist assigned");
  return *list;
}

void TSVGEditorListAdaptorFMX::Hook(TVektBaseImageList& aList) {
  aList.OnChange = [this](platform::fmx::TCustomImageList&) {
    if (FEvents) FEvents->ImageListChange();
  };
  aList.OnProgress = [this](TVektBaseImageList*, TSVGProgressStage aStage, int aIndex, int aWidth, int aHeight,
                            const std::string& aMsg) {
    if (FEvents) FEvents->Progress(aStage, aIndex, aWidth, aHeight, aMsg);
  };
}

void TSVGEditorListAdaptorFMX::Unhook(TVektBaseImageList& aList) {
  aList.OnChange = nullptr;
  aList.OnProgress = nullptr;
}

void TSVGEditorListAdaptorFMX::LoadFrom(rtl::TComponent* aSource) {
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

void TSVGEditorListAdaptorFMX::StoreTo(rtl::TComponent* aTarget) {
  if (auto* target = dynamic_cast<TVektCustomImageList*>(aTarget); target && FImageList)
    target->Assign(FImageList.get());
  else if (auto* linked = dynamic_cast<TVektCustomLinkedImageList*>(aTarget); linked && FLinkedImageList)
    linked->Assign(FLinkedImageList.get());
}

void TSVGEditorListAdaptorFMX::BeginUpdate() { List().BeginUpdate(); }
void TSVGEditorListAdaptorFMX::EndUpdate() { List().EndUpdate(); }

int TSVGEditorListAdaptorFMX::Count() const { return List().ImageCount(); }
int TSVGEditorListAdaptorFMX::SVGCount() const { return List().GetSVGCount(); }
int TSVGEditorListAdaptorFMX::SVGStyleCount() const { return List().GetSVGStyleCount(); }
int TSVGEditorListAdaptorFMX::ImageWidth() const { return List().GetWidth(); }
int TSVGEditorListAdaptorFMX::ImageHeight() const { return List().GetHeight(); }
void TSVGEditorListAdaptorFMX::SetImageSize(int aWidth, int aHeight) { List().SetSize(aWidth, aHeight); }

std::string TSVGEditorListAdaptorFMX::SVGName(int aIndex) const {
  const TSVGListItem* item = List().GetSVGItem(aIndex);
  return item ? item->GetSVGName() : std::string();
}

rtl::TStringList TSVGEditorListAdaptorFMX::SVGLines(int aIndex) const {
  const TSVGListItem* item = List().GetSVGItem(aIndex);
  return item ? item->GetSVG() : rtl::TStringList();
}

void TSVGEditorListAdaptorFMX::SetSVGName(int aIndex, const std::string& aName) {
  if (!FImageList) return;
  if (TSVGListItem* item = FImageList->GetSVGItem(aIndex)) item->SetSVGName(aName);
}

int TSVGEditorListAdaptorFMX::AddSVG(const std::string& aValue, const std::string& aName) {
  return FImageList ? FImageList->AddSVG(aValue, aName) : -1;
}

int TSVGEditorListAdaptorFMX::InsertSVG(int aIndex, const std::string& aValue, const std::string& aName) {
  return FImageList ? FImageList->InsertSVG(aIndex, aValue, aName) : -1;
}

void TSVGEditorListAdaptorFMX::ReplaceSVG(int aIndex, const std::string& aValue, const std::string& aName) {
  if (FImageList) FImageList->ReplaceSVG(aIndex, aValue, aName);
}

void TSVGEditorListAdaptorFMX::DeleteSVG(int aIndex) {
  if (FImageList) FImageList->DeleteSVG(aIndex);
}

void TSVGEditorListAdaptorFMX::MoveSVG(int aFrom, int aTo) {
  if (FImageList) FImageList->SVGItems().Move(aFrom, aTo);
}

void TSVGEditorListAdaptorFMX::Clear() { List().Clear(); }
void TSVGEditorListAdaptorFMX::RecreateImages() { List().RecreateImages(); }

TSVGImageStyle* TSVGEditorListAdaptorFMX::Style(int aIndex) const { return List().GetStyleItem(aIndex); }

std::string TSVGEditorListAdaptorFMX::StyleName(int aIndex) const {
  const TSVGImageStyle* style = Style(aIndex);
  return style ? style->GetStyleName() : std::string();
}

void TSVGEditorListAdaptorFMX::SetStyleName(int aIndex, const std::string& aName) {
  if (!FImageList) return;
  if (TSVGImageStyle* style = Style(aIndex)) style->SetStyleName(aName);
}

void TSVGEditorListAdaptorFMX::AddStyle(const std::string& aName) {
  if (!FImageList) return;
  // A new style has no outer SVG (ostNone).
  TSVGImageStyle& style = FImageList->SVGStyles().Add();
  if (!aName.empty()) style.SetStyleName(aName);
}

void TSVGEditorListAdaptorFMX::DeleteStyle(int aIndex) {
  if (FImageList) FImageList->SVGStyles().Delete(aIndex);
}

TSVGOuterSVGType TSVGEditorListAdaptorFMX::OuterSVGType(int aIndex) const {
  const TSVGImageStyle* style = Style(aIndex);
  return style ? style->GetOuterSVGType() : ostNone;
}

void TSVGEditorListAdaptorFMX::SetOuterSVGType(int aIndex, TSVGOuterSVGType aType) {
  if (!FImageList) return;
  if (TSVGImageStyle* style = Style(aIndex)) style->SetOuterSVGType(aType);
}

rtl::TStringList TSVGEditorListAdaptorFMX::OuterSVG(int aIndex) const {
  const TSVGImageStyle* style = Style(aIndex);
  return style ? style->GetOuterSVG() : rtl::TStringList();
}

void TSVGEditorListAdaptorFMX::SetOuterSVG(int aIndex, const rtl::TStringList& aLines) {
  if (!FImageList) return;
  if (TSVGImageStyle* style = Style(aIndex)) style->SetOuterSVG(aLines);
}

rtl::TStringList TSVGEditorListAdaptorFMX::EntityNames(int aIndex) const {
  const TSVGImageStyle* style = Style(aIndex);
  return style ? style->GetEntityNames() : rtl::TStringList();
}

rtl::TStringList TSVGEditorListAdaptorFMX::EntityValues(int aIndex) const {
  const TSVGImageStyle* style = Style(aIndex);
  return style ? style->GetEntityValues() : rtl::TStringList();
}

void TSVGEditorListAdaptorFMX::SetEntityValues(int aIndex, const rtl::TStringList& aValues) {
  if (!FImageList) return;
  if (TSVGImageStyle* style = Style(aIndex)) style->SetEntityValues(aValues);
}

void TSVGEditorListAdaptorFMX::PurgeEntities() {
  if (FImageList) FImageList->PurgeEntities();
}

// The resolutions are the bitmap items of the list's source, each a scale
// of the base size.
int TSVGEditorListAdaptorFMX::ResolutionCount() const {
  const TVektBaseImageList& list = List();
  return list.Source().Count() > 0 ? list.Source().Items(0).MultiResBitmap().Count() : 0;
}

int TSVGEditorListAdaptorFMX::ResolutionWidth(int aIndex) const {
  if (aIndex < 0 || aIndex >= ResolutionCount()) return 0;
  const auto& sheets = List().Source().Items(0).MultiResBitmap();
  return int(std::nearbyint(List().GetWidth() * double(sheets.Items(aIndex).Scale())));
}

int TSVGEditorListAdaptorFMX::ResolutionHeight(int aIndex) const {
  if (aIndex < 0 || aIndex >= ResolutionCount()) return 0;
  const auto& sheets = List().Source().Items(0).MultiResBitmap();
  return int(std::nearbyint(List().GetHeight() * double(sheets.Items(aIndex).Scale())));
}

void TSVGEditorListAdaptorFMX::ResolutionsClear() { List().ResolutionsClear(); }

void TSVGEditorListAdaptorFMX::ResolutionsRegister(const std::vector<int>& aWidths) {
  List().ResolutionsRegister(aWidths);
}

int64_t TSVGEditorListAdaptorFMX::GetSetting(TSVGEditorSetting aSetting) const {
  const TVektBaseImageList& list = List();
  switch (aSetting) {
    case TSVGEditorSetting::AutoViewbox: return list.GetAutoViewbox();
    case TSVGEditorSetting::AspectRatioAlign: return list.GetAspectRatioAlign();
    case TSVGEditorSetting::AspectRatioMeetOrSlice: return list.GetAspectRatioMeetOrSlice();
    case TSVGEditorSetting::ClearColor: return list.GetClearColor();
    case TSVGEditorSetting::RenderOptions: return int64_t(list.GetRenderOptions().Bits());
    case TSVGEditorSetting::ExportImageType: return list.GetExportImageType();
    // The cross-platform lists have none of these.
    case TSVGEditorSetting::BkColor:
    case TSVGEditorSetting::ColorDepth:
    case TSVGEditorSetting::Masked:
    case TSVGEditorSetting::RenderQuality:
    case TSVGEditorSetting::ScalingKind:
    case TSVGEditorSetting::Scaled: return 0;
  }
  return 0;
}

void TSVGEditorListAdaptorFMX::SetSetting(TSVGEditorSetting aSetting, int64_t aValue) {
  TVektBaseImageList& list = List();
  switch (aSetting) {
    case TSVGEditorSetting::AutoViewbox: list.SetAutoViewbox(aValue != 0); break;
    case TSVGEditorSetting::AspectRatioAlign:
      if (aValue >= arNone && aValue <= arXMaxYMax) list.SetAspectRatioAlign(TSVGAspectRatioAlign(aValue));
      break;
    case TSVGEditorSetting::AspectRatioMeetOrSlice:
      if (aValue >= arMeet && aValue <= arSlice) list.SetAspectRatioMeetOrSlice(TSVGAspectRatioMeetOrSlice(aValue));
      break;
    case TSVGEditorSetting::ClearColor: list.SetClearColor(platform::fmx::TAlphaColor(aValue)); break;
    case TSVGEditorSetting::RenderOptions: list.SetRenderOptions(TSVGRenderOptions::FromBits(uint64_t(aValue))); break;
    case TSVGEditorSetting::ExportImageType:
      if (aValue >= etBmp && aValue <= etSvg) list.SetExportImageType(TSVGExportImageType(aValue));
      break;
    case TSVGEditorSetting::BkColor:
    case TSVGEditorSetting::ColorDepth:
    case TSVGEditorSetting::Masked:
    case TSVGEditorSetting::RenderQuality:
    case TSVGEditorSetting::ScalingKind:
    case TSVGEditorSetting::Scaled: break;
  }
}

std::string TSVGEditorListAdaptorFMX::ExportFolder() const { return List().GetExportFolder(); }
void TSVGEditorListAdaptorFMX::SetExportFolder(const std::string& aValue) { List().SetExportFolder(aValue); }
std::string TSVGEditorListAdaptorFMX::ExportSeparator() const { return List().GetExportSeparator(); }
void TSVGEditorListAdaptorFMX::SetExportSeparator(const std::string& aValue) { List().SetExportSeparator(aValue); }

// The cross-platform lists have no templates: the template box stays empty.
std::vector<std::string> TSVGEditorListAdaptorFMX::TemplateNames() const { return {}; }
void TSVGEditorListAdaptorFMX::SetTemplate(int aTemplateID) {
  if (FImageList) FImageList->SetTemplate(aTemplateID);
}

std::vector<std::string> TSVGEditorListAdaptorFMX::ColorDepthNames() const { return {}; }

rtl::TComponent* TSVGEditorListAdaptorFMX::ParentImageList() const {
  return FLinkedImageList ? FLinkedImageList->GetParentImageList() : nullptr;
}

void TSVGEditorListAdaptorFMX::SetParentImageList(rtl::TComponent* aParent) {
  if (FLinkedImageList) FLinkedImageList->SetParentImageList(dynamic_cast<TVektCustomImageList*>(aParent));
}

int TSVGEditorListAdaptorFMX::StyleCountOf(rtl::TComponent* aParent) const {
  const auto* parent = dynamic_cast<const TVektCustomImageList*>(aParent);
  return parent ? parent->GetSVGStyleCount() : 0;
}

int TSVGEditorListAdaptorFMX::ParentStyleIndex() const {
  return FLinkedImageList ? FLinkedImageList->GetParentStyleIndex() : -1;
}

void TSVGEditorListAdaptorFMX::SetParentStyleIndex(int aValue) {
  if (FLinkedImageList) FLinkedImageList->SetParentStyleIndex(aValue);
}

std::string TSVGEditorListAdaptorFMX::ExportNameFormat(int aIndex, int aResolutionIndex) {
  return List().ExportNameFormat(aIndex, aResolutionIndex, false);
}

void TSVGEditorListAdaptorFMX::SaveImagesToExportFolder(bool aSourceItems) {
  List().SaveImagesToExportFolder(aSourceItems);
}

}  // namespace vekt::fmx
