#pragma once
// Grids: a draw grid whose cells the program paints (OnDrawCell), a string
// grid that keeps a text per cell, and a value list editor of name=value
// rows. Geometry, scrolling and hit testing come from platform/widgets.

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/StringList.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/widgets/GridGeometry.h"
#include "platform/widgets/TextEditModel.h"

namespace vekt::platform::vcl {

enum TGridOption : uint32_t {
  goFixedVertLine = 1u << 0,
  goFixedHorzLine = 1u << 1,
  goVertLine = 1u << 2,
  goHorzLine = 1u << 3,
  goRangeSelect = 1u << 4,
  goRowMoving = 1u << 5,
  goEditing = 1u << 6,
  goRowSelect = 1u << 7,
};
using TGridOptions = uint32_t;

enum TGridDrawStateFlag : uint8_t { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = uint8_t;

using TDrawCellEvent =
    std::function<void(rtl::IInterface* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(rtl::IInterface* Sender, int ACol, int ARow, bool& CanSelect)>;
using TMovedEvent = std::function<void(rtl::IInterface* Sender, int FromIndex, int ToIndex)>;

class TCustomGrid : public TFocusControl {
 public:
  TCustomGrid();
  int GetColCount() const { return FGeometry.GetColCount(); }
  int GetRowCount() const { return FGeometry.GetRowCount(); }
  void SetColCount(int aValue);
  void SetRowCount(int aValue);
  int GetFixedCols() const { return FGeometry.GetFixedCols(); }
  int GetFixedRows() const { return FGeometry.GetFixedRows(); }
  void SetFixedCols(int aValue);
  void SetFixedRows(int aValue);
  int GetDefaultColWidth() const { return int(FGeometry.GetDefaultColWidth()); }
  int GetDefaultRowHeight() const { return int(FGeometry.GetDefaultRowHeight()); }
  void SetDefaultColWidth(int aValue);
  void SetDefaultRowHeight(int aValue);
  int GetColWidth(int aCol) const { return int(FGeometry.GetColWidth(aCol)); }
  int GetRowHeight(int aRow) const { return int(FGeometry.GetRowHeight(aRow)); }
  void SetColWidth(int aCol, int aValue);
  void SetRowHeight(int aRow, int aValue);
  TGridOptions GetOptions() const { return FOptions; }
  void SetOptions(TGridOptions aValue) { FOptions = aValue; }
  bool GetDefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool aValue) { FDefaultDrawing = aValue; }
  int GetTopRow() const { return FGeometry.GetTopRow(); }
  void SetTopRow(int aValue);

  // The current cell.
  int GetCol() const { return FCol; }
  int GetRow() const { return FRow; }
  // A program's choice: kept inside the scrolled cells, no event.
  void SetCol(int aValue) { MoveCurrent(aValue, FRow, false); }
  void SetRow(int aValue) { MoveCurrent(FCol, aValue, false); }
  TRect CellRect(int aCol, int aRow) const;
  // The cell at a client point; false outside every cell.
  bool MouseToCell(int aX, int aY, int& aCol, int& aRow) const;
  // As a user's click on a cell: OnSelectCell may refuse it; the cell
  // becomes current, then OnClick.
  void SelectCell(int aCol, int aRow);
  // As a user's drag of a row by its fixed cell (with goRowMoving): the
  // row moves, then OnRowMoved.
  void MoveRowByUser(int aFromIndex, int aToIndex);
  const widgets::TGridGeometry& GetGeometry() const { return FGeometry; }

  TSelectCellEvent OnSelectCell;
  TMovedEvent OnRowMoved;

 protected:
  void Paint() override;
  // Draws one cell (background and lines painted unless default drawing
  // is off).
  virtual void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) = 0;
  // Moves the row's own data (the geometry's row has moved already).
  virtual void RowMoved(int /*aFromIndex*/, int /*aToIndex*/) {}
  void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  void KeyDown(uint16_t& aKey, TShiftState aShift) override;
  void MoveCurrent(int aCol, int aRow, bool aByUser);

 private:
  widgets::TGridGeometry FGeometry;
  TGridOptions FOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
  bool FDefaultDrawing = true;
  int FCol = 0, FRow = 0;
  int FMovingRow = -1;
};

class TDrawGrid : public TCustomGrid {
 public:
  TDrawCellEvent OnDrawCell;

 protected:
  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
};

class TStringGrid : public TDrawGrid {
 public:
  // Cells outside the grid read empty and ignore writes.
  std::string GetCell(int aCol, int aRow) const;
  void SetCell(int aCol, int aRow, const std::string& aValue);

 protected:
  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
  void RowMoved(int aFromIndex, int aToIndex) override;

 private:
  // By row, then column; rows and columns are added on write.
  std::vector<std::vector<std::string>> FCells;
};

enum TEditStyle : uint8_t { esSimple, esEllipsis, esPickList };

struct TItemProp {
  TEditStyle EditStyle = esSimple;
};

using TGetEditEvent = std::function<void(rtl::IInterface* Sender, int ACol, int ARow, std::string& Value)>;
using TValidateEvent =
    std::function<void(rtl::IInterface* Sender, int ACol, int ARow, const std::string& KeyName,
                       const std::string& KeyValue)>;

// A two-column grid of name=value rows under a title row; values are
// edited in place (typing starts, Enter or leaving the row ends with
// OnValidate, Escape drops the edit), and a row whose edit style is
// esEllipsis shows a button that raises OnEditButtonClick.
class TValueListEditor : public TCustomGrid {
 public:
  TValueListEditor();
  // The rows as name=value lines; replacing them ends any edit unvalidated.
  const rtl::TStringList& GetStrings() const { return FStrings; }
  void SetStrings(const rtl::TStringList& aValue);
  // The name and value of a grid row (rows from 1).
  std::string GetKey(int aRow) const;
  std::string GetValue(int aRow) const;
  void SetValue(int aRow, const std::string& aValue);
  TItemProp& ItemProps(int aRow);
  void SetTitleCaptions(const std::string& aKey, const std::string& aValue);
  bool GetEditing() const { return FEditing; }
  // Starts editing the current row's value (as typing would).
  void StartEdit();
  // Ends the edit: the row takes the edited text, then OnValidate.
  void EndEdit();
  const widgets::TTextEditModel& GetEditor() const { return FEditor; }
  // As a user's click on a row's ellipsis button.
  void ClickEditButton(int aRow);
  TRect EditButtonRect(int aRow) const;

  TNotifyEvent OnEditButtonClick;
  TValidateEvent OnValidate;

 protected:
  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  void KeyDown(uint16_t& aKey, TShiftState aShift) override;
  void CharTyped(const std::string& aChar) override;
  void DoExit() override;

 private:
  void Refill();
  rtl::TStringList FStrings;
  std::vector<TItemProp> FItemProps;
  std::string FTitleKey = "Key", FTitleValue = "Value";
  widgets::TTextEditModel FEditor;
  bool FEditing = false;
  int FEditRow = -1;
};

}  // namespace vekt::platform::vcl
