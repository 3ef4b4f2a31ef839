#pragma once
// feOffset: its input moved by dx, dy.

#include "Common/Filters/FilterPrimitive.h"

namespace vekt {

class TSVGFilterOffset : public TSVGFilterCustom, public virtual ISVGFilterOffset {
 public:
  using TSVGFilterCustom::TSVGFilterCustom;
  void AfterConstruction() override;

  // 0 when absent.
  double GetDx() override;
  double GetDy() override;
  void SetDx(double aValue) override;
  void SetDy(double aValue) override;

  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  TSVGPoint Reach(TFilterEvaluation& aEval, ISVGRoot* aRoot) override;

 protected:
  // The input drawn into a render buffer over the subregion, moved by the
  // shift in device pixels (dx, dy in the primitive units).
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;
};

}  // namespace vekt
