/*
 * Brings a filter input into an output buffer's colour format and coordinates and draws it there,
 * shifted, or floods a buffer with transparent black.
 */
#include "Common/Filters/FilterDraw.h"

#include <cmath>

#include "Common/Elements/RenderState.h"

namespace vekt {

RefPtr<ISVGBuffer> SVGBufferInFormat(ISVGBuffer* aIn, TSVGColorSpace aColorSpace, bool aPremultiplied) {
  if (aIn == nullptr) return nullptr;
  if (aIn->GetColorSpace() == aColorSpace && aIn->GetPremultiplied() == aPremultiplied) return RefPtr<ISVGBuffer>(aIn);
  RefPtr<ISVGBuffer> copy = aIn->CreateCopy(true);
  copy->Convert(aColorSpace, aPremultiplied);
  return copy;
}

TSVGRect SVGRectInBuffer(ISVGBuffer* aIn, ISVGBuffer* aOut) {
  TSVGRect rect = aIn->GetAbsRect();
  const TSVGRect outRect = aOut->GetAbsRect();
  // An input whose absolute left is 30, in an output that starts at 10, lands at 20; one that
  // starts further left than the output gets a negative position.
  rect.Offset(-outRect.Left, -outRect.Top);
  return rect;
}

void SVGDrawInputMoved(ISVGBuffer* aIn, ISVGRenderBuffer* aOut, double aShiftX, double aShiftY) {
  TSVGRect dest = SVGRectInBuffer(aIn, aOut);
  dest.Offset(aShiftX, aShiftY);
  RefPtr<ISVGRenderContext> rc = aOut->GetRC();
  TSVGSceneScope scene(rc.get());
  if (!scene.Begun()) return;
  rc->Clear(0);
  const TSVGRect outArea{0, 0, static_cast<double>(aOut->GetWidth()), static_cast<double>(aOut->GetHeight())};
  // The clear comes before this test, so a skipped draw still leaves a defined, empty result. A
  // shift that is not finite ends here too, and no converted copy is made for an input that would
  // not show.
  if (std::isfinite(dest.Left) && std::isfinite(dest.Top) && TSVGRect::Intersects(dest, outArea)) {
    RefPtr<ISVGBuffer> source = SVGBufferInFormat(aIn, aOut->GetColorSpace(), aOut->GetPremultiplied());
    source->DrawBuffer(aOut, source->GetSrceRect(), dest, 1);
  }
  scene.End();
}

bool SVGFilterTransparent(ISVGRenderContext* aRC, ISVGBuffer* aOut) { return aRC && aRC->FilterFlood(aOut, 0); }

}  // namespace vekt
