/*
 * Treats the alpha of the input map as a height field and writes the light it reflects to the
 * output map. Each Execute prepares what stays constant for the run (light colour, distant light
 * direction or spot axis) and hands a lambda to SurfaceNormal, which walks the shared area and
 * calls it with the normal and height of each pixel. The lambda turns these into one brightness
 * value, and TLightColor turns that value into pixel bytes. Diffuse results are opaque, while
 * specular results carry their strength in alpha. Point and spot lights need a new light vector at
 * every pixel.
 */
#include "Common/Render/FilterLighting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vekt::render {

namespace {

using TVec = TSVGPoint3D;

double Dot(const TVec& a, const TVec& b) noexcept { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }

// The unit vector; a zero (or non-finite) vector stays zero.
TVec Unit(const TVec& a) noexcept {
  const double length = std::sqrt(Dot(a, a));
  // Written as a negated test so that a NaN length also ends up here; the division below then
  // never sees zero, NaN or infinity.
  if (!(length > 0) || !std::isfinite(length)) return TVec{};
  return TVec{a.X / length, a.Y / length, a.Z / length};
}

double Radians(double aDegrees) noexcept { return aDegrees * std::numbers::pi / 180; }

// Elevation lifts the light out of the surface plane: azimuth 0 with elevation 0 gives (1, 0, 0),
// and elevation 90 gives (0, 0, 1) up to rounding.
TVec DistantLight(double aAzimuth, double aElevation) noexcept {
  const double az = Radians(aAzimuth);
  const double el = Radians(aElevation);
  return Unit(TVec{std::cos(az) * std::cos(el), std::sin(az) * std::cos(el), std::sin(el)});
}

// The unit vector from the surface point (x, y, z) to the light.
TVec PointLight(const TVec& aPosition, int x, int y, double z) noexcept {
  // A light placed exactly on the surface point has no direction and gives the zero vector, so a
  // diffuse dot product with it is 0.
  return Unit(TVec{aPosition.X - x, aPosition.Y - y, aPosition.Z - z});
}

// The halfway vector between the light and the eye (straight above); a
// light from straight below has none (zero), also when rounding leaves a
// trace of the light's other components.
TVec Halfway(const TVec& aL) noexcept {
  const TVec sum{aL.X, aL.Y, aL.Z + 1};
  // The limit applies to the squared length, so sums shorter than 1e-10 count as zero. At
  // elevation -90 the cosine leaves about 6e-17 in X; without this test Unit would stretch that
  // trace into a full-length horizontal vector.
  return Dot(sum, sum) < 1e-20 ? TVec{} : Unit(sum);
}

double Specular(double aConstant, double aExponent, const TVec& aN, const TVec& aH) noexcept {
  const double nh = Dot(aN, aH);
  // The test keeps pow away from negative bases and stops an exponent of 0 from lighting surfaces
  // turned away. A higher exponent narrows the highlight: nh = 0.9 gives 0.9 with exponent 1 but
  // about 0.12 with exponent 20.
  return nh > 0 ? aConstant * std::pow(nh, aExponent) : 0;
}

// The spot's axis and cone, prepared once per run.
struct TSpot {
  // Position and PointsAt in the same place leave the axis S zero. The sign of the cone angle is
  // dropped, so -30 and 30 describe the same cone.
  explicit TSpot(const TSVGSpotCone& aCone)
      : Position(aCone.Position),
        S(Unit(TVec{aCone.PointsAt.X - aCone.Position.X, aCone.PointsAt.Y - aCone.Position.Y,
                    aCone.PointsAt.Z - aCone.Position.Z})),
        Exponent(aCone.SpecularComponent),
        HasCone(std::isfinite(aCone.LimitingConeAngle)),
        CosConeAngle(HasCone ? std::cos(Radians(std::fabs(aCone.LimitingConeAngle))) : -1) {}

  // The light's intensity factor towards L (unit, surface to light); a
  // negative result marks a pixel outside the cone.
  double Factor(const TVec& aL) const noexcept {
    // L points to the light and S away from it, hence the minus: c is 1 for a point on the axis
    // and falls as the point moves off it.
    const double c = -Dot(aL, S);
    // Cosines shrink as angles grow, so a smaller c lies outside. With a limit of 30 degrees
    // (cosine about 0.866), a point 60 degrees off the axis has c = 0.5 and gets -1.
    if (HasCone && c < CosConeAngle) return -1;
    // Behind the spot (c <= 0) there is no light; pow would also be
    // undefined there for fractional exponents.
    return c > 0 ? std::pow(c, Exponent) : 0;
  }

