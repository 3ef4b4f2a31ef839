/*
 * Builds the two sets of switches, captions and choices that adapt one editor core to its widget
 * sets. Each factory starts from the defaults in the struct and fills in the lists, so a change to
 * a default reaches both unless a factory overrides it.
 */
#include "Common/ImageListEditor/EditorBinding.h"

#include <iterator>

namespace vekt {

// Sets no switches, because the struct's defaults already describe the desktop editor.
TSVGImageListEditorBinding TSVGImageListEditorBinding::Desktop() {
  TSVGImageListEditorBinding binding;
  binding.Pages = {{TSVGEditorPage::Bitmaps, "Bitmaps"},
                   {TSVGEditorPage::SVG, "SVG"},
                   {TSVGEditorPage::Styles, "Styles"},
                   {TSVGEditorPage::ParentList, "Parent list"},
                   {TSVGEditorPage::Export, "Export"}};
  binding.ExportTypes = {etBmp, etJpg, etPng, etIco, etSvg};
  binding.AspectRatioAlignNames = {"None",        "X-Min Y-Min", "X-Mid Y-Min", "X-Max Y-Min", "X-Min Y-Mid",
                                   "X-Mid Y-Mid", "X-Max Y-Mid", "X-Min Y-Max", "X-Mid Y-Max", "X-Max Y-Max"};
  binding.AspectRatioMeetOrSliceNames = {"Meet", "Slice"};
  binding.ScalingKindNames = {"Re-Render", "From resolutions"};
  return binding;
}

// Overrides the defaults that differ and leaves ScalingKindNames empty.
TSVGImageListEditorBinding TSVGImageListEditorBinding::CrossPlatform() {
  TSVGImageListEditorBinding binding;
  binding.GridHeaderRow = false;
  binding.ScaledOutsideWorkingCopy = false;
  binding.SizeEditRaises = false;
  binding.PurgeWithoutSelectedStyle = false;
  binding.StyleNameTrimmed = false;
  binding.HasExportSourceItems = true;
  // Tab order is the order of this list: Export comes before the parent list here, the reverse of
  // the desktop.
  binding.Pages = {{TSVGEditorPage::Bitmaps, "Bitmaps"},
                   {TSVGEditorPage::SVG, "SVG"},
                   {TSVGEditorPage::Styles, "Style"},
                   {TSVGEditorPage::Export, "Export"},
                   {TSVGEditorPage::ParentList, "Parent list"}};
  // The cross-platform lists write no icons.
  binding.ExportTypes = {etBmp, etJpg, etPng, etSvg};
  binding.AspectRatioAlignNames = {"arNone",     "arXMinYMin", "arXMidYMin", "arXMaxYMin", "arXMinYMid",
                                   "arXMidYMid", "arXMaxYMid", "arXMinYMax", "arXMidYMax", "arXMaxYMax"};
  binding.AspectRatioMeetOrSliceNames = {"arMeet", "arSlice"};
  return binding;
}

// A value past the end of the name table gives an empty string instead of reading beyond it.
const char* ExportImageTypeName(TSVGExportImageType aType) {
  return aType < std::size(kExportImageTypeNames) ? kExportImageTypeNames[aType] : "";
}

}  // namespace vekt
