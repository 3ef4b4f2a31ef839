#include "Common/Elements/ShapesPath.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "Common/Attributes/Attributes.h"
#include "Common/Attributes/ValuesList.h"
#include "Common/Core/GeomUtility.h"
#include "Common/Elements/Culling.h"
#include "Common/Elements/RenderState.h"
#include "Common/Elements/ValueScope.h"
#include "Common/Xml/SaxParser.h"

namespace vekt {

namespace {

// How far a path's bounds may fall inside its curves, in user units: they
// are taken from chords at a tolerance of 0.05.
constexpr double kFlatteningSlack = 0.1;

// Shapes inside marker content may carry markers themselves, but only this
// many markers deep: every level multiplies the instances drawn by the
// vertex count of its path, so deeper nesting could keep a paint busy for
// ever.
constexpr int kMaxMarkerNesting = 2;

bool IsStrokePainted(ISVGRoot* aRoot) { return aRoot->GetCSA()->GetStroke().IsPainted(); }

bool IsVisible(ISVGRoot* aRoot) {
  const TSVGVisibility visibility = aRoot->GetCSA()->GetVisibility();
  return visibility != vbHidden && visibility != vbCollapse;
}

TSVGBoundsInclusionSet AllBounds() { return {biFill, biStroke, biMarkers, biClipped}; }

// Half the stroke width; a negative width draws nothing and grows nothing.
double HalfStroke(double aWidth) { return aWidth > 0 ? aWidth / 2 : 0; }

TSVGRect PointsBox(const TSVGPoint& aP0, const TSVGPoint& aP1) {
  return {std::min(aP0.X, aP1.X), std::min(aP0.Y, aP1.Y), std::max(aP0.X, aP1.X), std::max(aP0.Y, aP1.Y)};
}

double DistanceToSegment(const TSVGPoint& aPt, const TSVGPoint& aA, const TSVGPoint& aB) {
  const TSVGPoint ab = aB - aA;
  const double lengthSqr = ab.X * ab.X + ab.Y * ab.Y;
  double t = 0;
  if (lengthSqr > 0) t = std::clamp(((aPt.X - aA.X) * ab.X + (aPt.Y - aA.Y) * ab.Y) / lengthSqr, 0.0, 1.0);
  return DistanceBetween2Pts(aPt, aA + ab * t);
}

// Whether aPt lies within aHalf of a segment that closes a subpath of
// aPath. The path's own stroke test measures the flattened figures, which
// leave the closing segments out.
bool PointOnClosingSegment(ISVGPathData& aPath, const TSVGPoint& aPt, double aHalf) {
  RefPtr<ISVGPathDataIterator> iterator = aPath.CreateIterator();
  if (!iterator) return false;
  TSVGPoint start, current;
  TSVGPathPoint point;
  while (iterator->NextPoint(point)) {
    switch (point.Kind) {
      case ppMoveTo:
        start = current = point.Point;
        break;
      case ppLineTo:
      case ppCurveTo:
        current = point.Point;
        break;
      case ppClose:
        if (DistanceToSegment(aPt, current, start) <= aHalf) return true;
        current = start;
        break;
      default: break;
    }
  }
  return false;
}

// How many markers the path of aCache runs through: shapes drawn as marker
// content have a marker's cache among their ancestors.
int MarkerNesting(ISVGObjectCache* aCache) {
  int nesting = 0;
  for (ISVGObjectCache* cache = aCache; cache; cache = cache->GetParentCache()) {
    ISVGObject* owner = cache->GetOwner();
    if (owner && owner->GetElementType() == elMarker) ++nesting;
  }
  return nesting;
}

}  // namespace

// ---------------------------------------------------------------------------
// TSVGShapeWithMarker

RefPtr<ISVGMarker> TSVGShapeWithMarker::LookupMarker(ISVGRoot* aRoot, const TSVGIri& aIri) {
  if (!aRoot || aIri.GetFragment().empty()) return nullptr;
  RefPtr<ISVGElement> element;
  try {
    aRoot->TryFindElement(static_cast<ISVGReferer*>(this), aIri, element);
  } catch (const std::exception& e) {
    // A document that does not load leaves the reference unresolved.
    LogMsg(e.what());
    return nullptr;
  }
  return Supports<ISVGMarker>(element);
}

RefPtr<ISVGMarker> TSVGShapeWithMarker::GetMarker(ISVGRoot* aRoot, TSVGAttrType aAttrType,
                                                  TSVGIri TMarkerLinks::*aIri, ISVGMarker* TMarkerLinks::*aRef) {
  TSVGIri iri;
  if (RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA()) {
    RefPtr<ISVGAttribute> attr = csa->GetAttribute(aAttrType);
    if (attr && attr->GetValid()) iri = attr->GetAsIri();
  }
  RefPtr<ISVGMarker> marker = LookupMarker(aRoot, iri);
  ISVGMarker* ref = FMarkerLinks ? (*FMarkerLinks).*aRef : nullptr;
  if (ref && ref != marker.get()) {
    // The old marker's instances hang under this shape's caches. It is
    // touched only while its old reference still finds it: then the
    // document holds it and it is alive.
    RefPtr<ISVGMarker> old = LookupMarker(aRoot, (*FMarkerLinks).*aIri);
    if (old && old.get() == ref) {
      for (const RefPtr<ISVGObjectCache>& cache : GetCacheList()) old->ObjectCacheClear(cache.get());
    }
  }
  if (marker) {
    if (!FMarkerLinks) FMarkerLinks = std::make_unique<TMarkerLinks>();
    (*FMarkerLinks).*aIri = iri;
  }
  if (FMarkerLinks) (*FMarkerLinks).*aRef = marker.get();
  return marker;
}

RefPtr<ISVGMarker> TSVGShapeWithMarker::GetRefMarker(ISVGRoot* aRoot) {
  return GetMarker(aRoot, atMarker, &TMarkerLinks::IriMarker, &TMarkerLinks::RefMarker);
}

RefPtr<ISVGMarker> TSVGShapeWithMarker::GetRefMarkerEnd(ISVGRoot* aRoot) {
  return GetMarker(aRoot, atMarkerEnd, &TMarkerLinks::IriMarkerEnd, &TMarkerLinks::RefMarkerEnd);
}

RefPtr<ISVGMarker> TSVGShapeWithMarker::GetRefMarkerMid(ISVGRoot* aRoot) {
  return GetMarker(aRoot, atMarkerMid, &TMarkerLinks::IriMarkerMid, &TMarkerLinks::RefMarkerMid);
}

RefPtr<ISVGMarker> TSVGShapeWithMarker::GetRefMarkerStart(ISVGRoot* aRoot) {
  return GetMarker(aRoot, atMarkerStart, &TMarkerLinks::IriMarkerStart, &TMarkerLinks::RefMarkerStart);
}

void TSVGShapeWithMarker::SMILAnimationPrepare() {
  TSVGShape::SMILAnimationPrepare();
  // Marker content may hold shapes that reference their own marker.
  if (FPreparing) return;
  TValueScope preparing(FPreparing, true);
  // The references the shape last resolved: preparing runs outside a
  // walk, when the root's current style is not this shape's.
  ISVGRoot* root = nullptr;
  if (RefPtr<ISVGXMLDocument> doc = GetDoc()) root = doc->GetSVGRoot();
  if (!FMarkerLinks) return;
  const TMarkerLinks& links = *FMarkerLinks;
  const std::pair<ISVGMarker*, const TSVGIri*> markers[] = {{links.RefMarker, &links.IriMarker},
                                                             {links.RefMarkerStart, &links.IriMarkerStart},
                                                             {links.RefMarkerMid, &links.IriMarkerMid},
                                                             {links.RefMarkerEnd, &links.IriMarkerEnd}};
  for (const auto& [resolved, iri] : markers) {
    if (!resolved) continue;
    if (RefPtr<ISVGMarker> marker = LookupMarker(root, *iri)) marker->SMILAnimationPrepare();
  }
}

void TSVGShapeWithMarker::RunMarkers(ISVGRoot* aRoot, bool aBuffered, TMarkerProc aProc,
                                     TMarkerRequest& aRequest) {
  TValueScope request(FRequest, &aRequest);
  RenderMarkers(aRoot, aBuffered, aProc);
}

void TSVGShapeWithMarker::RenderMarkerVertices(ISVGRoot* aRoot, bool aBuffered, TMarkerProc aProc,
                                               const std::function<std::vector<TSVGMarkerVertex>()>& aVertices) {
  RefPtr<ISVGMarker> all = GetRefMarker(aRoot);
  RefPtr<ISVGMarker> start = GetRefMarkerStart(aRoot);
  RefPtr<ISVGMarker> mid = GetRefMarkerMid(aRoot);
  RefPtr<ISVGMarker> end = GetRefMarkerEnd(aRoot);
  if (!start) start = all;
  if (!mid) mid = all;
  if (!end) end = all;
  if (!start && !mid && !end) return;
  if (MarkerNesting(FCurCache.get()) >= kMaxMarkerNesting) return;

  const std::vector<TSVGMarkerVertex> vertices = aVertices();
  // A subclass may run its markers outside the requests of this class.
  TMarkerRequest own;
  TValueScope request(FRequest, FRequest ? FRequest : &own);
  TValueScope parentCache(FRequest->ParentCache, FCurCache);
  for (const TSVGMarkerVertex& vertex : vertices) {
    ISVGMarker* marker = vertex.Position == mpStart ? start.get() : vertex.Position == mpMid ? mid.get() : end.get();
    if (marker) (this->*aProc)(aRoot, aBuffered, marker, vertex.Position, vertex.Point, vertex.Angle);
  }
}

void TSVGShapeWithMarker::PlaceMarker(ISVGMarker* aMarker, TSVGMarkerPosition aPosition, const TSVGPoint& aVertex,
                                      double aAngle) {
  const double angle = CalcAngle(aMarker->GetOrient(), aPosition, aAngle);
  aMarker->SetMarkerMatrix(SVGMarkerMatrix(aVertex, angle));
}

void TSVGShapeWithMarker::MarkerPaint(ISVGRoot* aRoot, bool aBuffered, ISVGMarker* aMarker,
                                      TSVGMarkerPosition aPosition, const TSVGPoint& aVertex, double aAngle) {
  PlaceMarker(aMarker, aPosition, aVertex, aAngle);
  aMarker->PaintIndirect(aRoot, aBuffered, FRequest->ParentCache.get());
}

void TSVGShapeWithMarker::MarkerBBox(ISVGRoot* aRoot, bool, ISVGMarker* aMarker, TSVGMarkerPosition aPosition,
                                     const TSVGPoint& aVertex, double aAngle) {
  PlaceMarker(aMarker, aPosition, aVertex, aAngle);
  FRequest->Bounds = SVGRectUnion(
      FRequest->Bounds, aMarker->CalcBBoxScreenIndirect(aRoot, FRequest->ParentCache.get(), FRequest->CheckBounds));
}

void TSVGShapeWithMarker::MarkerSize(ISVGRoot* aRoot, bool, ISVGMarker* aMarker, TSVGMarkerPosition aPosition,
                                     const TSVGPoint& aVertex, double aAngle) {
  PlaceMarker(aMarker, aPosition, aVertex, aAngle);
  FRequest->Bounds =
      SVGRectUnion(FRequest->Bounds, aMarker->CalcSizeScreenIndirect(aRoot, FRequest->ParentCache.get()));
}

void TSVGShapeWithMarker::MarkerEventCapture(ISVGRoot* aRoot, bool, ISVGMarker* aMarker,
                                             TSVGMarkerPosition aPosition, const TSVGPoint& aVertex, double aAngle) {
  PlaceMarker(aMarker, aPosition, aVertex, aAngle);
  aMarker->EventCaptureIndirect(aRoot, FRequest->ParentCache.get());
}

void TSVGShapeWithMarker::MarkerObjectAt(ISVGRoot* aRoot, bool, ISVGMarker* aMarker, TSVGMarkerPosition aPosition,
                                         const TSVGPoint& aVertex, double aAngle) {
  PlaceMarker(aMarker, aPosition, aVertex, aAngle);
  if (RefPtr<ISVGObject> found =
          aMarker->ObjectAtPtIndirect(aRoot, FRequest->ParentCache.get(), FRequest->Pt, FRequest->IfHitTest))
    FRequest->ObjectAt = found;
}

TSVGRect TSVGShapeWithMarker::CalcChildrenBBoxContent(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  TMarkerRequest request;
  request.Bounds = TSVGShape::CalcChildrenBBoxContent(aRoot, aBoundsInclusion);
  request.CheckBounds = aBoundsInclusion;
  if (aBoundsInclusion.Contains(biMarkers)) RunMarkers(aRoot, false, &TSVGShapeWithMarker::MarkerBBox, request);
  return request.Bounds;
}

TSVGRect TSVGShapeWithMarker::CalcChildrenSizeContent(ISVGRoot* aRoot) {
  TMarkerRequest request;
  request.Bounds = TSVGShape::CalcChildrenSizeContent(aRoot);
  RunMarkers(aRoot, false, &TSVGShapeWithMarker::MarkerSize, request);
  return request.Bounds;
}

void TSVGShapeWithMarker::EventCaptureChildrenContent(ISVGRoot* aRoot) {
  TSVGShape::EventCaptureChildrenContent(aRoot);
  TMarkerRequest request;
  RunMarkers(aRoot, false, &TSVGShapeWithMarker::MarkerEventCapture, request);
}

void TSVGShapeWithMarker::EventCaptureIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) {
  TSVGShape::EventCaptureIndirect(aRoot, aParentCache);
  // Marker content that leads back to this shape.
  if (FCapturingMarkers) return;
  RefPtr<ISVGEventManager> events = aRoot->GetEventManager();
  if (!events) return;
  RefPtr<ISVGObjectCache> cache = ObjectCacheFindOrCreate(aParentCache);
  if (!cache->GetScreenBBox().ContainsPoint(events->GetClientPt())) return;
  TValueScope capturing(FCapturingMarkers, true);
  TSVGRenderStateScope state(aRoot, {rspCTM, rspCSA, rspCVP});
  state.Load(cache.get());
  EventCaptureChildren(aRoot);
}

