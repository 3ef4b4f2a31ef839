#include <string>
#include <vector>

#include "Common/Elements/RenderState.h"
#include "Common/Filters/Filter.h"
#include "tests/Common/Filters/filter_fixture.h"
#include "tests/Common/Filters/recording_context.h"
#include "tests/support/CpuTime.h"

namespace vekt::test {
namespace {

// A 40 by 40 blue square at (10, 10): the default effects region runs from
// 6 to 54 on both axes.
std::string Square(const std::string& aFilterBody, const std::string& aFilterAttrs = "") {
  return "<filter id='f' " + aFilterAttrs + ">" + aFilterBody +
         "</filter><rect x='10' y='10' width='40' height='40' fill='blue' filter='url(#f)'/>";
}

constexpr TSVGRect kRegion = TSVGRect::Create(6, 6, 54, 54);

bool SameRect(const TSVGRect& aA, const TSVGRect& aB) {
  return aA.Left == aB.Left && aA.Top == aB.Top && aA.Right == aB.Right && aA.Bottom == aB.Bottom;
}

class FilterGraphTest : public FilterTest {
 protected:
  // Paints on a recording context and returns it.
  RefPtr<TRecordingContext> Record() {
    RefPtr<TRecordingContext> rc = MakeRef<TRecordingContext>(kSize, kSize);
    Paint(rc.get());
    return rc;
  }
};

TEST_F(FilterGraphTest, DefaultEffectsRegionGrowsTheBoxByTenPercentEachSide) {
  Load("<filter id='f'/><filter id='u' filterUnits='userSpaceOnUse' x='1' y='2' width='3' height='4'/>");
  Root->CBBoxSet(TSVGRect::Create(10, 20, 110, 70));
  auto& filter = Get<TSVGFilter>("f");
  const TSVGRect region = filter.CalcEffectsRegion(Root.get());
  EXPECT_DOUBLE_EQ(region.Left, 0);
  EXPECT_DOUBLE_EQ(region.Top, 15);
  EXPECT_DOUBLE_EQ(region.GetWidth(), 120);
  EXPECT_DOUBLE_EQ(region.GetHeight(), 60);

  auto& user = Get<TSVGFilter>("u");
  const TSVGRect userRegion = user.CalcEffectsRegion(Root.get());
  EXPECT_DOUBLE_EQ(userRegion.Left, 1);
  EXPECT_DOUBLE_EQ(userRegion.Bottom, 6);
}

TEST_F(FilterGraphTest, FontRelativeRegionLengthsFollowTheFiltersFontSize) {
  // 1em is 10 on the filter, not the 4 of the filtered rect.
  Load("<filter id='f' font-size='10' filterUnits='userSpaceOnUse' x='1em' y='0' width='4em' height='64'>"
       "<feFlood flood-color='lime'/></filter>"
       "<rect x='0' y='0' width='64' height='64' font-size='4' filter='url(#f)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 7, 30).A, 0);
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 12, 30), TPixel{255, 0, 255, 0}));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 48, 30), TPixel{255, 0, 255, 0}));
}

TEST_F(FilterGraphTest, FloodFillsTheEffectsRegionWithItsOwnColourAndOpacity) {
  Load(Square("<feFlood flood-color='red' flood-opacity='0.5'/>"));
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 7, 7), TPixel{128, 255, 0, 0}));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 30), TPixel{128, 255, 0, 0}));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 4, 30), TPixel{0, 0, 0, 0}));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 56, 30), TPixel{0, 0, 0, 0}));
}

TEST_F(FilterGraphTest, ObjectIsInvisibleWhenTheGraphProducesNothing) {
  const std::vector<std::string> docs = {
      Square(""),
      // A zero-sized effects region gives no source graphic.
      Square("<feColorMatrix type='saturate' values='0'/>", "width='0'"),
      // So does a negative one, in either units, not its mirror image.
      Square("<feFlood flood-color='red'/>", "filterUnits='userSpaceOnUse' x='0' y='60' width='60' height='-60'"),
      Square("<feFlood flood-color='red'/>", "filterUnits='userSpaceOnUse' x='60' y='0' width='-60' height='60'"),
      Square("<feFlood flood-color='red'/>", "x='1.2' width='-1.4'"),
      // A negative width or height gives the primitive an empty subregion.
      Square("<feFlood flood-color='red' width='-10'/>"),
      Square("<feFlood flood-color='red' x='20' height='-1'/>"),
      Square("<feOffset dx='1' width='-10'/>", "primitiveUnits='objectBoundingBox'"),
      // A primitive outside a filter produces nothing.
      "<filter id='f'><g><feFlood flood-color='red'/></g></filter>"
      "<rect x='10' y='10' width='40' height='40' fill='blue' filter='url(#f)'/>",
  };
  for (const std::string& doc : docs) {
    Load(doc);
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(PixelAt(rc.get(), 30, 30).A, 0) << doc;
  }
}

