#pragma once
// Renderable elements: the per-path object cache and the object base class
// that shapes, text, containers, use, image and the clip-path, mask,
// pattern and marker containers build on.
//
// An element can be reached along several paths through the tree (directly
// and through every use that references it), each with its own transform
// and style. The element keeps one cache per path, keyed by the cache of
// the element through which the path reached it. Paint, measure, hit-test
// and event-capture entries all start by finding or creating the cache of
// the caller's path.
//
// The state of a walk (matrix, style, viewport, bounding box, buffers)
// lives on the root in one record; every routine here restores what it
// changed through a TSVGRenderStateScope (RenderState.h), also when an
// exception passes.
//
// What subclasses provide (the base answers "nothing"):
//   geometry   CalcBBox, CalcBBoxCTM, CalcSize, CalcSizeCTM, IsEmpty
//   content    PaintContent, PointInFill, PointInStroke
//   children   CalcChildrenBBoxContent, CalcChildrenSizeContent,
//              ObjectAtChildrenContent, EventCaptureChildrenContent,
//              PaintChildrenContent
//   viewport   GetClipping, CalcViewPort, CalcContentMatrix, UpdateViewport,
//              CalcCliprect
//   entries    Paint, CalcBBoxScreen, CalcSizeScreen, ObjectAtPt,
//              EventCapture (the base skips defs, clipPath, symbol, marker,
//              pattern and mask, which are painted only by reference)

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Common/Attributes/StyleRecord.h"
#include "Common/Core/IntfElements.h"
#include "Common/Core/IntfPaintServers.h"
#include "Common/Elements/ElementCore.h"

namespace vekt {

struct ISVGClipRecording;

class TSVGObjectCache : public TInterfacedObject, public virtual ISVGObjectCache {
 public:
  // The owner is a back link; the parent cache is held counted, so that a
  // cache never points at a freed parent even when the parent's element
  // dropped its caches first (the owner link of such a parent is cleared
  // when its element goes, see ClearOwner).
  TSVGObjectCache(ISVGObject* aOwner, ISVGObjectCache* aParentCache);
  ~TSVGObjectCache() override;

  const TSVGStyleAttributeRec& GetCSA() override { return FCSA; }
  TSVGMatrix GetCTM() override { return FCTM; }
  TSVGRect GetCVP() override { return FCVP; }
  // Null once the owning element is gone.
  ISVGObject* GetOwner() override { return FWOwner; }
  ISVGObjectCache* GetParentCache() override { return FParentCache.get(); }
  TSVGRect GetScreenBBox() override { return FScreenBBox; }
  TSVGMatrix GetUserMatrix() override { return FUserMatrix; }
  int32_t GetVersion() override { return FVersion; }
  TSVGMatrix GetViewportMatrix() override { return FViewportMatrix; }
  void SetCSA(const TSVGStyleAttributeRec& aValue) override { FCSA = aValue; }
  void SetCTM(const TSVGMatrix& aValue) override { FCTM = aValue; }
  void SetCVP(const TSVGRect& aValue) override { FCVP = aValue; }
  void SetScreenBBox(const TSVGRect& aValue) override { FScreenBBox = aValue; }
  void SetUserMatrix(const TSVGMatrix& aValue) override { FUserMatrix = aValue; }
  void SetVersion(int32_t aValue) override { FVersion = aValue; }
  void SetViewportMatrix(const TSVGMatrix& aValue) override { FViewportMatrix = aValue; }
  // Extends the screen box of every ancestor cache along this path by
  // aBBox (not this cache's own box).
  void ScreenBBoxAdd(const TSVGRect& aBBox) override;

  // Called by the owning element when it is destroyed.
  void ClearOwner() noexcept { FWOwner = nullptr; }
  // How many caches lie above this one on its path, counted up to one more
  // than the deepest nesting that is drawn.
  int GetDepth() const noexcept { return FDepth; }

