/*
 * SVG text is parsed into a DOM document, and the tests then inspect the tree, the parser's error
 * record or both. Input arrives as a file name, a stream, an IRI or a fragment for an existing
 * node; ParseText wraps the stream form for short literals. Some tests reuse one parser over
 * several inputs, because namespace bindings and error fields of one run must not affect the next.
 * Dump turns a tree into text, so that namespaces can be searched for and two trees compared.
 */
#include "Common/Xml/SaxParser.h"

#include <gtest/gtest.h>

#include "tests/TestPaths.h"

#include "Common/Xml/DomWriter.h"
#include "platform/rtl/ModuleResources.h"

namespace vekt {
namespace {

namespace xml = platform::xml;
using platform::rtl::TStringList;
using platform::rtl::TStringStream;

const std::string kSvgNS = SSVGNamespaceURI;
const std::string kXLinkNS = SXLinkNamespaceURI;
const std::string kXmlnsNS = xml::SXMLNSNamespaceURI;
const std::string kInkscapeNS = "http://www.inkscape.org/namespaces/inkscape";
const std::string kSodipodiNS = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";

std::string DataFile(const std::string& name) {
  return std::string(VEKT_TEST_DATA_DIR) + "/xml/" + name;
}

// Empty names give a document without a root element, so what a test finds in it was put there by
// the parser.
RefPtr<IDOMDocument> NewDocument() {
  return ZovDomVendor()->DOMImplementation()->createDocument("", "", nullptr);
}

// Pass a parser to use its handlers or to read its error fields afterwards; otherwise a fresh one
// is used. When parsing throws, the partly built document is lost to the caller, so tests that
// need it call Parse themselves.
RefPtr<IDOMDocument> ParseText(const std::string& text, TSVGSaxParser* parser = nullptr) {
  RefPtr<IDOMDocument> doc = NewDocument();
  TSVGSaxParser local;
  TStringStream stream(text);
  (parser ? *parser : local).Parse(stream, *doc, nullptr);
  return doc;
}

// A missing id is reported by name and null is returned, since EXPECT_TRUE does not end the test.
RefPtr<IDOMElement> ElementById(const RefPtr<IDOMDocument>& doc, const std::string& id) {
  RefPtr<IDOMElement> element = doc->getElementById(id);
  EXPECT_TRUE(element) << id;
  return element;
}

// A canonical dump of a subtree: kinds, names, namespaces, values and
// attributes in order, one node per line.
// With trimText, text outside the text elements is trimmed and blank text
// left out, as the writer does.
void Dump(IDOMNode& node, std::string& out, bool trimText, int depth = 0) {
  std::string value = node.nodeValue();
  if (trimText && node.nodeType() == xml::TEXT_NODE &&
      !TSVGXmlFormatter::IsTextElement(node.parentNode().get())) {
    // For \" a b \" the first kept character is at 1 and the last at 3, so substr(1, 3) leaves \"a
    // b\". Blank text returns before its line is started.
    const size_t first = value.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return;
    value = value.substr(first, value.find_last_not_of(" \t\r\n") + 1 - first);
  }
  out.append(static_cast<size_t>(depth) * 2, ' ');
  // NamespaceResolution searches the dump for an element's start, such as \"1 g {urn:d}\", where 1
  // is the node type of an element. A change to this layout has to be made there too.
  out += std::to_string(node.nodeType()) + " " + node.nodeName() + " {" + node.namespaceURI() +
         "} [" + value + "]";
  // The map is null for node kinds that have no attributes, such as text and comments.
  if (IDOMNamedNodeMap* attributes = node.attributes()) {
    for (int i = 0; i < attributes->length(); ++i) {
      RefPtr<IDOMNode> a = attributes->item(i);
      out += " " + a->nodeName() + "{" + a->namespaceURI() + "}=" + a->nodeValue();
    }
  }
  out += "\n";
  // Used without a null check, so a node without children has to answer with an empty list.
  IDOMNodeList* children = node.childNodes();
  for (int i = 0; i < children->length(); ++i)
    Dump(*children->item(i), out, trimText, depth + 1);
}

std::string Dump(const RefPtr<IDOMNode>& node, bool trimText = false) {
  std::string out;
  Dump(*node, out, trimText);
  return out;
}

TEST(SaxParser, EditorFileWithNamespacesMetadataAndCData) {
  RefPtr<IDOMDocument> doc = NewDocument();
  TSVGSaxParser parser;
  parser.Parse(DataFile("editor.svg"), *doc);

  // Prolog and the comment before the root are document children.
  auto prolog = Supports<IDOMXMLProlog>(doc);
  EXPECT_EQ(prolog->get_Version(), "1.0");
  EXPECT_EQ(prolog->get_Encoding(), "UTF-8");
  EXPECT_EQ(prolog->get_Standalone(), "no");
  bool sawComment = false;
  for (int i = 0; i < doc->childNodes()->length(); ++i)
    sawComment |= doc->childNodes()->item(i)->nodeType() == xml::COMMENT_NODE;
  EXPECT_TRUE(sawComment);

  RefPtr<IDOMElement> svg = doc->documentElement();
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg->namespaceURI(), kSvgNS);
  // The declaration xmlns:xlink is itself an attribute: its namespace is the one for xmlns, its
  // local name is xlink and its value is the bound URI.
  EXPECT_EQ(svg->getAttributeNS(kXmlnsNS, "xlink"), kXLinkNS);
  EXPECT_EQ(svg->getAttributeNS(kInkscapeNS, "version"), "1.2 (dc2aedaf03, 2022-05-15)");
  // Unprefixed attributes take the default namespace in scope.
  EXPECT_EQ(svg->getAttributeNS(kSvgNS, "width"), "210mm");

