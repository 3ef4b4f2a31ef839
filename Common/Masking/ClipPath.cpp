#include "Common/Masking/ClipPath.h"

#include "Common/Attributes/StyleRecord.h"
#include "Common/Core/GeomUtility.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/ShapesPath.h"
#include "Common/Elements/RenderState.h"
#include "Common/Masking/MaskingUtil.h"

namespace vekt {

namespace {

// True when aElement, styled as in its own place in the tree, draws its
// geometry into a clip mask unchanged: no transform, no clip-path of its
// own, displayed, visible and no animation (which changes values without
// telling the clip path).
bool DrawsPlain(ISVGRoot* aRoot, ISVGElement* aElement) {
  if (!aElement->GetSMILAnimationList().empty()) return false;
  RefPtr<ISVGAttribute> transform;
  if (aElement->TryGetAttribute("transform", transform)) return false;
  RefPtr<TSVGStyleAttributes> style = MakeRef<TSVGStyleAttributes>();
  style->SetStyleAttrRec(aElement->GetSavedStyle(aRoot));
  return !style->GetAttribute(atTransform) && !style->GetHasClippath() && !style->GetHasMask() &&
         !style->GetHasFilter() && style->GetDisplay() != dpNone && style->GetVisibility() == vbVisible;
}

// True when aElement, styled as in its own place in the tree, has a
// clip-path, mask or filter: it is drawn through a buffer of its own.
bool HasOwnBuffer(ISVGRoot* aRoot, ISVGElement* aElement) {
  RefPtr<TSVGStyleAttributes> style = MakeRef<TSVGStyleAttributes>();
  style->SetStyleAttrRec(aElement->GetSavedStyle(aRoot));
  return style->GetHasClippath() || style->GetHasMask() || style->GetHasFilter();
}

// The number of figures (move-to points) of aList.
int FigureCount(ISVGPathDataList* aList) {
  int figures = 0;
  for (int i = 0; i < aList->GetCount(); ++i) {
    RefPtr<ISVGPathDataIterator> it = aList->GetItem(i)->CreateIterator();
    TSVGPathPoint point;
    while (it->NextPoint(point)) {
      if (point.Kind == ppMoveTo) ++figures;
    }
  }
  return figures;
}

bool IsShapeOrText(TSVGElementType aType) {
  switch (aType) {
    case elRect: case elLine: case elCircle: case elEllipse: case elPolyline: case elPolygon: case elPath:
    case elText:
      return true;
    default:
      return false;
  }
}

// Only shapes, text and use elements that name a shape or text directly
// draw into a clip path; groups, switches, images and uses of anything
// else are left out.
// aTarget is set to the shape or text that a use child names.
bool IsClipChild(ISVGRoot* aRoot, ISVGObject* aChild, RefPtr<ISVGElement>* aTarget = nullptr) {
  const TSVGElementType type = aChild->GetElementType();
  if (IsShapeOrText(type)) return true;
  if (type != elUse) return false;
  auto* use = dynamic_cast<ISVGReferencing*>(aChild);
  auto* referer = dynamic_cast<ISVGReferer*>(aChild);
  if (!use || !referer) return false;
  RefPtr<ISVGElement> target;
  try {
    if (!aRoot->TryFindElement(referer, use->GetHRef(), target)) return false;
  } catch (const Exception&) {
    // The use itself reports a document that cannot be loaded.
    return false;
  }
  if (!target || !IsShapeOrText(target->GetElementType())) return false;
  if (aTarget) *aTarget = target;
  return true;
}

}  // namespace

void TSVGClipPath::AfterConstruction() {
  TSVGGroup::AfterConstruction();
  SetElementType(elClippath);
}

TSVGObjectUnits TSVGClipPath::GetClippathUnits() {
  return TypedAttributeOr("clipPathUnits", adtObjectUnits, &ISVGAttribute::GetAsObjectUnits, ouUserSpaceOnUse);
}

void TSVGClipPath::SetClippathUnits(TSVGObjectUnits aValue) {
  SetAttribute("clipPathUnits", ConvertObjectUnits(aValue));
}

bool TSVGClipPath::IsClipRect(ISVGRoot* aRoot) {
  if (!FClipRectChecked) {
    FClipRectChecked = true;
    if (!TestClipRect(aRoot)) FClipRect = TSVGRect::CreateUndefined();
  }
  return !RectIsUndefined(FClipRect);
}

bool TSVGClipPath::TestClipRect(ISVGRoot* aRoot) {
  FClipRect = TSVGRect::CreateUndefined();
  if (GetClippathUnits() != ouUserSpaceOnUse || !DrawsPlain(aRoot, this)) return false;
  RefPtr<ISVGAttribute> attr;
  if (TryGetAttribute("x", attr) || TryGetAttribute("y", attr)) return false;
  TXMLNodeList* children = ChildList();
  for (int i = 0; i < children->GetCount(); ++i) {
    auto* child = ElementAs<ISVGObject>(children->NodeAt(i));
    if (!child) continue;
    auto* path = dynamic_cast<TSVGPath*>(child);
    if (!path || !DrawsPlain(aRoot, child)) return false;
    RefPtr<ISVGPathDataList> list = path->GetPathDataList(aRoot);
    // Several figures in one path overlap or not by the clip rule.
    if (!list || FigureCount(list.get()) != 1) return false;
    for (int j = 0; j < list->GetCount(); ++j) {
      if (!list->GetItem(j)->IsRect(FClipRect)) return false;
    }
  }
  return !RectIsUndefined(FClipRect);
}

bool TSVGClipPath::MayClipToOutline(ISVGRoot* aRoot) {
  if (HasOwnBuffer(aRoot, this)) return false;
  for (const RefPtr<ISVGObject>& child : ChildObjects()) {
    RefPtr<ISVGElement> target;
    if (!IsClipChild(aRoot, child.get(), &target)) continue;
    if (HasOwnBuffer(aRoot, child.get()) || (target && HasOwnBuffer(aRoot, target.get()))) return false;
  }
  return true;
}

void TSVGClipPath::ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec&) { ApplySavedStyle(aRoot); }

