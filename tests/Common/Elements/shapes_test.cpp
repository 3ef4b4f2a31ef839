#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Common/Elements/Shapes.h"
#include "Common/Elements/Structure.h"
#include "tests/Common/Elements/objects_fixture.h"

namespace vekt::test {
namespace {

using platform::xml::XMLNodeClassOf;

constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kNothing = 0;

void ExpectRect(const TSVGRect& aActual, const TSVGRect& aExpected, double aTolerance = 1e-9) {
  EXPECT_NEAR(aActual.Left, aExpected.Left, aTolerance);
  EXPECT_NEAR(aActual.Top, aExpected.Top, aTolerance);
  EXPECT_NEAR(aActual.Right, aExpected.Right, aTolerance);
  EXPECT_NEAR(aActual.Bottom, aExpected.Bottom, aTolerance);
}

class ShapesTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    // Other tests of this program rebind tags; these use the real classes.
    TSVGXMLDocument::ClassRegisterDocBinding("rect", XMLNodeClassOf<TSVGRectangle>, SSVGNamespaceURI);
    TSVGXMLDocument::ClassRegisterDocBinding("circle", XMLNodeClassOf<TSVGCircle>, SSVGNamespaceURI);
    TSVGXMLDocument::ClassRegisterDocBinding("ellipse", XMLNodeClassOf<TSVGEllipse>, SSVGNamespaceURI);
    TSVGXMLDocument::ClassRegisterDocBinding("svg", XMLNodeClassOf<TSVG>, SSVGNamespaceURI);
  }

  // Each load replaces the root's document.
  void Load(const std::string& aBody) {
    if (Doc) Root->DocRemove(Doc.get());
    ObjectsTest::Load(aBody);
  }

  // Runs aBody with the element's own style applied under aViewport, the
  // way a walk reaches it from an unstyled parent.
  template <class F>
  void Styled(const std::string& aID, const TSVGRect& aViewport, F&& aBody) {
    Root->GetCSA()->Init();
    Root->CTMSetIdentity();
    Root->CVPSet(aViewport);
    const TSVGStyleAttributeRec saved = Root->CSASave();
    Get(aID).ApplyStyle(Root.get(), saved);
    aBody(Get(aID));
    Root->CSARestore(saved);
  }

  // Paints only the element's own content under aViewport.
  void PaintContent(const std::string& aID, const TSVGRect& aViewport) {
    RefPtr<TSVGContextD2dWic> rc = NewContext();
    ASSERT_TRUE(rc->BeginScene());
    Walk(rc.get(), [&] { Styled(aID, aViewport, [&](TSVGObject& e) { e.PaintContent(Root.get(), false); }); });
    rc->EndScene();
  }

  // Paints the whole document through the root.
  RefPtr<TSVGContextD2dWic> PaintDocument() {
    RefPtr<TSVGContextD2dWic> rc = NewContext();
    EXPECT_TRUE(rc->BeginScene());
    Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, kSize, kSize));
    rc->EndScene();
    return rc;
  }

  const TSVGRect kWide = TSVGRect::Create(0, 0, 200, 100);
};

TEST_F(ShapesTest, RectCornerRadiiFollowTheAutoAndClampRules) {
  struct TCase {
    const char* Radii;
    double RadX, RadY;
  };
  // A 40 x 20 rectangle in a 200 x 100 viewport.
  const TCase cases[] = {
      {"", 0, 0},
      {"rx='5'", 5, 5},
      {"rx='100'", 20, 10},         // each clamped to half its side
      {"ry='5%'", 5, 5},            // a percentage of the height, used for both
      {"rx='5%' ry='4'", 10, 4},    // rx against the width
      {"rx='-3' ry='4'", 4, 4},     // a negative radius counts as auto
      {"rx='abc' ry='3'", 3, 3},    // an invalid one too
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Radii);
    Load(std::string("<rect id='r' x='1' y='2' width='40' height='20' fill='blue' ") + c.Radii + "/>");
    PaintContent("r", kWide);
    auto& rect = Get<TSVGRectangle>("r");
    EXPECT_EQ(rect.GetBoundsRect(), TSVGRect::Create(1, 2, 41, 22));
    EXPECT_DOUBLE_EQ(rect.GetRadX(), c.RadX);
    EXPECT_DOUBLE_EQ(rect.GetRadY(), c.RadY);
  }
}