  RefPtr<IDOMElement> named = ElementById(doc, "base");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->namespaceURI(), kSodipodiNS);
  EXPECT_EQ(named->localName(), "namedview");
  EXPECT_EQ(named->getAttributeNS(kInkscapeNS, "zoom"), "0.35");

  RefPtr<IDOMElement> use = ElementById(doc, "use14");
  EXPECT_EQ(use->getAttributeNS(kXLinkNS, "href"), "#rect12");
  RefPtr<IDOMElement> circle = ElementById(doc, "circle16");
  EXPECT_EQ(circle->namespaceURI(), kSvgNS);
  // The node name keeps the prefix as written, although the namespace is the same as for an
  // unprefixed circle.
  EXPECT_EQ(circle->nodeName(), "svg:circle");

  RefPtr<IDOMNode> css = ElementById(doc, "style1")->firstChild();
  ASSERT_TRUE(css);
  // CDATA keeps its own node kind instead of becoming plain text, and the > inside it stays raw.
  EXPECT_EQ(css->nodeType(), xml::CDATA_SECTION_NODE);
  EXPECT_NE(css->nodeValue().find("rect > .b"), std::string::npos);

  RefPtr<IDOMElement> tspan = ElementById(doc, "tspan20");
  // The angle brackets are part of the text here, and the whole content sits in one text node
  // rather than in pieces.
  EXPECT_EQ(tspan->firstChild()->nodeValue(), "Hello <world>");
  // Looking up by namespace leaves out title elements that belong to SVG itself.
  RefPtr<IDOMNodeList> titles = doc->getElementsByTagNameNS("http://purl.org/dc/elements/1.1/", "title");
  ASSERT_EQ(titles->length(), 1);
  EXPECT_EQ(titles->item(0)->firstChild()->nodeValue(), "Caf\xC3\xA9 & Bar");

  TStringList stats;
  parser.ReportStatistics(stats);
  // IndexOf compares whole lines and gives -1 when there is no match. This check pins the position
  // as well, while the two below accept any place in the list.
  EXPECT_EQ(stats.IndexOf("Paths elements: 1"), 10);
  EXPECT_GE(stats.IndexOf("Stop elements: 2"), 0);
  EXPECT_GE(stats.IndexOf("Svg elements: 1"), 0);  // svg:circle is a circle, not an svg
  // The measured time differs from run to run, so just the start of the last line is compared;
  // rfind with position 0 tests for a prefix.
  EXPECT_EQ(stats[stats.Count() - 1].rfind("Parsing time: ", 0), 0u);
}

