/*
 * Builds small documents through the registered vendor and checks what the DOM's nodes, lists,
 * maps and documents answer after each change. Most tests create nodes detached, link them into a
 * tree and then compare child names, links or returned nodes, since a wrong return value and a
 * wrong tree are separate failures. The attribute tests put the same questions to an element while
 * its attributes are text and again once nodes exist. The load tests install a stub parser in a
 * shared slot, and must put the previous one back before they end.
 */
#include "Common/Xml/Dom.h"

#include <gtest/gtest.h>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Stream.h"

namespace vekt {
namespace {

using platform::xml::EDOMError;

// Creates the document through the vendor interface and then casts to the concrete class, because
// the tests also call NewElement, PutAttribute and ShareAttrName on it. The returned pointer takes
// its own reference before the local one is released, so the document survives the return.
RefPtr<TZovDomDocument> NewDocument() {
  RefPtr<IDOMDocument> doc = ZovDomVendor()->DOMImplementation()->createDocument("", "", nullptr);
  return RefPtr<TZovDomDocument>(dynamic_cast<TZovDomDocument*>(doc.get()));
}

// Text nodes are listed by value and other nodes by name, so one comparison shows both the order
// and how text was split: "abc" and "def" before a comment give {"abc", "def", "#comment"}.
std::vector<std::string> ChildNames(IDOMNode& node) {
  std::vector<std::string> names;
  for (int i = 0; i < node.childNodes()->length(); ++i) {
    RefPtr<IDOMNode> child = node.childNodes()->item(i);
    names.push_back(child->nodeType() == platform::xml::TEXT_NODE ? child->nodeValue()
                                                                  : child->nodeName());
  }
  return names;
}

using Names = std::vector<std::string>;

TEST(ZovDom, VendorRegistersOnceUnderItsDescription) {
  // A second registration must answer the same vendor pointer, so code may register without
  // checking whether that was already done.
  TZovDomVendor* vendor = RegisterZovDomVendor();
  EXPECT_EQ(RegisterZovDomVendor(), vendor);
  EXPECT_EQ(platform::xml::GetDOMVendor("Korvane DOM"), vendor);
  EXPECT_EQ(vendor->Description(), "Korvane DOM");
  EXPECT_THROW(platform::xml::GetDOMVendor("No such DOM"), EDOMError);
  RefPtr<IDOMImplementation> impl = vendor->DOMImplementation();
  EXPECT_FALSE(impl->hasFeature("XML", "1.0"));
  // The message itself is part of what is checked, hence the catch block; EXPECT_THROW would look
  // at the type alone.
  try {
    impl->createDocumentType("svg", "", "");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "createDocumentType not supported");
  }
}

TEST(ZovDom, NodeNamesAndPrefixes) {
  auto doc = NewDocument();
  // The qualified name is split at the colon: "svg:rect" gives prefix "svg" and local name "rect",
  // while nodeName keeps the whole.
  auto element = doc->createElementNS("http://www.w3.org/2000/svg", "svg:rect");
  EXPECT_EQ(element->nodeName(), "svg:rect");
  EXPECT_EQ(element->prefix(), "svg");
  EXPECT_EQ(element->localName(), "rect");
  EXPECT_EQ(element->namespaceURI(), "http://www.w3.org/2000/svg");
  EXPECT_EQ(doc->createTextNode("x")->nodeName(), "#text");
  EXPECT_EQ(doc->createCDATASection("x")->nodeType(), platform::xml::CDATA_SECTION_NODE);
  EXPECT_EQ(doc->createComment("x")->nodeName(), "#comment");
  EXPECT_EQ(doc->nodeName(), "#document");
  EXPECT_EQ(element->ownerDocument().get(), static_cast<IDOMDocument*>(doc.get()));
}

// A document shares one name record among the nodes of a name: a name in
// another namespace gets its own, and a node keeps its name after the
// document is gone.
TEST(ZovDom, NodesOfOneNameKeepTheirOwnNamespace) {
  auto doc = NewDocument();
  RefPtr<IDOMElement> first = doc->createElementNS("urn:a", "p:item");
  RefPtr<IDOMElement> second = doc->createElementNS("urn:b", "p:item");
  RefPtr<IDOMElement> third = doc->createElementNS("urn:a", "p:item");
  first->setAttributeNS("urn:a", "p:item", "1");
  first->setAttributeNS("urn:b", "q:item", "2");
  // Set without a namespace, although "p:item" is by now known in both urn:a and urn:b. The
  // attribute must still report an empty namespace instead of taking over one from a record seen
  // earlier.
  second->setAttribute("p:item", "3");
  RefPtr<IDOMNode> text = doc->createTextNode("t");
  // Drops the test's reference to the document while the three elements and the text node are
  // still held; all names below are read after this.
  doc = nullptr;
  const std::pair<IDOMElement*, const char*> elements[] = {
      {first.get(), "urn:a"}, {second.get(), "urn:b"}, {third.get(), "urn:a"}};
  for (const auto& [element, uri] : elements) {
    EXPECT_EQ(element->nodeName(), "p:item");
    EXPECT_EQ(element->localName(), "item");
    EXPECT_EQ(element->prefix(), "p");
    EXPECT_EQ(element->namespaceURI(), uri);
  }
  // The namespace form looks up by local name, so "item" finds p:item in urn:a and q:item in
  // urn:b. The plain form below takes the qualified name instead.
  EXPECT_EQ(first->getAttributeNS("urn:a", "item"), "1");
  EXPECT_EQ(first->getAttributeNS("urn:b", "item"), "2");
  EXPECT_EQ(second->getAttribute("p:item"), "3");
  EXPECT_EQ(second->getAttributeNode("p:item")->namespaceURI(), "");
  EXPECT_EQ(text->nodeName(), "#text");
}

TEST(ZovDom, ParentAndSiblingLinks) {
  auto doc = NewDocument();
  auto parent = doc->createElement("g");
  auto a = doc->createElement("a");
  auto b = doc->createElement("b");
  parent->appendChild(a);
  parent->appendChild(b);
  // The created elements are wrapped as IDOMNode references so that both sides of the comparison
  // have the same type; what is compared is identity, not content.
  EXPECT_EQ(a->parentNode(), RefPtr<IDOMNode>(parent.get()));
  EXPECT_EQ(a->nextSibling(), RefPtr<IDOMNode>(b.get()));
  EXPECT_EQ(b->previousSibling(), RefPtr<IDOMNode>(a.get()));
  EXPECT_EQ(b->nextSibling(), nullptr);
  EXPECT_EQ(a->previousSibling(), nullptr);
  EXPECT_EQ(parent->firstChild(), RefPtr<IDOMNode>(a.get()));
  EXPECT_EQ(parent->lastChild(), RefPtr<IDOMNode>(b.get()));

  // Removal hands back the node and clears its parent and sibling links. The reference held in a
  // keeps the node alive once the parent has let go of it.
  EXPECT_EQ(parent->removeChild(a), RefPtr<IDOMNode>(a.get()));
  EXPECT_EQ(a->parentNode(), nullptr);
  EXPECT_EQ(a->nextSibling(), nullptr);
  EXPECT_EQ(parent->removeChild(a), nullptr);  // no longer a child: no change
  EXPECT_EQ(ChildNames(*parent), (Names{"b"}));
  // An index past the end throws instead of answering null, so callers have to check length first.
  EXPECT_THROW(parent->childNodes()->item(5), platform::rtl::EListError);
}

TEST(ZovDom, InsertBeforeAndReplaceChild) {
  auto doc = NewDocument();
  auto parent = doc->createElement("g");
  auto a = doc->createElement("a");
  auto b = doc->createElement("b");
  auto c = doc->createElement("c");
  auto stranger = doc->createElement("x");
  parent->appendChild(a);
  parent->insertBefore(b, a);
  EXPECT_EQ(ChildNames(*parent), (Names{"b", "a"}));
  // A reference that is not a child inserts at the front.
  parent->insertBefore(c, stranger);
  EXPECT_EQ(ChildNames(*parent), (Names{"c", "b", "a"}));
  // A null reference is treated like a stranger: the node goes to the front. The child a moves
  // from last to first, turning c, b, a into a, c, b. Code that wants the end has to call
  // appendChild.
  parent->insertBefore(a, nullptr);
  EXPECT_EQ(ChildNames(*parent), (Names{"a", "c", "b"}));

  // The new node takes the exact position of the old one, and the old one is returned without a
  // parent: a, c, b becomes a, x, b.
  EXPECT_EQ(parent->replaceChild(stranger, c), RefPtr<IDOMNode>(c.get()));
  EXPECT_EQ(ChildNames(*parent), (Names{"a", "x", "b"}));
  EXPECT_EQ(c->parentNode(), nullptr);
  EXPECT_EQ(stranger->parentNode(), RefPtr<IDOMNode>(parent.get()));
  // Replacing with a node that is already a child moves it.
  parent->replaceChild(b, a);
  EXPECT_EQ(ChildNames(*parent), (Names{"b", "x"}));
  // By now c is no longer a child, so there is nothing to replace: the call answers null and must
  // not insert a, which has no parent at this point.
  EXPECT_EQ(parent->replaceChild(a, c), nullptr);
  EXPECT_EQ(ChildNames(*parent), (Names{"b", "x"}));
}

TEST(ZovDom, InsertingANodeThatHasAParentMovesIt) {
  auto doc = NewDocument();
  auto first = doc->createElement("first");
  auto second = doc->createElement("second");
  auto child = doc->createElement("child");
  first->appendChild(child);
  // The child has to leave its old parent before it joins the new one; otherwise two child lists
  // would hold a node that has one parent link.
  second->appendChild(child);
  EXPECT_FALSE(first->hasChildNodes());
  EXPECT_EQ(child->parentNode(), RefPtr<IDOMNode>(second.get()));
  // The same rule must hold for insertBefore, here moving the child back in the other direction.
  first->insertBefore(child, nullptr);
  EXPECT_FALSE(second->hasChildNodes());
  EXPECT_EQ(ChildNames(*first), (Names{"child"}));
}

TEST(ZovDom, ANodeCannotBeInsertedBelowItself) {
  auto doc = NewDocument();
  auto outer = doc->createElement("outer");
  auto inner = doc->createElement("inner");
  outer->appendChild(inner);
  // The check has to look at the ancestors of the new parent, not just at the parent itself: outer
  // is the parent of inner. A cycle would leave walks up or down the tree without an end.
  EXPECT_THROW(inner->appendChild(outer), Exception);
  EXPECT_THROW(outer->appendChild(outer), Exception);
  EXPECT_THROW(inner->insertBefore(outer, nullptr), Exception);
  // The refused calls leave the tree as it was, so the test for a cycle has to come before any
  // unlinking.
  EXPECT_EQ(ChildNames(*outer), (Names{"inner"}));
  EXPECT_EQ(outer->parentNode(), nullptr);
}

TEST(ZovDom, NamedNodeMap) {
  auto doc = NewDocument();
  auto element = doc->createElement("rect");
  element->setAttribute("x", "1");
  element->setAttribute("y", "2");
  IDOMNamedNodeMap* map = element->attributes();
  ASSERT_EQ(map->length(), 2);

  auto replacement = doc->createAttribute("x");
  replacement->set_value("5");
  // When the name is already present, the map keeps its own node and takes over just the value.
  // The result is therefore the existing "x" node, now "5", and not the node passed in; references
  // to the existing node stay current.
  RefPtr<IDOMNode> result = map->setNamedItem(replacement);
  EXPECT_NE(result, RefPtr<IDOMNode>(replacement.get()));
  EXPECT_EQ(result, map->getNamedItem("x"));
  EXPECT_EQ(result->nodeValue(), "5");
  EXPECT_EQ(map->length(), 2);

  auto fresh = doc->createAttribute("width");
  // With a new name the passed node itself enters the map and is returned, so the caller's later
  // changes to it show in the element.
  EXPECT_EQ(map->setNamedItem(fresh), RefPtr<IDOMNode>(fresh.get()));
  EXPECT_EQ(map->length(), 3);
  EXPECT_EQ(fresh->ownerElement(), element);  // attributes have their element as parent

  // The removed node comes back without a parent, and a second removal of the same name answers
  // null instead of throwing.
  RefPtr<IDOMNode> removed = map->removeNamedItem("y");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->parentNode(), nullptr);
  EXPECT_EQ(map->removeNamedItem("y"), nullptr);
  EXPECT_EQ(map->getNamedItemNS("", "x"), map->getNamedItem("x"));
}

