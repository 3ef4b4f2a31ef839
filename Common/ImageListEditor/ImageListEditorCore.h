#pragma once
// The image-list editor without its window: what every button, list, grid
// and edit of the editor dialog does to a WORKING COPY of an SVG image list,
// and what each control should show. Both widget sets' dialogs sit on it;
// the differences between them are one TSVGImageListEditorBinding.
//
// A dialog owns a core and an adaptor for its widget set's lists:
//
//   auto adaptor = std::make_unique<vcl::TSVGEditorListAdaptorVCL>();   // or fmx::TSVGEditorListAdaptorFMX
//   TSVGImageListEditorCore core(*adaptor, TSVGImageListEditorBinding::Desktop());
//   core.Choosers.OpenFiles = ...;        // file, folder and text dialogs (tests install fakes)
//   core.OnChange = [&](unsigned aWhat) { /* copy the parts named by aWhat into the controls */ };
//   core.SetTextHeight(canvas.TextHeight("X"));
//   core.AssignParentImageListNames({{"ImageList1", list1}, ...});   // linked lists only
//   core.AssignFromImageList(edited);     // copies it; nothing reaches `edited` ...
//   ... controls call the handlers: core.AddClick(), core.GridSelect(col, row),
//       core.WidthExit(eWidth.Text), core.StyleAddClick(eStyleName.Text), ...
//   if (modalResult == mrOk) core.AssignToImageList(edited);   // ... until OK
//
// The design-time "Edit..." verb reaches a dialog through the hook that
// the dialog's unit installs with SetImageListDialog (Common/Design/
// SVGDesignEditors.h); the hook runs the steps above for the list it gets.
//
// The state a control shows is read back from the core after OnChange
// (Settings(), Enabled(), ResolutionLines(), StyleLines(), EntityRows(),
// MemoText(), GridLayout(), DescribeCell(), PreviewLayout(), ...). While
// InitSettings fills that state, handlers that write a setting do nothing,
// so a dialog may push the state into its controls from OnChange without
// the controls' change events writing it back.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Common/ImageListEditor/EditorBinding.h"
#include "Common/ImageListEditor/EditorListAdaptor.h"

namespace vekt {

// Parts of the editor's state that changed (bits of OnChange's argument).
enum TSVGEditorChange : unsigned {
  ecSettings = 1u << 0,     // Settings(), Caption(), combo item lists, parent lists
  ecEnabled = 1u << 1,      // Enabled(), PageVisible()
  ecStyles = 1u << 2,       // StyleLines(), the selected style, its name, type and entity rows
  ecResolutions = 1u << 3,  // ResolutionLines(), ResolutionWidthText()
  ecGrid = 1u << 4,         // GridLayout() and the cells
  ecPreview = 1u << 5,      // the preview paint box and the preview image
  ecMemo = 1u << 6,         // SVGNameText(), MemoText(), PreviewImageIndex()
  ecExportName = 1u << 7,   // ExportNamePreview()
  ecProgress = 1u << 8,     // ProgressText(): repaint it at once
  ecAll = 0x1FFu
};

// The dialogs the editor opens; each answers false when cancelled.
struct TSVGEditorChoosers {
  std::function<bool(bool aMultiSelect, std::vector<std::string>& aFiles)> OpenFiles;
  // aFolder holds the starting folder and receives the choice.
  std::function<bool(const std::string& aCaption, std::string& aFolder)> SelectFolder;
  // The memo dialog for a block of text (an outer SVG or an entity value).
  std::function<bool(platform::rtl::TStringList& aLines)> EditStrings;
};

struct TSVGEditorEnabled {
  bool BackColor = false;     // "Back color": when Masked
  bool AspectRatio = false;   // "Align" and "Meet or slice": when AutoViewbox
  bool ScalingKind = false;   // when the editor's Scaled is set
  bool Resolutions = false;   // list box, its edit and its two buttons
  bool Template = false;
  bool TopButtons = false;    // "Add from file...", "Replace...", "Add", "Insert", "Delete", "Clear"
  bool Export = false;        // "Export..."
  bool Edit = false;          // the SVG page's "Edit"
  bool Ok = false;            // the dialog's "Ok"
  bool Grid = false;
  bool Memo = false;          // the memo and the SVG page's "Cancel" and "Ok"
};

// What the settings controls show; combo boxes by item index.
struct TSVGEditorSettings {
  int ColorDepthIndex = -1;
  int ExportImageTypeIndex = -1;
  int AspectRatioAlignIndex = -1;
  int AspectRatioMeetOrSliceIndex = -1;
  int ScalingKindIndex = -1;
  int RenderQualityIndex = -1;  // 0 "High performance", 1 "High quality"
  int64_t ClearColor = 0;
  int64_t BackColor = 0;
  bool Masked = false;
  bool AutoViewbox = false;
  bool Clippaths = false;
  bool Filters = false;
  bool Scaled = false;
  bool ExportSourceItems = false;
  std::string WidthText, HeightText;
  std::string ExportSeparator, ExportFolder;
};

struct TSVGEditorRect {
  double Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TSVGEditorRect&) const = default;
};

