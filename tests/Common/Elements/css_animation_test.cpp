#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Common/Elements/Shapes.h"
#include "Common/Elements/Structure.h"
#include "Common/Elements/XmlDocument.h"
#include "Common/Render/Bitmap.h"
#include "Common/Render/MapData.h"
#include "tests/Common/Elements/test_root.h"
#include "windows/Render/ContextD2DWic.h"

namespace vekt::test {
namespace {

using platform::xml::XMLNodeClassOf;

class TFrameCounter : public TInterfacedObject, public virtual ISVGRootObserver {
 public:
  int Frames = 0;
  void RootNotify(ISVGRoot*, TSVGRootEvent aEvent, IInterface*) override {
    if (aEvent == reFrameUpdate) ++Frames;
  }
};

// Two keyframes rules: fade runs opacity from 0 to 1, dim from 0.2 to 0.6,
// so that "no animation value" (opacity 1) stands apart from both ends.
constexpr const char* kKeyframes =
    "@keyframes fade { from { opacity: 0 } to { opacity: 1 } } "
    "@keyframes dim { from { opacity: 0.2 } to { opacity: 0.6 } } ";

class CssAnimationTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 8;

  void SetUp() override {
    RegisterZovDomVendor();
    RegisterSaxParser();
    // Other tests of this program rebind tags; these use the real classes.
    std::vector<platform::xml::TNodeClassInfo> bindings;
    for (const char* tag : {"rect", "g", "svg"}) bindings.push_back({tag, SSVGNamespaceURI, nullptr});
    SVGBindShapeClasses(bindings);
    SVGBindStructureClasses(bindings);
    for (const auto& binding : bindings)
      TSVGXMLDocument::ClassRegisterDocBinding(binding.NodeName, binding.NodeClass, binding.NamespaceURI);
    TSVGXMLDocument::ClassRegisterDocBinding("style", XMLNodeClassOf<TSVGStyle>, SSVGNamespaceURI);
    Root = MakeRef<TTestSVGRoot>();
    Root->ObserverRegister(Observer.get());
  }
  void TearDown() override { Root->ObserverUnRegister(Observer.get()); }

  void Load(const std::string& aStyle, const std::string& aBody) {
    if (Doc) Root->DocRemove(Doc.get());
    Doc = TestRootLoad(*Root, "file:///animation.svg",
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                       "<style id=\"s\">" +
                           std::string(kKeyframes) + aStyle + "</style>" + aBody + "</svg>");
  }

  // The animation timer starts with the clock at 0 and then ticks at aMs.
  void Start() {
    Root->Clock = 0;
    Root->DoAnimationTimerStart();
  }
  void TickAt(uint32_t aMs) {
    Root->Clock = aMs;
    Root->DoAnimationTimerSync();
  }

  TSVGElement& Get(const std::string& aID) {
    RefPtr<ISVGElement> element;
    if (!Doc->ElementTryFind(aID, element)) throw Exception("No element " + aID);
    return *dynamic_cast<TSVGElement*>(element.get());
  }

  // The cascade from the outermost element down to aID, each element
  // starting from the style its parent left in the root's CSA.
  double Opacity(const std::string& aID) {
    std::vector<TSVGElement*> chain;
    for (TXMLNode* node = &Get(aID); node; node = node->ParentNode()) {
      if (auto* element = dynamic_cast<TSVGElement*>(node)) chain.insert(chain.begin(), element);
    }
    RefPtr<ISVGStyleAttributes> csa = Root->GetCSA();
    csa->Init();
    for (TSVGElement* element : chain) element->ApplyStyle(Root.get(), csa->GetStyleAttrRec());
    return csa->GetOpacity();
  }

