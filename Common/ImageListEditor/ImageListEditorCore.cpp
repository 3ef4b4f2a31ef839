/*
 * Holds the state and the actions of the image list editor dialog without touching any control. A
 * click or exit handler checks its input, changes the working copy through FAdaptor and stores
 * what the dialog should show, and Notify then tells the dialog which parts to redraw. Changes of
 * the working copy come back through ImageListChange, which rebuilds the derived texts, lines and
 * grid position unless an update bracket is open. AssignParentImageListNames should run before
 * AssignFromImageList, because InitSettings looks up the current parent among those names. Nothing
 * reaches the user's list until AssignToImageList.
 */
#include "Common/ImageListEditor/ImageListEditorCore.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "Common/Core/Dimensions.h"
#include "Common/Elements/ValueScope.h"
#include "Common/ImageLists/ExportNames.h"
#include "Common/ImageLists/ImageIndexes.h"
#include "Common/ImageLists/ListItemProperties.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace vekt {

namespace rtl = platform::rtl;

namespace {

// An SVG file added to a list is held as text in the list and in every form
// file that stores it; anything larger is refused before it is read.
constexpr std::uintmax_t kMaxSVGFileSize = 64u << 20;

// Text made up of blanks alone gives an empty string, and inner blanks stay: " 32 \n" becomes
// "32".
std::string Trim(const std::string& aText) {
  const size_t first = aText.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = aText.find_last_not_of(" \t\r\n");
  return aText.substr(first, last - first + 1);
}

// The limit is 67,108,864 bytes, and a file of exactly that size is still read.
std::string ReadTextFile(const std::string& aFileName) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(aFileName, error);
  // A failed size query is not reported here. The load below then meets the missing or unreadable
  // file and raises its own error.
  if (!error && size > kMaxSVGFileSize)
    throw rtl::EFOpenError(rtl::Format("Cannot open file \"%s\". The file is too large", {aFileName}));
  rtl::TStringList lines;
  lines.LoadFromFile(aFileName);
  return lines.Text();
}

// The case of the extension does not matter, so "icon.SVG" passes. A file named just ".svg" does
// not, since the standard library sees a name without extension there.
bool IsSVGFileName(const std::string& aFileName) {
  std::string extension = std::filesystem::path(aFileName).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".svg";
}

// Runs aBody inside the editor's and the working list's update brackets,
// closing both when it raises.
template <class Body>
void InBrackets(TSVGImageListEditorCore& aCore, TSVGEditorListAdaptor& aList, bool aListBracket, Body&& aBody) {
  // The editor's bracket opens first and closes last. When the list's own EndUpdate reports a
  // change, the editor's counter is still above zero and ImageListChange ignores it, so one
  // refresh follows at the end, however many changes aBody made.
  aCore.BeginUpdate();
  if (aListBracket) aList.BeginUpdate();
  try {
    aBody();
  } catch (...) {
    if (aListBracket) aList.EndUpdate();
    aCore.EndUpdate();
    throw;
  }
  if (aListBracket) aList.EndUpdate();
  aCore.EndUpdate();
}

}  // namespace

// The adaptor is held by reference and must outlive this object, whose destructor still calls it.
// The current row starts on the first row below any header.
TSVGImageListEditorCore::TSVGImageListEditorCore(TSVGEditorListAdaptor& aAdaptor,
                                                 TSVGImageListEditorBinding aBinding)
    : FAdaptor(aAdaptor), FBinding(std::move(aBinding)) {
  FCurRow = RowOffset();
  FAdaptor.SetEvents(this);
}

TSVGImageListEditorCore::~TSVGImageListEditorCore() { FAdaptor.SetEvents(nullptr); }

// The negated comparison also catches NaN, for which every comparison is false. Negative and
// infinite heights become 0 as well, so the layouts never calculate with them.
void TSVGImageListEditorCore::SetTextHeight(double aValue) {
  if (!(aValue >= 0) || !std::isfinite(aValue)) aValue = 0;
  FTextHeight = aValue;
}

// aWhat is a set of ec bits naming the parts of the state that changed. Without a handler, or with
// no bits set, nothing happens.
void TSVGImageListEditorCore::Notify(unsigned aWhat) {
  if (!OnChange || aWhat == 0) return;
  // The dialog copies the state into its controls now; their change events
  // must not write it back.
  TValueScope<bool> scope(FNotifying, true);
  OnChange(aWhat);
}

void TSVGImageListEditorCore::CheckList() const {
  if (!FAdaptor.HasWorkingList()) throw rtl::Exception("No imagelist assigned");
}

// ---- Loading and writing back ----

void TSVGImageListEditorCore::AssignFromImageList(rtl::TComponent* aImageList) {
  // Loading comes first because the settings below are read from the new working copy. A source of
  // the wrong type raises here and leaves FScaled and the settings as they were.
  FAdaptor.LoadFrom(aImageList);
  // Read before the next step clears it in the working copy. From here on FScaled is the one place
  // that holds the user's choice.
  if (FBinding.ScaledOutsideWorkingCopy) {
    // The working copy renders unscaled; the editor keeps the list's Scaled.
    FScaled = FAdaptor.GetSetting(TSVGEditorSetting::Scaled) != 0;
    FAdaptor.SetSetting(TSVGEditorSetting::Scaled, 0);
  }
  InitSettings();
}

// When the editor keeps Scaled itself, the value is put into the working copy just for the time of
// the copying.
void TSVGImageListEditorCore::AssignToImageList(rtl::TComponent* aImageList) {
  if (!FBinding.ScaledOutsideWorkingCopy) {
    FAdaptor.StoreTo(aImageList);
    return;
  }
  // The list takes the editor's Scaled with the rest of the copy.
  FAdaptor.SetSetting(TSVGEditorSetting::Scaled, FScaled ? 1 : 0);
  // Scaled goes back to 0 on both ways out, so the working copy keeps rendering unscaled even if
  // the target raises.
  try {
    FAdaptor.StoreTo(aImageList);
  } catch (...) {
    FAdaptor.SetSetting(TSVGEditorSetting::Scaled, 0);
    throw;
  }
  FAdaptor.SetSetting(TSVGEditorSetting::Scaled, 0);
}

void TSVGImageListEditorCore::AssignParentImageListNames(
    const std::vector<std::pair<std::string, rtl::TComponent*>>& aNames) {
  FParentLines = {""};
  FParentObjects = {nullptr};
  for (const auto& [name, component] : aNames) {
    FParentLines.push_back(name);
    FParentObjects.push_back(component);
  }
  FParentLine = -1;
  Notify(ecSettings);
}

