#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "TempFiles.h"
#include "crossplatform/Design/DesignRegistration.h"
#include "crossplatform/ImageListDialog/FileChooser.h"
#include "crossplatform/Package.h"
#include "platform/ide/DesignEditors.h"
#include "platform/ide/Registration.h"
#include "platform/rtl/FormFile.h"

namespace vekt {
namespace {

using namespace dialog_test;
namespace rtl = platform::rtl;
namespace ide = platform::ide;

std::vector<std::string> Lines(const ui::TListItems& aItems) {
  std::vector<std::string> lines;
  for (int i = 0; i < aItems.Count(); ++i) lines.push_back(aItems[i]);
  return lines;
}

std::string FormFile(rtl::TComponent& aComponent) {
  rtl::TStringStream stream("");
  rtl::WriteComponent(stream, aComponent);
  return stream.DataString();
}

// A modal handler for the length of a test; restores the previous one.
class TModalScript {
 public:
  explicit TModalScript(ui::TModalHandler aHandler) : FPrevious(ui::SetModalHandler(std::move(aHandler))) {}
  ~TModalScript() { ui::SetModalHandler(FPrevious); }

 private:
  ui::TModalHandler FPrevious;
};

class ImageListDialog : public testing::Test {
 protected:
  static void SetUpTestSuite() { fmx::InitializePackage(); }
  void SetUp() override {
    FDialog = MakeRef<TVektImageListDialog>();
    FList = MakeList(3, 2);
  }
  TVektImageListEditor& Editor() { return FDialog->Editor(); }
  const TVektImageListEditorControls& C() { return Editor().Controls(); }

  RefPtr<TVektImageListDialog> FDialog;
  RefPtr<TVektImageList> FList;
};

// The grid shows items as rows and styles as columns after the number
// column; a click on "Add" adds a row to the working copy only, and OK
// writes exactly the working copy back.
TEST_F(ImageListDialog, AddAddsARowAndOkWritesTheWorkingCopyBack) {
  Editor().AssignFromImageList(FList.get());
  ui::TGrid& grid = *C().Grid;
  EXPECT_EQ(grid.ColumnCount(), 3);
  EXPECT_EQ(grid.GetRowCount(), 3);
  EXPECT_EQ(grid.GetRowHeight(), 16 + 12);

  std::vector<std::string> drawn;
  const auto draw = grid.OnDrawColumnCell;
  grid.OnDrawColumnCell = [&](ui::TControl* aSender, ui::TCanvas& aCanvas, ui::TColumn& aColumn,
                              const ui::TRectF& aBounds, int aRow, bool aSelected) {
    drawn.push_back(std::to_string(aColumn.Index()) + "," + std::to_string(aRow));
    draw(aSender, aCanvas, aColumn, aBounds, aRow, aSelected);
  };
  ui::TBitmap picture;
  FDialog->PaintTo(picture);
  EXPECT_EQ(drawn.size(), 9u);

  const std::string before = FormFile(*FList);
  Click(*C().AddBtn);
  EXPECT_EQ(grid.GetRowCount(), 4);
  EXPECT_EQ(Editor().ImageList()->GetSVGCount(), 4);
  EXPECT_EQ(FormFile(*FList), before);
  Click(*C().OkBtn);
  EXPECT_EQ(FDialog->GetModalResult(), ui::mrOk);
  Editor().AssignToImageList(FList.get());
  EXPECT_EQ(FList->GetSVGCount(), 4);
}

// Cancelling after every item is deleted leaves the list as it was.
TEST_F(ImageListDialog, CancelAfterDeletingEverythingLeavesTheList) {
  const std::string before = FormFile(*FList);
  TModalScript script([&](ui::TCustomForm& aForm) {
    auto& dialog = dynamic_cast<TVektImageListDialog&>(aForm);
    for (int i = 0; i < 3; ++i) Click(*dialog.Editor().Controls().DeleteBtn);
    EXPECT_EQ(dialog.Editor().ImageList()->GetSVGCount(), 0);
    Click(*dialog.Editor().Controls().CancelBtn);
    return aForm.GetModalResult();
  });
  ShowImageListDialog(FList.get(), nullptr);
  EXPECT_EQ(FormFile(*FList), before);
}

// Editing the SVG text disables what could change the item or close the
// dialog; its Ok replaces the item's text and name.
TEST_F(ImageListDialog, SVGEditingModeEnablesAndDisablesControls) {
  Editor().AssignFromImageList(FList.get());
  C().TabControl->SetTabIndex(1);
  Click(*C().Grid);  // row 1, first style
  ASSERT_EQ(Editor().CurSVGIndex(), C().Grid->GetRow());
  const int item = Editor().CurSVGIndex();
  EXPECT_EQ(C().SVGNameEdit->GetText(), "Icon" + std::to_string(item));
  EXPECT_FALSE(C().SVGMemo->GetEnabled());

  Click(*C().EditBtn);
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{C().AddBtn, C().DeleteBtn, C().ClearBtn, C().OkBtn,
                                                              C().Grid, C().EditBtn, C().ExportBtn})
    EXPECT_FALSE(c->GetEnabled()) << c->GetName();
  EXPECT_TRUE(C().SVGMemo->GetEnabled());
  EXPECT_TRUE(C().EditOkBtn->GetEnabled());
  // A click on a disabled button does nothing.
  Click(*C().AddBtn);
  EXPECT_EQ(Editor().ImageList()->GetSVGCount(), 3);

