#pragma once
// Double-precision geometry value records: points, path points, rectangles,
// 3x3 matrices and Bezier curves. They are plain values copied everywhere on
// the rendering paths, so the small operations are inline and nothing here
// allocates (apart from the text conversion of a rectangle).
//
// Matrices use the row-vector convention: a point (x, y, 1) is multiplied on
// the left, x' = x*m11 + y*m21 + m31 and y' = x*m12 + y*m22 + m32, and
// Multiply(A, B) = A*B applies A first and B second.

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/Geometry.h"

namespace vekt {

using platform::rtl::TMatrix;
using platform::rtl::TPoint;
using platform::rtl::TPointF;
using platform::rtl::TRect;
using platform::rtl::TRectF;
using platform::rtl::TVector;

enum TSVGPathPointKind : uint8_t { ppMoveTo, ppLineTo, ppCurveTo, ppClose };

// Rounds to the nearest integer with halves to even; NaN gives 0 and values
// outside the int range saturate, so hostile coordinates never reach an
// undefined conversion.
int SVGRoundToInt(double aValue) noexcept;
// Floor / ceiling to int with the same saturation.
int SVGFloorToInt(double aValue) noexcept;
int SVGCeilToInt(double aValue) noexcept;

struct TSVGPoint {
  double X = 0;
  double Y = 0;

  static constexpr TSVGPoint Create(double aX, double aY) noexcept { return {aX, aY}; }
  static constexpr TSVGPoint Create(const TPointF& aPointF) noexcept { return {aPointF.X, aPointF.Y}; }

  friend constexpr TSVGPoint operator+(const TSVGPoint& a, const TSVGPoint& b) noexcept {
    return {a.X + b.X, a.Y + b.Y};
  }
  friend constexpr TSVGPoint operator-(const TSVGPoint& a, const TSVGPoint& b) noexcept {
    return {a.X - b.X, a.Y - b.Y};
  }
  friend constexpr TSVGPoint operator*(const TSVGPoint& a, double f) noexcept { return {a.X * f, a.Y * f}; }
  friend constexpr TSVGPoint operator*(double f, const TSVGPoint& a) noexcept { return {a.X * f, a.Y * f}; }
  // Equal within a small relative tolerance, so that values that went
  // through different but equivalent arithmetic still compare equal.
  friend bool operator==(const TSVGPoint& a, const TSVGPoint& b) noexcept {
    return SameValue(a.X, b.X) && SameValue(a.Y, b.Y);
  }
  friend bool operator!=(const TSVGPoint& a, const TSVGPoint& b) noexcept { return !(a == b); }

  static constexpr double Dot(const TSVGPoint& aPoint1, const TSVGPoint& aPoint2) noexcept {
    return aPoint1.X * aPoint2.X + aPoint1.Y * aPoint2.Y;
  }
  constexpr double Sqr() const noexcept { return X * X + Y * Y; }
  double Length() const noexcept { return std::sqrt(Sqr()); }
  static constexpr TSVGPoint Interpolate(double aFactor, const TSVGPoint& aPointFrom,
                                         const TSVGPoint& aPointTo) noexcept {
    return {aPointFrom.X + (aPointTo.X - aPointFrom.X) * aFactor,
            aPointFrom.Y + (aPointTo.Y - aPointFrom.Y) * aFactor};
  }
  constexpr void Offset(double aDeltaX, double aDeltaY) noexcept {
    X += aDeltaX;
    Y += aDeltaY;
  }
  TPoint Round() const noexcept { return {SVGRoundToInt(X), SVGRoundToInt(Y)}; }
  constexpr TPointF AsPointF() const noexcept { return {static_cast<float>(X), static_cast<float>(Y)}; }

  // |a - b| <= max(min(|a|, |b|) * 1e-12, 1e-12).
  static bool SameValue(double a, double b) noexcept {
    constexpr double kResolution = 1e-12;
    const double eps = std::fmax(std::fmin(std::fabs(a), std::fabs(b)) * kResolution, kResolution);
    return a > b ? (a - b) <= eps : (b - a) <= eps;
  }
};

inline constexpr TSVGPoint SVGPoint(double aX, double aY) noexcept { return {aX, aY}; }
inline constexpr TSVGPoint SVGPoint(const TPointF& aPointF) noexcept { return TSVGPoint::Create(aPointF); }

struct TSVGPoint3D {
  double X = 0;
  double Y = 0;
  double Z = 0;