  TVec Position;
  TVec S;
  double Exponent;
  // HasCone must stay declared before CosConeAngle, because members are initialised in declaration
  // order and the latter's initialiser reads it.
  bool HasCone;
  double CosConeAngle;
};

// Holds the light's channels as doubles from 0 to 255. The alpha byte of the ARGB word is ignored.
struct TLightColor {
  explicit TLightColor(TAlphaColor aColor, bool aPremultiplied = true) noexcept
      : R((aColor >> 16) & 0xFF), G((aColor >> 8) & 0xFF), B(aColor & 0xFF), Premultiplied(aPremultiplied) {}

  void Diffuse(double aValue, TSVGPixelRec* POut) const noexcept {
    POut->R = ClampToByte(aValue * R);
    POut->G = ClampToByte(aValue * G);
    POut->B = ClampToByte(aValue * B);
    POut->A = 255;
  }
  void Specular(double aValue, TSVGPixelRec* POut) const noexcept {
    POut->R = ClampToByte(aValue * R);
    POut->G = ClampToByte(aValue * G);
    POut->B = ClampToByte(aValue * B);
    // Alpha is the largest channel. For a value of 0.5 and the colour (200, 100, 0) the bytes are
    // (100, 50, 0) with alpha 100; the straight form below becomes 255, 127.5 before conversion to
    // a byte, and 0.
    POut->A = std::max({POut->R, POut->G, POut->B});
    // The highlight's colour never exceeds its alpha, so the values above
    // are premultiplied; an output that holds straight colour gets them
    // divided out, or the highlight would be darkened a second time.
    if (Premultiplied || POut->A == 0) return;
    POut->R = ClampToByte(POut->R * 255.0 / POut->A);
    POut->G = ClampToByte(POut->G * 255.0 / POut->A);
    POut->B = ClampToByte(POut->B * 255.0 / POut->A);
  }

  double R;
  double G;
  double B;
  bool Premultiplied;
};

}  // namespace

// TSVGFilterSurfaceNormal

TSVGFilterSurfaceNormal::TSVGFilterSurfaceNormal(const TSVGMapData& aMapIn, double aSurfaceScale,
                                                 TSVGMapData& aMapOut)
    : FMapIn(&aMapIn), FMapOut(&aMapOut), FSurfaceScale(aSurfaceScale) {}

