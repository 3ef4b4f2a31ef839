#pragma once
// The cross-platform SVG image lists. Image i shows SVG item i div S in
// style i mod S (S: the number of styles, or 1 without styles). All images
// of one resolution live in one sheet of the toolkit's image list: a grid
// with one column per style and one row per item, one bitmap item per
// resolution of source item 0; destination i cuts image i's cell out of it.
// Inserting and deleting items and styles moves rows and columns of
// rendered cells and renders only the new ones.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Core/IntfRoot.h"
#include "Common/ImageLists/ImageListTypes.h"
#include "Common/ImageLists/ListItemRecords.h"
#include "platform/fmx/ImgList.h"
#include "platform/rtl/Stream.h"

namespace vekt {

class TVektBaseImageList;
class TVektCustomImageList;

// Items and styles are collection items of the runtime library, so form
// files store them (SVGItems and SVGStyles).
class TSVGListItem : public platform::rtl::TCollectionItem {
 public:
  explicit TSVGListItem(platform::rtl::TCollection& aCollection);
  std::string ClassName() const override { return "TSVGListItem"; }
  std::string GetDisplayName() const override { return FRecord.SVGName; }
  // SVG and SVGName.
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;
  TVektCustomImageList* ImageList() const noexcept { return FImageList; }
  int Index() const { return GetIndex(); }
  const std::string& GetSVGName() const noexcept { return FRecord.SVGName; }
  // Made unique among the other items; nothing renders again.
  void SetSVGName(const std::string& aValue);
  const platform::rtl::TStringList& GetSVG() const noexcept { return FRecord.SVG; }
  // The item's images render again.
  void SetSVG(const platform::rtl::TStringList& aValue);
  bool IsEmpty() const noexcept { return FRecord.IsEmpty(); }
  // A copy of an item's name (as it is) and text; null resets the item.
  void Assign(const platform::rtl::TPersistent* aSource) override;
  TSVGListItemRecord& Record() noexcept { return FRecord; }

 private:
  TVektCustomImageList* FImageList;
  TSVGListItemRecord FRecord;
};

class TSVGImageStyle : public platform::rtl::TCollectionItem {
 public:
  explicit TSVGImageStyle(platform::rtl::TCollection& aCollection);
  std::string ClassName() const override { return "TSVGImageStyle"; }
  std::string GetDisplayName() const override { return FRecord.StyleName; }
  // EntityNames, EntityValues, OuterSVG, OuterSVGType and StyleName.
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;
  TVektCustomImageList* ImageList() const noexcept { return FImageList; }
  int Index() const { return GetIndex(); }
  // True without a list or while the list is read from a form file.
  bool IsLoading() const;
  const std::string& GetStyleName() const noexcept { return FRecord.StyleName; }
  void SetStyleName(const std::string& aValue);
  const platform::rtl::TStringList& GetEntityNames() const noexcept { return FRecord.EntityNames; }
  void SetEntityNames(const platform::rtl::TStringList& aValue);
  const platform::rtl::TStringList& GetEntityValues() const noexcept { return FRecord.EntityValues; }
  void SetEntityValues(const platform::rtl::TStringList& aValue);
  const platform::rtl::TStringList& GetOuterSVG() const noexcept { return FRecord.OuterSVG; }
  // Blank text clears it; other text must be well-formed (else the
  // reader's exception, the old text kept).
  void SetOuterSVG(const platform::rtl::TStringList& aValue);
  TSVGOuterSVGType GetOuterSVGType() const noexcept { return FRecord.OuterSVGType; }
  // Another type than ostNone builds its document and turns the list's
  // filters on; while loading only the type is stored.
  void SetOuterSVGType(TSVGOuterSVGType aValue);
  void Assign(const platform::rtl::TPersistent* aSource) override;
  TSVGImageStyleRecord& Record() noexcept { return FRecord; }

 private:
  void StyleChange();

