#include "Common/Filters/GaussianBlur.h"

#include <cmath>

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/RenderState.h"

#include "Common/Filters/FilterParams.h"
#include "Common/Render/FilterBlur.h"

namespace vekt {

namespace {

// Region extents at or past this many pixels (or NaN) are not tested.
constexpr double kMaxCount = 4611686018427387904.0;

}  // namespace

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
  // A blur that spreads an input as large as the effects region to nothing
  // reads no pixel at all: its result is transparent wherever it is made, so
  // a region cut to the view needs no margin for it (and no buffers the
  // size of a region far larger than the view).
  if (RefPtr<ISVGRenderContext> rc = aRoot->GetCRC()) {
    const TSVGRect device =
        TransformRect(aEval.EffectsRegion(), TSVGMatrix::Multiply(aRoot->GetCTM(), rc->GetMatrix()));
    // A buffer over the region may take one pixel more at each end.
    const double width = std::ceil(device.GetWidth()) + 2;
    const double height = std::ceil(device.GetHeight()) + 2;
    if (width < kMaxCount && height < kMaxCount &&
        render::SVGGaussianBlurClears(deviation.X * scale.X, deviation.Y * scale.Y, static_cast<int64_t>(width),
                                      static_cast<int64_t>(height)))
      return TSVGPoint{0, 0};
  }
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
  const double deviationX = deviation.X * scale.X;
  const double deviationY = deviation.Y * scale.Y;
  // Over the output and the margins around it that the blur reads, a pass
  // for every box or kernel tap along each axis.
  const double work =
      render::SVGGaussianBlurWork(aOutBuffer->GetAbsRect(), in->GetAbsRect(), deviationX, deviationY);
  if (!ReserveWork(aEval, aRoot, aOutBuffer.get(), work, {in.get()})) return false;
  RefPtr<ISVGRenderContext> rc = RenderContext(aRoot);
  return rc && rc->FilterGaussianBlur(in.get(), aOutBuffer.get(), deviationX, deviationY);
}

}  // namespace vekt
