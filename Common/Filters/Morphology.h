#pragma once
// feMorphology: its input eroded or dilated by a radius per axis.

#include "Common/Filters/FilterPrimitive.h"

namespace vekt {

class TSVGFilterMorphology : public TSVGFilterCustom, public virtual ISVGFilterMorphology {
 public:
  // Radii are capped at this many device pixels before they become
  // integers; the kernel's cost does not grow beyond the map size anyway.
  static constexpr double kMaxRadius = 1 << 24;

  using TSVGFilterCustom::TSVGFilterCustom;
  void AfterConstruction() override;

  // erode, and an empty list, when absent.
  TSVGMorphologyOperator GetOperator() override;
  TSVGNumberArray GetRadius() override;
  void SetOperator(TSVGMorphologyOperator aValue) override;
  void SetRadius(const TSVGNumberArray& aValue) override;

  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  TSVGPoint Reach(TFilterEvaluation& aEval, ISVGRoot* aRoot) override;

 protected:
  // Radii in whole device pixels (a y radius of 0 takes the x radius); a
  // radius below one pixel passes the input through unchanged.
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;

 private:
  // The radii in whole device pixels; 0, 0 when either is below one pixel.
  TSVGPoint DeviceRadius(TFilterEvaluation& aEval, ISVGRoot* aRoot);
};

}  // namespace vekt
