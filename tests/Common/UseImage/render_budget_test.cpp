// The work budget of a render: one for the whole render of a document,
// whatever reaches the work (uses, pattern tiles, markers, filters), whole
// again for the next render, and set through the root's limits.

#include <string>
#include <vector>

#include "Common/Elements/RenderState.h"
#include "tests/Common/Elements/painted_root_fixture.h"

namespace vekt::test {
namespace {

const std::string kUse =
    "<defs><g id='g'><rect width='4' height='4' fill='blue'/><rect x='4' width='4' height='4'/></g></defs>"
    "<use href='#g'/><use href='#g' y='8'/>";
const std::string kPattern =
    "<pattern id='p' width='8' height='8' patternUnits='userSpaceOnUse'><rect width='4' height='4' fill='red'/>"
    "</pattern><rect y='20' width='32' height='32' fill='url(#p)'/>";
const std::string kMarker =
    "<marker id='m' markerWidth='4' markerHeight='4'><rect width='2' height='2'/></marker>"
    "<path d='M40 40L50 50L60 40' stroke='black' marker-start='url(#m)' marker-mid='url(#m)'/>";

class RenderBudgetTest : public PaintedRootTest {
 protected:
  void SetUp() override {
    PaintedRootTest::SetUp();
    Root->SetOnDiagnostic([this](ISVGRoot*, ISVGXMLDocument*, const TSVGDiagnostic& aDiagnostic) {
      if (IsLimitDiagnostic(aDiagnostic.Kind)) Limits.push_back(aDiagnostic);
    });
  }

  // Renders the document; answers the elements the render counted.
  double Render() {
    Limits.clear();
    Paint();
    return Root->GetRenderState().Budget.DrawnElements;
  }

  // Elements a render of aBody counts beyond those of an empty document.
  double Count(const std::string& aBody) {
    Load("");
    const double empty = Render();
    Load(aBody);
    return Render() - empty;
  }

  // An exact elements limit, not grown for the document's size.
  void SetDrawnElements(double aCount, uint64_t aPerElement = 0) {
    TSVGRenderLimits limits;
    limits.DrawnElements = static_cast<uint64_t>(aCount);
    limits.DrawnElementsPerElement = aPerElement;
    Root->SetRenderLimits(limits);
  }

