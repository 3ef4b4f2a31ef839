/*
 * Ties six tag names to the element classes that represent them, one registry entry per tag, all
 * under the SVG namespace. Another tag of this family needs its own entry here, since nothing
 * derives the tag name from the class. The mpath child element is bound together with the
 * animations.
 */
#include "Common/AnimationElements/AnimationElements.h"

#include "Common/AnimationElements/Animate.h"
#include "Common/AnimationElements/AnimateMotion.h"
#include "Common/Elements/XmlDocument.h"
#include "Common/Xml/SaxParser.h"

namespace vekt {

void RegisterAnimationElements() {
  using platform::xml::XMLNodeClassOf;
  TSVGXMLDocument::ClassRegisterDocBinding("animate", XMLNodeClassOf<TSVGAnimate>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("animateColor", XMLNodeClassOf<TSVGAnimateColor>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("set", XMLNodeClassOf<TSVGSet>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("animateTransform", XMLNodeClassOf<TSVGAnimateTransform>,
                                           SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("animateMotion", XMLNodeClassOf<TSVGAnimateMotion>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("mpath", XMLNodeClassOf<TSVGMPath>, SSVGNamespaceURI);
}

}  // namespace vekt
