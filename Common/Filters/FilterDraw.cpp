#include "Common/Filters/FilterDraw.h"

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
  rect.Offset(-outRect.Left, -outRect.Top);
  return rect;
}

}  // namespace vekt