  std::vector<TSVGDiagnostic> Limits;
};

TEST_F(RenderBudgetTest, OneCountSpansUsesPatternTilesAndMarkers) {
  const double use = Count(kUse), pattern = Count(kPattern), marker = Count(kMarker);
  ASSERT_GT(use, 0);
  ASSERT_GT(pattern, 0);
  ASSERT_GT(marker, 0);
  const std::string all = kUse + kPattern + kMarker;
  const double total = Count(all);
  EXPECT_EQ(total, use + pattern + marker);

  // A budget one short of the whole: each part alone fits, all of them
  // together stop the render with one diagnostic.
  Load("");
  SetDrawnElements(Render() + total - 1);
  for (const std::string& part : {kUse, kPattern, kMarker}) {
    Load(part);
    Render();
    EXPECT_TRUE(Limits.empty()) << part;
  }
  Load(all);
  Render();
  ASSERT_EQ(Limits.size(), 1u);
  EXPECT_EQ(Limits[0].Kind, dkDrawnElements);
  EXPECT_EQ(Limits[0].Text.rfind("Render stopped: more than ", 0), 0u) << Limits[0].Text;
  EXPECT_NE(Limits[0].Element, nullptr);
  // Plain listeners get the line too.
  EXPECT_EQ(LogCount("Render stopped"), 1);
}

TEST_F(RenderBudgetTest, EachRenderGetsTheWholeBudget) {
  Load(kUse + kPattern);
  SetDrawnElements(Render());
  for (int render = 0; render < 3; ++render) {
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(Root->GetRenderState().Budget.DrawnElements, static_cast<double>(Root->GetRenderLimits().DrawnElements));
    EXPECT_FALSE(Root->GetRenderState().Budget.IsSpent());
    // The last use and the pattern are drawn.
    EXPECT_EQ(AlphaAt(rc.get(), 1, 9), 255);
    EXPECT_EQ(AlphaAt(rc.get(), 1, 25), 255);
  }
  // A render stopped by the budget leaves the next one the whole of it.
  SetDrawnElements(3);
  Render();
  ASSERT_EQ(Limits.size(), 1u);
  EXPECT_LE(Root->GetRenderState().Budget.DrawnElements, 3);
  Root->SetRenderLimits(TSVGRenderLimits{});
  Render();
  EXPECT_TRUE(Limits.empty());
}

// Each budget, set just below what a document needs, stops its render
// with a diagnostic of its own kind naming the limit; the defaults let the
// same document draw.
TEST_F(RenderBudgetTest, EachLimitIsSetThroughTheRootAndReportedByKind) {
  Root->SetRenderOptions({sroClippath, sroFilters});
  const std::string filter =
      "<filter id='f'><feFlood flood-color='red' result='a'/><feMerge><feMergeNode in='a'/></feMerge></filter>"
      "<rect x='8' y='8' width='40' height='40' filter='url(#f)'/>";
  const std::string mask =
      "<mask id='k'><rect width='20' height='20' fill='white'/></mask>"
      "<rect width='30' height='30' fill='blue' mask='url(#k)'/>";
  const std::string nested = "<g opacity='0.5'><rect width='30' height='30' fill='blue' opacity='0.5'/></g>";
  struct TCase {
    const char* Name;
    const std::string& Body;
    TSVGDiagnosticKind Kind;
    uint64_t TSVGRenderLimits::*Limit;
    const char* Text;
  };
  const TCase cases[] = {
      {"elements", kUse, dkDrawnElements, &TSVGRenderLimits::DrawnElements, "Render stopped: more than 2 elements drawn"},
      {"stamps", kPattern, dkPatternStamps, &TSVGRenderLimits::PatternStamps,
       "Render stopped: more than 2 pattern tiles placed"},
      {"buffers", filter, dkFilterBufferPixels, &TSVGRenderLimits::FilterBufferPixels,
       "Render stopped: filter buffers of more than 2 pixels"},
      {"draws", filter, dkFilterDrawPixels, &TSVGRenderLimits::FilterDrawPixels,
       "Render stopped: filter work of more than 2 pixel passes"},
      {"masks", mask, dkMaskBufferPixels, &TSVGRenderLimits::MaskBufferPixels,
       "Render stopped: masks of more than 2 pixels"},
      {"held", nested, dkBufferPixels, &TSVGRenderLimits::BufferPixels,
       "Render stopped: offscreen buffers of more than 2 pixels held at once"},
  };
  for (const TCase& c : cases) {
    Load(c.Body);
    Root->SetRenderLimits(TSVGRenderLimits{});
    Render();
    EXPECT_TRUE(Limits.empty()) << c.Name;
    TSVGRenderLimits limits;
    limits.DrawnElementsPerElement = 0;
    limits.*c.Limit = 2;
    Root->SetRenderLimits(limits);
    EXPECT_EQ(Root->GetRenderLimits().*c.Limit, 2u);
    Render();
    ASSERT_EQ(Limits.size(), 1u) << c.Name;
    EXPECT_EQ(Limits[0].Kind, c.Kind) << c.Name;
    EXPECT_EQ(Limits[0].Text, c.Text) << c.Name;
    EXPECT_EQ(Root->GetRenderState().Budget.Spent, c.Kind) << c.Name;
  }
  Root->SetRenderLimits(TSVGRenderLimits{});
}

// Offscreen buffers count while they are held: groups side by side each
// give theirs back, nested ones hold theirs all at once. Hundreds of nested
// groups over a large canvas then stop the render instead of taking
// gigabytes.
TEST_F(RenderBudgetTest, OffscreenBuffersCountWhileHeld) {
  Root->SetRenderOptions({sroClippath, sroFilters});
  std::string siblings;
  for (int i = 0; i < 40; ++i)
    siblings += "<g opacity='0.5' clip-path='url(#c)'><rect x='" + std::to_string(i) +
                "' width='24' height='24' fill='blue' opacity='0.5'/></g>";
  std::string nested = "<rect width='24' height='24' fill='blue'/>";
  for (int i = 0; i < 6; ++i) nested = "<g opacity='0.9' clip-path='url(#c)'>" + nested + "</g>";
  const std::string clip =
      "<clipPath id='c' clipPathUnits='objectBoundingBox'><circle cx='0.5' cy='0.5' r='0.5'/></clipPath>";
  Root->SetRenderLimits(TSVGRenderLimits{});
  Load(clip + siblings);
  Render();
  ASSERT_TRUE(Limits.empty());
  const double side = Root->GetRenderState().Budget.BufferPixels;
  Load(clip + nested);
  Render();
  ASSERT_TRUE(Limits.empty());
  const double deep = Root->GetRenderState().Budget.BufferPixels;
  ASSERT_GT(side, 0);
  EXPECT_GE(deep, 4 * side);

  TSVGRenderLimits limits;
  limits.BufferPixels = static_cast<uint64_t>(deep / 2);
  Root->SetRenderLimits(limits);
  Load(clip + siblings);
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_TRUE(Limits.empty());
  EXPECT_GT(AlphaAt(rc.get(), 50, 12), 0);
  Load(clip + nested);
  Limits.clear();
  Paint();
  ASSERT_EQ(Limits.size(), 1u);
  EXPECT_EQ(Limits[0].Kind, dkBufferPixels);
  EXPECT_EQ(Root->GetRenderState().Budget.Spent, dkBufferPixels);
  Root->SetRenderLimits(TSVGRenderLimits{});
}

// A drawing of many elements, each measured for the mask and clip paths
// around it and then painted, gets an elements limit that grows with the
// document; what uses multiply in a small document is still cut at the
// base limit.
TEST_F(RenderBudgetTest, TheElementsLimitGrowsWithTheDocumentNotWithItsReferences) {
  Root->SetRenderOptions({sroClippath, sroFilters});
  std::string units;
  for (int i = 0; i < 200; ++i)
    units += "<g clip-path='url(#c)'><g clip-path='url(#c)'><rect x='" + std::to_string(i % 60) +
             "' y='" + std::to_string(i / 60 * 10) + "' width='4' height='4' fill='blue'/></g></g>";
  Load("<clipPath id='c'><rect width='64' height='64'/></clipPath>"
       "<mask id='k'><rect width='64' height='64' fill='white'/></mask><g mask='url(#k)'>" + units + "</g>");
  Root->SetRenderLimits(TSVGRenderLimits{});
  const double needed = Render();
  ASSERT_TRUE(Limits.empty());
  // Several visits per element: more than the base limit allows here.
  SetDrawnElements(needed / 4, 16);
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_TRUE(Limits.empty());
  // The last rectangle of the drawing.
  EXPECT_GT(AlphaAt(rc.get(), 21, 31), 0);
  SetDrawnElements(needed / 4, 0);
  Render();
  ASSERT_EQ(Limits.size(), 1u);
  EXPECT_EQ(Limits[0].Kind, dkDrawnElements);

  // Ten levels of two uses each: 1024 rectangles from a few dozen elements.
  std::string uses = "<defs><rect id='u0' width='2' height='2' fill='blue'/>";
  for (int level = 1; level <= 10; ++level)
    uses += "<g id='u" + std::to_string(level) + "'><use href='#u" + std::to_string(level - 1) +
            "'/><use href='#u" + std::to_string(level - 1) + "' x='1'/></g>";
  Load(uses + "</defs><use href='#u10'/>");
  SetDrawnElements(100, 16);
  Render();
  ASSERT_EQ(Limits.size(), 1u);
  EXPECT_EQ(Limits[0].Kind, dkDrawnElements);
  Root->SetRenderLimits(TSVGRenderLimits{});
}

// The pixel limits hold for a canvas of the set size; a larger canvas
// raises them in proportion (here 4 times: 64 x 64 against 32 x 32), so the
// same drawing at a higher resolution is not refused. The count limits do
// not grow with the canvas.
TEST_F(RenderBudgetTest, PixelLimitsGrowWithTheCanvas) {
  Root->SetRenderOptions({sroClippath, sroFilters});
  Load("<filter id='f' x='0' y='0' width='1' height='1'><feGaussianBlur stdDeviation='2' result='b'/>"
       "<feMerge><feMergeNode in='b'/><feMergeNode in='SourceGraphic'/></feMerge></filter><mask id='k'><rect width='64' height='64' fill='white'/></mask>"
       "<g mask='url(#k)'><rect width='64' height='64' fill='blue' filter='url(#f)'/>"
       "<rect width='10' height='10' fill='red' filter='url(#f)'/></g>");
  Root->SetRenderLimits(TSVGRenderLimits{});
  const double elements = Render();
  ASSERT_TRUE(Limits.empty());
  const TSVGWorkBudget spent = Root->GetRenderState().Budget;
  ASSERT_GT(spent.FilterBufferPeak, 0);
  ASSERT_GT(spent.FilterDrawPixels, 0);
  ASSERT_GT(spent.MaskBufferPixels, 0);
  struct TCase {
    TSVGDiagnosticKind Kind;
    uint64_t TSVGRenderLimits::*Limit;
    double Needed;
    bool Grows;
  };
  const TCase cases[] = {
      {dkFilterBufferPixels, &TSVGRenderLimits::FilterBufferPixels, spent.FilterBufferPeak, true},
      {dkFilterDrawPixels, &TSVGRenderLimits::FilterDrawPixels, spent.FilterDrawPixels, true},
      {dkMaskBufferPixels, &TSVGRenderLimits::MaskBufferPixels, spent.MaskBufferPixels, true},
      {dkDrawnElements, &TSVGRenderLimits::DrawnElements, elements, false},
  };
  for (const TCase& c : cases) {
    for (const uint64_t canvas : {uint64_t{32 * 32}, uint64_t{kSize * kSize}, uint64_t{0}}) {
      TSVGRenderLimits limits;
      limits.DrawnElementsPerElement = 0;
      limits.CanvasPixels = canvas;
      limits.*c.Limit = static_cast<uint64_t>(c.Needed / 2);
      Root->SetRenderLimits(limits);
      RefPtr<TSVGContextD2dWic> rc = Paint();
      const bool fits = c.Grows && canvas == 32 * 32;
      EXPECT_EQ(Limits.empty(), fits) << c.Kind << " " << canvas;
      if (fits) {
        EXPECT_GT(AlphaAt(rc.get(), 40, 40), 0) << c.Kind;
      } else if (!Limits.empty()) {
        EXPECT_EQ(Limits[0].Kind, c.Kind) << canvas;
        // The message names the limit the render had.
        EXPECT_NE(Limits[0].Text.find(std::to_string(limits.*c.Limit)), std::string::npos) << Limits[0].Text;
      }
      Limits.clear();
    }
  }
  Root->SetRenderLimits(TSVGRenderLimits{});
}

// Nesting bounds leave the content past them out and are reported by kind,
// once per render; they do not stop the rest of the drawing.
TEST_F(RenderBudgetTest, NestingBoundsAreReportedOncePerRenderByKind) {
  std::string deep = "<rect x='60' y='60' width='4' height='4' fill='blue'/>";
  for (int i = 0; i < 700; ++i) deep = "<g>" + deep + "</g>";
  Load(deep + deep + "<rect width='4' height='4' fill='blue'/>");
  for (int render = 0; render < 2; ++render) {
    Limits.clear();
    RefPtr<TSVGContextD2dWic> rc = Paint();
    ASSERT_EQ(Limits.size(), 1u);
    EXPECT_EQ(Limits[0].Kind, dkElementDepth);
    EXPECT_FALSE(Root->GetRenderState().Budget.IsSpent());
    EXPECT_EQ(AlphaAt(rc.get(), 1, 1), 255);
    EXPECT_EQ(AlphaAt(rc.get(), 61, 61), 0);
  }
}

// Whatever point a render stops at, the references it was drawing are no
// longer marked as being drawn: the next render draws them and finds no
// cycle.
TEST_F(RenderBudgetTest, ARenderStoppedInsideAReferenceLeavesNothingMarkedInUse) {
  Root->SetRenderOptions({sroClippath, sroFilters});
  struct TCase {
    const char* Name;
    std::string Body;
    int X, Y;  // a pixel the reference draws
  };
  const TCase cases[] = {
      {"use", kUse, 1, 1},
      {"pattern", kPattern, 1, 25},
      {"marker", kMarker, -1, -1},
      {"clipPath",
       "<clipPath id='c'><rect width='20' height='20'/></clipPath>"
       "<rect width='30' height='30' fill='blue' clip-path='url(#c)'/>",
       1, 1},
      {"mask",
       "<mask id='k'><rect width='20' height='20' fill='white'/></mask>"
       "<rect width='30' height='30' fill='blue' mask='url(#k)'/>",
       1, 1},
      {"feImage",
       "<filter id='f'><feImage href='#s'/></filter><rect id='s' width='10' height='10' fill='blue'/>"
       "<rect x='20' width='20' height='20' filter='url(#f)'/>",
       22, 4},
  };
  for (const TCase& c : cases) {
    Load(c.Body);
    Root->SetRenderLimits(TSVGRenderLimits{});
    const double needed = Render();
    for (double limit = 1; limit < needed; ++limit) {
      SetDrawnElements(limit);
      Render();
      EXPECT_EQ(Root->GetRenderState().Budget.Spent, dkDrawnElements) << c.Name << " " << limit;
      EXPECT_TRUE(Root->GetRenderState().InUse.empty()) << c.Name << " " << limit;
      EXPECT_TRUE(Root->GetRenderState().PatternTiles.empty()) << c.Name << " " << limit;
      EXPECT_TRUE(Root->GetRenderState().MarkerPlacements.empty()) << c.Name << " " << limit;
      EXPECT_TRUE(Root->GetRenderState().Walking.empty()) << c.Name << " " << limit;
    }
    Root->SetRenderLimits(TSVGRenderLimits{});
    Limits.clear();
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(Limits.empty()) << c.Name;
    if (c.X >= 0) {
      EXPECT_EQ(AlphaAt(rc.get(), c.X, c.Y), 255) << c.Name;
    }
    EXPECT_EQ(LogCount("refused"), 0) << c.Name;
    EXPECT_EQ(LogCount("Circular reference"), 0) << c.Name;
  }
}

// Translucent groups nested in one another: each level measures what it
// holds, and what the levels inside it measured is not measured again, so
// the count grows with the elements, not with their depth.
TEST_F(RenderBudgetTest, NestedTranslucentGroupsCountEachElementAFewTimes) {
  const int depth = 100;
  std::string body;
  for (int level = 0; level < depth; ++level)
    body += "<g opacity='0.9'><rect x='" + std::to_string(level % 60) + "' width='4' height='4' fill='blue'/>";
  for (int level = 0; level < depth; ++level) body += "</g>";
  const double count = Count(body);
  EXPECT_LT(count, 10 * 2 * depth);
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_GT(AlphaAt(rc.get(), 61, 1), 0);
  EXPECT_TRUE(Limits.empty());
}

// The same group drawn through two uses inherits another stroke width from
// each: each is measured for the buffer of the translucent group around
// them, and the wide stroke is not cut to the narrow one's size.
TEST_F(RenderBudgetTest, AGroupReachedThroughTwoUsesIsMeasuredForEach) {
  Load("<defs><g id='g'><g><line x1='2' y1='32' x2='60' y2='32' stroke='blue'/></g></g></defs>"
       "<g opacity='0.5'><use href='#g' stroke-width='2'/><use href='#g' stroke-width='40'/></g>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_GT(AlphaAt(rc.get(), 30, 32), 0);
  EXPECT_GT(AlphaAt(rc.get(), 30, 16), 0);
  EXPECT_GT(AlphaAt(rc.get(), 30, 48), 0);
}

}  // namespace
}  // namespace vekt::test
