#pragma once
// The desktop SVG image lists. Image i shows SVG item i div S in style
// i mod S (S: the number of styles, or 1 without styles); each image is
// parsed from text into a fresh root and rendered into a 32-bit bitmap of
// the list's size, stored in the widget set's image list and in every
// resolution. Inserting and deleting items and styles moves the images
// that stay and renders only the new ones; inside an update bracket
// changes only mark the list, and the outermost EndUpdate renders it once.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Core/Dimensions.h"
#include "Common/Core/Enumerations.h"
#include "Common/Core/IntfRoot.h"
#include "Common/ImageLists/ImageIndexes.h"
#include "Common/ImageLists/ImageListTypes.h"
#include "Common/ImageLists/ListItemRecords.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Picture.h"
#include "windows/ImageLists/ImageListResolutions.h"

namespace vekt::vcl {

using platform::vcl::TBitmap;
using platform::vcl::TCanvas;
using platform::vcl::TColor;
using platform::vcl::TColorDepth;
using platform::vcl::TDrawingStyle;
using platform::vcl::TImageType;

class TVektBaseImageList;
class TVektCustomImageList;
class TSVGListItemCollection;
class TSVGImageStyleCollection;

// A linked image control shows one image of a list; the list tells it of
// changes and of its end.
class ISVGImageListLink {
 public:
  virtual void SVGImageListEvent(TSVGImageListEvent aEvent, int aIndex) = 0;

 protected:
  ~ISVGImageListLink() = default;
};

class TSVGBaseListItem : public platform::rtl::TCollectionItem {
 public:
  using TCollectionItem::TCollectionItem;
  virtual TVektBaseImageList* GetImageList() const;
  // True without a list or while the list is read from a form file.
  bool IsLoading() const;
};

class TSVGListItem : public TSVGBaseListItem {
 public:
  explicit TSVGListItem(platform::rtl::TCollection& aCollection);
  std::string ClassName() const override { return "TSVGListItem"; }
  std::string GetDisplayName() const override { return FRecord.SVGName; }
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;
  // Another item: its name (as it is) and text; null: a new item's.
  void Assign(const platform::rtl::TPersistent* aSource) override;

  const std::string& GetSVGName() const { return FRecord.SVGName; }
  // Made unique among the other items; nothing renders again.
  void SetSVGName(const std::string& aValue);
  const platform::rtl::TStringList& GetSVG() const { return FRecord.SVG; }
  // The item's images render again.
  void SetSVG(const platform::rtl::TStringList& aValue);
  bool IsEmpty() const { return FRecord.IsEmpty(); }
  const TSVGListItemRecord& Record() const { return FRecord; }
  std::string UniqueSVGName(const std::string& aName) const;

 private:
  friend class TSVGListItemCollection;
  void SVGChange();

  TSVGListItemRecord FRecord;
};

class TSVGImageStyle : public TSVGBaseListItem {
 public:
  explicit TSVGImageStyle(platform::rtl::TCollection& aCollection);
  std::string ClassName() const override { return "TSVGImageStyle"; }
  std::string GetDisplayName() const override { return FRecord.StyleName; }
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;
  void Assign(const platform::rtl::TPersistent* aSource) override;

  const std::string& GetStyleName() const { return FRecord.StyleName; }
  void SetStyleName(const std::string& aValue);
  const platform::rtl::TStringList& GetEntityNames() const { return FRecord.EntityNames; }
  void SetEntityNames(const platform::rtl::TStringList& aValue);
  const platform::rtl::TStringList& GetEntityValues() const { return FRecord.EntityValues; }
  void SetEntityValues(const platform::rtl::TStringList& aValue);
  const platform::rtl::TStringList& GetOuterSVG() const { return FRecord.OuterSVG; }
  // Blank text clears it (ostNone); other text must be well-formed, else
  // the reader's exception with the old text kept and the type ostNone.
  void SetOuterSVG(const platform::rtl::TStringList& aValue);
  TSVGOuterSVGType GetOuterSVGType() const { return FRecord.OuterSVGType; }
  // Another type than ostNone writes its built-in document and turns the
  // list's filters on; while loading only the type is stored.
  void SetOuterSVGType(TSVGOuterSVGType aValue);
  TSVGImageStyleRecord& Record() { return FRecord; }
  std::string UniqueStyleName(const std::string& aName) const;

