#pragma once
// The engine's value records: the geometry records (GeomTypes.h), the
// dimension records (Dimensions.h) and the transform-list item and CSS
// transform origin built from both.

#include <cstdint>
#include <string>

#include "Common/Core/Dimensions.h"
#include "Common/Core/GeomTypes.h"

namespace vekt {

enum TSVGTransformType : uint8_t {
  ttUnknown,
  ttMatrix,
  ttTranslate,
  ttScale,
  ttRotate,
  ttRotatePoint,
  ttSkewX,
  ttSkewY
};

// One item of a transform list. It keeps its SVG parameters next to its
// matrix; which fields are meaningful depends on the kind:
//   ttMatrix: FMatrix          ttTranslate: FX, FY (lengths)
//   ttScale: FScaleX, FScaleY  ttRotate, ttSkewX, ttSkewY: FAngle (radians)
//   ttRotatePoint: FAngle, FX and FY as the centre.
// FMatrix is kept up to date for every kind except ttTranslate and
// ttRotatePoint, whose lengths need resolving (use CalcMatrix).
struct TSVGTransform {
  TSVGMatrix FMatrix = TSVGMatrix::CreateIdentity();
  TSVGTransformType FTransformType = ttUnknown;
  TSVGDimension FX = SVGDimZero();
  TSVGDimension FY = SVGDimZero();
  double FScaleX = 1;
  double FScaleY = 1;
  double FAngle = 0;

  void SetMatrix(const TSVGMatrix& aMatrix) noexcept;
  void SetTranslate(const TSVGDimension& aTx, const TSVGDimension& aTy) noexcept;
  void SetScale(double aSx, double aSy) noexcept;
  void SetRotate(double aAngle) noexcept;
  void SetRotate(double aAngle, const TSVGDimension& aCx, const TSVGDimension& aCy) noexcept;
  void SetSkewX(double aAngle) noexcept;
  void SetSkewY(double aAngle) noexcept;
  // Neutral parameters; the kind is kept.
  void SetIdentity() noexcept;
  void SetZero() noexcept;

  // The item's matrix with its lengths resolved against aRef; ttUnknown
  // gives the identity.
  TSVGMatrix CalcMatrix(ISVGRefDimensions* aRef) const;
  // SVG transform syntax; ttUnknown raises Exception "Unknown transform type".
  std::string GetAsString() const;

  // Both items must be of the same kind (Exception otherwise). Two ttMatrix
  // items interpolate their decomposed matrices (TSVGMatrix::Interpolate).
  static TSVGTransform Interpolate(double aFactor, const TSVGTransform& aTransformFrom,
                                   const TSVGTransform& aTransformTo, ISVGRefDimensions* aRef);
  // aTransform1 accumulated with aRepeatCount times aTransform2. For two
  // ttMatrix items the result is FMatrix1 * FMatrix2^n (n < 1 gives FMatrix1).
  static TSVGTransform Add(const TSVGTransform& aTransform1, const TSVGTransform& aTransform2,
                           ISVGRefDimensions* aRef, int aRepeatCount);
};

// The CSS transform-origin: x and y lengths (z is kept but not used).
struct TSVGTransformOrigin {
  TSVGDimension FXValue;
  TSVGDimension FYValue;
  TSVGDimension FZValue;

  // The CSS initial value 50% 50% 0px.
  static constexpr TSVGTransformOrigin Init() noexcept {
    return {SVGDim(50, dimPerc), SVGDim(50, dimPerc), SVGDim(0, dimPx)};
  }
  // The value for SVG elements: 0 0 0px.
  static constexpr TSVGTransformOrigin InitSVG() noexcept {
    return {SVGDimZero(), SVGDimZero(), SVGDim(0, dimPx)};
  }
  TSVGMatrix CreateTranslation(ISVGRefDimensions* aRef) const;
};

}  // namespace vekt
