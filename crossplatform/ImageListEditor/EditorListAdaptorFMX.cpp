/*
 * Edits and measures the working list that the editor shows. Changes of order and style go to
 * FImageList and do nothing when it is null, while resolutions are read through List() from the
 * bitmap items of its first source item.
 */
#include "crossplatform/ImageListEditor/EditorListAdaptorFMX.h"

#include <cmath>

namespace vekt::fmx {

void TSVGEditorListAdaptorFMX::MoveSVG(int aFrom, int aTo) {
  if (FImageList) FImageList->SVGItems().Move(aFrom, aTo);
}

void TSVGEditorListAdaptorFMX::AddStyle(const std::string& aName) {
  if (!FImageList) return;
  // A new style has no outer SVG (ostNone).
  TSVGImageStyle& style = FImageList->SVGStyles().Add();
  // With an empty name the style keeps whatever name Add gave it.
  if (!aName.empty()) style.SetStyleName(aName);
}

void TSVGEditorListAdaptorFMX::DeleteStyle(int aIndex) {
  if (FImageList) FImageList->SVGStyles().Delete(aIndex);
}

int TSVGEditorListAdaptorFMX::ResolutionCount() const {
  const TVektBaseImageList& list = List();
  return list.Source().Count() > 0 ? list.Source().Items(0).MultiResBitmap().Count() : 0;
}

double TSVGEditorListAdaptorFMX::Scale(int aIndex) const {
  // An index out of range yields 0, so the width and height asked for it come out as 0 too.
  if (aIndex < 0 || aIndex >= ResolutionCount()) return 0;
  return List().Source().Items(0).MultiResBitmap().Items(aIndex).Scale();
}

// The pixel size: the base size at the scale, halves to even as the list
// sizes its cells.
int TSVGEditorListAdaptorFMX::ResolutionWidth(int aIndex) const {
  // A base width of 35 at scale 1.5 is 52.5 and gives 52.
  return int(std::nearbyint(List().GetWidth() * Scale(aIndex)));
}

int TSVGEditorListAdaptorFMX::ResolutionHeight(int aIndex) const {
  return int(std::nearbyint(List().GetHeight() * Scale(aIndex)));
}

int64_t TSVGEditorListAdaptorFMX::GetSetting(TSVGEditorSetting aSetting) const {
  int64_t value = 0;
  // A setting that GetCommonSetting does not report reads as 0.
  return GetCommonSetting(aSetting, value) ? value : 0;
}

void TSVGEditorListAdaptorFMX::SetSetting(TSVGEditorSetting aSetting, int64_t aValue) {
  SetCommonSetting(aSetting, aValue);
}

}  // namespace vekt::fmx
