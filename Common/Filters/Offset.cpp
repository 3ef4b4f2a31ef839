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

namespace {

// The whole number of pixels nearest to aShift; an exact half goes toward
// zero, the smaller of the two equally near moves.
double WholePixels(double aShift) {
  return aShift < 0 ? -std::ceil(-aShift - 0.5) : std::ceil(aShift - 0.5);
}

}  // namespace

TSVGPoint TSVGFilterOffset::Reach(TFilterEvaluation& aEval, ISVGRoot* aRoot) {
  const TSVGPoint shift = PrimitiveVector(aEval, aRoot, TSVGPoint{GetDx(), GetDy()});
  return TSVGPoint{std::abs(WholePixels(shift.X)), std::abs(WholePixels(shift.Y))};
}

bool TSVGFilterOffset::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                               RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGBuffer> in;
  TSVGRect inRegion;
  if (!GetFilterInput(aEval, aRoot, GetInName(), in, inRegion)) return false;
  RefPtr<ISVGRenderBuffer> out = CreateOutputRenderBuffer(aEval, aRoot, aSubRegion);
  // The input drawn into the output.
  if (!out || !ReserveWork(aEval, aRoot, out.get(), BufferPixels(*out), {in.get()})) return false;
  aOutBuffer = out;

  // The shift is taken to the nearest whole device pixel: a fraction of a
  // pixel would resample the input and soften every edge it moves. Cutting
  // the fraction off instead would lose up to a whole pixel, and at a small
  // size a shift of 0.9 pixels would not move the image at all.
  const TSVGPoint shift = PrimitiveVector(aEval, aRoot, TSVGPoint{GetDx(), GetDy()});
  SVGDrawInputMoved(in.get(), out.get(), WholePixels(shift.X), WholePixels(shift.Y));
  return true;
}

}  // namespace vekt
