/*
 * Turns SVG and CSS text into objects that tests can query. TCssFixture parses a document and
 * flattens its elements into one list, ParseSheet builds a style sheet, and Winner evaluates such
 * a sheet against one of the fixture's nodes to give a single property's value.
 */
#pragma once
// A small SVG tree for selector and style-sheet tests, loaded through the
// XML document layer, with lookups by id.

#include <string>
#include <vector>

#include "Common/Core/CssParser.h"
#include "Common/Css/StyleSheet.h"
#include "Common/Xml/Dom.h"
#include "Common/Xml/SaxParser.h"
#include "platform/xml/XMLDoc.h"

namespace vekt::csstest {

using platform::xml::IXMLNode;

// svg
//   g#g1.outer
//     text#t1, rect#r1.a.b[x=1][lang=en-US],
//     g#g2
//       rect#r2.a[x=10][data-k="foo bar"], circle#c1[data-k=foo-baz], rect#r3.b
//   rect#r4[x=""], circle#c2, rect#r5
inline constexpr const char* kFixtureSvg =
    "<svg xmlns='http://www.w3.org/2000/svg'>\n"
    "  <g id='g1' class='outer'>\n"
    "    <text id='t1'>x</text>\n"
    "    <rect id='r1' class='a b' x='1' lang='en-US'/>\n"
    "    <g id='g2'>\n"
    "      <rect id='r2' class='a' x='10' data-k='foo bar'/>\n"
    "      <circle id='c1' data-k='foo-baz'/>\n"
    "      <rect id='r3' class='b'/>\n"
    "    </g>\n"
    "  </g>\n"
    "  <rect id='r4' x=''/>\n"
    "  <circle id='c2'/>\n"
    "  <rect id='r5'/>\n"
    "</svg>";

class TCssFixture {
 public:
  // The parser registration and the DOM vendor come before LoadFromXML, and elements are collected
  // only once the document is loaded.
  explicit TCssFixture(const std::string& aXml = kFixtureSvg) {
    RegisterSaxParser();
    FDoc = MakeRef<platform::xml::TXMLDocument>();
    FDoc->SetDOMVendor(ZovDomVendor());
    FDoc->LoadFromXML(aXml);
    Collect(FDoc->GetDocumentElement().get());
  }

  // Elements in document order.
  const std::vector<RefPtr<IXMLNode>>& Elements() const { return FElements; }
  // Scans in document order, so the first of any duplicate ids wins; the result is null when none
  // matches and is borrowed from the fixture.
  IXMLNode* ById(const std::string& aId) const {
    for (const auto& element : FElements) {
      if (element->GetAttribute("id") == aId) return element.get();
    }
    return nullptr;
  }

 private:
  // Adds a node before its children, which yields document order; text nodes are skipped, and a
  // null root leaves the list empty.
  void Collect(IXMLNode* aNode) {
    if (aNode == nullptr || aNode->GetNodeType() != platform::xml::ELEMENT_NODE) return;
    FElements.push_back(RefPtr<IXMLNode>(aNode));
    platform::xml::IXMLNodeList* children = aNode->GetChildNodes();
    for (int i = 0; i < children->GetCount(); ++i) Collect(children->Get(i).get());
  }

  // Declared before FElements, so the element references are released before the document's own.
  RefPtr<platform::xml::TXMLDocument> FDoc;
  std::vector<RefPtr<IXMLNode>> FElements;
};

// An exception from ParseCSS passes through to the calling test.
inline RefPtr<TCSSStyleSheet> ParseSheet(const std::string& aText) {
  RefPtr<TCSSStyleSheet> sheet = TCSSStyleSheet::Create(nullptr);
  TSVGCssParser parser(aText);
  sheet->ParseCSS(parser);
  return sheet;
}

// The winning value of aProperty for aNode, or "-" when none applies.
inline std::string Winner(TCSSStyleSheet& aSheet, IXMLNode* aNode, const std::string& aProperty) {
  // Starts empty on each call, so no value carries over from an earlier node or sheet.
  TCSSEvaluatedPropertyDict properties;
  aSheet.Evaluate(aNode, properties, nullptr);
  auto found = properties.find(aProperty);
  return found == properties.end() ? "-" : found->second.Value;
}

}  // namespace vekt::csstest
