/*
 * Builds the modal window for editing an SVG image list and connects it to an editor core that
 * holds the state. Control events hand the controls' values to FCore; the core answers through
 * OnChange with a mask of flags, and CoreChanged refreshes the controls which those flags concern.
 * The paint methods take their layout from the core and their images from the list behind
 * FAdaptor. Controls must be created before Bind, which dereferences them. InstallImageListDialogs
 * registers the window: the image list is read in before ShowModal and written back only after Ok.
 */
#include "windows/ImageListDialog/ImageListDialog.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/vcl/Dialogs.h"
#include "windows/ImageListDialog/StringsEditDialog.h"
#include "windows/Package.h"

namespace vekt::vcl {

namespace vcl = platform::vcl;
namespace rtl = platform::rtl;

namespace {

// The bounds are set before the parent, so the control already has its place when it joins the
// parent.
template <class T>
rtl::RefPtr<T> Make(vcl::TWinControl* aParent, int aLeft, int aTop, int aWidth, int aHeight) {
  auto control = rtl::MakeRef<T>();
  control->SetBounds(aLeft, aTop, aWidth, aHeight);
  control->SetParent(aParent);
  return control;
}

// Only the position is set; width and height are left to the label. Many callers drop the returned
// reference and rely on the parent to keep the label.
rtl::RefPtr<vcl::TLabel> MakeLabel(vcl::TWinControl* aParent, int aLeft, int aTop, const std::string& aCaption) {
  auto label = rtl::MakeRef<vcl::TLabel>();
  label->SetCaption(aCaption);
  label->SetLeft(aLeft);
  label->SetTop(aTop);
  label->SetParent(aParent);
  return label;
}

// The height is fixed at 25, so callers choose only position and width.
rtl::RefPtr<vcl::TButton> MakeButton(vcl::TWinControl* aParent, int aLeft, int aTop, int aWidth,
                                     const std::string& aCaption) {
  auto button = Make<vcl::TButton>(aParent, aLeft, aTop, aWidth, 25);
  button->SetCaption(aCaption);
  return button;
}

// Combo and list box lines that change only when they differ, so an open
// list or a scroll position is not disturbed by a refresh that changed
// nothing.
template <class TBox>
void ShowLines(TBox& aBox, const std::vector<std::string>& aLines, int aIndex) {
  if (aBox.GetItems() != aLines) aBox.SetItems(aLines);
  // Set even when the lines are unchanged, because the selection can change alone, and after them,
  // because the index refers to the new lines. An index of -1 selects nothing.
  aBox.SetItemIndex(aIndex);
}

// Narrows a colour handed over as a 64-bit integer to the type that the colour boxes take.
vcl::TColor AsColor(int64_t aValue) { return static_cast<vcl::TColor>(aValue); }

// The height of "X" in the dialog's font.
int TextHeightOf(const vcl::TFont& aFont) {
  // The single pixel is never drawn on; it only gives the canvas a target on which text can be
  // measured.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  vcl::TCanvas canvas;
  canvas.SetTarget(surface);
  canvas.Font().Assign(aFont);
  const int height = canvas.TextHeight("X");
  // The canvas lets go of the surface before it is destroyed, so it does not hold a dead target
  // when its own destructor runs.
  canvas.ClearTarget();
  cairo_surface_destroy(surface);
  return height;
}

}  // namespace

// The core is built on *FAdaptor, so the adaptor must exist first. Members are initialised in the
// order the class declares them, not in the order written here, so FAdaptor has to stay declared
// before FCore.
TVektImageListDialog::TVektImageListDialog()
    : FAdaptor(std::make_unique<TSVGEditorListAdaptorVCL>()),
      FCore(std::make_unique<TSVGImageListEditorCore>(*FAdaptor, TSVGImageListEditorBinding::Desktop())) {
  SetCaption("Vekt Image list editor");
  GetFont().SetName("Tahoma");
  GetFont().SetSize(8);
  SetClientSize(978, 570);
  CreateControls();
  Bind();
  // Measured from the grid's font, so the grid must exist by now. OnChange is not set yet, so
  // whatever the core reports here does not reach the controls.
  FCore->SetTextHeight(TextHeightOf(dgBitmaps->GetFont()));
  // The core asks for files and folders through these hooks and so needs no dialog classes itself.
  // Cancelling returns false and leaves aFiles as it was.
  FCore->Choosers.OpenFiles = [](bool aMultiSelect, std::vector<std::string>& aFiles) {
    vcl::TOpenDialog dialog;
    dialog.Filter = SVGOpenFileRequest().Filter;
    dialog.DefaultExt = SVGOpenFileRequest().DefaultExt;
    // Added to the dialog's existing options, not put in their place.
    if (aMultiSelect) dialog.Options |= vcl::ofAllowMultiSelect;
    if (!dialog.Execute()) return false;
    aFiles = dialog.Files;
    return true;
  };
  FCore->Choosers.SelectFolder = [](const std::string& aCaption, std::string& aFolder) {
    return vcl::SelectDirectory(aCaption, aFolder);
  };
  FCore->Choosers.EditStrings = [](rtl::TStringList& aLines) { return TSVGStringsEditDialog::Edit(aLines); };
  // From here on the core's notifications reach the controls; the steps above ran without
  // refreshing them.
  FCore->OnChange = [this](unsigned aWhat) { CoreChanged(aWhat); };
  // Runs on each showing, so the dialog starts from the core's settings and on the first page. The
  // core is told its page directly instead of relying on the page control to raise OnChange for a
  // change made by code.
  OnShow = [this](rtl::IInterface*) {
    FCore->InitSettings();
    PageControl1->SetActivePage(tsBitmaps.get());
    FCore->SetActivePage(TSVGEditorPage::Bitmaps);
  };
}

TVektImageListDialog::~TVektImageListDialog() {
  // Both the flag and the cleared hook keep the core from refreshing controls while the members
  // are being destroyed.
  FDestroying = true;
  FCore->OnChange = nullptr;
}

// The sizes fit the client area of 978 x 570 before alignment takes over: 185 + 185 + 608 = 978
// across, and in the right panel 33 + 30 + 466 + 41 = 570 down. Changing one of them calls for a
// change in its neighbours.
void TVektImageListDialog::CreateControls() {
  dgBitmaps = Make<vcl::TDrawGrid>(this, 0, 0, 185, 570);
  dgBitmaps->SetAlign(vcl::alLeft);
  dgBitmaps->SetOptions(dgBitmaps->GetOptions() | vcl::goRowMoving | vcl::goRangeSelect);
  dgBitmaps->SetDefaultDrawing(true);

  gbPreview = Make<vcl::TGroupBox>(this, 185, 0, 185, 570);
  gbPreview->SetCaption("Preview");
  gbPreview->SetAlign(vcl::alLeft);
  pbPreview = Make<vcl::TPaintBox>(gbPreview.get(), 0, 0, 100, 100);
  pbPreview->SetAlign(vcl::alClient);

  pnRight = Make<vcl::TPanel>(this, 370, 0, 608, 570);
  pnRight->SetBevelOuter(vcl::bvNone);
  pnRight->SetAlign(vcl::alClient);

  pnButtons = Make<vcl::TPanel>(pnRight.get(), 0, 0, 608, 33);
  pnButtons->SetBevelOuter(vcl::bvNone);
  pnButtons->SetAlign(vcl::alTop);
  // Runs along the row with a gap of 4 after each button: the left edges come out as 4, 108, 192,
  // 266, 340 and 414. The tuples hold pointers to the members, so the loop fills the members
  // themselves.
  int x = 4;
  for (auto [button, caption, width] :
       {std::tuple{&bAddFromFile, "Add from file...", 100}, std::tuple{&bReplace, "Replace...", 80},
        std::tuple{&bAddSVG, "Add", 70}, std::tuple{&bInsertSVG, "Insert", 70}, std::tuple{&bDeleteSVG, "Delete", 70},
        std::tuple{&bClear, "Clear", 70}}) {
    *button = MakeButton(pnButtons.get(), x, 4, width, caption);
    x += width + 4;
  }

  pnTemplate = Make<vcl::TPanel>(pnRight.get(), 0, 33, 608, 30);
  pnTemplate->SetBevelOuter(vcl::bvNone);
  pnTemplate->SetAlign(vcl::alTop);
  lbTemplate = MakeLabel(pnTemplate.get(), 6, 8, "Template settings");
  cbTemplate = Make<vcl::TComboBox>(pnTemplate.get(), 120, 4, 480, 21);

  pnBottom = Make<vcl::TPanel>(pnRight.get(), 0, 529, 608, 41);
  pnBottom->SetBevelOuter(vcl::bvNone);
  pnBottom->SetAlign(vcl::alBottom);
  lbProgress = MakeLabel(pnBottom.get(), 6, 14, "");
  bOk = MakeButton(pnBottom.get(), 446, 8, 75, "Ok");
  // A modal result on the button closes the dialog with that value; the caller of ShowModal writes
  // the image list back only for mrOk.
  bOk->SetModalResult(vcl::mrOk);
  bCancel = MakeButton(pnBottom.get(), 527, 8, 75, "Cancel");
  bCancel->SetModalResult(vcl::mrCancel);

  // Takes what the top and bottom panels leave, from 63 to 529, which is the 466 given here.
  PageControl1 = Make<vcl::TPageControl>(pnRight.get(), 0, 63, 608, 466);
  PageControl1->SetAlign(vcl::alClient);
  // The order of the pairs is the order of the tabs. PageOf and SheetOf compare sheets by pointer,
  // so reordering the tabs does not affect them.
  for (auto [sheet, caption] :
       {std::pair{&tsBitmaps, "Bitmaps"}, std::pair{&tsSVG, "SVG"}, std::pair{&tsStyles, "Styles"},
        std::pair{&tsParentList, "Parent list"}, std::pair{&tsExport, "Export"}}) {
    *sheet = rtl::MakeRef<vcl::TTabSheet>();
    (*sheet)->SetCaption(caption);
    (*sheet)->SetPageControl(PageControl1.get());
  }
  // The page methods use the sheets as parents and therefore run after the loop that creates them.
  CreateBitmapsPage();
  CreateSVGPage();
  CreateStylesPage();
  CreateParentPage();
  CreateExportPage();
}

// Two columns: the left one spans 8 to 294, the right one starts at 302. The render options and
// the render quality share the left column, 8 to 148 and 154 to 294.
void TVektImageListDialog::CreateBitmapsPage() {
  vcl::TWinControl* page = tsBitmaps.get();
  gbBitmapProperties = Make<vcl::TGroupBox>(page, 8, 8, 286, 104);
  gbBitmapProperties->SetCaption("Bitmap properties");
  MakeLabel(gbBitmapProperties.get(), 10, 24, "Color delpth ");
  cbColorDepth = Make<vcl::TComboBox>(gbBitmapProperties.get(), 100, 20, 176, 21);
  MakeLabel(gbBitmapProperties.get(), 10, 52, "Width");
  eWidth = Make<vcl::TEdit>(gbBitmapProperties.get(), 100, 48, 60, 21);
  // Limits typing to digits, but the box can still be empty; the core receives the text as it
  // stands when the box is left.
  eWidth->SetNumbersOnly(true);
  MakeLabel(gbBitmapProperties.get(), 10, 80, "Height");
  eHeight = Make<vcl::TEdit>(gbBitmapProperties.get(), 100, 76, 60, 21);
  eHeight->SetNumbersOnly(true);

  gbBackColor = Make<vcl::TGroupBox>(page, 8, 116, 286, 104);
  gbBackColor->SetCaption("Back color and masking");
  // Shared by both colour boxes. The entries for none and default let them offer values that are
  // not ordinary colours.
  const uint32_t colorStyle = vcl::cbStandardColors | vcl::cbExtendedColors | vcl::cbSystemColors |
                              vcl::cbIncludeNone | vcl::cbIncludeDefault | vcl::cbCustomColor;
  MakeLabel(gbBackColor.get(), 10, 24, "Clear color");
  cbClearColor = Make<vcl::TColorBox>(gbBackColor.get(), 100, 20, 176, 21);
  cbClearColor->SetStyle(colorStyle);
  cbMasked = Make<vcl::TCheckBox>(gbBackColor.get(), 10, 48, 120, 17);
  cbMasked->SetCaption("Masked");
  MakeLabel(gbBackColor.get(), 10, 76, "Back color");
  cbBackColor = Make<vcl::TColorBox>(gbBackColor.get(), 100, 72, 176, 21);
  cbBackColor->SetStyle(colorStyle);

  gbRenderOptions = Make<vcl::TGroupBox>(page, 8, 224, 140, 70);
  gbRenderOptions->SetCaption("Render options");
  cbClippaths = Make<vcl::TCheckBox>(gbRenderOptions.get(), 10, 20, 120, 17);
  cbClippaths->SetCaption("Clippaths");
  // Checked before Bind attaches OnClick, so this start value does not reach the core;
  // ShowSettings later replaces it with the core's own.
  cbClippaths->SetChecked(true);
  cbFilters = Make<vcl::TCheckBox>(gbRenderOptions.get(), 10, 42, 120, 17);
  cbFilters->SetCaption("Filters");
  cbFilters->SetChecked(true);
  rgRenderQuality = Make<vcl::TRadioGroup>(page, 154, 224, 140, 70);
  rgRenderQuality->SetCaption("Render quality");
  // The order is part of the contract with the core, which gets and gives the choice as an index:
  // 0 for high performance, 1 for high quality.
  rgRenderQuality->SetItems({"High performance", "High quality"});

  gbAspectRatio = Make<vcl::TGroupBox>(page, 302, 8, 290, 104);
  gbAspectRatio->SetCaption("Aspect ratio");
  cbAutoViewbox = Make<vcl::TCheckBox>(gbAspectRatio.get(), 10, 20, 120, 17);
  cbAutoViewbox->SetCaption("Auto viewbox");
  cbAutoViewbox->SetChecked(true);
  MakeLabel(gbAspectRatio.get(), 10, 48, "Align");
  cbAspectRatioAlign = Make<vcl::TComboBox>(gbAspectRatio.get(), 100, 44, 180, 21);
  MakeLabel(gbAspectRatio.get(), 10, 76, "Meet or slice");
  cbAspectRatioMeetOrSlice = Make<vcl::TComboBox>(gbAspectRatio.get(), 100, 72, 180, 21);

  gbScaling = Make<vcl::TGroupBox>(page, 302, 116, 290, 76);
  gbScaling->SetCaption("Scaling");
  cbScaled = Make<vcl::TCheckBox>(gbScaling.get(), 10, 20, 120, 17);
  cbScaled->SetCaption("Scaled");
  MakeLabel(gbScaling.get(), 10, 48, "Scaling kind");
  cbScalingKind = Make<vcl::TComboBox>(gbScaling.get(), 100, 44, 180, 21);

  gbResolutions = Make<vcl::TGroupBox>(page, 302, 196, 290, 180);
  gbResolutions->SetCaption("Resolutions");
  lbResolutions = Make<vcl::TListBox>(gbResolutions.get(), 10, 20, 120, 150);
  MakeLabel(gbResolutions.get(), 140, 24, "Width");
  eResolutionWidth = Make<vcl::TEdit>(gbResolutions.get(), 190, 20, 80, 21);
  bResolutionDelete = MakeButton(gbResolutions.get(), 140, 52, 64, "Delete");
  bResolutionAdd = MakeButton(gbResolutions.get(), 210, 52, 64, "Add");
}

void TVektImageListDialog::CreateSVGPage() {
  vcl::TWinControl* page = tsSVG.get();
  pbSVGPreview = Make<vcl::TPaintBox>(page, -1, 0, 150, 400);
  pbSVGPreview->SetAlign(vcl::alLeft);
  // Aligned to the same edge as the preview and next to it, so dragging the splitter changes the
  // preview's width while pnSVG takes the rest.
  spSVG = Make<vcl::TSplitter>(page, 150, 0, 4, 400);
  spSVG->SetAlign(vcl::alLeft);
  pnSVG = Make<vcl::TPanel>(page, 154, 0, 440, 400);
  pnSVG->SetBevelOuter(vcl::bvNone);
  pnSVG->SetAlign(vcl::alClient);
  MakeLabel(pnSVG.get(), 6, 10, "Name");
  eSVGName = Make<vcl::TEdit>(pnSVG.get(), 60, 6, 300, 21);
  pnSVGButtons = Make<vcl::TPanel>(pnSVG.get(), 0, 0, 440, 33);
  pnSVGButtons->SetBevelOuter(vcl::bvNone);
  pnSVGButtons->SetAlign(vcl::alBottom);
  pnSVGButtons->GetPadding().SetBounds(4, 4, 4, 4);
  // Right-aligned: the first made lies at the right edge.
  for (auto [button, caption] :
       {std::pair{&bEditOk, "Ok"}, std::pair{&bEditCancel, "Cancel"}, std::pair{&bEdit, "Edit"}}) {
    *button = MakeButton(pnSVGButtons.get(), 0, 0, 75, caption);
    (*button)->SetAlign(vcl::alRight);
  }
  Memo1 = Make<vcl::TMemo>(pnSVG.get(), 6, 34, 428, 330);
  Memo1->SetScrollBars(vcl::ssBoth);
  // The memo starts locked, together with its Ok and Cancel buttons. ShowEnabled later switches
  // these three by one flag, so they stay in step.
  Memo1->SetEnabled(false);
  Memo1->SetText("<svg version=\"1\" xmlns=\"http://www.w3.org/2000/svg\"></svg>");
  bEditCancel->SetEnabled(false);
  bEditOk->SetEnabled(false);
  pnSVG->OnResize = [this](rtl::IInterface*) {
    // Keeps a margin of 6 on both sides and leaves 37 below, 33 for the button panel and a gap of
    // 4. A panel of 440 x 400 gives a memo of 428 x 329. The lower bound of 0 prevents negative
    // sizes when the splitter or the window makes the panel very small.
    Memo1->SetBounds(6, 34, std::max(0, pnSVG->GetWidth() - 12), std::max(0, pnSVG->GetHeight() - 34 - 37));
  };
}

void TVektImageListDialog::CreateStylesPage() {
  vcl::TWinControl* page = tsStyles.get();
  gbStyles = Make<vcl::TGroupBox>(page, 8, 8, 200, 380);
  gbStyles->SetCaption("Styles");
  lbStyles = Make<vcl::TListBox>(gbStyles.get(), 10, 20, 180, 270);
  MakeLabel(gbStyles.get(), 10, 300, "Name");
  eStyleName = Make<vcl::TEdit>(gbStyles.get(), 50, 296, 140, 21);
  bStyleDelete = MakeButton(gbStyles.get(), 10, 326, 85, "Delete");
  bStyleAdd = MakeButton(gbStyles.get(), 105, 326, 85, "Add");

  gbStyleSettings = Make<vcl::TGroupBox>(page, 216, 8, 376, 380);
  MakeLabel(gbStyleSettings.get(), 10, 24, "Outer SVG type");
  cbOuterSVGType = Make<vcl::TComboBox>(gbStyleSettings.get(), 110, 20, 160, 21);
  bOuterSVGEdit = MakeButton(gbStyleSettings.get(), 280, 18, 80, "Edit...");
  // The titles take row 0, so the entities start at row 1; the edit button's handler subtracts
  // that row again.
  StyleStringValues = Make<vcl::TValueListEditor>(gbStyleSettings.get(), 10, 52, 356, 316);
  StyleStringValues->SetTitleCaptions("Entity", "Value");
}

void TVektImageListDialog::CreateParentPage() {
  vcl::TWinControl* page = tsParentList.get();
  MakeLabel(page, 10, 14, "Parent image list");
  cbParentImageList = Make<vcl::TComboBox>(page, 130, 10, 220, 21);
  MakeLabel(page, 10, 44, "Parent style index");
  cbParentStyleIndex = Make<vcl::TComboBox>(page, 130, 40, 100, 21);
}

void TVektImageListDialog::CreateExportPage() {
  vcl::TWinControl* page = tsExport.get();
  MakeLabel(page, 10, 14, "Export image type");
  cbExportImageType = Make<vcl::TComboBox>(page, 130, 10, 120, 21);
  MakeLabel(page, 10, 44, "Export separator");
  eExportSeparator = Make<vcl::TEdit>(page, 130, 40, 60, 21);
  // Kept in a member, unlike the plain labels beside it, because CoreChanged rewrites its caption.
  // The dots stand there until the first preview arrives.
  lbExportNamePreview = MakeLabel(page, 130, 70, "...");
  MakeLabel(page, 10, 98, "Export folder");
  eExportFolder = Make<vcl::TEdit>(page, 130, 94, 330, 21);
  bExportFolderSelect = MakeButton(page, 466, 92, 80, "Select...");
  bExport = MakeButton(page, 130, 126, 100, "Export...");
}

// Handlers read their control when the event fires, so the core gets the current value. The
// lambdas that capture core by reference refer to the object in FCore and not to the local name,
// so they can run after Bind has returned.
void TVektImageListDialog::Bind() {
  TSVGImageListEditorCore& core = *FCore;
  // Adapts an action without parameters to the event's signature by dropping the sender; the
  // action is moved into the handler, which then owns it.
  auto click = [](vcl::TButton& aButton, std::function<void()> aAction) {
    aButton.OnClick = [aAction = std::move(aAction)](rtl::IInterface*) { aAction(); };
  };
  click(*bAddFromFile, [&core] { core.AddFromFileClick(); });
  click(*bReplace, [&core] { core.ReplaceClick(); });
  click(*bAddSVG, [&core] { core.AddClick(); });
  click(*bInsertSVG, [&core] { core.InsertClick(); });
  click(*bDeleteSVG, [&core] { core.DeleteClick(); });
  click(*bClear, [&core] { core.ClearClick(); });
  cbTemplate->OnSelect = [this](rtl::IInterface*) { FCore->TemplateSelect(cbTemplate->GetItemIndex()); };
  PageControl1->OnChange = [this](rtl::IInterface*) {
    // The sheet is translated to the core's page value, so the core does not depend on tab
    // positions.
    FCore->SetActivePage(PageOf(PageControl1->GetActivePage()));
  };

  dgBitmaps->OnClick = [this](rtl::IInterface*) { FCore->GridSelect(dgBitmaps->GetCol(), dgBitmaps->GetRow()); };
  dgBitmaps->OnDrawCell = [this](rtl::IInterface*, int aCol, int aRow, const vcl::TRect& aRect,
                                 vcl::TGridDrawState) { DrawCell(aCol, aRow, aRect); };
  dgBitmaps->OnRowMoved = [this](rtl::IInterface*, int aFrom, int aTo) { FCore->GridRowMoved(aFrom, aTo); };
  pbPreview->OnPaint = [this](rtl::IInterface*) { PaintPreview(); };
  pbSVGPreview->OnPaint = [this](rtl::IInterface*) { PaintSVGPreview(); };

  cbColorDepth->OnSelect = [this](rtl::IInterface*) { FCore->ColorDepthSelect(cbColorDepth->GetItemIndex()); };
  // Passed on when the box loses the focus and not at each key, so a half-typed number does not
  // reach the core.
  eWidth->OnExit = [this](rtl::IInterface*) { FCore->WidthExit(eWidth->GetText()); };
  eHeight->OnExit = [this](rtl::IInterface*) { FCore->HeightExit(eHeight->GetText()); };
  cbClearColor->OnSelect = [this](rtl::IInterface*) { FCore->ClearColorSelect(cbClearColor->GetSelected()); };
  cbMasked->OnClick = [this](rtl::IInterface*) { FCore->MaskedClick(cbMasked->GetChecked()); };
  cbBackColor->OnSelect = [this](rtl::IInterface*) { FCore->BackColorSelect(cbBackColor->GetSelected()); };
  cbClippaths->OnClick = [this](rtl::IInterface*) { FCore->ClippathsClick(cbClippaths->GetChecked()); };
  cbFilters->OnClick = [this](rtl::IInterface*) { FCore->FiltersClick(cbFilters->GetChecked()); };
  rgRenderQuality->OnClick = [this](rtl::IInterface*) {
    FCore->RenderQualityClick(rgRenderQuality->GetItemIndex());
  };
  cbAutoViewbox->OnClick = [this](rtl::IInterface*) { FCore->AutoViewboxClick(cbAutoViewbox->GetChecked()); };
  cbAspectRatioAlign->OnSelect = [this](rtl::IInterface*) {
    FCore->AspectRatioAlignSelect(cbAspectRatioAlign->GetItemIndex());
  };
  cbAspectRatioMeetOrSlice->OnSelect = [this](rtl::IInterface*) {
    FCore->AspectRatioMeetOrSliceSelect(cbAspectRatioMeetOrSlice->GetItemIndex());
  };
  cbScaled->OnClick = [this](rtl::IInterface*) { FCore->ScaledClick(cbScaled->GetChecked()); };
  cbScalingKind->OnSelect = [this](rtl::IInterface*) { FCore->ScalingKindSelect(cbScalingKind->GetItemIndex()); };
  lbResolutions->OnClick = [this](rtl::IInterface*) { FCore->ResolutionsSelect(lbResolutions->GetItemIndex()); };
  // The width is read from the box at the click, so it need not have been handed over before.
  // Deleting takes no argument, as ResolutionsSelect has already told the core which line is
  // meant.
  click(*bResolutionAdd, [this] { FCore->ResolutionAddClick(eResolutionWidth->GetText()); });
  click(*bResolutionDelete, [&core] { core.ResolutionDeleteClick(); });

  eSVGName->OnExit = [this](rtl::IInterface*) { FCore->SVGNameExit(eSVGName->GetText()); };
  click(*bEdit, [&core] { core.EditClick(); });
  click(*bEditCancel, [&core] { core.EditCancelClick(); });
  // The edited text and name travel to the core together, and only on Ok. Cancel passes neither.
  click(*bEditOk, [this] { FCore->EditOkClick(Memo1->GetText(), eSVGName->GetText()); });

  lbStyles->OnClick = [this](rtl::IInterface*) { FCore->StylesSelect(lbStyles->GetItemIndex()); };
  eStyleName->OnExit = [this](rtl::IInterface*) { FCore->StyleNameExit(eStyleName->GetText()); };
  click(*bStyleAdd, [this] { FCore->StyleAddClick(eStyleName->GetText()); });
  click(*bStyleDelete, [&core] { core.StyleDeleteClick(); });
  cbOuterSVGType->OnSelect = [this](rtl::IInterface*) {
    FCore->OuterSVGTypeSelect(cbOuterSVGType->GetItemIndex());
  };
  click(*bOuterSVGEdit, [&core] { core.OuterSVGEditClick(); });
  // The row and column are ignored: an entity is identified by its key.
  StyleStringValues->OnValidate = [this](rtl::IInterface*, int, int, const std::string& aKey,
                                         const std::string& aValue) { FCore->EntityValidate(aKey, aValue); };
  StyleStringValues->OnEditButtonClick = [this](rtl::IInterface*) {
    // Row 0 holds the titles, so the grid row is one more than the entity's index: row 3 means
    // entity 2.
    FCore->EntityEditButtonClick(StyleStringValues->GetRow() - 1);
  };

  cbParentImageList->OnSelect = [this](rtl::IInterface*) {
    FCore->ParentImageListSelect(cbParentImageList->GetItemIndex());
  };
  cbParentStyleIndex->OnSelect = [this](rtl::IInterface*) {
    FCore->ParentStyleIndexSelect(cbParentStyleIndex->GetItemIndex());
  };

  cbExportImageType->OnSelect = [this](rtl::IInterface*) {
    FCore->ExportImageTypeSelect(cbExportImageType->GetItemIndex());
  };
  eExportSeparator->OnExit = [this](rtl::IInterface*) { FCore->ExportSeparatorExit(eExportSeparator->GetText()); };
  eExportFolder->OnExit = [this](rtl::IInterface*) { FCore->ExportFolderExit(eExportFolder->GetText()); };
  click(*bExportFolderSelect, [&core] { core.ExportFolderSelectClick(); });
  click(*bExport, [&core] { core.ExportClick(); });
}

// The inverse of SheetOf. A null sheet, or one that is none of the others, counts as the Bitmaps
// page.
TSVGEditorPage TVektImageListDialog::PageOf(const vcl::TTabSheet* aSheet) const {
  if (aSheet == tsSVG.get()) return TSVGEditorPage::SVG;
  if (aSheet == tsStyles.get()) return TSVGEditorPage::Styles;
  if (aSheet == tsParentList.get()) return TSVGEditorPage::ParentList;
  if (aSheet == tsExport.get()) return TSVGEditorPage::Export;
  return TSVGEditorPage::Bitmaps;
}

vcl::TTabSheet* TVektImageListDialog::SheetOf(TSVGEditorPage aPage) const {
  switch (aPage) {
    case TSVGEditorPage::Bitmaps: return tsBitmaps.get();
    case TSVGEditorPage::SVG: return tsSVG.get();
    case TSVGEditorPage::Styles: return tsStyles.get();
    case TSVGEditorPage::ParentList: return tsParentList.get();
    case TSVGEditorPage::Export: return tsExport.get();
  }
  // Reached only by a value outside the five cases. Since the switch has no default, a compiler
  // can warn when a new page is not handled.
  return tsBitmaps.get();
}

// Several flags can be set in one call, and each block looks at its own, so one notification can
// refresh many controls. ShowSettings comes before ShowStyles: both touch the outer SVG type, and
// the second sets its selection from the core.
void TVektImageListDialog::CoreChanged(unsigned aWhat) {
  if (FDestroying) return;
  if (aWhat & ecSettings) ShowSettings();
  if (aWhat & ecEnabled) ShowEnabled();
  if (aWhat & ecStyles) ShowStyles();
  if (aWhat & ecResolutions) {
    ShowLines(*lbResolutions, FCore->ResolutionLines(), FCore->ResolutionLineIndex());
    eResolutionWidth->SetText(FCore->ResolutionWidthText());
  }
  if (aWhat & ecGrid) ShowGrid();
  // Only marks both boxes for repainting; PaintPreview and PaintSVGPreview fetch the layout and
  // the index from the core when the paint events come.
  if (aWhat & ecPreview) {
    pbPreview->Invalidate();
    pbSVGPreview->Invalidate();
  }
  // Replaces whatever stands in the name box and the memo with the core's text.
  if (aWhat & ecMemo) {
    eSVGName->SetText(FCore->SVGNameText());
    Memo1->SetText(FCore->MemoText());
    pbSVGPreview->Invalidate();
  }
  if (aWhat & ecExportName) lbExportNamePreview->SetCaption(FCore->ExportNamePreview());
  // The progress label is repainted through its parent, which is why the parent is tested first.
  if (aWhat & ecProgress) {
    lbProgress->SetCaption(FCore->ProgressText());
    // Shown at once, so that it updates during a long render.
    if (lbProgress->GetParent()) lbProgress->GetParent()->Update();
  }
}

void TVektImageListDialog::ShowSettings() {
  const TSVGEditorSettings& s = FCore->Settings();
  const TSVGImageListEditorBinding& binding = FCore->Binding();
  SetCaption(FCore->Caption());
  // No line is selected after a refresh: choosing a template is an action passed to the core, not
  // a setting to be shown.
  ShowLines(*cbTemplate, FCore->TemplateNames(), -1);
  ShowLines(*cbColorDepth, FCore->ColorDepthNames(), s.ColorDepthIndex);
  ShowLines(*cbExportImageType, FCore->ExportImageTypeNames(), s.ExportImageTypeIndex);
  ShowLines(*cbAspectRatioAlign, binding.AspectRatioAlignNames, s.AspectRatioAlignIndex);
  ShowLines(*cbAspectRatioMeetOrSlice, binding.AspectRatioMeetOrSliceNames, s.AspectRatioMeetOrSliceIndex);
  ShowLines(*cbScalingKind, binding.ScalingKindNames, s.ScalingKindIndex);
  // Refreshes the lines but hands back the current selection, which belongs to ShowStyles.
  ShowLines(*cbOuterSVGType, TSVGImageListEditorCore::OuterSVGTypeNames(), cbOuterSVGType->GetItemIndex());
  eExportSeparator->SetText(s.ExportSeparator);
  eExportFolder->SetText(s.ExportFolder);
  cbClearColor->SetSelected(AsColor(s.ClearColor));
  cbBackColor->SetSelected(AsColor(s.BackColor));
  eWidth->SetText(s.WidthText);
  eHeight->SetText(s.HeightText);
  cbMasked->SetChecked(s.Masked);
  cbAutoViewbox->SetChecked(s.AutoViewbox);
  cbClippaths->SetChecked(s.Clippaths);
  cbFilters->SetChecked(s.Filters);
  cbScaled->SetChecked(s.Scaled);
  rgRenderQuality->SetItemIndex(s.RenderQualityIndex);
  // The parent's lists come from the core's methods and not from the settings, and each is shown
  // with its own current line.
  ShowLines(*cbParentImageList, FCore->ParentLines(), FCore->ParentLineIndex());
  ShowLines(*cbParentStyleIndex, FCore->ParentStyleLines(), FCore->ParentStyleLineIndex());
}

void TVektImageListDialog::ShowEnabled() {
  const TSVGEditorEnabled& e = FCore->Enabled();
  cbBackColor->SetEnabled(e.BackColor);
  cbAspectRatioAlign->SetEnabled(e.AspectRatio);
  cbAspectRatioMeetOrSlice->SetEnabled(e.AspectRatio);
  cbScalingKind->SetEnabled(e.ScalingKind);
  // The list type is spelled out because the elements are pointers to different control classes,
  // from which a bare brace list could not deduce a common type.
  for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{lbResolutions.get(), eResolutionWidth.get(),
                                                                 bResolutionAdd.get(), bResolutionDelete.get()})
    c->SetEnabled(e.Resolutions);
  cbTemplate->SetEnabled(e.Template);
  for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{bAddFromFile.get(), bReplace.get(), bAddSVG.get(),
                                                                 bInsertSVG.get(), bDeleteSVG.get(), bClear.get()})
    c->SetEnabled(e.TopButtons);
  bExport->SetEnabled(e.Export);
  bEdit->SetEnabled(e.Edit);
  bOk->SetEnabled(e.Ok);
  dgBitmaps->SetEnabled(e.Grid);
  // One flag opens the memo and its two buttons; the Edit button and the dialog's Ok have flags of
  // their own.
  Memo1->SetEnabled(e.Memo);
  bEditCancel->SetEnabled(e.Memo);
  bEditOk->SetEnabled(e.Memo);
  // Goes through each page value, so a page added to the enumeration needs an entry here as well
  // as in SheetOf and PageOf.
  for (TSVGEditorPage page : {TSVGEditorPage::Bitmaps, TSVGEditorPage::SVG, TSVGEditorPage::Styles,
                              TSVGEditorPage::ParentList, TSVGEditorPage::Export})
    SheetOf(page)->SetTabVisible(FCore->PageVisible(page));
}

