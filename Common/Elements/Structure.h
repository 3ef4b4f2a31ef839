#pragma once
// The container elements: g and a (TSVGGroup), defs, switch, symbol and
// svg. They walk their children for painting, measuring, hit tests and
// event capture; symbol and svg establish a viewport from the root's
// current viewport settings (pushed by svg itself, or by the use or image
// that shows a symbol or a nested document); switch shows only its first
// child that passes conditional processing; the outermost svg also builds
// the document's SMIL time container.

#include <string>
#include <vector>

#include "Common/Core/IntfSmil.h"
#include "Common/Elements/Objects.h"
#include "platform/xml/XMLDoc.h"

namespace vekt {

class TSVGGroup : public TSVGObject, public virtual ISVGGroup {
 public:
  using TSVGObject::TSVGObject;
  void AfterConstruction() override;

  // x and y translate the content; zero when absent.
  TSVGDimension GetX() override;
  TSVGDimension GetY() override;
  void SetX(const TSVGDimension& aValue) override;
  void SetY(const TSVGDimension& aValue) override;

  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  TSVGMatrix CalcContentMatrix(ISVGRoot* aRoot) override;
  // The children's box in the group's own user space.
  TSVGRect CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcChildrenBBoxContent(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcChildrenSizeContent(ISVGRoot* aRoot) override;
  // Topmost child first; stops at the first child that takes the event.
  void EventCaptureChildrenContent(ISVGRoot* aRoot) override;
  // The last (topmost) child hit wins.
  RefPtr<ISVGObject> ObjectAtChildrenContent(ISVGRoot* aRoot, const TSVGPoint& aPt,
                                             bool aIfHitTest) override;
  // Drops this element's cache of the path through aParentCache and, below
  // it, the children's caches of that path.
  void ObjectCacheClear(ISVGObjectCache* aParentCache) override;
  bool PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  // Paints the children in document order; a text child that produced a
  // group of paths while painted is replaced by that group in place.
  void PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) override;
  // The element's own preparation, then that of every element child.
  void SMILAnimationPrepare() override;

 protected:
  // The renderable children in document order.
  std::vector<RefPtr<ISVGObject>> ChildObjects();
  // Whether an attribute, the style attribute or a style sheet gives the
  // element an overflow. One that does and still has none computed said
  // inherit to a parent without an overflow of its own, and so takes the
  // initial value, visible, rather than the element's clipping default.
  bool DeclaresOverflow();
};

// Painted, measured and hit only through a reference.
class TSVGDefs : public TSVGObject, public virtual ISVGDefs {
 public:
  using TSVGObject::TSVGObject;
  void AfterConstruction() override;
};

class TSVGSwitch : public TSVGObject, public virtual ISVGSwitch {
 public:
  using TSVGObject::TSVGObject;
  void AfterConstruction() override;

  // systemLanguage, requiredFeatures and requiredExtensions all pass.
  bool EvaluateChild(ISVGElement* aChild);
  // The first renderable child that passes; null when none does.
  RefPtr<ISVGObject> SelectedChild();

  // Everything below answers for the selected child only: it is the only
  // one painted, so the only one that can be seen or hit.
  TSVGRect CalcBBox(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcChildrenBBoxContent(ISVGRoot* aRoot, TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcChildrenSizeContent(ISVGRoot* aRoot) override;
  void EventCaptureChildrenContent(ISVGRoot* aRoot) override;
  RefPtr<ISVGObject> ObjectAtChildrenContent(ISVGRoot* aRoot, const TSVGPoint& aPt,
                                             bool aIfHitTest) override;
  bool PointInFill(ISVGRoot* aRoot, const TSVGPoint& aPt) override;
  // Always as buffered, so the child never keeps a persistent buffer.
  void PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) override;
};

class TSVGSymbol : public TSVGGroup, public virtual ISVGSymbol {
 public:
  using TSVGGroup::TSVGGroup;
  void AfterConstruction() override;

  // viewBox: undefined when absent; preserveAspectRatio: xMidYMid meet;
  // width and height: 100%.
  TSVGPreserveAspectRatio GetPreserveAspectRatio() override;
  TSVGRect GetViewBox() override;
  void SetPreserveAspectRatio(const TSVGPreserveAspectRatio& aValue) override;
  void SetViewBox(const TSVGRect& aValue) override;
  virtual TSVGDimension GetWidth();
  virtual TSVGDimension GetHeight();
  virtual void SetWidth(const TSVGDimension& aValue);
  virtual void SetHeight(const TSVGDimension& aValue);

  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;
  // With a viewBox, by the overflow property (hidden and scroll clip);
  // never without one.
  bool GetClipping(ISVGRoot* aRoot) override;
  // The viewport of the root's current viewport settings; an undefined
  // position counts 0 and an undefined size 100%.
  TSVGRect CalcViewPort(ISVGRoot* aRoot) override;
  // The settings' viewBox fitted into the viewport.
  TSVGMatrix CalcContentMatrix(ISVGRoot* aRoot) override;
  // Children resolve percentages against the viewBox, or the viewport
  // without one.
  void UpdateViewport(ISVGRoot* aRoot) override;
  // The clip rectangle of the viewport when clipping; undefined otherwise.
  TSVGRect CalcSize(ISVGRoot* aRoot) override;
  TSVGRect CalcSizeCTM(ISVGRoot* aRoot) override;
};

class TSVG : public TSVGSymbol, public virtual ISVG, public virtual ISMILAnimationTarget {
 public:
  using TSVGSymbol::TSVGSymbol;
  ~TSVG() override;
  void AfterConstruction() override;