void TSVGImageListEditorCore::FillParentStyleLines(rtl::TComponent* aParent) {
  FParentStyleLines = {"-1"};
  const int styles = aParent ? FAdaptor.StyleCountOf(aParent) : 0;
  for (int s = 0; s < styles; ++s) FParentStyleLines.push_back(rtl::IntToStr(s));
  FParentStyleLine = -1;
}

// Reads the whole working copy into FSettings, then refreshes the rest through ImageListChange.
// FInitializing stays set for all of it, including the notifications.
void TSVGImageListEditorCore::InitSettings() {
  CheckList();
  TValueScope<bool> scope(FInitializing, true);
  TSVGEditorSettings& s = FSettings;
  const auto setting = [this](TSVGEditorSetting aSetting) { return FAdaptor.GetSetting(aSetting); };
  // Without names there is nothing to choose from, and -1 stands for no selection. The scaling
  // kind below follows the same rule.
  s.ColorDepthIndex = FAdaptor.ColorDepthNames().empty() ? -1 : int(setting(TSVGEditorSetting::ColorDepth));
  const auto type = static_cast<TSVGExportImageType>(setting(TSVGEditorSetting::ExportImageType));
  // The stored index is a position in the binding's list of export types, not the enumerator's
  // value. A type that this list does not offer shows as -1.
  const auto typeAt = std::find(FBinding.ExportTypes.begin(), FBinding.ExportTypes.end(), type);
  s.ExportImageTypeIndex =
      typeAt == FBinding.ExportTypes.end() ? -1 : int(typeAt - FBinding.ExportTypes.begin());
  s.AspectRatioAlignIndex = int(setting(TSVGEditorSetting::AspectRatioAlign));
  s.AspectRatioMeetOrSliceIndex = int(setting(TSVGEditorSetting::AspectRatioMeetOrSlice));
  s.ScalingKindIndex = FBinding.ScalingKindNames.empty() ? -1 : int(setting(TSVGEditorSetting::ScalingKind));
  s.RenderQualityIndex = int(setting(TSVGEditorSetting::RenderQuality));
  s.ClearColor = setting(TSVGEditorSetting::ClearColor);
  s.BackColor = setting(TSVGEditorSetting::BkColor);
  s.Masked = setting(TSVGEditorSetting::Masked) != 0;
  s.AutoViewbox = setting(TSVGEditorSetting::AutoViewbox) != 0;
  const auto options = TSVGRenderOptions::FromBits(uint64_t(setting(TSVGEditorSetting::RenderOptions)));
  s.Clippaths = options.Contains(sroClippath);
  s.Filters = options.Contains(sroFilters);
  // Taken from the editor and not from the working copy, where Scaled is held at 0 if the binding
  // keeps it outside.
  s.Scaled = FScaled;
  s.WidthText = rtl::IntToStr(FAdaptor.ImageWidth());
  s.HeightText = rtl::IntToStr(FAdaptor.ImageHeight());
  s.ExportSeparator = FAdaptor.ExportSeparator();
  s.ExportFolder = FAdaptor.ExportFolder();

  FParentStyleLines = {"-1"};
  FParentStyleLine = -1;
  if (FAdaptor.IsLinked()) {
    rtl::TComponent* parent = FAdaptor.ParentImageList();
    FParentLine = -1;
    if (parent) {
      FillParentStyleLines(parent);
      // A parent that was not among the assigned names still fills the style lines, but no parent
      // line is selected.
      const auto at = std::find(FParentObjects.begin(), FParentObjects.end(), parent);
      if (at != FParentObjects.end()) FParentLine = int(at - FParentObjects.begin());
    }
    const auto line =
        std::find(FParentStyleLines.begin(), FParentStyleLines.end(), rtl::IntToStr(FAdaptor.ParentStyleIndex()));
    FParentStyleLine = line == FParentStyleLines.end() ? -1 : int(line - FParentStyleLines.begin());
  }
  EnabledUpdate();
  Notify(ecSettings | ecEnabled);
  ImageListChange();
}

// The counter stops at zero, so a surplus call does not push it below and block later refreshes.
// With nested brackets the refresh waits for the outermost one.
void TSVGImageListEditorCore::EndUpdate() {
  if (FUpdateCounter > 0) --FUpdateCounter;
  if (FUpdateCounter == 0) ImageListChange();
}

// Does nothing inside an update bracket, during its own refresh or without a working list. A
// change reported within a bracket is not lost, since EndUpdate calls this method again.
void TSVGImageListEditorCore::ImageListChange() {
  if (FUpdateCounter > 0 || FRefreshing || !FAdaptor.HasWorkingList()) return;
  // Purging entities may tell the list of changes; this refresh reads
  // everything afresh anyway.
  TValueScope<bool> scope(FRefreshing, true);
  StyleUpdate();
  StylesListBoxUpdate();
  ResolutionsListBoxUpdate();
  // Has to run before the next two steps: it moves the current cell back into the grid, and the
  // memo and the export name are both read from that cell.
  GridUpdate();
  UpdateSVGMemo();
  ExportNameUpdate();
  Notify(ecStyles | ecResolutions | ecGrid | ecPreview | ecMemo | ecExportName);
}

void TSVGImageListEditorCore::Progress(TSVGProgressStage aStage, int aIndex, int aWidth, int aHeight,
                                       const std::string& aMsg) {
  FProgressText = ProgressMessage(aStage, aIndex, aWidth, aHeight, aMsg);
  Notify(ecProgress);
}

// Stage psRender, index 3, size 32 by 32 and the message "done" give "Render image: 3 width: 32
// height: 32 done". A stage outside the three cases reads "Unknown".
std::string TSVGImageListEditorCore::ProgressMessage(TSVGProgressStage aStage, int aIndex, int aWidth,
                                                     int aHeight, const std::string& aMsg) {
  const char* stage = "Unknown";
  switch (aStage) {
    case psParse: stage = "Parse"; break;
    case psRender: stage = "Render"; break;
    case psResample: stage = "Resample"; break;
  }
  return rtl::Format("%s image: %d width: %d height: %d %s", {stage, aIndex, aWidth, aHeight, aMsg});
}

// ---- Facade ----

int TSVGImageListEditorCore::Count() const {
  // This and the following facade methods check first, so that a missing list raises the same
  // message everywhere.
  CheckList();
  return FAdaptor.Count();
}

int TSVGImageListEditorCore::SVGCount() const {
  CheckList();
  return FAdaptor.SVGCount();
}

int TSVGImageListEditorCore::SVGStyleCount() const {
  CheckList();
  return FAdaptor.SVGStyleCount();
}

int TSVGImageListEditorCore::ResolutionCount() const {
  CheckList();
  return FAdaptor.ResolutionCount();
}