void TVektImageListDialog::ShowStyles() {
  ShowLines(*lbStyles, FCore->StyleLines(), FCore->StyleLineIndex());
  eStyleName->SetText(FCore->StyleNameText());
  gbStyleSettings->SetCaption(FCore->StyleCaption());
  ShowLines(*cbOuterSVGType, TSVGImageListEditorCore::OuterSVGTypeNames(), FCore->OuterSVGTypeIndex());
  rtl::TStringList rows;
  // Rows take the form name=value, which the editor splits into its two columns: an entity "color"
  // with the value "red" becomes "color=red".
  for (const auto& [name, value] : FCore->EntityRows()) rows.Add(name + "=" + value);
  // Refilled only when the rows differ, so an edit in progress survives a
  // refresh that changed nothing.
  if (rows.Strings() != StyleStringValues->GetStrings().Strings() || StyleStringValues->GetRowCount() < 2) {
    // A row count below 2 also leads here, even if the strings are equal, so an editor without
    // entity rows is filled again.
    StyleStringValues->SetStrings(rows);
    for (int r = 1; r <= rows.Count(); ++r) StyleStringValues->ItemProps(r).EditStyle = vcl::esEllipsis;
  }
}

void TVektImageListDialog::ShowGrid() {
  const TSVGEditorGridLayout layout = FCore->GridLayout();
  vcl::TDrawGrid& grid = *dgBitmaps;
  // The total counts are set before the fixed ones, since the fixed columns and rows are part of
  // them and must fit in.
  grid.SetColCount(layout.ColCount);
  grid.SetRowCount(layout.RowCount);
  grid.SetFixedCols(layout.FixedCols);
  grid.SetFixedRows(layout.FixedRows);
  // Set before the single widths, because a new default applies to the columns as a whole and
  // would undo them. Columns beyond the end of ColWidths keep the 16.
  grid.SetDefaultColWidth(16);
  grid.SetDefaultRowHeight(static_cast<int>(std::lround(layout.RowHeight)));
  for (size_t c = 0; c < layout.ColWidths.size(); ++c)
    grid.SetColWidth(static_cast<int>(c), static_cast<int>(std::lround(layout.ColWidths[c])));
  // The current cell follows the counts, so that it lies within the new grid.
  grid.SetCol(FCore->CurCol());
  grid.SetRow(FCore->CurRow());
  // Requested in any case: the images can change while the counts and sizes stay the same.
  grid.Invalidate();
}

