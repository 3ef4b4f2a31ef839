#pragma once
// feFlood: its subregion filled with flood-color at flood-opacity.

#include "Common/Filters/FilterPrimitive.h"

namespace vekt {

class TSVGFilterFlood : public TSVGFilterCustom, public virtual ISVGFilterFlood {
 public:
  using TSVGFilterCustom::TSVGFilterCustom;
  void AfterConstruction() override;
  // Reads no input.
  std::vector<std::string> InputNames() override { return {}; }

 protected:
  // The colour comes from the primitive's own computed style, currentColor
  // from its color; converted to linear light for a linearRGB output.
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;
};

}  // namespace vekt
