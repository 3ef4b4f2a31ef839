/*
 * Connects the form's controls to TSVGImageListEditorCore, which holds the editing state and
 * decides what is shown. A control's event goes through Handle to a core method; the core reports
 * what changed as bits through OnChange, and Refresh copies those parts back into the controls.
 * FFilling is set during that copying, so events raised by it do not return to the core as user
 * input. The grid and preview are painted on demand from layouts the core works out, with images
 * from the adaptor's list. SetControls must run before anything can be shown, and a control left
 * null is skipped. The small dialog for editing a list of strings is built at the end.
 */
#include "crossplatform/ImageListDialog/VektImageListEditor.h"

#include <cmath>

#include "crossplatform/ImageListDialog/FileChooser.h"
#include "platform/fmx/TextLayout.h"
#include "platform/fmx/stdctrls/WidgetPaint.h"
#include "platform/rtl/Exception.h"

namespace vekt {

namespace ui = platform::fmx;
namespace rtl = platform::rtl;

namespace {

// Puts aLines into a combo box (or list box) and chooses aIndex.
template <class TBox>
void Fill(TBox* aBox, const std::vector<std::string>& aLines, int aIndex) {
  // The lines are replaced only when their count or one of the texts differs; otherwise the items
  // stay and just the choice is set. With a different count the comparing loop does not run at
  // all, so aLines is not read past its end. An aIndex of -1 means no choice.
  if (!aBox) return;
  bool same = aBox->Items().Count() == static_cast<int>(aLines.size());
  for (int i = 0; same && i < aBox->Items().Count(); ++i) same = aBox->Items()[i] == aLines[size_t(i)];
  if (!same) {
    aBox->Items().Clear();
    for (const std::string& line : aLines) aBox->Items().Add(line);
  }
  aBox->SetItemIndex(aIndex);
}

void SetEnabled(ui::TControl* aControl, bool aValue) {
  if (aControl) aControl->SetEnabled(aValue);
}

// Writes only on a difference, so an edit that already shows the text is left undisturbed.
void SetText(ui::TEdit* aEdit, const std::string& aText) {
  if (aEdit && aEdit->GetText() != aText) aEdit->SetText(aText);
}

void SetChecked(ui::TCheckBox* aBox, bool aValue) {
  if (aBox) aBox->SetIsChecked(aValue);
}

// The core describes a rectangle by position and size, the canvas wants its edges: left 10, top
// 20, width 30, height 40 becomes 10, 20, 40, 60.
ui::TRectF RectOf(const TSVGEditorRect& aRect) {
  return {float(aRect.Left), float(aRect.Top), float(aRect.Left + aRect.Width), float(aRect.Top + aRect.Height)};
}

void BlackText(ui::TCanvas& aCanvas, ui::TControl& aControl, const ui::TRectF& aRect, const std::string& aText,
               ui::TTextAlign aHorizontal, ui::TTextAlign aVertical) {
  ui::PaintWidgetText(aCanvas, aControl.GetFont(), aRect, aText, {0, 0, 0, 1}, aHorizontal, aVertical);
}

}  // namespace

// The core is built on *FAdaptor, so the adaptor must be declared before it in the class: members
// are initialised in declaration order, whatever the order written here. The choosers are plain
// function members of the core and can be replaced after construction.
TVektImageListEditor::TVektImageListEditor()
    : FAdaptor(std::make_unique<fmx::TSVGEditorListAdaptorFMX>()),
      FCore(std::make_unique<TSVGImageListEditorCore>(*FAdaptor, TSVGImageListEditorBinding::CrossPlatform())) {
  FLinkedImage = rtl::CreateComponent<TVektLinkedImage>(this);
  FLinkedImage->SetImages(FAdaptor->ImageList());
  FCore->OnChange = [this](unsigned aWhat) { Refresh(aWhat); };
  FCore->Choosers.OpenFiles = [](bool aMultiSelect, std::vector<std::string>& aFiles) {
    return ChooseFiles(aMultiSelect, aFiles);
  };
  FCore->Choosers.SelectFolder = [](const std::string& aCaption, std::string& aFolder) {
    return ChooseFolder(aCaption, aFolder);
  };
  FCore->Choosers.EditStrings = [this](rtl::TStringList& aLines) { return RunStringsDialog(aLines); };
}

TVektImageListEditor::~TVektImageListEditor() {
  // The core goes first: nothing refreshes controls while the rest goes.
  FCore->OnChange = nullptr;
  // Members are destroyed after this body, so the linked image lets go of the adaptor's list while
  // that list still exists.
  FLinkedImage->SetImages(nullptr);
}

// For callers that cannot go on without a list: it throws instead of returning null. The drawing
// code asks the adaptor directly, because painting without a list is normal there and must not
// raise.
TVektBaseImageList* TVektImageListEditor::BaseImageList() const {
  if (TVektBaseImageList* list = FAdaptor->BaseImageList()) return list;
  throw rtl::Exception("No imagelist assigned");
}

// The gate between control events and the core. While Refresh fills the controls the event is
// dropped; otherwise choosing an index in a combo box from code would look like the user's choice
// and start another change in the core. The local reference keeps the editor alive until the
// handler has returned.
template <class F>
void TVektImageListEditor::Handle(F&& aHandler) {
  if (FFilling) return;
  // The handler may free what raised the event (a row's cell, a line).
  RefPtr<TVektImageListEditor> self(this);
  aHandler();
}

// aLines is assigned only after Ok, so a cancelled dialog leaves the caller's strings as they were
// and returns false.
bool TVektImageListEditor::RunStringsDialog(rtl::TStringList& aLines) {
  auto dialog = MakeRef<TSVGStringsEditDialog>();
  dialog->SetStrings(aLines);
  if (dialog->ShowModal() != ui::mrOk) return false;
  aLines = dialog->GetStrings();
  return true;
}

// ---- Handing over ----

void TVektImageListEditor::SetControls(const TVektImageListEditorControls& aControls) {
  // The attach methods read FControls, so it is stored first. The text height is measured with the
  // grid's own font and rounded up, for example 16.2 to 17, so that lines are not cut in the
  // layouts the core builds from it.
  FControls = aControls;
  AttachButtons();
  AttachSettings();
  AttachPages();
  if (ui::TGrid* grid = FControls.Grid) {
    ui::TTextLayout probe(grid->GetFont());
    FCore->SetTextHeight(std::ceil(probe.TextHeight()));
  }
}

void TVektImageListEditor::AttachButtons() {
  // Gives a button its action and passes over a null one. The actions below hold a reference to
  // the core object, so FCore must not be exchanged while the buttons can still be clicked.
  const auto click = [this](ui::TButton* aButton, auto aAction) {
    if (aButton) aButton->OnClick = [this, aAction](rtl::IInterface*) { Handle([&] { aAction(); }); };
  };
  TSVGImageListEditorCore& core = *FCore;
  click(FControls.AddFromFileBtn, [&core] { core.AddFromFileClick(); });
  click(FControls.AddBtn, [&core] { core.AddClick(); });
  click(FControls.DeleteBtn, [&core] { core.DeleteClick(); });
  click(FControls.InsertBtn, [&core] { core.InsertClick(); });
  click(FControls.ReplaceBtn, [&core] { core.ReplaceClick(); });
  click(FControls.ClearBtn, [&core] { core.ClearClick(); });
  click(FControls.EditBtn, [&core] { core.EditClick(); });
  click(FControls.EditCancelBtn, [&core] { core.EditCancelClick(); });
  // The texts are read at the click, not when the handler is attached. A missing memo or name edit
  // counts as an empty text.
  click(FControls.EditOkBtn, [this, &core] {
    core.EditOkClick(FControls.SVGMemo ? FControls.SVGMemo->GetText() : std::string(),
                     FControls.SVGNameEdit ? FControls.SVGNameEdit->GetText() : std::string());
  });
  click(FControls.StyleAddBitn,
        [this, &core] { core.StyleAddClick(FControls.StyleNameEdit ? FControls.StyleNameEdit->GetText() : ""); });
  click(FControls.StyleDeleteBtn, [&core] { core.StyleDeleteClick(); });
  click(FControls.OuterSVGEditBtn, [&core] { core.OuterSVGEditClick(); });
  click(FControls.ResolutionAddBtn, [this, &core] {
    core.ResolutionAddClick(FControls.ResolutionWidthEdit ? FControls.ResolutionWidthEdit->GetText() : "");
  });
  click(FControls.ResolutionDeleteBtn, [&core] { core.ResolutionDeleteClick(); });
  click(FControls.ExportBtn, [&core] { core.ExportClick(); });
  click(FControls.ExportFolderSelectBtn, [&core] { core.ExportFolderSelectClick(); });
  // "Ok" and "Cancel" close the form by their modal results.
  if (FControls.OkBtn) FControls.OkBtn->SetModalResult(ui::mrOk);
  if (FControls.CancelBtn) FControls.CancelBtn->SetModalResult(ui::mrCancel);
}

void TVektImageListEditor::AttachSettings() {
  // Passes an edit's text on when the edit is left, not on each keystroke, so half-typed numbers
  // or names do not reach the core. The action is a pointer to a core method, called on *FCore.
  const auto exitOf = [this](ui::TEdit* aEdit, void (TSVGImageListEditorCore::*aAction)(const std::string&)) {
    if (aEdit) aEdit->OnExit = [this, aEdit, aAction](rtl::IInterface*) { Handle([&] { (*FCore.*aAction)(aEdit->GetText()); }); };
  };
  exitOf(FControls.SVGNameEdit, &TSVGImageListEditorCore::SVGNameExit);
  exitOf(FControls.StyleNameEdit, &TSVGImageListEditorCore::StyleNameExit);
  exitOf(FControls.WidthEdit, &TSVGImageListEditorCore::WidthExit);
  exitOf(FControls.HeightEdit, &TSVGImageListEditorCore::HeightExit);
  exitOf(FControls.ExportFolderEdit, &TSVGImageListEditorCore::ExportFolderExit);
  exitOf(FControls.ExportSeparatorEdit, &TSVGImageListEditorCore::ExportSeparatorExit);

  // An index of -1, meaning nothing is chosen, is not passed on; the core methods attached here
  // receive 0 or more.
  const auto selectOf = [this](ui::TComboBox* aBox, void (TSVGImageListEditorCore::*aAction)(int)) {
    if (aBox)
      aBox->OnChange = [this, aBox, aAction](rtl::IInterface*) {
        Handle([&] {
          if (aBox->GetItemIndex() >= 0) (*FCore.*aAction)(aBox->GetItemIndex());
        });
      };
  };
  selectOf(FControls.AspectRatioAlignComboBox, &TSVGImageListEditorCore::AspectRatioAlignSelect);
  selectOf(FControls.AspectRatioMeetOrSliceComboBox, &TSVGImageListEditorCore::AspectRatioMeetOrSliceSelect);
  selectOf(FControls.ExportImageTypeComboBox, &TSVGImageListEditorCore::ExportImageTypeSelect);
  selectOf(FControls.OuterSVGTypeComboBox, &TSVGImageListEditorCore::OuterSVGTypeSelect);
  selectOf(FControls.TemplateComboBox, &TSVGImageListEditorCore::TemplateSelect);
  selectOf(FControls.ParentStyleIndexComboBox, &TSVGImageListEditorCore::ParentStyleIndexSelect);
  // No chosen parent is a choice too: it takes the list's parent away.
  if (ui::TComboBox* box = FControls.ParentImageListComboBox)
    box->OnChange = [this, box](rtl::IInterface*) { Handle([&] { FCore->ParentImageListSelect(box->GetItemIndex()); }); };
  // Without a chosen item there is no colour to take, so -1 is ignored as in the other boxes.
  if (ui::TColorComboBox* box = FControls.ClearColorComboBox)
    box->OnChange = [this, box](rtl::IInterface*) {
      Handle([&] {
        if (box->GetItemIndex() >= 0) FCore->ClearColorSelect(box->GetColor());
      });
    };

  const auto checkOf = [this](ui::TCheckBox* aBox, void (TSVGImageListEditorCore::*aAction)(bool)) {
    if (aBox)
      aBox->OnChange = [this, aBox, aAction](rtl::IInterface*) { Handle([&] { (*FCore.*aAction)(aBox->GetIsChecked()); }); };
  };
  checkOf(FControls.AutoViewboxCheckBox, &TSVGImageListEditorCore::AutoViewboxClick);
  checkOf(FControls.ClippathsCheckBox, &TSVGImageListEditorCore::ClippathsClick);
  checkOf(FControls.FiltersCheckBox, &TSVGImageListEditorCore::FiltersClick);
  checkOf(FControls.ExportSourceItemsCheckBox, &TSVGImageListEditorCore::ExportSourceItemsClick);

  // Unlike most of the combo boxes, the two list boxes pass -1 on as well, so the core hears of a
  // cleared selection.
  if (ui::TListBox* box = FControls.StylesListbox)
    box->OnChange = [this, box](rtl::IInterface*) { Handle([&] { FCore->StylesSelect(box->GetItemIndex()); }); };
  if (ui::TListBox* box = FControls.ResolutionsListBox)
    box->OnChange = [this, box](rtl::IInterface*) { Handle([&] { FCore->ResolutionsSelect(box->GetItemIndex()); }); };
  if (ui::TStringGrid* grid = FControls.StyleStringValuesGrid)
    grid->OnEditingDone = [this, grid](ui::TControl*, int, int) {
      Handle([&] {
        // The whole table is sent, not just the edited cell, as pairs of entity name and value in
        // row order. The core gets the state of the grid in one call and needs no row index.
        std::vector<std::pair<std::string, std::string>> rows;
        for (int r = 0; r < grid->GetRowCount(); ++r) rows.emplace_back(grid->Cells(0, r), grid->Cells(1, r));
        FCore->EntityEditingDone(rows);
      });
    };
  // Stays off until RefreshEnabled sets it from the core's flags.
  if (FControls.TemplateComboBox) FControls.TemplateComboBox->SetEnabled(false);
}

void TVektImageListEditor::AttachPages() {
  if (ui::TGrid* grid = FControls.Grid) {
    // The cells are painted by DrawGridCell, so the grid's own drawing is off and would otherwise
    // show beneath it.
    grid->SetDefaultDrawing(false);
    grid->SetShowHeader(false);
    grid->OnSelChanged = [this, grid](rtl::IInterface*) {
      Handle([&] { FCore->GridSelect(grid->GetCol(), grid->GetRow()); });
    };
    grid->OnDrawColumnCell = [this](ui::TControl*, ui::TCanvas& aCanvas, ui::TColumn& aColumn,
                                    const ui::TRectF& aBounds, int aRow, bool) {
      DrawGridCell(aCanvas, aColumn.Index(), aBounds, aRow);
    };
    // Remembers where the left button went down, which is what OnMouseMove measures from. Clearing
    // FGridDragging here also ends a drag that finished without a drop on this grid. No core state
    // is touched, so Handle is not needed.
    grid->OnMouseDown = [this](ui::TControl*, ui::TMouseButton aButton, ui::TShiftState, float aX, float aY) {
      if (aButton != rtl::mbLeft) return;
      FGridMouseDownPoint = {aX, aY};
      FGridDragging = false;
    };
    // A move of more than 2 units with the left button held over an image
    // cell of an item's row drags that row.
    grid->OnMouseMove = [this, grid](ui::TControl*, ui::TShiftState aShift, float aX, float aY) {
      if (!(aShift & rtl::ssLeft) || FGridDragging || !ImageList()) return;
      // Both distances must exceed nothing more than 2 to be ignored: from 50, 50 a move to 52, 48
      // does nothing, while 53, 50 goes on to start a drag.
      if (std::abs(aX - FGridMouseDownPoint.X) <= 2 && std::abs(aY - FGridMouseDownPoint.Y) <= 2) return;
      int col = -1, row = -1;
      // The row is looked up at the point of the press, not at the present pointer, which may
      // already be over the next row. Column 0 and rows past the last item do not start a drag.
      if (!grid->CellAt(FGridMouseDownPoint.X, FGridMouseDownPoint.Y, col, row)) return;
      if (row < 0 || row >= FCore->SVGCount() || col < 1) return;
      // Set before BeginDrag, so that further moves with the button held cannot start a second
      // drag.
      FGridDragging = true;
      grid->BeginDrag(row);
    };
    // Drags start only in this grid.
    grid->OnDragOver = [](ui::TControl*, int, ui::TPointF, bool& aAccept) { aAccept = true; };
    // aRow is the number given to BeginDrag, the target comes from the drop point; a drop outside
    // the cells moves nothing. The flag is cleared outside Handle, so it is reset even when Handle
    // drops the event.
    grid->OnDragDrop = [this, grid](ui::TControl*, int aRow, ui::TPointF aPoint) {
      FGridDragging = false;
      Handle([&] {
        int col = -1, row = -1;
        if (grid->CellAt(aPoint.X, aPoint.Y, col, row)) FCore->GridRowMoved(aRow, row);
      });
    };
  }
  if (ui::TTabControl* tabs = FControls.TabControl) {
    tabs->OnChange = [this, tabs](rtl::IInterface*) {
      Handle([&] {
        // Tab and page share the same index. The range check covers a tab index of -1 and tabs
        // beyond the core's pages.
        const auto& pages = FCore->Binding().Pages;
        const int index = tabs->GetTabIndex();
        if (index >= 0 && index < static_cast<int>(pages.size())) FCore->SetActivePage(pages[size_t(index)].Page);
      });
    };
    // Comes after OnChange is attached, so a change raised by it reaches the core as its active
    // page.
    tabs->SetTabIndex(0);
  }
  if (ui::TPaintBox* box = FControls.PreviewPaintBox)
    box->OnPaint = [this](rtl::IInterface*) { PaintPreview(); };
  if (ui::TLayout* layout = FControls.LinkedImageLayout) {
    FLinkedImage->SetWidth(128);
    FLinkedImage->SetAlign(ui::TAlignLayout::Left);
    FLinkedImage->SetParent(layout);
  }
}

// ---- Drawing ----

void TVektImageListEditor::DrawGridCell(ui::TCanvas& aCanvas, int aCol, const ui::TRectF& aBounds, int aRow) {
  // The core decides what a cell shows and where; the grid's bounds go in as position and size,
  // and RectOf turns the returned rectangles into edges again. Without a list the image is left
  // out, but the cell's text is still drawn.
  const TSVGEditorCell cell =
      FCore->DescribeCell(aCol, aRow, {aBounds.Left, aBounds.Top, aBounds.Width(), aBounds.Height()});
  ui::TGrid& grid = *FControls.Grid;
  switch (cell.Kind) {
    case TSVGEditorCellKind::Empty:
      return;
    case TSVGEditorCellKind::Header:
      BlackText(aCanvas, grid, RectOf(cell.TextRect), cell.Text, ui::TTextAlign::Center, ui::TTextAlign::Center);
      return;
    case TSVGEditorCellKind::Image:
      if (TVektBaseImageList* list = FAdaptor->BaseImageList()) list->Draw(aCanvas, RectOf(cell.ImageRect), cell.ImageIndex, 1);
      BlackText(aCanvas, grid, RectOf(cell.TextRect), cell.Text, ui::TTextAlign::Center,
                cell.TextAtBottom ? ui::TTextAlign::Trailing : ui::TTextAlign::Center);
      return;
  }
}

void TVektImageListEditor::PaintPreview() {
  ui::TPaintBox* box = FControls.PreviewPaintBox;
  ui::TCanvas* canvas = box ? box->GetCanvas() : nullptr;
  TVektBaseImageList* list = FAdaptor->BaseImageList();
  // Painting can be asked for before there is a canvas or a list; nothing is drawn then.
  if (!canvas || !list) return;
  const float textHeight = static_cast<float>(FCore->TextHeight());
  for (const TSVGEditorPreviewEntry& entry : FCore->PreviewLayout()) {
    if (!entry.Caption.empty()) {
      // The caption gets a box 100 wide and one text line high: at 10, 20 with a text height of 17
      // it spans 10, 20 to 110, 37. Entries without a caption draw their image alone.
      const float x = float(entry.CaptionLeft), y = float(entry.CaptionTop);
      BlackText(*canvas, *box, {x, y, x + 100, y + textHeight}, entry.Caption, ui::TTextAlign::Leading,
                ui::TTextAlign::Leading);
    }
    list->Draw(*canvas, RectOf(entry.ImageRect), entry.ImageIndex, 1);
  }
}

// ---- Filling the controls from the core ----

void TVektImageListEditor::Refresh(unsigned aWhat) {
  // Declared before the reset below, so it is destroyed after it: the flag inside the editor is
  // put back while the editor is surely still there.
  RefPtr<TVektImageListEditor> self(this);
  // The former value is restored, not plain false. When a refresh runs inside another, the inner
  // one ends with the flag still true and the outer one stays shielded from its own events. The
  // destructor also restores it when a refresh throws.
  const bool filling = FFilling;
  FFilling = true;
  struct TReset {
    bool& Flag;
    bool Value;
    ~TReset() { Flag = Value; }
  } reset{FFilling, filling};
  // aWhat is a set of bits, so one call may refresh several parts. The memo also follows
  // ecEnabled, and the preview also follows the grid and the memo, because what they show depends
  // on those parts too.
  if (aWhat & ecSettings) RefreshSettings();
  if (aWhat & ecEnabled) RefreshEnabled();
  if (aWhat & ecStyles) RefreshStyles();
  if (aWhat & ecResolutions) RefreshResolutions();
  if (aWhat & ecGrid) RefreshGrid();
  if (aWhat & (ecMemo | ecEnabled)) RefreshMemo();
  if (aWhat & (ecPreview | ecGrid | ecMemo)) RefreshPreview();
  if ((aWhat & ecExportName) && FControls.ExportNamePreviewLabel)
    FControls.ExportNamePreviewLabel->SetText(FCore->ExportNamePreview());
  if ((aWhat & ecProgress) && FControls.ProgressLabel) {
    FControls.ProgressLabel->SetText(FCore->ProgressText());
    FControls.ProgressLabel->Repaint();
  }
}

void TVektImageListEditor::RefreshSettings() {
  const TSVGEditorSettings& s = FCore->Settings();
  const TSVGImageListEditorBinding& binding = FCore->Binding();
  Fill(FControls.ExportImageTypeComboBox, FCore->ExportImageTypeNames(), s.ExportImageTypeIndex);
  Fill(FControls.AspectRatioAlignComboBox, binding.AspectRatioAlignNames, s.AspectRatioAlignIndex);
  Fill(FControls.AspectRatioMeetOrSliceComboBox, binding.AspectRatioMeetOrSliceNames, s.AspectRatioMeetOrSliceIndex);
  Fill(FControls.OuterSVGTypeComboBox, TSVGImageListEditorCore::OuterSVGTypeNames(), FCore->OuterSVGTypeIndex());
  // The template box is reset to no choice on each settings refresh, so it works as a list of
  // commands and does not show a lasting setting.
  Fill(FControls.TemplateComboBox, FCore->TemplateNames(), -1);
  Fill(FControls.ParentImageListComboBox, FCore->ParentLines(), FCore->ParentLineIndex());
  Fill(FControls.ParentStyleIndexComboBox, FCore->ParentStyleLines(), FCore->ParentStyleLineIndex());
  if (FControls.ClearColorComboBox) FControls.ClearColorComboBox->SetColor(static_cast<ui::TAlphaColor>(s.ClearColor));
  SetText(FControls.WidthEdit, s.WidthText);
  SetText(FControls.HeightEdit, s.HeightText);
  SetText(FControls.ExportSeparatorEdit, s.ExportSeparator);
  SetText(FControls.ExportFolderEdit, s.ExportFolder);
  SetChecked(FControls.AutoViewboxCheckBox, s.AutoViewbox);
  SetChecked(FControls.ClippathsCheckBox, s.Clippaths);
  SetChecked(FControls.FiltersCheckBox, s.Filters);
  SetChecked(FControls.ExportSourceItemsCheckBox, s.ExportSourceItems);
  // The form is found through the tab control; without that control the caption stays as the form
  // set it.
  if (FControls.TabControl)
    if (auto* form = ui::ParentForm(FControls.TabControl)) form->SetCaption(FCore->Caption());
}

void TVektImageListEditor::RefreshEnabled() {
  const TSVGEditorEnabled& e = FCore->Enabled();
  SetEnabled(FControls.AspectRatioAlignComboBox, e.AspectRatio);
  SetEnabled(FControls.AspectRatioMeetOrSliceComboBox, e.AspectRatio);
  SetEnabled(FControls.TemplateComboBox, e.Template);
  for (ui::TControl* button : {static_cast<ui::TControl*>(FControls.AddFromFileBtn), static_cast<ui::TControl*>(FControls.ReplaceBtn),
                                static_cast<ui::TControl*>(FControls.AddBtn), static_cast<ui::TControl*>(FControls.InsertBtn),
                                static_cast<ui::TControl*>(FControls.DeleteBtn), static_cast<ui::TControl*>(FControls.ClearBtn)})
    SetEnabled(button, e.TopButtons);
  SetEnabled(FControls.ExportBtn, e.Export);
  SetEnabled(FControls.EditBtn, e.Edit);
  SetEnabled(FControls.OkBtn, e.Ok);
  SetEnabled(FControls.Grid, e.Grid);
  // The memo and its "Ok" and "Cancel" share one flag, so text can be typed only while it can also
  // be accepted or dropped.
  SetEnabled(FControls.SVGMemo, e.Memo);
  SetEnabled(FControls.EditOkBtn, e.Memo);
  SetEnabled(FControls.EditCancelBtn, e.Memo);
  if (ui::TTabControl* tabs = FControls.TabControl) {
    const auto& pages = FCore->Binding().Pages;
    // Stops at the shorter of tabs and pages; tabs beyond the core's pages keep their visibility.
    // If hiding leaves no tab chosen, the first is chosen below.
    for (int i = 0; i < tabs->TabCount() && i < static_cast<int>(pages.size()); ++i)
      tabs->Tabs(i).SetTabVisible(FCore->PageVisible(pages[size_t(i)].Page));
    if (tabs->GetTabIndex() < 0) tabs->SetTabIndex(0);
  }
}

void TVektImageListEditor::RefreshStyles() {
  Fill(FControls.StylesListbox, FCore->StyleLines(), FCore->StyleLineIndex());
  SetText(FControls.StyleNameEdit, FCore->StyleNameText());
  // Only the choice is set here, since the box's lines are filled by RefreshSettings.
  if (FControls.OuterSVGTypeComboBox) FControls.OuterSVGTypeComboBox->SetItemIndex(FCore->OuterSVGTypeIndex());
  ui::TStringGrid* grid = FControls.StyleStringValuesGrid;
  if (!grid) return;
  while (grid->ColumnCount() < 2) grid->AddColumn();
  const auto& rows = FCore->EntityRows();
  // The row count is set before the cells, so that each row written to exists; rows left over from
  // a longer table go.
  grid->SetRowCount(static_cast<int>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r) {
    grid->SetCells(0, int(r), rows[r].first);
    grid->SetCells(1, int(r), rows[r].second);
  }
}

void TVektImageListEditor::RefreshResolutions() {
  Fill(FControls.ResolutionsListBox, FCore->ResolutionLines(), FCore->ResolutionLineIndex());
  SetText(FControls.ResolutionWidthEdit, FCore->ResolutionWidthText());
}

void TVektImageListEditor::RefreshGrid() {
  ui::TGrid* grid = FControls.Grid;
  if (!grid) return;
  const TSVGEditorGridLayout layout = FCore->GridLayout();
  // New columns take the layout's width; those that exist keep theirs.
  while (grid->ColumnCount() < layout.ColCount) {
    const size_t index = size_t(grid->ColumnCount());
    // The index is the column count before the addition, which is the new column's own index. With
    // two columns present, four wanted and three widths given, column 2 takes the third width and
    // column 3 falls back to 16.
    grid->AddColumn().SetWidth(static_cast<float>(index < layout.ColWidths.size() ? layout.ColWidths[index] : 16));
  }
  while (grid->ColumnCount() > layout.ColCount) grid->DeleteColumn(grid->ColumnCount() - 1);
  // The layout's fixed rows are not rows of this grid and come off both numbers: 6 rows with 1
  // fixed make 5, and a current row of 3 selects 2. When there are only fixed rows, there is no
  // cell to select.
  grid->SetRowCount(layout.RowCount - layout.FixedRows);
  grid->SetRowHeight(static_cast<float>(layout.RowHeight));
  if (layout.RowCount > layout.FixedRows) grid->SelectCell(FCore->CurCol(), FCore->CurRow() - layout.FixedRows);
  grid->Repaint();
}

void TVektImageListEditor::RefreshMemo() {
  // While the text is edited the memo keeps what the user typed (a rename
  // meanwhile must not throw it away); leaving the mode shows the item's.
  if (!FCore->SVGEditing()) {
    SetText(FControls.SVGNameEdit, FCore->SVGNameText());
    if (FControls.SVGMemo && FControls.SVGMemo->GetText() != FCore->MemoText())
      FControls.SVGMemo->SetText(FCore->MemoText());
  }
  // Done during text editing too, unlike the texts above, so the linked image follows the
  // adaptor's present list and the core's preview index.
  FLinkedImage->SetImages(FAdaptor->ImageList());
  FLinkedImage->SetImageIndex(FCore->PreviewImageIndex());
}

void TVektImageListEditor::RefreshPreview() {
  if (FControls.PreviewPaintBox) FControls.PreviewPaintBox->Repaint();
  FLinkedImage->Repaint();
}

// ---- The text dialog ----

TSVGStringsEditDialog::TSVGStringsEditDialog() {
  // The bottom panel is made before the client panel, which takes the remaining space for the
  // memo. The panels and "Cancel" are held by their parents once the local references end; the
  // memo and "Ok" are kept as members as well.
  SetName("frmStringListEditor");
  SetCaption("String list editor");
  SetClientSize(400, 300);
  auto bottom = MakeRef<ui::TPanel>();
  bottom->SetHeight(31);
  bottom->SetAlign(ui::TAlignLayout::Bottom);
  bottom->SetParent(this);
  auto client = MakeRef<ui::TPanel>();
  client->SetAlign(ui::TAlignLayout::Client);
  client->SetParent(this);
  FMemo = MakeRef<ui::TMemo>();
  FMemo->SetAlign(ui::TAlignLayout::Client);
  FMemo->SetParent(client.get());
  // Right-aligned in the order made: "Ok" at the right edge, "Cancel" left of it.
  FOk = MakeRef<ui::TButton>();
  FOk->SetText("Ok");
  // The modal result closes the dialog and becomes ShowModal's return value, which
  // RunStringsDialog compares with mrOk.
  FOk->SetModalResult(ui::mrOk);
  auto cancel = MakeRef<ui::TButton>();
  cancel->SetText("Cancel");
  cancel->SetModalResult(ui::mrCancel);
  for (ui::TButton* button : {FOk.get(), cancel.get()}) {
    // Of the panel's height of 31, margins of 3 above and below leave 25 for the buttons.
    button->Margins().SetBounds(4, 3, 4, 3);
    button->SetAlign(ui::TAlignLayout::Right);
    button->SetParent(bottom.get());
  }
}

}  // namespace vekt