  C().SVGMemo->SetText(Square(2));
  TypeInto(*C().SVGNameEdit, "Blue", *C().SVGMemo);
  Click(*C().EditOkBtn);
  EXPECT_TRUE(C().AddBtn->GetEnabled());
  EXPECT_FALSE(C().SVGMemo->GetEnabled());
  EXPECT_EQ(Editor().ImageList()->SVGItems().Items(item).GetSVGName(), "Blue");
  EXPECT_EQ(Editor().ImageList()->SVGItems().Items(item).GetSVG().Text(), Square(2) + "\n");

  // Cancel drops the typed text and shows the item's again.
  Click(*C().EditBtn);
  C().SVGMemo->SetText("<svg");
  Click(*C().EditCancelBtn);
  EXPECT_EQ(C().SVGMemo->GetText(), Square(2) + "\n");
  EXPECT_EQ(Editor().ImageList()->SVGItems().Items(item).GetSVG().Text(), Square(2) + "\n");
}

// Dragging row 0 onto row 2 moves the first item to the end.
TEST_F(ImageListDialog, DraggingARowMovesItsItem) {
  Editor().AssignFromImageList(FList.get());
  ui::TGrid& grid = *C().Grid;
  const ui::TRectF from = grid.CellRect(1, 0), to = grid.CellRect(1, 2);
  auto at = [&](const ui::TRectF& aCell) { return grid.LocalToAbsolute({aCell.Left + 5, aCell.Top + 5}); };
  FDialog->MouseDown(rtl::mbLeft, rtl::ssLeft, at(from).X, at(from).Y);
  FDialog->MouseMove(rtl::ssLeft, at(from).X, at(from).Y + 1);  // within 2 units: no drag yet
  EXPECT_FALSE(grid.IsDragging());
  FDialog->MouseMove(rtl::ssLeft, at(to).X, at(to).Y);
  EXPECT_TRUE(grid.IsDragging());
  FDialog->MouseUp(rtl::mbLeft, 0, at(to).X, at(to).Y);
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) names.push_back(Editor().ImageList()->SVGItems().Items(i).GetSVGName());
  EXPECT_EQ(names, (std::vector<std::string>{"Icon1", "Icon2", "Icon0"}));
}

