#include "Common/Elements/Objects.h"

#include <algorithm>
#include <cmath>

#include "Common/Core/GeomUtility.h"
#include "Common/Core/StackGuard.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/RenderState.h"

namespace vekt {


// ---------------------------------------------------------------------------
// Rectangles

TSVGRect SVGRectUnion(const TSVGRect& aR1, const TSVGRect& aR2) noexcept {
  if (RectIsUndefined(aR1)) return aR2;
  if (RectIsUndefined(aR2)) return aR1;
  return MaxRect(aR1, aR2);
}

TSVGRect SVGRectIntersect(const TSVGRect& aR1, const TSVGRect& aR2) noexcept {
  if (RectIsUndefined(aR1)) return aR2;
  if (RectIsUndefined(aR2)) return aR1;
  TSVGRect result = MinRect(aR1, aR2);
  if (RectIsUndefined(result)) return TSVGRect::CreateUndefined();
  return result;
}

// ---------------------------------------------------------------------------
// TSVGObjectCache

TSVGObjectCache::TSVGObjectCache(ISVGObject* aOwner, ISVGObjectCache* aParentCache)
    : FWOwner(aOwner), FParentCache(aParentCache) {
  for (ISVGObjectCache* parent = aParentCache; parent && FDepth <= TSVGObject::kMaxNestingDepth;
       parent = parent->GetParentCache())
    ++FDepth;
}

TSVGObjectCache::~TSVGObjectCache() {
  FWOwner = nullptr;
  FParentCache = nullptr;
}

void TSVGObjectCache::ScreenBBoxAdd(const TSVGRect& aBBox) {
  // Iterative: the chain is as long as the path is deep.
  for (ISVGObjectCache* parent = FParentCache.get(); parent; parent = parent->GetParentCache())
    parent->SetScreenBBox(SVGRectUnion(parent->GetScreenBBox(), aBBox));
}

// ---------------------------------------------------------------------------
// TSVGObject: lifecycle and caches

TSVGObject::TSVGObject(const RefPtr<platform::xml::IDOMNode>& domNode, TXMLNode* parentNode,
                       TXMLDocument* ownerDoc)
    : TSVGElement(domNode, parentNode, ownerDoc) {
  SetClassKinds(nckSVGNode | nckElement | nckObject);
}

TSVGObject* SVGObjectOf(TXMLNode* aNode) {
  return aNode && (aNode->GetClassKinds() & nckObject) ? static_cast<TSVGObject*>(aNode) : nullptr;
}

TSVGObject::~TSVGObject() {
  CachesDrop();
  // The element part outlives this destructor; the object part does not.
  SetClassKinds(nckSVGNode | nckElement);
}

void TSVGObject::AfterConstruction() {
  TSVGElement::AfterConstruction();
  FHitTest = false;
  FCurCache = nullptr;
  InitBuffers();
}

void TSVGObject::CachesDrop() noexcept {
  if (!FCaches) return;
  // Caches of descendants may keep ours alive; they must not reach this
  // element through them once it dropped them or is gone.
  for (const RefPtr<ISVGObjectCache>& cache : FCaches->List) {
    if (auto* own = dynamic_cast<TSVGObjectCache*>(cache.get())) own->ClearOwner();
  }
  FCaches = nullptr;
}

void TSVGObject::InitBuffers() {
  FIsAnimatedCounter = 0;
  CachesDrop();
  FCurCache = nullptr;
  if (FPersistent) {
    FPersistent->Matrix = TSVGMatrix::CreateIdentity();
    FPersistent->Buffer = nullptr;
  }
}

TSVGObject::TPersistentBuffer& TSVGObject::Persistent() {
  if (!FPersistent) FPersistent = std::make_unique<TPersistentBuffer>();
  return *FPersistent;
}

void TSVGObject::CachesOutdate() {
  if (!FCaches) return;
  for (const RefPtr<ISVGObjectCache>& cache : FCaches->List) cache->SetVersion(cache->GetVersion() - 1);
}

const std::vector<RefPtr<ISVGObjectCache>>& TSVGObject::GetCacheList() {
  static const std::vector<RefPtr<ISVGObjectCache>> kNone;
  return FCaches ? FCaches->List : kNone;
}

size_t TSVGObject::CachePosition(const ISVGObjectCache* aParentCache) const {
  if (!FCaches) return 0;
  const std::vector<RefPtr<ISVGObjectCache>>& list = FCaches->List;
  if (FCaches->Index) {
    const auto found = FCaches->Index->find(aParentCache);
    return found == FCaches->Index->end() ? list.size() : found->second;
  }
  size_t position = 0;
  while (position < list.size() && list[position]->GetParentCache() != aParentCache) ++position;
  return position;
}

RefPtr<ISVGObjectCache> TSVGObject::ObjectCacheFindOrCreate(ISVGObjectCache* aParentCache) {
  if (const size_t position = CachePosition(aParentCache); FCaches && position < FCaches->List.size()) {
    FCurCache = FCaches->List[position];
    return FCurCache;
  }
  RefPtr<ISVGObjectCache> cache = CreateObjectCache(aParentCache);
  if (!FCaches) FCaches = std::make_unique<TCaches>();
  std::vector<RefPtr<ISVGObjectCache>>& list = FCaches->List;
  list.push_back(cache);
  if (FCaches->Index) {
    FCaches->Index->emplace(aParentCache, list.size() - 1);
  } else if (list.size() >= kIndexedCaches) {
    FCaches->Index = std::make_unique<std::unordered_map<const ISVGObjectCache*, size_t>>();
    for (size_t i = 0; i < list.size(); ++i) FCaches->Index->emplace(list[i]->GetParentCache(), i);
  }
  FCurCache = cache;
  return cache;
}

TSVGObject::TCacheRelease::TCacheRelease(TSVGObject& aObject, ISVGRoot* aRoot, ISVGObjectCache* aParentCache)
    : FParentCache(aParentCache) {
  if (!aRoot->GetRenderState().KeepObjectCaches && !aRoot->GetRenderOptions().Contains(sroSchema))
    FObject = &aObject;
}

TSVGObject::TCacheRelease::~TCacheRelease() {
  if (!FObject) return;
  // Containers pass the request on to the caches below theirs; a failure
  // here only leaves a cache in place.
  try {
    FObject->ObjectCacheClear(FParentCache);
  } catch (...) {
  }
}

RefPtr<ISVGObjectCache> TSVGObject::CreateObjectCache(ISVGObjectCache* aParentCache) {
  return MakeRef<TSVGObjectCache>(this, aParentCache);
}

ISVGObjectCache* TSVGObject::ObjectCacheFind(ISVGObjectCache* aParentCache) const {
  const size_t position = CachePosition(aParentCache);
  return FCaches && position < FCaches->List.size() ? FCaches->List[position].get() : nullptr;
}

void TSVGObject::ObjectCacheClear(ISVGObjectCache* aParentCache) {
  const size_t position = CachePosition(aParentCache);
  if (!FCaches || position >= FCaches->List.size()) return;
  std::vector<RefPtr<ISVGObjectCache>>& list = FCaches->List;
  if (FCaches->Index) FCaches->Index->erase(aParentCache);
  RefPtr<ISVGObjectCache> cache = std::move(list[position]);
  // The last cache takes the freed place: dropping the caches of many
  // paths one by one stays linear.
  if (position + 1 < list.size()) {
    list[position] = std::move(list.back());
    if (FCaches->Index) (*FCaches->Index)[list[position]->GetParentCache()] = position;
  }
  list.pop_back();
  if (list.empty()) FCaches = nullptr;
  if (FCurCache == cache) FCurCache = nullptr;
  if (auto* own = dynamic_cast<TSVGObjectCache*>(cache.get())) own->ClearOwner();
}

void TSVGObject::ObjectCacheInvalidate(ISVGObjectCache* aParentCache) {
  // One path's cache is found through the index, not by a walk over all.
  std::vector<RefPtr<ISVGObjectCache>> caches;
  if (!aParentCache)
    caches = GetCacheList();
  else if (ISVGObjectCache* own = ObjectCacheFind(aParentCache))
    caches.emplace_back(own);
  TXMLNodeList* children = ChildList();
  for (const RefPtr<ISVGObjectCache>& cache : caches) {
    cache->SetVersion(cache->GetVersion() - 1);
    for (int i = 0; i < children->GetCount(); ++i) {
      if (auto* child = ElementAs<ISVGObject>(children->NodeAt(i))) child->ObjectCacheInvalidate(cache.get());
    }
  }
}

// ---------------------------------------------------------------------------
// Hooks

bool TSVGObject::GetClipping(ISVGRoot*) { return false; }

TSVGRect TSVGObject::CalcViewPort(ISVGRoot* aRoot) { return aRoot->GetCVP(); }

TSVGMatrix TSVGObject::CalcContentMatrix(ISVGRoot*) { return TSVGMatrix::CreateIdentity(); }

void TSVGObject::UpdateViewport(ISVGRoot*) {}

TSVGRect TSVGObject::CalcCliprect(ISVGRoot* aRoot, const TSVGRect& aRect) {
  const TSVGDimRect clip = aRoot->GetCSA()->GetClip();
  auto offsetX = [aRoot](const TSVGDimension& aDim) { return aDim.IsUndefined() ? 0.0 : aRoot->CalcDimAsX(aDim); };
  auto offsetY = [aRoot](const TSVGDimension& aDim) { return aDim.IsUndefined() ? 0.0 : aRoot->CalcDimAsY(aDim); };
  TSVGRect result = aRect;
  result.Left += offsetX(clip.Left);
  result.Top += offsetY(clip.Top);
  result.Right -= offsetX(clip.Right);
  result.Bottom -= offsetY(clip.Bottom);
  return result;
}

// ---------------------------------------------------------------------------
// Transform

TSVGTransformList TSVGObject::GetTransform() {
  RefPtr<ISVGAttribute> attr;
  if (TryGetAttribute("transform", attr)) return attr->GetAsTransform();
  return {};
}

void TSVGObject::SetTransform(const TSVGTransformList& aValue) { SetAttribute("transform", ConvertTransform(aValue)); }

TSVGMatrix TSVGObject::CalcUserMatrix(ISVGRoot* aRoot) {
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  RefPtr<ISVGAttribute> attr = csa->GetAttribute(atTransform);
  TSVGMatrix m = TSVGMatrix::CreateIdentity();
  // Most elements have no transform: the cast is made only for one.
  auto* ref = attr ? dynamic_cast<ISVGRefDimensions*>(aRoot) : nullptr;
  if (attr && attr->GetAttrSource() != asCSS) {
    // The SVG attribute turns about the user-space origin.
    m = CalcMatrixFromTransformList(attr->GetAsTransform(), ref);
  } else if (attr) {
    const bool boxOrOrigin = csa->GetAttribute(atTransformBox) || csa->GetAttribute(atTransformOrigin);
    const TSVGTransformOrigin origin = boxOrOrigin ? csa->GetTransformOrigin() : TSVGTransformOrigin::InitSVG();
    double x = 0;
    double y = 0;
    TSVGMatrix t;
    {
      TSVGRenderStateScope state(aRoot, {rspCVP});
      TSVGRect box = TSVGRect::CreateUndefined();
      switch (csa->GetTransformBox()) {
        case tbContentBox:
        case tbBorderBox:
        case tbFillBox: box = CalcBBox(aRoot, {biFill}); break;
        // The stroke box holds the fill as well: a shape's box asked for
        // the stroke alone is no box at all.
        case tbStrokeBox: box = CalcBBox(aRoot, {biFill, biStroke}); break;
        case tbViewBox: break;
      }
      // An element without a box of its own keeps the current viewport as
      // its reference box.
      const bool ownBox = !RectIsUndefined(box);
      if (ownBox) aRoot->CVPSet(box);
      const TSVGRect reference = aRoot->GetCVP();
      x = aRoot->CalcDimAsX(origin.FXValue);
      y = aRoot->CalcDimAsY(origin.FYValue);
      // An origin inside the element's own box is measured from the box's
      // corner, lengths as well as percentages; in the view box lengths are
      // user-space coordinates.
      if (ownBox || origin.FXValue.DimType == dimPerc) x += reference.Left;
      if (ownBox || origin.FYValue.DimType == dimPerc) y += reference.Top;
      // Percentages in translations refer to the box too.
      t = CalcMatrixFromTransformList(attr->GetAsTransform(), ref);
    }
    m = TSVGMatrix::Multiply(TSVGMatrix::Multiply(TSVGMatrix::CreateTranslation(-x, -y), t),
                             TSVGMatrix::CreateTranslation(x, y));
  }
  return TSVGMatrix::Multiply(m, GetAnimatedTransform());
}

void TSVGObject::UpdateCTM(ISVGRoot* aRoot) {
  const TSVGMatrix m = CalcUserMatrix(aRoot);
  if (FCurCache) FCurCache->SetUserMatrix(m);
  aRoot->CTMMultiply(m);
}

void TSVGObject::UpdateCTMContent(ISVGRoot* aRoot) {
  const TSVGMatrix c = CalcContentMatrix(aRoot);
  if (FCurCache) FCurCache->SetViewportMatrix(c);
  aRoot->CTMMultiply(c);
}

// ---------------------------------------------------------------------------
// Predicates

bool TSVGObject::GetIsReferenceOnly() {
  switch (GetElementType()) {
    case elDefs:
    case elClippath:
    case elSymbol:
    case elMarker:
    case elPattern:
    case elMask: return true;
    default: return false;
  }
}

bool TSVGObject::GetIsShapeOrText() {
  const TSVGElementType type = GetElementType();
  return type >= elRect && type <= elText;
}

bool TSVGObject::GetHasClippath(ISVGRoot* aRoot) {
  return aRoot->GetCSA()->GetHasClippath() && aRoot->GetRenderOptions().Contains(sroClippath);
}

// Clip-path content is plain coverage of its geometry: masks and filters on
// it have no effect.
bool TSVGObject::GetHasMask(ISVGRoot* aRoot) {
  return aRoot->GetCSA()->GetHasMask() && aRoot->GetRenderOptions().Contains(sroClippath) &&
         aRoot->GetClippathRendering() == 0;
}

// A filter named on a mask element itself is not applied to the mask's
// content, as browsers do: the mask is never drawn as an object of its own.
bool TSVGObject::GetHasFilter(ISVGRoot* aRoot) {
  return aRoot->GetCSA()->GetHasFilter() && aRoot->GetRenderOptions().Contains(sroFilters) &&
         aRoot->GetClippathRendering() == 0 && GetElementType() != elMask;
}

namespace {

bool HasFilteredDescendant(ISVGRoot* aRoot, TSVGElement* aElement, TSVGRenderMemo* aMemo);

// aChild's answer, with aChild's style current and without a filter of its
// own: the same wherever aChild is drawn, so a render keeps it.
bool HasFilteredDescendantKept(ISVGRoot* aRoot, TSVGElement* aChild, TSVGRenderMemo* aMemo) {
  if (!aMemo) return HasFilteredDescendant(aRoot, aChild, aMemo);
  if (const auto it = aMemo->FilteredDescendant.find(aChild); it != aMemo->FilteredDescendant.end())
    return it->second;
  const bool result = HasFilteredDescendant(aRoot, aChild, aMemo);
  aMemo->FilteredDescendant.emplace(aChild, result);
  return result;
}

bool HasFilteredDescendant(ISVGRoot* aRoot, TSVGElement* aElement, TSVGRenderMemo* aMemo) {
  TXMLNodeList* children = aElement->ChildList();
  for (int i = 0; i < children->GetCount(); ++i) {
    auto* child = ElementAs<TSVGObject>(children->NodeAt(i));
    if (!child) continue;
    TSVGRenderStateScope state(aRoot, {rspCSA});
    child->ApplyStyle(aRoot, state.SavedCSA());
    if (aRoot->GetCSA()->GetHasFilter() || HasFilteredDescendantKept(aRoot, child, aMemo)) return true;
  }
  return false;
}

}  // namespace

// Asked with the element's own style current. A render keeps the answer
// of an element without a filter of its own, so that nested empty groups
// are looked through once.
bool TSVGObject::GetHasFilteredDescendant(ISVGRoot* aRoot) {
  if (!aRoot->GetCSA() || !aRoot->GetRenderOptions().Contains(sroFilters) || aRoot->GetClippathRendering() != 0)
    return false;
  TSVGRenderMemo* memo = SVGRenderMemo(aRoot);
  if (aRoot->GetCSA()->GetHasFilter()) return HasFilteredDescendant(aRoot, this, memo);
  return HasFilteredDescendantKept(aRoot, this, memo);
}

namespace {

template <class T>
RefPtr<T> FindReferenced(ISVGRoot* aRoot, ISVGReferer* aReferer, const TSVGIri& aIri) {
  RefPtr<ISVGElement> element;
  if (!aRoot->TryFindElement(aReferer, aIri, element) || !element) return nullptr;
  return Supports<T>(element);
}

// A clip path or mask reached from its own property or content while it is
// drawn or measured leads back to itself: the reference counts as invalid.
template <class T>
RefPtr<T> RefuseCycle(ISVGRoot* aRoot, RefPtr<T> aTarget) {
  auto* target = dynamic_cast<TSVGObject*>(aTarget.get());
  if (!target || !SVGIsInWalk(aRoot->GetRenderState(), target)) return aTarget;
  target->ReferenceCycleRefused(aRoot);
  return nullptr;
}

// The mask that aMask's own mask property names; null when none.
RefPtr<ISVGMask> OwnMask(ISVGRoot* aRoot, ISVGMask* aMask) {
  auto* referer = dynamic_cast<ISVGReferer*>(aMask);
  ISVGAttribute* attr = aMask->GetSavedStyle(aRoot).AttrArray.Get(atMask);
  if (!referer || !attr) return nullptr;
  return FindReferenced<ISVGMask>(aRoot, referer, attr->GetAsIri());
}

// True when the masks of masks, followed from aMask's own mask, come back to
// a mask that is being drawn: taking aMask would close a cycle. A chain that
// loops among masks not being drawn is left to the walk, which refuses it
// where it closes.
bool MaskLeadsIntoWalk(ISVGRoot* aRoot, ISVGMask* aMask) {
  constexpr size_t kMaxChain = 64;
  std::vector<const ISVGMask*> seen{aMask};
  for (RefPtr<ISVGMask> next = OwnMask(aRoot, aMask); next && seen.size() <= kMaxChain;
       next = OwnMask(aRoot, next.get())) {
    auto* object = dynamic_cast<TSVGObject*>(next.get());
    if (object && SVGIsInWalk(aRoot->GetRenderState(), object)) return true;
    if (std::find(seen.begin(), seen.end(), next.get()) != seen.end()) return false;
    seen.push_back(next.get());
  }
  return false;
}

}  // namespace

RefPtr<ISVGClipPath> TSVGObject::GetClippath(ISVGRoot* aRoot) {
  if (!GetHasClippath(aRoot)) return nullptr;
  return RefuseCycle(aRoot, FindReferenced<ISVGClipPath>(aRoot, this, aRoot->GetCSA()->GetClipPath()));
}

RefPtr<ISVGMask> TSVGObject::GetMask(ISVGRoot* aRoot) {
  if (!GetHasMask(aRoot)) return nullptr;
  RefPtr<ISVGMask> mask = RefuseCycle(aRoot, FindReferenced<ISVGMask>(aRoot, this, aRoot->GetCSA()->GetMask()));
  // A mask on a mask that leads back to a mask being drawn is dropped as a
  // whole, rather than drawn up to the point where the cycle closes.
  if (mask && GetElementType() == elMask && MaskLeadsIntoWalk(aRoot, mask.get())) {
    if (auto* object = dynamic_cast<TSVGObject*>(mask.get())) object->ReferenceCycleRefused(aRoot);
    return nullptr;
  }
  return mask;
}

RefPtr<ISVGFilter> TSVGObject::GetFilter(ISVGRoot* aRoot) {
  if (!GetHasFilter(aRoot)) return nullptr;
  return FindReferenced<ISVGFilter>(aRoot, this, aRoot->GetCSA()->GetFilter());
}

bool TSVGObject::GetIsRendered(ISVGRoot* aRoot) {
  if (!GetIsRenderedIgnoringOpacity(aRoot)) return false;
  // Clip-path content ignores opacity. A mask's own opacity is not applied
  // to its content (a mask has no group opacity), so an opacity of 0 does
  // not hide the content either: the masked element used to vanish.
  return aRoot->GetCSA()->GetOpacity() != 0 || aRoot->GetClippathRendering() != 0 || GetElementType() == elMask;
}

bool TSVGObject::GetIsRenderedIgnoringOpacity(ISVGRoot* aRoot) {
  // Hostile nesting (thousands of groups, each with its own buffer) would
  // take the walks ever longer; deeper content is left out.
  if (auto* cache = dynamic_cast<TSVGObjectCache*>(FCurCache.get());
      cache && cache->GetDepth() > kMaxNestingDepth) {
    SVGReportLimit(aRoot, this, dkElementDepth,
                   "Elements nested more than " + std::to_string(kMaxNestingDepth) + " deep are not drawn");
    return false;
  }
  // Each level of nesting (groups, uses, clip paths and masks inside one
  // another) takes stack; a thread with less of it than the depth limit
  // needs stops here instead.
  if (SVGStackNearlyFull()) {
    SVGReportLimit(aRoot, this, dkElementDepth, "Elements nested too deep for the stack are not drawn");
    return false;
  }
  if (RefPtr<ISVGClipPath> clipPath = GetClippath(aRoot); clipPath && clipPath->IsEmpty(aRoot)) return false;
  if (RefPtr<ISVGMask> mask = GetMask(aRoot); mask && mask->IsEmpty(aRoot)) return false;
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  const TSVGElementType type = GetElementType();
  // Clip paths and masks, like symbols, markers and patterns, are never
  // drawn where they stand: their own display and conditions do not keep
  // them from clipping or masking what refers to them (the referring
  // element used to vanish).
  if (type != elSymbol && type != elMarker && type != elPattern && type != elClippath && type != elMask) {
    if (csa->GetDisplay() == dpNone) return false;
    if (type != elSwitch &&
        !(EvaluateRequiredFeatures() && EvaluateRequiredExtensions() && EvaluateSystemLanguage()))
      return false;
  }
  return true;
}

bool TSVGObject::GetHasGroupOpacity(ISVGRoot* aRoot) {
  // Clip-path content is geometry only: a use with opacity inside a clip
  // path clips fully.
  if (aRoot->GetCSA()->GetOpacity() == 1 || aRoot->GetClippathRendering() != 0) return false;
  switch (GetElementType()) {
    // A text's chunks are drawn in the style of the tspan or textPath
    // holding them, with that element's opacity: the text's own applies to
    // the whole as a group, and not while the text draws the chunk of
    // another element.
    case elText: return aRoot->GetRenderState().TextPartStyleOf != this;
    case elDefs:
    case elG:
    case elA:
    case elSymbol:
    case elMarker:
    case elUse:
    case elSwitch:
    case elSVG:
    case elGlyph:
    case elPattern: return true;
    // A shape's opacity is that of its fill, stroke and markers drawn
    // together: where they overlap, one must not show through the other.
    // A shape that paints only one of them applies it while drawing.
    case elRect:
    case elCircle:
    case elEllipse:
    case elLine:
    case elPolyline:
    case elPolygon:
    case elPath: return PaintsSeveralLayers(aRoot);
    default: return false;
  }
}

bool TSVGObject::PaintsSeveralLayers(ISVGRoot* aRoot) {
  auto csa = aRoot->GetCSA();
  const bool hasMarkers = GetElementType() != elRect && GetElementType() != elCircle &&
                          GetElementType() != elEllipse &&
                          (!csa->GetMarkerStart().IsEmpty() || !csa->GetMarkerMid().IsEmpty() ||
                           !csa->GetMarkerEnd().IsEmpty());
  const bool stroked = csa->GetStroke().IsPainted() && aRoot->CalcDimAsLength(csa->GetStrokeWidth()) > 0;
  // A line has no inside to fill.
  const bool filled = GetElementType() != elLine && csa->GetFill().IsPainted();
  return (stroked && filled) || hasMarkers;
}

bool TSVGObject::GetHasBuffer(ISVGRoot* aRoot) {
  if (aRoot->GetCSA()->GetIsolationMode() == imIsolate || GetHasMask(aRoot) || GetHasFilter(aRoot) ||
      GetHasGroupOpacity(aRoot))
    return true;
  RefPtr<ISVGClipPath> clipPath = GetClippath(aRoot);
  if (!clipPath) return false;
  // A rectangle under an axis-aligned matrix is a clip rectangle instead.
  return !(clipPath->IsClipRect(aRoot) && IsAxisAligned(aRoot->GetCTM()));
}

// ---------------------------------------------------------------------------
// Element overrides

void TSVGObject::SetAttribute(const std::string& name, const std::optional<std::string>& value) {
  TSVGElement::SetAttribute(name, value);
  ObjectCacheInvalidate(nullptr);
  if (FIsAnimatedCounter == 0) SetIsAnimated(true);
}

TSVGAttrDataType TSVGObject::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == std::string_view("transform")) return adtTransform;
  return TSVGElement::AttributeDataType(aAttributeName);
}

