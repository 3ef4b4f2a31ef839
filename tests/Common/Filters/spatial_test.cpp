#include <cmath>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "Common/Core/ValueWriters.h"
#include "Common/Filters/ConvolveMatrix.h"
#include "Common/Filters/Morphology.h"
#include "tests/Common/Filters/filter_fixture.h"
#include "tests/Common/Filters/recording_context.h"

namespace vekt::test {
namespace {

// A 40 by 40 blue square at (10, 10) under aTransform with filter f;
// effects region 6..54 before the transform.
std::string Square(const std::string& aFilterBody, const std::string& aTransform = "",
                   const std::string& aFilterAttrs = "") {
  return "<filter id='f' " + aFilterAttrs + ">" + aFilterBody +
         "</filter><rect x='10' y='10' width='40' height='40' fill='blue' filter='url(#f)' transform='" + aTransform +
         "'/>";
}

class SpatialTest : public FilterTest {
 protected:
  // The calls named aName that painting aBody records.
  std::vector<TFilterCall> Calls(const std::string& aBody, const std::string& aName) {
    Load(aBody);
    RefPtr<TRecordingContext> rc = MakeRef<TRecordingContext>(kSize, kSize);
    Paint(rc.get());
    return rc->Calls(aName);
  }
  TFilterCall OnlyCall(const std::string& aBody, const std::string& aName) {
    const std::vector<TFilterCall> calls = Calls(aBody, aName);
    EXPECT_EQ(calls.size(), 1u) << aBody;
    return calls.empty() ? TFilterCall{} : calls[0];
  }
};

TEST_F(SpatialTest, BlurDeviationsInDevicePixels) {
  struct TCase {
    std::string Blur;
    std::string Transform;
    std::string FilterAttrs;
    double X, Y;
  };
  const std::vector<TCase> cases = {
      {"stdDeviation='2'", "", "", 2, 2},
      {"stdDeviation='2 3'", "", "", 2, 3},
      {"", "", "", 0, 0},
      // A list of more than two numbers does not read: no blur.
      {"stdDeviation='1 2 3'", "", "", 0, 0},
      {"stdDeviation='2'", "scale(1.5)", "", 3, 3},
      {"stdDeviation='2 1'", "scale(2 3)", "", 4, 3},
      // A fraction of the 40 by 40 box.
      {"stdDeviation='0.1 0.05'", "", "primitiveUnits='objectBoundingBox'", 4, 2},
  };
  for (const TCase& test : cases) {
    const TFilterCall call =
        OnlyCall(Square("<feGaussianBlur " + test.Blur + "/>", test.Transform, test.FilterAttrs), "FilterGaussianBlur");
    ASSERT_EQ(call.Args.size(), 2u) << test.Blur;
    EXPECT_NEAR(call.Args[0], test.X, 1e-9) << test.Blur << " " << test.Transform;
    EXPECT_NEAR(call.Args[1], test.Y, 1e-9) << test.Blur << " " << test.Transform;
    // Output over the input's region, in the filter's colour space (linear
    // light unless the filter says otherwise), premultiplied as the input.
    ASSERT_EQ(call.Buffers.size(), 2u);
    EXPECT_EQ(call.Buffers[0], call.Buffers[1]);
    EXPECT_EQ(call.OutColorSpace, csLinear);
    EXPECT_TRUE(call.OutPremultiplied);
  }
  const TFilterCall sRGB = OnlyCall(
      Square("<feGaussianBlur stdDeviation='2'/>", "", "color-interpolation-filters='sRGB'"), "FilterGaussianBlur");
  EXPECT_EQ(sRGB.OutColorSpace, csSRGB);
}

// A subregion bounds what a primitive shows, not what it reads: a blur cut
// short by its own subregion does not fade towards the cut, and one that
// reads another primitive keeps the x, y, width and height it gives.
TEST_F(SpatialTest, SubregionsBoundTheOutputNotTheInput) {
  // The square spans 10..50; the blur's subregion 6..30.
  Load(Square("<feGaussianBlur stdDeviation='2' width='24'/>"));
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 29, 30).A, 255);
  EXPECT_EQ(PixelAt(rc.get(), 31, 30).A, 0);
  // A flood over 6..16, blurred over 6..36: its edge spreads past 16.
  Load(Square("<feFlood flood-color='red' width='10'/><feGaussianBlur stdDeviation='2' width='30'/>"));
  rc = Paint();
  EXPECT_GT(PixelAt(rc.get(), 17, 30).A, 40);
  EXPECT_GT(PixelAt(rc.get(), 19, 30).A, 0);
  EXPECT_EQ(PixelAt(rc.get(), 37, 30).A, 0);
}