 private:
  void StyleChange();

  TSVGImageStyleRecord FRecord;
};

// Items or styles of a list: adding, inserting and deleting reach the list.
class TSVGListItemCollection : public platform::rtl::TOwnedCollection {
 public:
  explicit TSVGListItemCollection(TVektBaseImageList* aImageList);
  std::string ClassName() const override { return "TSVGListItemCollection"; }
  TVektBaseImageList* GetImageList() const { return FImageList; }
  TSVGListItem* Add() { return static_cast<TSVGListItem*>(TOwnedCollection::Add()); }
  TSVGListItem* Insert(int aIndex) { return static_cast<TSVGListItem*>(TOwnedCollection::Insert(aIndex)); }
  // Nothing for an index outside the collection.
  void Delete(int aIndex);
  TSVGListItem* GetItem(int aIndex) const { return static_cast<TSVGListItem*>(TOwnedCollection::GetItem(aIndex)); }
  // Assigns aValue to item aIndex, which renders again.
  void SetItem(int aIndex, const TSVGListItem* aValue);

 protected:
  void Notify(platform::rtl::TCollectionItem* aItem, platform::rtl::TCollectionNotification aAction) override;

 private:
  TVektBaseImageList* FImageList;
};

class TSVGImageStyleCollection : public platform::rtl::TOwnedCollection {
 public:
  explicit TSVGImageStyleCollection(TVektBaseImageList* aImageList);
  std::string ClassName() const override { return "TSVGImageStyleCollection"; }
  TVektBaseImageList* GetImageList() const { return FImageList; }
  TSVGImageStyle* Add() { return static_cast<TSVGImageStyle*>(TOwnedCollection::Add()); }
  TSVGImageStyle* Insert(int aIndex) { return static_cast<TSVGImageStyle*>(TOwnedCollection::Insert(aIndex)); }
  void Delete(int aIndex);
  TSVGImageStyle* GetItem(int aIndex) const { return static_cast<TSVGImageStyle*>(TOwnedCollection::GetItem(aIndex)); }
  void SetItem(int aIndex, const TSVGImageStyle* aValue);

 protected:
  void Notify(platform::rtl::TCollectionItem* aItem, platform::rtl::TCollectionNotification aAction) override;

 private:
  TVektBaseImageList* FImageList;
};

enum TSVGScalingKind : uint8_t { skReRender, skBestFitFromResolutions };

using TSVGImageListProgress = std::function<void(TVektBaseImageList* ASender, TSVGProgressStage aStage, int aIndex,
                                                 int aWidth, int aHeight, const std::string& aMsg)>;
using TSVGItemDrawEvent = std::function<void(TVektBaseImageList* Sender, int Index, TCanvas& Canvas, int X, int Y,
                                             unsigned Style, bool Enabled, bool& Handled)>;

class TVektBaseImageList : public platform::vcl::TDragImageList {
 public:
  TVektBaseImageList();
  ~TVektBaseImageList() override;

