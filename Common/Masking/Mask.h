#pragma once
// The mask element. It is never drawn where it stands: an object whose mask
// names it is drawn into a buffer, the mask's content is painted into a
// copy of that buffer, clipped to the mask region, and the copy's
// luminance times its alpha becomes the buffer's alpha.

#include <string>

#include "Common/Elements/Structure.h"

namespace vekt {

class TSVGMask : public TSVGGroup, public virtual ISVGMask {
 public:
  using TSVGGroup::TSVGGroup;
  void AfterConstruction() override;

  // Defaults: x and y -10%, width and height 120%, maskUnits
  // objectBoundingBox, maskContentUnits userSpaceOnUse. The setters write
  // the attribute's text.
  TSVGDimension GetX() override;
  TSVGDimension GetY() override;
  TSVGDimension GetWidth() override;
  TSVGDimension GetHeight() override;
  TSVGObjectUnits GetMaskUnits() override;
  TSVGObjectUnits GetMaskContentUnits() override;
  void SetX(const TSVGDimension& aValue) override;
  void SetY(const TSVGDimension& aValue) override;
  void SetWidth(const TSVGDimension& aValue) override;
  void SetHeight(const TSVGDimension& aValue) override;
  void SetMaskUnits(TSVGObjectUnits aValue) override;
  void SetMaskContentUnits(TSVGObjectUnits aValue) override;
  // The mask region in the masked object's user space, from the root's
  // current bounding box; undefined when that box is.
  TSVGRect CalcEffectsRegion(ISVGRoot* aRoot) override;

  // The style of the mask's own place in the tree.
  void ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec& aParentRec) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  // The mask's own transform has no effect.
  void UpdateCTM(ISVGRoot* aRoot) override;
  // With objectBoundingBox content units the unit square is mapped onto
  // the masked object's box; otherwise the identity.
  TSVGMatrix CalcContentMatrix(ISVGRoot* aRoot) override;
  // The content is clipped to the mask region.
  bool GetClipping(ISVGRoot* aRoot) override;
  TSVGRect CalcCliprect(ISVGRoot* aRoot, const TSVGRect& aRect) override;
  TSVGRect CalcBBoxScreen(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                          TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcSizeScreen(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) override;
  // A mask on the mask or its content that leads back to it is refused by
  // the object pipeline (the referrer draws as if the reference were
  // invalid); painting reached again some other way draws nothing. Either
  // is logged once.
  void PaintIndirect(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) override;
  // Logs the refused reference once.
  void ReferenceCycleRefused(ISVGRoot* aRoot) override;
};

}  // namespace vekt
