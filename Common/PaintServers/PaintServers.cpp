/*
 * Ties four SVG tag names to the node classes that implement them, one registry call per tag.
 */
#include "Common/PaintServers/PaintServers.h"

#include "Common/Elements/XmlDocument.h"
#include "Common/PaintServers/Gradients.h"
#include "Common/PaintServers/Pattern.h"
#include "Common/Xml/SaxParser.h"

namespace vekt {

void RegisterPaintServerElements() {
  using platform::xml::XMLNodeClassOf;
  TSVGXMLDocument::ClassRegisterDocBinding("linearGradient", XMLNodeClassOf<TSVGLinearGradient>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("radialGradient", XMLNodeClassOf<TSVGRadialGradient>, SSVGNamespaceURI);
  // AcceptsLink casts to TSVGPattern, so pattern elements bound to an unrelated class would be
  // refused as href targets.
  TSVGXMLDocument::ClassRegisterDocBinding("pattern", XMLNodeClassOf<TSVGPattern>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("stop", XMLNodeClassOf<TSVGGradientStop>, SSVGNamespaceURI);
}

}  // namespace vekt