  // ---- Sources, supplied by the list kinds ----
  virtual int GetResolutionCount() const = 0;
  virtual int GetSVGCount() const = 0;
  virtual bool GetSVGIsEmpty(int aIndex) const = 0;
  virtual TSVGListItem* GetSVGItem(int aIndex) const = 0;
  virtual int GetSVGStyleCount() const = 0;
  virtual TSVGImageStyle* GetStyleItem(int aIndex) const = 0;
  virtual TSVGImageListResolution* GetResolutionByIndex(int aIndex) const = 0;
  // The image of (aSVGIndex, aStyleIndex) in the resolutions; -1 for none.
  virtual int CalcResolutionImageIndex(int aSVGIndex, int aStyleIndex) const = 0;
  virtual TSVGImageListResolution* FindBestFitResolution(int aWidth) const = 0;
  void CalcIndexes(int aIndex, int& aSVGIndex, int& aStyleIndex) const;

  // ---- Settings; a change renders every image again ----
  bool GetAutoViewbox() const { return FAutoViewbox; }
  void SetAutoViewbox(bool aValue);
  TSVGAspectRatioAlign GetAspectRatioAlign() const { return FAspectRatioAlign; }
  void SetAspectRatioAlign(TSVGAspectRatioAlign aValue);
  TSVGAspectRatioMeetOrSlice GetAspectRatioMeetOrSlice() const { return FAspectRatioMeetOrSlice; }
  void SetAspectRatioMeetOrSlice(TSVGAspectRatioMeetOrSlice aValue);
  TSVGRenderOptions GetRenderOptions() const { return FRenderOptions; }
  void SetRenderOptions(TSVGRenderOptions aValue);
  TSVGBufferQuality GetRenderQuality() const { return FRenderQuality; }
  void SetRenderQuality(TSVGBufferQuality aValue);
  TColor GetClearColor() const { return FClearColor; }
  void SetClearColor(TColor aValue);
  void SetMasked(bool aValue);
  void SetBkColor(TColor aValue);
  void SetColorDepth(TColorDepth aValue);
  // Inside an update bracket: every image renders at the new size.
  void SetSize(int aWidth, int aHeight) override;
  const std::string& GetExportFolder() const { return FExportFolder; }
  void SetExportFolder(const std::string& aValue) { FExportFolder = aValue; }
  TSVGExportImageType GetExportImageType() const { return FExportImageType; }
  void SetExportImageType(TSVGExportImageType aValue) { FExportImageType = aValue; }
  const std::string& GetExportSeparator() const { return FExportSeparator; }
  void SetExportSeparator(const std::string& aValue) { FExportSeparator = aValue; }
  TSVGScalingKind GetScalingKind() const { return FScalingKind; }
  void SetScalingKind(TSVGScalingKind aValue) { FScalingKind = aValue; }
  bool GetScaled() const { return FScaled; }
  void SetScaled(bool aValue) { FScaled = aValue; }
  double GetScale() const { return FScale; }
  bool GetNeedRecreateImages() const { return FNeedRecreateImages; }
  // Ignored while loading.
  void SetNeedRecreateImages(bool aValue);

  // ---- Updates ----
  void BeginUpdate() override;
  // The outermost end renders every image once when the list was marked.
  void EndUpdate() override;
  void Clear() override;
  virtual void RecreateImages();
  // How a list follows another one: clears, re-renders and item events.
  virtual void SVGImageListEvent(TSVGImageListEvent aEvent, int aIndex);

  // ---- Item and style changes (the collections call them) ----
  virtual void SVGInsert(int aIndex);
  virtual void SVGDelete(int aIndex);
  virtual void SVGUpdate(int aIndex);
  virtual void StyleInsert(int aIndex);
  virtual void StyleDelete(int aIndex);
  virtual void StyleUpdate(int aIndex);