  // The document element, or an svg loaded as a document of its own.
  bool GetIsOuterMost();

  // ISVG
  TSVGDimension GetWidth() override { return TSVGSymbol::GetWidth(); }
  TSVGDimension GetHeight() override { return TSVGSymbol::GetHeight(); }
  void SetWidth(const TSVGDimension& aValue) override { TSVGSymbol::SetWidth(aValue); }
  void SetHeight(const TSVGDimension& aValue) override { TSVGSymbol::SetHeight(aValue); }
  // Zero for the outermost element, the attributes otherwise.
  TSVGDimension GetX() override;
  TSVGDimension GetY() override;

  // The element behaviour, then the animated-element list is emptied.
  void Clear() override;
  // Empty with a zero width or height unless animated, and with a negative
  // one always.
  bool IsEmpty(ISVGRoot* aRoot) override;
  // By the overflow property when it is set; otherwise every svg clips but
  // the outermost one.
  bool GetClipping(ISVGRoot* aRoot) override;
  // The outermost element is clipped and masked in the space of its
  // content: it has no parent whose units could place a clip path, and a
  // picture drawn at another size scales its clip with its content.
  TSVGMatrix ReferenceMatrix(ISVGRoot* aRoot) override;
  // The outermost element's transform works in the box its own width and
  // height give. Drawn through other viewport settings (a picture of
  // another size, an image's viewport), the transform is carried into the
  // space those settings fit the drawing to, so that it moves and turns
  // with the drawing instead of by as many pixels.
  TSVGMatrix CalcUserMatrix(ISVGRoot* aRoot) override;
  // The element's own transform in the box its own width and height give,
  // with its style applied and percentages taken against aViewport;
  // identity for a drawing without such a box, whose transform acts in the
  // pixels of whatever it is drawn into.
  TSVGMatrix OwnBoxTransform(ISVGRoot* aRoot, const TSVGRect& aViewport);
  // The element's own rectangle, with the children's extent when it does
  // not clip.
  TSVGRect CalcSize(ISVGRoot* aRoot) override;
  TSVGRect CalcSizeCTM(ISVGRoot* aRoot) override;
  // For the outermost element the top path's cache is made first.
  TSVGRect CalcChildrenSize(ISVGRoot* aRoot) override;

  // These entries establish the element's own viewport settings around the
  // inherited operation. The root paints and measures the outermost
  // element through the indirect entries with settings of its own.
  void Paint(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) override;
  TSVGRect CalcBBoxScreen(ISVGRoot* aRoot, ISVGObjectCache* aParentCache,
                          TSVGBoundsInclusionSet aBoundsInclusion) override;
  TSVGRect CalcSizeScreen(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) override;
  // A nested svg maps hit tests through its own viewport as it was painted;
  // the outermost one keeps the settings of the root's last paint.
  RefPtr<ISVGObject> ObjectAtPt(ISVGRoot* aRoot, ISVGObjectCache* aParentCache, const TSVGPoint& aPt,
                                bool aIfHitTest) override;
  void EventCapture(ISVGRoot* aRoot, ISVGObjectCache* aParentCache) override;

  // ISMILAnimationTarget
  RefPtr<ISMILTimeContainer> GetTimeContainer() override { return FTimeContainer; }
  // Builds the time container of the document: every animation in this
  // subtree that finds its target gets a timed element in it. A container
  // without children is dropped; otherwise it joins aParent.
  void TimeContainerCreate(ISVGRoot* aRoot, ISMILTimeContainer* aParent) override;
  // Prepares, then applies the animations of every animated element at the
  // container's time; True when some value changed.
  bool CalcAnimations(ISVGRoot* aRoot, ISMILTimeContainer* aTimeContainer) override;

  const std::vector<RefPtr<ISVGElement>>& GetAnimatedElements() const { return FAnimatedElements; }

 private:
  TSVGViewPortSettings OwnViewPortSettings();
  // Whether width and height give the element a box of its own: both set,
  // neither a percentage.
  bool HasOwnBox();
  void TimeContainerDetach();

  std::vector<RefPtr<ISVGElement>> FAnimatedElements;
  bool FAnimatesItself = false;
  RefPtr<ISMILTimeContainer> FTimeContainer;
};

// Binds the g, a, defs, switch, symbol and svg tags of the SVG namespace in
// aBindings to their classes (the document's tag registry calls this once).
void SVGBindStructureClasses(std::vector<platform::xml::TNodeClassInfo>& aBindings);

}  // namespace vekt
