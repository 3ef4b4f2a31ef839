#pragma once
// Small cursor helpers the style-sheet readers share: they look at the text
// of a CSS parser at its position without consuming anything.

#include <string>
#include <string_view>

#include "Common/Core/CssParser.h"
#include "Common/Core/StringUtils.h"

namespace vekt::css {

inline char Current(const TSVGCssParser& aParser) {
  const std::string_view text = aParser.View();
  const int32_t pos = aParser.GetPos();
  return pos >= 0 && static_cast<size_t>(pos) < text.size() ? text[static_cast<size_t>(pos)] : '\0';
}

inline bool AtEnd(const TSVGCssParser& aParser) {
  return aParser.GetPos() >= static_cast<int32_t>(aParser.View().size());
}

inline void Step(TSVGCssParser& aParser) { aParser.SetPos(aParser.GetPos() + 1); }

// Consumes aChar when it is at the position.
inline bool Accept(TSVGCssParser& aParser, char aChar) {
  if (AtEnd(aParser) || Current(aParser) != aChar) return false;
  Step(aParser);
  return true;
}

// Consumes aChar or raises the parser's "expected" error.
inline void Expect(TSVGCssParser& aParser, char aChar) {
  if (!Accept(aParser, aChar)) aParser.RaiseExpected(std::string(1, aChar));
}

// Skips white space and comments. A "/" that starts no comment stays.
inline void SkipSpaceAndComments(TSVGCssParser& aParser) {
  for (;;) {
    aParser.SkipWhiteSpace();
    if (Current(aParser) != '/' || !aParser.ReadCSSComment()) return;
  }
}

// Whether the text at the position begins with aPrefix, ignoring ASCII case.
inline bool LooksAt(const TSVGCssParser& aParser, std::string_view aPrefix) {
  const std::string_view text = aParser.View();
  const size_t pos = static_cast<size_t>(aParser.GetPos());
  if (pos > text.size() || text.size() - pos < aPrefix.size()) return false;
  return AsciiLower(text.substr(pos, aPrefix.size())) == aPrefix;
}

// Skips one erroneous declaration as CSS recovers from it: up to and
// including the next ";" or up to (not including) the "}" that closes the
// enclosing block, passing over nested blocks, strings and comments.
void SkipDeclaration(TSVGCssParser& aParser);

// Skips one erroneous or unsupported rule: up to the first "{" and its whole
// block, or, for a statement at-rule (aStatement), up to and including a ";"
// met before any block. A "}" that closes an enclosing block ends the skip
// unread.
void SkipRule(TSVGCssParser& aParser, bool aStatement);

}  // namespace vekt::css
