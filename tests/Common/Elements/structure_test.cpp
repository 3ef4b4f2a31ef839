#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Common/Animation/TimeContainer.h"
#include "Common/Elements/Shapes.h"
#include "Common/Elements/Structure.h"
#include "tests/Common/Elements/animation_stub.h"
#include "tests/Common/Elements/objects_fixture.h"
#include "tests/support/Sanitizer.h"

namespace vekt::test {
namespace {

using platform::xml::XMLNodeClassOf;

// Alpha is the high byte, so this is fully opaque blue. Tests compare for equality and therefore
// sample inside a shape, away from its edges.
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kNothing = 0;
constexpr const char* kSvgOpen = "<svg xmlns=\"http://www.w3.org/2000/svg\"";

// An animation that targets the element named by its "target" attribute,
// or its parent without one; it records the order index and timed element
// it is given.
class TFakeAnimation : public TStubAnimation {
 public:
  using TStubAnimation::TStubAnimation;
  // Starts at -1 so that a test can tell an animation that was given index 0 from one that was not
  // numbered.
  int32_t Order = -1;
  RefPtr<ISMILTimedElement> Timed;
  // Held without a reference, unlike Timed, so the element has to outlive its use here.
  // GetTargetElement takes a reference for its caller.
  ISVGElement* Target = nullptr;

  int32_t GetDocumentOrderIndex() override { return Order; }
  void SetDocumentOrderIndex(int32_t aValue) override { Order = aValue; }
  RefPtr<ISMILTimedElement> GetTimedElement() override { return Timed; }
  void SetTimedElement(ISMILTimedElement* aValue) override { Timed = aValue; }
  void SetTargetElement(ISVGElement* aValue) override { Target = aValue; }
  RefPtr<ISVGElement> GetTargetElement() override { return RefPtr<ISVGElement>(Target); }
  // The result tells whether a target was found. An id that the document does not know gives
  // false, and so does an animation without a document or one whose parent is not an SVG element.
  bool TargetElementTryFind(RefPtr<ISVGElement>& aElement) override {
    const std::string id = TXMLNode::GetAttribute("target");
    if (id.empty()) {
      aElement = dynamic_cast<ISVGElement*>(GetParentNode());
      return aElement != nullptr;
    }
    RefPtr<ISVGXMLDocument> doc = GetDoc();
    return doc && doc->ElementTryFind(id, aElement);
  }
};

// A text element that, once painted, hands over a group of paths as text
// painted in text-to-path mode does.
class TFakeText : public TSVGShape, public virtual ISVGText {
 public:
  using TSVGShape::TSVGShape;
  RefPtr<ISVGGroup> Paths;  // handed over by the next paint
  RefPtr<ISVGGroup> Produced;