int TSVGImageListEditorCore::ImageWidth() const {
  CheckList();
  return FAdaptor.ImageWidth();
}

int TSVGImageListEditorCore::ImageHeight() const {
  CheckList();
  return FAdaptor.ImageHeight();
}

// Changes the editor's own value and leaves the working copy alone. AssignToImageList brings it
// into the list later, and the preview follows because its set of sizes depends on it.
void TSVGImageListEditorCore::SetScaled(bool aValue) {
  FScaled = aValue;
  FSettings.Scaled = aValue;
  EnabledUpdate();
  Notify(ecEnabled | ecPreview);
}

// Switching to the same state returns early and sends no notification.
void TSVGImageListEditorCore::SetSVGEditing(bool aValue) {
  if (FSVGEditing == aValue) return;
  FSVGEditing = aValue;
  EnabledUpdate();
  Notify(ecEnabled);
}

// Gives -1 while the current row is a header row or there is none. With a row offset of 1, row 3
// is item 2 and row 0 gives -1. There is no upper check here, so callers compare the result with
// the number of items.
int TSVGImageListEditorCore::CurSVGIndex() const {
  const int index = FCurRow - RowOffset();
  return FCurRow >= 0 && index >= 0 ? index : -1;
}

int TSVGImageListEditorCore::CurBitmapIndex() const { return CellIndex(FCurCol, FCurRow); }

// A linked list has no items of its own to edit: adding and inserting return -1, while replacing
// and deleting do nothing.
int TSVGImageListEditorCore::SVGAdd(const std::string& aValue, const std::string& aName) {
  CheckList();
  return FAdaptor.IsLinked() ? -1 : FAdaptor.AddSVG(aValue, aName);
}

int TSVGImageListEditorCore::SVGInsert(int aIndex, const std::string& aValue, const std::string& aName) {
  CheckList();
  return FAdaptor.IsLinked() ? -1 : FAdaptor.InsertSVG(aIndex, aValue, aName);
}

void TSVGImageListEditorCore::SVGReplace(int aIndex, const std::string& aValue, const std::string& aName) {
  CheckList();
  if (!FAdaptor.IsLinked()) FAdaptor.ReplaceSVG(aIndex, aValue, aName);
}

// Negative indexes are ignored, which lets DeleteClick pass CurSVGIndex on without looking whether
// a row is selected.
void TSVGImageListEditorCore::Delete(int aIndex) {
  CheckList();
  if (aIndex >= 0 && !FAdaptor.IsLinked()) FAdaptor.DeleteSVG(aIndex);
}

void TSVGImageListEditorCore::Clear() {
  CheckList();
  FAdaptor.Clear();
}

void TSVGImageListEditorCore::RecreateImages() {
  CheckList();
  FAdaptor.RecreateImages();
}

// ---- Top bar ----

void TSVGImageListEditorCore::AddFiles(const std::vector<std::string>& aFileNames, bool aOnlySVG) {
  // Dropped files pass aOnlySVG: other file types are skipped without a message, and the list's
  // own bracket stays closed. In both cases the editor refreshes once at the end. If a file cannot
  // be read, the exception ends the loop, the files added before it stay, and the brackets are
  // closed.
  InBrackets(*this, FAdaptor, !aOnlySVG, [&] {
    for (const std::string& file : aFileNames) {
      if (aOnlySVG && !IsSVGFileName(file)) continue;
      SVGAdd(ReadTextFile(file), ExtractName(file));
    }
  });
}

void TSVGImageListEditorCore::AddFromFileClick() {
  if (!HasItemList() || !Choosers.OpenFiles) return;
  std::vector<std::string> files;
  if (!Choosers.OpenFiles(true, files)) return;
  AddFiles(files, false);
}

// The row is checked before the chooser opens, so the user is not asked for a file that has
// nothing to replace. Of the files returned, the first one is used.
void TSVGImageListEditorCore::ReplaceClick() {
  const int index = CurSVGIndex();
  if (!HasItemList() || index < 0 || index >= FAdaptor.SVGCount() || !Choosers.OpenFiles) return;
  std::vector<std::string> files;
  if (!Choosers.OpenFiles(false, files) || files.empty()) return;
  SVGReplace(index, ReadTextFile(files.front()), ExtractName(files.front()));
}

void TSVGImageListEditorCore::AddClick() { SVGAdd("", ""); }

// Needs an existing current item to insert before. On an empty list nothing happens, and AddClick
// is the way to a first item.
void TSVGImageListEditorCore::InsertClick() {
  const int index = CurSVGIndex();
  if (index >= 0 && index < SVGCount()) SVGInsert(index, "", "");
}

void TSVGImageListEditorCore::DeleteClick() { Delete(CurSVGIndex()); }

void TSVGImageListEditorCore::ClearClick() { Clear(); }

void TSVGImageListEditorCore::DropFiles(const std::vector<std::string>& aFileNames) {
  if (!HasItemList()) return;
  AddFiles(aFileNames, true);
}

// A linked list takes no template, but its settings are still read again.
void TSVGImageListEditorCore::TemplateSelect(int aItemIndex) {
  if (!Writable() || aItemIndex < 0) return;
  if (HasItemList()) {
    FAdaptor.BeginUpdate();
    try {
      FAdaptor.SetTemplate(aItemIndex);
    } catch (...) {
      FAdaptor.EndUpdate();
      throw;
    }
    FAdaptor.EndUpdate();
    // The template may have set Scaled in the working copy. As in AssignFromImageList, the value
    // moves to the editor and the copy goes back to unscaled.
    if (FBinding.ScaledOutsideWorkingCopy) {
      FScaled = FAdaptor.GetSetting(TSVGEditorSetting::Scaled) != 0;
      FAdaptor.SetSetting(TSVGEditorSetting::Scaled, 0);
    }
  }
  InitSettings();
}

// ---- Pages ----

void TSVGImageListEditorCore::SetActivePage(TSVGEditorPage aPage) {
  // The memo is filled only while the SVG page is active, so it has to be brought up to date when
  // the page changes.
  FActivePage = aPage;
  UpdateSVGMemo();
  Notify(ecMemo);
}

// Without a working list the editor counts as not linked, so the pages for an ordinary list show.
// Caption follows the same rule.
bool TSVGImageListEditorCore::PageVisible(TSVGEditorPage aPage) const {
  const bool linked = FAdaptor.HasWorkingList() && FAdaptor.IsLinked();
  switch (aPage) {
    case TSVGEditorPage::Bitmaps:
    case TSVGEditorPage::Export: return true;
    case TSVGEditorPage::SVG:
    case TSVGEditorPage::Styles: return !linked;
    case TSVGEditorPage::ParentList: return linked;
  }
  return false;
}

