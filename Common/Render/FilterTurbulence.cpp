/*
 * Computes four channels of gradient noise at a point, summed over octaves and turned into a
 * pixel. A seed fills the lattice selector and gradient tables, while the base frequencies, tile
 * and stitching flag yield adjusted frequencies and wrap limits. CalcPixelOut asks Calc for each
 * channel, and Calc sums Noise2 over octaves of doubled frequency. These evaluations only read the
 * tables and derived values, so both must be current beforehand; the constructor and the setters
 * see to that.
 */
#include "Common/Render/FilterTurbulence.h"

#include <algorithm>
#include <cmath>

namespace vekt::render {

namespace {

constexpr int64_t kRandM = 2147483647;  // 2^31 - 1
constexpr int64_t kRandA = 16807;
constexpr int64_t kRandQ = 127773;  // m / a
constexpr int64_t kRandR = 2836;    // m % a
constexpr int kLatticeMask = 0xFF;
constexpr int64_t kPerlinN = 0x1000;
// Lattice coordinates and stitch values stay within this magnitude, so
// that no conversion or doubling overflows; noise that far out of any real
// document's range reads as 0.
constexpr double kMaxLattice = 4503599627370496.0;  // 2^52
constexpr int64_t kMaxStitch = int64_t{1} << 60;

// Brings a seed into 1..kRandM - 1, the range Random needs: 0 becomes 1, -5 becomes 6, and kRandM
// becomes kRandM - 1. A 0 would make Random return kRandM and then stick there.
int64_t SetupSeed(int64_t aSeed) noexcept {
  if (aSeed <= 0) aSeed = -(aSeed % (kRandM - 1)) + 1;
  if (aSeed > kRandM - 1) aSeed = kRandM - 1;
  return aSeed;
}

// One step of kRandA * seed mod kRandM, split by quotient and remainder of kRandQ so that the
// intermediate products stay small. Seed 127773 gives 0 - 2836, which the correction lifts to
// 2147480811.
int64_t Random(int64_t aSeed) noexcept {
  int64_t result = kRandA * (aSeed % kRandQ) - kRandR * (aSeed / kRandQ);
  if (result <= 0) result += kRandM;
  return result;
}

// Eases t from 0 to 1 with zero slope at both ends, so the blend shows no crease where lattice
// cells meet.
double SCurve(double t) noexcept { return t * t * (3. - 2. * t); }

// The limits are tested before the cast because converting a double outside the range of int64_t
// is undefined.
int64_t ClampStitch(double aValue) noexcept {
  if (!(aValue > -static_cast<double>(kMaxStitch))) return -kMaxStitch;
  if (!(aValue < static_cast<double>(kMaxStitch))) return aValue != aValue ? 0 : kMaxStitch;
  return static_cast<int64_t>(aValue);
}

// Carries a stitch value to the next octave. A wrap limit includes the kPerlinN offset, which must
// not double: 4096 + 10 gives 2 * 4106 - 4096 = 4116, or 4096 + 20. Widths and heights pass 0 for
// aMinus.
int64_t DoubleStitch(int64_t aValue, int64_t aMinus) noexcept {
  return std::clamp(2 * aValue - aMinus, -kMaxStitch, kMaxStitch);
}

// The adjusted frequency of one axis when stitching: the nearer of the two
// frequencies that fit a whole number of lattice cells into the tile.
double StitchFrequency(double aFreq, double aTileSize) noexcept {
  if (aFreq == 0 || !(aTileSize > 0)) return aFreq;
  const double lo = std::floor(aTileSize * aFreq) / aTileSize;
  const double hi = std::ceil(aTileSize * aFreq) / aTileSize;
  // Nearness is measured as a ratio. A tile of 100 at 0.024 holds 2.4 cells, so lo is 0.02 and hi
  // 0.03; 1.2 < 1.25 picks lo. For a positive frequency with less than one cell in the tile, lo is
  // 0, the left ratio is infinite and hi wins.
  return aFreq / lo < hi / aFreq ? lo : hi;
}

}  // namespace

TSVGTurbulenceBuffer::TSVGTurbulenceBuffer() noexcept {
  FPixelOut = static_cast<TProcPixelOut>(&TSVGTurbulenceBuffer::CalcPixelOut);
}

TSVGTurbulenceBuffer::TSVGTurbulenceBuffer(int aSeed, double aBaseFreqX, double aBaseFreqY, int aOctaves,
                                           bool aFractalSum, bool aStitching, double aTileX, double aTileY,
                                           double aTileWidth, double aTileHeight)
    : TSVGTurbulenceBuffer() {
  // Fields are assigned directly rather than through the setters, so the derived frequencies are
  // computed once, after the last input is in place.
  SetSeed(aSeed);
  FBaseFreqX = aBaseFreqX;
  FBaseFreqY = aBaseFreqY;
  FOctaves = aOctaves;
  FFractalSum = aFractalSum;
  FStitching = aStitching;
  FTileX = aTileX;
  FTileY = aTileY;
  FTileWidth = aTileWidth;
  FTileHeight = aTileHeight;
  CalcAdjBaseFreq();
}

TAlphaColor TSVGTurbulenceBuffer::GetPixel(int, int) const { return 0; }

void TSVGTurbulenceBuffer::SetSeed(int aValue) {
  // An equal seed may be skipped only once the tables have been filled.
  if (FInitialized && aValue == FSeed) return;
  FSeed = aValue;
  Init(aValue);
}

void TSVGTurbulenceBuffer::SetBaseFreqX(double aValue) {
  if (aValue == FBaseFreqX) return;
  FBaseFreqX = aValue;
  CalcAdjBaseFreq();
}

void TSVGTurbulenceBuffer::SetBaseFreqY(double aValue) {
  if (aValue == FBaseFreqY) return;
  FBaseFreqY = aValue;
  CalcAdjBaseFreq();
}

void TSVGTurbulenceBuffer::SetStiching(bool aValue) {
  if (aValue == FStitching) return;
  FStitching = aValue;
  CalcAdjBaseFreq();
}

void TSVGTurbulenceBuffer::SetTileX(double aValue) {
  if (aValue == FTileX) return;
  FTileX = aValue;
  // Without stitching the tile affects no derived value; switching stitching on recalculates with
  // whatever tile is then stored.
  if (FStitching) CalcAdjBaseFreq();
}

void TSVGTurbulenceBuffer::SetTileY(double aValue) {
  if (aValue == FTileY) return;
  FTileY = aValue;
  if (FStitching) CalcAdjBaseFreq();
}

void TSVGTurbulenceBuffer::SetTileWidth(double aValue) {
  if (aValue == FTileWidth) return;
  FTileWidth = aValue;
  if (FStitching) CalcAdjBaseFreq();
}

void TSVGTurbulenceBuffer::SetTileHeight(double aValue) {
  if (aValue == FTileHeight) return;
  FTileHeight = aValue;
  if (FStitching) CalcAdjBaseFreq();
}

// The order of draws is part of the result: X then Y for each gradient, channel after channel,
// then the shuffle, all from one sequence. Reordering them changes the picture a seed gives.
void TSVGTurbulenceBuffer::Init(int aSeed) {
  int64_t seed = SetupSeed(aSeed);
  for (auto& gradients : FGradient) {
    for (int i = 0; i < kLatticeSize; ++i) {
      FLatticeSelector[static_cast<size_t>(i)] = i;
      TGradient& g = gradients[static_cast<size_t>(i)];
      seed = Random(seed);
      // Maps the draw to a multiple of 1 / kLatticeSize in [-1, 1).
      g.X = static_cast<double>(seed % (2 * kLatticeSize) - kLatticeSize) / kLatticeSize;
      seed = Random(seed);
      g.Y = static_cast<double>(seed % (2 * kLatticeSize) - kLatticeSize) / kLatticeSize;
      // Both draws can give 0; such a gradient stays 0 instead of NaN.
      const double length = std::sqrt(g.X * g.X + g.Y * g.Y);
      if (length > 0) {
        g.X /= length;
        g.Y /= length;
      }
    }
  }
  for (int i = kLatticeSize - 1; i > 0; --i) {
    seed = Random(seed);
    std::swap(FLatticeSelector[static_cast<size_t>(i)], FLatticeSelector[static_cast<size_t>(seed % kLatticeSize)]);
  }
  // Repeats the tables past their end so that the sum of a selector value and a masked row can
  // index without another wrap. The last two entries copy ones written at the start of this same
  // loop, so it must run upwards.
  for (size_t i = 0; i < kLatticeSize + 2; ++i) {
    FLatticeSelector[kLatticeSize + i] = FLatticeSelector[i];
    for (auto& gradients : FGradient) gradients[kLatticeSize + i] = gradients[i];
  }
  FInitialized = true;
}

void TSVGTurbulenceBuffer::CalcAdjBaseFreq() {
  if (!FStitching) {
    FAdjBaseFreqX = FBaseFreqX;
    FAdjBaseFreqY = FBaseFreqY;
    return;
  }
  FAdjBaseFreqX = StitchFrequency(FBaseFreqX, FTileWidth);
  FAdjBaseFreqY = StitchFrequency(FBaseFreqY, FTileHeight);
  // The cell count is rounded to a whole number first, since the wrap limit below is built from
  // it. A tile of 100 at 0.02 gives 2.5, cut to 2; with FTileX 0, WrapX is 4098.
  FStitch.Width = ClampStitch(FTileWidth * FAdjBaseFreqX + 0.5);
  FStitch.WrapX = ClampStitch(FTileX * FAdjBaseFreqX + static_cast<double>(kPerlinN + FStitch.Width));
  FStitch.Height = ClampStitch(FTileHeight * FAdjBaseFreqY + 0.5);
  FStitch.WrapY = ClampStitch(FTileY * FAdjBaseFreqY + static_cast<double>(kPerlinN + FStitch.Height));
}

double TSVGTurbulenceBuffer::Noise2(int aChannel, double aX, double aY, const TStitch* aStitch) const {
  // The offset keeps coordinates down to -kPerlinN from going negative, so the casts below round
  // down as a floor would.
  const double tx = aX + kPerlinN;
  const double ty = aY + kPerlinN;
  // Written as negated comparisons so that NaN also ends here, before the casts.
  if (!(std::fabs(tx) < kMaxLattice) || !(std::fabs(ty) < kMaxLattice)) return 0;
  int64_t bx0 = static_cast<int64_t>(tx);
  int64_t by0 = static_cast<int64_t>(ty);
  int64_t bx1 = bx0 + 1;
  int64_t by1 = by0 + 1;
  const double rx0 = tx - static_cast<double>(bx0);
  const double ry0 = ty - static_cast<double>(by0);
  const double rx1 = rx0 - 1.0;
  const double ry1 = ry0 - 1.0;
  // Only the lattice indices wrap; the fractions above keep the true position in the cell. With
  // Width 2 and WrapX 4098, the right corner 4098 becomes 4096 and shares its gradient with the
  // tile's left edge.
  if (aStitch != nullptr) {
    if (bx0 >= aStitch->WrapX) bx0 -= aStitch->Width;
    if (bx1 >= aStitch->WrapX) bx1 -= aStitch->Width;
    if (by0 >= aStitch->WrapY) by0 -= aStitch->Height;
    if (by1 >= aStitch->WrapY) by1 -= aStitch->Height;
  }
  const auto select = [this](int64_t aIndex) { return FLatticeSelector[static_cast<size_t>(aIndex)]; };
  const int i = select(bx0 & kLatticeMask);
  const int j = select(bx1 & kLatticeMask);
  const int64_t y0 = by0 & kLatticeMask;
  const int64_t y1 = by1 & kLatticeMask;
  const auto& g = FGradient[static_cast<size_t>(aChannel)];
  const TGradient& g00 = g[static_cast<size_t>(select(i + y0))];
  const TGradient& g10 = g[static_cast<size_t>(select(j + y0))];
  const TGradient& g01 = g[static_cast<size_t>(select(i + y1))];
  const TGradient& g11 = g[static_cast<size_t>(select(j + y1))];
  const double sx = SCurve(rx0);
  const double sy = SCurve(ry0);
  // Each corner contributes its gradient's dot product with the vector from that corner to the
  // point; the four are blended along x, then along y.
  double u = rx0 * g00.X + ry0 * g00.Y;
  double v = rx1 * g10.X + ry0 * g10.Y;
  const double a = u + sx * (v - u);
  u = rx0 * g01.X + ry1 * g01.Y;
  v = rx1 * g11.X + ry1 * g11.Y;
  const double b = u + sx * (v - u);
  return a + sy * (b - a);
}

double TSVGTurbulenceBuffer::Calc(int aChannel, double aX, double aY) const {
  if (aChannel < 0 || aChannel > 3) return 0;
  // Each call doubles its own copy of the stitch values per octave.
  TStitch stitch = FStitch;
  const TStitch* stitching = FStitching ? &stitch : nullptr;
  double x = aX * FAdjBaseFreqX;
  double y = aY * FAdjBaseFreqY;
  double ratio = 1;
  double sum = 0;
  // An octave count of 0 or less skips the loop and gives a sum of 0.
  const int octaves = std::min(FOctaves, kMaxOctaves);
  for (int octave = 0; octave < octaves; ++octave) {
    const double noise = Noise2(aChannel, x, y, stitching);
    // Octaves weigh 1, 1/2, 1/4 and so on. Taking absolute values keeps the non-fractal sum from
    // going negative.
    sum += (FFractalSum ? noise : std::fabs(noise)) / ratio;
    x *= 2;
    y *= 2;
    ratio *= 2;
    if (stitching != nullptr) {
      stitch.Width = DoubleStitch(stitch.Width, 0);
      stitch.WrapX = DoubleStitch(stitch.WrapX, kPerlinN);
      stitch.Height = DoubleStitch(stitch.Height, 0);
      stitch.WrapY = DoubleStitch(stitch.WrapY, kPerlinN);
    }
  }
  return sum;
}

TSVGPixelRec TSVGTurbulenceBuffer::CalcPixelOut(double aX, double aY) const {
  const auto value = [&](int aChannel) {
    const double sum = Calc(aChannel, aX, aY);
    // A fractal sum is signed and centred, so 0 maps to 127.5; otherwise 0 maps to 0. The same
    // mapping applies to alpha.
    return ClampToByte(FFractalSum ? (sum * 255 + 255) / 2 : sum * 255);
  };
  TSVGPixelRec pixel;
  pixel.R = value(0);
  pixel.G = value(1);
  pixel.B = value(2);
  pixel.A = value(3);
  return pixel;
}

TSVGPixelRec TSVGTurbulenceBuffer::CalcPixelOutClamped(double aX, double aY) const {
  // Right and bottom edges are exclusive, so bounds that touch do not both claim a point.
  if (aX < FBoundsRect.Left || aX >= FBoundsRect.Right || aY < FBoundsRect.Top || aY >= FBoundsRect.Bottom) {
    return TSVGPixelRec{};
  }
  return CalcPixelOut(aX, aY);
}

}  // namespace vekt::render
