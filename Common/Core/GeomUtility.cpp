/*
 * Measures, tests, transforms and splits the geometry values the renderer works on: polylines,
 * polygons, rectangles, matrices and cubic curves. The functions share no state; results come back
 * by value or through reference parameters. Curve evaluation takes two steps:
 * CalculateBezierCoefficients turns a cubic into power-form coefficients, which the on-curve
 * functions then take together with a parameter from 0 to 1. CubicToQuads builds on that by
 * cutting a cubic at its inflections and fitting quadratics to each piece until sampled points lie
 * close enough. MatrixDecompose and MatrixRecompose are a pair, with angles in degrees between
 * them, while the other angles here are in radians.
 */
#include "Common/Core/GeomUtility.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vekt {

namespace {

constexpr double kPi = std::numbers::pi;

double Hypot(double x, double y) noexcept { return std::sqrt(x * x + y * y); }

// A null matrix means the points are used as they are, which lets one implementation serve both
// overloads of PolyLength and PtOnPoly.
TSVGPoint PointAt(std::span<const TSVGPoint> points, size_t i, const TSVGMatrix* m) noexcept {
  return m ? TSVGMatrix::Multiply(points[i], *m) : points[i];
}

// The polyline is open: no segment joins the last point to the first, and fewer than two points
// give 0. Points are transformed before measuring, because under an uneven scale a length depends
// on its direction.
double PolyLengthImpl(std::span<const TSVGPoint> points, const TSVGMatrix* m) noexcept {
  double total = 0;
  for (size_t i = 1; i < points.size(); ++i)
    total += DistanceBetween2Pts(PointAt(points, i - 1, m), PointAt(points, i, m));
  return total;
}

// Walks the segments, with walked holding the length before the current segment a-b. For (0,0),
// (10,0), (10,10) and dist 12 the first segment is passed with walked = 10, then dir is (0,1) and
// p is (10,2).
bool PtOnPolyImpl(std::span<const TSVGPoint> points, const TSVGMatrix* m, double dist, TSVGPoint& p,
                  TSVGPoint& dir) noexcept {
  // Written as a negation so that NaN is rejected along with negative distances. On this path p
  // and dir are left untouched; the size test also keeps the unsigned subtraction below from
  // wrapping.
  if (!(dist >= 0) || points.size() < 2) return false;
  const size_t lastSegment = points.size() - 2;
  double walked = 0;
  size_t i = 0;
  TSVGPoint a = PointAt(points, 0, m);
  TSVGPoint b = PointAt(points, 1, m);
  double len = DistanceBetween2Pts(a, b);
  TSVGPoint lastDir{};
  // A distance that falls exactly on a vertex moves on to the next segment and takes that one's
  // direction. The last segment is not skipped, so a and b always describe a real segment after
  // the loop.
  while (i < lastSegment && dist >= walked + len) {
    if (len > 0) lastDir = (b - a) * (1.0 / len);
    walked += len;
    ++i;
    a = b;
    b = PointAt(points, i + 1, m);
    len = DistanceBetween2Pts(a, b);
  }
  if (len > 0) {
    dir = (b - a) * (1.0 / len);
    p = a + dir * (dist - walked);
  } else {
    // A zero-length final segment has no direction of its own: keep the
    // direction of the last segment that had one.
    dir = lastDir;
    p = b;
  }
  // Past the end of the line the result is false, yet p and dir have been set: with a last segment
  // of some length, p is extended along its direction.
  return dist <= walked + len;
}

// Real roots of a*x^2 + b*x + c = 0.
int SolveQuadratic(double a, double b, double c, std::array<double, 3>& roots) noexcept {
  if (a == 0) {
    // A constant has no single root to report, so the count is 0 even when c is 0 as well.
    if (b == 0) return 0;
    roots[0] = -c / b;
    return 1;
  }
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return 0;
  if (disc == 0) {
    roots[0] = -b / (2 * a);
    return 1;
  }
  const double s = std::sqrt(disc);
  // The roots ascend for positive a and descend for negative a, so a caller that needs an order
  // has to sort them.
  roots[0] = (-b - s) / (2 * a);
  roots[1] = (-b + s) / (2 * a);
  return 2;
}

// Real roots of a*x^3 + b*x^2 + c*x + d = 0 (Cardano, in Nickalls' form).
int SolveCubic(double a, double b, double c, double d, std::array<double, 3>& roots) noexcept {
  // The leading term vanishes, for instance, when MinDistanceToQuad is given a quadratic whose
  // control point is the midpoint of its ends.
  if (a == 0) return SolveQuadratic(b, c, d, roots);
  // xn is where the cubic has its point of symmetry and yn its value there. delta2 is the squared
  // distance from xn to the turning points, and the sign of yn² - h2 tells how many real roots
  // there are.
  const double xn = -b / (3 * a);
  const double yn = ((a * xn + b) * xn + c) * xn + d;
  const double delta2 = (b * b - 3 * a * c) / (9 * a * a);
  const double h2 = 4 * a * a * delta2 * delta2 * delta2;
  const double disc = yn * yn - h2;
  if (disc > 0) {
    const double s = std::sqrt(disc);
    roots[0] = xn + std::cbrt((-yn + s) / (2 * a)) + std::cbrt((-yn - s) / (2 * a));
    return 1;
  }
  // Two roots coincide here and are reported once. For x³ - 3x + 2, xn is 0, yn is 2 and m is 1,
  // which gives -2 and the double root 1.
  if (disc == 0) {
    const double m = std::cbrt(yn / (2 * a));
    roots[0] = xn - 2 * m;
    roots[1] = xn + m;
    return 2;
  }
  // Three real roots; here delta2 > 0 and |yn| < |h|. The sign of h follows
  // a so that the roots are right for either sign of the leading term.
  const double delta = std::sqrt(delta2);
  const double h = 2 * a * delta2 * delta;
  // The clamp keeps a quotient that rounding pushed just past 1 from making acos return NaN. For
  // x³ - x, theta is 30 degrees and the roots come out as 1, -1 and 0, so they are not sorted.
  const double theta = std::acos(std::clamp(-yn / h, -1.0, 1.0)) / 3;
  for (int k = 0; k < 3; ++k) roots[k] = xn + 2 * delta * std::cos(theta + k * 2 * kPi / 3);
  return 3;
}

// The smallest distance from x to the quadratic (p1, c1, p2).
double MinDistanceToQuad(const TSVGPoint& x, const TSVGQuadBezier& q) noexcept {
  // The quadratic is written as a*t² + b*t + P1. The squared distance to x is stationary where
  // (a*t² + b*t + d) · (2*a*t + b) is 0, and the four arguments of SolveCubic are the coefficients
  // of that product.
  const TSVGPoint a = q.P1 + q.P2 - q.C * 2.0;
  const TSVGPoint b = (q.C - q.P1) * 2.0;
  const TSVGPoint d = q.P1 - x;
  std::array<double, 3> roots{};
  const int n = SolveCubic(2 * a.Sqr(), 3 * TSVGPoint::Dot(a, b), 2 * TSVGPoint::Dot(a, d) + b.Sqr(),
                           TSVGPoint::Dot(b, d), roots);
  auto distAt = [&](double t) { return (a * (t * t) + b * t + q.P1 - x).Length(); };
  double best = 1e9;
  // Both ends are tried because the nearest point of the arc may be an end, where the derivative
  // need not be 0.
  best = std::min(best, distAt(0));
  best = std::min(best, distAt(1));
  for (int i = 0; i < n; ++i)
    if (roots[i] >= 0 && roots[i] <= 1) best = std::min(best, distAt(roots[i]));
  return best;
}

TSVGPoint DerivativeOnBezier(const TSVGPoint& A, const TSVGPoint& B, const TSVGPoint& Cc, double t) noexcept {
  return A * (3 * t * t) + B * (2 * t) + Cc;
}

// One quadratic per parameter interval [t1, t2]: the ends on the curve and
// the control point where the end tangents meet.
TSVGQuadBezier QuadForInterval(const TSVGPoint& A, const TSVGPoint& B, const TSVGPoint& Cc, const TSVGPoint& P1,
                               double t1, double t2) noexcept {
  const TSVGPoint f1 = PointOnBezier(A, B, Cc, P1, t1);
  const TSVGPoint f2 = PointOnBezier(A, B, Cc, P1, t2);
  const TSVGPoint d1 = DerivativeOnBezier(A, B, Cc, t1);
  const TSVGPoint d2 = DerivativeOnBezier(A, B, Cc, t2);
  // The cross product of the two end tangents. Near 0 they are parallel, or one of them vanishes,
  // and have no usable meeting point; the middle of the chord then makes the piece a straight
  // line.
  const double D = -d1.X * d2.Y + d2.X * d1.Y;
  if (std::fabs(D) < 1e-8) return {f1, (f1 + f2) * 0.5, f2};
  // k1 and k2 fix the tangent lines through f1 and f2. With f1 = (0,0), d1 = (1,0), f2 = (2,2) and
  // d2 = (0,1), D is -1, k1 is 0 and k2 is -2, so the control point is (2,0).
  const double k2 = f2.Y * d2.X - f2.X * d2.Y;
  const double k1 = f1.X * d1.Y - f1.Y * d1.X;
  return {f1, {(d1.X * k2 + d2.X * k1) / D, (d1.Y * k2 + d2.Y * k1) / D}, f2};
}

// Tries one quadratic, then two, and so on up to eight over equal parameter intervals, and appends
// the first set that fits to out. What out already holds is kept, which lets CubicToQuads collect
// several pieces in one list.
void ApproximateInflectionFree(const TSVGCubicBezier& c, double errorBound, TSVGQuadBezierArray& out) {
  TSVGPoint A, B, Cc;
  CalculateBezierCoefficients(c, A, B, Cc);
  constexpr int kMaxSegments = 8;
  TSVGQuadBezierArray pass;
  for (int n = 1; n <= kMaxSegments; ++n) {
    pass.clear();
    for (int k = 0; k < n; ++k)
      pass.push_back(QuadForInterval(A, B, Cc, c.P1, static_cast<double>(k) / n, static_cast<double>(k + 1) / n));
    if (n == 1) {
      // A control point that points away from the cubic's own control
      // points cannot follow the curve.
      const TSVGPoint& q = pass[0].C;
      if (TSVGPoint::Dot(q - c.P1, c.C1 - c.P1) < 0 || TSVGPoint::Dot(q - c.P2, c.C2 - c.P2) < 0) continue;
    }
    bool close = true;
    for (int k = 0; k < n && close; ++k) {
      const double t1 = static_cast<double>(k) / n;
      const double step = (static_cast<double>(k + 1) / n - t1) / 10;
      // Nine inner samples per interval are enough to look at, since the quadratic's ends lie on
      // the cubic by construction. The test is by sampling, so errorBound is checked at these
      // points and not in between.
      for (int i = 1; i <= 9 && close; ++i) {
        const TSVGPoint sample = PointOnBezier(A, B, Cc, c.P1, t1 + i * step);
        close = MinDistanceToQuad(sample, pass[k]) <= errorBound;
      }
    }
    if (close) break;
  }
  // When no count up to eight meets the bound, the last set of eight is used all the same, so the
  // curve stays complete but may deviate further than errorBound.
  out.insert(out.end(), pass.begin(), pass.end());
}

// Parameters of the cubic's inflection points inside (0, 1), ascending.
int FindInflections(const TSVGCubicBezier& c, std::array<double, 3>& ts) noexcept {
  const double x1 = c.P1.X, y1 = c.P1.Y, x2 = c.C1.X, y2 = c.C1.Y;
  const double x3 = c.C2.X, y3 = c.C2.Y, x4 = c.P2.X, y4 = c.P2.Y;
  // p, q and r are the coefficients of the quadratic in t whose roots are the inflections. For
  // (0,0), (1,1), (2,-1), (3,0) they are 0, 6 and -3, so the curve bends the other way at t = 0.5.
  const double p = -x4 * (y1 - 2 * y2 + y3) + x3 * (2 * y1 - 3 * y2 + y4) + x1 * (y2 - 2 * y3 + y4) -
                   x2 * (y1 - 3 * y3 + 2 * y4);
  const double q = x4 * (y1 - y2) + 3 * x3 * (y2 - y1) + x2 * (2 * y1 - 3 * y3 + y4) - x1 * (2 * y2 - 3 * y3 + y4);
  const double r = x3 * (y1 - y2) + x1 * (y2 - y3) + x2 * (y3 - y1);
  std::array<double, 3> roots{};
  const int n = SolveQuadratic(p, q, r, roots);
  int count = 0;
  for (int i = 0; i < n; ++i)
    if (roots[i] > 1e-8 && roots[i] < 0.99999999) ts[count++] = roots[i];
  // The quadratic's roots come in descending order when p is negative, and CubicToQuads relies on
  // ascending ones to split the remainder step by step.
  if (count == 2 && ts[0] > ts[1]) std::swap(ts[0], ts[1]);
  return count;
}

}  // namespace