  static constexpr TSVGPoint3D Create(double aX, double aY, double aZ) noexcept { return {aX, aY, aZ}; }
};

inline constexpr TSVGPoint3D SVGPoint3D(double aX, double aY, double aZ) noexcept { return {aX, aY, aZ}; }

struct TSVGMatrix;

struct TSVGPathPoint {
  TSVGPathPointKind Kind = ppMoveTo;
  TSVGPoint Point;

  static constexpr TSVGPathPoint Create(TSVGPathPointKind aKind, const TSVGPoint& aPoint) noexcept {
    return {aKind, aPoint};
  }
  static constexpr TSVGPathPoint Create(const TSVGPathPoint& aPathPoint) noexcept { return aPathPoint; }
  constexpr void Add(const TSVGPoint& aPoint) noexcept { Point = Point + aPoint; }
  constexpr TPointF AsPointF() const noexcept { return Point.AsPointF(); }
  static TSVGPathPoint Transform(const TSVGPathPoint& aPathPoint, const TSVGMatrix& aMatrix) noexcept;
};

using TSVGPolygon = std::vector<TSVGPoint>;
using TSVGFloatArray = std::vector<double>;

struct TSVGRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;

  static constexpr double kUndefinedMin = 65535.0;
  static constexpr double kUndefinedMax = -65535.0;

  static constexpr TSVGRect Create(double aLeft, double aTop, double aRight, double aBottom) noexcept {
    return {aLeft, aTop, aRight, aBottom};
  }
  static constexpr TSVGRect Create(const TRectF& aRectF) noexcept {
    return {aRectF.Left, aRectF.Top, aRectF.Right, aRectF.Bottom};
  }
  static constexpr TSVGRect Create(const TRect& aRect) noexcept {
    return {static_cast<double>(aRect.Left), static_cast<double>(aRect.Top), static_cast<double>(aRect.Right),
            static_cast<double>(aRect.Bottom)};
  }
  static constexpr TSVGRect CreateZero() noexcept { return {0, 0, 0, 0}; }
  // An inverted rectangle that stands for "no value yet": any union with a
  // non-empty rectangle replaces it.
  static constexpr TSVGRect CreateUndefined() noexcept {
    return {kUndefinedMin, kUndefinedMin, kUndefinedMax, kUndefinedMax};
  }

  constexpr TSVGPoint TopLeft() const noexcept { return {Left, Top}; }
  constexpr TSVGPoint BottomRight() const noexcept { return {Right, Bottom}; }
  constexpr void SetTopLeft(const TSVGPoint& aPoint) noexcept {
    Left = aPoint.X;
    Top = aPoint.Y;
  }
  constexpr void SetBottomRight(const TSVGPoint& aPoint) noexcept {
    Right = aPoint.X;
    Bottom = aPoint.Y;
  }
  constexpr double GetWidth() const noexcept { return Right - Left; }
  constexpr double GetHeight() const noexcept { return Bottom - Top; }
  constexpr void SetWidth(double aValue) noexcept { Right = Left + aValue; }
  constexpr void SetHeight(double aValue) noexcept { Bottom = Top + aValue; }

  constexpr bool IsUndefined() const noexcept {
    return Left == kUndefinedMin && Top == kUndefinedMin && Right == kUndefinedMax && Bottom == kUndefinedMax;
  }
  constexpr bool IsEmpty() const noexcept { return Left >= Right || Top >= Bottom; }
  // Left and top edges are inside, right and bottom edges outside.
  constexpr bool ContainsPoint(const TSVGPoint& aP) const noexcept {
    return Left <= aP.X && aP.X < Right && Top <= aP.Y && aP.Y < Bottom;
  }