// Neighbours are read from the input while the output is being written, so the two maps must not
// share pixels: a row already lit would change the heights read for the next one.
template <class PixelOp>
void TSVGFilterSurfaceNormal::SurfaceNormal(PixelOp aPixel) {
  const int width = std::min(FMapIn->GetWidth(), FMapOut->GetWidth());
  const int height = std::min(FMapIn->GetHeight(), FMapOut->GetHeight());
  if (width <= 0 || height <= 0) return;
  // With a single column or row, right - left or down - up would be 0 and the factors below would
  // divide by zero.
  if (width == 1 || height == 1) {
    for (int y = 0; y < height; ++y) std::fill_n(FMapOut->Row(y), width, TSVGPixelRec{});
    return;
  }
  const auto alpha = [this](int x, int y) noexcept { return static_cast<int>(FMapIn->Row(y)[x].A); };
  for (int y = 0; y < height; ++y) {
    // The SVG Sobel table: a missing neighbour row or column is replaced by
    // the pixel's own and the factors shrink accordingly.
    const int up = y > 0 ? y - 1 : y;
    const int down = y < height - 1 ? y + 1 : y;
    const int weightUp = y > 0 ? 1 : 0;
    const int weightDown = y < height - 1 ? 1 : 0;
    PSVGPixelRec out = FMapOut->Row(y);
    for (int x = 0; x < width; ++x) {
      const int left = x > 0 ? x - 1 : x;
      const int right = x < width - 1 ? x + 1 : x;
      const int weightLeft = x > 0 ? 1 : 0;
      const int weightRight = x < width - 1 ? 1 : 0;
      // The differences are raw Sobel sums in alpha bytes. At an inner pixel with alpha 0 on its
      // left and 255 on its right, sx is 4 * 255 = 1020.
      const int sx = weightUp * (alpha(right, up) - alpha(left, up)) + 2 * (alpha(right, y) - alpha(left, y)) +
                     weightDown * (alpha(right, down) - alpha(left, down));
      const int sy = weightLeft * (alpha(left, down) - alpha(left, up)) + 2 * (alpha(x, down) - alpha(x, up)) +
                     weightRight * (alpha(right, down) - alpha(right, up));
      // The factor is 2 over the pixel distance times the sum of the weights in use: 2 / (2 * 4) =
      // 1/4 inside, 2 / (1 * 4) = 1/2 in the left column, and 2 / (1 * 3) = 2/3 in a corner.
      const double fx = 2.0 / ((right - left) * (weightUp + 2 + weightDown));
      const double fy = 2.0 / ((down - up) * (weightLeft + 2 + weightRight));
      const double nx = -FSurfaceScale * fx * sx;
      const double ny = -FSurfaceScale * fy * sy;
      // Z is 255 rather than 1 because nx and ny are still in byte units; it also keeps the length
      // from being zero. The step of 1020 above, with a surface scale of 1, gives nx = -255 and a
      // normal of about (-0.707, 0, 0.707).
      const double length = std::sqrt(nx * nx + ny * ny + 255.0 * 255.0);
      const TVec normal{nx / length, ny / length, 255.0 / length};
      // The height passed on is alpha scaled to 0..1 times the surface scale, so it shares the
      // units of the light position's Z.
      aPixel(normal, x, y, alpha(x, y) * FSurfaceScale / 255, out + x);
    }
  }
}

// Diffuse

TSVGFilterDiffuseDistant::TSVGFilterDiffuseDistant(const TSVGMapData& aMapIn, double aDiffuseConstant,
                                                   double aAzimuth, double aElevation, TAlphaColor aColor,
                                                   double aSurfaceScale, TSVGMapData& aMapOut)
    : TSVGFilterSurfaceNormal(aMapIn, aSurfaceScale, aMapOut),
      FDiffuseConstant(aDiffuseConstant),
      FAzimuth(aAzimuth),
      FElevation(aElevation),
      FColor(aColor) {}

void TSVGFilterDiffuseDistant::Execute() {
  const TVec l = DistantLight(FAzimuth, FElevation);
  // The premultiplied flag can keep its default, since diffuse pixels have alpha 255 and both
  // forms are then equal.
  const TLightColor color(FColor);
  SurfaceNormal([&](const TVec& n, int, int, double, TSVGPixelRec* out) {
    color.Diffuse(FDiffuseConstant * Dot(n, l), out);
  });
}

TSVGFilterDiffusePoint::TSVGFilterDiffusePoint(const TSVGMapData& aMapIn, double aDiffuseConstant,
                                               const TSVGPoint3D& aPosition, TAlphaColor aColor,
                                               double aSurfaceScale, TSVGMapData& aMapOut)
    : TSVGFilterSurfaceNormal(aMapIn, aSurfaceScale, aMapOut),
      FDiffuseConstant(aDiffuseConstant),
      FPosition(aPosition),
      FColor(aColor) {}

void TSVGFilterDiffusePoint::Execute() {
  const TLightColor color(FColor);
  SurfaceNormal([&](const TVec& n, int x, int y, double z, TSVGPixelRec* out) {
    color.Diffuse(FDiffuseConstant * Dot(n, PointLight(FPosition, x, y, z)), out);
  });
}

TSVGFilterDiffuseSpot::TSVGFilterDiffuseSpot(const TSVGMapData& aMapIn, double aDiffuseConstant,
                                             const TSVGSpotCone& aSpot, TAlphaColor aColor, double aSurfaceScale,
                                             TSVGMapData& aMapOut)
    : TSVGFilterSurfaceNormal(aMapIn, aSurfaceScale, aMapOut),
      FDiffuseConstant(aDiffuseConstant),
      FSpot(aSpot),
      FColor(aColor) {}