// de Casteljau split at t.
void SplitCubic(const TSVGCubicBezier& c, double t, TSVGCubicBezier& first, TSVGCubicBezier& second) noexcept {
  // Both halves receive the same mid, so they join without a gap. second may be the same object as
  // c, but first may not: c.P2 is still read after first has been written.
  const TSVGPoint p01 = TSVGPoint::Interpolate(t, c.P1, c.C1);
  const TSVGPoint p12 = TSVGPoint::Interpolate(t, c.C1, c.C2);
  const TSVGPoint p23 = TSVGPoint::Interpolate(t, c.C2, c.P2);
  const TSVGPoint p012 = TSVGPoint::Interpolate(t, p01, p12);
  const TSVGPoint p123 = TSVGPoint::Interpolate(t, p12, p23);
  const TSVGPoint mid = TSVGPoint::Interpolate(t, p012, p123);
  first = {c.P1, p01, p012, mid};
  second = {mid, p123, p23, c.P2};
}

// Maps R onto the unit square, so x = 15 in a rectangle from 10 to 30 gives 0.25. A side without
// extent gives 0 instead of a division by zero.
TSVGPoint NormalizePoint(const TSVGPoint& P, const TSVGRect& R) noexcept {
  const double w = R.GetWidth();
  const double h = R.GetHeight();
  return {w != 0 ? (P.X - R.Left) / w : 0, h != 0 ? (P.Y - R.Top) / h : 0};
}

