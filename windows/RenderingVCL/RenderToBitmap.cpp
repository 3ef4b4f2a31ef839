/*
 * Paints an SVG root into a bitmap or records it into a command list. Both routes check their
 * target, get a context from the render context manager and call SVGRenderToRenderContext within
 * InScene, which pairs BeginScene with EndScene. They differ in the context they ask for and in
 * the scaling, which only the bitmap route applies.
 */
#include <cmath>

#include "Common/Core/Exceptions.h"
#include "Common/Elements/RenderToContext.h"
#include "windows/RenderingVCL/RenderingVCL.h"

namespace vekt::vcl {

namespace {

// Paints between BeginScene and an EndScene that also runs when painting
// raises.
template <class TPaint>
void InScene(ISVGRenderContext& aContext, const TPaint& aPaint) {
  // When the scene cannot begin, nothing is painted, EndScene is not called and the caller gets no
  // error.
  if (!aContext.BeginScene()) return;
  try {
    aPaint();
  } catch (...) {
    aContext.EndScene();
    throw;
  }
  // Outside the try block, so an exception from this call does not lead to a second EndScene.
  aContext.EndScene();
}

}  // namespace

void SVGRenderToBitmap(ISVGRoot* aRoot, TBitmap* aBitmap, double aScale, TSVGRenderOptions aRenderOptions,
                       bool aAutoViewBox, TSVGAspectRatioAlign aAlign, TSVGAspectRatioMeetOrSlice aMeetOrSlice,
                       TSVGBufferQuality aQuality, bool aPreserveContent) {
  // Comes before the scale check, so a null or empty bitmap returns quietly even with an invalid
  // scale.
  if (!aBitmap || aBitmap->GetWidth() == 0 || aBitmap->GetHeight() == 0) return;
  if (!std::isfinite(aScale) || aScale < 0) throw ESvgException("Invalid scale.");
  const double scale = aScale == 0 ? 1 : aScale;
  RefPtr<ISVGRenderContext> rc =
      TSVGRenderContextManager::CreateRenderContextBitmap(aBitmap, aQuality, aPreserveContent);
  InScene(*rc, [&] {
    // The size handed on is divided by the same factor: a 200 x 100 bitmap at scale 2 has the
    // document fitted into 100 x 50, and the matrix enlarges that to cover the bitmap.
    rc->MultiplyMatrix(TSVGMatrix::CreateScaling(scale, scale));
    SVGRenderToRenderContext(aRoot, rc.get(), aBitmap->GetWidth() / scale, aBitmap->GetHeight() / scale,
                             aRenderOptions, aAutoViewBox, aAlign, aMeetOrSlice);
  });
}

void SVGRenderToBitmap(ISVGRoot* aRoot, TBitmap* aBitmap, TSVGRenderOptions aRenderOptions, bool aAutoViewBox,
                       TSVGAspectRatioAlign aAlign, TSVGAspectRatioMeetOrSlice aMeetOrSlice,
                       TSVGBufferQuality aQuality, bool aPreserveContent) {
  SVGRenderToBitmap(aRoot, aBitmap, 1, aRenderOptions, aAutoViewBox, aAlign, aMeetOrSlice, aQuality,
                    aPreserveContent);
}

void SVGRenderToCmdList(ISVGRoot* aRoot, ISVGRenderContextCmdList* aCmdList, int aWidth, int aHeight,
                        TSVGRenderOptions aRenderOptions, TSVGTextFormattingOptions aTextFormattingOptions,
                        bool aAutoViewBox, TSVGAspectRatioAlign aAlign, TSVGAspectRatioMeetOrSlice aMeetOrSlice,
                        TSVGBufferQuality aQuality) {
  if (!aCmdList || aWidth <= 0 || aHeight <= 0) return;
  RefPtr<ISVGRenderContext> rc = TSVGRenderContextManager::CreateRenderContextCmdList(
      aCmdList, aWidth, aHeight, aQuality, aTextFormattingOptions);
  InScene(*rc, [&] {
    SVGRenderToRenderContext(aRoot, rc.get(), aWidth, aHeight, aRenderOptions, aAutoViewBox, aAlign, aMeetOrSlice);
  });
}

}  // namespace vekt::vcl
