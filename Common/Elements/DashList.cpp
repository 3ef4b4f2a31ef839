/*
 * Reads a stroke's dash array in place or resolves a copy to user units, and derives from it the
 * repeat length that reduces offsets.
 */
#include "Common/Elements/DashList.h"

#include <algorithm>
#include <cmath>

#include "Common/Attributes/Attributes.h"
#include "Common/Attributes/ValuesList.h"

namespace vekt {

const TSVGDimArray* SVGKeptDashArray(ISVGAttribute* aAttr) {
  auto* attr = OwnAttributeOf(aAttr);
  auto* kept = attr ? dynamic_cast<TSVGValueDimArray*>(&attr->TextValue()) : nullptr;
  return kept ? &kept->Items() : nullptr;
}

TDashList::TDashList(ISVGStyleAttributes& aCSA, ISVGRoot* aRoot) : FAttr(aCSA.GetAttribute(atStrokeDashArray)) {
  const TSVGDimArray* kept = SVGKeptDashArray(FAttr.get());
  if (kept &&
      std::all_of(kept->begin(), kept->end(), [](const TSVGDimension& aDash) { return aDash.DimType == dimDefault; })) {
    // FAttr holds the attribute these items live in.
    FKept = kept;
    return;
  }
  FOwn = aCSA.GetDashArray();
  for (TSVGDimension& dash : FOwn) dash = SVGDim(aRoot->CalcDimAsLength(dash));
}

double TDashList::Period() const {
  const TSVGDimArray& dashes = Get();
  double sum = 0;
  for (const TSVGDimension& dash : dashes) {
    const double length = dash.DimValue;
    // Written negated so that NaN fails too.
    if (!(length >= 0) || !std::isfinite(length)) return 0;
    sum += length;
  }
  if (!(sum > 0)) return 0;
  // Lengths 5, 3, 2 repeat after 20, not 10, since dashes and gaps swap on the second pass.
  return dashes.size() % 2 ? 2 * sum : sum;
}

double TDashList::Offset(double aOffset) const {
  const double period = Period();
  if (!(period > 0) || !std::isfinite(aOffset)) return aOffset;
  // fmod keeps the sign: -3 with period 10 stays -3 and becomes 7 below.
  const double offset = std::fmod(aOffset, period);
  return offset < 0 ? offset + period : offset;
}

}  // namespace vekt