TEST(SaxParser, NamespaceResolution) {
  struct Case {
    const char* text;
    std::string name;
    std::string uri;
  };
  // A prefix that is not declared is no error: q:g keeps its name and gets an empty namespace. An
  // empty xmlns takes the inherited default away again, as in the last case.
  const Case cases[] = {
      // A bare svg root goes into the SVG namespace, and so do its children.
      {"<svg><g/></svg>", "g", kSvgNS},
      {"<drawing><g/></drawing>", "g", ""},
      {"<svg xmlns:q='urn:q'><q:g/></svg>", "q:g", "urn:q"},
      {"<svg><q:g/></svg>", "q:g", ""},
      // The innermost declaration wins; it ends with its element.
      {"<svg xmlns:q='urn:1'><g xmlns:q='urn:2'><q:a/></g></svg>", "q:a", "urn:2"},
      {"<svg xmlns:q='urn:1'><g xmlns:q='urn:2'/><q:a/></svg>", "q:a", "urn:1"},
      {"<svg xmlns='urn:d'><g xmlns=''/></svg>", "g", ""},
  };
  for (const Case& c : cases) {
    RefPtr<IDOMDocument> doc = ParseText(c.text);
    const std::string dump = Dump(doc);
    EXPECT_NE(dump.find("1 " + c.name + " {" + c.uri + "}"), std::string::npos)
        << c.text << "\n" << dump;
  }

  RefPtr<IDOMDocument> doc = ParseText("<svg width='1'/>");
  RefPtr<IDOMElement> svg = doc->documentElement();
  // The implied namespace is not just set on the nodes; it also appears as an xmlns attribute on
  // the root, though the text has none. A root with another name gets neither.
  EXPECT_EQ(svg->getAttribute("xmlns"), kSvgNS);
  EXPECT_EQ(svg->getAttributeNS(kSvgNS, "width"), "1");
  EXPECT_EQ(ParseText("<drawing/>")->documentElement()->namespaceURI(), "");
}

// XML allows an attribute once per start tag, also when two prefixes bound to
// one namespace name it; processing-instruction content is not attributes.
TEST(SaxParser, RepeatedAttributesAreNotWellFormed) {
  // In the third and fourth cases the written names differ, but both prefixes lead to urn:n and so
  // to the same namespace and local name. The fourth binds one prefix on the parent and the other
  // in the tag itself, so the check has to wait until the tag's declarations are known.
  const std::pair<const char*, const char*> refused[] = {
      {"<svg><rect x='1' x='2'/></svg>", "attribute x is repeated"},
      {"<svg xmlns:xlink='http://www.w3.org/1999/xlink'><use xlink:href='#a' xlink:href='#b'/></svg>",
       "attribute xlink:href is repeated"},
      {"<svg xmlns:a='urn:n' xmlns:b='urn:n'><g a:k='1' b:k='2'/></svg>",
       "attribute k of namespace urn:n is repeated"},
      {"<svg xmlns:a='urn:n'><g xmlns:b='urn:n' b:k='1' a:k='2'/></svg>",
       "attribute k of namespace urn:n is repeated"},
  };
  for (const auto& [text, reason] : refused) {
    TSVGSaxParser parser;
    EXPECT_THROW(ParseText(text, &parser), EXmlReaderException) << text;
    EXPECT_EQ(parser.ErrorReason(), reason) << text;
    EXPECT_EQ(parser.ErrorLine(), 0) << text;
    EXPECT_GT(parser.ErrorLinePos(), 0) << text;
  }
  // Each text comes close to a repeat: equal local names in different namespaces, one name with
  // and without a prefix, two undeclared prefixes, and repeated names inside a processing
  // instruction. Undeclared prefixes share no namespace, so p:k and q:k stay distinct.
  const char* accepted[] = {
      "<svg xmlns:a='urn:1' xmlns:b='urn:2'><g a:k='1' b:k='2' k='3'/></svg>",
      "<svg xmlns:a='urn:n'><g a:k='1' k='2'/></svg>",
      "<svg><g p:k='1' q:k='2'/></svg>",
      "<?pi a='1' a='2'?><svg/>",
  };
  for (const char* text : accepted) EXPECT_NO_THROW(ParseText(text)) << text;
}

