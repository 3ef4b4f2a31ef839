#pragma once
// What the image-list editor asks of one widget set's image lists. Each
// widget set implements it once over its own TVektImageList and
// TVektLinkedImageList; the adaptor owns the working copy the editor
// changes, and nothing here ever touches the list being edited except
// LoadFrom (which reads it) and StoreTo (which writes it, on OK).

#include <cstdint>
#include <string>
#include <vector>

#include "Common/Core/Enumerations.h"
#include "Common/ImageLists/ImageListTypes.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

namespace vekt {

// The settings the editor reads and writes as plain numbers: enumerations
// by ordinal, booleans as 0 and 1, colours as the widget set's colour
// value, render options as their set's bits. A widget set without a
// setting answers 0 and ignores writes.
enum class TSVGEditorSetting : uint8_t {
  AutoViewbox, AspectRatioAlign, AspectRatioMeetOrSlice, ClearColor, BkColor, ColorDepth, Masked,
  RenderOptions, RenderQuality, ScalingKind, Scaled, ExportImageType
};

// How the working copy tells the editor of its changes and its progress.
class ISVGEditorListEvents {
 public:
  virtual void ImageListChange() = 0;
  virtual void Progress(TSVGProgressStage aStage, int aIndex, int aWidth, int aHeight, const std::string& aMsg) = 0;

 protected:
  ~ISVGEditorListEvents() = default;
};

class TSVGEditorListAdaptor {
 public:
  virtual ~TSVGEditorListAdaptor() = default;

  // The editor that hears the working copy's changes (null: none).
  virtual void SetEvents(ISVGEditorListEvents* aEvents) = 0;

  // ---- The working copy ----
  // Copies aSource (an image list or a linked image list of this widget
  // set) into a working copy of its kind. Any other source raises the
  // general exception class with "Not an TVektImageList or
  // TVektLinkedImageList".
  virtual void LoadFrom(platform::rtl::TComponent* aSource) = 0;
  // Copies the working copy into aTarget when both are of one kind; any
  // other combination changes nothing.
  virtual void StoreTo(platform::rtl::TComponent* aTarget) = 0;
  // False only when no working copy exists.
  virtual bool HasWorkingList() const = 0;
  // The working copy is a linked image list.
  virtual bool IsLinked() const = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;

  // ---- Counts and size ----
  virtual int Count() const = 0;
  virtual int SVGCount() const = 0;
  virtual int SVGStyleCount() const = 0;
  virtual int ImageWidth() const = 0;
  virtual int ImageHeight() const = 0;
  // Every image renders again at that size.
  virtual void SetImageSize(int aWidth, int aHeight) = 0;

  // ---- Items (an image list only; a linked copy changes nothing) ----
  virtual std::string SVGName(int aIndex) const = 0;
  virtual platform::rtl::TStringList SVGLines(int aIndex) const = 0;
  virtual void SetSVGName(int aIndex, const std::string& aName) = 0;
  // The new item's index, -1 for a linked copy.
  virtual int AddSVG(const std::string& aValue, const std::string& aName) = 0;
  virtual int InsertSVG(int aIndex, const std::string& aValue, const std::string& aName) = 0;
  virtual void ReplaceSVG(int aIndex, const std::string& aValue, const std::string& aName) = 0;
  virtual void DeleteSVG(int aIndex) = 0;
  // Item aFrom takes position aTo in its collection.
  virtual void MoveSVG(int aFrom, int aTo) = 0;
  virtual void Clear() = 0;
  virtual void RecreateImages() = 0;

  // ---- Styles (an image list only) ----
  virtual std::string StyleName(int aIndex) const = 0;
  virtual void SetStyleName(int aIndex, const std::string& aName) = 0;
  // A new style of type ostNone; a non-empty aName becomes its name.
  virtual void AddStyle(const std::string& aName) = 0;
  virtual void DeleteStyle(int aIndex) = 0;
  virtual TSVGOuterSVGType OuterSVGType(int aIndex) const = 0;
  virtual void SetOuterSVGType(int aIndex, TSVGOuterSVGType aType) = 0;
  virtual platform::rtl::TStringList OuterSVG(int aIndex) const = 0;
  virtual void SetOuterSVG(int aIndex, const platform::rtl::TStringList& aLines) = 0;
  virtual platform::rtl::TStringList EntityNames(int aIndex) const = 0;
  virtual platform::rtl::TStringList EntityValues(int aIndex) const = 0;
  virtual void SetEntityValues(int aIndex, const platform::rtl::TStringList& aValues) = 0;
  // Every style comes to name exactly the entities the items declare.
  virtual void PurgeEntities() = 0;

  // ---- Resolutions ----
  virtual int ResolutionCount() const = 0;
  // The pixel size of resolution aIndex.
  virtual int ResolutionWidth(int aIndex) const = 0;
  virtual int ResolutionHeight(int aIndex) const = 0;
  virtual void ResolutionsClear() = 0;
  virtual void ResolutionsRegister(const std::vector<int>& aWidths) = 0;

  // ---- Settings and templates ----
  virtual int64_t GetSetting(TSVGEditorSetting aSetting) const = 0;
  virtual void SetSetting(TSVGEditorSetting aSetting, int64_t aValue) = 0;
  virtual std::string ExportFolder() const = 0;
  virtual void SetExportFolder(const std::string& aValue) = 0;
  virtual std::string ExportSeparator() const = 0;
  virtual void SetExportSeparator(const std::string& aValue) = 0;
  // The names the template box offers, by identifier (none: no templates).
  virtual std::vector<std::string> TemplateNames() const = 0;
  virtual void SetTemplate(int aTemplateID) = 0;
  // The names of the widget set's colour depths, by ordinal (none: the
  // widget set has no colour depth).
  virtual std::vector<std::string> ColorDepthNames() const = 0;

  // ---- Parent of a linked copy ----
  virtual platform::rtl::TComponent* ParentImageList() const = 0;
  // Null, or an image list of this widget set (anything else is null).
  virtual void SetParentImageList(platform::rtl::TComponent* aParent) = 0;
  // The style count of aParent (an image list of this widget set), else 0.
  virtual int StyleCountOf(platform::rtl::TComponent* aParent) const = 0;
  virtual int ParentStyleIndex() const = 0;
  virtual void SetParentStyleIndex(int aValue) = 0;

  // ---- Export ----
  virtual std::string ExportNameFormat(int aIndex, int aResolutionIndex) = 0;
  virtual void SaveImagesToExportFolder(bool aSourceItems) = 0;
};

}  // namespace vekt