// The distance between A and B, with W counted like X and Y.
double VectorLength(const TVector& A, const TVector& B) noexcept {
  const double dx = static_cast<double>(B.X) - A.X;
  const double dy = static_cast<double>(B.Y) - A.Y;
  const double dw = static_cast<double>(B.W) - A.W;
  return std::sqrt(dx * dx + dy * dy + dw * dw);
}

double Diagonal(const TSVGRect& R) noexcept { return Hypot(R.GetWidth(), R.GetHeight()); }

// Angles run counter-clockwise on a screen whose y axis points down, hence the minus for Y: from
// (10,10), distance 5 at pi/2 leads to (10,5).
TPoint PtAtDistAndAngleFromPt(const TPoint& P, int Dist, double Angle) noexcept {
  return {SVGRoundToInt(P.X + std::nearbyint(std::cos(Angle) * Dist)),
          SVGRoundToInt(P.Y - std::nearbyint(Dist * std::sin(Angle)))};
}

TPoint PtBetween2Pts(const TPoint& P1, const TPoint& P2, double T) noexcept {
  auto between = [T](int a, int b) {
    // Equal coordinates bypass T, so an infinite T cannot turn a zero difference into NaN.
    if (a == b) return b;
    // The difference is taken in double, as that of two distant ints could overflow. The step is
    // rounded with halves to even: from 1 to 6 at T = 0.5 it is 2.5, rounded to 2, giving 3.
    return SVGRoundToInt(a + std::nearbyint((static_cast<double>(b) - a) * T));
  };
  return {between(P1.X, P2.X), between(P1.Y, P2.Y)};
}

