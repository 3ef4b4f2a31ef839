/*
 * Drives the image list editor through mouse and key messages sent straight to its controls, with
 * no display, and compares its grid and pages with the list being edited. The dialog works on a
 * copy: a test opens it on a list, edits through the controls, and calls AssignToImageList to
 * write the result back. Messages are handled inside the call that sends them, so effects can be
 * checked at once. Focus and main form belong to the global application object, so the fixture
 * resets them after each test. The last two tests cover the text dialog and the component editor's
 * verb.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ImageListFixture.h"
#include "TempFiles.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Forms.h"
#include "windows/ImageListDialog/ImageListDialog.h"
#include "windows/ImageListDialog/StringsEditDialog.h"
#include "platform/ide/DesignEditors.h"
#include "platform/ide/Registration.h"
#include "windows/Design/DesignRegistration.h"
#include "windows/Package.h"

namespace vekt::vcl {
namespace {

namespace pvcl = platform::vcl;
namespace rtl = platform::rtl;
using vcl_test::MakeListOf;

// The dialog on an offscreen form, shown as the component editor shows it
// (OnShow fills the controls), driven through its controls.
class ImageListDialog : public testing::Test {
 protected:
  ImageListDialog() : FDialog(rtl::MakeRef<TVektImageListDialog>()) {}
  // Clears what the application object would otherwise carry into the next test. The main form is
  // reset only if it is this dialog, so one set elsewhere stays.
  ~ImageListDialog() override {
    pvcl::Application().SetFocusedControl(nullptr);
    FDialog->Hide();
    if (pvcl::Application().GetMainForm() == FDialog.get()) pvcl::Application().SetMainForm(nullptr);
  }
  // Assigns first, because showing fills the controls from the assigned list. The parameter is a
  // plain component since tests pass both ordinary and linked lists.
  void Open(rtl::TComponent* aList) {
    FDialog->AssignFromImageList(aList);
    FDialog->Show();
  }
  // Coordinates are relative to the control. The button flag is set on the press and clear on the
  // release, as it is once the button is up.
  static void ClickAt(pvcl::TWinControl& aControl, int aX, int aY) {
    aControl.Perform(pvcl::WM_LBUTTONDOWN, pvcl::MK_LBUTTON, pvcl::PointToLParam(aX, aY));
    aControl.Perform(pvcl::WM_LBUTTONUP, 0, pvcl::PointToLParam(aX, aY));
  }
  static void Click(pvcl::TWinControl& aControl) { ClickAt(aControl, 3, 3); }
  // An empty rectangle means the cell is not on show, and a click there would hit something else.
  // The assertion leaves only this helper; the test itself runs on with the failure recorded.
  void ClickCell(int aCol, int aRow) {
    const pvcl::TRect cell = FDialog->dgBitmaps->CellRect(aCol, aRow);
    ASSERT_GT(cell.Right, cell.Left);
    ClickAt(*FDialog->dgBitmaps, cell.Left + 2, cell.Top + 2);
  }
  // Characters go to the form, which passes them to the focused control, so a test must click the
  // target first. The loop variable is unsigned so that bytes above 127 do not turn negative. Keys
  // such as Delete and Enter are sent as WM_KEYDOWN instead.
  void Type(const std::string& aText) {
    for (unsigned char c : aText) FDialog->Perform(pvcl::WM_CHAR, c);
  }
  void SelectPage(pvcl::TTabSheet& aSheet) {
    const pvcl::TRect tab = FDialog->PageControl1->TabRect(aSheet.GetPageIndex());
    ASSERT_GT(tab.Right, tab.Left);
    ClickAt(*FDialog->PageControl1, tab.Left + 3, tab.Top + 5);
  }

  rtl::RefPtr<TVektImageListDialog> FDialog;
};

TEST_F(ImageListDialog, TheGridFollowsTheWorkingCopyAndAddWritesBackOnlyOnOk) {
  auto list = MakeListOf({0, 1, 2}, {0, 1});
  Open(list.get());
  pvcl::TDrawGrid& grid = *FDialog->dgBitmaps;
  EXPECT_EQ(FDialog->GetCaption(), "Vekt Image list editor");
  // One header row plus three items makes 4 rows; one leading column plus two styles makes 3
  // columns.
  EXPECT_EQ(grid.GetRowCount(), 4);
  EXPECT_EQ(grid.GetColCount(), 3);
  EXPECT_EQ(grid.GetColWidth(0), 16);
  EXPECT_EQ(grid.GetColWidth(1), 16);
  ClickCell(2, 2);
  // Images are numbered item by item, with the styles of an item side by side. Cell (2, 2) is item
  // 1 in style 1, so with two styles its index is 1 * 2 + 1 = 3.
  EXPECT_EQ(FDialog->GetCore().CurBitmapIndex(), 3);
  EXPECT_EQ(FDialog->lbExportNamePreview->GetCaption(), "Style_1_SVGItem_1_16x16.png");

  Click(*FDialog->bAddSVG);
  EXPECT_EQ(grid.GetRowCount(), 5);
  EXPECT_EQ(list->GetSVGItems().GetCount(), 3);  // not before Ok
  Click(*FDialog->bOk);
  EXPECT_EQ(FDialog->GetModalResult(), pvcl::mrOk);
  // This call does the writing back. It does not depend on the Ok button: other tests call it
  // without a click.
  FDialog->AssignToImageList(list.get());
  EXPECT_EQ(list->GetSVGItems().GetCount(), 4);
  // Four items in two styles give 8 images.
  EXPECT_EQ(list->GetCount(), 8);
}

TEST_F(ImageListDialog, CancelAfterDeletingEveryItemLeavesTheListAlone) {
  auto list = MakeListOf({0, 1, 2}, {0});
  // Signatures record pixel colours, so the final comparison would also notice an item replaced by
  // another while the count stayed the same.
  const std::vector<int> before = vcl_test::Signatures(*list);
  Open(list.get());
  // No row is clicked between deletions, so the dialog has to keep a current item by itself until
  // the last one is gone.
  for (int i = 0; i < 3; ++i) Click(*FDialog->bDeleteSVG);
  EXPECT_EQ(FDialog->dgBitmaps->GetRowCount(), 1);  // the header row alone
  Click(*FDialog->bCancel);
  EXPECT_EQ(FDialog->GetModalResult(), pvcl::mrCancel);
  EXPECT_EQ(list->GetSVGItems().GetCount(), 3);
  EXPECT_EQ(vcl_test::Signatures(*list), before);
}

TEST_F(ImageListDialog, EditingAnItemsTextDisablesWhatCouldLeaveIt) {
  auto list = MakeListOf({0, 1}, {});
  Open(list.get());
  SelectPage(*FDialog->tsSVG);
  ClickCell(1, 2);
  EXPECT_EQ(FDialog->Memo1->GetLine(0), vcl_test::ItemSVG(1));
  EXPECT_FALSE(FDialog->Memo1->GetEnabled());
  Click(*FDialog->bEdit);
  // One table serves both phases: each control has the listed state during the edit and the
  // opposite one before line-by-line editing starts again, so the second loop just negates the
  // flag.
  struct Expected {
    pvcl::TControl* Control;
    bool WhileEditing;
  };
  const Expected expected[] = {
      {FDialog->Memo1.get(), true},     {FDialog->bEditOk.get(), true},   {FDialog->bEditCancel.get(), true},
      {FDialog->bOk.get(), false},      {FDialog->bAddSVG.get(), false},  {FDialog->bClear.get(), false},
      {FDialog->cbTemplate.get(), false}, {FDialog->dgBitmaps.get(), false}, {FDialog->bEdit.get(), false},
      {FDialog->bExport.get(), false},
  };
  for (const Expected& e : expected) EXPECT_EQ(e.Control->GetEnabled(), e.WhileEditing);
  // The memo takes focus only now that it is enabled, and selecting everything makes the typed
  // text replace the old.
  Click(*FDialog->Memo1);
  FDialog->Memo1->SelectAll();
  Type(vcl_test::ItemSVG(5));
  Click(*FDialog->bEditOk);
  for (const Expected& e : expected) EXPECT_EQ(e.Control->GetEnabled(), !e.WhileEditing);
  Click(*FDialog->bOk);
  FDialog->AssignToImageList(list.get());
  // The list has no styles, so nothing lowers the opacity and the upper byte stays 0xFF.
  EXPECT_EQ(vcl_test::Signatures(*list)[1], 0xFF60);  // item 5's red, 16 * 6
}

TEST_F(ImageListDialog, TemplatesAndResolutionsShowInTheBitmapsPage) {
  auto list = MakeListOf({0}, {});
  Open(list.get());
  pvcl::TComboBox& templates = *FDialog->cbTemplate;
  ASSERT_EQ(templates.GetCount(), 7);
  EXPECT_EQ(templates.GetItemIndex(), -1);
  templates.Select(3);
  // The base width 16 at 100, 125, 150 and 175 percent: 16, 20, 24 and 28.
  EXPECT_EQ(FDialog->lbResolutions->GetItems(), (std::vector<std::string>{"16", "20", "24", "28"}));
  EXPECT_FALSE(FDialog->cbScaled->GetChecked());
  EXPECT_FALSE(FDialog->cbScalingKind->GetEnabled());
  // Widths typed into the resolution edit and added through the button.
  Click(*FDialog->eResolutionWidth);
  FDialog->eResolutionWidth->SelectAll();
  Type("40");
  Click(*FDialog->bResolutionAdd);
  EXPECT_EQ(FDialog->GetCore().ResolutionCount(), 5);
  // The base width, written when its edit is left; a bad one raises and
  // changes nothing.
  Click(*FDialog->eWidth);
  FDialog->eWidth->SelectAll();
  Type("24");
  // Clicking the height moves focus away from the width, and that is what writes the 24.
  Click(*FDialog->eHeight);
  EXPECT_EQ(FDialog->GetCore().ImageWidth(), 24);
  FDialog->eHeight->SelectAll();
  // Deleting the selected text leaves the height empty, which is no number. Leaving the edit then
  // raises, and the exception travels out through the click itself.
  FDialog->Perform(pvcl::WM_KEYDOWN, pvcl::VK_DELETE);
  EXPECT_THROW(Click(*FDialog->eWidth), rtl::EConvertError);
  EXPECT_EQ(FDialog->GetCore().ImageHeight(), 16);
}

TEST_F(ImageListDialog, StylesAndTheirEntitiesAreEditedInThePage) {
  auto list = rtl::MakeRef<TVektImageList>();
  // The fill comes from an entity, so a style can recolour the item by giving fg another value.
  list->AddSVG(
      "<!DOCTYPE svg [<!ENTITY fg \"#100000\">]><svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\">"
      "<rect width=\"16\" height=\"16\" fill=\"&fg;\"/></svg>");
  Open(list.get());
  SelectPage(*FDialog->tsStyles);
  Click(*FDialog->eStyleName);
  Type("Disabled");
  Click(*FDialog->bStyleAdd);
  EXPECT_EQ(FDialog->lbStyles->GetItems(), (std::vector<std::string>{"Disabled"}));
  EXPECT_EQ(FDialog->dgBitmaps->GetColCount(), 2);
  const pvcl::TRect line = FDialog->lbStyles->ItemRect(0);
  // The new style's settings are reached by selecting its line in the list.
  ClickAt(*FDialog->lbStyles, line.Left + 2, line.Top + 2);
  EXPECT_EQ(FDialog->gbStyleSettings->GetCaption(), "Disabled");
  // The outer SVG goes through the text dialog (a fake here, cancelled).
  int edits = 0;
  // Returning false stands for Cancel. The lambda refers to a local counter, so it is valid only
  // while this test body runs.
  FDialog->GetCore().Choosers.EditStrings = [&](rtl::TStringList&) {
    ++edits;
    return false;
  };
  Click(*FDialog->bOuterSVGEdit);
  EXPECT_EQ(edits, 1);
  // The style lists the entity the item declares; its value is edited in
  // place and written when Enter ends the edit.
  ASSERT_EQ(FDialog->StyleStringValues->GetRowCount(), 2);
  EXPECT_EQ(FDialog->StyleStringValues->GetKey(1), "fg");
  EXPECT_EQ(FDialog->StyleStringValues->GetValue(1), "#100000");
  const pvcl::TRect value = FDialog->StyleStringValues->CellRect(1, 1);
  ClickAt(*FDialog->StyleStringValues, value.Left + 2, value.Top + 2);
  // Nothing is selected first: typing after the click has to replace the old value, or the fill
  // would not be a valid colour.
  Type("#400000");
  FDialog->Perform(pvcl::WM_KEYDOWN, pvcl::VK_RETURN);
  Click(*FDialog->bOk);
  FDialog->AssignToImageList(list.get());
  EXPECT_EQ(list->GetSVGStyles().GetCount(), 1);
  // Red 0x40 from the style's value, not the declared 0x10, and fully opaque.
  EXPECT_EQ(vcl_test::Signatures(*list), (std::vector<int>{0xFF40}));
}

TEST_F(ImageListDialog, ALinkedListShowsItsParentPageAndTheFormsLists) {
  auto first = MakeListOf({0}, {0, 1});
  auto second = MakeListOf({0}, {});
  first->SetName("ImageList1");
  second->SetName("ImageList2");
  auto linked = rtl::MakeRef<TVektLinkedImageList>();
  FDialog->AssignParentImageListNames({{"ImageList1", first.get()}, {"ImageList2", second.get()}});
  Open(linked.get());
  EXPECT_EQ(FDialog->GetCaption(), "Vekt Linked image list editor");
  EXPECT_TRUE(FDialog->tsParentList->GetTabVisible());
  EXPECT_FALSE(FDialog->tsSVG->GetTabVisible());
  EXPECT_FALSE(FDialog->tsStyles->GetTabVisible());
  EXPECT_FALSE(FDialog->bAddSVG->GetEnabled());
  // The blank first line stands for no parent.
  EXPECT_EQ(FDialog->cbParentImageList->GetItems(), (std::vector<std::string>{"", "ImageList1", "ImageList2"}));
  SelectPage(*FDialog->tsParentList);
  FDialog->cbParentImageList->Select(1);
  EXPECT_EQ(FDialog->cbParentStyleIndex->GetItems(), (std::vector<std::string>{"-1", "0", "1"}));
  FDialog->cbParentStyleIndex->Select(2);
  EXPECT_EQ(linked->GetParentImageList(), nullptr);  // not before Ok
  FDialog->AssignToImageList(linked.get());
  EXPECT_EQ(linked->GetParentImageList(), first.get());
  EXPECT_EQ(linked->GetParentStyleIndex(), 1);
}

TEST_F(ImageListDialog, FilesComeFromTheChooserOrAreDropped) {
  testing_support::TTempFolder folder("vekt-dialog-");
  // The names try an upper-case extension, a second dot and a file of another type.
  for (const char* name : {"logo.dark.SVG", "notes.txt", "home.svg"}) {
    std::ofstream(folder.File(name)) << vcl_test::ItemSVG(1);
  }
  auto list = MakeListOf({}, {});
  Open(list.get());
  FDialog->GetCore().Choosers.OpenFiles = [&](bool aMultiSelect, std::vector<std::string>& aFiles) {
    EXPECT_TRUE(aMultiSelect);
    aFiles = {folder.File("home.svg")};
    return true;
  };
  Click(*FDialog->bAddFromFile);
  FDialog->DropFiles({folder.File("logo.dark.SVG"), folder.File("notes.txt")});
  // A header row, home and logo: the text file is skipped and .SVG counts as svg.
  EXPECT_EQ(FDialog->dgBitmaps->GetRowCount(), 3);
  FDialog->GetCore().Choosers.OpenFiles = [](bool, std::vector<std::string>&) { return false; };
  Click(*FDialog->bAddFromFile);  // cancelled: nothing
  FDialog->AssignToImageList(list.get());
  ASSERT_EQ(list->GetSVGItems().GetCount(), 2);
  EXPECT_EQ(list->GetSVGItems().GetItem(0)->GetSVGName(), "home");
  // The name ends at the first dot, so "logo.dark.SVG" becomes "logo".
  EXPECT_EQ(list->GetSVGItems().GetItem(1)->GetSVGName(), "logo");
}

TEST(StringsEditDialog, EditsLinesInItsMemo) {
  auto dialog = rtl::MakeRef<TSVGStringsEditDialog>();
  EXPECT_EQ(dialog->GetName(), "frmStringListEditor");
  EXPECT_EQ(dialog->GetCaption(), "String list editor");
  rtl::TStringList lines;
  lines.Add("<svg>");
  lines.Add("</svg>");
  dialog->SetStrings(lines);
  // Lines are joined by a newline with none after the last, so reading them back gives the same
  // two lines.
  EXPECT_EQ(dialog->GetMemo().GetText(), "<svg>\n</svg>");
  EXPECT_EQ(dialog->GetStrings().Strings(), lines.Strings());
  EXPECT_EQ(dialog->GetOkButton().GetModalResult(), pvcl::mrOk);
  EXPECT_EQ(dialog->GetCancelButton().GetModalResult(), pvcl::mrCancel);
  // Without a display a modal form cannot be answered: it refuses to show.
  EXPECT_THROW(dialog->ShowModal(), rtl::Exception);
}

TEST(ImageListDialogHooks, TheImageListVerbOpensTheDialog) {
  Register();
  InstallImageListDialogs();
  auto form = rtl::MakeRef<rtl::TComponent>();
  auto list = rtl::CreateComponent<TVektImageList>(form.get());
  list->AddSVG(vcl_test::ItemSVG(0));
  platform::ide::TFormDesigner designer(*form);
  auto editor = platform::ide::CreateComponentEditor(PackageName(), "TVektImageList", list.get(), &designer);
  ASSERT_NE(editor, nullptr);
  // Offscreen the dialog is made and filled, then refuses to show modally.
  EXPECT_THROW(editor->ExecuteVerb(0), rtl::Exception);
  EXPECT_EQ(list->GetSVGItems().GetCount(), 1);
  // The hooks are global, so they are taken out again for the tests that follow.
  SetImageListDialog(PackageName(), nullptr);
  SetSVGFileChooser(nullptr);
}

}  // namespace
}  // namespace vekt::vcl
