/*
 * Works out how long each result and standard input of a filter run is needed, and makes, caches
 * and drops their buffers accordingly. The plan indexes the primitives by position and result name
 * first, because its lifetime pass resolves inputs through those indexes. During a run, standard
 * inputs are made when first asked for and kept in slots; after each primitive, Ran follows the
 * plan's release lists and empties the slots that no later primitive reads. Buffers are wrapped so
 * that their pixels are charged to the render's budget when made and given back when the last
 * reference goes.
 */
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

// A filter buffer whose pixels count against the render's budget of filter
// buffer pixels held at once, from when they are charged until it is freed.
template <class TBase>
class TChargedBuffer final : public TBase {
 public:
  using TBase::TBase;
  // A buffer whose charge was refused still has a null FBudget, so it gives nothing back. The
  // budget is reached through a plain pointer and must outlive the buffer.
  ~TChargedBuffer() override {
    if (FBudget) SVGReleaseFilterBufferPixels(*FBudget, FPixels);
  }

  // False when the pixels do not fit: the render stops then.
  bool Charge(ISVGRoot* aRoot, ISVGElement* aFilter) {
    const double pixels = BufferPixels(*this);
    if (!SVGChargeWork(aRoot, aFilter, dkFilterBufferPixels, pixels)) return false;
    FBudget = &aRoot->GetRenderState().Budget;
    // Kept so that the destructor returns exactly the amount that was charged.
    FPixels = pixels;
    return true;
  }

 private:
  TSVGWorkBudget* FBudget = nullptr;
  double FPixels = 0;
};

}  // namespace

TFilterPlan::TFilterPlan(std::vector<RefPtr<ISVGFilterPrimitive>> aPrimitives) : FPrimitives(std::move(aPrimitives)) {
  FPosition.reserve(FPrimitives.size());
  for (size_t i = 0; i < FPrimitives.size(); ++i) {
    FPosition.emplace(FPrimitives[i].get(), i);
    // Positions are appended in ascending order, which the binary search in Find relies on.
    FNamed[FPrimitives[i]->GetResultName()].push_back(i);
  }
  PlanLifetimes();
}

void TFilterPlan::PlanLifetimes() {
  const size_t count = FPrimitives.size();
  // Every result is read last by its own primitive unless a later one
  // reads it; the last primitive's result is taken by the caller.
  std::vector<size_t> lastReader(count);
  for (size_t i = 0; i < count; ++i) lastReader[i] = i;
  std::fill(std::begin(FInputLastReader), std::end(FInputLastReader), kNone);
  std::vector<bool> extraBuffer(count, false);
  for (size_t i = 0; i < count; ++i) {
    auto* primitive = dynamic_cast<TSVGFilterPrimitive*>(FPrimitives[i].get());
    if (!primitive) continue;
    const std::vector<std::string> names = primitive->InputNames();
    // A merge lays each node into a new buffer over what the nodes before
    // it made.
    extraBuffer[i] = primitive->GetElementType() == elFeMerge && !names.empty();
    for (const std::string& name : names) {
      TSVGFilterIn kind = ParseFilterIn(name);
      if (kind == fiFilterPrimitiveReference) {
        if (auto* input = dynamic_cast<TSVGFilterPrimitive*>(InputOf(primitive, name))) {
          // Readers are visited in ascending order, so overwriting leaves the last one. A
          // primitive that reads the same result twice changes nothing.
          lastReader[PositionOf(input)] = i;
          continue;
        }
        // A reference that resolves to no primitive, as for the first one in the list, counts as a
        // read of SourceGraphic and so keeps that input alive.
        kind = fiSourceGraphic;
      }
      FInputLastReader[kind] = i;
    }
  }
  FReleaseFirst.assign(count, kNone);
  FReleaseNext.assign(count, kNone);
  std::vector<size_t> released(count, 0);
  // Builds one linked list per reader inside two flat arrays. Going backwards and putting each
  // result at the front leaves every list in ascending order. With three results all last read by
  // primitive 2, FReleaseFirst[2] is 0 and FReleaseNext runs 0 to 1, 1 to 2, 2 to kNone.
  for (size_t i = count; i-- > 0;) {
    FReleaseNext[i] = FReleaseFirst[lastReader[i]];
    FReleaseFirst[lastReader[i]] = i;
    ++released[lastReader[i]];
  }
  double inputs = 0;
  // Each input that is read counts as held for the whole run, whenever it is made or dropped, so
  // the peak may be overestimated but needs no timing of the inputs.
  for (size_t reader : FInputLastReader) inputs += reader != kNone ? 1 : 0;
  // An alpha input is made from its image, which is held while it is.
  if (FInputLastReader[fiSourceAlpha] != kNone && FInputLastReader[fiSourceGraphic] == kNone) inputs += 1;
  if (FInputLastReader[fiBackgroundAlpha] != kNone && FInputLastReader[fiBackgroundImage] == kNone) inputs += 1;
  double held = 0;
  for (size_t i = 0; i < count; ++i) {
    // The new result is counted before the released ones are subtracted, since a primitive's
    // inputs must exist while it writes its output. In a chain of three where each reads the one
    // before, held is 1, 2, 2 at its highest in each step, so the peak is 2; SourceGraphic read by
    // the first makes it 3.
    held += 1;
    FPeakBuffers = std::max(FPeakBuffers, held + (extraBuffer[i] ? 1 : 0));
    held -= static_cast<double>(released[i]);
  }
  FPeakBuffers += inputs;
}

