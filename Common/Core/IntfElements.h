/*
 * Declares the element tree as the renderer, the animations and the event code see it. ISVGElement
 * carries attributes, style, events and SMIL state; ISVGObject adds transforms, bounds, hit
 * testing and painting, and shapes, groups and referencing elements build on that. Because one
 * element can be reached by several paths, its matrices, style and screen box are kept in an
 * ISVGObjectCache for each path, and many calls take the parent's cache to say which path is
 * meant. Style has to be settled from the parent down before bounds or painting can use it.
 */
#pragma once
// The element interfaces of the tree: the element core, renderable objects
// with their per-path caches, shapes, text content, structural and
// referencing elements.

#include <cstdint>
#include <string>
#include <vector>

#include "Common/Core/IntfAttributes.h"
#include "Common/Core/IntfRoot.h"

namespace vekt {

// ISVGObject and ISVGGroup are named ahead of their definitions because the cache and text
// interfaces refer to them earlier in the file.
struct ISVGAnimation;
struct ISVGObject;
struct ISVGGroup;

// What a bounding-box request includes.
enum TSVGBoundsInclusion : uint8_t { biFill, biStroke, biMarkers, biClipped };
using TSVGBoundsInclusionSet = TSet<TSVGBoundsInclusion>;

struct ISVGElement : virtual ISVGXMLNode {
  // Kept apart from GetAttributeList and GetInlineStyle, so an animation can override a value and
  // later be cleared without losing the one from the document. All three dictionaries have the
  // same type, so take care to pass the intended one.
  virtual TSVGAttributeDict& GetAnimatedAttrList() = 0;
  virtual TSVGMatrix GetAnimatedTransform() = 0;
  virtual TSVGAttributeDict& GetAttributeList() = 0;
  // An untyped slot for the caller. Its type is lost here, so it must be cast back to exactly the
  // type stored, and whoever sets it must also free it, since an object cannot be properly deleted
  // through a void pointer.
  virtual void* GetData() = 0;
  virtual TSVGElementType GetElementType() = 0;
  virtual bool GetHasAnimatedChildren() = 0;
  virtual bool GetHasEvents() = 0;
  virtual std::string GetID() = 0;
  virtual TSVGAttributeDict& GetInlineStyle() = 0;
  virtual bool GetIsAnimated() = 0;
  // Gives a raw pointer without a counted reference; put it in a RefPtr to keep the element beyond
  // the current call.
  virtual ISVGElement* GetPtr() = 0;
  // Takes the same root as SaveStyle, which must have run before for the record to mean anything.
  virtual const TSVGStyleAttributeRec& GetSavedStyle(ISVGRoot* aRoot) = 0;
  // Refers to the vector itself. Adding or removing animations while looping over it can
  // invalidate the loop, so iterate over a copy if the body may do that.
  virtual const std::vector<RefPtr<ISVGAnimation>>& GetSMILAnimationList() = 0;
  virtual RefPtr<ICSSEvaluatedStyleSheet> GetStyleSheetStyle() = 0;
  virtual void SetAnimatedTransform(const TSVGMatrix& aValue) = 0;
  virtual void SetData(void* aValue) = 0;
  virtual void SetIsAnimated(bool aValue) = 0;
  virtual void SetID(const std::string& aValue) = 0;
  virtual void Clear() = 0;
  virtual bool IsEmpty(ISVGRoot* aRoot) = 0;
  // Returns nothing; the matched style is read afterwards through GetStyleSheetStyle. Run it
  // before ApplyStyle, which would otherwise work with an outdated match.
  virtual void EvaluateStyleSheet(ICSSStyleSheet* aStyleSheet) = 0;
  virtual void ApplyStyle() = 0;
  // Needs the parent's record for inherited properties, so a parent has to be styled before its
  // children.
  virtual void ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec& aParentRec) = 0;
  virtual void SaveStyle(ISVGRoot* aRoot) = 0;
  virtual void AddFragment(const std::string& aValue) = 0;
  virtual void EventListenerAdd(TSVGEventType aEventType, const TProcSVGEvent& aHandler,
                                const std::string& aValue) = 0;
  // Takes the same three arguments as EventListenerAdd; keep them from the time of adding so that
  // the same listener can be named again.
  virtual void EventListenerRemove(TSVGEventType aEventType, const TProcSVGEvent& aHandler,
                                   const std::string& aValue) = 0;
  virtual TSVGEventTypeSet CheckEventTypes() = 0;
  virtual void ProcessEvent(ISVGRoot* aRoot, ISVGEvent* aEvent) = 0;
  // The three Evaluate tests are SVG's conditions for processing an element. Inside a switch, the
  // first child that passes all of them is the one shown, so a failed test must not end the
  // search.
  virtual bool EvaluateRequiredFeatures() = 0;
  virtual bool EvaluateRequiredExtensions() = 0;
  virtual bool EvaluateSystemLanguage() = 0;
  // The attribute comes back through aAttribute and is to be used only when the result is true.
  // Pass a fresh RefPtr, as the call may replace what it held. TryGetAttribute has the same
  // contract but takes no source.
  virtual bool TryCreateAttribute(const std::string& aName, TSVGAttrSource aSource,
                                  RefPtr<ISVGAttribute>& aAttribute) = 0;
  virtual bool TryGetAttribute(const std::string& aName, RefPtr<ISVGAttribute>& aAttribute) = 0;
  virtual TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) = 0;
  virtual void AnimatedAttributeClear(const std::string& aName) = 0;
  virtual void SMILAnimationReset() = 0;
  virtual void SMILAnimationPrepare() = 0;
  // Reset and Prepare take no time while this one does, so they belong before a pass and this
  // inside it, once for each moment to be shown.
  virtual bool SMILAnimationsApply(ISVGRoot* aRoot, const TSMILTime& aTime) = 0;
  virtual void SMILAnimationAdd(ISVGAnimation* aAnimation) = 0;
  virtual void SMILAnimationRemove(ISVGAnimation* aAnimation) = 0;
  // Balance each call with one IsAnimatedDec: an element driven by two animations is raised twice
  // and must be lowered twice before it counts as still.
  virtual void IsAnimatedInc() = 0;
  virtual void IsAnimatedDec() = 0;
};

