/*
 * Turns brushes and pens into cairo patterns and line state. The setters check their arguments
 * before storing them, so a refused call leaves the earlier values in place. CreatePattern then
 * builds a new pattern from the stored colours, geometry and transform on each call, and the
 * caller owns the result. A brush that cannot be drawn yields a fully transparent pattern, so
 * drawing code needs no separate failure path. A pen owns a clone of its brush and writes its
 * width, caps, joins and dashes to a cairo context in ApplyTo.
 */
#include "platform/gdi/GdiPlusBrushes.h"

#include <cairo.h>

#include <cmath>

#include "platform/cairo/StrokeLimits.h"
#include "platform/gdi/GdiPlusImage.h"

namespace vekt::platform::gdi::gdiplus {

namespace {

void AddStop(cairo_pattern_t* aPattern, double aOffset, const Color& aColor) {
  cairo_pattern_add_color_stop_rgba(aPattern, aOffset, aColor.GetR() / 255.0, aColor.GetG() / 255.0,
                                    aColor.GetB() / 255.0, aColor.GetA() / 255.0);
}

// cairo's pattern matrix maps user space to pattern space: the inverse of
// the brush's transform. A singular transform paints nothing.
bool SetPatternTransform(cairo_pattern_t* aPattern, Matrix aTransform) {
  // The matrix is passed by value, so inverting it here leaves the brush's own transform
  // unchanged.
  if (aTransform.Invert() != Ok) return false;
  cairo_matrix_t m;
  aTransform.ToCairo(m);
  cairo_pattern_set_matrix(aPattern, &m);
  return true;
}

// Stands in for a pattern that cannot be built; the caller destroys it like any other.
cairo_pattern_t* Transparent() { return cairo_pattern_create_rgba(0, 0, 0, 0); }

bool Finite(REAL aValue) { return std::isfinite(aValue); }

}  // namespace

// Compares the 24 entries other than m[3][3] exactly with the identity and stores only that one as
// the alpha factor: 0.5 there gives FAlpha 0.5. The factor must be finite but is not clamped to
// 0..1.
Status ImageAttributes::SetColorMatrix(const ColorMatrix* aMatrix) {
  if (!aMatrix) return InvalidParameter;
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      if (r == 3 && c == 3) continue;
      if (aMatrix->m[r][c] != (r == c ? 1.0f : 0.0f)) return NotImplemented;
    }
  }
  if (!Finite(aMatrix->m[3][3])) return InvalidParameter;
  FAlpha = aMatrix->m[3][3];
  return Ok;
}

Status SolidBrush::GetColor(Color* aColor) const {
  if (!aColor) return InvalidParameter;
  *aColor = FColor;
  return Ok;
}

Status SolidBrush::SetColor(const Color& aColor) {
  FColor = aColor;
  return Ok;
}

cairo_pattern_t* SolidBrush::CreatePattern() const {
  return cairo_pattern_create_rgba(FColor.GetR() / 255.0, FColor.GetG() / 255.0, FColor.GetB() / 255.0,
                                   FColor.GetA() / 255.0);
}

Status GradientBrush::SetInterpolationColors(const Color* aColors, const REAL* aPositions, int aCount) {
  if (!aColors || !aPositions || aCount < 2) return InvalidParameter;
  // Positions run from 0 to 1 and never go back.
  if (aPositions[0] != 0 || aPositions[aCount - 1] != 1) return InvalidParameter;
  // The negated comparison also refuses NaN. Equal neighbours pass, so 0, 0.5, 0.5, 1 makes a hard
  // colour edge at the middle.
  for (int i = 1; i < aCount; ++i)
    if (!(aPositions[i] >= aPositions[i - 1])) return InvalidParameter;
  FColors.assign(aColors, aColors + aCount);
  FPositions.assign(aPositions, aPositions + aCount);
  return Ok;
}

