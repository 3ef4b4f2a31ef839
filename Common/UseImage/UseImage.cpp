#include "Common/UseImage/UseImage.h"

#include <algorithm>
#include <iterator>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

#include "Common/Core/GeomUtility.h"
#include "Common/Core/ImageSniff.h"
#include "Common/Elements/Culling.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/Root.h"
#include "Common/Elements/ValueScope.h"
#include "Common/Render/DrawableGeometry.h"
#include "Common/Xml/Dom.h"
#include "Common/Xml/SaxParser.h"

namespace vekt {

namespace {

using platform::rtl::TStream;
using platform::xml::IXMLNodeList;

// True when the parent chain of aNode reaches a document node.
bool IsInDocumentTree(IXMLNode* aNode) {
  IXMLNode* node = aNode;
  while (node->GetParentNode()) node = node->GetParentNode();
  return node->GetNodeType() == platform::xml::ntDocument;
}

bool IsAncestorOrSelf(IXMLNode* aCandidate, IXMLNode* aNode) {
  for (IXMLNode* node = aNode; node; node = node->GetParentNode()) {
    if (node == aCandidate) return true;
  }
  return false;
}

// How many pictures are being drawn around the current one. They are
// counted while drawing as well as when a document is loaded: a document
// read from a name without the .svg ending is found as an element, not
// loaded as a picture, and a loader that answers every name would let each
// document name the next as deep as elements nest.
int PicturesInUse(ISVGRoot* aRoot) {
  const std::vector<const ISVGElement*>& inUse = aRoot->GetRenderState().InUse;
  return static_cast<int>(std::count_if(inUse.begin(), inUse.end(), [](const ISVGElement* aElement) {
    return dynamic_cast<const TSVGImage*>(aElement) != nullptr;
  }));
}

}  // namespace

bool SVGIsDrawnOnlyForItsOwnReferences(ISVGObject* aTarget) {
  switch (aTarget->GetElementType()) {
    case elDefs:
    case elClippath:
    case elMask:
    case elPattern:
    case elMarker: return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// TSVGReferencing

TSVGDimension TSVGReferencing::GetX() { return DimensionAttribute("x", SVGDimZero()); }
TSVGDimension TSVGReferencing::GetY() { return DimensionAttribute("y", SVGDimZero()); }
TSVGDimension TSVGReferencing::GetWidth() { return DimensionAttribute("width", SVGDimUndefined()); }
TSVGDimension TSVGReferencing::GetHeight() { return DimensionAttribute("height", SVGDimUndefined()); }

TSVGIri TSVGReferencing::GetHRef() {
  return TypedAttributeOr("href", adtIri, &ISVGAttribute::GetAsIri, TSVGIri());
}

void TSVGReferencing::SetX(const TSVGDimension& aValue) { SetAttribute("x", aValue.GetAsString()); }
void TSVGReferencing::SetY(const TSVGDimension& aValue) { SetAttribute("y", aValue.GetAsString()); }
void TSVGReferencing::SetWidth(const TSVGDimension& aValue) { SetAttribute("width", aValue.GetAsString()); }
void TSVGReferencing::SetHeight(const TSVGDimension& aValue) { SetAttribute("height", aValue.GetAsString()); }
void TSVGReferencing::SetHRef(const TSVGIri& aValue) { SetAttribute("href", aValue.AsString()); }

TSVGRect TSVGReferencing::CalcViewPort(ISVGRoot* aRoot) {
  return aRoot->CalcDimRect(GetX(), GetY(), GetWidth(), GetHeight());
}

TSVGMatrix TSVGReferencing::CalcContentMatrix(ISVGRoot* aRoot) {
  return TSVGMatrix::CreateTranslation(aRoot->CalcDimAsX(GetX()), aRoot->CalcDimAsY(GetY()));
}

TSVGAttrDataType TSVGReferencing::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "x" || aAttributeName == "y" || aAttributeName == "width" || aAttributeName == "height")
    return adtDimension;
  if (aAttributeName == "href") return adtIri;
  return TSVGObject::AttributeDataType(aAttributeName);
}

void TSVGReferencing::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGObject::AttributeChanged(aAttr);
  if (!aAttr || aAttr->GetLocalName() != "href") return;
  // The cycle checks of other references walk through this one: a real
  // change outdates them, as a changed id does.
  if (!BuildingAttributes()) ReferencesChangedNotify();
  HRefChanged();
}

