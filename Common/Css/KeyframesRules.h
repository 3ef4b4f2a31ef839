#pragma once
// @keyframes rules: a named list of steps, each step a list of offsets
// (0 to 1) with the properties that hold there.

#include <cstddef>
#include <string>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/CssParser.h"
#include "Common/Core/CssRecords.h"
#include "Common/Core/IntfAttributes.h"

namespace vekt {

class TCSSKeyframesRule : public virtual ICSSKeyframesRule {
 public:
  static RefPtr<TCSSKeyframesRule> Create();

  const std::vector<TCSSProperty>& GetPropertyList() override { return FPropertyList; }
  const std::vector<double>& GetTimeSelectorList() override { return FTimeSelectorList; }
  std::vector<double>& TimeSelectorList() { return FTimeSelectorList; }
  // Reads the step's "{", its declarations and its "}"; raises the parser's
  // "expected" error when a brace is missing.
  void ParseCSS(TSVGCssParser& aParser) override;

 private:
  std::vector<double> FTimeSelectorList;
  std::vector<TCSSProperty> FPropertyList;
};

class TCSSKeyFrames : public virtual ICSSKeyFrames {
 public:
  static RefPtr<TCSSKeyFrames> Create();

  std::string GetKeyframesName() override { return FName; }
  void SetKeyframesName(const std::string& aValue) override { FName = aValue; }
  const std::vector<RefPtr<ICSSKeyframesRule>>& GetRuleList() override { return FRuleList; }
  // Reads the steps after the rule's "{" up to its "}" (not consumed). An
  // offset word other than from and to must end with "%" (the parser's
  // "expected" error) and be a number ("Percentage expected.").
  void ParseCSS(TSVGCssParser& aParser) override;
  // The most keyframe segments one animation of this rule can make: one
  // for each property at each offset it is given at, and one more for each
  // property (held from the start or to the end).
  size_t GetSegmentBound() const { return FSegmentBound; }

 private:
  void ReadOffset(TSVGCssParser& aParser, std::vector<double>& aPending);

  std::string FName;
  std::vector<RefPtr<ICSSKeyframesRule>> FRuleList;
  size_t FSegmentBound = 0;
};

}  // namespace vekt
