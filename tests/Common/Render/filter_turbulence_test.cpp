/*
 * Checks the turbulence generator against a small reference implementation of the same noise, then
 * checks what the reference lacks: stitching, clamping to bounds and extreme parameters. The
 * reference builds its tables from the seed once, in its constructor, and afterwards only reads
 * them, summing octaves of gradient noise for each sample. The generator is likewise set up with
 * all its noise parameters and then asked for raw values through Calc or for finished pixels
 * through CalcPixelOut.
 */
#include "Common/Render/FilterTurbulence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/Common/Render/MapTestUtil.h"
#include "tests/support/CpuTime.h"

namespace vekt::render {
namespace {

using test::Px;

// The noise of the SVG 1.1 specification's reference code, kept close to
// its published form (without stitching).
class TReferenceNoise {
 public:
  // The order of the random draws is part of the result: x then y for 256 gradients of each
  // channel in turn, then the shuffle. One draw more or less changes everything after it.
  explicit TReferenceNoise(long seed) {
    seed = SetupSeed(seed);
    int i = 0;
    for (int k = 0; k < 4; ++k) {
      for (i = 0; i < 256; ++i) {
        lattice[i] = i;
        for (int j = 0; j < 2; ++j) gradient[k][i][j] = double(((seed = Random(seed)) % 512) - 256) / 256;
        const double s = std::sqrt(gradient[k][i][0] * gradient[k][i][0] + gradient[k][i][1] * gradient[k][i][1]);
        gradient[k][i][0] /= s;
        gradient[k][i][1] /= s;
      }
    }
    // i is 256 after the loops above, so this makes 255 swaps, for i from 255 down to 1, and
    // lattice stays a permutation of 0..255.
    while (--i) {
      const int k = lattice[i];
      const int j = static_cast<int>((seed = Random(seed)) % 256);
      lattice[i] = lattice[j];
      lattice[j] = k;
    }
    // Repeats the tables past 256, so that Noise2 can read lattice[i + by0], an index of up to
    // 510, without wrapping it. The last two entries copy 256 and 257, which the first two rounds
    // have already filled.
    for (i = 0; i < 258; ++i) {
      lattice[256 + i] = lattice[i];
      for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < 2; ++j) gradient[k][256 + i][j] = gradient[k][i][j];
      }
    }
  }

  // Each octave doubles the frequency and halves the weight: x = 3 at fx = 0.05 samples 0.15 with
  // weight 1, then 0.3 with weight 1/2. Fractal mode keeps the sign of the noise, the other mode
  // sums magnitudes. No octaves give 0.
  double Turbulence(int channel, double x, double y, double fx, double fy, int octaves, bool fractal) const {
    double sum = 0;
    double vec[2] = {x * fx, y * fy};
    double ratio = 1;
    for (int octave = 0; octave < octaves; ++octave) {
      const double n = Noise2(channel, vec);
      sum += (fractal ? n : std::fabs(n)) / ratio;
      vec[0] *= 2;
      vec[1] *= 2;
      ratio *= 2;
    }
    return sum;
  }

 private:
  // Brings the seed into 1..2147483646, the range Random needs: 0 becomes 1 and -5 becomes 6.
  static long SetupSeed(long seed) {
    if (seed <= 0) seed = -(seed % (2147483647 - 1)) + 1;
    if (seed > 2147483647 - 1) seed = 2147483647 - 1;
    return seed;
  }
  // Computes 16807 * seed modulo 2147483647 by splitting the seed, so that no product exceeds
  // 2147464004 and a 32-bit long is enough. A seed of 0 would get stuck at 2147483647.
  static long Random(long seed) {
    long result = 16807 * (seed % 127773) - 2836 * (seed / 127773);
    if (result <= 0) result += 2147483647;
    return result;
  }
  // Runs from 0 to 1 with zero slope at both ends, so neighbouring cells join without a visible
  // crease.
  static double SCurve(double t) { return t * t * (3. - 2. * t); }
  static double Lerp(double t, double a, double b) { return a + t * (b - a); }