// A list of filter functions is not applied, and the element shows as if it
// had no filter; only a url() naming no filter element hides it.
TEST_F(FilterGraphTest, FilterFunctionsLeaveTheElementUnfiltered) {
  const std::string rect = "<rect x='10' y='10' width='40' height='40' fill='blue'";
  const struct {
    std::string Doc;
    bool Drawn;
  } cases[] = {
      {rect + " filter='brightness(120%)'/>", true},
      {rect + " style='filter: drop-shadow(1px 2px 2px rgba(185, 185, 185, 1))'/>", true},
      {"<style>.e { filter: Blur(2px) saturate(0) }</style>" + rect + " class='e'/>", true},
      {rect + " filter='url(#missing)'/>", false},
      {rect + " filter='url(#missing) blur(2px)'/>", false},
  };
  for (const auto& c : cases) {
    Load(c.Doc);
    RefPtr<TSVGContextD2dWic> rc = Paint();
    if (c.Drawn)
      EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 30), TPixel{255, 0, 0, 255})) << c.Doc;
    else
      EXPECT_EQ(PixelAt(rc.get(), 30, 30).A, 0) << c.Doc;
  }
}

// An earlier result over an empty subregion is a transparent image to the
// primitives that read it: the blue source still shows through them.
TEST_F(FilterGraphTest, AnEmptyResultReadsAsTransparent) {
  const std::vector<std::string> bodies = {
      "<feFlood flood-color='red' height='0'/><feBlend mode='multiply' in2='SourceGraphic'/>",
      "<feFlood flood-color='red' width='-5' result='e'/><feComposite in='SourceGraphic' in2='e' operator='xor'/>",
      "<feOffset dx='1' width='0' result='e'/>"
      "<feMerge><feMergeNode in='SourceGraphic'/><feMergeNode in='e'/></feMerge>",
      "<feFlood flood-color='red' x='100' width='10'/><feGaussianBlur stdDeviation='1'/>"
      "<feComposite in2='SourceGraphic'/>",
  };
  for (const std::string& body : bodies) {
    Load(Square(body));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 30), TPixel{255, 0, 0, 255})) << body;
  }
}

// Which buffer a colour matrix reads, identified by its device rectangle:
// the source graphic covers the effects region, each flood its subregion.
TEST_F(FilterGraphTest, InputNamesResolveToTheNearestEarlierResultOrTheSourceGraphic) {
  const std::string floods = "<feFlood result='a' x='10' width='10'/><feFlood result='a' x='20' width='20'/>";
  struct TCase {
    std::string Body;
    TSVGRect Input;
  };
  const std::vector<TCase> cases = {
      {floods + "<feColorMatrix in='a'/>", TSVGRect::Create(20, 6, 40, 54)},
      {floods + "<feColorMatrix in=''/>", TSVGRect::Create(20, 6, 40, 54)},
      {"<feColorMatrix/>" + floods, kRegion},
      // A name no earlier primitive gives (keywords are case-sensitive)
      // reads the previous result, or the source graphic for the first.
      {floods + "<feColorMatrix in='sourceGraphic'/>", TSVGRect::Create(20, 6, 40, 54)},
      {floods + "<feColorMatrix in='b'/>", TSVGRect::Create(20, 6, 40, 54)},
      {"<feColorMatrix in='a'/>" + floods, kRegion},
  };
  for (const TCase& test : cases) {
    Load(Square(test.Body));
    RefPtr<TRecordingContext> rc = Record();
    const std::vector<TFilterCall> calls = rc->Calls("FilterColorMatrix");
    ASSERT_EQ(calls.size(), 1u) << test.Body;
    EXPECT_TRUE(SameRect(calls[0].Buffers[0], test.Input)) << test.Body;
  }
}

TEST_F(FilterGraphTest, ResultUsedTwiceIsComputedOnce) {
  Load(Square("<feFlood result='x'/><feColorMatrix in='x'/><feColorMatrix in='x' result='y'/>"
              "<feComposite in='x' in2='y'/>"));
  RefPtr<TRecordingContext> rc = Record();
  EXPECT_EQ(rc->Calls("FilterFlood").size(), 1u);
  EXPECT_EQ(rc->Calls("FilterColorMatrix").size(), 2u);
  EXPECT_EQ(rc->Calls("FilterComposite").size(), 1u);
}