  // Strict overlap: rectangles that only touch do not intersect.
  static constexpr bool Intersects(const TSVGRect& R1, const TSVGRect& R2) noexcept {
    return R2.Right > R1.Left && R1.Right > R2.Left && R2.Bottom > R1.Top && R1.Bottom > R2.Top;
  }
  // The overlap; a negative extent gives the zero rectangle, a zero extent
  // (touching rectangles) is kept.
  static constexpr TSVGRect Intersect(const TSVGRect& R1, const TSVGRect& R2) noexcept {
    TSVGRect r = R1;
    if (R2.Left > r.Left) r.Left = R2.Left;
    if (R2.Top > r.Top) r.Top = R2.Top;
    if (R2.Right < r.Right) r.Right = R2.Right;
    if (R2.Bottom < r.Bottom) r.Bottom = R2.Bottom;
    if (r.GetWidth() < 0 || r.GetHeight() < 0) return CreateZero();
    return r;
  }
  // The enclosing rectangle. Only R2 is tested for emptiness; an undefined
  // R1 takes R2's edges (wherever they lie, even past the undefined
  // rectangle's own); an empty result becomes zero.
  static constexpr TSVGRect Union(const TSVGRect& R1, const TSVGRect& R2) noexcept {
    TSVGRect r = R1;
    if (!R2.IsEmpty() && r.IsUndefined()) {
      r = R2;
    } else if (!R2.IsEmpty()) {
      if (R2.Left < r.Left) r.Left = R2.Left;
      if (R2.Top < r.Top) r.Top = R2.Top;
      if (R2.Right > r.Right) r.Right = R2.Right;
      if (R2.Bottom > r.Bottom) r.Bottom = R2.Bottom;
    }
    if (r.IsEmpty()) return CreateZero();
    return r;
  }
  // In-place forms of the two above.
  constexpr void Intersect(const TSVGRect& aRect) noexcept { *this = Intersect(*this, aRect); }
  constexpr void Union(const TSVGRect& aRect) noexcept { *this = Union(*this, aRect); }

  constexpr void Offset(double DX, double DY) noexcept {
    Left += DX;
    Top += DY;
    Right += DX;
    Bottom += DY;
  }
  constexpr void Inflate(double DX, double DY) noexcept { Inflate(DX, DY, DX, DY); }
  constexpr void Inflate(double DL, double DT, double DR, double DB) noexcept {
    Left -= DL;
    Top -= DT;
    Right += DR;
    Bottom += DB;
  }
  static constexpr TSVGRect Scale(const TSVGRect& R, double aValue) noexcept {
    return {R.Left * aValue, R.Top * aValue, R.Right * aValue, R.Bottom * aValue};
  }
  // Outward to whole numbers: floor of left/top, ceiling of right/bottom.
  TRect Round() const noexcept {
    return {SVGFloorToInt(Left), SVGFloorToInt(Top), SVGCeilToInt(Right), SVGCeilToInt(Bottom)};
  }

  friend bool operator==(const TSVGRect& a, const TSVGRect& b) noexcept {
    return a.TopLeft() == b.TopLeft() && a.BottomRight() == b.BottomRight();
  }
  friend bool operator!=(const TSVGRect& a, const TSVGRect& b) noexcept { return !(a == b); }

  constexpr TRectF AsRectF() const noexcept {
    return {static_cast<float>(Left), static_cast<float>(Top), static_cast<float>(Right),
            static_cast<float>(Bottom)};
  }
  // "left top width height", the viewBox order.
  std::string GetAsString() const;
};

inline constexpr TSVGRect SVGRect(double aLeft, double aTop, double aRight, double aBottom) noexcept {
  return {aLeft, aTop, aRight, aBottom};
}
inline constexpr TSVGRect SVGRect(const TRectF& aRectF) noexcept { return TSVGRect::Create(aRectF); }
// Left and top rounded down, width and height rounded up, right and bottom
// recomputed from them (so the size never shrinks below the original).
TSVGRect SVGRectRound(const TSVGRect& aRect) noexcept;

using TSVGMatrixArray = std::array<std::array<double, 3>, 3>;

struct TSVGMatrix {
  double m11 = 0, m12 = 0, m13 = 0;
  double m21 = 0, m22 = 0, m23 = 0;
  double m31 = 0, m32 = 0, m33 = 0;