void TSVGFilterDiffuseSpot::Execute() {
  const TSpot spot(FSpot);
  const TLightColor color(FColor);
  SurfaceNormal([&](const TVec& n, int x, int y, double z, TSVGPixelRec* out) {
    const TVec l = PointLight(spot.Position, x, y, z);
    const double factor = spot.Factor(l);
    // Outside the cone the value is 0, not a skipped pixel, so the output there is still written
    // with alpha 255.
    color.Diffuse(factor < 0 ? 0 : factor * FDiffuseConstant * Dot(n, l), out);
  });
}

// Specular

TSVGFilterSpecularDistant::TSVGFilterSpecularDistant(const TSVGMapData& aMapIn, double aSpecularConstant,
                                                     double aSpecularExponent, double aAzimuth, double aElevation,
                                                     TAlphaColor aColor, double aSurfaceScale,
                                                     TSVGMapData& aMapOut)
    : TSVGFilterSurfaceNormal(aMapIn, aSurfaceScale, aMapOut),
      FSpecularConstant(aSpecularConstant),
      FSpecularExponent(aSpecularExponent),
      FAzimuth(aAzimuth),
      FElevation(aElevation),
      FColor(aColor) {}

void TSVGFilterSpecularDistant::Execute() {
  const TVec h = Halfway(DistantLight(FAzimuth, FElevation));
  // A light from straight below has no halfway vector and lights nothing.
  if (h.X == 0 && h.Y == 0 && h.Z == 0) return;
  // The output map decides whether highlights are stored premultiplied or straight, so its flag
  // has to be set before Execute runs.
  const TLightColor color(FColor, FMapOut->GetPremultiplied());
  SurfaceNormal([&](const TVec& n, int, int, double, TSVGPixelRec* out) {
    color.Specular(Specular(FSpecularConstant, FSpecularExponent, n, h), out);
  });
}

TSVGFilterSpecularPoint::TSVGFilterSpecularPoint(const TSVGMapData& aMapIn, double aSpecularConstant,
                                                 double aSpecularExponent, const TSVGPoint3D& aPosition,
                                                 TAlphaColor aColor, double aSurfaceScale, TSVGMapData& aMapOut)
    : TSVGFilterSurfaceNormal(aMapIn, aSurfaceScale, aMapOut),
      FSpecularConstant(aSpecularConstant),
      FSpecularExponent(aSpecularExponent),
      FPosition(aPosition),
      FColor(aColor) {}

void TSVGFilterSpecularPoint::Execute() {
  const TLightColor color(FColor, FMapOut->GetPremultiplied());
  SurfaceNormal([&](const TVec& n, int x, int y, double z, TSVGPixelRec* out) {
    // The direction to a point light changes with position and height, so the halfway vector
    // cannot be computed once as for a distant light.
    const TVec h = Halfway(PointLight(FPosition, x, y, z));
    color.Specular(Specular(FSpecularConstant, FSpecularExponent, n, h), out);
  });
}

TSVGFilterSpecularSpot::TSVGFilterSpecularSpot(const TSVGMapData& aMapIn, double aSpecularConstant,
                                               double aSpecularExponent, const TSVGSpotCone& aSpot,
                                               TAlphaColor aColor, double aSurfaceScale, TSVGMapData& aMapOut)
    : TSVGFilterSurfaceNormal(aMapIn, aSurfaceScale, aMapOut),
      FSpecularConstant(aSpecularConstant),
      FSpecularExponent(aSpecularExponent),
      FSpot(aSpot),
      FColor(aColor) {}

void TSVGFilterSpecularSpot::Execute() {
  const TSpot spot(FSpot);
  const TLightColor color(FColor, FMapOut->GetPremultiplied());
  SurfaceNormal([&](const TVec& n, int x, int y, double z, TSVGPixelRec* out) {
    const TVec l = PointLight(spot.Position, x, y, z);
    const double factor = spot.Factor(l);
    // The pixel is cleared explicitly, because returning without a write would leave the output's
    // former content in place.
    if (factor < 0) {
      *out = TSVGPixelRec{};
      return;
    }
    // The spot's falloff scales the finished highlight, so it lowers colour and alpha together.
    color.Specular(factor * Specular(FSpecularConstant, FSpecularExponent, n, Halfway(l)), out);
  });
}

}  // namespace vekt::render