double AnglePt2FromPt1(const TPoint& P1, const TPoint& P2) noexcept {
  const double dx = static_cast<double>(P2.X) - P1.X;
  const double dy = static_cast<double>(P2.Y) - P1.Y;
  // Straight up is pi/2 with y pointing down. Coincident points also take this branch and report
  // pi/2.
  if (dx == 0) return dy <= 0 ? kPi / 2 : 3 * kPi / 2;
  // For a point straight to the left, -dy is negative zero and atan2 gives -pi; the next line
  // brings that to pi, within the range from 0 to 2 pi.
  const double a = std::atan2(-dy, dx);
  return a < 0 ? a + 2 * kPi : a;
}

// Measures to the endless line through A and B, not to the segment. A result of -1 means that A
// and B are too close to define a line, so callers have to test for it before using the distance.
double DistancePointToLine(const TSVGPoint& P, const TSVGPoint& A, const TSVGPoint& B) noexcept {
  const double len = (B - A).Length();
  if (A == B || len == 0) return -1;
  return std::fabs((B.Y - A.Y) * P.X - (B.X - A.X) * P.Y + B.X * A.Y - B.Y * A.X) / len;
}

bool Collinear(const TSVGPoint& A, const TSVGPoint& B, const TSVGPoint& C, double Tolerance) noexcept {
  // The compared value is twice the area of the triangle, not a distance, so it grows with the
  // spacing of the points: (0,0), (10,0), (5,1) gives 10 although the third point is 1 off the
  // line.
  return std::fabs((A.Y - B.Y) * (A.X - C.X) - (A.Y - C.Y) * (A.X - B.X)) <= Tolerance;
}

bool LineIntersectPt(const TSVGPoint& A1, const TSVGPoint& A2, const TSVGPoint& B1, const TSVGPoint& B2,
                     TSVGPoint& P) noexcept {
  // Solved in parametric form rather than through slopes, so that vertical
  // lines work; equal slopes (parallel lines) make the denominator 0.
  const TSVGPoint da = A2 - A1;
  const TSVGPoint db = B2 - B1;
  const double denom = da.X * db.Y - da.Y * db.X;
  if (denom == 0) return false;
  const TSVGPoint ab = B1 - A1;
  // t is not limited to 0..1, so the lines meet also beyond the given points. P is written only on
  // success.
  const double t = (ab.X * db.Y - ab.Y * db.X) / denom;
  const TSVGPoint r = A1 + da * t;
  if (!std::isfinite(r.X) || !std::isfinite(r.Y)) return false;
  P = r;
  return true;
}

// Counts the polygon edges to the left of the point; an odd count means inside under the even-odd
// rule. In a square from 0 to 10 the point (5,5) has one edge to its left.
int PtInPolyCrossing(std::span<const TSVGPoint> Points, double X, double Y) noexcept {
  int crossings = 0;
  const size_t n = Points.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const TSVGPoint& pi = Points[i];
    const TSVGPoint& pj = Points[j];
    // The upper end of each edge's y range is excluded, so a vertex shared by a rising and a
    // continuing edge counts once. Horizontal edges are always skipped here, which keeps the
    // division below from dividing by zero.
    if (Y < std::min(pi.Y, pj.Y) || Y >= std::max(pi.Y, pj.Y)) continue;
    if (X > pi.X + (Y - pi.Y) * (pj.X - pi.X) / (pj.Y - pi.Y)) ++crossings;
  }
  return crossings;
}

