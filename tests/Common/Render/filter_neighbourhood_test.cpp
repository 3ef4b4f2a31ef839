// Gaussian blur and morphology against direct computations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "Common/Render/FilterBlur.h"
#include "Common/Render/FilterMorphology.h"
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
constexpr double kInf = std::numeric_limits<double>::infinity();

// Channel c of pixel (x, y).
int Channel(const TSVGMapData& map, int x, int y, int c) {
  return reinterpret_cast<const uint8_t*>(map.Row(y) + x)[c];
}

// A premultiplied test picture: a grey opaque square and a half-transparent
// red bar on transparent black.
std::unique_ptr<TSVGMapData> Picture(int size) {
  auto map = MakeMap(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (x >= size / 3 && x < size / 2 && y >= size / 3 && y < 2 * size / 3) map->Row(y)[x] = Px(90, 90, 90, 255);
      if (y == size / 4 && x >= 2 && x < size - 2) map->Row(y)[x] = Px(0, 0, 128, 128);
    }
  }
  return map;
}

// Normalised Gaussian weights over -r..r.
std::vector<double> GaussianKernel(double sigma, int r) {
  std::vector<double> k(static_cast<size_t>(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[static_cast<size_t>(i + r)] = std::exp(-i * i / (2 * sigma * sigma));
  for (double& v : k) v /= sum;
  return k;
}

// The five centred boxes of a deviation: odd sizes w and w + 2 (w at or
// below sqrt(12 sigma^2 / 5) + 1), as many of w as bring the summed
// variance nearest to sigma^2.
std::vector<int> FiveBoxSizes(double sigma) {
  constexpr int n = 5;
  const double spread = 12 * sigma * sigma;
  int w = static_cast<int>(std::sqrt(spread / n) + 1);
  if (w % 2 == 0) --w;
  const auto error = [&](int count) {
    return std::fabs(count * (w * w - 1) + (n - count) * ((w + 2) * (w + 2) - 1) - spread);
  };
  int best = 0;
  for (int m = 1; m <= n; ++m) {
    if (error(m) <= error(best)) best = m;
  }
  std::vector<int> sizes;
  for (int box = 0; box < n; ++box) sizes.push_back(box < best ? w : w + 2);
  return sizes;
}

// One axis of a blur: a line convolved with centred kernels one after the
// other, each result kept only over the line (transparent black outside).
using TLineBlur = std::vector<std::vector<double>>;

TLineBlur FiveBoxBlur(double sigma) {
  TLineBlur kernels;
  for (int size : FiveBoxSizes(sigma)) kernels.emplace_back(static_cast<size_t>(size), 1.0 / size);
  return kernels;
}

std::vector<double> BlurOneLine(std::vector<double> line, const TLineBlur& kernels) {
  const int n = static_cast<int>(line.size());
  for (const std::vector<double>& k : kernels) {
    const int r = static_cast<int>(k.size() / 2);
    std::vector<double> next(line.size(), 0.0);
    for (int x = 0; x < n; ++x) {
      for (int i = std::max(0, x - r); i <= std::min(n - 1, x + r); ++i) next[x] += k[i - x + r] * line[i];
    }
    line = next;
  }
  return line;
}

// Channel c blurred along x, then along y.
std::vector<double> Convolve(const TSVGMapData& map, const TLineBlur& kx, const TLineBlur& ky, int c) {
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  std::vector<double> result(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y) {
    std::vector<double> row(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) row[x] = Channel(map, x, y, c);
    row = BlurOneLine(row, kx);
    for (int x = 0; x < w; ++x) result[static_cast<size_t>(y * w + x)] = row[x];
  }
  for (int x = 0; x < w; ++x) {
    std::vector<double> column(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) column[y] = result[static_cast<size_t>(y * w + x)];
    column = BlurOneLine(column, ky);
    for (int y = 0; y < h; ++y) result[static_cast<size_t>(y * w + x)] = column[y];
  }
  return result;
}

double WorstDifference(const TSVGMapData& map, const std::vector<double>& expected, int c) {
  double worst = 0;
  for (int y = 0; y < map.GetHeight(); ++y) {
    for (int x = 0; x < map.GetWidth(); ++x) {
      const double diff = std::fabs(Channel(map, x, y, c) - expected[static_cast<size_t>(y * map.GetWidth() + x)]);
      worst = std::max(worst, diff);
    }
  }
  return worst;
}

TEST(GaussianBlur, MatchesTheDirectConvolutionWithinTwoLevels) {
  // Deviations from 2 on use five boxes (of one size or of two), each pass
  // rounded to whole levels. The picture's bar runs close to the map's left
  // and right ends, where the boxes lose what they spread beyond the map.
  const double deviations[][2] = {{2, 2}, {2.5, 2.5}, {3, 3}, {5, 2}, {10, 10}};
  auto blur = [](double sigma) { return FiveBoxBlur(sigma); };
  auto gaussian = [](double sigma) { return TLineBlur{GaussianKernel(sigma, static_cast<int>(std::ceil(5 * sigma)))}; };
  for (const auto& d : deviations) {
    auto source = Picture(72);
    const auto original = source->CreateCopy();
    auto dest = MakeMap(72, 72);
    SVGGaussianBlur4(*source, *dest, d[0], d[1]);
    // Away from the map's ends the boxes stay within 5 % of full scale of
    // the true Gaussian.
    auto framed = MakeMap(72 + 200, 72 + 200);
    for (int y = 0; y < 72; ++y) std::copy_n(original->Row(y), 72, framed->Row(y + 100) + 100);
    auto framedSource = framed->CreateCopy();
    auto framedDest = MakeMap(72 + 200, 72 + 200);
    SVGGaussianBlur4(*framedSource, *framedDest, d[0], d[1]);
    for (int c = 0; c < 4; ++c) {
      const std::string where = "deviation " + std::to_string(d[0]) + "," + std::to_string(d[1]) + " channel " +
                                std::to_string(c);
      EXPECT_LE(WorstDifference(*dest, Convolve(*original, blur(d[0]), blur(d[1]), c), c), 2.0) << where;
      EXPECT_LE(WorstDifference(*framedDest, Convolve(*framed, gaussian(d[0]), gaussian(d[1]), c), c), 0.05 * 255)
          << where;
    }
  }
}

// A half-plane's edge rises as the Gaussian's integral: its slope, the
// blur's kernel, spreads by the deviation. Boxes of one size rounded from
// the deviation spread up to a tenth too little; the widths the boxes take
// may spread a few percent more than asked.
TEST(GaussianBlur, EdgeSpreadsAsTheDeviationAsks) {
  for (double sigma : {5.0, 6.0, 8.0}) {
    auto source = MakeMap(200, 1);
    for (int x = 100; x < 200; ++x) source->Row(0)[x] = Px(255, 255, 255, 255);
    auto dest = MakeMap(200, 1);
    SVGGaussianBlur4(*source, *dest, sigma, 0);
    double mass = 0;
    double first = 0;
    double second = 0;
    // The slope near the map's right end (where the half-plane stops) is left out.
    for (int x = 51; x < 150; ++x) {
      const double slope = dest->Row(0)[x].A - dest->Row(0)[x - 1].A;
      mass += slope;
      first += slope * x;
      second += slope * x * x;
    }
    const double spread = std::sqrt(second / mass - (first / mass) * (first / mass));
    EXPECT_GE(spread, 0.98 * sigma) << sigma;
    EXPECT_LE(spread, 1.06 * sigma) << sigma;
  }
}

// The faint outer edge, where one level of alpha decides whether a pixel
// shows its colour at all, fades level by level as other renderers draw it.
TEST(GaussianBlur, FaintEdgeFadesAsOtherRenderersDrawIt) {
  auto source = MakeMap(80, 1);
  for (int x = 40; x < 80; ++x) source->Row(0)[x] = Px(255, 255, 255, 255);
  auto dest = MakeMap(80, 1);
  SVGGaussianBlur4(*source, *dest, 3, 0);
  const int expected[] = {0, 2, 4, 10, 20, 35, 56, 82, 112, 143, 173, 199, 220, 235};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(dest->Row(0)[31 + i].A, expected[i]) << 31 + i;
}

// Pixels outside the map are transparent, and each box drops what it
// spreads beyond the map: a picture cut by the map's end (a filter region
// through a shape) fades there as other renderers draw it, well below the
// half that one Gaussian over the cut picture gives.
TEST(GaussianBlur, BoxesDropWhatTheySpreadBeyondTheMap) {
  auto row = MakeMap(192, 1, Px(255, 255, 255, 255));
  auto blurred = MakeMap(192, 1);
  SVGGaussianBlur4(*row, *blurred, 6, 0);
  const int expected[] = {79, 99, 120, 142, 164, 187, 202, 216, 227, 236, 242, 247, 250, 252, 253, 254};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(blurred->Row(0)[i].A, expected[i]) << i;
    EXPECT_EQ(blurred->Row(0)[191 - i].A, expected[i]) << 191 - i;
  }
}

// Below a deviation of 2 (on both axes, or on one next to boxes on the
// other) the blur is the recursive filter other renderers take for small
// deviations: an opaque edge blurred by 1.5 fades level by level as theirs
// does, the interior stays a level below opaque (the filter's result is cut
// to whole levels, not rounded), and the map's edges extend by their own
// pixels, so a map filled to its edges stays filled to them. Away from the
// map's edges it keeps within 6 % of full scale of the true Gaussian.
TEST(GaussianBlur, SmallDeviationsRunTheRecursiveFilter) {
  auto edge = MakeMap(60, 60);
  for (int y = 0; y < 60; ++y) std::fill_n(edge->Row(y) + 30, 30, Px(255, 255, 255, 255));
  auto edgeBlurred = MakeMap(60, 60);
  SVGGaussianBlur4(*edge, *edgeBlurred, 1.5, 1.5);
  const int expected[] = {0, 0, 0, 1, 3, 11, 34, 85, 169, 220, 243, 251, 253, 254, 254};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(edgeBlurred->Row(30)[22 + i].A, expected[i]) << 22 + i;

  auto full = MakeMap(20, 20, Px(255, 255, 255, 255));
  auto fullBlurred = MakeMap(20, 20);
  SVGGaussianBlur4(*full, *fullBlurred, 1.5, 1.5);
  for (const auto& [x, y] : {std::pair{10, 10}, std::pair{0, 10}, std::pair{0, 0}, std::pair{19, 19}})
    EXPECT_EQ(fullBlurred->Row(y)[x], Px(254, 254, 254, 254)) << x << "," << y;
  // A tiny deviation leaves the picture as it was, not transparent or
  // brighter: the filter's gain must not be lost to rounding.
  for (const double tiny : {1e-3, 1e-5, 1e-9}) {
    auto colour = MakeMap(20, 20, Px(50, 100, 200, 153));
    auto colourBlurred = MakeMap(20, 20);
    SVGGaussianBlur4(*colour, *colourBlurred, tiny, tiny);
    const TSVGPixelRec p = colourBlurred->Row(10)[10];
    EXPECT_NEAR(p.B, 50, 1) << tiny;
    EXPECT_NEAR(p.G, 100, 1) << tiny;
    EXPECT_NEAR(p.R, 200, 1) << tiny;
    EXPECT_NEAR(p.A, 153, 1) << tiny;
  }

  const double deviations[][2] = {{0.5, 0.5}, {1, 1.5}, {1.5, 7}, {0.7, 0}};
  auto gaussian = [](double sigma) { return TLineBlur{GaussianKernel(sigma, static_cast<int>(std::ceil(5 * sigma)))}; };
  for (const auto& d : deviations) {
    auto framed = MakeMap(72 + 200, 72 + 200);
    const auto picture = Picture(72);
    for (int y = 0; y < 72; ++y) std::copy_n(picture->Row(y), 72, framed->Row(y + 100) + 100);
    const auto original = framed->CreateCopy();
    auto dest = MakeMap(72 + 200, 72 + 200);
    SVGGaussianBlur4(*framed, *dest, d[0], d[1]);
    for (int c = 0; c < 4; ++c) {
      EXPECT_LE(WorstDifference(*dest, Convolve(*original, gaussian(d[0]), gaussian(d[1]), c), c), 0.06 * 255)
          << "deviation " << d[0] << "," << d[1] << " channel " << c;
    }
  }
}

TEST(GaussianBlur, DeviationPerAxis) {
  auto dot = [] {
    auto map = MakeMap(15, 15);
    map->Row(7)[7] = Px(255, 255, 255, 255);
    return map;
  };
  struct Case {
    double sx, sy;
    bool spreadsX, spreadsY;
  };
  const Case cases[] = {
      {0, 0, false, false},   {3, 0, true, false},   {0, 3, false, true},  {-1, 3, false, true},
      {3, -1, true, false},  {kNaN, 1, false, true},   {-2, -2, false, false}, {1.2, 2.4, true, true},
  };
  for (const Case& c : cases) {
    auto source = dot();
    auto dest = MakeMap(15, 15, Px(9, 9, 9, 9));
    SVGGaussianBlur4(*source, *dest, c.sx, c.sy);
    EXPECT_EQ(dest->Row(7)[9].A > 0, c.spreadsX) << c.sx << "," << c.sy;
    EXPECT_EQ(dest->Row(9)[7].A > 0, c.spreadsY) << c.sx << "," << c.sy;
    EXPECT_EQ(dest->Row(9)[9].A > 0, c.spreadsX && c.spreadsY) << c.sx << "," << c.sy;
    if (!c.spreadsX && !c.spreadsY) {
      EXPECT_EQ(dest->Row(7)[7], Px(255, 255, 255, 255));
    }
  }
}

TEST(GaussianBlur, HugeDeviationsEndQuicklyAndSpreadToNothing) {
  for (double sigma : {1e5, 1e6, 1e300, kInf}) {
    auto source = MakeMap(300, 200, Px(255, 255, 255, 255));
    auto dest = MakeMap(300, 200, Px(1, 2, 3, 4));
    const testing_support::TCpuStopwatch work;
    SVGGaussianBlur4(*source, *dest, sigma, sigma);
    EXPECT_LT(work.Seconds(), 2);
    EXPECT_EQ(dest->Row(100)[150], Px(0, 0, 0, 0)) << sigma;
  }
}

TEST(GaussianBlur, MapsOfDifferentSizesRaise) {
  auto source = MakeMap(4, 4);
  auto dest = MakeMap(4, 5);
  EXPECT_THROW(SVGGaussianBlur4(*source, *dest, 1, 1), Exception);
}

// The direct rule: the extreme of every channel over the clipped window.
Pixels DirectMorphology(const TSVGMapData& map, bool dilate, int rx, int ry) {
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  Pixels result;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t v[4];
      for (int c = 0; c < 4; ++c) {
        int best = dilate ? 0 : 255;
        for (int j = std::max(0, y - ry); j <= std::min(h - 1, y + ry); ++j) {
          for (int i = std::max(0, x - rx); i <= std::min(w - 1, x + rx); ++i) {
            best = dilate ? std::max(best, Channel(map, i, j, c)) : std::min(best, Channel(map, i, j, c));
          }
        }
        v[c] = static_cast<uint8_t>(best);
      }
      result.push_back(Px(v[0], v[1], v[2], v[3]));
    }
  }
  return result;
}