RefPtr<ISVGObject> TSVGShapeWithMarker::ObjectAtChildrenContent(ISVGRoot* aRoot, const TSVGPoint& aPt,
                                                                bool aIfHitTest) {
  RefPtr<ISVGObject> result = TSVGShape::ObjectAtChildrenContent(aRoot, aPt, aIfHitTest);
  TMarkerRequest request;
  request.Pt = aPt;
  request.IfHitTest = aIfHitTest;
  RunMarkers(aRoot, false, &TSVGShapeWithMarker::MarkerObjectAt, request);
  if (request.ObjectAt) result = request.ObjectAt;
  return result;
}

// Clip-path content is the coverage of its shapes' geometry alone: markers,
// like strokes, add nothing to it. Markers are part of their shape's
// painting: a hidden shape shows none, even where the marker's content says
// it is visible.
void TSVGShapeWithMarker::PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) {
  TSVGShape::PaintChildrenContent(aRoot, aBuffered);
  if (aRoot->GetClippathRendering() != 0 || !IsVisible(aRoot)) return;
  TMarkerRequest request;
  RunMarkers(aRoot, aBuffered, &TSVGShapeWithMarker::MarkerPaint, request);
}

// ---------------------------------------------------------------------------
// TSVGLine

void TSVGLine::AfterConstruction() {
  TSVGShapeWithMarker::AfterConstruction();
  SetElementType(elLine);
}

