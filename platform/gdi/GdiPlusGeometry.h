#pragma once
// Affine matrices and paths of the GDI+ stand-in. A path is the platform's
// list of points with a type byte each (start, line, Bezier, close flag)
// and a fill mode; cairo draws it.

#include <vector>

#include "platform/gdi/GdiPlusTypes.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace vekt::platform::gdi::gdiplus {

// x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
class Matrix {
 public:
  Matrix() = default;
  Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) : FM{m11, m12, m21, m22, dx, dy} {}

  Status SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
  Status GetElements(REAL* aElements) const;
  const REAL* Elements() const { return FM; }
  Status Multiply(const Matrix* aMatrix, MatrixOrder aOrder = MatrixOrderPrepend);
  Status Invert();
  bool IsInvertible() const;
  bool IsIdentity() const;
  Status TransformPoints(PointF* aPoints, int aCount = 1) const;
  void ToCairo(cairo_matrix_t& aMatrix) const;

 private:
  REAL FM[6] = {1, 0, 0, 1, 0, 0};
};

class Pen;

class GraphicsPath {
 public:
  explicit GraphicsPath(FillMode aFillMode = FillModeAlternate) : FFillMode(aFillMode) {}

  FillMode GetFillMode() const { return FFillMode; }
  Status SetFillMode(FillMode aFillMode);
  // The next point added starts a figure.
  Status StartFigure();
  // Sets the close flag on the last point; the next point starts a figure.
  Status CloseFigure();
  Status Reset();
  // Joins the open figure (its last point first when that differs from
  // aP1), or starts one at aP1.
  Status AddLine(const PointF& aP1, const PointF& aP2);
  Status AddBezier(const PointF& aP1, const PointF& aC1, const PointF& aC2, const PointF& aP2);
  // An arc of the ellipse in aRect from aStart through aSweep degrees
  // (clockwise on a y-down surface), as Bezier segments.
  Status AddArc(const RectF& aRect, REAL aStartAngle, REAL aSweepAngle);
  // Closed figures of their own.
  Status AddRectangle(const RectF& aRect);
  Status AddEllipse(const RectF& aRect);
  // aPath's figures; with aConnect its first figure joins the open figure.
  Status AddPath(const GraphicsPath* aPath, bool aConnect);
  Status Transform(const Matrix* aMatrix);
  // The box of the points (under aMatrix when given); all zero when empty.
  Status GetBounds(RectF* aBounds, const Matrix* aMatrix = nullptr, const Pen* aPen = nullptr) const;
  int GetPointCount() const { return static_cast<int>(FPoints.size()); }
  const std::vector<PointF>& Points() const { return FPoints; }
  const std::vector<uint8_t>& Types() const { return FTypes; }
  GraphicsPath* Clone() const { return new GraphicsPath(*this); }
  Status GetLastStatus() const { return Ok; }

  // Sets the path as cairo's current path (in its user space).
  void AppendTo(cairo_t* aCairo) const;

 private:
  void AddPoint(const PointF& aPoint, uint8_t aType);
  // Starts a figure at aPoint, or joins the open one.
  void Join(const PointF& aPoint);
  bool FigureOpen() const { return !FNewFigure && !FPoints.empty(); }

  std::vector<PointF> FPoints;
  std::vector<uint8_t> FTypes;
  FillMode FFillMode;
  bool FNewFigure = true;
};

}  // namespace vekt::platform::gdi::gdiplus
