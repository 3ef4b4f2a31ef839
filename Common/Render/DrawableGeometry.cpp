/*
 * Tests numbers against the single-precision range before they reach a drawing call. Every check
 * comes down to SVGDrawableValue, applied to matrix entries, box edges, transformed corners and
 * gradient parameters. Inputs are tested first and the values worked out from them again, since
 * two numbers within range can add or multiply past it.
 */
#include "Common/Render/DrawableGeometry.h"

#include <cmath>
#include <initializer_list>

#include "Common/Core/GeomUtility.h"

namespace vekt {

namespace {

bool AllDrawable(std::initializer_list<double> aValues) {
  for (double v : aValues)
    if (!SVGDrawableValue(v)) return false;
  return true;
}

}  // namespace

// Written as <= because NaN compares false with everything and so fails; a test for > would let it
// pass.
bool SVGDrawableValue(double aValue) { return std::abs(aValue) <= kMaxDrawableValue; }

bool SVGDrawableMatrix(const TSVGMatrix& m) { return AllDrawable({m.m11, m.m12, m.m21, m.m22, m.m31, m.m32}); }

bool SVGDrawableBox(const TSVGRect& aBox, double aOutset, const TSVGMatrix& aMatrix) {
  if (!SVGDrawableMatrix(aMatrix) || !SVGDrawableValue(aOutset)) return false;
  if (aBox.IsUndefined()) return true;
  const TSVGRect grown = TSVGRect::Create(aBox.Left - aOutset, aBox.Top - aOutset, aBox.Right + aOutset,
                                          aBox.Bottom + aOutset);
  // A right edge of 3e38 with an outset of 1e38 reaches 4e38 and is refused, though each is within
  // range.
  if (!AllDrawable({grown.Left, grown.Top, grown.Right, grown.Bottom})) return false;
  // Corner by corner: a box's image taken with min and max could lose a NaN.
  for (const TSVGPoint& corner : {TSVGPoint{grown.Left, grown.Top}, TSVGPoint{grown.Right, grown.Top},
                                  TSVGPoint{grown.Left, grown.Bottom}, TSVGPoint{grown.Right, grown.Bottom}}) {
    const TSVGPoint image = TransformPoint(corner.X, corner.Y, aMatrix);
    if (!AllDrawable({image.X, image.Y})) return false;
  }
  return true;
}

bool SVGDrawableGradient(ISVGGradientBrush& aBrush) {
  TSVGMatrix transform = aBrush.GetTransform();
  if (!SVGDrawableMatrix(transform)) return false;
  if (aBrush.GetUnits() == ouObjectBoundingBox) {
    const TSVGRect box = aBrush.GetBounds();
    // An entry of 1e30 on a box 1e10 wide becomes 1e40, hence the second matrix test.
    transform = MatrixMultiply(MatrixMultiply(transform, TSVGMatrix::CreateScaling(box.GetWidth(), box.GetHeight())),
                               TSVGMatrix::CreateTranslation(box.Left, box.Top));
    if (!SVGDrawableMatrix(transform)) return false;
  }
  // The brush's type saves the cast that would fail, which costs the most.
  const TSVGBrushType type = aBrush.GetBrushType();
  auto* linear = type != btRadialGradient ? dynamic_cast<ISVGLinGradBrush*>(&aBrush) : nullptr;
  if (linear) return AllDrawable({linear->GetX1(), linear->GetY1(), linear->GetX2(), linear->GetY2()});
  if (auto* radial = type != btLinearGradient ? dynamic_cast<ISVGRadGradBrush*>(&aBrush) : nullptr)
    return AllDrawable({radial->GetCx(), radial->GetCy(), radial->GetFx(), radial->GetFy(), radial->GetR()});
  // A brush of neither kind has passed on its transform alone.
  return true;
}

}  // namespace vekt