Status GradientBrush::SetWrapMode(WrapMode aWrapMode) {
  if (aWrapMode < WrapModeTile || aWrapMode > WrapModeClamp) return InvalidParameter;
  FWrapMode = aWrapMode;
  return Ok;
}

Status GradientBrush::SetTransform(const Matrix* aMatrix) {
  if (!aMatrix) return InvalidParameter;
  FTransform = *aMatrix;
  return Ok;
}

Status GradientBrush::GetTransform(Matrix* aMatrix) const {
  if (!aMatrix) return InvalidParameter;
  *aMatrix = FTransform;
  return Ok;
}

// When reversed, the list is walked from its end so that offsets still ascend: positions 0, 0.25,
// 1 become 0, 0.75, 1 with the colours in opposite order. The walk order matters for equal
// positions, because cairo keeps stops of the same offset in the order they were added.
void GradientBrush::AddStops(cairo_pattern_t* aPattern, bool aReversed) const {
  const size_t count = FColors.size();
  for (size_t i = 0; i < count; ++i) {
    const size_t k = aReversed ? count - 1 - i : i;
    AddStop(aPattern, aReversed ? 1.0 - FPositions[k] : FPositions[k], FColors[k]);
  }
}

void GradientBrush::SetExtend(cairo_pattern_t* aPattern) const {
  switch (FWrapMode) {
    case WrapModeTile:
      cairo_pattern_set_extend(aPattern, CAIRO_EXTEND_REPEAT);
      break;
    case WrapModeClamp:
      cairo_pattern_set_extend(aPattern, CAIRO_EXTEND_PAD);
      break;
    default:
      // The flip modes share one result, as cairo's reflection cannot mirror a single axis.
      cairo_pattern_set_extend(aPattern, CAIRO_EXTEND_REFLECT);
      break;
  }
}

LinearGradientBrush::LinearGradientBrush(const PointF& aPoint1, const PointF& aPoint2, const Color& aColor1,
                                         const Color& aColor2)
    : FPoint1(aPoint1), FPoint2(aPoint2) {
  FColors = {aColor1, aColor2};
  FPositions = {0, 1};
}

cairo_pattern_t* LinearGradientBrush::CreatePattern() const {
  // Coincident points give the gradient no direction, so nothing is painted.
  if (FPoint1 == FPoint2) return Transparent();
  cairo_pattern_t* pattern = cairo_pattern_create_linear(FPoint1.X, FPoint1.Y, FPoint2.X, FPoint2.Y);
  AddStops(pattern, false);
  SetExtend(pattern);
  if (!SetPatternTransform(pattern, FTransform)) {
    cairo_pattern_destroy(pattern);
    return Transparent();
  }
  return pattern;
}

PathGradientBrush::PathGradientBrush(const GraphicsPath* aPath) {
  if (!aPath || aPath->GetPointCount() < 2) {
    FStatus = InvalidParameter;
    return;
  }
  // The bounds come from the stored points, Bezier control points included. For a path made by
  // AddEllipse these lie within the ellipse's rectangle, so the bounds match it.
  aPath->GetBounds(&FBounds);
  FCenter = {FBounds.X + FBounds.Width / 2, FBounds.Y + FBounds.Height / 2};
  // White at the boundary (position 0) to black at the centre (position 1), until
  // SetInterpolationColors replaces both.
  FColors = {Color(0xFFFFFFFFu), Color(0xFF000000u)};
  FPositions = {0, 1};
  FWrapMode = WrapModeClamp;
}

Status PathGradientBrush::SetCenterPoint(const PointF& aPoint) {
  if (!Finite(aPoint.X) || !Finite(aPoint.Y)) return InvalidParameter;
  FCenter = aPoint;
  return Ok;
}