TSVGDimension TSVGLine::GetX1() { return DimensionAttribute("x1", SVGDimZero()); }
TSVGDimension TSVGLine::GetX2() { return DimensionAttribute("x2", SVGDimZero()); }
TSVGDimension TSVGLine::GetY1() { return DimensionAttribute("y1", SVGDimZero()); }
TSVGDimension TSVGLine::GetY2() { return DimensionAttribute("y2", SVGDimZero()); }
void TSVGLine::SetX1(const TSVGDimension& aValue) { SetAttribute("x1", aValue.GetAsString()); }
void TSVGLine::SetX2(const TSVGDimension& aValue) { SetAttribute("x2", aValue.GetAsString()); }
void TSVGLine::SetY1(const TSVGDimension& aValue) { SetAttribute("y1", aValue.GetAsString()); }
void TSVGLine::SetY2(const TSVGDimension& aValue) { SetAttribute("y2", aValue.GetAsString()); }

bool TSVGLine::IsEmpty(ISVGRoot*) { return false; }

TSVGAttrDataType TSVGLine::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "x1" || aAttributeName == "y1" || aAttributeName == "x2" || aAttributeName == "y2")
    return adtDimension;
  return TSVGShapeWithMarker::AttributeDataType(aAttributeName);
}

void TSVGLine::ResolvePoints(ISVGRoot* aRoot, TSVGPoint& aP0, TSVGPoint& aP1) {
  aP0 = {aRoot->CalcDimAsX(GetX1()), aRoot->CalcDimAsY(GetY1())};
  aP1 = {aRoot->CalcDimAsX(GetX2()), aRoot->CalcDimAsY(GetY2())};
}

