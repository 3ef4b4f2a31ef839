#pragma once
// The shapes that carry markers: line, and the path-data shapes polyline,
// polygon and path.
//
// Markers are the children of a marker-bearing shape: they are painted,
// measured, hit and captured in the children step of the pipeline, after
// the shape's own fill and stroke. Each marker instance is one call on the
// referenced marker element with its placement matrix set just before and
// the shape's current cache as the parent cache, so a marker keeps its
// caches under the shape's, one per path through the tree.
//
// A marker request (the hit point, the found object, the bounds being
// gathered) lives on the stack of the call that runs it; the shape points
// at it while the request runs, which makes a shape non-reentrant: one
// request at a time per element, which the root's lock provides.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Core/IntfPaintServers.h"
#include "Common/Elements/MarkerPlacement.h"
#include "Common/Elements/Objects.h"
#include "platform/xml/XMLDoc.h"

namespace vekt {

class TSVGShapeWithMarker : public TSVGShape, public virtual ISVGShapeWithMarker {
 public:
  // One per pipeline operation; called once per marker instance with the
  // shape's current cache as the instance's parent cache.
  using TMarkerProc = void (TSVGShapeWithMarker::*)(ISVGRoot* aRoot, bool aBuffered, ISVGMarker* aMarker,
                                                    TSVGMarkerPosition aPosition, const TSVGPoint& aVertex,
                                                    double aAngle);

  using TSVGShape::TSVGShape;

  // The marker elements named by the current style's marker properties;
  // null when the property is absent, names no element, or names an
  // element that is not a marker. Each request looks the reference up, so
  // a marker defined later in the document is found and a changed
  // reference is followed; the caches of a marker no longer referenced are
  // dropped.
  RefPtr<ISVGMarker> GetRefMarker(ISVGRoot* aRoot);
  RefPtr<ISVGMarker> GetRefMarkerEnd(ISVGRoot* aRoot) override;
  RefPtr<ISVGMarker> GetRefMarkerMid(ISVGRoot* aRoot) override;
  RefPtr<ISVGMarker> GetRefMarkerStart(ISVGRoot* aRoot) override;

  // The rotation of one instance (radians) from the marker's orient.
  static double CalcAngle(const TSVGMarkerOrient& aOrient, TSVGMarkerPosition aPosition, double aAngle) {
    return SVGMarkerCalcAngle(aOrient, aPosition, aAngle);
  }

  // Also prepares the markers the shape last resolved (found again by
  // their references).
  void SMILAnimationPrepare() override;
  // The union of the markers' boxes; markers count only with biMarkers.
  TSVGRect CalcChildrenBBoxContent(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcChildrenSizeContent(ISVGRoot* aRoot) override;
  void EventCaptureChildrenContent(ISVGRoot* aRoot) override;
  // The base captures a shape by its own geometry alone; the markers, the
  // shape's children, drawn on top of it, are asked after it.
  void EventCaptureIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) override;
  // The last instance hit (the one drawn on top) wins.
  RefPtr<ISVGObject> ObjectAtChildrenContent(ISVGRoot* aRoot, const TSVGPoint& aPt, bool aIfHitTest) override;
  void PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) override;

  // Calls aProc once per marker instance, in path order.
  virtual void RenderMarkers(ISVGRoot* aRoot, bool aBuffered, TMarkerProc aProc) = 0;

 protected:
  // Calls aProc for each vertex that has a marker at its position: start,
  // mid and end markers, each falling back to the marker property. Nothing
  // at all when no position has a marker; aVertices is asked for only then.
  void RenderMarkerVertices(ISVGRoot* aRoot, bool aBuffered, TMarkerProc aProc,
                            const std::function<std::vector<TSVGMarkerVertex>()>& aVertices);

 private:
  // The markers last resolved, for their identity only: a shape inside a
  // marker's content may name that marker, so a counted link could keep
  // both alive for ever. Every request finds the marker again through the
  // document, which keeps it alive while it is there. Beside each, the IRI
  // it was resolved from, which counts only while the marker is set. Held
  // apart and made with the first marker: most shapes have none.
  struct TMarkerLinks {
    ISVGMarker* RefMarker = nullptr;
    ISVGMarker* RefMarkerEnd = nullptr;
    ISVGMarker* RefMarkerMid = nullptr;
    ISVGMarker* RefMarkerStart = nullptr;
    TSVGIri IriMarker;
    TSVGIri IriMarkerEnd;
    TSVGIri IriMarkerMid;
    TSVGIri IriMarkerStart;
  };
  // What one marker request hands to the per-instance procs and gathers
  // from them; it lives on the stack of the request.
  struct TMarkerRequest {
    TSVGRect Bounds = TSVGRect::CreateUndefined();
    TSVGBoundsInclusionSet CheckBounds;
    TSVGPoint Pt;
    bool IfHitTest = false;
    RefPtr<ISVGObject> ObjectAt;
    // The shape's cache for the request running; each instance hangs its
    // own cache under it.
    RefPtr<ISVGObjectCache> ParentCache;
  };

