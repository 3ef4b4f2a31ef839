#pragma once
// The primitives that combine images: feBlend, feComposite and feMerge
// with its feMergeNode children.

#include <string>
#include <vector>

#include "Common/Filters/FilterPrimitive.h"

namespace vekt {

// The common part of feBlend and feComposite: in2 and a subregion that
// unites the node subregions of both inputs.
class TSVGFilterTwoInputs : public TSVGFilterCustom {
 public:
  using TSVGFilterCustom::TSVGFilterCustom;
  TSVGRect CalcSubRegion(TFilterEvaluation& aEval, ISVGRoot* aRoot) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  std::vector<std::string> InputNames() override { return {GetInName(), In2Name()}; }

 protected:
  std::string In2Name() { return AnimatedText("in2"); }
  // Resolves in and in2 and creates the output over the union of their
  // regions (left in aSubRegion), in the primitive's own colour space, to
  // which both inputs are converted. False when an input is missing.
  bool PrepareOutput(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aIn, RefPtr<ISVGBuffer>& aIn2,
                     RefPtr<ISVGBuffer>& aOut);
};

class TSVGFilterBlend : public TSVGFilterTwoInputs, public virtual ISVGFilterBlend {
 public:
  using TSVGFilterTwoInputs::TSVGFilterTwoInputs;
  void AfterConstruction() override;

  // Default normal.
  TSVGBlendMode GetBlendMode() override;
  std::string GetIn2Name() override { return In2Name(); }
  void SetBlendMode(TSVGBlendMode aValue) override;
  void SetIn2Name(const std::string& aValue) override { SetAttribute("in2", aValue); }
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

 protected:
  // in over in2 for normal, else the blend mode; the output takes the
  // colour space of in.
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;
};

class TSVGFilterComposite : public TSVGFilterTwoInputs, public virtual ISVGFilterComposite {
 public:
  using TSVGFilterTwoInputs::TSVGFilterTwoInputs;
  void AfterConstruction() override;

  std::string GetIn2Name() override { return In2Name(); }
  // k1 to k4 default to 0, the operator to over.
  double GetK1() override { return NumberAttribute("k1", 0); }
  double GetK2() override { return NumberAttribute("k2", 0); }
  double GetK3() override { return NumberAttribute("k3", 0); }
  double GetK4() override { return NumberAttribute("k4", 0); }
  TSVGCompositeOperator GetOperator() override;
  void SetIn2Name(const std::string& aValue) override { SetAttribute("in2", aValue); }
  void SetK1(double aValue) override { SetNumberAttribute("k1", aValue); }
  void SetK2(double aValue) override { SetNumberAttribute("k2", aValue); }
  void SetK3(double aValue) override { SetNumberAttribute("k3", aValue); }
  void SetK4(double aValue) override { SetNumberAttribute("k4", aValue); }
  void SetOperator(TSVGCompositeOperator aValue) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

 protected:
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;
};

class TSVGFilterMergeNode : public TSVGElement, public virtual ISVGFilterMergeNode {
 public:
  using TSVGElement::TSVGElement;
  void AfterConstruction() override;

  std::string GetInName() override { return AnimatedText("in"); }
  void SetInName(const std::string& aValue) override { SetAttribute("in", aValue); }
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
};

class TSVGFilterMerge : public TSVGFilterCustom, public virtual ISVGFilterMerge {
 public:
  using TSVGFilterCustom::TSVGFilterCustom;
  void AfterConstruction() override;
  // The union of the node subregions of the merge nodes' inputs.
  TSVGRect CalcSubRegion(TFilterEvaluation& aEval, ISVGRoot* aRoot) override;
  // The in of each merge node.
  std::vector<std::string> InputNames() override;

 protected:
  // Draws the nodes' inputs in order into a render buffer over the
  // subregion; nodes whose input cannot be obtained are skipped, so a merge
  // without nodes gives a transparent result.
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;
};

}  // namespace vekt