std::string TSVGImageListEditorCore::Caption() const {
  return FAdaptor.HasWorkingList() && FAdaptor.IsLinked() ? "Vekt Linked image list editor"
                                                          : "Vekt Image list editor";
}

// An ordinary list has two states: while an SVG is being edited the memo is enabled and the grid,
// the buttons and Ok are not, and otherwise it is the reverse. For a linked list the editing state
// plays no part: its items cannot be changed, but export, grid and Ok remain.
void TSVGImageListEditorCore::EnabledUpdate() {
  TSVGEditorEnabled& e = FEnabled;
  e.BackColor = FAdaptor.GetSetting(TSVGEditorSetting::Masked) != 0;
  e.AspectRatio = FAdaptor.GetSetting(TSVGEditorSetting::AutoViewbox) != 0;
  e.ScalingKind = FScaled;
  if (!FAdaptor.IsLinked()) {
    e.Resolutions = true;
    e.Template = e.TopButtons = e.Export = e.Edit = e.Ok = e.Grid = !FSVGEditing;
    e.Memo = FSVGEditing;
  } else {
    e.Resolutions = e.Template = e.TopButtons = e.Edit = e.Memo = false;
    e.Export = e.Ok = e.Grid = true;
  }
}

// ---- Grid ----

void TSVGImageListEditorCore::GridUpdate() {
  if (FUpdateCounter > 0) return;
  // With a row offset of 1 and three items there are 4 rows, so a current row of 6 becomes 3.
  // Column 0 holds the numbers, hence one column more than there are styles.
  const int rows = FAdaptor.SVGCount() + RowOffset();
  const int cols = EffectiveStyleCount(FAdaptor.SVGStyleCount()) + 1;
  if (FCurRow >= rows) FCurRow = rows - 1;
  // Emptying the list puts the current row above the first item, where CurSVGIndex gives -1. Once
  // items exist again, this line selects the first of them.
  if (FCurRow < RowOffset() && rows > RowOffset()) FCurRow = RowOffset();
  // std::clamp requires that its lower bound is not above the upper one, so EffectiveStyleCount
  // has to give at least 1.
  FCurCol = std::clamp(FCurCol, 1, cols - 1);
}

// Rows are at least 16 high, and columns at least 16 wide. Images 32 wide with two styles give the
// column widths 16, 32 and 32, the first being the number column.
TSVGEditorGridLayout TSVGImageListEditorCore::GridLayout() const {
  TSVGEditorGridLayout layout;
  layout.FixedRows = RowOffset();
  layout.RowCount = FAdaptor.SVGCount() + RowOffset();
  layout.ColCount = EffectiveStyleCount(FAdaptor.SVGStyleCount()) + 1;
  layout.RowHeight = std::max(16.0, FTextHeight + FAdaptor.ImageHeight());
  const int width = FAdaptor.ImageWidth() > 15 ? FAdaptor.ImageWidth() : 16;
  layout.ColWidths.assign(size_t(layout.ColCount), double(width));
  layout.ColWidths[0] = 16;
  return layout;
}

// Images are numbered item by item, and within an item style by style. With three styles and a row
// offset of 1, column 2 in row 3 is item 2 and gives 3 * 2 + 2 - 1 = 7. Rows past the last item
// are not caught here, so callers compare the result with Count.
int TSVGImageListEditorCore::CellIndex(int aCol, int aRow) const {
  const int svgIndex = aRow - RowOffset();
  if (aCol < 1 || aRow < 0 || svgIndex < 0) return -1;
  const int styles = EffectiveStyleCount(FAdaptor.SVGStyleCount());
  if (aCol > styles) return -1;
  return styles * svgIndex + aCol - 1;
}

// Works out what a cell shows and where, and leaves the drawing to the dialog. A negative
// position, the corner of a header row and a cell without an image give a cell with its default
// values.
TSVGEditorCell TSVGImageListEditorCore::DescribeCell(int aCol, int aRow, const TSVGEditorRect& aCellRect) const {
  TSVGEditorCell cell;
  if (aCol < 0 || aRow < 0) return cell;
  if (FBinding.GridHeaderRow && aRow == 0) {
    if (aCol > 0) {
      cell.Kind = TSVGEditorCellKind::Header;
      cell.Text = rtl::IntToStr(aCol - 1);
      cell.TextRect = aCellRect;
    }
    return cell;
  }
  if (aCol == 0) {
    cell.Kind = TSVGEditorCellKind::Header;
    cell.Text = rtl::IntToStr(aRow - RowOffset());
    cell.TextRect = aCellRect;
    return cell;
  }
  const int index = CellIndex(aCol, aRow);
  if (index < 0 || index >= FAdaptor.Count()) return cell;
  cell.Kind = TSVGEditorCellKind::Image;
  cell.ImageIndex = index;
  cell.Text = rtl::IntToStr(index);
  if (FBinding.GridHeaderRow) {
    // The image at the cell's corner at the list's size, its number below.
    cell.ImageRect = {aCellRect.Left, aCellRect.Top, double(FAdaptor.ImageWidth()), double(FAdaptor.ImageHeight())};
    // The number takes what the image leaves free. In a cell with top 20 and height 48, an image
    // 32 high puts the text at 52 with a height of 16.
    const double textTop = aCellRect.Top + FAdaptor.ImageHeight();
    cell.TextRect = {aCellRect.Left, textTop, aCellRect.Width, aCellRect.Top + aCellRect.Height - textTop};
  } else {
    // The image fills the cell above a line of text for its number.
    cell.ImageRect = {aCellRect.Left, aCellRect.Top, aCellRect.Width, std::max(0.0, aCellRect.Height - FTextHeight)};
    cell.TextRect = aCellRect;
    cell.TextAtBottom = true;
  }
  return cell;
}

// A click on a header or outside the grid keeps the current cell, but the texts are still
// refreshed and the dialog is told.
void TSVGImageListEditorCore::GridSelect(int aCol, int aRow) {
  const int rows = FAdaptor.SVGCount() + RowOffset();
  const int cols = EffectiveStyleCount(FAdaptor.SVGStyleCount()) + 1;
  if (aCol >= 1 && aCol < cols && aRow >= RowOffset() && aRow < rows) {
    FCurCol = aCol;
    FCurRow = aRow;
  }
  UpdateSVGMemo();
  ExportNameUpdate();
  Notify(ecMemo | ecPreview | ecExportName);
}

