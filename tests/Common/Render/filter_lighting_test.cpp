/*
 * Runs the diffuse and specular lighting filters, with distant, point and spot lights, over small
 * maps whose alpha is the surface height, and compares the output with fixed pixels. Each test
 * builds an input and an output map, constructs a filter on the two, calls Execute and then reads
 * the output. Outputs are often pre-filled with a marker colour, so that a pixel the filter
 * skipped can be told from one it set to black. The cases cover flat surfaces, even slopes, maps
 * too thin to light, and NaN, infinite or huge parameters.
 */
#include "Common/Render/FilterLighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "tests/Common/Render/MapTestUtil.h"

namespace vekt::render {
namespace {

using test::MakeMap;
using test::Pixels;
using test::Px;
using test::RowOf;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr TAlphaColor kWhite = 0xFFFFFFFF;
constexpr TAlphaColor kOrange = 0xFFC86432;  // R 200, G 100, B 50
// Px takes blue, green, red, alpha, so kOrange at full light reads Px(50, 100, 200, 255). The
// marker differs from the lit, black and cleared pixels expected below, which makes an unwritten
// pixel visible.
const TSVGPixelRec kUntouched = Px(1, 2, 3, 4);

using Make = std::function<void(const TSVGMapData&, TSVGMapData&)>;

// A 5 x 5 map of alpha 0 (flat, at height 0) lit from (2, 2, 10): the
// centre pixel faces the light, corner (0, 0) sees it along (2, 2, 10).
TEST(Lighting, FlatSurfaceUnderEachLight) {
  const TSVGPoint3D above{2, 2, 10};
  const TSVGSpotCone narrow{above, {2, 2, 0}, 1, 10};  // the corner is 15.8 degrees off the axis
  // A NaN cone angle means no cut-off: the corner is dimmed by its angle to the axis but not
  // blacked out.
  const TSVGSpotCone noCone{above, {2, 2, 0}, 1, kNaN};
  struct Case {
    const char* name;
    Make run;
    // Diffuse results are opaque even where they are black, while specular alpha follows the
    // largest colour channel: full orange light gives alpha 200.
    TSVGPixelRec centre;
    TSVGPixelRec corner;
  };
  const Case cases[] = {
      {"diffuse distant, light straight above",
       [](auto& in, auto& out) { TSVGFilterDiffuseDistant(in, 1, 0, 90, kWhite, 1, out).Execute(); },
       Px(255, 255, 255, 255), Px(255, 255, 255, 255)},
      {"diffuse distant, light in the plane",
       [](auto& in, auto& out) { TSVGFilterDiffuseDistant(in, 1, 0, 0, kWhite, 1, out).Execute(); },
       Px(0, 0, 0, 255), Px(0, 0, 0, 255)},
      {"diffuse distant, elevation 30 and constant 2 (N.L = 0.5)",
       [](auto& in, auto& out) { TSVGFilterDiffuseDistant(in, 2, 45, 30, kOrange, 1, out).Execute(); },
       Px(50, 100, 200, 255), Px(50, 100, 200, 255)},
      {"specular distant, light straight above",
       [](auto& in, auto& out) { TSVGFilterSpecularDistant(in, 1, 5, 0, 90, kOrange, 1, out).Execute(); },
       Px(50, 100, 200, 200), Px(50, 100, 200, 200)},
      {"specular distant, light from below lights nothing",
       [](auto& in, auto& out) { TSVGFilterSpecularDistant(in, 1, 5, 0, -90, kOrange, 1, out).Execute(); },
       kUntouched, kUntouched},
      // Corner: N.L = 10 / sqrt(108) = 0.962.
      {"diffuse point",
       [&](auto& in, auto& out) { TSVGFilterDiffusePoint(in, 1, above, kWhite, 1, out).Execute(); },
       Px(255, 255, 255, 255), Px(245, 245, 245, 255)},
      // Corner: H = unit(L + (0, 0, 1)), N.H = 0.990, to the 20th: 0.826.
      {"specular point",
       [&](auto& in, auto& out) { TSVGFilterSpecularPoint(in, 1, 20, above, kWhite, 1, out).Execute(); },
       Px(255, 255, 255, 255), Px(211, 211, 211, 211)},
      {"diffuse spot, corner outside the cone",
       [&](auto& in, auto& out) { TSVGFilterDiffuseSpot(in, 1, narrow, kWhite, 1, out).Execute(); },
       Px(255, 255, 255, 255), Px(0, 0, 0, 255)},
      {"specular spot, corner outside the cone",
       [&](auto& in, auto& out) { TSVGFilterSpecularSpot(in, 1, 20, narrow, kWhite, 1, out).Execute(); },
       Px(255, 255, 255, 255), Px(0, 0, 0, 0)},
      // Without a cone the corner gets cos * N.L = 0.962 * 0.962.
      {"diffuse spot without a cone",
       [&](auto& in, auto& out) { TSVGFilterDiffuseSpot(in, 1, noCone, kWhite, 1, out).Execute(); },
       Px(255, 255, 255, 255), Px(236, 236, 236, 255)},
      {"specular spot without a cone",
       [&](auto& in, auto& out) { TSVGFilterSpecularSpot(in, 1, 20, noCone, kWhite, 1, out).Execute(); },
       Px(255, 255, 255, 255), Px(203, 203, 203, 203)},
  };
  for (const Case& c : cases) {
    auto in = MakeMap(5, 5);
    // The case lit from below depends on this fill: there the filter must leave the output as it
    // found it, not clear it.
    auto out = MakeMap(5, 5, kUntouched);
    c.run(*in, *out);
    EXPECT_EQ(out->Row(2)[2], c.centre) << c.name;
    EXPECT_EQ(out->Row(0)[0], c.corner) << c.name;
  }
}

// Alpha rising by 10 per column (or row) slopes the surface evenly: every
// zone of the normal table (corners with factor 2/3, edges, interior) must
// give the same normal (-20, 0, 255) / |...|, or (0, -20, 255) / |...|.
TEST(Lighting, EvenRampHasOneNormalInEveryZone) {
  // Interior pixels weigh differences of 20 (two columns apart) by (1 + 2 + 1) / 4, which gives
  // 20; a corner weighs differences of 10 by (2 + 1) * 2/3, also 20. A wrong factor in one zone
  // therefore shows up as odd pixels there.
  struct Case {
    bool alongX;
    double azimuth;
    // Level of all three colour channels: 0.760 * 255 = 193.9 rounds to 194, and 0.650 * 255 =
    // 165.7 to 166.
    int expected;
  };
  // N.L with L at elevation 45: (20 + 255) / sqrt(2) / 255.78 = 0.760 facing
  // the slope's rise side, (255 - 20) / ... = 0.650 from the other side.
  const Case cases[] = {{true, 180, 194}, {true, 0, 166}, {false, 270, 194}, {false, 90, 166}};
  for (const Case& c : cases) {
    // Both sides exceed 2, so interior pixels exist besides edges and corners. The highest alpha
    // is 50, which fits a byte.
    auto in = MakeMap(6, 4);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) in->Row(y)[x].A = static_cast<uint8_t>(10 * (c.alongX ? x : y));
    }
    auto out = MakeMap(6, 4);
    TSVGFilterDiffuseDistant(*in, 1, c.azimuth, 45, kWhite, 1, *out).Execute();
    const TSVGPixelRec expected = Px(c.expected, c.expected, c.expected, 255);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(RowOf(*out, y), Pixels(6, expected)) << c.azimuth << " row " << y;
  }
}

