#pragma once
// feGaussianBlur: its input blurred with a standard deviation per axis.

#include "Common/Filters/FilterPrimitive.h"

namespace vekt {

class TSVGFilterGaussianBlur : public TSVGFilterCustom, public virtual ISVGFilterGaussianBlur {
 public:
  using TSVGFilterCustom::TSVGFilterCustom;
  void AfterConstruction() override;

  // Empty when absent.
  TSVGNumberArray GetStdDeviation() override;
  void SetStdDeviation(const TSVGNumberArray& aValue) override;

  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  TSVGPoint Reach(TFilterEvaluation& aEval, ISVGRoot* aRoot) override;

 protected:
  // Deviations in device pixels of the output buffer, in the input's
  // pixel format over the input's region.
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;
};

}  // namespace vekt