// These three add no members; the separate types let a cast tell the elements apart.
struct ISVGTitle : virtual ISVGElement {};
struct ISVGDesc : virtual ISVGElement {};
struct ISVGStyle : virtual ISVGElement {};

// The render state of one renderable element along one path through the tree.
struct ISVGObjectCache : virtual IInterface {
  // The style for this path alone. An element used by two use elements, one red and one blue, can
  // inherit a different fill in each, so the record cannot live on the element.
  virtual const TSVGStyleAttributeRec& GetCSA() = 0;
  virtual TSVGMatrix GetCTM() = 0;
  virtual TSVGRect GetCVP() = 0;
  // Owner and parent cache are back links.
  virtual ISVGObject* GetOwner() = 0;
  virtual ISVGObjectCache* GetParentCache() = 0;
  virtual TSVGRect GetScreenBBox() = 0;
  virtual TSVGMatrix GetUserMatrix() = 0;
  virtual int32_t GetVersion() = 0;
  virtual TSVGMatrix GetViewportMatrix() = 0;
  virtual void SetCSA(const TSVGStyleAttributeRec& aValue) = 0;
  virtual void SetCTM(const TSVGMatrix& aValue) = 0;
  virtual void SetCVP(const TSVGRect& aValue) = 0;
  virtual void SetScreenBBox(const TSVGRect& aValue) = 0;
  virtual void SetUserMatrix(const TSVGMatrix& aValue) = 0;
  virtual void SetVersion(int32_t aValue) = 0;
  virtual void SetViewportMatrix(const TSVGMatrix& aValue) = 0;
  // Widens the stored box where SetScreenBBox replaces it. A TSVGRect is one rectangle, so adding
  // a box from x 20 to 30 to one from 0 to 10 gives 0 to 30, gap included.
  virtual void ScreenBBoxAdd(const TSVGRect& aBBox) = 0;
};