void TSVGReferencing::AttributeRemoved(ISVGAttribute* aAttr) {
  TSVGObject::AttributeRemoved(aAttr);
  if (!aAttr || aAttr->GetLocalName() != "href") return;
  if (!BuildingAttributes()) ReferencesChangedNotify();
  HRefChanged();
}

void TSVGReferencing::ReferencesChangedNotify() {
  if (ISVGXMLDocument* doc = SVGDocument()) doc->ReferencesChanged();
}

void TSVGReferencing::HRefChanged() {}

bool TSVGReferencing::LookupDue(ISVGRoot* aRoot, bool aFound) {
  if (!FResourceLoaded) return true;
  // An animated href changes without a change notification.
  if (!(GetHRef() == FLookupHRef)) return true;
  return !aFound && aRoot->Getversion() != FLookupVersion;
}

void TSVGReferencing::LookupDone(ISVGRoot* aRoot) {
  FResourceLoaded = true;
  FLookupHRef = GetHRef();
  FLookupVersion = aRoot->Getversion();
}

void TSVGReferencing::LogReference(ISVGRoot* aRoot, const std::string& aMsg) {
  RefPtr<ISVGXMLDocument> doc = GetDoc();
  aRoot->LogMsg(doc.get(), aMsg);
}

RefPtr<ISVGElement> TSVGReferencing::LookupElement(ISVGRoot* aRoot) {
  const TSVGIri href = GetHRef();
  if (href.IsEmpty() || href.GetFragment().empty()) return nullptr;
  RefPtr<ISVGElement> found;
  try {
    aRoot->FindResourceIri(this, href, nullptr,
                        [&found](ISVGRoot*, ISVGElement* aElement) { found = aElement; });
  } catch (const Exception& e) {
    // A document that cannot be loaded leaves the reference unresolved.
    LogReference(aRoot, e.Message());
    return nullptr;
  }
  return found;
}

bool TSVGReferencing::CheckTarget(ISVGRoot* aRoot, ISVGElement* aTarget) {
  IXMLNode* self = this;
  const std::string href = SVGQuotedIri(GetHRef());
  if (IsAncestorOrSelf(aTarget, self)) {
    LogReference(aRoot, "Circular reference: " + href);
    return false;
  }

  // Walks everything that drawing aTarget draws: child elements and the
  // targets of nested references. Each element is walked once; its depth
  // (references below it) is kept for the other paths that reach it. How
  // many elements the references multiply into is bounded by the render's
  // budget, not here.
  struct TEdge {
    RefPtr<ISVGElement> Node;
    bool IsReference;
  };
  struct TFrame {
    RefPtr<ISVGElement> Node;
    bool ViaReference;
    std::vector<TEdge> Edges;
    size_t Next = 0;
    int Depth = 0;
  };
  struct TResult {
    bool Done = false;
    int Depth = 0;
  };
  std::unordered_map<ISVGElement*, TResult> seen;
  std::vector<TFrame> stack;

  auto push = [&](const RefPtr<ISVGElement>& aNode, bool aViaReference) {
    std::vector<TEdge> edges;
    auto* reference = dynamic_cast<TSVGReferencing*>(aNode.get());
    if (reference && reference != this) {
      if (RefPtr<ISVGElement> target = reference->PeekTarget(aRoot)) edges.push_back({target, true});
    }
    IXMLNodeList* children = aNode->GetChildNodes();
    for (int i = 0; children && i < children->GetCount(); ++i) {
      if (RefPtr<ISVGElement> child = Supports<ISVGElement>(children->Get(i))) edges.push_back({child, false});
    }
    seen[aNode.get()] = TResult{};
    stack.push_back({aNode, aViaReference, std::move(edges)});
  };
  // Adds a finished element to the one that reaches it; False when a
  // bound is passed.
  auto add = [](TFrame& aParent, int aDepth, bool aViaReference) {
    aParent.Depth = std::max(aParent.Depth, aDepth + (aViaReference ? 1 : 0));
    return aParent.Depth < kMaxReferenceDepth;
  };

  const std::string tooDeep = "References nested more than " + std::to_string(kMaxReferenceDepth) + " deep: refused: ";
  std::string failure;
  push(RefPtr<ISVGElement>(aTarget), true);
  int depth = 0;
  while (!stack.empty() && failure.empty()) {
    TFrame& frame = stack.back();
    if (frame.Next < frame.Edges.size()) {
      const TEdge edge = frame.Edges[frame.Next++];
      if (static_cast<IXMLNode*>(edge.Node.get()) == self) {
        failure = "Circular reference: ";
        break;
      }
      auto it = seen.find(edge.Node.get());
      if (it == seen.end()) {
        push(edge.Node, edge.IsReference);
      } else if (it->second.Done && !add(frame, it->second.Depth, edge.IsReference)) {
        failure = tooDeep;
      }
      // An element still being walked closes a cycle that does not pass
      // this element; the reference that closes it refuses it itself.
      continue;
    }
    TFrame done = std::move(frame);
    stack.pop_back();
    seen[done.Node.get()] = TResult{true, done.Depth};
    if (stack.empty()) {
      depth = done.Depth + 1;
    } else if (!add(stack.back(), done.Depth, done.ViaReference)) {
      failure = tooDeep;
    }
  }
  if (failure.empty() && depth > kMaxReferenceDepth) failure = tooDeep;
  if (failure.empty()) return true;
  if (failure == tooDeep)
    SVGReportLimit(aRoot, this, dkReferenceDepth, failure + href);
  else
    LogReference(aRoot, failure + href);
  return false;
}

