#pragma once
// Stateless geometry routines on the value records of GeomTypes.h and on the
// class library's single-precision records: bounding boxes, hit tests,
// polyline length and position, matrix construction, decomposition and
// recomposition, Bezier evaluation and cubic-to-quadratic approximation.
// Angles are radians unless a routine says degrees.

#include <span>

#include "Common/Core/GeomTypes.h"

namespace vekt {

// Points, lines and polygons

// P mapped into the unit square of R; an axis of zero extent gives 0.
TSVGPoint NormalizePoint(const TSVGPoint& P, const TSVGRect& R) noexcept;
// Distance between two vectors over all three components.
double VectorLength(const TVector& A, const TVector& B) noexcept;
double Diagonal(const TSVGRect& R) noexcept;
// The point at Dist from P in direction Angle, with y growing downwards.
TPoint PtAtDistAndAngleFromPt(const TPoint& P, int Dist, double Angle) noexcept;
// P1 moved towards P2 by the fraction T (the offset is rounded).
TPoint PtBetween2Pts(const TPoint& P1, const TPoint& P2, double T) noexcept;
// The direction from P1 to P2 in 0..2*pi, counter-clockwise on screen.
double AnglePt2FromPt1(const TPoint& P1, const TPoint& P2) noexcept;
// Distance of P from the infinite line through A and B; -1 when A = B.
double DistancePointToLine(const TSVGPoint& P, const TSVGPoint& A, const TSVGPoint& B) noexcept;
bool Collinear(const TSVGPoint& A, const TSVGPoint& B, const TSVGPoint& C, double Tolerance) noexcept;
// The intersection of the infinite lines A1A2 and B1B2; false for parallel
// or degenerate lines (P is then left unchanged).
bool LineIntersectPt(const TSVGPoint& A1, const TSVGPoint& A2, const TSVGPoint& B1, const TSVGPoint& B2,
                     TSVGPoint& P) noexcept;
inline double DistanceBetween2Pts(const TSVGPoint& A, const TSVGPoint& B) noexcept { return (B - A).Length(); }
// Crossings of the polygon's edges left of (X, Y); odd means inside.
int PtInPolyCrossing(std::span<const TSVGPoint> Points, double X, double Y) noexcept;
// The winding number of the polygon around (X, Y); non-zero means inside.
int PtInPolyWinding(std::span<const TSVGPoint> Points, double X, double Y) noexcept;
// Length of the open polyline (optionally after transforming it by M).
double PolyLength(std::span<const TSVGPoint> Points) noexcept;
double PolyLength(std::span<const TSVGPoint> Points, const TSVGMatrix& M) noexcept;
// The point P at arc length Dist along the polyline and the unit direction
// Dir of its segment. True when Dist lies within the polyline; beyond the
// end P lies on the extension of the last segment and the result is false;
// a negative Dist or fewer than two points give false and leave P and Dir.
bool PtOnPoly(std::span<const TSVGPoint> Points, double Dist, TSVGPoint& P, TSVGPoint& Dir) noexcept;
bool PtOnPoly(std::span<const TSVGPoint> Points, const TSVGMatrix& M, double Dist, TSVGPoint& P,
              TSVGPoint& Dir) noexcept;
// Shoelace area of the closed polygon (positive when clockwise on screen).
double PolySignedArea(std::span<const TSVGPoint> Points) noexcept;

// Rectangles

TSVGRect MaxRect(const TSVGRect& R1, const TSVGRect& R2) noexcept;
TRectF MaxRect(const TRectF& R1, const TRectF& R2) noexcept;
// The overlap; inverted when the rectangles do not overlap.
TSVGRect MinRect(const TSVGRect& R1, const TSVGRect& R2) noexcept;
inline constexpr TSVGRect RectZero() noexcept { return TSVGRect::CreateZero(); }
inline constexpr TSVGRect RectFUndefined() noexcept { return TSVGRect::CreateUndefined(); }
inline constexpr TRect RectUndefined() noexcept { return {65535, 65535, -65535, -65535}; }
// Any inverted rectangle counts as undefined here.
inline constexpr bool RectIsUndefined(const TSVGRect& R) noexcept { return R.Left > R.Right || R.Top > R.Bottom; }

// Matrices

inline constexpr TSVGMatrix CreateUnityMatrix() noexcept { return TSVGMatrix::CreateIdentity(); }
inline constexpr TSVGMatrix CreateNullMatrix() noexcept { return TSVGMatrix::CreateNull(); }
// The 2x2 part is the identity and there is no translation (the third
// column is not looked at).
inline constexpr bool IsUnity(const TSVGMatrix& M) noexcept {
  return M.m11 == 1 && M.m22 == 1 && M.m12 == 0 && M.m21 == 0 && M.m31 == 0 && M.m32 == 0;
}
inline constexpr bool IsNullMatrix(const TSVGMatrix& M) noexcept { return M.IsNull(); }
inline constexpr bool IsAxisAligned(const TSVGMatrix& M) noexcept { return M.m12 == 0 && M.m21 == 0; }
inline constexpr TSVGMatrix CreateTranslationMatrix(double Dx, double Dy) noexcept {
  return TSVGMatrix::CreateTranslation(Dx, Dy);
}
inline constexpr TSVGMatrix CreateScaleMatrix(double Sx, double Sy) noexcept { return TSVGMatrix::CreateScaling(Sx, Sy); }
// Rotation by Angle about (Cx, Cy).
TSVGMatrix CreateRotationMatrix(double Cx, double Cy, double Angle) noexcept;
TSVGMatrix CreateSkewXMatrix(double A) noexcept;
TSVGMatrix CreateSkewYMatrix(double A) noexcept;
// Rotation(Cx, Cy, Angle) * Translation(Dx, Dy) * Scale(Sx, Sy).
TSVGMatrix CreateTransformationMatrix(double Sx, double Sy, double Dx, double Dy, double Angle, double Cx,
                                      double Cy) noexcept;
inline constexpr TSVGMatrix CreateObjectBoundsMatrix(const TSVGRect& R) noexcept {
  return TSVGMatrix::CreateObjectBounds(R);
}
inline constexpr TSVGMatrix MatrixMultiply(const TSVGMatrix& A, const TSVGMatrix& B) noexcept {
  return TSVGMatrix::Multiply(A, B);
}
TMatrix MatrixMultiply(const TMatrix& A, const TMatrix& B) noexcept;
inline constexpr TSVGPoint MatrixMultiplyPoint(const TSVGPoint& P, const TSVGMatrix& M) noexcept {
  return TSVGMatrix::Multiply(P, M);
}
inline constexpr TSVGPoint TransformPoint(const TSVGPoint& P, const TSVGMatrix& M) noexcept {
  return TSVGMatrix::Multiply(P, M);
}
inline constexpr TSVGPoint TransformPoint(double X, double Y, const TSVGMatrix& M) noexcept {
  return TSVGMatrix::Multiply(TSVGPoint{X, Y}, M);
}
// x and y transformed as a point; z scaled by sqrt((m11^2 + m22^2) / 2).
TSVGPoint3D TransformPoint(const TSVGPoint3D& P, const TSVGMatrix& M) noexcept;
// A vector transformed without the translation.
inline constexpr TSVGPoint TransformDistance(double Dx, double Dy, const TSVGMatrix& M) noexcept {
  return {Dx * M.m11 + Dy * M.m21, Dx * M.m12 + Dy * M.m22};
}
TVector VectorTransform(const TMatrix& M, const TVector& V) noexcept;
// Length of the x-axis vector (L, 0) after the transformation.
double TransformLength(const TSVGMatrix& M, double L) noexcept;
// Axis-aligned bounds of the transformed corners; an undefined R is
// returned unchanged.
TSVGRect TransformRect(const TSVGRect& R, const TSVGMatrix& M) noexcept;
// Area grown so that a buffer made over it under Device takes in every
// pixel it touches: a buffer keeps the width of its area from the floored
// left edge, which drops the last column of an area that starts and ends
// inside pixels. Area is returned unchanged when Device makes it infinite.
TSVGRect CoveringArea(const TSVGRect& Area, const TSVGMatrix& Device) noexcept;
// Area that a buffer made over it under Device covers with exactly the
// whole pixels Pixels, however the inverse of Device rounds.
TSVGRect AreaOfPixels(const TSVGRect& Pixels, const TSVGMatrix& Device) noexcept;
// Bounds of the transformed ellipse (Cx, Cy, Rx, Ry).
TSVGRect GetAxisAlignBoundingBoxEllipse(double Cx, double Cy, double Rx, double Ry, const TSVGMatrix& M) noexcept;
inline constexpr double Det(const TSVGMatrix& M) noexcept { return M.Determinant(); }
// The inverse; a singular matrix gives the identity (as TSVGMatrix::Inverse).
TSVGMatrix Inv(const TSVGMatrix& M) noexcept;
TSVGMatrix Transpose(const TSVGMatrix& M) noexcept;
// The lengths of the transformed unit vectors (translation ignored).
TSVGPoint ScaleFromTransform(const TSVGMatrix& M) noexcept;
TPointF ScaleFromTransform(const TMatrix& M) noexcept;
void TranslateScaleAndAngle(const TSVGMatrix& M, double& X, double& Y, double& Scale, double& Angle) noexcept;
void TranslateScaleRotationShear(const TSVGMatrix& M, TSVGPoint& Translate, TSVGPoint& Scale, double& Rotation,
                                 double& Shear) noexcept;
void TranslateScaleRotationShear(const TMatrix& M, TPointF& Translate, TPointF& Scale, float& Rotation,
                                 float& Shear) noexcept;
// Splits a 2D matrix into translation, scale, rotation (degrees) and the
// remaining 2x2 part M11..M22; MatrixRecompose is its inverse.
bool MatrixDecompose(const TSVGMatrix& M, TSVGPoint& Translate, TSVGPoint& Scale, double& Angle, double& M11,
                     double& M12, double& M21, double& M22) noexcept;
TSVGMatrix MatrixRecompose(const TSVGPoint& Translate, const TSVGPoint& Scale, double Angle, double M11, double M12,
                           double M21, double M22) noexcept;

// Bezier curves

// The polynomial form A*t^3 + B*t^2 + Cc*t + P1 of the cubic.
void CalculateBezierCoefficients(const TSVGCubicBezier& C, TSVGPoint& A, TSVGPoint& B, TSVGPoint& Cc) noexcept;
TSVGPoint PointOnBezier(const TSVGPoint& A, const TSVGPoint& B, const TSVGPoint& Cc, const TSVGPoint& P1,
                        double T) noexcept;
// The unit tangent; a zero derivative is returned as it is.
TSVGPoint TangentOnBezier(const TSVGPoint& A, const TSVGPoint& B, const TSVGPoint& Cc, double T) noexcept;
TSVGPoint NormalOnBezier(const TSVGPoint& A, const TSVGPoint& B, const TSVGPoint& Cc, double T) noexcept;
double AngleOnBezier(const TSVGPoint& A, const TSVGPoint& B, const TSVGPoint& Cc, double T) noexcept;
// Count points evenly spaced in t (Count < 1 gives none, 1 the start).
TSVGPolygon CreateBezier(const TSVGCubicBezier& C, int Count);
// The cubic split at T into the parts before and after it (de Casteljau).
void SplitCubic(const TSVGCubicBezier& C, double T, TSVGCubicBezier& First, TSVGCubicBezier& Second) noexcept;
// Quadratic segments that follow the cubic within ErrorBound, split at its
// inflection points.
TSVGQuadBezierArray CubicToQuads(const TSVGCubicBezier& C, double ErrorBound);

}  // namespace vekt
