/*
 * Implements the SVG container elements: they hold no drawing of their own but pass painting,
 * bounds, hit testing and event capture on to their children. A group visits its children, a
 * switch forwards to the one child it selects, and symbol and svg add a viewport with viewBox
 * fitting and clipping. The viewport settings travel in the root's render state: svg pushes its
 * own before calling the inherited methods, which read them back from there. The svg element also
 * builds the time container for the animations below it and later applies them, ancestors first. A
 * binding function at the end connects tag names to these classes.
 */
#include "Common/Elements/Structure.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "Common/Animation/TimeContainer.h"
#include "Common/Core/GeomUtility.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/RenderState.h"
#include "Common/Xml/SaxParser.h"

namespace vekt {

namespace {

bool HasArea(const TSVGRect& aRect) { return aRect.GetWidth() > 0 && aRect.GetHeight() > 0; }

// A negative size is an error in the document; like browsers, the viewport
// then keeps its default size instead of drawing nothing.
TSVGDimension ViewportSize(const TSVGDimension& aSize) {
  // Zero passes through unchanged, so TSVG::IsEmpty can still see an explicit zero size. An
  // undefined dimension is returned as it is, before its value is looked at.
  return !aSize.IsUndefined() && aSize.DimValue < 0 ? SVGDim(100, dimPerc) : aSize;
}

}  // namespace

// ---------------------------------------------------------------------------
// TSVGGroup

void TSVGGroup::AfterConstruction() {
  TSVGObject::AfterConstruction();
  SetElementType(elG);
}

TSVGDimension TSVGGroup::GetX() { return DimensionAttribute("x", SVGDimZero()); }
TSVGDimension TSVGGroup::GetY() { return DimensionAttribute("y", SVGDimZero()); }
void TSVGGroup::SetX(const TSVGDimension& aValue) { SetAttribute("x", aValue.GetAsString()); }
void TSVGGroup::SetY(const TSVGDimension& aValue) { SetAttribute("y", aValue.GetAsString()); }

// GetX and GetY read these attributes as dimensions, so the type reported here has to match those
// getters. Names not known here fall through to the base class.
TSVGAttrDataType TSVGGroup::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "x" || aAttributeName == "y") return adtDimension;
  return TSVGObject::AttributeDataType(aAttributeName);
}

// A group's x and y act as a shift of its content, with percentages resolved through the root.
// TSVGSymbol replaces this with the viewBox fit, where x and y are already part of the viewport.
TSVGMatrix TSVGGroup::CalcContentMatrix(ISVGRoot* aRoot) {
  return TSVGMatrix::CreateTranslation(aRoot->CalcDimAsX(GetX()), aRoot->CalcDimAsY(GetY()));
}

// Returns a snapshot with strong references, so callers can keep iterating even if handling one
// child changes the child list. Nodes that are not drawable objects are left out, which makes the
// reserved size an upper bound.
std::vector<RefPtr<ISVGObject>> TSVGGroup::ChildObjects() {
  std::vector<RefPtr<ISVGObject>> result;
  TXMLNodeList* children = ChildList();
  result.reserve(static_cast<size_t>(children->GetCount()));
  for (int i = 0; i < children->GetCount(); ++i) {
    if (auto* child = ElementAs<ISVGObject>(children->NodeAt(i))) result.emplace_back(child);
  }
  return result;
}

// Looks for a declaration on this element itself in three places: the attribute, the inline style
// and the matching style sheet rules. The clipping methods need this to tell a missing overflow
// value from one that was declared but did not end up in the current style.
bool TSVGGroup::DeclaresOverflow() {
  RefPtr<ISVGAttribute> own;
  if (TryGetAttribute("overflow", own)) return true;
  if (GetInlineStyle().count("overflow")) return true;
  RefPtr<ICSSEvaluatedStyleSheet> sheet = GetStyleSheetStyle();
  return sheet && sheet->GetProperties().contains("overflow");
}

// The matrix is reset so that the box comes out in this element's own coordinates, free of what
// its ancestors contributed. The scope puts the caller's matrix back on return.
TSVGRect TSVGGroup::CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  TSVGRenderStateScope state(aRoot, {rspCTM});
  aRoot->CTMSetIdentity();
  return CalcChildrenBBox(aRoot, aBoundsInclusion);
}