void TVektImageListDialog::DrawCell(int aCol, int aRow, const vcl::TRect& aRect) {
  // The grid gives edges, the core wants an origin and a size: Left 10 and Right 74 become 10 and
  // a width of 64.
  const TSVGEditorRect cellRect{double(aRect.Left), double(aRect.Top), double(aRect.Right - aRect.Left),
                                double(aRect.Bottom - aRect.Top)};
  const TSVGEditorCell cell = FCore->DescribeCell(aCol, aRow, cellRect);
  if (cell.Kind == TSVGEditorCellKind::Empty) return;
  vcl::TCanvas& canvas = dgBitmaps->GetCanvas();
  canvas.Font().Assign(dgBitmaps->GetFont());
  // A clear brush keeps the text output from painting a background over the cell or the image.
  canvas.Brush().SetStyle(vcl::bsClear);
  if (cell.Kind == TSVGEditorCellKind::Image) {
    TVektBaseImageList* list = FAdaptor->BaseImageList();
    // The list can be absent, and the index is checked against its count; in both cases the image
    // is left out but the cell's text is still drawn.
    if (list && cell.ImageIndex < list->GetCount()) {
      // Masking applies only below 32 bits per pixel, where a mask marks the transparent parts;
      // 32-bit images are drawn the normal way even if Masked is set.
      const bool transparent =
          FCore->Settings().Masked && FAdaptor->GetSetting(TSVGEditorSetting::ColorDepth) != int(vcl::cd32Bit);
      list->Draw(canvas, int(cell.ImageRect.Left), int(cell.ImageRect.Top), cell.ImageIndex,
                 transparent ? vcl::dsTransparent : vcl::dsNormal, vcl::itImage, true);
    }
  }
  // Centred, division truncating towards zero (against the bottom when
  // the cell asks).
  const vcl::TSize size = canvas.TextExtent(cell.Text);
  // A text 41 wide in a rectangle 64 wide is shifted by 23 / 2 = 11. A text 45 wide in 40 gives -5
  // / 2 = -2, so it sticks out on both sides.
  const int left = int(cell.TextRect.Left) + int(cell.TextRect.Width - size.cx) / 2;
  // At the bottom, the text's lower edge meets the rectangle's: Top 20, height 50 and a text 13
  // high give 57.
  const int top = cell.TextAtBottom ? int(cell.TextRect.Top + cell.TextRect.Height) - size.cy
                                    : int(cell.TextRect.Top) + int(cell.TextRect.Height - size.cy) / 2;
  canvas.TextOut(left, top, cell.Text);
}

