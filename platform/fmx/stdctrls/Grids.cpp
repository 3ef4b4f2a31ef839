/*
 * Lays out, paints and selects cells of a grid, and adds in-place text editing on top. Column
 * widths, row count and header state live in the controls and are copied into a shared geometry
 * object, which then answers hit tests, cell rectangles and scrolling. Geometry rows include the
 * header while public rows do not, so methods convert between the two by the number of fixed rows.
 * Painting walks the visible cells and hands each to a virtual cell painter, which the text grid
 * overrides to show its editor in the cell being edited.
 */
#include "platform/fmx/stdctrls/Grids.h"

#include <algorithm>

#include "platform/fmx/stdctrls/WidgetPaint.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Unicode.h"

namespace vekt::platform::fmx {

namespace {

constexpr float kHeaderHeight = 22;

}  // namespace

// Searches by address, since a column doesn't store its position; deleting a column before this
// one therefore needs no renumbering.
int TColumn::Index() const {
  for (int i = 0; i < FGrid->ColumnCount(); ++i)
    if (&FGrid->Columns(i) == this) return i;
  return -1;
}

void TColumn::SetWidth(float aValue) {
  // The comparison is false for NaN as well, so that also becomes 0.
  FWidth = aValue > 0 ? aValue : 0;
  FGrid->ColumnsChanged();
}

void TColumn::SetHeader(const std::string& aValue) {
  FHeader = aValue;
  FGrid->Repaint();
}

// ---- TGrid ----

TGrid::TGrid() {
  FGeometry.SetDefaultColWidth(64);
  SyncGeometry();
}

TGrid::~TGrid() = default;

TColumn& TGrid::Columns(int aIndex) const {
  if (aIndex < 0 || aIndex >= ColumnCount())
    throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {aIndex}));
  return *FColumns[static_cast<size_t>(aIndex)];
}

TColumn& TGrid::AddColumn() {
  // Columns are held by pointer, so the returned reference stays valid when later additions make
  // the vector grow.
  FColumns.push_back(std::make_unique<TColumn>(*this));
  ColumnsChanged();
  return *FColumns.back();
}

void TGrid::DeleteColumn(int aIndex) {
  // Called for its range check: it throws before anything is erased.
  Columns(aIndex);
  FColumns.erase(FColumns.begin() + aIndex);
  // Moves the selection to the new last column, or to -1 when no column is left, without raising
  // OnSelChanged.
  if (FCol >= ColumnCount()) FCol = ColumnCount() - 1;
  ColumnsChanged();
}

void TGrid::ColumnsChanged() {
  SyncGeometry();
  Repaint();
}

float TGrid::HeaderHeight() const { return FShowHeader ? kHeaderHeight : 0; }

// The header is row 0 of the geometry and its only fixed row. Ten rows with a header give 11
// geometry rows, and grid row 0 is geometry row 1. Call this after changing a width, a count, the
// row height or the header, or hit tests and painting use old sizes.
void TGrid::SyncGeometry() {
  FGeometry.SetColCount(ColumnCount());
  for (int i = 0; i < ColumnCount(); ++i) FGeometry.SetColWidth(i, FColumns[static_cast<size_t>(i)]->GetWidth());
  const int header = FShowHeader ? 1 : 0;
  FGeometry.SetRowCount(FRowCount + header);
  FGeometry.SetDefaultRowHeight(FRowHeight);
  FGeometry.SetFixedRows(header);
  if (header) FGeometry.SetRowHeight(0, kHeaderHeight);
}

void TGrid::SetRowCount(int aValue) {
  // The limit is one below kMaxCount because the header adds a row to the geometry.
  aValue = std::clamp(aValue, 0, widgets::TGridGeometry::kMaxCount - 1);
  if (aValue == FRowCount) return;
  FRowCount = aValue;
  SyncGeometry();
  // With 5 rows left, a selected row 8 becomes row 4; with none left it becomes -1. OnSelChanged
  // is not raised.
  if (FRow >= aValue) FRow = aValue - 1;
  Repaint();
}

void TGrid::SetRowHeight(float aValue) {
  FRowHeight = aValue < 1 ? 1 : aValue;
  SyncGeometry();
  Repaint();
}

void TGrid::SetShowHeader(bool aValue) {
  if (aValue == FShowHeader) return;
  FShowHeader = aValue;
  SyncGeometry();
  Repaint();
}

void TGrid::SetDefaultDrawing(bool aValue) {
  FDefaultDrawing = aValue;
  Repaint();
}

