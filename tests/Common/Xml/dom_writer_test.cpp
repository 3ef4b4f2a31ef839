/*
 * Checks how DOM trees become XML text and how DOM nodes are copied into a TXMLDocument. The
 * formatter tests build trees by hand or parse them, then compare the written string in full or in
 * part. The round-trip tests write a parsed document, parse the result and compare again, which
 * catches output that looks right but reads back differently. Many expectations turn on one split:
 * content below a text element stays untouched, while elsewhere blanks are trimmed and indentation
 * may be added. The import tests share a fixture holding an active target document and inspect its
 * node objects and underlying DOM.
 */
#include "Common/Xml/DomWriter.h"

#include <gtest/gtest.h>

#include "Common/Xml/Dom.h"
#include "Common/Xml/SaxParser.h"

namespace vekt {
namespace {

namespace xml = platform::xml;
const std::string kSvgNS = "http://www.w3.org/2000/svg";

// Empty names and a null document type give a document without a root, so the caller appends its
// own nodes in the order it needs.
RefPtr<IDOMDocument> NewDocument() {
  return ZovDomVendor()->DOMImplementation()->createDocument("", "", nullptr);
}

// Uses a fresh formatter per call, so depth and output from an earlier write cannot leak into the
// next. Passing false leaves the option set empty, which gives the compact form.
std::string Write(const RefPtr<IDOMNode>& node, bool indented = true) {
  TSVGXmlFormatter formatter(indented ? TSVGXmlFormatOptions{foIndented} : TSVGXmlFormatOptions{});
  formatter.WriteNode(node);
  return formatter.ToString();
}

// <?xml version="1.0"?> <svg><g><rect/></g><text>Hello <tspan>World</tspan></text></svg>
RefPtr<IDOMDocument> SampleDocument() {
  RefPtr<IDOMDocument> doc = NewDocument();
  Supports<IDOMXMLProlog>(doc)->set_Version("1.0");
  auto svg = doc->createElementNS(kSvgNS, "svg");
  doc->appendChild(svg);
  auto g = doc->createElementNS(kSvgNS, "g");
  // A blank node outside any text element. Neither expected string shows it, so the line breaks in
  // the indented output come from the formatter and not from this node.
  svg->appendChild(svg->ownerDocument()->createTextNode("\n  "));
  svg->appendChild(g);
  g->appendChild(doc->createElementNS(kSvgNS, "rect"));
  auto text = doc->createElementNS(kSvgNS, "text");
  svg->appendChild(text);
  text->appendChild(doc->createTextNode("Hello "));
  auto tspan = doc->createElementNS(kSvgNS, "tspan");
  text->appendChild(tspan);
  tspan->appendChild(doc->createTextNode("World"));
  return doc;
}

TEST(SvgXmlFormatter, IndentsElementsAndKeepsTextElementsAsRead) {
  RefPtr<IDOMDocument> doc = SampleDocument();
  // Indented output breaks lines with CRLF, uses two spaces per level, puts a blank before "/>"
  // and ends without a line break. No xmlns appears although the elements have a namespace,
  // because the tree holds no such attribute.
  EXPECT_EQ(Write(doc),
            "<?xml version=\"1.0\"?>\r\n"
            "<svg>\r\n"
            "  <g>\r\n"
            "    <rect />\r\n"
            "  </g>\r\n"
            "  <text>Hello <tspan>World</tspan></text>\r\n"
            "</svg>");
  EXPECT_EQ(Write(doc, false),
            "<?xml version=\"1.0\"?><svg><g><rect/></g><text>Hello <tspan>World</tspan></text></svg>");
}

TEST(SvgXmlFormatter, EscapesValuesSoTheOutputIsWellFormed) {
  RefPtr<IDOMDocument> doc = NewDocument();
  auto g = doc->createElement("g");
  // In attribute values the quote, ampersand and "<" are escaped, while ">" is legal there and
  // stays as it is.
  g->setAttribute("title", "a\"b&c<d>e");
  // A parser turns raw line feeds, tabs and carriage returns in an attribute into spaces, so they
  // have to be written as character references to survive.
  g->setAttribute("d", "M0 0\nL1\t1\r");
  // The outer blanks are trimmed even in compact form. XML forbids "]]>" in character data, so the
  // ">" after "]]" is escaped while the one closing "<z>" stays.
  g->appendChild(doc->createTextNode("  x & y ]]> <z>  "));
  // A comment may not contain "--" or end in "-", so blanks are inserted: "a--b-" becomes "a- -b-
  // ".
  g->appendChild(doc->createComment("a--b-"));
  // "]]>" would end the section early, so it is split across two: the first holds "p]]" and the
  // second ">q<&". Joined, they give the original value.
  g->appendChild(doc->createCDATASection("p]]>q<&"));
  // "?>" would close the instruction, so a blank separates the two characters.
  g->appendChild(doc->createProcessingInstruction("pi", "x?>y"));
  EXPECT_EQ(Write(g, false),
            "<g title=\"a&quot;b&amp;c&lt;d>e\" d=\"M0 0&#10;L1&#9;1&#13;\">"
            "x &amp; y ]]&gt; &lt;z>"
            "<!--a- -b- -->"
            "<![CDATA[p]]]]><![CDATA[>q<&]]>"
            "<?pi x? >y?>"
            "</g>");
}

TEST(SvgXmlFormatter, TrimsOrDropsTextOutsideTextElements) {
  RefPtr<IDOMDocument> doc = NewDocument();
  auto style = doc->createElement("style");
  // A node of blanks alone must vanish entirely; otherwise an empty line would precede desc.
  style->appendChild(doc->createTextNode(" \t\r\n"));
  auto desc = doc->createElement("desc");
  desc->appendChild(doc->createTextNode("\n  words  \n"));
  style->appendChild(desc);
  EXPECT_EQ(Write(style), "<style>\r\n  <desc>\r\n    words\r\n  </desc>\r\n</style>");
}

// Below a text element nothing is added or trimmed at any depth (an a, a
// group, a comment, CDATA): the written text reads back as the same text,
// also when only that part is written.
TEST(SvgXmlFormatter, KeepsEverythingBelowTextElementsAsRead) {
  const std::string cases[] = {
      "<text>Hello<a href=\"#x\">World</a>!</text>",
      "<text>A<a><tspan>B</tspan><g><desc> C </desc></g></a> D </text>",
      "<text>A<!--note-->B<![CDATA[C]]>E</text>",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    auto doc = NewDocument();
    ASSERT_TRUE(Supports<IDOMPersist>(doc)->loadxml("<svg><g/>" + text + "</svg>"))
        << Supports<IDOMParseError>(doc)->reason();
    const std::string written = Write(doc->documentElement());
    // The sibling g is indented, which proves that formatting is on, yet the text element must
    // appear verbatim on its line, with the next break after its end tag.
    EXPECT_NE(written.find("<g />\r\n  " + text + "\r\n</svg>"), std::string::npos) << written;
    // The second child of the text element: the a element in the first two cases, the comment in
    // the third. Written alone, it must still be recognised as lying below a text element, or the
    // nested elements of the second case would be indented.
    RefPtr<IDOMNode> inner = doc->documentElement()->lastChild()->childNodes()->item(1);
    EXPECT_NE(text.find(Write(inner)), std::string::npos) << Write(inner);
  }
}

TEST(SvgXmlFormatter, DocumentTypeAndIndentHelpers) {
  RefPtr<IDOMDocument> doc = NewDocument();
  auto zov = RefPtr<TZovDomDocument>(dynamic_cast<TZovDomDocument*>(doc.get()));
  // Appended before a root exists, so the name svg cannot be known at this point.
  doc->appendChild(zov->createDocumentTypeNode());
  doc->appendChild(doc->createElement("svg"));
  // The unnamed document type takes the root element's name.
  EXPECT_EQ(Write(doc), "<!DOCTYPE svg >\r\n<svg />");

  TSVGXmlFormatter formatter(TSVGXmlFormatOptions{foIndented}, 64);
  formatter.WriteIndent(true);  // nothing written yet: no line break
  formatter.IndentInc();
  formatter.WriteString("a");
  formatter.WriteIndent(true);
  formatter.IndentDec();
  // Two decrements against one increment take the depth to -1, which must act like zero instead of
  // producing a bad space count.
  formatter.IndentDec();
  formatter.WriteIndent(false);  // negative depth: no spaces
  EXPECT_EQ(formatter.ToString(), "a\r\n  ");
  // The prefix does not matter, as the local name decides. The match is case-sensitive, so "Text"
  // is refused, and null is answered with false.
  EXPECT_TRUE(TSVGXmlFormatter::IsTextElement(doc->createElementNS(kSvgNS, "svg:flowPara").get()));
  EXPECT_FALSE(TSVGXmlFormatter::IsTextElement(doc->createElement("Text").get()));
  EXPECT_FALSE(TSVGXmlFormatter::IsTextElement(nullptr));
}

TEST(SvgXmlFormatter, WritesDeepTreesWithoutRecursion) {
  RefPtr<IDOMDocument> doc = NewDocument();
  RefPtr<IDOMNode> root = doc->createElement("g");
  RefPtr<IDOMNode> leaf = root;
  const int depth = 100000;
  // appendChild returns the added node, so leaf moves one level down on each pass and the tree
  // becomes a single chain.
  for (int i = 0; i < depth; ++i) leaf = leaf->appendChild(doc->createElement("g"));
  // Compact form matters here: with indentation, the leading spaces at this depth would add up to
  // roughly 20 GB.
  std::string text = Write(root, false);
  // Each of the 100000 outer elements takes 7 characters, "<g>" and "</g>", and the innermost
  // "<g/>" takes 4, giving 700004. The innermost one starts after 100000 opening tags, at offset
  // 300000.
  EXPECT_EQ(text.size(), static_cast<size_t>(depth) * 7 + 4);
  EXPECT_EQ(text.substr(static_cast<size_t>(depth) * 3, 8), "<g/></g>");
}

TEST(SvgXmlFormatter, WrittenTextParsesBackToTheSameTree) {
  RegisterSaxParser();
  const std::string source =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\">\n"
      "  <!-- note -->\n"
      "  <g id=\"a&amp;b\" title=\"say &quot;hi&quot; &lt;now&gt;&#10;twice\">\n"
      "    <rect width=\"10\"/>\n"
      "    <desc>  x &amp; y &lt; z ]]&gt;  </desc>\n"
      "  </g>\n"
      "  <text x=\"1\">  A &amp; <tspan> B </tspan>C</text>\n"
      "  <style><![CDATA[rect { fill: red }]]></style>\n"
      "</svg>\n";
  auto first = NewDocument();
  ASSERT_TRUE(Supports<IDOMPersist>(first)->loadxml(source)) << Supports<IDOMParseError>(first)->reason();
  const std::string written = Supports<IDOMPersist>(first)->xml();
  auto second = NewDocument();
  ASSERT_TRUE(Supports<IDOMPersist>(second)->loadxml(written))
      << Supports<IDOMParseError>(second)->reason() << "\n" << written;
  // Writing must reach a fixed point after one pass. If added indentation were kept as content,
  // the blanks would grow with each round trip.
  EXPECT_EQ(Supports<IDOMPersist>(second)->xml(), written);

  auto g = Supports<IDOMElement>(second->getElementsByTagName("g")->item(0));
  EXPECT_EQ(g->getAttribute("id"), "a&b");
  // The line feed survives because it was written as a reference; written raw, it would read back
  // as a space.
  EXPECT_EQ(g->getAttribute("title"), "say \"hi\" <now>\ntwice");
  // Outside text elements the text moves to its own indented line.
  const std::string desc = second->getElementsByTagName("desc")->item(0)->firstChild()->nodeValue();
  // The text sits at depth 3 (svg, g, desc), hence six spaces. The search uses a bare line feed
  // because the parser turns CRLF into one.
  EXPECT_NE(desc.find("\n      x & y < z ]]>"), std::string::npos) << desc;
  RefPtr<IDOMNode> text = second->getElementsByTagName("text")->item(0);
  EXPECT_EQ(text->firstChild()->nodeValue(), "  A & ");
  EXPECT_EQ(Supports<IDOMXMLProlog>(second)->get_Encoding(), "UTF-8");
}

// Read, written and read again, a document keeps what the first read found:
// processing-instruction data of any form, the identifiers and entity
// declarations of its document type, and a carriage return given as a
// reference in text, which read back raw would be a line feed.
TEST(SvgXmlFormatter, ReadWriteReadKeepsEveryNodeKind) {
  RegisterSaxParser();
  // In the carriage return case, the raw "\r\n" and "\r" are read as line feeds, while "&#13;"
  // yields a real carriage return that has to be written as a reference again. The document type
  // cases also pin the quote style: single-quoted literals stay single-quoted.
  const struct {
    const char* Source;
    const char* Written;  // a part of the written text
  } cases[] = {
      {"<?pi D?><?php echo 1; ?><svg/>", "<?pi D?><?php echo 1; ?>"},
      {"<?xml-stylesheet href=\"a'b.css\" type=\"text/css\"?><svg/>",
       "<?xml-stylesheet href=\"a'b.css\" type=\"text/css\"?>"},
      {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" 'x.dtd'><svg/>",
       "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" 'x.dtd'>"},
      {"<!DOCTYPE svg [<!ENTITY e \"v&amp;'x\"><!ENTITY q '\"'><!ENTITY f SYSTEM \"f.png\" NDATA png>]>"
       "<svg>&e;&q;</svg>",
       "<!DOCTYPE svg [\r\n  <!ENTITY e \"v&amp;'x\">\r\n  <!ENTITY q '\"'>\r\n"
       "  <!ENTITY f SYSTEM \"f.png\" NDATA png>\r\n]>"},
      {"<svg><text>a&#13;&#10;b\r\nc\rd</text></svg>", "<text>a&#13;\nb\nc\nd</text>"},
      {"<svg a=\"q&quot;'&lt;&amp;&#9;&#10;&#13;\xC3\xA9\"><!-- c --><![CDATA[x]]]]><![CDATA[>y]]></svg>",
       "a=\"q&quot;'&lt;&amp;&#9;&#10;&#13;\xC3\xA9\""},
  };
  // Kinds, names and values, in document order; text outside text elements
  // without the blanks the indentation adds.
  const auto dump = [](const RefPtr<IDOMDocument>& aDoc) {
    std::string out;
    // A lambda cannot name itself, so it receives itself as aSelf in order to recurse.
    const auto walk = [&](auto& aSelf, IDOMNode* aNode, bool aInText) -> void {
      std::string value = aNode->nodeValue();
      if (aNode->nodeType() == xml::TEXT_NODE && !aInText) {
        // For a value of blanks alone the search returns npos and erase clears the string. The
        // next line then computes npos + 1, which wraps to 0, and erasing from 0 in an empty
        // string is harmless.
        value.erase(0, value.find_first_not_of(" \r\n"));
        value.erase(value.find_last_not_of(" \r\n") + 1);
        if (value.empty()) return;
      }
      out += std::to_string(aNode->nodeType()) + " " + aNode->nodeName() + "=" + value;
      if (auto entity = Supports<xml::IDOMEntity>(RefPtr<IDOMNode>(aNode)))
        out += " " + entity->publicId() + "|" + entity->systemId() + "|" + entity->notationName();
      // Null for kinds without attributes. Items are dumped in index order, so a changed attribute
      // order counts as a difference.
      if (IDOMNamedNodeMap* attributes = aNode->attributes())
        for (int i = 0; i < attributes->length(); ++i)
          out += " " + attributes->item(i)->nodeName() + "=" + attributes->item(i)->nodeValue();
      out += "\n";
      IDOMNodeList* children = aNode->childNodes();
      // Once an ancestor is named "text" the flag stays true further down, so blanks inside a
      // nested tspan are compared exactly.
      for (int i = 0; children && i < children->length(); ++i)
        aSelf(aSelf, children->item(i).get(), aInText || aNode->nodeName() == "text");
    };
    walk(walk, aDoc.get(), false);
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Source);
    auto first = NewDocument();
    ASSERT_TRUE(Supports<IDOMPersist>(first)->loadxml(c.Source)) << Supports<IDOMParseError>(first)->reason();
    const std::string written = Supports<IDOMPersist>(first)->xml();
    EXPECT_NE(written.find(c.Written), std::string::npos) << written;
    auto second = NewDocument();
    ASSERT_TRUE(Supports<IDOMPersist>(second)->loadxml(written))
        << Supports<IDOMParseError>(second)->reason() << "\n" << written;
    // Comparing trees rather than strings exposes content lost in the first write, which comparing
    // two written texts would miss.
    EXPECT_EQ(dump(second), dump(first)) << written;
  }
}

// --- XMLImportNode -----------------------------------------------------------

class TRectNode : public xml::TXMLNode {
 public:
  using TXMLNode::TXMLNode;
};

// Provides an active document whose svg root already has one desc child, so a test can tell
// whether an import landed before or after existing content.
class XmlImportNode : public ::testing::Test {
 protected:
  void SetUp() override {
    FDoc = MakeRef<xml::TXMLDocument>();
    FDoc->SetDOMVendor(ZovDomVendor());
    // Binds rect in the SVG namespace to TRectNode before any nodes are created, so an imported
    // rect should come out as that class.
    FDoc->RegisterDocBinding("rect", xml::XMLNodeClassOf<TRectNode>, kSvgNS);
    FDoc->SetActive(true);
    FDoc->SetDocumentElement(FDoc->CreateElement("svg", kSvgNS));
    FRoot = FDoc->GetDocumentElement();
    FRoot->AddChild("desc", kSvgNS);
  }
  // Declared before FRoot and therefore destroyed after it, since members are released in reverse
  // order.
  RefPtr<xml::TXMLDocument> FDoc;
  RefPtr<xml::IXMLNode> FRoot;
};

TEST_F(XmlImportNode, DeepCopyUsesTheDocumentNodeClasses) {
  RefPtr<IDOMDocument> source = NewDocument();
  auto g = source->createElementNS(kSvgNS, "g");
  g->setAttribute("id", "group");
  auto rect = source->createElementNS(kSvgNS, "rect");
  rect->setAttributeNS("http://www.w3.org/1999/xlink", "xlink:href", "#a");
  g->appendChild(rect);
  g->appendChild(source->createTextNode("tail"));
  g->appendChild(source->createProcessingInstruction("skip", "me"));

  std::vector<std::string> seen;
  XMLImportNode(g, FRoot.get(), true, 0,
                [&seen](xml::IXMLNode& element) { seen.push_back(element.GetLocalName()); });
  // The callback runs for elements, parent before child, and not for the text node.
  EXPECT_EQ(seen, (std::vector<std::string>{"g", "rect"}));
  xml::IXMLNodeList* children = FRoot->GetChildNodes();
  ASSERT_EQ(children->GetCount(), 2);
  RefPtr<xml::IXMLNode> copy = children->Get(0);  // index 0: before desc
  EXPECT_EQ(copy->GetNodeName(), "g");
  EXPECT_EQ(copy->GetAttribute("id"), "group");
  EXPECT_EQ(copy->GetParentNode(), FRoot.get());
  // The source g has three children; the processing instruction is skipped, leaving rect and the
  // text.
  ASSERT_EQ(copy->GetChildNodes()->GetCount(), 2);
  RefPtr<xml::IXMLNode> copiedRect = copy->GetChildNodes()->Get(0);
  EXPECT_NE(dynamic_cast<TRectNode*>(copiedRect.get()), nullptr);
  // Looked up by local name and namespace, so the copy must keep the attribute's namespace and not
  // just its prefixed name.
  EXPECT_EQ(copiedRect->GetAttributeNS("href", "http://www.w3.org/1999/xlink"), "#a");
  EXPECT_EQ(copy->GetChildNodes()->Get(1)->GetText(), "tail");
  // The DOM of the target document holds the copy too.
  EXPECT_EQ(FRoot->GetDOMNode()->firstChild(), copy->GetDOMNode());
}

TEST_F(XmlImportNode, ShallowCopiesAndSkippedKinds) {
  RefPtr<IDOMDocument> source = NewDocument();
  auto rect = source->createElementNS(kSvgNS, "rect");
  rect->appendChild(source->createElementNS(kSvgNS, "title"));
  // With deep set to false the title child is left behind, and index -1 appends after desc.
  XMLImportNode(rect, FRoot.get(), false, -1);
  XMLImportNode(source->createProcessingInstruction("xml-stylesheet", "href='a'"), FRoot.get(),
                true, -1);
  XMLImportNode(source->createComment("note"), FRoot.get(), true, -1);
  xml::IXMLNodeList* children = FRoot->GetChildNodes();
  // desc, rect and the comment. The processing instruction adds nothing even when it is the node
  // passed in directly.
  ASSERT_EQ(children->GetCount(), 3);
  EXPECT_EQ(children->Get(1)->GetNodeName(), "rect");
  EXPECT_FALSE(children->Get(1)->GetHasChildNodes());
  EXPECT_EQ(children->Get(2)->GetNodeType(), xml::ntComment);
}

}  // namespace
}  // namespace vekt