// Kernels that read a neighbourhood work over their input's area; a
// subregion elsewhere shows its part of that result where it lies, not the
// result moved to the subregion's corner.
TEST_F(SpatialTest, NeighbourhoodKernelsKeepTheirResultInPlaceInASubregion) {
  const std::string region = " x='30' y='30' width='30' height='30'";
  for (const std::string& body : {"<feConvolveMatrix order='3' kernelMatrix='0 0 0 0 1 0 0 0 0'" + region + "/>",
                                  "<feMorphology operator='erode' radius='1'" + region + "/>",
                                  "<feMorphology operator='dilate' radius='1'" + region + "/>"}) {
    Load(Square(body));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(PixelAt(rc.get(), 45, 45).A, 255) << body;
    EXPECT_EQ(PixelAt(rc.get(), 53, 53).A, 0) << body;
    EXPECT_EQ(PixelAt(rc.get(), 20, 20).A, 0) << body;
  }
}

// A convolution whose order, target or matrix length does not fit gives a
// transparent result: a primitive that combines it with another input still
// shows that input.
TEST_F(SpatialTest, UnusableConvolutionIsTransparentForLaterPrimitives) {
  for (const std::string attrs : {"kernelMatrix='1 1 1 1 1 1 1 1'", "order='0' kernelMatrix=''",
                                  "kernelMatrix='1 1 1 1 1 1 1 1 1' targetX='3'",
                                  "kernelMatrix='1 1 1 1 1 1 1 1 1' targetY='-1'", "order='2 0' kernelMatrix='1 1'"}) {
    Load(Square("<feFlood flood-color='lime' result='fl'/><feConvolveMatrix in='SourceGraphic' " + attrs +
                "/><feBlend in2='fl'/>"));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    const TPixel centre = PixelAt(rc.get(), 30, 30);
    EXPECT_EQ(centre.A, 255) << attrs;
    EXPECT_EQ(centre.G, 255) << attrs;
    EXPECT_EQ(centre.B, 0) << attrs;
  }
}

TEST_F(SpatialTest, OffsetMovesByTheShiftInDevicePixels) {
  // dx 5 under scale(2) moves the square 10 device pixels: from 20..100 to
  // 30..110 horizontally, clipped by the effects region's right edge (108).
  Load(Square("<feOffset dx='5' dy='-2'/>", "scale(2)"));
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 25, 40).A, 0);
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 31, 40), TPixel{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(rc.get(), 40, 17).A, 255);
  EXPECT_EQ(PixelAt(rc.get(), 40, 60).A, 255);

  // The shift goes to the nearest whole device pixel, so edges stay sharp;
  // an exact half goes toward zero. The square's left edge, at 10, moves to
  // aLeft.
  for (const auto& [dx, left] : std::vector<std::pair<std::string, int>>{
           {"2.75", 13}, {"2.5", 12}, {"2.25", 12}, {"0.9", 11}, {"0.4", 10}, {"-0.9", 9}, {"-2.5", 8}}) {
    Load(Square("<feOffset dx='" + dx + "'/>"));
    rc = Paint();
    EXPECT_EQ(PixelAt(rc.get(), left - 1, 30).A, 0) << dx;
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), left, 30), TPixel{255, 0, 0, 255})) << dx;
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), left + 39, 30), TPixel{255, 0, 0, 255})) << dx;
    EXPECT_EQ(PixelAt(rc.get(), left + 40, 30).A, 0) << dx;
  }

  // A fraction of the box in bounding-box units: 0.25 of 40 is 10.
  Load(Square("<feOffset dx='0.25'/>", "", "primitiveUnits='objectBoundingBox'"));
  rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 15, 30).A, 0);
  EXPECT_EQ(PixelAt(rc.get(), 21, 30).A, 255);
  EXPECT_EQ(PixelAt(rc.get(), 53, 30).A, 255);

  // Mirrored, the shift keeps its user-space direction: dx 5 moves the
  // square from 14..54 to 9..49 (clipped at the region's edge, 10), not
  // towards the right.
  Load(Square("<feOffset dx='5'/>", "translate(64 0) scale(-1 1)"));
  rc = Paint();
  EXPECT_EQ(PixelAt(rc.get(), 11, 30).A, 255);
  EXPECT_EQ(PixelAt(rc.get(), 51, 30).A, 0);
}

