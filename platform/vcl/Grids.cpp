/*
 * Drives grids from mouse and keyboard input to painted cells. User input ends in SelectCell,
 * which asks OnSelectCell and then calls MoveCurrent; the setters go to MoveCurrent directly, so
 * they clamp the current cell without raising that event. Paint walks the visible cells and hands
 * each to the virtual DrawCell, where the derived grids add their text. The string grid keeps its
 * texts in FCells, while the value list editor keeps lines in FStrings and holds a running edit in
 * FEditor until EndEdit writes it back.
 */
#include "platform/vcl/Grids.h"

#include <cairo.h>

#include <algorithm>

#include "platform/widgets/Painters.h"

namespace vekt::platform::vcl {

namespace {

// The far edges are added up before the conversion to int, so a fraction is dropped from the sum
// and not from each part.
TRect FromWidgetRect(const widgets::TWidgetRect& aRect) {
  return {int(aRect.X), int(aRect.Y), int(aRect.X + aRect.W), int(aRect.Y + aRect.H)};
}

// Right and bottom edges are outside, so neighbouring rectangles never share a point and an empty
// rectangle contains none. TValueListEditor::MouseDown depends on the latter when a row has no
// button.
bool Inside(const TRect& aRect, int aX, int aY) {
  return aX >= aRect.Left && aX < aRect.Right && aY >= aRect.Top && aY < aRect.Bottom;
}

void CellText(TCanvas& aCanvas, const TRect& aRect, const std::string& aText, bool aSelected) {
  aCanvas.Font().SetColor(aSelected ? clHighlightText : clWindowText);
  // A clear brush keeps the text from filling its own background over the cell painted beneath it.
  aCanvas.Brush().SetStyle(bsClear);
  // The height of a fixed letter is used, so the texts of a row line up whatever they contain. In
  // a cell 18 high with a text height of 13, the text starts (18 - 13) / 2 = 2 below the top.
  const int height = aCanvas.TextHeight("X");
  if (cairo_t* cr = aCanvas.GetContext()) {
    // The clip cuts long text at the cell edge; save and restore confine it to this one call.
    cairo_save(cr);
    cairo_rectangle(cr, aRect.Left, aRect.Top, aRect.Right - aRect.Left, aRect.Bottom - aRect.Top);
    cairo_clip(cr);
    aCanvas.TextOut(aRect.Left + 2, aRect.Top + (aRect.Bottom - aRect.Top - height) / 2, aText);
    cairo_restore(cr);
  }
}

}  // namespace

// TCustomGrid

TCustomGrid::TCustomGrid() {
  SetBounds(0, 0, 320, 120);
  SetColor(clWindow);
  FGeometry.SetColCount(5);
  FGeometry.SetRowCount(5);
  FGeometry.SetFixedCols(1);
  FGeometry.SetFixedRows(1);
  // The first cell that is neither in the fixed column nor in the fixed row.
  FCol = FRow = 1;
}

void TCustomGrid::SetColCount(int aValue) {
  FGeometry.SetColCount(aValue);
  // The current cell may now lie past the last column, so it is clamped again: with column 4
  // current, a count of 3 moves it to column 2. This also repaints.
  MoveCurrent(FCol, FRow, false);
}

void TCustomGrid::SetRowCount(int aValue) {
  FGeometry.SetRowCount(aValue);
  MoveCurrent(FCol, FRow, false);
}

void TCustomGrid::SetFixedCols(int aValue) {
  FGeometry.SetFixedCols(aValue);
  // More fixed columns can swallow the current cell; the clamp pushes it out to the first column
  // after them.
  MoveCurrent(FCol, FRow, false);
}

void TCustomGrid::SetFixedRows(int aValue) {
  FGeometry.SetFixedRows(aValue);
  MoveCurrent(FCol, FRow, false);
}

void TCustomGrid::SetDefaultColWidth(int aValue) {
  FGeometry.SetDefaultColWidth(aValue);
  Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int aValue) {
  FGeometry.SetDefaultRowHeight(aValue);
  Invalidate();
}

void TCustomGrid::SetColWidth(int aCol, int aValue) {
  FGeometry.SetColWidth(aCol, aValue);
  Invalidate();
}

void TCustomGrid::SetRowHeight(int aRow, int aValue) {
  FGeometry.SetRowHeight(aRow, aValue);
  Invalidate();
}

void TCustomGrid::SetTopRow(int aValue) {
  FGeometry.SetTopRow(aValue);
  Invalidate();
}

TRect TCustomGrid::CellRect(int aCol, int aRow) const { return FromWidgetRect(FGeometry.CellRect(aCol, aRow)); }

bool TCustomGrid::MouseToCell(int aX, int aY, int& aCol, int& aRow) const {
  return FGeometry.MouseToCell(aX, aY, aCol, aRow);
}

void TCustomGrid::MoveCurrent(int aCol, int aRow, bool aByUser) {
  const int lastCol = GetColCount() - 1, lastRow = GetRowCount() - 1;
  // The lower bound is itself limited to the last column, because std::clamp requires low <= high.
  // With one column that is also fixed, both bounds become 0 and the current cell stays valid;
  // with no columns at all the result is 0 too.
  FCol = std::clamp(aCol, std::min(GetFixedCols(), std::max(lastCol, 0)), std::max(lastCol, 0));
  FRow = std::clamp(aRow, std::min(GetFixedRows(), std::max(lastRow, 0)), std::max(lastRow, 0));
  // Only a user's move scrolls the grid; a cell set by the program may stay out of view.
  if (aByUser) FGeometry.ScrollInView(FCol, FRow, GetClientWidth(), GetClientHeight());
  Invalidate();
}

void TCustomGrid::SelectCell(int aCol, int aRow) {
  // Fixed cells and cells outside the grid can't become current, and a disabled grid ignores the
  // request before any event is raised.
  if (!GetEnabled() || aCol < GetFixedCols() || aRow < GetFixedRows() || aCol >= GetColCount() ||
      aRow >= GetRowCount())
    return;
  // The handler receives true and has to clear it to refuse, so without a handler each valid cell
  // is accepted.
  bool canSelect = true;
  if (OnSelectCell) OnSelectCell(this, aCol, aRow, canSelect);
  if (!canSelect) return;
  MoveCurrent(aCol, aRow, true);
  // Comes after the move, so a click handler already sees the new current cell. Arrow keys also
  // pass through here and thus count as clicks.
  TFocusControl::Click();
}

void TCustomGrid::MoveRowByUser(int aFromIndex, int aToIndex) {
  // Both ends must be existing scrolled rows, which lets RowMoved use the indexes unchecked.
  if (aFromIndex == aToIndex || aFromIndex < GetFixedRows() || aToIndex < GetFixedRows() ||
      aFromIndex >= GetRowCount() || aToIndex >= GetRowCount())
    return;
  // Geometry first, then the derived grid's data, then the event: a handler that reads the grid
  // finds row heights and contents already in the new order.
  FGeometry.MoveRow(aFromIndex, aToIndex);
  RowMoved(aFromIndex, aToIndex);
  Invalidate();
  if (OnRowMoved) OnRowMoved(this, aFromIndex, aToIndex);
}

void TCustomGrid::Paint() {
  TCanvas& canvas = PrepareCanvas();
  cairo_t* cr = canvas.GetContext();
  if (!cr) return;
  const TRect client = GetClientRect();
  widgets::FillWidgetRect(cr, ToWidgetRect(client), widgets::DefaultTheme().Window);
  const double line = FGeometry.GetGridLineWidth();
  for (int row = 0; row < GetRowCount(); ++row) {
    // Rows scrolled off above are skipped in one jump. With one fixed row and top row 6, row 1 is
    // set to 5 and the loop's increment continues at 6.
    if (row >= GetFixedRows() && row < GetTopRow()) {
      row = GetTopRow() - 1;
      continue;
    }
    const widgets::TWidgetRect first = FGeometry.CellRect(0, row);
    // Rows are laid out downwards, so once one starts below the client area the rest do too.
    if (first.Y >= client.Bottom) break;
    for (int col = 0; col < GetColCount(); ++col) {
      const widgets::TWidgetRect cell = FGeometry.CellRect(col, row);
      // Tested before the right edge, so an empty cell is passed over and can't end the row early.
      if (cell.IsEmpty()) continue;
      if (cell.X >= client.Right) break;
      const bool fixed = col < GetFixedCols() || row < GetFixedRows();
      const bool current = col == FCol && row == FRow;
      // With goRowSelect the whole current row counts as selected, except its fixed cells.
      const bool selected =
          !fixed && (current || ((FOptions & goRowSelect) && row == FRow));
      TGridDrawState state = 0;
      if (fixed) state |= gdFixed;
      if (selected) state |= gdSelected;
      if (current && Focused()) state |= gdFocused;
      if (FDefaultDrawing) widgets::PaintGridCell(cr, cell, fixed, selected, line);
      // DrawCell may reach event handlers, so it runs clipped to its cell, and the restore undoes
      // cairo state they leave behind.
      cairo_save(cr);
      cairo_rectangle(cr, cell.X, cell.Y, cell.W, cell.H);
      cairo_clip(cr);
      DrawCell(col, row, FromWidgetRect(cell), state);
      cairo_restore(cr);
    }
  }
  const auto& theme = widgets::DefaultTheme();
  const auto& frame = Focused() ? theme.Focus : theme.Border;
  // The frame is stroked last so that no cell covers it. The half-pixel offset centres the 1-wide
  // line on whole pixels: a client 320 wide gets edges at 0.5 and 319.5.
  cairo_save(cr);
  cairo_set_source_rgb(cr, frame.R, frame.G, frame.B);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, 0.5, 0.5, client.Right - 1, client.Bottom - 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void TCustomGrid::MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  TFocusControl::MouseDown(aButton, aShift, aX, aY);
  if (aButton != rtl::mbLeft) return;
  int col, row;
  if (!MouseToCell(aX, aY, col, row)) return;
  // A press on a row's fixed cell only remembers the row; the move waits for the release in
  // MouseUp, and the current cell is left alone.
  if ((FOptions & goRowMoving) && col < GetFixedCols() && row >= GetFixedRows()) {
    FMovingRow = row;
    return;
  }
  SelectCell(col, row);
}

void TCustomGrid::MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  if (aButton == rtl::mbLeft && FMovingRow >= 0) {
    const int from = FMovingRow;
    // Cleared before the move so the drag is already over when OnRowMoved runs, and also when the
    // release lands outside the cells and nothing moves.
    FMovingRow = -1;
    int col, row;
    if (MouseToCell(aX, aY, col, row)) MoveRowByUser(from, row);
  }
  TFocusControl::MouseUp(aButton, aShift, aX, aY);
}