void TVektImageListDialog::PaintPreview() {
  TVektBaseImageList* list = FAdaptor->BaseImageList();
  if (!list) return;
  vcl::TCanvas& canvas = pbPreview->GetCanvas();
  canvas.Brush().SetStyle(vcl::bsClear);
  // The core has already placed the entries, so nothing is measured here. An entry without a
  // caption draws just its image, for which the rectangle's width serves as the size.
  for (const TSVGEditorPreviewEntry& entry : FCore->PreviewLayout()) {
    if (!entry.Caption.empty()) canvas.TextOut(int(entry.CaptionLeft), int(entry.CaptionTop), entry.Caption);
    list->Draw(canvas, int(entry.ImageRect.Left), int(entry.ImageRect.Top), int(entry.ImageRect.Width),
               entry.ImageIndex);
  }
}

void TVektImageListDialog::PaintSVGPreview() {
  TVektBaseImageList* list = FAdaptor->BaseImageList();
  const int index = FCore->PreviewImageIndex();
  // The index comes from the core and is checked at both ends: a negative one means there is
  // nothing to show, and one at or beyond the count has no image in the list.
  if (!list || index < 0 || index >= list->GetCount()) return;
  // The item in its first style, fitted into the box.
  const int side = std::max(1, std::min(pbSVGPreview->GetWidth(), pbSVGPreview->GetHeight()) - 8);
  list->Draw(pbSVGPreview->GetCanvas(), 4, 4, side, index);
}