cairo_pattern_t* PathGradientBrush::CreatePattern() const {
  // Empty bounds would divide by zero below; the negated tests catch NaN sizes too.
  if (FStatus != Ok || !(FBounds.Width > 0) || !(FBounds.Height > 0)) return Transparent();
  // The unit circle at the origin, placed on the ellipse of the bounds; the
  // centre point in the same units.
  const double cx = (FCenter.X - FBounds.X) / FBounds.Width * 2 - 1;
  const double cy = (FCenter.Y - FBounds.Y) / FBounds.Height * 2 - 1;
  // The gradient runs from a circle of radius 0 at the centre point to the unit circle, so cairo's
  // offset 0 is the centre. Brush positions count from the boundary, hence the reversed stops.
  // With bounds from X 10, 40 wide, a centre at X 20 gives cx = 10 / 40 * 2 - 1 = -0.5.
  cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy, 0, 0, 0, 1);
  AddStops(pattern, true);
  SetExtend(pattern);
  Matrix placement(FBounds.Width / 2, 0, 0, FBounds.Height / 2, FBounds.X + FBounds.Width / 2,
                   FBounds.Y + FBounds.Height / 2);
  // Appending applies the brush's transform after the placement, so it acts in user units and not
  // on the unit circle.
  placement.Multiply(&FTransform, MatrixOrderAppend);
  if (!SetPatternTransform(pattern, placement)) {
    cairo_pattern_destroy(pattern);
    return Transparent();
  }
  return pattern;
}

TextureBrush::TextureBrush(Image* aImage, WrapMode aWrapMode, const RectF& aRect, const ImageAttributes* aAttributes)
    : FImage(aImage), FWrapMode(aWrapMode), FRect(aRect) {
  if (!aImage || !aImage->Surface() || aImage->GetType() != ImageTypeBitmap || !(aRect.Width > 0) ||
      !(aRect.Height > 0)) {
    FStatus = InvalidParameter;
  }
  // The alpha is copied now; later changes to the attributes do not reach this brush.
  if (aAttributes) FAlpha = aAttributes->GetAlphaScale();
}

Status TextureBrush::SetTransform(const Matrix* aMatrix) {
  if (!aMatrix) return InvalidParameter;
  FTransform = *aMatrix;
  return Ok;
}

cairo_pattern_t* TextureBrush::CreatePattern() const {
  if (FStatus != Ok) return Transparent();
  // The tile's origin is the corner of FRect, so pattern point (0, 0) shows the image at FRect.X,
  // FRect.Y, and FTransform moves the tile from there.
  cairo_surface_t* tile = cairo_surface_create_for_rectangle(FImage->Surface(), FRect.X, FRect.Y, FRect.Width,
                                                             FRect.Height);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
  // The pattern holds its own reference to the tile, so this one can go.
  cairo_surface_destroy(tile);
  // Clamp paints nothing outside the single tile, unlike the gradients, which extend their end
  // colours.
  cairo_pattern_set_extend(pattern, FWrapMode == WrapModeClamp   ? CAIRO_EXTEND_NONE
                                    : FWrapMode == WrapModeTile ? CAIRO_EXTEND_REPEAT
                                                                : CAIRO_EXTEND_REFLECT);
  if (!SetPatternTransform(pattern, FTransform)) {
    cairo_pattern_destroy(pattern);
    return Transparent();
  }
  return pattern;
}

Pen::Pen(const Brush* aBrush, REAL aWidth) : FBrush(aBrush ? aBrush->Clone() : new SolidBrush(Color())), FWidth(aWidth) {}

Pen::Pen(const Color& aColor, REAL aWidth) : FBrush(new SolidBrush(aColor)), FWidth(aWidth) {}

// The brush is held by unique_ptr and has to be cloned, which rules out the default copy. A field
// added to Pen must be added to this list as well, or copies will lose it.
Pen::Pen(const Pen& aOther)
    : FBrush(aOther.FBrush->Clone()),
      FWidth(aOther.FWidth),
      FStartCap(aOther.FStartCap),
      FEndCap(aOther.FEndCap),
      FDashCap(aOther.FDashCap),
      FJoin(aOther.FJoin),
      FMiterLimit(aOther.FMiterLimit),
      FDashStyle(aOther.FDashStyle),
      FDashes(aOther.FDashes),
      FDashOffset(aOther.FDashOffset) {}