TEST_F(SpatialTest, MorphologyRadiiInWholeDevicePixels) {
  struct TCase {
    std::string Radius;
    std::string Transform;
    double X, Y;
  };
  const std::vector<TCase> cases = {
      {"radius='3'", "", 3, 3},
      // A y radius of 0 takes the x radius.
      {"radius='3 0'", "", 3, 3},
      {"radius='2 1'", "scale(1.5)", 3, 2},
      // Below one device pixel the input passes unchanged.
      {"radius='0.4'", "", 0, 0},
      {"", "", 0, 0},
      {"radius='-2'", "", 0, 0},
      // Hostile radii reach the kernel capped, never as an overflowed int.
      {"radius='1e30'", "", TSVGFilterMorphology::kMaxRadius, TSVGFilterMorphology::kMaxRadius},
  };
  for (const TCase& test : cases) {
    const TFilterCall call =
        OnlyCall(Square("<feMorphology operator='dilate' " + test.Radius + "/>", test.Transform), "FilterMorphology");
    ASSERT_EQ(call.Args.size(), 3u) << test.Radius;
    EXPECT_EQ(call.Args[0], moDilate);
    EXPECT_EQ(call.Args[1], test.X) << test.Radius;
    EXPECT_EQ(call.Args[2], test.Y) << test.Radius;
    EXPECT_EQ(call.OutColorSpace, csLinear);
    EXPECT_TRUE(call.OutPremultiplied);
  }
  // A radius below a pixel leaves the square as it was.
  Load(Square("<feMorphology radius='0.4'/>"));
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 10, 10), TPixel{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(rc.get(), 9, 30).A, 0);
}