void TGrid::SelectCell(int aCol, int aRow) {
  // Row and column are checked separately, so a bad row still lets the column be selected.
  if (aRow < 0 || aRow >= GetRowCount()) aRow = -1;
  if (aCol < 0 || aCol >= ColumnCount()) aCol = -1;
  // Selecting the same cell again raises no event, and stops a handler that reselects it from
  // looping.
  if (aCol == FCol && aRow == FRow) return;
  FCol = aCol;
  FRow = aRow;
  if (FRow >= 0 && FCol >= 0)
    FGeometry.ScrollInView(FCol, FRow + FGeometry.GetFixedRows(), GetWidth(), GetHeight());
  Repaint();
  // Raised last, so the handler sees the new selection and scroll position.
  if (OnSelChanged) OnSelChanged(this);
}

TRectF TGrid::CellRect(int aCol, int aRow) const {
  // Row -1 is let through because it stands for the header; adding the one fixed row turns it into
  // geometry row 0.
  if (aCol < 0 || aCol >= ColumnCount() || aRow < -1 || aRow >= GetRowCount()) return {};
  if (aRow == -1 && !FShowHeader) return {};
  return RectF(FGeometry.CellRect(aCol, aRow + FGeometry.GetFixedRows()));
}

// On false, aCol and aRow keep whatever they held, so callers must test the result before reading
// them.
bool TGrid::CellAt(float aX, float aY, int& aCol, int& aRow) const {
  int col, row;
  if (!FGeometry.MouseToCell(aX, aY, col, row)) return false;
  aCol = col;
  aRow = row - FGeometry.GetFixedRows();
  return true;
}

int TGrid::TopRow() const { return FGeometry.GetTopRow() - FGeometry.GetFixedRows(); }

// Adds up the columns scrolled off to the left, each with its grid line. With widths 64 and 100, a
// line of 1 and column 2 leftmost, the result is 166.
float TGrid::ScrollX() const {
  float x = 0;
  for (int i = 0; i < FGeometry.GetLeftCol() && i < ColumnCount(); ++i)
    x += FColumns[static_cast<size_t>(i)]->GetWidth() + static_cast<float>(FGeometry.GetGridLineWidth());
  return x;
}

void TGrid::MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  int col, row;
  // A press on the header gives row -1 and leaves the selection alone.
  if (aButton == rtl::mbLeft && CellAt(aX, aY, col, row) && row >= 0) SelectCell(col, row);
  TControl::MouseDown(aButton, aShift, aX, aY);
}

void TGrid::MouseMove(TShiftState aShift, float aX, float aY) { TControl::MouseMove(aShift, aX, aY); }

void TGrid::MouseUp(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  if (FDragging && aButton == rtl::mbLeft) {
    // Cleared before the handlers run, so IsDragging is already false inside them and a handler
    // may begin a new drag.
    FDragging = false;
    bool accept = false;
    // Without an OnDragOver handler accept stays false and the drop is refused.
    if (OnDragOver) OnDragOver(this, FDragData, {aX, aY}, accept);
    if (accept && OnDragDrop) OnDragDrop(this, FDragData, {aX, aY});
  }
  TControl::MouseUp(aButton, aShift, aX, aY);
}

// Just records the drag; the value is handed unchanged to the drag handlers when the left button
// goes up.
void TGrid::BeginDrag(int aData) {
  FDragging = true;
  FDragData = aData;
}

void TGrid::KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift) {
  // The inherited handling comes first and gets the key by reference, so the switch below sees any
  // change made to it.
  TControl::KeyDown(aKey, aKeyChar, aShift);
  const int col = std::max(FCol, 0), row = FRow;
  switch (aKey) {
    case vkUp: SelectCell(col, std::max(row - 1, 0)); break;
    // With no row selected, -1 + 1 picks row 0. In an empty grid the result is -1, which
    // SelectCell takes as no row.
    case vkDown: SelectCell(col, std::min(row + 1, GetRowCount() - 1)); break;
    case vkLeft: SelectCell(std::max(col - 1, 0), std::max(row, 0)); break;
    case vkRight: SelectCell(std::min(col + 1, ColumnCount() - 1), std::max(row, 0)); break;
    case vkHome: SelectCell(col, 0); break;
    case vkEnd: SelectCell(col, GetRowCount() - 1); break;
    default: return;
  }
  // Zero marks the key as used; keys not listed above return earlier and stay as they were.
  aKey = 0;
}

std::string TGrid::GetValue(int /*aCol*/, int /*aRow*/) const { return {}; }

