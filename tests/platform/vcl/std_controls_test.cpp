/*
 * Runs the standard controls on an offscreen form and checks their state, events and painting.
 * Mouse messages go straight to a control in its client coordinates, while keys and characters go
 * to the form, which passes them to the focused control. A test therefore clicks a control before
 * typing into it. Handlers count or record events, so the tests can tell a user's action from a
 * change made by code. Application() is shared between tests, and the fixture undoes its focus and
 * main form afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VclTestSupport.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"

namespace vekt::platform::vcl {
namespace {

// A form (offscreen) with controls put on it; the focus is dropped after
// each test so no control outlives its test as the focused one.
class StdControls : public testing::Test {
 protected:
  // Shown (offscreen): keys reach only controls on a showing form.
  StdControls() : FForm(rtl::MakeRef<TForm>()) {
    FForm->SetBounds(0, 0, 400, 300);
    FForm->Show();
  }
  ~StdControls() override {
    Application().SetFocusedControl(nullptr);
    FForm->Hide();
    // Application() outlives this form, so it must not keep it as the main form. A different main
    // form is left alone.
    if (Application().GetMainForm() == FForm.get()) Application().SetMainForm(nullptr);
  }

  // Makes a control with its bounds set before it gets its parent, which is the form unless
  // another is given. The caller holds the returned reference.
  template <class T>
  rtl::RefPtr<T> Put(int aLeft, int aTop, int aWidth, int aHeight, TWinControl* aParent = nullptr) {
    auto control = rtl::MakeRef<T>();
    control->SetBounds(aLeft, aTop, aWidth, aHeight);
    control->SetParent(aParent ? aParent : FForm.get());
    return control;
  }
  // A left click at a client point of a windowed control.
  static void ClickAt(TWinControl& aControl, int aX, int aY) {
    // The first argument of a mouse message names the buttons that are down, so the press carries
    // MK_LBUTTON and the release carries 0.
    aControl.Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(aX, aY));
    aControl.Perform(WM_LBUTTONUP, 0, PointToLParam(aX, aY));
  }
  // Keys and characters as the window system delivers them: to the form.
  void Type(const std::string& aText) {
    // Reading the text as unsigned char keeps bytes above 127 from turning into negative character
    // codes where char is signed.
    for (unsigned char c : aText) FForm->Perform(WM_CHAR, c);
  }
  void Key(uint16_t aKey, TShiftState aShift = 0) { FForm->Perform(WM_KEYDOWN, aKey, aShift); }

  rtl::RefPtr<TForm> FForm;
};

TEST_F(StdControls, TypedKeysReachTheClickedEditAndLeavingItRaisesOnExit) {
  auto first = Put<TEdit>(10, 10, 120, 21);
  auto second = Put<TEdit>(10, 40, 120, 21);
  int exits = 0, changes = 0;
  first->OnExit = [&](rtl::IInterface*) { ++exits; };
  first->OnChange = [&](rtl::IInterface*) { ++changes; };
  ClickAt(*first, 5, 5);
  ASSERT_TRUE(first->Focused());
  Type("abcd");
  Key(VK_LEFT);
  Key(VK_BACK);       // removes c
  Key(VK_HOME);
  Key(VK_DELETE);     // removes a
  Key(VK_END);
  Type("!");
  EXPECT_EQ(first->GetText(), "bd!");
  // Four typed characters, two deletions and the final "!" make seven changes. Moving the caret
  // with Left, Home and End raises none.
  EXPECT_EQ(changes, 7);
  // Clicking the second edit moves the focus, and that is what raises OnExit on the first.
  ClickAt(*second, 5, 5);
  EXPECT_EQ(exits, 1);
  Type("x");
  EXPECT_EQ(second->GetText(), "x");
  EXPECT_EQ(first->GetText(), "bd!");
  // A disabled edit does not take keys: the form does.
  second->SetEnabled(false);
  // Disabling the focused edit also takes the focus from it, so the next character has no edit to
  // go to.
  EXPECT_FALSE(second->Focused());
  Type("y");
  EXPECT_EQ(second->GetText(), "x");
}

TEST_F(StdControls, NumberEditsRefuseOtherCharactersAndMemosTakeLineBreaks) {
  auto number = Put<TEdit>(10, 10, 120, 21);
  number->SetNumbersOnly(true);
  ClickAt(*number, 5, 5);
  // The letter, the dot and the line break are refused one by one and the digits around them stay.
  Type("1a2.3");
  Key(VK_RETURN);
  EXPECT_EQ(number->GetText(), "123");
  auto memo = Put<TMemo>(10, 40, 200, 100);
  ClickAt(*memo, 5, 5);
  Type("one");
  Key(VK_RETURN);
  Type("two");
  // The caret stands after "two" in column 3, and Up keeps the column, so "!" lands at the end of
  // "one".
  Key(VK_UP);
  Type("!");
  EXPECT_EQ(memo->GetText(), "one!\ntwo");
  EXPECT_EQ(memo->GetLineCount(), 2);
  EXPECT_EQ(memo->GetLine(1), "two");
}

TEST_F(StdControls, ButtonsCheckBoxesAndRadioGroupsActOnClicksOnly) {
  auto ok = Put<TButton>(10, 10, 75, 25);
  ok->SetModalResult(mrOk);
  int clicks = 0;
  ok->OnClick = [&](rtl::IInterface*) { ++clicks; };
  ok->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(5, 5));
  // The button is 75 wide, so x = 200 is outside. A click needs both the press and the release on
  // the button.
  ok->Perform(WM_LBUTTONUP, 0, PointToLParam(200, 5));  // released outside: no click
  EXPECT_EQ(clicks, 0);
  ClickAt(*ok, 5, 5);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(FForm->GetModalResult(), mrOk);
  // Reset first, so that the check after the disabled Click() can show that it sets no result.
  FForm->SetModalResult(mrNone);
  ok->SetEnabled(false);
  ok->Click();
  EXPECT_EQ(FForm->GetModalResult(), mrNone);

  auto check = Put<TCheckBox>(10, 50, 100, 17);
  std::vector<bool> seen;
  // The handler runs after the state has changed. The box starts checked, the click records false,
  // and Space, which reaches the box through the focus the click gave it, records true.
  check->OnClick = [&](rtl::IInterface*) { seen.push_back(check->GetChecked()); };
  check->SetChecked(true);  // a program's change: no event
  ClickAt(*check, 3, 3);
  Key(VK_SPACE);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));

  auto radio = Put<TRadioGroup>(10, 80, 150, 80);
  radio->SetItems({"High performance", "High quality"});
  // -2 is no item index and also differs from the usual -1 for no selection, so a change proves
  // that the handler ran.
  int chosen = -2;
  radio->OnClick = [&](rtl::IInterface*) { chosen = radio->GetItemIndex(); };
  // Asking the control for the button's place keeps the test free of its layout.
  const TRect second = radio->ButtonRect(1);
  ClickAt(*radio, second.Left + 3, second.Top + 3);
  EXPECT_EQ(chosen, 1);
}

TEST_F(StdControls, ListAndComboBoxesSelectByClickAndKeys) {
  auto list = Put<TListBox>(10, 10, 100, 60);
  list->SetItemHeight(15);
  list->SetItems({"16", "24", "32", "48", "64", "256"});
  int clicks = 0;
  list->OnClick = [&](rtl::IInterface*) { ++clicks; };
  // One pixel of border, one row of 15 and 3 more pixels give y = 19, which is inside row 1.
  ClickAt(*list, 5, 1 + 15 + 3);
  EXPECT_EQ(list->GetItemIndex(), 1);
  Key(VK_END);
  EXPECT_EQ(list->GetItemIndex(), 5);
  // At most four rows of 15 fit in a height of 60, so showing the last of six entries means
  // scrolling.
  EXPECT_GT(list->GetTopIndex(), 0);  // scrolled to show it
  // The End key raises OnClick just as the mouse does.
  EXPECT_EQ(clicks, 2);
  list->SetItems({"16"});
  // The old index 5 no longer exists in the shorter list, and the selection falls to the one entry
  // left.
  EXPECT_EQ(list->GetItemIndex(), 0);

  auto combo = Put<TComboBox>(150, 10, 120, 21);
  combo->SetItems({"Meet", "Slice"});
  std::vector<int> selected;
  combo->OnSelect = [&](rtl::IInterface*) { selected.push_back(combo->GetItemIndex()); };
  ClickAt(*combo, 5, 5);
  ASSERT_TRUE(combo->GetDroppedDown());
  TListBox* popup = combo->GetPopup();
  // The popup is a child of the form and not of the combo box, so the combo box's height does not
  // clip it. Its top is 10 + 21 = 31.
  EXPECT_EQ(popup->GetParent(), FForm.get());
  EXPECT_EQ(popup->GetTop(), 31);  // under the combo box
  const TRect slice = popup->ItemRect(1);
  ClickAt(*popup, slice.Left + 2, slice.Top + 2);
  EXPECT_FALSE(combo->GetDroppedDown());
  EXPECT_EQ(combo->GetText(), "Slice");
  // After the pick the keys go to the combo box again: Up moves from entry 1 to entry 0 with the
  // list closed and raises OnSelect too.
  Key(VK_UP);
  EXPECT_EQ(selected, (std::vector<int>{1, 0}));
  // Leaving the combo box closes its list.
  ClickAt(*combo, 5, 5);
  ClickAt(*list, 5, 5);
  EXPECT_FALSE(combo->GetDroppedDown());
}

TEST_F(StdControls, ColorBoxesListTheirColoursAndAddCustomOnes) {
  auto box = Put<TColorBox>(10, 10, 150, 21);
  box->SetStyle(cbStandardColors | cbIncludeNone | cbCustomColor);
  EXPECT_EQ(box->GetItems().front(), "clNone");
  box->SetSelected(clRed);
  EXPECT_EQ(box->GetText(), "clRed");
  box->SetSelected(0x123456);
  EXPECT_EQ(box->GetSelected(), 0x123456);
  // Selecting the same custom colour again must find its entry; a second one would make the count
  // 19.
  box->SetSelected(0x123456);
  EXPECT_EQ(box->GetCount(), 18);  // none, 16 standard, one custom
}

TEST_F(StdControls, GridsSelectCellsAndMoveRowsByTheirFixedCell) {
  auto grid = Put<TStringGrid>(10, 10, 300, 200);
  grid->SetColCount(3);
  grid->SetRowCount(4);
  grid->SetDefaultColWidth(40);
  grid->SetDefaultRowHeight(20);
  // Row moving is added to the options the grid already has, so its other behaviour stays.
  grid->SetOptions(grid->GetOptions() | goRowMoving);
  // Row 0 and column 0 are fixed, so the data starts at cell (1, 1).
  for (int r = 1; r < 4; ++r) grid->SetCell(1, r, "item" + std::to_string(r));
  int clicks = 0;
  std::vector<std::pair<int, int>> moves;
  grid->OnClick = [&](rtl::IInterface*) { ++clicks; };
  grid->OnRowMoved = [&](rtl::IInterface*, int aFrom, int aTo) { moves.emplace_back(aFrom, aTo); };
  const TRect cell = grid->CellRect(2, 2);
  ClickAt(*grid, cell.Left + 3, cell.Top + 3);
  EXPECT_EQ(grid->GetCol(), 2);
  EXPECT_EQ(grid->GetRow(), 2);
  EXPECT_EQ(clicks, 1);
  ClickAt(*grid, 5, 5);  // the fixed corner: no selection
  EXPECT_EQ(clicks, 1);
  // Drag row 3 by its fixed cell onto row 1.
  const TRect from = grid->CellRect(0, 3), to = grid->CellRect(0, 1);
  grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(from.Left + 2, from.Top + 2));
  grid->Perform(WM_LBUTTONUP, 0, PointToLParam(to.Left + 2, to.Top + 2));
  // The row is taken out and put in at its target, not swapped: item1, item2, item3 becomes item3,
  // item1, item2.
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{3, 1}}));
  EXPECT_EQ(grid->GetCell(1, 1), "item3");
  EXPECT_EQ(grid->GetCell(1, 2), "item1");
  Key(VK_DOWN);  // keys go to the focused grid
  EXPECT_EQ(grid->GetRow(), 3);
}

TEST_F(StdControls, ValueListEditorsEditValuesInPlaceAndValidateThem) {
  auto editor = Put<TValueListEditor>(10, 10, 300, 120);
  rtl::TStringList rows;
  rows.Add("fill=red");
  rows.Add("stroke=blue");
  editor->SetStrings(rows);
  // Row 0 holds the titles, so the pairs start at row 1 and row 2 is "stroke". The titles also
  // make the row count 3 for two pairs.
  editor->ItemProps(2).EditStyle = esEllipsis;
  std::vector<std::string> validated;
  editor->OnValidate = [&](rtl::IInterface*, int, int aRow, const std::string& aKey, const std::string& aValue) {
    validated.push_back(std::to_string(aRow) + ":" + aKey + "=" + aValue);
  };
  int buttons = 0;
  editor->OnEditButtonClick = [&](rtl::IInterface*) { ++buttons; };
  EXPECT_EQ(editor->GetRowCount(), 3);
  const TRect value = editor->CellRect(1, 1);
  ClickAt(*editor, value.Left + 3, value.Top + 3);
  // Typing into a selected value replaces it: the result is "green" and not "redgreen".
  Type("green");
  Key(VK_RETURN);
  EXPECT_EQ(editor->GetStrings().Text(), "fill=green" + editor->GetStrings().GetLineBreak() + "stroke=blue" +
                                             editor->GetStrings().GetLineBreak());
  // Escape drops an edit; leaving the control validates one.
  Type("x");
  Key(VK_ESCAPE);
  EXPECT_EQ(editor->GetValue(1), "green");
  Type("y");
  Application().SetFocusedControl(nullptr);
  // Return validated the first edit and the loss of focus the last one. The "x" dropped by Escape
  // never reached the handler.
  EXPECT_EQ(validated, (std::vector<std::string>{"1:fill=green", "1:fill=y"}));
  const TRect button = editor->EditButtonRect(2);
  ASSERT_GT(button.Right, button.Left);
  EXPECT_EQ(editor->EditButtonRect(1).Right, 0);  // a simple row has none
  ClickAt(*editor, button.Left + 2, button.Top + 2);
  EXPECT_EQ(buttons, 1);
  // A click on the button also selects its row.
  EXPECT_EQ(editor->GetRow(), 2);
}

TEST_F(StdControls, PageControlsShowOnePageAndSkipHiddenTabs) {
  auto pages = Put<TPageControl>(0, 0, 300, 200);
  std::vector<rtl::RefPtr<TTabSheet>> sheets;
  for (const char* caption : {"Bitmaps", "SVG", "Parent list"}) {
    auto sheet = rtl::MakeRef<TTabSheet>();
    sheet->SetCaption(caption);
    sheet->SetPageControl(pages.get());
    sheets.push_back(sheet);
  }
  int changes = 0;
  // Set after the sheets are in place, so the first sheet becoming active is not counted.
  pages->OnChange = [&](rtl::IInterface*) { ++changes; };
  EXPECT_EQ(pages->GetActivePage(), sheets[0].get());
  const TRect tab = pages->TabRect(2);
  ClickAt(*pages, tab.Left + 3, tab.Top + 5);
  EXPECT_EQ(pages->GetActivePageIndex(), 2);
  EXPECT_TRUE(sheets[2]->GetVisible());
  EXPECT_FALSE(sheets[0]->GetVisible());
  EXPECT_EQ(changes, 1);
  sheets[1]->SetTabVisible(false);
  // A hidden tab keeps its index but has an empty rectangle.
  EXPECT_EQ(pages->TabRect(1).Right, 0);
  EXPECT_EQ(pages->TabRect(2).Left, pages->TabRect(0).Right);  // closes the gap
  pages->SetActivePage(sheets[1].get());  // refused: its tab is hidden
  EXPECT_EQ(pages->GetActivePageIndex(), 2);
  sheets[2]->SetTabVisible(false);
  // Hiding the active page's tab picks another page. Page 1 is hidden as well, so only page 0 can
  // take over.
  EXPECT_EQ(pages->GetActivePageIndex(), 0);
  sheets.pop_back();  // a freed sheet leaves its control
}

TEST_F(StdControls, ASplitterResizesTheControlBeforeIt) {
  auto side = Put<TPanel>(0, 0, 100, 300);
  side->SetAlign(alLeft);
  // Made without Put, so that it keeps its own width, which the position of the panel after it
  // depends on.
  auto splitter = rtl::MakeRef<TSplitter>();
  splitter->SetParent(FForm.get());
  splitter->SetMinSize(40);
  auto rest = Put<TPanel>(0, 0, 10, 10);
  rest->SetAlign(alClient);
  ASSERT_EQ(splitter->GetLeft(), 100);
  EXPECT_EQ(splitter->FindControl(), side.get());
  splitter->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(1, 50));
  splitter->Perform(WM_MOUSEMOVE, MK_LBUTTON, PointToLParam(21, 50));
  // The pointer moves from x = 1 to x = 21, so the side panel grows by 20 to 120. With a splitter
  // 3 wide, the rest starts at 123.
  EXPECT_EQ(side->GetWidth(), 120);
  EXPECT_EQ(rest->GetLeft(), 123);
  splitter->Perform(WM_MOUSEMOVE, MK_LBUTTON, PointToLParam(-200, 50));
  // The drag far to the left would make the width negative; the minimum size stops it at 40.
  EXPECT_EQ(side->GetWidth(), 40);
  splitter->Perform(WM_LBUTTONUP, 0, PointToLParam(-200, 50));
  splitter->Perform(WM_MOUSEMOVE, 0, PointToLParam(30, 50));
  // The release ended the drag, so the later move changes nothing.
  EXPECT_EQ(side->GetWidth(), 40);
}

TEST_F(StdControls, AFormOfEveryControlPaintsItsParts) {
  auto check = Put<TCheckBox>(10, 10, 120, 17);
  check->SetCaption("Masked");
  check->SetChecked(true);
  auto group = Put<TGroupBox>(10, 40, 200, 120);
  group->SetCaption("Resolutions");
  auto list = Put<TListBox>(5, 20, 100, 60, group.get());
  list->SetItems({"16", "24"});
  list->SetItemIndex(1);
  auto panel = Put<TPanel>(220, 10, 150, 40);
  auto button = Put<TButton>(5, 5, 60, 25, panel.get());
  button->SetCaption("Add");
  // Made without Put, so that no width is set by hand before the check below.
  auto label = rtl::MakeRef<TLabel>();
  label->SetCaption("Width");
  label->SetParent(FForm.get());
  EXPECT_GT(label->GetWidth(), 10);
  // Paints what is pending right now, without a message loop, so the surfaces can be read on the
  // next lines.
  Application().PaintInvalidWindows();
  // The check mark is dark inside the box; the selected list row has the
  // selection colour (unfocused: grey), the button face its own.
  const uint32_t mark = vcl_test::PixelAt(check->GetWindowHost()->GetSurface(), 6, 9);
  EXPECT_LT(mark & 0xFF, 0x80u);
  const TRect row = list->ItemRect(1);
  // Taken 50 pixels in, to the right of the short text, so that the row's background is read and
  // not a glyph.
  const uint32_t selected = vcl_test::PixelAt(list->GetWindowHost()->GetSurface(), row.Left + 50, row.Top + 1);
  EXPECT_EQ(selected & 0xFFFFFF, 0xCCCCCCu);
  const uint32_t face = vcl_test::PixelAt(button->GetWindowHost()->GetSurface(), 3, 3);
  EXPECT_EQ(face & 0xFFFFFF, 0xF0F0F0u);
}

}  // namespace
}  // namespace vekt::platform::vcl