TEST_F(ShapesTest, CircleAndEllipseResolvePercentagesPerAxis) {
  Load("<circle id='c' cx='50%' cy='50%' r='10%' fill='blue'/>"
       "<ellipse id='e' cx='10' cy='20' rx='50%' ry='50%' fill='blue'/>");
  PaintContent("c", kWide);
  PaintContent("e", kWide);
  // r against the normalised diagonal of 200 x 100.
  const double r = 0.1 * std::sqrt((200.0 * 200.0 + 100.0 * 100.0) / 2);
  ExpectRect(Get<TSVGCircle>("c").GetBoundsRect(), TSVGRect::Create(100 - r, 50 - r, 100 + r, 50 + r));
  EXPECT_EQ(Get<TSVGEllipse>("e").GetBoundsRect(), TSVGRect::Create(-90, -30, 110, 70));
  Styled("e", kWide, [&](TSVGObject& e) {
    EXPECT_EQ(e.CalcBBox(Root.get(), {biFill}), TSVGRect::Create(-90, -30, 110, 70));
    EXPECT_TRUE(e.PointInFill(Root.get(), {109, 20}));
  });
}

TEST_F(ShapesTest, EmptinessBySizeAttributes) {
  struct TCase {
    const char* Element;
    bool Empty;
  };
  const TCase cases[] = {
      {"<rect id='s' width='10' height='10'/>", false},
      {"<rect id='s' width='0' height='10'/>", true},
      {"<rect id='s' height='10'/>", true},
      {"<rect id='s' width='0%' height='10'/>", true},
      {"<rect id='s' width='-5' height='10'/>", true},
      {"<circle id='s' r='1'/>", false},
      {"<circle id='s' r='0'/>", true},
      {"<circle id='s' r='-1'/>", true},
      {"<ellipse id='s' rx='1' ry='1'/>", false},
      {"<ellipse id='s' rx='0' ry='1'/>", true},
      {"<ellipse id='s' rx='1'/>", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Element);
    Load(c.Element);
    EXPECT_EQ(Get("s").IsEmpty(Root.get()), c.Empty);
  }
  // An animated shape may grow, so a zero size does not make it empty.
  Load("<rect id='s' width='0' height='10'/>");
  Get("s").SetIsAnimated(true);
  EXPECT_FALSE(Get("s").IsEmpty(Root.get()));
}

TEST_F(ShapesTest, BoundingBoxesAddHalfThePaintedStroke) {
  struct TCase {
    const char* Element;
    TSVGBoundsInclusionSet Bounds;
    TSVGRect Expected;
  };
  const char* rect = "<rect id='s' x='10' y='10' width='20' height='10' rx='5' stroke-width='4' ";
  const TSVGRect undefined = TSVGRect::CreateUndefined();
  const std::string stroked = std::string(rect) + "stroke='black'/>";
  const std::string unstroked = std::string(rect) + "stroke='none'/>";
  const TCase cases[] = {
      {stroked.c_str(), {biFill, biStroke}, TSVGRect::Create(8, 8, 32, 22)},
      {stroked.c_str(), {biFill}, TSVGRect::Create(10, 10, 30, 20)},
      {stroked.c_str(), {biStroke}, undefined},
      {unstroked.c_str(), {biFill, biStroke}, TSVGRect::Create(10, 10, 30, 20)},
      {"<circle id='s' cx='20' cy='20' r='10' stroke='url(#none)' stroke-width='2'/>", {biFill, biStroke},
       TSVGRect::Create(9, 9, 31, 31)},
      {"<ellipse id='s' rx='50%' ry='10' stroke='red' stroke-width='2'/>", {biFill, biStroke},
       TSVGRect::Create(-101, -11, 101, 11)},
      {"<rect id='s' width='-10' height='10'/>", {biFill}, undefined},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Element);
    Load(c.Element);
    Styled("s", kWide, [&](TSVGObject& e) { EXPECT_EQ(e.CalcBBox(Root.get(), c.Bounds), c.Expected); });
  }
}

TEST_F(ShapesTest, RotatedBoxesAreTightForCirclesAndCornerBoundsForRects) {
  Load("<circle id='c' r='10' transform='rotate(45)'/>"
       "<rect id='r' x='-10' y='-10' width='20' height='20' transform='rotate(45)'/>");
  Walk(NewContext().get(), [&] {
    const double d = 10 * std::sqrt(2.0);
    ExpectRect(Get("c").CalcBBoxScreen(Root.get(), nullptr, {biFill}), TSVGRect::Create(-10, -10, 10, 10));
    ExpectRect(Get("r").CalcBBoxScreen(Root.get(), nullptr, {biFill}), TSVGRect::Create(-d, -d, d, d));
  });
}

