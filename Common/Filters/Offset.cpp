#include "Common/Filters/Offset.h"

#include <cmath>

#include "Common/Filters/FilterDraw.h"

namespace vekt {

void TSVGFilterOffset::AfterConstruction() {
  TSVGFilterCustom::AfterConstruction();
  SetElementType(elFeOffset);
}

double TSVGFilterOffset::GetDx() { return NumberAttribute("dx", 0); }
double TSVGFilterOffset::GetDy() { return NumberAttribute("dy", 0); }
void TSVGFilterOffset::SetDx(double aValue) { SetNumberAttribute("dx", aValue); }
void TSVGFilterOffset::SetDy(double aValue) { SetNumberAttribute("dy", aValue); }

TSVGAttrDataType TSVGFilterOffset::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "dx" || aAttributeName == "dy") return adtNumber;
  return TSVGFilterCustom::AttributeDataType(aAttributeName);
}

TSVGPoint TSVGFilterOffset::Reach(TFilterEvaluation& aEval, ISVGRoot* aRoot) {
  const TSVGPoint shift = PrimitiveVector(aEval, aRoot, TSVGPoint{GetDx(), GetDy()});
  return TSVGPoint{std::abs(std::trunc(shift.X)), std::abs(std::trunc(shift.Y))};
}

bool TSVGFilterOffset::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                               RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGBuffer> in;
  TSVGRect inRegion;
  if (!GetFilterInput(aEval, aRoot, GetInName(), in, inRegion)) return false;
  RefPtr<ISVGRenderBuffer> out = CreateOutputRenderBuffer(aEval, aRoot, aSubRegion);
  if (!out) return false;
  aOutBuffer = out;

  // The shift is taken in whole device pixels: a fraction of a pixel would
  // resample the input and soften every edge it moves.
  const TSVGPoint shift = PrimitiveVector(aEval, aRoot, TSVGPoint{GetDx(), GetDy()});
  SVGDrawInputMoved(in.get(), out.get(), std::trunc(shift.X), std::trunc(shift.Y));
  return true;
}

}  // namespace vekt
