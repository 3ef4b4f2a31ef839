#pragma once
// The filter element. An object whose filter property names it is painted
// into a buffer sized by the filter's effects region; Apply then evaluates
// the graph of primitives by pulling on the last one and replaces the
// buffer's contents by its result.
//
// The filter owns the standard inputs of one evaluation (SourceGraphic,
// SourceAlpha, BackgroundImage, BackgroundAlpha, FillPaint, StrokePaint),
// created on first use and dropped when Apply ends. Attributes and the
// primitive list are read along the href chain (HRefChain.h), which refuses
// cycles and over-long chains with one logged line.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Common/Core/IntfPaintServers.h"
#include "Common/Elements/ElementCore.h"
#include "Common/PaintServers/HRefChain.h"

namespace vekt {

class TSVGFilter : public TSVGElement, public virtual ISVGFilter, public TSVGChainedServer {
 public:
  // Filter buffers larger than this on a side or in all are clipped to the
  // visible area, or skipped when that is still too large.
  static constexpr double kMaxBufferSide = 16384;
  static constexpr double kMaxBufferPixels = double{int64_t{1} << 26};

  using TSVGElement::TSVGElement;
  void AfterConstruction() override;

  TSVGRect GetEffectsRegion() override { return FEffectsRegion; }
  RefPtr<ISVGRenderBuffer> GetFillPaintBuffer() override { return FFillPaintBuffer; }
  TSVGIri GetHRef() override;
  TSVGRect GetObjectBBox() override { return FObjectBBox; }
  RefPtr<ISVGRenderBuffer> GetStrokePaintBuffer() override { return FStrokePaintBuffer; }
  void SetBackGroundAlphaBuffer(ISVGBuffer* aValue) override { FBackgroundAlphaBuffer = aValue; }
  void SetBackGroundBuffer(ISVGBuffer* aValue) override { FBackgroundBuffer = aValue; }
  void SetFillPaintBuffer(ISVGRenderBuffer* aValue) override { FFillPaintBuffer = aValue; }
  void SetHRef(const TSVGIri& aValue) override;
  void SetObjectBBox(const TSVGRect& aValue) override { FObjectBBox = aValue; }
  void SetSourceAlphaBuffer(ISVGBuffer* aValue) override { FSourceAlphaBuffer = aValue; }
  void SetSourceBuffer(ISVGBuffer* aValue) override { FSourceBuffer = aValue; }
  void SetStrokePaintBuffer(ISVGRenderBuffer* aValue) override { FStrokePaintBuffer = aValue; }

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

  // Standard inputs, created once per evaluation; null when the effects
  // region is empty or there is no group buffer to read.
  RefPtr<ISVGBuffer> GetBackgroundAlphaBuffer(ISVGRoot* aRoot) override;
  RefPtr<ISVGBuffer> GetBackgroundBuffer(ISVGRoot* aRoot) override;
  RefPtr<ISVGBuffer> GetSourceAlphaBuffer(ISVGRoot* aRoot) override;
  RefPtr<ISVGBuffer> GetSourceBuffer(ISVGRoot* aRoot) override;
  // The fill or stroke paint over the effects region, painted on first use
  // in an evaluation.
  RefPtr<ISVGRenderBuffer> GetPaintBuffer(ISVGRoot* aRoot, bool aStroke);

  // The effects region of the root's current bounding box, in user units.
  // A region whose device size exceeds the buffer limits is clipped to the
  // visible area; when that is still too large it becomes empty (the
  // object is not drawn) and a line is logged.
  void CalcEffectsRegion(ISVGRoot* aRoot) override;
  // The nearest primitive before aRefPrimitive whose result is aName.
  RefPtr<ISVGFilterPrimitive> Find(ISVGRoot* aRoot, ISVGFilterPrimitive* aRefPrimitive,
                                   const std::string& aName) override;
  // The primitive before aRefPrimitive; none for the first or a stranger.
  RefPtr<ISVGFilterPrimitive> FindPrevious(ISVGRoot* aRoot, ISVGFilterPrimitive* aRefPrimitive) override;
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

  // The filter whose evaluation the primitives of this filter take part
  // in: the filter being applied that borrowed them through its href, or
  // this one.
  TSVGFilter* GetEvaluatingFilter() { return FLentTo ? FLentTo : this; }
  // Counts a new buffer of aPixels device pixels against the render's
  // budget; False when it does not fit (the render stops then).
  bool ReserveBufferPixels(ISVGRoot* aRoot, double aPixels);
  // Counts a draw of aPixels device pixels from buffer to buffer against
  // the render's budget; False when it does not fit.
  bool ReserveDrawPixels(ISVGRoot* aRoot, double aPixels);

 protected:
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;

 private:
  RefPtr<ISVGAttribute> RefAttribute(ISVGRoot* aRoot, const std::string& aName, TSVGAttrDataType aType);
  TSVGDimension RefDimension(ISVGRoot* aRoot, const std::string& aName, const TSVGDimension& aDefault);
  // A copy of aFrom's pixels under the effects region.
  RefPtr<ISVGBuffer> CopyRegion(ISVGRoot* aRoot, ISVGRenderBuffer* aFrom);
  RefPtr<ISVGBuffer> AlphaOf(ISVGRoot* aRoot, ISVGBuffer* aBuffer);
  // aRegion clipped to the visible part of the current render buffer when
  // its device size exceeds the limits; undefined when still too large.
  TSVGRect BoundRegion(ISVGRoot* aRoot, const TSVGRect& aRegion);
  // The primitive list and, while Apply runs, the positions and result
  // names of its primitives, so that lookups do not walk the list.
  struct TGraphIndex {
    std::vector<RefPtr<ISVGFilterPrimitive>> List;
    std::unordered_map<ISVGFilterPrimitive*, size_t> Position;
    std::unordered_map<std::string, std::vector<size_t>> Results;
  };
  // The position of aPrimitive in the list; the list's size when absent.
  size_t PositionOf(ISVGRoot* aRoot, ISVGFilterPrimitive* aPrimitive,
                    std::vector<RefPtr<ISVGFilterPrimitive>>& aScratch);
  void ClearBuffers(ISVGRoot* aRoot);
  void Evaluate(ISVGRoot* aRoot);

  TSVGHRefLink FFilter{*this};
  TSVGRect FObjectBBox = TSVGRect::CreateUndefined();
  TSVGRect FEffectsRegion = TSVGRect::CreateUndefined();
  RefPtr<ISVGBuffer> FSourceBuffer;
  RefPtr<ISVGBuffer> FSourceAlphaBuffer;
  RefPtr<ISVGBuffer> FBackgroundBuffer;
  RefPtr<ISVGBuffer> FBackgroundAlphaBuffer;
  RefPtr<ISVGRenderBuffer> FFillPaintBuffer;
  RefPtr<ISVGRenderBuffer> FStrokePaintBuffer;
  // Set while Apply runs; a filter that lends its primitives to the one
  // being applied points at it.
  bool FApplying = false;
  TSVGFilter* FLentTo = nullptr;
  bool FReentryLogged = false;
  bool FSizeLogged = false;
  std::unique_ptr<TGraphIndex> FIndex;
};

}  // namespace vekt