// An unprefixed attribute takes the default namespace, so href and svg:href
// under an SVG default namespace share namespace and local name; they are
// still two attributes, and neither value replaces the other, in either
// order and also on a start tag long enough to be handed over in batches.
TEST(SaxParser, UnprefixedAndPrefixedAttributeInOneNamespaceAreBothKept) {
  std::string many;
  for (int i = 0; i < 5000; ++i) many += " a" + std::to_string(i) + "='1'";
  // The empty string gives a short tag and the other one puts 5000 attributes in front of the
  // pair, so both sizes run with both orders.
  for (const std::string& extra : {std::string(), many}) {
    for (const bool plainFirst : {true, false}) {
      const std::string pair = plainFirst ? "href='#plain' svg:href='#prefixed'" : "svg:href='#prefixed' href='#plain'";
      const std::string text = "<svg xmlns='" + kSvgNS + "' xmlns:svg='" + kSvgNS + "'><g" + extra + " " + pair +
                               " fill='red' svg:fill='blue'/></svg>";
      SCOPED_TRACE(std::string(plainFirst ? "plain first" : "prefixed first") + (extra.empty() ? "" : ", many"));
      RefPtr<IDOMDocument> doc = ParseText(text);
      auto g = dynamic_cast<IDOMElement*>(doc->documentElement()->firstChild().get());
      ASSERT_TRUE(g);
      // The lookup goes by the written name, because namespace and local name are equal for href
      // and svg:href and could not tell them apart.
      EXPECT_EQ(g->getAttribute("href"), "#plain");
      EXPECT_EQ(g->getAttribute("svg:href"), "#prefixed");
      EXPECT_EQ(g->getAttribute("fill"), "red");
      EXPECT_EQ(g->getAttribute("svg:fill"), "blue");
      // The two href and two fill attributes make 4, and the long tag adds its 5000.
      EXPECT_EQ(g->attributes()->length(), static_cast<int>(extra.empty() ? 4 : 5004));
    }
  }
}

// A start tag with more attributes than the parser hands an element at
// once: the element gets all of them, in order, with their namespaces.
TEST(SaxParser, StartTagWithVeryManyAttributes) {
  const int count = 10000;
  std::string tag = "<svg xmlns='" + kSvgNS + "' xmlns:xlink='" + kXLinkNS + "'";
  for (int i = 0; i < count; ++i) tag += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
  tag += " xlink:href='#x'/>";
  RefPtr<IDOMElement> svg = ParseText(tag)->documentElement();
  ASSERT_TRUE(svg);
  // Each value equals the number in its name, so a lost, doubled or shifted attribute shows up as
  // a wrong value.
  for (int i : {0, 4095, 4096, 8192, count - 1}) EXPECT_EQ(svg->getAttribute("a" + std::to_string(i)), std::to_string(i));
  EXPECT_EQ(svg->getAttributeNS(kXLinkNS, "href"), "#x");
  EXPECT_EQ(svg->getAttributeNS(kSvgNS, "a5000"), "5000");
  IDOMNamedNodeMap* attributes = svg->attributes();
  // The extra three are the two namespace declarations in front and xlink:href at the end, 10003
  // in all. That puts a0 at index 2 and xlink:href at 10002.
  ASSERT_EQ(attributes->length(), count + 3);
  EXPECT_EQ(attributes->item(2)->nodeName(), "a0");
  EXPECT_EQ(attributes->item(count + 2)->nodeName(), "xlink:href");
}

