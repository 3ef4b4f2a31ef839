/*
 * Builds, converts and combines single transform-list items. The setters store a kind with its
 * parameters and reset the fields that kind does not use, so an item can be reused for another
 * kind. CalcMatrix turns the parameters into a matrix once a reference for the lengths is at hand,
 * and GetAsString writes them back as SVG text. Interpolate and Add work on the parameters of two
 * items of one kind and pass the outcome through the same setters, so a result is formed just like
 * an item set directly.
 */
#include "Common/Core/Types.h"

#include <numbers>

#include "Common/Core/Base.h"
#include "platform/rtl/Format.h"

namespace vekt {

namespace {

// Angles are held in radians while SVG text uses degrees: a stored pi/2 is written as 90.
constexpr double kRadToDeg = 180 / std::numbers::pi;

// Being noreturn, it can end a switch default in a function that must return a value.
[[noreturn]] void RaiseUnknownType() { throw Exception("Unknown transform type"); }

// Two ttUnknown items pass this check; the callers' switch default then raises for them. ttRotate
// and ttRotatePoint count as different kinds.
void CheckSameType(const TSVGTransform& a, const TSVGTransform& b) {
  if (a.FTransformType != b.FTransformType)
    throw Exception("Transforms must be of same type for interpolation.");
}

// The factor is not clamped, so a value outside 0..1 extrapolates: from 10 to 20 at 1.5 gives 25.
double Lerp(double aFactor, double aFrom, double aTo) noexcept { return aFrom + (aTo - aFrom) * aFactor; }

// aMatrix^n for n >= 1, by repeated squaring so that a huge repeat count
// costs a few dozen multiplications.
TSVGMatrix MatrixPower(TSVGMatrix aMatrix, unsigned n) noexcept {
  TSVGMatrix result = TSVGMatrix::CreateIdentity();
  while (n) {
    // For n = 5 (binary 101) the result takes M, skips M^2, then takes M^4, giving M^5. Powers of
    // one matrix commute, so the order of the factors does not matter.
    if (n & 1) result = TSVGMatrix::Multiply(result, aMatrix);
    n >>= 1;
    // Squares only while bits remain; a further square would go unused.
    if (n) aMatrix = TSVGMatrix::Multiply(aMatrix, aMatrix);
  }
  return result;
}

}  // namespace

void TSVGTransform::SetMatrix(const TSVGMatrix& aMatrix) noexcept {
  FTransformType = ttMatrix;
  // Must come before FMatrix is assigned, because SetIdentity overwrites the matrix as well as the
  // parameters.
  SetIdentity();
  FMatrix = aMatrix;
}

// FMatrix is left untouched and may still hold the matrix of an earlier kind, so read the result
// through CalcMatrix.
void TSVGTransform::SetTranslate(const TSVGDimension& aTx, const TSVGDimension& aTy) noexcept {
  FTransformType = ttTranslate;
  FX = aTx;
  FY = aTy;
  FAngle = 0;
  FScaleX = 1;
  FScaleY = 1;
}

void TSVGTransform::SetScale(double aSx, double aSy) noexcept {
  FTransformType = ttScale;
  FScaleX = aSx;
  FScaleY = aSy;
  FX = SVGDimZero();
  FY = SVGDimZero();
  FAngle = 0;
  FMatrix = TSVGMatrix::CreateScaling(aSx, aSy);
}

void TSVGTransform::SetRotate(double aAngle) noexcept {
  FTransformType = ttRotate;
  FAngle = aAngle;
  FX = SVGDimZero();
  FY = SVGDimZero();
  FScaleX = 1;
  FScaleY = 1;
  FMatrix = TSVGMatrix::CreateRotation(aAngle);
}

void TSVGTransform::SetRotate(double aAngle, const TSVGDimension& aCx, const TSVGDimension& aCy) noexcept {
  FTransformType = ttRotatePoint;
  FAngle = aAngle;
  FX = aCx;
  FY = aCy;
  FScaleX = 1;
  FScaleY = 1;
}

void TSVGTransform::SetSkewX(double aAngle) noexcept {
  FTransformType = ttSkewX;
  FAngle = aAngle;
  FX = SVGDimZero();
  FY = SVGDimZero();
  FScaleX = 1;
  FScaleY = 1;
  FMatrix = TSVGMatrix::CreateSkewX(aAngle);
}

void TSVGTransform::SetSkewY(double aAngle) noexcept {
  FTransformType = ttSkewY;
  FAngle = aAngle;
  FX = SVGDimZero();
  FY = SVGDimZero();
  FScaleX = 1;
  FScaleY = 1;
  FMatrix = TSVGMatrix::CreateSkewY(aAngle);
}

void TSVGTransform::SetIdentity() noexcept {
  FMatrix = TSVGMatrix::CreateIdentity();
  FX = SVGDimZero();
  FY = SVGDimZero();
  FScaleX = 1;
  FScaleY = 1;
  FAngle = 0;
}

// Zero is the neutral item for Add, which sums scales: adding a scale of 0 changes nothing,
// whereas the 1 set by SetIdentity would raise the sum. The kind is kept.
void TSVGTransform::SetZero() noexcept {
  FMatrix = TSVGMatrix::CreateNull();
  FX = SVGDimZero();
  FY = SVGDimZero();
  FScaleX = 0;
  FScaleY = 0;
  FAngle = 0;
}

// Every kind but ttMatrix is rebuilt from its parameters instead of read from FMatrix, so a
// parameter changed directly still counts here.
TSVGMatrix TSVGTransform::CalcMatrix(ISVGRefDimensions* aRef) const {
  switch (FTransformType) {
    case ttMatrix: return FMatrix;
    case ttTranslate: return TSVGMatrix::CreateTranslation(FX.CalcAsX(aRef), FY.CalcAsY(aRef));
    case ttScale: return TSVGMatrix::CreateScaling(FScaleX, FScaleY);
    case ttRotate: return TSVGMatrix::CreateRotation(FAngle);
    case ttRotatePoint: return TSVGMatrix::CreateRotation(FAngle, FX.CalcAsX(aRef), FY.CalcAsY(aRef));
    case ttSkewX: return TSVGMatrix::CreateSkewX(FAngle);
    case ttSkewY: return TSVGMatrix::CreateSkewY(FAngle);
    default: return TSVGMatrix::CreateIdentity();
  }
}

std::string TSVGTransform::GetAsString() const {
  using platform::rtl::FloatToStr;
  switch (FTransformType) {
    case ttMatrix:
      return "matrix(" + FloatToStr(FMatrix.m11) + "," + FloatToStr(FMatrix.m12) + "," + FloatToStr(FMatrix.m21) +
             "," + FloatToStr(FMatrix.m22) + "," + FloatToStr(FMatrix.m31) + "," + FloatToStr(FMatrix.m32) + ")";
    case ttTranslate:
      // SVG takes a missing second offset as 0, so a zero FY is dropped whatever its unit.
      if (FY.DimValue == 0) return "translate(" + FX.GetAsString() + ")";
      return "translate(" + FX.GetAsString() + "," + FY.GetAsString() + ")";
    case ttScale:
      // A single scale number applies to both axes, so equal factors are written once.
      if (FScaleX == FScaleY) return "scale(" + FloatToStr(FScaleX) + ")";
      return "scale(" + FloatToStr(FScaleX) + "," + FloatToStr(FScaleY) + ")";
    case ttRotate: return "rotate(" + FloatToStr(FAngle * kRadToDeg) + ")";
    case ttRotatePoint:
      return "rotate(" + FloatToStr(FAngle * kRadToDeg) + "," + FX.GetAsString() + "," + FY.GetAsString() + ")";
    case ttSkewX: return "skewX(" + FloatToStr(FAngle * kRadToDeg) + ")";
    case ttSkewY: return "skewY(" + FloatToStr(FAngle * kRadToDeg) + ")";
    default: RaiseUnknownType();
  }
}

namespace {

// A transform's percentages belong to its reference box, which is known only
// where the transform is used: from or to zero (a missing or identity
// transform), the other end's unit is kept so that it still resolves against
// that box (a translate from none to 50% of the element's own box).
TSVGDimension InterpolateOffset(double aFactor, const TSVGDimension& aFrom, const TSVGDimension& aTo,
                                ISVGRefDimensions* aRef) {
  // At factor 0.25, 0px to 50% gives 12.5%, and 50% to 0px gives 37.5%. If both are zero, the
  // result is zero in the target's unit. Two nonzero lengths of different units fall through and
  // need aRef.
  if (aFrom.DimType != aTo.DimType) {
    if (aFrom.DimValue == 0) return {aTo.DimValue * aFactor, aTo.DimType};
    if (aTo.DimValue == 0) return {aFrom.DimValue * (1 - aFactor), aFrom.DimType};
  }
  return TSVGDimension::Interpolate(aFactor, aFrom, aTo, aRef);
}

}  // namespace

TSVGTransform TSVGTransform::Interpolate(double aFactor, const TSVGTransform& aTransformFrom,
                                         const TSVGTransform& aTransformTo, ISVGRefDimensions* aRef) {
  CheckSameType(aTransformFrom, aTransformTo);
  const TSVGTransform& from = aTransformFrom;
  const TSVGTransform& to = aTransformTo;
  TSVGTransform result;
  switch (from.FTransformType) {
    case ttMatrix: result.SetMatrix(TSVGMatrix::Interpolate(aFactor, from.FMatrix, to.FMatrix)); break;
    case ttTranslate:
      result.SetTranslate(InterpolateOffset(aFactor, from.FX, to.FX, aRef),
                          InterpolateOffset(aFactor, from.FY, to.FY, aRef));
      break;
    case ttScale:
      result.SetScale(Lerp(aFactor, from.FScaleX, to.FScaleX), Lerp(aFactor, from.FScaleY, to.FScaleY));
      break;
    // Angles are interpolated as plain numbers, without taking the shorter way round: 0 to 2 pi
    // makes a full turn.
    case ttRotate: result.SetRotate(Lerp(aFactor, from.FAngle, to.FAngle)); break;
    case ttRotatePoint:
      result.SetRotate(Lerp(aFactor, from.FAngle, to.FAngle), InterpolateOffset(aFactor, from.FX, to.FX, aRef),
                       InterpolateOffset(aFactor, from.FY, to.FY, aRef));
      break;
    case ttSkewX: result.SetSkewX(Lerp(aFactor, from.FAngle, to.FAngle)); break;
    case ttSkewY: result.SetSkewY(Lerp(aFactor, from.FAngle, to.FAngle)); break;
    default: RaiseUnknownType();
  }
  return result;
}

TSVGTransform TSVGTransform::Add(const TSVGTransform& aTransform1, const TSVGTransform& aTransform2,
                                 ISVGRefDimensions* aRef, int aRepeatCount) {
  CheckSameType(aTransform1, aTransform2);
  const TSVGTransform& t1 = aTransform1;
  const TSVGTransform& t2 = aTransform2;
  const double n = aRepeatCount;
  TSVGTransform result;
  switch (t1.FTransformType) {
    case ttMatrix:
      // The test must precede the cast, since a negative count would become a huge unsigned one.
      result.SetMatrix(aRepeatCount < 1
                           ? t1.FMatrix
                           : TSVGMatrix::Multiply(t1.FMatrix, MatrixPower(t2.FMatrix, static_cast<unsigned>(aRepeatCount))));
      break;
    case ttTranslate:
      result.SetTranslate(TSVGDimension::Add(t1.FX, t2.FX, aRef, aRepeatCount),
                          TSVGDimension::Add(t1.FY, t2.FY, aRef, aRepeatCount));
      break;
    // Scales accumulate by addition, not multiplication: 2 with three repeats of 0.5 gives 3.5.
    case ttScale: result.SetScale(t1.FScaleX + n * t2.FScaleX, t1.FScaleY + n * t2.FScaleY); break;
    case ttRotate: result.SetRotate(t1.FAngle + n * t2.FAngle); break;
    case ttRotatePoint:
      // The centre accumulates along with the angle, so repeats also move the point of rotation
      // when the second item's centre is not zero.
      result.SetRotate(t1.FAngle + n * t2.FAngle, TSVGDimension::Add(t1.FX, t2.FX, aRef, aRepeatCount),
                       TSVGDimension::Add(t1.FY, t2.FY, aRef, aRepeatCount));
      break;
    case ttSkewX: result.SetSkewX(t1.FAngle + n * t2.FAngle); break;
    case ttSkewY: result.SetSkewY(t1.FAngle + n * t2.FAngle); break;
    default: RaiseUnknownType();
  }
  return result;
}

TSVGMatrix TSVGTransformOrigin::CreateTranslation(ISVGRefDimensions* aRef) const {
  return TSVGMatrix::CreateTranslation(FXValue.CalcAsX(aRef), FYValue.CalcAsY(aRef));
}

}  // namespace vekt
