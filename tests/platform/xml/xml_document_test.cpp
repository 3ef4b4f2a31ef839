/*
 * Tests the XML document layer, which wraps DOM nodes in node objects whose class is chosen by the
 * bindings registered on the document. A recording node and a recording document log the
 * notifications they receive, and the tests compare those logs and the wrapper lists with the DOM
 * underneath. Many tests build the DOM directly; the loading tests put a stub in place of the
 * parser, and one test runs the SAX parser. The vendor registry and the installed parser outlive a
 * single test, so tests that put their own objects there take them out again.
 */
#include "platform/xml/XMLDoc.h"

#include <gtest/gtest.h>

#include "Common/Xml/Dom.h"
#include "Common/Xml/SaxParser.h"
#include "platform/rtl/Stream.h"

namespace vekt::platform::xml {
namespace {

const std::string kSvgNS = "http://www.w3.org/2000/svg";

// Records every list notification with what the node sees at that moment:
// whether the node is in the list and whether the DOM has it.
class TRecordingNode : public TXMLNode {
 public:
  using TXMLNode::TXMLNode;
  std::vector<std::string> Log;
  std::vector<TNodeChange> Changes;  // after each change

 protected:
  // Keeps the second half of each before/after pair, so one change leaves one entry.
  void DoNodeChange(TNodeChange change, bool beforeChange) override {
    if (!beforeChange) Changes.push_back(change);
  }
  // The base class runs first, so the log shows the state once it has handled the notification.
  // The DOM side is read from the parent of the child's DOM node, not from the list.
  void ChildListNotify(TNodeListOperation operation, TXMLNode* node, int index,
                       bool beforeOperation) override {
    TXMLNode::ChildListNotify(operation, node, index, beforeOperation);
    bool inDOM = node->GetDOMNode()->parentNode() == GetDOMNode();
    Record("child", operation, beforeOperation, ChildList()->IndexOf(node) >= 0, inDOM,
           node->GetNodeName());
  }
  // An attribute counts as in the DOM when HasAttribute finds its name. Logging the value too lets
  // a change show the old value before and the new one after, such as x=1 and then x=2.
  void AttributeListNotify(TNodeListOperation operation, TXMLNode* node, int index,
                           bool beforeOperation) override {
    TXMLNode::AttributeListNotify(operation, node, index, beforeOperation);
    Record("attr", operation, beforeOperation, AttributeList()->IndexOf(node) >= 0,
           HasAttribute(node->GetNodeName()), node->GetNodeName() + "=" + node->GetNodeValue());
  }

 private:
  // Builds a line such as "child insert after rect listed dom"; "listed" appears only when the
  // node is in the list, and "dom" only when the DOM has it.
  void Record(const char* list, TNodeListOperation operation, bool before, bool inList,
              bool inDOM, const std::string& what) {
    const char* op = operation == TNodeListOperation::nlInsert   ? "insert"
                     : operation == TNodeListOperation::nlRemove ? "remove"
                                                                 : "change";
    Log.push_back(std::string(list) + " " + op + (before ? " before " : " after ") + what +
                  (inList ? " listed" : "") + (inDOM ? " dom" : ""));
  }
};

class TRecordingDocument : public TXMLDocument {
 public:
  std::vector<std::string> Steps;

 protected:
  void DoBeforeOpen() override { Steps.push_back("before open"); }
  // Adds "active" only when GetActive is already true inside the callback, so the log fixes when
  // the flag changes.
  void DoAfterOpen() override {
    Steps.push_back(std::string("after open") + (GetActive() ? " active" : ""));
  }
  void DoBeforeClose() override { Steps.push_back("before close"); }
  void DoAfterClose() override { Steps.push_back("after close"); }
};

// Gives each test a new inactive document with its vendor set and with bindings for svg and g in
// the SVG namespace. Tests that need content build, load or create it themselves.
class XmlDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    FDoc = MakeRef<TRecordingDocument>();
    FDoc->SetDOMVendor(ZovDomVendor());
    FDoc->RegisterDocBinding("svg", XMLNodeClassOf<TRecordingNode>, kSvgNS);
    FDoc->RegisterDocBinding("g", XMLNodeClassOf<TRecordingNode>, kSvgNS);
  }
  // An active document whose DOM was built directly: svg > (g, circle, g without namespace).
  void BuildFromDOM() {
    RefPtr<IDOMDocument> dom = ZovDomVendor()->DOMImplementation()->createDocument("", "", nullptr);
    dom->appendChild(dom->createComment("first"));
    auto svg = dom->createElementNS(kSvgNS, "svg");
    dom->appendChild(svg);
    svg->appendChild(dom->createElementNS(kSvgNS, "g"));
    svg->appendChild(dom->createElementNS(kSvgNS, "circle"));
    svg->appendChild(dom->createElement("g"));
    FDoc->SetDOMDocument(dom);
  }
  // Throws std::bad_cast when the root was not made by the svg binding, and needs a document
  // element to be there. The reference owns nothing, so the document must keep the node.
  TRecordingNode& Root() { return dynamic_cast<TRecordingNode&>(*FDoc->GetDocumentElement()); }