// A filter on a use lies in the use's space moved by its x and y, as the
// content does: user-space regions and subregions move with the content.
TEST_F(FilterGraphTest, FilterOnAUseMovesWithItsOffset) {
  const char* filters[] = {
      "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='20'>"
      "<feFlood flood-color='red'/></filter>",
      "<filter id='f'><feFlood flood-color='red' x='0' y='0' width='10' height='10'/></filter>",
      "<filter id='f'><feFlood flood-color='red' x='0' y='0' width='10' height='10'/></filter>",
  };
  const char* transforms[] = {"", "", " transform='translate(-10 -10) scale(1.25)'"};
  for (size_t i = 0; i < std::size(filters); ++i) {
    SCOPED_TRACE(i);
    Load(std::string(filters[i]) + "<defs><rect id='r' width='10' height='10' fill='blue'/></defs>"
         "<use href='#r' x='30' y='30' filter='url(#f)'" + transforms[i] + "/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 36, 36), TPixel{255, 255, 0, 0}));
    EXPECT_EQ(PixelAt(rc.get(), 5, 5).A, 0);
  }
}

TEST_F(FilterGraphTest, PrimitiveUnitsAndDeviceScaleShapeSubregions) {
  // Twice the device scale; objectBoundingBox units measure the 20 by 20
  // box at (5, 5).
  Load("<svg viewBox='0 0 32 32' width='64' height='64'>"
       "<filter id='f' primitiveUnits='objectBoundingBox'><feFlood x='0.25' y='0' width='0.5' height='1'/></filter>"
       "<rect x='5' y='5' width='20' height='20' filter='url(#f)'/></svg>");
  RefPtr<TRecordingContext> rc = Record();
  const std::vector<TFilterCall> calls = rc->Calls("FilterFlood");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(SameRect(calls[0].Buffers[0], TSVGRect::Create(20, 10, 40, 50)));
}

TEST_F(FilterGraphTest, HrefLendsPrimitivesAndMissingRegionAttributes) {
  Load("<filter id='base' filterUnits='userSpaceOnUse' x='0' y='0' width='20' height='64'>"
       "<feFlood flood-color='lime'/></filter>"
       "<filter id='f' href='#base' width='30'/>"
       "<rect x='10' y='10' width='40' height='40' fill='blue' filter='url(#f)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 25, 30), TPixel{255, 0, 255, 0}));
  EXPECT_EQ(PixelAt(rc.get(), 35, 30).A, 0);
  EXPECT_TRUE(Log.empty());
}

TEST_F(FilterGraphTest, ColorInterpolationFiltersComesFromEachPrimitivesOwnStyle) {
  struct TCase {
    std::string FilterAttrs;
    std::string PrimitiveAttrs;
    TSVGColorSpace Expected;
  };
  const std::vector<TCase> cases = {
      {"", "", csLinear},
      {"color-interpolation-filters='sRGB'", "", csSRGB},
      {"color-interpolation-filters='sRGB'", "color-interpolation-filters='linearRGB'", csLinear},
      {"", "style='color-interpolation-filters:sRGB'", csSRGB},
  };
  for (const TCase& test : cases) {
    Load(Square("<feColorMatrix " + test.PrimitiveAttrs + "/>", test.FilterAttrs));
    RefPtr<TRecordingContext> rc = Record();
    const std::vector<TFilterCall> calls = rc->Calls("FilterColorMatrix");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].OutColorSpace, test.Expected) << test.FilterAttrs << " / " << test.PrimitiveAttrs;
  }
}

TEST_F(FilterGraphTest, HrefCycleIsRefusedWithOneLine) {
  Load("<filter id='a' href='#b'/><filter id='b' href='#a'/>"
       "<rect x='10' y='10' width='40' height='40' fill='blue' filter='url(#a)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  Paint();
  EXPECT_EQ(PixelAt(rc.get(), 30, 30).A, 0);
  EXPECT_EQ(Log.size(), 1u);
}

// A filter used again by content inside the object it filters (not while
// it runs): each application works on its own object's region.
TEST_F(FilterGraphTest, FilterUsedInsideTheGroupItFiltersKeepsTheGroupsRegion) {
  Load("<filter id='f'><feOffset dx='4' dy='4'/></filter>"
       "<g filter='url(#f)'><rect x='4' y='4' width='36' height='36' fill='blue'/>"
       "<rect x='50' y='4' width='6' height='6' fill='red' filter='url(#f)'/></g>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 30), TPixel{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(rc.get(), 5, 5).A, 0);
  // The inner rect is offset twice.
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 59, 13), TPixel{255, 255, 0, 0}));
  EXPECT_TRUE(Log.empty());
}

