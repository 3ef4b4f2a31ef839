#pragma once
// The CSS text reader: comments, identifiers with escapes, declaration
// blocks with the font and animation shorthands expanded into longhands,
// pseudo-class arguments and skipped blocks. Every typed attribute value owns
// one, so its error rule (always raise) applies to all value readers called
// through it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Core/CssRecords.h"
#include "Common/Core/StringParser.h"

namespace vekt {

// The most animations one element carries: a declaration of the animation
// shorthand keeps its first ones and reads the rest of its value over, and
// an element's animation-name list is read no further. No real drawing
// comes near it; a value of bare commas would otherwise make eight lists of
// as many items, and the element a set-up for each.
inline constexpr size_t kMaxCSSAnimations = 1024;

class TSVGCssParser : public TSVGStringParser {
 public:
  // The string-parser constructors, for callers that choose the case rule.
  using TSVGStringParser::TSVGStringParser;
  // An empty parser (the text of a null value).
  TSVGCssParser();
  // A case-insensitive parser over aValue.
  explicit TSVGCssParser(std::string_view aValue);

  // Always raises ESvgParserException "Error parsing css, <text> at <pos>
  // (<up to 256 characters ending at the position>)".
  void RaiseError(const std::string& aErrorText) override;

  // At a "/": skips a /* */ comment (and the whitespace after it) or a "//"
  // comment that runs to the end of its declaration or braced block. A
  // comment left open runs to the end of the text. False, with the position
  // unchanged, when no comment starts here.
  bool ReadCSSComment();
  // At a backslash: appends the escaped character. False for an escaped
  // line break.
  bool ReadCSSEscape(TBaseStringBuilder& aOutput);
  bool ReadCSSIdent(std::string& aOutput);
  // Skips up to and including the "}" that closes the current block.
  void ReadCSSIgnoreBlock();
  // Declarations up to "}" (not consumed) or the end; shorthands expanded.
  void ReadCSSPropertyList(std::vector<TCSSProperty>& aOutput);
  // The next declaration of such a list, appended to aOutput (a shorthand
  // as its longhands, a vendor-prefixed one as nothing); false at the end of
  // the list. Reading a long list one declaration at a time holds one
  // declaration's text at a time.
  bool ReadCSSProperty(std::vector<TCSSProperty>& aOutput);
  std::string ReadCSSPropertyName();
  std::string ReadCSSPropertyValue();
  // The text of a quoted part, after its opening aQuote, up to the same
  // quote character, which is stepped over.
  void ReadCSSQuotedPropertyValue(TBaseStringBuilder& aOutput, char aQuote);
  // The argument of a functional pseudo-class, after its "(", up to and
  // including the ")".
  void ReadCSSPseudoClass(TCSSPseudoClass& aOutput);
  void ReadCSSShorthandFont(std::vector<TCSSProperty>& aOutput);
  void ReadCSSShorthandAnimation(std::vector<TCSSProperty>& aOutput);

  int32_t GetErrorState() const { return FErrorState; }
  void SetErrorState(int32_t aValue) { FErrorState = aValue; }

 private:
  // Reads the words of a shorthand value up to ";" (consumed), "}" or the
  // end, handing each to aWordRule.
  template <class WordRule>
  void ReadShorthandWords(WordRule&& aWordRule);

  int32_t FErrorState = 0;
};

// The position after the quoted string that starts at aPos (its quote
// there; a backslash escapes the next character), or the end of aText.
size_t CSSSkipString(std::string_view aText, size_t aPos);
// The position after the comment whose "/*" is at aPos, or the end of aText
// when it is not closed.
size_t CSSSkipComment(std::string_view aText, size_t aPos);

// Whether the raw text of one declaration, or of its value, ends in an
// "!important" marker (before its ";").
bool CSSDeclarationIsImportant(std::string_view aRaw);

// Adds the longhands of the "marker" shorthand, each with aValue.
void AddMarkerLonghands(const std::string& aValue, std::vector<TCSSProperty>& aOutput);

}  // namespace vekt