Status Pen::SetBrush(const Brush* aBrush) {
  if (!aBrush) return InvalidParameter;
  // The clone is made before reset frees the old brush, so passing the pen's own GetBrush() works.
  FBrush.reset(aBrush->Clone());
  return Ok;
}

// Width 0 is allowed and kept as 0; ApplyTo replaces it by the minimum width when stroking.
Status Pen::SetWidth(REAL aWidth) {
  if (!Finite(aWidth) || aWidth < 0) return InvalidParameter;
  FWidth = aWidth;
  return Ok;
}

Status Pen::SetLineCap(LineCap aStartCap, LineCap aEndCap, DashCap aDashCap) {
  FStartCap = aStartCap;
  FEndCap = aEndCap;
  FDashCap = aDashCap;
  return Ok;
}

Status Pen::SetLineJoin(LineJoin aJoin) {
  FJoin = aJoin;
  return Ok;
}

Status Pen::SetMiterLimit(REAL aLimit) {
  if (!Finite(aLimit)) return InvalidParameter;
  FMiterLimit = aLimit < 1 ? 1 : aLimit;
  return Ok;
}

// Zero, negative, infinite and NaN lengths are refused. Success also selects the custom style, and
// the lengths survive a later switch to solid, so the style can be switched back.
Status Pen::SetDashPattern(const REAL* aDashes, int aCount) {
  if (!aDashes || aCount <= 0) return InvalidParameter;
  for (int i = 0; i < aCount; ++i)
    if (!(aDashes[i] > 0) || !Finite(aDashes[i])) return InvalidParameter;
  FDashes.assign(aDashes, aDashes + aCount);
  FDashStyle = DashStyleCustom;
  return Ok;
}

Status Pen::SetDashStyle(DashStyle aStyle) {
  if (aStyle != DashStyleSolid && aStyle != DashStyleCustom) return NotImplemented;
  // The custom style needs lengths to draw, so SetDashPattern has to succeed first.
  if (aStyle == DashStyleCustom && FDashes.empty()) return InvalidParameter;
  FDashStyle = aStyle;
  return Ok;
}

Status Pen::SetDashOffset(REAL aOffset) {
  if (!Finite(aOffset)) return InvalidParameter;
  FDashOffset = aOffset;
  return Ok;
}

double Pen::ApplyTo(cairo_t* aCairo, double aMinWidth) const {
  const double width = FWidth > 0 ? FWidth : aMinWidth;
  cairo_set_line_width(aCairo, width);
  // cairo has one cap for both ends and the dashes: the start cap's.
  cairo_set_line_cap(aCairo, FStartCap == LineCapRound    ? CAIRO_LINE_CAP_ROUND
                             : FStartCap == LineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                          : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(aCairo, FJoin == LineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                              : FJoin == LineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                       : CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(aCairo, cairo::DrawableMiterLimit(aCairo, FMiterLimit, width));
  if (FDashStyle != DashStyleCustom || FDashes.empty()) {
    // Clears dashes that an earlier pen may have left on the context.
    cairo_set_dash(aCairo, nullptr, 0, 0);
    return 1;
  }
  std::vector<double> dashes(FDashes.begin(), FDashes.end());
  // Lengths are stored in pen widths: dashes 3, 1 with width 2 become 6, 2 in user units.
  for (double& d : dashes) d *= width;
  const double scale = cairo::DashScale(dashes);
  for (double& d : dashes) d *= scale;
  // Width, dashes and offset all grow by the same factor, which keeps their proportions. The
  // caller must draw in a space smaller by the returned scale, or the stroke comes out too thick.
  cairo_set_line_width(aCairo, width * scale);
  cairo::SetDash(aCairo, dashes, FDashOffset * width * scale);
  return scale;
}

}  // namespace vekt::platform::gdi::gdiplus
