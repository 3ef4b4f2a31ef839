/*
 * Connects the filter markup to the code that implements it, by giving the document's tag registry
 * one element class for each filter tag it names. The bindings cover the filter element, the
 * primitives, and the helper elements that sit inside primitives: transfer functions, merge nodes
 * and light sources. Nothing is rendered here and no state is kept in this namespace; what the
 * calls leave behind lives in TSVGXMLDocument.
 */
#include "Common/Filters/Filters.h"

#include "Common/Elements/XmlDocument.h"
#include "Common/Filters/ColorPrimitives.h"
#include "Common/Filters/Compositing.h"
#include "Common/Filters/Filter.h"
#include "Common/Filters/Flood.h"
#include "Common/Filters/ConvolveMatrix.h"
#include "Common/Filters/DisplacementMap.h"
#include "Common/Filters/FilterImage.h"
#include "Common/Filters/GaussianBlur.h"
#include "Common/Filters/LightSources.h"
#include "Common/Filters/Lighting.h"
#include "Common/Filters/Morphology.h"
#include "Common/Filters/Offset.h"
#include "Common/Filters/Tile.h"
#include "Common/Filters/Turbulence.h"
#include "Common/Xml/SaxParser.h"

namespace vekt {

// The tag and the namespace URI are registered together, and each call passes the SVG namespace. A
// new primitive or helper element needs its own call here, since deriving the class binds no tag
// by itself.
void RegisterFilterElements() {
  using platform::xml::XMLNodeClassOf;
  TSVGXMLDocument::ClassRegisterDocBinding("filter", XMLNodeClassOf<TSVGFilter>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feBlend", XMLNodeClassOf<TSVGFilterBlend>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feColorMatrix", XMLNodeClassOf<TSVGFilterColorMatrix>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feComponentTransfer", XMLNodeClassOf<TSVGFilterComponentTransfer>,
                                           SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feComposite", XMLNodeClassOf<TSVGFilterComposite>, SSVGNamespaceURI);
  // As an example of the path, this ties feFlood to TSVGFilterFlood, whose AfterConstruction then
  // sets elFeFlood as the element type. The tag here and the type set there are separate
  // statements that have to agree.
  TSVGXMLDocument::ClassRegisterDocBinding("feFlood", XMLNodeClassOf<TSVGFilterFlood>, SSVGNamespaceURI);
  // The four tags share one class, so an instance's C++ type does not tell which channel it
  // serves; code that needs the channel must get it from elsewhere.
  for (const char* func : {"feFuncR", "feFuncG", "feFuncB", "feFuncA"})
    TSVGXMLDocument::ClassRegisterDocBinding(func, XMLNodeClassOf<TSVGFilterFunc>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feMerge", XMLNodeClassOf<TSVGFilterMerge>, SSVGNamespaceURI);
  // A merge node is an element of its own carrying an in name, hence a binding beside that of
  // feMerge.
  TSVGXMLDocument::ClassRegisterDocBinding("feMergeNode", XMLNodeClassOf<TSVGFilterMergeNode>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feConvolveMatrix", XMLNodeClassOf<TSVGFilterConvolveMatrix>,
                                           SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feDisplacementMap", XMLNodeClassOf<TSVGFilterDisplacementMap>,
                                           SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feGaussianBlur", XMLNodeClassOf<TSVGFilterGaussianBlur>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feMorphology", XMLNodeClassOf<TSVGFilterMorphology>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feOffset", XMLNodeClassOf<TSVGFilterOffset>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feTile", XMLNodeClassOf<TSVGFilterTile>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feDiffuseLighting", XMLNodeClassOf<TSVGFilterDiffuseLighting>,
                                           SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feSpecularLighting", XMLNodeClassOf<TSVGFilterSpecularLighting>,
                                           SSVGNamespaceURI);
  // The light sources derive from TSVGFilterLightSource, not from TSVGFilterPrimitive: they have
  // no filter output, and serve the lighting primitive that contains them.
  TSVGXMLDocument::ClassRegisterDocBinding("feDistantLight", XMLNodeClassOf<TSVGFilterDistantLight>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("fePointLight", XMLNodeClassOf<TSVGFilterPointLight>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feSpotLight", XMLNodeClassOf<TSVGFilterSpotLight>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feImage", XMLNodeClassOf<TSVGFilterImage>, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("feTurbulence", XMLNodeClassOf<TSVGFilterTurbulence>, SSVGNamespaceURI);
}

}  // namespace vekt
