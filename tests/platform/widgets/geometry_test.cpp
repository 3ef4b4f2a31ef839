/*
 * Checks the layout arithmetic of a scrolling grid and a scrolling list with small numbers that
 * can be added up by hand. The grid tests start from one helper that builds an image list with a
 * header row and column, then compare cell rectangles, hit tests and scroll positions. The list
 * test is one running sequence, so later expectations depend on the calls above them.
 */
#include <gtest/gtest.h>

#include "platform/widgets/GridGeometry.h"
#include "platform/widgets/ListScroll.h"

namespace vekt::platform::widgets {
namespace {

// A grid of a 16-wide header column, two 32-wide image columns, a 20-high
// header row and 42-high item rows, with 1-unit lines.
TGridGeometry ImageGrid(int aRows) {
  TGridGeometry grid;
  grid.SetDefaultColWidth(16);
  grid.SetColCount(3);
  grid.SetRowCount(aRows);
  grid.SetFixedCols(1);
  grid.SetFixedRows(1);
  grid.SetColWidth(1, 32);
  grid.SetColWidth(2, 32);
  grid.SetDefaultRowHeight(42);
  // Row 0 gets its own height after the default is set, so 20 is the last value given for it.
  grid.SetRowHeight(0, 20);
  return grid;
}

TEST(GridGeometry, CellRectanglesAndHitTestingAgree) {
  const TGridGeometry grid = ImageGrid(4);
  const TWidgetRect cell = grid.CellRect(2, 2);
  EXPECT_EQ(cell.X, 16 + 1 + 32 + 1);
  EXPECT_EQ(cell.Y, 20 + 1 + 42 + 1);
  EXPECT_EQ(cell.W, 32);
  EXPECT_EQ(cell.H, 42);
  struct Case {
    double X, Y;
    bool Hit;
    int Col, Row;
  };
  const Case cases[] = {
      {0, 0, true, 0, 0},        {15.9, 19.9, true, 0, 0}, {16.5, 20.5, true, 0, 0},  // lines belong before
      {17, 21, true, 1, 1},      {cell.X, cell.Y, true, 2, 2}, {cell.X + 31, cell.Y + 41, true, 2, 2},
      {200, 10, false, -1, -1},  {10, 400, false, -1, -1},  {-1, 5, false, -1, -1},
  };
  for (const Case& c : cases) {
    int col = -1, row = -1;
    EXPECT_EQ(grid.MouseToCell(c.X, c.Y, col, row), c.Hit) << c.X << "," << c.Y;
    // On a miss only the return value is checked; the -1 pair in the table is not compared.
    if (c.Hit) {
      EXPECT_EQ(col, c.Col) << c.X << "," << c.Y;
      EXPECT_EQ(row, c.Row) << c.X << "," << c.Y;
    }
  }
}

TEST(GridGeometry, ScrollingKeepsFixedRowsAndShowsTheAskedCell) {
  TGridGeometry grid = ImageGrid(101);
  // 21 + 3 rows of 43 fit in 150.
  EXPECT_EQ(grid.VisibleRowCount(150), 3);
  grid.ScrollInView(1, 50, 200, 150);
  // Room for 3 item rows puts rows 48, 49 and 50 on screen, with the asked row last.
  EXPECT_EQ(grid.GetTopRow(), 48);
  EXPECT_EQ(grid.CellRect(0, 0).Y, 0);  // the header stays
  EXPECT_EQ(grid.CellRect(1, 48).Y, 21);
  EXPECT_TRUE(grid.CellRect(1, 47).IsEmpty());
  int col, row;
  ASSERT_TRUE(grid.MouseToCell(20, 25, col, row));
  EXPECT_EQ(row, 48);
  grid.ScrollInView(1, 5, 200, 150);
  EXPECT_EQ(grid.GetTopRow(), 5);
  // Fewer rows pull the scroll position back inside.
  grid.SetRowCount(3);
  EXPECT_EQ(grid.GetTopRow(), 2);
  // Hostile counts are bounded.
  grid.SetRowCount(1 << 30);
  EXPECT_EQ(grid.GetRowCount(), TGridGeometry::kMaxCount);
}

TEST(GridGeometry, MovingARowTakesItsHeightAlong) {
  TGridGeometry grid = ImageGrid(4);
  grid.SetRowHeight(3, 10);
  grid.MoveRow(3, 1);
  // Heights 20, 42, 42, 10 become 20, 10, 42, 42.
  EXPECT_EQ(grid.GetRowHeight(1), 10);
  EXPECT_EQ(grid.GetRowHeight(3), 42);
  grid.MoveRow(3, 9);  // out of range: nothing
  EXPECT_EQ(grid.GetRowHeight(3), 42);
}

TEST(ListScroll, HitTestingScrollingAndKeys) {
  TListScroll list;
  list.SetItemHeight(10);
  list.SetCount(20);
  EXPECT_EQ(list.ItemAtPos(25), 2);
  EXPECT_EQ(list.ItemAtPos(-1), -1);
  list.MakeVisible(12, 50);
  // Five items of height 10 fit in 50, so item 12 comes in as the last one: 12 - 5 + 1 = 8.
  EXPECT_EQ(list.GetTopIndex(), 8);
  EXPECT_EQ(list.ItemAtPos(5), 8);
  EXPECT_TRUE(list.Key(TListKey::Down, 50));  // from none to the first
  EXPECT_EQ(list.GetItemIndex(), 0);
  EXPECT_EQ(list.GetTopIndex(), 0);
  EXPECT_TRUE(list.Key(TListKey::End, 50));
  EXPECT_EQ(list.GetItemIndex(), 19);
  EXPECT_EQ(list.GetTopIndex(), 15);
  EXPECT_FALSE(list.Key(TListKey::Down, 50));
  list.SetCount(3);
  EXPECT_EQ(list.GetItemIndex(), 2);
  EXPECT_EQ(list.GetTopIndex(), 2);
  // Position 15 is the second visible slot, which would be item 2 + 1 = 3, past the last item 2.
  EXPECT_EQ(list.ItemAtPos(15), -1);
  list.SetItemIndex(7);
  EXPECT_EQ(list.GetItemIndex(), -1);
}

}  // namespace
}  // namespace vekt::platform::widgets