TEST(SaxParser, ProcessingInstructionsDocTypeAndEntities) {
  RefPtr<IDOMDocument> doc =
      ParseText("<?xml-stylesheet href=\"a'b.css\" type=\"text/css\"?>"
                "<!DOCTYPE svg [<!ENTITY e \"ok\"><!ENTITY x SYSTEM \"x.png\" NDATA png>]>"
                "<svg>&e;</svg>");
  RefPtr<IDOMNode> pi = doc->firstChild();
  ASSERT_EQ(pi->nodeType(), xml::PROCESSING_INSTRUCTION_NODE);
  EXPECT_EQ(pi->nodeName(), "xml-stylesheet");
  // The data is one string and not split into attributes, and the single quote inside the
  // double-quoted value is kept.
  EXPECT_EQ(pi->nodeValue(), "href=\"a'b.css\" type=\"text/css\"");
  // The data is kept as written, whatever it holds, up to the first "?>".
  const std::pair<const char*, const char*> instructions[] = {
      {"<?php echo 1; ?><svg/>", "echo 1; "},
      {"<?pi D?><svg/>", "D"},
      {"<?pi a > b ? c?><svg/>", "a > b ? c"},
      {"<?pi?><svg/>", ""},
      {"<svg><?pi  x\n y?></svg>", "x\n y"},
  };
  for (const auto& [text, data] : instructions) {
    RefPtr<IDOMDocument> parsed = ParseText(text);
    RefPtr<IDOMNode> node = parsed->firstChild();
    // One of the texts has its instruction inside the root, so the search goes one level down when
    // the first child is an element.
    if (node->nodeType() == xml::ELEMENT_NODE) node = node->firstChild();
    ASSERT_TRUE(node) << text;
    EXPECT_EQ(node->nodeType(), xml::PROCESSING_INSTRUCTION_NODE) << text;
    EXPECT_EQ(node->nodeValue(), data) << text;
  }

  RefPtr<IDOMDocumentType> docType = doc->doctype();
  ASSERT_TRUE(docType);
  EXPECT_EQ(docType->nodeName(), "svg");
  EXPECT_EQ(docType->name(), "svg");
  EXPECT_EQ(docType->publicId(), "");
  EXPECT_EQ(docType->systemId(), "");
  // The declared entities become children of the document type in the order of their declaration.
  ASSERT_EQ(docType->childNodes()->length(), 2);
  auto internal = Supports<IDOMEntity>(docType->childNodes()->item(0));
  ASSERT_TRUE(internal);
  EXPECT_EQ(internal->nodeName(), "e");
  // An internal entity holds its value as a text child. An external one has identifiers and a
  // notation but no children, because its content is not loaded.
  EXPECT_EQ(internal->firstChild()->nodeValue(), "ok");
  auto external = Supports<IDOMEntity>(docType->childNodes()->item(1));
  EXPECT_EQ(external->systemId(), "x.png");
  EXPECT_EQ(external->notationName(), "png");
  EXPECT_FALSE(external->hasChildNodes());
  EXPECT_EQ(doc->documentElement()->firstChild()->nodeValue(), "ok");

  // The name and the identifiers, without their quotes.
  const struct {
    const char* Text;
    const char* Name;
    const char* PublicId;
    const char* SystemId;
  } docTypes[] = {
      {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" 'x y.dtd'><svg/>", "svg",
       "-//W3C//DTD SVG 1.1//EN", "x y.dtd"},
      {"<!DOCTYPE svg:svg SYSTEM \"a'b.dtd\" [<!ENTITY e 'x'>]><svg/>", "svg:svg", "", "a'b.dtd"},
      {"<!DOCTYPE>\n<svg/>", "", "", ""},
  };
  // An identifier may hold the quote character that does not enclose it, as in a'b.dtd, and a
  // document type without a name still gives a node, with empty strings.
  for (const auto& d : docTypes) {
    RefPtr<IDOMDocumentType> type = ParseText(d.Text)->doctype();
    ASSERT_TRUE(type) << d.Text;
    EXPECT_EQ(type->nodeName(), d.Name) << d.Text;
    EXPECT_EQ(type->name(), d.Name) << d.Text;
    EXPECT_EQ(type->publicId(), d.PublicId) << d.Text;
    EXPECT_EQ(type->systemId(), d.SystemId) << d.Text;
  }

  // The entity file of an exporting tool: namespaces from entities.
  RefPtr<IDOMDocument> exported = NewDocument();
  TSVGSaxParser parser;
  parser.Parse(DataFile("entities.svg"), *exported);
  RefPtr<IDOMElement> svg = exported->documentElement();
  EXPECT_EQ(svg->namespaceURI(), kSvgNS);
  RefPtr<IDOMNodeList> texts = exported->getElementsByTagNameNS(kSvgNS, "text");
  ASSERT_EQ(texts->length(), 1);
  EXPECT_EQ(texts->item(0)->firstChild()->nodeValue(), "fill:#1B75BB; AB");

  // A handler supplies entities the text does not declare.
  TSVGSaxParser supplied;
  // The handler signals an answer by filling in the value. It leaves the value alone for other
  // names, and such a reference stays in the text as written, here &other;.
  supplied.SetOnEntityRef([](const std::string& name, std::string& value) {
    if (name == "who") value = "world";
  });
  EXPECT_EQ(ParseText("<svg>hello &who; &other;</svg>", &supplied)
                ->documentElement()
                ->firstChild()
                ->nodeValue(),
            "hello world &other;");
}

TEST(SaxParser, Utf16FileWithByteOrderMark) {
  RefPtr<IDOMDocument> doc = NewDocument();
  TSVGSaxParser parser;
  parser.Parse(DataFile("utf16.svg"), *doc);
  RefPtr<IDOMNodeList> titles = doc->getElementsByTagNameNS(kSvgNS, "title");
  ASSERT_EQ(titles->length(), 1);
  // The literal is split before the e because a hex escape takes in all hex digits that follow,
  // and \\x9Fe would be one escape. The last character lies above U+FFFF, so UTF-16 stores it as a
  // surrogate pair that has to be joined into four UTF-8 bytes.
  EXPECT_EQ(titles->item(0)->firstChild()->nodeValue(),
            "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x93 \xE2\x98\x83 \xF0\x9D\x84\x9E");
}