// The fill of the filtered object is a pattern whose content uses the same
// filter: evaluating FillPaint applies the filter again while it runs.
TEST_F(FilterGraphTest, FilterAppliedWhileItRunsIsRefusedWithOneLine) {
  Load("<pattern id='p' patternUnits='userSpaceOnUse' width='8' height='8'>"
       "<rect width='4' height='4' fill='red' filter='url(#f)'/></pattern>"
       "<filter id='f'><feMerge><feMergeNode in='FillPaint'/></feMerge></filter>"
       "<rect x='10' y='10' width='40' height='40' fill='url(#p)' filter='url(#f)'/>");
  Paint();
  Paint();
  ASSERT_EQ(Log.size(), 1u);
  EXPECT_NE(Log[0].find("applied again"), std::string::npos);
}

// A filter whose region is in user space shows its output on an empty
// element also when that element lies in a group: the group, empty itself,
// was skipped and the flood with it.
TEST_F(FilterGraphTest, AFilterOnAnEmptyElementShowsInsideGroups) {
  struct TCase {
    std::string Content;
    int Alpha;
  };
  const std::string empty = "<g filter='url(#f)'/>";
  const std::vector<TCase> cases = {
      {empty, 255},
      {"<g>" + empty + "</g>", 255},
      {"<g transform='translate(2 2)'><g><rect width='0' height='10' filter='url(#f)'/></g></g>", 255},
      {"<g opacity='0.5'>" + empty + "</g>", 128},
      {"<style>.e { filter: url(#f) }</style><g><g class='e'/></g>", 255},
      // Filters are left out where they have no effect: in clip paths.
      {"<clipPath id='c'><g>" + empty + "</g></clipPath><rect width='64' height='64' clip-path='url(#c)'/>", 0},
  };
  for (const TCase& test : cases) {
    Load("<filter id='f' filterUnits='userSpaceOnUse' x='10' y='10' width='40' height='40'>"
         "<feFlood flood-color='blue'/></filter>" +
         test.Content);
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_NEAR(PixelAt(rc.get(), 30, 30).A, test.Alpha, 1) << test.Content;
    EXPECT_EQ(PixelAt(rc.get(), 5, 5).A, 0) << test.Content;
  }
}

// Primitive lengths in bounding-box units on an object whose box has no area
// cannot be resolved: the object is not shown, rather than flooded over the
// whole region with its subregion or offset dropped.
TEST_F(FilterGraphTest, PrimitivesInUnitsOfABoxWithoutAreaHideTheObject) {
  struct TCase {
    std::string Primitives;
    std::string Object;
    int Alpha;
  };
  const std::string empty = "<g filter='url(#f)'/>";
  const std::string line = "<line x1='30' y1='10' x2='30' y2='50' stroke='blue' stroke-width='8' filter='url(#f)'/>";
  const std::vector<TCase> cases = {
      {"<feFlood flood-color='blue' x='0.25' y='0.25' width='0.5' height='0.5'/>", empty, 0},
      {"<feFlood flood-color='blue'/>", empty, 0},
      {"<feOffset dx='0.1'/>", line, 0},
      {"<feFlood flood-color='blue'/>", "<rect x='10' y='10' width='40' height='0' filter='url(#f)'/>", 0},
      // A box with an area resolves them.
      {"<feFlood flood-color='blue' x='0' y='0' width='1' height='1'/>",
       "<rect x='20' y='20' width='20' height='20' fill='none' filter='url(#f)'/>", 255},
  };
  for (const TCase& test : cases) {
    Load("<filter id='f' filterUnits='userSpaceOnUse' x='10' y='10' width='40' height='40' "
         "primitiveUnits='objectBoundingBox'>" +
         test.Primitives + "</filter>" + test.Object);
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(PixelAt(rc.get(), 30, 30).A, test.Alpha) << test.Primitives << test.Object;
    EXPECT_EQ(PixelAt(rc.get(), 15, 15).A, 0) << test.Primitives << test.Object;
  }
}

