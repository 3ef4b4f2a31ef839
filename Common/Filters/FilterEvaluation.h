#pragma once
// The record of one application of a filter. TSVGFilter::Apply makes it on
// the stack and hands it to every primitive it evaluates: the standard
// inputs (made on first use), the primitives' results by position, the
// lookups from a primitive to its position and from a result name to the
// primitives that carry it, and the regions every primitive measures
// against. Nothing of an evaluation is kept on the elements, so a filter
// reached again in another evaluation (or another render) starts afresh.
//
// The buffers an evaluation makes count against the render's budget of
// filter buffer pixels held at once while they exist. A result is given up
// once the last primitive that reads it has run, and a standard input once
// its last reader has: a long chain holds a few buffers at a time, not one
// for every primitive.

#include <string>
#include <unordered_map>
#include <vector>

#include "Common/Attributes/StyleRecord.h"
#include "Common/Core/IntfPaintServers.h"

namespace vekt {

class TSVGFilter;
class TSVGFilterPrimitive;

// The order a filter's primitives run in and what each holds: which
// primitive each reads its inputs from, when each result and standard
// input is last read (and so can be given up) and the most buffers held at
// once. It depends on the primitives alone, so measuring a filter's
// buffers needs no evaluation; an evaluation runs by one.
class TFilterPlan {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // aPrimitives are the primitives of a filter's chain in document order.
  explicit TFilterPlan(std::vector<RefPtr<ISVGFilterPrimitive>> aPrimitives);

  const std::vector<RefPtr<ISVGFilterPrimitive>>& Primitives() const noexcept { return FPrimitives; }
  size_t Count() const noexcept { return FPrimitives.size(); }
  // The position of aPrimitive; Count() for one that is not in the list.
  size_t PositionOf(const ISVGFilterPrimitive* aPrimitive) const;
  // The primitive before aPrimitive; null for the first or a stranger.
  ISVGFilterPrimitive* Previous(const ISVGFilterPrimitive* aPrimitive) const;
  // The nearest primitive before aPrimitive whose result is aName.
  ISVGFilterPrimitive* Find(const ISVGFilterPrimitive* aPrimitive, const std::string& aName) const;
  // The primitive whose result aReader reads under aName (an in, in2 or a
  // merge node's in that is no standard input keyword): the nearest
  // earlier primitive whose result is aName, or the previous primitive for
  // an empty name or a name no earlier primitive gives. Null for the first
  // primitive, which reads SourceGraphic then.
  ISVGFilterPrimitive* InputOf(const ISVGFilterPrimitive* aReader, const std::string& aName) const;
  // The first of the results no primitive after the one at aPosition
  // reads, and the one after aResult among them; kNone ends the list.
  size_t FirstReleased(size_t aPosition) const noexcept { return FReleaseFirst[aPosition]; }
  size_t NextReleased(size_t aResult) const noexcept { return FReleaseNext[aResult]; }
  // The position of the last reader of a standard input; kNone for none.
  size_t InputLastReader(TSVGFilterIn aKind) const noexcept { return FInputLastReader[aKind]; }
  // The most buffers over the region a run of the primitives holds at
  // once: the results still to be read, the one being made (and for a
  // merge the one it is laying its next node into), the standard inputs.
  double PeakBuffers() const noexcept { return FPeakBuffers; }

 private:
  // Works out which primitive reads each result and standard input last.
  void PlanLifetimes();

  std::vector<RefPtr<ISVGFilterPrimitive>> FPrimitives;
  std::unordered_map<const ISVGFilterPrimitive*, size_t> FPosition;
  std::unordered_map<std::string, std::vector<size_t>> FNamed;
  // The results given up after each position: the first in FReleaseFirst,
  // the next after it in FReleaseNext.
  std::vector<size_t> FReleaseFirst;
  std::vector<size_t> FReleaseNext;
  // Indexed by TSVGFilterIn, fiSourceGraphic to fiStrokePaint.
  size_t FInputLastReader[fiStrokePaint + 1];
  double FPeakBuffers = 0;
};

class TFilterEvaluation {
 public:
  // What one primitive produced in this evaluation.
  struct TResult {
    bool Evaluated = false;
    bool Produced = false;
    // The subregion measured for the primitive, undefined until asked for.
    TSVGRect SubRegion = TSVGRect::CreateUndefined();
    // The region of the output, as the primitive left it.
    TSVGRect OutRegion = TSVGRect::CreateUndefined();
    RefPtr<ISVGBuffer> Output;
  };

  // aPlan orders the primitives of aFilter's chain; aFilter is the filter
  // applied (its units and its name in messages).
  // The root's current style is the filtered object's: its fill and stroke
  // make the paint inputs. aArea is the part of aEffectsRegion whose pixels
  // are computed: the whole region, or the part of it that can show.
  TFilterEvaluation(TSVGFilter& aFilter, ISVGRoot* aRoot, const TSVGRect& aEffectsRegion, const TSVGRect& aArea,
                    const TSVGRect& aObjectBBox, TFilterPlan aPlan);
  TFilterEvaluation(const TFilterEvaluation&) = delete;
  TFilterEvaluation& operator=(const TFilterEvaluation&) = delete;