// Dilation takes the larger premultiplied channel in the filter's colour
// space. Dark red (128) beside red at opacity 0.4: in sRGB 128 beats 102,
// in linear light 0.4 beats 0.216, which shows as 170.
TEST_F(SpatialTest, MorphologyComparesInTheFiltersColourSpace) {
  const std::string shapes = "<rect x='10' y='10' width='20' height='40' fill='#800000'/>"
                             "<rect x='30' y='10' width='20' height='40' fill='red' fill-opacity='0.4'/>";
  for (const auto& [space, red] : {std::pair{"linearRGB", 170}, std::pair{"sRGB", 128}}) {
    Load(std::string("<filter id='f' color-interpolation-filters='") + space +
         "'><feMorphology operator='dilate' radius='3'/></filter><g filter='url(#f)'>" + shapes + "</g>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 28, 30), TPixel{255, red, 0, 0})) << space;
  }
}

TEST_F(SpatialTest, ConvolveMatrixComputesDivisorOrderAndTarget) {
  struct TCase {
    std::string Attrs;
    // orderX, orderY, divisor, bias, targetX, targetY, edgeMode, preserveAlpha
    std::vector<double> Args;
  };
  const std::string nine = "kernelMatrix='1 2 1 0 0 0 -1 0 0'";
  const std::vector<TCase> cases = {
      {nine, {3, 3, 3, 0, 1, 1, emDuplicate, 0}},
      // A kernel summing to 0 divides by 1; divisor 0 means the kernel sum.
      {"kernelMatrix='0 0 0 0 0 0 0 0 0'", {3, 3, 1, 0, 1, 1, emDuplicate, 0}},
      // Zero up to rounding counts as zero, not as a tiny divisor.
      {"kernelMatrix='0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 -0.8'", {3, 3, 1, 0, 1, 1, emDuplicate, 0}},
      {nine + " divisor='0'", {3, 3, 3, 0, 1, 1, emDuplicate, 0}},
      {nine + " divisor='4' bias='0.5'", {3, 3, 4, 0.5, 1, 1, emDuplicate, 0}},
      {"order='4' kernelMatrix='1'", {4, 4, 1, 0, 2, 2, emDuplicate, 0}},
      {"order='5 3' kernelMatrix='1'", {5, 3, 1, 0, 2, 1, emDuplicate, 0}},
      {nine + " targetY='0'", {3, 3, 3, 0, 1, 0, emDuplicate, 0}},
      {nine + " targetX='2' edgeMode='wrap' preserveAlpha='true'", {3, 3, 3, 0, 2, 1, emWrap, 1}},
      // Orders reach the render context rounded half to even and capped.
      {"order='2.5' kernelMatrix='1'", {2, 2, 1, 0, 1, 1, emDuplicate, 0}},
      {"order='1e12' kernelMatrix='1'",
       {TSVGFilterConvolveMatrix::kMaxOrder, TSVGFilterConvolveMatrix::kMaxOrder, 1, 0,
        TSVGFilterConvolveMatrix::kMaxOrder / 2, TSVGFilterConvolveMatrix::kMaxOrder / 2, emDuplicate, 0}},
  };
  for (const TCase& test : cases) {
    const TFilterCall call = OnlyCall(Square("<feConvolveMatrix " + test.Attrs + "/>"), "FilterConvolveMatrix");
    EXPECT_EQ(call.Args, test.Args) << test.Attrs;
    // The output keeps its alpha straight when alpha is preserved.
    EXPECT_EQ(call.OutPremultiplied, test.Args[7] == 0) << test.Attrs;
    EXPECT_EQ(call.OutColorSpace, csLinear);
  }
}

TEST_F(SpatialTest, DisplacementScaleInDevicePixelsAndZeroScalePassesTheInputThrough) {
  const std::string map = "<feFlood flood-color='#808080' result='map'/>";
  TFilterCall call = OnlyCall(
      Square(map + "<feDisplacementMap in='SourceGraphic' in2='map' scale='3' xChannelSelector='R'/>", "scale(2)"),
      "FilterDisplacementMap");
  EXPECT_EQ(call.Args, (std::vector<double>{6, ccRed, ccAlpha, csLinear}));
  // A fraction of the box: sqrt((40^2 + 40^2) / 2) = 40.
  call = OnlyCall(Square(map + "<feDisplacementMap in='SourceGraphic' in2='map' scale='0.5'/>", "",
                         "primitiveUnits='objectBoundingBox'"),
                  "FilterDisplacementMap");
  EXPECT_EQ(call.Args, (std::vector<double>{20, ccAlpha, ccAlpha, csLinear}));

  // Scale 0 (and no scale) hands its own input on, not the flood before it.
  for (const char* scale : {"scale='0'", ""}) {
    const std::string body =
        Square(map + "<feDisplacementMap in='SourceGraphic' in2='map' " + scale + "/>");
    EXPECT_TRUE(Calls(body, "FilterDisplacementMap").empty());
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 30), TPixel{255, 0, 0, 255})) << scale;
    EXPECT_EQ(PixelAt(rc.get(), 8, 8).A, 0) << scale;
    // Within its own subregion only.
    Load(Square(map + "<feDisplacementMap in='SourceGraphic' in2='map' x='20' width='10' " + scale + "/>"));
    rc = Paint();
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 25, 30), TPixel{255, 0, 0, 255})) << scale;
    EXPECT_EQ(PixelAt(rc.get(), 15, 30).A, 0) << scale;
    EXPECT_EQ(PixelAt(rc.get(), 35, 30).A, 0) << scale;
  }
}

// A map of #808080 displaces nothing when its channels are read as sRGB
// values (0.5); read as linear values (0.22) it moves the image by a third
// of the scale. The map and the square are both sRGB.
// The displaced image keeps to the primitive's own x and width.
TEST_F(SpatialTest, DisplacementMapKeepsToItsOwnSubregion) {
  for (const char* map : {"SourceGraphic", "all"}) {
    Load(Square("<feOffset result='all'/><feDisplacementMap in='all' in2='" + std::string(map) +
                "' scale='1' x='20' width='10'/>"));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(PixelAt(rc.get(), 25, 30).A, 255) << map;
    EXPECT_EQ(PixelAt(rc.get(), 15, 30).A, 0) << map;
    EXPECT_EQ(PixelAt(rc.get(), 35, 30).A, 0) << map;
  }
}

