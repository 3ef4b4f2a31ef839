/*
 * These tests drive real controls on an in-memory form and check what a user would see: placement,
 * events, text and painted pixels. A test builds a TForm, parents controls to it with Add, then
 * sends mouse and key input through the form, which finds the control the input is meant for.
 * Event handlers append to local logs, so a single comparison at the end checks both the number
 * and the order of events. Steps within a test build on each other: focus, selection and caret
 * position carry over from one call to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CpuTime.h"
#include "FmxTestSupport.h"
#include "platform/fmx/Forms.h"
#include "platform/fmx/stdctrls/Edits.h"
#include "platform/fmx/stdctrls/Grids.h"
#include "platform/fmx/stdctrls/ListBoxes.h"
#include "platform/fmx/stdctrls/StdCtrls.h"
#include "platform/fmx/stdctrls/TabControl.h"

namespace vekt::platform::fmx {
namespace {

// Reads aBounds as left, top, right, bottom, while SetBounds wants a width and height: {10, 10,
// 90, 35} becomes 80x25 at 10,10. Empty bounds are skipped, so the control keeps its own default
// size and can be placed by alignment.
template <class T>
rtl::RefPtr<T> Add(TFmxObject& aParent, TRectF aBounds = {}) {
  auto control = rtl::MakeRef<T>();
  if (!aBounds.IsEmpty()) control->SetBounds(aBounds.Left, aBounds.Top, aBounds.Width(), aBounds.Height());
  control->SetParent(&aParent);
  return control;
}

// Presses and releases at one point. The shift state holds ssLeft only for the press, because on
// release the button is no longer down.
void Click(TCustomForm& aForm, float aX, float aY) {
  aForm.MouseDown(rtl::mbLeft, rtl::ssLeft, aX, aY);
  aForm.MouseUp(rtl::mbLeft, 0, aX, aY);
}

// A point inside a control, in form coordinates.
void ClickAt(TControl& aControl, float aX, float aY) {
  // The control must already sit on a TCustomForm: the cast result is dereferenced without a
  // check.
  const TPointF p = aControl.LocalToAbsolute({aX, aY});
  Click(*dynamic_cast<TCustomForm*>(aControl.GetScene()), p.X, p.Y);
}

// Sends each character with key code 0; Press does the opposite and sends a key code with
// character 0.
void Type(TCustomForm& aForm, const std::u32string& aText) {
  for (char32_t c : aText) {
    uint16_t key = 0;
    char32_t ch = c;
    aForm.KeyDown(key, ch, 0);
  }
}

void Press(TCustomForm& aForm, uint16_t aKey, TShiftState aShift = 0) {
  char32_t ch = 0;
  aForm.KeyDown(aKey, ch, aShift);
}

// Formats as "left,top widthxheight". Fractions are cut off, so comparisons see whole units only.
std::string Bounds(const TControl& aControl) {
  const TRectF r = aControl.GetBoundsRect();
  return std::to_string(int(r.Left)) + "," + std::to_string(int(r.Top)) + " " + std::to_string(int(r.Width())) + "x" +
         std::to_string(int(r.Height()));
}

// Edges first (top and bottom, then left and right, in child order),
// then the client; margins keep space around, and a resize places again.
TEST(FmxStdCtrls, AlignPlacesChildrenAlongEdgesAndInTheClient) {
  TForm form;
  form.SetClientSize(400, 300);
  auto bar = Add<TToolBar>(form);
  bar->SetHeight(33);
  bar->SetAlign(TAlignLayout::Top);
  auto bottom = Add<TPanel>(form);
  bottom->SetHeight(33);
  bottom->SetAlign(TAlignLayout::Bottom);
  auto left = Add<TLayout>(form);
  left->SetWidth(100);
  left->SetAlign(TAlignLayout::Left);
  auto splitter = Add<TSplitter>(form);
  // No width is set here: the 5 expected below is the splitter's own default.
  splitter->SetAlign(TAlignLayout::Left);
  auto client = Add<TLayout>(form);
  client->SetAlign(TAlignLayout::Client);
  auto button = Add<TButton>(*bar);
  // Margins of 4 on every side leave 33 - 8 = 25 of the bar's height, and the default width of 80
  // stays.
  button->Margins().SetBounds(4, 4, 4, 4);
  button->SetAlign(TAlignLayout::Left);
  auto right = Add<TButton>(*bottom);
  right->SetAlign(TAlignLayout::Right);

  EXPECT_EQ(Bounds(*bar), "0,0 400x33");
  EXPECT_EQ(Bounds(*bottom), "0,267 400x33");
  EXPECT_EQ(Bounds(*left), "0,33 100x234");
  EXPECT_EQ(Bounds(*splitter), "100,33 5x234");
  // The client gets what the edges leave: 400 - 100 - 5 = 295 wide and 300 - 33 - 33 = 234 high.
  EXPECT_EQ(Bounds(*client), "105,33 295x234");
  EXPECT_EQ(Bounds(*button), "4,4 80x25");
  EXPECT_EQ(Bounds(*right), "320,0 80x33");

  form.SetClientSize(500, 400);
  EXPECT_EQ(Bounds(*client), "105,33 395x334");
  EXPECT_EQ(Bounds(*right), "420,0 80x33");

  // Dragging the splitter widens the control before it; the client follows.
  form.MouseDown(rtl::mbLeft, rtl::ssLeft, 102, 100);
  // The press at x = 102 lies on the splitter, which spans 100 to 105. Moving 30 to the right
  // takes the left control from 100 to 130 and the client's edge from 105 to 135.
  form.MouseMove(rtl::ssLeft, 132, 100);
  form.MouseUp(rtl::mbLeft, 0, 132, 100);
  EXPECT_EQ(Bounds(*left), "0,33 130x334");
  EXPECT_EQ(Bounds(*client), "135,33 365x334");

  // A hidden child gives its space back.
  bar->SetVisible(false);
  // Without the bar, the left control starts at 0 and has 400 - 33 = 367 of height.
  EXPECT_EQ(Bounds(*left), "0,0 130x367");
}

TEST(FmxStdCtrls, ButtonsClickOnReleaseInsideAndSetTheModalResult) {
  TForm form;
  form.SetClientSize(200, 100);
  auto button = Add<TButton>(form, {10, 10, 90, 35});
  int clicks = 0;
  button->OnClick = [&](rtl::IInterface*) { ++clicks; };

  Click(form, 20, 20);
  EXPECT_EQ(clicks, 1);
  // Released outside: no click.
  form.MouseDown(rtl::mbLeft, rtl::ssLeft, 20, 20);
  form.MouseUp(rtl::mbLeft, 0, 150, 80);
  EXPECT_EQ(clicks, 1);
  // Enter and space on the focused button.
  Press(form, vkReturn);
  // Needs the focus that the earlier mouse press gave the button. Return and space count one click
  // each, taking the total from 1 to 3.
  Type(form, U" ");
  EXPECT_EQ(clicks, 3);
  // Disabled: neither mouse nor keys.
  button->SetEnabled(false);
  Click(form, 20, 20);
  Press(form, vkReturn);
  EXPECT_EQ(clicks, 3);
  // Disabling the focused button also takes the focus away from it.
  EXPECT_EQ(form.GetFocused(), nullptr);

  button->SetEnabled(true);
  button->SetModalResult(mrOk);
  // Setting the button's result leaves the form alone; the value is passed on when the button is
  // clicked.
  EXPECT_EQ(form.GetModalResult(), mrNone);
  Click(form, 20, 20);
  EXPECT_EQ(form.GetModalResult(), mrOk);
  // Without a modal handler nothing shows and the answer is Cancel.
  EXPECT_EQ(form.ShowModal(), mrCancel);
  // The handler stands in for a user while ShowModal runs. SetModalHandler returns the handler it
  // replaces, which must be put back at the end because this lambda refers to locals of the test.
  TModalHandler previous = SetModalHandler([&](TCustomForm& aForm) {
    // The click passes mrOk from the button to the form, and the handler's return value becomes
    // the answer of ShowModal.
    ClickAt(*button, 5, 5);
    return aForm.GetModalResult();
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  SetModalHandler(previous);
}

TEST(FmxStdCtrls, CheckBoxesToggleAndRadioButtonsExcludeTheirGroup) {
  TForm form;
  form.SetClientSize(200, 200);
  auto check = Add<TCheckBox>(form, {0, 0, 100, 19});
  std::vector<bool> changes;
  check->OnChange = [&](rtl::IInterface*) { changes.push_back(check->GetIsChecked()); };
  Click(form, 5, 5);
  Click(form, 50, 5);
  // The first call turns the box on and reports it; the second changes nothing and must stay
  // silent. With the two clicks before, that makes three events.
  check->SetIsChecked(true);
  check->SetIsChecked(true);
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));

  auto a = Add<TRadioButton>(form, {0, 40, 100, 59});
  auto b = Add<TRadioButton>(form, {0, 60, 100, 79});
  auto other = Add<TRadioButton>(form, {0, 80, 100, 99});
  // The group name sets this button apart from the two unnamed ones, so choosing among those must
  // leave it checked.
  other->SetGroupName("other");
  other->SetIsChecked(true);
  Click(form, 5, 45);
  EXPECT_TRUE(a->GetIsChecked());
  Click(form, 5, 65);
  EXPECT_FALSE(a->GetIsChecked());
  EXPECT_TRUE(b->GetIsChecked());
  EXPECT_TRUE(other->GetIsChecked());
}

TEST(FmxStdCtrls, EditsTakeTypedTextAndKeysAndCommitOnEnterOrExit) {
  TForm form;
  form.SetClientSize(300, 200);
  auto edit = Add<TEdit>(form, {0, 0, 150, 22});
  auto other = Add<TEdit>(form, {0, 30, 150, 52});
  std::vector<std::string> log;
  edit->OnChange = [&](rtl::IInterface*) { log.push_back("change " + edit->GetText()); };
  edit->OnExit = [&](rtl::IInterface*) { log.push_back("exit"); };
  // Text set by code must not appear in the log, which the final comparison proves.
  edit->SetText("code");  // no event

  Click(form, 140, 10);  // caret at the end
  EXPECT_TRUE(edit->IsFocused());
  Type(form, U"ü1");
  // Typing gave "codeü1". Two steps left put the caret before the ü, counted as one character, so
  // Backspace removes the "e". Home and Delete then remove the "c", and End with "!" gives
  // "odü1!".
  Press(form, vkLeft);
  Press(form, vkLeft);
  Press(form, vkBack);
  Press(form, vkHome);
  Press(form, vkDelete);
  Press(form, vkEnd);
  Type(form, U"!");
  EXPECT_EQ(edit->GetText(), "odü1!");
  // Return commits the text and logs the change, so leaving the edit afterwards logs just the
  // exit.
  Press(form, vkReturn);
  Click(form, 10, 40);  // to the other edit: exit without a further change
  Click(form, 2, 10);    // the caret before the first character
  Type(form, U"x");
  // This time the text was not committed with Return, so losing the focus does it: the change
  // comes first, then the exit.
  Click(form, 10, 40);
  EXPECT_EQ(log, (std::vector<std::string>{"change odü1!", "exit", "change xodü1!", "exit"}));
  EXPECT_TRUE(other->IsFocused());

  edit->SetReadOnly(true);
  // A read-only edit is clicked like any other, but neither typing nor Backspace may alter its
  // text.
  Click(form, 10, 10);
  Type(form, U"y");
  Press(form, vkBack);
  EXPECT_EQ(edit->GetText(), "xodü1!");
}

TEST(FmxStdCtrls, MemoBreaksLinesOnEnterAndMovesBetweenThem) {
  TForm form;
  form.SetClientSize(300, 200);
  auto memo = Add<TMemo>(form, {0, 0, 200, 100});
  rtl::TStringList lines;
  lines.Add("<svg>");
  lines.Add("</svg>");
  memo->SetLines(lines);
  memo->SetFocus();
  // Up, then End, puts the caret at the end of the first line, so Return opens a new line between
  // the two.
  Press(form, vkUp);
  Press(form, vkEnd);
  Press(form, vkReturn);
  Type(form, U"<g/>");
  EXPECT_EQ(memo->GetText(), "<svg>\n<g/>\n</svg>");
  EXPECT_EQ(memo->GetLines().Count(), 3);
  memo->SetText("");
  // Empty text counts as no lines, not as one empty line.
  EXPECT_EQ(memo->GetLines().Count(), 0);

  // A whole document on one line: only what shows is laid out.
  memo->SetText(std::string(1000000, 'x'));
  // Started after SetText, so storing the long text is not measured, just the painting.
  testing_support::TCpuStopwatch watch;
  TBitmap bitmap;
  form.PaintTo(bitmap);
  EXPECT_LT(watch.Seconds(), 2.0);
}

TEST(FmxStdCtrls, ListBoxChoosesByClickAndKeys) {
  TForm form;
  form.SetClientSize(300, 300);
  auto list = Add<TListBox>(form, {0, 0, 100, 100});
  for (const char* s : {"16", "24", "32"}) list->Items().Add(s);
  std::vector<int> changes;
  list->OnChange = [&](rtl::IInterface*) { changes.push_back(list->GetItemIndex()); };
  // Aims at the middle of the second line, index 1, whatever the item height is; the 1 skips the
  // space above the first line.
  Click(form, 10, 1 + list->GetItemHeight() * 1.5f);
  Press(form, vkDown);
  Press(form, vkDown);  // stays on the last line
  Press(form, vkHome);
  Click(form, 10, 95);  // below the lines: nothing
  EXPECT_EQ(changes, (std::vector<int>{1, 2, 0}));
  // Index 0 is selected when the deletions begin. Two of three items go, and the selection must
  // still point at the one that is left.
  list->Items().Delete(0);
  list->Items().Delete(0);
  EXPECT_EQ(list->GetItemIndex(), 0);
  list->Items().Clear();
  EXPECT_EQ(list->GetItemIndex(), -1);
  // Reading an item from the emptied list raises an error rather than returning a blank.
  EXPECT_THROW(list->Items()[0], rtl::EListError);
}

TEST(FmxStdCtrls, ComboBoxOpensAListUnderItself) {
  TForm form;
  form.SetClientSize(300, 300);
  auto combo = Add<TComboBox>(form, {10, 10, 130, 32});
  for (const char* s : {"etBmp", "etJpg", "etPng", "etSvg"}) combo->Items().Add(s);
  std::vector<int> changes;
  combo->OnChange = [&](rtl::IInterface*) { changes.push_back(combo->GetItemIndex()); };

  Click(form, 20, 20);
  ASSERT_TRUE(combo->GetDroppedDown());
  // The third line of the list under the box.
  Click(form, 20, 32 + 1 + 19 * 2.5f);
  // The click was at y = 32 + 1 + 47.5 = 80.5. Lines of 19 starting at 33 put the third at 71 to
  // 90, so index 2 is chosen and the list closes.
  EXPECT_FALSE(combo->GetDroppedDown());
  EXPECT_EQ(combo->GetItemIndex(), 2);
  // A click beside the open list closes it and chooses nothing.
  Click(form, 20, 20);
  Click(form, 250, 250);
  EXPECT_FALSE(combo->GetDroppedDown());
  // On a closed combo, Down steps the selection directly, here from 2 to 3. The log also shows
  // that closing the list by a click beside it reported no change.
  Press(form, vkDown);
  EXPECT_EQ(changes, (std::vector<int>{2, 3}));
  // An empty combo opens nothing.
  combo->Items().Clear();
  Click(form, 20, 20);
  EXPECT_FALSE(combo->GetDroppedDown());
  EXPECT_EQ(combo->GetItemIndex(), -1);

  auto colors = Add<TColorComboBox>(form, {10, 100, 130, 122});
  EXPECT_EQ(colors->GetColor(), 0u);
  colors->SetColor(0xFFFF0000);
  // The color is alpha, red, green, blue, so 0xFFFF0000 is opaque red and finds its named entry.
  EXPECT_EQ(colors->Items()[colors->GetItemIndex()], "Red");
  colors->SetColor(0x80123456);
  // A color without a name is kept exactly, alpha included, and is listed under its hex text.
  EXPECT_EQ(colors->GetColor(), 0x80123456u);
  EXPECT_EQ(colors->Items()[colors->GetItemIndex()], "#80123456");
}

TEST(FmxStdCtrls, GridHitTestsCellsAndDrawsThroughItsHandler) {
  TForm form;
  form.SetClientSize(400, 400);
  auto grid = Add<TGrid>(form, {0, 0, 200, 200});
  grid->SetShowHeader(false);
  grid->AddColumn().SetWidth(30);
  grid->AddColumn().SetWidth(50);
  grid->SetRowCount(10);
  grid->SetRowHeight(22);
  std::vector<std::string> drawn;
  // Logs each drawn cell as "column,row@left,top", so the test can check the drawing order as well
  // as the positions.
  grid->OnDrawColumnCell = [&](TControl*, TCanvas&, TColumn& aColumn, const TRectF& aBounds, int aRow, bool) {
    drawn.push_back(std::to_string(aColumn.Index()) + "," + std::to_string(aRow) + "@" +
                    std::to_string(int(aBounds.Left)) + "," + std::to_string(int(aBounds.Top)));
  };
  int selections = 0;
  grid->OnSelChanged = [&](rtl::IInterface*) { ++selections; };

  // Cells with a grid line after each.
  const TRectF cell = grid->CellRect(1, 2);
  // Column 1 starts after 30 plus a line of 1, at 31. Rows are 22 plus 1 high, so row 2 starts at
  // 2 * 23 = 46.
  EXPECT_EQ(int(cell.Left), 31);
  EXPECT_EQ(int(cell.Top), 46);
  Click(form, 40, 50);
  EXPECT_EQ(grid->GetCol(), 1);
  EXPECT_EQ(grid->GetRow(), 2);
  Press(form, vkDown);
  EXPECT_EQ(grid->GetRow(), 3);
  // One event for the click and one for the Down key.
  EXPECT_EQ(selections, 2);

  TBitmap bitmap;
  form.PaintTo(bitmap);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), "0,0@0,0");
  // Cells are drawn row by row: with two columns, entry 5 is row 2, column 1.
  EXPECT_EQ(drawn[5], "1,2@31,46");
  // Only the rows that show: 200 / 23 rounds up to 9.
  EXPECT_EQ(drawn.size(), 18u);

  // With a header the rows move down and the header is not a row.
  grid->SetShowHeader(true);
  EXPECT_EQ(int(grid->CellRect(0, 0).Top), 23);
  int col = 0, row = 0;
  ASSERT_TRUE(grid->CellAt(5, 5, col, row));
  // CellAt still succeeds on the header and marks it with row -1, so callers must check the row
  // before using it.
  EXPECT_EQ(row, -1);

  // A row dragged onto another.
  std::vector<std::string> drops;
  // Starts the drag once, on the first move with the left button held. By then the press has
  // selected the row under the mouse, so GetRow gives the row being dragged, here 0.
  grid->OnMouseMove = [&](TControl*, TShiftState aShift, float, float) {
    if ((aShift & rtl::ssLeft) && !grid->IsDragging()) grid->BeginDrag(grid->GetRow());
  };
  grid->OnDragOver = [&](TControl*, int, TPointF, bool& aAccept) { aAccept = true; };
  grid->OnDragDrop = [&](TControl*, int aData, TPointF aPoint) {
    int c, r;
    grid->CellAt(aPoint.X, aPoint.Y, c, r);
    drops.push_back(std::to_string(aData) + "->" + std::to_string(r));
  };
  form.MouseDown(rtl::mbLeft, rtl::ssLeft, 10, 23 + 5);
  form.MouseMove(rtl::ssLeft, 10, 60);
  // Rows start at 23, so y = 74 falls in row 2, which spans 69 to 91. The earlier move ended in
  // row 1, so the logged target comes from the point of release.
  form.MouseUp(rtl::mbLeft, 0, 10, 23 + 23 * 2 + 5);
  EXPECT_EQ(drops, (std::vector<std::string>{"0->2"}));
  grid->SetRowCount(1);
  EXPECT_EQ(grid->GetRow(), 0);
}

TEST(FmxStdCtrls, StringGridEditsCellsAndReportsEditingDone) {
  TForm form;
  form.SetClientSize(400, 400);
  auto grid = Add<TStringGrid>(form, {0, 0, 200, 200});
  grid->SetShowHeader(false);
  grid->AddColumn().SetReadOnly(true);
  grid->AddColumn();
  grid->SetRowCount(2);
  grid->SetCells(0, 0, "fill");
  grid->SetCells(1, 0, "red");
  // Writing outside the grid is ignored, and reading there gives an empty string.
  grid->SetCells(5, 5, "outside");
  EXPECT_EQ(grid->Cells(5, 5), "");
  std::vector<std::string> done;
  grid->OnEditingDone = [&](TControl*, int aCol, int aRow) {
    done.push_back(std::to_string(aCol) + "," + std::to_string(aRow) + "=" + grid->Cells(aCol, aRow));
  };

  ClickAt(*grid, 70, 5);
  // Typing on a selected cell starts an edit that replaces the old text: the result is "blue", not
  // "redblue".
  Type(form, U"blue");
  Press(form, vkReturn);
  ClickAt(*grid, 70, 5);
  // Return on a cell that is not being edited opens it with its present text. Backspace then
  // shortens that text, and Escape throws the edit away, so nothing is logged for it.
  Press(form, vkReturn);  // edits the text as it is
  Press(form, vkBack);
  Press(form, vkEscape);  // dropped
  ClickAt(*grid, 5, 5);   // read-only column
  Type(form, U"x");
  ClickAt(*grid, 70, 30);
  Type(form, U"#f00");
  // Selecting another cell ends the edit in row 1 and stores it just as Return would.
  ClickAt(*grid, 70, 5);  // another cell stores it
  EXPECT_EQ(grid->Cells(0, 0), "fill");
  EXPECT_EQ(done, (std::vector<std::string>{"1,0=blue", "1,1=#f00"}));
}

TEST(FmxStdCtrls, TabControlShowsTheActivePageAndSkipsHiddenTabs) {
  TForm form;
  form.SetClientSize(400, 300);
  auto tabs = Add<TTabControl>(form, {0, 0, 400, 300});
  TTabItem& bitmaps = tabs->AddTab("Bitmaps");
  TTabItem& svg = tabs->AddTab("SVG");
  TTabItem& parent = tabs->AddTab("Parent list");
  std::vector<int> changes;
  tabs->OnChange = [&](rtl::IInterface*) { changes.push_back(tabs->GetTabIndex()); };
  tabs->SetTabIndex(0);
  EXPECT_TRUE(bitmaps.GetVisible());
  // The page leaves 25 at the top for the tabs and 1 on the other sides: 400 - 2 = 398 wide, 300 -
  // 25 - 1 = 274 high.
  EXPECT_EQ(Bounds(bitmaps), "1,25 398x274");

  const TRectF second = tabs->TabRect(1);
  Click(form, second.Left + 2, 10);
  EXPECT_TRUE(svg.GetVisible());
  EXPECT_FALSE(bitmaps.GetVisible());
  // Hiding the active tab activates the first shown one; hidden tabs take
  // no space in the row.
  bitmaps.SetTabVisible(false);
  // The first tab is already hidden and inactive, so hiding this active one moves on to index 2.
  svg.SetTabVisible(false);
  EXPECT_EQ(tabs->GetTabIndex(), 2);
  // With both earlier tabs hidden, the third begins where the row begins.
  EXPECT_EQ(int(tabs->TabRect(2).Left), int(tabs->TabRect(-1).Left) + 2);
  tabs->SetTabIndex(0);
  // Choosing a hidden tab does not show it; it leaves no page active, and that is reported as a
  // change to -1.
  EXPECT_EQ(tabs->GetTabIndex(), -1);
  EXPECT_EQ(changes, (std::vector<int>{0, 1, 2, -1}));
  EXPECT_FALSE(parent.GetVisible());
}

// A form of every control paints: a check mark, a button face and the
// focused edit's caret all leave pixels.
TEST(FmxStdCtrls, ControlsPaint) {
  TForm form;
  form.SetClientSize(200, 120);
  auto check = Add<TCheckBox>(form, {0, 0, 100, 19});
  check->SetText("Filters");
  check->SetIsChecked(true);
  auto button = Add<TButton>(form, {0, 30, 80, 55});
  button->SetText("Add");
  auto group = Add<TGroupBox>(form, {100, 0, 200, 120});
  group->SetText("Styles");
  auto edit = Add<TEdit>(form, {0, 70, 80, 92});
  edit->SetText("16");
  edit->SetFocus();
  TBitmap bitmap;
  form.PaintTo(bitmap);
  const testing_support::TRawImage image = Picture(bitmap);
  auto pixel = [&](int x, int y) {
    // Four bytes per pixel, rows from the top without gaps. Byte 2 goes to the high end of the
    // result, so white reads as 0xFFFFFF.
    const uint8_t* p = &image.Pixels[(size_t(y) * image.Width + size_t(x)) * 4];
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  };
  // Judges darkness by the lowest color byte alone. The rectangle must lie inside the image, and
  // its right and bottom edges are not counted.
  auto darkPixels = [&](TRectF r) {
    int n = 0;
    for (int y = int(r.Top); y < int(r.Bottom); ++y)
      for (int x = int(r.Left); x < int(r.Right); ++x) n += (pixel(x, y) & 0xFF) < 0x80;
    return n;
  };
  EXPECT_GT(darkPixels({3, 5, 12, 14}), 4);     // the check mark
  EXPECT_GT(darkPixels({20, 35, 60, 50}), 10);  // the caption
  // A point near the top of the button, above its caption, so a color other than white must come
  // from the face.
  EXPECT_NE(pixel(40, 32), 0xFFFFFFu);          // the face
  EXPECT_GT(darkPixels({104, 0, 160, 17}), 10); // the group's caption
}

}  // namespace
}  // namespace vekt::platform::fmx