  TSVGFilter& Filter() const noexcept { return FFilter; }
  // The region whose extent default subregions, paint inputs and images
  // are measured against.
  const TSVGRect& EffectsRegion() const noexcept { return FEffectsRegion; }
  // The part of it that buffers cover. Cutting it changes which pixels are
  // computed, not their values.
  const TSVGRect& Area() const noexcept { return FArea; }
  const TSVGRect& ObjectBBox() const noexcept { return FObjectBBox; }
  TSVGObjectUnits PrimitiveUnits() const noexcept { return FPrimitiveUnits; }

  const std::vector<RefPtr<ISVGFilterPrimitive>>& Primitives() const noexcept { return FPlan.Primitives(); }
  size_t PositionOf(const ISVGFilterPrimitive* aPrimitive) const { return FPlan.PositionOf(aPrimitive); }
  size_t Count() const noexcept { return FPlan.Count(); }
  ISVGFilterPrimitive* Previous(const ISVGFilterPrimitive* aPrimitive) const { return FPlan.Previous(aPrimitive); }
  ISVGFilterPrimitive* Find(const ISVGFilterPrimitive* aPrimitive, const std::string& aName) const {
    return FPlan.Find(aPrimitive, aName);
  }
  // The result slot of the primitive at aPosition (< Count()).
  TResult& ResultAt(size_t aPosition) { return FResults[aPosition]; }
  // See TFilterPlan::InputOf.
  ISVGFilterPrimitive* InputOf(const ISVGFilterPrimitive* aReader, const std::string& aName) const {
    return FPlan.InputOf(aReader, aName);
  }
  // Gives up the results and standard inputs that no primitive after the
  // one at aPosition reads, once it has run (primitives run in document
  // order).
  void Ran(size_t aPosition);

  // A standard input (SourceGraphic ... StrokePaint) over the area, made on
  // first use; null when the area is empty, there is
  // nothing to read it from or its buffer does not fit the budget.
  RefPtr<ISVGBuffer> StandardInput(ISVGRoot* aRoot, TSVGFilterIn aKind);
  // A transparent buffer over the area, made on first use: what a
  // primitive reads from an earlier result whose region holds no pixel.
  RefPtr<ISVGBuffer> TransparentInput(ISVGRoot* aRoot);

  // A buffer over aRect (user units under the current matrix) clipped to
  // aParent, whose pixels count against the render's budget until it is
  // freed; null when they do not fit (the render stops then). A render
  // buffer has a context to draw into.
  RefPtr<ISVGBuffer> MakeBuffer(ISVGRoot* aRoot, ISVGRenderBuffer* aParent, const TSVGRect& aRect,
                                TSVGColorSpace aColorSpace, bool aPremultiplied);
  RefPtr<ISVGRenderBuffer> MakeRenderBuffer(ISVGRoot* aRoot, ISVGRenderBuffer* aParent, const TSVGRect& aRect,
                                            TSVGColorSpace aColorSpace, bool aPremultiplied);
  // Counts aWork units of filter work against the render's budget, before
  // the work is done; False when it does not fit (the render stops then).
  // A unit is about one simple pass over one device pixel, such as a copy
  // or a composite of it: each primitive counts its own loops in these
  // units (TSVGFilterPrimitive::ReserveWork).
  bool ReserveWork(ISVGRoot* aRoot, double aWork);

 private:
  // A copy of aFrom's pixels under the area.
  RefPtr<ISVGBuffer> CopyRegion(ISVGRoot* aRoot, ISVGRenderBuffer* aFrom);
  RefPtr<ISVGBuffer> AlphaOf(ISVGRoot* aRoot, ISVGBuffer* aBuffer);
  // The image (SourceGraphic, BackgroundImage) an alpha input is made from:
  // held on when a primitive still to run reads it, else made for the
  // moment (again, when it was given up already).
  RefPtr<ISVGBuffer> ImageOfAlpha(ISVGRoot* aRoot, TSVGFilterIn aKind);
  // The current fill or stroke paint spread over the effects region, drawn
  // over the area.
  RefPtr<ISVGBuffer> PaintInput(ISVGRoot* aRoot, bool aStroke);

  TSVGFilter& FFilter;
  TSVGRect FEffectsRegion;
  TSVGRect FArea;
  TSVGRect FObjectBBox;
  TSVGObjectUnits FPrimitiveUnits;
  TFilterPlan FPlan;
  std::vector<TResult> FResults;
  // The primitives that have run (Ran).
  size_t FRan = 0;
  // The filtered object's style; the filter element's is current while
  // the primitives run.
  TSVGStyleAttributeRec FTargetStyle;
  // Indexed by TSVGFilterIn, fiSourceGraphic to fiStrokePaint.
  RefPtr<ISVGBuffer> FInputs[fiStrokePaint + 1];
  RefPtr<ISVGBuffer> FTransparent;
};

}  // namespace vekt