// ---------------------------------------------------------------------------
// TSVGUse

TSVGUse::~TSVGUse() { DropRefObject(); }

void TSVGUse::AfterConstruction() {
  TSVGReferencing::AfterConstruction();
  SetElementType(elUse);
}

RefPtr<ISVGObject> TSVGUse::GetRefObject(ISVGRoot* aRoot) {
  // A target taken out of its document is shown no longer.
  if (FRefObject && !IsInDocumentTree(FRefObject.get())) {
    DropRefObject();
    FResourceLoaded = false;
  }
  if (FResourceLoaded && !LocalTargetCurrent()) FResourceLoaded = false;
  if (!LookupDue(aRoot, FRefObject != nullptr)) return FRefObject;
  LookupDone(aRoot);
  if (ISVGXMLDocument* doc = SVGDocument()) FRefVersion = doc->GetReferenceVersion();
  RefPtr<ISVGElement> element = LookupElement(aRoot);
  RefPtr<ISVGObject> target = Supports<ISVGObject>(element);
  // Checked again even when it is the same target: an element or href
  // added below it may close a cycle now.
  if (target && !CheckTarget(aRoot, element.get())) target = nullptr;
  // The same target keeps its caches of the paths through this element.
  if (target != FRefObject) {
    DropRefObject();
    FRefObject = target;
  }
  return FRefObject;
}

RefPtr<ISVGElement> TSVGUse::PeekTarget(ISVGRoot* aRoot) {
  if (LocalTargetCurrent() && !LookupDue(aRoot, FRefObject != nullptr)) return FRefObject;
  return LookupElement(aRoot);
}

bool TSVGUse::LocalTargetCurrent() {
  // The version moves only when elements join or leave the document, an id
  // changes or an href does: drawing an unchanged document compares one
  // number.
  ISVGXMLDocument* doc = SVGDocument();
  if (!doc || doc->GetReferenceVersion() == FRefVersion) return true;
  const TSVGIri href = GetHRef();
  return !href.GetPath().empty() || href.GetFragment().empty();
}

void TSVGUse::DropRefObject() {
  RefPtr<ISVGObject> target = std::move(FRefObject);
  FRefObject = nullptr;
  if (!target) return;
  // The target's caches of the paths through this element.
  const std::vector<RefPtr<ISVGObjectCache>> caches = GetCacheList();
  for (const RefPtr<ISVGObjectCache>& cache : caches) target->ObjectCacheClear(cache.get());
}

void TSVGUse::HRefChanged() {
  DropRefObject();
  FResourceLoaded = false;
}

void TSVGUse::Clear() {
  TSVGReferencing::Clear();
  DropRefObject();
  FResourceLoaded = false;
}

