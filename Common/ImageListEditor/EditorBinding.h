#pragma once
// Where the desktop and the cross-platform image-list editors differ. One
// editor core serves both; each widget set's dialog passes its binding.

#include <string>
#include <vector>

#include "Common/ImageLists/ImageListTypes.h"

namespace vekt {

enum class TSVGEditorPage : uint8_t { Bitmaps, SVG, Styles, ParentList, Export };

struct TSVGEditorPageInfo {
  TSVGEditorPage Page;
  std::string Caption;
};

struct TSVGImageListEditorBinding {
  // The item grid has a header row above the items (the desktop draw
  // grid's fixed row); without it row 0 is the first item.
  bool GridHeaderRow = true;
  // The list's Scaled lives in the editor while the working copy renders
  // unscaled; templates set it, the preview shows the scaled sizes and
  // "Scaling kind" follows it.
  bool ScaledOutsideWorkingCopy = true;
  // A base width or height that is not an integer raises the conversion
  // error (EConvertError); otherwise it is ignored.
  bool SizeEditRaises = true;
  // Entities are purged on every refresh; otherwise only with a selected
  // style.
  bool PurgeWithoutSelectedStyle = true;
  // A style name is trimmed and a blank one ignored; otherwise the edit's
  // text is taken as it is.
  bool StyleNameTrimmed = true;
  // The "Export source items" check box is offered.
  bool HasExportSourceItems = false;
  // The pages in tab order.
  std::vector<TSVGEditorPageInfo> Pages;
  // The export types the type box offers, in its order.
  std::vector<TSVGExportImageType> ExportTypes;
  std::vector<std::string> AspectRatioAlignNames;
  std::vector<std::string> AspectRatioMeetOrSliceNames;
  std::vector<std::string> ScalingKindNames;

  static TSVGImageListEditorBinding Desktop();
  static TSVGImageListEditorBinding CrossPlatform();
};

// "etBmp", "etJpg", ...
const char* ExportImageTypeName(TSVGExportImageType aType);

}  // namespace vekt
