/*
 * Small conversions from parsed attribute numbers and device lengths to the forms filter code
 * works with.
 */
#include "Common/Filters/FilterParams.h"

#include <algorithm>
#include <cmath>

namespace vekt {

TSVGPoint SVGNumberPair(const TSVGNumberArray& aValues) noexcept {
  if (aValues.size() == 1) return TSVGPoint{aValues[0], aValues[0]};
  if (aValues.size() == 2) return TSVGPoint{aValues[0], aValues[1]};
  return TSVGPoint{0, 0};
}

int SVGDeviceInt(double aValue, double aLimit) noexcept {
  // NaN compares false with both bounds, so the clamp would pass it on to the rounding.
  if (std::isnan(aValue)) return 0;
  return SVGRoundToInt(std::clamp(aValue, -aLimit, aLimit));
}

}  // namespace vekt
