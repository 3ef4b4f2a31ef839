#include "Common/Css/CssText.h"

namespace vekt::css {

namespace {

// Scans from the parser's position; stops before a "}" at depth 0, after a
// ";" at depth 0 when aStopAtSemicolon, or after the block that a "{" at
// depth 0 opened when aStopAfterBlock.
void Scan(TSVGCssParser& aParser, bool aStopAtSemicolon, bool aStopAfterBlock) {
  const std::string_view text = aParser.View();
  size_t pos = static_cast<size_t>(std::max(aParser.GetPos(), 0));
  int depth = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '"' || c == '\'') {
      pos = CSSSkipString(text, pos);
      continue;
    }
    if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
      pos = CSSSkipComment(text, pos);
      continue;
    }
    if (c == '\\') {
      pos = std::min(pos + 2, text.size());
      continue;
    }
    if (c == '{' || c == '(' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ')' || c == ']') {
      if (depth == 0) {
        if (c == '}') break;
      } else {
        --depth;
        if (depth == 0 && c == '}' && aStopAfterBlock) {
          ++pos;
          break;
        }
      }
    } else if (c == ';' && depth == 0 && aStopAtSemicolon) {
      ++pos;
      break;
    }
    ++pos;
  }
  aParser.SetPos(static_cast<int32_t>(pos));
}

}  // namespace

void SkipDeclaration(TSVGCssParser& aParser) { Scan(aParser, true, false); }

void SkipRule(TSVGCssParser& aParser, bool aStatement) { Scan(aParser, aStatement, true); }

}  // namespace vekt::css
