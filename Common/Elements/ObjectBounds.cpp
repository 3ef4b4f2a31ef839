// Bounding boxes, painted sizes, hit tests and event capture of renderable
// elements. Measuring applies style and transform like painting does;
// hit tests and event capture read the state the last paint left in the
// element's cache.

#include <bit>
#include <cstdint>

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/ValueScope.h"

namespace vekt {

namespace {

TSVGBoundsInclusionSet WithoutClipped(TSVGBoundsInclusionSet aBounds) {
  aBounds.Exclude(biClipped);
  return aBounds;
}

// The user-space point of a device point under aCTM; none for a matrix
// that flattens everything (nothing drawn under it can be hit).
bool DeviceToUser(const TSVGMatrix& aCTM, const TSVGPoint& aPt, TSVGPoint& aUser) {
  if (aCTM.Determinant() == 0) return false;
  aUser = TSVGMatrix::Multiply(aPt, aCTM.Inverse());
  return true;
}

// What the measurement of aObject reads besides the element and its
// attributes: the walk that reached it (the style it inherits and the
// references drawn around it), the matrix, the viewport, whether a clip
// path is drawn, the render mode.
TSVGBoundsKey BoundsKey(ISVGRoot* aRoot, uint64_t aKind) {
  TSVGRenderState& state = aRoot->GetRenderState();
  TSVGBoundsKey key;
  auto& words = key.Words;
  size_t i = 0;
  words[i++] = SVGWalkPath(state);
  words[i++] = aKind;
  words[i++] = state.RenderMode.Bits();
  words[i++] = static_cast<uint32_t>(state.ClippathRendering);
  words[i++] = state.PatternTiles.size() << 32 | state.MarkerPlacements.size();
  const TSVGMatrix ctm = state.CTM;
  for (double value : {ctm.m11, ctm.m12, ctm.m13, ctm.m21, ctm.m22, ctm.m23, ctm.m31, ctm.m32, ctm.m33})
    words[i++] = std::bit_cast<uint64_t>(value);
  for (double value : {state.CVP.Left, state.CVP.Top, state.CVP.Right, state.CVP.Bottom})
    words[i++] = std::bit_cast<uint64_t>(value);
  return key;
}

// Nested groups that draw through buffers of their own (translucent ones)
// each measure all they hold, and a box takes the boxes of the groups
// inside: a render keeps what a container measured, so that each level
// asks the levels inside it once. Elements without child elements are
// measured again: that is cheap, and keeps the memo small.
//
// Each level measures in its own user space, so the levels inside it are
// reached under matrices that differ from one asking level to the next;
// where the levels are only shifted against each other the matrices differ
// in their translation alone. A container is therefore measured without
// the translation and the box shifted by it afterwards: the answer is kept
// for every asking level that shifts it.
template <class F>
TSVGRect MeasureKept(ISVGRoot* aRoot, TSVGObject& aObject, uint64_t aKind, F&& aMeasure) {
  TSVGRenderMemo* memo = SVGRenderMemo(aRoot);
  if (!memo || aRoot->GetOnRenderSVGObject() || (!aObject.HasChildElements() && aObject.GetElementType() != elUse))
    return aMeasure();
  TSVGRenderState& state = aRoot->GetRenderState();
  const double dx = state.CTM.m31;
  const double dy = state.CTM.m32;
  const auto shifted = [dx, dy](TSVGRect aRect) {
    if (!RectIsUndefined(aRect)) aRect.Offset(dx, dy);
    return aRect;
  };
  TSVGRenderStateScope unshifted(aRoot, {rspCTM});
  TSVGMatrix linear = state.CTM;
  linear.m31 = 0;
  linear.m32 = 0;
  aRoot->CTMRestore(linear);
  const TSVGBoundsKey key = BoundsKey(aRoot, aKind);
  if (const auto it = memo->Bounds.find(key); it != memo->Bounds.end()) return shifted(it->second);
  TValueScope shift(state.MeasureShift, TSVGPoint{state.MeasureShift.X + dx, state.MeasureShift.Y + dy});
  const TSVGRect result = aMeasure();
  // A spent budget leaves measurements short.
  if (memo->Bounds.size() < TSVGRenderMemo::kMaxBounds && !state.Budget.IsSpent())
    memo->Bounds.emplace(key, result);
  return shifted(result);
}

constexpr uint64_t kMeasureSize = uint64_t{1} << 63;

}  // namespace

// ---------------------------------------------------------------------------
// Own geometry and children: nothing at this level

TSVGRect TSVGObject::CalcBBox(ISVGRoot*, TSVGBoundsInclusionSet) { return TSVGRect::CreateUndefined(); }
TSVGRect TSVGObject::CalcBBoxCTM(ISVGRoot*, TSVGBoundsInclusionSet) { return TSVGRect::CreateUndefined(); }
TSVGRect TSVGObject::CalcSize(ISVGRoot*) { return TSVGRect::CreateUndefined(); }
TSVGRect TSVGObject::CalcSizeCTM(ISVGRoot*) { return TSVGRect::CreateUndefined(); }

TSVGRect TSVGObject::CalcChildrenBBoxContent(ISVGRoot*, TSVGBoundsInclusionSet) {
  return TSVGRect::CreateUndefined();
}

TSVGRect TSVGObject::CalcChildrenSizeContent(ISVGRoot*) { return TSVGRect::CreateUndefined(); }

RefPtr<ISVGObject> TSVGObject::ObjectAtChildrenContent(ISVGRoot*, const TSVGPoint&, bool) { return nullptr; }

void TSVGObject::EventCaptureChildrenContent(ISVGRoot*) {}

TSVGRect TSVGObject::CalcChildrenBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  TSVGRenderStateScope state(aRoot, {rspCTM, rspCVP});
  UpdateCTMContent(aRoot);
  UpdateViewport(aRoot);
  return CalcChildrenBBoxContent(aRoot, aBoundsInclusion);
}

