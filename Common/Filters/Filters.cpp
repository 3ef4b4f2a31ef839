#include "Common/Filters/Filters.h"

#include "Common/Elements/XmlDocument.h"
#include "Common/Filters/ColorPrimitives.h"
#include "Common/Filters/Compositing.h"
#include "Common/Filters/Filter.h"
#include "Common/Filters/Flood.h"
#include "Common/Xml/SaxParser.h"

namespace vekt {

void RegisterFilterElements() {
  using platform::xml::XMLNodeClassOf;
  TSVGXMLDocument::ClassRegisterDocBinding("filter", XMLNodeClassOf<TSVGFilter>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feBlend", XMLNodeClassOf<TSVGFilterBlend>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feColorMatrix", XMLNodeClassOf<TSVGFilterColorMatrix>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feComponentTransfer", XMLNodeClassOf<TSVGFilterComponentTransfer>,
                                           SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feComposite", XMLNodeClassOf<TSVGFilterComposite>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feFlood", XMLNodeClassOf<TSVGFilterFlood>, SSVGNamespaceURI);
  for (const char* func : {"feFuncR", "feFuncG", "feFuncB", "feFuncA"})
    TSVGXMLDocument::ClassRegisterDocBinding(func, XMLNodeClassOf<TSVGFilterFunc>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feMerge", XMLNodeClassOf<TSVGFilterMerge>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feMergeNode", XMLNodeClassOf<TSVGFilterMergeNode>, SSVGNamespaceURI);
}

}  // namespace vekt
