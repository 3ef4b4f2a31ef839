#pragma once
// The elements inside a text element that carry text or positions of their
// own: tspan, tref and textPath. They are not drawn by themselves; the text
// element walks them, reads their attributes and styles, and lays out and
// paints their characters.

#include <memory>
#include <string>

#include "Common/Elements/ElementCore.h"
#include "Common/TextElements/TextPathGeometry.h"

namespace vekt {

// The character data below aNode in document order: text and CDATA nodes,
// and the text of the elements below it (references are not followed).
// Nesting deeper than the object nesting limit contributes nothing.
std::u16string SVGTextContent(platform::xml::IXMLNode* aNode);

// The data type of a positioning attribute that a text and a tspan share
// (the x, y, dx, dy and rotate lists, textLength, lengthAdjust); adtUnknown
// for any other name.
TSVGAttrDataType SVGTextPositioningDataType(const std::string& aName);

// An element a tref or textPath names, kept with the href and the document's
// reference version it was found with: an animation changes href without a
// notification, and ids changed, added or removed since may name another
// element.
template <class T>
class TSVGTextReferenceCache {
 public:
  // The element found for aHRef at the document's current reference
  // version; otherwise null, after dropping the old element and noting
  // both for the Store that follows the new lookup.
  RefPtr<T> Find(ISVGXMLDocument* aDoc, const TSVGIri& aHRef) {
    const uint32_t version = aDoc ? aDoc->GetReferenceVersion() : 0;
    if (FElement && version == FVersion && aHRef == FHRef) return FElement;
    FElement = nullptr;
    FVersion = version;
    FHRef = aHRef;
    return nullptr;
  }
  void Store(const RefPtr<T>& aElement) { FElement = aElement; }
  void Clear() { FElement = nullptr; }

 private:
  RefPtr<T> FElement;
  TSVGIri FHRef;
  uint32_t FVersion = 0;
};

class TSVGTextChild : public TSVGElement, public virtual ISVGTextChild {
 public:
  using TSVGElement::TSVGElement;
  // No layout step stores a box here: the all-zero rectangle.
  TSVGRect GetBoundingRect() override { return FBoundingRect; }
  std::u16string GetTextContent() { return SVGTextContent(this); }
  // Empty when the element holds no text.
  bool IsEmpty(ISVGRoot* aRoot) override;

 private:
  TSVGRect FBoundingRect = TSVGRect::CreateZero();
};

class TSVGSpan : public TSVGTextChild, public virtual ISVGSpan {
 public:
  using TSVGTextChild::TSVGTextChild;
  void AfterConstruction() override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  // Each list is empty when its attribute is absent or invalid.
  TSVGDimArray GetDx() override { return DimList("dx"); }
  TSVGDimArray GetDy() override { return DimList("dy"); }
  TSVGDimArray GetRotate() override { return DimList("rotate"); }
  TSVGDimArray GetX() override { return DimList("x"); }
  TSVGDimArray GetY() override { return DimList("y"); }
  void SetDx(const TSVGDimArray& aValue) override;
  void SetDy(const TSVGDimArray& aValue) override;
  void SetRotate(const TSVGDimArray& aValue) override;
  void SetX(const TSVGDimArray& aValue) override;
  void SetY(const TSVGDimArray& aValue) override;
  TSVGLengthAdjust GetLengthAdjust();
  // The undefined dimension when absent.
  TSVGDimension GetTextLength();
  void SetLengthAdjust(TSVGLengthAdjust aValue);
  void SetTextLength(const TSVGDimension& aValue);

 protected:
  TSVGDimArray DimList(const std::string& aName);
};

class TSVGTextRef : public TSVGSpan, public virtual ISVGTextRef {
 public:
  using TSVGSpan::TSVGSpan;
  void AfterConstruction() override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  TSVGIri GetHRef() override;
  void SetHRef(const TSVGIri& aValue) override;
  // The element the fragment of href names, cached until href (or the
  // value an animation gives it) or the document's ids change; an element
  // that contains the tref itself (its text would contain the reference)
  // is refused and logged once.
  RefPtr<ISVGElement> GetRef(ISVGRoot* aRoot) override;

 protected:
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;

 private:
  TSVGTextReferenceCache<ISVGElement> FRef;
};

class TSVGTextPath : public TSVGTextChild, public virtual ISVGTextPath {
 public:
  using TSVGTextChild::TSVGTextChild;
  void AfterConstruction() override;
  TSVGAttrDataType AttributeDataType(const std::string& aAttributeName) override;

  TSVGIri GetHRef() override;
  // The zero dimension when absent.
  TSVGDimension GetStartOffset() override;
  void SetHRef(const TSVGIri& aValue) override;
  void SetStartOffset(const TSVGDimension& aValue) override;
  // textLength and lengthAdjust as on tspan: fit the text along the path.
  TSVGLengthAdjust GetLengthAdjust();
  TSVGDimension GetTextLength();
  // The path data of the path element href names; null for anything else
  // (an element that contains the textPath is logged once).
  RefPtr<ISVGPathDataList> GetPath(ISVGRoot* aRoot) override;
  double GetCalculatedLength() override { return FCalculatedLength; }
  double GetCalculatedOffset() override { return FCalculatedOffset; }
  bool GetIsClosed() override { return FClosed; }
  // Length of the path under its transform, startOffset against it, and
  // whether the path is one closed figure; all zero without a path.
  void CalcLengthAndOffset(ISVGRoot* aRoot) override;
  // CalcLengthAndOffset, the length measured on the flattening the text is
  // laid along, which it returns (null without a path). With aCache, a
  // flattening the layout already made of the same path is reused.
  std::shared_ptr<const TSVGTextPathGeometry> CalcGeometry(ISVGRoot* aRoot,
                                                           TSVGTextPathGeometryCache* aCache = nullptr);

  // The resolved path element.
  RefPtr<ISVGPath> GetPathElement(ISVGRoot* aRoot);
  // The transform the path element is drawn with (its transform attribute,
  // a transform its style sets, a motion animation), without those of its
  // ancestors; worked out once per layout with aCache.
  TSVGMatrix GetPathMatrix(ISVGRoot* aRoot, TSVGTextPathGeometryCache* aCache = nullptr);

 protected:
  void AttributeChanged(ISVGAttribute* aAttr) override;
  void AttributeRemoved(ISVGAttribute* aAttr) override;

 private:
  TSVGTextReferenceCache<ISVGPath> FPath;
  double FCalculatedLength = 0;
  double FCalculatedOffset = 0;
  bool FClosed = false;
};

// Resolves the fragment of aIri for aReferer; null when it has none or
// names nothing.
RefPtr<ISVGElement> SVGTextFindReference(ISVGRoot* aRoot, TSVGElement& aReferer, const TSVGIri& aIri);

}  // namespace vekt
