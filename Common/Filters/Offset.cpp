#include "Common/Filters/Offset.h"

#include <cmath>

#include "Common/Elements/RenderState.h"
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
  const double shiftX = std::trunc(shift.X);
  const double shiftY = std::trunc(shift.Y);
  TSVGRect dest = SVGRectInBuffer(in.get(), out.get());
  dest.Offset(shiftX, shiftY);
  RefPtr<ISVGRenderContext> rc = out->GetRC();
  TSVGSceneScope scene(rc.get());
  if (scene.Begun()) {
    rc->Clear(0);
    // A shift that moves the input wholly off the output leaves it empty;
    // drawing there would hand the context coordinates beyond its range.
    const TSVGRect outArea{0, 0, static_cast<double>(out->GetWidth()), static_cast<double>(out->GetHeight())};
    if (std::isfinite(dest.Left) && std::isfinite(dest.Top) && TSVGRect::Intersects(dest, outArea)) {
      RefPtr<ISVGBuffer> source = SVGBufferInFormat(in.get(), out->GetColorSpace(), out->GetPremultiplied());
      source->DrawBuffer(out.get(), source->GetSrceRect(), dest, 1);
    }
    scene.End();
  }
  return true;
}

}  // namespace vekt