// A slope needs two pixels along each axis; with only one, the filter overwrites the marker with
// transparent black instead of lighting the map.
TEST(Lighting, OnePixelHighOrWideClearsAndLargerOutputsKeepTheRest) {
  for (const auto& size : {std::pair{5, 1}, std::pair{1, 4}}) {
    auto in = MakeMap(size.first, size.second, Px(0, 0, 0, 255));
    auto out = MakeMap(size.first, size.second, kUntouched);
    TSVGFilterDiffuseDistant(*in, 1, 0, 90, kWhite, 1, *out).Execute();
    for (int y = 0; y < size.second; ++y) EXPECT_EQ(RowOf(*out, y), Pixels(size.first, Px(0, 0, 0, 0)));
  }
  // The smallest map that is lit. The output is one column wider than the input, and that third
  // column must keep its marker.
  auto in = MakeMap(2, 2);
  auto out = MakeMap(3, 2, kUntouched);
  TSVGFilterDiffuseDistant(*in, 1, 0, 90, kWhite, 1, *out).Execute();
  EXPECT_EQ(RowOf(*out), (Pixels{Px(255, 255, 255, 255), Px(255, 255, 255, 255), kUntouched}));
}

TEST(Lighting, HostileValuesGiveDefinedPixels) {
  const double values[] = {kNaN, std::numeric_limits<double>::infinity(), -1e308, 1e308};
  for (double v : values) {
    auto in = MakeMap(3, 3, Px(0, 0, 0, 128));
    // The raised centre tilts the normals around it, so the extreme values meet slopes and not
    // just a flat surface.
    in->Row(1)[1].A = 255;
    auto out = MakeMap(3, 3, kUntouched);
    // The diffuse run overwrites this result, so the alpha of 255 checked below is the diffuse
    // filter's; specular alpha would vary with the light.
    TSVGFilterSpecularSpot(*in, v, v, TSVGSpotCone{{v, 1, v}, {1, v, 0}, v, v}, kWhite, v, *out).Execute();
    TSVGFilterDiffuseSpot(*in, v, TSVGSpotCone{{1, 1, v}, {1, 1, 0}, v, v}, kWhite, v, *out).Execute();
    for (int y = 0; y < 3; ++y) {
      for (const TSVGPixelRec& p : RowOf(*out, y)) EXPECT_EQ(p.A, 255) << v;
    }
  }
}

}  // namespace
}  // namespace vekt::render