// A list always keeps its base resolution; added widths go in order, an
// equal one after its equal, text that is no integer is ignored.
TEST_F(ImageListDialog, ResolutionsAddInOrderThroughTheirButton) {
  Editor().AssignFromImageList(FList.get());
  EXPECT_EQ(Lines(C().ResolutionsListBox->Items()), (std::vector<std::string>{"16"}));
  for (const char* width : {"32", "16", "24", "x", "24"}) {
    TypeInto(*C().ResolutionWidthEdit, width, *C().WidthEdit);
    Click(*C().ResolutionAddBtn);
  }
  EXPECT_EQ(Lines(C().ResolutionsListBox->Items()), (std::vector<std::string>{"16", "16", "24", "24", "32"}));
  EXPECT_EQ(Editor().Core().ResolutionCount(), 5);
  // Selecting a line puts it into the edit; Delete takes it out.
  C().ResolutionsListBox->SetItemIndex(4);
  EXPECT_EQ(C().ResolutionWidthEdit->GetText(), "32");
  Click(*C().ResolutionDeleteBtn);
  EXPECT_EQ(Lines(C().ResolutionsListBox->Items()), (std::vector<std::string>{"16", "16", "24", "24"}));
  EXPECT_EQ(Editor().Core().ResolutionCount(), 4);
  EXPECT_EQ(FList->GetWidth(), 16);
}

// Settings controls write the working copy only; non-integer sizes are
// ignored; the combo boxes offer the enumeration names.
TEST_F(ImageListDialog, SettingsControlsWriteTheWorkingCopy) {
  Editor().AssignFromImageList(FList.get());
  EXPECT_EQ(Lines(C().ExportImageTypeComboBox->Items()),
            (std::vector<std::string>{"etBmp", "etJpg", "etPng", "etSvg"}));
  EXPECT_EQ(C().ExportImageTypeComboBox->GetItemIndex(), 2);
  EXPECT_EQ(C().AspectRatioAlignComboBox->Items().Count(), 10);
  EXPECT_FALSE(C().AspectRatioAlignComboBox->GetEnabled());
  EXPECT_TRUE(C().ClippathsCheckBox->GetIsChecked());

  Click(*C().ClippathsCheckBox);
  Click(*C().AutoViewboxCheckBox);
  TypeInto(*C().WidthEdit, "24", *C().HeightEdit);
  TypeInto(*C().HeightEdit, "2x", *C().WidthEdit);
  TVektImageList& working = *Editor().ImageList();
  EXPECT_FALSE(working.GetRenderOptions().Contains(sroClippath));
  EXPECT_TRUE(working.GetAutoViewbox());
  EXPECT_TRUE(C().AspectRatioAlignComboBox->GetEnabled());
  EXPECT_EQ(working.GetWidth(), 24);
  EXPECT_EQ(working.GetHeight(), 16);
  EXPECT_TRUE(FList->GetRenderOptions().Contains(sroClippath));
  EXPECT_EQ(FList->GetWidth(), 16);

  // The combo box's open list chooses the export type.
  ui::TComboBox& types = *C().ExportImageTypeComboBox;
  C().TabControl->SetTabIndex(3);
  Click(types);
  ASSERT_TRUE(types.GetDroppedDown());
  const ui::TPointF p = types.LocalToAbsolute({10, types.GetHeight() + 1 + 19 * 3.5f});
  FDialog->MouseDown(rtl::mbLeft, rtl::ssLeft, p.X, p.Y);
  FDialog->MouseUp(rtl::mbLeft, 0, p.X, p.Y);
  EXPECT_EQ(working.GetExportImageType(), etSvg);
  EXPECT_EQ(C().ExportNamePreviewLabel->GetText(), working.ExportNameFormat(Editor().CurBitmapIndex(), 0, false));
}