TSVGRect TSVGGroup::CalcChildrenBBoxContent(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  // Children switch caches of their own only; this element's current cache
  // is the parent of every child's path.
  RefPtr<ISVGObjectCache> cache = FCurCache;
  // Starting from an undefined rectangle rather than an empty one at the origin keeps (0, 0) from
  // being pulled into the union. A group without drawable children therefore reports undefined
  // bounds.
  TSVGRect result = TSVGRect::CreateUndefined();
  for (const RefPtr<ISVGObject>& child : ChildObjects())
    result = SVGRectUnion(result, child->CalcBBoxScreen(aRoot, cache.get(), aBoundsInclusion));
  return result;
}

TSVGRect TSVGGroup::CalcChildrenSizeContent(ISVGRoot* aRoot) {
  RefPtr<ISVGObjectCache> cache = FCurCache;
  TSVGRect result = TSVGRect::CreateUndefined();
  for (const RefPtr<ISVGObject>& child : ChildObjects())
    result = SVGRectUnion(result, child->CalcSizeScreen(aRoot, cache.get()));
  return result;
}

// Goes from the last child to the first, because later children are painted on top and get the
// first chance at the event. The walk ends once the event manager has a target; without an event
// manager every child is visited.
void TSVGGroup::EventCaptureChildrenContent(ISVGRoot* aRoot) {
  RefPtr<ISVGObjectCache> cache = FCurCache;
  RefPtr<ISVGEventManager> events = aRoot->GetEventManager();
  const std::vector<RefPtr<ISVGObject>> children = ChildObjects();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    (*it)->EventCapture(aRoot, cache.get());
    if (events && events->GetTarget()) return;
  }
}

// Goes in paint order and lets each later hit replace the earlier one, so the topmost child wins.
// If children 1 and 3 are both hit, the result comes from child 3.
RefPtr<ISVGObject> TSVGGroup::ObjectAtChildrenContent(ISVGRoot* aRoot, const TSVGPoint& aPt, bool aIfHitTest) {
  RefPtr<ISVGObjectCache> cache = FCurCache;
  RefPtr<ISVGObject> result;
  for (const RefPtr<ISVGObject>& child : ChildObjects()) {
    if (RefPtr<ISVGObject> hit = child->ObjectAtPt(aRoot, cache.get(), aPt, aIfHitTest)) result = hit;
  }
  return result;
}

void TSVGGroup::ObjectCacheClear(ISVGObjectCache* aParentCache) {
  // The children's caches of this path hang below this element's cache of
  // it; they would be unreachable once that cache is gone.
  RefPtr<ISVGObjectCache> own(ObjectCacheFind(aParentCache));
  // The strong reference taken above keeps the cache object alive past this call, since it still
  // serves as the key for finding the children's caches below.
  TSVGObject::ObjectCacheClear(aParentCache);
  if (!own) return;
  for (const RefPtr<ISVGObject>& child : ChildObjects()) child->ObjectCacheClear(own.get());
}

// A point counts as inside the group's fill as soon as one child contains it, so the order of the
// children does not affect the answer.
bool TSVGGroup::PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) {
  for (const RefPtr<ISVGObject>& child : ChildObjects()) {
    if (child->PointInFill(aRoot, aPt)) return true;
  }
  return false;
}

void TSVGGroup::PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) {
  RefPtr<ISVGObjectCache> cache = FCurCache;
  // By index: a text child may be replaced by its path group on the way.
  for (int i = 0; i < ChildList()->GetCount(); ++i) {
    RefPtr<ISVGObject> child(ElementAs<ISVGObject>(ChildList()->NodeAt(i)));
    if (!child) continue;
    // The child is held by a strong reference here, since the replacement below removes it from
    // the list while it is still in use.
    child->Paint(aRoot, aBuffered, cache.get());
    if (child->GetElementType() != elText) continue;
    auto* text = dynamic_cast<ISVGText*>(child.get());
    if (!text) continue;
    RefPtr<ISVGGroup> paths = text->GetTextToPathGroup();
    if (!paths) continue;
    // The link is cleared before the swap so the text no longer holds the group that takes its
    // place in the tree. The local reference keeps that group alive in between.
    text->SetTextToPathGroup(nullptr);
    TXMLNodeList* children = ChildList();
    // The position is looked up again because painting may have changed the list. A child that is
    // no longer in it is left alone.
    const int index = children->IndexOf(child.get());
    if (index < 0) continue;
    children->Delete(index);
    children->Insert(index, RefPtr<IXMLNode>(paths.get()));
    // Continuing from the replaced slot makes the loop step to the node after it, so the new path
    // group is not painted a second time in this pass.
    i = index;
  }
}

