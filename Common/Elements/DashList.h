#pragma once
// The dash list of a stroke as the render context draws it, shared by the
// paint entry that hands it over and the culling that must not move it.

#include "Common/Core/IntfAttributes.h"
#include "Common/Core/IntfRoot.h"
#include "Common/Core/Types.h"

namespace vekt {

// The dash list one of our attributes keeps, read in place so that a long
// list is not copied at each read; null for an attribute of another kind or
// one holding another kind of value.
const TSVGDimArray* SVGKeptDashArray(ISVGAttribute* aAttr);

// The dash lengths of a computed style in user units: percentages and
// font-relative units resolve against the current viewport and font here,
// since the render context sees only numbers. A list of plain numbers (a
// long list is one) is read where the style's attribute keeps it; only a
// list with units is copied, and resolved in its copy.
class TDashList {
 public:
  TDashList(ISVGStyleAttributes& aCSA, ISVGRoot* aRoot);
  const TSVGDimArray& Get() const noexcept { return FKept ? *FKept : FOwn; }
  // The length after which the pattern repeats as the render context lays
  // it, an odd list taken twice; 0 for a list it draws solid (none, a
  // negative or endless dash, or dashes that add up to nothing).
  double Period() const;
  // aOffset brought into [0, period): the same pattern, without the
  // precision a back end that keeps its offset in single precision or in
  // stroke widths would lose on a large one (100000005 moved the dashes).
  double Offset(double aOffset) const;

 private:
  RefPtr<ISVGAttribute> FAttr;
  const TSVGDimArray* FKept = nullptr;
  TSVGDimArray FOwn;
};

}  // namespace vekt