  RefPtr<ISVGMarker> GetMarker(ISVGRoot* aRoot, TSVGAttrType aAttrType, TSVGIri TMarkerLinks::*aIri,
                               ISVGMarker* TMarkerLinks::*aRef);
  // The marker aIri names through aRoot; null when it names none.
  RefPtr<ISVGMarker> LookupMarker(ISVGRoot* aRoot, const TSVGIri& aIri);
  // RenderMarkers with aRequest as the request the procs see.
  void RunMarkers(ISVGRoot* aRoot, bool aBuffered, TMarkerProc aProc, TMarkerRequest& aRequest);
  // Places the instance: its orient angle, then the placement matrix.
  void PlaceMarker(ISVGMarker* aMarker, TSVGMarkerPosition aPosition, const TSVGPoint& aVertex, double aAngle);
  void MarkerPaint(ISVGRoot* aRoot, bool aBuffered, ISVGMarker* aMarker, TSVGMarkerPosition aPosition,
                   const TSVGPoint& aVertex, double aAngle);
  void MarkerBBox(ISVGRoot* aRoot, bool aBuffered, ISVGMarker* aMarker, TSVGMarkerPosition aPosition,
                  const TSVGPoint& aVertex, double aAngle);
  void MarkerSize(ISVGRoot* aRoot, bool aBuffered, ISVGMarker* aMarker, TSVGMarkerPosition aPosition,
                  const TSVGPoint& aVertex, double aAngle);
  void MarkerEventCapture(ISVGRoot* aRoot, bool aBuffered, ISVGMarker* aMarker, TSVGMarkerPosition aPosition,
                          const TSVGPoint& aVertex, double aAngle);
  void MarkerObjectAt(ISVGRoot* aRoot, bool aBuffered, ISVGMarker* aMarker, TSVGMarkerPosition aPosition,
                      const TSVGPoint& aVertex, double aAngle);

  // The flags come first: they fit in the object base's tail padding.
  bool FPreparing = false;
  bool FCapturingMarkers = false;
  // Null until a marker is first resolved.
  std::unique_ptr<TMarkerLinks> FMarkerLinks;
  // The request running; null between requests.
  TMarkerRequest* FRequest = nullptr;
};

class TSVGLine : public TSVGShapeWithMarker, public virtual ISVGLine {
 public:
  using TSVGShapeWithMarker::TSVGShapeWithMarker;
  void AfterConstruction() override;

  // x1, y1, x2, y2 default to 0.
  TSVGDimension GetX1() override;
  TSVGDimension GetX2() override;
  TSVGDimension GetY1() override;
  TSVGDimension GetY2() override;
  void SetX1(const TSVGDimension& aValue) override;
  void SetX2(const TSVGDimension& aValue) override;
  void SetY1(const TSVGDimension& aValue) override;
  void SetY2(const TSVGDimension& aValue) override;

  // A line is never empty: even a zero-length one carries markers.
  bool IsEmpty(ISVGRoot* aRoot) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  // The box of the end points; with biStroke and a painted stroke, the
  // box of the butt-capped stroke.
  TSVGRect CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcSize(ISVGRoot* aRoot) override;
  TSVGRect CalcSizeCTM(ISVGRoot* aRoot) override;
  // A line has no interior. Its stroke band holds the points within half
  // the stroke width of the segment.
  bool PointInStroke(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  // The base test asks only the fill while a fill paint is set, which for
  // a line (never filled) would never hit: a line is hit on its painted
  // stroke whatever the fill.
  RefPtr<ISVGObject> ObjectAtPtIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache, const TSVGPoint& aPt,
                                        bool aIfHitTest) override;
  // Only the stroke is painted.
  void PaintContent(ISVGRoot* aRoot, bool aBuffered) override;
  void RenderMarkers(ISVGRoot* aRoot, bool aBuffered, TMarkerProc aProc) override;

 private:
  void ResolvePoints(ISVGRoot* aRoot, TSVGPoint& aP0, TSVGPoint& aP1);
  // The end points' box grown for a butt-capped stroke when asked for.
  TSVGRect CalcLineBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion);

  TSVGPoint FP0;
  TSVGPoint FP1;
};

class TSVGPathShape : public TSVGShapeWithMarker, public virtual ISVGPathShape {
 public:
  using TSVGShapeWithMarker::TSVGShapeWithMarker;

