#pragma once
// The primitives that recolour an image: feColorMatrix, and
// feComponentTransfer with its feFuncR, feFuncG, feFuncB and feFuncA
// children. Both write unpremultiplied output in the primitive's
// color-interpolation-filters space over the region of their input.

#include <string>

#include "Common/Filters/FilterPrimitive.h"

namespace vekt {

class TSVGFilterColorMatrix : public TSVGFilterCustom, public virtual ISVGFilterColorMatrix {
 public:
  using TSVGFilterCustom::TSVGFilterCustom;
  void AfterConstruction() override;

  // Default matrix; values empty.
  TSVGColorMatrixType GetColorMatrixType() override;
  TSVGNumberArray GetValues() override { return NumberArrayAttribute("values"); }
  void SetColorMatrixType(TSVGColorMatrixType aValue) override;
  void SetValues(const TSVGNumberArray& aValue) override { SetNumberArrayAttribute("values", aValue); }
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

 protected:
  // A matrix of other than 20 values acts as the identity; saturate
  // defaults to 1 and hueRotate to 0 without values; luminanceToAlpha
  // ignores them.
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;
};

// One channel's transfer function; the same class for all four tags.
class TSVGFilterFunc : public TSVGElement, public virtual ISVGFilterFunc {
 public:
  using TSVGElement::TSVGElement;
  void AfterConstruction() override;

  // Defaults: identity, empty table, slope 1, intercept 0, amplitude 1,
  // exponent 1, offset 0.
  double GetAmplitude() override { return NumberAttribute("amplitude", 1); }
  double GetExponent() override { return NumberAttribute("exponent", 1); }
  TSVGFilterFunctionType GetFunctionType() override;
  double GetIntercept() override { return NumberAttribute("intercept", 0); }
  double GetOffset() override { return NumberAttribute("offset", 0); }
  double GetSlope() override { return NumberAttribute("slope", 1); }
  TSVGNumberArray GetTableValues() override;
  void SetAmplitude(double aValue) override;
  void SetExponent(double aValue) override;
  void SetFunctionType(TSVGFilterFunctionType aValue) override;
  void SetIntercept(double aValue) override;
  void SetOffset(double aValue) override;
  void SetSlope(double aValue) override;
  void SetTableValues(const TSVGNumberArray& aValue) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
};

class TSVGFilterComponentTransfer : public TSVGFilterCustom, public virtual ISVGFilterComponentTransfer {
 public:
  using TSVGFilterCustom::TSVGFilterCustom;
  void AfterConstruction() override;

 protected:
  // Channels without a function child, or with an empty table, pass
  // unchanged; a later function for a channel replaces an earlier one.
  bool GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) override;
};

}  // namespace vekt
