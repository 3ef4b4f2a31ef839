#include "Common/Filters/FilterEvaluation.h"

#include <algorithm>
#include <iterator>

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/RenderState.h"
#include "Common/Filters/Filter.h"
#include "Common/Filters/FilterDraw.h"
#include "Common/Filters/FilterPrimitive.h"
#include "Common/Render/Buffers.h"

namespace vekt {

namespace {

bool IsRegionEmpty(const TSVGRect& aRect) { return RectIsUndefined(aRect) || aRect.IsEmpty(); }

}  // namespace

TFilterEvaluation::TFilterEvaluation(TSVGFilter& aFilter, ISVGRoot* aRoot, const TSVGRect& aEffectsRegion,
                                     const TSVGRect& aArea, const TSVGRect& aObjectBBox,
                                     std::vector<RefPtr<ISVGFilterPrimitive>> aPrimitives)
    : FFilter(aFilter),
      FEffectsRegion(aEffectsRegion),
      FArea(aArea),
      FObjectBBox(aObjectBBox),
      FPrimitiveUnits(aFilter.GetRefPrimitiveUnits(aRoot)),
      FPrimitives(std::move(aPrimitives)),
      FResults(FPrimitives.size()),
      FTargetStyle(aRoot->CSASave()) {
  FPosition.reserve(FPrimitives.size());
  for (size_t i = 0; i < FPrimitives.size(); ++i) {
    FPosition.emplace(FPrimitives[i].get(), i);
    FNamed[FPrimitives[i]->GetResultName()].push_back(i);
  }
}

size_t TFilterEvaluation::PositionOf(const ISVGFilterPrimitive* aPrimitive) const {
  const auto it = FPosition.find(aPrimitive);
  return it == FPosition.end() ? FPrimitives.size() : it->second;
}

ISVGFilterPrimitive* TFilterEvaluation::Previous(const ISVGFilterPrimitive* aPrimitive) const {
  const size_t position = PositionOf(aPrimitive);
  if (position == 0 || position >= FPrimitives.size()) return nullptr;
  return FPrimitives[position - 1].get();
}

ISVGFilterPrimitive* TFilterEvaluation::Find(const ISVGFilterPrimitive* aPrimitive, const std::string& aName) const {
  const size_t position = PositionOf(aPrimitive);
  const auto it = FNamed.find(aName);
  if (it == FNamed.end() || position >= FPrimitives.size()) return nullptr;
  // The positions are ascending: take the last one before the reference.
  const auto after = std::lower_bound(it->second.begin(), it->second.end(), position);
  if (after == it->second.begin()) return nullptr;
  return FPrimitives[*std::prev(after)].get();
}

bool TFilterEvaluation::ReserveWork(ISVGRoot* aRoot, double aWork) {
  return SVGChargeWork(aRoot, &FFilter, dkFilterDrawPixels, aWork);
}

bool TFilterEvaluation::ReserveBufferPixels(ISVGRoot* aRoot, double aPixels) {
  return SVGChargeWork(aRoot, &FFilter, dkFilterBufferPixels, aPixels);
}

RefPtr<ISVGBuffer> TFilterEvaluation::CopyRegion(ISVGRoot* aRoot, ISVGRenderBuffer* aFrom) {
  if (!aFrom || IsRegionEmpty(FArea)) return nullptr;
  RefPtr<TSVGBitmapBuffer> buffer = MakeRef<TSVGBitmapBuffer>(aFrom, FArea, aFrom->GetColorSpace(),
                                                              aFrom->GetPremultiplied(), true);
  if (buffer->GetIsEmpty() || !ReserveBufferPixels(aRoot, BufferPixels(*buffer))) return nullptr;
  buffer->CopyFrom(aFrom, TSVGPoint{0, 0}, buffer->GetDestRect());
  return buffer;
}

RefPtr<ISVGBuffer> TFilterEvaluation::AlphaOf(ISVGRoot* aRoot, ISVGBuffer* aBuffer) {
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  if (!aBuffer || !target || !rc) return nullptr;
  RefPtr<TSVGBitmapBuffer> alpha = MakeRef<TSVGBitmapBuffer>(target.get(), FArea, aBuffer->GetColorSpace(),
                                                             aBuffer->GetPremultiplied(), true);
  if (!ReserveBufferPixels(aRoot, BufferPixels(*alpha))) return nullptr;
  rc->FilterColorMatrixAlphaMask(aBuffer, alpha.get());
  return alpha;
}

RefPtr<ISVGBuffer> TFilterEvaluation::StandardInput(ISVGRoot* aRoot, TSVGFilterIn aKind) {
  if (aKind < fiSourceGraphic || aKind > fiStrokePaint) aKind = fiSourceGraphic;
  RefPtr<ISVGBuffer>& slot = FInputs[aKind];
  if (slot) return slot;
  switch (aKind) {
    case fiSourceAlpha: slot = AlphaOf(aRoot, StandardInput(aRoot, fiSourceGraphic).get()); break;
    case fiBackgroundImage: {
      RefPtr<ISVGRenderBuffer> background = aRoot->GetCBB();
      slot = CopyRegion(aRoot, background ? background.get() : aRoot->GetCGB().get());
      break;
    }
    case fiBackgroundAlpha: slot = AlphaOf(aRoot, StandardInput(aRoot, fiBackgroundImage).get()); break;
    case fiFillPaint: slot = PaintInput(aRoot, false); break;
    case fiStrokePaint: slot = PaintInput(aRoot, true); break;
    default: slot = CopyRegion(aRoot, aRoot->GetCGB().get()); break;
  }
  return slot;
}

RefPtr<ISVGBuffer> TFilterEvaluation::TransparentInput(ISVGRoot* aRoot) {
  if (FTransparent) return FTransparent;
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  if (!target || !rc || IsRegionEmpty(FArea)) return nullptr;
  RefPtr<TSVGBitmapBuffer> buffer = MakeRef<TSVGBitmapBuffer>(target.get(), FArea, csSRGB, true, true);
  if (buffer->GetIsEmpty() || !ReserveBufferPixels(aRoot, BufferPixels(*buffer))) return nullptr;
  if (!SVGFilterTransparent(rc.get(), buffer.get())) return nullptr;
  FTransparent = buffer;
  return FTransparent;
}

}  // namespace vekt