// Counts edges to the right of the point, +1 where y grows along the edge and -1 where it falls; a
// result other than 0 means inside under the nonzero rule. The polygon is closed by the index
// modulo n.
int PtInPolyWinding(std::span<const TSVGPoint> Points, double X, double Y) noexcept {
  int winding = 0;
  const size_t n = Points.size();
  for (size_t i = 0; i < n; ++i) {
    const TSVGPoint& a = Points[i];
    const TSVGPoint& b = Points[(i + 1) % n];
    const double cross = (b.X - a.X) * (Y - a.Y) - (X - a.X) * (b.Y - a.Y);
    if (a.Y <= Y && Y < b.Y && cross > 0) ++winding;
    if (b.Y <= Y && Y < a.Y && cross < 0) --winding;
  }
  return winding;
}

double PolyLength(std::span<const TSVGPoint> Points) noexcept { return PolyLengthImpl(Points, nullptr); }
double PolyLength(std::span<const TSVGPoint> Points, const TSVGMatrix& M) noexcept {
  return PolyLengthImpl(Points, &M);
}

bool PtOnPoly(std::span<const TSVGPoint> Points, double Dist, TSVGPoint& P, TSVGPoint& Dir) noexcept {
  return PtOnPolyImpl(Points, nullptr, Dist, P, Dir);
}
bool PtOnPoly(std::span<const TSVGPoint> Points, const TSVGMatrix& M, double Dist, TSVGPoint& P,
              TSVGPoint& Dir) noexcept {
  return PtOnPolyImpl(Points, &M, Dist, P, Dir);
}

// The shoelace sum over the closed polygon. (0,0), (10,0), (10,10), (0,10) gives +100, so a
// positive area means clockwise with y pointing down. Fewer than three points give 0.
double PolySignedArea(std::span<const TSVGPoint> Points) noexcept {
  double sum = 0;
  const size_t n = Points.size();
  for (size_t i = 0; i < n; ++i) {
    const TSVGPoint& a = Points[i];
    const TSVGPoint& b = Points[(i + 1) % n];
    sum += a.X * b.Y - b.X * a.Y;
  }
  return sum / 2;
}

// Unlike TSVGRect::Union there is no test for emptiness: a zero rectangle pulls the origin into
// the result.
TSVGRect MaxRect(const TSVGRect& R1, const TSVGRect& R2) noexcept {
  return {std::min(R1.Left, R2.Left), std::min(R1.Top, R2.Top), std::max(R1.Right, R2.Right),
          std::max(R1.Bottom, R2.Bottom)};
}

TRectF MaxRect(const TRectF& R1, const TRectF& R2) noexcept {
  return {std::min(R1.Left, R2.Left), std::min(R1.Top, R2.Top), std::max(R1.Right, R2.Right),
          std::max(R1.Bottom, R2.Bottom)};
}

// Rectangles that lie apart give an inverted result, not the zero rectangle of
// TSVGRect::Intersect: 0..10 and 20..30 give Left 20 and Right 10. IsEmpty recognises it.
TSVGRect MinRect(const TSVGRect& R1, const TSVGRect& R2) noexcept {
  return {std::max(R1.Left, R2.Left), std::max(R1.Top, R2.Top), std::min(R1.Right, R2.Right),
          std::min(R1.Bottom, R2.Bottom)};
}

// The angle comes last here but first in CreateRotation.
TSVGMatrix CreateRotationMatrix(double Cx, double Cy, double Angle) noexcept {
  return TSVGMatrix::CreateRotation(Angle, Cx, Cy);
}
TSVGMatrix CreateSkewXMatrix(double A) noexcept { return TSVGMatrix::CreateSkewX(A); }
TSVGMatrix CreateSkewYMatrix(double A) noexcept { return TSVGMatrix::CreateSkewY(A); }
TSVGMatrix CreateTransformationMatrix(double Sx, double Sy, double Dx, double Dy, double Angle, double Cx,
                                      double Cy) noexcept {
  return TSVGMatrix::CreateTransformation(Sx, Sy, Dx, Dy, Angle, Cx, Cy);
}

TMatrix MatrixMultiply(const TMatrix& A, const TMatrix& B) noexcept {
  return {A.m11 * B.m11 + A.m12 * B.m21 + A.m13 * B.m31, A.m11 * B.m12 + A.m12 * B.m22 + A.m13 * B.m32,
          A.m11 * B.m13 + A.m12 * B.m23 + A.m13 * B.m33, A.m21 * B.m11 + A.m22 * B.m21 + A.m23 * B.m31,
          A.m21 * B.m12 + A.m22 * B.m22 + A.m23 * B.m32, A.m21 * B.m13 + A.m22 * B.m23 + A.m23 * B.m33,
          A.m31 * B.m11 + A.m32 * B.m21 + A.m33 * B.m31, A.m31 * B.m12 + A.m32 * B.m22 + A.m33 * B.m32,
          A.m31 * B.m13 + A.m32 * B.m23 + A.m33 * B.m33};
}

