#pragma once
// The elements that draw something they refer to: use and image.
//
// A use draws its target in place without copying it: every paint,
// measure, hit-test and event-capture request is handed on to the target
// with the use element's cache as the parent cache, so the target keeps one
// cache per use that shows it. symbol and svg targets get a viewport from
// the use element's width and height.
//
// An image loads its href through the root's resource lookup and either
// keeps the bytes of a raster file (BMP, JPEG, PNG, GIF), which the render
// context decodes and draws fitted by preserveAspectRatio, or holds the
// outermost svg element of an SVG document (a file loaded into a document
// of its own, or an element of a loaded document), which it paints as a
// nested picture in its viewport.
//
// References are resolved on first use and kept. A reference that finds
// nothing is tried again only after its href changed or the root's version
// moved on, never on every paint. A reference whose drawing would lead back
// to the referring element (itself, an ancestor, or a chain through other
// uses, images and documents) or would nest too deeply is refused with a
// logged error and draws nothing. How many elements references multiply
// into, and how many documents pictures load, is bounded by the render's
// work budget (TSVGWorkBudget).

#include <cstdint>
#include <string>
#include <vector>

#include "Common/Elements/Objects.h"
#include "Common/Elements/XmlDocument.h"
#include "Common/UseImage/ImageSource.h"
#include "platform/rtl/Stream.h"
#include "platform/xml/XMLDoc.h"

namespace vekt {

// Clip paths, masks, patterns and markers are drawn only for the elements
// that name them as such, and defs never; a use or an feImage of one shows
// nothing rather than their content as plain shapes. A symbol is drawn
// through a use.
bool SVGIsDrawnOnlyForItsOwnReferences(ISVGObject* aTarget);

class TSVGReferencing : public TSVGObject, public virtual ISVGReferencing {
 public:
  // Chains of references (a use of a group that holds a use of ...) nest at
  // most this deep. Editors make long chains of clones of clones; the bound
  // matches the element nesting bound, which keeps the walks' stack in hand.
  static constexpr int kMaxReferenceDepth = kMaxNestingDepth;

  using TSVGObject::TSVGObject;

  // x and y are zero when absent, width and height undefined; href is an
  // empty IRI when absent. The setters write the value's text.
  TSVGDimension GetX() override;
  TSVGDimension GetY() override;
  TSVGDimension GetWidth() override;
  TSVGDimension GetHeight() override;
  TSVGIri GetHRef() override;
  void SetX(const TSVGDimension& aValue) override;
  void SetY(const TSVGDimension& aValue) override;
  void SetWidth(const TSVGDimension& aValue) override;
  void SetHeight(const TSVGDimension& aValue) override;
  void SetHRef(const TSVGIri& aValue) override;

  // The rectangle of x, y, width and height.
  TSVGRect CalcViewPort(ISVGRoot* aRoot) override;
  // The translation by x and y.
  TSVGMatrix CalcContentMatrix(ISVGRoot* aRoot) override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  // True once the href was looked up (until it changes).
  bool GetResourceLoaded() const { return FResourceLoaded; }
  // What the reference names now, for the cycle check of other
  // references: the resolved target, or for one not yet resolved the
  // element its href names (looked up, not kept); null for none.
  virtual RefPtr<ISVGElement> PeekTarget(ISVGRoot* aRoot) = 0;

 protected:
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;
  // The href changed: whatever it resolved to is dropped.
  virtual void HRefChanged();

  // True when the href must be looked up (again): never looked up, the
  // href differs from the one looked up, or nothing was found and the
  // root's version moved on since.
  bool LookupDue(ISVGRoot* aRoot, bool aFound);
  // Records a lookup of the current href at the root's current version.
  void LookupDone(ISVGRoot* aRoot);
  // Drawing aTarget must not come back to this element or nest deeper than
  // kMaxReferenceDepth; False (with the reason logged) when it would.
  bool CheckTarget(ISVGRoot* aRoot, ISVGElement* aTarget);
  // The element named by the href (a bare fragment, or an element of
  // another SVG document); null when there is none.
  RefPtr<ISVGElement> LookupElement(ISVGRoot* aRoot);
  // Logs through the root with this element's document.
  void LogReference(ISVGRoot* aRoot, const std::string& aMsg);
  // Tells the document that what references resolve to may have changed.
  void ReferencesChangedNotify();

  bool FResourceLoaded = false;

 private:
  TSVGIri FLookupHRef;
  int32_t FLookupVersion = 0;
};

class TSVGUse : public TSVGReferencing, public virtual ISVGUse {
 public:
  using TSVGReferencing::TSVGReferencing;
  ~TSVGUse() override;
  void AfterConstruction() override;

  // The renderable element the href names; null when there is none (also
  // for a refused reference).
  RefPtr<ISVGObject> GetRefObject(ISVGRoot* aRoot);
  RefPtr<ISVGElement> PeekTarget(ISVGRoot* aRoot) override;

  // Empty when the href names no element (no fragment), unless animated.
  bool IsEmpty(ISVGRoot* aRoot) override;
  void Clear() override;
  // The target's box in this element's user space.
  TSVGMatrix ReferenceMatrix(ISVGRoot* aRoot) override;
  TSVGRect CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcChildrenBBoxContent(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcChildrenSizeContent(ISVGRoot* aRoot) override;
  void EventCaptureChildrenContent(ISVGRoot* aRoot) override;
  RefPtr<ISVGObject> ObjectAtChildrenContent(ISVGRoot* aRoot, const TSVGPoint& aPt,
                                             bool aIfHitTest) override;
  // Drops this element's cache of that path and the target's cache below
  // it.
  void ObjectCacheClear(ISVGObjectCache* aParentCache) override;
  // aPt in this element's user space; False without a target.
  bool PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  void PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) override;
  // Also prepares the target.
  void SMILAnimationPrepare() override;