  // Row-by-row access, M(row, col) with row and col in 0..2.
  double& M(int aRow, int aCol) noexcept { return this->*kEntries[aRow][aCol]; }
  double M(int aRow, int aCol) const noexcept { return this->*kEntries[aRow][aCol]; }
  TSVGMatrixArray GetM() const noexcept { return {{{m11, m12, m13}, {m21, m22, m23}, {m31, m32, m33}}}; }
  static constexpr TSVGMatrix Create(const TSVGMatrixArray& a) noexcept {
    return {a[0][0], a[0][1], a[0][2], a[1][0], a[1][1], a[1][2], a[2][0], a[2][1], a[2][2]};
  }

  static constexpr TSVGMatrix CreateIdentity() noexcept { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }
  static constexpr TSVGMatrix CreateNull() noexcept { return {}; }
  static constexpr TSVGMatrix CreateTranslation(double ADeltaX, double ADeltaY) noexcept {
    return {1, 0, 0, 0, 1, 0, ADeltaX, ADeltaY, 1};
  }
  static constexpr TSVGMatrix CreateScaling(double AScaleX, double AScaleY) noexcept {
    return {AScaleX, 0, 0, 0, AScaleY, 0, 0, 0, 1};
  }
  // Angles in radians. A whole number of quarter turns gives an exact
  // matrix of 0 and +-1.
  static TSVGMatrix CreateRotation(double aAngle) noexcept;
  // Rotation about the point (aCx, aCy).
  static TSVGMatrix CreateRotation(double aAngle, double aCx, double aCy) noexcept;
  static TSVGMatrix CreateSkewX(double aAngle) noexcept { return {1, 0, 0, std::tan(aAngle), 1, 0, 0, 0, 1}; }
  static TSVGMatrix CreateSkewY(double aAngle) noexcept { return {1, std::tan(aAngle), 0, 0, 1, 0, 0, 0, 1}; }
  // Maps the unit square onto aR (objectBoundingBox units).
  static constexpr TSVGMatrix CreateObjectBounds(const TSVGRect& aR) noexcept {
    return {aR.GetWidth(), 0, 0, 0, aR.GetHeight(), 0, aR.Left, aR.Top, 1};
  }
  // RotationAbout(aAngle, aCx, aCy) * Translation(aTx, aTy) * Scaling(aSx, aSy).
  static TSVGMatrix CreateTransformation(double aSx, double aSy, double aTx, double aTy, double aAngle,
                                         double aCx, double aCy) noexcept;

  static constexpr TSVGMatrix Multiply(const TSVGMatrix& A, const TSVGMatrix& B) noexcept {
    return {A.m11 * B.m11 + A.m12 * B.m21 + A.m13 * B.m31, A.m11 * B.m12 + A.m12 * B.m22 + A.m13 * B.m32,
            A.m11 * B.m13 + A.m12 * B.m23 + A.m13 * B.m33, A.m21 * B.m11 + A.m22 * B.m21 + A.m23 * B.m31,
            A.m21 * B.m12 + A.m22 * B.m22 + A.m23 * B.m32, A.m21 * B.m13 + A.m22 * B.m23 + A.m23 * B.m33,
            A.m31 * B.m11 + A.m32 * B.m21 + A.m33 * B.m31, A.m31 * B.m12 + A.m32 * B.m22 + A.m33 * B.m32,
            A.m31 * B.m13 + A.m32 * B.m23 + A.m33 * B.m33};
  }
  // Affine part only: m13, m23 and m33 are ignored.
  static constexpr TSVGPoint Multiply(const TSVGPoint& P, const TSVGMatrix& M) noexcept {
    return {P.X * M.m11 + P.Y * M.m21 + M.m31, P.X * M.m12 + P.Y * M.m22 + M.m32};
  }

  constexpr double Determinant() const noexcept {
    return m11 * (m22 * m33 - m23 * m32) - m12 * (m21 * m33 - m23 * m31) + m13 * (m21 * m32 - m22 * m31);
  }
  // The adjugate (transposed cofactor matrix).
  constexpr TSVGMatrix Adjoint() const noexcept {
    return {m22 * m33 - m23 * m32, -(m12 * m33 - m13 * m32), m12 * m23 - m13 * m22,
            -(m21 * m33 - m23 * m31), m11 * m33 - m13 * m31, -(m11 * m23 - m13 * m21),
            m21 * m32 - m22 * m31, -(m11 * m32 - m12 * m31), m11 * m22 - m12 * m21};
  }
  // A singular matrix has no inverse; the identity is returned instead so
  // that callers can go on without a special case.
  TSVGMatrix Inverse() const noexcept;

