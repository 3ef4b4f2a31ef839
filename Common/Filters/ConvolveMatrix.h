#pragma once
// feConvolveMatrix: its input convolved with a kernel of orderX x orderY
// values.

#include "Common/Filters/FilterPrimitive.h"

namespace vekt {

class TSVGFilterConvolveMatrix : public TSVGFilterCustom, public virtual ISVGFilterConvolveMatrix {
 public:
  // Orders are capped at this before they become integers; the render
  // context refuses kernels too costly to run.
  static constexpr double kMaxOrder = 1 << 16;

  using TSVGFilterCustom::TSVGFilterCustom;
  void AfterConstruction() override;

  // Attribute values: 0 for an absent divisor and absent targets, bias 0,
  // duplicate edges, preserveAlpha false, an empty order and kernel. The
  // computed defaults apply when the primitive runs.
  double GetBias() override;
  double GetDivisor() override;
  TSVGEdgeMode GetEdgeMode() override;
  TSVGNumberArray GetKernelMatrix() override;
  TSVGNumberArray GetOrder() override;
  bool GetPreserveAlpha() override;
  int32_t GetTargetX() override;
  int32_t GetTargetY() override;
  void SetBias(double aValue) override;
  void SetDivisor(double aValue) override;
  void SetEdgeMode(TSVGEdgeMode aValue) override;
  void SetKernelMatrix(const TSVGNumberArray& aValue) override;
  void SetOrder(const TSVGNumberArray& aValue) override;
  void SetPreserveAlpha(bool aValue) override;
  void SetTargetX(int32_t aValue) override;
  void SetTargetY(int32_t aValue) override;

  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  TSVGPoint Reach(TFilterEvaluation& aEval, ISVGRoot* aRoot) override;

 protected:
  // Order 3 x 3 by default, the divisor the kernel's sum (1 for a sum of
  // 0) unless given, targets at the kernel's centre unless given; kernel
  // and targets are passed as written for the render context to check.
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;

 private:
  // The orders, 3 x 3 unless given.
  void Orders(int& aOrderX, int& aOrderY);
};

}  // namespace vekt
