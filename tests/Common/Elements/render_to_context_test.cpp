// Painting a root into a render context of a given size, and the render
// queue that runs such paints on background threads.

#include "Common/Elements/RenderToContext.h"

#include <gtest/gtest.h>

#include <vector>

#include "Common/Elements/Shapes.h"
#include "Common/Elements/Structure.h"
#include "objects_fixture.h"
#include "test_root.h"
#include "tests/support/MainLoop.h"
#include "windows/Render/ContextD2DWic.h"

namespace vekt {
namespace {

using test::PixelAt;
using test::TestRootLoad;
using test::TTestSVGRoot;
using testing_support::PumpUntil;

constexpr uint32_t kRed = 0xFFFF0000;

class RenderToContextTest : public ::testing::Test {
 protected:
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
  }

  static RefPtr<TTestSVGRoot> RootOf(const std::string& aSvgAttributes, const std::string& aBody) {
    auto root = MakeRef<TTestSVGRoot>();
    TestRootLoad(*root, "file:///render.svg",
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" " + aSvgAttributes + ">" + aBody + "</svg>");
    return root;
  }

  static RefPtr<TSVGContextD2dWic> Render(ISVGRoot* aRoot, bool aAutoViewBox) {
    RefPtr<TSVGContextD2dWic> rc(new TSVGContextD2dWic(100, 100, csSRGB, true, bqHighQuality));
    EXPECT_TRUE(rc->BeginScene());
    rc->Clear(0);
    SVGRenderToRenderContext(aRoot, rc.get(), 100, 100, TSVGRenderOptions{sroClippath}, aAutoViewBox,
                             arXMidYMid, arMeet);
    rc->EndScene();
    return rc;
  }
};

TEST_F(RenderToContextTest, AutoViewBoxFitsTheDrawnContent) {
  // No viewBox: the content's own bounds (10,10)-(60,60) fill the target.
  auto root = RootOf("width='300' height='300'", "<rect x='10' y='10' width='50' height='50' fill='red'/>");
  auto rc = Render(root.get(), true);
  for (auto [x, y] : {std::pair{2, 2}, {50, 50}, {97, 97}}) EXPECT_EQ(PixelAt(rc.get(), x, y), kRed) << x << "," << y;
  EXPECT_TRUE(root->GetRenderOptions().Contains(sroClippath));
}

TEST_F(RenderToContextTest, AutoViewBoxUsesTheViewBoxWithTheGivenAlignment) {
  // A 2:1 view box meets a square target: centred vertically.
  auto root = RootOf("viewBox='0 0 20 10'", "<rect width='20' height='10' fill='red'/>");
  auto rc = Render(root.get(), true);
  EXPECT_EQ(PixelAt(rc.get(), 50, 10), 0u);
  EXPECT_EQ(PixelAt(rc.get(), 50, 50), kRed);
  EXPECT_EQ(PixelAt(rc.get(), 50, 90), 0u);
}

TEST_F(RenderToContextTest, WithoutAutoViewBoxTheDrawingKeepsItsSize) {
  auto root = RootOf("width='50' height='50'", "<rect width='30' height='30' fill='red'/>");
  auto rc = Render(root.get(), false);
  EXPECT_EQ(PixelAt(rc.get(), 25, 25), kRed);
  EXPECT_EQ(PixelAt(rc.get(), 40, 40), 0u);  // not scaled up to the target
}

// The outermost element's transform scales with the drawing: fitted to a
// target of another size, it moves and turns the content by the drawing's
// own units, not by as many pixels of the target.
TEST_F(RenderToContextTest, TheOutermostTransformScalesWithTheDrawing) {
  struct TCase {
    const char* Svg;
    const char* Body;
    std::vector<std::pair<int, int>> Red;
    std::vector<std::pair<int, int>> Empty;
  };
  const TCase cases[] = {
      // Fitted twice as large: the 25 units become 50 pixels.
      {"width='50' height='50' viewBox='0 0 50 50' transform='translate(25 0)'",
       "<rect width='25' height='50' fill='red'/>", {{60, 50}, {90, 50}}, {{40, 50}, {10, 50}}},
      // Turned about the drawing's middle, the top half goes to the right.
      {"width='50' height='50' viewBox='0 0 50 50' transform='rotate(90 25 25)'",
       "<rect width='50' height='25' fill='red'/>", {{75, 25}, {75, 75}}, {{25, 25}, {25, 75}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Svg);
    auto root = RootOf(c.Svg, c.Body);
    auto rc = Render(root.get(), true);
    for (auto [x, y] : c.Red) EXPECT_EQ(PixelAt(rc.get(), x, y), kRed) << x << "," << y;
    for (auto [x, y] : c.Empty) EXPECT_EQ(PixelAt(rc.get(), x, y), 0u) << x << "," << y;
  }
}

// Without a viewBox the fit takes the content as drawn: a transform on the
// outermost element moves, turns or scales the content within the drawing's
// own box, and the fitted picture shows all of it, centred, instead of the
// untransformed bounds with the content moved out of them.
TEST_F(RenderToContextTest, AFitWithoutViewBoxTakesTheOutermostTransformIntoAccount) {
  struct TCase {
    const char* Svg;
    std::vector<std::pair<int, int>> Red;
    std::vector<std::pair<int, int>> Empty;
  };
  // A 50 x 25 rect: fitted as it is, it fills the width, centred vertically.
  const std::vector<std::pair<int, int>> wide = {{2, 30}, {97, 30}, {50, 70}};
  const std::vector<std::pair<int, int>> aboveAndBelow = {{50, 10}, {50, 90}};
  const TCase cases[] = {
      {"", wide, aboveAndBelow},
      {"transform='translate(40 0)'", wide, aboveAndBelow},
      {"transform='scale(2)'", wide, aboveAndBelow},
      {"style='transform: translate(40px, 10px)'", wide, aboveAndBelow},
      // Turned upright, it fills the height, centred horizontally.
      {"transform='rotate(90 35 35)'", {{30, 2}, {70, 97}}, {{10, 50}, {90, 50}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Svg);
    auto root = RootOf(std::string("width='300' height='300' ") + c.Svg,
                       "<rect x='10' y='10' width='50' height='25' fill='red'/>");
    auto rc = Render(root.get(), true);
    for (auto [x, y] : c.Red) EXPECT_EQ(PixelAt(rc.get(), x, y), kRed) << x << "," << y;
    for (auto [x, y] : c.Empty) EXPECT_EQ(PixelAt(rc.get(), x, y), 0u) << x << "," << y;
  }
}

TEST_F(RenderToContextTest, NothingHappensWithoutContextOrDocument) {
  auto root = MakeRef<TTestSVGRoot>();
  RefPtr<TSVGContextD2dWic> rc(new TSVGContextD2dWic(10, 10, csSRGB, true, bqHighQuality));
  EXPECT_NO_THROW(SVGRenderToRenderContext(root.get(), rc.get(), 10, 10, {}, true, arXMidYMid, arMeet));
  auto loaded = RootOf("", "<rect width='5' height='5'/>");
  EXPECT_NO_THROW(SVGRenderToRenderContext(loaded.get(), nullptr, 10, 10, {}, true, arXMidYMid, arMeet));
  EXPECT_NO_THROW(SVGRenderToRenderContext(nullptr, rc.get(), 10, 10, {}, true, arXMidYMid, arMeet));
}

struct TReport {
  int32_t ID;
  std::string Msg;
  int WaitingWhenReported;
};

TEST_F(RenderToContextTest, QueueRunsJobsFirstInFirstOutWithinTheThreadBound) {
  auto root = RootOf("width='20' height='20'", "<rect width='20' height='20' fill='red'/>");
  std::vector<RefPtr<TSVGContextD2dWic>> contexts;
  std::vector<TReport> reports;
  TSVGRenderQueue queue(2);
  queue.OnFinished = [&](int32_t aID, const std::string& aMsg) {
    reports.push_back({aID, aMsg, queue.WaitingCount()});
  };
  for (int32_t id = 1; id <= 3; ++id) {
    contexts.emplace_back(new TSVGContextD2dWic(20, 20, csSRGB, true, bqHighQuality));
    queue.Add(id, root.get(), contexts.back().get(), 20, 20, {}, false);
  }
  EXPECT_EQ(queue.RunningCount(), 2);
  EXPECT_EQ(queue.WaitingCount(), 1);
  ASSERT_TRUE(PumpUntil([&] { return reports.size() == 3; }));
  // The third job starts only once one of the first two has been reported.
  EXPECT_EQ(reports[0].WaitingWhenReported, 1);
  EXPECT_NE(reports[0].ID, 3);
  for (const TReport& report : reports) EXPECT_EQ(report.Msg, "") << report.ID;
  for (const auto& rc : contexts) EXPECT_EQ(PixelAt(rc.get(), 10, 10), kRed);
  EXPECT_EQ(queue.RunningCount() + queue.WaitingCount(), 0);
}

TEST_F(RenderToContextTest, AFailingJobReportsItsMessage) {
  auto root = RootOf("width='20' height='20'", "<rect width='20' height='20' fill='red'/>");
  root->SetOnRenderSVGObject([](ISVGObject*, ISVGObjectCache*, TSVGRenderStage, bool&) {
    throw Exception("render hook failed");
  });
  RefPtr<TSVGContextD2dWic> rc(new TSVGContextD2dWic(20, 20, csSRGB, true, bqHighQuality));
  std::vector<TReport> reports;
  TSVGRenderQueue queue(1);
  queue.OnFinished = [&](int32_t aID, const std::string& aMsg) { reports.push_back({aID, aMsg, 0}); };
  queue.Add(7, root.get(), rc.get(), 20, 20, {}, false);
  ASSERT_TRUE(PumpUntil([&] { return reports.size() == 1; }));
  EXPECT_EQ(reports[0].ID, 7);
  EXPECT_EQ(reports[0].Msg, "render hook failed");
  EXPECT_EQ(rc->GetBeginSceneCount(), 0);  // the scene was ended
}

TEST_F(RenderToContextTest, DestroyingTheQueueWhileJobsRunReportsNothing) {
  auto root = RootOf("width='200' height='200'", "<rect width='200' height='200' fill='red'/>");
  int reports = 0;
  std::vector<RefPtr<TSVGContextD2dWic>> contexts;
  {
    TSVGRenderQueue queue(2);
    queue.OnFinished = [&](int32_t, const std::string&) { ++reports; };
    for (int32_t id = 0; id < 6; ++id) {
      contexts.emplace_back(new TSVGContextD2dWic(200, 200, csSRGB, true, bqHighQuality));
      queue.Add(id, root.get(), contexts.back().get(), 200, 200, {}, false);
    }
  }
  for (int i = 0; i < 5; ++i) platform::rtl::CheckSynchronize(10);
  EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace vekt