 private:
  ISVGObject* FWOwner;
  int FDepth = 0;
  RefPtr<ISVGObjectCache> FParentCache;
  TSVGMatrix FUserMatrix = TSVGMatrix::CreateIdentity();
  TSVGMatrix FViewportMatrix = TSVGMatrix::CreateIdentity();
  TSVGMatrix FCTM = TSVGMatrix::CreateIdentity();
  TSVGRect FScreenBBox = TSVGRect::CreateZero();
  TSVGStyleAttributeRec FCSA;
  TSVGRect FCVP = TSVGRect::CreateZero();
  int32_t FVersion = 0;
};

class TSVGObject : public TSVGElement, public virtual ISVGObject {
 public:
  // Content nested deeper than this along one path is not drawn, measured
  // or hit. Editors importing PDF pages nest a group for every saved
  // graphics state, several hundred deep on text-heavy pages. Each level
  // takes up to about 5 KiB of stack on the paint and measure walks, so
  // this stays well inside a default 8 MiB stack.
  static constexpr int kMaxNestingDepth = 640;

  TSVGObject(const RefPtr<platform::xml::IDOMNode>& domNode, TXMLNode* parentNode, TXMLDocument* ownerDoc);
  ~TSVGObject() override;

  void AfterConstruction() override;

  // ---- Caches, buffer, hit-test flag, transform (Objects.cpp) ----
  RefPtr<ISVGRenderBuffer> GetBuffer() override { return FPersistent ? FPersistent->Buffer : nullptr; }
  RefPtr<ISVGObjectCache> GetCurCache() override { return FCurCache; }
  bool GetHitTest() override { return FHitTest; }
  void SetHitTest(bool aValue) override { FHitTest = aValue; }
  // Empty while no path has a cache.
  const std::vector<RefPtr<ISVGObjectCache>>& GetCacheList() override;
  // The valid transform attribute's list; empty without one.
  TSVGTransformList GetTransform() override;
  // Writes the list back as the transform attribute's text.
  void SetTransform(const TSVGTransformList& aValue) override;
  int32_t GetBufferVersion() const { return FPersistent ? FPersistent->Version : 0; }
  void SetBufferVersion(int32_t aValue) { Persistent().Version = aValue; }
  int32_t GetIsAnimatedCounter() const { return FIsAnimatedCounter; }

  // The cache of the path through aParentCache (compared by identity; null
  // matches null), created when missing; it becomes the current cache.
  virtual RefPtr<ISVGObjectCache> ObjectCacheFindOrCreate(ISVGObjectCache* aParentCache);
  // A new cache for the path through aParentCache; elements that keep more
  // per path (text keeps its layout) make a cache of their own kind.
  virtual RefPtr<ISVGObjectCache> CreateObjectCache(ISVGObjectCache* aParentCache);
  // Drops the first cache of the path through aParentCache.
  void ObjectCacheClear(ISVGObjectCache* aParentCache) override;
  // The cache of the path through aParentCache; null when there is none.
  ISVGObjectCache* ObjectCacheFind(ISVGObjectCache* aParentCache) const;
  // Marks the caches of the path through aParentCache (all caches for
  // null) and those of every descendant below them as outdated.
  void ObjectCacheInvalidate(ISVGObjectCache* aParentCache) override;
  // Empties the caches and the persistent buffer and resets the count of
  // animated descendants.
  void InitBuffers() override;

  // ---- Hooks with neutral answers, overridden by subclasses ----
  bool GetClipping(ISVGRoot* aRoot) override;
  TSVGRect CalcViewPort(ISVGRoot* aRoot) override;
  TSVGMatrix CalcContentMatrix(ISVGRoot* aRoot) override;
  void UpdateViewport(ISVGRoot* aRoot) override;
  // The clip property applied to aRect: each edge moves inwards by its
  // offset; undefined offsets (clip: auto) count 0.
  virtual TSVGRect CalcCliprect(ISVGRoot* aRoot, const TSVGRect& aRect);

  // ---- Transform ----
  // The element's own matrix relative to its parent: the transform from
  // the current style (a CSS transform turns about transform-origin within
  // transform-box), then the animated transform.
  TSVGMatrix CalcUserMatrix(ISVGRoot* aRoot) override;
  // Multiplies the root's matrix by the user matrix (kept in the cache).
  void UpdateCTM(ISVGRoot* aRoot) override;
  // Multiplies the root's matrix by the content matrix (kept in the cache).
  void UpdateCTMContent(ISVGRoot* aRoot) override;