ISVGFilterPrimitive* TFilterPlan::InputOf(const ISVGFilterPrimitive* aReader, const std::string& aName) const {
  // A name no earlier primitive gives is read as no name: the previous
  // result, as SVG 1.1 says and browsers do (editors' filter presets name
  // results that are never made), SourceGraphic for the first.
  ISVGFilterPrimitive* input = aName.empty() ? nullptr : Find(aReader, aName);
  return input ? input : Previous(aReader);
}

size_t TFilterPlan::PositionOf(const ISVGFilterPrimitive* aPrimitive) const {
  const auto it = FPosition.find(aPrimitive);
  return it == FPosition.end() ? FPrimitives.size() : it->second;
}

ISVGFilterPrimitive* TFilterPlan::Previous(const ISVGFilterPrimitive* aPrimitive) const {
  const size_t position = PositionOf(aPrimitive);
  // PositionOf gives the count for a primitive that is not in the list, so the second test turns
  // strangers away before the index is used.
  if (position == 0 || position >= FPrimitives.size()) return nullptr;
  return FPrimitives[position - 1].get();
}

ISVGFilterPrimitive* TFilterPlan::Find(const ISVGFilterPrimitive* aPrimitive, const std::string& aName) const {
  const size_t position = PositionOf(aPrimitive);
  const auto it = FNamed.find(aName);
  if (it == FNamed.end() || position >= FPrimitives.size()) return nullptr;
  // The positions are ascending: take the last one before the reference.
  const auto after = std::lower_bound(it->second.begin(), it->second.end(), position);
  if (after == it->second.begin()) return nullptr;
  return FPrimitives[*std::prev(after)].get();
}

// FResults is sized from FPlan, not from aPlan, which has been moved from by then; this depends on
// FPlan being declared before FResults. The style is saved here, so the filtered object's style
// must still be current when the evaluation is made.
TFilterEvaluation::TFilterEvaluation(TSVGFilter& aFilter, ISVGRoot* aRoot, const TSVGRect& aEffectsRegion,
                                     const TSVGRect& aArea, const TSVGRect& aObjectBBox, TFilterPlan aPlan)
    : FFilter(aFilter),
      FEffectsRegion(aEffectsRegion),
      FArea(aArea),
      FObjectBBox(aObjectBBox),
      FPrimitiveUnits(aFilter.GetRefPrimitiveUnits(aRoot)),
      FPlan(std::move(aPlan)),
      FResults(FPlan.Count()),
      FTargetStyle(aRoot->CSASave()) {}

void TFilterEvaluation::Ran(size_t aPosition) {
  if (aPosition >= FPlan.Count()) return;
  FRan = aPosition + 1;
  // A result nobody else reads is in its own primitive's list, and so is the last primitive's: its
  // output has to be taken before Ran is called for it. Only the buffer goes; the flags and
  // regions of the result stay readable.
  for (size_t i = FPlan.FirstReleased(aPosition); i != TFilterPlan::kNone; i = FPlan.NextReleased(i))
    FResults[i].Output = nullptr;
  for (size_t kind = 0; kind <= fiStrokePaint; ++kind) {
    if (FPlan.InputLastReader(static_cast<TSVGFilterIn>(kind)) == aPosition) FInputs[kind] = nullptr;
  }
}

bool TFilterEvaluation::ReserveWork(ISVGRoot* aRoot, double aWork) {
  // Work is charged under a different kind from buffer pixels, and nothing here gives it back.
  return SVGChargeWork(aRoot, &FFilter, dkFilterDrawPixels, aWork);
}

RefPtr<ISVGBuffer> TFilterEvaluation::MakeBuffer(ISVGRoot* aRoot, ISVGRenderBuffer* aParent, const TSVGRect& aRect,
                                                 TSVGColorSpace aColorSpace, bool aPremultiplied) {
  auto buffer = MakeRef<TChargedBuffer<TSVGBitmapBuffer>>(aParent, aRect, aColorSpace, aPremultiplied, true);
  // The charge follows construction because it is measured on the finished buffer. When it is
  // refused, the buffer is freed on return.
  if (!buffer->Charge(aRoot, &FFilter)) return nullptr;
  return buffer;
}

