/*
 * Provides the affine matrix and the path that the drawing code builds shapes with. A path is two
 * parallel lists, points and their types, plus a flag saying that the next point begins a new
 * figure. Lines and arcs first join the open figure, then append their points; arcs are stored as
 * Beziers. AppendTo finally replays the lists as cairo path calls.
 */
#include "platform/gdi/GdiPlusGeometry.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vekt::platform::gdi::gdiplus {

namespace {

bool Finite(REAL aValue) { return std::isfinite(aValue); }
bool Finite(const PointF& aPoint) { return Finite(aPoint.X) && Finite(aPoint.Y); }
bool Finite(const RectF& aRect) {
  return Finite(aRect.X) && Finite(aRect.Y) && Finite(aRect.Width) && Finite(aRect.Height);
}

// The point at aAngle degrees on the ellipse in aRect, and the tangent
// scale of a Bezier arc of aSweep radians.
PointF EllipsePoint(const RectF& aRect, double aRadians) {
  // The angle is the ellipse's parameter in radians, growing from the X axis towards positive Y.
  // In a 40 x 20 rectangle at the origin, pi / 4 gives about (34.1, 17.1).
  const double rx = aRect.Width / 2.0, ry = aRect.Height / 2.0;
  return {static_cast<REAL>(aRect.X + rx + rx * std::cos(aRadians)),
          static_cast<REAL>(aRect.Y + ry + ry * std::sin(aRadians))};
}

}  // namespace

Status Matrix::SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
  FM[0] = m11, FM[1] = m12, FM[2] = m21, FM[3] = m22, FM[4] = dx, FM[5] = dy;
  return Ok;
}

Status Matrix::GetElements(REAL* aElements) const {
  if (!aElements) return InvalidParameter;
  std::copy(FM, FM + 6, aElements);
  return Ok;
}