bool TSVGUse::IsEmpty(ISVGRoot*) { return GetHRef().GetFragment().empty() && !GetIsAnimated(); }

template <class F>
void TSVGUse::RenderRef(ISVGRoot* aRoot, F&& aVisit) {
  if (SVGIsInUse(aRoot, this)) return;
  RefPtr<ISVGObject> target = GetRefObject(aRoot);
  if (!target || SVGIsDrawnOnlyForItsOwnReferences(target.get())) return;
  TSVGInUseScope forwarding(aRoot, this);
  RefPtr<ISVGObjectCache> cache = FCurCache;
  TSVGRenderStateScope state(aRoot, {rspCTM, rspCVPS});
  // A negative width or height is an error in the document. As in browsers,
  // an svg target then keeps its own size, while a symbol is not drawn.
  const auto negative = [](const TSVGDimension& aSize) { return !aSize.IsUndefined() && aSize.DimValue < 0; };
  const auto usable = [&](const TSVGDimension& aSize) { return negative(aSize) ? SVGDimUndefined() : aSize; };
  const TSVGDimension width = usable(GetWidth());
  const TSVGDimension height = usable(GetHeight());
  if (auto* svg = dynamic_cast<ISVG*>(target.get())) {
    aRoot->CVPSSet(svg->GetX(), svg->GetY(), width.IsUndefined() ? svg->GetWidth() : width,
                   height.IsUndefined() ? svg->GetHeight() : height, svg->GetViewBox(),
                   svg->GetPreserveAspectRatio());
  } else if (auto* symbol = dynamic_cast<ISVGSymbol*>(target.get())) {
    if (negative(GetWidth()) || negative(GetHeight())) return;
    const TSVGDimension full = SVGDim(100, dimPerc);
    aRoot->CVPSSet(SVGDimZero(), SVGDimZero(), width.IsUndefined() ? full : width,
                   height.IsUndefined() ? full : height, symbol->GetViewBox(), symbol->GetPreserveAspectRatio());
  }
  aVisit(target.get(), cache.get());
}

// The x, y offset moves the element's clip path and mask with the content,
// as a translation appended to the element's own transform would.
TSVGMatrix TSVGUse::ReferenceMatrix(ISVGRoot* aRoot) { return CalcContentMatrix(aRoot); }

TSVGRect TSVGUse::CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  TSVGRenderStateScope state(aRoot, {rspCTM});
  aRoot->CTMSetIdentity();
  return CalcChildrenBBox(aRoot, aBoundsInclusion);
}

TSVGRect TSVGUse::CalcChildrenBBoxContent(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  TSVGRect result = TSVGRect::CreateUndefined();
  RenderRef(aRoot, [&](ISVGObject* aTarget, ISVGObjectCache* aCache) {
    result = aTarget->CalcBBoxScreenIndirect(aRoot, aCache, aBoundsInclusion);
  });
  return result;
}

TSVGRect TSVGUse::CalcChildrenSizeContent(ISVGRoot* aRoot) {
  TSVGRect result = TSVGRect::CreateUndefined();
  RenderRef(aRoot, [&](ISVGObject* aTarget, ISVGObjectCache* aCache) {
    result = aTarget->CalcSizeScreenIndirect(aRoot, aCache);
  });
  return result;
}

void TSVGUse::EventCaptureChildrenContent(ISVGRoot* aRoot) {
  RenderRef(aRoot, [&](ISVGObject* aTarget, ISVGObjectCache* aCache) { aTarget->EventCaptureIndirect(aRoot, aCache); });
}

RefPtr<ISVGObject> TSVGUse::ObjectAtChildrenContent(ISVGRoot* aRoot, const TSVGPoint& aPt, bool aIfHitTest) {
  RefPtr<ISVGObject> result;
  RenderRef(aRoot, [&](ISVGObject* aTarget, ISVGObjectCache* aCache) {
    result = aTarget->ObjectAtPtIndirect(aRoot, aCache, aPt, aIfHitTest);
  });
  return result;
}

void TSVGUse::ObjectCacheClear(ISVGObjectCache* aParentCache) {
  // The target keys its cache of this path by this element's own cache.
  if (FRefObject) {
    if (ISVGObjectCache* cache = ObjectCacheFind(aParentCache)) FRefObject->ObjectCacheClear(cache);
  }
  TSVGReferencing::ObjectCacheClear(aParentCache);
}

