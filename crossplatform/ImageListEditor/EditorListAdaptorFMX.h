#pragma once
// The image-list editor's view of the cross-platform lists: a working
// TVektImageList or TVektLinkedImageList, owned here, copied from the
// edited list and back on OK.

#include "Common/ImageListEditor/EditorListAdaptorBase.h"
#include "crossplatform/ImageListFMX.h"

namespace vekt::fmx {

class TSVGEditorListAdaptorFMX final
    : public TSVGEditorListAdaptorBase<TVektBaseImageList, TVektCustomImageList, TVektCustomLinkedImageList,
                                       TVektImageList, TVektLinkedImageList> {
 public:
  int Count() const override { return List().ImageCount(); }
  void MoveSVG(int aFrom, int aTo) override;
  void AddStyle(const std::string& aName) override;
  void DeleteStyle(int aIndex) override;

  // The resolutions are the bitmap items of the list's source, each a
  // scale of the base size; a list always keeps one.
  int ResolutionCount() const override;
  int ResolutionWidth(int aIndex) const override;
  int ResolutionHeight(int aIndex) const override;
  void ResolutionsClear() override { List().ResolutionsClear(); }
  void ResolutionsRegister(const std::vector<int>& aWidths) override { List().ResolutionsRegister(aWidths); }

  int64_t GetSetting(TSVGEditorSetting aSetting) const override;
  void SetSetting(TSVGEditorSetting aSetting, int64_t aValue) override;
  // The cross-platform lists have no templates and no colour depth.
  std::vector<std::string> TemplateNames() const override { return {}; }
  void SetTemplate(int /*aTemplateID*/) override {}
  std::vector<std::string> ColorDepthNames() const override { return {}; }
  void SaveImagesToExportFolder(bool aSourceItems) override { List().SaveImagesToExportFolder(aSourceItems); }

 private:
  // Resolution aIndex's scale, 0 for none.
  double Scale(int aIndex) const;
};

}  // namespace vekt::fmx