TEST_F(ShapesTest, PointsInFillAndStroke) {
  struct TCase {
    const char* Element;
    TSVGPoint Pt;
    bool Fill, Stroke;
  };
  const char* rect = "<rect id='s' x='10' y='10' width='20' height='10' stroke-width='2'/>";
  const char* circle = "<circle id='s' r='10' stroke-width='2'/>";
  const TCase cases[] = {
      {rect, {10, 10}, true, true},
      {rect, {29.99, 15}, true, true},
      {rect, {30, 15}, false, true},  // the right edge is outside the fill
      {rect, {20, 15}, true, false},
      {rect, {31, 15}, false, false},
      {circle, {10, 0}, true, true},  // at distance r exactly
      {circle, {11, 0}, false, true},
      {circle, {11.0001, 0}, false, false},
      {circle, {0, 8.99}, true, false},
      {"<ellipse id='s' rx='20' ry='10' stroke-width='2'/>", {20, 0}, true, true},
      {"<ellipse id='s' rx='20' ry='10' stroke-width='2'/>", {0, 0}, true, false},
      {"<ellipse id='s' rx='0' ry='10' stroke-width='2'/>", {0, 0}, false, true},
      // A stroke as wide as the ellipse covers its centre.
      {"<ellipse id='s' rx='5' ry='10' stroke-width='10'/>", {0, 0}, true, true},
      {"<ellipse id='s' rx='5' ry='10' stroke-width='10'/>", {0, 15.1}, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Element) + " at " + std::to_string(c.Pt.X) + "," + std::to_string(c.Pt.Y));
    Load(c.Element);
    Styled("s", kWide, [&](TSVGObject& e) {
      EXPECT_EQ(e.PointInFill(Root.get(), c.Pt), c.Fill);
      EXPECT_EQ(e.PointInStroke(Root.get(), c.Pt), c.Stroke);
    });
  }
}