 protected:
  void HRefChanged() override;

 private:
  // Runs aVisit on the target with this element's current cache, the
  // root's matrix saved and, for svg and symbol targets, the viewport
  // settings of this element pushed. Nothing without a target.
  template <class F>
  void RenderRef(ISVGRoot* aRoot, F&& aVisit);
  // Drops the target and its caches below this element's caches.
  void DropRefObject();
  // False when a target named by a fragment of this document may be
  // another element now, or may reach this element: elements, ids or hrefs
  // of the document changed since the last lookup.
  bool LocalTargetCurrent();

  RefPtr<ISVGObject> FRefObject;
  // The document's reference version at the last lookup and check.
  uint32_t FRefVersion = 0;
  // Set while animation preparation is handed on to the target: a request
  // that comes back here before it returns ends at once. (A render marks
  // the use in use in its render state instead.)
  bool FPreparing = false;
};

class TSVGImage : public TSVGReferencing, public virtual ISVGImage {
 public:
  // Images of SVG files that show images of SVG files nest at most this
  // deep.
  static constexpr int kMaxNestedDocuments = kMaxNestedImageDocuments;

  using TSVGReferencing::TSVGReferencing;
  ~TSVGImage() override;
  void AfterConstruction() override;

  // The raster file's bytes; empty for anything else.
  platform::rtl::TStream* GetImageData() override { return &FData; }
  // Default: xMidYMid meet, no defer.
  TSVGPreserveAspectRatio GetPreserveAspectRatio() override;
  void SetPreserveAspectRatio(const TSVGPreserveAspectRatio& aValue) override;

  // Looks the href up when due (see TSVGReferencing) and answers the kind
  // of data held: a raster type, mtImgSvg, mtUnsupported, or mtUnknown
  // when nothing was found.
  TSVGMimeType ImageDataUpdate(ISVGRoot* aRoot);
  TSVGMimeType GetDataMimeType() const { return FDataMimeType; }
  // The svg element shown; null unless the data is mtImgSvg.
  RefPtr<ISVGObject> GetRefObject() const { return FRefObject; }
  RefPtr<ISVGElement> PeekTarget(ISVGRoot* aRoot) override;

  bool IsEmpty(ISVGRoot* aRoot) override;
  void Clear() override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  // x, y, width and height; a width or height that is missing (or auto)
  // follows the picture's own size: scaled to keep its aspect ratio when
  // the other is given, its own size when neither is.
  TSVGRect CalcViewPort(ISVGRoot* aRoot) override;
  // overflow hidden or scroll clips the picture to the viewport.
  bool GetClipping(ISVGRoot* aRoot) override;
  bool GetHasBuffer(ISVGRoot* aRoot) override;
  // The translation by x and y for an SVG picture; identity for raster
  // data, whose position is part of the rectangle it is drawn into.
  TSVGMatrix CalcContentMatrix(ISVGRoot* aRoot) override;
  // The viewport rectangle (under the root's matrix for the CTM variants).
  TSVGRect CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcBBoxCTM(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcSize(ISVGRoot* aRoot) override;
  TSVGRect CalcSizeCTM(ISVGRoot* aRoot) override;
  void EventCaptureChildrenContent(ISVGRoot* aRoot) override;
  // The image covers its whole viewport.
  bool PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  // The SVG picture.
  void PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) override;
  // The raster picture; nothing unless visible, and nothing for data the
  // back end cannot decode.
  void PaintContent(ISVGRoot* aRoot, bool aBuffered) override;

 protected:
  void HRefChanged() override;

 private:
  // Runs aVisit on the svg target with the nested picture's viewport
  // settings pushed; nothing for other data.
  template <class F>
  void NestedSVG(ISVGRoot* aRoot, F&& aVisit);
  void DoFindElement(ISVGRoot* aRoot, ISVGElement* aElement);
  void DoLoadResource(ISVGRoot* aRoot, TSVGMimeType aMimeType, platform::rtl::TStream& aStream);
  void LoadDocument(ISVGRoot* aRoot, platform::rtl::TStream& aStream);
  // False (logged) when loading aIri would repeat a document this image
  // is already shown in, or nest images of documents too deeply.
  bool CheckDocumentChain(ISVGRoot* aRoot, const TSVGIri& aIri);
  // Logs that the picture is refused for nesting too deeply.
  void ReportTooDeep(ISVGRoot* aRoot);
  // The decoded raster image for contexts of aRC's kind, decoded once.
  RefPtr<ISVGRenderContext> DecodedImage(ISVGRoot* aRoot, ISVGRenderContext* aRC);
  void DropData();
  // The picture's own width and height in user units; False when it has
  // none (no data yet, or a file whose header gives no size).
  bool IntrinsicSize(ISVGRoot* aRoot, double& aWidth, double& aHeight);

  platform::rtl::TBytesStream FData;
  RefPtr<ISVGObject> FRefObject;
  // The document FRefObject was loaded into, when the image loaded one.
  RefPtr<TSVGImageDocument> FRefDoc;
  TSVGMimeType FDataMimeType = mtUnknown;
  // The resource being loaded (absolute; empty for data).
  TSVGIri FLoadingIri;
  TSVGDecodedImage FDecoded;
};

// Binds the use and image tags of the SVG namespace to TSVGUse and
// TSVGImage in the document tag registry. Called once by the common
// deliverable's RegisterVektElements (Common/Package.h).
void RegisterUseImageElements();

}  // namespace vekt
