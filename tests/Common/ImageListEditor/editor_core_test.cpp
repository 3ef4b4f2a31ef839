/*
 * Drives the editor core the way a dialog would and checks what reaches the grid, the adaptor and
 * the edited list. AssignFromImageList loads a list into the adaptor's working copy, the click,
 * select and exit handlers change that copy, and AssignToImageList is the step that writes it
 * back. Tests therefore read the adaptor to see pending edits and take a Snapshot of the list to
 * see what was committed. They run once per widget set; item rows are given relative to Offset(),
 * and expectations that differ between the two branch on Desktop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EditorTestSupport.h"
#include "crossplatform/Package.h"
#include "platform/rtl/Exception.h"
#include "tests/support/TempFiles.h"
#include "windows/Package.h"

namespace vekt::editor_test {
namespace {

using Lines = std::vector<std::string>;

class ImageListEditor : public ::testing::TestWithParam<const TSide*> {
 protected:
  // gtest calls this once before the first test of the suite. Both packages are initialised here
  // because the parameters cover both widget sets.
  static void SetUpTestSuite() {
    vcl::InitializePackage();
    fmx::InitializePackage();
  }
  const TSide& Side() const { return *GetParam(); }
  // The desktop grid has a header in row 0, so item i sits in row i + 1 there and in row i on the
  // other side.
  int Offset() const { return Side().Desktop ? 1 : 0; }
};

INSTANTIATE_TEST_SUITE_P(Both, ImageListEditor, ::testing::ValuesIn(Sides()),
                         [](const ::testing::TestParamInfo<const TSide*>& aInfo) { return std::string(aInfo.param->Name); });

std::vector<int> Widths(TSVGEditorListAdaptor& aAdaptor) {
  std::vector<int> widths;
  for (int r = 0; r < aAdaptor.ResolutionCount(); ++r) widths.push_back(aAdaptor.ResolutionWidth(r));
  return widths;
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the editor reads it.
void WriteFile(const std::string& aFileName, const std::string& aText) { std::ofstream(aFileName) << aText; }

TEST_P(ImageListEditor, GridHasARowPerItemAndAColumnPerStyle) {
  // There is one column for the item number plus max(styles, 1) for images. Row height is max(16,
  // image height + text height), so 2 + 11 = 13 becomes 16 while 32 + 11 stays 43; image columns
  // are max(16, image width) wide.
  const struct {
    int Items, Styles, Size;
    double TextHeight;
    int Cols;
    double RowHeight, ColWidth;
  } cases[] = {
      {3, 2, 16, 12, 3, 28, 16},  // two styles: two image columns
      {3, 0, 16, 12, 2, 28, 16},  // no styles: one image column
      {1, 0, 10, 12, 2, 22, 16},  // small images: text height + image height
      {1, 0, 2, 11, 2, 16, 16},   // tiny images: never below 16
      {1, 1, 32, 11, 2, 43, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Items * 100 + c.Styles * 10 + c.Size);
    auto list = Side().MakeList(c.Items, c.Styles, c.Size);
    TEditor editor(Side(), c.TextHeight);
    editor.Core.AssignFromImageList(list.get());
    const TSVGEditorGridLayout layout = editor.Core.GridLayout();
    EXPECT_EQ(layout.RowCount, c.Items + Offset());
    EXPECT_EQ(layout.FixedRows, Offset());
    EXPECT_EQ(layout.ColCount, c.Cols);
    EXPECT_EQ(layout.RowHeight, c.RowHeight);
    ASSERT_EQ(layout.ColWidths.size(), size_t(c.Cols));
    EXPECT_EQ(layout.ColWidths[0], 16);
    EXPECT_EQ(layout.ColWidths[1], c.ColWidth);
  }
}

TEST_P(ImageListEditor, CellsNameTheirImage) {
  auto list = Side().MakeList(3, 2, 16);
  TEditor editor(Side());
  editor.Core.AssignFromImageList(list.get());
  // Item 1 in style 1 is image 3.
  const int row = 1 + Offset();
  // Images are numbered item by item as item * styles + style, here 1 * 2 + 1. Column 0 holds the
  // item number and has no image, so style s is in column s + 1.
  EXPECT_EQ(editor.Core.CellIndex(2, row), 3);
  EXPECT_EQ(editor.Core.CellIndex(0, row), -1);
  const TSVGEditorCell cell = editor.Core.DescribeCell(2, row, {100, 200, 16, 28});
  EXPECT_EQ(cell.Kind, TSVGEditorCellKind::Image);
  EXPECT_EQ(cell.ImageIndex, 3);
  EXPECT_EQ(cell.Text, "3");
  if (Side().Desktop) {
    EXPECT_EQ(editor.Core.CellIndex(2, 0), -1);
    // The cell is 28 high: the 16 pixel image fills the top from 200, and the text takes the
    // remaining 12 from 216.
    EXPECT_EQ(cell.ImageRect, (TSVGEditorRect{100, 200, 16, 16}));
    EXPECT_EQ(cell.TextRect, (TSVGEditorRect{100, 216, 16, 12}));
    EXPECT_EQ(editor.Core.DescribeCell(2, 0, {}).Text, "1");  // style numbers over the columns
    EXPECT_EQ(editor.Core.DescribeCell(0, 0, {}).Kind, TSVGEditorCellKind::Empty);
  } else {
    EXPECT_EQ(cell.ImageRect, (TSVGEditorRect{100, 200, 16, 16}));
    EXPECT_TRUE(cell.TextAtBottom);
  }
  for (int item = 0; item < 3; ++item) EXPECT_EQ(editor.Core.DescribeCell(0, item + Offset(), {}).Text, std::to_string(item));
  // Selecting the cell makes it current.
  editor.Core.GridSelect(2, row);
  EXPECT_EQ(editor.Core.CurSVGIndex(), 1);
  EXPECT_EQ(editor.Core.CurBitmapIndex(), 3);

  if (Side().Desktop) {
    auto unstyled = Side().MakeList(2, 0, 16);
    // Loading another list into the same core replaces the working copy. Without styles the single
    // image column is still headed 0.
    editor.Core.AssignFromImageList(unstyled.get());
    EXPECT_EQ(editor.Core.DescribeCell(1, 0, {}).Text, "0");
  }
}

TEST_P(ImageListEditor, ResolutionAddKeepsTheBoxAscending) {
  auto list = Side().MakeList(1, 0, 16);
  TEditor editor(Side());
  editor.Core.AssignFromImageList(list.get());
  // The cross-platform list always holds its base size as a resolution.
  const Lines start = Side().Desktop ? Lines{} : Lines{"16"};
  EXPECT_EQ(editor.Core.ResolutionLines(), start);
  // The widths arrive unsorted; x24 and the empty text are not numbers and add nothing.
  for (const char* width : {"32", "16", "24", "24", "x24", ""}) editor.Core.ResolutionAddClick(width);
  // A width listed twice: the desktop list keeps one resolution of it, the
  // cross-platform list two.
  const std::vector<int> expected = Side().Desktop ? std::vector<int>{16, 24, 32} : std::vector<int>{16, 16, 24, 24, 32};
  EXPECT_EQ(Widths(*editor.Adaptor), expected);
  editor.Core.ImageListChange();
  Lines lines;
  for (int w : expected) lines.push_back(std::to_string(w));
  EXPECT_EQ(editor.Core.ResolutionLines(), lines);
  EXPECT_EQ(editor.Core.ResolutionWidthText(), "16");

  editor.Core.ResolutionsSelect(int(lines.size()) - 1);
  EXPECT_EQ(editor.Core.ResolutionWidthText(), "32");
  editor.Core.ResolutionDeleteClick();
  EXPECT_EQ(Widths(*editor.Adaptor).back(), 24);
  // The edited list has none of it.
  EXPECT_EQ(Snapshot(Side(), *list), Snapshot(Side(), *Side().MakeList(1, 0, 16)));
}

TEST_P(ImageListEditor, DroppedFilesAddOnlySVGFiles) {
  testing_support::TTempFolder folder("vekt-editor-");
  WriteFile(folder.File("logo.dark.SVG"), Square(2));
  WriteFile(folder.File("notes.txt"), "not a picture");
  auto list = Side().MakeList(1, 0, 16);
  TEditor editor(Side());
  editor.Core.AssignFromImageList(list.get());
  int refreshes = 0;
  // aWhat is a bit mask, so a single notification can cover several areas; only those with ecGrid
  // set count as grid refreshes.
  editor.Core.OnChange = [&](unsigned aWhat) { refreshes += (aWhat & ecGrid) != 0; };
  editor.Core.DropFiles({folder.File("logo.dark.SVG"), folder.File("notes.txt")});
  ASSERT_EQ(editor.Adaptor->SVGCount(), 2);
  // The name is cut at the first dot, so logo.dark.SVG becomes logo. The extension is recognised
  // in capitals too.
  EXPECT_EQ(editor.Adaptor->SVGName(1), "logo");
  EXPECT_NE(editor.Adaptor->SVGLines(1).Text().find("#0000ff"), std::string::npos);
  EXPECT_EQ(editor.Core.GridLayout().RowCount, 2 + Offset());
  EXPECT_GE(refreshes, 1);
}

TEST_P(ImageListEditor, AddFromFileTakesTheChosenFiles) {
  testing_support::TTempFolder folder("vekt-editor-");
  WriteFile(folder.File("home.svg"), Square(1));
  auto list = Side().MakeList(0, 0, 16);
  TEditor editor(Side());
  editor.Core.AssignFromImageList(list.get());
  std::vector<std::string> chosen;
  bool accept = false;
  editor.Core.Choosers.OpenFiles = [&](bool aMultiSelect, std::vector<std::string>& aFiles) {
    EXPECT_TRUE(aMultiSelect);
    // The files are filled in even when the chooser returns false, which shows that the return
    // value alone decides whether they are added.
    aFiles = chosen;
    return accept;
  };
  chosen = {folder.File("home.svg")};
  editor.Core.AddFromFileClick();  // cancelled
  EXPECT_EQ(editor.Adaptor->SVGCount(), 0);
  accept = true;
  // A file that cannot be read raises; the files before it stay added.
  chosen = {folder.File("home.svg"), folder.File("missing.svg")};
  EXPECT_THROW(editor.Core.AddFromFileClick(), platform::rtl::EStreamError);
  ASSERT_EQ(editor.Adaptor->SVGCount(), 1);
  EXPECT_EQ(editor.Adaptor->SVGName(0), "home");
  // The grid already counts the added file although the click ended in an exception.
  EXPECT_EQ(editor.Core.GridLayout().RowCount, 1 + Offset());
}

TEST_P(ImageListEditor, TemplatesAreOfferedOnTheDesktopOnly) {
  auto list = Side().MakeList(2, 0, 16);
  TEditor editor(Side());
  editor.Core.AssignFromImageList(list.get());
  if (!Side().Desktop) {
    EXPECT_TRUE(editor.Core.TemplateNames().empty());
    editor.Core.TemplateSelect(3);
    EXPECT_EQ(editor.Adaptor->SVGStyleCount(), 0);
    return;
  }
  ASSERT_EQ(editor.Core.TemplateNames().size(), 7u);
  editor.Core.TemplateSelect(0);  // scaled
  // The choice is kept in the core, apart from the adaptor's setting, and AssignToImageList is
  // what carries it to the list.
  EXPECT_TRUE(editor.Core.Scaled());
  EXPECT_EQ(editor.Adaptor->GetSetting(TSVGEditorSetting::Scaled), 0);  // the working copy renders unscaled
  EXPECT_TRUE(editor.Core.Enabled().ScalingKind);
  // The second template replaces the effect of the first: Scaled goes back to false, and
  // ScalingKind is disabled with it.
  editor.Core.TemplateSelect(3);
  EXPECT_EQ(editor.Core.ResolutionLines(), (Lines{"16", "20", "24", "28"}));
  EXPECT_EQ(editor.Core.StyleLines(), (Lines{"Normal", "Disabled"}));
  EXPECT_FALSE(editor.Core.Settings().Scaled);
  EXPECT_FALSE(editor.Core.Enabled().ScalingKind);
  EXPECT_EQ(editor.Core.Settings().ScalingKindIndex, 1);
  // Nothing reached the edited list.
  EXPECT_EQ(Snapshot(Side(), *list), Snapshot(Side(), *Side().MakeList(2, 0, 16)));
}

TEST_P(ImageListEditor, PreviewShowsEveryResolutionWithItsSize) {
  auto list = Side().MakeList(2, 0, 16);
  TEditor editor(Side(), 12);
  editor.Core.AssignFromImageList(list.get());
  editor.Core.GridSelect(1, 1 + Offset());
  std::vector<TSVGEditorPreviewEntry> preview = editor.Core.PreviewLayout();
  if (Side().Desktop) {
    // No resolutions: the image alone, or the four scaled sizes.
    ASSERT_EQ(preview.size(), 1u);
    EXPECT_EQ(preview[0].Caption, "");
    EXPECT_EQ(preview[0].ImageRect, (TSVGEditorRect{10, 10, 16, 16}));
    editor.Core.ScaledClick(true);
    preview = editor.Core.PreviewLayout();
    ASSERT_EQ(preview.size(), 4u);
    const char* captions[] = {"16 x 16", "20 x 20", "24 x 24", "28 x 28"};
    // Entries stack from 10: a caption 12 high, a gap of 10, the image and another gap of 10. The
    // first image is therefore at 32 and the next caption at 10 + 12 + 16 + 20 = 58.
    double y = 10;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(preview[size_t(i)].Caption, captions[i]);
      EXPECT_EQ(preview[size_t(i)].CaptionTop, y);
      EXPECT_EQ(preview[size_t(i)].ImageRect.Top, y + 22);
      EXPECT_EQ(preview[size_t(i)].ImageIndex, 1);
      y += 12 + preview[size_t(i)].ImageRect.Height + 20;
    }
    // The other side already holds its base size as a resolution. Adding 16 here gives both sides
    // 16 and 32, and explicit resolutions take the place of the four scaled sizes.
    editor.Core.ResolutionAddClick("16");
  }
  editor.Core.ResolutionAddClick("32");
  preview = editor.Core.PreviewLayout();
  ASSERT_EQ(preview.size(), 2u);
  EXPECT_EQ(preview[0].Caption, "16 x 16");
  EXPECT_EQ(preview[1].Caption, "32 x 32");
  EXPECT_EQ(preview[1].CaptionTop, 10 + 12 + 16 + 20);
  EXPECT_EQ(preview[1].ImageRect, (TSVGEditorRect{10, 80, 32, 32}));
}

TEST_P(ImageListEditor, SVGEditingModeEnablesTheMemoOnly) {
  auto list = Side().MakeList(2, 1, 16);
  TEditor editor(Side());
  editor.Core.AssignFromImageList(list.get());
  // Bound once and read again after later steps, so Enabled() has to refer to the core's live
  // state and not to a copy.
  const TSVGEditorEnabled& e = editor.Core.Enabled();
  // For a list with its own items, Memo is the inverse of the other flags: the text can be edited
  // only while browsing is locked.
  const auto browsing = [&](bool aOn) {
    for (bool flag : {e.Template, e.TopButtons, e.Export, e.Edit, e.Ok, e.Grid}) EXPECT_EQ(flag, aOn);
    EXPECT_EQ(e.Memo, !aOn);
  };
  browsing(true);
  EXPECT_TRUE(e.Resolutions);
  EXPECT_EQ(editor.Core.Caption(), "Vekt Image list editor");
  EXPECT_TRUE(editor.Core.PageVisible(TSVGEditorPage::Styles));
  EXPECT_FALSE(editor.Core.PageVisible(TSVGEditorPage::ParentList));
  editor.Core.EditClick();
  browsing(false);
  editor.Core.EditCancelClick();
  browsing(true);

  // On this page Ok applies the text and the name to the current item, so the page and the row are
  // chosen before editing starts.
  editor.Core.SetActivePage(TSVGEditorPage::SVG);
  editor.Core.GridSelect(1, 1 + Offset());
  EXPECT_EQ(editor.Core.SVGNameText(), "Icon1");
  EXPECT_EQ(editor.Core.PreviewImageIndex(), 1);
  editor.Core.EditClick();
  editor.Core.EditOkClick(Square(4), "Renamed");
  EXPECT_FALSE(editor.Core.SVGEditing());
  EXPECT_EQ(editor.Adaptor->SVGName(1), "Renamed");
  EXPECT_NE(editor.Core.MemoText().find("#00ffff"), std::string::npos);

  // A linked list: no item editing at all.
  auto linked = Side().MakeLinked();
  // The same core switches kind when a linked list is loaded. Such a list shows its parent's
  // images, so the page and the buttons for changing items go away.
  editor.Core.AssignFromImageList(linked.get());
  EXPECT_EQ(editor.Core.Caption(), "Vekt Linked image list editor");
  EXPECT_FALSE(e.TopButtons || e.Template || e.Edit || e.Memo || e.Resolutions);
  EXPECT_TRUE(e.Export && e.Ok && e.Grid);
  EXPECT_FALSE(editor.Core.PageVisible(TSVGEditorPage::SVG));
  EXPECT_TRUE(editor.Core.PageVisible(TSVGEditorPage::ParentList));
}

TEST_P(ImageListEditor, OkOnTheSVGPageNeedsACurrentItem) {
  auto list = Side().MakeList(0, 0, 16);
  TEditor editor(Side());
  editor.Core.AssignFromImageList(list.get());
  editor.Core.SetActivePage(TSVGEditorPage::SVG);
  EXPECT_EQ(editor.Core.CurSVGIndex(), -1);  // the header row, or no row
  editor.Core.EditClick();
  // With no current item to take the text, Ok changes nothing and editing mode stays on.
  editor.Core.EditOkClick(Square(1), "x");
  EXPECT_TRUE(editor.Core.SVGEditing());
  EXPECT_EQ(editor.Adaptor->SVGCount(), 0);
  editor.Core.InsertClick();  // needs a current item too
  EXPECT_EQ(editor.Adaptor->SVGCount(), 0);
}

TEST_P(ImageListEditor, CancelLeavesTheEditedListAsItWas) {
  auto list = Side().MakeList(3, 2, 16);
  const std::string before = Snapshot(Side(), *list);
  {
    // Closing the editor without AssignToImageList is the cancel: the working copy goes away with
    // it at the end of the block.
    TEditor editor(Side());
    editor.Core.AssignFromImageList(list.get());
    for (int i = 0; i < 3; ++i) {
      // The first item row is selected anew in each round, because the remaining items move up
      // after a deletion.
      editor.Core.GridSelect(1, Offset());
      editor.Core.DeleteClick();
    }
    EXPECT_EQ(editor.Adaptor->SVGCount(), 0);
    editor.Core.StylesSelect(0);
    editor.Core.StyleDeleteClick();
    editor.Core.ResolutionAddClick("48");
    editor.Core.AutoViewboxClick(true);
    editor.Core.WidthExit("20");
    editor.Core.ExportSeparatorExit("-");
    editor.Core.TemplateSelect(2);
  }
  EXPECT_EQ(Snapshot(Side(), *list), before);
}

TEST_P(ImageListEditor, OkWritesBackExactlyTheWorkingCopy) {
  auto list = Side().MakeList(2, 1, 16);
  TEditor editor(Side());
  editor.Core.AssignFromImageList(list.get());
  editor.Core.AddClick();
  // The new item is appended as the third, index 2; it has to be current before SVGNameExit can
  // name it.
  editor.Core.GridSelect(1, 2 + Offset());
  editor.Core.SVGNameExit("Added");
  editor.Core.StyleAddClick(" Hot ");
  editor.Core.ResolutionAddClick("24");
  editor.Core.AutoViewboxClick(true);
  editor.Core.ClippathsClick(false);
  editor.Core.ExportSeparatorExit("-");
  editor.Core.ScaledClick(true);
  editor.Core.AssignToImageList(list.get());

  auto adaptor = Side().MakeAdaptor();
  adaptor->LoadFrom(list.get());
  ASSERT_EQ(adaptor->SVGCount(), 3);
  EXPECT_EQ(adaptor->SVGName(2), "Added");
  EXPECT_EQ(adaptor->StyleName(1), "Hot");
  EXPECT_EQ(adaptor->ExportSeparator(), "-");
  EXPECT_EQ(adaptor->GetSetting(TSVGEditorSetting::AutoViewbox), 1);
  EXPECT_EQ(adaptor->GetSetting(TSVGEditorSetting::RenderOptions) & (1 << sroClippath), 0);
  // Scaling reaches a desktop list only; the other side keeps 0 although ScaledClick was called.
  EXPECT_EQ(adaptor->GetSetting(TSVGEditorSetting::Scaled), Side().Desktop ? 1 : 0);
  std::vector<int> widths = Widths(*adaptor);
  EXPECT_NE(std::find(widths.begin(), widths.end(), 24), widths.end());
  // Everything else as in the working copy (which keeps rendering unscaled).
  if (Side().Desktop) editor.Adaptor->SetSetting(TSVGEditorSetting::Scaled, 1);
  // StoreTo fills an empty list from the working copy, giving the reference that the edited list
  // has to match.
  auto copy = Side().MakeList(0, 0, 16);
  editor.Adaptor->StoreTo(copy.get());
  EXPECT_EQ(Snapshot(Side(), *list), Snapshot(Side(), *copy));
}

TEST_P(ImageListEditor, LinkedListChoosesAmongTheFormsImageLists) {
  auto first = Side().MakeList(1, 0, 16);
  auto second = Side().MakeList(2, 2, 16);
  first->SetName("ImageList1");
  second->SetName("ImageList2");
  auto linked = Side().MakeLinked();
  const std::string before = Snapshot(Side(), *linked);
  TEditor editor(Side());
  editor.Core.AssignParentImageListNames({{"ImageList1", first.get()}, {"ImageList2", second.get()}});
  editor.Core.AssignFromImageList(linked.get());
  EXPECT_EQ(editor.Core.ParentLines(), (Lines{"", "ImageList1", "ImageList2"}));
  EXPECT_EQ(editor.Core.ParentLineIndex(), -1);
  EXPECT_EQ(editor.Core.ParentStyleLines(), (Lines{"-1"}));

  editor.Core.ParentImageListSelect(2);
  EXPECT_EQ(editor.Adaptor->ParentImageList(), second.get());
  EXPECT_EQ(editor.Adaptor->SVGCount(), 2);
  EXPECT_EQ(editor.Core.ParentStyleLines(), (Lines{"-1", "0", "1"}));
  editor.Core.ParentStyleIndexSelect(2);
  EXPECT_EQ(editor.Adaptor->ParentStyleIndex(), 1);
  EXPECT_EQ(Snapshot(Side(), *linked), before);

  editor.Core.AssignToImageList(linked.get());
  TEditor reopened(Side());
  reopened.Core.AssignParentImageListNames({{"ImageList1", first.get()}, {"ImageList2", second.get()}});
  reopened.Core.AssignFromImageList(linked.get());
  // The stored parent is matched with the candidates given to this editor, which brings back the
  // same line numbers.
  EXPECT_EQ(reopened.Core.ParentLineIndex(), 2);
  EXPECT_EQ(reopened.Core.ParentStyleLineIndex(), 2);
  reopened.Core.ParentImageListSelect(0);  // the empty entry: no parent
  EXPECT_EQ(reopened.Adaptor->ParentImageList(), nullptr);
  EXPECT_EQ(reopened.Adaptor->SVGCount(), 0);
}

TEST_P(ImageListEditor, DraggedRowMovesTheItem) {
  auto list = Side().MakeList(3, 0, 16);
  TEditor editor(Side());
  editor.Core.AssignFromImageList(list.get());
  // Moving the first item to the third place shifts the others up: Icon1, Icon2, Icon0.
  editor.Core.GridRowMoved(Offset(), 2 + Offset());
  EXPECT_EQ(editor.Adaptor->SVGName(0), "Icon1");
  EXPECT_EQ(editor.Adaptor->SVGName(2), "Icon0");
  editor.Core.GridRowMoved(Offset(), 5 + Offset());  // outside: nothing
  EXPECT_EQ(editor.Adaptor->SVGName(0), "Icon1");
  EXPECT_EQ(editor.Adaptor->Count(), 3);

  // With the mouse: a drag starts only past 2 units, over an item's image.
  editor.Core.GridMouseDown(20, 20);
  EXPECT_FALSE(editor.Core.GridMouseMove(22, 18, true, 1, Offset()));
  EXPECT_FALSE(editor.Core.GridMouseMove(30, 20, false, 1, Offset()));
  EXPECT_FALSE(editor.Core.GridMouseMove(30, 20, true, 0, Offset()));
  EXPECT_FALSE(editor.Core.GridMouseMove(30, 20, true, 1, 3 + Offset()));
  EXPECT_TRUE(editor.Core.GridMouseMove(30, 20, true, 1, Offset()));
  EXPECT_TRUE(editor.Core.GridDragging());
  // The dragged item 0 is Icon1 by now; dropped on index 2 it leaves Icon2, Icon0, Icon1.
  editor.Core.GridDragDrop(2 + Offset());
  EXPECT_FALSE(editor.Core.GridDragging());
  EXPECT_EQ(editor.Adaptor->SVGName(0), "Icon2");
  EXPECT_EQ(editor.Adaptor->SVGName(2), "Icon1");
  editor.Core.GridDragDrop(Offset());  // no drag: nothing
  EXPECT_EQ(editor.Adaptor->SVGName(0), "Icon2");
}

TEST_P(ImageListEditor, StylesListTheEntitiesTheItemsDeclare) {
  auto list = Side().MakeList(1, 1, 16);
  TEditor editor(Side());
  editor.Core.AssignFromImageList(list.get());
  // The item declares the entity main in its DOCTYPE and uses it as the fill, which is where the
  // style's entity row comes from.
  editor.Core.SVGReplace(0,
                         "<!DOCTYPE svg [<!ENTITY main \"#ff0000\">]>"
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                         "<rect width=\"10\" height=\"10\" fill=\"&main;\"/></svg>",
                         "");
  editor.Core.StylesSelect(0);
  ASSERT_EQ(editor.Core.EntityRows().size(), 1u);
  EXPECT_EQ(editor.Core.EntityRows()[0].first, "main");
  editor.Core.EntityValidate("main", "#00ff00");
  EXPECT_EQ(editor.Adaptor->EntityValues(0).Text(), "#00ff00\n");
  // The row for other matches no declared entity, so its value is not stored.
  editor.Core.EntityEditingDone({{"main", "#0000ff"}, {"other", "x"}});
  EXPECT_EQ(editor.Adaptor->EntityValues(0).Text(), "#0000ff\n");
  // Values are kept one line per entity, so the two lines returned here must not end up as two
  // values.
  editor.Core.Choosers.EditStrings = [](platform::rtl::TStringList& aLines) {
    aLines.SetText("#123456\n#654321\n");
    return true;
  };
  editor.Core.EntityEditButtonClick(0);
  EXPECT_EQ(editor.Adaptor->EntityValues(0).Count(), 1);  // one value stays one line

  editor.Core.StyleNameExit("  Hot ");
  EXPECT_EQ(editor.Adaptor->StyleName(0), "Hot");
  editor.Core.OuterSVGTypeSelect(ostOpacity);
  EXPECT_EQ(editor.Adaptor->OuterSVGType(0), ostOpacity);
  editor.Core.Choosers.EditStrings = [](platform::rtl::TStringList& aLines) {
    aLines.SetText("<svg");
    return true;
  };
  // The unterminated tag makes the edit raise, and the previous outer SVG must survive that.
  const std::string outer = editor.Adaptor->OuterSVG(0).Text();
  EXPECT_ANY_THROW(editor.Core.OuterSVGEditClick());
  EXPECT_EQ(editor.Adaptor->OuterSVG(0).Text(), outer);

  editor.Core.StyleAddClick("");
  editor.Core.StylesSelect(1);
  editor.Core.StyleDeleteClick();
  EXPECT_EQ(editor.Adaptor->SVGStyleCount(), 1);
  EXPECT_EQ(editor.Core.StyleLines(), (Lines{"Hot"}));
  EXPECT_EQ(editor.Core.StyleLineIndex(), -1);
}

TEST_P(ImageListEditor, BaseSizeTextThatIsNoNumber) {
  auto list = Side().MakeList(1, 0, 16);
  TEditor editor(Side());
  editor.Core.AssignFromImageList(list.get());
  // Both sides keep the width at 16; they differ in whether the bad text raises or is ignored.
  if (Side().Desktop)
    EXPECT_THROW(editor.Core.WidthExit("2x"), platform::rtl::EConvertError);
  else
    editor.Core.WidthExit("2x");
  EXPECT_EQ(editor.Adaptor->ImageWidth(), 16);
  editor.Core.HeightExit("24");
  EXPECT_EQ(editor.Adaptor->ImageHeight(), 24);
  EXPECT_EQ(editor.Core.GridLayout().RowHeight, 36);
}

TEST_P(ImageListEditor, ExportNamePreviewFollowsTheCurrentImage) {
  auto list = Side().MakeList(1, 2, 16);
  TEditor editor(Side());
  editor.Core.AssignFromImageList(list.get());
  // Works without a GridSelect, since item 0 is current once a list with items has been loaded.
  editor.Core.SVGNameExit("Home");
  editor.Core.StylesSelect(1);
  editor.Core.StyleNameExit("Disabled");
  editor.Core.GridSelect(2, Offset());
  // rfind with position 0 is a prefix test; the extension depends on the export type and is left
  // open here.
  EXPECT_EQ(editor.Core.ExportNamePreview().rfind("Disabled_Home_16x16", 0), 0u) << editor.Core.ExportNamePreview();
  const auto types = editor.Core.ExportImageTypeNames();
  const int svg = int(std::find(types.begin(), types.end(), "etSvg") - types.begin());
  editor.Core.ExportImageTypeSelect(svg);
  // An SVG has no fixed pixel size, so the name drops the 16x16 part.
  EXPECT_EQ(editor.Core.ExportNamePreview(), "Disabled_Home.svg");
  EXPECT_EQ(editor.Core.ProgressMessage(psRender, 3, 16, 16, ""), "Render image: 3 width: 16 height: 16 ");
}

TEST_P(ImageListEditor, ExportWritesTheWorkingCopyIntoTheChosenFolder) {
  testing_support::TTempFolder folder("vekt-editor-");
  auto list = Side().MakeList(2, 0, 16);
  TEditor editor(Side());
  editor.Core.AssignFromImageList(list.get());
  EXPECT_THROW(editor.Core.ExportClick(), platform::rtl::Exception);  // no folder yet
  const std::string target = folder.File("");
  editor.Core.Choosers.SelectFolder = [&](const std::string& aCaption, std::string& aFolder) {
    EXPECT_EQ(aCaption, "Select a directory");
    aFolder = target;
    return true;
  };
  editor.Core.ExportFolderSelectClick();
  EXPECT_EQ(editor.Core.Settings().ExportFolder, target);
  editor.Core.ExportClick();
  for (const char* name : {"Icon0_16x16.png", "Icon1_16x16.png"})
    EXPECT_TRUE(std::filesystem::exists(folder.File(name))) << name;
  // After the export the text still shows a render message. Only its start is compared, which
  // leaves open the image it names.
  EXPECT_EQ(editor.Core.ProgressText().rfind("Render image: ", 0), 0u) << editor.Core.ProgressText();
}

TEST_P(ImageListEditor, ControlsFilledByTheEditorDoNotWriteBack) {
  auto list = Side().MakeList(1, 0, 16);
  TEditor editor(Side());
  // A dialog copies the state into its controls, whose change events call
  // the handlers with what they were just given.
  editor.Core.OnChange = [&](unsigned) {
    // Passes the opposite of the current value, so a handler that wrote it through while the list
    // is being loaded would show in the checks below.
    editor.Core.AutoViewboxClick(!editor.Core.Settings().AutoViewbox);
    editor.Core.ExportSeparatorExit("changed");
  };
  editor.Core.AssignFromImageList(list.get());
  EXPECT_EQ(editor.Adaptor->GetSetting(TSVGEditorSetting::AutoViewbox), 0);
  EXPECT_EQ(editor.Adaptor->ExportSeparator(), "_");

  // A plain component is neither kind of list, so loading it must raise. The inner catch checks
  // the message and rethrows, which lets EXPECT_THROW still see the exception.
  auto other = rtl::MakeRef<TComponent>();
  EXPECT_THROW(
      {
        try {
          editor.Core.AssignFromImageList(other.get());
        } catch (const platform::rtl::Exception& error) {
          EXPECT_EQ(error.Message(), "Not an TVektImageList or TVektLinkedImageList");
          throw;
        }
      },
      platform::rtl::Exception);
}

}  // namespace
}  // namespace vekt::editor_test