struct ISVGObject : virtual ISVGElement {
  virtual RefPtr<ISVGRenderBuffer> GetBuffer() = 0;
  // PaintElement, CalcBBox and others take no cache argument, so this is how they can learn which
  // path is being worked on. It must be set for the right path before they are called.
  virtual RefPtr<ISVGObjectCache> GetCurCache() = 0;
  virtual bool GetHitTest() = 0;
  virtual const std::vector<RefPtr<ISVGObjectCache>>& GetCacheList() = 0;
  virtual TSVGTransformList GetTransform() = 0;
  virtual void SetHitTest(bool aValue) = 0;
  virtual void SetTransform(const TSVGTransformList& aValue) = 0;
  virtual bool GetClipping(ISVGRoot* aRoot) = 0;
  // Calc methods return their result, whereas the Update methods below return nothing and leave
  // theirs in stored state. Calling a Calc method alone does not refresh a cache.
  virtual TSVGRect CalcViewPort(ISVGRoot* aRoot) = 0;
  virtual TSVGMatrix CalcContentMatrix(ISVGRoot* aRoot) = 0;
  virtual void UpdateCTM(ISVGRoot* aRoot) = 0;
  virtual void UpdateCTMContent(ISVGRoot* aRoot) = 0;
  virtual bool GetIsRendered(ISVGRoot* aRoot) = 0;
  virtual bool GetHasBuffer(ISVGRoot* aRoot) = 0;
  virtual void UpdateViewport(ISVGRoot* aRoot) = 0;
  // The set decides how far the box reaches. SVG centres a stroke on the outline, so a shape 10
  // wide with a stroke of 2 measures 10 with biFill and 12 once biStroke is added.
  virtual TSVGRect CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) = 0;
  virtual TSVGRect CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) = 0;
  virtual TSVGRect CalcBBoxCTMClipped(ISVGRoot* aRoot,
                                      TSVGBoundsInclusionSet aBoundsInclusion) = 0;
  // Indirect variants share the parameter list of their plain partners, so the compiler will not
  // notice a mix-up. Use the same variant for bounds, hit testing and painting of one path, or a
  // click may hit something that was not drawn.
  virtual TSVGRect CalcBBoxScreenIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                                          TSVGBoundsInclusionSet aBoundsInclusion) = 0;
  virtual TSVGRect CalcBBoxScreen(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                                  TSVGBoundsInclusionSet aBoundsInclusion) = 0;
  virtual TSVGRect CalcSizeScreen(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) = 0;
  virtual TSVGRect CalcSizeScreenIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) = 0;
  virtual TSVGRect CalcChildrenSize(ISVGRoot* aRoot) = 0;
  virtual TSVGMatrix CalcUserMatrix(ISVGRoot* aRoot) = 0;
  virtual void EventCapture(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) = 0;
  virtual void EventCaptureIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) = 0;
  virtual void InitBuffers() = 0;
  // Later siblings are painted over earlier ones, so a search for the topmost element has to try
  // the last child first. Check the result for null before use: a point can miss everything.
  virtual RefPtr<ISVGObject> ObjectAtPt(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                                        const TSVGPoint& aPt, bool aIfHitTest) = 0;
  virtual RefPtr<ISVGObject> ObjectAtPtIndirect(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                                                const TSVGPoint& aPt, bool aIfHitTest) = 0;
  // Expects the parent's cache, while ObjectCacheInvalidate expects the cache itself. Both
  // parameters have the same type, so swapping them compiles.
  virtual void ObjectCacheClear(ISVGObjectCache* aParentCache) = 0;
  virtual void ObjectCacheInvalidate(ISVGObjectCache* aCache) = 0;
  virtual bool PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) = 0;
  virtual bool PointInOutline(ISVGRoot* aRoot, const TSVGPoint& aPt) = 0;
  // Separate from PointInFill because a stroke reaches both ways from the outline: on a circle of
  // radius 10 with a stroke of 4 it covers distances 8 to 12, so a point at 11 is in the stroke
  // but not in the fill.
  virtual bool PointInStroke(ISVGRoot* aRoot, const TSVGPoint& aPt) = 0;
  virtual void Paint(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) = 0;
  virtual void PaintIndirect(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) = 0;
  // Has no parent cache parameter, unlike Paint and PaintIndirect, so one of those has to come
  // first to select the path.
  virtual void PaintElement(ISVGRoot* aRoot, bool aBuffered) = 0;
  virtual void PaintContent(ISVGRoot* aRoot, bool aBuffered) = 0;
  virtual void PaintChildren(ISVGRoot* aRoot, bool aBuffered) = 0;
  virtual void PaintTestRect(ISVGRoot* aRoot, const TSVGRect& aRect, TAlphaColor aColor) = 0;
};