// The item grid: rows are items, columns styles after one number column.
struct TSVGEditorGridLayout {
  int RowCount = 0;
  int ColCount = 0;
  int FixedRows = 0;  // 1 with a header row
  int FixedCols = 1;
  double RowHeight = 16;
  std::vector<double> ColWidths;  // the number column first
};

enum class TSVGEditorCellKind : uint8_t { Empty, Header, Image };
// Header text is centred in the cell; an image cell's number is centred
// in TextRect (TextAtBottom: centred across, against the bottom).
struct TSVGEditorCell {
  TSVGEditorCellKind Kind = TSVGEditorCellKind::Empty;
  std::string Text;
  int ImageIndex = -1;
  TSVGEditorRect ImageRect;
  TSVGEditorRect TextRect;
  bool TextAtBottom = false;
};

// One picture of the preview paint box: a caption (may be empty) with its
// top-left corner, and image ImageIndex drawn into ImageRect.
struct TSVGEditorPreviewEntry {
  std::string Caption;
  double CaptionLeft = 0, CaptionTop = 0;
  int ImageIndex = -1;
  TSVGEditorRect ImageRect;
};

class TSVGImageListEditorCore : private ISVGEditorListEvents {
 public:
  TSVGImageListEditorCore(TSVGEditorListAdaptor& aAdaptor, TSVGImageListEditorBinding aBinding);
  ~TSVGImageListEditorCore();
  TSVGImageListEditorCore(const TSVGImageListEditorCore&) = delete;
  TSVGImageListEditorCore& operator=(const TSVGImageListEditorCore&) = delete;

  TSVGEditorChoosers Choosers;
  std::function<void(unsigned aWhat)> OnChange;

  const TSVGImageListEditorBinding& Binding() const { return FBinding; }
  TSVGEditorListAdaptor& Adaptor() { return FAdaptor; }
  // The height of "X" on the grid's canvas; the grid and the preview
  // measure rows and captions by it.
  void SetTextHeight(double aValue);
  double TextHeight() const { return FTextHeight; }

  // ---- Loading and writing back ----
  // Copies the list into the working copy and fills the controls. Raises
  // "Not an TVektImageList or TVektLinkedImageList" for another component.
  void AssignFromImageList(platform::rtl::TComponent* aImageList);
  // On OK: the working copy replaces the list's items, styles, resolutions
  // and settings (and Scaled, when the editor keeps it).
  void AssignToImageList(platform::rtl::TComponent* aImageList);
  // The parent box's entries: an empty one, then these names.
  void AssignParentImageListNames(const std::vector<std::pair<std::string, platform::rtl::TComponent*>>& aNames);
  void InitSettings();

  // ---- The editor's update bracket ----
  void BeginUpdate() { ++FUpdateCounter; }
  void EndUpdate();
  // Refreshes the styles, resolutions, grid, preview and memo.
  void ImageListChange() override;

  // ---- Facade over the working copy ----
  // Raise "No imagelist assigned" without a working copy.
  int Count() const;
  int SVGCount() const;
  int SVGStyleCount() const;
  int ResolutionCount() const;
  int ImageWidth() const;
  int ImageHeight() const;
  bool Scaled() const { return FScaled; }
  void SetScaled(bool aValue);
  bool SVGEditing() const { return FSVGEditing; }
  void SetSVGEditing(bool aValue);
  int CurSVGIndex() const;
  int CurBitmapIndex() const;
  int SVGAdd(const std::string& aValue, const std::string& aName);
  int SVGInsert(int aIndex, const std::string& aValue, const std::string& aName);
  void SVGReplace(int aIndex, const std::string& aValue, const std::string& aName);
  void Delete(int aIndex);
  void Clear();
  void RecreateImages();

