#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Common/PaintServers/Gradients.h"
#include "tests/Common/Elements/painted_root_fixture.h"

namespace vekt::test {
namespace {

const std::string kStops = "<stop offset='0' stop-color='#FF0000'/><stop offset='1' stop-color='#0000FF'/>";
const TSVGRect kBox = TSVGRect::Create(0, 0, 10, 20);

class GradientTest : public PaintedRootTest {
 protected:
  RefPtr<ISVGBrush> Brush(const std::string& aID) { return Get<TSVGGradient>(aID).CreateBrush(Root.get(), kBox); }
};

TEST_F(GradientTest, LinearBrushTakesCoordinatesUnitsSpreadAndTransformThroughTheChain) {
  struct TCase {
    std::string Body;
    double X1, Y1, X2, Y2;
    TSVGObjectUnits Units;
    TSVGSpreadMethod Spread;
    double ScaleX;
  };
  const std::vector<TCase> cases = {
      {"<linearGradient id='g'>" + kStops + "</linearGradient>", 0, 0, 1, 0, ouObjectBoundingBox, smPad, 1},
      // In box units plain numbers above 5 are percentages.
      {"<linearGradient id='g' x1='0.25' x2='100' y2='5'>" + kStops + "</linearGradient>", 0.25, 0, 1, 5,
       ouObjectBoundingBox, smPad, 1},
      {"<linearGradient id='g' x1='-6' x2='50%'>" + kStops + "</linearGradient>", -0.06, 0, 0.5, 0,
       ouObjectBoundingBox, smPad, 1},
      // Everything the referencing gradient lacks comes from the chain.
      {"<linearGradient id='a' x1='2' y2='7' gradientUnits='userSpaceOnUse' spreadMethod='reflect' "
       "gradientTransform='scale(3 1)'>" + kStops + "</linearGradient>"
       "<linearGradient id='b' href='#a' x2='40' spreadMethod='repeat'/>"
       "<linearGradient id='g' xlink:href='#b'/>",
       2, 0, 40, 7, ouUserSpaceOnUse, smRepeat, 3},
      // An href to something that is not a gradient is ignored.
      {"<rect id='r' width='1' height='1'/><linearGradient id='g' href='#r' x1='0.5'>" + kStops +
       "</linearGradient>", 0.5, 0, 1, 0, ouObjectBoundingBox, smPad, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Body);
    Load(c.Body);
    RefPtr<ISVGBrush> brush = Brush("g");
    auto* linear = dynamic_cast<ISVGLinGradBrush*>(brush.get());
    ASSERT_NE(linear, nullptr);
    EXPECT_NEAR(linear->GetX1(), c.X1, 1e-9);
    EXPECT_NEAR(linear->GetY1(), c.Y1, 1e-9);
    EXPECT_NEAR(linear->GetX2(), c.X2, 1e-9);
    EXPECT_NEAR(linear->GetY2(), c.Y2, 1e-9);
    EXPECT_EQ(linear->GetUnits(), c.Units);
    EXPECT_EQ(linear->GetSpreadMethod(), c.Spread);
    EXPECT_DOUBLE_EQ(linear->GetTransform().m11, c.ScaleX);
    EXPECT_EQ(linear->GetBounds(), kBox);
    EXPECT_EQ(linear->GetPoints().size(), 2u);
  }
}

TEST_F(GradientTest, StopsComeFromTheFirstGradientWithStops) {
  Load("<linearGradient id='a'>" + kStops + "</linearGradient>"
       "<linearGradient id='own' href='#a'><stop offset='0.3' stop-color='#00FF00'/></linearGradient>"
       "<linearGradient id='borrowed' href='#a'> text only </linearGradient>"
       "<linearGradient id='animated' href='#a'><desc>d</desc>"
       "<animate attributeName='x2' to='0.5' dur='1s'/></linearGradient>"
       "<g color='#102030'><linearGradient id='s'>"
       "<stop offset='50%' stop-color='#FF0000' stop-opacity='0.5'/><stop offset='0.5' stop-color='currentColor'/>"
       "<stop offset='150%'/><stop offset='-0.2'/><stop offset='bad'/></linearGradient></g>");
  auto points = [&](const std::string& aID) {
    RefPtr<ISVGBrush> brush = Brush(aID);
    return dynamic_cast<ISVGGradientBrush*>(brush.get())->GetPoints();
  };
  ASSERT_EQ(points("own").size(), 1u);
  EXPECT_EQ(points("own")[0].Color, 0xFF00FF00);
  EXPECT_EQ(points("borrowed").size(), 2u);
  EXPECT_EQ(points("animated").size(), 2u);

  const std::vector<TSVGGradientPoint> s = points("s");
  ASSERT_EQ(s.size(), 5u);
  const double offsets[] = {0.5, 0.5, 1, 0, 0};
  for (size_t i = 0; i < s.size(); ++i) EXPECT_DOUBLE_EQ(s[i].Offset, offsets[i]) << i;
  EXPECT_EQ(s[0].Color, 0xFFFF0000);
  EXPECT_DOUBLE_EQ(s[0].Opacity, 0.5);
  EXPECT_EQ(s[1].Color, 0xFF102030);
  EXPECT_EQ(s[2].Color, 0xFF000000);
}

// stop-color names a colour: none or a paint server is no colour, and the
// stop is the initial opaque black rather than transparent.
TEST_F(GradientTest, StopColorThatIsNoColourIsBlack) {
  Load("<linearGradient id='a'/>"
       "<linearGradient id='g'><stop offset='0' stop-color='none'/><stop offset='0.5' stop-color='url(#a)'/>"
       "<stop offset='0.7' stop-color='url(#a) #00FF00'/><stop offset='1' stop-color='#00FF00'/></linearGradient>");
  RefPtr<ISVGBrush> brush = Brush("g");
  const std::vector<TSVGGradientPoint> points = dynamic_cast<ISVGGradientBrush*>(brush.get())->GetPoints();
  ASSERT_EQ(points.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(points[i].Color, 0xFF000000) << i;
    EXPECT_DOUBLE_EQ(points[i].Opacity, 1) << i;
  }
  EXPECT_EQ(points[3].Color, 0xFF00FF00);
}

TEST_F(GradientTest, RadialFocusFollowsTheCentreAndDegenerateGradientsPaintTheLastStop) {
  Load("<radialGradient id='a' cx='0.2'>" + kStops + "</radialGradient>"
       "<radialGradient id='g' href='#a' cy='0.7' r='0.4'/>"
       "<radialGradient id='zero' r='0'><stop offset='0' stop-color='#00FF00'/>"
       "<stop offset='1' stop-color='#0000FF' stop-opacity='0.5'/></radialGradient>"
       "<linearGradient id='flat' x1='0.5' x2='0.5'><stop stop-color='#FF0000'/></linearGradient>"
       "<linearGradient id='empty'/><radialGradient id='emptyZero' r='0'/>");
  RefPtr<ISVGBrush> brush = Brush("g");
  auto* radial = dynamic_cast<ISVGRadGradBrush*>(brush.get());
  ASSERT_NE(radial, nullptr);
  EXPECT_DOUBLE_EQ(radial->GetCx(), 0.2);
  EXPECT_DOUBLE_EQ(radial->GetCy(), 0.7);
  EXPECT_DOUBLE_EQ(radial->GetR(), 0.4);
  EXPECT_DOUBLE_EQ(radial->GetFx(), 0.2);
  EXPECT_DOUBLE_EQ(radial->GetFy(), 0.7);

  RefPtr<ISVGBrush> zero = Brush("zero");
  auto* solid = dynamic_cast<ISVGSolidBrush*>(zero.get());
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->GetColor() & 0x00FFFFFF, 0x0000FFu);
  EXPECT_NEAR(solid->GetColor() >> 24, 128, 1);
  RefPtr<ISVGBrush> flat = Brush("flat");
  ASSERT_NE(dynamic_cast<ISVGSolidBrush*>(flat.get()), nullptr);
  EXPECT_EQ(dynamic_cast<ISVGSolidBrush*>(flat.get())->GetColor(), 0xFFFF0000);
  // Without stops there is no brush: the paint's fallback is used.
  EXPECT_EQ(Brush("empty"), nullptr);
  EXPECT_EQ(Brush("emptyZero"), nullptr);
}

TEST_F(GradientTest, FocusOutsideTheCircleDrawsTheConeBetweenThem) {
  // Focus at (56, 32), end circle around (16, 32) with radius 12: the cone
  // of circles between them covers the axis but not the sides of the focus.
  Load("<radialGradient id='g' gradientUnits='userSpaceOnUse' cx='16' cy='32' r='12' fx='56' fy='32'>" + kStops +
       "</radialGradient><rect width='64' height='64' fill='url(#g)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(AlphaAt(rc.get(), 45, 32), 255);
  EXPECT_EQ(AlphaAt(rc.get(), 16, 32), 255);
  EXPECT_EQ(AlphaAt(rc.get(), 56, 8), 0);
  EXPECT_EQ(AlphaAt(rc.get(), 30, 14), 0);
}

TEST_F(GradientTest, FocusOnTheCircleDrawsTheRampOnItsSide) {
  // In box units the focus (0.2, 0.2) lies on the circle around (0.6, 0.5)
  // of radius 0.5, at a slant, so that single-precision coordinates put it
  // a rounding error outside. The ramp still starts red at the focus and
  // turns blue towards the far side; behind the focus nothing is painted.
  Load("<radialGradient id='g' cx='0.6' fx='0.2' fy='0.2'>" + kStops +
       "</radialGradient><rect width='64' height='64' fill='url(#g)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  const uint32_t nearFocus = PixelAt(rc.get(), 15, 15);
  EXPECT_GT(Channel(nearFocus, 16), 200);
  EXPECT_LT(Channel(nearFocus, 0), 60);
  const uint32_t farSide = PixelAt(rc.get(), 60, 60);
  EXPECT_GT(Channel(farSide, 0), Channel(farSide, 16));
  EXPECT_EQ(AlphaAt(rc.get(), 2, 2), 0);
}

TEST_F(GradientTest, MovedFocusPaintsInALargeUserSpace) {
  // A thousand user units to the pixel: the gradient positions of the
  // pixels lie far past what the back end's fixed point holds directly.
  Load("<g transform='scale(0.001)'><radialGradient id='g' gradientUnits='userSpaceOnUse' cx='32000' cy='32000' "
       "r='20000' fx='26000' fy='30000'>" + kStops + "</radialGradient>"
       "<rect width='64000' height='64000' fill='url(#g)'/></g>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  const uint32_t atFocus = PixelAt(rc.get(), 26, 30);
  EXPECT_EQ(Channel(atFocus, 24), 255);
  EXPECT_GT(Channel(atFocus, 16), 200);
  const uint32_t outside = PixelAt(rc.get(), 60, 60);
  EXPECT_EQ(Channel(outside, 24), 255);
  EXPECT_GT(Channel(outside, 0), 200);
}

TEST_F(GradientTest, GradientsRampEvenlyInATinyUserSpace) {
  // A hundred thousand pixels to the user unit: each pixel steps the
  // gradient position by far less than the back end's fixed point
  // resolves, so unscaled the ramps bunch up or come out in one colour, and
  // an object box that small must not count as squeezed flat.
  struct TCase {
    const char* Gradient;
    int X, Y;
    int Red, Blue;
  };
  const TCase cases[] = {
      {"<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0.00004' x2='0.0006'>", 18, 32, 191, 64},
      {"<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0.00004' x2='0.0006'>", 32, 32, 128, 128},
      {"<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0.00004' x2='0.0006'>", 46, 32, 64, 191},
      {"<radialGradient id='g' gradientUnits='userSpaceOnUse' cx='0.00032' cy='0.00032' r='0.0003'>", 32, 32,
       255, 0},
      {"<radialGradient id='g' gradientUnits='userSpaceOnUse' cx='0.00032' cy='0.00032' r='0.0003'>", 47, 32,
       128, 128},
      // In box units the box is as tiny, which shrinks the gradient evenly
      // without squeezing it.
      {"<linearGradient id='g' x2='0' y2='1'>", 32, 16, 189, 66},
      {"<linearGradient id='g' x2='0' y2='1'>", 32, 48, 62, 193},
  };
  for (const TCase& c : cases) {
    const std::string element = std::string(c.Gradient).substr(1, std::string(c.Gradient).find(' ') - 1);
    const std::string markup = "<g transform='scale(100000)'>" + std::string(c.Gradient) + kStops + "</" + element +
                               "><rect width='0.00064' height='0.00064' fill='url(#g)'/></g>";
    SCOPED_TRACE(markup + " at " + std::to_string(c.X));
    Load(markup);
    const uint32_t pixel = PixelAt(Paint().get(), c.X, c.Y);
    EXPECT_NEAR(Channel(pixel, 16), c.Red, 8) << std::hex << pixel;
    EXPECT_NEAR(Channel(pixel, 0), c.Blue, 8) << std::hex << pixel;
  }
}

TEST_F(GradientTest, GradientsShearedByAlmostARightAnglePaintWhereTheirPositionsSay) {
  // A skewY(90) keeps each column at one position along the horizontal
  // ramp, however far it moves the start point up or down; a skewX of
  // almost 90 degrees, or of 90, puts every pixel far before or past the
  // ends of the ramp, or far outside the circle.
  struct TCase {
    const char* Gradient;
    int X, Y;
    int Red, Blue;
  };
  const TCase cases[] = {
      {"<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='4' x2='60' gradientTransform='skewY(90)'>", 18,
       32, 189, 66},
      {"<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='4' x2='60' gradientTransform='skewY(90)'>", 46,
       8, 62, 193},
      {"<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='4' x2='60' gradientTransform='skewX(89.99)'>", 32,
       8, 255, 0},
      {"<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='4' x2='60' "
       "gradientTransform='rotate(40) skewX(89.99) rotate(-44)'>",
       60, 4, 0, 255},
      {"<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='4' x2='60' "
       "gradientTransform='rotate(40) skewX(89.99) rotate(-44)'>",
       4, 60, 255, 0},
      {"<radialGradient id='g' gradientUnits='userSpaceOnUse' cx='32' cy='32' r='20' gradientTransform='skewX(90)'>",
       32, 32, 0, 255},
      {"<radialGradient id='g' gradientUnits='userSpaceOnUse' cx='32' cy='32' r='20' gradientTransform='skewY(-90)'>",
       10, 50, 0, 255},
  };
  for (const TCase& c : cases) {
    const std::string element = std::string(c.Gradient).substr(1, std::string(c.Gradient).find(' ') - 1);
    const std::string markup =
        std::string(c.Gradient) + kStops + "</" + element + "><rect width='64' height='64' fill='url(#g)'/>";
    SCOPED_TRACE(markup + " at " + std::to_string(c.X) + "," + std::to_string(c.Y));
    Load(markup);
    const uint32_t pixel = PixelAt(Paint().get(), c.X, c.Y);
    EXPECT_EQ(Channel(pixel, 24), 255) << std::hex << pixel;
    EXPECT_NEAR(Channel(pixel, 16), c.Red, 8) << std::hex << pixel;
    EXPECT_NEAR(Channel(pixel, 0), c.Blue, 8) << std::hex << pixel;
  }
}

TEST_F(GradientTest, NegativeRadiusPaintsLikeAZeroRadius) {
  // The last stop's colour with its stop-opacity, as for a zero radius.
  Load("<radialGradient id='g' r='-0.5'><stop offset='0' stop-color='#FF0000'/>"
       "<stop offset='1' stop-color='#0000FF' stop-opacity='0.5'/></radialGradient>"
       "<rect width='64' height='64' fill='url(#g)'/>");
  const uint32_t pixel = PixelAt(Paint().get(), 30, 30);
  EXPECT_NEAR(Channel(pixel, 24), 128, 1);
  EXPECT_NEAR(Channel(pixel, 0), 128, 1);
  EXPECT_EQ(pixel & 0x00FFFF00u, 0u);
}

TEST_F(GradientTest, ReferenceCyclesEndAtTheFirstRepeatWithOneLogLine) {
  Load("<linearGradient id='a' href='#b' x1='0.1'>" + kStops + "</linearGradient>"
       "<linearGradient id='b' href='#a' x1='0.3' spreadMethod='reflect'/>"
       "<linearGradient id='self' href='#self'>" + kStops + "</linearGradient>");
  for (int i = 0; i < 3; ++i) {
    for (const char* id : {"a", "b", "self"}) ASSERT_NE(Brush(id), nullptr) << id;
  }
  EXPECT_EQ(LogCount("Circular reference"), 2);
  // Each chain ends where it comes back to its start, whichever of the two
  // was resolved first: a borrows b's spread method, b borrows a's stops,
  // and each keeps its own x1.
  RefPtr<ISVGBrush> a = Brush("a");
  EXPECT_DOUBLE_EQ(dynamic_cast<ISVGLinGradBrush*>(a.get())->GetX1(), 0.1);
  EXPECT_EQ(dynamic_cast<ISVGGradientBrush*>(a.get())->GetSpreadMethod(), smReflect);
  RefPtr<ISVGBrush> b = Brush("b");
  EXPECT_DOUBLE_EQ(dynamic_cast<ISVGLinGradBrush*>(b.get())->GetX1(), 0.3);
  EXPECT_TRUE(dynamic_cast<ISVGGradientBrush*>(b.get())->GetPoints().empty() == false);
}

// A link into a loop that does not come back to it is kept in whatever
// order the gradients are resolved, and a link refused for a chain too long
// is tried again once another href shortens the chain.
TEST_F(GradientTest, LinksFollowLoopsFurtherOnAndChangesElsewhereInTheChain) {
  auto stops = [&](const char* aID) {
    RefPtr<ISVGBrush> brush = Brush(aID);
    auto* gradient = dynamic_cast<ISVGGradientBrush*>(brush.get());
    return gradient ? gradient->GetPoints().size() : 0u;
  };
  for (bool loopFirst : {false, true}) {
    SCOPED_TRACE(loopFirst ? "loop resolved first" : "link resolved first");
    Load("<linearGradient id='g' href='#m'/><linearGradient id='m' href='#m'>" + kStops + "</linearGradient>");
    if (loopFirst) stops("m");
    EXPECT_EQ(stops("g"), 2u);
    // The loop turned into a cycle through g, after both were resolved.
    Get<TSVGElement>("m").SetAttribute("href", "#g");
    EXPECT_EQ(stops("g"), 2u);
    EXPECT_EQ(stops("m"), 2u);
  }

  std::string chain;
  const int last = TSVGChainedServer::kMaxChainLength;
  for (int i = 0; i < last; ++i)
    chain += "<linearGradient id='g" + std::to_string(i) + "' href='#g" + std::to_string(i + 1) + "'/>";
  Load(chain + "<linearGradient id='g" + std::to_string(last) + "'>" + kStops + "</linearGradient>");
  EXPECT_EQ(stops("g0"), 0u);
  EXPECT_EQ(LogCount("Reference chain too long"), 1);
  Get<TSVGElement>("g1").SetAttribute("href", "#g" + std::to_string(last));
  EXPECT_EQ(stops("g0"), 2u);
}

// A root that keeps nothing past a paint drops the gradients' attributes;
// an href changed on the DOM meanwhile is followed when they are read again.
TEST_F(GradientTest, AnHrefChangedWhileTheAttributesAreReleasedIsFollowed) {
  Root->SetKeepObjectCaches(false);
  Load("<linearGradient id='red'><stop stop-color='#FF0000'/></linearGradient>"
       "<linearGradient id='blue'><stop stop-color='#0000FF'/></linearGradient>"
       "<linearGradient id='g' href='#red'/><rect width='64' height='64' fill='url(#g)'/>");
  EXPECT_EQ(PixelAt(Paint().get(), 10, 10), 0xFFFF0000u);
  Get<TSVGElement>("g").FindAttributeNode("href")->SetNodeValue("#blue");
  EXPECT_EQ(PixelAt(Paint().get(), 10, 10), 0xFF0000FFu);
}

// A gradient nested in the one it names borrows its stops without holding
// a count on it: its parent owns it already, and the two would otherwise
// keep each other alive after the document is gone.
TEST_F(GradientTest, ANestedGradientNamingItsParentDoesNotHoldIt) {
  Load("<linearGradient id='outer' x1='0.1'>" + kStops + "<linearGradient id='inner' href='#outer'/>"
       "</linearGradient>");
  TSVGGradient& outer = Get<TSVGGradient>("outer");
  const int before = outer.RefCount();
  RefPtr<ISVGBrush> brush = Brush("inner");
  ASSERT_NE(brush, nullptr);
  EXPECT_DOUBLE_EQ(dynamic_cast<ISVGLinGradBrush*>(brush.get())->GetX1(), 0.1);
  EXPECT_FALSE(dynamic_cast<ISVGGradientBrush*>(brush.get())->GetPoints().empty());
  brush = nullptr;
  EXPECT_EQ(outer.RefCount(), before);
}

TEST_F(GradientTest, ChangingTheHrefResolvesTheChainAgain) {
  Load("<linearGradient id='a' x1='0.1'>" + kStops + "</linearGradient>"
       "<linearGradient id='c' x1='0.4'>" + kStops + "</linearGradient>"
       "<linearGradient id='g' href='#a'/>");
  auto x1 = [&] {
    RefPtr<ISVGBrush> brush = Brush("g");
    return dynamic_cast<ISVGLinGradBrush*>(brush.get())->GetX1();
  };
  EXPECT_DOUBLE_EQ(x1(), 0.1);
  Get<TSVGGradient>("g").SetHRef(TSVGIri::Create("#c"));
  EXPECT_DOUBLE_EQ(x1(), 0.4);
}

TEST_F(GradientTest, KeptStopsAndChainsFollowChangesAfterAFirstPaint) {
  // The shape is painted through g -> mid -> base, whose one stop takes
  // the current colour (blue); each change turns it green, or black where
  // the stop loses its colour.
  struct TCase {
    std::string Name;
    std::string InStop;
    std::function<void()> Change;
    uint32_t After;
  };
  auto set = [this](const char* aID, const char* aName, std::optional<std::string> aValue) {
    return [=, this] { Get<TSVGElement>(aID).SetAttribute(aName, aValue); };
  };
  const std::vector<TCase> cases = {
      {"stop colour", "", set("s", "stop-color", "#00FF00"), 0xFF00FF00},
      {"stop style", "", set("s", "style", "stop-color:#00FF00"), 0xFF00FF00},
      {"stop colour removed", "", set("s", "stop-color", std::nullopt), 0xFF000000},
      {"ancestor's colour", "", set("top", "color", "#00FF00"), 0xFF00FF00},
      {"lending gradient's colour", "", set("base", "color", "#00FF00"), 0xFF00FF00},
      {"style sheet",
       "",
       [this] {
         Doc->StyleSheetAdd("#s { stop-color: #00FF00 }");
         Doc->StyleSheetClear();
       },
       0xFF00FF00},
      {"animation", "<set attributeName='stop-color' to='#00FF00' begin='1s'/>",
       [this] {
         Doc->SetTimeContainerIsStarted(true);
         Root->SetAnimationTime(2000);
       },
       0xFF00FF00},
      {"first href", "", set("g", "href", "#other"), 0xFF00FF00},
      {"href in the chain", "", set("mid", "href", "#other"), 0xFF00FF00},
      {"ids",
       "",
       [this] {
         Get<TSVGElement>("base").SetID("old");
         Get<TSVGElement>("other").SetID("base");
       },
       0xFF00FF00},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Load("<g id='top' color='#0000FF'><defs>"
         "<linearGradient id='base'><stop id='s' stop-color='currentColor'>" + c.InStop + "</stop></linearGradient>"
         "<linearGradient id='other' color='#00FF00'><stop stop-color='currentColor'/></linearGradient>"
         "<linearGradient id='mid' href='#base'/><linearGradient id='g' href='#mid'/></defs></g>"
         "<rect width='64' height='64' fill='url(#g)'/>");
    // Painted twice: what the first paint reads for the first time is
    // read by then, and the second paints from what was kept.
    EXPECT_EQ(PixelAt(Paint().get(), 32, 32), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(Paint().get(), 32, 32), 0xFF0000FFu);
    c.Change();
    EXPECT_EQ(PixelAt(Paint().get(), 32, 32), c.After);
  }
}

// An animated href is no change notification: from frame to frame, and
// back, each gradient whose chain passes the animated one follows it, also
// where another gradient's paint made the chain again first.
TEST_F(GradientTest, AnimatedHrefsAreFollowedFromFrameToFrame) {
  struct TCase {
    const char* Animated;
    uint32_t Left, Right;  // while the href is animated
  };
  const uint32_t blue = 0xFF0000FF, green = 0xFF00FF00;
  for (const TCase& c : {TCase{"g", green, blue}, TCase{"mid", green, green}}) {
    SCOPED_TRACE(c.Animated);
    Load(std::string("<linearGradient id='base'><stop stop-color='#0000FF'/></linearGradient>"
                     "<linearGradient id='other'><stop stop-color='#00FF00'/></linearGradient>"
                     "<linearGradient id='mid' href='#base'/><linearGradient id='g' href='#mid'/>"
                     "<linearGradient id='g2' xlink:href='#mid'/>"
                     "<set xlink:href='#") + c.Animated +
         "' attributeName='xlink:href' to='#other' begin='1s' dur='1s'/>"
         "<rect width='32' height='64' fill='url(#g)'/><rect x='32' width='32' height='64' fill='url(#g2)'/>");
    Doc->SetTimeContainerIsStarted(true);
    const std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> frames = {
        {0, {blue, blue}}, {1500, {c.Left, c.Right}}, {2500, {blue, blue}}, {1200, {c.Left, c.Right}}};
    for (const auto& [time, colours] : frames) {
      Root->SetAnimationTime(time);
      RefPtr<TSVGContextD2dWic> rc = Paint();
      EXPECT_EQ(PixelAt(rc.get(), 16, 32), colours.first) << time << " ms";
      EXPECT_EQ(PixelAt(rc.get(), 48, 32), colours.second) << time << " ms";
    }
  }
}

TEST_F(GradientTest, ShapesArePaintedWithTheGradient) {
  Load("<linearGradient id='g'>" + kStops + "</linearGradient>"
       "<linearGradient id='none'/>"
       "<rect width='64' height='32' fill='url(#g)'/>"
       "<rect y='32' width='64' height='32' fill='url(#none) #00FF00'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  const uint32_t left = PixelAt(rc.get(), 2, 10), right = PixelAt(rc.get(), 61, 10);
  EXPECT_GT(Channel(left, 16), 200);
  EXPECT_LT(Channel(left, 0), 40);
  EXPECT_GT(Channel(right, 0), 200);
  EXPECT_LT(Channel(right, 16), 40);
  EXPECT_EQ(PixelAt(rc.get(), 30, 50), 0xFF00FF00);
}

// A transform that flattens the plane is dropped like one that cannot be
// read: the gradient paints as it would without it, not in one colour.
TEST_F(GradientTest, SingularGradientTransformIsIgnored) {
  for (const char* element : {"linearGradient", "radialGradient"}) {
    const auto picture = [&](const std::string& aTransform) {
      Load(std::string("<") + element + " id='g'" +
           aTransform + ">" + kStops + "</" + element + "><rect width='64' height='64' fill='url(#g)'/>");
      RefPtr<TSVGContextD2dWic> rc = Paint();
      return std::vector<uint32_t>{PixelAt(rc.get(), 4, 32), PixelAt(rc.get(), 32, 32), PixelAt(rc.get(), 60, 32)};
    };
    const std::vector<uint32_t> plain = picture("");
    for (const char* transform : {" gradientTransform='scale(0)'", " gradientTransform='matrix(0 0 0 0 0 0)'",
                                  " gradientTransform='matrix(1 2 2 4 5 5)'", " gradientTransform='scale(1 0)'"}) {
      SCOPED_TRACE(std::string(element) + transform);
      EXPECT_EQ(picture(transform), plain);
    }
  }
}

// A gradient squeezed almost flat, by an object box of almost no height
// or by a transform scaling by almost nothing, still paints as its
// geometry says instead of failing the whole picture.
TEST_F(GradientTest, GradientsSqueezedAlmostFlatStillPaint) {
  struct TCase {
    const char* Markup;
    int X, Y;
    uint32_t Pixel;  // premultiplied, within 48 per channel
  };
  const std::string line = "<line x1='4' y1='32' x2='60' y2='32.00001' stroke='url(#g)' stroke-width='8'/>";
  const TCase cases[] = {
      {"<linearGradient id='g'>", 6, 30, 0xFFFF0000},
      {"<linearGradient id='g'>", 58, 30, 0xFF0000FF},
      {"<linearGradient id='g' x2='0' y2='1'>", 32, 30, 0xFFFF0000},
      {"<linearGradient id='g' x2='0' y2='1'>", 32, 34, 0xFF0000FF},
      {"<radialGradient id='g'>", 32, 30, 0xFF0000FF},
      {"<linearGradient id='g' gradientTransform='scale(1e-9)'>", 32, 30, 0xFF0000FF},
  };
  for (const TCase& c : cases) {
    const std::string element = std::string(c.Markup).substr(1, std::string(c.Markup).find(' ') - 1);
    const std::string markup = c.Markup + kStops + "</" + element + ">" + line;
    SCOPED_TRACE(markup);
    Load(markup);
    const uint32_t pixel = PixelAt(Paint().get(), c.X, c.Y);
    for (int shift : {0, 8, 16, 24}) EXPECT_NEAR(Channel(pixel, shift), Channel(c.Pixel, shift), 48) << std::hex << pixel;
  }
}

TEST_F(GradientTest, StopsBlendInTheColourSpaceOfThePaintingGradient) {
  // Black to white across the picture: the middle column is half way in
  // stored sRGB values (about 130) or in linear light (about 188).
  const std::string stops = "<stop offset='0' stop-color='black'/><stop offset='1' stop-color='white'/>";
  struct TCase {
    std::string Body;
    int Middle;
  };
  const std::vector<TCase> cases = {
      {"<linearGradient id='g'>" + stops + "</linearGradient><rect width='64' height='8' fill='url(#g)'/>", 130},
      {"<linearGradient id='g' color-interpolation='linearRGB'>" + stops +
       "</linearGradient><rect width='64' height='8' fill='url(#g)'/>", 188},
      // Inherited by the gradient from its parent.
      {"<defs style='color-interpolation:linearRGB'><linearGradient id='g'>" + stops +
       "</linearGradient></defs><rect width='64' height='8' fill='url(#g)'/>", 188},
      // On the painted shape it does not count; on the gradient that lends
      // the stops neither.
      {"<linearGradient id='a' color-interpolation='linearRGB'>" + stops +
       "</linearGradient><linearGradient id='g' href='#a'/>"
       "<rect width='64' height='8' fill='url(#g)' color-interpolation='linearRGB'/>", 130},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Body);
    Load(c.Body);
    RefPtr<TSVGContextD2dWic> rc = Paint();
    const uint32_t middle = PixelAt(rc.get(), 32, 4);
    EXPECT_NEAR(Channel(middle, 8), c.Middle, 3);
    EXPECT_EQ(Channel(middle, 24), 255);
  }
}

TEST_F(GradientTest, InheritOnAnAttributeThatIsNoPropertyCountsAsNotSet) {
  Load("<rect x='inherit' width='inherit' height='20' fill='#00FF00'/>"
       "<rect x='inherit' y='30' width='20' height='20' fill='inherit'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  // The first rect has no width; the second draws at x = 0, filled black
  // (fill is a property: inherit takes the parent's initial black).
  EXPECT_EQ(PixelAt(rc.get(), 5, 5), 0u);
  EXPECT_EQ(PixelAt(rc.get(), 5, 40), 0xFF000000);
  EXPECT_EQ(LogCount("Invalid attribute value"), 3);

  // The same on the paint servers and masks: each bad value is logged and
  // its default used, and every shape still draws.
  Load("<linearGradient id='g' x1='inherit' x2='initial'><stop offset='inherit' stop-color='#00FF00'/>"
       "</linearGradient><pattern id='p' width='inherit' height='8'><rect width='8' height='8'/></pattern>"
       "<mask id='m' x='inherit' width='bad'><rect width='64' height='64' fill='white'/></mask>"
       "<rect width='64' height='10' fill='url(#g)'/>"
       "<rect y='20' width='64' height='10' fill='url(#p) #0000FF'/>"
       "<rect y='40' width='64' height='10' fill='#FF0000' mask='url(#m)'/>");
  rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 5, 5), 0xFF00FF00);
  EXPECT_EQ(PixelAt(rc.get(), 5, 25), 0xFF0000FF);
  EXPECT_EQ(PixelAt(rc.get(), 5, 45), 0xFFFF0000);
  EXPECT_EQ(LogCount("Invalid attribute value"), 6);
}

}  // namespace
}  // namespace vekt::test