RefPtr<ISVGRenderBuffer> TFilterEvaluation::MakeRenderBuffer(ISVGRoot* aRoot, ISVGRenderBuffer* aParent,
                                                             const TSVGRect& aRect, TSVGColorSpace aColorSpace,
                                                             bool aPremultiplied) {
  auto buffer = MakeRef<TChargedBuffer<TSVGRenderBuffer>>(aParent, aRect, aColorSpace, aPremultiplied, true);
  if (!buffer->Charge(aRoot, &FFilter)) return nullptr;
  return buffer;
}

RefPtr<ISVGBuffer> TFilterEvaluation::CopyRegion(ISVGRoot* aRoot, ISVGRenderBuffer* aFrom) {
  if (!aFrom || IsRegionEmpty(FArea)) return nullptr;
  RefPtr<ISVGBuffer> buffer = MakeBuffer(aRoot, aFrom, FArea, aFrom->GetColorSpace(), aFrom->GetPremultiplied());
  if (!buffer || buffer->GetIsEmpty()) return nullptr;
  buffer->CopyFrom(aFrom, TSVGPoint{0, 0}, buffer->GetDestRect());
  return buffer;
}

RefPtr<ISVGBuffer> TFilterEvaluation::AlphaOf(ISVGRoot* aRoot, ISVGBuffer* aBuffer) {
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  if (!aBuffer || !target || !rc) return nullptr;
  RefPtr<ISVGBuffer> alpha =
      MakeBuffer(aRoot, target.get(), FArea, aBuffer->GetColorSpace(), aBuffer->GetPremultiplied());
  if (!alpha) return nullptr;
  rc->FilterColorMatrixAlphaMask(aBuffer, alpha.get());
  return alpha;
}

RefPtr<ISVGBuffer> TFilterEvaluation::StandardInput(ISVGRoot* aRoot, TSVGFilterIn aKind) {
  // Any other kind is read as SourceGraphic, which also keeps the index within FInputs.
  if (aKind < fiSourceGraphic || aKind > fiStrokePaint) aKind = fiSourceGraphic;
  // The slot is held by reference while an alpha input fetches its image through this same method;
  // that call fills a different element of a fixed array, so the reference stays valid. A failed
  // attempt leaves the slot null, and the next request tries again.
  RefPtr<ISVGBuffer>& slot = FInputs[aKind];
  if (slot) return slot;
  switch (aKind) {
    case fiSourceAlpha: slot = AlphaOf(aRoot, ImageOfAlpha(aRoot, fiSourceGraphic).get()); break;
    case fiBackgroundImage: {
      RefPtr<ISVGRenderBuffer> background = aRoot->GetCBB();
      slot = CopyRegion(aRoot, background ? background.get() : aRoot->GetCGB().get());
      break;
    }
    case fiBackgroundAlpha: slot = AlphaOf(aRoot, ImageOfAlpha(aRoot, fiBackgroundImage).get()); break;
    case fiFillPaint: slot = PaintInput(aRoot, false); break;
    case fiStrokePaint: slot = PaintInput(aRoot, true); break;
    default: slot = CopyRegion(aRoot, aRoot->GetCGB().get()); break;
  }
  return slot;
}

RefPtr<ISVGBuffer> TFilterEvaluation::ImageOfAlpha(ISVGRoot* aRoot, TSVGFilterIn aKind) {
  const size_t lastReader = FPlan.InputLastReader(aKind);
  // Must be worked out before StandardInput fills the slot, or the image would always look held.
  // FRan is the position of the primitive now running: at 2, an image last read by 1 is dropped
  // again below, while one last read by 2 or 4 stays.
  const bool heldAfter = FInputs[aKind] || (lastReader != TFilterPlan::kNone && lastReader >= FRan);
  RefPtr<ISVGBuffer> image = StandardInput(aRoot, aKind);
  if (!heldAfter) FInputs[aKind] = nullptr;
  return image;
}

RefPtr<ISVGBuffer> TFilterEvaluation::TransparentInput(ISVGRoot* aRoot) {
  if (FTransparent) return FTransparent;
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  if (!target || !rc || IsRegionEmpty(FArea)) return nullptr;
  RefPtr<ISVGBuffer> buffer = MakeBuffer(aRoot, target.get(), FArea, csSRGB, true);
  if (!buffer || buffer->GetIsEmpty()) return nullptr;
  if (!SVGFilterTransparent(rc.get(), buffer.get())) return nullptr;
  // Stored only once the flood has succeeded, so a buffer with undefined contents is never handed
  // out later. Ran does not touch it, and it stays charged for the rest of the evaluation.
  FTransparent = buffer;
  return FTransparent;
}

}  // namespace vekt