// A linked list shows "Bitmaps", "Export" and "Parent list"; its parent box
// lists an empty line and the names handed over.
TEST_F(ImageListDialog, LinkedListOffersItsParents) {
  auto second = MakeList(1, 0);
  second->SetName("ImageList2");
  FList->SetName("ImageList1");
  auto linked = MakeRef<TVektLinkedImageList>();
  Editor().AssignParentImageListNames({{"ImageList1", FList.get()}, {"ImageList2", second.get()}});
  Editor().AssignFromImageList(linked.get());
  EXPECT_EQ(Editor().FormCaption(), "Vekt Linked image list editor");
  EXPECT_EQ(FDialog->GetCaption(), "Vekt Linked image list editor");
  std::vector<bool> shown;
  for (int i = 0; i < C().TabControl->TabCount(); ++i) shown.push_back(C().TabControl->Tabs(i).GetTabVisible());
  EXPECT_EQ(shown, (std::vector<bool>{true, false, false, true, true}));
  EXPECT_FALSE(C().AddBtn->GetEnabled());
  EXPECT_TRUE(C().OkBtn->GetEnabled());
  EXPECT_EQ(Lines(C().ParentImageListComboBox->Items()), (std::vector<std::string>{"", "ImageList1", "ImageList2"}));

  C().ParentImageListComboBox->SetItemIndex(1);
  EXPECT_EQ(Editor().LinkedImageList()->GetParentImageList(), FList.get());
  EXPECT_EQ(Lines(C().ParentStyleIndexComboBox->Items()), (std::vector<std::string>{"-1", "0", "1"}));
  C().ParentStyleIndexComboBox->SetItemIndex(2);
  EXPECT_EQ(Editor().LinkedImageList()->GetParentStyleIndex(), 1);
  EXPECT_EQ(C().Grid->ColumnCount(), 2);
  EXPECT_EQ(linked->GetParentImageList(), nullptr);
}

// "Edit..." of a style shows the text dialog; its Ok sets the outer SVG,
// Cancel keeps it. Entity values edited in the grid reach the style.
TEST_F(ImageListDialog, StylesEditOuterSVGAndEntities) {
  // An item that declares an entity: every style gets a value for it.
  FList->ReplaceSVG(0,
                    R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY fill "red">]>)"
                    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10" fill="&fill;"/></svg>)",
                    "");
  Editor().AssignFromImageList(FList.get());
  C().TabControl->SetTabIndex(2);
  C().StylesListbox->SetItemIndex(0);
  EXPECT_EQ(C().StyleNameEdit->GetText(), "Style0");
  ui::TStringGrid& entities = *C().StyleStringValuesGrid;
  ASSERT_EQ(entities.GetRowCount(), 1);
  EXPECT_EQ(entities.Cells(0, 0), "fill");

  const ui::TRectF cell = entities.CellRect(1, 0);
  const ui::TPointF p = entities.LocalToAbsolute({cell.Left + 5, cell.Top + 5});
  FDialog->MouseDown(rtl::mbLeft, rtl::ssLeft, p.X, p.Y);
  FDialog->MouseUp(rtl::mbLeft, 0, p.X, p.Y);
  for (char32_t c : std::u32string(U"#00f\r")) {
    uint16_t key = c == U'\r' ? ui::vkReturn : 0;
    char32_t ch = c == U'\r' ? 0 : c;
    FDialog->KeyDown(key, ch, 0);
  }
  EXPECT_EQ(Editor().ImageList()->SVGStyles().Items(0).GetEntityValues().Text(), "#00f\n");

  const std::string outer = R"(<svg xmlns="http://www.w3.org/2000/svg"><g opacity="0.5">%s</g></svg>)";
  for (bool accept : {false, true}) {
    TModalScript script([&](ui::TCustomForm& aForm) {
      auto& dialog = dynamic_cast<TSVGStringsEditDialog&>(aForm);
      EXPECT_EQ(dialog.GetName(), "frmStringListEditor");
      EXPECT_EQ(dialog.GetCaption(), "String list editor");
      dialog.Memo().SetText(outer);
      return accept ? dialog.OkButton().Click(), aForm.GetModalResult() : ui::mrCancel;
    });
    Click(*C().OuterSVGEditBtn);
    EXPECT_EQ(Editor().ImageList()->SVGStyles().Items(0).GetOuterSVG().Text(), accept ? outer + "\n" : "");
  }
}