  TVektCustomImageList* FImageList;
  TSVGImageStyleRecord FRecord;
};

// The owned items or styles of an image list; inserting, deleting, moving
// and changing them reach the list. Items a form file adds or removes
// through the runtime collection reach it too.
template <class T>
class TSVGImageListCollection : public platform::rtl::TOwnedCollection {
 public:
  explicit TSVGImageListCollection(TVektCustomImageList* aImageList);
  std::string ClassName() const override;
  TVektCustomImageList* ImageList() const noexcept { return FImageList; }
  int Count() const noexcept { return GetCount(); }
  // Raise rtl::EListError outside the collection.
  T& Items(int aIndex) const;
  // Null outside the collection.
  T* Find(int aIndex) const noexcept;
  int IndexOf(const T* aItem) const noexcept;
  T& Add();
  // aInit, when set, fills the new item before the list renders it.
  T& Insert(int aIndex, const std::function<void(T&)>& aInit = {});
  // Nothing for an index outside the collection.
  void Delete(int aIndex);
  // The list renders again at its next change notification.
  void Move(int aFrom, int aTo);
  // The list's change notification.
  void Update();
  // Removes everything without telling the list.
  void Clear();
  // Replaces the items with copies of a collection's items.
  void Assign(const platform::rtl::TPersistent* aSource) override;

 protected:
  void Update(platform::rtl::TCollectionItem* aItem) override;
  void Notify(platform::rtl::TCollectionItem* aItem, platform::rtl::TCollectionNotification aAction) override;

 private:
  TVektCustomImageList* FImageList;
  // Set while the collection's own operations tell the list themselves.
  bool FQuiet = false;
};

using TSVGListItemCollection = TSVGImageListCollection<TSVGListItem>;
using TSVGImageStyleCollection = TSVGImageListCollection<TSVGImageStyle>;

using TSVGImageListProgress = std::function<void(TVektBaseImageList* ASender, TSVGProgressStage aStage, int aIndex,
                                                 int aWidth, int aHeight, const std::string& aMsg)>;

class TVektBaseImageList : public platform::fmx::TCustomImageList {
 public:
  TVektBaseImageList();
  std::string ClassName() const override { return "TVektBaseImageList"; }
  // The settings; the sources and rendered sheets are the toolkit list's
  // Source and Destination.
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;
  // Renders again when the sheets and destinations read do not fit the
  // items and styles read.
  void Loaded() override;

  // ---- Sources, supplied by the list kinds ----
  virtual int GetSVGCount() const = 0;
  virtual int GetSVGStyleCount() const = 0;
  virtual bool GetSVGIsEmpty(int aIndex) const = 0;
  virtual TSVGListItem* GetSVGItem(int aIndex) const = 0;
  virtual TSVGImageStyle* GetStyleItem(int aIndex) const = 0;
  // Items x styles (styles counting at least 1).
  int ImageCount() const;

  // ---- Settings; a change renders every image again ----
  bool GetAutoViewbox() const noexcept { return FAutoViewbox; }
  void SetAutoViewbox(bool aValue);
  TSVGAspectRatioAlign GetAspectRatioAlign() const noexcept { return FAspectRatioAlign; }
  void SetAspectRatioAlign(TSVGAspectRatioAlign aValue);
  TSVGAspectRatioMeetOrSlice GetAspectRatioMeetOrSlice() const noexcept { return FAspectRatioMeetOrSlice; }
  void SetAspectRatioMeetOrSlice(TSVGAspectRatioMeetOrSlice aValue);
  TSVGRenderOptions GetRenderOptions() const noexcept { return FRenderOptions; }
  void SetRenderOptions(TSVGRenderOptions aValue);
  TAlphaColor GetClearColor() const noexcept { return FClearColor; }
  void SetClearColor(TAlphaColor aValue);
  const std::string& GetExportFolder() const noexcept { return FExportFolder; }
  void SetExportFolder(const std::string& aValue) { FExportFolder = aValue; }
  TSVGExportImageType GetExportImageType() const noexcept { return FExportImageType; }
  void SetExportImageType(TSVGExportImageType aValue) { FExportImageType = aValue; }
  const std::string& GetExportSeparator() const noexcept { return FExportSeparator; }
  void SetExportSeparator(const std::string& aValue) { FExportSeparator = aValue; }
  bool GetNeedRecreateImages() const noexcept { return FNeedRecreateImages; }
  // Ignored while loading.
  void SetNeedRecreateImages(bool aValue);

  // ---- Size and resolutions ----
  int GetWidth() const;
  int GetHeight() const;
  // Refuses sizes below 1 pixel (rtl::EArgumentException), the list
  // unchanged; otherwise every image renders again at the new size.
  void SetSize(int aWidth, int aHeight);
  void ResolutionsClear();
  // One bitmap item per width of at least 1 (scale width / base width),
  // every cell rendered at each; without a valid width one item of scale 1
  // stays, so a list never loses every image.
  void ResolutionsRegister(const std::vector<int>& aResolutionWidths);

