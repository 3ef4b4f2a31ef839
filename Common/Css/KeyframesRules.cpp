/*
 * Parses the body of a keyframes rule into steps, each a list of offsets from 0 to 1 with its
 * declarations. TCSSKeyFrames::ParseCSS gathers offsets through ReadOffset until a "{" hands them
 * to a new step, which reads its own block. The parser's error state is cleared after each offset
 * and each step, so an error in one does not count against the next.
 */
#include "Common/Css/KeyframesRules.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "Common/Core/StringParser.h"
#include "Common/Css/CssText.h"

namespace vekt {

using namespace css;

RefPtr<TCSSKeyframesRule> TCSSKeyframesRule::Create() { return MakeRef<TCSSKeyframesRule>(); }

void TCSSKeyframesRule::ParseCSS(TSVGCssParser& aParser) {
  SkipSpaceAndComments(aParser);
  Expect(aParser, '{');
  // A declaration marked important has no place in a keyframe: it is
  // dropped, the others of the step stay.
  const std::string_view text = aParser.View();
  for (;;) {
    const size_t count = FPropertyList.size();
    const size_t start = static_cast<size_t>(std::max(aParser.GetPos(), 0));
    if (!aParser.ReadCSSProperty(FPropertyList)) break;
    const size_t end = std::min(static_cast<size_t>(std::max(aParser.GetPos(), 0)), text.size());
    if (FPropertyList.size() > count && end > start &&
        CSSDeclarationIsImportant(text.substr(start, end - start)))
      FPropertyList.resize(count);
  }
  Expect(aParser, '}');
}

RefPtr<TCSSKeyFrames> TCSSKeyFrames::Create() { return MakeRef<TCSSKeyFrames>(); }

void TCSSKeyFrames::ParseCSS(TSVGCssParser& aParser) {
  std::vector<double> pending;
  std::unordered_set<std::string> names;
  while (!AtEnd(aParser)) {
    const char c = Current(aParser);
    if (TSVGStringParser::IsWhiteSpaceOrComma(c)) {
      Step(aParser);
      continue;
    }
    if (c == '/' && aParser.ReadCSSComment()) continue;
    // The closing "}" stays unread for the caller.
    if (c == '}') return;
    if (c != '{') {
      ReadOffset(aParser, pending);
      continue;
    }
    RefPtr<TCSSKeyframesRule> step = TCSSKeyframesRule::Create();
    step->TimeSelectorList() = std::move(pending);
    pending.clear();
    step->ParseCSS(aParser);
    // A step without a valid offset is still parsed, which moves past its block, and is then
    // dropped.
    if (!step->GetTimeSelectorList().empty() && aParser.GetErrorState() == 0) {
      // A property given at n offsets yields at most n + 1 segments, counting the run from 0 and
      // the hold to 1. Hence offsets times properties, plus one per new name: "0%, 50%" with two
      // properties adds 4 + 2, and a later "to" with one of them adds 1, making 7.
      FSegmentBound += step->GetTimeSelectorList().size() * step->GetPropertyList().size();
      for (const TCSSProperty& property : step->GetPropertyList()) {
        if (names.insert(property.Name).second) ++FSegmentBound;
      }
      FRuleList.push_back(step);
    }
    aParser.SetErrorState(0);
  }
}

void TCSSKeyFrames::ReadOffset(TSVGCssParser& aParser, std::vector<double>& aPending) {
  const std::string_view text = aParser.View();
  const size_t start = static_cast<size_t>(aParser.GetPos());
  size_t end = text.find_first_of(" \r\n\t%{,", start);
  if (end == std::string_view::npos) end = text.size();
  // A "/" that starts no comment is part of the word; the word always takes
  // at least one character so reading moves on.
  end = std::max(end, start + 1);
  const std::string word = AsciiLower(text.substr(start, end - start));
  aParser.SetPos(static_cast<int32_t>(end));
  double value = 0;
  if (word == "from") {
    value = 0;
  } else if (word == "to") {
    value = 100;
  } else {
    // The "%" must follow the number directly; 50% is stored as 0.5. A word that is no number
    // throws out of ParseCSS as well, while steps already added stay in FRuleList.
    Expect(aParser, '%');
    if (!SVGConvertNumber(word, value)) throw Exception("Percentage expected.");
  }
  // Offsets outside 0% to 100% select no moment of the animation.
  if (aParser.GetErrorState() == 0 && value >= 0 && value <= 100) aPending.push_back(value / 100);
  aParser.SetErrorState(0);
}

}  // namespace vekt
