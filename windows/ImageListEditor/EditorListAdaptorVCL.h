#pragma once
// The image-list editor's view of the desktop lists: a working
// TVektImageList or TVektLinkedImageList, owned here, copied from the
// edited list and back on OK.

#include "Common/ImageListEditor/EditorListAdaptorBase.h"
#include "windows/ImageLists/ImageListVCL.h"

namespace vekt::vcl {

class TSVGEditorListAdaptorVCL final
    : public TSVGEditorListAdaptorBase<TVektBaseImageList, TVektCustomImageList, TVektCustomLinkedImageList,
                                       TVektImageList, TVektLinkedImageList> {
 public:
  int Count() const override { return List().GetCount(); }
  void MoveSVG(int aFrom, int aTo) override;
  void AddStyle(const std::string& aName) override;
  void DeleteStyle(int aIndex) override;

  int ResolutionCount() const override { return List().GetResolutionCount(); }
  int ResolutionWidth(int aIndex) const override;
  int ResolutionHeight(int aIndex) const override;
  // A linked list shows its parent's resolutions and has none of its own.
  void ResolutionsClear() override;
  void ResolutionsRegister(const std::vector<int>& aWidths) override;

  int64_t GetSetting(TSVGEditorSetting aSetting) const override;
  void SetSetting(TSVGEditorSetting aSetting, int64_t aValue) override;
  std::vector<std::string> TemplateNames() const override;
  void SetTemplate(int aTemplateID) override;
  std::vector<std::string> ColorDepthNames() const override;
  void SaveImagesToExportFolder(bool aSourceItems) override;
};

}  // namespace vekt::vcl