  double Noise2(int channel, const double vec[2]) const {
    // The offset keeps the value positive, so that the cast rounds down: -1.2 becomes 4094.8, cell
    // 254 and fraction 0.8. As a multiple of 256 it does not shift the cell.
    double t = vec[0] + 4096;
    const int bx0 = static_cast<int>(t) & 255;
    const int bx1 = (bx0 + 1) & 255;
    const double rx0 = t - static_cast<int>(t);
    const double rx1 = rx0 - 1.0;
    t = vec[1] + 4096;
    const int by0 = static_cast<int>(t) & 255;
    const int by1 = (by0 + 1) & 255;
    const double ry0 = t - static_cast<int>(t);
    const double ry1 = ry0 - 1.0;
    // Chaining two lookups, first by column and then by row, picks a gradient for each of the
    // cell's four corners.
    const int i = lattice[bx0];
    const int j = lattice[bx1];
    const int b00 = lattice[i + by0], b10 = lattice[j + by0], b01 = lattice[i + by1], b11 = lattice[j + by1];
    const double sx = SCurve(rx0), sy = SCurve(ry0);
    // Each corner contributes its gradient times the offset from that corner; the four values are
    // blended along x, then along y.
    const double* q = gradient[channel][b00];
    double u = rx0 * q[0] + ry0 * q[1];
    q = gradient[channel][b10];
    double v = rx1 * q[0] + ry0 * q[1];
    const double a = Lerp(sx, u, v);
    q = gradient[channel][b01];
    u = rx0 * q[0] + ry1 * q[1];
    q = gradient[channel][b11];
    v = rx1 * q[0] + ry1 * q[1];
    const double b = Lerp(sx, u, v);
    return Lerp(sy, a, b);
  }

  int lattice[514] = {};
  double gradient[4][514][2] = {};
};

TEST(Turbulence, MatchesTheReferenceNoiseAtSamplePoints) {
  struct Case {
    int seed;
    double fx, fy;
    int octaves;
    bool fractal;
  };
  const Case cases[] = {{0, 0.05, 0.05, 1, false}, {7, 0.013, 0.2, 4, true},  {-5, 0.5, 0.5, 3, false},
                        {1234567, 0.1, 0.03, 6, true}};
  // Includes whole, fractional and negative coordinates. At (0, 0) every offset that counts is
  // zero, so the noise is 0 there.
  const double points[][2] = {{0, 0}, {3, 4}, {17.25, 91.5}, {250, 13}, {1000.5, 777}, {-12, 5}};
  for (const Case& c : cases) {
    const TReferenceNoise reference(c.seed);
    const TSVGTurbulenceBuffer noise(c.seed, c.fx, c.fy, c.octaves, c.fractal, false, 0, 0, 100, 100);
    for (const auto& p : points) {
      for (int channel = 0; channel < 4; ++channel) {
        EXPECT_DOUBLE_EQ(noise.Calc(channel, p[0], p[1]),
                         reference.Turbulence(channel, p[0], p[1], c.fx, c.fy, c.octaves, c.fractal))
            << "seed " << c.seed << " at " << p[0] << "," << p[1] << " channel " << channel;
      }
    }
  }
}

TEST(Turbulence, StitchedNoiseRepeatsWithTheTile) {
  // Tile 110 wide at x = 30 and frequency 0.05: 5.5 cells, adjusted to 6 / 110.
  const TSVGTurbulenceBuffer noise(3, 0.05, 0.05, 3, true, true, 30, 20, 110, 70);
  // 6 cells are off by a ratio of 6 / 5.5 = 1.09, 5 cells by 5.5 / 5 = 1.1, so the frequency goes
  // up.
  EXPECT_DOUBLE_EQ(noise.GetAdjBaseFreqX(), 6.0 / 110);
  EXPECT_DOUBLE_EQ(noise.GetAdjBaseFreqY(), 4.0 / 70);  // 3.5 cells: 4 / 70 is nearer by ratio
  const TSVGTurbulenceBuffer plain(3, 0.05, 0.05, 3, true, false, 30, 20, 110, 70);
  // Counts pixels that do change one tile away when stitching is off; without this check, constant
  // noise would pass too.
  int differences = 0;
  // Pixels whose lattice cells lie inside the tile's cells come back one
  // tile further right or down, so that tiles placed side by side join
  // without a seam.
  for (double y = 20; y < 52; y += 5) {
    for (double x = 30; x < 110; x += 3) {
      EXPECT_EQ(noise.CalcPixelOut(x + 110, y), noise.CalcPixelOut(x, y)) << x << "," << y;
      EXPECT_EQ(noise.CalcPixelOut(x, y + 70), noise.CalcPixelOut(x, y)) << x << "," << y;
      differences += plain.CalcPixelOut(x + 110, y) == plain.CalcPixelOut(x, y) ? 0 : 1;
    }
  }
  EXPECT_GT(differences, 0);  // without stitching it does not repeat
}

