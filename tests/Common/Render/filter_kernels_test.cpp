/*
 * Covers the filter kernels that work pixel by pixel: copies, colour matrices, transfer tables,
 * displacement, blending and compositing. Most checks are tables of cases that build small input
 * maps, run a kernel into a prefilled output and compare whole rows. Origins tie the maps
 * together: an output pixel reads the input at its own position plus the origin. What happens
 * where an input does not reach depends on the walk, so clearing, copying and leaving pixels alone
 * are tested apart from the colour arithmetic.
 */
#include "Common/Render/FilterKernels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/Common/Render/MapTestUtil.h"

namespace vekt::render {
namespace {

using test::MakeMap;
using test::MakeRow;
using test::Pixels;
using test::Px;
using test::RowOf;

// Zero stands for a cleared, transparent pixel and not for opaque black, so Grey(0) in an expected
// row means that nothing was sampled.
TSVGPixelRec Grey(uint8_t v) { return v == 0 ? Px(0, 0, 0, 0) : Px(v, v, v, 255); }
const TSVGPixelRec kUntouched = Px(1, 2, 3, 4);

// Input pixel (x, y) is unique: (x + 1, y + 1, 7, 255).
std::unique_ptr<TSVGMapData> MakeNumbered(int width, int height) {
  auto map = MakeMap(width, height);
  for (int y = 0; y < height; ++y) {
    // Counting from 1 with full alpha keeps each copied pixel distinct from a cleared one.
    // Channels are 8 bits wide, so this works only for maps up to 255 pixels a side.
    for (int x = 0; x < width; ++x) map->Row(y)[x] = Px(x + 1, y + 1, 7, 255);
  }
  return map;
}

TEST(CoverWalk, CopiesTheCoveredPartAndClearsTheRest) {
  struct Case {
    TPoint p;
    int inW, inH, outW, outH;
  };
  // With origin -2, output columns 0 and 1 would read input columns -2 and -1 and are cleared.
  // With origin 3, column 7 would read column 10, the first one beyond the input, so columns 7..9
  // are cleared.
  const Case cases[] = {
      {{-2, 0}, 10, 1, 10, 1},          // columns 0, 1 cleared, 2..9 from 0..7
      {{3, 0}, 10, 1, 10, 1},           // last 3 columns beyond the input
      {{0, 0}, 4, 2, 10, 3},            // input smaller than the output
      {{1, -1}, 6, 6, 4, 4},            // output inside a larger input
      {{20, 0}, 10, 2, 4, 2},           // no overlap at all
      {{INT_MIN, INT_MAX}, 5, 5, 3, 3},  // extreme origins
      {{INT_MAX, INT_MIN}, 5, 5, 3, 3},
  };
  for (const Case& c : cases) {
    auto in = MakeNumbered(c.inW, c.inH);
    auto out = MakeMap(c.outW, c.outH, kUntouched);
    TSVGFilterCopy(*in, c.p, *out).Execute();
    for (int y = 0; y < c.outH; ++y) {
      for (int x = 0; x < c.outW; ++x) {
        // Widened before adding: with an origin of INT_MAX, column 1 would already overflow an
        // int.
        const long long ix = static_cast<long long>(x) + c.p.X;
        const long long iy = static_cast<long long>(y) + c.p.Y;
        const bool inside = ix >= 0 && ix < c.inW && iy >= 0 && iy < c.inH;
        const TSVGPixelRec expected = inside ? Px(ix + 1, iy + 1, 7, 255) : Px(0, 0, 0, 0);
        ASSERT_EQ(out->Row(y)[x], expected) << "P=(" << c.p.X << "," << c.p.Y << ") at " << x << "," << y;
      }
    }
  }
}

TEST(CoverWalk, GenericCallbacks) {
  auto in = MakeNumbered(2, 1);
  auto out = MakeMap(3, 2, kUntouched);
  // The callback receives output coordinates, not input ones: output column 1 reads input column
  // 0, whose blue is 1, and reports x = 1. Px takes blue, green, red and alpha in this order.
  // Without a second callback, uncovered pixels are cleared.
  TSVGFilterCoverArea walk(
      *in,
      [](const TSVGPixelRec* pin, TSVGPixelRec* pout, int x, int y) { *pout = Px(pin->B, x, y, 9); },
      nullptr, TPoint{-1, 0}, *out);
  walk.Execute();
  EXPECT_EQ(RowOf(*out, 0), (Pixels{Px(0, 0, 0, 0), Px(1, 1, 0, 9), Px(2, 2, 0, 9)}));
  EXPECT_EQ(RowOf(*out, 1), Pixels(3, Px(0, 0, 0, 0)));

  // With a second callback the uncovered pixels are its job, again in output coordinates: column 2
  // of row 0 and the whole of row 1.
  TSVGFilterCoverArea custom(
      *in, [](const TSVGPixelRec*, TSVGPixelRec* pout, int, int) { *pout = Px(5, 5, 5, 5); },
      [](TSVGPixelRec* pout, int x, int y) { *pout = Px(x, y, 0, 1); }, TPoint{0, 0}, *out);
  custom.Execute();
  EXPECT_EQ(RowOf(*out, 0), (Pixels{Px(5, 5, 5, 5), Px(5, 5, 5, 5), Px(2, 0, 0, 1)}));
  EXPECT_EQ(RowOf(*out, 1), (Pixels{Px(0, 1, 0, 1), Px(1, 1, 0, 1), Px(2, 1, 0, 1)}));
}

TEST(PerPixelKernels, Table) {
  // Alpha 0, a half-transparent colour and opaque white.
  const Pixels input = {Px(10, 20, 30, 0), Px(40, 80, 120, 200), Px(255, 255, 255, 255)};
  // More than a marker: the luminance mask scales what the output already holds. For the second
  // pixel, with luminance 86, that is 200 * 86 / 255 = 67, so changing this value changes the
  // expected mask row.
  const TSVGPixelRec prefill = Px(200, 200, 200, 200);

  TSVGNumberArray identity(20, 0.0);
  // The 20 values form four rows of five, for red, green, blue and alpha results. Each row weights
  // the four input channels and ends with an offset, so the diagonal sits at 0, 6, 12 and 18.
  identity[0] = identity[6] = identity[12] = identity[18] = 1;
  // Swaps red and blue; alpha' = 0.5 alpha + 0.2.
  TSVGNumberArray swap(20, 0.0);
  swap[2] = swap[6] = swap[10] = 1;
  swap[18] = 0.5;
  // The offset is in units of full intensity, 0.2 * 255 = 51. Alpha 200 becomes 100 + 51 = 151,
  // and 255 becomes 178.5, rounded to 179.
  swap[19] = 0.2;

  TSVGNumberArray noAlpha = identity;
  noAlpha[18] = 0;

  TSVGPixelConvTable invert, ident, zero, half;
  // Slope -1 and intercept 1 map v to 255 - v.
  SVGCompTransTableInitLinear(invert, -1, 1);
  SVGCompTransTableInitIdentity(ident);
  SVGCompTransTableInitLinear(zero, 0, 0);
  SVGCompTransTableInitLinear(half, 0.5, 0);

  using Factory = std::function<std::unique_ptr<TSVGCustomFilter>(const TSVGMapData&, TSVGMapData&)>;
  // The kernels take different arguments, so a case stores a function that builds one.
  // Construction waits until the maps of that case exist. The lambdas refer to the matrices and
  // tables above, which must outlive the loop.
  struct Case {
    const char* name;
    Factory make;
    Pixels expected;
  };
  const TPoint o{0, 0};
  const Case cases[] = {
      {"copy", [&](auto& in, auto& out) { return std::make_unique<TSVGFilterCopy>(in, o, out); }, input},
      {"copy alpha", [&](auto& in, auto& out) { return std::make_unique<TSVGFilterCopyAlpha>(in, o, out); },
       {Px(0, 0, 0, 0), Px(0, 0, 0, 200), Px(0, 0, 0, 255)}},
      {"identity matrix",
       [&](auto& in, auto& out) { return std::make_unique<TSVGFilterColorMatrix>(in, identity, o, out); },
       {Px(0, 0, 0, 0), input[1], input[2]}},
      // A transparent pixel counts as transparent black: only the offsets
      // reach it.
      {"matrix with offsets",
       [&](auto& in, auto& out) { return std::make_unique<TSVGFilterColorMatrix>(in, swap, o, out); },
       {Px(0, 0, 0, 51), Px(120, 80, 40, 151), Px(255, 255, 255, 179)}},
      // Colour without alpha is dropped with it.
      {"matrix without alpha",
       [&](auto& in, auto& out) { return std::make_unique<TSVGFilterColorMatrix>(in, noAlpha, o, out); },
       {Px(0, 0, 0, 0), Px(0, 0, 0, 0), Px(0, 0, 0, 0)}},
      {"matrix of 19 values",
       [&](auto& in, auto& out) {
         // One value short of a full matrix: the kernel does not run and the prefill stays.
         return std::make_unique<TSVGFilterColorMatrix>(in, TSVGNumberArray(19, 1.0), o, out);
       },
       Pixels(3, prefill)},
      {"saturate 0", [&](auto& in, auto& out) { return std::make_unique<TSVGFilterSaturate>(in, 0, o, out); },
       {Px(0, 0, 0, 0), Px(86, 86, 86, 200), Px(255, 255, 255, 255)}},
      {"hue rotate 0", [&](auto& in, auto& out) { return std::make_unique<TSVGFilterHueRotate>(in, 0, o, out); },
       {Px(0, 0, 0, 0), input[1], input[2]}},
      {"hue rotate 180",
       [&](auto& in, auto& out) { return std::make_unique<TSVGFilterHueRotate>(in, 180, o, out); },
       {Px(0, 0, 0, 0), Px(131, 91, 51, 200), Px(255, 255, 255, 255)}},
      {"luminance to alpha",
       [&](auto& in, auto& out) { return std::make_unique<TSVGFilterLuminanceToAlpha>(in, o, out); },
       {Px(0, 0, 0, 0), Px(0, 0, 0, 86), Px(0, 0, 0, 255)}},
      {"luminance mask",
       [&](auto& in, auto& out) { return std::make_unique<TSVGFilterLuminanceToAlphaMask>(in, o, out); },
       {Px(16, 16, 16, 16), Px(67, 67, 67, 67), prefill}},
      {"component transfer",
       [&](auto& in, auto& out) {
         // The tables come in the order alpha, blue, green, red. For the second pixel, alpha 200
         // is halved to 100, blue becomes 0, green stays 80 and red 120 turns into 135.
         return std::make_unique<TSVGFilterCompTrans>(in, half, zero, ident, invert, o, out);
       },
       // The transparent pixel counts as transparent black.
       {Px(0, 0, 255, 0), Px(0, 80, 135, 100), Px(0, 255, 0, 128)}},
  };
  for (const Case& c : cases) {
    auto in = MakeRow(input);
    auto out = MakeMap(3, 1, prefill);
    c.make(*in, *out)->Execute();
    EXPECT_EQ(RowOf(*out), c.expected) << c.name;
  }
}

TEST(ComponentTransferTables, Builders) {
  TSVGPixelConvTable t;
  // Checks chosen entries only, picked at the ends and on both sides of a step or rounding limit.
  auto check = [&t](const char* name, std::initializer_list<std::pair<int, int>> entries) {
    for (auto [i, v] : entries) EXPECT_EQ(t[i], v) << name << "[" << i << "]";
  };
  SVGCompTransTableInitTable(t, {0, 1});
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], i);
  SVGCompTransTableInitTable(t, {0, 0.5});
  // Entry 255 is 127.5 before rounding and goes up to 128.
  check("table 0 .5", {{0, 0}, {254, 127}, {255, 128}});
  SVGCompTransTableInitTable(t, {1, 0});
  check("table 1 0", {{0, 255}, {255, 0}});
  SVGCompTransTableInitTable(t, {0, 1, 0});
  // Two segments meet between entries 127 and 128. Neither hits the peak: 127 / 255 * 2 = 0.996 on
  // the way up and the same on the way down, so both give 254.
  check("table 0 1 0", {{0, 0}, {127, 254}, {128, 254}, {255, 0}});
  SVGCompTransTableInitTable(t, {});
  // An empty list means no change, for the discrete form below as well.
  check("table empty", {{0, 0}, {77, 77}, {255, 255}});
  SVGCompTransTableInitTable(t, {0.4});
  // A single value leaves nothing to interpolate, so the table is constant: 0.4 * 255 = 102.
  check("table single", {{0, 102}, {255, 102}});
  SVGCompTransTableInitDiscrete(t, {0, 1});
  check("discrete 0 1", {{0, 0}, {127, 0}, {128, 255}, {255, 255}});
  SVGCompTransTableInitDiscrete(t, {0.2, 0.4, 2});
  // The step is the whole part of 3 * i / 255: 84 gives 0, 85 gives 1 and 170 gives 2. Entry 255
  // would give 3, past the end, and must use the last value. That value, 2, is clamped to 1.
  check("discrete 3", {{0, 51}, {84, 51}, {85, 102}, {170, 255}, {255, 255}});
  SVGCompTransTableInitDiscrete(t, {});
  check("discrete empty", {{0, 0}, {200, 200}});
  SVGCompTransTableInitLinear(t, 0.5, 0.1);
  check("linear", {{0, 26}, {100, 76}, {255, 153}});
  SVGCompTransTableInitLinear(t, std::numeric_limits<double>::infinity(), 0);
  // Infinity times 0 is not a number, yet entry 0 has to be 0; larger entries saturate.
  check("linear inf", {{0, 0}, {1, 255}});
  SVGCompTransTableInitGamma(t, 1, 2, 0);
  check("gamma", {{0, 0}, {128, 64}, {255, 255}});
  SVGCompTransTableInitGamma(t, 1, -1, 0);
  // Raising 0 to -1 gives infinity and fractions give values of at least 1, so the table saturates
  // from its first entry.
  check("gamma negative exponent", {{0, 255}, {255, 255}});
}