Pixels AllPixels(const TSVGMapData& map) {
  Pixels result;
  for (int y = 0; y < map.GetHeight(); ++y) {
    const Pixels row = RowOf(map, y);
    result.insert(result.end(), row.begin(), row.end());
  }
  return result;
}

TEST(Morphology, ErodeAndDilateOverClippedWindows) {
  const Pixels row = {Px(0, 0, 0, 10), Px(0, 0, 0, 200), Px(0, 0, 0, 200), Px(0, 0, 0, 10)};
  auto in = MakeRow(row);
  auto out = MakeMap(4, 1);
  SVGMorphology(*in, *out, false, 1, 0);
  EXPECT_EQ(RowOf(*out), Pixels(4, Px(0, 0, 0, 10)));
  SVGMorphology(*in, *out, true, 1, 0);
  EXPECT_EQ(RowOf(*out), Pixels(4, Px(0, 0, 0, 200)));

  // Pseudo-random bytes in every channel, many radii, both modes.
  auto map = MakeMap(37, 23);
  unsigned state = 12345;
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 37; ++x) {
      state = state * 1103515245 + 12345;
      map->Row(y)[x].SetColor(state ^ (state >> 13));
    }
  }
  const int radii[][2] = {{1, 1}, {0, 2}, {3, 0}, {2, 5}, {7, 3}, {18, 11}, {36, 22}, {100, 1}};
  for (const auto& r : radii) {
    for (bool dilate : {false, true}) {
      auto dest = MakeMap(37, 23);
      SVGMorphology(*map, *dest, dilate, r[0], r[1]);
      EXPECT_EQ(AllPixels(*dest), DirectMorphology(*map, dilate, r[0], r[1]))
          << r[0] << "," << r[1] << (dilate ? " dilate" : " erode");
    }
  }
}

TEST(Morphology, NoRadiusWritesNothingAndHugeRadiiCostNothing) {
  auto in = MakeRow({Px(1, 1, 1, 1), Px(9, 9, 9, 9)});
  for (const auto& r : {std::pair{0, 0}, std::pair{-1, 3}, std::pair{3, -1}}) {
    auto out = MakeMap(2, 1, Px(5, 5, 5, 5));
    SVGMorphology(*in, *out, true, r.first, r.second);
    EXPECT_EQ(RowOf(*out), Pixels(2, Px(5, 5, 5, 5)));
  }

  auto big = MakeMap(1000, 1000, Px(0, 0, 0, 0));
  big->Row(500)[500] = Px(7, 7, 7, 7);
  auto out = MakeMap(1000, 1000);
  const testing_support::TCpuStopwatch work;
  SVGMorphology(*big, *out, true, 1'000'000'000, 1'000'000'000);
  EXPECT_LT(work.Seconds(), 2);
  EXPECT_EQ(out->Row(0)[0], Px(7, 7, 7, 7));
  EXPECT_EQ(out->Row(999)[999], Px(7, 7, 7, 7));
}

}  // namespace
}  // namespace vekt::render