  // ---- Predicates the pipeline asks (current style, root options) ----
  bool GetIsRendered(ISVGRoot* aRoot) override;
  // The same test without the opacity: an element with opacity 0 draws
  // nothing but still has its bounding box.
  bool GetIsRenderedIgnoringOpacity(ISVGRoot* aRoot);
  bool GetHasBuffer(ISVGRoot* aRoot) override;
  bool GetHasClippath(ISVGRoot* aRoot);
  bool GetHasMask(ISVGRoot* aRoot);
  bool GetHasFilter(ISVGRoot* aRoot);
  // Whether a descendant has a filter, each asked with its own computed
  // style cascaded from the root's current one: an empty container is
  // still drawn for the output of a filter on an empty child.
  bool GetHasFilteredDescendant(ISVGRoot* aRoot);
  // Opacity below 1 on a container: it is applied when the container's
  // buffer is composed, not per drawing.
  bool GetHasGroupOpacity(ISVGRoot* aRoot);
  // Whether a shape draws more than one of fill, stroke and markers.
  bool PaintsSeveralLayers(ISVGRoot* aRoot);
  // The referenced element when the property applies and names an element
  // of the right kind; null otherwise.
  RefPtr<ISVGClipPath> GetClippath(ISVGRoot* aRoot);
  RefPtr<ISVGMask> GetMask(ISVGRoot* aRoot);
  RefPtr<ISVGFilter> GetFilter(ISVGRoot* aRoot);

  // ---- Bounding boxes, sizes, hit tests (ObjectBounds.cpp) ----
  TSVGRect CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcBBoxCTMClipped(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcBBoxScreen(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                          TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcBBoxScreenIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                                  TSVGBoundsInclusionSet aBoundsInclusion) override;
  virtual TSVGRect CalcSize(ISVGRoot* aRoot);
  virtual TSVGRect CalcSizeCTM(ISVGRoot* aRoot);
  // The painted extent in CTM space: own size and children, extended by
  // filter and mask regions, cut by the clip path's box and the viewport.
  virtual TSVGRect CalcSizeCTMClipped(ISVGRoot* aRoot);
  TSVGRect CalcSizeScreen(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) override;
  TSVGRect CalcSizeScreenIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) override;
  // Children wrappers: content matrix and viewport of this element applied
  // around the content step, restored afterwards.
  TSVGRect CalcChildrenBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion);
  TSVGRect CalcChildrenSize(ISVGRoot* aRoot) override;
  virtual TSVGRect CalcChildrenBBoxContent(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion);
  virtual TSVGRect CalcChildrenSizeContent(ISVGRoot* aRoot);