void TCustomGrid::KeyDown(uint16_t& aKey, TShiftState aShift) {
  TFocusControl::KeyDown(aKey, aShift);
  // Read after the base call, which takes aKey by reference, so the switch acts on whatever value
  // that call left in it.
  int col = FCol, row = FRow;
  switch (aKey) {
    case VK_LEFT: --col; break;
    case VK_RIGHT: ++col; break;
    case VK_UP: --row; break;
    case VK_DOWN: ++row; break;
    case VK_HOME: row = GetFixedRows(); break;
    case VK_END: row = GetRowCount() - 1; break;
    default: return;
  }
  // At an edge the clamp gives back the current cell, so pressing Left in the first scrolled
  // column raises no events. The inner max keeps the bounds in order when there are no scrolled
  // cells; SelectCell then turns the move down.
  col = std::clamp(col, GetFixedCols(), std::max(GetFixedCols(), GetColCount() - 1));
  row = std::clamp(row, GetFixedRows(), std::max(GetFixedRows(), GetRowCount() - 1));
  if (col != FCol || row != FRow) SelectCell(col, row);
}

// TDrawGrid

void TDrawGrid::DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  if (OnDrawCell) OnDrawCell(this, aCol, aRow, aRect, aState);
}

// TStringGrid

std::string TStringGrid::GetCell(int aCol, int aRow) const {
  // Storage grows only on writes, so a cell inside the grid may have no entry yet and reads as
  // empty. Negative indexes are tested first, since the cast would turn them into huge sizes.
  if (aRow < 0 || aCol < 0 || size_t(aRow) >= FCells.size() || size_t(aCol) >= FCells[size_t(aRow)].size())
    return {};
  return FCells[size_t(aRow)][size_t(aCol)];
}

