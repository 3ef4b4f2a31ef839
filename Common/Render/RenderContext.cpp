/*
 * Supplies the shared behaviour of render contexts: scene handlers, saving through the context's
 * bitmap, and masking. The mask methods map the mask first and the pixels to change second, run a
 * kernel, then release the maps in reverse order; if either map fails, the pixels are left alone.
 */
#include "Common/Render/RenderContext.h"

#include "Common/Render/FilterKernels.h"

namespace vekt {

void TSVGBaseRenderContext::ApplyStroke(ISVGBrush* aStroke, double aStrokeThickness, double aStrokeOpacity,
                                        double aOpacity, TSVGStrokeCap aStrokeCap, TSVGStrokeJoin aStrokeJoin,
                                        double aStrokeMiterLimit) {
  ApplyStroke(aStroke, aStrokeThickness, aStrokeOpacity, aOpacity, aStrokeCap, aStrokeJoin, aStrokeMiterLimit,
              TSVGDimArray{}, 0.0);
}

void TSVGBaseRenderContext::SaveToFile(const std::string& aFilename) {
  RefPtr<ISVGBitmap> bitmap = GetBitmap();
  if (bitmap) bitmap->SaveToFile(aFilename);
}

void TSVGBaseRenderContext::DrawCmdList(ISVGRenderContextCmdList*, const TSVGRect&) {
  throw Exception("Draw command list is not implemented for this render context.");
}

bool TSVGBaseRenderContext::DoBeginScene() {
  // The handler is optional and cannot veto the scene: the answer is true with or without one.
  if (FOnBeginScene) FOnBeginScene(this);
  return true;
}

int TSVGBaseRenderContext::DoEndScene() {
  if (FOnEndScene) FOnEndScene(this);
  return 0;
}

void TSVGBaseRenderContext::AlphaMask(ISVGBuffer* aMask) {
  if (aMask == nullptr) return;
  TSVGMapGuard mask(aMask);
  if (!mask.Map(maRead)) return;
  TSVGMapGuard self(this);
  if (!self.Map(maReadWrite)) {
    mask.Release();
    return;
  }
  SVGAlphaMask(*self, *mask);
  self.Release();
  mask.Release();
}

void TSVGBaseRenderContext::LuminanceToAlphaMask(ISVGBuffer* aDest, ISVGBuffer* aMask, TSVGColorSpace aColorSpace) {
  if (aDest == nullptr || aMask == nullptr) return;
  // For a destination at (30, 20) and a mask at (10, 5) the offset is (20, 15), the destination's
  // origin as seen from the mask.
  const TSVGPoint offset = aDest->GetDestRect().TopLeft() - aMask->GetDestRect().TopLeft();
  // Read before MapConvert changes the pixel format, so that the original format can be restored
  // afterwards.
  const TSVGColorSpace destColorSpace = aDest->GetColorSpace();
  const bool destPremultiplied = aDest->GetPremultiplied();

  TSVGMapGuard mask(aMask);
  if (!mask.MapConvert(aColorSpace, true, maRead)) return;
  // aDest draws into this context, so its map holds this context's pixels.
  // It goes back through aDest, the object that produced it.
  TSVGMapGuard dest(aDest);
  if (!dest.MapConvert(aColorSpace, true, maReadWrite)) {
    mask.Release();
    return;
  }
  render::TSVGFilterLuminanceToAlphaMask(*mask, offset.Round(), *dest).Execute();
  // Has to happen while the buffer is still mapped, hence before Release.
  dest->Convert(destColorSpace, destPremultiplied);
  dest.Release();
  mask.Release();
}

}  // namespace vekt