TSVGRect TSVGObject::CalcChildrenSize(ISVGRoot* aRoot) {
  TSVGRenderStateScope state(aRoot, {rspCTM, rspCVP});
  UpdateCTMContent(aRoot);
  UpdateViewport(aRoot);
  return CalcChildrenSizeContent(aRoot);
}

RefPtr<ISVGObject> TSVGObject::ObjectAtChildren(ISVGRoot* aRoot, const TSVGPoint& aPt, bool aIfHitTest) {
  TSVGRenderStateScope state(aRoot, {rspCTM, rspCVP});
  UpdateCTMContent(aRoot);
  UpdateViewport(aRoot);
  return ObjectAtChildrenContent(aRoot, aPt, aIfHitTest);
}

void TSVGObject::EventCaptureChildren(ISVGRoot* aRoot) {
  TSVGRenderStateScope state(aRoot, {rspCTM, rspCVP});
  UpdateCTMContent(aRoot);
  UpdateViewport(aRoot);
  EventCaptureChildrenContent(aRoot);
}

// ---------------------------------------------------------------------------
// Combined boxes and sizes

TSVGRect TSVGObject::CalcBBoxCTMClipped(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  TSVGRenderStateScope state(aRoot, {rspCTM, rspCBBox});
  const TSVGBoundsInclusionSet bounds = WithoutClipped(aBoundsInclusion);
  const TSVGRect own = CalcBBoxCTM(aRoot, bounds);
  const bool clipped = aBoundsInclusion.Contains(biClipped) && GetClipping(aRoot);
  TSVGRect clip = TSVGRect::CreateUndefined();
  if (clipped) clip = TransformRect(CalcCliprect(aRoot, CalcViewPort(aRoot)), aRoot->GetCTM());
  TSVGRect result = SVGRectUnion(own, CalcChildrenBBox(aRoot, bounds));
  if (clipped && !RectIsUndefined(result)) result = SVGRectIntersect(result, clip);
  return result;
}

