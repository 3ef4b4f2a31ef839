#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Common/Elements/NodeKinds.h"
#include "Common/Elements/Objects.h"
#include "tests/Common/Elements/elements_fixture.h"

namespace vekt::test {
namespace {

using platform::xml::TXMLNodeClass;
using platform::xml::TNodeClassInfo;
using platform::xml::XMLNodeClassOf;

constexpr const char* kSvgOpen = "<svg xmlns=\"http://www.w3.org/2000/svg\">";

class RecordingElement : public TSVGElement {
 public:
  using TSVGElement::TSVGElement;
};

TEST(TagRegistry, ListsEverySvgTagOnceInTheSvgNamespace) {
  std::vector<TNodeClassInfo> bindings = TSVGXMLDocument::ClassDocBindings();
  ASSERT_EQ(bindings.size(), 70u);
  std::set<std::string> tags;
  for (const TNodeClassInfo& binding : bindings) {
    EXPECT_EQ(binding.NamespaceURI, SSVGNamespaceURI) << binding.NodeName;
    EXPECT_TRUE(tags.insert(binding.NodeName).second) << binding.NodeName;
  }
  EXPECT_EQ(bindings.front().NodeName, "animate");
  EXPECT_EQ(bindings.back().NodeName, "svg");
  for (const char* tag : {"feFuncR", "feFuncA", "missing-glyph", "a", "font-face-uri", "tref"})
    EXPECT_TRUE(tags.count(tag)) << tag;
}

TEST_F(ElementsTest, TagsPickTheirElementClass) {
  Load(std::string(kSvgOpen) +
       "<title id='t'/><desc id='d'/><style id='s'/><rect id='r' fill='red'/><a id='a'/>"
       "<unknown id='u'/><c:circle xmlns:c='urn:other' id='c'/></svg>");
  struct Case {
    const char* ID;
    TSVGElementType Type;
  };
  for (const Case& c : {Case{"t", elTitle}, Case{"d", elDesc}, Case{"s", elStyle}}) {
    RefPtr<ISVGElement> element = Find(c.ID);
    ASSERT_TRUE(element) << c.ID;
    EXPECT_EQ(element->GetElementType(), c.Type) << c.ID;
  }
  EXPECT_TRUE(dynamic_cast<ISVGTitle*>(Find("t").get()));
  EXPECT_TRUE(dynamic_cast<ISVGStyle*>(Find("s").get()));
  // A shape tag gets its shape class, with its attributes.
  ASSERT_TRUE(Find("r"));
  EXPECT_EQ(Find("r")->GetElementType(), elRect);
  EXPECT_TRUE(Find("r")->GetAttributeList().count("fill"));
  ASSERT_TRUE(Find("a"));
  // Unknown tags and other namespaces stay plain XML nodes.
  EXPECT_FALSE(Find("u"));
  EXPECT_FALSE(Find("c"));
  IXMLNode* svg = Doc->GetDocumentElement().get();
  EXPECT_FALSE(dynamic_cast<ISVGElement*>(svg->GetChildNodes()->Get(6).get()));
}

// Walks holding a node by its class find elements and objects by the kind
// bits their classes set; every node of a mixed tree must get the answers
// a dynamic_cast gives, including plain XML nodes under SVG tags.
TEST_F(ElementsTest, KindBitsAnswerAsACastWould) {
  TSVGXMLDocument::ClassRegisterDocBinding("plain-element", XMLNodeClassOf<RecordingElement>,
                                           SSVGNamespaceURI);
  Doc = TSVGXMLDocument::Create();
  Root->Attach(Doc.get());
  Load(std::string(kSvgOpen) +
       "<title>t</title><!-- c --><g><rect/><unknown><circle/></unknown><plain-element/></g>"
       "<style>.a{}</style><c:circle xmlns:c='urn:other'/><linearGradient><stop/></linearGradient>"
       "<text>x<tspan>y</tspan></text></svg>");
  TSVGXMLDocument::ClassRegisterDocBinding("plain-element", nullptr, SSVGNamespaceURI);
  int elements = 0;
  int objects = 0;
  std::vector<TXMLNode*> pending{dynamic_cast<TXMLNode*>(Doc->GetNode())};
  ASSERT_TRUE(pending.front());
  while (!pending.empty()) {
    TXMLNode* node = pending.back();
    pending.pop_back();
    const bool isElement = node->GetNodeType() == platform::xml::ntElement;
    auto* element = isElement ? dynamic_cast<TSVGElement*>(node) : nullptr;
    auto* object = isElement ? dynamic_cast<TSVGObject*>(node) : nullptr;
    const std::string name = node->GetNodeName();
    EXPECT_EQ(ElementAs<TSVGElement>(node), element) << name;
    EXPECT_EQ(ElementAs<ISVGElement>(node), static_cast<ISVGElement*>(element)) << name;
    EXPECT_EQ(ElementAs<TSVGObject>(node), object) << name;
    EXPECT_EQ(ElementAs<ISVGObject>(node), static_cast<ISVGObject*>(object)) << name;
    elements += element != nullptr;
    objects += object != nullptr;
    for (int i = node->ChildList()->GetCount() - 1; i >= 0; --i) pending.push_back(node->ChildList()->NodeAt(i));
  }
  // svg, title, g, rect, circle (below the unknown tag), plain-element,
  // style, linearGradient, stop, text and tspan.
  EXPECT_EQ(elements, 11);
  EXPECT_GT(objects, 4);
}

TEST_F(ElementsTest, RegisteringATagReachesOnlyLaterDocuments) {
  // The registry is shared by every test of the process: rect gets its own
  // class back at the end.
  TXMLNodeClass rectClass = nullptr;
  for (const TNodeClassInfo& binding : TSVGXMLDocument::ClassDocBindings()) {
    if (binding.NodeName == "rect") rectClass = binding.NodeClass;
  }
  ASSERT_TRUE(rectClass);
  TSVGXMLDocument::ClassRegisterDocBinding("rect", XMLNodeClassOf<RecordingElement>,
                                           SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("extra", XMLNodeClassOf<TSVGElement>,
                                           SSVGNamespaceURI);
  Load(std::string(kSvgOpen) + "<rect id='r'/><extra id='e'/></svg>");
  RefPtr<TSVGXMLDocument> later = TSVGXMLDocument::Create();
  TSVGXMLDocument::ClassRegisterDocBinding("rect", rectClass, SSVGNamespaceURI);
  TSVGXMLDocument::ClassRegisterDocBinding("extra", nullptr, SSVGNamespaceURI);
  RefPtr<TSVGXMLDocument> removed = TSVGXMLDocument::Create();

  // The fixture's document was constructed before both registrations.
  EXPECT_FALSE(dynamic_cast<RecordingElement*>(Find("r").get()));
  EXPECT_FALSE(Find("e"));
  later->LoadFromXML(std::string(kSvgOpen) + "<rect id='r'/><extra id='e'/></svg>");
  RefPtr<ISVGElement> element;
  ASSERT_TRUE(later->ElementTryFind("r", element));
  EXPECT_TRUE(dynamic_cast<RecordingElement*>(element.get()));
  removed->LoadFromXML(std::string(kSvgOpen) + "<rect id='r'/><extra id='e'/></svg>");
  EXPECT_FALSE(removed->ElementTryFind("e", element));
  ASSERT_TRUE(removed->ElementTryFind("r", element));
  EXPECT_FALSE(dynamic_cast<RecordingElement*>(element.get()));
  // A replaced class keeps the tag's place in the registry.
  std::vector<TNodeClassInfo> bindings = TSVGXMLDocument::ClassDocBindings();
  ASSERT_EQ(bindings.size(), 70u);
  EXPECT_EQ(bindings[49].NodeName, "rect");
}

TEST_F(ElementsTest, DocumentsShareTheTagBindingsUntilOneChangesThem) {
  RefPtr<TSVGXMLDocument> changed = TSVGXMLDocument::Create();
  RefPtr<TSVGXMLDocument> kept = TSVGXMLDocument::Create();
  EXPECT_EQ(&changed->GetDocBindings(), &kept->GetDocBindings());

  changed->RegisterDocBinding("rect", XMLNodeClassOf<RecordingElement>, SSVGNamespaceURI);
  EXPECT_NE(&changed->GetDocBindings(), &kept->GetDocBindings());
  EXPECT_EQ(changed->GetDocBindings().size(), kept->GetDocBindings().size());
  RefPtr<TSVGXMLDocument> later = TSVGXMLDocument::Create();
  EXPECT_EQ(&later->GetDocBindings(), &kept->GetDocBindings());

  // The change reaches the changed document only, not the registry.
  const std::string text = std::string(kSvgOpen) + "<rect id='r'/></svg>";
  RefPtr<ISVGElement> element;
  for (TSVGXMLDocument* doc : {changed.get(), kept.get(), later.get()}) {
    doc->LoadFromXML(text);
    ASSERT_TRUE(doc->ElementTryFind("r", element));
    EXPECT_EQ(dynamic_cast<RecordingElement*>(element.get()) != nullptr, doc == changed.get());
  }
}

TEST_F(ElementsTest, DuplicateIdsResolveToTheFirstStillRegistered) {
  Load(std::string(kSvgOpen) +
       "<g id='x' class='one'/><g id='x' class='two'/><g id='x' class='three'/></svg>");
  TSVGElement& first = Get("x");
  EXPECT_EQ(first.GetAttribute("class"), "one");
  // Building the second element's typed attributes registers it again; it
  // must not overtake the first.
  IXMLNode* svg = Doc->GetDocumentElement().get();
  RefPtr<IXMLNode> second = svg->GetChildNodes()->Get(1);
  dynamic_cast<ISVGElement*>(second.get())->GetAttributeList();
  first.GetAttributeList();
  EXPECT_EQ(Get("x").GetAttribute("class"), "one");

  // A later one leaving changes nothing; the first leaving hands the id to
  // the next still registered.
  svg->GetChildNodes()->Remove(second);
  EXPECT_EQ(Get("x").GetAttribute("class"), "one");
  svg->GetChildNodes()->Remove(RefPtr<IXMLNode>(&first));
  ASSERT_TRUE(Find("x"));
  EXPECT_EQ(Get("x").GetAttribute("class"), "three");
  EXPECT_EQ(Doc->GetElementIndex().Count(), 1);
  svg->GetChildNodes()->Remove(RefPtr<IXMLNode>(&Get("x")));
  EXPECT_FALSE(Find("x"));
  EXPECT_EQ(Doc->GetElementIndex().Count(), 0);
}

// The index against a plain model: enough ids to grow the table several
// times, shared ids, and removals in an order that shifts slots back.
TEST_F(ElementsTest, IdIndexMatchesAModelThroughAddsAndRemovals) {
  std::string text = kSvgOpen;
  for (int i = 0; i < 300; ++i) text += "<g id='e" + std::to_string(i % 200) + "'/>";
  Load(text + "</svg>");
  std::vector<ISVGElement*> elements;
  auto children = Doc->GetDocumentElement()->GetChildNodes();
  for (int i = 0; i < children->GetCount(); ++i) elements.push_back(dynamic_cast<ISVGElement*>(children->Get(i).get()));
  ASSERT_EQ(elements.size(), 300u);

  TSVGElementIndex index;
  std::map<std::string, std::vector<ISVGElement*>> model;
  auto add = [&](ISVGElement* aElement) {
    index.Add(aElement, aElement->GetID());
    std::vector<ISVGElement*>& list = model[aElement->GetID()];
    if (std::find(list.begin(), list.end(), aElement) == list.end()) list.push_back(aElement);
  };
  auto remove = [&](ISVGElement* aElement) {
    index.Remove(aElement, aElement->GetID());
    std::vector<ISVGElement*>& list = model[aElement->GetID()];
    list.erase(std::remove(list.begin(), list.end(), aElement), list.end());
    if (list.empty()) model.erase(aElement->GetID());
  };
  auto check = [&]() {
    std::vector<std::string> ids;
    for (int i = 0; i < 200; ++i) {
      const std::string id = "e" + std::to_string(i);
      auto found = model.find(id);
      ASSERT_EQ(index.Find(id), found == model.end() ? nullptr : found->second.front()) << id;
      if (found != model.end()) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(index.Ids(), ids);
  };

  for (ISVGElement* element : elements) add(element);
  add(elements[5]);  // again: keeps its place
  check();
  std::mt19937 random(24);
  std::vector<ISVGElement*> order = elements;
  std::shuffle(order.begin(), order.end(), random);
  for (size_t i = 0; i < order.size(); ++i) {
    remove(order[i]);
    if (i % 3 == 0) add(order[i / 2]);
    if (i % 25 == 0) check();
  }
  check();
  EXPECT_EQ(index.Find(""), nullptr);
  index.Clear();
  EXPECT_EQ(index.Find("e1"), nullptr);
  EXPECT_TRUE(index.Ids().empty());
}

TEST_F(ElementsTest, IdIndexFollowsDomEdits) {
  Load(std::string(kSvgOpen) + "<g id='outer'><rect id='inner'/></g><g id='b'/></svg>");
  IXMLNode* svg = Doc->GetDocumentElement().get();
  RefPtr<IXMLNode> outer(&Get("outer"));

  // Removing a subtree drops all its ids; putting it back restores them.
  svg->GetChildNodes()->Remove(outer);
  EXPECT_FALSE(Find("outer"));
  EXPECT_FALSE(Find("inner"));
  svg->GetChildNodes()->Add(outer);
  EXPECT_TRUE(Find("outer"));
  EXPECT_TRUE(Find("inner"));

  // Changing an id moves the entry, through the element or the DOM node.
  Get("b").SetID("c");
  EXPECT_FALSE(Find("b"));
  EXPECT_TRUE(Find("c"));
  Get("c").FindAttributeNode("id")->SetNodeValue("d");
  EXPECT_FALSE(Find("c"));
  EXPECT_TRUE(Find("d"));

  // A new element gets into the index when it gets an id.
  RefPtr<IXMLNode> added = svg->AddChild("circle", SSVGNamespaceURI);
  dynamic_cast<ISVGElement*>(added.get())->SetID("new");
  EXPECT_EQ(Find("new").get(), dynamic_cast<ISVGElement*>(added.get()));

  const platform::rtl::TStringList& index = Doc->GetElementIndex();
  EXPECT_EQ(index.Strings(), (std::vector<std::string>{"d", "inner", "new", "outer"}));
}

// The element count feeds the drawn-elements budget and the reference
// version tells references to look their target up again: both move only
// when elements join or leave the document or an id really changes.
TEST_F(ElementsTest, ElementCountAndReferenceVersionMoveOnlyWithRealChanges) {
  Load(std::string(kSvgOpen) + "<g id='g'><rect id='r' class='a'/><circle/></g><g id='d'/></svg>");
  EXPECT_EQ(Doc->GetElementCount(), 5u);
  const uint32_t loaded = Doc->GetReferenceVersion();
  TSVGElement& rect = Get("r");
  rect.GetAttributeList();
  Get("d").GetAttributeList();
  for (int i = 0; i < 3; ++i) {
    rect.SetAttribute("id", "r");
    rect.SetID("r");
    rect.SetAttribute("fill", "red");
    rect.SetAttribute("class", "b");
    rect.SetAttribute("class", std::nullopt);
  }
  EXPECT_EQ(Doc->GetElementCount(), 5u);
  EXPECT_EQ(Doc->GetReferenceVersion(), loaded);

  rect.SetAttribute("id", "r2");
  EXPECT_EQ(Doc->GetElementCount(), 5u);
  EXPECT_NE(Doc->GetReferenceVersion(), loaded);
  EXPECT_EQ(Find("r2").get(), static_cast<ISVGElement*>(&rect));

  // Out of the document, a subtree's elements are neither counted nor found,
  // whatever is done to it, until it is put back.
  IXMLNode* svg = Doc->GetDocumentElement().get();
  RefPtr<IXMLNode> g(&Get("g"));
  svg->GetChildNodes()->Remove(g);
  EXPECT_EQ(Doc->GetElementCount(), 2u);
  rect.SetAttribute("id", "r3");
  g->GetChildNodes()->Remove(g->GetChildNodes()->Get(1));
  g->AddChild("ellipse", SSVGNamespaceURI);
  EXPECT_EQ(Doc->GetElementCount(), 2u);
  EXPECT_FALSE(Find("r3"));
  svg->GetChildNodes()->Add(g);
  EXPECT_EQ(Doc->GetElementCount(), 5u);
  EXPECT_EQ(Find("r3").get(), static_cast<ISVGElement*>(&rect));
}

TEST_F(ElementsTest, FragmentsAddElementsThatAreFoundById) {
  Load(std::string(kSvgOpen) + "<g id='g'/></svg>");
  Get("g").AddFragment("<rect id='r1'/><circle id='c1'><desc id='d1'/></circle>");
  EXPECT_TRUE(Find("r1"));
  EXPECT_TRUE(Find("d1"));
  EXPECT_EQ(Find("d1")->GetElementType(), elDesc);
  EXPECT_EQ(Get("g").GetChildNodes()->GetCount(), 2);

  EXPECT_THROW(Get("g").AddFragment("<rect id='r2'"), Exception);
  EXPECT_FALSE(Find("r2"));
  EXPECT_EQ(Get("g").GetChildNodes()->GetCount(), 2);
}

TEST_F(ElementsTest, StyleElementsFeedTheStyleSheet) {
  Load(std::string(kSvgOpen) + "<style id='s'>.a{fill:red}</style>"
                               "<style><![CDATA[.b{fill:blue} .c{fill:green}]]></style></svg>");
  EXPECT_EQ(Doc->GetStyleSheet()->GetDeclarationList().size(), 3u);
  EXPECT_FALSE(Doc->HasCSSAnimation());

  // Changing a style element's text rebuilds the sheet on next use.
  Get("s").SetText(".a{fill:red} .d{fill:red} @keyframes k{from{opacity:0}to{opacity:1}}");
  EXPECT_EQ(Doc->GetStyleSheet()->GetDeclarationList().size(), 4u);
  EXPECT_TRUE(Doc->HasCSSAnimation());

  // Extra text counts from the next rebuild; a removed style element leaves.
  Doc->StyleSheetAdd(".e{fill:red}");
  EXPECT_EQ(Doc->GetStyleSheet()->GetDeclarationList().size(), 4u);
  IXMLNode* svg = Doc->GetDocumentElement().get();
  svg->GetChildNodes()->Remove(RefPtr<IXMLNode>(&Get("s")));
  EXPECT_EQ(Doc->GetStyleSheet()->GetDeclarationList().size(), 3u);
}

// Only CSS feeds the sheet: no type, an empty one or text/css in any case.
TEST_F(ElementsTest, StyleElementsOfAnotherLanguageAreSkipped) {
  Load(std::string(kSvgOpen) + "<style type='text/x-foo'>.a{fill:red}</style><style type=''>.b{fill:blue}</style>"
                               "<style type='Text/CSS'>.c{fill:green}</style><style>.d{fill:green}</style></svg>");
  EXPECT_EQ(Doc->GetStyleSheet()->GetDeclarationList().size(), 3u);
}

// A font-face-uri element of the font library: it says its kind by its
// element type, as every element class does.
class TFontFaceUriElement : public TSVGElement, public virtual ISVGFontFaceUri {
 public:
  using TSVGElement::TSVGElement;
  static inline int Loads = 0;
  void AfterConstruction() override {
    TSVGElement::AfterConstruction();
    SetElementType(elFontFaceUri);
  }
  TSVGIri GetHRef() override { return {}; }
  void SetHRef(const TSVGIri&) override {}
  void LoadFont(ISVGRoot*) override {
    if (++Loads == 2) throw Exception("font did not load");
  }
};

// Font sources load as they join the document; one that fails is logged
// and leaves the document usable.
TEST_F(ElementsTest, FontFaceUrisLoadWhenTheyJoinTheDocument) {
  TSVGXMLDocument::ClassRegisterDocBinding("vekt-font-face-uri", XMLNodeClassOf<TFontFaceUriElement>,
                                           SSVGNamespaceURI);
  TFontFaceUriElement::Loads = 0;
  // Bindings reach documents made after them.
  Doc = TSVGXMLDocument::Create();
  Root->Attach(Doc.get());
  Load(std::string(kSvgOpen) + "<vekt-font-face-uri id='f'/><g><vekt-font-face-uri/></g><rect id='r'/></svg>");
  TSVGXMLDocument::ClassRegisterDocBinding("vekt-font-face-uri", nullptr, SSVGNamespaceURI);
  EXPECT_EQ(TFontFaceUriElement::Loads, 2);
  EXPECT_EQ(Root->Log, std::vector<std::string>{"font did not load"});
  EXPECT_TRUE(Find("r"));
}

TEST_F(ElementsTest, ClosingClearsTheDocument) {
  Load(std::string(kSvgOpen) + "<g id='g'/><style>.a{fill:red}</style></svg>");
  Doc->GetStyleSheet();
  Doc->SetActive(false);
  EXPECT_FALSE(Find("g"));
  EXPECT_EQ(Doc->GetElementIndex().Count(), 0);
  EXPECT_EQ(Doc->GetStyleSheet()->GetDeclarationList().size(), 0u);
}

TEST_F(ElementsTest, OpeningTheCurrentDocumentNotifiesTheRoot) {
  Load(std::string(kSvgOpen) + "</svg>");
  EXPECT_EQ(Root->FrameUpdates, 1);
  RefPtr<TSVGXMLDocument> other = TSVGXMLDocument::Create();
  other->SetSVGRoot(Root.get());
  other->LoadFromXML(std::string(kSvgOpen) + "</svg>");
  other->SetSVGRoot(nullptr);
  EXPECT_EQ(Root->FrameUpdates, 1);
}

TEST_F(ElementsTest, WithoutATimingModelNoFramesAreScheduled) {
  Load(std::string(kSvgOpen) + "<rect/></svg>");
  Doc->SetTimeContainerIsStarted(true);
  Doc->TimeContainerUpdate(Root.get());
  Doc->TimeContainerAdvanceFrame(100);
  EXPECT_EQ(Doc->GetSchedulingState(), ssIdle);
  EXPECT_FALSE(Doc->GetTimeContainerIsStarted());
  EXPECT_EQ(Doc->GetTimeContainerTime().Time, 0);
  EXPECT_FALSE(Doc->HasSMILAnimation());
}

class StubCollection : public TInterfacedObject, public virtual ISVGFontCollection {
 public:
  bool SelectByFamilyName(const std::string&, RefPtr<ISVGFontFamily>& aFamily) override {
    aFamily = nullptr;
    return false;
  }
};

TEST_F(ElementsTest, FontCollectionsAreListedNewestFirstAfterTheDocument) {
  RefPtr<ISVGFontCollection> a = MakeRef<StubCollection>();
  RefPtr<ISVGFontCollection> b = MakeRef<StubCollection>();
  Doc->FontCollectionRegister(a.get());
  Doc->FontCollectionRegister(b.get());
  Doc->FontCollectionRegister(a.get());
  std::vector<RefPtr<ISVGFontCollection>> list;
  Doc->GetFontCollectionList(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].get(), static_cast<ISVGFontCollection*>(Doc.get()));
  EXPECT_EQ(list[1], b);
  EXPECT_EQ(list[2], a);
  RefPtr<ISVGFontDescriptor> descriptor;
  EXPECT_FALSE(Doc->SelectBestMatch("Foo, 'Bar Baz'", sfsNormal, sfvNormal, sfwNormal, sfstNormal,
                                    12, descriptor));

  Root->FailCustomFontCollection = true;
  platform::rtl::TMemoryStream stream;
  Doc->FontCollectionAddCustomFont(stream);
  EXPECT_EQ(Root->Log, (std::vector<std::string>{"No font engine"}));
  Doc->FontCollectionUnRegister(b.get());
  Doc->ClearCollectionList();
  list.clear();
  Doc->GetFontCollectionList(list);
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace
}  // namespace vekt::test