  RefPtr<TRecordingDocument> FDoc;
};

TEST_F(XmlDocument, NodeFactoryMatchesLocalNameAndNamespace) {
  BuildFromDOM();
  RefPtr<IXMLNode> root = FDoc->GetDocumentElement();
  ASSERT_TRUE(root);
  EXPECT_NE(dynamic_cast<TRecordingNode*>(root.get()), nullptr);
  EXPECT_EQ(root->GetOwnerDocument(), static_cast<IXMLDocument*>(FDoc.get()));
  IXMLNodeList* children = root->GetChildNodes();
  ASSERT_EQ(children->GetCount(), 3);
  EXPECT_NE(dynamic_cast<TRecordingNode*>(children->Get(0).get()), nullptr);
  EXPECT_EQ(dynamic_cast<TRecordingNode*>(children->Get(1).get()), nullptr);  // no binding
  EXPECT_EQ(dynamic_cast<TRecordingNode*>(children->Get(2).get()), nullptr);  // other namespace
  // Wrappers are made once and kept.
  EXPECT_EQ(children->Get(0), root->GetChildNodes()->Get(0));
  EXPECT_EQ(children->FindNode("circle"), children->Get(1));
  // The first g is passed over because its namespace is not empty.
  EXPECT_EQ(children->FindNode("g", ""), children->Get(2));

  // A null class removes a binding; later wrappers are plain nodes.
  FDoc->RegisterDocBinding("g", nullptr, kSvgNS);
  EXPECT_EQ(FDoc->GetDocBindings().size(), 1u);
  EXPECT_EQ(dynamic_cast<TRecordingNode*>(root->AddChild("g", kSvgNS).get()), nullptr);
}

TEST_F(XmlDocument, AttributeNotificationOrder) {
  BuildFromDOM();
  TRecordingNode& root = Root();
  root.SetAttribute("x", std::string("1"));
  root.SetAttribute("x", std::string("2"));
  root.SetAttribute("x", std::nullopt);
  // Removing an attribute that is not there sends no notification, so the log has three pairs for
  // four calls.
  root.SetAttribute("missing", std::nullopt);
  EXPECT_EQ(root.Log, (std::vector<std::string>{
                          "attr insert before x=1",
                          "attr insert after x=1 listed dom",
                          "attr change before x=1 listed dom",
                          "attr change after x=2 listed dom",
                          "attr remove before x=2 listed dom",
                          "attr remove after x=2",
                      }));
  EXPECT_FALSE(root.HasAttribute("x"));
}

// rect has no binding and is a plain node; the log comes from the root, whose list changes. Remove
// returns the index the node had, and the reference held here keeps the node usable afterwards.
TEST_F(XmlDocument, ChildNotificationOrder) {
  BuildFromDOM();
  TRecordingNode& root = Root();
  RefPtr<IXMLNode> rect = root.AddChild("rect", kSvgNS, 1);
  EXPECT_EQ(root.GetChildNodes()->IndexOf(rect.get()), 1);
  EXPECT_EQ(root.GetDOMNode()->childNodes()->item(1), rect->GetDOMNode());
  EXPECT_EQ(root.GetChildNodes()->Remove(rect), 1);
  EXPECT_EQ(rect->GetParentNode(), nullptr);
  EXPECT_EQ(rect->GetDOMNode()->parentNode(), nullptr);
  EXPECT_EQ(root.Log, (std::vector<std::string>{
                          "child insert before rect",
                          "child insert after rect listed dom",
                          "child remove before rect listed dom",
                          "child remove after rect",
                      }));
}