TSVGRect TSVGObject::CalcSizeCTMClipped(ISVGRoot* aRoot) {
  TSVGRenderStateScope state(aRoot, {rspCTM, rspCBBox});
  TSVGRect result = SVGRectUnion(CalcSizeCTM(aRoot), CalcChildrenSize(aRoot));
  // A viewport that clips the filter's input does not cut its result.
  const bool clipping = GetClipping(aRoot) && !GetClipsFilterInput(aRoot);
  const TSVGMatrix ctm = aRoot->GetCTM();
  TSVGRect clip = TSVGRect::CreateUndefined();
  if (clipping) clip = TransformRect(CalcCliprect(aRoot, CalcViewPort(aRoot)), ctm);

  // An element that draws nothing itself still shows its filter's output
  // over a region given in user space (a flood on an empty group).
  RefPtr<ISVGFilter> filter = GetFilter(aRoot);
  if (!RectIsUndefined(result) || filter) {
    RefPtr<ISVGMask> mask = GetMask(aRoot);
    RefPtr<ISVGClipPath> clipPath = GetClippath(aRoot);
    if (filter || mask || clipPath) {
      EnterOwnBounds(aRoot);
      // Filters, masks and clip paths lie in the element's reference space.
      TSVGRenderStateScope reference(aRoot, {rspCTM, rspCBBox});
      EnterReferenceSpace(aRoot);
      // A filter's output covers its effects region and nothing else: a
      // blur or an offset shows pixels where the element draws none, and
      // drawing beyond the region is cut off.
      if (filter) result = TransformRect(filter->CalcEffectsRegion(aRoot), aRoot->GetCTM());
      if (mask) result = SVGRectUnion(result, TransformRect(mask->CalcEffectsRegion(aRoot), aRoot->GetCTM()));
      if (clipPath) {
        // Measured as it is drawn: clip-path content ignores opacity, so a
        // child with opacity 0 still counts.
        TSVGRenderStateScope clipping(aRoot, {rspClippathRendering});
        aRoot->ClippathRenderingInc();
        const TSVGRect clipBox = clipPath->CalcBBoxScreenIndirect(aRoot, FCurCache.get(), {biFill});
        if (!RectIsUndefined(clipBox)) result = SVGRectIntersect(result, clipBox);
      }
    }
  }
  if (clipping) result = SVGRectIntersect(result, clip);
  return result;
}

// ---------------------------------------------------------------------------
// Per path

TSVGRect TSVGObject::CalcBBoxScreen(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                                    TSVGBoundsInclusionSet aBoundsInclusion) {
  if (GetIsReferenceOnly()) return TSVGRect::CreateUndefined();
  return CalcBBoxScreenIndirect(aRoot, aParentCache, aBoundsInclusion);
}

TSVGRect TSVGObject::CalcSizeScreen(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) {
  if (GetIsReferenceOnly()) return TSVGRect::CreateUndefined();
  return CalcSizeScreenIndirect(aRoot, aParentCache);
}

template <class F>
TSVGRect TSVGObject::MeasureIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache, uint64_t aKind,
                                     F&& aMeasure) {
  TSVGWorkScope work(aRoot);
  if (!SVGChargeWork(aRoot, this, dkDrawnElements, 1)) return TSVGRect::CreateUndefined();
  // Measured again where it is drawn again: in its own clip path or mask.
  TSVGWalkScope walk(aRoot, this, TSVGWalkScope::kReenterThroughMasking);
  if (!walk.Entered()) return TSVGRect::CreateUndefined();
  ObjectCacheFindOrCreate(aParentCache);
  TCacheRelease release(*this, aRoot, aParentCache);
  TSVGRenderStateScope state(aRoot, {rspCTM, rspCSA, rspCVP});
  ApplyStyle(aRoot, state.SavedCSA());
  UpdateCTM(aRoot);
  // Asked with the element's own style, so that its own filter counts.
  if (IsEmpty(aRoot) && !GetHasFilter(aRoot) && !GetHasFilteredDescendant(aRoot))
    return TSVGRect::CreateUndefined();
  // Opacity 0 keeps an element out of the painted size, not out of the
  // bounding box: a transparent rectangle may set the box a filter, mask or
  // clip path of its group is measured against.
  bool rendered = aKind == kMeasureSize ? GetIsRendered(aRoot) : GetIsRenderedIgnoringOpacity(aRoot);
  if (TProcRenderSVGObject onRender = aRoot->GetOnRenderSVGObject())
    onRender(this, aParentCache, rsMeasuring, rendered);
  if (!rendered) return TSVGRect::CreateUndefined();
  return MeasureKept(aRoot, *this, aKind, aMeasure);
}

TSVGRect TSVGObject::CalcBBoxScreenIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                                            TSVGBoundsInclusionSet aBoundsInclusion) {
  return MeasureIndirect(aRoot, aParentCache, aBoundsInclusion.Bits(),
                         [&] { return CalcBBoxCTMClipped(aRoot, aBoundsInclusion); });
}

TSVGRect TSVGObject::CalcSizeScreenIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) {
  return MeasureIndirect(aRoot, aParentCache, kMeasureSize, [&] { return CalcSizeCTMClipped(aRoot); });
}

// ---------------------------------------------------------------------------
// Hit testing

RefPtr<ISVGObject> TSVGObject::ObjectAtPt(ISVGRoot* aRoot, ISVGObjectCache* aParentCache, const TSVGPoint& aPt,
                                          bool aIfHitTest) {
  if (GetIsReferenceOnly()) return nullptr;
  return ObjectAtPtIndirect(aRoot, aParentCache, aPt, aIfHitTest);
}