TEST_F(SpatialTest, DisplacementMapIsReadInTheFiltersColourSpace) {
  const std::string body =
      "<feFlood flood-color='#808080' result='map'/>"
      "<feDisplacementMap in='SourceGraphic' in2='map' scale='20' xChannelSelector='R' yChannelSelector='G'/>";
  struct TCase {
    std::string FilterAttrs;
    int AlphaInCorner;
  };
  for (const TCase& test : {TCase{"color-interpolation-filters='sRGB'", 255}, TCase{"", 0}}) {
    Load(Square(body, "", test.FilterAttrs));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(PixelAt(rc.get(), 12, 12).A, test.AlphaInCorner) << test.FilterAttrs;
    EXPECT_EQ(PixelAt(rc.get(), 45, 45).A, 255) << test.FilterAttrs;
  }
}

TEST_F(SpatialTest, TileStampsTheInputRegionOverTheSubregion) {
  // A 10 by 10 region holding a 5 by 5 red corner, repeated from 0 to 64.
  Load("<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='64' height='64'>"
       "<feFlood flood-color='red' x='20' y='20' width='5' height='5'/>"
       "<feOffset x='20' y='20' width='10' height='10'/><feTile/></filter>"
       "<rect width='64' height='64' filter='url(#f)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  for (int y : {2, 12, 42, 62}) {
    for (int x : {2, 32, 52}) {
      EXPECT_TRUE(PixelNear(PixelAt(rc.get(), x, y), TPixel{255, 255, 0, 0})) << x << "," << y;
      EXPECT_EQ(PixelAt(rc.get(), x + 5, y).A, 0) << x << "," << y;
    }
  }
}

// Tiling an input region without area gives a transparent result, which a
// later primitive still combines with its other input.
TEST_F(SpatialTest, TileOfAnEmptyRegionIsTransparent) {
  for (const char* region : {"width='0' height='10'", "width='-5' height='10'", "width='10' height='0'"}) {
    Load(Square(std::string("<feOffset x='20' y='20' ") + region +
                " result='t'/><feTile in='t'/><feComposite in2='SourceGraphic'/>"));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 30), TPixel{255, 0, 0, 255})) << region;
    EXPECT_EQ(PixelAt(rc.get(), 8, 8).A, 0) << region;
  }
}

// Under a mirroring or a quarter turn the copies follow the input to the
// device side user space puts them on: mirrored, they were laid only to the
// right of the input, which then lay at the right edge, and the rest of the
// region stayed empty.
TEST_F(SpatialTest, TileFollowsAMirroredOrTurnedTransform) {
  // Each transform with the device pixel that shows user pixel (x, y).
  struct TCase {
    std::string Transform;
    std::function<std::pair<int, int>(int, int)> Device;
  };
  const std::vector<TCase> cases = {
      {"translate(64 0) scale(-1 1)", [](int x, int y) { return std::pair{kSize - 1 - x, y}; }},
      {"translate(0 64) scale(1 -1)", [](int x, int y) { return std::pair{x, kSize - 1 - y}; }},
      {"translate(64 0) rotate(90)", [](int x, int y) { return std::pair{kSize - 1 - y, x}; }},
  };
  for (const TCase& test : cases) {
    Load("<g transform='" + test.Transform +
         "'><filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='64' height='64'>"
         "<feFlood flood-color='red' x='20' y='20' width='5' height='5'/>"
         "<feOffset x='20' y='20' width='10' height='10'/><feTile/></filter>"
         "<rect width='64' height='64' filter='url(#f)'/></g>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    auto at = [&](int x, int y) {
      const auto [dx, dy] = test.Device(x, y);
      return PixelAt(rc.get(), dx, dy);
    };
    for (int y : {2, 12, 42, 62}) {
      for (int x : {2, 32, 52}) {
        EXPECT_TRUE(PixelNear(at(x, y), TPixel{255, 255, 0, 0})) << test.Transform << " " << x << "," << y;
        EXPECT_EQ(at(x + 5, y).A, 0) << test.Transform << " " << x << "," << y;
      }
    }
  }
}

