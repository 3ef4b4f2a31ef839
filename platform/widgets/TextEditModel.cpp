/*
 * Keeps a UTF-8 text with a caret and an anchor; the selection is the span between the two. Text
 * from outside goes through Clean first, so the stepping code can find character boundaries just
 * by skipping continuation bytes. Insert, Backspace and Delete end in Replace, which splices the
 * string, rebuilds the line index and drops the selection, while SetText does this for a whole
 * text. Line lookup, vertical moves, hit testing and scrolling read that index, so it has to be
 * rebuilt whenever the text changes.
 */
#include "platform/widgets/TextEditModel.h"

#include <algorithm>
#include <cstdint>

namespace vekt::platform::widgets {

namespace {

bool IsContinuation(unsigned char aByte) { return (aByte & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at aText[aPos], 0 when it is not one.
size_t SequenceLength(std::string_view aText, size_t aPos) {
  const auto b = static_cast<unsigned char>(aText[aPos]);
  size_t length;
  uint32_t min;
  if (b < 0x80) return 1;
  // min is the smallest code point that needs this many bytes; the check at the end uses it to
  // reject overlong forms, such as C0 80 for 0.
  if ((b & 0xE0) == 0xC0) length = 2, min = 0x80;
  else if ((b & 0xF0) == 0xE0) length = 3, min = 0x800;
  else if ((b & 0xF8) == 0xF0) length = 4, min = 0x10000;
  else return 0;
  if (aPos + length > aText.size()) return 0;
  // The shift leaves just the lead byte's payload bits: masks 0x1F, 0x0F and 0x07 for lengths 2, 3
  // and 4.
  uint32_t cp = b & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(aText[aPos + i]);
    if (!IsContinuation(c)) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, values above the Unicode range and UTF-16 surrogates have the right bit
  // pattern but are still not valid UTF-8.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

// Counts the bytes that start a character, which equals the number of characters only for valid
// UTF-8.
size_t CountChars(std::string_view aText) {
  return static_cast<size_t>(std::count_if(aText.begin(), aText.end(),
                                           [](char c) { return !IsContinuation(static_cast<unsigned char>(c)); }));
}

}  // namespace

std::string TTextEditModel::Clean(std::string_view aText) const {
  std::string out;
  out.reserve(aText.size());
  for (size_t i = 0; i < aText.size();) {
    const char c = aText[i];
    if (c == '\r') {
      // CR LF and a lone CR are both one line break.
      if (i + 1 < aText.size() && aText[i + 1] == '\n') ++i;
      if (FMultiLine) out += '\n';
      ++i;
      continue;
    }
    if (c == '\n') {
      if (FMultiLine) out += '\n';
      ++i;
      continue;
    }
    const size_t length = SequenceLength(aText, i);
    if (length == 0) {
      // Only the one bad byte is replaced and decoding resumes at the next, so a cut-off E2 82
      // becomes two replacement characters. Each takes three bytes, so the result can outgrow the
      // reserved size.
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    out.append(aText.substr(i, length));
    i += length;
  }
  return out;
}

size_t TTextEditModel::CharCount() const { return CountChars(FText); }

void TTextEditModel::IndexLines() {
  FLineStarts.assign(1, 0);
  for (size_t i = 0; i < FText.size(); ++i)
    if (FText[i] == '\n') FLineStarts.push_back(i + 1);
}

void TTextEditModel::SetText(std::string_view aText) {
  FText = Clean(aText);
  // The limit counts characters, not bytes, so the cut is found by stepping over FMaxLength
  // boundaries. It comes before IndexLines, which must see the final text.
  if (FMaxLength > 0 && CountChars(FText) > FMaxLength) {
    size_t pos = 0;
    for (size_t n = 0; n < FMaxLength; ++n) pos = NextBoundary(pos);
    FText.resize(pos);
  }
  IndexLines();
  FCaret = FAnchor = FText.size();
  FGoalColumn = static_cast<size_t>(-1);
  FTopLine = 0;
  FScrollX = 0;
}

size_t TTextEditModel::PrevBoundary(size_t aPosition) const {
  if (aPosition == 0) return 0;
  size_t p = aPosition - 1;
  while (p > 0 && IsContinuation(static_cast<unsigned char>(FText[p]))) --p;
  return p;
}

size_t TTextEditModel::NextBoundary(size_t aPosition) const {
  if (aPosition >= FText.size()) return FText.size();
  size_t p = aPosition + 1;
  while (p < FText.size() && IsContinuation(static_cast<unsigned char>(FText[p]))) ++p;
  return p;
}

void TTextEditModel::SetCaret(size_t aPosition, bool aExtend) {
  aPosition = std::min(aPosition, FText.size());
  // An offset inside a character moves back to its first byte; the end of the text is already a
  // boundary and has no byte to test.
  while (aPosition > 0 && aPosition < FText.size() && IsContinuation(static_cast<unsigned char>(FText[aPosition])))
    --aPosition;
  FCaret = aPosition;
  if (!aExtend) FAnchor = aPosition;
  // Any ordinary caret move ends a vertical run. Key puts the goal column back after an up or down
  // move.
  FGoalColumn = static_cast<size_t>(-1);
}

void TTextEditModel::SelectAll() {
  FAnchor = 0;
  FCaret = FText.size();
}

void TTextEditModel::Replace(size_t aStart, size_t aLength, std::string_view aText) {
  // Offsets are in bytes and must lie on character boundaries, and aText must already be clean,
  // since nothing is checked here.
  FText.replace(aStart, aLength, aText);
  IndexLines();
  FCaret = FAnchor = aStart + aText.size();
  FGoalColumn = static_cast<size_t>(-1);
}

bool TTextEditModel::Insert(std::string_view aText) {
  if (FReadOnly) return false;
  std::string text = Clean(aText);
  if (FMaxLength > 0) {
    // Selected characters are about to be replaced, so they don't count against the limit: with a
    // limit of 5 and "ell" selected in "hello", 2 are kept and there is room for 3.
    const size_t kept = CharCount() - CountChars(GetSelText());
    const size_t room = kept >= FMaxLength ? 0 : FMaxLength - kept;
    size_t pos = 0, n = 0;
    while (pos < text.size() && n < room) {
      ++pos;
      while (pos < text.size() && IsContinuation(static_cast<unsigned char>(text[pos]))) ++pos;
      ++n;
    }
    text.resize(pos);
  }
  // An empty text still counts as an edit when there is a selection, because it deletes it;
  // Backspace and Delete use this.
  if (text.empty() && !HasSelection()) return false;
  Replace(GetSelStart(), GetSelLength(), text);
  return true;
}

bool TTextEditModel::Backspace() {
  if (FReadOnly) return false;
  if (HasSelection()) return Insert({});
  if (FCaret == 0) return false;
  const size_t start = PrevBoundary(FCaret);
  Replace(start, FCaret - start, {});
  return true;
}

bool TTextEditModel::Delete() {
  if (FReadOnly) return false;
  if (HasSelection()) return Insert({});
  if (FCaret >= FText.size()) return false;
  Replace(FCaret, NextBoundary(FCaret) - FCaret, {});
  return true;
}

std::string_view TTextEditModel::GetLine(int aIndex) const {
  if (aIndex < 0 || aIndex >= GetLineCount()) return {};
  const size_t start = FLineStarts[static_cast<size_t>(aIndex)];
  const size_t end =
      aIndex + 1 < GetLineCount() ? FLineStarts[static_cast<size_t>(aIndex) + 1] - 1 : FText.size();
  return std::string_view(FText).substr(start, end - start);
}

size_t TTextEditModel::GetLineStart(int aIndex) const {
  if (aIndex <= 0) return 0;
  if (aIndex >= GetLineCount()) return FLineStarts.back();
  return FLineStarts[static_cast<size_t>(aIndex)];
}

int TTextEditModel::LineOfPosition(size_t aPosition) const {
  const auto it = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), aPosition);
  return static_cast<int>(it - FLineStarts.begin()) - 1;
}

size_t TTextEditModel::MoveVertically(int aDelta) const {
  const int line = GetCaretLine();
  const int target = line + aDelta;
  // Moving above the first line goes to the start of the text, moving below the last one to its
  // end.
  if (target < 0) return 0;
  if (target >= GetLineCount()) return FText.size();
  const size_t column = FGoalColumn != static_cast<size_t>(-1)
                            ? FGoalColumn
                            : CountChars(std::string_view(FText).substr(GetLineStart(line), FCaret - GetLineStart(line)));
  const std::string_view text = GetLine(target);
  size_t pos = 0;
  // Columns are counted in characters, as the same byte offset could fall inside a character on
  // another line. A shorter line stops the caret at its end.
  for (size_t n = 0; n < column && pos < text.size(); ++n) {
    ++pos;
    while (pos < text.size() && IsContinuation(static_cast<unsigned char>(text[pos]))) ++pos;
  }
  return GetLineStart(target) + pos;
}

bool TTextEditModel::Key(TEditKey aKey, bool aShift) {
  switch (aKey) {
    case TEditKey::Left:
      // Without shift, a selection collapses to its left edge instead of moving by a character;
      // Right does the same with the right edge.
      if (HasSelection() && !aShift) SetCaret(GetSelStart());
      else SetCaret(PrevBoundary(FCaret), aShift);
      return false;
    case TEditKey::Right:
      if (HasSelection() && !aShift) SetCaret(GetSelStart() + GetSelLength());
      else SetCaret(NextBoundary(FCaret), aShift);
      return false;
    case TEditKey::Up:
    case TEditKey::Down: {
      if (!FMultiLine) return false;
      const int line = GetCaretLine();
      // The goal is taken before SetCaret clears it and stored again afterwards. From column 10
      // through a line of 3 characters, the caret stops at 3 but returns to 10 on the next long
      // line.
      const size_t goal =
          FGoalColumn != static_cast<size_t>(-1)
              ? FGoalColumn
              : CountChars(std::string_view(FText).substr(GetLineStart(line), FCaret - GetLineStart(line)));
      SetCaret(MoveVertically(aKey == TEditKey::Up ? -1 : 1), aShift);
      FGoalColumn = goal;
      return false;
    }
    case TEditKey::Home:
      SetCaret(GetLineStart(GetCaretLine()), aShift);
      return false;
    case TEditKey::End: {
      const int line = GetCaretLine();
      SetCaret(GetLineStart(line) + GetLine(line).size(), aShift);
      return false;
    }
    case TEditKey::Backspace:
      return Backspace();
    case TEditKey::Delete:
      return Delete();
    case TEditKey::Enter:
      return FMultiLine && Insert("\n");
  }
  return false;
}

size_t TTextEditModel::PositionAt(int aLine, double aX, const TMeasure& aMeasure) const {
  aLine = std::clamp(aLine, 0, GetLineCount() - 1);
  const std::string_view text = GetLine(aLine);
  const size_t start = GetLineStart(aLine);
  double previous = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t next = pos + 1;
    while (next < text.size() && IsContinuation(static_cast<unsigned char>(text[next]))) ++next;
    // Measures the whole prefix, as XOfPosition does, so both agree on where a boundary lies. With
    // boundaries at 0, 10 and 16, an aX of 12 gives the one at 10, and 13 the one at 16.
    const double x = aMeasure(text.substr(0, next));
    // Nearest boundary: past the middle of a character the caret goes after it.
    if (aX < (previous + x) / 2) return start + pos;
    previous = x;
    pos = next;
  }
  return start + text.size();
}

double TTextEditModel::XOfPosition(size_t aPosition, const TMeasure& aMeasure) const {
  aPosition = std::min(aPosition, FText.size());
  const size_t start = GetLineStart(LineOfPosition(aPosition));
  return aMeasure(std::string_view(FText).substr(start, aPosition - start));
}

void TTextEditModel::SetTopLine(int aValue) { FTopLine = std::clamp(aValue, 0, GetLineCount() - 1); }

void TTextEditModel::ScrollToCaret(int aVisibleLines) {
  aVisibleLines = std::max(aVisibleLines, 1);
  const int line = GetCaretLine();
  if (line < FTopLine) FTopLine = line;
  else if (line >= FTopLine + aVisibleLines) FTopLine = line - aVisibleLines + 1;
  SetTopLine(FTopLine);
}

void TTextEditModel::ScrollToCaretX(double aWidth, const TMeasure& aMeasure) {
  const double x = XOfPosition(FCaret, aMeasure);
  // The offset stays as it is while the caret is inside the view; with offset 0 and width 100, a
  // caret at 130 moves it to 30.
  if (x < FScrollX) FScrollX = x;
  else if (x > FScrollX + aWidth) FScrollX = x - aWidth;
  if (FScrollX < 0) FScrollX = 0;
}

}  // namespace vekt::platform::widgets