RefPtr<ISVGObject> TSVGObject::ObjectAtPtIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                                                  const TSVGPoint& aPt, bool aIfHitTest) {
  TSVGWalkScope walk(aRoot, this);
  if (!walk.Entered()) return nullptr;
  RefPtr<ISVGObjectCache> cache = ObjectCacheFindOrCreate(aParentCache);
  TSVGRenderStateScope state(aRoot, {rspCTM, rspCSA, rspCVP});
  state.Load(cache.get());
  if (!cache->GetScreenBBox().ContainsPoint(aPt)) return nullptr;

  RefPtr<ISVGObject> result;
  const bool image = GetElementType() == elImage;
  if ((GetIsShapeOrText() || image) && (!aIfHitTest || FHitTest)) {
    RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
    TSVGPoint user;
    if (DeviceToUser(aRoot->GetCTM(), aPt, user)) {
      // An image is hit where it draws, whatever its fill; a filled shape
      // is also hit on the outer half of its stroke.
      const bool hit = ((image || csa->GetFill().IsPainted()) && PointInFill(aRoot, user)) ||
                       (!image && csa->GetStroke().IsPainted() && PointInStroke(aRoot, user));
      if (hit) result = this;
    }
  }
  // The topmost descendant wins over the element itself.
  if (RefPtr<ISVGObject> child = ObjectAtChildren(aRoot, aPt, aIfHitTest)) result = child;
  return result;
}

void TSVGObject::EventCapture(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) {
  if (GetIsReferenceOnly()) return;
  EventCaptureIndirect(aRoot, aParentCache);
}

void TSVGObject::EventCaptureIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) {
  TSVGWalkScope walk(aRoot, this);
  if (!walk.Entered()) return;
  RefPtr<ISVGEventManager> events = aRoot->GetEventManager();
  if (!events) return;
  const TSVGPoint pt = events->GetClientPt();
  RefPtr<ISVGObjectCache> cache = ObjectCacheFindOrCreate(aParentCache);
  TSVGRenderStateScope state(aRoot, {rspCTM, rspCSA, rspCVP});
  state.Load(cache.get());
  if (!cache->GetScreenBBox().ContainsPoint(pt)) return;
  const bool image = GetElementType() == elImage;
  if (!GetIsShapeOrText() && !image) {
    EventCaptureChildren(aRoot);
    return;
  }

  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  const TSVGPointerEventsType pointerEvents = csa->GetPointerEvents();
  if (pointerEvents == peNone) return;
  const bool visibleOnly = pointerEvents == peVisiblePainted || pointerEvents == peVisibleFill ||
                           pointerEvents == peVisibleStroke || pointerEvents == peVisible;
  if (visibleOnly && csa->GetVisibility() != vbVisible) return;
  TSVGPoint user;
  if (!DeviceToUser(aRoot->GetCTM(), pt, user)) return;

  bool hit = false;
  switch (pointerEvents) {
    case peVisiblePainted:
    case pePainted: {
      const bool fill = image || csa->GetFill().IsPainted();
      const bool stroke = !image && csa->GetStroke().IsPainted();
      if (fill && stroke)
        hit = PointInOutline(aRoot, user);
      else if (fill)
        hit = PointInFill(aRoot, user);
      else
        hit = PointInStroke(aRoot, user);
      break;
    }
    case peVisibleFill:
    case peFill: hit = PointInFill(aRoot, user); break;
    case peVisibleStroke:
    case peStroke: hit = PointInStroke(aRoot, user); break;
    case peVisible:
    case peAll: hit = PointInOutline(aRoot, user); break;
    default: break;
  }
  if (!hit) return;
  // The propagation path of this tree path, nearest ancestor first.
  events->SetTarget(this);
  events->AddElement(this);
  for (ISVGObjectCache* parent = cache->GetParentCache(); parent; parent = parent->GetParentCache()) {
    if (ISVGObject* owner = parent->GetOwner()) events->AddElement(owner);
  }
}

bool TSVGObject::PointInFill(ISVGRoot*, const TSVGPoint&) { return false; }
bool TSVGObject::PointInStroke(ISVGRoot*, const TSVGPoint&) { return false; }

bool TSVGObject::PointInOutline(ISVGRoot* aRoot, const TSVGPoint& aPt) {
  return PointInFill(aRoot, aPt) || PointInStroke(aRoot, aPt);
}

}  // namespace vekt
