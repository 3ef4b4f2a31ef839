/*
 * Maps four SVG tag names to node classes, the same classes the layout walk later casts to when it
 * reads positions, paths and references.
 */
#include "Common/TextElements/TextElements.h"

#include "Common/Elements/XmlDocument.h"
#include "Common/TextElements/Text.h"
#include "Common/TextElements/TextChildren.h"
#include "Common/Xml/SaxParser.h"

namespace vekt {

void RegisterTextElements() {
  using platform::xml::XMLNodeClassOf;
  // Links inside a text get no binding here; the layout recognises them by their local name "a".
  TSVGXMLDocument::ClassRegisterDocBinding("text", XMLNodeClassOf<TSVGText>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("tspan", XMLNodeClassOf<TSVGSpan>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("tref", XMLNodeClassOf<TSVGTextRef>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("textPath", XMLNodeClassOf<TSVGTextPath>, SSVGNamespaceURI);
}

}  // namespace vekt