TEST_F(XmlDocument, NamespacedAttributesAndText) {
  BuildFromDOM();
  TRecordingNode& root = Root();
  const std::string xlink = "http://www.w3.org/1999/xlink";
  root.SetAttributeNS("xlink:href", xlink, std::string("#a"));
  root.SetAttributeNS("xlink:href", xlink, std::string("#b"));
  EXPECT_EQ(root.GetAttributeNodes()->GetCount(), 1);
  EXPECT_EQ(root.GetAttributeNS("href", xlink), "#b");
  EXPECT_EQ(root.GetAttribute("xlink:href"), "#b");
  EXPECT_TRUE(root.HasAttributeNS("href", xlink));

  RefPtr<IXMLNode> g = root.GetChildNodes()->Get(0);
  g->SetText("a < b");
  EXPECT_EQ(g->GetText(), "a < b");
  ASSERT_EQ(g->GetChildNodes()->GetCount(), 1);
  RefPtr<IXMLNode> text = g->GetChildNodes()->Get(0);
  text->SetNodeValue("c");
  EXPECT_EQ(g->GetText(), "c");
  // Empty text removes the text node instead of leaving an empty one; the node held here loses its
  // parent.
  g->SetText("");
  EXPECT_FALSE(g->GetHasChildNodes());
  EXPECT_EQ(text->GetParentNode(), nullptr);
}

// Each of the five calls leaves one entry. The second is made on the text child, yet g reports it
// as an update of its own value.
TEST_F(XmlDocument, NodeChangesIncludeTheTextOfChildren) {
  BuildFromDOM();
  auto& g = dynamic_cast<TRecordingNode&>(*Root().GetChildNodes()->Get(0));
  g.SetText("a{}");
  g.GetChildNodes()->Get(0)->SetNodeValue("b{}");
  g.SetAttribute("id", std::string("x"));
  g.SetAttribute("id", std::string("y"));
  g.SetAttribute("id", std::nullopt);
  using enum TNodeChange;
  EXPECT_EQ(g.Changes, (std::vector<TNodeChange>{ncInsertChild, ncUpdateValue, ncAddAttribute,
                                                 ncChangeAttribute, ncRemoveAttribute}));
}

TEST_F(XmlDocument, MovingNodesKeepsListsAndDOMInStep) {
  BuildFromDOM();
  TRecordingNode& root = Root();
  RefPtr<IXMLNode> g = root.GetChildNodes()->Get(0);
  RefPtr<IXMLNode> circle = root.GetChildNodes()->Get(1);
  // Adding a node that already has a parent moves it: the root goes from 3 children to 2, in the
  // list and in the DOM.
  g->GetChildNodes()->Add(circle);
  EXPECT_EQ(root.GetChildNodes()->GetCount(), 2);
  EXPECT_EQ(circle->GetParentNode(), g.get());
  EXPECT_EQ(circle->GetDOMNode()->parentNode(), g->GetDOMNode());
  EXPECT_EQ(root.GetDOMNode()->childNodes()->length(), 2);
  // Moving inside one list.
  root.GetChildNodes()->Insert(0, root.GetChildNodes()->Get(1));
  EXPECT_EQ(root.GetChildNodes()->Get(1), g);
  EXPECT_EQ(root.GetDOMNode()->childNodes()->item(1), g->GetDOMNode());
  EXPECT_EQ(g->PreviousSibling(), root.GetChildNodes()->Get(0));
  EXPECT_EQ(g->NextSibling(), nullptr);

  // A node cannot go below itself or its own descendant, and a node of another document is
  // refused.
  EXPECT_THROW(circle->GetChildNodes()->Add(RefPtr<IXMLNode>(&root)), EXMLDocError);
  EXPECT_THROW(g->GetChildNodes()->Add(g), EXMLDocError);
  auto other = MakeRef<TXMLDocument>();
  other->SetDOMVendor(ZovDomVendor());
  other->SetActive(true);
  EXPECT_THROW(root.GetChildNodes()->Add(other->CreateElement("g", "")), EXMLDocError);
  EXPECT_THROW(root.GetChildNodes()->Get(9), EXMLDocError);
}