TEST(ZovDom, ElementAttributes) {
  const std::string xlink = "http://www.w3.org/1999/xlink";
  auto doc = NewDocument();
  auto element = doc->createElement("use");
  element->setAttributeNS(xlink, "xlink:href", "#a");
  // The second call finds the first attribute by namespace and local name and overwrites its
  // value, so four calls leave two attributes.
  element->setAttributeNS(xlink, "xlink:href", "#b");
  element->setAttributeNS("", "x", "1");
  element->setAttributeNS("", "x", "2");
  EXPECT_EQ(element->attributes()->length(), 2);
  EXPECT_EQ(element->getAttributeNS(xlink, "href"), "#b");
  EXPECT_EQ(element->getAttribute("xlink:href"), "#b");
  EXPECT_EQ(element->getAttribute("x"), "2");
  // A missing attribute reads as an empty string, the same as one whose value is empty;
  // hasAttribute tells them apart.
  EXPECT_EQ(element->getAttribute("missing"), "");
  EXPECT_TRUE(element->hasAttributeNS(xlink, "href"));
  // The plain form compares the qualified name, so "href" does not find "xlink:href" although the
  // local name matches.
  EXPECT_FALSE(element->hasAttribute("href"));

  // setAttributeNode replaces in place and answers the old node.
  auto old = element->getAttributeNode("x");
  auto newer = doc->createAttribute("x");
  newer->set_value("3");
  EXPECT_EQ(element->setAttributeNode(newer), old);
  // Unlike setNamedItem on the map, this puts the new node itself at position 1 and releases the
  // old one, which then has no owner element.
  EXPECT_EQ(element->attributes()->item(1), RefPtr<IDOMNode>(newer.get()));
  EXPECT_EQ(old->ownerElement(), nullptr);
  // No attribute of that name existed, so there is no old node to answer and the new one is added
  // at the end.
  EXPECT_EQ(element->setAttributeNode(doc->createAttribute("y")), nullptr);
  EXPECT_EQ(element->attributes()->length(), 3);

  EXPECT_EQ(element->removeAttributeNode(old), nullptr);  // not an attribute of element
  EXPECT_EQ(element->removeAttributeNode(newer), newer);
  element->removeAttributeNS(xlink, "href");
  element->removeAttribute("y");
  EXPECT_EQ(element->attributes()->length(), 0);
}

