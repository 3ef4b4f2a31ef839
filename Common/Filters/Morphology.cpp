#include "Common/Filters/Morphology.h"

#include "Common/Filters/FilterParams.h"
#include "Common/Render/FilterMorphology.h"

namespace vekt {

void TSVGFilterMorphology::AfterConstruction() {
  TSVGFilterCustom::AfterConstruction();
  SetElementType(elFeMorphology);
}

TSVGMorphologyOperator TSVGFilterMorphology::GetOperator() {
  return TypedAttributeOr("operator", adtMorphologyOperator, &ISVGAttribute::GetAsMorphologyOperator, moErode);
}

TSVGNumberArray TSVGFilterMorphology::GetRadius() { return NumberArrayAttribute("radius"); }

void TSVGFilterMorphology::SetOperator(TSVGMorphologyOperator aValue) {
  SetAttribute("operator", ConvertMorphologyOperator(aValue));
}

void TSVGFilterMorphology::SetRadius(const TSVGNumberArray& aValue) { SetNumberArrayAttribute("radius", aValue); }

TSVGAttrDataType TSVGFilterMorphology::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "operator") return adtMorphologyOperator;
  if (aAttributeName == "radius") return adtNumArray;
  return TSVGFilterCustom::AttributeDataType(aAttributeName);
}

TSVGPoint TSVGFilterMorphology::DeviceRadius(TFilterEvaluation& aEval, ISVGRoot* aRoot) {
  const TSVGPoint radius = SVGNumberPair(GetRadius());
  const TSVGPoint scale = PrimitiveScale(aEval, aRoot);
  const int radiusX = SVGDeviceInt(radius.X * scale.X, kMaxRadius);
  const int radiusY = radius.Y == 0 ? radiusX : SVGDeviceInt(radius.Y * scale.Y, kMaxRadius);
  if (radiusX < 1 || radiusY < 1) return TSVGPoint{0, 0};
  return TSVGPoint{static_cast<double>(radiusX), static_cast<double>(radiusY)};
}

TSVGPoint TSVGFilterMorphology::Reach(TFilterEvaluation& aEval, ISVGRoot* aRoot) { return DeviceRadius(aEval, aRoot); }

bool TSVGFilterMorphology::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                                   RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGBuffer> in;
  if (!GetFilterInput(aEval, aRoot, GetInName(), in)) return false;
  // In the filter's colour space: which of two pixels of different alpha
  // holds the larger premultiplied channel depends on it.
  aOutBuffer = CreateOutputBuffer(aEval, aRoot, aSubRegion, InterpolationColorSpace(aRoot), true);
  if (!aOutBuffer) return false;
  const TSVGPoint radius = DeviceRadius(aEval, aRoot);
  // The operation runs over the input's pixels, a step for each pixel of
  // each of its passes; a result not placed as the input is (another
  // subregion) is copied out once more.
  const TSVGRect inRect = in->GetAbsRect();
  const double steps = render::SVGMorphologyWork(SVGRoundToInt(inRect.GetWidth()), SVGRoundToInt(inRect.GetHeight()),
                                                 static_cast<int>(radius.X), static_cast<int>(radius.Y));
  const double moved = inRect == aOutBuffer->GetAbsRect() ? 0 : BufferPixels(*in);
  if (!ReserveWork(aEval, aRoot, aOutBuffer.get(), steps + moved, {in.get()})) return false;
  RefPtr<ISVGRenderContext> rc = RenderContext(aRoot);
  // Below one pixel (radius 0) the operation copies the input, converted to
  // the output's format.
  return rc && rc->FilterMorphology(in.get(), aOutBuffer.get(), GetOperator(), static_cast<int>(radius.X),
                                    static_cast<int>(radius.Y));
}

}  // namespace vekt