TSVGAttrDataType TSVGClipPath::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "clipPathUnits") return adtObjectUnits;
  return TSVGGroup::AttributeDataType(aAttributeName);
}

TSVGMatrix TSVGClipPath::CalcContentMatrix(ISVGRoot* aRoot) {
  const TSVGMatrix units = GetClippathUnits() == ouObjectBoundingBox ? CreateObjectBoundsMatrix(aRoot->GetCBBox())
                                                                     : TSVGGroup::CalcContentMatrix(aRoot);
  return TSVGMatrix::Multiply(units, CalcUserMatrix(aRoot));
}

void TSVGClipPath::UpdateCTM(ISVGRoot*) {
  if (FCurCache) FCurCache->SetUserMatrix(TSVGMatrix::CreateIdentity());
}

TSVGRect TSVGClipPath::CalcBBoxScreen(ISVGRoot*, ISVGObjectCache*, TSVGBoundsInclusionSet) {
  return TSVGRect::CreateUndefined();
}

TSVGRect TSVGClipPath::CalcSizeScreen(ISVGRoot*, ISVGObjectCache*) { return TSVGRect::CreateUndefined(); }

void TSVGClipPath::PaintIndirect(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) {
  TSVGInUseScope painting(aRoot, this);
  if (!painting.Entered()) {
    LogCycleOnce(aRoot, *this, "clipPath");
    return;
  }
  TSVGGroup::PaintIndirect(aRoot, aBuffered, aParentCache);
}

void TSVGClipPath::PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) {
  RefPtr<ISVGObjectCache> cache = GetCurCache();
  for (const RefPtr<ISVGObject>& child : ChildObjects()) {
    if (IsClipChild(aRoot, child.get())) child->Paint(aRoot, aBuffered, cache.get());
  }
}

void TSVGClipPath::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGGroup::AttributeChanged(aAttr);
  FClipRectChecked = false;
}

void TSVGClipPath::AttributeRemoved(ISVGAttribute* aAttr) {
  TSVGGroup::AttributeRemoved(aAttr);
  FClipRectChecked = false;
}

void TSVGClipPath::ChildAdded(TXMLNode* node) {
  TSVGGroup::ChildAdded(node);
  FClipRectChecked = false;
}

void TSVGClipPath::ChildRemoved(TXMLNode* node) {
  TSVGGroup::ChildRemoved(node);
  FClipRectChecked = false;
}

void TSVGClipPath::ChildContentChanged() { FClipRectChecked = false; }

void TSVGClipPath::ReferenceCycleRefused(ISVGRoot* aRoot) { LogCycleOnce(aRoot, *this, "clipPath"); }

}  // namespace vekt