// A transparent rectangle sizes the group's box, so the flood covers it.
TEST_F(FilterGraphTest, InvisibleChildSetsTheBoundingBoxRegion) {
  Load("<filter id='f' x='0' y='0' width='1' height='1'><feFlood flood-color='blue'/></filter>"
       "<g filter='url(#f)'><rect x='10' y='10' width='40' height='40' opacity='0'/>"
       "<rect x='10' y='10' width='5' height='5'/></g>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 45, 45).A, 255);
  EXPECT_EQ(PixelAt(rc.get(), 5, 5).A, 0);
}

// The paint inputs are the filtered object's fill and stroke (inherited
// like its own), not those of the filter element.
TEST_F(FilterGraphTest, PaintInputsSpreadTheObjectsFillAndStrokeOverTheRegion) {
  struct TCase {
    std::string Input;
    std::string ObjectAttrs;
    TPixel Expected;
  };
  const std::vector<TCase> cases = {
      {"FillPaint", "fill='lime' fill-opacity='0.5'", TPixel{128, 0, 255, 0}},
      {"FillPaint", "", TPixel{255, 0, 0, 0}},
      {"FillPaint", "fill='gold'", TPixel{255, 255, 215, 0}},
      {"FillPaint", "color='red' fill='currentColor'", TPixel{255, 255, 0, 0}},
      {"StrokePaint", "stroke='red'", TPixel{255, 255, 0, 0}},
      {"StrokePaint", "", TPixel{0, 0, 0, 0}},
      {"FillPaint", "fill='url(#g)'", TPixel{255, 0, 0, 255}},
  };
  for (const TCase& test : cases) {
    for (const std::string& object : {"<rect " + test.ObjectAttrs + " x='10' y='10' width='40' height='40' "
                                      "filter='url(#f)'/>",
                                      "<g " + test.ObjectAttrs + " filter='url(#f)'>"
                                      "<rect x='10' y='10' width='40' height='40'/></g>"}) {
      Load("<linearGradient id='g'><stop stop-color='blue'/></linearGradient>"
           "<filter id='f' fill='navy' stroke='navy'><feMerge><feMergeNode in='" +
           test.Input + "'/></feMerge></filter>" + object);
      RefPtr<TSVGContextD2dWic> rc = Paint();
      // Outside the square but inside the effects region.
      EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 7, 7), test.Expected)) << object << " " << test.Input;
    }
  }
}

TEST_F(FilterGraphTest, FilterInsideAnIsolatedGroupReadsAndLeavesBothBuffersUsable) {
  Load("<g style='isolation:isolate'><rect width='64' height='64' fill='red'/>"
       "<g filter='url(#f)'><rect x='10' y='10' width='40' height='40' fill='blue'/></g>"
       "<rect x='0' y='0' width='4' height='4' fill='lime'/></g>"
       "<filter id='f'><feColorMatrix in='BackgroundImage' type='hueRotate' values='120'/></filter>");
  for (int pass = 0; pass < 2; ++pass) {
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 2, 2), TPixel{255, 0, 255, 0}));
    EXPECT_EQ(PixelAt(rc.get(), 30, 30).A, 255);
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 60, 60), TPixel{255, 255, 0, 0}));
  }
}

TEST_F(FilterGraphTest, DropShadowChainDrawsTheObjectOverAnOffsetSoftShadow) {
  Load("<filter id='f' x='-50%' y='-50%' width='200%' height='200%'>"
       "<feGaussianBlur in='SourceAlpha' stdDeviation='2'/><feOffset dx='6' dy='6' result='blur'/>"
       "<feFlood flood-color='black' flood-opacity='0.5'/><feComposite in2='blur' operator='in' result='shadow'/>"
       "<feMerge><feMergeNode in='shadow'/><feMergeNode in='SourceGraphic'/></feMerge></filter>"
       "<rect x='10' y='10' width='30' height='30' fill='blue' filter='url(#f)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  // The object itself, opaque over its shadow.
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 25, 25), TPixel{255, 0, 0, 255}));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 38, 38), TPixel{255, 0, 0, 255}));
  // The shadow shows below and right of the object: the square moved by 6.
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 41), TPixel{128, 0, 0, 0}, 5));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 41, 30), TPixel{128, 0, 0, 0}, 5));
  // Soft at its edge, absent above, left and far away.
  const int edge = PixelAt(rc.get(), 46, 30).A;
  EXPECT_GT(edge, 20);
  EXPECT_LT(edge, 108);
  EXPECT_EQ(PixelAt(rc.get(), 25, 6).A, 0);
  EXPECT_EQ(PixelAt(rc.get(), 6, 25).A, 0);
  EXPECT_EQ(PixelAt(rc.get(), 55, 55).A, 0);
}