TSVGRect TSVGLine::CalcLineBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  TSVGPoint p0, p1;
  ResolvePoints(aRoot, p0, p1);
  TSVGRect box = PointsBox(p0, p1);
  if (!aBoundsInclusion.Contains(biStroke) || !IsStrokePainted(aRoot)) return box;
  const double half = HalfStroke(aRoot->CalcDimAsLength(aRoot->GetCSA()->GetStrokeWidth()));
  const TSVGStrokeCap cap = aRoot->GetCSA()->GetStrokeCap();
  const double dx = p1.X - p0.X;
  const double dy = p1.Y - p0.Y;
  const double length = std::hypot(dx, dy);
  // Round caps reach half the width past the ends, also as the dot of a
  // line without length; a square cap's corners stick out along and
  // across the line, further than that on a slant.
  if (cap == scRound || (cap == scSquare && !(length > 0))) {
    box.Inflate(half, half);
    return box;
  }
  if (!(length > 0)) return box;
  if (cap == scSquare) {
    const double reach = half * (std::fabs(dx) + std::fabs(dy)) / length;
    box.Inflate(reach, reach);
    return box;
  }
  // A butt cap ends square to the line: the stroke's corners stick out by
  // the half width turned across the line's direction.
  box.Inflate(half * std::fabs(dy) / length, half * std::fabs(dx) / length);
  return box;
}