// Takes grid rows and turns them into item indexes. Rows outside the items, or a drop on the same
// row, change nothing.
void TSVGImageListEditorCore::GridRowMoved(int aFromRow, int aToRow) {
  if (!HasItemList()) return;
  const int from = aFromRow - RowOffset();
  const int to = aToRow - RowOffset();
  const int count = FAdaptor.SVGCount();
  if (from < 0 || to < 0 || from >= count || to >= count || from == to) return;
  FAdaptor.BeginUpdate();
  try {
    FAdaptor.MoveSVG(from, to);
    // Image numbers follow the order of the items, so the images are made again after a move. This
    // happens inside the bracket, which lets the list report both steps together.
    FAdaptor.RecreateImages();
  } catch (...) {
    FAdaptor.EndUpdate();
    throw;
  }
  FAdaptor.EndUpdate();
}

void TSVGImageListEditorCore::GridMouseDown(double aX, double aY) {
  FGridMouseDownX = aX;
  FGridMouseDownY = aY;
  FGridDragging = false;
}

// Returns true once per press, at the moment the dialog should start its drag. The pointer has to
// move more than 2 units along either axis, so a slightly unsteady click does not move a row.
// FGridDragging then blocks further starts until a drop or the next press.
bool TSVGImageListEditorCore::GridMouseMove(double aX, double aY, bool aLeftHeld, int aCol, int aRow) {
  if (!aLeftHeld || FGridDragging || !HasItemList()) return false;
  if (std::abs(aX - FGridMouseDownX) <= 2 && std::abs(aY - FGridMouseDownY) <= 2) return false;
  const int item = aRow - RowOffset();
  if (item < 0 || item >= FAdaptor.SVGCount() || CellIndex(aCol, aRow) < 0) return false;
  FGridDragging = true;
  FGridDragRow = aRow;
  return true;
}

// The flag is cleared before the move, so a move that raises does not leave a drag pending.
void TSVGImageListEditorCore::GridDragDrop(int aRow) {
  if (!FGridDragging) return;
  FGridDragging = false;
  GridRowMoved(FGridDragRow, aRow);
}

// Lists the current image once for each size it will be shown at. Registered resolutions come
// first, then the fixed scale factors, and otherwise there is one entry without a caption. The
// result is empty without a list or a valid current image.
std::vector<TSVGEditorPreviewEntry> TSVGImageListEditorCore::PreviewLayout() const {
  std::vector<TSVGEditorPreviewEntry> entries;
  const int index = CurBitmapIndex();
  if (!FAdaptor.HasWorkingList() || index < 0 || index >= FAdaptor.Count()) return entries;
  const double h = std::round(FTextHeight);
  const auto add = [&](double aY, int aWidth, int aHeight) {
    TSVGEditorPreviewEntry entry;
    entry.Caption = rtl::Format("%d x %d", {aWidth, aHeight});
    entry.CaptionLeft = 10;
    entry.CaptionTop = aY;
    entry.ImageIndex = index;
    entry.ImageRect = {10, aY + h + 10, double(aWidth), double(aHeight)};
    entries.push_back(entry);
    // Leaves 10 units between caption and image and 10 below the image. With a text height of 14
    // and y at 10, an image 32 high starts at 34 and ends at 66, and the next entry starts at 76.
    return aY + h + aHeight + 20;
  };
  if (FAdaptor.ResolutionCount() > 0) {
    double y = 10;
    for (int r = 0; r < FAdaptor.ResolutionCount(); ++r)
      y = add(y, FAdaptor.ResolutionWidth(r), FAdaptor.ResolutionHeight(r));
  } else if (FBinding.ScaledOutsideWorkingCopy && FScaled) {
    // A width of 18 gives 18, 22, 27 and 32: 22.5 goes down and 31.5 goes up, each to the even
    // neighbour.
    double y = 10;
    // The sizes the list takes at 120, 144 and 168 dots per inch; halves
    // round to even.
    for (double factor : {1.0, 1.25, 1.5, 1.75})
      y = add(y, int(std::nearbyint(FAdaptor.ImageWidth() * factor)),
              int(std::nearbyint(FAdaptor.ImageHeight() * factor)));
  } else {
    TSVGEditorPreviewEntry entry;
    entry.ImageIndex = index;
    entry.ImageRect = {10, 10, double(FAdaptor.ImageWidth()), double(FAdaptor.ImageHeight())};
    entries.push_back(entry);
  }
  return entries;
}

// ---- "Bitmaps" page ----

void TSVGImageListEditorCore::SetSettingChecked(TSVGEditorSetting aSetting, int64_t aValue) {
  // Common last step of most setting handlers, which put the value into FSettings first. The
  // enabled states are worked out again because Masked and AutoViewbox decide about other
  // controls.
  if (!Writable()) return;
  CheckList();
  FAdaptor.SetSetting(aSetting, aValue);
  EnabledUpdate();
  Notify(ecEnabled);
}

void TSVGImageListEditorCore::ColorDepthSelect(int aItemIndex) {
  // The line number is itself the stored value, so the adaptor's names must be in the order of the
  // colour depths. With no names every index is refused.
  if (aItemIndex < 0 || aItemIndex >= int(FAdaptor.ColorDepthNames().size())) return;
  FSettings.ColorDepthIndex = aItemIndex;
  SetSettingChecked(TSVGEditorSetting::ColorDepth, aItemIndex);
}

// The binding decides what happens to text that is no number: either StrToInt raises, or the
// current size stays. In the second case "abc" at a width of 32 gives 32.
int TSVGImageListEditorCore::ReadSizeText(const std::string& aText, int aCurrent) const {
  if (FBinding.SizeEditRaises) return rtl::StrToInt(aText);
  int32_t value = 0;
  return rtl::TryStrToInt(aText, value) ? value : aCurrent;
}

void TSVGImageListEditorCore::WidthExit(const std::string& aText) {
  if (!Writable()) return;
  CheckList();
  const int width = ReadSizeText(aText, FAdaptor.ImageWidth());
  // The size is set only when it differs, so leaving the field unchanged does not touch the list.
  // The text is then read back from the list and shows the size in force, not what was typed.
  if (width != FAdaptor.ImageWidth()) FAdaptor.SetImageSize(width, FAdaptor.ImageHeight());
  FSettings.WidthText = rtl::IntToStr(FAdaptor.ImageWidth());
}

void TSVGImageListEditorCore::HeightExit(const std::string& aText) {
  if (!Writable()) return;
  CheckList();
  const int height = ReadSizeText(aText, FAdaptor.ImageHeight());
  if (height != FAdaptor.ImageHeight()) FAdaptor.SetImageSize(FAdaptor.ImageWidth(), height);
  FSettings.HeightText = rtl::IntToStr(FAdaptor.ImageHeight());
}