// Recurses through all child elements, including those that are not drawable, so preparing one
// animated group also prepares its whole subtree.
void TSVGGroup::SMILAnimationPrepare() {
  TSVGObject::SMILAnimationPrepare();
  TXMLNodeList* children = ChildList();
  for (int i = 0; i < children->GetCount(); ++i) {
    if (auto* child = dynamic_cast<ISVGElement*>(children->NodeAt(i))) child->SMILAnimationPrepare();
  }
}

// ---------------------------------------------------------------------------
// TSVGDefs

void TSVGDefs::AfterConstruction() {
  TSVGObject::AfterConstruction();
  SetElementType(elDefs);
}

// ---------------------------------------------------------------------------
// TSVGSwitch

void TSVGSwitch::AfterConstruction() {
  TSVGObject::AfterConstruction();
  SetElementType(elSwitch);
}

// All three conditional attributes must pass; evaluation stops at the first one that fails.
bool TSVGSwitch::EvaluateChild(ISVGElement* aChild) {
  return aChild->EvaluateSystemLanguage() && aChild->EvaluateRequiredFeatures() &&
         aChild->EvaluateRequiredExtensions();
}

// Picks the first drawable child in document order whose conditions hold, and null if there is
// none. The choice is not stored but made again on each call, and painting, bounds, hit testing
// and events all come through here, so they agree on the same child.
RefPtr<ISVGObject> TSVGSwitch::SelectedChild() {
  TXMLNodeList* children = ChildList();
  for (int i = 0; i < children->GetCount(); ++i) {
    auto* child = dynamic_cast<ISVGObject*>(children->NodeAt(i));
    if (child && EvaluateChild(child)) return RefPtr<ISVGObject>(child);
  }
  return nullptr;
}

// Same matrix reset as in the group, but for the selected child alone. With no child selected the
// bounds are undefined, and the render state is not touched.
TSVGRect TSVGSwitch::CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  RefPtr<ISVGObject> child = SelectedChild();
  if (!child) return TSVGRect::CreateUndefined();
  RefPtr<ISVGObjectCache> cache = FCurCache;
  TSVGRenderStateScope state(aRoot, {rspCTM});
  aRoot->CTMSetIdentity();
  return child->CalcBBoxScreen(aRoot, cache.get(), aBoundsInclusion);
}

TSVGRect TSVGSwitch::CalcChildrenBBoxContent(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  RefPtr<ISVGObject> child = SelectedChild();
  if (!child) return TSVGRect::CreateUndefined();
  RefPtr<ISVGObjectCache> cache = FCurCache;
  return child->CalcBBoxScreen(aRoot, cache.get(), aBoundsInclusion);
}

TSVGRect TSVGSwitch::CalcChildrenSizeContent(ISVGRoot* aRoot) {
  RefPtr<ISVGObject> child = SelectedChild();
  if (!child) return TSVGRect::CreateUndefined();
  RefPtr<ISVGObjectCache> cache = FCurCache;
  return child->CalcSizeScreen(aRoot, cache.get());
}

void TSVGSwitch::EventCaptureChildrenContent(ISVGRoot* aRoot) {
  RefPtr<ISVGObject> child = SelectedChild();
  RefPtr<ISVGObjectCache> cache = FCurCache;
  if (child) child->EventCapture(aRoot, cache.get());
}

RefPtr<ISVGObject> TSVGSwitch::ObjectAtChildrenContent(ISVGRoot* aRoot, const TSVGPoint& aPt, bool aIfHitTest) {
  RefPtr<ISVGObject> child = SelectedChild();
  RefPtr<ISVGObjectCache> cache = FCurCache;
  return child ? child->ObjectAtPt(aRoot, cache.get(), aPt, aIfHitTest) : nullptr;
}

bool TSVGSwitch::PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) {
  RefPtr<ISVGObject> child = SelectedChild();
  return child && child->PointInFill(aRoot, aPt);
}

void TSVGSwitch::PaintChildrenContent(ISVGRoot* aRoot, bool) {
  RefPtr<ISVGObject> child = SelectedChild();
  RefPtr<ISVGObjectCache> cache = FCurCache;
  if (child) child->Paint(aRoot, true, cache.get());
}

