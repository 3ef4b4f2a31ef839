/*
 * Sends mouse input through a loaded and painted document and checks which elements hear of it, in
 * what order and with what details. Listeners append one text line per call to a shared log; tests
 * drain it after a step and compare it with literal lines, so an extra call fails as surely as a
 * missing one. Loading comes before listening, because listeners are attached to elements looked
 * up in the current document. Painting comes before input, because the hit tests read what
 * painting cached. The last tests ask for the object at a point directly, and one of them compares
 * that answer with the element that gets the click.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/Events.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/Shapes.h"
#include "Common/Elements/Structure.h"
#include "Common/Elements/XmlDocument.h"
#include "tests/Common/Elements/objects_fixture.h"
#include "tests/Common/Elements/test_root.h"
#include "tests/Common/Render/TestRenderContext.h"

namespace vekt::test {
namespace {

using platform::rtl::mbLeft;
using platform::rtl::mbRight;
using platform::rtl::ssCtrl;
using platform::rtl::ssShift;
using platform::xml::XMLNodeClassOf;

// ---------------------------------------------------------------------------
// Renderable stand-ins bound to svg, g and rect in the test documents: a
// container that paints, hit-tests and captures its children in document
// order, and the objects tests' box that fills its x, y, width, height
// rectangle.

class TEvContainer : public TSVGObject, public virtual ISVG {
 public:
  using TSVGObject::TSVGObject;

  // One class serves both tags, so the element type is taken from the node name; any name other
  // than "svg" counts as a group.
  void AfterConstruction() override {
    TSVGObject::AfterConstruction();
    SetElementType(GetNodeName() == "svg" ? elSVG : elG);
  }
  // Nodes that are not an ISVGObject, such as text, are left out. The result holds plain pointers
  // that keep nothing alive, so it must not be used after the tree changes.
  std::vector<ISVGObject*> Children() {
    std::vector<ISVGObject*> result;
    TXMLNodeList* list = ChildList();
    for (int i = 0; i < list->GetCount(); ++i) {
      if (auto* child = dynamic_cast<ISVGObject*>(list->NodeAt(i))) result.push_back(child);
    }
    return result;
  }
  RefPtr<ISVGObject> ObjectAtChildrenContent(ISVGRoot* aRoot, const TSVGPoint& aPt,
                                             bool aIfHitTest) override {
    // The loop goes on after a hit, so the last hit in document order wins, which is the child
    // painted on top. Where a and b overlap at 20,20 both answer and b is returned; leaving at the
    // first hit would return a. With no hit the result is null.
    RefPtr<ISVGObject> result;
    for (ISVGObject* child : Children()) {
      if (RefPtr<ISVGObject> hit = child->ObjectAtPt(aRoot, FCurCache.get(), aPt, aIfHitTest))
        result = hit;
    }
    return result;
  }
  // Each child is offered the input, even when an earlier sibling was hit as well. That just the
  // topmost one ends up with the event is settled outside this class.
  void EventCaptureChildrenContent(ISVGRoot* aRoot) override {
    for (ISVGObject* child : Children()) child->EventCapture(aRoot, FCurCache.get());
  }
  void PaintChildrenContent(ISVGRoot* aRoot, bool aBuffered) override {
    for (ISVGObject* child : Children()) child->Paint(aRoot, aBuffered, FCurCache.get());
  }

  // The geometry below is constant and the setters drop their argument. The width='100' of the
  // test markup therefore does not show up in GetWidth, which answers 100 percent.
  TSVGDimension GetWidth() override { return SVGDim(100, dimPerc); }
  TSVGDimension GetHeight() override { return SVGDim(100, dimPerc); }
  void SetWidth(const TSVGDimension&) override {}
  void SetHeight(const TSVGDimension&) override {}
  TSVGPreserveAspectRatio GetPreserveAspectRatio() override {
    return TSVGPreserveAspectRatio::InitDefault();
  }
  TSVGRect GetViewBox() override { return TSVGRect::CreateUndefined(); }
  void SetPreserveAspectRatio(const TSVGPreserveAspectRatio&) override {}
  void SetViewBox(const TSVGRect&) override {}
  TSVGDimension GetX() override { return SVGDimZero(); }
  TSVGDimension GetY() override { return SVGDimZero(); }
  void SetX(const TSVGDimension&) override {}
  void SetY(const TSVGDimension&) override {}
};

// One line per listener call: "<element>:<type>:<phase>:<target>:<related>:<detail>".
std::string Id(const RefPtr<ISVGElement>& aElement) {
  // A null element is written as "-", so a missing target or related target still fills its place
  // in the line.
  return aElement ? aElement->GetAttribute("id") : "-";
}

// A type without a case here is written as "?", so an unexpected event shows up in the log instead
// of passing for another one.
const char* TypeName(TSVGEventType aType) {
  switch (aType) {
    case etClick: return "click";
    case etMouseDown: return "down";
    case etMouseUp: return "up";
    case etMouseOut: return "out";
    case etMouseMove: return "move";
    case etMouseOver: return "over";
    default: return "?";
  }
}

// Whatever is neither capturing nor at the target is written as "bubble".
const char* PhaseName(TSVGEventPhase aPhase) {
  switch (aPhase) {
    case epCapturing: return "capture";
    case epAtTarget: return "target";
    default: return "bubble";
  }
}

class EventsTest : public ::testing::Test {
 protected:
  // Without sroEvents the root delivers no input at all. One test calls this by hand to get a
  // fresh root for each case; the log is not cleared here.
  void SetUp() override {
    Root = MakeRef<TTestSVGRoot>();
    Root->SetRenderOptions(TSVGRenderOptions{sroEvents});
  }

  // Loads the body into an svg element 100 by 100 and paints it once, which
  // fills the caches the hit tests read and the root's event-type set. With
  // aStandIns, svg, g and rect are the stand-ins above; otherwise the
  // library's own element classes.
  void Load(const std::string& aBody, bool aStandIns = true) {
    // The order below matters: the tags are bound before the text is parsed, since parsing creates
    // the nodes, and the root has the document before it is painted.
    RefPtr<ISVGXMLDocument> doc = Root->CreateSVGXMLDocument(false);
    auto* xmlDoc = dynamic_cast<TSVGXMLDocument*>(doc.get());
    // Bound on the document, so that tests changing the shared tag
    // registry cannot change the classes here.
    if (aStandIns) {
      for (const char* tag : {"svg", "g"})
        xmlDoc->RegisterDocBinding(tag, XMLNodeClassOf<TEvContainer>, SSVGNamespaceURI);
      xmlDoc->RegisterDocBinding("rect", XMLNodeClassOf<TTestBox>, SSVGNamespaceURI);
    } else {
      xmlDoc->RegisterDocBinding("svg", XMLNodeClassOf<TSVG>, SSVGNamespaceURI);
      xmlDoc->RegisterDocBinding("g", XMLNodeClassOf<TSVGGroup>, SSVGNamespaceURI);
      xmlDoc->RegisterDocBinding("rect", XMLNodeClassOf<TSVGRectangle>, SSVGNamespaceURI);
    }
    doc->SetIri(TSVGIri::Create("file:///events.svg"));
    doc->LoadFromXML("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"svg\" width=\"100\" "
                     "height=\"100\">" + aBody + "</svg>");
    Root->DocAdd(doc.get());
    Doc = doc;
    Repaint();
  }
  void Repaint() {
    // The render context is dropped after the call; what counts is what the paint leaves in the
    // document and the root. The canvas has the size of the svg element, so no shape of the tests
    // is cut off.
    RefPtr<TTestRenderContext> rc = MakeRef<TTestRenderContext>(100, 100);
    Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, 100, 100));
  }

  // Throws instead of returning null, so a mistyped id ends the test with its name in the message.
  RefPtr<ISVGElement> Element(const std::string& aID) {
    RefPtr<ISVGElement> element;
    if (!Doc->ElementTryFind(aID, element)) throw Exception("No element " + aID);
    return element;
  }

  // Records aType on each element of aIDs; aAction, when given, runs in
  // the listener of the element it names.
  void Listen(const std::vector<std::string>& aIDs, TSVGEventType aType,
              std::function<void(const std::string&, ISVGEvent*)> aAction = nullptr) {
    // The listener outlives this call and so holds copies of id and aAction. Whatever aAction
    // itself captures by reference has to live until the last input of the test.
    for (const std::string& id : aIDs) {
      Element(id)->EventListenerAdd(
          aType,
          [this, id, aAction](ISVGEvent* aEvent, const std::string&) {
            // The line is written before the action runs, so an action that throws still leaves
            // its call in the log.
            Record(id, aEvent);
            if (aAction) aAction(id, aEvent);
          },
          "");
    }
    // Load painted the document before these listeners existed, so the root's set of event types
    // has to be gathered again.
    Root->CheckEventTypes();
  }
  void Record(const std::string& aID, ISVGEvent* aEvent) {
    // Events that are not mouse events end after the target. A detail of 0 is left out: a press
    // gives "a:down:target:a:-", a second click "a:click:target:a:-:2".
    auto* mouse = dynamic_cast<ISVGMouseEvent*>(aEvent);
    std::string line = aID + ":" + TypeName(aEvent->GetEventType()) + ":" +
                       PhaseName(aEvent->GetEventPhase()) + ":" + Id(aEvent->GetTarget());
    if (mouse) {
      line += ":" + Id(mouse->GetRelatedTarget());
      if (mouse->GetDetail() != 0) line += ":" + std::to_string(mouse->GetDetail());
    }
    // The line is named after the element the listener was added to, so the event's own current
    // target is compared with it here.
    EXPECT_EQ(Id(aEvent->GetCurrentTarget()), aID);
    Log.push_back(line);
  }
  // The exchange leaves the log empty, so the next step is compared with its own lines alone.
  std::vector<std::string> TakeLog() { return std::exchange(Log, {}); }

  // These helpers return false when a listener prevented the default, otherwise true, also when
  // nothing was hit. Client and screen position are the same here; a test that must tell them
  // apart calls the SVGMouse functions itself.
  bool Down(double aX, double aY) { return SVGMouseDown(mbLeft, 0, aX, aY, aX, aY, Root.get()); }
  bool Up(double aX, double aY) { return SVGMouseUp(mbLeft, 0, aX, aY, aX, aY, Root.get()); }
  bool Move(double aX, double aY) { return SVGMouseMove(0, aX, aY, aX, aY, Root.get()); }

  RefPtr<TTestSVGRoot> Root;
  RefPtr<ISVGXMLDocument> Doc;
  std::vector<std::string> Log;
};

using Lines = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Dispatch

TEST_F(EventsTest, DispatchRunsTargetThenAncestorsAndHonoursStopAndCancel) {
  // StopAt and CancelAt name the element whose listener stops or cancels the event. Result is the
  // expected return value of the press.
  struct TCase {
    const char* Name;
    std::string StopAt;
    std::string CancelAt;
    bool Result;
    Lines Expected;
  };
  // Stopping and cancelling are independent. With a stop at g the svg gets no line but the press
  // still returns true; with a cancel at g the svg is still called and the press returns false.
  const TCase cases[] = {
      {"plain", "", "", true, {"a:down:target:a:-", "g:down:bubble:a:-", "svg:down:bubble:a:-"}},
      {"stop at target", "a", "", true, {"a:down:target:a:-"}},
      {"stop at parent", "g", "", true, {"a:down:target:a:-", "g:down:bubble:a:-"}},
      {"cancel", "", "g", false,
       {"a:down:target:a:-", "g:down:bubble:a:-", "svg:down:bubble:a:-"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new root per case leaves the previous case's document and listeners behind.
    SetUp();
    Load("<g id='g'><rect id='a' x='10' y='10' width='20' height='20'/></g>");
    Listen({"a", "g", "svg"}, etMouseDown, [&c](const std::string& aID, ISVGEvent* aEvent) {
      if (aID == c.StopAt) aEvent->StopPropagation();
      if (aID == c.CancelAt) aEvent->PreventDefault();
    });
    EXPECT_EQ(Down(15, 15), c.Result);
    EXPECT_EQ(TakeLog(), c.Expected);
  }

  // Outside every shape nothing is captured; without sroEvents nothing is.
  EXPECT_TRUE(Down(50, 50));
  // The root is still that of the last case, where g cancels. The same press at 15,15 returned
  // false there, so true now shows that no listener ran.
  Root->SetRenderOptions(TSVGRenderOptions{});
  EXPECT_TRUE(Down(15, 15));
  EXPECT_EQ(TakeLog(), Lines{});
}

TEST_F(EventsTest, OverlappingShapesDeliverToTheTopmostOnly) {
  Load("<g id='g'><rect id='a' x='0' y='0' width='30' height='30'/>"
       "<rect id='b' x='10' y='10' width='30' height='30'/></g>"
       "<rect id='c' x='35' y='35' width='10' height='10'/>");
  Listen({"a", "b", "c", "g", "svg"}, etMouseDown);

  // The point 20,20 lies in a (0 to 30) and in b (10 to 40). The covered a gets no line, because
  // the event climbs from b through its ancestors and a is a sibling.
  Down(20, 20);
  EXPECT_EQ(TakeLog(), (Lines{"b:down:target:b:-", "g:down:bubble:b:-", "svg:down:bubble:b:-"}));
  Down(5, 5);
  EXPECT_EQ(TakeLog(), (Lines{"a:down:target:a:-", "g:down:bubble:a:-", "svg:down:bubble:a:-"}));
  // c lies outside g and above b.
  Down(37, 37);
  EXPECT_EQ(TakeLog(), (Lines{"c:down:target:c:-", "svg:down:bubble:c:-"}));
}

// ---------------------------------------------------------------------------
// Hover

TEST_F(EventsTest, MovesBetweenElementsSendOutAndOverWithRelatedTargets) {
  Load("<g id='g'><rect id='a' x='0' y='0' width='10' height='10'/>"
       "<rect id='b' x='20' y='0' width='10' height='10'/></g>");
  // The svg has no listener here, so the expected lines end at g although the events bubble.
  for (TSVGEventType type : {etMouseOver, etMouseOut, etMouseMove}) Listen({"a", "b", "g"}, type);

  // The steps depend on each other, since each one starts from the position the previous one left.
  // Going from 6,5 to 25,5 sends "out" to a, naming b as related, and then "over" to b, naming a;
  // there is no "move" in a step that changes the element. The group hears both by bubbling,
  // though the pointer stays among its children.
  const struct {
    double X, Y;
    Lines Expected;
  } steps[] = {
      {5, 5, {"a:over:target:a:-", "g:over:bubble:a:-"}},
      {6, 5, {"a:move:target:a:-", "g:move:bubble:a:-"}},
      {6, 5, {}},  // the same position again
      {25, 5, {"a:out:target:a:b", "g:out:bubble:a:b", "b:over:target:b:a", "g:over:bubble:b:a"}},
      {50, 50, {"b:out:target:b:-", "g:out:bubble:b:-"}},
      {60, 50, {}},  // over nothing and moving there
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.X) + "," + std::to_string(step.Y));
    EXPECT_TRUE(Move(step.X, step.Y));
    EXPECT_EQ(TakeLog(), step.Expected);
  }
}

// ---------------------------------------------------------------------------
// Clicks

TEST_F(EventsTest, PressAndReleaseAtOnePointCountClicks) {
  Load("<rect id='a' x='0' y='0' width='50' height='50'/>");
  // Only click listeners: presses must still be recorded for clicks to count.
  Listen({"a"}, etClick);

  // This is one running series with y fixed at 10. Three pairs at x 10 count 1, 2, 3, and a pair
  // at 11 starts again at 1. A press at 10 released at 10.5 gives no click although both points
  // lie in a, and the next pair at 10 counts 1, not 4.
  const struct {
    double DownX, UpX;
    int Detail;  // 0: no click
  } steps[] = {
      {10, 10, 1}, {10, 10, 2}, {10, 10, 3}, {11, 11, 1}, {11, 11, 2},
      {10, 10.5, 0},  // released elsewhere: the series ends
      {10, 10, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.DownX) + "->" + std::to_string(step.UpX));
    EXPECT_TRUE(Down(step.DownX, 10));
    EXPECT_TRUE(Up(step.UpX, 10));
    const Lines expected =
        step.Detail ? Lines{"a:click:target:a:-:" + std::to_string(step.Detail)} : Lines{};
    EXPECT_EQ(TakeLog(), expected);
  }
}

TEST_F(EventsTest, ReleaseSendsUpThenClickAndEitherCancelsTheDefault) {
  Load("<rect id='a' x='0' y='0' width='50' height='50'/>");
  // The click listener reads this flag by reference, so one registration serves both rounds.
  bool cancelClick = false;
  Listen({"a"}, etMouseUp);
  Listen({"a"}, etClick, [&](const std::string&, ISVGEvent* aEvent) {
    if (cancelClick) aEvent->PreventDefault();
  });
  // Presses are registered last on purpose for the check below: the lines follow the input, down,
  // up, click, and not the order of registration.
  Listen({"a"}, etMouseDown);

  EXPECT_TRUE(Down(10, 10));
  EXPECT_TRUE(Up(10, 10));
  EXPECT_EQ(TakeLog(), (Lines{"a:down:target:a:-", "a:up:target:a:-", "a:click:target:a:-:1"}));
  // The up event is not cancelled in the second round, yet the release returns false, so its
  // result covers the click it sends as well. Cancelling the first round's successor does not
  // disturb the count: the detail is 2.
  cancelClick = true;
  EXPECT_TRUE(Down(10, 10));
  EXPECT_FALSE(Up(10, 10));
  EXPECT_EQ(TakeLog(), (Lines{"a:down:target:a:-", "a:up:target:a:-", "a:click:target:a:-:2"}));
}

TEST_F(EventsTest, OnclickAttributeReachesTheApplicationWithItsTextAndTheInput) {
  Load("<rect id='a' x='0' y='0' width='50' height='50' onclick='select(this)'/>");
  std::vector<std::string> values;
  // Holding a reference keeps the event usable after the dispatch has ended, when its fields are
  // checked.
  RefPtr<ISVGMouseEvent> received;
  // No listener is added in this test; the onclick attribute alone brings the click here, with the
  // attribute's text as the value.
  Root->SetOnEvent([&](ISVGEvent* aEvent, const std::string& aValue) {
    values.push_back(aValue);
    received = dynamic_cast<ISVGMouseEvent*>(aEvent);
  });
  // The first paint ran before the handler was set, so the document is painted once more with it
  // in place.
  Repaint();

  // Client position 12,14 and screen position 112,214 differ, so a mix-up of the two would show in
  // the checks below. The press itself must not call the handler; the click belongs to the
  // release.
  EXPECT_TRUE(SVGMouseDown(mbRight, ssShift | ssCtrl, 12, 14, 112, 214, Root.get()));
  EXPECT_TRUE(values.empty());
  EXPECT_TRUE(SVGMouseUp(mbRight, ssShift | ssCtrl, 12, 14, 112, 214, Root.get()));
  ASSERT_EQ(values, (Lines{"select(this)"}));
  ASSERT_TRUE(received);
  EXPECT_EQ(received->GetEventType(), etClick);
  EXPECT_EQ(received->GetTarget(), Element("a"));
  EXPECT_EQ(received->GetButton(), mbRight);
  EXPECT_EQ(received->GetDetail(), 1);
  EXPECT_TRUE(received->GetShiftKey());
  EXPECT_TRUE(received->GetCtrlKey());
  EXPECT_FALSE(received->GetAltKey());
  EXPECT_FALSE(received->GetMetaKey());
  EXPECT_EQ((TSVGPoint{received->GetClientX(), received->GetClientY()}), SVGPoint(12, 14));
  EXPECT_EQ((TSVGPoint{received->GetScreenX(), received->GetScreenY()}), SVGPoint(112, 214));
}

TEST_F(EventsTest, ListenerExceptionPassesAndTheNextInputStartsClean) {
  Load("<g id='g'><rect id='a' x='0' y='0' width='10' height='10'/></g>");
  Listen({"a", "g"}, etMouseDown, [](const std::string& aID, ISVGEvent*) {
    if (aID == "a") throw Exception("listener failed");
  });

  // The exception passes through the input function to its caller. The line of a is there because
  // it is written before the throw, and g is never reached.
  EXPECT_THROW(Down(5, 5), Exception);
  EXPECT_EQ(TakeLog(), (Lines{"a:down:target:a:-"}));
  // Pressing on empty space reaches nobody: the failed input's elements are
  // not carried over.
  EXPECT_TRUE(Down(50, 50));
  EXPECT_EQ(TakeLog(), Lines{});
  // Processing the same input twice dispatches it once.
  EXPECT_TRUE(Root->ProcessEvents());
  EXPECT_EQ(TakeLog(), Lines{});
}

// ---------------------------------------------------------------------------
// Hit testing

TEST_F(EventsTest, ObjectAtFindsTheTopmostShape) {
  Load("<g id='g'><rect id='a' x='0' y='0' width='30' height='30'/>"
       "<rect id='b' x='10' y='10' width='30' height='30'/></g>");
  // Just a is marked, so the flag argument changes the answer at 20,20 from b to the a beneath it.
  // At 35,35, inside b and outside a, it leaves nothing to find.
  dynamic_cast<ISVGObject*>(Element("a").get())->SetHitTest(true);

  const struct {
    double X, Y;
    bool IfHitTest;
    const char* Expected;
  } cases[] = {
      {5, 5, false, "a"},  {20, 20, false, "b"}, {50, 50, false, "-"},
      {20, 20, true, "a"},  // b does not take part in hit tests
      {35, 35, true, "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
    RefPtr<ISVGObject> hit = SVGObjectAt(Root.get(), SVGPoint(c.X, c.Y), c.IfHitTest);
    EXPECT_EQ(Id(Supports<ISVGElement>(hit)), c.Expected);
  }
  // A null root is accepted: the lookup finds nothing, and the press returns true, as for an input
  // nobody cancelled.
  EXPECT_FALSE(SVGObjectAt(nullptr, SVGPoint(5, 5), false));
  EXPECT_TRUE(SVGMouseDown(mbLeft, 0, 5, 5, 5, 5, nullptr));
}

TEST_F(EventsTest, LibraryShapesAreFoundAndReceiveEvents) {
  Load("<rect id='a' x='0' y='0' width='40' height='40'/>"
       "<g id='g'><rect id='b' x='20' y='20' width='40' height='40'/></g>"
       "<rect id='c' x='30' y='30' width='10' height='10' pointer-events='none'/>"
       "<rect id='d' x='70' y='70' width='20' height='20' fill='none' stroke='black' "
       "stroke-width='4'/>",
       false);
  // At 35,35 the shapes a, b and c overlap; the lookup answers c, while the click passes it over
  // and goes to b, the next one down. The outline of d is 4 wide and centred on its left edge at
  // 70, so it covers x 68 to 72 and is hit at 70,80, while 80,80 lies in the unfilled middle.
  const struct {
    double X, Y;
    const char* Object;  // SVGObjectAt
    const char* Click;   // the click's target
  } cases[] = {
      {5, 5, "a", "a"},
      {25, 25, "b", "b"},    // a group's child, never the group
      // c is drawn on top: the object lookup looks at paint only, events
      // also at pointer-events.
      {35, 35, "c", "b"},
      {80, 80, "-", "-"},    // inside an unfilled shape
      {70, 80, "d", "d"},    // on its stroke
      {95, 5, "-", "-"},
  };
  // Neither g nor svg listens, so bubbling adds no lines and the first line belongs to the target.
  Listen({"a", "b", "c", "d"}, etClick);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
    RefPtr<ISVGObject> hit = SVGObjectAt(Root.get(), SVGPoint(c.X, c.Y), false);
    EXPECT_EQ(Id(Supports<ISVGElement>(hit)), c.Object);
    Down(c.X, c.Y);
    Up(c.X, c.Y);
    const Lines log = TakeLog();
    // The text before the first colon is the element's id: "b:click:target:b:-:1" gives "b". An
    // empty log stands for a click that reached no listener.
    EXPECT_EQ(log.empty() ? "-" : log.front().substr(0, log.front().find(':')), c.Click);
  }
}

}  // namespace
}  // namespace vekt::test