  // Text elements carry the text element type; walks ask it before casting.
  void AfterConstruction() override {
    TSVGShape::AfterConstruction();
    SetElementType(elText);
  }
  bool IsEmpty(ISVGRoot*) override { return false; }
  // The exchange hands the group over once: the first paint moves it to Produced and leaves Paths
  // null, so another paint without a new group would set Produced to null.
  void PaintContent(ISVGRoot*, bool) override { Produced = std::exchange(Paths, nullptr); }
  RefPtr<ISVGGroup> GetTextToPathGroup() override { return Produced; }
  void SetTextToPathGroup(ISVGGroup* aValue) override { Produced = aValue; }
  TSVGDimArray GetDx() override { return {}; }
  TSVGDimArray GetDy() override { return {}; }
  TSVGDimArray GetRotate() override { return {}; }
  TSVGDimArray GetX() override { return {}; }
  TSVGDimArray GetY() override { return {}; }
  void SetDx(const TSVGDimArray&) override {}
  void SetDy(const TSVGDimArray&) override {}
  void SetRotate(const TSVGDimArray&) override {}
  void SetX(const TSVGDimArray&) override {}
  void SetY(const TSVGDimArray&) override {}
};

class StructureTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    // Other tests of this program rebind tags; these use the real classes.
    std::vector<platform::xml::TNodeClassInfo> bindings;
    // Each entry starts with a null class. Both bind functions get the whole list, and only then
    // does the loop register what the entries hold, so a new tag must be added here to be bound
    // again for these tests.
    for (const char* tag : {"rect", "circle", "ellipse", "g", "a", "defs", "switch", "symbol", "svg"})
      bindings.push_back({tag, SSVGNamespaceURI, nullptr});
    SVGBindShapeClasses(bindings);
    SVGBindStructureClasses(bindings);
    for (const auto& binding : bindings)
      TSVGXMLDocument::ClassRegisterDocBinding(binding.NodeName, binding.NodeClass, binding.NamespaceURI);
    TSVGXMLDocument::ClassRegisterDocBinding("vekt-anim", XMLNodeClassOf<TFakeAnimation>, SSVGNamespaceURI);
    TSVGXMLDocument::ClassRegisterDocBinding("vekt-text", XMLNodeClassOf<TFakeText>, SSVGNamespaceURI);
  }
  void TearDown() override {
    // The two test tags get a null class again, before the base fixture is torn down, because
    // their classes belong to this file alone. The ordinary tags stay bound to the classes set in
    // SetUp.
    TSVGXMLDocument::ClassRegisterDocBinding("vekt-anim", nullptr, SSVGNamespaceURI);
    TSVGXMLDocument::ClassRegisterDocBinding("vekt-text", nullptr, SSVGNamespaceURI);
    ObjectsTest::TearDown();
  }

  // Each load replaces the root's document.
  void Load(const std::string& aBody) {
    if (Doc) Root->DocRemove(Doc.get());
    ObjectsTest::Load(aBody);
  }
  // A document whose svg element carries aAttributes.
  void LoadDocument(const std::string& aAttributes, const std::string& aBody) {
    // TestRootLoad adds its document to the root and removes none, so the earlier one has to go
    // first or both would be in the root.
    if (Doc) Root->DocRemove(Doc.get());
    Doc = TestRootLoad(*Root, "file:///structure.svg", std::string(kSvgOpen) + aAttributes + ">" + aBody + "</svg>");
  }

  // The cast is to a reference, so a document element of another class throws std::bad_cast
  // instead of yielding null.
  TSVG& Outermost() { return dynamic_cast<TSVG&>(*Doc->GetDocumentElement()); }

  // Paints the root into a new context with a square viewport of kSize and returns the context for
  // pixel checks. Callers that ignore the result want the caches that the paint leaves on the
  // elements.
  RefPtr<TSVGContextD2dWic> PaintDocument() {
    RefPtr<TSVGContextD2dWic> rc = NewContext();
    EXPECT_TRUE(rc->BeginScene());
    Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, kSize, kSize));
    rc->EndScene();
    return rc;
  }

  // Runs aBody with the element's own style applied, as reached from an
  // unstyled parent.
  template <class F>
  void Styled(TSVGObject& aElement, F&& aBody) {
    Root->GetCSA()->Init();
    Root->CTMSetIdentity();
    Root->CVPSet(TSVGRect::Create(0, 0, kSize, kSize));
    // The saved record serves twice: as the parent style that ApplyStyle starts from, and as the
    // state put back after aBody. It must be taken after Init, so that nothing left over from an
    // earlier paint counts as the parent's style.
    const TSVGStyleAttributeRec saved = Root->CSASave();
    aElement.ApplyStyle(Root.get(), saved);
    aBody();
    Root->CSARestore(saved);
  }

  // The pointer carries no reference; the document keeps the element alive. Tests compare it with
  // an element's ISVGObject base, or with null for a miss.
  ISVGObject* At(double aX, double aY) { return Root->ObjectAtPt({aX, aY}, false).get(); }
};