// Seeds 0 and 1, and likewise -5 and 6, are normalised to the same starting value and must give
// identical noise.
TEST(Turbulence, SeedsOctavesAndClampedSamples) {
  const TSVGTurbulenceBuffer seed0(0, 0.1, 0.1, 2, false, false, 0, 0, 10, 10);
  const TSVGTurbulenceBuffer seed1(1, 0.1, 0.1, 2, false, false, 0, 0, 10, 10);
  const TSVGTurbulenceBuffer seedMinus5(-5, 0.1, 0.1, 2, false, false, 0, 0, 10, 10);
  const TSVGTurbulenceBuffer seed6(6, 0.1, 0.1, 2, false, false, 0, 0, 10, 10);
  for (double x : {1.5, 7.0, 33.0}) {
    EXPECT_EQ(seed0.CalcPixelOut(x, 2), seed1.CalcPixelOut(x, 2));
    EXPECT_EQ(seedMinus5.CalcPixelOut(x, 2), seed6.CalcPixelOut(x, 2));
  }
  EXPECT_NE(seed0.CalcPixelOut(7, 2), seed6.CalcPixelOut(7, 2));

  // With no octaves the sum is 0, which fractal mode maps to the middle level, 128, and the other
  // mode to 0.
  EXPECT_EQ(TSVGTurbulenceBuffer(4, 0.1, 0.1, 0, true, false, 0, 0, 1, 1).CalcPixelOut(3, 3), Px(128, 128, 128, 128));
  EXPECT_EQ(TSVGTurbulenceBuffer(4, 0.1, 0.1, 0, false, false, 0, 0, 1, 1).CalcPixelOut(3, 3), Px(0, 0, 0, 0));

  TSVGTurbulenceBuffer clamped(4, 0.1, 0.1, 1, true, false, 0, 0, 1, 1);
  // The bounds are left, top, right, bottom, with the right side exclusive: x = 2 is inside, 1.9
  // and 5 are outside.
  clamped.SetBoundsRect({2, 2, 5, 5});
  EXPECT_EQ(clamped.CalcPixelOutClamped(1.9, 3), Px(0, 0, 0, 0));
  EXPECT_EQ(clamped.CalcPixelOutClamped(5, 3), Px(0, 0, 0, 0));
  EXPECT_EQ(clamped.CalcPixelOutClamped(2, 3), clamped.CalcPixelOut(2, 3));
  EXPECT_EQ(clamped.GetPixel(2, 3), 0u);
  EXPECT_EQ(clamped.PixelOut(2, 3), clamped.CalcPixelOut(2, 3));
}

// A billion octaves can meet the time limit only if the generator caps the work per sample. The y
// coordinates reach 4.9e11, far beyond an int, so the reference class cannot serve for comparison
// here.
TEST(Turbulence, HostileParametersEndQuicklyWithDefinedPixels) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double frequencies[] = {nan, 1e300, -1e300, std::numeric_limits<double>::infinity(), 0};
  const testing_support::TCpuStopwatch work;
  for (double f : frequencies) {
    for (bool stitch : {false, true}) {
      const TSVGTurbulenceBuffer noise(INT32_MIN, f, 0.1, 1'000'000'000, true, stitch, f, 0, f, 0);
      for (int x = 0; x < 50; ++x) (void)noise.CalcPixelOut(x, x * 1e10);
    }
  }
  EXPECT_LT(work.Seconds(), 2);
}

}  // namespace
}  // namespace vekt::render