// A node's place in its list is kept through every kind of change: each
// node is found where it is, and its siblings are the nodes beside it.
TEST_F(XmlDocument, NodesAreFoundWhereTheyAreAfterListChanges) {
  BuildFromDOM();
  TRecordingNode& root = Root();
  IXMLNodeList* children = root.GetChildNodes();
  RefPtr<IXMLNode> g = children->Get(0);
  for (int i = 0; i < 6; ++i) children->Add(FDoc->CreateElement("rect", kSvgNS));
  children->Insert(0, FDoc->CreateElement("path", kSvgNS));
  // The order here is path, g, circle, g without namespace and six rects, so index 3 is the g
  // without namespace. That leaves 9 children; the two inserts only move nodes, and then one goes
  // into g and one is removed, which leaves 7.
  children->Delete(3);
  children->Insert(5, children->Get(1));
  children->Insert(1, children->Get(6));
  g->GetChildNodes()->Add(children->Get(2));
  children->Remove(children->Get(4));
  // Looks each node up by its index and back, and compares its siblings with its neighbours in the
  // list; the ends must have null there.
  const auto check = [](IXMLNodeList* aList) {
    for (int i = 0; i < aList->GetCount(); ++i) {
      RefPtr<IXMLNode> node = aList->Get(i);
      EXPECT_EQ(aList->IndexOf(node.get()), i);
      EXPECT_EQ(node->PreviousSibling(), i > 0 ? aList->Get(i - 1) : nullptr) << i;
      EXPECT_EQ(node->NextSibling(), i + 1 < aList->GetCount() ? aList->Get(i + 1) : nullptr) << i;
    }
  };
  check(children);
  check(g->GetChildNodes());
  EXPECT_EQ(children->IndexOf(g->GetChildNodes()->Get(0).get()), -1);
  EXPECT_EQ(g->GetChildNodes()->IndexOf(g.get()), -1);
}

TEST_F(XmlDocument, OpenAndCloseSteps) {
  EXPECT_FALSE(FDoc->GetActive());
  EXPECT_EQ(FDoc->GetDocumentElement(), nullptr);
  // CreateElement needs an active document and throws rather than returning null.
  EXPECT_THROW(FDoc->CreateElement("svg", kSvgNS), EXMLDocError);
  FDoc->SetActive(true);  // no source: an empty document
  FDoc->SetDocumentElement(FDoc->CreateElement("svg", kSvgNS));
  RefPtr<IXMLNode> root = FDoc->GetDocumentElement();
  ASSERT_TRUE(root);
  RefPtr<IXMLNode> child = root->AddChild("g", kSvgNS);
  FDoc->SetActive(false);
  EXPECT_EQ(FDoc->Steps,
            (std::vector<std::string>{"before open", "after open active", "before close",
                                      "after close"}));
  // Nodes held past the close no longer point at the document.
  EXPECT_EQ(root->GetOwnerDocument(), nullptr);
  EXPECT_EQ(child->GetOwnerDocument(), nullptr);
  EXPECT_EQ(child->GetParentNode(), root.get());
  // A child does not keep its parent alive: with the last reference to the root gone, its parent
  // reads as null.
  root = nullptr;
  EXPECT_EQ(child->GetParentNode(), nullptr);
}

// Stands in for the SAX parser: "<name/>" makes one element, anything else
// fails with a reader-style error.
class TStubParser : public IZovDomParser {
 public:
  // No file is opened; the name a.svg stands for one svg element, and another name fails.
  void ParseFile(const std::string& aFileName, IDOMDocument& aDoc,
                 TZovDomParseErrorRecord& aError) override {
    Build(aFileName == "a.svg" ? "<svg/>" : "", aDoc, aError);
  }
  void ParseStream(rtl::TStream& aStream, IDOMDocument& aDoc,
                   TZovDomParseErrorRecord& aError) override {
    std::string text(static_cast<size_t>(aStream.GetSize()), '\0');
    aStream.Read(text.data(), aStream.GetSize());
    Build(text, aDoc, aError);
  }
  // Only the first line counts, and an empty list becomes empty text, which fails.
  void ParseLines(const rtl::TStringList& aLines, IDOMDocument& aDoc,
                  TZovDomParseErrorRecord& aError) override {
    Build(aLines.Count() ? aLines[0] : "", aDoc, aError);
  }

 private:
  // The length test comes first, so front and substr never see text that is too short. For an
  // empty svg element, 6 characters long, the name is the 3 characters from index 1. On failure
  // the error record is filled before the throw, because it carries the code, source text and
  // position, while the exception is given only the reason.
  static void Build(const std::string& text, IDOMDocument& aDoc, TZovDomParseErrorRecord& aError) {
    if (text.size() > 3 && text.front() == '<' && text.substr(text.size() - 2) == "/>") {
      aDoc.appendChild(aDoc.createElementNS(kSvgNS, text.substr(1, text.size() - 3)));
      return;
    }
    aError = {3, "", "Error reading : bad text", text, 1, 2, 1};
    throw rtl::Exception(aError.Reason);
  }
};

// Installs the stub parser for one test and puts the earlier one back afterwards. The stub is a
// member of the fixture, so leaving it installed would leave a pointer to a destroyed object.
class XmlDocumentLoad : public XmlDocument {
 protected:
  void SetUp() override {
    XmlDocument::SetUp();
    FPrevious = ZovDomSetParser(&FParser);
  }
  void TearDown() override { ZovDomSetParser(FPrevious); }
  TStubParser FParser;
  IZovDomParser* FPrevious = nullptr;
};

