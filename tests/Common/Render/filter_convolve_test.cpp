/*
 * Checks the convolution kernels on maps small enough to work out by hand. A test fills an input
 * map, builds a kernel from the matrix, its order, the target cell and an edge mode, executes it
 * into a separate output map and compares the pixels. Outputs prefilled with a marker show when a
 * kernel refused to run. The last test drives the underlying walk with its own callbacks, one per
 * matrix cell and one per finished pixel.
 */
#include "Common/Render/FilterConvolve.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/Common/Render/MapTestUtil.h"
#include "tests/support/CpuTime.h"

namespace vekt::render {
namespace {

using test::MakeMap;
using test::MakeRow;
using test::Pixels;
using test::Px;
using test::RowOf;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A marker that the cases here do not produce, so a pixel the kernel skipped can be told from one
// it computed or cleared.
const TSVGPixelRec kUntouched = Px(1, 2, 3, 4);

// Opaque grey levels (premultiplied: colour equals the level).
Pixels Greys(std::initializer_list<int> levels) {
  Pixels result;
  for (int v : levels) result.push_back(Px(v, v, v, 255));
  return result;
}

struct TConvolveCase {
  const char* name;
  TSVGNumberArray matrix;
  double divisor;
  double bias;
  TSVGEdgeMode edge;
  bool preserveAlpha;
  Pixels expected;
};

TEST(ConvolveMatrix, EdgeModesDivisorBiasAndPreserveAlpha) {
  // One row (10, 20, 30), order 3 x 1, target x 1. The matrix is applied
  // rotated: its first value weights the right-hand neighbour.
  const Pixels input = Greys({10, 20, 30});
  // For {1, 0, 0} the last pixel has no right-hand neighbour: duplicate repeats 30, wrap takes 10
  // from the start. For the mean, the edges give (10 + 10 + 20) / 3 = 13.3 and (20 + 30 + 30) / 3
  // = 26.7, rounded to 13 and 27. A NaN bias zeroes all channels, alpha included, whereas a NaN
  // divisor is replaced by 1.
  const TConvolveCase cases[] = {
      {"duplicate", {1, 0, 0}, 1, 0, emDuplicate, false, Greys({20, 30, 30})},
      {"wrap", {1, 0, 0}, 1, 0, emWrap, false, Greys({20, 30, 10})},
      // Beyond the end nothing is read: alpha 0, colour clamped to it.
      {"none", {1, 0, 0}, 1, 0, emNone, false, {Px(20, 20, 20, 255), Px(30, 30, 30, 255), Px(0, 0, 0, 0)}},
      {"left neighbour", {0, 0, 1}, 1, 0, emDuplicate, false, Greys({10, 10, 20})},
      // (10 + 20 + 30) / 3 in the middle; the edges repeat their pixel.
      {"mean", {1, 1, 1}, 3, 0, emDuplicate, false, Greys({13, 20, 27})},
      // Alpha 255 * 2 / 4 + 0.25 * 255 = 191; colour (2 * level) / 4 + 63.75.
      {"divisor and bias", {0, 2, 0}, 4, 0.25, emDuplicate, false,
       {Px(69, 69, 69, 191), Px(74, 74, 74, 191), Px(79, 79, 79, 191)}},
      {"divisor 0 is 1", {0, 1, 0}, 0, 0, emDuplicate, false, input},
      {"NaN divisor is 1", {0, 1, 0}, kNaN, 0, emDuplicate, false, input},
      {"NaN bias", {0, 1, 0}, 1, kNaN, emDuplicate, false, Pixels(3, Px(0, 0, 0, 0))},
  };
  for (const TConvolveCase& c : cases) {
    auto in = MakeRow(input);
    auto out = MakeMap(3, 1, kUntouched);
    // In the argument list the row value precedes the column value: target y 0, x 1, then order y
    // 1, x 3.
    TSVGFilterConvolveMatrix(*in, c.preserveAlpha, c.edge, 0, 1, c.bias, c.divisor, 1, 3, c.matrix, *out).Execute();
    EXPECT_EQ(RowOf(*out), c.expected) << c.name;
  }
}

TEST(ConvolveMatrix, PreserveAlphaKeepsTheSourceAlphaAndClampsColourTo255) {
  auto in = MakeRow({Px(100, 50, 10, 120), Px(100, 50, 10, 120)});
  auto out = MakeMap(2, 1);
  // The red-most value 100 * 3 = 300 stops at 255, not at the alpha of 120; with preserved alpha a
  // colour may exceed it.
  TSVGFilterConvolveMatrix(*in, true, emDuplicate, 0, 0, 0, 1, 1, 1, {3}, *out).Execute();
  EXPECT_EQ(RowOf(*out), Pixels(2, Px(255, 150, 30, 120)));

  // Without it, colour is clamped to the computed alpha.
  TSVGFilterConvolveMatrix(*in, false, emDuplicate, 0, 0, 0, 1, 1, 1, {1}, *out).Execute();
  EXPECT_EQ(RowOf(*out), Pixels(2, Px(100, 50, 10, 120)));
  auto bright = MakeRow({Px(200, 90, 10, 100)});
  auto one = MakeMap(1, 1);
  // The input colour 200 is already above its alpha of 100, so even a matrix that copies pixels
  // brings it down to 100.
  TSVGFilterConvolveMatrix(*bright, false, emDuplicate, 0, 0, 0, 1, 1, 1, {1}, *one).Execute();
  EXPECT_EQ(one->Row(0)[0], Px(100, 90, 10, 100));
}

TEST(ConvolveMatrix, CornerWithEdgeModeNoneSumsTheCoveredPixels) {
  auto in = MakeMap(3, 3);
  int level = 10;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x, level += 10) in->Row(y)[x] = Px(level, level, level, 255);
  }
  auto out = MakeMap(3, 3);
  // The divisor stays 9 at the borders. It is not reduced to the four pixels the corner covers, so
  // corners come out darker than their mean of 30.
  TSVGFilterConvolveMatrix(*in, true, emNone, 1, 1, 0, 9, 3, 3, TSVGNumberArray(9, 1), *out).Execute();
  // Corner (0, 0) covers 10, 20, 40, 50: 120 / 9 = 13.3.
  EXPECT_EQ(out->Row(0)[0], Px(13, 13, 13, 255));
  // The centre covers all nine: 450 / 9.
  EXPECT_EQ(out->Row(1)[1], Px(50, 50, 50, 255));
}