TSVGRect TSVGLine::CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  return SVGRectUnion(TSVGShapeWithMarker::CalcBBox(aRoot, aBoundsInclusion), CalcLineBox(aRoot, aBoundsInclusion));
}

TSVGRect TSVGLine::CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  const TSVGMatrix ctm = aRoot->GetCTM();
  if (aBoundsInclusion.Contains(biStroke)) return TransformRect(CalcBBox(aRoot, aBoundsInclusion), ctm);
  TSVGPoint p0, p1;
  ResolvePoints(aRoot, p0, p1);
  return PointsBox(TransformPoint(p0, ctm), TransformPoint(p1, ctm));
}

TSVGRect TSVGLine::CalcSize(ISVGRoot* aRoot) { return CalcBBox(aRoot, AllBounds()); }
TSVGRect TSVGLine::CalcSizeCTM(ISVGRoot* aRoot) { return CalcBBoxCTM(aRoot, AllBounds()); }

bool TSVGLine::PointInStroke(ISVGRoot* aRoot, const TSVGPoint& aPt) {
  const double half = HalfStroke(aRoot->CalcDimAsLength(aRoot->GetCSA()->GetStrokeWidth()));
  if (!(half > 0)) return false;
  TSVGPoint p0, p1;
  ResolvePoints(aRoot, p0, p1);
  return DistanceToSegment(aPt, p0, p1) <= half;
}

RefPtr<ISVGObject> TSVGLine::ObjectAtPtIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                                                const TSVGPoint& aPt, bool aIfHitTest) {
  // Markers (the line's children) and a line without fill paint are
  // answered by the base.
  if (RefPtr<ISVGObject> found = TSVGShapeWithMarker::ObjectAtPtIndirect(aRoot, aParentCache, aPt, aIfHitTest))
    return found;
  if (aIfHitTest && !GetHitTest()) return nullptr;
  RefPtr<ISVGObjectCache> cache = ObjectCacheFindOrCreate(aParentCache);
  if (!cache->GetScreenBBox().ContainsPoint(aPt)) return nullptr;
  TSVGRenderStateScope state(aRoot, {rspCTM, rspCSA, rspCVP});
  state.Load(cache.get());
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  if (!csa->GetFill().IsPainted() || !csa->GetStroke().IsPainted()) return nullptr;
  const TSVGMatrix ctm = aRoot->GetCTM();
  if (ctm.Determinant() == 0) return nullptr;
  if (!PointInStroke(aRoot, TSVGMatrix::Multiply(aPt, ctm.Inverse()))) return nullptr;
  return RefPtr<ISVGObject>(this);
}

void TSVGLine::PaintContent(ISVGRoot* aRoot, bool aBuffered) {
  TSVGShapeWithMarker::PaintContent(aRoot, aBuffered);
  if (!IsVisible(aRoot)) return;
  ResolvePoints(aRoot, FP0, FP1);
  // Far past the picture only the part that shows is drawn.
  TSVGPoint p0 = FP0, p1 = FP1;
  if (SegmentLeftOut(aRoot, this, p0, p1)) return;
  aRoot->PaintServerStroke(this, PointsBox(FP0, FP1),
                           [p0, p1](ISVGRenderContext* aRC) { aRC->DrawLine(p0.X, p0.Y, p1.X, p1.Y); });
}

void TSVGLine::RenderMarkers(ISVGRoot* aRoot, bool aBuffered, TMarkerProc aProc) {
  RenderMarkerVertices(aRoot, aBuffered, aProc, [this, aRoot] {
    TSVGPoint p0, p1;
    ResolvePoints(aRoot, p0, p1);
    return SVGMarkerVerticesLine(p0, p1);
  });
}

