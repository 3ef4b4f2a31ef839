/*
 * Checks how SVG elements turn DOM attributes into typed ones, and that a change made on either
 * side reaches the other. A test loads a small document through the fixture, fetches elements by
 * id, then compares the typed list, the DOM and the lines collected by the test root. Several
 * tests ask for the attribute list before editing, so that the edit meets a list already in use.
 * Later tests turn to base URLs, identity and structure, and elements that have no SVG document or
 * have been dropped from theirs.
 */
#include <gtest/gtest.h>

#include "tests/Common/Elements/elements_fixture.h"

namespace vekt::test {
namespace {

// Leaves the root element open, so a test appends its children and the closing tag. The xlink
// prefix is declared here because fragments use it; xml: needs no declaration in XML.
constexpr const char* kSvgOpen =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">";

std::string ValueText(TSVGAttributeDict& aDict, const std::string& aKey) {
  auto it = aDict.find(aKey);
  return it == aDict.end() ? std::string("<none>") : it->second->GetNodeValue();
}

TEST_F(ElementsTest, ParsedAttributesBecomeTypedAttributes) {
  Load(std::string(kSvgOpen) +
       "<g id='g' fill='red' opacity='abc' stroke='nonsense' foo='bar' class='c' "
       "xml:space='preserve'/></svg>");
  TSVGAttributeDict& list = Get("g").GetAttributeList();
  EXPECT_EQ(ValueText(list, "fill"), "red");
  EXPECT_EQ(ValueText(list, "class"), "c");
  // Typed attributes are keyed by local name, so xml:space is looked up as space.
  EXPECT_EQ(ValueText(list, "space"), "preserve");
  // Values that do not read are left out and logged; unknown names are
  // dropped silently.
  EXPECT_FALSE(list.count("opacity"));
  EXPECT_FALSE(list.count("stroke"));
  EXPECT_FALSE(list.count("foo"));
  // Comparing the whole list also proves that foo and the valid attributes logged nothing. The
  // order is that of the markup, opacity before stroke.
  EXPECT_EQ(Root->Log, (std::vector<std::string>{"Invalid attribute value opacity = abc",
                                                  "Invalid attribute value stroke = nonsense"}));

  RefPtr<ISVGAttribute> attr;
  // The single lookup must agree with the list: a value that was rejected counts as absent, not as
  // present with a default.
  EXPECT_TRUE(Get("g").TryGetAttribute("fill", attr));
  EXPECT_FALSE(Get("g").TryGetAttribute("opacity", attr));
}

TEST_F(ElementsTest, AnAttributeWithoutPrefixWinsOverPrefixedOnesOfTheSameName) {
  Load(std::string(kSvgOpen) +
       "<use id='a' href='#plain' xlink:href='#xlink'/><use id='b' xlink:href='#xlink' href='#plain'/>"
       "<use id='d' xlink:href='#xlink'/></svg>");
  // Element a has the plain name first and b has it last, so a result that hung on attribute order
  // would fail for one of them.
  for (const char* id : {"a", "b"}) EXPECT_EQ(ValueText(Get(id).GetAttributeList(), "href"), "#plain") << id;
  EXPECT_EQ(ValueText(Get("d").GetAttributeList(), "href"), "#xlink");

  // Also when either is set, changed or removed later, through the element
  // or on the DOM.
  TSVGElement& a = Get("a");
  // Neither way of writing the prefixed attribute may displace #plain, yet the last value written,
  // #other2, has to be kept, because it shows once the plain one goes.
  a.SetAttribute("xlink:href", std::string("#other"));
  a.SetAttributeNS("xlink:href", SXLinkNamespaceURI, std::string("#other2"));
  EXPECT_EQ(ValueText(a.GetAttributeList(), "href"), "#plain");
  // A nullopt value removes the attribute. The prefixed one then takes over with its current
  // value, #other2, not the #xlink it was loaded with.
  a.SetAttribute("href", std::nullopt);
  EXPECT_EQ(ValueText(a.GetAttributeList(), "href"), "#other2");
  a.SetAttributeNS("href", "", std::string("#back"));
  EXPECT_EQ(ValueText(a.GetAttributeList(), "href"), "#back");
  // Removes the node through the DOM list, bypassing the element's setters, and must lead to the
  // same fallback.
  a.AttributeList()->Remove(RefPtr<IXMLNode>(a.FindAttributeNode("href")));
  EXPECT_EQ(ValueText(a.GetAttributeList(), "href"), "#other2");
  a.SetAttributeNS("xlink:href", SXLinkNamespaceURI, std::nullopt);
  // With both forms gone the key itself disappears; no stale value stays behind.
  EXPECT_FALSE(a.GetAttributeList().count("href"));
  TSVGElement& d = Get("d");
  // The reverse start: d was loaded with the prefixed form alone. A plain one added later takes
  // over, and a later write to the prefixed one does not win it back.
  d.SetAttribute("href", std::string("#plain"));
  d.SetAttribute("xlink:href", std::string("#xlink2"));
  EXPECT_EQ(ValueText(d.GetAttributeList(), "href"), "#plain");
}

TEST_F(ElementsTest, NamespaceDeclarationsAreNotReadAsAttributesOfTheirPrefix) {
  // Drawing programs declare prefixes such as x: on the root; the URI is no
  // value of an x attribute and must neither set one nor be logged as invalid.
  Load("<svg id='s' xmlns='http://www.w3.org/2000/svg' xmlns:x='http://ns.example/x/1.0/'>"
       "<g id='g' xmlns:opacity='urn:o' xmlns:fill='urn:f' fill='red'/></svg>");
  EXPECT_FALSE(Get("s").GetAttributeList().count("x"));
  TSVGAttributeDict& list = Get("g").GetAttributeList();
  EXPECT_FALSE(list.count("opacity"));
  EXPECT_EQ(ValueText(list, "fill"), "red");
  // The streamed text is evaluated when the check fails, so front() is not called on an empty log.
  EXPECT_TRUE(Root->Log.empty()) << Root->Log.front();
}

TEST_F(ElementsTest, SetAttributeKeepsTypedAttributeAndDomInStep) {
  Load(std::string(kSvgOpen) + "<g id='g' fill='red'/></svg>");
  TSVGElement& g = Get("g");
  g.GetAttributeList();

  g.SetAttribute("fill", std::string("blue"));
  EXPECT_EQ(ValueText(g.GetAttributeList(), "fill"), "blue");
  // A prefixed name is stored under its local name.
  g.SetAttribute("xml:space", std::string("preserve"));
  EXPECT_EQ(ValueText(g.GetAttributeList(), "space"), "preserve");
  // The DOM keeps the prefixed name while the typed list uses space, so each side is asked by its
  // own key.
  EXPECT_EQ(g.GetAttribute("xml:space"), "preserve");

  // An invalid value removes the typed attribute and logs once, with the
  // name as given.
  g.SetAttribute("fill", std::string("nonsense"));
  EXPECT_FALSE(g.GetAttributeList().count("fill"));
  g.SetAttribute("opacity", std::string("x1"));
  // Two lines in total: the earlier valid writes of blue and preserve logged nothing.
  EXPECT_EQ(Root->Log, (std::vector<std::string>{"Invalid attribute value fill = nonsense",
                                                  "Invalid attribute value opacity = x1"}));

  g.SetAttribute("xml:space", std::nullopt);
  EXPECT_FALSE(g.GetAttributeList().count("space"));
  EXPECT_FALSE(g.HasAttribute("xml:space"));
}

TEST_F(ElementsTest, DomAttributeEditsReachTheTypedAttributes) {
  Load(std::string(kSvgOpen) + "<g id='g' fill='red'/></svg>");
  TSVGElement& g = Get("g");
  g.GetAttributeList();
  // Writes to the node itself rather than through SetAttribute, so the node has to pass the change
  // on to the element.
  g.FindAttributeNode("fill")->SetNodeValue("green");
  EXPECT_EQ(ValueText(g.GetAttributeList(), "fill"), "green");
  g.AttributeList()->Remove(RefPtr<IXMLNode>(g.FindAttributeNode("fill")));
  EXPECT_FALSE(g.GetAttributeList().count("fill"));
}

TEST_F(ElementsTest, InlineStyleKeepsTheLastValidDeclaration) {
  struct Case {
    const char* Style;
    const char* Fill;
    // Number of messages expected from this one case. For "fill:red;fill:nonsense" red stays and
    // the rejected second value gives one line.
    size_t LogLines;
  };
  const Case cases[] = {
      {"fill:red;fill:blue", "blue", 0},
      // A value that does not read drops its declaration, not an earlier one.
      {"fill:red;fill:nonsense", "red", 1},
      {"fill:red;unknown-prop:1;opacity:0.5", "red", 0},
      {"fill:red;{{{;opacity:1", "red", 0},  // the reader recovers after bad text
      // A declaration with no value declares nothing, also after an earlier one.
      {"fill:red;fill:", "red", 0},
      {"fill:red;fill: /* */ ;opacity:1", "red", 0},
      {"fill:", "<none>", 0},
  };
  for (const Case& c : cases) {
    // The log belongs to the root, which lasts for the whole test, so it is emptied before each
    // load to count one case at a time.
    Root->Log.clear();
    Load(std::string(kSvgOpen) + "<g id='g' style='" + c.Style + "'/></svg>");
    TSVGElement& g = Get("g");
    g.GetAttributeList();
    EXPECT_EQ(ValueText(g.GetInlineStyle(), "fill"), c.Fill) << c.Style;
    EXPECT_EQ(Root->Log.size(), c.LogLines) << c.Style;
  }
  EXPECT_EQ(ValueText(Get("g").GetInlineStyle(), "unknown-prop"), "<none>");
  // Still works on the document of the last case. The message names the property, fill, and not
  // the style attribute that carried it.
  Get("g").SetAttribute("style", std::string("fill:red;fill:nonsense"));
  EXPECT_EQ(Root->Log.back(), "Invalid attribute value fill = nonsense");
}

TEST_F(ElementsTest, EventAttributesRegisterListeners) {
  Load(std::string(kSvgOpen) + "<g id='g' onclick='go()' onmouseover='hi()'/></svg>");
  TSVGElement& g = Get("g");
  g.GetAttributeList();
  EXPECT_TRUE(g.GetHasEvents());
  TSVGEventTypeSet types = g.CheckEventTypes();
  EXPECT_TRUE(types.Contains(etClick));
  EXPECT_TRUE(types.Contains(etMouseOver));
  g.SetAttribute("onclick", std::nullopt);
  g.SetAttribute("onmouseover", std::nullopt);
  // Checked after both listeners have been withdrawn, since a remaining one would still count as
  // an event.
  EXPECT_FALSE(g.GetHasEvents());
}

TEST_F(ElementsTest, BaseUrlComesFromTheNearestNonEmptyXmlBase) {
  Load(std::string(kSvgOpen) +
       "<g id='a' xml:base='http://host/dir/'><g id='b' xml:base=''><g id='c'/></g>"
       "<g id='d' xml:base='file:///other/'/></g><g id='e'/></svg>");
  // The search climbs from c, passes over b because its xml:base is empty, and stops at a.
  EXPECT_EQ(Get("c").FindBaseUrl().GetHost(), "host");
  EXPECT_EQ(Get("c").GetBaseIri().GetHost(), "host");
  // The nearer base of d replaces that of a. The expected path also goes through TSVGIri::Create,
  // so both sides are normalised alike.
  EXPECT_EQ(Get("d").FindBaseUrl().GetPath(), TSVGIri::Create("file:///other/").GetPath());
  // Element e is a sibling of a, not a descendant, so no base applies and the result is empty.
  EXPECT_TRUE(Get("e").FindBaseUrl().IsEmpty());
}

TEST_F(ElementsTest, IdentityAndStructure) {
  Load(std::string(kSvgOpen) + "<g id='g'><desc id='d'>text</desc><title/></g></svg>");
  // An element's IRI joins the document's path with its own id as fragment, so the document needs
  // an IRI first.
  Doc->SetIri(TSVGIri::Create("file:///dir/a.svg"));
  EXPECT_EQ(Get("g").GetIri().GetFragment(), "g");
  EXPECT_EQ(Get("g").GetIri().GetPath(), Doc->GetIri().GetPath());
  EXPECT_FALSE(Get("g").GetIsDocumentElement());
  auto* svg = dynamic_cast<TSVGElement*>(Doc->GetDocumentElement().get());
  ASSERT_TRUE(svg);
  EXPECT_TRUE(svg->GetIsDocumentElement());
  EXPECT_EQ(Get("g").GetDoc().get(), static_cast<ISVGXMLDocument*>(Doc.get()));
  EXPECT_TRUE(Get("g").GetIsConnected());
  // Containers are empty when all their element children are.
  EXPECT_TRUE(Get("g").IsEmpty(Root.get()));
  EXPECT_TRUE(Get("g").HasChildElements());
  EXPECT_FALSE(Get("d").HasChildElements());

  Get("g").RootVersionInc();
  EXPECT_EQ(Root->Version, 1);

  // Clearing keeps the id and type but drops children and attributes.
  Get("g").GetAttributeList();
  Get("g").Clear();
  EXPECT_EQ(Get("g").GetChildNodes()->GetCount(), 0);
  // Uses Find, as Get throws for a missing id. The cleared child must also be gone from the
  // document's id lookup.
  EXPECT_FALSE(Find("d"));
  EXPECT_EQ(Get("g").GetID(), "g");
}

TEST_F(ElementsTest, AnElementOutsideAnSvgDocumentOnlyUpdatesItsId) {
  RefPtr<platform::xml::TXMLDocument> plain = MakeRef<platform::xml::TXMLDocument>();
  // Binds g in the SVG namespace to TSVGElement inside a plain XML document, which gives an SVG
  // element without an SVG document around it.
  plain->RegisterDocBinding("g", platform::xml::XMLNodeClassOf<TSVGElement>, SSVGNamespaceURI);
  plain->LoadFromXML(std::string(kSvgOpen) + "<g id='a' opacity='bad'/></svg>");
  // Index 0 is the g, as no white space stands between the tags. The raw pointer relies on plain
  // keeping the tree alive.
  IXMLNode* g = plain->GetDocumentElement()->GetChildNodes()->Get(0).get();
  auto* element = dynamic_cast<TSVGElement*>(g);
  ASSERT_TRUE(element);
  EXPECT_EQ(element->GetID(), "a");
  element->SetID("b");
  EXPECT_EQ(element->GetID(), "b");
  EXPECT_FALSE(element->GetDoc());
  // The invalid opacity goes unreported, because the element has no SVG document to log through.
  EXPECT_TRUE(Root->Log.empty());
}

TEST_F(ElementsTest, AttributesOutlivingTheirElementNoLongerCallIt) {
  RefPtr<ISVGAttribute> kept;
  {
    Load(std::string(kSvgOpen) + "<g id='g' fill='red'/></svg>");
    // Takes a reference of its own, so the attribute survives when the next load throws its
    // element away.
    kept = Get("g").GetAttributeList().at("fill");
    Doc->LoadFromXML(std::string(kSvgOpen) + "</svg>");
  }
  // The write must store the value without calling back into the element, which is no longer
  // there.
  kept->SetNodeValue("blue");
  EXPECT_EQ(kept->GetNodeValue(), "blue");
}

}  // namespace
}  // namespace vekt::test
