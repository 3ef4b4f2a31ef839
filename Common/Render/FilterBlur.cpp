#include "Common/Render/FilterBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Common/Core/GeomUtility.h"
#include "Common/Render/Bitmap.h"
#include "Common/Render/FilterLines.h"

namespace vekt::render {

namespace {

// Below this deviation three boxes are visibly unlike a Gaussian, and an
// exact kernel is still short (at most 13 taps).
constexpr double kExactKernelLimit = 2.0;
// Any larger deviation spreads a map far thinner than one level; the bound
// only keeps the box arithmetic finite.
constexpr double kMaxDeviation = 1e8;
// Box passes of a larger deviation: five come far closer to the bell's
// shape than three (whose tails stop short), at the same cost per pass.
// Odd, so that the result ends in the second line buffer.
constexpr int kBoxCount = 5;

// A box window around element x: x - Before .. x + After.
struct TBox {
  int64_t Before = 0;
  int64_t After = 0;
};

// Elements Lo .. Hi - 1 of a line.
struct TRange {
  int64_t Lo = 0;
  int64_t Hi = 0;
};

struct TAxisBlur {
  bool Active = false;
  // The exact kernel (2r + 1 taps) when not empty, else kBoxCount boxes.
  std::vector<float> Weights;
  TBox Boxes[kBoxCount];
};

TAxisBlur PlanAxis(double aDeviation) {
  TAxisBlur plan;
  if (!(aDeviation > 0)) return plan;
  plan.Active = true;
  const double sigma = std::min(aDeviation, kMaxDeviation);
  if (sigma < kExactKernelLimit) {
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> weights(static_cast<size_t>(2 * radius + 1));
    double sum = 0;
    for (int k = -radius; k <= radius; ++k) {
      const double w = std::exp(-(k * k) / (2 * sigma * sigma));
      weights[static_cast<size_t>(k + radius)] = w;
      sum += w;
    }
    for (double w : weights) plan.Weights.push_back(static_cast<float>(w / sum));
    return plan;
  }
  // Centred boxes of odd sizes w and w + 2, w the odd width at or below
  // sqrt(12 sigma^2 / n) + 1, as many of w as bring the summed variances,
  // (size^2 - 1) / 12 each, nearest to sigma^2. These are the boxes other
  // renderers take: their faint outer edge (where one level of alpha
  // decides the colour of a pixel) comes out as theirs does, at the cost of
  // spreading a little wider than asked at some deviations.
  const double spread = 12 * sigma * sigma;
  constexpr double n = kBoxCount;
  auto lower = static_cast<int64_t>(std::floor(std::sqrt(spread / n) + 1));
  if (lower % 2 == 0) --lower;
  const auto w = static_cast<double>(lower);
  // m boxes of w and n - m of w + 2: m (w^2 - 1) + (n - m) (w^2 + 4w + 3) = spread.
  const double lowerCount = std::round((n * w * w + 4 * n * w + 3 * n - spread) / (4 * w + 4));
  for (int i = 0; i < kBoxCount; ++i) {
    const int64_t size = i < lowerCount ? lower : lower + 2;
    plan.Boxes[i] = TBox{(size - 1) / 2, (size - 1) / 2};
  }
  return plan;
}

// Element x of aOutRange takes the mean of the box window around it over
// the input elements aInRange; everything else counts as 0. Running sums
// make the cost independent of the box size.
void BoxPass(const float* aIn, float* aOut, int aWidth, TRange aInRange, TRange aOutRange, TBox aBox,
             float* aSums) {
  // Float sums stay far within a level: a window sums at most 255 per
  // element, and the rounding of its updates is divided by the box size.
  // Each pass rounds its means to whole levels, as an 8-bit pipeline does,
  // so faint tails fade out as in other renderers. Adding and taking away
  // 1.5 * 2^23 leaves a float no fraction bits, rounding it to the nearest
  // whole (a mean over an odd box is never halfway).
  constexpr float kRound = 12582912.0f;
  const auto scale = static_cast<float>(1.0 / static_cast<double>(aBox.Before + aBox.After + 1));
  const auto inside = [&](int64_t aPosition) { return aPosition >= aInRange.Lo && aPosition < aInRange.Hi; };
  std::fill_n(aSums, aWidth, 0.0f);
  const int64_t first = std::max(aInRange.Lo, aOutRange.Lo - aBox.Before);
  const int64_t last = std::min(aInRange.Hi - 1, aOutRange.Lo + aBox.After);
  for (int64_t i = first; i <= last; ++i) {
    const float* in = aIn + i * aWidth;
    for (int j = 0; j < aWidth; ++j) aSums[j] += in[j];
  }
  for (int64_t x = aOutRange.Lo; x < aOutRange.Hi; ++x) {
    float* out = aOut + x * aWidth;
    for (int j = 0; j < aWidth; ++j) out[j] = (aSums[j] * scale + kRound) - kRound;
    const int64_t enter = x + 1 + aBox.After;
    const int64_t leave = x - aBox.Before;
    if (inside(enter) && inside(leave)) {
      const float* in = aIn + enter * aWidth;
      const float* old = aIn + leave * aWidth;
      for (int j = 0; j < aWidth; ++j) aSums[j] += in[j] - old[j];
    } else if (inside(enter)) {
      const float* in = aIn + enter * aWidth;
      for (int j = 0; j < aWidth; ++j) aSums[j] += in[j];
    } else if (inside(leave)) {
      const float* old = aIn + leave * aWidth;
      for (int j = 0; j < aWidth; ++j) aSums[j] -= old[j];
    }
  }
}

void KernelPass(const float* aIn, float* aOut, TLineShape aShape, const std::vector<float>& aWeights) {
  const int count = aShape.Count;
  const int width = aShape.Width;
  const int radius = static_cast<int>(aWeights.size() / 2);
  for (int x = 0; x < count; ++x) {
    float* out = aOut + static_cast<ptrdiff_t>(x) * width;
    std::fill_n(out, width, 0.0f);
    const int first = std::max(0, x - radius);
    const int last = std::min(count - 1, x + radius);
    for (int k = first; k <= last; ++k) {
      const float w = aWeights[static_cast<size_t>(k - x + radius)];
      const float* in = aIn + static_cast<ptrdiff_t>(k) * width;
      for (int j = 0; j < width; ++j) out[j] += w * in[j];
    }
  }
}

// Blurs the line in aA (elements 0 .. Count - 1); the result ends in aB.
// Every box keeps only what lands on the line: what it spreads beyond the
// ends does not come back in the boxes after it, so where the map ends
// (the edge of the filter region) a blur fades a little faster than the
// exact bell does, as it does in other renderers.
void BlurLine(const TAxisBlur& aPlan, float* aA, float* aB, TLineShape aShape, float* aSums) {
  if (!aPlan.Weights.empty()) {
    KernelPass(aA, aB, aShape, aPlan.Weights);
    return;
  }
  const TRange line{0, aShape.Count};
  for (const TBox& box : aPlan.Boxes) {
    BoxPass(aA, aB, aShape.Width, line, line, box, aSums);
    std::swap(aA, aB);
  }
}

// How many elements away an element still reaches (and is reached by) a
// blur along one axis.
int64_t Reach(const TAxisBlur& aPlan) {
  if (!aPlan.Active) return 0;
  if (!aPlan.Weights.empty()) return static_cast<int64_t>(aPlan.Weights.size() / 2);
  int64_t reach = 0;
  for (const TBox& box : aPlan.Boxes) reach += std::max(box.Before, box.After);
  return reach;
}

// Whether the blur along an axis of aCount elements leaves nothing: its
// first box is so much wider than the line that no window's mean comes near
// half a level, so that pass rounds every element to 0 whatever the line
// holds (the other axis only ever hands on whole levels), and every pass
// after it spreads zeros. The margin keeps the float sums well clear of the
// rounding boundary.
bool SpreadsToNothing(const TAxisBlur& aPlan, int64_t aCount) {
  if (!aPlan.Active || !aPlan.Weights.empty()) return false;
  const int64_t size = aPlan.Boxes[0].Before + aPlan.Boxes[0].After + 1;
  return size / 1024 > aCount;
}

// A blur below kExactKernelLimit on both axes runs as the recursive filter
// other renderers take for small deviations: four causal and anticausal
// passes of a first-order filter along each axis, in double precision over
// the whole map, one channel at a time, the edges extended by their own
// value, and the result cut (not rounded) to whole levels. Its faint outer
// pixels and its interior (a level below opaque) then come out as theirs
// do. Larger maps than this take the exact kernel, which looks the same, so
// that the working copy stays bounded.
constexpr int kRecursiveSteps = 4;
constexpr int64_t kMaxRecursivePixels = int64_t{1} << 22;

struct TRecursiveAxis {
  bool Active = false;
  double Lambda = 1;
  double Nu = 1;
  double BoundaryScale = 1;
};

TRecursiveAxis RecursiveAxis(double aDeviation) {
  TRecursiveAxis axis;
  if (!(aDeviation > 0)) return axis;
  axis.Active = true;
  axis.Lambda = aDeviation * aDeviation / (2.0 * kRecursiveSteps);
  // (1 + 2L - sqrt(1 + 4L)) / 2L, written without the difference of two
  // nearly equal numbers: for a tiny deviation that difference is lost to
  // rounding, and the filter's gain with it (the picture vanished).
  axis.Nu = 2.0 * axis.Lambda / (1.0 + 2.0 * axis.Lambda + std::sqrt(1.0 + 4.0 * axis.Lambda));
  axis.BoundaryScale = 1.0 / (1.0 - axis.Nu);
  return axis;
}

// Whether the axis of aPlan runs as the recursive filter on a map of
// aPixels pixels.
bool Recursive(const TAxisBlur& aPlan, int64_t aPixels) {
  return aPlan.Active && !aPlan.Weights.empty() && aPixels <= kMaxRecursivePixels;
}

// aCount values filtered in place: each step a causal and an anticausal
// pass, each starting from its end value scaled as if the line went on
// with it.
void RecursiveLine(double* aLine, int aCount, const TRecursiveAxis& aAxis) {
  const double nu = aAxis.Nu;
  const int last = aCount - 1;
  for (int step = 0; step < kRecursiveSteps; ++step) {
    aLine[0] *= aAxis.BoundaryScale;
    for (int i = 1; i <= last; ++i) aLine[i] += nu * aLine[i - 1];
    aLine[last] *= aAxis.BoundaryScale;
    for (int i = last; i > 0; --i) aLine[i - 1] += nu * aLine[i];
  }
}

// Every column of aWidth x aHeight values filtered in place as
// RecursiveLine does, a whole row of them at a time so that the sweeps run
// along memory.
void RecursiveColumns(double* aValues, int aWidth, int aHeight, const TRecursiveAxis& aAxis) {
  const double nu = aAxis.Nu;
  const auto row = [&](int aY) { return aValues + static_cast<ptrdiff_t>(aY) * aWidth; };
  for (int step = 0; step < kRecursiveSteps; ++step) {
    for (int i = 0; i < aWidth; ++i) row(0)[i] *= aAxis.BoundaryScale;
    for (int y = 1; y < aHeight; ++y) {
      double* line = row(y);
      const double* before = row(y - 1);
      for (int i = 0; i < aWidth; ++i) line[i] += nu * before[i];
    }
    for (int i = 0; i < aWidth; ++i) row(aHeight - 1)[i] *= aAxis.BoundaryScale;
    for (int y = aHeight - 1; y > 0; --y) {
      double* line = row(y - 1);
      const double* after = row(y);
      for (int i = 0; i < aWidth; ++i) line[i] += nu * after[i];
    }
  }
}

void RecursiveBlur(const TSVGMapData& aSource, TSVGMapData& aDestination, double aDeviationX,
                   double aDeviationY) {
  const int width = aSource.GetWidth();
  const int height = aSource.GetHeight();
  const TRecursiveAxis x = RecursiveAxis(aDeviationX);
  const TRecursiveAxis y = RecursiveAxis(aDeviationY);
  const double scale =
      std::pow(std::sqrt(x.Nu * y.Nu) / std::sqrt(x.Lambda * y.Lambda), 2 * kRecursiveSteps);
  std::vector<double> values(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int channel = 0; channel < 4; ++channel) {
    for (int row = 0; row < height; ++row) {
      const uint8_t* in = reinterpret_cast<const uint8_t*>(aSource.Row(row)) + channel;
      double* out = values.data() + static_cast<size_t>(row) * width;
      for (int i = 0; i < width; ++i) out[i] = in[static_cast<size_t>(i) * 4] / 255.0;
    }
    if (x.Active) {
      for (int row = 0; row < height; ++row) RecursiveLine(values.data() + static_cast<size_t>(row) * width, width, x);
    }
    if (y.Active) RecursiveColumns(values.data(), width, height, y);
    for (int row = 0; row < height; ++row) {
      uint8_t* out = reinterpret_cast<uint8_t*>(aDestination.Row(row)) + channel;
      const double* in = values.data() + static_cast<size_t>(row) * width;
      for (int i = 0; i < width; ++i) {
        const double level = in[i] * scale * 255.0;
        out[static_cast<size_t>(i) * 4] = level >= 255 ? 255 : level > 0 ? static_cast<uint8_t>(level) : 0;
      }
    }
  }
}

void Clear(TSVGMapData& aMap) {
  for (int y = 0; y < aMap.GetHeight(); ++y) std::fill_n(aMap.Row(y), aMap.GetWidth(), TSVGPixelRec{});
}

void CopyPixels(const TSVGMapData& aSource, TSVGMapData& aDestination) {
  for (int y = 0; y < aSource.GetHeight(); ++y) {
    std::copy_n(aSource.Row(y), aSource.GetWidth(), aDestination.Row(y));
  }
}

}  // namespace

bool SVGGaussianBlurClears(double aDeviationX, double aDeviationY, int64_t aWidth, int64_t aHeight) {
  const TAxisBlur planX = PlanAxis(aDeviationX);
  const TAxisBlur planY = PlanAxis(aDeviationY);
  if (!planX.Active && !planY.Active) return false;
  return SpreadsToNothing(planX, aWidth) || SpreadsToNothing(planY, aHeight);
}

int64_t SVGGaussianBlurReach(double aDeviation) { return Reach(PlanAxis(aDeviation)); }

TBlurMargins SVGGaussianBlurMargins(const TSVGRect& aOutRect, const TSVGRect& aInRect, double aDeviationX,
                                    double aDeviationY) {
  const int64_t reachX = Reach(PlanAxis(aDeviationX));
  const int64_t reachY = Reach(PlanAxis(aDeviationY));
  const auto margin = [](double aSpare, int64_t aReach) {
    return static_cast<int>(std::clamp<int64_t>(SVGRoundToInt(aSpare), 0, aReach));
  };
  const TBlurMargins margins{margin(aOutRect.Left - aInRect.Left, reachX), margin(aOutRect.Top - aInRect.Top, reachY),
                             margin(aInRect.Right - aOutRect.Right, reachX),
                             margin(aInRect.Bottom - aOutRect.Bottom, reachY)};
  const int64_t wide = int64_t{SVGRoundToInt(aOutRect.GetWidth())} + margins.Left + margins.Right;
  const int64_t high = int64_t{SVGRoundToInt(aOutRect.GetHeight())} + margins.Top + margins.Bottom;
  if (wide > SVG_MaxBitmapSide || high > SVG_MaxBitmapSide || wide * high > SVG_MaxBitmapPixels) return {};
  return margins;
}

double SVGGaussianBlurWork(const TSVGRect& aOutRect, const TSVGRect& aInRect, double aDeviationX,
                           double aDeviationY) {
  const TBlurMargins margins = SVGGaussianBlurMargins(aOutRect, aInRect, aDeviationX, aDeviationY);
  const int64_t width = int64_t{std::max(0, SVGRoundToInt(aOutRect.GetWidth()))} + margins.Left + margins.Right;
  const int64_t height = int64_t{std::max(0, SVGRoundToInt(aOutRect.GetHeight()))} + margins.Top + margins.Bottom;
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  // Copied into the working map and out of it.
  constexpr double kCopies = 2;
  const TAxisBlur planX = PlanAxis(aDeviationX);
  const TAxisBlur planY = PlanAxis(aDeviationY);
  if ((!planX.Active && !planY.Active) || SpreadsToNothing(planX, width) || SpreadsToNothing(planY, height))
    return pixels * kCopies;
  const auto axis = [&](const TAxisBlur& aPlan, int64_t aCount) {
    // Widened and narrowed, loaded and stored.
    constexpr double kLineCopies = 2;
    if (!aPlan.Active || aCount <= 0) return pixels;
    if (!aPlan.Weights.empty()) return pixels * (kLineCopies + static_cast<double>(aPlan.Weights.size()));
    return pixels * (kLineCopies + kBoxCount);
  };
  return pixels * kCopies + axis(planX, width) + axis(planY, height);
}

void SVGGaussianBlur4(TSVGMapData& aSource, TSVGMapData& aDestination, double aDeviationX, double aDeviationY) {
  const int width = aSource.GetWidth();
  const int height = aSource.GetHeight();
  if (aDestination.GetWidth() != width || aDestination.GetHeight() != height) {
    throw Exception("Blur maps differ in size");
  }
  if (width <= 0 || height <= 0) return;
  const TAxisBlur planX = PlanAxis(aDeviationX);
  const TAxisBlur planY = PlanAxis(aDeviationY);
  // A negative (or NaN) deviation counts as 0: that axis stays sharp while
  // the other one still blurs.
  if (!planX.Active && !planY.Active) {
    CopyPixels(aSource, aDestination);
    return;
  }
  // Otherwise a deviation far beyond the map's size would cost five passes
  // per axis, only to round every pixel to 0.
  if (SpreadsToNothing(planX, width) || SpreadsToNothing(planY, height)) {
    Clear(aDestination);
    return;
  }

  // Both axes below the box deviations run as one recursive filter, in
  // double precision throughout; an axis below them next to one of boxes
  // runs on the boxes' whole levels.
  const int64_t pixels = int64_t{width} * int64_t{height};
  const bool recursiveX = Recursive(planX, pixels);
  const bool recursiveY = Recursive(planY, pixels);
  if ((recursiveX || !planX.Active) && (recursiveY || !planY.Active)) {
    RecursiveBlur(aSource, aDestination, recursiveX ? aDeviationX : 0, recursiveY ? aDeviationY : 0);
    return;
  }

  const int stripMax = std::min(width, kStripPixels);
  const int blockMax = std::min(height, kStripPixels);
  const size_t lineSize = std::max(static_cast<size_t>(width) * static_cast<size_t>(blockMax) * 4,
                                   static_cast<size_t>(height) * static_cast<size_t>(stripMax) * 4);
  std::vector<float> bufferA(lineSize);
  std::vector<float> bufferB(lineSize);
  std::vector<uint8_t> bytes(lineSize);
  std::vector<float> sums(static_cast<size_t>(std::max(stripMax, blockMax)) * 4);
  if (recursiveX) {
    RecursiveBlur(aSource, aDestination, aDeviationX, 0);
  } else if (planX.Active) {
    for (int y0 = 0; y0 < height; y0 += kStripPixels) {
      const int rows = std::min(kStripPixels, height - y0);
      const TLineShape shape{width, rows * 4};
      const size_t values = static_cast<size_t>(width) * shape.Width;
      float* a = bufferA.data();
      float* b = bufferB.data();
      LoadRowBlock(aSource, y0, rows, width, bytes.data());
      Widen(bytes.data(), a, values);
      BlurLine(planX, a, b, shape, sums.data());
      Narrow(b, bytes.data(), values);
      StoreRowBlock(bytes.data(), y0, rows, width, aDestination);
    }
  } else {
    CopyPixels(aSource, aDestination);
  }
  if (!planY.Active) return;
  if (recursiveY) {
    RecursiveBlur(aDestination, aDestination, 0, aDeviationY);
    return;
  }
  for (int x0 = 0; x0 < width; x0 += kStripPixels) {
    const int stripWidth = std::min(kStripPixels, width - x0);
    const TLineShape shape = TLineShape::Strip(height, stripWidth);
    const size_t values = static_cast<size_t>(height) * shape.Width;
    float* a = bufferA.data();
    float* b = bufferB.data();
    LoadStrip(aDestination, height, x0, stripWidth, bytes.data());
    Widen(bytes.data(), a, values);
    BlurLine(planY, a, b, shape, sums.data());
    Narrow(b, bytes.data(), values);
    StoreStrip(bytes.data(), height, x0, stripWidth, aDestination);
  }
}

}  // namespace vekt::render
