/*
 * Builds the editor's form in code and runs it for one image list. FormCreate makes the controls
 * from the outside in, notes the ones the editor needs in a TVektImageListEditorControls, and
 * hands that to a TVektImageListEditor, which wires the events and fills in the values. No event
 * handler is set here, so behaviour has to be looked for in the editor. ShowImageListDialog makes
 * a fresh form, loads the list into its editor, shows it modally and copies the result back on Ok.
 * The order in which aligned controls and tabs are made decides their places and must be kept.
 */
#include "crossplatform/ImageListDialog/ImageListDialog.h"

#include "crossplatform/Package.h"

namespace vekt {

namespace ui = platform::fmx;

namespace {

// A control made for the form, placed in aParent at x, y, w x h (w or h
// of 0 keep the control's own size along an aligned edge).
template <class T>
T* Make(ui::TFmxObject& aParent, float aX, float aY, float aWidth, float aHeight,
        ui::TAlignLayout aAlign = ui::TAlignLayout::None) {
  // The local reference ends with this function, so the returned plain pointer stays good because
  // the parent set below holds the control. Leaving out SetParent would hand back a dangling
  // pointer.
  auto control = MakeRef<T>();
  control->SetBounds(aX, aY, aWidth, aHeight);
  control->SetAlign(aAlign);
  control->SetParent(&aParent);
  return control.get();
}

// Same as Make, for controls that show a fixed text; T needs a SetText that takes a C string.
// Controls without a caption, such as edits and boxes, go through Make instead.
template <class T>
T* MakeText(ui::TFmxObject& aParent, const char* aText, float aX, float aY, float aWidth, float aHeight,
            ui::TAlignLayout aAlign = ui::TAlignLayout::None) {
  T* control = Make<T>(aParent, aX, aY, aWidth, aHeight, aAlign);
  control->SetText(aText);
  return control;
}

// A button along an edge of a bar, 80 x 25 with margins of 4.
ui::TButton* BarButton(ui::TFmxObject& aBar, const char* aText, ui::TAlignLayout aAlign) {
  // A 25 high button with margins of 4 above and below takes 33, which is the height given to the
  // bars. The alignment is set last, once the size and margins it works with are in place.
  ui::TButton* button = MakeText<ui::TButton>(aBar, aText, 0, 0, 80, 25);
  button->Margins().SetBounds(4, 4, 4, 4);
  button->SetAlign(aAlign);
  return button;
}

}  // namespace

TVektImageListDialog::TVektImageListDialog() { FormCreate(); }

// Runs from the constructor, so Editor() can be used as soon as the form exists. Controls aligned
// to the same edge line up in the order they are made, hence moving a line here moves a control on
// screen.
void TVektImageListDialog::FormCreate() {
  using ui::TAlignLayout;
  SetCaption("Vekt Image list editor");
  SetClientSize(1077, 703);
  // Collects plain pointers for the editor. Controls it does not need, such as labels, splitters
  // and group boxes, are not noted in it and live on through their parents alone.
  TVektImageListEditorControls c;

  auto* toolBar = Make<ui::TToolBar>(*this, 0, 0, 1077, 33, TAlignLayout::Top);
  c.AddFromFileBtn = BarButton(*toolBar, "Add from file...", TAlignLayout::Left);
  c.ReplaceBtn = BarButton(*toolBar, "Replace...", TAlignLayout::Left);
  c.AddBtn = BarButton(*toolBar, "Add", TAlignLayout::Left);
  c.InsertBtn = BarButton(*toolBar, "Insert", TAlignLayout::Left);
  c.DeleteBtn = BarButton(*toolBar, "Delete", TAlignLayout::Left);
  c.ClearBtn = BarButton(*toolBar, "Clear", TAlignLayout::Left);

  // With right alignment the first one made sits at the edge, so "Cancel" is outermost and "Ok"
  // stands left of it. The progress label takes what remains: 1077 less two buttons of 88 with
  // their margins is 901, less its own left margin of 8.
  auto* bottom = Make<ui::TPanel>(*this, 0, 0, 1077, 33, TAlignLayout::Bottom);
  c.CancelBtn = BarButton(*bottom, "Cancel", TAlignLayout::Right);
  c.OkBtn = BarButton(*bottom, "Ok", TAlignLayout::Right);
  c.ProgressLabel = Make<ui::TLabel>(*bottom, 0, 0, 400, 33, TAlignLayout::Client);
  c.ProgressLabel->Margins().SetLeft(8);

  // The left-aligned parts stack from the left: grid 201, splitter 5, preview 128, splitter 5,
  // together 339. Each splitter has to follow the part it resizes. The client layout gets the
  // other 738 of the 1077 units.
  c.Grid = Make<ui::TGrid>(*this, 0, 0, 201, 0, TAlignLayout::Left);
  c.Grid->SetName("Grid1");
  Make<ui::TSplitter>(*this, 0, 0, 5, 0, TAlignLayout::Left);
  c.PreviewPaintBox = Make<ui::TPaintBox>(*this, 0, 0, 128, 0, TAlignLayout::Left);
  c.PreviewPaintBox->SetName("pbPreview");
  Make<ui::TSplitter>(*this, 0, 0, 5, 0, TAlignLayout::Left);
  auto* right = Make<ui::TLayout>(*this, 0, 0, 0, 0, TAlignLayout::Client);
  auto* templateRow = Make<ui::TLayout>(*right, 0, 0, 0, 50, TAlignLayout::Top);
  MakeText<ui::TLabel>(*templateRow, "Template settings", 8, 4, 200, 17);
  c.TemplateComboBox = Make<ui::TComboBox>(*templateRow, 8, 22, 500, 22);
  c.TemplateComboBox->SetName("cbTemplate");
  // The editor matches tabs to the core's pages by index, both when a tab is chosen and when tabs
  // are shown or hidden. The AddTab calls below must therefore keep the order of the binding's
  // Pages; a tab put in between would shift those after it.
  c.TabControl = Make<ui::TTabControl>(*right, 0, 0, 0, 0, TAlignLayout::Client);
  c.TabControl->SetName("TabControl1");

  // "Bitmaps"
  ui::TTabItem& bitmaps = c.TabControl->AddTab("Bitmaps");
  MakeText<ui::TLabel>(bitmaps, "Clear color", 8, 8, 120, 17);
  c.ClearColorComboBox = Make<ui::TColorComboBox>(bitmaps, 8, 26, 180, 22);
  c.ClearColorComboBox->SetName("cbClearColor");
  auto* aspect = MakeText<ui::TGroupBox>(bitmaps, "Aspect ratio", 8, 58, 240, 140);
  c.AutoViewboxCheckBox = MakeText<ui::TCheckBox>(*aspect, "Auto viewbox", 10, 22, 200, 19);
  MakeText<ui::TLabel>(*aspect, "Align", 10, 46, 100, 17);
  c.AspectRatioAlignComboBox = Make<ui::TComboBox>(*aspect, 10, 64, 210, 22);
  c.AspectRatioAlignComboBox->SetName("cbAspectRatioAlign");
  MakeText<ui::TLabel>(*aspect, "Meet or slice", 10, 90, 100, 17);
  c.AspectRatioMeetOrSliceComboBox = Make<ui::TComboBox>(*aspect, 10, 108, 210, 22);
  c.AspectRatioMeetOrSliceComboBox->SetName("cbAspectRatioMeetOrSlice");
  auto* render = MakeText<ui::TGroupBox>(bitmaps, "Render options", 8, 206, 240, 74);
  c.ClippathsCheckBox = MakeText<ui::TCheckBox>(*render, "Clippaths", 10, 22, 200, 19);
  c.FiltersCheckBox = MakeText<ui::TCheckBox>(*render, "Filters", 10, 46, 200, 19);
  // The two Width edits differ in purpose: WidthEdit is passed to the core when it is left, while
  // ResolutionWidthEdit is read when "Add" in this group is clicked.
  auto* multiRes = MakeText<ui::TGroupBox>(bitmaps, "Multi res. bitmap", 260, 8, 260, 300);
  MakeText<ui::TLabel>(*multiRes, "Width", 10, 22, 60, 17);
  c.WidthEdit = Make<ui::TEdit>(*multiRes, 70, 20, 60, 22);
  c.WidthEdit->SetName("eImageWidth");
  MakeText<ui::TLabel>(*multiRes, "Height", 140, 22, 50, 17);
  c.HeightEdit = Make<ui::TEdit>(*multiRes, 190, 20, 60, 22);
  c.HeightEdit->SetName("eImageHeight");
  MakeText<ui::TLabel>(*multiRes, "Resolutions", 10, 50, 100, 17);
  c.ResolutionsListBox = Make<ui::TListBox>(*multiRes, 10, 68, 120, 220);
  c.ResolutionsListBox->SetName("lbResolutions");
  MakeText<ui::TLabel>(*multiRes, "Width", 140, 68, 60, 17);
  c.ResolutionWidthEdit = Make<ui::TEdit>(*multiRes, 140, 86, 110, 22);
  c.ResolutionWidthEdit->SetName("eResolutionWidth");
  c.ResolutionDeleteBtn = MakeText<ui::TButton>(*multiRes, "Delete", 140, 116, 80, 25);
  c.ResolutionAddBtn = MakeText<ui::TButton>(*multiRes, "Add", 140, 146, 80, 25);

  // "SVG"
  ui::TTabItem& svg = c.TabControl->AddTab("SVG");
  auto* nameRow = Make<ui::TLayout>(svg, 0, 0, 0, 32, TAlignLayout::Top);
  MakeText<ui::TLabel>(*nameRow, "Name", 8, 7, 50, 17);
  c.SVGNameEdit = Make<ui::TEdit>(*nameRow, 60, 5, 300, 22);
  c.SVGNameEdit->SetName("eSVGName");
  // Stays empty here. The editor puts its own linked image into it, 128 wide at the left of these
  // 200 units.
  c.LinkedImageLayout = Make<ui::TLayout>(svg, 0, 0, 200, 0, TAlignLayout::Left);
  Make<ui::TSplitter>(svg, 0, 0, 5, 0, TAlignLayout::Left);
  auto* memoArea = Make<ui::TLayout>(svg, 0, 0, 0, 0, TAlignLayout::Client);
  auto* editBar = Make<ui::TToolBar>(*memoArea, 0, 0, 0, 33, TAlignLayout::Bottom);
  // Made from the right edge inwards, this gives "Edit", "Cancel", "Ok" from left to right.
  c.EditOkBtn = BarButton(*editBar, "Ok", TAlignLayout::Right);
  c.EditCancelBtn = BarButton(*editBar, "Cancel", TAlignLayout::Right);
  c.EditBtn = BarButton(*editBar, "Edit", TAlignLayout::Right);
  // These two and the memo start disabled, matching a form in which no text is being edited. The
  // editor later switches the three together by one flag.
  c.EditOkBtn->SetEnabled(false);
  c.EditCancelBtn->SetEnabled(false);
  c.SVGMemo = Make<ui::TMemo>(*memoArea, 0, 0, 0, 0, TAlignLayout::Client);
  c.SVGMemo->SetName("Memo1");
  c.SVGMemo->SetFont("Lucida Sans Unicode", 13);
  c.SVGMemo->SetText("<svg version=\"1\" xmlns=\"http://www.w3.org/2000/svg\">\n</svg>");
  c.SVGMemo->SetEnabled(false);

  // "Style"
  ui::TTabItem& style = c.TabControl->AddTab("Style");
  auto* styles = MakeText<ui::TGroupBox>(style, "Styles", 8, 8, 220, 330);
  c.StylesListbox = Make<ui::TListBox>(*styles, 10, 22, 200, 220);
  c.StylesListbox->SetName("lbStyles");
  MakeText<ui::TLabel>(*styles, "Name", 10, 248, 50, 17);
  c.StyleNameEdit = Make<ui::TEdit>(*styles, 60, 246, 150, 22);
  c.StyleNameEdit->SetName("eStyleName");
  c.StyleDeleteBtn = MakeText<ui::TButton>(*styles, "Delete", 10, 276, 80, 25);
  c.StyleAddBitn = MakeText<ui::TButton>(*styles, "Add", 100, 276, 80, 25);
  // Made without a caption, and named so that it can be found by name.
  auto* current = Make<ui::TGroupBox>(style, 236, 8, 440, 500);
  current->SetName("gbCurStyle");
  MakeText<ui::TLabel>(*current, "Outer SVG type", 10, 22, 120, 17);
  c.OuterSVGTypeComboBox = Make<ui::TComboBox>(*current, 130, 20, 180, 22);
  c.OuterSVGTypeComboBox->SetName("cbOuterSVG");
  c.OuterSVGEditBtn = MakeText<ui::TButton>(*current, "Edit...", 320, 18, 80, 25);
  c.StyleStringValuesGrid = Make<ui::TStringGrid>(*current, 10, 52, 420, 438);
  c.StyleStringValuesGrid->SetName("sgEntities");
  // Column 0 holds the entity's name and column 1 its value, the order in which the editor fills
  // the rows and reads them back. Names are read-only, so typing changes values alone. The widths
  // of 150 and 250 leave 20 of the grid's 420 free.
  c.StyleStringValuesGrid->AddColumn().SetHeader("Entity");
  c.StyleStringValuesGrid->Columns(0).SetReadOnly(true);
  c.StyleStringValuesGrid->Columns(0).SetWidth(150);
  c.StyleStringValuesGrid->AddColumn().SetHeader("Value");
  c.StyleStringValuesGrid->Columns(1).SetWidth(250);

  // "Export"
  ui::TTabItem& exporting = c.TabControl->AddTab("Export");
  MakeText<ui::TLabel>(exporting, "Export image type", 8, 8, 150, 17);
  c.ExportImageTypeComboBox = Make<ui::TComboBox>(exporting, 160, 6, 150, 22);
  c.ExportImageTypeComboBox->SetName("cbExportImageType");
  MakeText<ui::TLabel>(exporting, "Export separator", 8, 38, 150, 17);
  c.ExportSeparatorEdit = Make<ui::TEdit>(exporting, 160, 36, 60, 22);
  c.ExportSeparatorEdit->SetName("eExportSeparator");
  c.ExportSourceItemsCheckBox = MakeText<ui::TCheckBox>(exporting, "Export source items", 8, 66, 200, 19);
  c.ExportNamePreviewLabel = MakeText<ui::TLabel>(exporting, "...", 8, 92, 500, 17);
  c.ExportNamePreviewLabel->SetName("lblExportNamePreview");
  MakeText<ui::TLabel>(exporting, "Export folder", 8, 120, 150, 17);
  c.ExportFolderEdit = Make<ui::TEdit>(exporting, 160, 118, 340, 22);
  c.ExportFolderEdit->SetName("eExportFolder");
  c.ExportFolderSelectBtn = MakeText<ui::TButton>(exporting, "Select...", 508, 116, 80, 25);
  c.ExportBtn = MakeText<ui::TButton>(exporting, "Export", 8, 150, 80, 25);

  // "Parent list"
  ui::TTabItem& parent = c.TabControl->AddTab("Parent list");
  MakeText<ui::TLabel>(parent, "Parent image list", 8, 8, 150, 17);
  c.ParentImageListComboBox = Make<ui::TComboBox>(parent, 160, 6, 200, 22);
  c.ParentImageListComboBox->SetName("cbParentImageList");
  MakeText<ui::TLabel>(parent, "Parent style index", 8, 38, 150, 17);
  c.ParentStyleIndexComboBox = Make<ui::TComboBox>(parent, 160, 36, 200, 22);
  c.ParentStyleIndexComboBox->SetName("cbParentStyleIndex");

  // The controls have to be handed over before InitSettings: the editor skips controls it does not
  // have, so values set earlier would not reach the form.
  FEditor = platform::rtl::CreateComponent<TVektImageListEditor>(this);
  FEditor->SetControls(c);
  FEditor->InitSettings();
}

// The parent names are assigned before the list is read, so the editor already has them when it
// takes the list up. A null aParentNames leaves the editor's names as they are. Any result other
// than mrOk skips the write back to aImageList, and the form goes when the local reference ends.
void ShowImageListDialog(platform::rtl::TComponent* aImageList, const TSVGParentImageListNames* aParentNames) {
  auto dialog = MakeRef<TVektImageListDialog>();
  if (aParentNames) dialog->Editor().AssignParentImageListNames(*aParentNames);
  dialog->Editor().AssignFromImageList(aImageList);
  if (dialog->ShowModal() == ui::mrOk) dialog->Editor().AssignToImageList(aImageList);
}

// Registers the function itself under the package's name; no form is made until it is called, and
// each call makes its own.
void InstallImageListDialog() { SetImageListDialog(fmx::PackageName(), &ShowImageListDialog); }

}  // namespace vekt