TEST(DisplacementKernel, Table) {
  // Image rows (grey levels): 10 20 30 40 / 50 60 70 80. Every displacement
  // pixel has blue 0 and red and alpha 255.
  auto image = MakeMap(4, 2);
  for (int x = 0; x < 4; ++x) {
    image->Row(0)[x] = Grey(10 * (x + 1));
    image->Row(1)[x] = Grey(50 + 10 * x);
  }
  // A channel value c moves the sampling point by scale * (c / 255 - 0.5). At scale 2, red 255
  // means +1 pixel and blue 0 means -1 pixel.
  const TSVGPixelRec d = Px(0, 128, 255, 255);
  struct Case {
    const char* name;
    TSVGColorComponent xChannel, yChannel;
    double scale;
    TPoint pImage;
    int displacementWidth;
    Pixels expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // In the half-pixel case the first output averages (10 + 20 + 50 + 60) / 4 = 35. The last one
  // finds only 40 and 80 inside the image, and the missing two count as transparent: 120 / 4 = 30
  // and alpha 510 / 4 = 127.5, cut to 127.
  const Case cases[] = {
      {"scale 0 copies through the origin", ccRed, ccRed, 0, {1, 1}, 4,
       {Grey(60), Grey(70), Grey(80), Grey(0)}},
      {"red shifts right, blue up", ccRed, ccBlue, 2, {0, 1}, 4, {Grey(20), Grey(30), Grey(40), Grey(0)}},
      {"blue shifts left, red down", ccBlue, ccRed, 2, {0, -1}, 4, {Grey(0), Grey(10), Grey(20), Grey(30)}},
      {"half-pixel shifts mix four pixels", ccRed, ccAlpha, 1, {0, 0}, 4,
       {Grey(35), Grey(45), Grey(55), Px(30, 30, 30, 127)}},
      {"outputs beyond the displacement map are cleared", ccRed, ccRed, 0, {0, 0}, 2,
       {Grey(10), Grey(20), Grey(0), Grey(0)}},
      {"huge scale samples nothing", ccRed, ccBlue, 1e300, {0, 0}, 4, Pixels(4, Grey(0))},
      {"NaN scale samples nothing", ccRed, ccBlue, nan, {0, 0}, 4, Pixels(4, Grey(0))},
  };
  for (const Case& c : cases) {
    auto displacement = MakeMap(c.displacementWidth, 1, d);
    auto out = MakeMap(4, 1, kUntouched);
    // The kernel takes the y channel before the x channel, the reverse of the order in the case
    // table. The first origin belongs to the displacement map, the second to the image.
    TSVGFilterPixelShift(*image, c.yChannel, c.xChannel, c.scale, TPoint{0, 0}, c.pImage, *displacement, *out)
        .Execute();
    EXPECT_EQ(RowOf(*out), c.expected) << c.name;
  }
}

// Source (in) and backdrop (in2), premultiplied.
const TSVGPixelRec kA = Px(0, 0, 128, 128);
// Green is at full strength for this alpha and red at half. Blue is 0 here and in kA, which the
// cases with infinite coefficients depend on.
const TSVGPixelRec kB = Px(0, 100, 50, 100);
const double kInf = std::numeric_limits<double>::infinity();

TEST(BlendKernel, Modes) {
  struct Case {
    TSVGBlendMode mode;
    TSVGPixelRec expected;
  };
  // Normal mode leaves 100 * 127 / 255 = 49.8 of the backdrop's green, cut to 49, while the joint
  // alpha of 177.8 is rounded to 178. The over operator below gives 177 for the same inputs, so
  // the two kernels are not interchangeable to the last bit.
  const Case cases[] = {
      {bmNormal, Px(0, 49, 152, 178)},   {bmMultiply, Px(0, 49, 127, 178)}, {bmScreen, Px(0, 100, 153, 178)},
      {bmDarken, Px(0, 49, 127, 178)},   {bmLighten, Px(0, 100, 152, 178)}, {bmOverlay, Px(0, 100, 153, 178)},
      {bmLuminosity, Px(0, 70, 113, 178)},
  };
  for (const Case& c : cases) {
    auto in1 = MakeRow({kA});
    auto in2 = MakeRow({kB});
    auto out = MakeMap(1, 1);
    TSVGFilterBlend(*in1, *in2, c.mode, TPoint{0, 0}, TPoint{0, 0}, *out).Execute();
    EXPECT_EQ(out->Row(0)[0], c.expected) << int(c.mode);
  }
  // Opaque source: normal is the source, multiply the product.
  auto opaque = MakeRow({Px(10, 20, 30, 255)});
  auto grey = MakeRow({Px(200, 200, 200, 255)});
  auto out = MakeMap(1, 1);
  TSVGFilterBlend(*opaque, *grey, bmNormal, TPoint{0, 0}, TPoint{0, 0}, *out).Execute();
  EXPECT_EQ(out->Row(0)[0], Px(10, 20, 30, 255));
  TSVGFilterBlend(*opaque, *grey, bmMultiply, TPoint{0, 0}, TPoint{0, 0}, *out).Execute();
  // The products are cut, not rounded: 10 * 200 / 255 = 7.84 gives 7 and 30 * 200 / 255 = 23.5
  // gives 23.
  EXPECT_EQ(out->Row(0)[0], Px(7, 15, 23, 255));
}

TEST(CompositeKernel, Operators) {
  struct Case {
    const char* name;
    TSVGCompositeOperator op;
    // Used by the arithmetic operator as k1 * a * b + k2 * a + k3 * b + k4, with channels scaled
    // to 0..1; the other operators are given zeros.
    double k1, k2, k3, k4;
    TSVGPixelRec a, b, expected;
  };
  // The tie case shows both directions: blue is 25.5 and becomes 26, green is 25 + 25.5 = 50.5 and
  // becomes 50. In the huge ratio case each product overflows a double on its own, and infinity
  // minus infinity would lose the positive remainder that has to saturate red and alpha.
  const Case cases[] = {
      {"over", coOver, 0, 0, 0, 0, kA, kB, Px(0, 49, 152, 177)},
      {"in", coIn, 0, 0, 0, 0, kA, kB, Px(0, 0, 50, 50)},
      // Faint results round, so that the faint edge of a shadow keeps its
      // colour (truncated, green 0.82 at alpha 1.5 became black).
      {"in rounds faint pixels", coIn, 0, 0, 0, 0, Px(0, 70, 0, 128), Px(0, 0, 0, 3), Px(0, 1, 0, 2)},
      {"out rounds faint pixels", coOut, 0, 0, 0, 0, Px(0, 70, 0, 128), Px(0, 0, 0, 252), Px(0, 1, 0, 2)},
      {"out", coOut, 0, 0, 0, 0, kA, kB, Px(0, 0, 78, 78)},
      {"atop", coTop, 0, 0, 0, 0, kA, kB, Px(0, 50, 75, 100)},
      {"xor", coXor, 0, 0, 0, 0, kA, kB, Px(0, 50, 103, 128)},
      {"lighter", coLighter, 0, 0, 0, 0, kA, kB, Px(0, 100, 178, 228)},
      {"lighter saturates", coLighter, 0, 0, 0, 0, kA, kA, Px(0, 0, 255, 255)},
      {"arithmetic rounds ties to even", coArithmetic, 0.5, 0.5, 0.25, 0.1, kA, kB, Px(26, 50, 115, 140)},
      {"arithmetic k2 copies in", coArithmetic, 0, 1, 0, 0, kA, kB, kA},
      {"arithmetic k4 is white", coArithmetic, 0, 0, 0, 1, kA, kB, Px(255, 255, 255, 255)},
      {"arithmetic clamps", coArithmetic, 2, 1, 1, 0, kA, kB, Px(0, 100, 228, 255)},
      {"arithmetic negative", coArithmetic, 0, -1, 0, 0, kA, kB, Px(0, 0, 0, 0)},
      {"arithmetic NaN", coArithmetic, std::nan(""), 0, 0, 0, kA, kB, Px(0, 0, 0, 0)},
      // Huge and infinite coefficients: a channel of 0 adds nothing, terms
      // that cancel leave k4, and the rest saturates.
      {"arithmetic huge k saturates", coArithmetic, 1e308, 1e308, 1e308, 1e308, kA, kB, Px(255, 255, 255, 255)},
      {"arithmetic infinite k1 on 0", coArithmetic, kInf, 0, 0, 1, kA, kB, Px(255, 255, 255, 255)},
      {"arithmetic infinite k2 on 0", coArithmetic, 0, -kInf, 0, 1, kA, kB, Px(255, 255, 0, 0)},
      {"arithmetic huge k2 and k3 cancel", coArithmetic, 0, 1e308, -1e308, 1, kA, kA, Px(255, 255, 255, 255)},
      {"arithmetic huge ratios kept", coArithmetic, 0, 1e308, -5e307, 0, kA, kA, Px(0, 0, 255, 255)},
  };
  for (const Case& c : cases) {
    auto in1 = MakeRow({c.a});
    auto in2 = MakeRow({c.b});
    auto out = MakeMap(1, 1, kUntouched);
    TSVGFilterComposite(*in1, *in2, c.op, c.k1, c.k2, c.k3, c.k4, TPoint{0, 0}, TPoint{0, 0}, *out).Execute();
    EXPECT_EQ(out->Row(0)[0], c.expected) << c.name;
  }
}

TEST(TwoInputWalk, CombinesCopiesClearsAndLeavesTheRest) {
  // Pattern per output column: C combined, 1 / 2 copied from that input,
  // 0 cleared, . untouched (outside the box spanned by both inputs).
  struct Case {
    TPoint p1;
    int w1;
    TPoint p2;
    int w2;
    const char* pattern;
  };
  // In the first case in1 covers columns 0..2 and in2 columns 2..3, so they combine only at 2. In
  // the second they cover 0 and 3, and the gap between is cleared because it lies inside the
  // common box. An input without any covered pixel does not widen the box, which is why columns
  // 0..3 stay untouched in the fourth.
  const Case cases[] = {
      {{0, 0}, 3, {-2, 0}, 2, "11C2.."},
      {{0, 0}, 1, {-3, 0}, 1, "1002.."},
      {{-1, 0}, 2, {-1, 0}, 2, ".CC..."},
      {{-4, 0}, 9, {10, 0}, 3, "....11"},  // in2 covers nothing
      {{10, 0}, 3, {0, 5}, 3, "......"},   // neither covers anything
  };
  const TSVGPixelRec a = Px(0, 0, 128, 128);
  const TSVGPixelRec b = Px(0, 100, 50, 100);
  const TSVGPixelRec combined = Px(0, 100, 178, 228);  // lighter
  for (const Case& c : cases) {
    auto in1 = MakeRow(Pixels(c.w1, a));
    auto in2 = MakeRow(Pixels(c.w2, b));
    // The second row lies below both one-row inputs, hence outside the box, and must keep its
    // marker.
    auto out = MakeMap(6, 2, kUntouched);
    TSVGFilterComposite(*in1, *in2, coLighter, 0, 0, 0, 0, c.p1, c.p2, *out).Execute();
    Pixels expected;
    for (const char* p = c.pattern; *p; ++p) {
      expected.push_back(*p == 'C' ? combined : *p == '1' ? a : *p == '2' ? b : *p == '0' ? Px(0, 0, 0, 0)
                                                                                         : kUntouched);
    }
    EXPECT_EQ(RowOf(*out, 0), expected) << c.pattern;
    EXPECT_EQ(RowOf(*out, 1), Pixels(6, kUntouched)) << c.pattern;
  }
}

TEST(TwoInputWalk, SameMapAsBothInputs) {
  auto in = MakeRow({Px(0, 0, 100, 100), Px(0, 0, 0, 0)});
  auto out = MakeMap(2, 1);
  // Reading one map through both inputs must not disturb it: red and alpha simply double to 200.
  TSVGFilterComposite(*in, *in, coLighter, 0, 0, 0, 0, TPoint{0, 0}, TPoint{0, 0}, *out).Execute();
  EXPECT_EQ(RowOf(*out), (Pixels{Px(0, 0, 200, 200), Px(0, 0, 0, 0)}));
  // Shifted by one, output column 0 combines the coloured pixel with the transparent one and keeps
  // its colour. Column 1 lies beyond the second input and copies the transparent pixel, replacing
  // what the first run left there.
  TSVGFilterBlend(*in, *in, bmScreen, TPoint{0, 0}, TPoint{1, 0}, *out).Execute();
  EXPECT_EQ(RowOf(*out), (Pixels{Px(0, 0, 100, 100), Px(0, 0, 0, 0)}));
}

}  // namespace
}  // namespace vekt::render