// ---------------------------------------------------------------------------
// TSVGSymbol

void TSVGSymbol::AfterConstruction() {
  TSVGGroup::AfterConstruction();
  SetElementType(elSymbol);
}

// The data type is checked before the typed read, so an attribute stored as some other type gives
// the default instead of being misread. The type expected here must match what AttributeDataType
// reports.
TSVGPreserveAspectRatio TSVGSymbol::GetPreserveAspectRatio() {
  RefPtr<ISVGAttribute> attr;
  if (!TryGetAttribute("preserveAspectRatio", attr) || attr->GetDataType() != adtPreserveAspectRatio)
    return TSVGPreserveAspectRatio::InitDefault();
  return attr->GetAsPreserveAspectRatio();
}

// An undefined rectangle means there is no usable viewBox; GetClipping tests for exactly that.
TSVGRect TSVGSymbol::GetViewBox() {
  RefPtr<ISVGAttribute> attr;
  if (!TryGetAttribute("viewBox", attr) || attr->GetDataType() != adtNumArray) return TSVGRect::CreateUndefined();
  return attr->GetAsRect();
}

void TSVGSymbol::SetPreserveAspectRatio(const TSVGPreserveAspectRatio& aValue) {
  SetAttribute("preserveAspectRatio", aValue.GetAsString());
}

void TSVGSymbol::SetViewBox(const TSVGRect& aValue) {
  // The attribute holds position and size, not two corners: a rectangle from (10, 20) to (110, 70)
  // is written as the numbers 10, 20, 100, 50.
  SetAttribute("viewBox", ConvertNumberArray({aValue.Left, aValue.Top, aValue.GetWidth(), aValue.GetHeight()}));
}

TSVGDimension TSVGSymbol::GetWidth() { return ViewportSize(DimensionAttribute("width", SVGDim(100, dimPerc))); }
TSVGDimension TSVGSymbol::GetHeight() { return ViewportSize(DimensionAttribute("height", SVGDim(100, dimPerc))); }
void TSVGSymbol::SetWidth(const TSVGDimension& aValue) { SetAttribute("width", aValue.GetAsString()); }
void TSVGSymbol::SetHeight(const TSVGDimension& aValue) { SetAttribute("height", aValue.GetAsString()); }

TSVGAttrDataType TSVGSymbol::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "viewBox") return adtNumArray;
  if (aAttributeName == "preserveAspectRatio") return adtPreserveAspectRatio;
  if (aAttributeName == "width" || aAttributeName == "height") return adtDimension;
  return TSVGGroup::AttributeDataType(aAttributeName);
}

// A symbol clips only if it has a viewBox. An overflow that was declared on the element but is
// absent from the current style switches clipping off; otherwise the style's value decides, with
// hidden and scroll both clipping.
bool TSVGSymbol::GetClipping(ISVGRoot* aRoot) {
  if (RectIsUndefined(GetViewBox())) return false;
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  if (!csa->GetAttribute(atOverflow) && DeclaresOverflow()) return false;
  const TSVGOverflow overflow = csa->GetOverflow();
  return overflow == ofHidden || overflow == ofScroll;
}

// Works from the viewport settings in the render state, not from this element's attributes, so
// whoever references or paints the element must have set them first. Fields left undefined fall
// back to position 0 and size 100%.
TSVGRect TSVGSymbol::CalcViewPort(ISVGRoot* aRoot) {
  const TSVGViewPortSettings settings = aRoot->GetCVPS();
  auto orDefault = [](const TSVGDimension& aDim, const TSVGDimension& aDefault) {
    return aDim.IsUndefined() ? aDefault : aDim;
  };
  return aRoot->CalcDimRect(orDefault(settings.X, SVGDimZero()), orDefault(settings.Y, SVGDimZero()),
                            orDefault(settings.Width, SVGDim(100, dimPerc)),
                            orDefault(settings.Height, SVGDim(100, dimPerc)));
}

// Maps the viewBox onto the viewport according to the alignment and meet-or-slice rule. Both come
// from the current settings, so the result changes with them; TSVG::CalcUserMatrix relies on this
// by calling it under two different settings.
TSVGMatrix TSVGSymbol::CalcContentMatrix(ISVGRoot* aRoot) {
  const TSVGViewPortSettings settings = aRoot->GetCVPS();
  return CreateViewBoxMatrix(CalcViewPort(aRoot), settings.ViewBox, settings.PreserveAspectRatio.Align,
                             settings.PreserveAspectRatio.MeetOrSlice);
}