  // aPt in device space; the topmost hit, descendants before the element.
  RefPtr<ISVGObject> ObjectAtPt(ISVGRoot* aRoot, ISVGObjectCache* aParentCache, const TSVGPoint& aPt,
                                bool aIfHitTest) override;
  RefPtr<ISVGObject> ObjectAtPtIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                                        const TSVGPoint& aPt, bool aIfHitTest) override;
  RefPtr<ISVGObject> ObjectAtChildren(ISVGRoot* aRoot, const TSVGPoint& aPt, bool aIfHitTest);
  virtual RefPtr<ISVGObject> ObjectAtChildrenContent(ISVGRoot* aRoot, const TSVGPoint& aPt,
                                                     bool aIfHitTest);
  void EventCapture(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) override;
  void EventCaptureIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) override;
  void EventCaptureChildren(ISVGRoot* aRoot);
  virtual void EventCaptureChildrenContent(ISVGRoot* aRoot);
  // Points in user space.
  bool PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  bool PointInStroke(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  bool PointInOutline(ISVGRoot* aRoot, const TSVGPoint& aPt) override;

  // ---- Painting (ObjectPaint.cpp) ----
  void Paint(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) override;
  void PaintIndirect(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) override;
  // Viewport clipping and rectangular clip paths through clip rectangles
  // where the context allows, through a mask buffer otherwise.
  virtual void PaintClipped(ISVGRoot* aRoot, bool aBuffered);
  // The matrix from the element's user space to the space its clip path
  // and mask are drawn in: identity but for the outermost svg.
  virtual TSVGMatrix ReferenceMatrix(ISVGRoot*) { return TSVGMatrix::CreateIdentity(); }
  // Multiplies that matrix into the root's and brings the current bounding
  // box into its space; the caller's scope restores both (rspCTM, rspCBBox).
  void EnterReferenceSpace(ISVGRoot* aRoot);
  // Makes the element's box the current bounding box for its own filter,
  // clip path and mask; the caller's scope restores it (rspCBBox).
  void EnterOwnBounds(ISVGRoot* aRoot);
  // True for an image or nested svg whose viewport clips and which has a
  // filter: the viewport then clips the filter's input, not its result.
  bool GetClipsFilterInput(ISVGRoot* aRoot);
  // The element as its filter reads it: PaintElement, within the viewport
  // when GetClipsFilterInput.
  void PaintFilterInput(ISVGRoot* aRoot);
  // Direct painting, a temporary buffer or the persistent buffer.
  void PaintBuffer(ISVGRoot* aRoot, bool aBuffered);
  void PaintBufferPersistent(ISVGRoot* aRoot);
  void PaintBufferIntermediateAndApply(ISVGRoot* aRoot);
  // Draws the persistent buffer onto the current render context.
  void BufferApply(ISVGRoot* aRoot);
  // Own content, cache refresh, then the children.
  void PaintElement(ISVGRoot* aRoot, bool aBuffered) override;
  void PaintContent(ISVGRoot* aRoot, bool aBuffered) override;
  void PaintChildren(ISVGRoot* aRoot, bool aBuffered) override;
  virtual void PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered);
  // Outlines aRect (device space) with a one-pixel line of aColor.
  void PaintTestRect(ISVGRoot* aRoot, const TSVGRect& aRect, TAlphaColor aColor) override;

  // ---- Element overrides ----
  // The element behaviour, then every path of this element and of its
  // descendants is outdated, and the element is painted directly from now
  // on rather than from a persistent buffer.
  void SetAttribute(const std::string& name, const std::optional<std::string>& value) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  // Counts animated descendants here and on every ancestor along every
  // path (each ancestor owner once per call).
  void IsAnimatedInc() override;
  void IsAnimatedDec() override;
  void SMILAnimationReset() override;

 protected:
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;
  void ChildAdded(TXMLNode* node) override;
  void ChildRemoved(TXMLNode* node) override;
  // Called on the parent when an attribute of a child object changed, for
  // containers that keep answers derived from their children.
  virtual void ChildContentChanged() {}

 public:
  // Told when a reference to this element was refused as a cycle.
  virtual void ReferenceCycleRefused(ISVGRoot*) {}

 protected:

  // True for the elements that are painted, measured and hit only through
  // a reference: defs, clipPath, symbol, marker, pattern, mask.
  bool GetIsReferenceOnly();
  // True for shapes and text (elRect to elText), which are hit themselves.
  bool GetIsShapeOrText();

  // The cache of the path being processed; set by ObjectCacheFindOrCreate.
  RefPtr<ISVGObjectCache> FCurCache;

  // The persistent offscreen buffer, the matrix it is drawn with and the
  // root version it was painted at. Most objects never get one, so the
  // three are kept apart and made when first needed.
  struct TPersistentBuffer {
    RefPtr<ISVGRenderBuffer> Buffer;
    TSVGMatrix Matrix = TSVGMatrix::CreateIdentity();
    int32_t Version = 0;
  };
  TPersistentBuffer& Persistent();
  std::unique_ptr<TPersistentBuffer> FPersistent;

 private:
  // The steps a box or size measure shares: style and transform of this
  // element along aParentCache, the emptiness, rendered and render-event
  // checks; then aMeasure() for an element that counts, undefined otherwise.
  // aKind tells the measurements apart (a size, a box and what it includes)
  // for the render's memo of them.
  template <class F>
  TSVGRect MeasureIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache, uint64_t aKind, F&& aMeasure);

  // Drops the element's cache of the path through aParentCache when the
  // walk step that found or made it ends, for a root that keeps no caches
  // past a walk (TSVGRenderState::KeepObjectCaches) and writes no schema
  // (which names caches by identity).
  class TCacheRelease {
   public:
    TCacheRelease(TSVGObject& aObject, ISVGRoot* aRoot, ISVGObjectCache* aParentCache);
    ~TCacheRelease();
    TCacheRelease(const TCacheRelease&) = delete;
    TCacheRelease& operator=(const TCacheRelease&) = delete;

   private:
    // Null when the cache stays.
    TSVGObject* FObject = nullptr;
    ISVGObjectCache* FParentCache;
  };

  void AnimatedCounterPropagate(int aDelta);
  // Paints through aPaint into a buffer masked by the element's viewport.
  void PaintClippedMask(ISVGRoot* aRoot, const std::function<void()>& aPaint);
  // True for a shape without stroke and markers: it draws one fill.
  bool DrawsOneFill(ISVGRoot* aRoot);
  // Paints the element clipped to the outline of aClipPath's one shape,
  // without buffers, where the current context records clips; false (and
  // nothing drawn) when the clip path is more than one plain shape.
  bool PaintClippedOutline(ISVGRoot* aRoot, ISVGClipPath* aClipPath);
  // Paints aClipPath along this element's current path into a record of
  // aRecorder (see ISVGClipRecording::EndClipRecord).
  RefPtr<IInterface> RecordClipOutline(ISVGRoot* aRoot, ISVGClipPath* aClipPath, ISVGClipRecording& aRecorder,
                                       int& aFills);
  void PaintIntermediateDirect(ISVGRoot* aRoot, ISVGClipPath* aClipPath, ISVGMask* aMask, bool aIsolate);
  void PaintIntermediateDevice(ISVGRoot* aRoot, ISVGFilter* aFilter, ISVGClipPath* aClipPath,
                               ISVGMask* aMask, bool aIsolate);
  void PaintElementCalcCache(ISVGRoot* aRoot);
  void CacheRefresh(ISVGRoot* aRoot);
  // The position in the cache list of the cache made under aParentCache;
  // the list size when there is none.
  size_t CachePosition(const ISVGObjectCache* aParentCache) const;
  // Unhooks the caches from this element and drops them.
  void CachesDrop() noexcept;
  // Marks every cache of the element as outdated.
  void CachesOutdate();

  // The caches of the paths that reach the element, with an index from
  // parent cache to position once there are kIndexedCaches of them: an
  // element drawn through many uses has as many caches, and each walk step
  // looks one up. The order of the list carries no meaning. Made with the
  // first cache and dropped with the last: a loaded drawing's elements
  // carry one pointer until painted, and a one-shot paint drops each cache
  // once its walk step ends.
  struct TCaches {
    std::vector<RefPtr<ISVGObjectCache>> List;
    std::unique_ptr<std::unordered_map<const ISVGObjectCache*, size_t>> Index;
  };
  static constexpr size_t kIndexedCaches = 8;
  std::unique_ptr<TCaches> FCaches;
  int32_t FIsAnimatedCounter = 0;
  bool FHitTest = false;
};