// "Add from file..." reads the files the built-in chooser picks; Cancel
// adds nothing. The chooser lists folders and .svg files.
TEST_F(ImageListDialog, AddFromFileThroughTheBuiltInChooser) {
  testing_support::TTempFolder folder("vekt-dialog-");
  std::filesystem::create_directory(folder.File("sub"));
  for (const char* name : {"home.dark.svg", "notes.txt", "Logo.SVG"}) std::ofstream(folder.File(name)) << Square(1);
  Editor().AssignFromImageList(FList.get());
  for (bool accept : {false, true}) {
    TModalScript script([&](ui::TCustomForm& aForm) {
      auto& chooser = dynamic_cast<TFileChooserDialog&>(aForm);
      chooser.SetFolder(folder.File("sub"));
      chooser.Entries().SetItemIndex(0);  // "../"
      EXPECT_EQ(Lines(chooser.Entries().Items()),
                (std::vector<std::string>{"../", "sub/", "Logo.SVG", "home.dark.svg"}));
      for (int line : {2, 3}) {
        const ui::TPointF p = chooser.Entries().LocalToAbsolute({10, 1 + chooser.Entries().GetItemHeight() * (line + 0.5f)});
        aForm.MouseDown(rtl::mbLeft, rtl::ssLeft, p.X, p.Y);
        aForm.MouseUp(rtl::mbLeft, 0, p.X, p.Y);
      }
      Click(accept ? chooser.OkButton() : chooser.CancelButton());
      return aForm.GetModalResult();
    });
    Click(*C().AddFromFileBtn);
  }
  ASSERT_EQ(Editor().ImageList()->GetSVGCount(), 5);
  EXPECT_EQ(Editor().ImageList()->SVGItems().Items(3).GetSVGName(), "Logo");
  EXPECT_EQ(Editor().ImageList()->SVGItems().Items(4).GetSVGName(), "home");

  TFileChooserDialog missing(TFileChooserDialog::TMode::SelectFolder, false, "Select a directory",
                             folder.File("gone"));
  EXPECT_FALSE(missing.Status().empty());
  EXPECT_EQ(missing.Entries().Items().Count(), 1);  // "../" only
}

// The package's "Edit..." verb opens this dialog: Cancel keeps the list,
// Add then Ok writes it back; the form is marked modified either way.
TEST_F(ImageListDialog, TheComponentEditorOpensTheDialog) {
  ide::ClearRegistrations();
  fmx::Register();
  auto form = MakeRef<rtl::TComponent>();
  form->InsertComponent(FList.get());
  FList->SetName("ImageList1");
  ide::TFormDesigner designer(*form);
  auto editor = ide::CreateComponentEditor(fmx::PackageName(), "TVektImageList", FList.get(), &designer);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetVerb(0), "Edit...");
  for (bool accept : {false, true}) {
    TModalScript script([&](ui::TCustomForm& aForm) {
      auto& dialog = dynamic_cast<TVektImageListDialog&>(aForm);
      Click(*dialog.Editor().Controls().AddBtn);
      Click(accept ? *dialog.Editor().Controls().OkBtn : *dialog.Editor().Controls().CancelBtn);
      return aForm.GetModalResult();
    });
    editor->ExecuteVerb(0);
    EXPECT_EQ(FList->GetSVGCount(), accept ? 4 : 3);
  }
  EXPECT_EQ(designer.ModifiedCount(), 2);
  SetImageListDialog(fmx::PackageName(), {});
  ide::ClearRegistrations();
}

}  // namespace
}  // namespace vekt