  // The union of the paths' bounds, grown by half the stroke width when
  // the stroke is asked for and painted; undefined without biFill.
  TSVGRect CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  // The same under the root's matrix; the stroke's growth follows the
  // matrix's scale along each axis whatever its rotation or flip.
  TSVGRect CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcSize(ISVGRoot* aRoot) override;
  TSVGRect CalcSizeCTM(ISVGRoot* aRoot) override;
  // Under the computed fill rule, counted over all paths of the list.
  bool PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  // Within half the stroke width of some path.
  bool PointInStroke(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  void PaintContent(ISVGRoot* aRoot, bool aBuffered) override;
  void RenderMarkers(ISVGRoot* aRoot, bool aBuffered, TMarkerProc aProc) override;

  // The geometry, read from the geometry attribute (d for a path, points
  // for a polyline or polygon; the animated value first) and built by the
  // root's back end on first use after a change; the last list when the
  // attribute is gone.
  RefPtr<ISVGPathDataList> GetPathDataList(ISVGRoot* aRoot);
  // Stores a copy of aList's paths as the geometry attribute's value.
  void SetPathDataList(ISVGRoot* aRoot, ISVGPathDataList* aList);
  // ISVGPathShape: the same with the document's root.
  RefPtr<ISVGPathDataList> GetPathDataList() override;
  void SetPathDataList(ISVGPathDataList* aValue) override;

  // Empty without a geometry attribute, unless an animation gives one.
  bool IsEmpty(ISVGRoot* aRoot) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  void PaintFill(ISVGRenderContext* aRenderContext);
  void PaintStroke(ISVGRenderContext* aRenderContext);

  // With the attributes the geometry goes too, unless somebody else holds
  // it.
  bool DerivedDataRelease() override;
  // Without its geometry attribute the shape has no geometry: the list read
  // from the attribute goes with it.
  void AttributeRemoved(ISVGAttribute* aAttr) override;

 protected:
  void AttributeChanged(ISVGAttribute* aAttr) override;
  // The text of the geometry attribute; empty without one.
  std::string GeometryText();
  void SetGeometryText(const std::string& aValue);

 private:
  // The name of the attribute that holds the geometry.
  const char* GeometryName();
  // A change of the geometry attribute drops the list read from it.
  void GeometryChanged(ISVGAttribute* aAttr);
  // The document's root; null outside a document.
  ISVGRoot* DocumentRoot();
  // The paths' bounds (under aCTM when given) grown by all the current
  // stroke can paint past the outline, joins and caps included; undefined
  // without a painted stroke.
  TSVGRect StrokeReachBounds(ISVGRoot* aRoot, const TSVGMatrix* aCTM);

  RefPtr<ISVGPathDataList> FPathDataList;
};

class TSVGPolyLine : public TSVGPathShape, public virtual ISVGPolyline {
 public:
  using TSVGPathShape::TSVGPathShape;
  void AfterConstruction() override;

  std::string GetPoints() override { return GeometryText(); }
  void SetPoints(const std::string& aValue) override { SetGeometryText(aValue); }
  using TSVGPathShape::GetPathDataList;
  RefPtr<ISVGPathDataList> GetPathDataList() override { return TSVGPathShape::GetPathDataList(); }
};

// The element shares its name with the point-list type of the geometry
// records, so it lives in the folder's namespace.
namespace elements {

class TSVGPolygon : public TSVGPathShape, public virtual ISVGPolygon {
 public:
  using TSVGPathShape::TSVGPathShape;
  void AfterConstruction() override;

  std::string GetPoints() override { return GeometryText(); }
  void SetPoints(const std::string& aValue) override { SetGeometryText(aValue); }
  using TSVGPathShape::GetPathDataList;
  RefPtr<ISVGPathDataList> GetPathDataList() override { return TSVGPathShape::GetPathDataList(); }
};

}  // namespace elements

class TSVGPath : public TSVGPathShape, public virtual ISVGPath {
 public:
  using TSVGPathShape::TSVGPathShape;
  void AfterConstruction() override;

  std::string GetD() override { return GeometryText(); }
  void SetD(const std::string& aValue) override { SetGeometryText(aValue); }
  using TSVGPathShape::GetPathDataList;
  RefPtr<ISVGPathDataList> GetPathDataList() override { return TSVGPathShape::GetPathDataList(); }
};

// Binds the line, path, polyline and polygon tags of the SVG namespace in
// aBindings to their classes (the document's tag registry calls this once).
void SVGBindPathShapeClasses(std::vector<platform::xml::TNodeClassInfo>& aBindings);

}  // namespace vekt
