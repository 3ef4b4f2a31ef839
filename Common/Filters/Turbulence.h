#pragma once
// feTurbulence: Perlin turbulence or fractal noise over its subregion.

#include "Common/Filters/FilterPrimitive.h"

namespace vekt {

class TSVGFilterTurbulence : public TSVGFilterCustom, public virtual ISVGFilterTurbulence {
 public:
  using TSVGFilterCustom::TSVGFilterCustom;
  void AfterConstruction() override;

  // Empty, 1, 0, noStitch and turbulence when absent.
  TSVGNumberArray GetBaseFrequency() override;
  int32_t GetNumOctaves() override;
  double GetSeed() override;
  TSVGStitchTiles GetStitchTiles() override;
  TSVGTurbulenceType GetTurbulenceType() override;
  void SetBaseFrequency(const TSVGNumberArray& aValue) override;
  void SetNumOctaves(int32_t aValue) override;
  void SetSeed(double aValue) override;
  void SetStitchTiles(TSVGStitchTiles aValue) override;
  void SetTurbulenceType(TSVGTurbulenceType aValue) override;

  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  TSVGPoint Reach(TFilterEvaluation& aEval, ISVGRoot* aRoot) override;
  // Reads no input.
  std::vector<std::string> InputNames() override { return {}; }

 protected:
  // The noise is computed in user space through the root's matrix, in the
  // primitive's color-interpolation-filters space, straight colour.
  // Nothing when the current render buffer has no device scale.
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;
};

}  // namespace vekt