void TStringGrid::SetCell(int aCol, int aRow, const std::string& aValue) {
  if (aCol < 0 || aRow < 0 || aCol >= GetColCount() || aRow >= GetRowCount()) return;
  // Only the written row is widened, so rows can differ in length. Writing column 3 of row 2 into
  // an empty store makes three rows, of which only the last has cells.
  if (FCells.size() <= size_t(aRow)) FCells.resize(size_t(aRow) + 1);
  auto& row = FCells[size_t(aRow)];
  if (row.size() <= size_t(aCol)) row.resize(size_t(aCol) + 1);
  row[size_t(aCol)] = aValue;
  Invalidate();
}

void TStringGrid::DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  // The text comes before the inherited call, so an OnDrawCell handler paints on top of it. With
  // default drawing off the handler has to draw the text itself.
  if (GetDefaultDrawing()) CellText(GetCanvas(), aRect, GetCell(aCol, aRow), (aState & gdSelected) != 0);
  TDrawGrid::DrawCell(aCol, aRow, aRect, aState);
}

void TStringGrid::RowMoved(int aFromIndex, int aToIndex) {
  // FCells may be shorter than the grid, so it is padded until both positions exist.
  const size_t needed = size_t(std::max(aFromIndex, aToIndex)) + 1;
  if (FCells.size() < needed) FCells.resize(needed);
  auto row = std::move(FCells[size_t(aFromIndex)]);
  FCells.erase(FCells.begin() + aFromIndex);
  // The target is the index the row ends up at, counted after the erase: moving 1 to 3 in A B C D
  // leaves A C D, then gives A C D B.
  FCells.insert(FCells.begin() + aToIndex, std::move(row));
}