TSVGPoint3D TransformPoint(const TSVGPoint3D& P, const TSVGMatrix& M) noexcept {
  const TSVGPoint p = TSVGMatrix::Multiply(TSVGPoint{P.X, P.Y}, M);
  // Z has no row of its own in a 3x3 matrix, so it is scaled by the root mean square of m11 and
  // m22: factors 3 and 4 multiply it by about 3.54.
  return {p.X, p.Y, P.Z * std::sqrt((M.m11 * M.m11 + M.m22 * M.m22) / 2)};
}

// V.W weighs the translation, so a vector with W = 0 is not moved by it. The result's W is set to
// 1 whatever it was before.
TVector VectorTransform(const TMatrix& M, const TVector& V) noexcept {
  return {V.X * M.m11 + V.Y * M.m21 + V.W * M.m31, V.X * M.m12 + V.Y * M.m22 + V.W * M.m32, 1.0f};
}

// Measures a length laid along the x axis: a scale of (2, 5) turns 3 into 6, and the y factor
// plays no part.
double TransformLength(const TSVGMatrix& M, double L) noexcept { return Hypot(L * M.m11, L * M.m12); }

TSVGRect TransformRect(const TSVGRect& R, const TSVGMatrix& M) noexcept {
  // Transforming the marker edges would give ordinary numbers that IsUndefined no longer
  // recognises.
  if (R.IsUndefined()) return R;
  // Under a rotation or skew any corner may become the outermost one, so all four are needed for
  // the enclosing rectangle.
  const std::array<TSVGPoint, 4> corners = {
      TSVGMatrix::Multiply(TSVGPoint{R.Left, R.Top}, M), TSVGMatrix::Multiply(TSVGPoint{R.Right, R.Top}, M),
      TSVGMatrix::Multiply(TSVGPoint{R.Right, R.Bottom}, M), TSVGMatrix::Multiply(TSVGPoint{R.Left, R.Bottom}, M)};
  TSVGRect r{corners[0].X, corners[0].Y, corners[0].X, corners[0].Y};
  for (const TSVGPoint& c : corners) {
    r.Left = std::min(r.Left, c.X);
    r.Top = std::min(r.Top, c.Y);
    r.Right = std::max(r.Right, c.X);
    r.Bottom = std::max(r.Bottom, c.Y);
  }
  return r;
}

TSVGRect AreaOfPixels(const TSVGRect& Pixels, const TSVGMatrix& Device) noexcept {
  // The pixel edges are pulled in by a hair before they go back through the
  // inverse: an edge that came back a rounding error short of its whole
  // pixel (13.999999 for 14) would be floored to the pixel before, and the
  // buffer made over the area would lie one pixel off.
  constexpr double kHair = 1.0 / 65536;
  TSVGRect pixels = Pixels;
  // An extent below one pixel is left alone, so that pulling in both edges cannot invert a very
  // thin or empty rectangle.
  if (pixels.GetWidth() >= 1) {
    pixels.Left += kHair;
    pixels.Right -= kHair;
  }
  if (pixels.GetHeight() >= 1) {
    pixels.Top += kHair;
    pixels.Bottom -= kHair;
  }
  return TransformRect(pixels, Device.Inverse());
}

// Grows Area to whole device pixels and expresses the result in Area's own coordinates: at a scale
// of 2, 0..10.3 becomes 0..20.6, then 0..21, then about 0..10.5.
TSVGRect CoveringArea(const TSVGRect& Area, const TSVGMatrix& Device) noexcept {
  const TSVGRect device = TransformRect(Area, Device);
  // One infinite or NaN edge makes the sum non-finite, so a single test covers the four.
  if (!std::isfinite(device.Left + device.Top + device.Right + device.Bottom)) return Area;
  return AreaOfPixels(TSVGRect::Create(std::floor(device.Left), std::floor(device.Top), std::ceil(device.Right),
                                       std::ceil(device.Bottom)),
                      Device);
}

TSVGRect GetAxisAlignBoundingBoxEllipse(double Cx, double Cy, double Rx, double Ry, const TSVGMatrix& M) noexcept {
  const TSVGPoint c = TSVGMatrix::Multiply(TSVGPoint{Cx, Cy}, M);
  // The half extent is the maximum of m11*Rx*cos + m21*Ry*sin over the ellipse. This is tighter
  // than transforming its bounding rectangle: a circle of radius 10 turned by 45 degrees keeps 10,
  // where the corners would give about 14.1.
  const double ex = Hypot(M.m11 * Rx, M.m21 * Ry);
  const double ey = Hypot(M.m12 * Rx, M.m22 * Ry);
  return {c.X - ex, c.Y - ey, c.X + ex, c.Y + ey};
}