// A builder's attributes are kept as text until a node of them is asked
// for; every answer is the same before and after.
TEST(ZovDom, BuilderAttributesAnswerLikeNodes) {
  const std::string svg = "http://www.w3.org/2000/svg";
  const std::string xlink = "http://www.w3.org/1999/xlink";
  auto doc = NewDocument();
  // Five calls make four attributes, as the second xlink:href overwrites the first. The id is put
  // in the SVG namespace on purpose, so that lookups with an empty namespace must miss it.
  auto build = [&](const std::string& aId) {
    auto element = doc->NewElement(svg, "use");
    element->PutAttribute(*doc, svg, "id", aId);
    element->PutAttribute(*doc, xlink, "xlink:href", "#a");
    element->PutAttribute(*doc, "", "x", "1");
    element->PutAttribute(*doc, xlink, "xlink:href", "#b");  // same local name and namespace
    element->PutAttribute(*doc, "", "y", "");
    return element;
  };
  // Asks by qualified name, by namespace and for presence. It runs once before any node was
  // requested and once after, and aWhen tells in a failure which of the two rounds it was.
  auto expectAnswers = [&](TZovDomElement& aElement, const char* aWhen) {
    EXPECT_EQ(aElement.attributes()->length(), 4) << aWhen;
    EXPECT_EQ(aElement.getAttribute("xlink:href"), "#b") << aWhen;
    EXPECT_EQ(aElement.getAttributeNS(xlink, "href"), "#b") << aWhen;
    EXPECT_EQ(aElement.getAttributeNS(svg, "id"), "e") << aWhen;
    EXPECT_EQ(aElement.getAttribute("x"), "1") << aWhen;
    EXPECT_TRUE(aElement.hasAttribute("y")) << aWhen;
    EXPECT_FALSE(aElement.hasAttribute("href")) << aWhen;
    EXPECT_FALSE(aElement.hasAttributeNS("", "id")) << aWhen;
  };
  auto element = build("e");
  doc->appendChild(element);
  expectAnswers(*element, "as text");
  // The id is found although the attribute lies in the SVG namespace, so the search does not
  // insist on an empty one.
  EXPECT_EQ(doc->getElementById("e"), RefPtr<IDOMElement>(element.get()));

  // The nodes come in order, with the element as parent, once.
  IDOMNamedNodeMap* map = element->attributes();
  const Names names = {"id", "xlink:href", "x", "y"};
  const Names values = {"e", "#b", "1", ""};
  for (int i = 0; i < 4; ++i) {
    RefPtr<IDOMNode> attr = map->item(i);
    EXPECT_EQ(attr->nodeName(), names[static_cast<size_t>(i)]);
    EXPECT_EQ(attr->nodeValue(), values[static_cast<size_t>(i)]);
    EXPECT_EQ(attr->parentNode(), RefPtr<IDOMNode>(element.get()));
    // Asking twice must give the same node; a fresh one per call would lose changes written
    // through an earlier answer.
    EXPECT_EQ(map->item(i), attr);
  }
  EXPECT_EQ(map->item(1)->localName(), "href");
  EXPECT_EQ(map->item(1)->namespaceURI(), xlink);
  EXPECT_THROW(map->item(4), Exception);
  expectAnswers(*element, "as nodes");
  // Added after the nodes exist, so the new attribute must appear in the map pointer taken
  // earlier, at position 4.
  element->PutAttribute(*doc, "", "width", "5");
  EXPECT_EQ(map->item(4)->nodeValue(), "5");

  // Changes made before any node was asked for show in the nodes.
  auto other = build("f");
  // Removing x at position 2 moves y there, so height lands at 3: id, xlink:href, y, height.
  other->removeAttribute("x");
  other->setAttribute("y", "2");
  other->PutAttribute(*doc, "", "height", "3");
  IDOMNamedNodeMap* otherMap = other->attributes();
  ASSERT_EQ(otherMap->length(), 4);
  EXPECT_EQ(otherMap->getNamedItem("y")->nodeValue(), "2");
  EXPECT_EQ(otherMap->item(3)->nodeName(), "height");
  EXPECT_EQ(other->getAttributeNode("id")->ownerElement(), RefPtr<IDOMElement>(other.get()));

  // A name seen before in another namespace keeps its own namespace.
  auto third = doc->NewElement(svg, "g");
  // Names are shared within the document and "id" was first seen in the SVG namespace, so sharing
  // by qualified name alone would give this attribute the wrong one.
  third->PutAttribute(*doc, "", "id", "g");
  EXPECT_EQ(third->getAttributeNS("", "id"), "g");
  EXPECT_FALSE(third->hasAttributeNS(svg, "id"));
  EXPECT_EQ(third->attributes()->item(0)->namespaceURI(), "");
}

