#pragma once
// The geometry of a grid: columns and rows with their own sizes, fixed
// (header) columns and rows at the top left that never scroll, and the
// first scrolled column and row shown after them. Rectangles are in the
// grid's client coordinates; each cell's size excludes the grid line drawn
// after it on the right and at the bottom.

#include <vector>

namespace vekt::platform::widgets {

struct TWidgetRect {
  double X = 0, Y = 0, W = 0, H = 0;
  bool IsEmpty() const { return W <= 0 || H <= 0; }
  bool Contains(double aX, double aY) const { return aX >= X && aY >= Y && aX < X + W && aY < Y + H; }
};

class TGridGeometry {
 public:
  // Bound against hostile sizes: a grid holds at most this many columns or
  // rows (larger counts are clamped).
  static constexpr int kMaxCount = 1 << 20;

  int GetColCount() const { return static_cast<int>(FColWidths.size()); }
  int GetRowCount() const { return static_cast<int>(FRowHeights.size()); }
  // New columns and rows take the default size; fixed counts and the
  // scroll position stay inside the new counts.
  void SetColCount(int aValue);
  void SetRowCount(int aValue);
  int GetFixedCols() const { return FFixedCols; }
  int GetFixedRows() const { return FFixedRows; }
  void SetFixedCols(int aValue);
  void SetFixedRows(int aValue);

  double GetDefaultColWidth() const { return FDefaultColWidth; }
  double GetDefaultRowHeight() const { return FDefaultRowHeight; }
  // Setting a default size gives it to every column (row).
  void SetDefaultColWidth(double aValue);
  void SetDefaultRowHeight(double aValue);
  double GetColWidth(int aCol) const;
  double GetRowHeight(int aRow) const;
  void SetColWidth(int aCol, double aValue);
  void SetRowHeight(int aRow, double aValue);
  double GetGridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(double aValue) { FGridLineWidth = aValue < 0 ? 0 : aValue; }

  // The first column and row shown after the fixed ones.
  int GetLeftCol() const { return FLeftCol; }
  int GetTopRow() const { return FTopRow; }
  void SetLeftCol(int aValue);
  void SetTopRow(int aValue);

  // The cell's rectangle; empty when the cell is scrolled out of view or
  // does not exist.
  TWidgetRect CellRect(int aCol, int aRow) const;
  // The cell under a point (grid lines belong to the cell before them);
  // false outside every shown cell.
  bool MouseToCell(double aX, double aY, int& aCol, int& aRow) const;
  // Scrolled rows (columns) that fit fully in a client size.
  int VisibleRowCount(double aClientHeight) const;
  int VisibleColCount(double aClientWidth) const;
  // Scrolls so that the cell is shown in a client area of that size.
  void ScrollInView(int aCol, int aRow, double aClientWidth, double aClientHeight);
  // Moves row aFrom (with its height) to position aTo.
  void MoveRow(int aFrom, int aTo);
  // Total extent of every column (row) with its grid line.
  double TotalWidth() const;
  double TotalHeight() const;

 private:
  void Clamp();

  std::vector<double> FColWidths;
  std::vector<double> FRowHeights;
  int FFixedCols = 0, FFixedRows = 0;
  double FDefaultColWidth = 64, FDefaultRowHeight = 24;
  double FGridLineWidth = 1;
  int FLeftCol = 0, FTopRow = 0;
};

}  // namespace vekt::platform::widgets