  // ---- Top bar, dropped files and templates ----
  // Files the chooser names, read as text and added in order, named after
  // the file (ExtractName). A file that cannot be read raises the stream
  // error; items added before it stay.
  void AddFromFileClick();
  void ReplaceClick();
  void AddClick();
  void InsertClick();
  void DeleteClick();
  void ClearClick();
  // Files dropped on the dialog: those ending in ".svg" (any letter case)
  // are added in order, the others ignored.
  void DropFiles(const std::vector<std::string>& aFileNames);
  void TemplateSelect(int aItemIndex);

  // ---- Pages, grid and preview ----
  void SetActivePage(TSVGEditorPage aPage);
  TSVGEditorPage ActivePage() const { return FActivePage; }
  bool PageVisible(TSVGEditorPage aPage) const;
  void GridSelect(int aCol, int aRow);
  int CurCol() const { return FCurCol; }
  int CurRow() const { return FCurRow; }
  // A row dragged from aFromRow to aToRow (grid rows): the item moves and
  // every image renders again.
  void GridRowMoved(int aFromRow, int aToRow);
  // Dragging a row with the mouse (a grid without row moving of its own):
  // the left button goes down at a point; a move with the button held more
  // than 2 units away from it, over an image cell of an item's row, starts
  // a drag of that row (GridMouseMove answers true: the dialog starts its
  // drag); the drop on a row moves the dragged item there.
  void GridMouseDown(double aX, double aY);
  bool GridMouseMove(double aX, double aY, bool aLeftHeld, int aCol, int aRow);
  bool GridDragging() const { return FGridDragging; }
  void GridDragDrop(int aRow);
  TSVGEditorGridLayout GridLayout() const;
  // The image index of a cell, -1 in the header row or number column.
  int CellIndex(int aCol, int aRow) const;
  TSVGEditorCell DescribeCell(int aCol, int aRow, const TSVGEditorRect& aCellRect) const;
  std::vector<TSVGEditorPreviewEntry> PreviewLayout() const;

  // ---- "Bitmaps" page ----
  void ColorDepthSelect(int aItemIndex);
  // The base size; bad text raises EConvertError or is ignored, by binding.
  void WidthExit(const std::string& aText);
  void HeightExit(const std::string& aText);
  void ClearColorSelect(int64_t aColor);
  void MaskedClick(bool aChecked);
  void BackColorSelect(int64_t aColor);
  void ClippathsClick(bool aChecked);
  void FiltersClick(bool aChecked);
  void RenderQualityClick(int aItemIndex);
  void AutoViewboxClick(bool aChecked);
  void AspectRatioAlignSelect(int aItemIndex);
  void AspectRatioMeetOrSliceSelect(int aItemIndex);
  void ScaledClick(bool aChecked);
  void ScalingKindSelect(int aItemIndex);
  void ResolutionsSelect(int aLine);
  // Text that is not an integer is ignored.
  void ResolutionAddClick(const std::string& aWidthText);
  void ResolutionDeleteClick();

  // ---- "SVG" page ----
  void SVGNameExit(const std::string& aText);
  void EditClick() { SetSVGEditing(true); }
  void EditCancelClick() { SetSVGEditing(false); }
  // Replaces the current item by the memo's text and name; without a
  // current item editing continues.
  void EditOkClick(const std::string& aMemoText, const std::string& aNameText);

  // ---- "Styles" page ----
  void StylesSelect(int aLine);
  void StyleNameExit(const std::string& aText);
  void StyleAddClick(const std::string& aNameText);
  void StyleDeleteClick();
  void OuterSVGTypeSelect(int aItemIndex);
  void OuterSVGEditClick();
  // One row of the entity editor validated: the entity aName takes aValue.
  void EntityValidate(const std::string& aName, const std::string& aValue);
  // Editing done in the entity grid: every row is written.
  void EntityEditingDone(const std::vector<std::pair<std::string, std::string>>& aRows);
  // The row's ellipsis: its value in the text dialog.
  void EntityEditButtonClick(int aRow);

  // ---- "Parent list" page ----
  void ParentImageListSelect(int aItemIndex);
  void ParentStyleIndexSelect(int aItemIndex);

  // ---- "Export" page ----
  void ExportImageTypeSelect(int aItemIndex);
  void ExportSeparatorExit(const std::string& aText);
  void ExportFolderExit(const std::string& aText);
  void ExportFolderSelectClick();
  void ExportSourceItemsClick(bool aChecked);
  void ExportClick();

