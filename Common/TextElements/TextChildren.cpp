/*
 * Gathers the character data below a node and implements the tspan, tref and textPath elements
 * that may stand inside a text. Their getters read typed attributes, so AttributeDataType must
 * name the type a getter asks for. An href is resolved through SVGTextFindReference, and tref and
 * textPath keep the element found until their href is changed or removed. A textPath goes on from
 * its reference to the path data and the path's matrix, and from these to a geometry with its
 * length, start offset and closed flag.
 */
#include "Common/TextElements/TextChildren.h"

#include <vector>

#include "Common/Core/StackGuard.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/RenderState.h"
#include "Common/Render/PathData.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

using platform::xml::IXMLNode;
using platform::xml::ntCData;
using platform::xml::ntElement;
using platform::xml::ntText;

namespace {

// Appends text and CDATA in document order by descending into child elements, so
// "a<tspan>b</tspan>c" gives "abc"; other node kinds, such as comments, add nothing. Past the
// depth limit, or when the stack is nearly full, the branch is left out silently and the text
// gathered so far stands. A tref is treated like any other element here: its reference is not
// followed.
void AppendTextContent(IXMLNode* aNode, std::u16string& aText, int aDepth) {
  if (!aNode || aDepth > TSVGObject::kMaxNestingDepth || SVGStackNearlyFull() || !aNode->GetHasChildNodes()) return;
  platform::xml::IXMLNodeList* children = aNode->GetChildNodes();
  for (int i = 0; i < children->GetCount(); ++i) {
    RefPtr<IXMLNode> child = children->Get(i);
    const uint16_t type = child->GetNodeType();
    if (type == ntText || type == ntCData) {
      aText += platform::rtl::Utf8ToUtf16(child->GetNodeValue());
    } else if (type == ntElement) {
      AppendTextContent(child.get(), aText, aDepth + 1);
    }
  }
}

// Climbs the parent chain from aNode, which counts as its own ancestor. A null aAncestor gives
// false, since the loop compares real nodes only; a found element that is no XML node therefore
// never counts as a cycle.
bool IsAncestorOrSelf(IXMLNode* aAncestor, IXMLNode* aNode) {
  for (IXMLNode* node = aNode; node; node = node->GetParentNode())
    if (node == aAncestor) return true;
  return false;
}

// Whether a tref stands anywhere below aNode.
bool HoldsTRef(IXMLNode* aNode) {
  // The walk keeps its own stack of pending nodes instead of recursing, so deep nesting costs heap
  // and not call stack. The order of the visits does not matter, as one hit settles the answer.
  std::vector<IXMLNode*> pending{aNode};
  while (!pending.empty()) {
    IXMLNode* node = pending.back();
    pending.pop_back();
    if (!node->GetHasChildNodes()) continue;
    platform::xml::IXMLNodeList* children = node->GetChildNodes();
    for (int i = 0; i < children->GetCount(); ++i) {
      IXMLNode* child = children->Get(i).get();
      if (child->GetNodeType() != ntElement) continue;
      if (dynamic_cast<TSVGTextRef*>(child)) return true;
      pending.push_back(child);
    }
  }
  return false;
}

}  // namespace

std::u16string SVGTextContent(IXMLNode* aNode) {
  std::u16string text;
  AppendTextContent(aNode, text, 0);
  return text;
}

// Null stands for every failure: no root, an IRI without a fragment, an element not found, or a
// document that fails to load. A reference such as "other.svg" is turned down before any lookup,
// while "other.svg#a" goes to the root.
RefPtr<ISVGElement> SVGTextFindReference(ISVGRoot* aRoot, TSVGElement& aReferer, const TSVGIri& aIri) {
  if (!aRoot || aIri.IsEmpty() || aIri.GetFragment().empty()) return nullptr;
  RefPtr<ISVGElement> found;
  try {
    if (!aRoot->TryFindElement(static_cast<ISVGReferer*>(&aReferer), aIri, found)) return nullptr;
  } catch (const Exception& e) {
    // A document that cannot be loaded leaves the reference unresolved.
    aReferer.LogMsg(e.Message());
    return nullptr;
  }
  return found;
}

bool TSVGTextChild::IsEmpty(ISVGRoot*) { return GetTextContent().empty(); }

// ---------------------------------------------------------------------------
// tspan

void TSVGSpan::AfterConstruction() {
  TSVGTextChild::AfterConstruction();
  SetElementType(elTSpan);
}

// Shared by text and tspan. adtUnknown tells the caller to ask its base class, so a name added
// here changes its type for both elements.
TSVGAttrDataType SVGTextPositioningDataType(const std::string& aName) {
  if (aName == "x" || aName == "y" || aName == "dx" || aName == "dy" || aName == "rotate") return adtDimArray;
  if (aName == "lengthAdjust") return adtLengthAdjust;
  if (aName == "textLength") return adtDimension;
  return adtUnknown;
}

TSVGAttrDataType TSVGSpan::AttributeDataType(const std::string& aAttributeName) {
  const TSVGAttrDataType type = SVGTextPositioningDataType(aAttributeName);
  return type != adtUnknown ? type : TSVGTextChild::AttributeDataType(aAttributeName);
}