  RefPtr<TTestSVGRoot> Root;
  RefPtr<TFrameCounter> Observer = MakeRef<TFrameCounter>();
  RefPtr<ISVGXMLDocument> Doc;
};

TEST_F(CssAnimationTest, FadeRunsOnTheRootClock) {
  Load("rect { animation: fade 2s linear }", "<rect id='r' width='8' height='8' fill='blue'/>");
  EXPECT_TRUE(Root->HasCSSAnimation());

  Start();
  TickAt(1000);
  EXPECT_NEAR(Opacity("r"), 0.5, 1e-9);
  EXPECT_EQ(Observer->Frames, 1);

  // Seeking, forwards and back, and stepping frames move the same clock.
  Root->SetAnimationTime(1500);
  EXPECT_NEAR(Opacity("r"), 0.75, 1e-9);
  Root->SetAnimationTime(500);
  EXPECT_NEAR(Opacity("r"), 0.25, 1e-9);
  Root->DoAnimationAdvanceFrame(1000);
  EXPECT_NEAR(Opacity("r"), 0.75, 1e-9);
  EXPECT_EQ(Root->GetAnimationTime(), 1500u);
  EXPECT_EQ(Observer->Frames, 4);

  // Without a fill mode the element shows its own value once the run ends.
  Root->SetAnimationTime(2500);
  EXPECT_DOUBLE_EQ(Opacity("r"), 1.0);
}

TEST_F(CssAnimationTest, DefaultEaseShapesTheRun) {
  Load("rect { animation: fade 2s }", "<rect id='r'/>");
  Start();
  TickAt(1000);
  // ease is the cubic Bezier (0.25, 0.1, 0.25, 1): 0.8024 halfway.
  EXPECT_NEAR(Opacity("r"), 0.8024, 1e-3);
}

struct TRunCase {
  const char* Name;
  const char* Animation;
  std::vector<std::pair<uint32_t, double>> Samples;  // clock, opacity
};

class CssAnimationRuns : public CssAnimationTest, public ::testing::WithParamInterface<TRunCase> {};

TEST_P(CssAnimationRuns, HoldTheirValuesOverTime) {
  const TRunCase& c = GetParam();
  Load(std::string("rect { animation: ") + c.Animation + " }", "<rect id='r'/>");
  Start();
  for (const auto& [clock, opacity] : c.Samples) {
    TickAt(clock);
    EXPECT_NEAR(Opacity("r"), opacity, 1e-9) << "at " << clock;
  }
}

INSTANTIATE_TEST_SUITE_P(
    FillModesAndIterations, CssAnimationRuns,
    ::testing::Values(
        TRunCase{"NoFill", "dim 1s linear", {{500, 0.4}, {1500, 1.0}}},
        TRunCase{"Forwards", "dim 1s linear forwards", {{500, 0.4}, {1500, 0.6}}},
        TRunCase{"DelayWithoutFill", "dim 1s linear 1s", {{500, 1.0}, {1500, 0.4}, {2500, 1.0}}},
        TRunCase{"Backwards", "dim 1s linear 1s backwards", {{500, 0.2}, {1500, 0.4}, {2500, 1.0}}},
        TRunCase{"Both", "dim 1s linear 1s both", {{500, 0.2}, {1500, 0.4}, {2500, 0.6}}},
        // A negative delay starts the run part way through.
        TRunCase{"NegativeDelay", "dim 1s linear -500ms", {{250, 0.5}, {750, 1.0}}},
        TRunCase{"ReverseHoldsOffsetZero", "dim 1s linear reverse forwards", {{250, 0.5}, {1500, 0.2}}},
        TRunCase{"ReverseBackwardsHoldsOffsetOne", "dim 1s linear 1s reverse backwards", {{500, 0.6}}},
        TRunCase{"ThreeAlternating", "dim 1s linear 3 alternate forwards",
                 {{250, 0.3}, {1250, 0.5}, {2250, 0.3}, {3500, 0.6}}},
        // The second run went backwards, so the held value is offset 0.
        TRunCase{"TwoAlternating", "dim 1s linear 2 alternate forwards", {{1250, 0.5}, {2500, 0.2}}},
        TRunCase{"AlternateReverse", "dim 1s linear 2 alternate-reverse", {{250, 0.5}, {1250, 0.3}}},
        TRunCase{"Infinite", "dim 1s linear infinite forwards", {{250, 0.3}, {10250, 0.3}, {99500, 0.4}}},
        // No iterations, no run.
        TRunCase{"ZeroIterations", "dim 1s linear 0 both", {{500, 1.0}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CssAnimationTest, AnimatedClassStartsAndStopsAnimationsFromThatTime) {
  // "keep" has an animation from the start, so the document's timing runs.
  Load(".on { animation: dim 1s linear } #keep { animation: fade 100s linear }",
       "<rect id='keep'/><rect id='r'/>");
  Start();
  TickAt(2000);
  EXPECT_DOUBLE_EQ(Opacity("r"), 1.0);

  // What an animation of class writes: the rules of the new class apply at
  // the next cascade, and its animation runs from there.
  TSVGElement& r = Get("r");
  RefPtr<ISVGAttribute> attr;
  ASSERT_TRUE(r.TryCreateAttribute("class", asXML, attr));
  attr->SetNodeValue("on");
  r.GetAnimatedAttrList()["class"] = attr;
  EXPECT_NEAR(Opacity("r"), 0.2, 1e-9);
  TickAt(2500);
  EXPECT_NEAR(Opacity("r"), 0.4, 1e-9);
  TickAt(3500);
  EXPECT_DOUBLE_EQ(Opacity("r"), 1.0);

  // Back to the element's own class: the animation is gone, and comes back
  // as a new run when the class does.
  r.AnimatedAttributeClear("class");
  EXPECT_DOUBLE_EQ(Opacity("r"), 1.0);
  TickAt(4000);
  r.GetAnimatedAttrList()["class"] = attr;
  EXPECT_NEAR(Opacity("r"), 0.2, 1e-9);
  TickAt(4250);
  EXPECT_NEAR(Opacity("r"), 0.3, 1e-9);
  EXPECT_NEAR(Opacity("keep"), 0.0425, 1e-9);
}

TEST_F(CssAnimationTest, AnimationsKeptByAReevaluationContinue) {
  Load("rect { animation: dim 4s linear } .big rect { fill: blue }",
       "<g id='g'><rect id='r'/></g><rect id='after'/>");
  Start();
  TickAt(1000);
  EXPECT_NEAR(Opacity("r"), 0.3, 1e-9);
  // The changed class makes both rects evaluate the sheet again; their
  // animation has the same name and runs on, it does not start over.
  Get("g").SetAttribute("class", "big");
  TickAt(2000);
  EXPECT_NEAR(Opacity("r"), 0.4, 1e-9);
  EXPECT_NEAR(Opacity("after"), 0.4, 1e-9);
}

TEST_F(CssAnimationTest, ChangedStyleElementChangesTheRunningAnimations) {
  Load("#r { animation: dim 4s linear } #t { animation: dim 4s linear }",
       "<rect id='r'/><rect id='t'/>");
  Start();
  TickAt(1000);
  EXPECT_NEAR(Opacity("r"), 0.3, 1e-9);

  // r switches to another rule, starting now; t keeps its run.
  Get("s").SetText(std::string(kKeyframes) +
                                            "#r { animation: fade 1s linear } "
                                            "#t { animation: dim 4s linear }");
  EXPECT_NEAR(Opacity("r"), 0.0, 1e-9);
  EXPECT_NEAR(Opacity("t"), 0.3, 1e-9);
  TickAt(1500);
  EXPECT_NEAR(Opacity("r"), 0.5, 1e-9);
  EXPECT_NEAR(Opacity("t"), 0.35, 1e-9);

  Get("s").SetText(kKeyframes);
  TickAt(1750);
  EXPECT_DOUBLE_EQ(Opacity("r"), 1.0);
  EXPECT_DOUBLE_EQ(Opacity("t"), 1.0);
}

// The painted document's pixel at the centre, premultiplied BGRA.
std::array<uint8_t, 4> PaintCentre(TTestSVGRoot& aRoot, int aSize) {
  RefPtr<TSVGContextD2dWic> rc = MakeRef<TSVGContextD2dWic>(aSize, aSize, csSRGB, true, bqHighQuality);
  EXPECT_TRUE(rc->BeginScene());
  aRoot.SVGPaint(rc.get(), TSVGRect::Create(0, 0, aSize, aSize));
  rc->EndScene();
  TSVGMapGuard map(rc.get());
  if (!map.Map(maRead)) return {};
  const uint8_t* pixel = map->GetData() + aSize / 2 * map->GetStride() + aSize / 2 * 4;
  return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

TEST_F(CssAnimationTest, PaintedPixelsFollowTheAnimation) {
  Load("rect { animation: fade 2s linear }", "<rect width='8' height='8' fill='blue'/>");
  Start();
  TickAt(1000);
  const std::array<uint8_t, 4> pixel = PaintCentre(*Root, kSize);
  EXPECT_NEAR(pixel[3], 128, 2);
  EXPECT_NEAR(pixel[0], pixel[3], 1);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(pixel[2], 0);
}

TEST_F(CssAnimationTest, AnimationJoiningLaterIsNotPaintedFromAKeptBuffer) {
  Load(".on { animation: fade 2s linear } #keep { animation: dim 100s linear }",
       "<rect id='keep' width='1' height='1'/><rect id='r' width='8' height='8' fill='blue'/>");
  Root->SetRenderOptions(TSVGRenderOptions{sroPersistentBuffers});
  Start();
  TickAt(500);
  EXPECT_EQ(PaintCentre(*Root, kSize)[3], 255);
  // The new class takes effect at the next paint, and the run starts there.
  Get("r").SetAttribute("class", "on");
  TickAt(1000);
  EXPECT_EQ(PaintCentre(*Root, kSize)[3], 0);
  TickAt(2000);
  EXPECT_NEAR(PaintCentre(*Root, kSize)[3], 128, 2);
  TickAt(2500);
  EXPECT_NEAR(PaintCentre(*Root, kSize)[3], 191, 2);
}

}  // namespace
}  // namespace vekt::test
