#pragma once
// Grids of rows and columns on the shared grid geometry: TGrid draws its
// cells through OnDrawColumnCell (or its default text), TStringGrid keeps a
// text per cell and lets the user edit it. Rows count from 0 below an
// optional header; the selected cell is (Col, Row), -1 when none.
//
// Rows can be dragged within the grid: a handler of OnMouseMove starts a
// drag with BeginDrag, OnDragOver decides whether a drop is accepted where
// the mouse is, and OnDragDrop gets the drop when the button goes up.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fmx/Controls.h"
#include "platform/widgets/GridGeometry.h"
#include "platform/widgets/TextEditModel.h"

namespace vekt::platform::fmx {

class TGrid;

class TColumn {
 public:
  explicit TColumn(TGrid& aGrid) : FGrid(&aGrid) {}
  int Index() const;
  float GetWidth() const { return FWidth; }
  // Negative widths become 0.
  void SetWidth(float aValue);
  const std::string& GetHeader() const { return FHeader; }
  void SetHeader(const std::string& aValue);
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool aValue) { FReadOnly = aValue; }

 private:
  TGrid* FGrid;
  float FWidth = 64;
  std::string FHeader;
  bool FReadOnly = false;
};

using TStringColumn = TColumn;

using TDrawColumnCellEvent = std::function<void(TControl* Sender, TCanvas& Canvas, TColumn& Column,
                                                const TRectF& Bounds, int Row, bool Selected)>;
// Where the mouse is over the grid while a drag goes on; Accept starts
// false.
using TDragOverEvent = std::function<void(TControl* Sender, int Data, TPointF Point, bool& Accept)>;
using TDragDropEvent = std::function<void(TControl* Sender, int Data, TPointF Point)>;

class TGrid : public TControl {
 public:
  TGrid();
  ~TGrid() override;

  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  // Raises EListError outside the columns.
  TColumn& Columns(int aIndex) const;
  TColumn& AddColumn();
  void DeleteColumn(int aIndex);

  int GetRowCount() const { return FRowCount; }
  // Negative counts become 0; at most widgets::TGridGeometry::kMaxCount.
  void SetRowCount(int aValue);
  float GetRowHeight() const { return FRowHeight; }
  // Every row's height; values below 1 become 1.
  void SetRowHeight(float aValue);
  bool GetShowHeader() const { return FShowHeader; }
  void SetShowHeader(bool aValue);
  bool GetDefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool aValue);

  int GetRow() const { return FRow; }
  int GetCol() const { return FCol; }
  // Selects the cell and raises OnSelChanged when it changed; an index
  // outside the grid selects no row (or column).
  void SelectCell(int aCol, int aRow);
  void SetRow(int aValue) { SelectCell(FCol < 0 ? 0 : FCol, aValue); }
  // A cell's rectangle in local coordinates; empty when not shown.
  TRectF CellRect(int aCol, int aRow) const;
  // The cell under a local point; false when none. aRow is -1 on the header.
  bool CellAt(float aX, float aY, int& aCol, int& aRow) const;
  int TopRow() const;
  float ScrollX() const;

  bool GetCanFocus() const override { return true; }
  void MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) override;
  void MouseMove(TShiftState aShift, float aX, float aY) override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, float aX, float aY) override;
  void KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift) override;

  // Starts dragging aData (a row) from this grid until the button goes up.
  void BeginDrag(int aData);
  bool IsDragging() const { return FDragging; }

  TNotifyEvent OnSelChanged;
  TDrawColumnCellEvent OnDrawColumnCell;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;

 protected:
  friend class TColumn;
  TSizeF GetDefaultSize() const override { return {200, 200}; }
  void Paint() override;
  // The text default drawing shows in a cell.
  virtual std::string GetValue(int aCol, int aRow) const;
  // Paints a cell's content inside aRect (its background is painted).
  virtual void PaintCell(TCanvas& aCanvas, TColumn& aColumn, const TRectF& aRect, int aRow, bool aSelected);
  virtual void ColumnsChanged();
  float HeaderHeight() const;

 private:
  void SyncGeometry();

  std::vector<std::unique_ptr<TColumn>> FColumns;
  widgets::TGridGeometry FGeometry;
  int FRowCount = 0;
  float FRowHeight = 24;
  bool FShowHeader = true;
  bool FDefaultDrawing = true;
  int FRow = -1;
  int FCol = -1;
  bool FDragging = false;
  int FDragData = -1;
};

// Keeps a text per cell. With the focus on a cell of a column that is not
// read-only, typing (or enter) edits the cell's text; enter or leaving the
// cell or the grid stores it and raises OnEditingDone, escape drops it.
class TStringGrid : public TGrid {
 public:
  // "" outside the grid.
  std::string Cells(int aCol, int aRow) const;
  // Nothing outside the grid.
  void SetCells(int aCol, int aRow, const std::string& aValue);
  bool IsEditing() const { return FEditing; }

  void KeyDown(uint16_t& aKey, char32_t& aKeyChar, TShiftState aShift) override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, float aX, float aY) override;
  void DoExit() override;

  std::function<void(TControl* Sender, int ACol, int ARow)> OnEditingDone;

 protected:
  std::string GetValue(int aCol, int aRow) const override;
  void PaintCell(TCanvas& aCanvas, TColumn& aColumn, const TRectF& aRect, int aRow, bool aSelected) override;

 private:
  void StartEditing();
  void EndEditing(bool aStore);

  // Column, row -> text, grown on demand.
  std::vector<std::vector<std::string>> FCells;
  bool FEditing = false;
  int FEditCol = -1, FEditRow = -1;
  widgets::TTextEditModel FEditor;
};

}  // namespace vekt::platform::fmx