// Past a handful of attributes lookups go through an index; it must answer
// as the scan does through every kind of change.
TEST(ZovDom, ManyAttributesAnswerLikeFew) {
  const std::string xlink = "http://www.w3.org/1999/xlink";
  auto doc = NewDocument();
  auto element = doc->NewElement("", "rect");
  doc->appendChild(element);
  // Makes a0 to a39, enough to leave the range of a plain scan. The duplicate a7 that follows must
  // hit its existing entry, so the count stays 40.
  for (int i = 0; i < 40; ++i) element->PutAttribute(*doc, "", "a" + std::to_string(i), std::to_string(i));
  element->PutAttribute(*doc, "", "a7", "seven");  // a duplicate replaces the value
  EXPECT_EQ(element->attributes()->length(), 40);
  EXPECT_EQ(element->getAttribute("a7"), "seven");
  EXPECT_EQ(element->getAttributeNS("", "a39"), "39");
  EXPECT_FALSE(element->hasAttributeNS(xlink, "a1"));

  // The first prefixed name: both kinds of lookup still find every name.
  element->PutAttribute(*doc, xlink, "xlink:href", "#x");
  element->PutAttribute(*doc, "", "p:href", "prefixed");
  EXPECT_EQ(element->getAttributeNS(xlink, "href"), "#x");
  EXPECT_EQ(element->getAttribute("xlink:href"), "#x");
  // "p:href" was put with an empty namespace, so its local name "href" is found there, apart from
  // the xlink one. The qualified lookup of "href" still fails, since both names carry a prefix.
  EXPECT_EQ(element->getAttributeNS("", "href"), "prefixed");
  EXPECT_EQ(element->getAttributeNS("", "a3"), "3");
  EXPECT_FALSE(element->hasAttribute("href"));

  // As nodes, after a removal (positions move) and after appends.
  IDOMNamedNodeMap* map = element->attributes();
  EXPECT_EQ(map->getNamedItem("a20")->nodeValue(), "20");
  // Removing the first of 42 attributes moves the remaining 41 down by one. An index that kept the
  // old positions would now answer the neighbour of the name asked for.
  element->removeAttribute("a0");
  EXPECT_EQ(map->length(), 41);
  EXPECT_FALSE(element->hasAttribute("a0"));
  EXPECT_EQ(map->item(0)->nodeName(), "a1");
  EXPECT_EQ(map->getNamedItem("a1"), map->item(0));
  // The next two go in through different calls and land at 41 and 42, so both ways of adding have
  // to keep the index up to date.
  element->setAttribute("late", "1");
  element->PutAttribute(*doc, "", "later", "2");
  EXPECT_EQ(map->getNamedItem("late"), map->item(41));
  EXPECT_EQ(map->getNamedItemNS("", "later"), map->item(42));
  EXPECT_EQ(map->getNamedItemNS(xlink, "href")->nodeValue(), "#x");
}

// A parser hands an element all attributes of a start tag at once; they are
// kept as text until the map is asked for. Few short ones, many, and long
// text take different ways: every answer must be the same on each, before
// and after the map is made, and through changes made either way.
TEST(ZovDom, ParsedAttributesAnswerLikeNodes) {
  const std::string svg = "http://www.w3.org/2000/svg";
  const std::string xlink = "http://www.w3.org/1999/xlink";
  struct TCase {
    const char* Name;
    int Extra;             // further attributes "a0".."aN"
    size_t ValueLength;    // of the "d" attribute
  };
  // The first and third case differ in text length alone, the first and second in the number of
  // attributes alone, so a failure points to one of the ways.
  const TCase cases[] = {{"few", 0, 10}, {"many", 20, 10}, {"long text", 0, 100000}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto doc = NewDocument();
    auto element = doc->NewElement(svg, "path");
    doc->appendChild(element);
    const std::string d(c.ValueLength, 'M');
    std::vector<std::string> extraNames;
    for (int i = 0; i < c.Extra; ++i) extraNames.push_back("a" + std::to_string(i));
    std::vector<TZovDomAttrText> parsed = {
        {doc->ShareAttrName("id", ""), "p"},
        {doc->ShareAttrName("xlink:href", xlink), "#a"},
        {doc->ShareAttrName("d", ""), d},
        {doc->ShareAttrName("href", ""), "plain"},
        {doc->ShareAttrName("empty", ""), ""},
        {doc->ShareAttrName("xl:href", xlink), "#b"},  // same local name and namespace
        {doc->ShareAttrName("id", ""), "q"},           // same qualified name
    };
    for (const std::string& name : extraNames) parsed.push_back({doc->ShareAttrName(name, ""), name});
    element->AddParsedAttributes(parsed);

    // The first position and the last value of a name given twice.
    const Names names = {"id", "xlink:href", "d", "href", "empty"};
    const Names values = {"q", "#b", d, "plain", ""};
    const int count = 5 + c.Extra;
    // The reads go through the element by index and by name, without touching the map, so that
    // asking does not itself change the form under test. A failed ASSERT leaves just this lambda,
    // not the whole test.
    auto expectAnswers = [&](const char* aWhen) {
      SCOPED_TRACE(aWhen);
      ASSERT_EQ(element->AttributeCount(), count);
      std::string scratch;
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(element->AttributeNameAt(i), names[static_cast<size_t>(i)]);
        EXPECT_EQ(element->AttributeValueAt(i, scratch), values[static_cast<size_t>(i)]);
      }
      EXPECT_EQ(element->AttributeLocalNameAt(1), "href");
      EXPECT_EQ(element->getAttribute("id"), "q");
      EXPECT_EQ(element->getAttribute("d"), d);
      EXPECT_EQ(element->getAttributeNS(xlink, "href"), "#b");
      EXPECT_EQ(element->getAttributeNS("", "href"), "plain");
      // The later spelling with another prefix was merged into the first, so its qualified name
      // finds nothing.
      EXPECT_EQ(element->getAttribute("xl:href"), "");
      EXPECT_TRUE(element->hasAttribute("empty"));
      EXPECT_FALSE(element->hasAttributeNS(svg, "id"));
      // Names run from a0 to a19 in the case with 20 extras; a19 is the last, so it shows that the
      // tail was taken in as well.
      if (c.Extra > 0) {
        EXPECT_EQ(element->getAttribute("a19"), "a19");
      }
      EXPECT_EQ(element->FindAttribute("d"), 2);
      EXPECT_EQ(element->FindAttributeNS(xlink, "href"), 1);
      EXPECT_THROW(element->AttributeNameAt(count), Exception);
      EXPECT_EQ(doc->getElementById("q"), RefPtr<IDOMElement>(element.get()));
    };
    expectAnswers("as text");
    // Both ways to get the map are used. AttributesIfAny must answer a map here as the element has
    // attributes, even though none has been asked for as a node.
    IDOMNamedNodeMap* map = c.Extra > 0 ? element->attributes() : element->AttributesIfAny();
    ASSERT_EQ(map->length(), count);
    expectAnswers("as a map");
    // These reads request single nodes, which makes the third round below run with nodes present.
    EXPECT_EQ(map->item(2)->nodeValue(), d);
    EXPECT_EQ(map->item(1)->namespaceURI(), xlink);
    EXPECT_EQ(map->item(0)->parentNode(), RefPtr<IDOMNode>(element.get()));
    expectAnswers("as nodes");

    // Written through the map, read through the element, and back.
    map->getNamedItem("href")->set_nodeValue("changed");
    EXPECT_EQ(element->getAttribute("href"), "changed");
    element->setAttribute("id", "r");
    EXPECT_EQ(map->getNamedItem("id")->nodeValue(), "r");
    element->removeAttribute("d");
    EXPECT_EQ(map->length(), count - 1);
    // With d gone from position 2, href moves down from 3.
    EXPECT_EQ(map->item(2)->nodeName(), "href");
    EXPECT_FALSE(element->hasAttribute("d"));
  }
}

