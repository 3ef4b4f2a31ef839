/*
 * Drives the text edit model through keys, caret moves and insertions, and checks the text, caret
 * and selection that result. Caret positions are byte offsets into UTF-8 text, yet a step or a
 * deletion covers a whole character. The same class serves as a one-line edit by default and as a
 * memo when constructed with true. Widths come from a function that the caller passes in to hit
 * testing and horizontal scrolling.
 */
#include <gtest/gtest.h>

#include "platform/widgets/TextEditModel.h"

namespace vekt::platform::widgets {
namespace {

// One unit per byte: enough to test hit testing without fonts.
double ByteWidth(std::string_view aText) { return static_cast<double>(aText.size()); }

TEST(TextEditModel, TypingAndDeletingKeepCharactersWhole) {
  TTextEditModel edit;
  edit.SetText("a\xC3\xA9z");  // a é z
  EXPECT_EQ(edit.GetCaret(), 4u);
  edit.Key(TEditKey::Left);
  EXPECT_EQ(edit.GetCaret(), 3u);
  EXPECT_TRUE(edit.Backspace());  // removes both bytes of é
  EXPECT_EQ(edit.GetText(), "az");
  edit.Key(TEditKey::Home);
  EXPECT_TRUE(edit.Insert("x"));
  // The caret stands after the inserted x, so Delete takes the a: xaz becomes xz.
  EXPECT_TRUE(edit.Delete());
  EXPECT_EQ(edit.GetText(), "xz");
  EXPECT_FALSE(edit.Key(TEditKey::Enter));  // an edit has one line
  EXPECT_EQ(edit.GetText(), "xz");
  // A caret set inside a character moves back to its start.
  edit.SetText("\xC3\xA9");
  edit.SetCaret(1);
  EXPECT_EQ(edit.GetCaret(), 0u);
}

TEST(TextEditModel, SelectionIsReplacedByTypingAndRemovedByEitherDelete) {
  TTextEditModel edit;
  edit.SetText("hello world");
  edit.SetCaret(0);
  for (int i = 0; i < 5; ++i) edit.Key(TEditKey::Right, true);
  EXPECT_EQ(edit.GetSelText(), "hello");
  edit.Insert("bye");
  EXPECT_EQ(edit.GetText(), "bye world");
  EXPECT_FALSE(edit.HasSelection());
  edit.SelectAll();
  EXPECT_TRUE(edit.Delete());
  EXPECT_EQ(edit.GetText(), "");
  // Left without Shift collapses a selection to its start.
  edit.SetText("abc");
  edit.SetCaret(1);
  edit.SetCaret(3, true);
  edit.Key(TEditKey::Left);
  // Selection 1 to 3 gives caret 1, not 2, so the key only collapses and does not also step.
  EXPECT_EQ(edit.GetCaret(), 1u);
  EXPECT_FALSE(edit.HasSelection());
}

TEST(TextEditModel, InputIsCleanedAndBounded) {
  struct Case {
    bool MultiLine;
    size_t MaxLength;
    std::string Input, Expected;
  };
  const Case cases[] = {
      {false, 0, "one\r\ntwo\nthree", "onetwothree"},
      {true, 0, "one\r\ntwo\rthree", "one\ntwo\nthree"},
      {false, 0, "bad\xFF\xC3(", "bad\xEF\xBF\xBD\xEF\xBF\xBD("},
      {false, 0, "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a UTF-16 surrogate is no character
      {false, 3, "ab\xC3\xA9zz", "ab\xC3\xA9"},
  };
  for (const Case& c : cases) {
    TTextEditModel model(c.MultiLine);
    // The limit counts characters, with 0 for none: in the last case 3 keeps a, b and the two-byte
    // é, 4 bytes in all. It is set before Insert, which applies it.
    model.SetMaxLength(c.MaxLength);
    model.Insert(c.Input);
    EXPECT_EQ(model.GetText(), c.Expected) << c.Input;
  }
  TTextEditModel limited;
  limited.SetMaxLength(2);
  limited.SetText("ab");
  EXPECT_FALSE(limited.Insert("c"));
  limited.SetReadOnly(true);
  EXPECT_FALSE(limited.Backspace());
  EXPECT_EQ(limited.GetText(), "ab");
}

TEST(TextEditModel, MemoLinesAndVerticalMovesKeepTheColumn) {
  TTextEditModel memo(true);
  memo.SetText("long line\nab\nanother");
  ASSERT_EQ(memo.GetLineCount(), 3);
  EXPECT_EQ(memo.GetLine(1), "ab");
  memo.SetCaret(7);  // line 0, column 7
  memo.Key(TEditKey::Down);
  EXPECT_EQ(memo.GetCaret(), memo.GetLineStart(1) + 2);  // end of the short line
  memo.Key(TEditKey::Down);
  EXPECT_EQ(memo.GetCaret(), memo.GetLineStart(2) + 7);  // back to column 7
  memo.Key(TEditKey::Up, true);
  // From offset 20 the caret goes up to 12, the end of ab, so the selection starts with the line
  // break at 12.
  EXPECT_EQ(memo.GetSelText(), "\nanother");
  memo.SetCaret(memo.GetLineStart(1) + 2);
  EXPECT_TRUE(memo.Key(TEditKey::Enter));
  EXPECT_EQ(memo.GetText(), "long line\nab\n\nanother");
  EXPECT_EQ(memo.GetCaretLine(), 2);
  memo.SetTopLine(0);
  memo.SetCaret(memo.GetText().size());
  memo.ScrollToCaret(2);
  EXPECT_EQ(memo.GetTopLine(), 2);
}

TEST(TextEditModel, HitTestingPicksTheNearestBoundaryAndScrollingFollowsTheCaret) {
  TTextEditModel memo(true);
  memo.SetText("abcd\nxy");
  EXPECT_EQ(memo.PositionAt(0, 1.4, ByteWidth), 1u);
  EXPECT_EQ(memo.PositionAt(0, 1.6, ByteWidth), 2u);
  EXPECT_EQ(memo.PositionAt(0, -5, ByteWidth), 0u);
  EXPECT_EQ(memo.PositionAt(1, 50, ByteWidth), 7u);
  EXPECT_EQ(memo.PositionAt(9, 0, ByteWidth), 5u);  // lines past the end: the last
  EXPECT_EQ(memo.XOfPosition(7, ByteWidth), 2.0);

  TTextEditModel edit;
  edit.SetText("0123456789");
  edit.ScrollToCaretX(4, ByteWidth);
  // The caret is at x 10 in a view 4 wide, so 10 - 4 = 6 is scrolled off to the left.
  EXPECT_EQ(edit.GetScrollX(), 6.0);
  edit.Key(TEditKey::Home);
  edit.ScrollToCaretX(4, ByteWidth);
  EXPECT_EQ(edit.GetScrollX(), 0.0);
}

}  // namespace
}  // namespace vekt::platform::widgets