  // ---- Updates ----
  void BeginUpdate() override;
  void EndUpdate() override;
  virtual void Clear();
  virtual void RecreateImages();
  // How a list follows another one.
  virtual void SVGImageListEvent(TSVGImageListEvent aEvent, int aIndex);

  // ---- Item and style changes (the collections call them) ----
  virtual void SVGInsert(int aIndex);
  virtual void SVGDelete(int aIndex);
  virtual void SVGUpdate(int aIndex);
  virtual void StyleInsert(int aIndex);
  virtual void StyleDelete(int aIndex);
  virtual void StyleUpdate(int aIndex);
  // Raises, before anything changes, when the sheets of a grid of that
  // many items and styles would pass their memory bound.
  void CheckGrid(int aSVGCount, int aStyleCount) const;

  // ---- Documents ----
  // Parses image aIndex into aSVGRoot; a document that cannot be built or
  // parsed becomes the red "Error" document (OnProgress hears psParse).
  void ParseSVG(int aIndex, ISVGRoot* aSVGRoot);
  // The image's text; aSource writes the item's own text.
  void SaveSVGToStream(int aIndex, platform::rtl::TStream& aStream, bool aSource);
  void PurgeEntities();

  // ---- Export ----
  // The file name, without folder, made safe: empty for an index out of
  // range; raises "Unsuported export image type." for a type the mode
  // cannot write.
  std::string ExportNameFormat(int aIndex, int aResolutionIndex, bool aSourceItems);
  // Raises "Index out of range." and "Unsupported image type".
  void SaveImageToStream(platform::rtl::TStream& aStream, TSVGExportImageType aType, int aIndex, int aWidth,
                         int aHeight, bool aMask);
  // The type by the extension; the file is replaced only once the image
  // is complete.
  void SaveImageToFile(const std::string& aFilename, int aIndex, int aWidth, int aHeight, bool aMask);
  void SaveImagesToExportFolder(bool aSourceItems);

  TSVGImageListProgress OnProgress;

  bool IsLoading() const { return InState(platform::rtl::csLoading); }
  bool IsEntityParsing() const noexcept { return FIsEntityParsing; }

 protected:
  void DoChange() override;
  void DoProgress(TSVGProgressStage aStage, int aIndex, int aWidth, int aHeight, const std::string& aMsg);
  // A new root holding image aIndex.
  RefPtr<ISVGRoot> CreateSVGRoot(int aIndex);
  void SVGUpdateInternal(int aIndex);
  void StyleUpdateInternal(int aIndex);
  void DestinationLayersUpdate();
  // Copies the settings (not the sources) of aSource, or the defaults.
  void AssignSettings(const TVektBaseImageList* aSource);

 private:
  enum class TGridMove { SVGInsert, SVGDelete, StyleInsert, StyleDelete };
  // The cell of image aIndex at a bitmap item's scale, rendered from aRoot.
  void ImageReplaceInternal(int aIndex, ISVGRoot* aRoot, platform::fmx::TBitmapItem& aItem);
  void MoveGrid(TGridMove aMove, int aIndex);
  void ResizeSheets();
  bool HasSource() const { return Source().Count() > 0; }
  // The sheets hold one cell per image at each scale and there is one
  // destination per image.
  bool StoredGridUsable();
  platform::fmx::TMultiResBitmap& Sheets();

  bool FAutoViewbox = false;
  TSVGAspectRatioMeetOrSlice FAspectRatioMeetOrSlice = arMeet;
  TSVGAspectRatioAlign FAspectRatioAlign = arXMidYMid;
  TSVGRenderOptions FRenderOptions{sroFilters, sroClippath};
  TAlphaColor FClearColor = 0;
  bool FNeedRecreateImages = false;
  int FUpdateCounter = 0;
  bool FIsEntityParsing = false;
  std::string FExportFolder;
  TSVGExportImageType FExportImageType = etPng;
  std::string FExportSeparator = "_";
};

class TVektCustomLinkedImageList;

class TVektCustomImageList : public TVektBaseImageList {
 public:
  TVektCustomImageList();
  ~TVektCustomImageList() override;
  std::string ClassName() const override { return "TVektCustomImageList"; }
  // The settings, SVGItems and SVGStyles.
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;