void TSVGImageListEditorCore::ClearColorSelect(int64_t aColor) {
  if (!Writable()) return;
  FSettings.ClearColor = aColor;
  SetSettingChecked(TSVGEditorSetting::ClearColor, aColor);
}

void TSVGImageListEditorCore::MaskedClick(bool aChecked) {
  if (!Writable()) return;
  FSettings.Masked = aChecked;
  SetSettingChecked(TSVGEditorSetting::Masked, aChecked);
}

void TSVGImageListEditorCore::BackColorSelect(int64_t aColor) {
  if (!Writable()) return;
  FSettings.BackColor = aColor;
  SetSettingChecked(TSVGEditorSetting::BkColor, aColor);
}

void TSVGImageListEditorCore::SetRenderOption(int aBit, bool aOn) {
  if (!Writable()) return;
  CheckList();
  // The options are stored as one set, so the current set is read and a single member changed.
  // Writing just the one option would clear all the others.
  auto options = TSVGRenderOptions::FromBits(uint64_t(FAdaptor.GetSetting(TSVGEditorSetting::RenderOptions)));
  const auto option = static_cast<TSVGRenderOption>(aBit);
  if (aOn)
    options.Include(option);
  else
    options.Exclude(option);
  SetSettingChecked(TSVGEditorSetting::RenderOptions, int64_t(options.Bits()));
}

void TSVGImageListEditorCore::ClippathsClick(bool aChecked) {
  if (!Writable()) return;
  FSettings.Clippaths = aChecked;
  SetRenderOption(sroClippath, aChecked);
}

void TSVGImageListEditorCore::FiltersClick(bool aChecked) {
  if (!Writable()) return;
  FSettings.Filters = aChecked;
  SetRenderOption(sroFilters, aChecked);
}

void TSVGImageListEditorCore::RenderQualityClick(int aItemIndex) {
  if (aItemIndex < 0 || aItemIndex > int(bqHighQuality) || !Writable()) return;
  FSettings.RenderQualityIndex = aItemIndex;
  SetSettingChecked(TSVGEditorSetting::RenderQuality, aItemIndex);
}

void TSVGImageListEditorCore::AutoViewboxClick(bool aChecked) {
  if (!Writable()) return;
  FSettings.AutoViewbox = aChecked;
  SetSettingChecked(TSVGEditorSetting::AutoViewbox, aChecked);
}

// The line is stored directly as the enumerator's value, so the binding's names must be in the
// order of the enumeration. The meet-or-slice handler below relies on the same.
void TSVGImageListEditorCore::AspectRatioAlignSelect(int aItemIndex) {
  if (aItemIndex < 0 || aItemIndex >= int(FBinding.AspectRatioAlignNames.size()) || !Writable()) return;
  FSettings.AspectRatioAlignIndex = aItemIndex;
  SetSettingChecked(TSVGEditorSetting::AspectRatioAlign, aItemIndex);
}

void TSVGImageListEditorCore::AspectRatioMeetOrSliceSelect(int aItemIndex) {
  if (aItemIndex < 0 || aItemIndex >= int(FBinding.AspectRatioMeetOrSliceNames.size()) || !Writable()) return;
  FSettings.AspectRatioMeetOrSliceIndex = aItemIndex;
  SetSettingChecked(TSVGEditorSetting::AspectRatioMeetOrSlice, aItemIndex);
}

// Has an effect only where the binding keeps Scaled in the editor. It goes through SetScaled and
// not through the working copy, which has to stay unscaled.
void TSVGImageListEditorCore::ScaledClick(bool aChecked) {
  if (!Writable() || !FBinding.ScaledOutsideWorkingCopy) return;
  SetScaled(aChecked);
}

void TSVGImageListEditorCore::ScalingKindSelect(int aItemIndex) {
  if (aItemIndex < 0 || aItemIndex >= int(FBinding.ScalingKindNames.size()) || !Writable()) return;
  FSettings.ScalingKindIndex = aItemIndex;
  SetSettingChecked(TSVGEditorSetting::ScalingKind, aItemIndex);
}

// ---- Resolutions ----

void TSVGImageListEditorCore::ResolutionsListBoxUpdate() {
  FResolutionLines.clear();
  for (int r = 0; r < FAdaptor.ResolutionCount(); ++r)
    FResolutionLines.push_back(rtl::IntToStr(FAdaptor.ResolutionWidth(r)));
  // A selected line that no longer exists becomes no selection. One that still exists keeps its
  // number, even if another width now stands there.
  if (FResolutionLine >= int(FResolutionLines.size())) FResolutionLine = -1;
  if (!FResolutionLines.empty()) FResolutionWidthText = FResolutionLines.front();
}

void TSVGImageListEditorCore::ResolutionsSelect(int aLine) {
  if (aLine < 0 || aLine >= int(FResolutionLines.size())) return;
  FResolutionLine = aLine;
  FResolutionWidthText = FResolutionLines[size_t(aLine)];
  Notify(ecResolutions);
}

void TSVGImageListEditorCore::ResolutionAddClick(const std::string& aWidthText) {
  int32_t width = 0;
  if (!rtl::TryStrToInt(Trim(aWidthText), width)) return;
  // Finds the first line with a larger number, which keeps ascending lines in order: 24 goes
  // between 16 and 32. An equal width is not filtered out, so 32 added to 16, 32 and 48 is placed
  // after the first 32 and passed on twice.
  auto at = std::find_if(FResolutionLines.begin(), FResolutionLines.end(), [width](const std::string& aLine) {
    int32_t value = 0;
    return rtl::TryStrToInt(aLine, value) && value > width;
  });
  FResolutionLines.insert(at, rtl::IntToStr(width));
  FResolutionWidthText = Trim(aWidthText);
  ResolutionsCreate();
}

void TSVGImageListEditorCore::ResolutionDeleteClick() {
  if (FResolutionLine < 0 || FResolutionLine >= int(FResolutionLines.size())) return;
  FResolutionLines.erase(FResolutionLines.begin() + FResolutionLine);
  // Cleared before the list is rebuilt, because the line number would now point at the next width
  // or past the end.
  FResolutionLine = -1;
  ResolutionsCreate();
}

void TSVGImageListEditorCore::ResolutionsCreate() {
  CheckList();
  // The widths are collected before the list is touched. Clearing its resolutions may report a
  // change, and ResolutionsListBoxUpdate then rebuilds FResolutionLines from the emptied list.
  std::vector<int> widths;
  for (const std::string& line : FResolutionLines) {
    int32_t value = 0;
    if (rtl::TryStrToInt(line, value)) widths.push_back(value);
  }
  FAdaptor.ResolutionsClear();
  FAdaptor.ResolutionsRegister(widths);
  Notify(ecResolutions | ecPreview);
}