  // ---- Documents ----
  // Parses image aIndex into aSVGRoot; a document that cannot be built or
  // parsed becomes the red "Error" document (OnProgress hears psParse).
  void ParseSVG(int aIndex, ISVGRoot* aSVGRoot);
  // A new root holding image aIndex; parse errors are swallowed.
  RefPtr<ISVGRoot> CreateSVGRoot(int aIndex);
  void SaveSVGToStream(int aIndex, platform::rtl::TStream& aStream);
  // Every style comes to name exactly the entities the items declare.
  void PurgeEntities();
  // Paints aRoot into aRect of aRC with the list's settings, cleared first
  // with aClear.
  void RenderSVG(ISVGRoot* aRoot, ISVGRenderContext* aRC, bool aClear, const TSVGRect& aRect);
  void RenderSVG(ISVGRoot* aRoot, TBitmap* aBitmap, bool aClear);
  // A 32-bit premultiplied bitmap, transparent.
  static RefPtr<TBitmap> CreateDefaultBitmap(int aWidth, int aHeight);
  RefPtr<ISVGRenderContext> CreateRC(TBitmap* aBitmap) const;
  // The bitmap as an image of the list's colour depth and, when aMask is
  // wanted and the list is masked, its mask.
  void ConvertToImageAndMask(const TBitmap& aSource, RefPtr<TBitmap>& aImage, RefPtr<TBitmap>* aMask) const;

  // ---- Drawing ----
  // Image aIndex at any width (the height follows the list's ratio).
  void Draw(TCanvas& aCanvas, int aX, int aY, int aWidth, int aIndex);
  using TCustomImageList::Draw;
  // The images side by side, each the list's size.
  void GetGlyph(const std::vector<int>& aIndexes, TBitmap& aBitmap);
  // Scales the list by aM / aD (re-rendering, or from the best resolution).
  void ChangeScale(int aM, int aD);

  // ---- Linked images ----
  void LinkedImageAdd(ISVGImageListLink* aImage);
  void LinkedImageRemove(ISVGImageListLink* aImage);
  void LinkedImagesNotify(TSVGImageListEvent aEvent, int aIndex);

  // ---- Export ----
  // The file name, without folder, made safe: empty for an index out of
  // range; raises "Unsuported export image type." for an unknown type.
  std::string ExportNameFormat(int aIndex, int aResolutionIndex, bool aMask);
  // Raises "Index out of range." and "Unsupported image type".
  void SaveImageToStream(platform::rtl::TStream& aStream, TSVGExportImageType aType, int aIndex, int aWidth,
                         int aHeight, bool aMask);
  // The type by the extension; the file is replaced only once the image is
  // complete.
  void SaveImageToFile(const std::string& aFilename, int aIndex, int aWidth, int aHeight, bool aMask);
  // Raises "Folder %s does not exist".
  void SaveImagesToExportFolder();
  // One picture per resolution; one at the list's size without any.
  RefPtr<platform::vcl::TIcon> CreateIcon(int aIndex);

  void Assign(const platform::rtl::TPersistent* aSource) override;
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;

  TSVGItemDrawEvent OnDrawItem;
  TSVGImageListProgress OnProgress;

 protected:
  void DoChange() override;
  void DoDraw(int aIndex, TCanvas& aCanvas, int aX, int aY, TDrawingStyle aStyle, TImageType aImageType,
              bool aEnabled) override;
  void Loaded() override;
  void DoProgress(TSVGProgressStage aStage, int aIndex, int aWidth, int aHeight, const std::string& aMsg);
  // The list's images, kept in step in every resolution too.
  virtual void AddBlankImages(int aCount);
  virtual void ImageMoveInternal(int aFrom, int aTo, bool aKeep);
  virtual void ImageReplaceInternal(int aIndex, ISVGRoot* aRoot);
  virtual void ImageDeleteInternal(int aIndex);
  virtual void UpdateImageListFromResolution(TSVGImageListResolution* aResolution);
  void StyleUpdateInternal(int aIndex);
  void SVGUpdateInternal(int aIndex);
  // Puts the images in the order aOrder gives (for every image, the index
  // it had, or -1 for one to render), then renders those.
  void ApplyImageOrder(const std::vector<int>& aOrder);
  // Fills aResolution with every image rendered at its size.
  void RenderResolution(TSVGImageListResolution& aResolution);
  bool IsLoadingList() const { return InState(platform::rtl::csLoading); }
  // Stores a setting that changes the pictures: every image renders again.
  template <class T>
  void ChangeSetting(T& aField, T aValue) {
    if (aField == aValue) return;
    aField = aValue;
    SetNeedRecreateImages(true);
    Change();
  }
  int UpdateCounter() const { return FUpdateCounter; }