// Sets the box against which percentages in the content are resolved. With a viewBox of 0 0 200
// 100, a child width of 50% is 100 user units, whatever the size on screen. A viewBox without area
// cannot serve for that, so the viewport itself is used.
void TSVGSymbol::UpdateViewport(ISVGRoot* aRoot) {
  const TSVGRect viewBox = aRoot->GetCVPS().ViewBox;
  aRoot->CVPSet(HasArea(viewBox) ? viewBox : CalcViewPort(aRoot));
}

TSVGRect TSVGSymbol::CalcSize(ISVGRoot* aRoot) {
  if (!GetClipping(aRoot)) return TSVGRect::CreateUndefined();
  return CalcCliprect(aRoot, CalcViewPort(aRoot));
}

TSVGRect TSVGSymbol::CalcSizeCTM(ISVGRoot* aRoot) {
  if (!GetClipping(aRoot)) return TSVGRect::CreateUndefined();
  return TransformRect(CalcCliprect(aRoot, CalcViewPort(aRoot)), aRoot->GetCTM());
}

// ---------------------------------------------------------------------------
// TSVG

TSVG::~TSVG() { TimeContainerDetach(); }

void TSVG::AfterConstruction() {
  TSVGSymbol::AfterConstruction();
  SetElementType(elSVG);
}

// The outermost svg is one whose parent is not an SVG element. That includes an element with no
// parent at all, since the cast of a null pointer gives null.
bool TSVG::GetIsOuterMost() { return dynamic_cast<ISVGElement*>(GetParentNode()) == nullptr; }

// Position has no meaning on the outermost svg, so x and y attributes there are ignored and read
// as zero.
TSVGDimension TSVG::GetX() { return GetIsOuterMost() ? SVGDimZero() : TSVGSymbol::GetX(); }
TSVGDimension TSVG::GetY() { return GetIsOuterMost() ? SVGDimZero() : TSVGSymbol::GetY(); }

void TSVG::Clear() {
  TSVGSymbol::Clear();
  // These are strong references to elements of the old content and would keep them alive after the
  // children are gone.
  FAnimatedElements.clear();
  FAnimatesItself = false;
}

bool TSVG::IsEmpty(ISVGRoot*) {
  const TSVGDimension width = GetWidth();
  const TSVGDimension height = GetHeight();
  if (width.DimValue < 0 || height.DimValue < 0) return true;
  // A zero size normally means there is nothing to draw, but an animated element is kept because
  // an animation may give it a size later.
  return (width.IsZero() || height.IsZero()) && !GetIsAnimated();
}

// Without an overflow value in the current style, a nested svg clips to its viewport unless it
// declares overflow itself, while the outermost one does not clip. Unlike a symbol, no viewBox is
// needed.
bool TSVG::GetClipping(ISVGRoot* aRoot) {
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  if (!csa->GetAttribute(atOverflow)) return !GetIsOuterMost() && !DeclaresOverflow();
  const TSVGOverflow overflow = csa->GetOverflow();
  return overflow == ofHidden || overflow == ofScroll;
}

TSVGMatrix TSVG::ReferenceMatrix(ISVGRoot* aRoot) {
  return GetIsOuterMost() ? CalcContentMatrix(aRoot) : TSVGMatrix::CreateIdentity();
}