TEST_F(StructureTest, TagsCreateTheirClasses) {
  Load("<g id='g'/><a id='a'/><defs id='d'/><switch id='w'/><symbol id='s'/><svg id='v'/>");
  EXPECT_EQ(Get<TSVGGroup>("g").GetElementType(), elG);
  EXPECT_EQ(Get<TSVGGroup>("a").GetElementType(), elG);
  EXPECT_EQ(Get<TSVGDefs>("d").GetElementType(), elDefs);
  EXPECT_EQ(Get<TSVGSwitch>("w").GetElementType(), elSwitch);
  EXPECT_EQ(Get<TSVGSymbol>("s").GetElementType(), elSymbol);
  EXPECT_EQ(Get<TSVG>("v").GetElementType(), elSVG);
  EXPECT_FALSE(Get<TSVG>("v").GetIsOuterMost());
  EXPECT_TRUE(Outermost().GetIsOuterMost());
}

TEST_F(StructureTest, ContentNestedTooDeepIsLeftOutAndLogged) {
  std::vector<std::string> log;
  Root->SetOnLogMsg([&log](ISVGRoot*, ISVGXMLDocument*, const std::string& aMsg) { log.push_back(aMsg); });
  // Every level has opacity 0.99, so the colour fades on the way out of the groups. That is why
  // the check on the 600-deep rect asks only for a pixel that is not empty, not for kBlue.
  auto nested = [](int aDepth, const std::string& aContent) {
    std::string text;
    for (int i = 0; i < aDepth; ++i) text += "<g opacity='0.99'>";
    text += aContent;
    for (int i = 0; i < aDepth; ++i) text += "</g>";
    return text;
  };
  // Pages of PDF imported by editors nest this deep: they are drawn (where
  // frames are of ordinary size: a sanitized build runs short of stack
  // first, and stops there).
  Load(nested(600, "<rect width='10' height='10' fill='blue'/>") +
       nested(700, "<rect x='20' width='10' height='10' fill='blue'/>"));
  RefPtr<TSVGContextD2dWic> rc = PaintDocument();
  if (!kSanitized) {
    EXPECT_NE(PixelAt(rc.get(), 5, 5), kNothing);
  }
  // 600 levels are drawn and 700 are not, so the depth limit lies between them. Leaving out the
  // content must produce a single log line for the whole paint.
  EXPECT_EQ(PixelAt(rc.get(), 25, 5), kNothing);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("nested"), std::string::npos) << log[0];
}

// On a thread with a small stack the walk stops where the stack runs low,
// with one line, instead of overflowing it; what is not as deep is drawn.
TEST_F(StructureTest, NestingStopsWhereTheThreadsStackRunsLow) {
  std::vector<std::string> log;
  Root->SetOnLogMsg([&log](ISVGRoot*, ISVGXMLDocument*, const std::string& aMsg) { log.push_back(aMsg); });
  std::string deep = "<rect x='20' width='10' height='10' fill='blue'/>";
  // Wraps from the inside out to 600 levels, a depth that the test above expects to be drawn in an
  // ordinary build. Here the stack is what ends the walk, not the count of levels.
  for (int i = 0; i < 600; ++i) deep = "<g opacity='0.99'>" + deep + "</g>";
  Load(deep + "<rect width='10' height='10' fill='blue'/>");
  RefPtr<TSVGContextD2dWic> rc;
  RunOnStack(1 << 20, [&] { rc = PaintDocument(); });
  ASSERT_TRUE(rc);
  // This rect follows the deep group at the top level and has no faded ancestors, so exact blue
  // shows that painting went on after the walk had stopped.
  EXPECT_EQ(PixelAt(rc.get(), 5, 5), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 25, 5), kNothing);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("too deep for the stack"), std::string::npos) << log[0];

}