// Changes through the element reach attributes still kept as text; a
// second start tag's worth adds to them.
TEST(ZovDom, ParsedAttributesChangeThroughTheElement) {
  auto doc = NewDocument();
  auto element = doc->NewElement("", "rect");
  std::vector<TZovDomAttrText> parsed = {{doc->ShareAttrName("x", ""), "1"},
                                         {doc->ShareAttrName("y", ""), "2"}};
  element->AddParsedAttributes(parsed);
  // Both changes happen while the attributes are text. Removing x leaves y at position 0.
  element->setAttribute("y", "3");
  element->removeAttribute("x");
  EXPECT_EQ(element->getAttribute("y"), "3");
  EXPECT_FALSE(element->hasAttribute("x"));
  std::vector<TZovDomAttrText> more = {{doc->ShareAttrName("y", ""), "4"},
                                       {doc->ShareAttrName("w", ""), "5"}};
  // The second batch is merged by name: y takes the value "4" and stays at position 0, w is
  // appended at 1, which gives the two attributes expected below.
  element->AddParsedAttributes(more);
  ASSERT_EQ(element->attributes()->length(), 2);
  EXPECT_EQ(element->attributes()->item(0)->nodeValue(), "4");
  EXPECT_EQ(element->attributes()->item(1)->nodeName(), "w");

  auto other = doc->NewElement("", "rect");
  std::vector<TZovDomAttrText> again = {{doc->ShareAttrName("x", ""), "1"},
                                        {doc->ShareAttrName("y", ""), "2"}};
  other->AddParsedAttributes(again);
  other->PutAttribute(*doc, "", "x", "9");
  other->PutAttribute(*doc, "", "h", "1");
  EXPECT_EQ(other->getAttribute("x"), "9");
  EXPECT_EQ(other->attributes()->item(2)->nodeName(), "h");

  std::vector<TZovDomAttrText> none;
  auto bare = doc->NewElement("", "g");
  // An empty batch is allowed, and the element still answers a map of length 0 instead of null.
  bare->AddParsedAttributes(none);
  EXPECT_EQ(bare->AttributeCount(), 0);
  EXPECT_EQ(bare->attributes()->length(), 0);
}

// An element held beyond its document keeps its attribute text: the names
// are counted records, not the document's.
TEST(ZovDom, ParsedAttributesOutliveTheDocument) {
  // Declared outside the inner block so that this reference outlasts the document, which goes at
  // the closing brace together with the test's attribute list.
  RefPtr<TZovDomElement> element;
  {
    auto doc = NewDocument();
    element = doc->NewElement("", "rect");
    doc->appendChild(element);
    std::vector<TZovDomAttrText> parsed = {{doc->ShareAttrName("width", ""), "10"},
                                           {doc->ShareAttrName("fill", ""), "#ff0000 none"}};
    element->AddParsedAttributes(parsed);
  }
  // The element had the document as parent; the link must be cleared when the document goes, or it
  // would point to freed memory.
  EXPECT_EQ(element->parentNode(), nullptr);
  EXPECT_EQ(element->getAttribute("fill"), "#ff0000 none");
  EXPECT_EQ(element->attributes()->item(0)->nodeValue(), "10");
}

// A node of another DOM implementation: a name and a value, nothing else.
class TForeignNode : public TInterfacedObject, public virtual IDOMNode {
 public:
  explicit TForeignNode(std::string aName) : FName(std::move(aName)) {}
  std::string nodeName() override { return FName; }
  std::string nodeValue() override { return FValue; }
  void set_nodeValue(const std::string& value) override { FValue = value; }
  uint16_t nodeType() override { return platform::xml::ATTRIBUTE_NODE; }
  RefPtr<IDOMNode> parentNode() override { return nullptr; }
  IDOMNodeList* childNodes() override { return nullptr; }
  RefPtr<IDOMNode> firstChild() override { return nullptr; }
  RefPtr<IDOMNode> lastChild() override { return nullptr; }
  RefPtr<IDOMNode> previousSibling() override { return nullptr; }
  RefPtr<IDOMNode> nextSibling() override { return nullptr; }
  IDOMNamedNodeMap* attributes() override { return nullptr; }
  RefPtr<IDOMDocument> ownerDocument() override { return nullptr; }
  RefPtr<IDOMNode> insertBefore(const RefPtr<IDOMNode>&, const RefPtr<IDOMNode>&) override {
    return nullptr;
  }
  RefPtr<IDOMNode> replaceChild(const RefPtr<IDOMNode>&, const RefPtr<IDOMNode>&) override {
    return nullptr;
  }
  RefPtr<IDOMNode> removeChild(const RefPtr<IDOMNode>&) override { return nullptr; }
  RefPtr<IDOMNode> appendChild(const RefPtr<IDOMNode>&) override { return nullptr; }
  bool hasChildNodes() override { return false; }
  RefPtr<IDOMNode> cloneNode(bool) override { return nullptr; }
  void normalize() override {}
  bool supports(const std::string&, const std::string&) override { return false; }
  std::string namespaceURI() override { return {}; }
  std::string prefix() override { return {}; }
  std::string localName() override { return FName; }

 private:
  std::string FName;
  std::string FValue;
};