bool TSVGUse::PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) {
  bool result = false;
  RenderRef(aRoot, [&](ISVGObject* aTarget, ISVGObjectCache*) {
    // The target lies behind this element's x, y translation.
    const TSVGPoint pt{aPt.X - aRoot->CalcDimAsX(GetX()), aPt.Y - aRoot->CalcDimAsY(GetY())};
    result = aTarget->PointInFill(aRoot, pt);
  });
  return result;
}

void TSVGUse::PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) {
  RenderRef(aRoot, [&](ISVGObject* aTarget, ISVGObjectCache* aCache) { aTarget->PaintIndirect(aRoot, aBuffered, aCache); });
}

void TSVGUse::SMILAnimationPrepare() {
  TSVGReferencing::SMILAnimationPrepare();
  if (!FRefObject || FPreparing) return;
  TValueScope preparing(FPreparing, true);
  RefPtr<ISVGObject> target = FRefObject;
  target->SMILAnimationPrepare();
}

// ---------------------------------------------------------------------------
// TSVGImage

TSVGImage::~TSVGImage() { DropData(); }

void TSVGImage::AfterConstruction() {
  TSVGReferencing::AfterConstruction();
  SetElementType(elImage);
}

TSVGPreserveAspectRatio TSVGImage::GetPreserveAspectRatio() {
  return TypedAttributeOr("preserveAspectRatio", adtPreserveAspectRatio, &ISVGAttribute::GetAsPreserveAspectRatio,
                          TSVGPreserveAspectRatio::InitDefault());
}

void TSVGImage::SetPreserveAspectRatio(const TSVGPreserveAspectRatio& aValue) {
  SetAttribute("preserveAspectRatio", aValue.GetAsString());
}

TSVGAttrDataType TSVGImage::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "preserveAspectRatio") return adtPreserveAspectRatio;
  return TSVGReferencing::AttributeDataType(aAttributeName);
}

void TSVGImage::DropData() {
  if (FRefObject && !FRefDoc) {
    // An element of a shared document keeps caches of the paths through
    // this image.
    const std::vector<RefPtr<ISVGObjectCache>> caches = GetCacheList();
    for (const RefPtr<ISVGObjectCache>& cache : caches) FRefObject->ObjectCacheClear(cache.get());
  }
  FRefObject = nullptr;
  if (FRefDoc) FRefDoc->SetOwner(nullptr);
  FRefDoc = nullptr;
  FData.Clear();
  FDataMimeType = mtUnknown;
  FDecoded.Reset();
}

void TSVGImage::HRefChanged() {
  DropData();
  FResourceLoaded = false;
}

void TSVGImage::Clear() {
  TSVGReferencing::Clear();
  DropData();
  FResourceLoaded = false;
}

TSVGMimeType TSVGImage::ImageDataUpdate(ISVGRoot* aRoot) {
  const TSVGIri href = GetHRef();
  if (href.IsEmpty()) return FDataMimeType;
  if (!LookupDue(aRoot, FDataMimeType != mtUnknown)) return FDataMimeType;
  DropData();
  LookupDone(aRoot);
  // A document nested too deeply is refused before it is read: a chain of
  // pictures that each show several pictures of the next would read it
  // again for each picture at the bound.
  if (SVGNamesDocumentFile(href) &&
      SVGCheckImageDocumentChain(*this, TSVGRoot::ResolveIri(this, href)) == TSVGImageChain::icTooDeep) {
    ReportTooDeep(aRoot);
    FDataMimeType = mtUnsupported;
    return FDataMimeType;
  }
  const std::optional<std::string> failure =
      SVGFindImageResource(aRoot, *this, href, FLoadingIri, std::bind_front(&TSVGImage::DoLoadResource, this),
                           std::bind_front(&TSVGImage::DoFindElement, this));
  if (failure) {
    // A resource that cannot be had (a remote file, a document that does
    // not parse) leaves the image empty; the rest of the drawing goes on.
    DropData();
    LogReference(aRoot, *failure);
  }
  return FDataMimeType;
}