// The order decides whether the translation is scaled. With this a scale by 2 and aMatrix a shift
// by 10 in X, prepending gives dx 20 and appending gives dx 10.
Status Matrix::Multiply(const Matrix* aMatrix, MatrixOrder aOrder) {
  if (!aMatrix) return InvalidParameter;
  // Prepend: aMatrix applies first (aMatrix x this); append: after.
  const REAL* a = aOrder == MatrixOrderPrepend ? aMatrix->FM : FM;
  const REAL* b = aOrder == MatrixOrderPrepend ? FM : aMatrix->FM;
  const REAL r[6] = {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
                     a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
                     a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
  // The product is complete before FM is overwritten, since a or b points at FM; this also lets a
  // matrix be multiplied by itself.
  std::copy(r, r + 6, FM);
  return Ok;
}

bool Matrix::IsInvertible() const {
  // Computed in double so that products of large REAL values do not overflow. Only an exact zero
  // or a non-finite result counts as singular.
  const double det = double{FM[0]} * FM[3] - double{FM[1]} * FM[2];
  return det != 0 && std::isfinite(det);
}

Status Matrix::Invert() {
  if (!IsInvertible()) return InvalidParameter;
  const double det = double{FM[0]} * FM[3] - double{FM[1]} * FM[2];
  const double a = FM[3] / det, b = -FM[1] / det, c = -FM[2] / det, d = FM[0] / det;
  // The shift is undone after the linear part is inverted. For scale 2 and dx 10, a is 0.5 and dx
  // becomes -5, so 3, mapped to 16, returns to 3.
  const double dx = -(FM[4] * a + FM[5] * c), dy = -(FM[4] * b + FM[5] * d);
  return SetElements(static_cast<REAL>(a), static_cast<REAL>(b), static_cast<REAL>(c), static_cast<REAL>(d),
                     static_cast<REAL>(dx), static_cast<REAL>(dy));
}

bool Matrix::IsIdentity() const { return FM[0] == 1 && FM[1] == 0 && FM[2] == 0 && FM[3] == 1 && FM[4] == 0 && FM[5] == 0; }

Status Matrix::TransformPoints(PointF* aPoints, int aCount) const {
  if (!aPoints || aCount < 0) return InvalidParameter;
  for (int i = 0; i < aCount; ++i) {
    // Both results need the original X and Y, so the point is copied before it is overwritten.
    const PointF p = aPoints[i];
    aPoints[i] = {FM[0] * p.X + FM[2] * p.Y + FM[4], FM[1] * p.X + FM[3] * p.Y + FM[5]};
  }
  return Ok;
}

// cairo takes its elements in the same order, xx, yx, xy, yy, x0, y0, so no transposing is needed.
void Matrix::ToCairo(cairo_matrix_t& aMatrix) const { cairo_matrix_init(&aMatrix, FM[0], FM[1], FM[2], FM[3], FM[4], FM[5]); }

Status GraphicsPath::SetFillMode(FillMode aFillMode) {
  if (aFillMode != FillModeAlternate && aFillMode != FillModeWinding) return InvalidParameter;
  FFillMode = aFillMode;
  return Ok;
}

Status GraphicsPath::StartFigure() {
  FNewFigure = true;
  return Ok;
}

Status GraphicsPath::CloseFigure() {
  // Closing is a flag on the last point's type, not a point of its own; AppendTo reads it there.
  if (!FTypes.empty()) FTypes.back() |= PathPointTypeCloseSubpath;
  FNewFigure = true;
  return Ok;
}

Status GraphicsPath::Reset() {
  FPoints.clear();
  FTypes.clear();
  FNewFigure = true;
  FFillMode = FillModeAlternate;
  return Ok;
}

// Points and types grow together here, and their indexes must stay matched.
void GraphicsPath::AddPoint(const PointF& aPoint, uint8_t aType) {
  FPoints.push_back(aPoint);
  FTypes.push_back(aType);
  FNewFigure = false;
}

// Links a new segment to an open figure by a line, unless it starts exactly where the figure ends.
// After a line ending at (10, 0), adding one from (10, 0) to (10, 5) stores a single point.
void GraphicsPath::Join(const PointF& aPoint) {
  if (!FigureOpen()) {
    AddPoint(aPoint, PathPointTypeStart);
  } else if (!(FPoints.back() == aPoint)) {
    AddPoint(aPoint, PathPointTypeLine);
  }
}

Status GraphicsPath::AddLine(const PointF& aP1, const PointF& aP2) {
  if (!Finite(aP1) || !Finite(aP2)) return InvalidParameter;
  Join(aP1);
  AddPoint(aP2, PathPointTypeLine);
  return Ok;
}

Status GraphicsPath::AddBezier(const PointF& aP1, const PointF& aC1, const PointF& aC2, const PointF& aP2) {
  if (!Finite(aP1) || !Finite(aC1) || !Finite(aC2) || !Finite(aP2)) return InvalidParameter;
  Join(aP1);
  AddPoint(aC1, PathPointTypeBezier);
  AddPoint(aC2, PathPointTypeBezier);
  AddPoint(aP2, PathPointTypeBezier);
  return Ok;
}

Status GraphicsPath::AddArc(const RectF& aRect, REAL aStartAngle, REAL aSweepAngle) {
  if (!Finite(aRect) || !Finite(aStartAngle) || !Finite(aSweepAngle)) return InvalidParameter;
  const double sweep = std::clamp<double>(aSweepAngle, -360, 360) * std::numbers::pi / 180;
  double start = aStartAngle * std::numbers::pi / 180;
  // Each Bezier covers at most a quarter turn: 200 degrees takes 3 pieces. The small subtraction
  // stops rounding from giving a full turn a fifth piece, and the minimum of 1 avoids dividing by
  // zero for an empty sweep.
  const int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
  const double step = sweep / segments;
  // The standard tangent length for a circular arc, about 0.5523 for a quarter turn. A negative
  // sweep makes it negative, which turns the control points the other way.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  const double rx = aRect.Width / 2.0, ry = aRect.Height / 2.0;
  Join(EllipsePoint(aRect, start));
  for (int i = 0; i < segments; ++i) {
    const double end = start + step;
    const PointF p0 = EllipsePoint(aRect, start), p3 = EllipsePoint(aRect, end);
    const PointF c1{static_cast<REAL>(p0.X - k * rx * std::sin(start)), static_cast<REAL>(p0.Y + k * ry * std::cos(start))};
    const PointF c2{static_cast<REAL>(p3.X + k * rx * std::sin(end)), static_cast<REAL>(p3.Y - k * ry * std::cos(end))};
    AddPoint(c1, PathPointTypeBezier);
    AddPoint(c2, PathPointTypeBezier);
    AddPoint(p3, PathPointTypeBezier);
    start = end;
  }
  return Ok;
}

Status GraphicsPath::AddRectangle(const RectF& aRect) {
  if (!Finite(aRect)) return InvalidParameter;
  StartFigure();
  AddPoint({aRect.X, aRect.Y}, PathPointTypeStart);
  AddPoint({aRect.GetRight(), aRect.Y}, PathPointTypeLine);
  AddPoint({aRect.GetRight(), aRect.GetBottom()}, PathPointTypeLine);
  AddPoint({aRect.X, aRect.GetBottom()}, PathPointTypeLine);
  return CloseFigure();
}

Status GraphicsPath::AddEllipse(const RectF& aRect) {
  if (!Finite(aRect)) return InvalidParameter;
  // Without a new figure, AddArc would draw a line from the open figure to the ellipse.
  StartFigure();
  AddArc(aRect, 0, 360);
  return CloseFigure();
}

Status GraphicsPath::AddPath(const GraphicsPath* aPath, bool aConnect) {
  if (!aPath) return InvalidParameter;
  // Inserting a vector's own range into itself is undefined, so a path is appended to itself
  // through a copy.
  if (aPath == this) {
    const GraphicsPath copy(*this);
    return AddPath(&copy, aConnect);
  }
  const size_t first = FPoints.size();
  const bool join = aConnect && FigureOpen() && !aPath->FPoints.empty();
  FPoints.insert(FPoints.end(), aPath->FPoints.begin(), aPath->FPoints.end());
  FTypes.insert(FTypes.end(), aPath->FTypes.begin(), aPath->FTypes.end());
  // Connecting turns the added path's starting point into a line end, keeping its close flag.
  if (join) FTypes[first] = (FTypes[first] & PathPointTypeCloseSubpath) | PathPointTypeLine;
  // The added path's state carries over: if it ended closed, the next segment begins a new figure.
  if (!aPath->FPoints.empty()) FNewFigure = aPath->FNewFigure;
  return Ok;
}

Status GraphicsPath::Transform(const Matrix* aMatrix) {
  if (!aMatrix) return Ok;
  return aMatrix->TransformPoints(FPoints.data(), static_cast<int>(FPoints.size()));
}

// Bezier control points count, so the box can exceed the curve: (0,0), (0,10), (10,10), (10,0)
// gives height 10 though the curve reaches only 7.5. The matrix is applied to copies of the points
// before measuring; the pen argument is not used.
Status GraphicsPath::GetBounds(RectF* aBounds, const Matrix* aMatrix, const Pen*) const {
  if (!aBounds) return InvalidParameter;
  *aBounds = {};
  if (FPoints.empty()) return Ok;
  REAL left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (PointF p : FPoints) {
    if (aMatrix) aMatrix->TransformPoints(&p);
    left = std::min(left, p.X), top = std::min(top, p.Y);
    right = std::max(right, p.X), bottom = std::max(bottom, p.Y);
  }
  *aBounds = {left, top, right - left, bottom - top};
  return Ok;
}

void GraphicsPath::AppendTo(cairo_t* aCairo) const {
  // Discards the path already in the context.
  cairo_new_path(aCairo);
  const size_t count = FPoints.size();
  for (size_t i = 0; i < count; ++i) {
    const PointF& p = FPoints[i];
    switch (FTypes[i] & PathPointTypePathTypeMask) {
      case PathPointTypeStart:
        cairo_move_to(aCairo, p.X, p.Y);
        break;
      case PathPointTypeLine:
        cairo_line_to(aCairo, p.X, p.Y);
        break;
      case PathPointTypeBezier:
        if (i + 2 < count) {
          cairo_curve_to(aCairo, p.X, p.Y, FPoints[i + 1].X, FPoints[i + 1].Y, FPoints[i + 2].X, FPoints[i + 2].Y);
          // Moves to the curve's end point, where the close flag tested below is stored.
          i += 2;
        }
        break;
      default:
        break;
    }
    if (FTypes[i] & PathPointTypeCloseSubpath) cairo_close_path(aCairo);
  }
}

}  // namespace vekt::platform::gdi::gdiplus