// Lists hold nodes of this DOM and of another one alike: each entry counts
// its node while it is in the list, and answers it as it was added.
TEST(ZovDom, ListsHoldAndReleaseNodesOfEitherKind) {
  auto doc = NewDocument();
  RefPtr<IDOMNode> foreign = MakeRef<TForeignNode>("fill");
  RefPtr<IDOMNode> own = doc->createAttribute("x");
  {
    auto element = doc->NewElement("", "rect");
    IDOMNamedNodeMap* map = element->attributes();
    map->setNamedItem(own);
    map->setNamedItem(foreign);
    // One reference is the test's own, the other the map's. The same sum must hold for both kinds
    // of node.
    EXPECT_EQ(foreign->RefCount(), 2);
    EXPECT_EQ(own->RefCount(), 2);
    EXPECT_EQ(map->item(1), foreign);
    EXPECT_EQ(map->getNamedItem("fill"), foreign);
    EXPECT_EQ(element->AttributeNameAt(1), "fill");
    foreign->set_nodeValue("red");
    EXPECT_EQ(element->getAttribute("fill"), "red");
    // Removal has to give up the map's reference at once. The node is then added again, so that
    // the end of the element has a foreign node to release too.
    map->removeNamedItem("fill");
    EXPECT_EQ(foreign->RefCount(), 1);
    map->setNamedItem(foreign);

    auto list = MakeRef<TZovDomNodeList>();
    list->add_item(foreign);
    list->add_item(own);
    // Overwriting entry 0 must release foreign and count own a second time in this list, which now
    // holds own twice; index_of answers the first match.
    list->set_item(0, own);
    EXPECT_EQ(list->index_of(own.get()), 0);
    EXPECT_EQ(list->index_of(foreign.get()), -1);
    list->delete_item(1);
    // Three references: the test's own, the element's map and the one entry left in the list.
    EXPECT_EQ(own->RefCount(), 3);
  }
  // The element and the list ended with the block, so a reference not given back would show here
  // as a count above 1.
  EXPECT_EQ(foreign->RefCount(), 1);
  EXPECT_EQ(own->RefCount(), 1);
}

TEST(ZovDom, CharacterData) {
  auto doc = NewDocument();
  auto text = doc->createTextNode("h\xC3\xA9llo");  // "héllo": offsets count characters
  EXPECT_EQ(text->length(), 5);
  EXPECT_EQ(text->substringData(1, 2), "\xC3\xA9l");
  // A count that runs past the end is cut to what is there: two characters are left from offset 3.
  // Offsets are not treated so kindly, and out of range they throw, as shown below.
  EXPECT_EQ(text->substringData(3, 10), "lo");
  text->insertData(5, "!");
  // "héllo!" loses its first two characters, which are three bytes, and becomes "Jllo!".
  text->replaceData(0, 2, "J");
  EXPECT_EQ(text->data(), "Jllo!");
  text->deleteData(1, 100);
  EXPECT_EQ(text->data(), "J");
  EXPECT_THROW(text->substringData(9, 1), Exception);
  EXPECT_THROW(text->insertData(-1, "x"), Exception);

  // An empty value frees it; the edits then start from nothing.
  text->set_nodeValue("");
  EXPECT_EQ(text->length(), 0);
  EXPECT_EQ(text->data(), "");
  text->deleteData(0, 1);
  text->insertData(7, "abc");  // without value the offset does not matter
  EXPECT_EQ(text->data(), "abc");
  text->deleteData(0, 3);
  EXPECT_EQ(text->length(), 0);
}

// Short values are kept inside the node and long ones apart: edits that
// cross from one to the other, and a value set from its own text, keep
// every byte.
TEST(ZovDom, ValuesAcrossTheInlineLength) {
  auto doc = NewDocument();
  auto text = doc->NewText(std::string(15, 'a'));
  EXPECT_EQ(text->data(), std::string(15, 'a'));
  // The value grows from 15 to 16 bytes and shrinks back to 15 in the next edit, then jumps to
  // 115.
  text->appendData("b");
  EXPECT_EQ(text->data(), std::string(15, 'a') + "b");
  text->deleteData(0, 1);
  EXPECT_EQ(text->data(), std::string(14, 'a') + "b");
  // Zero bytes count as characters like others, so the value must carry its length and cannot end
  // at the first zero.
  text->insertData(0, std::string(100, '\0'));
  EXPECT_EQ(text->length(), 115);
  EXPECT_EQ(text->substringData(99, 2), std::string(1, '\0') + "a");
  // Takes out the 100 zeros and ten of the 14 letters; "x" goes before the remaining "aaaab".
  text->replaceData(0, 110, "x");
  EXPECT_EQ(text->data(), "xaaaab");
  // ValueView looks into the node's own storage. The string built from it is a copy that is
  // complete before the set starts, so the storage may be overwritten or released meanwhile.
  text->set_nodeValue(std::string(text->ValueView().substr(1)));
  EXPECT_EQ(text->data(), "aaaab");
  auto tail = text->splitText(2);
  EXPECT_EQ(text->data(), "aa");
  EXPECT_EQ(tail->data(), "aab");
  text->set_nodeValue(std::string(40, 'z'));
  text->set_nodeValue(std::string(text->ValueView()));
  EXPECT_EQ(text->data(), std::string(40, 'z'));
}

TEST(ZovDom, SplitText) {
  auto doc = NewDocument();
  auto parent = doc->createElement("text");
  auto text = doc->createTextNode("abcdef");
  auto tail = doc->createComment("tail");
  parent->appendChild(text);
  parent->appendChild(tail);
  // The rest must go directly behind the text it was cut from, ahead of the comment; appending it
  // to the parent would change the reading order.
  RefPtr<IDOMText> rest = text->splitText(3);
  EXPECT_EQ(text->data(), "abc");
  EXPECT_EQ(rest->data(), "def");
  EXPECT_EQ(ChildNames(*parent), (Names{"abc", "def", "#comment"}));

  RefPtr<IDOMText> last = rest->splitText(1);  // no next sibling of rest but the comment
  EXPECT_EQ(ChildNames(*parent), (Names{"abc", "d", "ef", "#comment"}));
  auto lone = doc->createTextNode("xy");
  // Without a parent there is no place to insert the rest, so it is just returned. The node then
  // holds "x", and offset 5 lies beyond its end.
  EXPECT_EQ(lone->splitText(1)->data(), "y");
  EXPECT_THROW(lone->splitText(5), Exception);
}

TEST(ZovDom, DocumentElementSkipsOtherChildren) {
  auto doc = NewDocument();
  EXPECT_EQ(doc->documentElement(), nullptr);
  doc->appendChild(doc->createComment("note"));
  auto svg = doc->createElement("svg");
  doc->appendChild(svg);
  EXPECT_EQ(doc->documentElement(), svg);
  auto other = doc->createElement("other");
  // The old root is replaced in place: the comment stays first, and svg ends up without a parent.
  doc->set_documentElement(other);
  EXPECT_EQ(ChildNames(*doc), (Names{"#comment", "other"}));
  EXPECT_EQ(svg->parentNode(), nullptr);
}