// A region too large for any buffer is cut to what can show: the view and
// what the chain reads around it, or, for a chain that may read anywhere
// (a tile), the view and a margin of its size. A blur of something that
// continues past the view's edges does not fade there.
TEST_F(FilterGraphTest, HugeRegionIsCutToTheVisibleAreaAndAMargin) {
  struct TCase {
    const char* Body;
    double Least;
    double Most;
  };
  for (const TCase& c : {TCase{"<feFlood flood-color='red'/><feGaussianBlur stdDeviation='4'/>", kSize + 2 * 12,
                               2 * kSize},
                         TCase{"<feFlood flood-color='red'/><feTile/>", 3 * kSize, 3 * kSize}}) {
    Load(Square(c.Body, "filterUnits='userSpaceOnUse' x='-1e7' y='-1e7' width='2e7' height='2e7'"));
    RefPtr<TRecordingContext> rc = MakeRef<TRecordingContext>(kSize, kSize);
    Paint(rc.get());
    const std::vector<TFilterCall> calls = rc->Calls("FilterFlood");
    ASSERT_EQ(calls.size(), 1u) << c.Body;
    EXPECT_GE(calls[0].Buffers[0].GetWidth(), c.Least) << c.Body;
    EXPECT_LE(calls[0].Buffers[0].GetWidth(), c.Most) << c.Body;
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 0, 0), TPixel{255, 255, 0, 0})) << c.Body;
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 63, 63), TPixel{255, 255, 0, 0})) << c.Body;
  }
}

// A translucent group is sized by what its content draws, measured without
// the offset of the groups inside it (the measure is kept for other
// offsets): a huge region cut to the view is cut where the object lies on
// the picture, not where it would lie without that offset.
TEST_F(FilterGraphTest, HugeRegionInAMovedGroupIsCutWhereItShows) {
  Load("<filter id='f' filterUnits='userSpaceOnUse' x='-1e7' y='-1e7' width='2e7' height='2e7'>"
       "<feFlood flood-color='red'/></filter><g opacity='0.5'><g transform='translate(300 0)'>"
       "<rect x='-290' y='10' width='40' height='40' fill='blue' filter='url(#f)'/></g></g>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 1, 1), TPixel{128, 255, 0, 0}));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 62, 62), TPixel{128, 255, 0, 0}));
}

// A region a buffer could hold, but whose buffers would overrun what is left
// of the render's filter budget, is cut to the visible area with a margin
// of its size, instead of stopping the render (these chains end in a tile,
// which may read anywhere, so the region is not cut to what they read
// around the view first). The estimate counts the buffers the chain holds
// at once: a merge holds one more while it lays down each node, so a
// shadow-style merge whose region fits only the results it holds is cut as
// well rather than refused halfway.
TEST_F(FilterGraphTest, RegionBeyondTheBudgetIsCutToTheVisibleAreaAndAMargin) {
  constexpr double kRegionPixels = 2064.0 * 2064.0;
  struct TCase {
    const char* Body;
    uint64_t Limit;
    TPixel Centre;
  };
  for (const TCase& c :
       {TCase{"<feFlood flood-color='red'/><feTile/>", 1000000, TPixel{255, 255, 0, 0}},
        TCase{"<feFlood flood-color='red'/><feTile/><feMerge><feMergeNode/><feMergeNode in='SourceGraphic'/></feMerge>",
              static_cast<uint64_t>(3 * kRegionPixels), TPixel{255, 0, 0, 255}}}) {
    TSVGRenderLimits limits;
    limits.FilterBufferPixels = c.Limit;
    Root->SetRenderLimits(limits);
    Load(Square(c.Body, "filterUnits='userSpaceOnUse' x='-1000' y='-1000' width='2064' height='2064'"));
    RefPtr<TRecordingContext> rc = MakeRef<TRecordingContext>(kSize, kSize);
    Paint(rc.get());
    EXPECT_TRUE(Log.empty()) << c.Body << ": " << Log.front();
    const std::vector<TFilterCall> calls = rc->Calls("FilterFlood");
    ASSERT_EQ(calls.size(), 1u) << c.Body;
    EXPECT_EQ(calls[0].Buffers[0].GetWidth(), 3 * kSize) << c.Body;
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 1, 1), TPixel{255, 255, 0, 0})) << c.Body;
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 62, 62), TPixel{255, 255, 0, 0})) << c.Body;
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 30), c.Centre)) << c.Body;
  }
  Root->SetRenderLimits(TSVGRenderLimits{});
}