// The transform on an outermost svg is meant in the coordinates of the drawing's own box. When the
// drawing is fitted into another viewport, the transform has to be converted to that space, or a
// shift would keep its unscaled length.
TSVGMatrix TSVG::CalcUserMatrix(ISVGRoot* aRoot) {
  const TSVGMatrix own = TSVGSymbol::CalcUserMatrix(aRoot);
  if (own.IsIdentity() || !GetIsOuterMost()) return own;
  // A drawing sized by percentages (or not at all) has no box of its own:
  // the viewport it is given is its box.
  if (!HasOwnBox()) return own;
  const TSVGViewPortSettings ownSettings = OwnViewPortSettings();
  // With identical settings the conversion would cancel itself out. This is the case under Paint,
  // which installs the element's own settings.
  if (aRoot->GetCVPS().IsEqual(ownSettings)) return own;
  // Both map the viewBox: into the drawing's own box, and into the space
  // the current settings fit it to.
  const TSVGMatrix fitted = CalcContentMatrix(aRoot);
  TSVGMatrix natural;
  {
    // The inner block limits the exchange of settings to this one calculation; after it the
    // caller's settings are current again.
    TSVGRenderStateScope state(aRoot, {rspCVPS});
    aRoot->CVPSSet(ownSettings);
    natural = CalcContentMatrix(aRoot);
  }
  // A collapsed mapping, such as one onto a viewport of zero width, has no inverse, so the
  // transform is used unconverted.
  if (Det(fitted) == 0 || Det(natural) == 0) return own;
  // Goes back from own-box space to the viewBox, then forward to the fitted space. If the own box
  // scales the viewBox by 2 and the fitted one by 4, this is a scale by 2.
  const TSVGMatrix ownBoxToFitted = TSVGMatrix::Multiply(natural.Inverse(), fitted);
  // Converts a fitted point to the own box, applies the transform there and converts back. With
  // the scale of 2 from above and a shift of 10, the point 40 becomes 20, then 30, then 60: a
  // shift of 20 in the fitted space.
  return TSVGMatrix::Multiply(TSVGMatrix::Multiply(ownBoxToFitted.Inverse(), own), ownBoxToFitted);
}

TSVGRect TSVG::CalcSize(ISVGRoot* aRoot) {
  TSVGRect result = aRoot->CalcDimRect(GetX(), GetY(), GetWidth(), GetHeight());
  if (!GetClipping(aRoot)) result = SVGRectUnion(result, TSVGSymbol::CalcSize(aRoot));
  return result;
}

TSVGRect TSVG::CalcSizeCTM(ISVGRoot* aRoot) {
  TSVGRect result = TransformRect(aRoot->CalcDimRect(GetX(), GetY(), GetWidth(), GetHeight()), aRoot->GetCTM());
  if (!GetClipping(aRoot)) result = SVGRectUnion(result, TSVGSymbol::CalcSizeCTM(aRoot));
  return result;
}

TSVGRect TSVG::CalcChildrenSize(ISVGRoot* aRoot) {
  // Makes sure the outermost element has a cache for the path without a parent before the
  // inherited code runs.
  if (GetIsOuterMost()) ObjectCacheFindOrCreate(nullptr);
  return TSVGSymbol::CalcChildrenSize(aRoot);
}

// Computes the transform as it applies in the drawing's own box, independent of the caller's
// state: style, settings and viewport are replaced for the duration of the call. The style must be
// reset and reapplied before the matrix is read. The qualified call at the end skips the
// conversion to the fitted space.
TSVGMatrix TSVG::OwnBoxTransform(ISVGRoot* aRoot, const TSVGRect& aViewport) {
  if (!HasOwnBox()) return TSVGMatrix::CreateIdentity();
  TSVGRenderStateScope state(aRoot, {rspCSA, rspCVPS, rspCVP});
  aRoot->GetCSA()->Init();
  aRoot->CVPSSet(OwnViewPortSettings());
  aRoot->CVPSet(aViewport);
  ApplyStyle();
  return TSVGSymbol::CalcUserMatrix(aRoot);
}

TSVGViewPortSettings TSVG::OwnViewPortSettings() {
  return TSVGViewPortSettings::Init(GetX(), GetY(), GetWidth(), GetHeight(), GetViewBox(), GetPreserveAspectRatio());
}

// True only if both sides have an absolute size. A missing or negative width or height has already
// become 100% in the getters and so counts as no box.
bool TSVG::HasOwnBox() {
  const TSVGDimension width = GetWidth();
  const TSVGDimension height = GetHeight();
  return !width.IsUndefined() && !height.IsUndefined() && width.DimType != dimPerc && height.DimType != dimPerc;
}

void TSVG::Paint(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) {
  TSVGRenderStateScope state(aRoot, {rspCVPS});
  // The settings must be in place before the inherited method runs, because its viewport, clipping
  // and content matrix are all derived from them. The bounds and size methods below follow the
  // same pattern.
  aRoot->CVPSSet(OwnViewPortSettings());
  TSVGSymbol::Paint(aRoot, aBuffered, aParentCache);
}

