#pragma once
// Kind queries of the tree walks. The node type is asked first, so text,
// comments and the other nodes that are not elements (most children in an
// indented document) answer without a cast; only elements are cast. The
// element and renderable-object classes tag their nodes as they are made,
// so a walk that holds a node as a TXMLNode reaches them without a cast.

#include <cstdint>
#include <type_traits>

#include "platform/xml/XMLDoc.h"

namespace vekt {

class TSVGElement;
class TSVGObject;
struct ISVGElement;
struct ISVGObject;

// The kind bits of TXMLNode::GetClassKinds that the element classes set.
enum TSVGNodeClassKind : uint8_t {
  nckElement = 1,  // a TSVGElement
  nckObject = 2,   // a TSVGObject, set once its constructor has run
  nckSVGNode = 4,  // a TSVGXmlNode
};

// The node as an element or a renderable object; null for a node of
// another class (or not quite made, or being freed).
TSVGElement* SVGElementOf(platform::xml::TXMLNode* aNode);
TSVGObject* SVGObjectOf(platform::xml::TXMLNode* aNode);

// The document element of an active document held by its class, found
// without a cast across the element's interfaces; null when there is none.
platform::xml::TXMLNode* DocumentElementOf(platform::xml::IXMLDocument& aDocument);

// The element aNode is, as T (an element interface or class); null for a
// node that is not an element or an element of another kind.
template <class T>
T* ElementAs(platform::xml::IXMLNode* aNode) {
  if (!aNode || aNode->GetNodeType() != platform::xml::ntElement) return nullptr;
  return dynamic_cast<T*>(aNode);
}

// The same for a node held by its class: elements and objects are found by
// their kind bits, other kinds by a cast.
template <class T>
T* ElementAs(platform::xml::TXMLNode* aNode) {
  if constexpr (std::is_same_v<T, TSVGObject> || std::is_same_v<T, ISVGObject>) {
    return SVGObjectOf(aNode);
  } else if constexpr (std::is_same_v<T, TSVGElement> || std::is_same_v<T, ISVGElement>) {
    return SVGElementOf(aNode);
  } else {
    return ElementAs<T>(static_cast<platform::xml::IXMLNode*>(aNode));
  }
}

}  // namespace vekt
