/*
 * Carries the editor's requests to the working desktop image list. Calls that change styles,
 * resolutions, item order or the template go to FImageList and do nothing when it is null, while
 * settings, counts and resolution sizes go through List(), whichever kind of list is being edited.
 * GetSetting and SetSetting let the shared base answer first and handle here the settings it does
 * not take.
 */
#include "windows/ImageListEditor/EditorListAdaptorVCL.h"

namespace vekt::vcl {

void TSVGEditorListAdaptorVCL::MoveSVG(int aFrom, int aTo) {
  if (!FImageList || aFrom < 0 || aFrom >= FImageList->GetSVGCount()) return;
  // The item is moved by giving it a new index in its collection; the list's images are not
  // touched from here.
  FImageList->GetSVGItems().GetItem(aFrom)->SetIndex(aTo);
}

void TSVGEditorListAdaptorVCL::AddStyle(const std::string& aName) {
  if (!FImageList) return;
  // A new style has no outer SVG (ostNone).
  TSVGImageStyle* style = FImageList->GetSVGStyles().Add();
  // An empty aName keeps the name the style got from Add.
  if (!aName.empty()) style->SetStyleName(aName);
}

void TSVGEditorListAdaptorVCL::DeleteStyle(int aIndex) {
  if (FImageList) FImageList->GetSVGStyles().Delete(aIndex);
}

int TSVGEditorListAdaptorVCL::ResolutionWidth(int aIndex) const {
  // Reads through List(), so it needs no FImageList; an index without a resolution gives 0.
  const TSVGImageListResolution* resolution = List().GetResolutionByIndex(aIndex);
  return resolution ? resolution->GetWidth() : 0;
}

int TSVGEditorListAdaptorVCL::ResolutionHeight(int aIndex) const {
  const TSVGImageListResolution* resolution = List().GetResolutionByIndex(aIndex);
  return resolution ? resolution->GetHeight() : 0;
}

void TSVGEditorListAdaptorVCL::ResolutionsClear() {
  if (FImageList) FImageList->ResolutionsClear();
}

void TSVGEditorListAdaptorVCL::ResolutionsRegister(const std::vector<int>& aWidths) {
  if (FImageList) FImageList->ResolutionsRegister(aWidths);
}

int64_t TSVGEditorListAdaptorVCL::GetSetting(TSVGEditorSetting aSetting) const {
  int64_t value = 0;
  if (GetCommonSetting(aSetting, value)) return value;
  const TVektBaseImageList& list = List();
  switch (aSetting) {
    case TSVGEditorSetting::BkColor: return list.GetBkColor();
    case TSVGEditorSetting::ColorDepth: return list.GetColorDepth();
    case TSVGEditorSetting::Masked: return list.GetMasked();
    case TSVGEditorSetting::RenderQuality: return list.GetRenderQuality();
    case TSVGEditorSetting::ScalingKind: return list.GetScalingKind();
    case TSVGEditorSetting::Scaled: return list.GetScaled();
    default: return 0;
  }
}

void TSVGEditorListAdaptorVCL::SetSetting(TSVGEditorSetting aSetting, int64_t aValue) {
  // True from the base means the setting has been dealt with, and the switch must not apply it
  // again.
  if (SetCommonSetting(aSetting, aValue)) return;
  TVektBaseImageList& list = List();
  switch (aSetting) {
    case TSVGEditorSetting::BkColor: list.SetBkColor(TColor(aValue)); break;
    case TSVGEditorSetting::ColorDepth:
      // The value arrives as a plain number, so it is checked against the enum's ends before the
      // cast; one outside them leaves the setting alone.
      if (aValue >= platform::vcl::cdDefault && aValue <= platform::vcl::cd32Bit)
        list.SetColorDepth(TColorDepth(aValue));
      break;
    case TSVGEditorSetting::Masked: list.SetMasked(aValue != 0); break;
    case TSVGEditorSetting::RenderQuality:
      if (aValue >= bqHighPerformance && aValue <= bqHighQuality) list.SetRenderQuality(TSVGBufferQuality(aValue));
      break;
    case TSVGEditorSetting::ScalingKind:
      if (aValue >= skReRender && aValue <= skBestFitFromResolutions) list.SetScalingKind(TSVGScalingKind(aValue));
      break;
    case TSVGEditorSetting::Scaled: list.SetScaled(aValue != 0); break;
    default: break;
  }
}

std::vector<std::string> TSVGEditorListAdaptorVCL::TemplateNames() const {
  return {std::begin(kSVGImageListTemplateNames), std::end(kSVGImageListTemplateNames)};
}

void TSVGEditorListAdaptorVCL::SetTemplate(int aTemplateID) {
  if (FImageList) FImageList->SetTemplate(aTemplateID);
}

std::vector<std::string> TSVGEditorListAdaptorVCL::ColorDepthNames() const {
  // The names follow the order of the VCL's TColorDepth, so that a position in this list can stand
  // for the value; keep the two in step.
  return {"cdDefault", "cdDeviceDependent", "cd4Bit", "cd8Bit", "cd16Bit", "cd24Bit", "cd32Bit"};
}

// The desktop lists export their images only.
void TSVGEditorListAdaptorVCL::SaveImagesToExportFolder(bool) { List().SaveImagesToExportFolder(); }

}  // namespace vekt::vcl
