/*
 * Computes where a grid's cells lie and which cell a point hits, one axis at a time. Columns and
 * rows each have a vector of sizes, a fixed count and a first scrolled index, and the same helpers
 * serve both axes. Setters that change counts or the scroll position end in Clamp, which keeps the
 * fixed count within the item count and the scroll index at or after the fixed items. The helpers
 * rely on those limits when they index the vectors.
 */
#include "platform/widgets/GridGeometry.h"

#include <algorithm>

namespace vekt::platform::widgets {

namespace {

// Extents of one axis: fixed items from 0, then the scrolled ones from
// aFirst; aIndex's start, or a negative value when it is not shown.
double Start(const std::vector<double>& aSizes, int aFixed, int aFirst, int aIndex, double aLine) {
  const int count = static_cast<int>(aSizes.size());
  if (aIndex < 0 || aIndex >= count) return -1;
  double pos = 0;
  if (aIndex < aFixed) {
    for (int i = 0; i < aIndex; ++i) pos += aSizes[size_t(i)] + aLine;
    return pos;
  }
  // Items between the fixed ones and aFirst are scrolled away. With sizes of 64, a line of 1, one
  // fixed item and aFirst 3, item 4 starts at 65 + 65 = 130.
  if (aIndex < aFirst) return -1;
  for (int i = 0; i < aFixed; ++i) pos += aSizes[size_t(i)] + aLine;
  for (int i = aFirst; i < aIndex; ++i) pos += aSizes[size_t(i)] + aLine;
  return pos;
}

// The item whose extent (with its line) holds aPos, or -1.
int Locate(const std::vector<double>& aSizes, int aFixed, int aFirst, double aPos, double aLine) {
  if (aPos < 0) return -1;
  const int count = static_cast<int>(aSizes.size());
  double pos = 0;
  for (int i = 0; i < count; ++i) {
    // After the fixed items the walk jumps to the first scrolled one while pos carries on, since
    // the two are adjacent on screen.
    if (i == aFixed) {
      if (aFirst >= count) return -1;
      i = std::max(aFirst, aFixed);
    }
    pos += aSizes[size_t(i)] + aLine;
    if (aPos < pos) return i;
  }
  return -1;
}

// Counts whole scrolled items; the line after the last one need not fit. With sizes of 24, a line
// of 1, one fixed item and an extent of 74, the ends fall at 49 and 74, so two fit.
int Fitting(const std::vector<double>& aSizes, int aFixed, int aFirst, double aExtent, double aLine) {
  double pos = 0;
  for (int i = 0; i < aFixed && i < static_cast<int>(aSizes.size()); ++i) pos += aSizes[size_t(i)] + aLine;
  int n = 0;
  for (int i = aFirst; i < static_cast<int>(aSizes.size()); ++i) {
    pos += aSizes[size_t(i)];
    if (pos > aExtent) break;
    pos += aLine;
    ++n;
  }
  return n;
}

}  // namespace

// The fixed counts come first because they are the lower limits of the scroll position. The inner
// max keeps each range valid when everything is fixed: with 3 columns, all fixed, FLeftCol becomes
// 3.
void TGridGeometry::Clamp() {
  FFixedCols = std::clamp(FFixedCols, 0, GetColCount());
  FFixedRows = std::clamp(FFixedRows, 0, GetRowCount());
  FLeftCol = std::clamp(FLeftCol, FFixedCols, std::max(FFixedCols, GetColCount() - 1));
  FTopRow = std::clamp(FTopRow, FFixedRows, std::max(FFixedRows, GetRowCount() - 1));
}

void TGridGeometry::SetColCount(int aValue) {
  // Existing columns keep their widths; a negative count becomes 0 before the conversion to
  // size_t.
  FColWidths.resize(size_t(std::clamp(aValue, 0, kMaxCount)), FDefaultColWidth);
  Clamp();
}

void TGridGeometry::SetRowCount(int aValue) {
  FRowHeights.resize(size_t(std::clamp(aValue, 0, kMaxCount)), FDefaultRowHeight);
  Clamp();
}

void TGridGeometry::SetFixedCols(int aValue) {
  FFixedCols = aValue;
  Clamp();
}

void TGridGeometry::SetFixedRows(int aValue) {
  FFixedRows = aValue;
  Clamp();
}

void TGridGeometry::SetDefaultColWidth(double aValue) {
  FDefaultColWidth = std::max(aValue, 0.0);
  // Widths set one by one with SetColWidth are lost here.
  std::fill(FColWidths.begin(), FColWidths.end(), FDefaultColWidth);
}

void TGridGeometry::SetDefaultRowHeight(double aValue) {
  FDefaultRowHeight = std::max(aValue, 0.0);
  std::fill(FRowHeights.begin(), FRowHeights.end(), FDefaultRowHeight);
}

double TGridGeometry::GetColWidth(int aCol) const {
  return aCol >= 0 && aCol < GetColCount() ? FColWidths[size_t(aCol)] : FDefaultColWidth;
}

double TGridGeometry::GetRowHeight(int aRow) const {
  return aRow >= 0 && aRow < GetRowCount() ? FRowHeights[size_t(aRow)] : FDefaultRowHeight;
}

void TGridGeometry::SetColWidth(int aCol, double aValue) {
  if (aCol >= 0 && aCol < GetColCount()) FColWidths[size_t(aCol)] = std::max(aValue, 0.0);
}

void TGridGeometry::SetRowHeight(int aRow, double aValue) {
  if (aRow >= 0 && aRow < GetRowCount()) FRowHeights[size_t(aRow)] = std::max(aValue, 0.0);
}

void TGridGeometry::SetLeftCol(int aValue) {
  FLeftCol = aValue;
  Clamp();
}

void TGridGeometry::SetTopRow(int aValue) {
  FTopRow = aValue;
  Clamp();
}

TWidgetRect TGridGeometry::CellRect(int aCol, int aRow) const {
  const double x = Start(FColWidths, FFixedCols, FLeftCol, aCol, FGridLineWidth);
  const double y = Start(FRowHeights, FFixedRows, FTopRow, aRow, FGridLineWidth);
  if (x < 0 || y < 0) return {};
  return {x, y, FColWidths[size_t(aCol)], FRowHeights[size_t(aRow)]};
}

bool TGridGeometry::MouseToCell(double aX, double aY, int& aCol, int& aRow) const {
  const int col = Locate(FColWidths, FFixedCols, FLeftCol, aX, FGridLineWidth);
  const int row = Locate(FRowHeights, FFixedRows, FTopRow, aY, FGridLineWidth);
  // On a miss aCol and aRow keep the caller's values.
  if (col < 0 || row < 0) return false;
  aCol = col;
  aRow = row;
  return true;
}

int TGridGeometry::VisibleRowCount(double aClientHeight) const {
  return Fitting(FRowHeights, FFixedRows, FTopRow, aClientHeight, FGridLineWidth);
}

int TGridGeometry::VisibleColCount(double aClientWidth) const {
  return Fitting(FColWidths, FFixedCols, FLeftCol, aClientWidth, FGridLineWidth);
}

namespace {

// The first scrolled item that shows aIndex fully at the end of an area of
// aExtent (after the fixed items), walking back from aIndex.
int FirstShowing(const std::vector<double>& aSizes, int aFixed, int aIndex, double aExtent, double aLine) {
  double room = aExtent;
  for (int i = 0; i < aFixed; ++i) room -= aSizes[size_t(i)] + aLine;
  int first = aIndex;
  double used = aSizes[size_t(aIndex)];
  while (first - 1 >= aFixed && used + aLine + aSizes[size_t(first - 1)] <= room) {
    --first;
    used += aLine + aSizes[size_t(first)];
  }
  return first;
}

}  // namespace

void TGridGeometry::ScrollInView(int aCol, int aRow, double aClientWidth, double aClientHeight) {
  // Fixed rows are on screen already, so they and rows outside the grid leave the vertical
  // position alone.
  if (aRow >= FFixedRows && aRow < GetRowCount()) {
    // Scrolls by the least needed: a row above goes to the top, one below to the end. Counting at
    // least one visible row keeps a top row taller than the area from being scrolled again.
    if (aRow < FTopRow)
      FTopRow = aRow;
    else if (aRow >= FTopRow + std::max(1, VisibleRowCount(aClientHeight)))
      FTopRow = FirstShowing(FRowHeights, FFixedRows, aRow, aClientHeight, FGridLineWidth);
  }
  if (aCol >= FFixedCols && aCol < GetColCount()) {
    if (aCol < FLeftCol)
      FLeftCol = aCol;
    else if (aCol >= FLeftCol + std::max(1, VisibleColCount(aClientWidth)))
      FLeftCol = FirstShowing(FColWidths, FFixedCols, aCol, aClientWidth, FGridLineWidth);
  }
  Clamp();
}

// aTo is the position in the finished order: moving 0 to 2 turns heights 10, 20, 30 into 20, 30,
// 10. The fixed count and the scroll position do not move along.
void TGridGeometry::MoveRow(int aFrom, int aTo) {
  const int count = GetRowCount();
  if (aFrom < 0 || aFrom >= count || aTo < 0 || aTo >= count || aFrom == aTo) return;
  const double height = FRowHeights[size_t(aFrom)];
  FRowHeights.erase(FRowHeights.begin() + aFrom);
  FRowHeights.insert(FRowHeights.begin() + aTo, height);
}

// The line after the last column counts too: two columns of 64 with a line of 1 give 130.
double TGridGeometry::TotalWidth() const {
  double sum = 0;
  for (double w : FColWidths) sum += w + FGridLineWidth;
  return sum;
}

double TGridGeometry::TotalHeight() const {
  double sum = 0;
  for (double h : FRowHeights) sum += h + FGridLineWidth;
  return sum;
}

}  // namespace vekt::platform::widgets