TEST(SaxParser, ErrorsFillTheRecordAndScopesDoNotLeak) {
  RefPtr<IDOMDocument> doc = NewDocument();
  TSVGSaxParser parser;
  EXPECT_THROW(parser.Parse(DataFile("broken.svg"), *doc), EXmlReaderException);
  EXPECT_EQ(parser.ErrorCode(), -1);
  EXPECT_EQ(parser.ErrorReason(), "end tag svg does not match start tag g");
  // Counted from zero, so this is the third line of the file.
  EXPECT_EQ(parser.ErrorLine(), 2);
  EXPECT_EQ(parser.ErrorUrl(), DataFile("broken.svg"));
  EXPECT_FALSE(parser.ErrorSrcText().empty());
  // What was built before the error stays.
  EXPECT_TRUE(doc->documentElement());

  // A failed parse leaves the prefix q bound by an open element; the next
  // parse with the same parser must not see it.
  EXPECT_THROW(ParseText("<svg xmlns:q='urn:q'><g></svg>", &parser), EXmlReaderException);
  RefPtr<IDOMDocument> next = ParseText("<svg><q:g/></svg>", &parser);
  EXPECT_EQ(next->documentElement()->firstChild()->namespaceURI(), "");
  // A successful parse clears the record that the failed one left in the same parser.
  EXPECT_EQ(parser.ErrorCode(), 0);
  EXPECT_EQ(parser.ErrorReason(), "");

  // Open failures are general exceptions, recorded with code -1.
  EXPECT_THROW(parser.Parse(DataFile("missing.svg"), *NewDocument()), Exception);
  EXPECT_EQ(parser.ErrorCode(), -1);
  // The reason names the file, so a caller can show it without adding the path.
  EXPECT_NE(parser.ErrorReason().find("missing.svg"), std::string::npos);
}

TEST(SaxParser, DepthAndNodeBounds) {
  const int limit = TSVGXMLReader::kMaxElementDepth;
  std::string deep;
  // The nesting is exactly as deep as allowed and has to pass; one more g around it goes over the
  // limit.
  for (int i = 0; i < limit; ++i) deep += "<g>";
  for (int i = 0; i < limit; ++i) deep += "</g>";
  EXPECT_NO_THROW(ParseText(deep));
  TSVGSaxParser parser;
  EXPECT_THROW(ParseText("<g>" + deep + "</g>", &parser), EXmlReaderException);
  EXPECT_NE(parser.ErrorReason().find("nested deeper"), std::string::npos);

  std::string many = "<svg>";
  for (int i = 0; i < 200; ++i) many += "<g a='1'/>";
  many += "</svg>";
  TSVGSaxParser bounded;
  // The text holds 201 elements, so the bound is reached well before the end of the input.
  bounded.SetMaxNodeCount(100);
  // Created here and not through ParseText, because the nodes built before the exception are
  // counted below.
  RefPtr<IDOMDocument> doc = NewDocument();
  TStringStream stream(many);
  try {
    bounded.Parse(stream, *doc, nullptr);
    FAIL() << "node bound not enforced";
  } catch (const EXmlReaderException& e) {
    EXPECT_NE(std::string(e.what()).find("too many nodes"), std::string::npos);
  }
  EXPECT_EQ(bounded.ErrorReason(), "too many nodes (more than 100)");
  EXPECT_LE(doc->documentElement()->childNodes()->length(), 100);
}