// Each primitive names a result three back; lookups must not walk the list
// (tens of thousands of primitives would take minutes).
TEST_F(FilterGraphTest, LongChainsOfNamedResultsEvaluateQuickly) {
  constexpr int kCount = 20000;
  std::string body = "<feFlood result='r0'/><feFlood result='r1'/><feFlood result='r2'/>";
  for (int i = 3; i < kCount; ++i)
    body += "<feComposite in='r" + std::to_string(i - 3) + "' result='r" + std::to_string(i) + "'/>";
  Load("<filter id='f'>" + body + "</filter><rect x='1' y='1' width='2' height='2' filter='url(#f)'/>");
  const testing_support::TCpuStopwatch work;
  Paint();
  EXPECT_LT(work.Seconds(), 20);
}

// The filter work budget counts over the whole render: two filtered squares
// each fit alone and not together, and past it the render stops with one
// line. Filter buffers count while they are held: the first square gives
// its buffers back before the second is filtered, so both are drawn.
TEST_F(FilterGraphTest, BuffersAndDrawsBeyondTheRenderBudgetsStopTheRenderWithOneLine) {
  const std::string merge = "<feFlood flood-color='red' result='a'/><feMerge><feMergeNode in='a'/></feMerge>";
  const std::string two = Square(merge) + "<rect x='56' y='56' width='6' height='6' filter='url(#f)'/>";
  Load(Square(merge));
  Paint();
  const TSVGWorkBudget one = Root->GetRenderState().Budget;
  ASSERT_GT(one.FilterBufferPeak, 0);
  ASSERT_GT(one.FilterDrawPixels, 0);
  EXPECT_EQ(one.FilterBufferPixels, 0);
  struct TCase {
    TSVGRenderLimits Limits;
    const char* Line;
  };
  TSVGRenderLimits buffers, draws;
  buffers.FilterBufferPixels = static_cast<uint64_t>(one.FilterBufferPeak) + 1;
  draws.FilterDrawPixels = static_cast<uint64_t>(one.FilterDrawPixels) + 1;
  for (const TCase& c : {TCase{buffers, nullptr}, TCase{draws, "Render stopped: filter work of more than"}}) {
    const std::string name = c.Line ? c.Line : "buffers";
    Root->SetRenderLimits(c.Limits);
    Load(Square(merge));
    EXPECT_EQ(PixelAt(Paint().get(), 30, 30).R, 255) << name;
    EXPECT_TRUE(Log.empty()) << Log.front();
    Load(two);
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(PixelAt(rc.get(), 30, 30).R, 255) << name;
    if (!c.Line) {
      EXPECT_TRUE(Log.empty()) << Log.front();
      EXPECT_EQ(PixelAt(rc.get(), 58, 58).R, 255);
      continue;
    }
    ASSERT_EQ(Log.size(), 1u) << name;
    EXPECT_EQ(Log.front().rfind(c.Line, 0), 0u) << Log.front();
    // The square filtered second is not drawn.
    EXPECT_EQ(PixelAt(rc.get(), 58, 58).A, 0) << name;
  }
  Root->SetRenderLimits(TSVGRenderLimits{});
}

// A filter holds a result until the last primitive that reads it has run.
// Under a budget of five buffers of the region held at once, long chains
// render (a result read again far down the chain, by name and as an
// alpha input, is still there), while a graph that needs forty results at
// once stops the render with the filter buffer limit.
TEST_F(FilterGraphTest, FilterBuffersCountWhileTheyAreHeld) {
  constexpr double kRegionPixels = 49.0 * 49.0;
  const auto repeat = [](int aCount, const std::string& aPrimitive) {
    std::string body;
    for (int i = 0; i < aCount; ++i) body += aPrimitive;
    return body;
  };
  const std::string hue = "<feColorMatrix type='hueRotate' values='0'/>";
  std::string floods, nodes;
  for (int i = 0; i < 40; ++i) {
    floods += "<feFlood flood-color='lime' result='r" + std::to_string(i) + "'/>";
    nodes += "<feMergeNode in='r" + std::to_string(i) + "'/>";
  }
  struct TCase {
    std::string Body;
    TPixel Inner;
    TPixel Outer;
  };
  const TPixel blue{255, 0, 0, 255}, lime{255, 0, 255, 0}, none{0, 0, 0, 0};
  const TCase cases[] = {
      {repeat(100, hue), blue, blue},
      // The flood over (10, 10) to (30, 30) is read after 20 primitives and
      // again after ten more; the source's alpha after the source is freed.
      {"<feFlood flood-color='lime' x='10' y='10' width='20' height='20' result='keep'/>"
       "<feOffset in='SourceGraphic'/>" + repeat(20, hue) + "<feComposite in='keep' result='a'/>" +
           repeat(10, hue) + "<feComposite in2='SourceAlpha' operator='in'/>" +
           "<feMerge><feMergeNode/><feMergeNode in='keep'/></feMerge>",
       lime, blue},
      {floods + "<feMerge>" + nodes + "</feMerge>", none, none},
  };
  for (const TCase& c : cases) {
    TSVGRenderLimits limits;
    limits.FilterBufferPixels = static_cast<uint64_t>(5 * kRegionPixels);
    Root->SetRenderLimits(limits);
    Load(Square(c.Body));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    const TSVGWorkBudget& budget = Root->GetRenderState().Budget;
    const bool refused = c.Inner.A == 0;
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 20, 20), c.Inner)) << c.Body;
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 40, 40), c.Outer)) << c.Body;
    EXPECT_EQ(budget.FilterBufferPixels, 0) << c.Body;
    if (!refused) {
      EXPECT_TRUE(Log.empty()) << Log.front();
      EXPECT_LE(budget.FilterBufferPeak, 5 * kRegionPixels) << c.Body;
      continue;
    }
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log.front().rfind("Render stopped: filter buffers of more than", 0), 0u) << Log.front();
    EXPECT_EQ(budget.Spent, dkFilterBufferPixels);
  }
  Root->SetRenderLimits(TSVGRenderLimits{});
}