RefPtr<ISVGElement> TSVGImage::PeekTarget(ISVGRoot* aRoot) {
  if (!LookupDue(aRoot, FDataMimeType != mtUnknown)) return FRefObject;
  // Only a bare fragment names an element; files load into documents of
  // their own, which nothing else refers to.
  const TSVGIri href = GetHRef();
  if (!href.GetPath().empty()) return nullptr;
  return LookupElement(aRoot);
}

void TSVGImage::DoFindElement(ISVGRoot* aRoot, ISVGElement* aElement) {
  RefPtr<ISVGObject> target(Supports<ISVGObject>(aElement));
  if (!target) return;
  if (!CheckTarget(aRoot, aElement)) {
    FDataMimeType = mtUnsupported;
    return;
  }
  FRefObject = target;
  FDataMimeType = mtImgSvg;
}

void TSVGImage::DoLoadResource(ISVGRoot* aRoot, TSVGMimeType aMimeType, TStream& aStream) {
  if (IsRasterMimeType(aMimeType)) {
    SVGTakeImageData(aRoot, aStream, FData);
    FDataMimeType = aMimeType;
  } else if (aMimeType == mtImgSvg) {
    LoadDocument(aRoot, aStream);
  } else {
    FDataMimeType = mtUnsupported;
  }
}

bool TSVGImage::CheckDocumentChain(ISVGRoot* aRoot, const TSVGIri& aIri) {
  switch (SVGCheckImageDocumentChain(*this, aIri)) {
    case TSVGImageChain::icCircular:
      LogReference(aRoot, "Circular reference: " + SVGQuotedIri(aIri));
      return false;
    case TSVGImageChain::icTooDeep:
      ReportTooDeep(aRoot);
      return false;
    default:
      return true;
  }
}

void TSVGImage::ReportTooDeep(ISVGRoot* aRoot) {
  SVGReportLimit(aRoot, this, dkPictureDepth,
                 "Pictures nested more than " + std::to_string(kMaxNestedImageDocuments) +
                     " deep: refused: " + SVGQuotedIri(GetHRef()));
}

void TSVGImage::LoadDocument(ISVGRoot* aRoot, TStream& aStream) {
  if (!CheckDocumentChain(aRoot, FLoadingIri)) {
    FDataMimeType = mtUnsupported;
    return;
  }
  RefPtr<TSVGImageDocument> doc;
  RefPtr<ISVGObject> svg = SVGLoadImageDocument(aRoot, *this, FLoadingIri, aStream, doc);
  if (!svg) {
    FDataMimeType = mtUnsupported;
    return;
  }
  FRefDoc = doc;
  FRefObject = svg;
  FDataMimeType = mtImgSvg;
}

bool TSVGImage::IsEmpty(ISVGRoot*) {
  // A missing width or height takes the picture's own size.
  auto sized = [](const TSVGDimension& aDim) { return aDim.IsUndefined() || aDim.DimValue > 0; };
  if (sized(GetWidth()) && sized(GetHeight()) && (FData.GetSize() > 0 || !GetHRef().IsEmpty())) return false;
  return !GetIsAnimated();
}

bool TSVGImage::IntrinsicSize(ISVGRoot* aRoot, double& aWidth, double& aHeight) {
  const TSVGMimeType type = ImageDataUpdate(aRoot);
  if (IsRasterMimeType(type)) {
    uint32_t width = 0;
    uint32_t height = 0;
    if (!ReadImageSize(FData.Memory(), static_cast<size_t>(FData.GetSize()), width, height) || width == 0 ||
        height == 0)
      return false;
    aWidth = width;
    aHeight = height;
    return true;
  }
  RefPtr<ISVG> svg(Supports<ISVG>(FRefObject.get()));
  if (type != mtImgSvg || !svg) return false;
  // An svg's own width and height when given in absolute units, else its
  // viewBox; one missing side follows the viewBox's aspect ratio.
  const TSVGRect viewBox = svg->GetViewBox();
  const bool hasViewBox = !viewBox.IsUndefined() && viewBox.GetWidth() > 0 && viewBox.GetHeight() > 0;
  const bool hasWidth = SVGAbsoluteLength(svg->GetWidth(), aWidth);
  const bool hasHeight = SVGAbsoluteLength(svg->GetHeight(), aHeight);
  if (hasWidth && hasHeight) return true;
  if (!hasViewBox) {
    // Without a viewBox there is no ratio: a missing side is 100.
    if (!hasWidth) aWidth = 100;
    if (!hasHeight) aHeight = 100;
    return true;
  }
  if (hasWidth) {
    aHeight = aWidth * viewBox.GetHeight() / viewBox.GetWidth();
  } else if (hasHeight) {
    aWidth = aHeight * viewBox.GetWidth() / viewBox.GetHeight();
  } else {
    aWidth = viewBox.GetWidth();
    aHeight = viewBox.GetHeight();
  }
  return true;
}