TEST(ZovDom, SearchesInDocumentOrder) {
  const std::string svgNS = "http://www.w3.org/2000/svg";
  auto doc = NewDocument();
  auto root = doc->createElementNS(svgNS, "svg");
  doc->appendChild(root);
  auto g = doc->createElementNS(svgNS, "g");
  auto r1 = doc->createElementNS(svgNS, "rect");
  auto r2 = doc->createElementNS(svgNS, "rect");
  // Created without a namespace, so this one counts in searches by plain name and by wildcard but
  // not in those for the SVG namespace.
  auto r3 = doc->createElement("rect");
  root->appendChild(g);
  g->appendChild(r1);
  root->appendChild(r2);
  root->appendChild(r3);
  r1->setAttribute("id", "one");
  // The same id is given twice on purpose. r1 lies inside g, which comes before r2, so a
  // depth-first walk reaches r1 first.
  r2->setAttribute("id", "one");

  EXPECT_EQ(doc->getElementById("one"), r1);
  EXPECT_EQ(doc->getElementById("none"), nullptr);
  EXPECT_EQ(doc->getElementsByTagName("rect")->length(), 3);
  // The wildcard counts svg, g and the three rects, with the root element included.
  EXPECT_EQ(doc->getElementsByTagName("*")->length(), 5);
  RefPtr<IDOMNodeList> inNS = doc->getElementsByTagNameNS(svgNS, "rect");
  ASSERT_EQ(inNS->length(), 2);
  EXPECT_EQ(inNS->item(0), RefPtr<IDOMNode>(r1.get()));
  EXPECT_EQ(doc->getElementsByTagNameNS("*", "rect")->length(), 3);
  // Elements search their direct children only.
  EXPECT_EQ(root->getElementsByTagName("rect")->length(), 2);
  EXPECT_EQ(root->getElementsByTagNameNS(svgNS, "rect")->length(), 1);
}

TEST(ZovDom, ImportNode) {
  auto source = NewDocument();
  auto element = source->createElementNS("urn:a", "p:item");
  element->setAttribute("x", "1");
  element->setAttributeNS("urn:b", "q:y", "2");
  element->appendChild(source->createTextNode("body"));
  auto target = NewDocument();

  struct TCase {
    bool Deep;
    int Children;
  };
  // Deep decides about children alone: attributes come along in both rounds, with their
  // namespaces. The copy belongs to the target document and starts without a parent.
  for (TCase c : {TCase{true, 1}, TCase{false, 0}}) {
    SCOPED_TRACE(c.Deep);
    RefPtr<IDOMNode> copy = target->importNode(element, c.Deep);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ownerDocument(), RefPtr<IDOMDocument>(target.get()));
    EXPECT_EQ(copy->nodeName(), "p:item");
    EXPECT_EQ(copy->namespaceURI(), "urn:a");
    EXPECT_EQ(copy->parentNode(), nullptr);
    // The copy is typed as a plain node, so the element interface has to be asked for before
    // attributes can be read.
    auto copied = Supports<IDOMElement>(copy);
    EXPECT_EQ(copied->getAttribute("x"), "1");
    EXPECT_EQ(copied->getAttributeNS("urn:b", "y"), "2");
    ASSERT_EQ(copy->childNodes()->length(), c.Children);
    if (c.Deep) {
      EXPECT_EQ(copy->firstChild()->nodeValue(), "body");
    }
  }
  auto pi = target->importNode(source->createProcessingInstruction("xml-stylesheet", "a"), false);
  EXPECT_EQ(pi->nodeName(), "xml-stylesheet");
  EXPECT_EQ(pi->nodeValue(), "a");
  EXPECT_EQ(element->cloneNode(true)->childNodes()->length(), 1);
  try {
    // A document node cannot be imported, and the refusal is an exception, not a null answer.
    target->importNode(source, true);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid node type.");
  }
}

TEST(ZovDom, DeepTreesAreCopiedAndFreedWithoutRecursion) {
  auto doc = NewDocument();
  RefPtr<IDOMElement> root = doc->createElement("g");
  RefPtr<IDOMNode> leaf = root;
  // appendChild returns the node just added, so leaf steps down one level per pass and the chain
  // gets 100000 levels below the root.
  for (int i = 0; i < 100000; ++i) leaf = leaf->appendChild(doc->createElement("g"));
  RefPtr<IDOMNode> copy = doc->importNode(root, true);
  EXPECT_TRUE(copy->hasChildNodes());
  // The order matters: a reference still held in leaf would keep the deepest node alive. The root
  // was never appended to the document, so clearing root below gives up the last reference to the
  // chain.
  leaf = nullptr;
  copy = nullptr;
  root = nullptr;  // would overflow the stack if freed recursively
}

TEST(ZovDom, Prolog) {
  auto doc = NewDocument();
  auto svg = doc->createElement("svg");
  doc->appendChild(svg);
  // The version is stored as a processing instruction named "xml" and has to be put in front of
  // svg, which was already there.
  doc->set_Version("1.0");
  ASSERT_EQ(doc->firstChild()->nodeType(), platform::xml::PROCESSING_INSTRUCTION_NODE);
  EXPECT_EQ(doc->firstChild()->nodeName(), "xml");
  EXPECT_EQ(doc->firstChild()->nodeValue(), "version=\"1.0\"");
  // Extends the existing prolog node instead of adding another, so the document still has two
  // children.
  doc->set_Encoding("UTF-8");
  EXPECT_EQ(doc->firstChild()->nodeValue(), "version=\"1.0\" encoding=\"UTF-8\"");
  EXPECT_EQ(doc->childNodes()->length(), 2);

  // Reading parses the prolog node's data; unknown names are skipped.
  doc->firstChild()->set_nodeValue("version='1.1' other=\"x\" standalone=\"no\"");
  // Both kinds of quotes are accepted. The encoding set before is gone, because the getters read
  // the node's present data and keep no value of their own.
  EXPECT_EQ(doc->get_Version(), "1.1");
  EXPECT_EQ(doc->get_Encoding(), "");
  EXPECT_EQ(doc->get_Standalone(), "no");
}

TEST(ZovDom, SaveEncodingFollowsTheProlog) {
  struct TCase {
    const char* Name;
    const platform::rtl::TEncoding* Encoding;
  };
  using platform::rtl::TEncoding;
  // The spellings mix upper and lower case. ISO-8859-1 is saved as ANSI, while a name not
  // recognised, such as koi8-r, falls back to UTF-8 like a document without any.
  for (TCase c : {TCase{"", TEncoding::UTF8()}, TCase{"utf-8", TEncoding::UTF8()},
                  TCase{"ISO-8859-1", TEncoding::ANSI()}, TCase{"us-ascii", TEncoding::ASCII()},
                  TCase{"UTF-16", TEncoding::Unicode()}, TCase{"ucs-2", TEncoding::Unicode()},
                  TCase{"Unicode", TEncoding::Unicode()}, TCase{"koi8-r", TEncoding::UTF8()}}) {
    auto doc = NewDocument();
    // The empty name stands for no prolog at all, so set_Encoding is not called for it.
    if (*c.Name) doc->set_Encoding(c.Name);
    EXPECT_EQ(doc->GetEncoding(), c.Encoding) << c.Name;
  }
}