  constexpr bool IsIdentity() const noexcept { return IsEqual(CreateIdentity()); }
  constexpr bool IsNull() const noexcept { return IsEqual(CreateNull()); }
  constexpr bool IsEqual(const TSVGMatrix& aMatrix) const noexcept {
    return m11 == aMatrix.m11 && m12 == aMatrix.m12 && m13 == aMatrix.m13 && m21 == aMatrix.m21 &&
           m22 == aMatrix.m22 && m23 == aMatrix.m23 && m31 == aMatrix.m31 && m32 == aMatrix.m32 &&
           m33 == aMatrix.m33;
  }
  constexpr TSVGMatrix Scale(double aFactor) const noexcept {
    return {m11 * aFactor, m12 * aFactor, m13 * aFactor, m21 * aFactor, m22 * aFactor,
            m23 * aFactor, m31 * aFactor, m32 * aFactor, m33 * aFactor};
  }

  constexpr TMatrix AsMatrix() const noexcept {
    return {static_cast<float>(m11), static_cast<float>(m12), static_cast<float>(m13),
            static_cast<float>(m21), static_cast<float>(m22), static_cast<float>(m23),
            static_cast<float>(m31), static_cast<float>(m32), static_cast<float>(m33)};
  }
  constexpr void Assign(const TMatrix& aMatrix) noexcept {
    *this = {aMatrix.m11, aMatrix.m12, aMatrix.m13, aMatrix.m21, aMatrix.m22,
             aMatrix.m23, aMatrix.m31, aMatrix.m32, aMatrix.m33};
  }

  // Interpolates the decomposed matrices (translation, scale, rotation and
  // the rest), rotating the short way round.
  static TSVGMatrix Interpolate(double aFactor, const TSVGMatrix& aMatrixFrom, const TSVGMatrix& aMatrixTo);

 private:
  static constexpr double TSVGMatrix::*kEntries[3][3] = {{&TSVGMatrix::m11, &TSVGMatrix::m12, &TSVGMatrix::m13},
                                                          {&TSVGMatrix::m21, &TSVGMatrix::m22, &TSVGMatrix::m23},
                                                          {&TSVGMatrix::m31, &TSVGMatrix::m32, &TSVGMatrix::m33}};
};

inline TSVGMatrix SVGMatrix(const TMatrix& aMatrix) noexcept {
  TSVGMatrix m;
  m.Assign(aMatrix);
  return m;
}

inline TSVGPathPoint TSVGPathPoint::Transform(const TSVGPathPoint& aPathPoint, const TSVGMatrix& aMatrix) noexcept {
  return {aPathPoint.Kind, TSVGMatrix::Multiply(aPathPoint.Point, aMatrix)};
}

struct TSVGCubicBezier {
  TSVGPoint P1;
  TSVGPoint C1;
  TSVGPoint C2;
  TSVGPoint P2;

  // The four points as a list: P1, C1, C2, P2.
  TSVGPoint& List(int aIndex) noexcept { return this->*kPoints[aIndex]; }
  const TSVGPoint& List(int aIndex) const noexcept { return this->*kPoints[aIndex]; }

 private:
  static constexpr TSVGPoint TSVGCubicBezier::*kPoints[4] = {&TSVGCubicBezier::P1, &TSVGCubicBezier::C1,
                                                              &TSVGCubicBezier::C2, &TSVGCubicBezier::P2};
};

struct TSVGQuadBezier {
  TSVGPoint P1;
  TSVGPoint C;
  TSVGPoint P2;

  // The three points as a list: P1, C, P2.
  TSVGPoint& List(int aIndex) noexcept { return this->*kPoints[aIndex]; }
  const TSVGPoint& List(int aIndex) const noexcept { return this->*kPoints[aIndex]; }

 private:
  static constexpr TSVGPoint TSVGQuadBezier::*kPoints[3] = {&TSVGQuadBezier::P1, &TSVGQuadBezier::C,
                                                             &TSVGQuadBezier::P2};
};

using TSVGQuadBezierArray = std::vector<TSVGQuadBezier>;

}  // namespace vekt