// ---- "SVG" page ----

void TSVGImageListEditorCore::UpdateSVGMemo() {
  // Skipped unless the SVG page is showing, which saves fetching the text of an item on every move
  // in the grid. SetActivePage calls it again when the page changes.
  if (FActivePage != TSVGEditorPage::SVG || !HasItemList()) return;
  const int index = CurSVGIndex();
  if (index >= 0 && index < FAdaptor.SVGCount()) {
    // The item's image in its first style: with three styles, item 2 starts at image 6, the same
    // number that CellIndex gives for column 1.
    FPreviewImageIndex = EffectiveStyleCount(FAdaptor.SVGStyleCount()) * index;
    FSVGNameText = FAdaptor.SVGName(index);
    FMemoText = FAdaptor.SVGLines(index).Text();
  } else {
    FSVGNameText.clear();
    FMemoText.clear();
  }
}

void TSVGImageListEditorCore::SVGNameExit(const std::string& aText) {
  if (!Writable()) return;
  const int index = CurSVGIndex();
  if (!HasItemList() || index < 0 || index >= FAdaptor.SVGCount()) return;
  FAdaptor.SetSVGName(index, aText);
  // Read back from the list, so the field shows the name as the list holds it.
  FSVGNameText = FAdaptor.SVGName(index);
  ExportNameUpdate();
  Notify(ecMemo | ecExportName);
}

void TSVGImageListEditorCore::EditOkClick(const std::string& aMemoText, const std::string& aNameText) {
  const int index = CurSVGIndex();
  if (index < 0 || index >= SVGCount()) return;
  // Replacing comes before leaving the editing state, so if the list refuses the text by raising,
  // the user is still in the memo with the text at hand.
  SVGReplace(index, aMemoText, aNameText);
  SetSVGEditing(false);
  UpdateSVGMemo();
  Notify(ecMemo);
}

// ---- "Styles" page ----

void TSVGImageListEditorCore::StyleUpdate() {
  if (!HasItemList()) return;
  const bool selected = SelectedStyleInList();
  // Purging comes before the names and values are read below, so the rows show the entities that
  // are left. Whether it also runs without a selected style depends on the binding.
  if (selected || FBinding.PurgeWithoutSelectedStyle) FAdaptor.PurgeEntities();
  FEntityRows.clear();
  if (!selected) {
    FOuterSVGTypeIndex = -1;
    FStyleNameText.clear();
    FStyleCaption.clear();
    return;
  }
  FOuterSVGTypeIndex = int(FAdaptor.OuterSVGType(FStyleLine));
  FStyleNameText = FStyleCaption = FAdaptor.StyleName(FStyleLine);
  const rtl::TStringList names = FAdaptor.EntityNames(FStyleLine);
  const rtl::TStringList values = FAdaptor.EntityValues(FStyleLine);
  // Names and values are parallel lists, and the values may be shorter: with three names and two
  // values the third row gets an empty value.
  for (int i = 0; i < names.Count(); ++i)
    FEntityRows.emplace_back(names[i], i < values.Count() ? values[i] : std::string());
}

void TSVGImageListEditorCore::StylesListBoxUpdate() {
  FStyleLines.clear();
  for (int s = 0; s < FAdaptor.SVGStyleCount(); ++s) FStyleLines.push_back(FAdaptor.StyleName(s));
  // When the selected style was the last one and is gone, the selection moves to the new last
  // line. With no styles left this gives -1, which means no selection.
  if (FStyleLine >= int(FStyleLines.size())) FStyleLine = int(FStyleLines.size()) - 1;
}

void TSVGImageListEditorCore::StylesSelect(int aLine) {
  // A line outside the list counts as deselecting, and StyleUpdate then empties the style fields.
  FStyleLine = aLine >= 0 && aLine < int(FStyleLines.size()) ? aLine : -1;
  StyleUpdate();
  Notify(ecStyles);
}

void TSVGImageListEditorCore::StyleNameExit(const std::string& aText) {
  if (!Writable() || !HasItemList() || FStyleLine < 0 || FStyleLine >= int(FStyleLines.size())) return;
  const std::string name = FBinding.StyleNameTrimmed ? Trim(aText) : aText;
  // With trimming on, a name of blanks alone is ignored and the style keeps its old name.
  if (FBinding.StyleNameTrimmed && name.empty()) return;
  // Stored before the list is told, since SetStyleName may report a change that rebuilds these
  // lines from the list.
  FStyleLines[size_t(FStyleLine)] = name;
  if (FStyleLine < FAdaptor.SVGStyleCount()) {
    FAdaptor.SetStyleName(FStyleLine, name);
    FStyleNameText = FStyleCaption = FAdaptor.StyleName(FStyleLine);
  }
  ExportNameUpdate();
  Notify(ecStyles | ecExportName);
}

void TSVGImageListEditorCore::StyleAddClick(const std::string& aNameText) {
  if (!HasItemList()) return;
  // Uses the editor's bracket alone. The refresh at its end reads the styles again and so brings
  // the new one into the lines.
  InBrackets(*this, FAdaptor, false, [&] { FAdaptor.AddStyle(Trim(aNameText)); });
}

void TSVGImageListEditorCore::StyleDeleteClick() {
  if (!HasItemList() || FStyleLine < 0 || FStyleLine >= int(FStyleLines.size())) return;
  // Kept in a local because the selection is cleared before the style is deleted, so that the
  // closing refresh does not show whichever style moves up into its place.
  const int line = FStyleLine;
  FStyleLines.erase(FStyleLines.begin() + line);
  FStyleLine = -1;
  FStyleNameText.clear();
  InBrackets(*this, FAdaptor, false, [&] {
    if (line < FAdaptor.SVGStyleCount()) FAdaptor.DeleteStyle(line);
  });
}

void TSVGImageListEditorCore::OuterSVGTypeSelect(int aItemIndex) {
  if (!Writable() || !HasItemList() || !SelectedStyleInList()) return;
  if (aItemIndex < 0 || aItemIndex > int(ostDropShadow)) return;
  FAdaptor.SetOuterSVGType(FStyleLine, static_cast<TSVGOuterSVGType>(aItemIndex));
  FOuterSVGTypeIndex = aItemIndex;
}

void TSVGImageListEditorCore::OuterSVGEditClick() {
  if (!HasItemList() || !SelectedStyleInList() || !Choosers.EditStrings) return;
  // The chooser edits a copy of the lines, so cancelling leaves the style as it was.
  rtl::TStringList lines = FAdaptor.OuterSVG(FStyleLine);
  if (Choosers.EditStrings(lines)) FAdaptor.SetOuterSVG(FStyleLine, lines);
}