  // ---- What the controls show ----
  std::string Caption() const;
  const TSVGEditorEnabled& Enabled() const { return FEnabled; }
  const TSVGEditorSettings& Settings() const { return FSettings; }
  std::vector<std::string> TemplateNames() const { return FAdaptor.TemplateNames(); }
  std::vector<std::string> ColorDepthNames() const { return FAdaptor.ColorDepthNames(); }
  std::vector<std::string> ExportImageTypeNames() const;
  static std::vector<std::string> OuterSVGTypeNames();
  const std::vector<std::string>& ResolutionLines() const { return FResolutionLines; }
  int ResolutionLineIndex() const { return FResolutionLine; }
  const std::string& ResolutionWidthText() const { return FResolutionWidthText; }
  const std::vector<std::string>& StyleLines() const { return FStyleLines; }
  int StyleLineIndex() const { return FStyleLine; }
  const std::string& StyleNameText() const { return FStyleNameText; }
  const std::string& StyleCaption() const { return FStyleCaption; }
  int OuterSVGTypeIndex() const { return FOuterSVGTypeIndex; }
  const std::vector<std::pair<std::string, std::string>>& EntityRows() const { return FEntityRows; }
  const std::string& SVGNameText() const { return FSVGNameText; }
  const std::string& MemoText() const { return FMemoText; }
  // The image the SVG page's preview control shows (-1: none).
  int PreviewImageIndex() const { return FPreviewImageIndex; }
  const std::vector<std::string>& ParentLines() const { return FParentLines; }
  int ParentLineIndex() const { return FParentLine; }
  const std::vector<std::string>& ParentStyleLines() const { return FParentStyleLines; }
  int ParentStyleLineIndex() const { return FParentStyleLine; }
  const std::string& ExportNamePreview() const { return FExportNamePreview; }
  const std::string& ProgressText() const { return FProgressText; }
  static std::string ProgressMessage(TSVGProgressStage aStage, int aIndex, int aWidth, int aHeight,
                                     const std::string& aMsg);

 private:
  void Progress(TSVGProgressStage aStage, int aIndex, int aWidth, int aHeight, const std::string& aMsg) override;
  void CheckList() const;
  void Notify(unsigned aWhat);
  bool Writable() const { return !FInitializing && !FNotifying; }
  bool HasItemList() const { return FAdaptor.HasWorkingList() && !FAdaptor.IsLinked(); }
  bool SelectedStyleInList() const { return FStyleLine >= 0 && FStyleLine < FAdaptor.SVGStyleCount(); }
  int RowOffset() const { return FBinding.GridHeaderRow ? 1 : 0; }
  void EnabledUpdate();
  void StyleUpdate();
  void StylesListBoxUpdate();
  void ResolutionsListBoxUpdate();
  void GridUpdate();
  void UpdateSVGMemo();
  void ExportNameUpdate();
  void ResolutionsCreate();
  void FillParentStyleLines(platform::rtl::TComponent* aParent);
  void SetSettingChecked(TSVGEditorSetting aSetting, int64_t aValue);
  void SetRenderOption(int aBit, bool aOn);
  int ReadSizeText(const std::string& aText, int aCurrent) const;
  void AddFiles(const std::vector<std::string>& aFileNames, bool aOnlySVG);

  TSVGEditorListAdaptor& FAdaptor;
  TSVGImageListEditorBinding FBinding;
  double FTextHeight = 0;
  bool FInitializing = false;
  bool FNotifying = false;
  int FUpdateCounter = 0;
  bool FRefreshing = false;
  bool FScaled = false;
  bool FSVGEditing = false;
  TSVGEditorPage FActivePage = TSVGEditorPage::Bitmaps;
  int FCurCol = 1;
  int FCurRow = 0;
  double FGridMouseDownX = 0, FGridMouseDownY = 0;
  bool FGridDragging = false;
  int FGridDragRow = -1;

  TSVGEditorEnabled FEnabled;
  TSVGEditorSettings FSettings;
  std::vector<std::string> FResolutionLines;
  int FResolutionLine = -1;
  std::string FResolutionWidthText;
  std::vector<std::string> FStyleLines;
  int FStyleLine = -1;
  std::string FStyleNameText, FStyleCaption;
  int FOuterSVGTypeIndex = -1;
  std::vector<std::pair<std::string, std::string>> FEntityRows;
  std::string FSVGNameText, FMemoText;
  int FPreviewImageIndex = -1;
  std::vector<std::string> FParentLines;
  std::vector<platform::rtl::TComponent*> FParentObjects;
  int FParentLine = -1;
  std::vector<std::string> FParentStyleLines;
  int FParentStyleLine = -1;
  std::string FExportNamePreview = "...";
  std::string FProgressText;
};

}  // namespace vekt