// ---------------------------------------------------------------------------
// TSVGPathShape

TSVGRect TSVGPathShape::CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  TSVGRect result = TSVGRect::CreateUndefined();
  if (!aBoundsInclusion.Contains(biFill)) return result;
  RefPtr<ISVGPathDataList> list = GetPathDataList(aRoot);
  if (!list) return result;
  double hx = 0, hy = 0;
  if (aBoundsInclusion.Contains(biStroke) && IsStrokePainted(aRoot)) {
    const TSVGDimension width = aRoot->GetCSA()->GetStrokeWidth();
    hx = HalfStroke(aRoot->CalcDimAsX(width));
    hy = HalfStroke(aRoot->CalcDimAsY(width));
  }
  for (int i = 0; i < list->GetCount(); ++i) {
    RefPtr<ISVGPathData> path = list->GetItem(i);
    if (!path || path->IsEmpty()) continue;
    TSVGRect bounds = path->GetBounds();
    bounds.Inflate(hx, hy);
    result = SVGRectUnion(result, bounds);
  }
  return result;
}

TSVGRect TSVGPathShape::CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) {
  TSVGRect result = TSVGRect::CreateUndefined();
  if (!aBoundsInclusion.Contains(biFill)) return result;
  RefPtr<ISVGPathDataList> list = GetPathDataList(aRoot);
  if (!list) return result;
  const TSVGMatrix ctm = aRoot->GetCTM();
  double ex = 0, ey = 0;
  if (aBoundsInclusion.Contains(biStroke) && IsStrokePainted(aRoot)) {
    const TSVGDimension width = aRoot->GetCSA()->GetStrokeWidth();
    const double hx = HalfStroke(aRoot->CalcDimAsX(width));
    const double hy = HalfStroke(aRoot->CalcDimAsY(width));
    // The extent of the stroke's half-width ellipse under the matrix, so a
    // rotated, skewed or flipped stroke is covered too.
    ex = std::hypot(hx * ctm.m11, hy * ctm.m21);
    ey = std::hypot(hx * ctm.m12, hy * ctm.m22);
  }
  for (int i = 0; i < list->GetCount(); ++i) {
    RefPtr<ISVGPathData> path = list->GetItem(i);
    if (!path || path->IsEmpty()) continue;
    TSVGRect bounds = path->GetBounds(ctm);
    bounds.Inflate(ex, ey);
    result = SVGRectUnion(result, bounds);
  }
  return result;
}

// The painted size also holds what the stroke paints past half its width
// from the outline: a mitered join reaches out as far as its miter and a
// square cap by its corners. Buffers for opacity, clip paths and masks are
// sized by it, and would cut a sharp join's tip off.
TSVGRect TSVGPathShape::CalcSize(ISVGRoot* aRoot) {
  return SVGRectUnion(CalcBBox(aRoot, AllBounds()), StrokeReachBounds(aRoot, nullptr));
}

TSVGRect TSVGPathShape::CalcSizeCTM(ISVGRoot* aRoot) {
  const TSVGMatrix ctm = aRoot->GetCTM();
  return SVGRectUnion(CalcBBoxCTM(aRoot, AllBounds()), StrokeReachBounds(aRoot, &ctm));
}

TSVGRect TSVGPathShape::StrokeReachBounds(ISVGRoot* aRoot, const TSVGMatrix* aCTM) {
  TSVGRect result = TSVGRect::CreateUndefined();
  RefPtr<ISVGPathDataList> list = GetPathDataList(aRoot);
  if (!list || !IsStrokePainted(aRoot)) return result;
  const double reach = StrokeReach(aRoot, [&](double aLimit) { return PathMiterReach(*list, aLimit); });
  if (!(reach > 0)) return result;
  double ex = reach, ey = reach;
  if (aCTM) {
    ex = std::hypot(reach * aCTM->m11, reach * aCTM->m21);
    ey = std::hypot(reach * aCTM->m12, reach * aCTM->m22);
  }
  for (int i = 0; i < list->GetCount(); ++i) {
    RefPtr<ISVGPathData> path = list->GetItem(i);
    if (!path || path->IsEmpty()) continue;
    TSVGRect bounds = aCTM ? path->GetBounds(*aCTM) : path->GetBounds();
    bounds.Inflate(ex, ey);
    result = SVGRectUnion(result, bounds);
  }
  return result;
}

