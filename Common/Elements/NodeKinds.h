#pragma once
// Kind queries of the tree walks. The node type is asked first, so text,
// comments and the other nodes that are not elements (most children in an
// indented document) answer without a cast; only elements are cast.

#include "platform/xml/XMLDoc.h"

namespace vekt {

// The element aNode is, as T (an element interface or class); null for a
// node that is not an element or an element of another kind.
template <class T>
T* ElementAs(platform::xml::IXMLNode* aNode) {
  if (!aNode || aNode->GetNodeType() != platform::xml::ntElement) return nullptr;
  return dynamic_cast<T*>(aNode);
}

}  // namespace vekt
