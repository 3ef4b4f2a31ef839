#pragma once
// The filter element. An object whose filter property names it is painted
// into a buffer sized by the filter's effects region; Apply then evaluates
// the graph of primitives by pulling on the last one and replaces the
// buffer's contents by its result.
//
// Everything one application reads and makes (the standard inputs, the
// primitives' results, the lookups of the graph) lives in the
// TFilterEvaluation that Apply makes for it (FilterEvaluation.h). Attributes
// and the primitive list are read along the href chain (HRefChain.h), which
// refuses cycles and over-long chains with one logged line.

#include <string>
#include <vector>

#include "Common/Core/IntfPaintServers.h"
#include "Common/Elements/ElementCore.h"
#include "Common/PaintServers/HRefChain.h"

namespace vekt {

class TFilterPlan;

class TSVGFilter : public TSVGElement, public virtual ISVGFilter, public TSVGChainedServer {
 public:
  // Filter buffers larger than this on a side or in all are clipped to the
  // visible area, or skipped when that is still too large.
  static constexpr double kMaxBufferSide = 16384;
  static constexpr double kMaxBufferPixels = double{int64_t{1} << 26};

  using TSVGElement::TSVGElement;
  void AfterConstruction() override;

  TSVGIri GetHRef() override;
  void SetHRef(const TSVGIri& aValue) override;

  // The attribute on this filter or, failing that, on the first filter of
  // the chain that has it.
  RefPtr<ISVGAttribute> GetAttributeRef(ISVGRoot* aRoot, const std::string& aName) override;
  // The primitives of the first filter of the chain that has child
  // elements, in document order.
  std::vector<RefPtr<ISVGFilterPrimitive>> GetRefList(ISVGRoot* aRoot) override;
  RefPtr<ISVGFilter> GetRefFilter(ISVGRoot* aRoot) override;
  // Chain values; defaults -10%, -10%, 120%, 120%, objectBoundingBox,
  // userSpaceOnUse and no resolution.
  TSVGDimension GetRefX(ISVGRoot* aRoot) override;
  TSVGDimension GetRefY(ISVGRoot* aRoot) override;
  TSVGDimension GetRefWidth(ISVGRoot* aRoot) override;
  TSVGDimension GetRefHeight(ISVGRoot* aRoot) override;
  TSVGObjectUnits GetRefFilterUnits(ISVGRoot* aRoot) override;
  TSVGObjectUnits GetRefPrimitiveUnits(ISVGRoot* aRoot) override;
  TSVGNumberArray GetRefFilterRes(ISVGRoot* aRoot) override;

  // The effects region of the root's current bounding box, in user units.
  // A region whose device size exceeds the buffer limits is clipped to the
  // visible area; when that is still too large it is undefined (the object
  // is not drawn) and a line is logged.
  TSVGRect CalcEffectsRegion(ISVGRoot* aRoot) override;
  // The effects region cut to the current render buffer grown by what the
  // primitives read around each pixel (their Reach, summed along the
  // list): beyond that, no pixel can change what shows in the buffer. The
  // whole region when a primitive may read anywhere; bounded as
  // CalcEffectsRegion when the cut does not fit either.
  TSVGRect CalcVisibleEffectsRegion(ISVGRoot* aRoot, const TSVGMatrix& aToView) override;
  // Evaluates the graph into the root's current render context. A filter
  // applied again while it runs (through content it filters) is refused
  // with one logged line and leaves the object invisible.
  void Apply(ISVGRoot* aRoot, const TSVGRect& aObjectBBox) override;

  void ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec& aParentRec) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  // Also prepares the primitives.
  void SMILAnimationPrepare() override;
  bool IsEmpty(ISVGRoot*) override { return false; }

  TSVGHRefLink& Link() override { return FFilter; }
  bool AcceptsLink(ISVGElement* aElement) override;

 protected:
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;

 private:
  RefPtr<ISVGAttribute> RefAttribute(ISVGRoot* aRoot, const std::string& aName, TSVGAttrDataType aType);
  TSVGDimension RefDimension(ISVGRoot* aRoot, const std::string& aName, const TSVGDimension& aDefault);
  // The effects region as the markup gives it, before any cut.
  TSVGRect WholeRegion(ISVGRoot* aRoot);
  // aRegion clipped to the visible part of the current render buffer when
  // its device size exceeds the limits; undefined when still too large.
  // With aToView (see CalcVisibleEffectsRegion), first cut to what can show.
  TSVGRect BoundRegion(ISVGRoot* aRoot, const TSVGRect& aRegion, const TSVGMatrix* aToView);
  // The device pixels along each axis that the primitives together read
  // around a pixel over aRegion; infinite when one may read anywhere.
  // aPlan holds this filter's primitives.
  TSVGPoint ChainReach(ISVGRoot* aRoot, const TSVGRect& aRegion, TFilterPlan aPlan);

  TSVGHRefLink FFilter{*this, *this};
};

}  // namespace vekt