// An input region reaching past the effects region (44..74 of 0..64)
// repeats with the 20 units inside it.
TEST_F(SpatialTest, TileRepeatsTheInputRegionInsideTheEffectsRegion) {
  Load("<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='64' height='64'>"
       "<feFlood flood-color='red' x='44' width='5'/><feOffset x='44' width='30'/><feTile/></filter>"
       "<rect width='64' height='64' filter='url(#f)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  for (int x : {6, 26, 46}) EXPECT_TRUE(PixelNear(PixelAt(rc.get(), x, 30), TPixel{255, 255, 0, 0})) << x;
  for (int x : {16, 36}) EXPECT_EQ(PixelAt(rc.get(), x, 30).A, 0) << x;
  // An effects region starting 0.75 pixels into the first 15-pixel tile
  // keeps the tile whole: copies every 15 pixels.
  Load("<g transform='scale(1.5)'><filter id='f' filterUnits='userSpaceOnUse' x='0.5' y='0' width='64' height='64'>"
       "<feFlood flood-color='red' x='0' width='5'/><feOffset x='0' width='10'/><feTile/></filter>"
       "<rect width='64' height='64' filter='url(#f)'/></g>");
  rc = Paint();
  for (int x : {17, 32, 47, 51}) EXPECT_TRUE(PixelNear(PixelAt(rc.get(), x, 30), TPixel{255, 255, 0, 0})) << x;
  for (int x : {11, 26, 41, 57}) EXPECT_EQ(PixelAt(rc.get(), x, 30).A, 0) << x;
  // An effects region ending 0.1 pixels into its last pixel (6.8 to 55.1),
  // whose buffer ends at 55, still counts that pixel: the input region
  // from 40.6 is 14.5 wide, copies every 15 pixels.
  Load("<filter id='f' filterUnits='userSpaceOnUse' x='6.8' y='6.8' width='48.3' height='48.3'>"
       "<feOffset x='40.6' y='10' height='10'/><feTile/></filter><g filter='url(#f)'>"
       "<rect x='10' y='10' width='40' height='40' fill='blue'/><rect x='42' y='10' width='3' height='40' fill='red'/>"
       "</g>");
  rc = Paint();
  for (int x : {13, 28, 43}) EXPECT_TRUE(PixelNear(PixelAt(rc.get(), x, 30), TPixel{255, 255, 0, 0})) << x;
  for (int x : {15, 30}) EXPECT_TRUE(PixelNear(PixelAt(rc.get(), x, 30), TPixel{255, 0, 0, 255})) << x;
}

// The source graphic's region as a tile is the tile's own subregion, not
// the whole buffer it lies in: the copy that follows the first one starts
// 30 units on at the region's corner, not at the buffer's.
TEST_F(SpatialTest, TileOfAStandardInputRepeatsOnlyItsRegion) {
  Load("<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='64' height='64'>"
       "<feTile in='SourceGraphic' x='20' y='0' width='30' height='64'/></filter>"
       "<rect x='10' y='10' width='40' height='40' fill='blue' filter='url(#f)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  for (int x : {25, 35, 45}) EXPECT_TRUE(PixelNear(PixelAt(rc.get(), x, 30), TPixel{255, 0, 0, 255})) << x;
  for (int x : {15, 55}) EXPECT_EQ(PixelAt(rc.get(), x, 30).A, 0) << x;
}

// A region a fraction of a pixel wider than a whole number of pixels:
// half-opaque copies meet without overlapping, so the alpha stays even.
TEST_F(SpatialTest, TileOfAFractionalRegionHasNoSeams) {
  Load("<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='64' height='64'>"
       "<feOffset x='20.5' y='20.3' width='7.2' height='9.7'/><feTile/></filter>"
       "<rect width='64' height='64' fill='blue' fill-opacity='0.5' filter='url(#f)'/>");
  RefPtr<TSVGContextD2dWic> rc = Paint();
  for (int y : {5, 31}) {
    for (int x = 0; x < kSize; ++x) EXPECT_TRUE(PixelNear(PixelAt(rc.get(), x, y), TPixel{128, 0, 0, 255})) << x;
  }
  for (int y = 0; y < kSize; ++y) EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 13, y), TPixel{128, 0, 0, 255})) << y;
}