void TGrid::PaintCell(TCanvas& aCanvas, TColumn& aColumn, const TRectF& aRect, int aRow, bool aSelected) {
  // With default drawing off, the content is left entirely to OnDrawColumnCell.
  if (!FDefaultDrawing) return;
  const widgets::TWidgetTheme& theme = widgets::DefaultTheme();
  PaintWidgetText(aCanvas, GetFont(), {aRect.Left + 3, aRect.Top, aRect.Right - 2, aRect.Bottom},
                  GetValue(aColumn.Index(), aRow), aSelected && IsFocused() ? theme.SelectionText : theme.Text,
                  TTextAlign::Leading, TTextAlign::Center);
}

void TGrid::Paint() {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  const float line = static_cast<float>(FGeometry.GetGridLineWidth());
  if (TNativeDrawing drawing(canvas); drawing)
    widgets::PaintField(drawing.Context(), WidgetRect(GetLocalRect()), {GetAbsoluteEnabled(), false, IsFocused()});
  TCanvasSaveState* clip = canvas->SaveState();
  canvas->IntersectClipRect(GetLocalRect());
  // The header is painted as row -1, then the loop jumps to the first scrolled row. With TopRow 5
  // the order is -1, 5, 6 and so on.
  for (int row = FShowHeader ? -1 : TopRow(); row < GetRowCount(); row = row < 0 ? TopRow() : row + 1) {
    bool below = false;
    for (int col = FGeometry.GetLeftCol(); col < ColumnCount(); ++col) {
      const TRectF r = CellRect(col, row);
      // The first cell that starts below the control ends the outer loop too, so a long grid costs
      // no more than its visible rows.
      if (r.Top >= GetHeight()) {
        below = true;
        break;
      }
      if (r.Left >= GetWidth()) break;
      // Columns of width 0 are skipped, background and event included.
      if (r.IsEmpty() && (r.Width() <= 0 || r.Height() <= 0)) continue;
      const bool selected = row >= 0 && row == FRow && col == FCol;
      if (TNativeDrawing drawing(canvas); drawing)
        widgets::PaintGridCell(drawing.Context(), WidgetRect(r), row < 0, selected, line);
      TColumn& column = *FColumns[static_cast<size_t>(col)];
      // Each cell gets its own clip, so long text or a handler's drawing can't spill into its
      // neighbours.
      TCanvasSaveState* cell = canvas->SaveState();
      canvas->IntersectClipRect(r);
      if (row < 0) {
        PaintWidgetText(*canvas, GetFont(), {r.Left + 3, r.Top, r.Right - 2, r.Bottom}, column.GetHeader(),
                        widgets::DefaultTheme().Text, TTextAlign::Leading, TTextAlign::Center);
      } else {
        PaintCell(*canvas, column, r, row, selected);
        // Runs after PaintCell, so the handler draws over the default text.
        if (OnDrawColumnCell) OnDrawColumnCell(this, *canvas, column, r, row, selected);
      }
      canvas->RestoreState(cell);
    }
    if (below) break;
  }
  canvas->RestoreState(clip);
}

// ---- TStringGrid ----

std::string TStringGrid::Cells(int aCol, int aRow) const {
  // Storage may be smaller than the grid, as it grows on writing; a cell never written reads as
  // empty text.
  if (aCol < 0 || aRow < 0 || aCol >= static_cast<int>(FCells.size())) return {};
  const auto& column = FCells[static_cast<size_t>(aCol)];
  return aRow < static_cast<int>(column.size()) ? column[static_cast<size_t>(aRow)] : std::string();
}

void TStringGrid::SetCells(int aCol, int aRow, const std::string& aValue) {
  if (aCol < 0 || aRow < 0 || aCol >= ColumnCount() || aRow >= GetRowCount()) return;
  // Grows just far enough for this cell. A first write to column 2, row 5 makes three columns,
  // with six texts in the last and none in the others.
  if (static_cast<int>(FCells.size()) <= aCol) FCells.resize(static_cast<size_t>(aCol) + 1);
  auto& column = FCells[static_cast<size_t>(aCol)];
  if (static_cast<int>(column.size()) <= aRow) column.resize(static_cast<size_t>(aRow) + 1);
  column[static_cast<size_t>(aRow)] = aValue;
  Repaint();
}

std::string TStringGrid::GetValue(int aCol, int aRow) const { return Cells(aCol, aRow); }

void TStringGrid::StartEditing() {
  if (FEditing || GetRow() < 0 || GetCol() < 0 || Columns(GetCol()).GetReadOnly()) return;
  FEditing = true;
  // The cell is remembered apart from the selection, so the text is stored where editing began
  // even if the selection moves.
  FEditCol = GetCol();
  FEditRow = GetRow();
  FEditor.SetText(Cells(FEditCol, FEditRow));
  Repaint();
}

