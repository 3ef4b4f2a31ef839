#include "Common/Filters/FilterParams.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Common/Core/StringParser.h"

namespace vekt {

TSVGPoint SVGNumberPair(const TSVGNumberArray& aValues) noexcept {
  if (aValues.size() == 1) return TSVGPoint{aValues[0], aValues[0]};
  if (aValues.size() == 2) return TSVGPoint{aValues[0], aValues[1]};
  return TSVGPoint{0, 0};
}

int SVGDeviceInt(double aValue, double aLimit) noexcept {
  if (std::isnan(aValue)) return 0;
  return SVGRoundToInt(std::clamp(aValue, -aLimit, aLimit));
}

bool SVGIsNumberList(std::string_view aText) {
  TSVGStringParser parser(aText, true, false);
  std::vector<double> numbers;
  if (!parser.ReadNumberArray(numbers)) return false;
  parser.SkipWhiteSpace();
  return parser.AtEnd();
}

}  // namespace vekt
