#pragma once
// feDisplacementMap: its input's pixels moved by the channels of a second
// input, the map.

#include "Common/Filters/FilterPrimitive.h"

namespace vekt {

class TSVGFilterDisplacementMap : public TSVGFilterCustom, public virtual ISVGFilterDisplacementMap {
 public:
  using TSVGFilterCustom::TSVGFilterCustom;
  void AfterConstruction() override;

  // Empty, 0, alpha and alpha when absent.
  std::string GetIn2Name() override;
  double GetScale() override;
  TSVGColorComponent GetXChannelSelector() override;
  TSVGColorComponent GetYChannelSelector() override;
  void SetIn2Name(const std::string& aValue) override;
  void SetScale(double aValue) override;
  void SetXChannelSelector(TSVGColorComponent aValue) override;
  void SetYChannelSelector(TSVGColorComponent aValue) override;

  // The union of the node subregions of in and in2.
  TSVGRect CalcSubRegion(TFilterEvaluation& aEval, ISVGRoot* aRoot) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  TSVGPoint Reach(TFilterEvaluation& aEval, ISVGRoot* aRoot) override;
  std::vector<std::string> InputNames() override { return {GetInName(), GetIn2Name()}; }

 protected:
  // With scale 0 nothing moves: the result is the input as it is, within
  // the primitive's subregion. Otherwise the scale in device pixels over the
  // union of both input regions.
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;

 private:
  // The scale in device pixels.
  double DeviceScale(TFilterEvaluation& aEval, ISVGRoot* aRoot);
  TSVGColorComponent Selector(const std::string& aName);
};

}  // namespace vekt