TEST(ZovDom, ParseOptionsAreFixed) {
  auto doc = NewDocument();
  // The four setters accept a value and ignore it; each is given the opposite of the fixed answer,
  // so a stored value would show. The callback setter differs in that it throws.
  doc->set_async(true);
  doc->set_validate(true);
  doc->set_preserveWhiteSpace(false);
  doc->set_resolveExternals(false);
  EXPECT_FALSE(doc->async());
  EXPECT_FALSE(doc->validate());
  EXPECT_TRUE(doc->preserveWhiteSpace());
  EXPECT_TRUE(doc->resolveExternals());
  EXPECT_EQ(doc->asyncLoadState(), 0);
  EXPECT_THROW(doc->set_OnAsyncLoad(nullptr, nullptr), EDOMError);
}

// A parser standing in for the SAX parser: "<name/>" makes an element; any
// other text fails like a reader error, after building one comment.
class TStubParser : public IZovDomParser {
 public:
  std::string LastFile;
  void ParseFile(const std::string& aFileName, IDOMDocument& aDoc,
                 TZovDomParseErrorRecord& aError) override {
    LastFile = aFileName;
    // No file is opened: the name alone decides between a good document and a failing one.
    Build(aFileName == "good.svg" ? "<svg/>" : "bad", aDoc, aError);
  }
  void ParseStream(platform::rtl::TStream& aStream, IDOMDocument& aDoc,
                   TZovDomParseErrorRecord& aError) override {
    // The buffer is sized for the whole stream, while reading starts at the current position; the
    // stream therefore has to be at its start.
    std::string text(static_cast<size_t>(aStream.GetSize()), '\0');
    aStream.Read(text.data(), aStream.GetSize());
    Build(text, aDoc, aError);
  }
  void ParseLines(const platform::rtl::TStringList& aLines, IDOMDocument& aDoc,
                  TZovDomParseErrorRecord& aError) override {
    Build(aLines.Text(), aDoc, aError);
  }

 private:
  static void Build(std::string text, IDOMDocument& aDoc, TZovDomParseErrorRecord& aError) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The shortest match is "<a/>" with four characters. The name lies between the first and the
    // last two: "<svg/>" has six, so three are taken from position 1.
    if (text.size() > 3 && text.front() == '<' && text.substr(text.size() - 2) == "/>") {
      aDoc.appendChild(aDoc.createElement(text.substr(1, text.size() - 3)));
      return;
    }
    // The order imitates a reader that fails midway: part of the tree is built, then the record is
    // filled, then the exception leaves. The record has to be complete before the throw, as the
    // caller reads it afterwards.
    aDoc.appendChild(aDoc.createComment("partial"));
    aError = {7, "file:x.svg", "Error reading : unexpected text", text, 3, 4, 42};
    throw Exception(aError.Reason);
  }
};

// The parser slot is shared by all documents, and FParser ends with the fixture. TearDown puts the
// previous parser back so that later tests do not reach a destroyed object.
class ZovDomPersist : public ::testing::Test {
 protected:
  void SetUp() override { FPrevious = ZovDomSetParser(&FParser); }
  void TearDown() override { ZovDomSetParser(FPrevious); }
  TStubParser FParser;
  IZovDomParser* FPrevious = nullptr;
};

TEST_F(ZovDomPersist, LoadsThroughTheInstalledParser) {
  auto doc = NewDocument();
  EXPECT_TRUE(doc->loadxml("<svg/>"));
  EXPECT_EQ(doc->documentElement()->nodeName(), "svg");
  EXPECT_EQ(doc->reason(), "");

  auto fromFile = NewDocument();
  EXPECT_TRUE(fromFile->load("good.svg"));
  // The name reaches the parser unchanged, without a path being added.
  EXPECT_EQ(FParser.LastFile, "good.svg");

  platform::rtl::TStringStream stream("<g/>");
  auto fromStream = NewDocument();
  EXPECT_TRUE(fromStream->loadFromStream(stream));
  EXPECT_EQ(fromStream->documentElement()->nodeName(), "g");
}

TEST_F(ZovDomPersist, SyntaxErrorAnswersFalseWithTheParserRecord) {
  auto doc = NewDocument();
  // The parser's exception does not leave loadxml; it becomes a false result, and the details are
  // read from the document.
  EXPECT_FALSE(doc->loadxml("<svg"));
  EXPECT_EQ(doc->errorCode(), 7);
  EXPECT_EQ(doc->reason(), "Error reading : unexpected text");
  EXPECT_EQ(doc->url(), "file:x.svg");
  EXPECT_EQ(doc->srcText(), "<svg");
  EXPECT_EQ(doc->line(), 3);
  EXPECT_EQ(doc->linepos(), 4);
  EXPECT_EQ(doc->filepos(), 42);
  EXPECT_EQ(doc->childNodes()->length(), 1);  // what was built stays

  // The next load starts with a clean record.
  EXPECT_TRUE(doc->loadxml("<svg/>"));
  EXPECT_EQ(doc->errorCode(), 0);
  EXPECT_EQ(doc->reason(), "");
}

TEST_F(ZovDomPersist, SavesTheWrittenText) {
  auto doc = NewDocument();
  doc->set_Version("1.0");
  doc->set_Encoding("UTF-16");
  doc->appendChild(doc->createElement("svg"));
  // The prolog is followed by CR LF, and an empty element is written with a space before the
  // slash.
  EXPECT_EQ(doc->xml(), "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<svg />");
  platform::rtl::TMemoryStream stream;
  doc->saveToStream(stream);
  std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
  // Saving leaves the position behind the written bytes, so the stream is rewound before it is
  // read back.
  stream.Seek(0, platform::rtl::TSeekOrigin::soBeginning);
  stream.Read(bytes.data(), stream.GetSize());
  ASSERT_GE(bytes.size(), 4u);
  // The length 4 is given because the expected bytes contain a zero: FF FE is the mark, and 3C 00
  // is "<" in little-endian order.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));  // UTF-16 LE with its mark
}

TEST(ZovDomNoParser, LoadingWithoutParserIsAnError) {
  // A missing parser is a setup error and throws, unlike a syntax error, which answers false.
  // EXPECT_THROW catches the exception, so the line that restores the previous parser is still
  // reached.
  IZovDomParser* previous = ZovDomSetParser(nullptr);
  auto doc = NewDocument();
  EXPECT_THROW(doc->loadxml("<svg/>"), EDOMError);
  ZovDomSetParser(previous);
}

}  // namespace
}  // namespace vekt