TEST(SaxParser, IriSchemes) {
  TSVGSaxParser parser;
  // All calls share one parser, held by reference, so a loader installed later applies to the
  // calls after it, and each failure replaces the error fields of the one before.
  auto parseIri = [&](const std::string& iri) {
    RefPtr<IDOMDocument> doc = NewDocument();
    parser.Parse(TSVGIri::Create(iri), *doc);
    return doc;
  };
  struct Case {
    std::string iri;
    std::string message;
  };
  // The two web addresses are refused because no loader is installed yet; an https address of the
  // same form loads further down. An IRI that is just a fragment names no resource to read.
  const Case refused[] = {
      {"http://example.org/a.svg", "Loading resources from internet is disabled."},
      {"https://example.org/a.svg", "Loading resources from internet is disabled."},
      {"#frag", "Invalid Iri"},
      {"data:image/png;base64,iVBORw0KGgo=", "Invalid data mimetype"},
  };
  for (const Case& c : refused) {
    try {
      parseIri(c.iri);
      ADD_FAILURE() << c.iri;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message) << c.iri;
      EXPECT_EQ(parser.ErrorCode(), -1);
      EXPECT_EQ(parser.ErrorReason(), c.message);
      // The address is recorded even when the load is refused before any content has been read.
      EXPECT_EQ(parser.ErrorUrl(), TSVGIri::Create(c.iri).AsString());
    }
  }

  // Both spellings of the content, plain text and base64, have to end up as a g element below the
  // root.
  EXPECT_EQ(parseIri("data:image/svg+xml;utf8,<svg><g id='d'/></svg>")
                ->documentElement()->firstChild()->nodeName(), "g");
  EXPECT_EQ(parseIri("data:image/svg+xml;base64,PHN2Zz48ZyBpZD0nZCcvPjwvc3ZnPg==")
                ->documentElement()->firstChild()->nodeName(), "g");

  parser.SetInternetLoader([](const std::string& url, platform::rtl::TStream& stream) {
    const std::string text = "<svg><title>" + url + "</title></svg>";
    stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  });
  EXPECT_EQ(parseIri("https://example.org/a.svg")->documentElement()->firstChild()->firstChild()
                ->nodeValue(), "https://example.org/a.svg");

  platform::rtl::RegisterResource("SAX_TEST_DOC", platform::rtl::RT_RCDATA, "<svg><rect/></svg>");
  EXPECT_EQ(parseIri("res:SAX_TEST_DOC")->documentElement()->firstChild()->nodeName(), "rect");
  // Registered resources are shared by the whole process, so the entry is taken out again before
  // other tests run.
  platform::rtl::UnregisterResource("SAX_TEST_DOC", platform::rtl::RT_RCDATA);

  // A file name with characters that mean something in an IRI.
  const std::string odd = vekt::testing_support::UniqueTempPath("odd #1 %20.svg");
  {
    // The stream is closed at the end of this block, before the parser opens the file.
    platform::rtl::TFileStream file(odd, platform::rtl::fmCreate);
    // The 15 is the length of the literal without its closing zero: 5 for the start tag, 4 for the
    // g and 6 for the end tag.
    file.WriteBuffer("<svg><g/></svg>", 15);
  }
  RefPtr<IDOMDocument> doc = NewDocument();
  // Read as an IRI, # would start a fragment and %20 would stand for a space, so this overload has
  // to take the string as a plain file name.
  parser.Parse(odd, *doc);
  EXPECT_EQ(doc->documentElement()->firstChild()->nodeName(), "g");
  std::remove(odd.c_str());
}

TEST(SaxParser, FragmentsIntoADomNode) {
  RefPtr<IDOMDocument> doc = ParseText("<svg><title>t</title></svg>");
  RefPtr<IDOMElement> svg = doc->documentElement();
  TSVGSaxParser parser;
  // A fragment needs no single root element: both elements are appended after the existing title,
  // which makes three children.
  parser.ParseFragment("<rect id='r'/><circle xlink:href='#r'/>", *doc, *svg);
  ASSERT_EQ(svg->childNodes()->length(), 3);
  EXPECT_EQ(svg->childNodes()->item(1)->nodeName(), "rect");
  // The fragment declares no namespace, yet its unprefixed elements land in the SVG namespace.
  EXPECT_EQ(svg->childNodes()->item(1)->namespaceURI(), kSvgNS);
  // The fragment knows only the SVG namespace: xlink stays a plain prefix.
  EXPECT_EQ(Supports<IDOMElement>(svg->childNodes()->item(2))->getAttribute("xlink:href"), "#r");

  parser.ParseFragment("<g/>", *doc, *svg);  // shorter than the reader's minimum input
  EXPECT_EQ(svg->lastChild()->nodeName(), "g");

  EXPECT_THROW(parser.ParseFragment("<a/><b></c>", *doc, *svg), EXmlReaderException);
  EXPECT_EQ(parser.ErrorReason(), "end tag c does not match start tag b");
  // Title, rect, circle and g make four, and the two elements begun before the error bring the
  // count to 6.
  EXPECT_EQ(svg->childNodes()->length(), 6);  // a and b stay
}