struct ISVGShape : virtual ISVGObject {};

struct ISVGRect : virtual ISVGShape {
  virtual TSVGDimension GetHeight() = 0;
  virtual TSVGDimension GetRx() = 0;
  virtual TSVGDimension GetRY() = 0;
  virtual TSVGDimension GetWidth() = 0;
  virtual TSVGDimension GetX() = 0;
  virtual TSVGDimension GetY() = 0;
  virtual void SetHeight(const TSVGDimension& aValue) = 0;
  virtual void SetRx(const TSVGDimension& aValue) = 0;
  virtual void SetRY(const TSVGDimension& aValue) = 0;
  virtual void SetWidth(const TSVGDimension& aValue) = 0;
  virtual void SetX(const TSVGDimension& aValue) = 0;
  virtual void SetY(const TSVGDimension& aValue) = 0;
};

struct ISVGCircle : virtual ISVGShape {
  virtual TSVGDimension GetCX() = 0;
  virtual TSVGDimension GetCY() = 0;
  virtual TSVGDimension GetR() = 0;
  virtual void SetCX(const TSVGDimension& aValue) = 0;
  virtual void SetCY(const TSVGDimension& aValue) = 0;
  virtual void SetR(const TSVGDimension& aValue) = 0;
};

struct ISVGEllipse : virtual ISVGShape {
  virtual TSVGDimension GetCX() = 0;
  virtual TSVGDimension GetCY() = 0;
  virtual TSVGDimension GetRx() = 0;
  virtual TSVGDimension GetRY() = 0;
  virtual void SetCX(const TSVGDimension& aValue) = 0;
  virtual void SetCY(const TSVGDimension& aValue) = 0;
  virtual void SetRx(const TSVGDimension& aValue) = 0;
  virtual void SetRY(const TSVGDimension& aValue) = 0;
};

struct ISVGMarker;

// Resolves marker references to elements with the help of the root, whereas the style's marker
// getters return just the IRI. An IRI can name nothing, so test the result before use.
struct ISVGShapeWithMarker : virtual ISVGShape {
  virtual RefPtr<ISVGMarker> GetRefMarkerEnd(ISVGRoot* aRoot) = 0;
  virtual RefPtr<ISVGMarker> GetRefMarkerMid(ISVGRoot* aRoot) = 0;
  virtual RefPtr<ISVGMarker> GetRefMarkerStart(ISVGRoot* aRoot) = 0;
};

struct ISVGLine : virtual ISVGShapeWithMarker {
  virtual TSVGDimension GetX1() = 0;
  virtual TSVGDimension GetX2() = 0;
  virtual TSVGDimension GetY1() = 0;
  virtual TSVGDimension GetY2() = 0;
  virtual void SetX1(const TSVGDimension& aValue) = 0;
  virtual void SetX2(const TSVGDimension& aValue) = 0;
  virtual void SetY1(const TSVGDimension& aValue) = 0;
  virtual void SetY2(const TSVGDimension& aValue) = 0;
};

// Not an element interface, and the polyline, polygon and path interfaces do not derive from it
// though they declare GetPathDataList too. Reaching it from an element takes a dynamic cast; in a
// class that implements both, a single override serves both declarations.
struct ISVGPathShape : virtual IInterface {
  virtual RefPtr<ISVGPathDataList> GetPathDataList() = 0;
  virtual void SetPathDataList(ISVGPathDataList* aValue) = 0;
};

struct ISVGPolyline : virtual ISVGShapeWithMarker {
  virtual std::string GetPoints() = 0;
  virtual void SetPoints(const std::string& aValue) = 0;
  virtual RefPtr<ISVGPathDataList> GetPathDataList() = 0;
};