void TStringGrid::EndEditing(bool aStore) {
  if (!FEditing) return;
  // Cleared before the text is stored and the event raised, so a handler that causes another call
  // finds nothing to end.
  FEditing = false;
  Repaint();
  if (!aStore) return;
  SetCells(FEditCol, FEditRow, FEditor.GetText());
  if (OnEditingDone) OnEditingDone(this, FEditCol, FEditRow);
}

void TStringGrid::KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift) {
  if (!FEditing) {
    if (aKeyChar >= 0x20 && aKeyChar != 0x7F) {
      StartEditing();
      // Typing replaces the cell's text: the editor is emptied here and the character is inserted
      // further down. Enter keeps the old text for editing.
      if (FEditing) FEditor.SetText({});
    } else if (aKey == vkReturn) {
      StartEditing();
      // Without this the same enter would reach the switch below and end the edit it has just
      // started.
      if (FEditing) aKey = 0;
    }
    if (!FEditing) {
      TGrid::KeyDown(aKey, aKeyChar, aShift);
      return;
    }
  }
  // Skips TGrid's handling on purpose, as the arrows, home and end now move the caret and not the
  // selection.
  TControl::KeyDown(aKey, aKeyChar, aShift);
  if (aKeyChar >= 0x20 && aKeyChar != 0x7F) {
    std::string text;
    // The editor holds UTF-8, so one key may add several bytes; U+00E9 adds two.
    rtl::Utf8Append(text, aKeyChar);
    FEditor.Insert(text);
    aKeyChar = 0;
  } else {
    switch (aKey) {
      case vkReturn: EndEditing(true); break;
      case vkEscape: EndEditing(false); break;
      case vkBack: FEditor.Backspace(); break;
      case vkDelete: FEditor.Delete(); break;
      case vkLeft: FEditor.Key(widgets::TEditKey::Left, (aShift & rtl::ssShift) != 0); break;
      case vkRight: FEditor.Key(widgets::TEditKey::Right, (aShift & rtl::ssShift) != 0); break;
      case vkHome: FEditor.Key(widgets::TEditKey::Home, (aShift & rtl::ssShift) != 0); break;
      case vkEnd: FEditor.Key(widgets::TEditKey::End, (aShift & rtl::ssShift) != 0); break;
      case vkUp:
      case vkDown:
        // Stores the text first, then lets the grid move the selection to the next row.
        EndEditing(true);
        TGrid::KeyDown(aKey, aKeyChar, aShift);
        break;
      default: return;
    }
    aKey = 0;
  }
  Repaint();
}

// A press inside the edited cell leaves the edit open; a press where there is no cell ends it.
void TStringGrid::MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) {
  int col, row;
  // A press on another cell stores the edited one first.
  if (FEditing && (!CellAt(aX, aY, col, row) || col != FEditCol || row != FEditRow)) EndEditing(true);
  TGrid::MouseDown(aButton, aShift, aX, aY);
}

void TStringGrid::DoExit() {
  EndEditing(true);
  TGrid::DoExit();
}

void TStringGrid::PaintCell(TCanvas& aCanvas, TColumn& aColumn, const TRectF& aRect, int aRow, bool aSelected) {
  if (!FEditing || aColumn.Index() != FEditCol || aRow != FEditRow) {
    TGrid::PaintCell(aCanvas, aColumn, aRect, aRow, aSelected);
    return;
  }
  const widgets::TWidgetTheme& theme = widgets::DefaultTheme();
  // Covers the selection background that Paint has already drawn, so the editor's text shows in
  // its normal colour.
  if (TNativeDrawing drawing(&aCanvas); drawing) widgets::FillWidgetRect(drawing.Context(), WidgetRect(aRect), theme.Window);
  PaintWidgetText(aCanvas, GetFont(), {aRect.Left + 3, aRect.Top, aRect.Right - 2, aRect.Bottom}, FEditor.GetText(),
                  theme.Text, TTextAlign::Leading, TTextAlign::Center);
  // The caret stands after the measured width of the text before it: in "abc" with the caret at 2,
  // the width of "ab".
  const float x = aRect.Left + 3 + TextWidth(GetFont(), FEditor.GetText().substr(0, FEditor.GetCaret()));
  if (TNativeDrawing drawing(&aCanvas); drawing)
    widgets::PaintCaret(drawing.Context(), x, aRect.Top + 3, aRect.Height() - 6);
}

}  // namespace vekt::platform::fmx
