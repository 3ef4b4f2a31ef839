#pragma once
// The pattern paint server: fills an area with copies of a tile.
//
// The tile content is rendered once per paint into an offscreen buffer at
// device resolution and stamped at every lattice position that can touch
// the painted bounds. Attributes and content the pattern lacks come from
// the patterns its href chain names (see HRefChain.h).

#include <string>
#include <vector>

#include "Common/Core/IntfPaintServers.h"
#include "Common/Elements/Structure.h"
#include "Common/PaintServers/HRefChain.h"

namespace vekt {

class TSVGPattern : public TSVGGroup, public virtual ISVGPattern, public TSVGChainedServer {
 public:
  using TSVGGroup::TSVGGroup;
  void AfterConstruction() override;

  TSVGIri GetHRef() override;
  void SetHRef(const TSVGIri& aValue) override;
  RefPtr<ISVGAttribute> GetAttributeRef(ISVGRoot* aRoot, const std::string& aName) override;
  // The children of the first pattern of the chain that has child elements.
  std::vector<RefPtr<ISVGElement>> GetRefList(ISVGRoot* aRoot) override;
  TSVGDimension GetRefHeight(ISVGRoot* aRoot) override;
  TSVGObjectUnits GetRefPatternContentUnits(ISVGRoot* aRoot) override;
  TSVGTransformList GetRefPatternTransform(ISVGRoot* aRoot) override;
  TSVGObjectUnits GetRefPatternUnits(ISVGRoot* aRoot) override;
  TSVGPreserveAspectRatio GetRefPreserveAspectRatio(ISVGRoot* aRoot) override;
  TSVGDimension GetRefWidth(ISVGRoot* aRoot) override;
  TSVGDimension GetRefX(ISVGRoot* aRoot) override;
  TSVGDimension GetRefY(ISVGRoot* aRoot) override;
  TSVGRect GetRefViewBox(ISVGRoot* aRoot) override;
  // Renders the tile once and stamps it over aObjectBounds into the
  // current buffer.
  void PaintBounds(ISVGRoot* aRoot, const TSVGRect& aObjectBounds) override;

  // Empty without width, height or content (unless animated).
  bool IsEmpty(ISVGRoot* aRoot) override;
  void ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec& aParentRec) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  // overflow hidden or scroll clips the content to the tile when the
  // chain has a viewBox.
  bool GetClipping(ISVGRoot* aRoot) override;
  TSVGRect CalcViewPort(ISVGRoot*) override { return FTileRect; }
  TSVGMatrix CalcContentMatrix(ISVGRoot* aRoot) override;
  // The own transform has no effect; patternTransform is applied by
  // PaintBounds.
  void UpdateCTM(ISVGRoot*) override {}
  void PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) override;

  TSVGHRefLink& Link() override { return FPattern; }
  bool AcceptsLink(ISVGElement* aElement) override;

 protected:
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;

 private:
  // Stamps aTile at every lattice position over aObjectBounds.
  void Stamp(ISVGRoot* aRoot, ISVGBuffer* aTile, const TSVGMatrix& aPattern, const TSVGMatrix& aDevice,
             const TSVGRect& aObjectBounds);

  TSVGHRefLink FPattern{*this};
  TSVGRect FTileRect = TSVGRect::CreateZero();
  // Set while the content is painted: content that paints with this same
  // pattern finds it empty (its paint's fallback is used) instead of
  // recursing.
  bool FRendering = false;
};

}  // namespace vekt