TSVGRect TSVG::CalcBBoxScreen(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                              TSVGBoundsInclusionSet aBoundsInclusion) {
  TSVGRenderStateScope state(aRoot, {rspCVPS});
  aRoot->CVPSSet(OwnViewPortSettings());
  return TSVGSymbol::CalcBBoxScreen(aRoot, aParentCache, aBoundsInclusion);
}

TSVGRect TSVG::CalcSizeScreen(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) {
  TSVGRenderStateScope state(aRoot, {rspCVPS});
  aRoot->CVPSSet(OwnViewPortSettings());
  return TSVGSymbol::CalcSizeScreen(aRoot, aParentCache);
}

RefPtr<ISVGObject> TSVG::ObjectAtPt(ISVGRoot* aRoot, ISVGObjectCache* aParentCache, const TSVGPoint& aPt,
                                    bool aIfHitTest) {
  // For the outermost svg the settings already in the render state are kept, so the hit test uses
  // the fit the caller chose. Only a nested svg installs its own. EventCapture makes the same
  // distinction.
  if (GetIsOuterMost()) return TSVGSymbol::ObjectAtPt(aRoot, aParentCache, aPt, aIfHitTest);
  TSVGRenderStateScope state(aRoot, {rspCVPS});
  aRoot->CVPSSet(OwnViewPortSettings());
  return TSVGSymbol::ObjectAtPt(aRoot, aParentCache, aPt, aIfHitTest);
}

void TSVG::EventCapture(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) {
  if (GetIsOuterMost()) {
    TSVGSymbol::EventCapture(aRoot, aParentCache);
    return;
  }
  TSVGRenderStateScope state(aRoot, {rspCVPS});
  aRoot->CVPSSet(OwnViewPortSettings());
  TSVGSymbol::EventCapture(aRoot, aParentCache);
}

void TSVG::TimeContainerDetach() {
  if (!FTimeContainer) return;
  // Moving the pointer out first leaves the member null while the container is being unlinked, so
  // a nested call returns at once.
  RefPtr<ISMILTimeContainer> container = std::move(FTimeContainer);
  container->SetAnimationTarget(nullptr);
  container->SetParent(nullptr);
}

// Rebuilds all animation bookkeeping from scratch: drops the old container, collects the
// animations of the subtree, resolves their targets, and links each target and timed element. Can
// be called again after the content changed, since each element's animation state is reset on the
// way.
void TSVG::TimeContainerCreate(ISVGRoot*, ISMILTimeContainer* aParent) {
  ISVGXMLDocument* doc = SVGDocument();
  if (!doc) return;
  TimeContainerDetach();
  FAnimatedElements.clear();
  FAnimatesItself = false;
  RefPtr<TSMILTimeContainer> container = MakeRef<TSMILTimeContainer>(doc);
  FTimeContainer = container;

  // Depth first in document order, without recursion.
  std::vector<RefPtr<ISVGAnimation>> animations;
  std::vector<RefPtr<IXMLNode>> pending{RefPtr<IXMLNode>(static_cast<IXMLNode*>(this))};
  int32_t order = 0;
  std::unordered_map<ISVGElement*, int32_t> elementOrder;
  while (!pending.empty()) {
    RefPtr<IXMLNode> node = std::move(pending.back());
    pending.pop_back();
    auto* element = dynamic_cast<ISVGElement*>(node.get());
    if (!element) continue;
    // Each element gets its visiting number, with this svg as 0. The numbers are used further down
    // to sort the animated elements.
    elementOrder.emplace(element, static_cast<int32_t>(elementOrder.size()));
    element->SMILAnimationReset();
    if (auto* animation = dynamic_cast<ISVGAnimation*>(element)) {
      animation->SetDocumentOrderIndex(order++);
      animations.emplace_back(animation);
    }
    platform::xml::IXMLNodeList* children = node->GetChildNodes();
    // Children are pushed last to first because the stack returns the latest entry first: for
    // children A and B, B is pushed before A, so A and its subtree are visited before B.
    for (int i = children->GetCount() - 1; i >= 0; --i) pending.push_back(children->Get(i));
  }

  for (const RefPtr<ISVGAnimation>& animation : animations) {
    RefPtr<ISVGElement> target;
    // An animation without a resolvable target is skipped entirely: it gets no timed element and
    // is attached to nothing.
    if (!animation->TargetElementTryFind(target) || !target) continue;
    // The svg element animating itself is not held by itself: that would
    // keep the document alive.
    if (target.get() == static_cast<ISVGElement*>(this))
      FAnimatesItself = true;
    else if (std::find(FAnimatedElements.begin(), FAnimatedElements.end(), target) == FAnimatedElements.end())
      FAnimatedElements.push_back(target);
    if (RefPtr<ISMILAnimation> smil = Supports<ISMILAnimation>(animation)) {
      RefPtr<TSMILTimedElement> timed = MakeRef<TSMILTimedElement>(doc);
      timed->SetParent(container.get());
      smil->SetTimedElement(timed.get());
    }
    target->SMILAnimationAdd(animation.get());
  }
  // Ancestors before descendants: an animation whose value beneath it is
  // inherited reads the values its ancestors got in the same step.
  const auto orderOf = [&elementOrder](const RefPtr<ISVGElement>& aElement) {
    auto it = elementOrder.find(aElement.get());
    // A target outside this subtree has no number and sorts to the end. The stable sort keeps such
    // targets in the order in which they were found.
    return it == elementOrder.end() ? std::numeric_limits<int32_t>::max() : it->second;
  };
  std::stable_sort(FAnimatedElements.begin(), FAnimatedElements.end(),
                   [&orderOf](const RefPtr<ISVGElement>& a, const RefPtr<ISVGElement>& b) {
                     return orderOf(a) < orderOf(b);
                   });

  // With nothing to time, the container is dropped before it is linked to the parent, so the
  // parent never sees an empty one.
  if (container->GetChildren().empty()) {
    FTimeContainer = nullptr;
    return;
  }
  container->SetParent(aParent);
  container->SetAnimationTarget(this);
}

