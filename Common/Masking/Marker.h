#pragma once
// The marker element. It is never drawn where it stands: shapes with
// markers place it at their vertices, one instance at a time, through
// SetMarkerMatrix and PaintIndirect. The marker scales its content by the
// marked shape's stroke width (markerUnits strokeWidth), fits its viewBox
// into markerWidth by markerHeight, puts its reference point on the vertex
// and clips to its viewport unless overflow shows the content.

#include <string>

#include "Common/Elements/RenderState.h"
#include "Common/Elements/Structure.h"

namespace vekt {

class TSVGMarker : public TSVGGroup, public virtual ISVGMarker {
 public:
  using TSVGGroup::TSVGGroup;
  void AfterConstruction() override;

  // Defaults: markerWidth and markerHeight 3, refX and refY 0,
  // markerUnits strokeWidth, orient angle 0, viewBox undefined,
  // preserveAspectRatio xMidYMid meet. The setters write the attribute's
  // text.
  TSVGDimension GetMarkerHeight() override;
  TSVGDimension GetMarkerWidth() override;
  TSVGMarkerUnits GetMarkerUnits() override;
  TSVGMarkerOrient GetOrient() override;
  TSVGPreserveAspectRatio GetPreserveAspectRatio() override;
  TSVGDimension GetRefX() override;
  TSVGDimension GetRefY() override;
  TSVGRect GetViewBox() override;
  TSVGMatrix GetMarkerMatrix() override { return FMarkerMatrix; }
  void SetMarkerMatrix(const TSVGMatrix& aValue) override { FMarkerMatrix = aValue; }
  void SetMarkerHeight(const TSVGDimension& aValue) override;
  void SetMarkerWidth(const TSVGDimension& aValue) override;
  void SetMarkerUnits(TSVGMarkerUnits aValue) override;
  void SetOrient(const TSVGMarkerOrient& aValue) override;
  void SetPreserveAspectRatio(const TSVGPreserveAspectRatio& aValue) override;
  void SetRefX(const TSVGDimension& aValue) override;
  void SetRefY(const TSVGDimension& aValue) override;
  void SetViewBox(const TSVGRect& aValue) override;

  // Makes the marker's own style current.
  void ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec& aParentRec) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  // Clips unless overflow is visible or auto (hidden when not set).
  bool GetClipping(ISVGRoot* aRoot) override;
  // The viewport's clip rectangle of the placement, reduced by the clip
  // property.
  TSVGRect CalcCliprect(ISVGRoot* aRoot, const TSVGRect& aRect) override;
  // (0, 0, markerWidth, markerHeight).
  TSVGRect CalcViewPort(ISVGRoot* aRoot) override;
  // The scaling from viewBox units to marker units.
  TSVGMatrix CalcContentMatrix(ISVGRoot* aRoot) override;
  // The own transform, the placement, the stroke-width scale and the
  // reference-point offset.
  void UpdateCTM(ISVGRoot* aRoot) override;
  // Children resolve percentages against the view box.
  void UpdateViewport(ISVGRoot* aRoot) override;
  // A zero or negative size or view box has no finite scale: nothing is
  // drawn or measured.
  bool IsEmpty(ISVGRoot* aRoot) override;
  // A marker reached again while its content is drawn (content that uses
  // the same marker) draws nothing more; the cycle is logged once.
  void PaintIndirect(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) override;
  // Drawing and measuring one placement keep what it derives in a record
  // of the render state (TSVGMarkerPlacement) while they run.
  TSVGRect CalcBBoxScreenIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                                  TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcSizeScreenIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) override;

 private:
  // The viewBox, or the viewport without one.
  TSVGRect CalcViewBox(ISVGRoot* aRoot);
  // The record of the placement in progress; null outside one.
  TSVGMarkerPlacement* Placement(ISVGRoot* aRoot);
  // The viewBox scale and viewport clip against the current viewport and
  // style, in aPlacement; false when the marker has no finite scale (both
  // scales 0).
  bool Fit(ISVGRoot* aRoot, TSVGMarkerPlacement& aPlacement);
  // The record of the placement in progress, fitted; aScratch fitted when
  // there is none (a hit test reads the state its paint left in caches).
  const TSVGMarkerPlacement& Fitted(ISVGRoot* aRoot, TSVGMarkerPlacement& aScratch);

  TSVGMatrix FMarkerMatrix = TSVGMatrix::CreateIdentity();
};

}  // namespace vekt