  int GetSVGCount() const override { return FSVGItems.Count(); }
  int GetSVGStyleCount() const override { return FSVGStyles.Count(); }
  bool GetSVGIsEmpty(int aIndex) const override;
  TSVGListItem* GetSVGItem(int aIndex) const override { return FSVGItems.Find(aIndex); }
  TSVGImageStyle* GetStyleItem(int aIndex) const override { return FSVGStyles.Find(aIndex); }

  TSVGListItemCollection& SVGItems() noexcept { return FSVGItems; }
  TSVGImageStyleCollection& SVGStyles() noexcept { return FSVGStyles; }
  void SetSVGItems(const TSVGListItemCollection& aValue) { FSVGItems.Assign(&aValue); }
  void SetSVGStyles(const TSVGImageStyleCollection& aValue) { FSVGStyles.Assign(&aValue); }

  // The index of the new item; a blank name or value keeps the generated
  // name or the placeholder document.
  int AddSVG(const std::string& aValue, const std::string& aName);
  int AddSVG(const platform::rtl::TStringList& aValue, const std::string& aName);
  // The file's text, named after the file ("home.24.svg" gives "home").
  int AddSVG(const std::string& aFileName);
  int InsertSVG(int aSVGIndex, const std::string& aValue, const std::string& aName);
  // A non-blank name replaces the item's; the value replaces its text even
  // when empty.
  void ReplaceSVG(int aSVGIndex, const std::string& aValue, const std::string& aName);
  void DeleteSVG(int aSVGIndex) { FSVGItems.Delete(aSVGIndex); }
  // Nothing: this list has no templates.
  void SetTemplate(int /*aTemplateID*/) {}

  void SVGInsert(int aIndex) override;
  void SVGDelete(int aIndex) override;
  void SVGUpdate(int aIndex) override;
  void StyleInsert(int aIndex) override;
  void StyleDelete(int aIndex) override;
  void StyleUpdate(int aIndex) override;
  void RecreateImages() override;
  void EndUpdate() override;
  void Clear() override;
  // Items, styles and settings of aSource, an image list of this kind
  // (null: of a new list); other sources go to the class library's
  // assignment, which raises its error.
  void Assign(const platform::rtl::TPersistent* aSource) override;

  void LinkedImageListAdd(TVektCustomLinkedImageList* aList);
  void LinkedImageListRemove(TVektCustomLinkedImageList* aList);
  void LinkedImageListsNotify(TSVGImageListEvent aEvent, int aIndex);

 private:
  // Sends the event when the list is not inside an update; else only
  // flags a re-render.
  bool Deferred();

  TSVGListItemCollection FSVGItems;
  TSVGImageStyleCollection FSVGStyles;
  std::vector<TVektCustomLinkedImageList*> FLinkedImageListList;
};

class TVektCustomLinkedImageList : public TVektBaseImageList {
 public:
  ~TVektCustomLinkedImageList() override;
  std::string ClassName() const override { return "TVektCustomLinkedImageList"; }
  // The settings, ParentImageList (by name, linked in Loaded) and
  // ParentStyleIndex.
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;
  void Loaded() override;

  int GetSVGCount() const override;
  int GetSVGStyleCount() const override;
  bool GetSVGIsEmpty(int aIndex) const override;
  TSVGListItem* GetSVGItem(int aIndex) const override;
  TSVGImageStyle* GetStyleItem(int aIndex) const override;

  TVektCustomImageList* GetParentImageList() const noexcept { return FParentImageList; }
  void SetParentImageList(TVektCustomImageList* aValue);
  int GetParentStyleIndex() const noexcept { return FParentStyleIndex; }
  void SetParentStyleIndex(int aValue);
  void SVGImageListEvent(TSVGImageListEvent aEvent, int aIndex) override;
  // The parent, style and settings of a linked list (null: empties this
  // one); other sources go to the class library's assignment.
  void Assign(const platform::rtl::TPersistent* aSource) override;

 protected:
  void Notification(platform::rtl::TComponent* aComponent, platform::rtl::TOperation aOperation) override;

 private:
  // The parent's style shown, or -1 for all.
  int EffectiveParentStyle() const;
  void DropParent();

  TVektCustomImageList* FParentImageList = nullptr;
  int FParentStyleIndex = -1;
  std::string FParentName;
};

class TVektImageList : public TVektCustomImageList {
 public:
  std::string ClassName() const override { return "TVektImageList"; }
};
class TVektLinkedImageList : public TVektCustomLinkedImageList {
 public:
  std::string ClassName() const override { return "TVektLinkedImageList"; }
};

}  // namespace vekt
