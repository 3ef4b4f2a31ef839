/*
 * Ties three tag names to the node classes that implement them. The namespace is part of the
 * binding, so a mask tag from another namespace is not covered by these entries.
 */
#include "Common/Masking/Masking.h"

#include "Common/Elements/XmlDocument.h"
#include "Common/Masking/ClipPath.h"
#include "Common/Masking/Marker.h"
#include "Common/Masking/Mask.h"
#include "Common/Xml/SaxParser.h"

namespace vekt {

void RegisterMaskingElements() {
  using platform::xml::XMLNodeClassOf;
  TSVGXMLDocument::ClassRegisterDocBinding("clipPath", XMLNodeClassOf<TSVGClipPath>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("mask", XMLNodeClassOf<TSVGMask>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("marker", XMLNodeClassOf<TSVGMarker>, SSVGNamespaceURI);
}

}  // namespace vekt