TEST_F(StructureTest, GroupXTranslatesContentAfterItsTransform) {
  Load("<g id='g' x='10' transform='translate(5,0)'><rect width='10' height='10' fill='blue'/></g>");
  // The transform moves by 5 and x by 10, so the rect covers 15 to 25. The samples at 14 and 26
  // lie just outside either edge.
  RefPtr<TSVGContextD2dWic> rc = PaintDocument();
  EXPECT_EQ(PixelAt(rc.get(), 16, 5), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 14, 5), kNothing);
  EXPECT_EQ(PixelAt(rc.get(), 26, 5), kNothing);
  // The group's box is in its own user space: the x shift, not the transform.
  TSVGGroup& g = Get<TSVGGroup>("g");
  Styled(g, [&] { EXPECT_EQ(g.CalcBBox(Root.get(), {biFill}), TSVGRect::Create(10, 0, 20, 10)); });
}

TEST_F(StructureTest, NestedSvgFitsItsViewBoxIntoItsViewport) {
  struct TCase {
    const char* Fit;
    TSVGPoint Origin, Corner;  // where the viewBox's (0,0) and (10,10) land
    TSVGRect ChildViewport;
  };
  const TSVGRect viewBox = TSVGRect::Create(0, 0, 10, 10);
  // The viewport is 100 by 50 at (2,4). By default the scale is min(100/10, 50/10) = 5, which
  // makes 50 units of width and leaves 50 over; half of that puts the origin at 2 + 25 = 27. With
  // slice the scale is 10, so the height is 100, and aligning to the bottom edge at 54 gives 54 -
  // 100 = -46. With none, x scales by 10 and y by 5. Without a viewBox only the offset remains.
  const TCase cases[] = {
      {"viewBox='0 0 10 10'", {27, 4}, {77, 54}, viewBox},
      {"viewBox='0 0 10 10' preserveAspectRatio='xMinYMin'", {2, 4}, {52, 54}, viewBox},
      {"viewBox='0 0 10 10' preserveAspectRatio='xMaxYMax slice'", {2, -46}, {102, 54}, viewBox},
      {"viewBox='0 0 10 10' preserveAspectRatio='none'", {2, 4}, {102, 54}, viewBox},
      {"", {2, 4}, {12, 14}, TSVGRect::Create(2, 4, 102, 54)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fit);
    Load(std::string("<svg id='s' x='2' y='4' width='100' height='50' ") + c.Fit +
         "><rect id='r' width='100%' height='10' fill='blue'/></svg>");
    PaintDocument();
    TSVG& s = Get<TSVG>("s");
    // Asserted because the next line indexes the list. An element reached by one path in one paint
    // has one entry.
    ASSERT_EQ(s.GetCacheList().size(), 1u);
    const TSVGMatrix m = s.GetCacheList()[0]->GetViewportMatrix();
    const TSVGPoint origin = TSVGMatrix::Multiply(TSVGPoint{0, 0}, m);
    const TSVGPoint corner = TSVGMatrix::Multiply(TSVGPoint{10, 10}, m);
    EXPECT_DOUBLE_EQ(origin.X, c.Origin.X);
    EXPECT_DOUBLE_EQ(origin.Y, c.Origin.Y);
    EXPECT_DOUBLE_EQ(corner.X, c.Corner.X);
    EXPECT_DOUBLE_EQ(corner.Y, c.Corner.Y);
    // Children resolve percentages against the viewBox, or the viewport.
    TSVGRectangle& r = Get<TSVGRectangle>("r");
    ASSERT_EQ(r.GetCacheList().size(), 1u);
    EXPECT_EQ(r.GetCacheList()[0]->GetCVP(), c.ChildViewport);
  }
}