 private:
  TSVGImageStyleRecord* StyleRecordOf(int aStyleIndex) const;
  // Draws image aIndex's picture at aWidth x aHeight into aBitmap.
  bool DrawScaled(TBitmap& aBitmap, int aIndex, int aWidth, int aHeight);

  int FDPIChangedMessageID = 0;
  bool FAutoViewbox = false;
  TSVGAspectRatioMeetOrSlice FAspectRatioMeetOrSlice = arMeet;
  TSVGAspectRatioAlign FAspectRatioAlign = arXMidYMid;
  TSVGRenderOptions FRenderOptions{sroFilters, sroClippath};
  TSVGBufferQuality FRenderQuality = bqHighQuality;
  TColor FClearColor = platform::vcl::clNone;
  std::vector<ISVGImageListLink*> FLinkedImageList;
  bool FNeedRecreateImages = false;
  int FUpdateCounter = 0;
  TSVGScalingKind FScalingKind = skReRender;
  double FScale = 1.0;
  bool FScaled = false;
  std::string FExportFolder;
  TSVGExportImageType FExportImageType = etPng;
  std::string FExportSeparator = "_";
};

class TVektCustomLinkedImageList;

class TVektCustomImageList : public TVektBaseImageList {
 public:
  TVektCustomImageList();
  ~TVektCustomImageList() override;

  int GetResolutionCount() const override { return FResolutions.GetCount(); }
  int GetSVGCount() const override { return FSVGItems.GetCount(); }
  bool GetSVGIsEmpty(int aIndex) const override;
  TSVGListItem* GetSVGItem(int aIndex) const override;
  int GetSVGStyleCount() const override { return FSVGStyles.GetCount(); }
  TSVGImageStyle* GetStyleItem(int aIndex) const override;
  TSVGImageListResolution* GetResolutionByIndex(int aIndex) const override { return FResolutions.Get(aIndex); }
  int CalcResolutionImageIndex(int aSVGIndex, int aStyleIndex) const override;
  TSVGImageListResolution* FindBestFitResolution(int aWidth) const override { return FResolutions.FindBestFit(aWidth); }

  TSVGListItemCollection& GetSVGItems() { return FSVGItems; }
  // Inside an update bracket: one render at its end.
  void SetSVGItems(const TSVGListItemCollection& aValue);
  TSVGImageStyleCollection& GetSVGStyles() { return FSVGStyles; }
  void SetSVGStyles(const TSVGImageStyleCollection& aValue);

  // The new item's index; a blank value or name keeps the placeholder or
  // the generated name.
  int AddSVG(const std::string& aValue, const std::string& aName = "");
  int InsertSVG(int aSVGIndex, const std::string& aValue, const std::string& aName = "");
  void ReplaceSVG(int aSVGIndex, const std::string& aValue, const std::string& aName = "");
  void DeleteSVG(int aSVGIndex);

  // A resolution aWidth wide holding every image: its position, which it
  // keeps when one is that wide already; -1 for a list of width 0.
  int ResolutionAdd(int aWidth);
  void ResolutionDelete(int aIndex);
  void ResolutionsClear();
  void ResolutionsRegister(const std::vector<int>& aResolutionWidths);
  const TSVGImageListResolutions& GetResolutions() const { return FResolutions; }

  // Applies template aTemplateID (0 .. 6; others change nothing).
  void SetTemplate(int aTemplateID);

  void LinkedImageListAdd(TVektCustomLinkedImageList* aList);
  void LinkedImageListRemove(TVektCustomLinkedImageList* aList);
  void LinkedImageListsNotify(TSVGImageListEvent aEvent, int aIndex);