TSVGRect TSVGImage::CalcViewPort(ISVGRoot* aRoot) {
  const TSVGDimension width = GetWidth();
  const TSVGDimension height = GetHeight();
  if (!width.IsUndefined() && !height.IsUndefined()) return TSVGReferencing::CalcViewPort(aRoot);
  // Without a size of its own (no data yet) a missing side is empty.
  TSVGRect result = aRoot->CalcDimRect(GetX(), GetY(), width.IsUndefined() ? SVGDimZero() : width,
                                       height.IsUndefined() ? SVGDimZero() : height);
  double ownWidth = 0;
  double ownHeight = 0;
  if (!IntrinsicSize(aRoot, ownWidth, ownHeight)) return result;
  if (width.IsUndefined() && height.IsUndefined()) {
    result.SetWidth(ownWidth);
    result.SetHeight(ownHeight);
  } else if (width.IsUndefined()) {
    result.SetWidth(result.GetHeight() * ownWidth / ownHeight);
  } else {
    result.SetHeight(result.GetWidth() * ownHeight / ownWidth);
  }
  return result;
}

bool TSVGImage::GetClipping(ISVGRoot* aRoot) {
  const TSVGOverflow overflow = aRoot->GetCSA()->GetOverflow();
  return overflow == ofHidden || overflow == ofScroll;
}

// A picture of an SVG document is drawn by that document's elements, none of
// which carries the image's opacity: it is applied to them as a group, as a
// raster picture gets it while being drawn.
bool TSVGImage::GetHasBuffer(ISVGRoot* aRoot) {
  if (TSVGReferencing::GetHasBuffer(aRoot)) return true;
  return aRoot->GetCSA()->GetOpacity() != 1 && aRoot->GetClippathRendering() == 0 &&
         ImageDataUpdate(aRoot) == mtImgSvg;
}

TSVGMatrix TSVGImage::CalcContentMatrix(ISVGRoot* aRoot) {
  if (ImageDataUpdate(aRoot) != mtImgSvg) return TSVGMatrix::CreateIdentity();
  return TSVGReferencing::CalcContentMatrix(aRoot);
}

TSVGRect TSVGImage::CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet) { return CalcViewPort(aRoot); }

TSVGRect TSVGImage::CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet) {
  return TransformRect(CalcViewPort(aRoot), aRoot->GetCTM());
}

TSVGRect TSVGImage::CalcSize(ISVGRoot* aRoot) { return CalcViewPort(aRoot); }

TSVGRect TSVGImage::CalcSizeCTM(ISVGRoot* aRoot) { return TransformRect(CalcViewPort(aRoot), aRoot->GetCTM()); }

bool TSVGImage::PointInFill(ISVGRoot*, const TSVGPoint&) { return true; }

template <class F>
void TSVGImage::NestedSVG(ISVGRoot* aRoot, F&& aVisit) {
  if (SVGIsInUse(aRoot, this)) return;
  if (PicturesInUse(aRoot) >= kMaxNestedImageDocuments) {
    ReportTooDeep(aRoot);
    return;
  }
  if (ImageDataUpdate(aRoot) != mtImgSvg) return;
  RefPtr<ISVG> svg(Supports<ISVG>(FRefObject.get()));
  if (!svg) return;
  TSVGInUseScope forwarding(aRoot, this);
  RefPtr<ISVGObjectCache> cache = FCurCache;
  TSVGRenderStateScope state(aRoot, {rspCVPS, rspCSA});
  // The picture is a document of its own: its root starts from the initial
  // style, not from what the image element inherits (a fill or font-size
  // set around the image must not reach the picture's shapes).
  aRoot->CSARestore(TSVGStyleAttributeRec());
  const TSVGPreserveAspectRatio own = GetPreserveAspectRatio();
  const TSVGRect viewport = CalcViewPort(aRoot);
  // A document with a size but no viewBox is scaled to the image as if its
  // viewBox were its own size, as a raster picture is: otherwise it would be
  // drawn at its own size into a corner of a larger image.
  const TSVGRect viewBox = SVGImageDocumentViewBox(svg.get());
  aRoot->CVPSSet(svg->GetX(), svg->GetY(), TSVGDimension::Init(viewport.GetWidth()),
                 TSVGDimension::Init(viewport.GetHeight()), viewBox, own.Defer ? svg->GetPreserveAspectRatio() : own);
  aVisit(svg.get(), cache.get());
}