TEST(ConvolveMatrix, UnusableParametersLeaveTheOutputAlone) {
  struct Case {
    const char* name;
    int orderX, orderY, targetX, targetY;
    size_t length;
  };
  // The matrix must hold exactly order x * order y values, and the order must be positive and fit
  // the map. Order 0 is refused although its product matches the empty matrix. For the huge order
  // the product is 2^60, which would be 0 in 32 bits.
  const Case cases[] = {
      {"order wider than the map", 3, 1, 1, 0, 3},
      {"target at the order", 2, 1, 2, 0, 2},
      {"negative target", 2, 1, -1, 0, 2},
      {"order 0", 0, 1, 0, 0, 0},
      {"negative order", -2, 1, 0, 0, 2},
      {"matrix too short", 2, 1, 0, 0, 1},
      {"matrix too long", 2, 1, 0, 0, 3},
      {"huge order", 1 << 30, 1 << 30, 0, 0, 4},
  };
  for (const Case& c : cases) {
    auto in = MakeRow(Greys({10, 20}));
    auto out = MakeMap(2, 1, kUntouched);
    TSVGFilterConvolveMatrix kernel(*in, false, emDuplicate, c.targetY, c.targetX, 0, 1, c.orderY, c.orderX,
                                    TSVGNumberArray(c.length, 1), *out);
    EXPECT_FALSE(kernel.CanRun()) << c.name;
    // Executed despite the refusal, because Execute itself has to honour CanRun.
    kernel.Execute();
    EXPECT_EQ(RowOf(*out), Pixels(2, kUntouched)) << c.name;
  }

  // A kernel that would visit more than 2^30 cells is refused at once.
  auto in = MakeMap(600, 600);
  auto out = MakeMap(600, 600, kUntouched);
  // Started before the constructor, so its checks count towards the time too. The work asked for
  // is 600 * 600 * 64 * 64, about 1.47 * 10^9 cells against a limit of about 1.07 * 10^9, while
  // the order alone would fit the map.
  const testing_support::TCpuStopwatch work;
  TSVGFilterConvolveMatrix kernel(*in, false, emNone, 0, 0, 0, 1, 64, 64, TSVGNumberArray(64 * 64, 1), *out);
  EXPECT_FALSE(kernel.CanRun());
  kernel.Execute();
  EXPECT_LT(work.Seconds(), 1);
  EXPECT_EQ(out->Row(300)[300], kUntouched);
}

TEST(ConvolveWalk, GenericCallbacksSeeEveryCellOnce) {
  auto in = MakeMap(4, 3, Px(1, 0, 0, 0));
  auto out = MakeMap(4, 3);
  int cells = 0;
  // The cell callback counts valid matrix indices 0..5 and the pixel callback stores and resets
  // the count, so each output pixel starts from 0. An index out of range adds 1000; five good
  // cells and one bad one give 1005, stored as 237 in 8 bits instead of 6.
  TSVGFilterConvolve walk(
      *in, [&](const TSVGPixelRec*, int m) { cells += m >= 0 && m < 6 ? 1 : 1000; },
      [&](const TSVGPixelRec*, TSVGPixelRec* pout) {
        pout->A = static_cast<uint8_t>(cells);
        cells = 0;
      },
      emWrap, 1, 2, 2, 3, *out);
  walk.Execute();
  // Wrapping, every one of the 3 x 2 cells reads a pixel at every position.
  for (int y = 0; y < 3; ++y) EXPECT_EQ(RowOf(*out, y), Pixels(4, Px(0, 0, 0, 6)));
}

}  // namespace
}  // namespace vekt::render
