/*
 * Mixes a top pixel with a backdrop pixel under a blend mode. SVGBlendPixelMode divides alpha out
 * of both, sends the colours through Separable channel by channel, or through NonSeparable as a
 * whole where the mode works on hue, saturation or luminosity, then weighs the mix against the
 * plain colours by coverage. Between the byte conversions, colours are doubles on a scale of 0 to
 * 1.
 */
#include "Common/Render/FilterBlendModes.h"

#include <algorithm>
#include <cmath>

namespace vekt::render {

namespace {

struct TRgb {
  double R = 0;
  double G = 0;
  double B = 0;
};

double HardLight(double b, double s) { return s <= 0.5 ? b * 2 * s : 1 - (1 - b) * (1 - (2 * s - 1)); }

double SoftLight(double b, double s) {
  if (s <= 0.5) return b - (1 - 2 * s) * b * (1 - b);
  // The two curves meet at b = 0.25, where both give 0.5.
  const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
  return b + (2 * s - 1) * (d - b);
}

// The separable modes on one channel (backdrop b, source s, both 0..1).
double Separable(TSVGBlendMode aMode, double b, double s) {
  switch (aMode) {
    case bmOverlay: return HardLight(s, b);
    case bmColorDodge:
      // Tested before s, so a black backdrop stays black even under s = 1, where the division
      // would be 0 / 0.
      if (b == 0) return 0;
      return s >= 1 ? 1 : std::min(1.0, b / (1 - s));
    case bmColorBurn:
      if (b >= 1) return 1;
      return s <= 0 ? 0 : 1 - std::min(1.0, (1 - b) / s);
    case bmHardLight: return HardLight(b, s);
    case bmSoftLight: return SoftLight(b, s);
    case bmDifference: return std::fabs(b - s);
    case bmExclusion: return b + s - 2 * b * s;
    case bmMultiply: return b * s;
    case bmScreen: return b + s - b * s;
    case bmDarken: return std::min(b, s);
    case bmLighten: return std::max(b, s);
    default: return s;
  }
}

double Lum(const TRgb& c) { return 0.3 * c.R + 0.59 * c.G + 0.11 * c.B; }

// Pulls channels towards the luminosity until the extremes fit 0..1, leaving the luminosity as it
// was: (1.2, 0.5, 0.5) has 0.71 and becomes about (1, 0.586, 0.586), still 0.71.
TRgb ClipColor(TRgb c) {
  const double l = Lum(c);
  const double n = std::min({c.R, c.G, c.B});
  const double x = std::max({c.R, c.G, c.B});
  auto fix = [&](double& v) {
    if (n < 0 && l - n != 0) v = l + (v - l) * l / (l - n);
    if (x > 1 && x - l != 0) v = l + (v - l) * (1 - l) / (x - l);
  };
  fix(c.R);
  fix(c.G);
  fix(c.B);
  return c;
}

TRgb SetLum(const TRgb& c, double l) {
  const double d = l - Lum(c);
  return ClipColor(TRgb{c.R + d, c.G + d, c.B + d});
}

double Sat(const TRgb& c) { return std::max({c.R, c.G, c.B}) - std::min({c.R, c.G, c.B}); }

TRgb SetSat(TRgb c, double s) {
  double* channels[3] = {&c.R, &c.G, &c.B};
  std::sort(std::begin(channels), std::end(channels), [](double* x, double* y) { return *x < *y; });
  double& cmin = *channels[0];
  double& cmid = *channels[1];
  double& cmax = *channels[2];
  if (cmax > cmin) {
    // The middle channel goes first because it needs the old minimum and maximum. With s = 0.8,
    // (0.2, 0.6, 0.4) becomes (0, 0.8, 0.4).
    cmid = (cmid - cmin) * s / (cmax - cmin);
    cmax = s;
  } else {
    cmid = cmax = 0;
  }
  cmin = 0;
  return c;
}

TRgb NonSeparable(TSVGBlendMode aMode, const TRgb& b, const TRgb& s) {
  switch (aMode) {
    // SetLum has to come last: SetSat moves the lowest channel to 0 and so changes the luminosity.
    case bmHue: return SetLum(SetSat(s, Sat(b)), Lum(b));
    case bmSaturation: return SetLum(SetSat(b, Sat(s)), Lum(b));
    case bmColor: return SetLum(s, Lum(b));
    default: return SetLum(b, Lum(s));
  }
}

TRgb Unpremultiplied(const TSVGPixelRec& p) {
  if (p.A == 0) return {};
  const double a = p.A;
  // The cap holds a colour byte larger than its alpha to 1.
  return TRgb{std::min(1.0, p.R / a), std::min(1.0, p.G / a), std::min(1.0, p.B / a)};
}

uint8_t ToByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 255), 0L, 255L)); }

}  // namespace

void SVGBlendPixelMode(const TSVGPixelRec& aA, const TSVGPixelRec& aB, TSVGPixelRec& aOut,
                       TSVGBlendMode aMode) noexcept {
  const double qa = aA.A / 255.0;
  const double qb = aB.A / 255.0;
  const TRgb s = Unpremultiplied(aA);
  const TRgb b = Unpremultiplied(aB);
  TRgb mixed;
  if (aMode == bmHue || aMode == bmSaturation || aMode == bmColor || aMode == bmLuminosity) {
    mixed = NonSeparable(aMode, b, s);
  } else {
    mixed = TRgb{Separable(aMode, b.R, s.R), Separable(aMode, b.G, s.G), Separable(aMode, b.B, s.B)};
  }
  auto channel = [&](double sc, double bc, double m) {
    return ToByte(sc * qa * (1 - qb) + bc * qb * (1 - qa) + qa * qb * m);
  };
  // Both inputs are already copied into locals, so aOut may be the same pixel as aA or aB.
  aOut.R = channel(s.R, b.R, mixed.R);
  aOut.G = channel(s.G, b.G, mixed.G);
  aOut.B = channel(s.B, b.B, mixed.B);
  aOut.A = ToByte(qa + qb - qa * qb);
}

}  // namespace vekt::render
