#pragma once
// The image-list editor's view of the desktop lists: a working
// TVektImageList or TVektLinkedImageList, owned here, copied from the
// edited list and back on OK.

#include "Common/ImageListEditor/EditorListAdaptor.h"
#include "windows/ImageLists/ImageListVCL.h"

namespace vekt::vcl {

class TSVGEditorListAdaptorVCL final : public TSVGEditorListAdaptor {
 public:
  // Starts with an empty working TVektImageList.
  TSVGEditorListAdaptorVCL();
  ~TSVGEditorListAdaptorVCL() override;

  // The working copy for the dialog's grid, preview and linked image:
  // exactly one of the two is set.
  TVektImageList* ImageList() const { return FImageList.get(); }
  TVektLinkedImageList* LinkedImageList() const { return FLinkedImageList.get(); }
  TVektBaseImageList* BaseImageList() const;

  void SetEvents(ISVGEditorListEvents* aEvents) override { FEvents = aEvents; }
  void LoadFrom(platform::rtl::TComponent* aSource) override;
  void StoreTo(platform::rtl::TComponent* aTarget) override;
  bool HasWorkingList() const override { return BaseImageList() != nullptr; }
  bool IsLinked() const override { return FLinkedImageList != nullptr; }
  void BeginUpdate() override;
  void EndUpdate() override;

  int Count() const override;
  int SVGCount() const override;
  int SVGStyleCount() const override;
  int ImageWidth() const override;
  int ImageHeight() const override;
  void SetImageSize(int aWidth, int aHeight) override;

  std::string SVGName(int aIndex) const override;
  platform::rtl::TStringList SVGLines(int aIndex) const override;
  void SetSVGName(int aIndex, const std::string& aName) override;
  int AddSVG(const std::string& aValue, const std::string& aName) override;
  int InsertSVG(int aIndex, const std::string& aValue, const std::string& aName) override;
  void ReplaceSVG(int aIndex, const std::string& aValue, const std::string& aName) override;
  void DeleteSVG(int aIndex) override;
  void MoveSVG(int aFrom, int aTo) override;
  void Clear() override;
  void RecreateImages() override;

  std::string StyleName(int aIndex) const override;
  void SetStyleName(int aIndex, const std::string& aName) override;
  void AddStyle(const std::string& aName) override;
  void DeleteStyle(int aIndex) override;
  TSVGOuterSVGType OuterSVGType(int aIndex) const override;
  void SetOuterSVGType(int aIndex, TSVGOuterSVGType aType) override;
  platform::rtl::TStringList OuterSVG(int aIndex) const override;
  void SetOuterSVG(int aIndex, const platform::rtl::TStringList& aLines) override;
  platform::rtl::TStringList EntityNames(int aIndex) const override;
  platform::rtl::TStringList EntityValues(int aIndex) const override;
  void SetEntityValues(int aIndex, const platform::rtl::TStringList& aValues) override;
  void PurgeEntities() override;

  int ResolutionCount() const override;
  int ResolutionWidth(int aIndex) const override;
  int ResolutionHeight(int aIndex) const override;
  void ResolutionsClear() override;
  void ResolutionsRegister(const std::vector<int>& aWidths) override;

  int64_t GetSetting(TSVGEditorSetting aSetting) const override;
  void SetSetting(TSVGEditorSetting aSetting, int64_t aValue) override;
  std::string ExportFolder() const override;
  void SetExportFolder(const std::string& aValue) override;
  std::string ExportSeparator() const override;
  void SetExportSeparator(const std::string& aValue) override;
  std::vector<std::string> TemplateNames() const override;
  void SetTemplate(int aTemplateID) override;
  std::vector<std::string> ColorDepthNames() const override;

  platform::rtl::TComponent* ParentImageList() const override;
  void SetParentImageList(platform::rtl::TComponent* aParent) override;
  int StyleCountOf(platform::rtl::TComponent* aParent) const override;
  int ParentStyleIndex() const override;
  void SetParentStyleIndex(int aValue) override;

  std::string ExportNameFormat(int aIndex, int aResolutionIndex) override;
  void SaveImagesToExportFolder(bool aSourceItems) override;

 private:
  TVektBaseImageList& List() const;
  void Hook(TVektBaseImageList& aList);
  static void Unhook(TVektBaseImageList& aList);
  TSVGImageStyle* Style(int aIndex) const;

  ISVGEditorListEvents* FEvents = nullptr;
  RefPtr<TVektImageList> FImageList;
  RefPtr<TVektLinkedImageList> FLinkedImageList;
};

}  // namespace vekt::vcl