TEST_F(StructureTest, NestedSvgClipsItsContentAndHitsThroughItsViewport) {
  // The viewBox is scaled by 2 into 10 to 30. The first rect lands on 10 to 20; the second starts
  // at 10 + 8 * 2 = 26 and would run to 126, but is cut at 30.
  Load("<svg id='s' x='10' y='10' width='20' height='20' viewBox='0 0 10 10'>"
       "<rect id='r' width='5' height='5' fill='blue'/><rect x='8' width='50' height='5' fill='blue'/></svg>");
  RefPtr<TSVGContextD2dWic> rc = PaintDocument();
  EXPECT_EQ(PixelAt(rc.get(), 15, 15), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 28, 12), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 32, 12), kNothing);  // cut at the viewport's edge
  // Kept from before the hit tests, which walk through the same svg, to be compared once they are
  // done.
  const TSVGMatrix painted = Get<TSVG>("s").GetCacheList()[0]->GetViewportMatrix();

  EXPECT_EQ(At(15, 15), static_cast<ISVGObject*>(&Get<TSVGRectangle>("r")));
  // Inside the viewport but beyond the rect, which ends at 20: the viewport itself does not take a
  // hit.
  EXPECT_EQ(At(21, 21), nullptr);
  // The hit test leaves the nested svg's cache as the paint made it.
  EXPECT_TRUE(Get<TSVG>("s").GetCacheList()[0]->GetViewportMatrix().IsEqual(painted));
}

TEST_F(StructureTest, ClippingByViewBoxOverflowAndNesting) {
  struct TCase {
    const char* Root;
    const char* Element;
    bool Clips;
  };
  // A symbol clips only if it has a viewBox, even when overflow is hidden, while a nested svg
  // clips without one. The outermost svg clips for hidden but not for auto. For the last three
  // cases the id sits on the root element and the body is empty.
  const TCase cases[] = {
      {"", "<symbol id='e' viewBox='0 0 10 10'/>", true},
      {"", "<symbol id='e' viewBox='0 0 10 10' overflow='visible'/>", false},
      {"", "<symbol id='e' viewBox='0 0 10 10' style='overflow: scroll'/>", true},
      {"", "<symbol id='e' overflow='hidden'/>", false},
      {"", "<svg id='e'/>", true},
      {"", "<svg id='e' overflow='visible'/>", false},
      // inherit from a parent that sets no overflow takes the initial
      // visible, however it is written.
      {"", "<svg id='e' overflow='inherit'/>", false},
      {"", "<svg id='e' style='overflow: inherit'/>", false},
      {"", "<style>#e { overflow: inherit }</style><symbol id='e' viewBox='0 0 10 10'/>", false},
      {" id='e'", "", false},
      {" id='e' overflow='hidden'", "", true},
      {" id='e' overflow='auto'", "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Root) + c.Element);
    LoadDocument(c.Root, c.Element);
    TSVGObject& e = Get("e");
    Styled(e, [&] { EXPECT_EQ(e.GetClipping(Root.get()), c.Clips); });
  }
}

// overflow is not inherited: a nested svg saying inherit takes the root's
// value, a symbol the value of its use, which is the initial visible.
TEST_F(StructureTest, OverflowInheritTakesTheParentsValueOrVisible) {
  // Both rects are 30 wide in a viewport that spans 10 to 20, so a sample at x = 25 is blue only
  // where nothing clips. The symbol's viewBox has the size of its use, so its content is not
  // scaled.
  const char* body =
      "<svg x='10' y='10' width='10' height='10' overflow='inherit'><rect width='30' height='5' fill='blue'/></svg>"
      "<symbol id='s' viewBox='0 0 10 10' overflow='inherit'><rect width='30' height='5' fill='blue'/></symbol>"
      "<use href='#s' y='30' x='10' width='10' height='10'/>";
  for (const bool rootHidden : {false, true}) {
    SCOPED_TRACE(rootHidden);
    LoadDocument(rootHidden ? " overflow='hidden'" : "", body);
    RefPtr<TSVGContextD2dWic> rc = PaintDocument();
    EXPECT_EQ(PixelAt(rc.get(), 15, 12), kBlue);
    EXPECT_EQ(PixelAt(rc.get(), 25, 12), rootHidden ? kNothing : kBlue);
    EXPECT_EQ(PixelAt(rc.get(), 15, 32), kBlue);
    EXPECT_EQ(PixelAt(rc.get(), 25, 32), kBlue);
  }
}

TEST_F(StructureTest, SwitchShowsAndMeasuresItsFirstPassingChildOnly) {
  // The first rect fails its language test. The second and third would both pass, so the third
  // shows that the choice ends at the first match.
  Load("<switch id='w'>"
       "<rect id='a' systemLanguage='xx-nowhere' width='10' height='10' fill='blue'/>"
       "<rect id='b' x='20' width='10' height='10' fill='blue'/>"
       "<rect id='c' x='40' width='10' height='10' fill='blue'/></switch>");
  RefPtr<TSVGContextD2dWic> rc = PaintDocument();
  EXPECT_EQ(PixelAt(rc.get(), 5, 5), kNothing);
  EXPECT_EQ(PixelAt(rc.get(), 25, 5), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 45, 5), kNothing);
  TSVGSwitch& w = Get<TSVGSwitch>("w");
  EXPECT_EQ(w.SelectedChild().get(), static_cast<ISVGObject*>(&Get("b")));
  // The box is that of the chosen rect alone; including its siblings would stretch it to 0 to 50.
  Styled(w, [&] { EXPECT_EQ(w.CalcBBox(Root.get(), {biFill}), TSVGRect::Create(20, 0, 30, 10)); });
  EXPECT_EQ(At(25, 5), static_cast<ISVGObject*>(&Get("b")));
  EXPECT_EQ(At(45, 5), nullptr);

  Load("<switch id='w'><rect systemLanguage='xx-nowhere' width='10' height='10'/></switch>");
  TSVGSwitch& none = Get<TSVGSwitch>("w");
  EXPECT_EQ(none.SelectedChild(), nullptr);
  // With no passing child the box is undefined, which differs from an empty rectangle at the
  // origin.
  Styled(none, [&] { EXPECT_TRUE(RectIsUndefined(none.CalcBBox(Root.get(), {biFill}))); });
}