// The base of the shapes; it adds nothing to the object base.
class TSVGShape : public TSVGObject, public virtual ISVGShape {
 public:
  using TSVGObject::TSVGObject;
};

// The region of a filter, filter primitive, mask or pattern. In user space
// units the dimensions resolve against the current viewport; in any other
// units against aBBox, where a plain number below 5 is a fraction (0.5 is
// 50%) and one of 5 or more a percentage (10 is 10%). Undefined dimensions
// take the value of aDefault (left, top, width, height); an undefined aBBox
// gives an undefined region in bounding-box units.
TSVGRect CalcRegion(ISVGRoot* aRoot, const TSVGDimension& aX, const TSVGDimension& aY,
                    const TSVGDimension& aWidth, const TSVGDimension& aHeight, const TSVGRect& aDefault,
                    TSVGObjectUnits aUnits, const TSVGRect& aBBox);
// aRegion with a negative width or height made empty at its left or top
// edge. A negative size is an error that shows nothing, as a zero one does;
// read by its corners the inverted rectangle would cover the area on the
// other side instead.
TSVGRect EmptyIfInverted(TSVGRect aRegion) noexcept;

// Rectangle union and intersection where an undefined operand counts as
// absent; an intersection without overlap is undefined.
TSVGRect SVGRectUnion(const TSVGRect& aR1, const TSVGRect& aR2) noexcept;
TSVGRect SVGRectIntersect(const TSVGRect& aR1, const TSVGRect& aR2) noexcept;

}  // namespace vekt