TSVGDimArray TSVGSpan::DimList(const std::string& aName) {
  return TypedAttributeOr(aName, adtDimArray, &ISVGAttribute::GetAsDimArray, TSVGDimArray());
}

void TSVGSpan::SetDx(const TSVGDimArray& aValue) { SetAttribute("dx", ConvertDimArray(aValue)); }
void TSVGSpan::SetDy(const TSVGDimArray& aValue) { SetAttribute("dy", ConvertDimArray(aValue)); }
void TSVGSpan::SetRotate(const TSVGDimArray& aValue) { SetAttribute("rotate", ConvertDimArray(aValue)); }
void TSVGSpan::SetX(const TSVGDimArray& aValue) { SetAttribute("x", ConvertDimArray(aValue)); }
void TSVGSpan::SetY(const TSVGDimArray& aValue) { SetAttribute("y", ConvertDimArray(aValue)); }

TSVGLengthAdjust TSVGSpan::GetLengthAdjust() {
  return TypedAttributeOr("lengthAdjust", adtLengthAdjust, &ISVGAttribute::GetAsLengthAdjust, laSpacing);
}

// An absent textLength reads as undefined and not as zero, which keeps it distinct from an
// explicit "0".
TSVGDimension TSVGSpan::GetTextLength() { return DimensionAttribute("textLength", SVGDimUndefined()); }

void TSVGSpan::SetLengthAdjust(TSVGLengthAdjust aValue) { SetAttribute("lengthAdjust", ConvertLengthAdjust(aValue)); }

void TSVGSpan::SetTextLength(const TSVGDimension& aValue) { SetAttribute("textLength", aValue.GetAsString()); }

// ---------------------------------------------------------------------------
// tref

void TSVGTextRef::AfterConstruction() {
  TSVGSpan::AfterConstruction();
  SetElementType(elTRef);
}

TSVGAttrDataType TSVGTextRef::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "href") return adtIri;
  return TSVGSpan::AttributeDataType(aAttributeName);
}

TSVGIri TSVGTextRef::GetHRef() {
  return TypedAttributeOr("href", adtIri, &ISVGAttribute::GetAsIri, TSVGIri());
}

void TSVGTextRef::SetHRef(const TSVGIri& aValue) { SetAttribute("href", aValue.AsString()); }

// A failed or refused lookup is not stored, so the next call searches again and can succeed once
// the target exists.
RefPtr<ISVGElement> TSVGTextRef::GetRef(ISVGRoot* aRoot) {
  const TSVGIri href = GetHRef();
  if (RefPtr<ISVGElement> cached = FRef.Find(GetDoc().get(), href)) return cached;
  RefPtr<ISVGElement> found = SVGTextFindReference(aRoot, *this, href);
  if (!found) return nullptr;
  // This test has to come before Store: a tref inside its own target, such as one with href "#t"
  // below the text "t", would otherwise hold its own ancestor.
  if (IsAncestorOrSelf(dynamic_cast<IXMLNode*>(found.get()), this)) {
    LogOnce(aRoot, loCycle, "tref \"" + GetID() + "\" refers to an element that contains it: reference refused");
    return nullptr;
  }
  // A tref keeps the element it found, counted. Texts whose trefs name each
  // other would then keep each other alive after their document is gone;
  // an element holding a tref of its own is looked up again each time
  // instead.
  if (!HoldsTRef(dynamic_cast<IXMLNode*>(found.get()))) FRef.Store(found);
  return found;
}

void TSVGTextRef::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGSpan::AttributeChanged(aAttr);
  // The local name is compared, so a prefixed xlink:href drops the kept element as well.
  if (aAttr && aAttr->GetLocalName() == "href") FRef.Clear();
}

void TSVGTextRef::AttributeRemoved(ISVGAttribute* aAttr) {
  TSVGSpan::AttributeRemoved(aAttr);
  if (aAttr && aAttr->GetLocalName() == "href") FRef.Clear();
}

// ---------------------------------------------------------------------------
// textPath

void TSVGTextPath::AfterConstruction() {
  TSVGTextChild::AfterConstruction();
  SetElementType(elTextPath);
}

TSVGAttrDataType TSVGTextPath::AttributeDataType(const std::string& aAttributeName) {
  // The positioning lists x, y, dx, dy and rotate are not claimed here, unlike in tspan; they go
  // to the base class.
  if (aAttributeName == "startOffset" || aAttributeName == "textLength") return adtDimension;
  if (aAttributeName == "lengthAdjust") return adtLengthAdjust;
  if (aAttributeName == "href") return adtIri;
  return TSVGTextChild::AttributeDataType(aAttributeName);
}

TSVGIri TSVGTextPath::GetHRef() {
  return TypedAttributeOr("href", adtIri, &ISVGAttribute::GetAsIri, TSVGIri());
}

TSVGDimension TSVGTextPath::GetStartOffset() { return DimensionAttribute("startOffset", SVGDimZero()); }