TEST_F(StructureTest, DefsAndSymbolContentIsNeitherPaintedNorMeasured) {
  Load("<defs id='d'><rect id='dr' width='20' height='20' fill='blue'/></defs>"
       "<symbol id='s' viewBox='0 0 10 10'><rect id='sr' width='20' height='20' fill='blue'/></symbol>"
       "<g id='g'><defs><rect width='60' height='60'/></defs><rect x='30' y='30' width='4' height='4'/></g>");
  RefPtr<TSVGContextD2dWic> rc = PaintDocument();
  EXPECT_EQ(PixelAt(rc.get(), 5, 5), kNothing);
  // An empty cache list shows that the paint did not reach the element at all, which a blank pixel
  // alone could not prove.
  EXPECT_TRUE(Get("dr").GetCacheList().empty());
  EXPECT_TRUE(Get("sr").GetCacheList().empty());
  Walk(NewContext().get(), [&] {
    EXPECT_TRUE(RectIsUndefined(Get("d").CalcBBoxScreen(Root.get(), nullptr, {biFill})));
    EXPECT_TRUE(RectIsUndefined(Get("s").CalcSizeScreen(Root.get(), nullptr)));
    // Had the rect inside the nested defs been counted, the box would be 0 to 60 instead of 30 to
    // 34.
    EXPECT_EQ(Get("g").CalcBBoxScreen(Root.get(), nullptr, {biFill}), TSVGRect::Create(30, 30, 34, 34));
  });
}