void TSVGObject::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGElement::AttributeChanged(aAttr);
  CachesOutdate();
  if (TSVGObject* parent = SVGObjectOf(ParentNode())) parent->ChildContentChanged();
}

void TSVGObject::AttributeRemoved(ISVGAttribute* aAttr) {
  TSVGElement::AttributeRemoved(aAttr);
  CachesOutdate();
  if (TSVGObject* parent = SVGObjectOf(ParentNode())) parent->ChildContentChanged();
}

// A changed child list changes this element's extent: its own caches are
// outdated. The children are not walked here, because the hooks also run
// while the child list itself is being built.
void TSVGObject::ChildAdded(TXMLNode* node) {
  TSVGElement::ChildAdded(node);
  CachesOutdate();
}

void TSVGObject::ChildRemoved(TXMLNode* node) {
  TSVGElement::ChildRemoved(node);
  CachesOutdate();
}

void TSVGObject::IsAnimatedInc() {
  if (GetDestroying()) return;
  ++FIsAnimatedCounter;
  AnimatedCounterPropagate(1);
}

void TSVGObject::IsAnimatedDec() {
  if (GetDestroying()) return;
  // A decrement without a matching increment (the paths changed in
  // between) must not make the element look animated forever.
  if (FIsAnimatedCounter > 0) --FIsAnimatedCounter;
  AnimatedCounterPropagate(-1);
}