TSVGMatrix Inv(const TSVGMatrix& M) noexcept { return M.Inverse(); }

TSVGMatrix Transpose(const TSVGMatrix& M) noexcept {
  return {M.m11, M.m21, M.m31, M.m12, M.m22, M.m32, M.m13, M.m23, M.m33};
}

// The factors are row lengths and so not negative; a flip cannot be read from them.
TSVGPoint ScaleFromTransform(const TSVGMatrix& M) noexcept { return {Hypot(M.m11, M.m12), Hypot(M.m21, M.m22)}; }

TPointF ScaleFromTransform(const TMatrix& M) noexcept {
  return {static_cast<float>(Hypot(M.m11, M.m12)), static_cast<float>(Hypot(M.m21, M.m22))};
}

void TranslateScaleAndAngle(const TSVGMatrix& M, double& X, double& Y, double& Scale, double& Angle) noexcept {
  X = M.m31;
  Y = M.m32;
  // Scale and angle are read from the first row alone, so they describe the whole matrix only when
  // it scales evenly without skew or flip.
  Scale = Hypot(M.m11, M.m12);
  Angle = std::atan2(M.m12, M.m11);
}

void TranslateScaleRotationShear(const TSVGMatrix& M, TSVGPoint& Translate, TSVGPoint& Scale, double& Rotation,
                                 double& Shear) noexcept {
  Translate = {M.m31, M.m32};
  // Without off-diagonal terms the scale keeps its signs, so a mirror image comes out as a
  // negative factor, and a half turn as the scale (-1,-1) with rotation 0.
  if (M.m12 != 0 || M.m21 != 0) {
    Rotation = std::atan2(M.m12, M.m22);
    Shear = std::atan2(M.m22, M.m21) - kPi / 2 - Rotation;
    Scale = {Hypot(M.m11, M.m12), Hypot(M.m21, M.m22) * std::cos(Shear)};
  } else {
    Rotation = 0;
    Shear = 0;
    Scale = {M.m11, M.m22};
  }
}

void TranslateScaleRotationShear(const TMatrix& M, TPointF& Translate, TPointF& Scale, float& Rotation,
                                 float& Shear) noexcept {
  TSVGMatrix m;
  m.Assign(M);
  TSVGPoint t, s;
  double r = 0, sh = 0;
  TranslateScaleRotationShear(m, t, s, r, sh);
  Translate = t.AsPointF();
  Scale = s.AsPointF();
  Rotation = static_cast<float>(r);
  Shear = static_cast<float>(sh);
}

// Splits off translation, signed scale and angle in degrees, and leaves the rest, such as a skew,
// in M11..M22. Without skew that rest is the identity up to rounding. TSVGMatrix::Interpolate
// blends these parts and hands them to MatrixRecompose.
bool MatrixDecompose(const TSVGMatrix& M, TSVGPoint& Translate, TSVGPoint& Scale, double& Angle, double& M11,
                     double& M12, double& M21, double& M22) noexcept {
  Translate = {M.m31, M.m32};
  TSVGPoint row0{M.m11, M.m12};
  TSVGPoint row1{M.m21, M.m22};
  Scale = {row0.Length(), row1.Length()};
  // A negative determinant means a flip: put it on one axis.
  if (M.m11 * M.m22 - M.m12 * M.m21 < 0) {
    // The axis with the smaller diagonal entry takes the sign. A scale of (-2, 3) thus gives
    // Scale.X = -2 and angle 0 rather than a turn by 180 degrees with a flip in y.
    if (M.m11 < M.m22)
      Scale.X = -Scale.X;
    else
      Scale.Y = -Scale.Y;
  }
  // A row of zero length cannot be normalised and stays zero; the function still returns true for
  // such a matrix.
  if (Scale.X != 0) row0 = row0 * (1.0 / Scale.X);
  if (Scale.Y != 0) row1 = row1 * (1.0 / Scale.Y);
  Angle = std::atan2(row0.Y, row0.X);
  if (Angle != 0) {
    const double sn = -row0.Y;
    const double cs = row0.X;
    // Turns both rows back by the angle. Each new row needs both old ones, so they are computed in
    // full before row0 and row1 are replaced.
    const TSVGPoint r0{cs * row0.X + sn * row1.X, cs * row0.Y + sn * row1.Y};
    const TSVGPoint r1{-sn * row0.X + cs * row1.X, -sn * row0.Y + cs * row1.Y};
    row0 = r0;
    row1 = r1;
  }
  M11 = row0.X;
  M12 = row0.Y;
  M21 = row1.X;
  M22 = row1.Y;
  Angle = Angle * 180 / kPi;
  return true;
}