TEST_F(StructureTest, TopmostChildTakesHitsAndEvents) {
  Root->SetRenderOptions({sroClippath, sroEvents});
  // The rects cover 0 to 30 and 10 to 40, so (15,15) lies in both, (5,5) only in the lower one and
  // (35,35) only in the upper one.
  Load("<g id='g'><rect id='low' width='30' height='30' fill='blue'/>"
       "<rect id='high' x='10' y='10' width='30' height='30' fill='blue'/></g>");
  PaintDocument();
  ISVGObject* low = &Get("low");
  ISVGObject* high = &Get("high");
  EXPECT_EQ(At(5, 5), low);
  EXPECT_EQ(At(15, 15), high);
  EXPECT_EQ(At(35, 35), high);
  EXPECT_EQ(At(50, 50), nullptr);

  // The point has to be set before the capture, which reads it to find the target and fills
  // Elements from that target upwards.
  Root->Events->Point = {15, 15};
  Root->EventCapture();
  EXPECT_EQ(Root->Events->Target.get(), static_cast<ISVGElement*>(high));
  // The path from the target up: the lower rect was never asked.
  std::vector<std::string> path;
  for (const RefPtr<ISVGElement>& element : Root->Events->Elements) path.push_back(element->GetLocalName());
  EXPECT_EQ(path, (std::vector<std::string>{"rect", "g", "svg"}));
}

TEST_F(StructureTest, TextPaintedAsPathsIsReplacedByItsPathGroupInPlace) {
  Load("<g id='g'><rect id='before' width='1' height='1'/><vekt-text id='t'/><rect id='after' width='1' height='1'/></g>");
  RefPtr<ISVGElement> paths = Root->CreateElement("g");
  ASSERT_TRUE(paths);
  paths->SetAttribute("id", std::string("paths"));
  // The new group has no place in the tree yet. It must be handed to the text before the paint,
  // whose PaintContent passes it on.
  Get<TFakeText>("t").Paths = Supports<ISVGGroup>(paths);
  PaintDocument();
  platform::xml::IXMLNodeList* children = Get("g").GetChildNodes();
  // The count stays at three because the group takes the text's slot at index 1. Appending it, or
  // keeping the text beside it, would fail here or in the order checks below.
  ASSERT_EQ(children->GetCount(), 3);
  EXPECT_EQ(children->Get(0).get(), static_cast<IXMLNode*>(&Get("before")));
  EXPECT_EQ(children->Get(1).get(), static_cast<IXMLNode*>(paths.get()));
  EXPECT_EQ(children->Get(2).get(), static_cast<IXMLNode*>(&Get("after")));
  // The sibling after the text was painted too.
  EXPECT_EQ(Get("after").GetCacheList().size(), 1u);
}

TEST_F(StructureTest, ClearingAPathDropsTheChildrensCachesOfIt) {
  Load("<g id='g'><g id='inner'><rect id='r' width='10' height='10'/></g></g>");
  PaintDocument();
  TSVGGroup& g = Get<TSVGGroup>("g");
  ASSERT_EQ(g.GetCacheList().size(), 1u);
  ASSERT_EQ(Get("r").GetCacheList().size(), 1u);
  // The parent cache identifies the path by which g was painted. Clearing that path has to go down
  // through inner to the rect, since their entries were made below g's.
  g.ObjectCacheClear(g.GetCacheList()[0]->GetParentCache());
  EXPECT_TRUE(g.GetCacheList().empty());
  EXPECT_TRUE(Get("inner").GetCacheList().empty());
  EXPECT_TRUE(Get("r").GetCacheList().empty());
}