// Has the same members as ISVGPolyline but is unrelated to it, so a cast to one does not find the
// other. SVG joins a polygon's last point to its first and leaves a polyline open.
struct ISVGPolygon : virtual ISVGShapeWithMarker {
  virtual std::string GetPoints() = 0;
  virtual void SetPoints(const std::string& aValue) = 0;
  virtual RefPtr<ISVGPathDataList> GetPathDataList() = 0;
};

struct ISVGPath : virtual ISVGShapeWithMarker {
  virtual std::string GetD() = 0;
  virtual void SetD(const std::string& aValue) = 0;
  virtual RefPtr<ISVGPathDataList> GetPathDataList() = 0;
};

// Derives from ISVGElement and not from ISVGObject, so a text child has no caches, bounds requests
// or Paint of its own; these belong to the surrounding ISVGText.
struct ISVGTextChild : virtual ISVGElement {
  virtual TSVGRect GetBoundingRect() = 0;
};

// A CDATA section of a text element.
struct ISVGCData : virtual ISVGXMLNode {};

struct ISVGSpan : virtual ISVGTextChild {
  // Positions are lists because SVG assigns them character by character: x="10 20" on "abc" puts a
  // at 10 and b at 20, and c follows b.
  virtual TSVGDimArray GetDx() = 0;
  virtual TSVGDimArray GetDy() = 0;
  virtual TSVGDimArray GetRotate() = 0;
  virtual TSVGDimArray GetX() = 0;
  virtual TSVGDimArray GetY() = 0;
  virtual void SetDx(const TSVGDimArray& aValue) = 0;
  virtual void SetDy(const TSVGDimArray& aValue) = 0;
  virtual void SetRotate(const TSVGDimArray& aValue) = 0;
  virtual void SetX(const TSVGDimArray& aValue) = 0;
  virtual void SetY(const TSVGDimArray& aValue) = 0;
};

struct ISVGTextRef : virtual ISVGSpan {
  virtual TSVGIri GetHRef() = 0;
  virtual void SetHRef(const TSVGIri& aValue) = 0;
  virtual RefPtr<ISVGElement> GetRef(ISVGRoot* aRoot) = 0;
};

struct ISVGTextPath : virtual ISVGTextChild {
  virtual TSVGIri GetHRef() = 0;
  virtual TSVGDimension GetStartOffset() = 0;
  virtual void SetHRef(const TSVGIri& aValue) = 0;
  virtual void SetStartOffset(const TSVGDimension& aValue) = 0;
  virtual RefPtr<ISVGPathDataList> GetPath(ISVGRoot* aRoot) = 0;
  virtual double GetCalculatedLength() = 0;
  virtual double GetCalculatedOffset() = 0;
  virtual bool GetIsClosed() = 0;
  // Takes the root because the path is found by reference. Call it before GetCalculatedLength or
  // GetCalculatedOffset, which have no root and can only report stored numbers. A start offset of
  // 50% on a path 200 long means 100.
  virtual void CalcLengthAndOffset(ISVGRoot* aRoot) = 0;
};

struct ISVGObjectCacheText : virtual ISVGObjectCache {
  virtual int32_t GetBidiReorder(int32_t aIndex) = 0;
  virtual const std::vector<RefPtr<ISVGGlyphRun>>& GetGlyphRunList() = 0;
  // Points into the cache's own data, so edits take effect in place. Do not keep the pointer
  // across SetCharInfoCount or CharInfoClear, which may move or drop the entries.
  virtual TCharInfo* GetCharInfo(int32_t aIndex) = 0;
  virtual bool GetCharInfoChanged() = 0;
  virtual int32_t GetCharInfoCount() = 0;
  // A copy, unlike GetCharInfo: changes must be written back with SetCSSPosition.
  virtual TCSSPositionInfo GetCSSPosition(int32_t aIndex) = 0;
  virtual RefPtr<ISVGTextLayout> GetLayout() = 0;
  virtual void SetBidiReorder(int32_t aIndex, int32_t Value) = 0;
  virtual void SetCharInfoChanged(bool aValue) = 0;
  virtual void SetCharInfoCount(int32_t aValue) = 0;
  virtual void SetCSSPosition(int32_t aIndex, const TCSSPositionInfo& Value) = 0;
  virtual void SetLayout(ISVGTextLayout* aValue) = 0;
  virtual void CharInfoClear() = 0;
  // One call stores one UTF-16 unit. A character above U+FFFF takes two units and so two indexes,
  // which counts and positions have to allow for.
  virtual void CharInfoSet(char16_t aInputChar, int32_t aCharIndex,
                           TSVGWhiteSpace aWhitespace) = 0;
  virtual void CSSPositionsInit() = 0;
  virtual void Debug(ISVGRoot* aRoot) = 0;
  virtual void BidiReorderInit() = 0;
};