// Applies one animation step at the container's current time and reports whether anything changed.
// Does nothing without a time container or animated elements.
bool TSVG::CalcAnimations(ISVGRoot* aRoot, ISMILTimeContainer* aTimeContainer) {
  if ((FAnimatedElements.empty() && !FAnimatesItself) || !aTimeContainer) return false;
  // The loops run over a copy with its own references, so the elements stay alive and the
  // iteration stays valid even if applying an animation alters the member list.
  std::vector<RefPtr<ISVGElement>> elements = FAnimatedElements;
  // The svg element is the ancestor of all the others.
  if (FAnimatesItself) elements.emplace(elements.begin(), static_cast<ISVGElement*>(this));
  // All elements are prepared before the first one is applied, so preparation never sees values
  // from a half-finished step.
  for (const RefPtr<ISVGElement>& element : elements) element->SMILAnimationPrepare();
  const TSMILTime time = aTimeContainer->GetCurrentTime();
  bool changed = false;
  TSVGAnimationStepScope step(aRoot);
  TSVGStepStyles* kept = SVGStepStyles(aRoot);
  for (const RefPtr<ISVGElement>& element : elements) {
    // The call comes first and its result is only accumulated, so every element is updated even
    // after a change has already been found.
    if (element->SMILAnimationsApply(aRoot, time)) changed = true;
    // Ancestors come before their descendants, so nothing is kept yet for
    // an element whose animations apply; what is (for an element the order
    // could not place) is out of date now.
    if (kept && kept->Holds(element.get())) kept->Clear();
  }
  return changed;
}

// ---------------------------------------------------------------------------
// Registration

void SVGBindStructureClasses(std::vector<platform::xml::TNodeClassInfo>& aBindings) {
  using platform::xml::XMLNodeClassOf;
  // Only entries in the SVG namespace with a tag handled here are changed; the others keep their
  // class. The a element is bound to the plain group class and so behaves like g.
  for (platform::xml::TNodeClassInfo& binding : aBindings) {
    if (binding.NamespaceURI != SSVGNamespaceURI) continue;
    const std::string& tag = binding.NodeName;
    if (tag == "g" || tag == "a")
      binding.NodeClass = XMLNodeClassOf<TSVGGroup>;
    else if (tag == "defs")
      binding.NodeClass = XMLNodeClassOf<TSVGDefs>;
    else if (tag == "switch")
      binding.NodeClass = XMLNodeClassOf<TSVGSwitch>;
    else if (tag == "symbol")
      binding.NodeClass = XMLNodeClassOf<TSVGSymbol>;
    else if (tag == "svg")
      binding.NodeClass = XMLNodeClassOf<TSVG>;
  }
}

}  // namespace vekt