// TValueListEditor

TValueListEditor::TValueListEditor() {
  // Replaces the base constructor's 5 by 5 layout: no fixed column, and row 0 fixed as the title.
  SetFixedCols(0);
  SetColCount(2);
  SetRowCount(2);
  SetFixedRows(1);
  SetDefaultRowHeight(18);
  SetColWidth(0, 120);
  SetColWidth(1, 180);
  SetOptions(GetOptions() | goEditing | goRowSelect);
}

void TValueListEditor::Refill() {
  // List entry n is grid row n + 1, since the title takes row 0. An empty list still gets one
  // blank row below the title, which the row methods treat as out of range.
  SetRowCount(std::max(2, FStrings.Count() + 1));
  // Keeps one entry per line, which EditButtonRect and ItemProps rely on after checking the row
  // against FStrings alone.
  FItemProps.resize(size_t(FStrings.Count()));
  Invalidate();
}

void TValueListEditor::SetStrings(const rtl::TStringList& aValue) {
  // Dropped before the lines change, as the edited text belongs to a row of the old list.
  FEditing = false;
  FEditRow = -1;
  FStrings.Clear();
  for (const std::string& line : aValue) FStrings.Add(line);
  FItemProps.assign(size_t(FStrings.Count()), TItemProp{});
  Refill();
}