TEST_F(StructureTest, TimeContainerHoldsTheAnimationsThatFindTheirTarget) {
  // a1 has no target attribute and so finds its parent rect, a2 names an id that does not exist,
  // and a3 reaches the same rect by id from another branch.
  Load("<rect id='r' width='10' height='10'><vekt-anim id='a1' attributeName='x'/></rect>"
       "<vekt-anim id='a2' target='missing'/>"
       "<g><vekt-anim id='a3' target='r' attributeName='y'/></g>");
  RefPtr<TSMILTimeContainer> parent = MakeRef<TSMILTimeContainer>(Doc.get());
  TSVG& svg = Outermost();
  svg.TimeContainerCreate(Root.get(), parent.get());

  auto& a1 = Get<TFakeAnimation>("a1");
  auto& a2 = Get<TFakeAnimation>("a2");
  auto& a3 = Get<TFakeAnimation>("a3");
  EXPECT_EQ(a1.Order, 0);
  // Numbering follows document order and includes a2, although it finds no target and gets no
  // timed element.
  EXPECT_EQ(a2.Order, 1);
  EXPECT_EQ(a3.Order, 2);
  RefPtr<ISMILTimeContainer> container = svg.GetTimeContainer();
  ASSERT_TRUE(container);
  EXPECT_EQ(container->GetParent(), static_cast<ISMILTimeContainer*>(parent.get()));
  ASSERT_EQ(parent->GetChildren().size(), 1u);
  EXPECT_EQ(container->GetAnimationTarget(), static_cast<ISMILAnimationTarget*>(&svg));
  // Only a1 and a3 become children. They share one target, so the rect is listed once among the
  // animated elements but has two entries in its own animation list.
  EXPECT_EQ(container->GetChildren().size(), 2u);
  ASSERT_TRUE(a1.Timed);
  EXPECT_EQ(a1.Timed->GetParent(), container.get());
  EXPECT_FALSE(a2.Timed);
  ASSERT_EQ(svg.GetAnimatedElements().size(), 1u);
  EXPECT_EQ(svg.GetAnimatedElements()[0].get(), static_cast<ISVGElement*>(&Get("r")));
  EXPECT_EQ(Get("r").GetSMILAnimationList().size(), 2u);

  // Built again, the old container leaves its parent.
  svg.TimeContainerCreate(Root.get(), parent.get());
  EXPECT_EQ(parent->GetChildren().size(), 1u);
  svg.Clear();
  EXPECT_TRUE(svg.GetAnimatedElements().empty());
}

TEST_F(StructureTest, NoTimeContainerWithoutAnimationsThatFindTheirTarget) {
  for (const char* body : {"<rect width='1' height='1'/>", "<vekt-anim target='missing'/>"}) {
    SCOPED_TRACE(body);
    Load(body);
    // Made inside the loop because it is tied to the current document, which each Load replaces.
    RefPtr<TSMILTimeContainer> parent = MakeRef<TSMILTimeContainer>(Doc.get());
    Outermost().TimeContainerCreate(Root.get(), parent.get());
    // One body has no animation and the other has one without a target. Neither may leave an empty
    // container, on the svg or in the parent.
    EXPECT_FALSE(Outermost().GetTimeContainer());
    EXPECT_TRUE(parent->GetChildren().empty());
  }
}

TEST_F(StructureTest, ViewBoxAndAspectRatioRoundTripThroughTheirAttributes) {
  Load("<symbol id='s'/>");
  TSVGSymbol& s = Get<TSVGSymbol>("s");
  // Without attributes the viewBox reads as undefined, while the width falls back to 100 percent.
  EXPECT_TRUE(RectIsUndefined(s.GetViewBox()));
  EXPECT_TRUE(s.GetPreserveAspectRatio().IsEqual(TSVGPreserveAspectRatio::InitDefault()));
  EXPECT_TRUE(TSVGDimension::IsEqual(s.GetWidth(), SVGDim(100, dimPerc)));
  // Create takes edges, whereas a viewBox attribute holds a width and height: these edges
  // correspond to "-5 0 20 20". The left edge is not zero, so confusing the right edge 15 with the
  // width 20 would show.
  s.SetViewBox(TSVGRect::Create(-5, 0, 15, 20));
  s.SetPreserveAspectRatio(TSVGPreserveAspectRatio::Init(false, arXMaxYMin, arSlice));
  EXPECT_EQ(s.GetViewBox(), TSVGRect::Create(-5, 0, 15, 20));
  EXPECT_TRUE(s.GetPreserveAspectRatio().IsEqual(TSVGPreserveAspectRatio::Init(false, arXMaxYMin, arSlice)));
}

}  // namespace
}  // namespace vekt::test
