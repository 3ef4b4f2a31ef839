#pragma once
// The clipPath element. It is never drawn where it stands: an object whose
// clip-path names it is drawn into a buffer, and the clip path's content,
// painted as plain coverage into a copy of that buffer, becomes the
// buffer's alpha mask. A clip path that is one axis-aligned rectangle is
// reported as such, so that the pipeline can push a clip rectangle instead
// of the mask pass where that gives the same pixels.

#include <string>

#include "Common/Elements/Structure.h"

namespace vekt {

class TSVGClipPath : public TSVGGroup, public virtual ISVGClipPath {
 public:
  using TSVGGroup::TSVGGroup;
  void AfterConstruction() override;

  // userSpaceOnUse when absent.
  TSVGObjectUnits GetClippathUnits() override;
  void SetClippathUnits(TSVGObjectUnits aValue) override;
  // The rectangle found by IsClipRect in the clip path's user space;
  // undefined when it is not one.
  TSVGRect GetClipRect() override { return FClipRect; }
  // True when the content is one rectangle whose clip rectangle, under the
  // referencing object's matrix, covers the same pixels as the mask pass:
  // only path children (each a single axis-aligned rectangle figure, so the
  // clip rule plays no part) in user-space units, with no transform, x or
  // y, clip-path, display none or hidden visibility on the clip path or the
  // paths. The answer is kept until the clip path, its children or their
  // attributes change.
  bool IsClipRect(ISVGRoot* aRoot) override;
  // Such a clip path goes through buffers however it is drawn; a chain of
  // clip paths each clipped by the next would otherwise be painted twice
  // at every level, once for the outline that fails and once as a mask.
  bool MayClipToOutline(ISVGRoot* aRoot) override;

  // The style of the clip path's own place in the tree, not that of the
  // object it clips.
  void ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec& aParentRec) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  // With objectBoundingBox units the unit square is mapped onto the
  // clipped object's box; otherwise the group's matrix. The clip path's
  // transform follows: it moves the content only.
  TSVGMatrix CalcContentMatrix(ISVGRoot* aRoot) override;
  // The clip path's own clip-path lies in the clipped object's user space,
  // so its transform is applied with the content matrix instead.
  void UpdateCTM(ISVGRoot* aRoot) override;
  TSVGRect CalcBBoxScreen(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                          TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcSizeScreen(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) override;
  // A clip-path on the clip path or its content that leads back to it is
  // refused by the object pipeline (the referrer draws as if the reference
  // were invalid); painting reached again some other way draws nothing.
  // Either is logged once.
  void PaintIndirect(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) override;
  // Paints the children that may clip: shapes, text and uses of a shape or
  // text.
  void PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) override;
  // Logs the refused reference once.
  void ReferenceCycleRefused(ISVGRoot* aRoot) override;

 protected:
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;
  void ChildAdded(TXMLNode* node) override;
  void ChildRemoved(TXMLNode* node) override;
  void ChildContentChanged() override;

 private:
  bool TestClipRect(ISVGRoot* aRoot);

  bool FClipRectChecked = false;
  TSVGRect FClipRect = TSVGRect::CreateUndefined();
};

}  // namespace vekt