struct ISVGText : virtual ISVGShape {
  virtual TSVGDimArray GetDx() = 0;
  virtual TSVGDimArray GetDy() = 0;
  virtual TSVGDimArray GetRotate() = 0;
  virtual RefPtr<ISVGGroup> GetTextToPathGroup() = 0;
  virtual TSVGDimArray GetX() = 0;
  virtual TSVGDimArray GetY() = 0;
  virtual void SetDx(const TSVGDimArray& aValue) = 0;
  virtual void SetDy(const TSVGDimArray& aValue) = 0;
  virtual void SetRotate(const TSVGDimArray& aValue) = 0;
  virtual void SetTextToPathGroup(ISVGGroup* aValue) = 0;
  virtual void SetX(const TSVGDimArray& aValue) = 0;
  virtual void SetY(const TSVGDimArray& aValue) = 0;
};

struct ISVGReferencing : virtual ISVGObject {
  virtual TSVGDimension GetHeight() = 0;
  virtual TSVGIri GetHRef() = 0;
  virtual TSVGDimension GetWidth() = 0;
  virtual TSVGDimension GetX() = 0;
  virtual TSVGDimension GetY() = 0;
  virtual void SetHeight(const TSVGDimension& aValue) = 0;
  virtual void SetHRef(const TSVGIri& aValue) = 0;
  virtual void SetWidth(const TSVGDimension& aValue) = 0;
  virtual void SetX(const TSVGDimension& aValue) = 0;
  virtual void SetY(const TSVGDimension& aValue) = 0;
};

struct ISVGUse : virtual ISVGReferencing {};

// The stream is a raw pointer with one shared read position. ParseImageInfo leaves that position
// where it stopped, so rewind before decoding.
struct ISVGImage : virtual ISVGReferencing {
  virtual platform::rtl::TStream* GetImageData() = 0;
  virtual TSVGPreserveAspectRatio GetPreserveAspectRatio() = 0;
  virtual void SetPreserveAspectRatio(const TSVGPreserveAspectRatio& aValue) = 0;
};

struct ISVGDefs : virtual ISVGObject {};
struct ISVGSwitch : virtual ISVGObject {};

struct ISVGGroup : virtual ISVGObject {
  virtual TSVGDimension GetX() = 0;
  virtual TSVGDimension GetY() = 0;
  virtual void SetX(const TSVGDimension& aValue) = 0;
  virtual void SetY(const TSVGDimension& aValue) = 0;
};

// The view box is fitted to the viewport by the aspect setting: with SVG's default, a 100 by 50
// box in a 200 by 200 viewport is scaled by the smaller of 2 and 4, giving 200 by 100, centred
// with 50 free above and below.
struct ISVGSymbol : virtual ISVGGroup {
  virtual TSVGPreserveAspectRatio GetPreserveAspectRatio() = 0;
  virtual TSVGRect GetViewBox() = 0;
  virtual void SetPreserveAspectRatio(const TSVGPreserveAspectRatio& aValue) = 0;
  virtual void SetViewBox(const TSVGRect& aValue) = 0;
};

// Derives from ISVGSymbol and so from ISVGGroup: a cast to either also succeeds on this type. Code
// that treats them differently must test for ISVG first.
struct ISVG : virtual ISVGSymbol {
  virtual TSVGDimension GetHeight() = 0;
  virtual TSVGDimension GetWidth() = 0;
  virtual void SetHeight(const TSVGDimension& aValue) = 0;
  virtual void SetWidth(const TSVGDimension& aValue) = 0;
};

}  // namespace vekt