TSVGMatrix MatrixRecompose(const TSVGPoint& Translate, const TSVGPoint& Scale, double Angle, double M11, double M12,
                           double M21, double M22) noexcept {
  TSVGMatrix m{M11, M12, 0, M21, M22, 0, 0, 0, 1};
  // The parts go back in the reverse order of MatrixDecompose: the rotation in front of the rest,
  // then each row times its scale factor.
  m = TSVGMatrix::Multiply(TSVGMatrix::CreateRotation(Angle * kPi / 180), m);
  m.m11 *= Scale.X;
  m.m12 *= Scale.X;
  m.m21 *= Scale.Y;
  m.m22 *= Scale.Y;
  // The translation is the decomposed one as it is: the 2x2 part acts on
  // the rows above it only, so decompose followed by recompose gives the
  // matrix back also when a skew remains in M11..M22.
  m.m31 = Translate.X;
  m.m32 = Translate.Y;
  return m;
}

// The curve is A*t³ + B*t² + Cc*t + P1. P1 is not among the results, so PointOnBezier has to be
// given the start of the same cubic.
void CalculateBezierCoefficients(const TSVGCubicBezier& C, TSVGPoint& A, TSVGPoint& B, TSVGPoint& Cc) noexcept {
  Cc = (C.C1 - C.P1) * 3.0;
  B = (C.C2 - C.C1) * 3.0 - Cc;
  A = C.P2 - C.P1 - Cc - B;
}

TSVGPoint PointOnBezier(const TSVGPoint& A, const TSVGPoint& B, const TSVGPoint& Cc, const TSVGPoint& P1,
                        double T) noexcept {
  return A * (T * T * T) + B * (T * T) + Cc * T + P1;
}

TSVGPoint TangentOnBezier(const TSVGPoint& A, const TSVGPoint& B, const TSVGPoint& Cc, double T) noexcept {
  const TSVGPoint d = DerivativeOnBezier(A, B, Cc, T);
  const double len = d.Length();
  // The derivative vanishes at T = 0, for example, when the first control point lies on the start.
  // The zero vector is returned then, and callers cannot count on unit length.
  if (len == 0) return d;
  return d * (1.0 / len);
}

TSVGPoint NormalOnBezier(const TSVGPoint& A, const TSVGPoint& B, const TSVGPoint& Cc, double T) noexcept {
  const TSVGPoint t = TangentOnBezier(A, B, Cc, T);
  // A tangent of (1,0) gives (0,-1), which points up when y runs down.
  return {t.Y, -t.X};
}

// The angle is that of the normal, not of the tangent: where the curve runs along +x, the result
// is -pi/2.
double AngleOnBezier(const TSVGPoint& A, const TSVGPoint& B, const TSVGPoint& Cc, double T) noexcept {
  const TSVGPoint n = NormalOnBezier(A, B, Cc, T);
  return std::atan2(n.Y, n.X);
}

TSVGPolygon CreateBezier(const TSVGCubicBezier& C, int Count) {
  TSVGPolygon result;
  if (Count < 1) return result;
  // A single point is handled apart because the parameter step below divides by Count - 1.
  if (Count == 1) {
    result.push_back(C.P1);
    return result;
  }
  TSVGPoint A, B, Cc;
  CalculateBezierCoefficients(C, A, B, Cc);
  result.reserve(static_cast<size_t>(Count));
  // The points are evenly spaced in the parameter, not in length, and include both ends: a Count
  // of 5 gives 0, 0.25, 0.5, 0.75 and 1.
  for (int i = 0; i < Count; ++i)
    result.push_back(PointOnBezier(A, B, Cc, C.P1, static_cast<double>(i) / (Count - 1)));
  return result;
}

TSVGQuadBezierArray CubicToQuads(const TSVGCubicBezier& C, double ErrorBound) {
  TSVGQuadBezierArray result;
  std::array<double, 3> inflections{};
  const int n = FindInflections(C, inflections);
  TSVGCubicBezier rest = C;
  double prev = 0;
  for (int i = 0; i < n; ++i) {
    TSVGCubicBezier first, second;
    // The inflections are parameters of the whole cubic, while rest covers only prev..1, so each
    // is converted first. With inflections at 0.25 and 0.75 the second split falls at 1 -
    // 0.25/0.75, about 0.667 of rest. FindInflections stays below 1, so the divisor is not 0.
    SplitCubic(rest, 1 - (1 - inflections[i]) / (1 - prev), first, second);
    ApproximateInflectionFree(first, ErrorBound, result);
    rest = second;
    prev = inflections[i];
  }
  // The piece after the last inflection, or the whole cubic when there is none. Pieces are
  // appended in curve order, so each quadratic starts where the one before it ends.
  ApproximateInflectionFree(rest, ErrorBound, result);
  return result;
}

}  // namespace vekt