TEST_F(ShapesTest, HiddenShapesDrawNothingButKeepTheirGeometry) {
  Load("<rect id='r' x='8' y='8' width='20' height='20' fill='blue' visibility='hidden'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint("r");
  EXPECT_EQ(PixelAt(rc.get(), 16, 16), kNothing);
  Styled("r", kWide, [&](TSVGObject& e) {
    EXPECT_EQ(e.CalcBBox(Root.get(), {biFill}), TSVGRect::Create(8, 8, 28, 28));
    EXPECT_TRUE(e.PointInFill(Root.get(), {16, 16}));
  });
}

TEST_F(ShapesTest, DocumentPaintsShapesThroughTheRoot) {
  Load("<rect x='4' y='4' width='24' height='24' rx='12' fill='blue'/>"
       "<circle cx='48' cy='16' r='10' fill='blue'/>"
       "<ellipse cx='32' cy='48' rx='20' ry='6' fill='blue'/>"
       "<rect x='60' y='30' width='-10' height='10' fill='blue'/>");
  RefPtr<TSVGContextD2dWic> rc = PaintDocument();
  struct TProbe {
    int X, Y;
    uint32_t Pixel;
  };
  const TProbe probes[] = {
      {16, 16, kBlue},    {5, 5, kNothing},    // the rounded corner is cut away
      {48, 16, kBlue},    {39, 7, kNothing},   // beyond the circle
      {32, 48, kBlue},    {14, 48, kBlue},     {32, 41, kNothing},  // above the flat ellipse
      {55, 35, kNothing},                      // the rect with a negative width
  };
  for (const TProbe& p : probes) EXPECT_EQ(PixelAt(rc.get(), p.X, p.Y), p.Pixel) << p.X << "," << p.Y;
}

TEST_F(ShapesTest, FilledAndStrokedShapeIsHitOnTheOuterHalfOfItsStroke) {
  Load("<rect id='s' x='10' y='10' width='20' height='20' fill='blue' stroke='black' stroke-width='4'/>");
  PaintDocument();
  EXPECT_EQ(Root->ObjectAtPt({20, 20}, false).get(), static_cast<ISVGObject*>(&Get("s")));
  EXPECT_EQ(Root->ObjectAtPt({31, 20}, false).get(), static_cast<ISVGObject*>(&Get("s")));
  EXPECT_EQ(Root->ObjectAtPt({33, 20}, false).get(), nullptr);
}

TEST_F(ShapesTest, SettersWriteTheAttributeText) {
  Load("<rect id='r'/><circle id='c'/><ellipse id='e'/>");
  auto& rect = Get<TSVGRectangle>("r");
  rect.SetWidth(SVGDim(50, dimPerc));
  rect.SetRx(SVGDim(2.5, dimMm));
  EXPECT_EQ(rect.GetAttribute("width"), "50%");
  EXPECT_EQ(rect.GetAttribute("rx"), "2.5mm");
  EXPECT_TRUE(TSVGDimension::IsEqual(rect.GetWidth(), SVGDim(50, dimPerc)));
  EXPECT_TRUE(rect.GetRY().IsUndefined());
  auto& circle = Get<TSVGCircle>("c");
  circle.SetR(SVGDim(7));
  EXPECT_TRUE(TSVGDimension::IsEqual(circle.GetR(), SVGDim(7)));
  auto& ellipse = Get<TSVGEllipse>("e");
  ellipse.SetRY(SVGDim(3, dimPx));
  EXPECT_TRUE(TSVGDimension::IsEqual(ellipse.GetRY(), SVGDim(3, dimPx)));
  EXPECT_TRUE(ellipse.GetRx().IsZero());
}

// A shape's opacity applies to its fill, stroke and markers as one: over
// the fill the stroke shows as it does elsewhere, and markers fade too.
TEST_F(ShapesTest, OpacityAppliesToFillStrokeAndMarkersTogether) {
  struct TCase {
    const char* Shape;
    int X, Y;
    uint32_t Pixel;  // premultiplied, within 2 per channel
  };
  const TCase cases[] = {
      {"<rect x='16' y='16' width='32' height='32' fill='red' stroke='blue' stroke-width='16' opacity='0.5'/>",
       20, 20, 0x80000080},
      {"<circle cx='32' cy='32' r='16' fill='red' stroke='blue' stroke-width='16' opacity='0.5'/>", 32, 20,
       0x80000080},
      {"<rect x='16' y='16' width='32' height='32' fill='red' opacity='0.5'/>", 20, 20, 0x80800000},
      // A line's caps in a group with opacity: the group's buffer holds them.
      {"<g opacity='0.5'><line x1='24' y1='32' x2='40' y2='32' stroke='blue' stroke-width='16' "
       "stroke-linecap='square'/></g>",
       18, 32, 0x80000080},
      {"<g opacity='0.5'><line x1='32' y1='32' x2='32' y2='32' stroke='blue' stroke-width='16' "
       "stroke-linecap='round'/></g>",
       32, 32, 0x80000080},
      // A line fills nothing: its stroke alone, here a dot of two caps.
      {"<line x1='32' y1='32' x2='32' y2='32' stroke='blue' stroke-width='16' stroke-linecap='round' opacity='0.5'/>",
       32, 32, 0x80000080},
      {"<marker id='m' markerWidth='8' markerHeight='8' refX='4' refY='4' markerUnits='userSpaceOnUse'>"
       "<rect width='8' height='8' fill='red'/></marker>"
       "<polyline points='8 32 32 32 56 32' stroke='blue' stroke-width='2' marker-mid='url(#m)' opacity='0.5'/>",
       30, 30, 0x80800000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shape);
    Load(c.Shape);
    RefPtr<TSVGContextD2dWic> rc = PaintDocument();
    const uint32_t pixel = PixelAt(rc.get(), c.X, c.Y);
    for (int shift : {0, 8, 16, 24})
      EXPECT_NEAR(int((pixel >> shift) & 0xFF), int((c.Pixel >> shift) & 0xFF), 2) << std::hex << pixel;
  }
}

// The outline of a rounded rectangle starts after the top-left corner and
// runs clockwise: the first dash lies on the top edge right of the corner.
TEST_F(ShapesTest, DashesOfARoundedRectStartAfterTheTopLeftCorner) {
  Load("<rect x='8' y='8' width='48' height='48' rx='8' fill='none' stroke='blue' stroke-width='4' "
       "stroke-dasharray='12 200'/>");
  RefPtr<TSVGContextD2dWic> rc = PaintDocument();
  EXPECT_EQ(PixelAt(rc.get(), 22, 8), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 36, 8), kNothing);
  EXPECT_EQ(PixelAt(rc.get(), 56, 24), kNothing);
}