void TSVGTextPath::SetHRef(const TSVGIri& aValue) { SetAttribute("href", aValue.AsString()); }

TSVGLengthAdjust TSVGTextPath::GetLengthAdjust() {
  return TypedAttributeOr("lengthAdjust", adtLengthAdjust, &ISVGAttribute::GetAsLengthAdjust, laSpacing);
}

TSVGDimension TSVGTextPath::GetTextLength() { return DimensionAttribute("textLength", SVGDimUndefined()); }

void TSVGTextPath::SetStartOffset(const TSVGDimension& aValue) {
  SetAttribute("startOffset", aValue.GetAsString());
}

RefPtr<ISVGPath> TSVGTextPath::GetPathElement(ISVGRoot* aRoot) {
  const TSVGIri href = GetHRef();
  if (RefPtr<ISVGPath> cached = FPath.Find(GetDoc().get(), href)) return cached;
  RefPtr<ISVGElement> found = SVGTextFindReference(aRoot, *this, href);
  RefPtr<ISVGPath> path = Supports<ISVGPath>(found);
  // The path is already null at this point, so the test only decides whether the log explains why.
  // A target that is simply not a path stays unlogged here.
  if (!path && found && IsAncestorOrSelf(dynamic_cast<IXMLNode*>(found.get()), this))
    LogOnce(aRoot, loCycle, "textPath \"" + GetID() + "\" refers to an element that contains it: reference refused");
  FPath.Store(path);
  return path;
}

RefPtr<ISVGPathDataList> TSVGTextPath::GetPath(ISVGRoot* aRoot) {
  RefPtr<ISVGPath> path = GetPathElement(aRoot);
  return path ? path->GetPathDataList() : nullptr;
}

// Without a path the matrix is the identity. Without a root, or for a path that is no TSVGElement,
// only its transform list counts, because no style can be applied.
TSVGMatrix TSVGTextPath::GetPathMatrix(ISVGRoot* aRoot, TSVGTextPathGeometryCache* aCache) {
  RefPtr<ISVGPath> path = GetPathElement(aRoot);
  if (!path) return TSVGMatrix::CreateIdentity();
  auto* element = dynamic_cast<TSVGElement*>(path.get());
  if (!aRoot || !element)
    return CalcMatrixFromTransformList(path->GetTransform(), dynamic_cast<ISVGRefDimensions*>(aRoot));
  const auto calc = [&] {
    // The path's matrix as it is drawn: with its own style, so that a
    // transform a style sheet gives it counts as well.
    TSVGRenderStateScope state(aRoot, {rspCSA});
    // Has to run inside the scope above and before CalcUserMatrix: the matrix depends on the style
    // now current, and the scope keeps that style from the text being laid out.
    element->ApplySavedStyle(aRoot);
    return path->CalcUserMatrix(aRoot);
  };
  return aCache ? aCache->PathMatrix(path.get(), calc) : calc();
}

// Runs the calculation without a shared cache and for its fields alone; the geometry is dropped.
void TSVGTextPath::CalcLengthAndOffset(ISVGRoot* aRoot) { CalcGeometry(aRoot); }

std::shared_ptr<const TSVGTextPathGeometry> TSVGTextPath::CalcGeometry(ISVGRoot* aRoot,
                                                                       TSVGTextPathGeometryCache* aCache) {
  // Reset first, so that a reference that no longer resolves leaves zeros and not the values of an
  // earlier path.
  FCalculatedLength = 0;
  FCalculatedOffset = 0;
  FClosed = false;
  RefPtr<ISVGPathDataList> list = GetPath(aRoot);
  if (!list) return nullptr;
  const TSVGMatrix matrix = GetPathMatrix(aRoot, aCache);
  auto geometry = aCache ? aCache->Get(list.get(), matrix)
                         : std::make_shared<const TSVGTextPathGeometry>(list.get(), matrix);
  FCalculatedLength = geometry->GetLength();
  const TSVGDimension offset = GetStartOffset();
  // A percentage is taken of the length just stored, which includes the path's matrix: 25% of a
  // length of 200 gives 50. Other units are resolved by the root. The result is not clamped, so it
  // may be negative or lie beyond the end.
  FCalculatedOffset = offset.DimType == dimPerc ? FCalculatedLength * offset.DimValue / 100
                                                 : aRoot->CalcDimAsLength(offset);
  // Only a list with a single entry can count as closed; with two or more the flag stays false,
  // even if each of them is closed.
  if (list->GetCount() == 1) {
    auto* pathData = dynamic_cast<TSVGPathData*>(list->GetItem(0).get());
    FClosed = pathData && pathData->GetIsClosed();
  }
  return geometry;
}

void TSVGTextPath::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGTextChild::AttributeChanged(aAttr);
  if (aAttr && aAttr->GetLocalName() == "href") FPath.Clear();
}

void TSVGTextPath::AttributeRemoved(ISVGAttribute* aAttr) {
  TSVGTextChild::AttributeRemoved(aAttr);
  if (aAttr && aAttr->GetLocalName() == "href") FPath.Clear();
}

}  // namespace vekt