TEST_F(XmlDocumentLoad, LoadsFromEachSource) {
  FDoc->LoadFromXML("<svg/>");
  EXPECT_TRUE(FDoc->GetActive());
  EXPECT_EQ(Root().GetLocalName(), "svg");
  // The text is written out from the DOM, hence the space before the slash that the source lacked.
  EXPECT_EQ(FDoc->GetXML(), "<svg />");

  FDoc->SetActive(false);
  FDoc->SetFileName("a.svg");
  FDoc->SetActive(true);
  EXPECT_EQ(FDoc->GetDocumentElement()->GetNodeName(), "svg");

  rtl::TStringStream stream("<g/>");
  FDoc->LoadFromStream(stream);
  EXPECT_EQ(FDoc->GetDocumentElement()->GetNodeName(), "g");
  rtl::TMemoryStream saved;
  FDoc->SaveToStream(saved);
  EXPECT_GT(saved.GetSize(), 0);
}

// The stub throws a plain exception, and the load turns it into EDOMParseError with the fields of
// the error record. A failed load leaves the document closed and without a DOM.
TEST_F(XmlDocumentLoad, FailedLoadRaisesTheParserReason) {
  try {
    FDoc->LoadFromXML("<svg");
    FAIL();
  } catch (const EDOMParseError& e) {
    EXPECT_STREQ(e.what(), "Error reading : bad text");
    EXPECT_EQ(e.ErrorCode, 3);
    EXPECT_EQ(e.SrcText, "<svg");
    EXPECT_EQ(e.LinePos, 2);
  }
  EXPECT_FALSE(FDoc->GetActive());
  EXPECT_EQ(FDoc->GetDOMDocument(), nullptr);
}

TEST_F(XmlDocument, ParsedDocumentGetsItsNodeClasses) {
  RegisterSaxParser();
  // The svg and the first g declare no namespace and still match the SVG bindings. The prefixed g
  // and the one with an empty xmlns do not, so they get plain nodes.
  FDoc->LoadFromXML(
      "<svg><g/><other:g xmlns:other=\"urn:other\"/><g xmlns=\"\"/>text</svg>");
  IXMLNodeList* children = Root().GetChildNodes();
  ASSERT_EQ(children->GetCount(), 4);
  EXPECT_NE(dynamic_cast<TRecordingNode*>(children->Get(0).get()), nullptr);
  EXPECT_EQ(dynamic_cast<TRecordingNode*>(children->Get(1).get()), nullptr);
  EXPECT_EQ(dynamic_cast<TRecordingNode*>(children->Get(2).get()), nullptr);
  EXPECT_EQ(children->Get(3)->GetNodeType(), ntText);

  try {
    FDoc->LoadFromXML("<svg><g></svg>");
    FAIL();
  } catch (const EDOMParseError& e) {
    EXPECT_FALSE(std::string(e.what()).empty());
  }
  EXPECT_FALSE(FDoc->GetActive());
}

TEST(DOMVendorRegistry, LookUpByDescription) {
  class TOtherVendor : public TDOMVendor {
   public:
    std::string Description() const override { return "Other"; }
    RefPtr<IDOMImplementation> DOMImplementation() const override { return nullptr; }
  } other;
  RegisterZovDomVendor();
  RegisterDOMVendor(&other);
  // Registering twice keeps one entry, so a single unregister is enough to make the lookup throw.
  RegisterDOMVendor(&other);
  EXPECT_EQ(GetDOMVendor("Other"), &other);
  EXPECT_EQ(GetDOMVendor(""), ZovDomVendor());  // the first registered
  auto names = DOMVendorDescriptions();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Other"), 1);
  UnRegisterDOMVendor(&other);
  EXPECT_THROW(GetDOMVendor("Other"), EDOMError);

  // A vendor that makes no document is reported, not followed.
  RegisterDOMVendor(&other);
  auto doc = MakeRef<TXMLDocument>();
  doc->SetDOMVendor(&other);
  EXPECT_THROW(doc->SetActive(true), EXMLDocError);
  // The registry holds a pointer to a local object, so it must be taken out before the test ends.
  UnRegisterDOMVendor(&other);
}

TEST(DOMVendorRegistry, NotSupportedNamesOperationAndVendor) {
  try {
    DOMVendorNotSupported("load(object)", "Korvane DOM");
    FAIL();
  } catch (const EDOMError& e) {
    EXPECT_NE(std::string(e.what()).find("load(object)"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("Korvane DOM"), std::string::npos);
  }
}

}  // namespace
}  // namespace vekt::platform::xml