bool TSVGPathShape::PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) {
  RefPtr<ISVGPathDataList> list = GetPathDataList(aRoot);
  if (!list) return false;
  const TSVGFillRule rule = aRoot->GetCSA()->GetFillRule();
  int count = 0;
  for (int i = 0; i < list->GetCount(); ++i) {
    RefPtr<ISVGPathData> path = list->GetItem(i);
    if (path && !path->IsEmpty()) count += path->PtInPath(aPt, rule);
  }
  return rule == frEvenOdd ? count % 2 != 0 : count != 0;
}

bool TSVGPathShape::PointInStroke(ISVGRoot* aRoot, const TSVGPoint& aPt) {
  RefPtr<ISVGPathDataList> list = GetPathDataList(aRoot);
  if (!list) return false;
  const double width = aRoot->CalcDimAsLength(aRoot->GetCSA()->GetStrokeWidth());
  if (!(width > 0)) return false;
  for (int i = 0; i < list->GetCount(); ++i) {
    RefPtr<ISVGPathData> path = list->GetItem(i);
    if (!path || path->IsEmpty()) continue;
    if (path->PtInStroke(aPt, width) || PointOnClosingSegment(*path, aPt, width / 2)) return true;
  }
  return false;
}

void TSVGPathShape::PaintContent(ISVGRoot* aRoot, bool aBuffered) {
  RefPtr<ISVGPathDataList> list = GetPathDataList(aRoot);
  if (!list) return;
  TSVGShapeWithMarker::PaintContent(aRoot, aBuffered);
  if (!IsVisible(aRoot)) return;
  const TSVGRect bounds = list->GetBounds();
  // No path with a point: nothing to draw.
  if (RectIsUndefined(bounds)) return;
  // The bounds come from the outline flattened into chords, which cut
  // inside its curves by a little.
  // Past the device range the outline may be drawn through stand-ins cut
  // to the part that shows; paint servers still see the whole bounds.
  RefPtr<ISVGPathDataList> fill, stroke;
  if (PathLeftOut(aRoot, this, bounds, kFlatteningSlack + 1e-4 * std::max(bounds.GetWidth(), bounds.GetHeight()),
                  list, fill, stroke))
    return;
  aRoot->PaintServerFill(this, bounds, [fill](ISVGRenderContext* aRC) { aRC->FillPath(fill.get()); });
  aRoot->PaintServerStroke(this, bounds, [stroke](ISVGRenderContext* aRC) { aRC->DrawPath(stroke.get()); });
}

void TSVGPathShape::PaintFill(ISVGRenderContext* aRenderContext) {
  if (FPathDataList) aRenderContext->FillPath(FPathDataList.get());
}

void TSVGPathShape::PaintStroke(ISVGRenderContext* aRenderContext) {
  if (FPathDataList) aRenderContext->DrawPath(FPathDataList.get());
}

void TSVGPathShape::RenderMarkers(ISVGRoot* aRoot, bool aBuffered, TMarkerProc aProc) {
  RenderMarkerVertices(aRoot, aBuffered, aProc,
                       [this, aRoot] { return SVGMarkerVerticesPath(GetPathDataList(aRoot).get()); });
}

ISVGRoot* TSVGPathShape::DocumentRoot() {
  RefPtr<ISVGXMLDocument> doc = GetDoc();
  return doc ? doc->GetSVGRoot() : nullptr;
}

RefPtr<ISVGPathDataList> TSVGPathShape::GetPathDataList() { return GetPathDataList(DocumentRoot()); }

void TSVGPathShape::SetPathDataList(ISVGPathDataList* aValue) { SetPathDataList(DocumentRoot(), aValue); }

namespace {

// The value of one of the element's own attributes, for reading the
// element's text into it: the engine's attributes then keep their mark of
// a value read from the markup.
RefPtr<ISVGValue> OwnValue(ISVGAttribute* aAttr) {
  if (auto* own = OwnAttributeOf(aAttr)) return RefPtr<ISVGValue>(&own->TextValue());
  return aAttr->GetValue();
}

}  // namespace

const char* TSVGPathShape::GeometryName() { return GetElementType() == elPath ? "d" : "points"; }

