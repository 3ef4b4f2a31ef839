#include "Common/Filters/GaussianBlur.h"

#include "Common/Filters/FilterParams.h"
#include "Common/Render/FilterBlur.h"

namespace vekt {

void TSVGFilterGaussianBlur::AfterConstruction() {
  TSVGFilterCustom::AfterConstruction();
  SetElementType(elFeGaussianBlur);
}

TSVGNumberArray TSVGFilterGaussianBlur::GetStdDeviation() { return NumberArrayAttribute("stdDeviation"); }

void TSVGFilterGaussianBlur::SetStdDeviation(const TSVGNumberArray& aValue) {
  SetNumberArrayAttribute("stdDeviation", aValue);
}

TSVGAttrDataType TSVGFilterGaussianBlur::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "stdDeviation") return adtNumArray;
  return TSVGFilterCustom::AttributeDataType(aAttributeName);
}

TSVGPoint TSVGFilterGaussianBlur::Reach(TFilterEvaluation& aEval, ISVGRoot* aRoot) {
  const TSVGPoint deviation = SVGNumberPair(GetStdDeviation());
  const TSVGPoint scale = PrimitiveScale(aEval, aRoot);
  return TSVGPoint{static_cast<double>(render::SVGGaussianBlurReach(deviation.X * scale.X)),
                   static_cast<double>(render::SVGGaussianBlurReach(deviation.Y * scale.Y))};
}

bool TSVGFilterGaussianBlur::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                                     RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGBuffer> in;
  if (!GetFilterInput(aEval, aRoot, GetInName(), in)) return false;
  aOutBuffer = CreateOutputBuffer(aEval, aRoot, aSubRegion, InterpolationColorSpace(aRoot), in->GetPremultiplied());
  if (!aOutBuffer) return false;
  const TSVGPoint deviation = SVGNumberPair(GetStdDeviation());
  const TSVGPoint scale = PrimitiveScale(aEval, aRoot);
  RefPtr<ISVGRenderContext> rc = RenderContext(aRoot);
  return rc && rc->FilterGaussianBlur(in.get(), aOutBuffer.get(), deviation.X * scale.X, deviation.Y * scale.Y);
}

}  // namespace vekt