// A style sheet's stroke width or dash offset that does not parse draws
// with the default instead of failing the render.
TEST_F(ShapesTest, UnreadableStrokeLengthsInASheetTakeTheDefaults) {
  for (const char* value : {"stroke-width:calc(2px + 3px)", "stroke-width:foo", "stroke-dashoffset:foo"}) {
    SCOPED_TRACE(value);
    Load(std::string("<style>rect{") + value + "}</style>"
         "<rect x='16' y='16' width='32' height='32' fill='red' stroke='blue'/>");
    RefPtr<TSVGContextD2dWic> rc = PaintDocument();
    // One unit wide on the edge at x = 16: blue covers half of pixel 15
    // and half of pixel 16, under which the fill shows.
    EXPECT_EQ(PixelAt(rc.get(), 15, 32) >> 24, 0x80u) << std::hex << PixelAt(rc.get(), 15, 32);
    EXPECT_EQ(PixelAt(rc.get(), 32, 32), 0xFFFF0000u);
  }
}

TEST_F(ShapesTest, PercentageDashesResolveAgainstTheViewport) {
  // In a square viewport the normalised diagonal is its side, so 25% dashes
  // are a quarter of the line; plain numbers and a mix draw the same.
  for (const char* dashes : {"25% 25%", "16 16", "16 25%"}) {
    SCOPED_TRACE(dashes);
    Load(std::string("<line x1='0' y1='8' x2='64' y2='8' stroke='blue' stroke-width='4' stroke-dasharray='") +
         dashes + "'/>");
    RefPtr<TSVGContextD2dWic> rc = PaintDocument();
    EXPECT_EQ(PixelAt(rc.get(), 8, 8), kBlue);
    EXPECT_EQ(PixelAt(rc.get(), 24, 8), kNothing);
    EXPECT_EQ(PixelAt(rc.get(), 40, 8), kBlue);
  }
}

// A dash of no length is a dot with round caps and a square with square
// caps, between dashes that have a length as where every dash has none,
// also the second of two in one period; butt caps draw nothing there.
TEST_F(ShapesTest, DashesOfNoLengthDrawTheirCaps) {
  const struct {
    const char* Cap;
    bool Drawn;
  } caps[] = {{"round", true}, {"square", true}, {"butt", false}};
  // Where an empty dash sits: the third pattern repeats with its 0 as a
  // gap, the last has empty dashes at 0, 8, 24, 32 ...
  const struct {
    const char* Dashes;
    int X;
  } patterns[] = {{"8 8 0 8", 16}, {"0 8 8 8", 24}, {"8 8 0", 16}, {"0 8 0 16", 8}, {"0 8 0 16", 32}};
  for (const auto& c : caps) {
    for (const auto& p : patterns) {
      SCOPED_TRACE(std::string(c.Cap) + " " + p.Dashes + " at " + std::to_string(p.X));
      Load(std::string("<line x1='0' y1='8' x2='64' y2='8' stroke='blue' stroke-width='4' stroke-linecap='") +
           c.Cap + "' stroke-dasharray='" + p.Dashes + "'/>");
      RefPtr<TSVGContextD2dWic> rc = PaintDocument();
      EXPECT_EQ(PixelAt(rc.get(), p.X, 8), c.Drawn ? kBlue : kNothing);
    }
  }
  // One empty dash and its gap: each square ends on its edge, with no
  // sliver of the pattern past it.
  Load("<line x1='0' y1='8' x2='64' y2='8' stroke='blue' stroke-width='4' stroke-linecap='square' "
       "stroke-dasharray='0 16'/>");
  RefPtr<TSVGContextD2dWic> rc = PaintDocument();
  EXPECT_EQ(PixelAt(rc.get(), 17, 8), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 18, 8), kNothing);
}

// Dashes a few thousandths of a unit long, many pixels on the device (a
// drawing in metres dashed in millimetres), are drawn as dashes, not solid.
TEST_F(ShapesTest, DashesOfTinyUserUnitsStayDashes) {
  Load("<svg width='64' height='64' viewBox='0 0 0.0064 0.0064'><line x1='0' y1='0.0008' x2='0.0064' "
       "y2='0.0008' stroke='blue' stroke-width='0.0004' stroke-dasharray='0.0008'/></svg>");
  RefPtr<TSVGContextD2dWic> rc = PaintDocument();
  EXPECT_EQ(PixelAt(rc.get(), 4, 8), kBlue);
  EXPECT_EQ(PixelAt(rc.get(), 12, 8), kNothing);
  EXPECT_EQ(PixelAt(rc.get(), 20, 8), kBlue);
}

}  // namespace
}  // namespace vekt::test
