#pragma once
// The text of an edit (one line) or a memo (lines separated by "\n") with a
// caret and a selection. Positions are byte offsets into the UTF-8 text,
// always on a character boundary; moves go by whole characters.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vekt::platform::widgets {

enum class TEditKey { Left, Right, Up, Down, Home, End, Backspace, Delete, Enter };

class TTextEditModel {
 public:
  // Width of a piece of text in the widget set's units.
  using TMeasure = std::function<double(std::string_view aText)>;

  explicit TTextEditModel(bool aMultiLine = false) : FMultiLine(aMultiLine) {}

  bool GetMultiLine() const { return FMultiLine; }
  const std::string& GetText() const { return FText; }
  // Replaces the text (line breaks dropped in a one-line model, bad UTF-8
  // replaced by U+FFFD, cut at MaxLength); the caret goes to the end.
  void SetText(std::string_view aText);
  // Most characters the text may hold (0: no limit).
  size_t GetMaxLength() const { return FMaxLength; }
  void SetMaxLength(size_t aValue) { FMaxLength = aValue; }
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool aValue) { FReadOnly = aValue; }

  size_t GetCaret() const { return FCaret; }
  // Moves the caret (clamped, moved back to a character boundary); with
  // aExtend the selection grows from its anchor, else it is dropped.
  void SetCaret(size_t aPosition, bool aExtend = false);
  size_t GetSelStart() const { return FCaret < FAnchor ? FCaret : FAnchor; }
  size_t GetSelLength() const { return FCaret < FAnchor ? FAnchor - FCaret : FCaret - FAnchor; }
  bool HasSelection() const { return FCaret != FAnchor; }
  std::string GetSelText() const { return FText.substr(GetSelStart(), GetSelLength()); }
  void SelectAll();

  // Editing answers whether the text changed. Insert replaces the
  // selection; a read-only model changes nothing.
  bool Insert(std::string_view aText);
  bool Backspace();
  bool Delete();
  // Runs one key: moves (aShift extends the selection) or edits. Enter
  // inserts a line break in a memo and does nothing in an edit. Answers
  // whether the text changed.
  bool Key(TEditKey aKey, bool aShift = false);

  // Lines (an edit has one).
  int GetLineCount() const { return static_cast<int>(FLineStarts.size()); }
  std::string_view GetLine(int aIndex) const;
  size_t GetLineStart(int aIndex) const;
  int LineOfPosition(size_t aPosition) const;
  int GetCaretLine() const { return LineOfPosition(FCaret); }

  // The caret position nearest to aX on line aLine (aX relative to the
  // line's start, already corrected for scrolling).
  size_t PositionAt(int aLine, double aX, const TMeasure& aMeasure) const;
  // The x of a position relative to its line's start.
  double XOfPosition(size_t aPosition, const TMeasure& aMeasure) const;

  // Scrolling that keeps the caret in view: the first visible line of a
  // memo showing aVisibleLines, and the horizontal offset of an edit
  // aWidth wide (both kept between calls).
  int GetTopLine() const { return FTopLine; }
  void SetTopLine(int aValue);
  void ScrollToCaret(int aVisibleLines);
  double GetScrollX() const { return FScrollX; }
  void ScrollToCaretX(double aWidth, const TMeasure& aMeasure);

 private:
  void Replace(size_t aStart, size_t aLength, std::string_view aText);
  std::string Clean(std::string_view aText) const;
  size_t CharCount() const;
  size_t PrevBoundary(size_t aPosition) const;
  size_t NextBoundary(size_t aPosition) const;
  void IndexLines();
  size_t MoveVertically(int aDelta) const;

  bool FMultiLine;
  bool FReadOnly = false;
  size_t FMaxLength = 0;
  std::string FText;
  std::vector<size_t> FLineStarts{0};
  size_t FCaret = 0;
  size_t FAnchor = 0;
  int FTopLine = 0;
  double FScrollX = 0;
  // The character column an up or down move aims for, kept over a run of
  // vertical moves (SIZE_MAX: none).
  size_t FGoalColumn = static_cast<size_t>(-1);
};

}  // namespace vekt::platform::widgets