TEST(SaxParser, FragmentsIntoAnXmlNode) {
  auto xmlDoc = MakeRef<xml::TXMLDocument>();
  xmlDoc->SetDOMVendor(ZovDomVendor());
  // Has to come before LoadFromXML, which loads the text through the registered parser.
  RegisterSaxParser();
  xmlDoc->LoadFromXML("<svg xmlns='http://www.w3.org/2000/svg'><title>t</title></svg>");
  RefPtr<xml::IXMLNode> root = xmlDoc->GetDocumentElement();
  ASSERT_TRUE(root);

  TSVGSaxParser parser;
  // A fragment of nothing but white space is accepted and adds no node, not even a text node.
  parser.ParseFragment(" \r\n\t ", *root);
  EXPECT_EQ(root->GetChildNodes()->GetCount(), 1);
  parser.ParseFragment("<rect id='a'/><svg:circle id='b'/>", *root);
  ASSERT_EQ(root->GetChildNodes()->GetCount(), 3);
  EXPECT_EQ(root->GetChildNodes()->Get(1)->GetNamespaceURI(), kSvgNS);
  EXPECT_EQ(root->GetChildNodes()->Get(2)->GetLocalName(), "circle");

  // A fragment with an error is reported and adds nothing.
  EXPECT_THROW(parser.ParseFragment("<rect id='c'/><g>", *root), Exception);
  // The extra end tag must not pass as the end of the root element that receives the fragment. In
  // both texts the rect is complete before the error and is still left out, unlike with a DOM
  // node, where finished parts stay.
  EXPECT_THROW(parser.ParseFragment("<rect id='c'/></g>", *root), Exception);
  EXPECT_EQ(root->GetChildNodes()->GetCount(), 3);
}

TEST(SaxParser, DomDocumentsLoadThroughTheParser) {
  RegisterSaxParser();
  RefPtr<IDOMDocument> doc = NewDocument();
  auto persist = Supports<IDOMPersist>(doc);
  auto error = Supports<IDOMParseError>(doc);
  EXPECT_TRUE(persist->loadxml("<svg><g id='x'/></svg>"));
  EXPECT_EQ(doc->documentElement()->namespaceURI(), kSvgNS);

  RefPtr<IDOMDocument> bad = NewDocument();
  // Loading through the document reports failure by returning false, not by an exception, and the
  // details are then read from the same document.
  EXPECT_FALSE(Supports<IDOMPersist>(bad)->loadxml("<svg>\n<g></svg>"));
  auto badError = Supports<IDOMParseError>(bad);
  EXPECT_EQ(badError->reason(), "end tag svg does not match start tag g");
  EXPECT_EQ(badError->line(), 1);
  EXPECT_EQ(badError->errorCode(), -1);

  EXPECT_TRUE(Supports<IDOMPersist>(NewDocument())->load(DataFile("editor.svg")));
  EXPECT_FALSE(Supports<IDOMPersist>(NewDocument())->load(DataFile("missing.svg")));
  (void)error;
}

TEST(SaxParser, WrittenDocumentParsesToTheSameTree) {
  for (const char* name : {"editor.svg", "entities.svg", "utf16.svg"}) {
    RefPtr<IDOMDocument> first = NewDocument();
    TSVGSaxParser parser;
    parser.Parse(DataFile(name), *first);
    // The writer starts at the root element, so the prolog and document type are not part of the
    // round trip, and the comparison starts at the root too.
    TSVGXmlFormatter writer(TSVGXmlFormatOptions{});
    writer.WriteNode(first->documentElement());
    const std::string text = writer.ToString();
    RefPtr<IDOMDocument> second = ParseText(text);
    // Both dumps trim text, because the writer may change white space outside the text elements
    // and such differences should not count.
    EXPECT_EQ(Dump(first->documentElement(), true), Dump(second->documentElement(), true))
        << name << "\n" << text;
  }
}

TEST(SaxParser, CheckValid) {
  EXPECT_NO_THROW(SVGCheckValid("<svg><g/></svg>"));
  try {
    SVGCheckValid("<svg><g></svg>");
    FAIL();
  } catch (const EXmlReaderException& e) {
    // The message has to begin with this prefix; the rest depends on the error and is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Error reading : ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace vekt