std::string TValueListEditor::GetKey(int aRow) const {
  return aRow >= 1 && aRow <= FStrings.Count() ? FStrings.Names(aRow - 1) : std::string();
}

std::string TValueListEditor::GetValue(int aRow) const {
  return aRow >= 1 && aRow <= FStrings.Count() ? FStrings.ValueFromIndex(aRow - 1) : std::string();
}

void TValueListEditor::SetValue(int aRow, const std::string& aValue) {
  if (aRow < 1 || aRow > FStrings.Count()) return;
  // The whole line is rebuilt from its name, so name Width and value 10 are stored as Width=10.
  // OnValidate isn't raised here; that is EndEdit's part.
  FStrings.Put(aRow - 1, FStrings.Names(aRow - 1) + FStrings.NameValueSeparator() + aValue);
  Invalidate();
}

// The reference points into FItemProps, so it must not be kept across SetStrings. Writing through
// it requests no repaint.
TItemProp& TValueListEditor::ItemProps(int aRow) {
  if (aRow < 1 || aRow > FStrings.Count())
    throw rtl::EListError("List index out of bounds (" + std::to_string(aRow) + ")");
  return FItemProps[size_t(aRow - 1)];
}

void TValueListEditor::SetTitleCaptions(const std::string& aKey, const std::string& aValue) {
  FTitleKey = aKey;
  FTitleValue = aValue;
  Invalidate();
}

void TValueListEditor::StartEdit() {
  const int row = GetRow();
  // Refuses the title row and the blank row of an empty list, so a caller has to look at FEditing
  // to learn whether the edit began.
  if (FEditing || row < 1 || row > FStrings.Count()) return;
  FEditing = true;
  FEditRow = row;
  FEditor.SetText(GetValue(row));
  Invalidate();
}

void TValueListEditor::EndEdit() {
  if (!FEditing) return;
  // The edit state is cleared before the value is stored and OnValidate runs, so a nested EndEdit,
  // for instance when the handler moves the focus away, returns at once.
  FEditing = false;
  const int row = FEditRow;
  FEditRow = -1;
  if (row < 1 || row > FStrings.Count()) return;
  SetValue(row, FEditor.GetText());
  if (OnValidate) OnValidate(this, 1, row, GetKey(row), GetValue(row));
}

TRect TValueListEditor::EditButtonRect(int aRow) const {
  if (aRow < 1 || aRow > FStrings.Count() || FItemProps[size_t(aRow - 1)].EditStyle != esEllipsis) return {};
  const TRect cell = CellRect(1, aRow);
  if (cell.Right <= cell.Left) return {};
  // The button takes the right 17 pixels of the value cell, or all of a narrower one: a cell from
  // 120 to 300 gives 283 to 300. Callers recognise a row without a button by its empty rectangle.
  return {std::max(cell.Left, cell.Right - 17), cell.Top, cell.Right, cell.Bottom};
}

void TValueListEditor::ClickEditButton(int aRow) {
  if (aRow < 1 || aRow > FStrings.Count() || !GetEnabled()) return;
  // A running edit is committed first, so the button's handler reads the stored value; the row
  // then becomes current so that GetRow tells the handler which one was clicked.
  EndEdit();
  MoveCurrent(1, aRow, true);
  if (OnEditButtonClick) OnEditButtonClick(this);
}