// Small documents whose primitives do far more work than the buffers they
// make: blurs, octaves, kernels and lighting over a region three times the
// view, and primitives that read a whole input into a pixel in view. Each
// would take many seconds in full; its work is counted before it is done, so
// the budget stops the render early with the filter work limit. The budget
// is a quarter of the default, so that the cases stay quick in slower
// builds.
TEST_F(FilterGraphTest, PrimitivesThatWorkFarBeyondTheirBuffersStopTheRenderEarly) {
  TSVGRenderLimits limits;
  limits.FilterDrawPixels /= 4;
  Root->SetRenderLimits(limits);
  const auto repeat = [](int aCount, const std::string& aPrimitive) {
    std::string body;
    for (int i = 0; i < aCount; ++i) body += aPrimitive;
    return body;
  };
  std::string kernel = "<feConvolveMatrix order='24' kernelMatrix='";
  for (int i = 0; i < 24 * 24; ++i) kernel += "1 ";
  kernel += "'/>";
  const std::string light = "<fePointLight x='10' y='10' z='30'/>";
  struct TCase {
    const char* Name;
    std::string Body;
  };
  const TCase cases[] = {
      {"blurs of one pixel reading a large input",
       "<feFlood flood-color='red' result='a'/>" +
           repeat(20000, "<feGaussianBlur in='a' stdDeviation='30' width='1' height='1'/>")},
      {"turbulence of many octaves", repeat(400, "<feTurbulence baseFrequency='0.05' numOctaves='1000000'/>")},
      {"convolution with a large kernel", repeat(200, kernel)},
      {"lighting", repeat(4000, "<feSpecularLighting specularExponent='20'>" + light + "</feSpecularLighting>") +
                       repeat(4000, "<feDiffuseLighting>" + light + "</feDiffuseLighting>")},
      {"morphology with a huge radius", repeat(20000, "<feMorphology operator='dilate' radius='100000'/>")},
      {"displacement", repeat(10000, "<feDisplacementMap in2='SourceGraphic' scale='20'/>")},
      {"merge nodes reading a large input into one pixel",
       "<feMerge x='10' y='10' width='1' height='1'>" + repeat(40000, "<feMergeNode in='SourceGraphic'/>") + "</feMerge>"},
      {"colour primitives reading a large input into one pixel",
       repeat(20000, "<feColorMatrix in='SourceGraphic' type='saturate' values='0.5' x='10' y='10' width='1' "
                     "height='1'/><feComponentTransfer in='SourceGraphic' x='10' y='10' width='1' height='1'>"
                     "<feFuncR type='gamma' exponent='2'/></feComponentTransfer>")},
  };
  for (const TCase& c : cases) {
    Load("<filter id='f' filterUnits='userSpaceOnUse' x='-64' y='-64' width='192' height='192'>" + c.Body +
         "</filter><rect width='64' height='64' fill='blue' filter='url(#f)'/>");
    const testing_support::TCpuStopwatch work;
    Paint();
    EXPECT_LT(work.Seconds(), 3) << c.Name;
    ASSERT_EQ(Log.size(), 1u) << c.Name;
    EXPECT_EQ(Log.front().rfind("Render stopped: filter work of more than", 0), 0u) << c.Name << ": " << Log.front();
    EXPECT_EQ(Root->GetRenderState().Budget.Spent, dkFilterDrawPixels) << c.Name;
  }
  Root->SetRenderLimits(TSVGRenderLimits{});
}

}  // namespace
}  // namespace vekt::test