  // The stored resolutions ("BitmapAdv").
  void WriteAdvData(platform::rtl::TStream& aStream) const;
  // Replaces the resolutions; raises EReadError for corrupt data, the list
  // unchanged.
  void ReadAdvData(platform::rtl::TStream& aStream);
  // Another image list with the same images and stored resolutions.
  bool Equal(const platform::rtl::TPersistent* aObj) const;

  void SVGInsert(int aIndex) override;
  void SVGDelete(int aIndex) override;
  void SVGUpdate(int aIndex) override;
  void StyleInsert(int aIndex) override;
  void StyleDelete(int aIndex) override;
  void StyleUpdate(int aIndex) override;
  void RecreateImages() override;
  void Clear() override;
  void Assign(const platform::rtl::TPersistent* aSource) override;
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;
  void DefineProperties(platform::rtl::TFiler& aFiler) override;

 protected:
  void AddBlankImages(int aCount) override;
  void ImageMoveInternal(int aFrom, int aTo, bool aKeep) override;
  void ImageReplaceInternal(int aIndex, ISVGRoot* aRoot) override;
  void ImageDeleteInternal(int aIndex) override;

 private:
  TSVGListItemCollection FSVGItems{this};
  TSVGImageStyleCollection FSVGStyles{this};
  TSVGImageListResolutions FResolutions;
  std::vector<TVektCustomLinkedImageList*> FLinkedImageListList;
};

class TVektCustomLinkedImageList : public TVektBaseImageList {
 public:
  TVektCustomLinkedImageList() = default;
  ~TVektCustomLinkedImageList() override;

  int GetResolutionCount() const override;
  int GetSVGCount() const override;
  bool GetSVGIsEmpty(int aIndex) const override;
  TSVGListItem* GetSVGItem(int aIndex) const override;
  int GetSVGStyleCount() const override;
  TSVGImageStyle* GetStyleItem(int aIndex) const override;
  TSVGImageListResolution* GetResolutionByIndex(int aIndex) const override;
  int CalcResolutionImageIndex(int aSVGIndex, int aStyleIndex) const override;
  TSVGImageListResolution* FindBestFitResolution(int aWidth) const override;

  TVektCustomImageList* GetParentImageList() const { return FParentImageList; }
  void SetParentImageList(TVektCustomImageList* aValue);
  int GetParentStyleIndex() const { return FParentStyleIndex; }
  void SetParentStyleIndex(int aValue);

  // Follows the parent's item events, clears and re-renders, and renders
  // again on its style events (deferred inside an update); on the parent's
  // end it empties.
  void SVGImageListEvent(TSVGImageListEvent aEvent, int aIndex) override;
  void Assign(const platform::rtl::TPersistent* aSource) override;
  void PublishProperties(platform::rtl::TPropertyPublisher& aPublisher) override;

 protected:
  void Notification(platform::rtl::TComponent* aComponent, platform::rtl::TOperation aOperation) override;
  // A parent stored by name is found among the owner's components.
  void Loaded() override;

 private:
  // The parent's style shown: ParentStyleIndex when it names one.
  int ParentStyle(int aStyleIndex) const;

  std::string FParentName;

  TVektCustomImageList* FParentImageList = nullptr;
  int FParentStyleIndex = -1;
};

// The registered classes form files name.
class TVektImageList : public TVektCustomImageList {
 public:
  std::string ClassName() const override { return "TVektImageList"; }
};

class TVektLinkedImageList : public TVektCustomLinkedImageList {
 public:
  std::string ClassName() const override { return "TVektLinkedImageList"; }
};

// Makes the list classes known to form files by their names.
void RegisterImageListClasses();

// The names of the templates, by identifier.
extern const char* const kSVGImageListTemplateNames[7];

}  // namespace vekt::vcl