// A region whose device width has a fraction keeps it: copy k starts at the
// pixel nearest to k periods, where a period cut to whole pixels drifted
// 0.3 pixels per copy from where a larger drawing of the same picture puts
// the copies. Each case gives the device pixels of copy 8, 3 pixels wide.
TEST_F(SpatialTest, TileCopiesOfAFractionalRegionDoNotDrift) {
  struct TCase {
    double Scale;
    bool Vertical;
  };
  for (const TCase& test : {TCase{1, false}, TCase{1, true}, TCase{2, false}, TCase{0.5, true}}) {
    // In user units: a 3-pixel red bar at the start of a 7.3-pixel region.
    auto units = [&](double aPixels) { return ConvertNumber(aPixels / test.Scale); };
    const std::string across = test.Vertical ? "height" : "width";
    const std::string along = test.Vertical ? "width" : "height";
    Load("<g transform='scale(" + ConvertNumber(test.Scale) + ")'>"
         "<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='" + units(64) + "' height='" + units(64) + "'>"
         "<feFlood flood-color='red' x='0' y='0' " + across + "='" + units(3) + "' " + along + "='" + units(64) + "'/>"
         "<feOffset x='0' y='0' " + across + "='" + units(7.3) + "' " + along + "='" + units(64) + "'/><feTile/></filter>"
         "<rect width='" + units(64) + "' height='" + units(64) + "' filter='url(#f)'/></g>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    auto at = [&](int aPos) { return test.Vertical ? PixelAt(rc.get(), 30, aPos) : PixelAt(rc.get(), aPos, 30); };
    // Copy 7 starts at 51.1, pixel 51; copy 8 at 58.4, pixel 58.
    for (int pos : {51, 53, 58, 60}) {
      EXPECT_TRUE(PixelNear(at(pos), TPixel{255, 255, 0, 0})) << test.Scale << " " << across << " " << pos;
    }
    for (int pos : {54, 57, 61}) EXPECT_EQ(at(pos).A, 0) << test.Scale << " " << across << " " << pos;
  }
}

TEST_F(SpatialTest, TileRefusesMoreCopiesThanItsLimitWithOneLogLine) {
  // A region of a thousandth of a unit over a 64 by 64 subregion.
  Load("<filter id='f' filterUnits='userSpaceOnUse' x='0' y='0' width='64' height='64'>"
       "<feOffset width='0.001' height='0.001'/><feTile/></filter>"
       "<rect width='64' height='64' filter='url(#f)'/>");
  for (int i = 0; i < 2; ++i) {
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(PixelAt(rc.get(), 32, 32).A, 0);
  }
  int lines = 0;
  for (const std::string& line : Log) lines += line.find("feTile: too many tiles") != std::string::npos;
  EXPECT_EQ(lines, 1);
}


// Deviations and radii far beyond the picture on a region far beyond it
// cost what the visible buffer costs: the paint ends at once, without an
// error.
TEST_F(SpatialTest, HugeBlurAndMorphologyOnAHugeRegionStayCheap) {
  const std::string region = "filterUnits='userSpaceOnUse' x='-1e7' y='-1e7' width='2e7' height='2e7'";
  const std::string shape = "<rect x='-1e6' y='-1e6' width='2e6' height='2e6' fill='blue' filter='url(#f)'/>";
  for (const char* primitive : {"<feGaussianBlur stdDeviation='1e9'/>", "<feMorphology radius='1e9 3'/>"}) {
    Load("<filter id='f' " + region + ">" + primitive + "</filter>" + shape);
    EXPECT_NO_THROW(Paint()) << primitive;
  }
  // Dilating a uniform area leaves it as it is.
  Load("<filter id='f' " + region + "><feMorphology operator='dilate' radius='1e9'/></filter>" + shape);
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 32, 32), TPixel{255, 0, 0, 255}));
  EXPECT_TRUE(Log.empty()) << Log.front();
}

}  // namespace
}  // namespace vekt::test