RefPtr<ISVGPathDataList> TSVGPathShape::GetPathDataList(ISVGRoot* aRoot) {
  RefPtr<ISVGAttribute> attr;
  if (!TryGetAttribute(GeometryName(), attr)) return FPathDataList;
  RefPtr<ISVGValue> value = OwnValue(attr.get());
  if (!value) return FPathDataList;
  try {
    if (!value->GetAsPathData() && aRoot) {
      // Text with an error keeps the geometry read before it; the rest is
      // dropped and the error logged.
      try {
        if (auto* pathValue = dynamic_cast<TSVGValuePathData*>(value.get()))
          pathValue->ParseOwnText(aRoot);
        else
          value->Parse(aRoot, attr->GetNodeValue());
      } catch (const std::exception& e) {
        DerivedDataKeep();
        LogMsg(e.what());
      }
    }
    FPathDataList = value->GetAsPathData();
  } catch (const std::exception& e) {
    // A value of another kind (set by hand or by an animation) holds no
    // geometry.
    DerivedDataKeep();
    LogMsg(e.what());
    FPathDataList = nullptr;
  }
  return FPathDataList;
}

bool TSVGPathShape::DerivedDataRelease() {
  // The attribute's value and this element hold the list; a third holder
  // is somebody else's.
  if (FPathDataList && FPathDataList->RefCount() > 2) return false;
  if (!TSVGShapeWithMarker::DerivedDataRelease()) return false;
  FPathDataList = nullptr;
  return true;
}

void TSVGPathShape::SetPathDataList(ISVGRoot*, ISVGPathDataList* aList) {
  const char* name = GeometryName();
  RefPtr<ISVGAttribute> attr;
  TSVGAttributeDict& attributes = GetAttributeList();
  if (auto it = attributes.find(name); it != attributes.end()) attr = it->second;
  if (!attr) {
    if (!TryCreateAttribute(name, asXML, attr) || !attr) return;
    AttributeListAdd(name, attr);
  }
  RefPtr<ISVGValue> value = attr->GetValue();
  if (!value) return;
  value->SetAsPathData(aList);
  FPathDataList = value->GetAsPathData();
  ObjectCacheInvalidate(nullptr);
}

void TSVGPathShape::GeometryChanged(ISVGAttribute* aAttr) {
  if (!aAttr || aAttr->GetLocalName() != GeometryName()) return;
  FPathDataList = nullptr;
  if (RefPtr<ISVGValue> value = OwnValue(aAttr)) value->Clear();
}

void TSVGPathShape::AttributeRemoved(ISVGAttribute* aAttr) {
  TSVGShapeWithMarker::AttributeRemoved(aAttr);
  if (!GetDestroying()) GeometryChanged(aAttr);
}

void TSVGPathShape::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGShapeWithMarker::AttributeChanged(aAttr);
  GeometryChanged(aAttr);
}

bool TSVGPathShape::IsEmpty(ISVGRoot*) {
  RefPtr<ISVGAttribute> attr;
  return !TryGetAttribute(GeometryName(), attr) && !GetIsAnimated();
}

TSVGAttrDataType TSVGPathShape::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == GeometryName()) {
    switch (GetElementType()) {
      case elPolyline: return adtPolyline;
      case elPolygon: return adtPolygon;
      default: return adtPathData;
    }
  }
  return TSVGShapeWithMarker::AttributeDataType(aAttributeName);
}

std::string TSVGPathShape::GeometryText() {
  RefPtr<ISVGAttribute> attr;
  if (!TryGetAttribute(GeometryName(), attr)) return {};
  return attr->GetAsString();
}

void TSVGPathShape::SetGeometryText(const std::string& aValue) { SetAttribute(GeometryName(), aValue); }

// ---------------------------------------------------------------------------
// polyline, polygon, path

void TSVGPolyLine::AfterConstruction() {
  TSVGPathShape::AfterConstruction();
  SetElementType(elPolyline);
}

void elements::TSVGPolygon::AfterConstruction() {
  TSVGPathShape::AfterConstruction();
  SetElementType(elPolygon);
}

void TSVGPath::AfterConstruction() {
  TSVGPathShape::AfterConstruction();
  SetElementType(elPath);
}

void SVGBindPathShapeClasses(std::vector<platform::xml::TNodeClassInfo>& aBindings) {
  using platform::xml::XMLNodeClassOf;
  for (platform::xml::TNodeClassInfo& binding : aBindings) {
    if (binding.NamespaceURI != SSVGNamespaceURI) continue;
    if (binding.NodeName == "line")
      binding.NodeClass = XMLNodeClassOf<TSVGLine>;
    else if (binding.NodeName == "path")
      binding.NodeClass = XMLNodeClassOf<TSVGPath>;
    else if (binding.NodeName == "polyline")
      binding.NodeClass = XMLNodeClassOf<TSVGPolyLine>;
    else if (binding.NodeName == "polygon")
      binding.NodeClass = XMLNodeClassOf<elements::TSVGPolygon>;
  }
}

}  // namespace vekt
