/*
 * Supplies the region, content matrix and style with which a mask's content is painted for the
 * object it masks. The region and the objectBoundingBox matrix are both derived from the root's
 * current bounding box, so the masked object's box has to be in place before the group's pass asks
 * for them. Nothing is cached here: GetClipping and CalcCliprect each work out the region anew.
 * PaintIndirect guards the pass against content that leads back to the mask.
 */
#include "Common/Masking/Mask.h"

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/RenderState.h"
#include "Common/Masking/MaskingUtil.h"

namespace vekt {

void TSVGMask::AfterConstruction() {
  TSVGGroup::AfterConstruction();
  SetElementType(elMask);
}

// With the default box units these reach a tenth of the box beyond it on both sides: a box from 0
// to 100 gives a region from -10 to 110.
TSVGDimension TSVGMask::GetX() { return DimensionAttribute("x", SVGDim(-10, dimPerc)); }
TSVGDimension TSVGMask::GetY() { return DimensionAttribute("y", SVGDim(-10, dimPerc)); }
TSVGDimension TSVGMask::GetWidth() { return DimensionAttribute("width", SVGDim(120, dimPerc)); }
TSVGDimension TSVGMask::GetHeight() { return DimensionAttribute("height", SVGDim(120, dimPerc)); }

TSVGObjectUnits TSVGMask::GetMaskUnits() {
  return TypedAttributeOr("maskUnits", adtObjectUnits, &ISVGAttribute::GetAsObjectUnits, ouObjectBoundingBox);
}

TSVGObjectUnits TSVGMask::GetMaskContentUnits() {
  return TypedAttributeOr("maskContentUnits", adtObjectUnits, &ISVGAttribute::GetAsObjectUnits, ouUserSpaceOnUse);
}

void TSVGMask::SetX(const TSVGDimension& aValue) { SetAttribute("x", aValue.GetAsString()); }
void TSVGMask::SetY(const TSVGDimension& aValue) { SetAttribute("y", aValue.GetAsString()); }
void TSVGMask::SetWidth(const TSVGDimension& aValue) { SetAttribute("width", aValue.GetAsString()); }
void TSVGMask::SetHeight(const TSVGDimension& aValue) { SetAttribute("height", aValue.GetAsString()); }
void TSVGMask::SetMaskUnits(TSVGObjectUnits aValue) { SetAttribute("maskUnits", ConvertObjectUnits(aValue)); }

void TSVGMask::SetMaskContentUnits(TSVGObjectUnits aValue) {
  SetAttribute("maskContentUnits", ConvertObjectUnits(aValue));
}

TSVGRect TSVGMask::CalcEffectsRegion(ISVGRoot* aRoot) {
  // A negative width or height shows nothing, as a zero one does (an
  // inverted rectangle would count as no region: the object unmasked).
  return EmptyIfInverted(CalcRegion(aRoot, GetX(), GetY(), GetWidth(), GetHeight(), TSVGRect::CreateZero(),
                                    GetMaskUnits(), aRoot->GetCBBox()));
}

void TSVGMask::ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec&) { ApplySavedStyle(aRoot); }

// x and y are not named here and go to TSVGGroup with the remaining attributes.
TSVGAttrDataType TSVGMask::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "width" || aAttributeName == "height") return adtDimension;
  if (aAttributeName == "maskUnits" || aAttributeName == "maskContentUnits") return adtObjectUnits;
  return TSVGGroup::AttributeDataType(aAttributeName);
}

// Leaving out the call to TSVGGroup is what drops the mask's transform; adding it would move the
// content.
void TSVGMask::UpdateCTM(ISVGRoot*) {}

TSVGMatrix TSVGMask::CalcContentMatrix(ISVGRoot* aRoot) {
  // For a box at (10, 20) of 100 by 50, the content point (0.5, 0.5) lands on (60, 45).
  if (GetMaskContentUnits() == ouObjectBoundingBox) return CreateObjectBoundsMatrix(aRoot->GetCBBox());
  return TSVGMatrix::CreateIdentity();
}

// An undefined region means no clip, while an empty one still clips and hides the content. The two
// must not be confused.
bool TSVGMask::GetClipping(ISVGRoot* aRoot) { return !RectIsUndefined(CalcEffectsRegion(aRoot)); }

TSVGRect TSVGMask::CalcCliprect(ISVGRoot* aRoot, const TSVGRect&) { return CalcEffectsRegion(aRoot); }

// Undefined rather than empty, so that the mask reports no box of its own, whatever it contains.
TSVGRect TSVGMask::CalcBBoxScreen(ISVGRoot*, ISVGObjectCache*, TSVGBoundsInclusionSet) {
  return TSVGRect::CreateUndefined();
}

TSVGRect TSVGMask::CalcSizeScreen(ISVGRoot*, ISVGObjectCache*) { return TSVGRect::CreateUndefined(); }

void TSVGMask::PaintIndirect(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) {
  // Has to live until the group's pass returns: content that reaches this mask again is recognised
  // by the scope still being open.
  TSVGInUseScope painting(aRoot, this);
  if (!painting.Entered()) {
    LogCycleOnce(aRoot, *this, "mask");
    return;
  }
  TSVGGroup::PaintIndirect(aRoot, aBuffered, aParentCache);
}

void TSVGMask::ReferenceCycleRefused(ISVGRoot* aRoot) { LogCycleOnce(aRoot, *this, "mask"); }

}  // namespace vekt