// Registers two callbacks, one that picks a single SVG file and one that runs the editor. Neither
// captures anything, so they do not depend on the lifetime of any object here.
void InstallImageListDialogs() {
  SetSVGFileChooser([](const TSVGOpenFileRequest& aRequest, std::string& aFileName) {
    vcl::TOpenDialog dialog;
    dialog.Filter = aRequest.Filter;
    dialog.DefaultExt = aRequest.DefaultExt;
    // On cancel the caller's file name stays untouched.
    if (!dialog.Execute()) return false;
    aFileName = dialog.FileName;
    return true;
  });
  SetImageListDialog(PackageName(), [](rtl::TComponent* aImageList, const TSVGParentImageListNames* aParentNames) {
    auto dialog = rtl::MakeRef<TVektImageListDialog>();
    // The parent names are optional and are handed over before the image list is read, so the
    // dialog has them by then.
    if (aParentNames) dialog->AssignParentImageListNames(*aParentNames);
    dialog->AssignFromImageList(aImageList);
    // Any result other than mrOk, such as closing the window, skips the write back. The reference
    // held by dialog ends with the callback, so each call starts with a new window.
    if (dialog->ShowModal() == vcl::mrOk) dialog->AssignToImageList(aImageList);
  });
}

}  // namespace vekt::vcl