void TSVGObject::AnimatedCounterPropagate(int aDelta) {
  std::vector<ISVGObject*> owners;
  for (const RefPtr<ISVGObjectCache>& cache : TSVGObject::GetCacheList()) {
    ISVGObjectCache* parent = cache->GetParentCache();
    ISVGObject* owner = parent ? parent->GetOwner() : nullptr;
    if (owner && std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
  }
  // Each ancestor is told once; the owners are kept alive while they are
  // told, since they are only reached through back links.
  for (ISVGObject* owner : owners) {
    RefPtr<ISVGObject> keep(owner);
    if (aDelta > 0)
      owner->IsAnimatedInc();
    else
      owner->IsAnimatedDec();
  }
}

void TSVGObject::SMILAnimationReset() {
  TSVGElement::SMILAnimationReset();
  InitBuffers();
}

// ---------------------------------------------------------------------------
// Regions

TSVGRect EmptyIfInverted(TSVGRect aRegion) noexcept {
  if (aRegion.IsUndefined()) return aRegion;
  if (aRegion.Right < aRegion.Left) aRegion.Right = aRegion.Left;
  if (aRegion.Bottom < aRegion.Top) aRegion.Bottom = aRegion.Top;
  return aRegion;
}

TSVGRect CalcRegion(ISVGRoot* aRoot, const TSVGDimension& aX, const TSVGDimension& aY,
                    const TSVGDimension& aWidth, const TSVGDimension& aHeight, const TSVGRect& aDefault,
                    TSVGObjectUnits aUnits, const TSVGRect& aBBox) {
  double left = aDefault.Left;
  double top = aDefault.Top;
  double width = aDefault.GetWidth();
  double height = aDefault.GetHeight();
  if (aUnits == ouUserSpaceOnUse) {
    if (!aX.IsUndefined()) left = aRoot->CalcDimAsX(aX);
    if (!aY.IsUndefined()) top = aRoot->CalcDimAsY(aY);
    if (!aWidth.IsUndefined()) width = aRoot->CalcDimAsX(aWidth);
    if (!aHeight.IsUndefined()) height = aRoot->CalcDimAsY(aHeight);
    return TSVGRect::Create(left, top, left + width, top + height);
  }
  if (RectIsUndefined(aBBox)) return TSVGRect::CreateUndefined();
  TSVGRenderStateScope state(aRoot, {rspCVP});
  aRoot->CVPSet(aBBox);
  // Fractions of the box: numbers below 5 are fractions, larger ones are
  // already percentages. A length with an absolute or font-relative unit
  // counts by its size in user units (0.75pt is 1, the whole box).
  auto percentage = [aRoot](const TSVGDimension& aDim, bool aHorizontal) {
    if (aDim.DimType == dimPerc) return aDim;
    double value = aDim.DimValue;
    switch (aDim.DimType) {
      case dimPt:
      case dimPc:
      case dimMm:
      case dimCm:
      case dimIn:
      case dimEm:
      case dimEx:
        value = aHorizontal ? aRoot->CalcDimAsX(aDim) : aRoot->CalcDimAsY(aDim);
        break;
      default:
        break;
    }
    return SVGDim(std::fabs(value) < 5 ? value * 100 : value, dimPerc);
  };
  if (!aX.IsUndefined()) left = aRoot->CalcDimAsX(percentage(aX, true)) + aBBox.Left;
  if (!aY.IsUndefined()) top = aRoot->CalcDimAsY(percentage(aY, false)) + aBBox.Top;
  if (!aWidth.IsUndefined()) width = aRoot->CalcDimAsX(percentage(aWidth, true));
  if (!aHeight.IsUndefined()) height = aRoot->CalcDimAsY(percentage(aHeight, false));
  return TSVGRect::Create(left, top, left + width, top + height);
}

}  // namespace vekt
