#pragma once
// feTile: its subregion covered with copies of the input's region.

#include "Common/Filters/FilterPrimitive.h"

namespace vekt {

class TSVGFilterTile : public TSVGFilterCustom, public virtual ISVGFilterTile {
 public:
  // More copies than this (an input region far smaller than a pixel of a
  // large subregion) are refused with a logged line.
  static constexpr double kMaxTiles = 1 << 20;

  using TSVGFilterCustom::TSVGFilterCustom;
  void AfterConstruction() override;

  TSVGPoint Reach(TFilterEvaluation& aEval, ISVGRoot* aRoot) override;

 protected:
  // Nothing when the input region has no area; the copies are laid on the
  // lattice of the input region, from the first that reaches the
  // subregion to the last.
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;
};

}  // namespace vekt
