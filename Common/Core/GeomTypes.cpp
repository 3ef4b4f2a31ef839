#include "Common/Core/GeomTypes.h"

#include <cmath>
#include <limits>

#include "Common/Core/GeomUtility.h"
#include "platform/rtl/Format.h"

namespace vekt {

namespace {

constexpr double kIntMin = static_cast<double>(std::numeric_limits<int>::min());
constexpr double kIntMax = static_cast<double>(std::numeric_limits<int>::max());

int SaturateToInt(double aWhole) noexcept {
  if (std::isnan(aWhole)) return 0;
  if (aWhole <= kIntMin) return std::numeric_limits<int>::min();
  if (aWhole >= kIntMax) return std::numeric_limits<int>::max();
  return static_cast<int>(aWhole);
}

// Below this a determinant counts as zero: the matrix has no usable inverse.
constexpr double kSingularDeterminant = 1e-40;

// Further from a whole number than this, a coordinate is meant to be off it;
// closer, it is a rounding error of the arithmetic that produced it.
constexpr double kWholeRoundingError = 1.0 / 65536;

double OntoNearWhole(double aValue) noexcept {
  const double whole = std::nearbyint(aValue);
  return std::fabs(aValue - whole) < kWholeRoundingError ? whole : aValue;
}

// The sine or cosine of a whole number of quarter turns, worked out from an
// angle in radians, lies within this of zero; no angle a document means
// comes this close without being such a turn.
constexpr double kTrigRoundingError = 1e-12;

}  // namespace

int SVGRoundToInt(double aValue) noexcept { return SaturateToInt(std::nearbyint(aValue)); }
int SVGFloorToInt(double aValue) noexcept { return SaturateToInt(std::floor(aValue)); }
int SVGCeilToInt(double aValue) noexcept { return SaturateToInt(std::ceil(aValue)); }

std::string TSVGRect::GetAsString() const {
  using platform::rtl::FloatToStr;
  std::string s = FloatToStr(Left);
  s += ' ';
  s += FloatToStr(Top);
  s += ' ';
  s += FloatToStr(GetWidth());
  s += ' ';
  s += FloatToStr(GetHeight());
  return s;
}

TSVGRect SVGRectRound(const TSVGRect& aRect) noexcept {
  // An edge a rounding error off a whole number counts as that number: a
  // region on whole pixels often comes out a hair short of them through a
  // scale (25 as 24.999999999999996 through the 100/44 of a viewBox), and
  // floored it would start a pixel early and lose its last row and column.
  const TSVGRect snapped =
      TSVGRect::Create(OntoNearWhole(aRect.Left), OntoNearWhole(aRect.Top), OntoNearWhole(aRect.Right),
                       OntoNearWhole(aRect.Bottom));
  TSVGRect r;
  r.Left = std::floor(snapped.Left);
  r.Top = std::floor(snapped.Top);
  r.Right = r.Left + std::ceil(snapped.GetWidth());
  r.Bottom = r.Top + std::ceil(snapped.GetHeight());
  return r;
}

TSVGMatrix TSVGMatrix::CreateRotation(double aAngle) noexcept {
  double c = std::cos(aAngle);
  double s = std::sin(aAngle);
  // At a quarter, half or whole turn one of the two comes out a rounding
  // error off zero (sin(pi) is 1.2e-16). Kept, it tilts an upright picture
  // by that error: clip rectangles, pattern tiles and filter buffers then take
  // the way of rotated pictures and land a pixel off or blur their edges.
  if (std::fabs(s) < kTrigRoundingError) {
    s = 0;
    c = c < 0 ? -1 : 1;
  } else if (std::fabs(c) < kTrigRoundingError) {
    c = 0;
    s = s < 0 ? -1 : 1;
  }
  return {c, s, 0, -s, c, 0, 0, 0, 1};
}

TSVGMatrix TSVGMatrix::CreateRotation(double aAngle, double aCx, double aCy) noexcept {
  return Multiply(Multiply(CreateTranslation(-aCx, -aCy), CreateRotation(aAngle)), CreateTranslation(aCx, aCy));
}

TSVGMatrix TSVGMatrix::CreateTransformation(double aSx, double aSy, double aTx, double aTy, double aAngle,
                                            double aCx, double aCy) noexcept {
  return Multiply(CreateRotation(aAngle, aCx, aCy), Multiply(CreateTranslation(aTx, aTy), CreateScaling(aSx, aSy)));
}

TSVGMatrix TSVGMatrix::Inverse() const noexcept {
  const double det = Determinant();
  if (!(std::fabs(det) >= kSingularDeterminant)) return CreateIdentity();
  return Adjoint().Scale(1.0 / det);
}

TSVGMatrix TSVGMatrix::Interpolate(double aFactor, const TSVGMatrix& aMatrixFrom, const TSVGMatrix& aMatrixTo) {
  struct Parts {
    TSVGPoint Translate, Scale;
    double Angle, M11, M12, M21, M22;
  };
  Parts from{}, to{};
  MatrixDecompose(aMatrixFrom, from.Translate, from.Scale, from.Angle, from.M11, from.M12, from.M21, from.M22);
  MatrixDecompose(aMatrixTo, to.Translate, to.Scale, to.Angle, to.M11, to.M12, to.M21, to.M22);

  // A flip on both axes is the same as a 180 degree turn; express it as one
  // so that the scales interpolate without passing through zero.
  if ((from.Scale.X < 0 && to.Scale.Y < 0) || (from.Scale.Y < 0 && to.Scale.X < 0)) {
    from.Scale = from.Scale * -1.0;
    from.Angle += from.Angle < 0 ? 180 : -180;
  }
  if (from.Angle == 0) from.Angle = 360;
  if (to.Angle == 0) to.Angle = 360;
  // Rotate the short way round.
  if (std::fabs(from.Angle - to.Angle) > 180) {
    if (from.Angle > to.Angle)
      from.Angle -= 360;
    else
      to.Angle -= 360;
  }

  auto lerp = [aFactor](double a, double b) { return a + (b - a) * aFactor; };
  return MatrixRecompose(TSVGPoint::Interpolate(aFactor, from.Translate, to.Translate),
                         TSVGPoint::Interpolate(aFactor, from.Scale, to.Scale), lerp(from.Angle, to.Angle),
                         lerp(from.M11, to.M11), lerp(from.M12, to.M12), lerp(from.M21, to.M21),
                         lerp(from.M22, to.M22));
}

}  // namespace vekt
