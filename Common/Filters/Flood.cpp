#include "Common/Filters/Flood.h"

#include "Common/Elements/RenderState.h"
#include "Common/Render/PixelMath.h"

namespace vekt {

void TSVGFilterFlood::AfterConstruction() {
  TSVGFilterCustom::AfterConstruction();
  SetElementType(elFeFlood);
}

bool TSVGFilterFlood::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) {
  TAlphaColor color = 0;
  TSVGColorSpace colorSpace = csSRGB;
  {
    TSVGRenderStateScope state(aRoot, {rspCSA});
    ApplySavedStyle(aRoot);
    RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
    const TSVGPaint flood = csa->GetFloodColor();
    color = SVGMakeColor(PaintAsColor(flood, csa->GetColor(), SVGColorOpaqueBlack), csa->GetFloodOpacity());
    colorSpace = csa->GetColorInterpolationFilters();
  }
  // A colour without alpha is transparent black: the output holds straight
  // colour, and a primitive that raises its alpha later shows black there,
  // not the flood-color that opacity 0 hid.
  if ((color >> 24) == 0) color = 0;
  aOutBuffer = CreateOutputBuffer(aEval, aRoot, aSubRegion, colorSpace, false);
  if (!aOutBuffer || !ReserveWork(aEval, aRoot, aOutBuffer.get(), BufferPixels(*aOutBuffer))) return false;
  if (aOutBuffer->GetColorSpace() == csLinear) color = SRGBColorToLinear(color);
  RefPtr<ISVGRenderContext> rc = RenderContext(aRoot);
  return rc && rc->FilterFlood(aOutBuffer.get(), color);
}

}  // namespace vekt