void TValueListEditor::DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  TCanvas& canvas = GetCanvas();
  if (aRow == 0) {
    CellText(canvas, aRect, aCol == 0 ? FTitleKey : FTitleValue, false);
    return;
  }
  // The selection shows only while the editor has focus. Otherwise the base class has already
  // painted the highlight, and the step below covers it with a plain cell.
  const bool selected = (aState & gdSelected) != 0 && Focused();
  cairo_t* cr = canvas.GetContext();
  if (cr && (aState & gdSelected) && !selected)
    widgets::PaintGridCell(cr, ToWidgetRect(aRect), false, false, 0);
  if (aCol == 0) {
    CellText(canvas, aRect, GetKey(aRow), selected);
    return;
  }
  TRect text = aRect;
  const TRect button = EditButtonRect(aRow);
  // Text and edit field stop where the button begins.
  if (button.Right > button.Left) text.Right = button.Left;
  if (FEditing && aRow == FEditRow) {
    if (cr) widgets::PaintField(cr, ToWidgetRect(text), {true, false, true});
    const std::string value = FEditor.GetText();
    CellText(canvas, text, value, false);
    // The caret stands after the measured width of the text before it; the 2 matches the left
    // margin in CellText, and the two must change together.
    const int x = text.Left + 2 + canvas.TextWidth(value.substr(0, FEditor.GetCaret()));
    if (cr) widgets::PaintCaret(cr, x, text.Top + 2, text.Bottom - text.Top - 4);
  } else {
    CellText(canvas, text, GetValue(aRow), selected);
  }
  if (cr && button.Right > button.Left) widgets::PaintEllipsisButton(cr, ToWidgetRect(button), {GetEnabled()});
}

void TValueListEditor::MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  if (aButton == rtl::mbLeft) {
    int col, row;
    // The button is tested before the base class sees the press, so clicking it neither goes
    // through SelectCell nor asks OnSelectCell.
    if (MouseToCell(aX, aY, col, row) && Inside(EditButtonRect(row), aX, aY)) {
      SetFocus();
      ClickEditButton(row);
      return;
    }
    // Pressing another row commits the edit before the selection moves; a press in the edited row
    // lets it go on.
    if (MouseToCell(aX, aY, col, row) && row != FEditRow) EndEdit();
  }
  TCustomGrid::MouseDown(aButton, aShift, aX, aY);
}

void TValueListEditor::KeyDown(uint16_t& aKey, TShiftState aShift) {
  if (!FEditing) {
    if (aKey == VK_RETURN) {
      StartEdit();
      return;
    }
    TCustomGrid::KeyDown(aKey, aShift);
    return;
  }
  const bool shift = (aShift & rtl::ssShift) != 0;
  switch (aKey) {
    case VK_RETURN: EndEdit(); break;
    case VK_ESCAPE:
      // Nothing was written to FStrings during the edit, so clearing the state is enough to bring
      // the old value back.
      FEditing = false;
      FEditRow = -1;
      break;
    case VK_LEFT: FEditor.Key(widgets::TEditKey::Left, shift); break;
    case VK_RIGHT: FEditor.Key(widgets::TEditKey::Right, shift); break;
    case VK_HOME: FEditor.Key(widgets::TEditKey::Home, shift); break;
    case VK_END: FEditor.Key(widgets::TEditKey::End, shift); break;
    case VK_BACK: FEditor.Key(widgets::TEditKey::Backspace); break;
    case VK_DELETE: FEditor.Key(widgets::TEditKey::Delete); break;
    case VK_UP:
    case VK_DOWN:
      // Leaving the row commits its text first, then the grid moves the current cell as usual.
      EndEdit();
      TCustomGrid::KeyDown(aKey, aShift);
      break;
    default: return;
  }
  Invalidate();
}

void TValueListEditor::CharTyped(const std::string& aChar) {
  if (!(GetOptions() & goEditing)) return;
  if (!FEditing) {
    StartEdit();
    // StartEdit may have refused the row, in which case the character is dropped.
    if (!FEditing) return;
    // Typing replaces the value, as in a cell editor with its text selected.
    FEditor.SelectAll();
  }
  FEditor.Insert(aChar);
  Invalidate();
}

void TValueListEditor::DoExit() {
  // Losing focus commits the edit, before the base class handles the exit.
  EndEdit();
  TCustomGrid::DoExit();
}

}  // namespace vekt::platform::vcl