void TSVGImage::PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) {
  // As a raster picture, a hidden image shows nothing of its SVG picture;
  // the picture's own visibility starts afresh and cannot undo that.
  if (aRoot->GetCSA()->GetVisibility() != vbVisible) return;
  NestedSVG(aRoot, [&](ISVG* aSVG, ISVGObjectCache* aCache) { aSVG->PaintIndirect(aRoot, aBuffered, aCache); });
}

void TSVGImage::EventCaptureChildrenContent(ISVGRoot* aRoot) {
  // The indirect entry, as for painting: an svg's own entry would push its
  // own viewport settings over the image's.
  NestedSVG(aRoot, [&](ISVG* aSVG, ISVGObjectCache* aCache) { aSVG->EventCaptureIndirect(aRoot, aCache); });
}

RefPtr<ISVGRenderContext> TSVGImage::DecodedImage(ISVGRoot* aRoot, ISVGRenderContext* aRC) {
  std::optional<std::string> failure;
  RefPtr<ISVGRenderContext> image = FDecoded.Get(aRoot, this, aRC, FData, FDataMimeType, failure);
  // Decoding is not tried again until the data changes.
  if (failure)
    LogReference(aRoot, "Image could not be decoded: " + SVGQuotedIri(GetHRef()) +
                            (failure->empty() ? "" : " (" + *failure + ")"));
  return image;
}

void TSVGImage::PaintContent(ISVGRoot* aRoot, bool) {
  if (aRoot->GetCSA()->GetVisibility() != vbVisible) return;
  if (!IsRasterMimeType(ImageDataUpdate(aRoot)) || FData.GetSize() == 0) return;
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  if (!rc) return;
  RefPtr<ISVGRenderContext> image = DecodedImage(aRoot, rc.get());
  if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) return;

  const TSVGRect viewport = CalcViewPort(aRoot);
  const TSVGRect imageRect = SVGRasterImageBox(image.get(), FData);
  // The part of the viewport drawn into and the part of the image shown.
  TSVGRect drawnInto;
  TSVGRect shown;
  GetPreserveAspectRatio().CalcSrceAndDestRect(viewport, imageRect, drawnInto, shown);
  // An image in a buffer of its own gets its opacity when the buffer is
  // composed.
  const double opacity = GetHasBuffer(aRoot) ? 1.0 : aRoot->GetCSA()->GetOpacity();
  // An image placed past what the back end can draw is refused (its
  // rectangle is not cut as a shape's is: the picture maps onto it).
  const TSVGCullTest device(aRoot);
  if (device.Outside(drawnInto)) return;
  if (!SVGDrawableBox(drawnInto, 0, TSVGMatrix::Multiply(aRoot->GetCTM(), rc->GetMatrix())) ||
      !device.InDeviceRange(drawnInto, 0)) {
    SVGLogGeometryRefused(*aRoot, this);
    return;
  }
  TSVGRenderStateScope state(aRoot, {rspRCMatrix});
  rc->MultiplyMatrix(aRoot->GetCTM());
  image->Draw(rc.get(), shown, drawnInto, opacity);
}

// ---------------------------------------------------------------------------
// Registration

void RegisterUseImageElements() {
  using platform::xml::XMLNodeClassOf;
  TSVGXMLDocument::ClassRegisterDocBinding("use", XMLNodeClassOf<TSVGUse>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("image", XMLNodeClassOf<TSVGImage>, SSVGNamespaceURI);
}

}  // namespace vekt