// Writes one entity's value by its name. An unknown name is ignored, so a row left over from a
// purged entity does no harm.
void TSVGImageListEditorCore::EntityValidate(const std::string& aName, const std::string& aValue) {
  if (!Writable() || !HasItemList() || !SelectedStyleInList()) return;
  const int position = FAdaptor.EntityNames(FStyleLine).IndexOf(aName);
  if (position < 0) return;
  // The adaptor replaces the values as a whole, so the full list is fetched, changed in one place
  // and written back. It is padded first: a name at position 2 with one value present gets two
  // empty lines before the value is put in.
  rtl::TStringList values = FAdaptor.EntityValues(FStyleLine);
  while (values.Count() <= position) values.Add("");
  values.Put(position, aValue);
  FAdaptor.SetEntityValues(FStyleLine, values);
  // The displayed rows are changed as well, so they match the style even when no refresh follows.
  for (auto& row : FEntityRows)
    if (row.first == aName) row.second = aValue;
}

void TSVGImageListEditorCore::EntityEditingDone(const std::vector<std::pair<std::string, std::string>>& aRows) {
  if (!Writable() || !HasItemList() || !SelectedStyleInList()) return;
  // The bracket turns the many writes into one refresh. Without it a refresh could rebuild
  // FEntityRows after each value.
  InBrackets(*this, FAdaptor, false, [&] {
    for (const auto& [name, value] : aRows) EntityValidate(name, value);
  });
}

void TSVGImageListEditorCore::EntityEditButtonClick(int aRow) {
  if (aRow < 0 || aRow >= int(FEntityRows.size()) || !Choosers.EditStrings) return;
  rtl::TStringList lines;
  lines.SetText(FEntityRows[size_t(aRow)].second);
  if (!Choosers.EditStrings(lines)) return;
  // One entity value is one line of the style's values: the edited lines
  // are joined by blanks, which XML reads as the same white space.
  std::string value;
  for (int i = 0; i < lines.Count(); ++i) value += (i ? " " : "") + lines[i];
  // Copied, not referenced: EntityValidate may set off a refresh that clears FEntityRows, and a
  // reference into the row would then dangle.
  const std::string name = FEntityRows[size_t(aRow)].first;
  EntityValidate(name, value);
  Notify(ecStyles);
}

// ---- "Parent list" page ----

void TSVGImageListEditorCore::ParentImageListSelect(int aItemIndex) {
  if (!Writable() || !FAdaptor.HasWorkingList() || !FAdaptor.IsLinked()) return;
  rtl::TComponent* parent =
      aItemIndex >= 0 && aItemIndex < int(FParentObjects.size()) ? FParentObjects[size_t(aItemIndex)] : nullptr;
  FParentLine = aItemIndex >= 0 && aItemIndex < int(FParentObjects.size()) ? aItemIndex : -1;
  FAdaptor.SetParentImageList(parent);
  FillParentStyleLines(parent);
  Notify(ecSettings);
}

void TSVGImageListEditorCore::ParentStyleIndexSelect(int aItemIndex) {
  if (!Writable() || !FAdaptor.HasWorkingList() || !FAdaptor.IsLinked()) return;
  if (aItemIndex < 0 || aItemIndex >= int(FParentStyleLines.size())) return;
  FParentStyleLine = aItemIndex;
  FAdaptor.SetParentStyleIndex(aItemIndex - 1);
}

// ---- "Export" page ----

std::vector<std::string> TSVGImageListEditorCore::ExportImageTypeNames() const {
  // Keeps the order of the binding's types, so a chosen line leads back to its type in
  // ExportImageTypeSelect.
  std::vector<std::string> names;
  for (TSVGExportImageType type : FBinding.ExportTypes) names.emplace_back(ExportImageTypeName(type));
  return names;
}

std::vector<std::string> TSVGImageListEditorCore::OuterSVGTypeNames() {
  return {std::begin(kOuterSVGTypeNames), std::end(kOuterSVGTypeNames)};
}

// Shows the file name for the current image at resolution index 0, or "..." when no image cell is
// current.
void TSVGImageListEditorCore::ExportNameUpdate() {
  const int index = CurBitmapIndex();
  if (index < 0 || !FAdaptor.HasWorkingList()) {
    FExportNamePreview = "...";
    return;
  }
  try {
    FExportNamePreview = FAdaptor.ExportNameFormat(index, 0);
  } catch (const rtl::Exception& error) {
    // A type the list cannot write: the preview says so instead of a name.
    FExportNamePreview = error.Message();
  }
}

void TSVGImageListEditorCore::ExportImageTypeSelect(int aItemIndex) {
  if (!Writable() || aItemIndex < 0 || aItemIndex >= int(FBinding.ExportTypes.size())) return;
  CheckList();
  FSettings.ExportImageTypeIndex = aItemIndex;
  // The line is translated through the binding's types, since a widget set may offer them in
  // another order or leave some out.
  FAdaptor.SetSetting(TSVGEditorSetting::ExportImageType, FBinding.ExportTypes[size_t(aItemIndex)]);
  ExportNameUpdate();
  Notify(ecExportName);
}

void TSVGImageListEditorCore::ExportSeparatorExit(const std::string& aText) {
  if (!Writable()) return;
  CheckList();
  FSettings.ExportSeparator = aText;
  FAdaptor.SetExportSeparator(aText);
  ExportNameUpdate();
  Notify(ecExportName);
}

void TSVGImageListEditorCore::ExportFolderExit(const std::string& aText) {
  if (!Writable()) return;
  CheckList();
  FSettings.ExportFolder = aText;
  FAdaptor.SetExportFolder(aText);
}

void TSVGImageListEditorCore::ExportFolderSelectClick() {
  if (!Choosers.SelectFolder) return;
  CheckList();
  // The chooser starts from the current folder and changes this copy. Cancelling leaves both the
  // list and the shown setting alone.
  std::string folder = FAdaptor.ExportFolder();
  if (!Choosers.SelectFolder("Select a directory", folder)) return;
  FSettings.ExportFolder = folder;
  FAdaptor.SetExportFolder(folder);
  Notify(ecSettings);
}

// Kept in FSettings alone and not in the working copy, so it takes effect at the next ExportClick
// and is not stored with the list.
void TSVGImageListEditorCore::ExportSourceItemsClick(bool aChecked) { FSettings.ExportSourceItems = aChecked; }

void TSVGImageListEditorCore::ExportClick() {
  CheckList();
  // The choice counts only if the binding offers it. Otherwise false is passed, whatever FSettings
  // holds.
  FAdaptor.SaveImagesToExportFolder(FBinding.HasExportSourceItems && FSettings.ExportSourceItems);
}

}  // namespace vekt
