/*
 * Keeps a path as one flat list of tagged points and measures or maps it. The drawing calls append
 * to the list and share FFigureStart, which MoveTo sets to the new figure's first entry and
 * ClosePath resets, so that lines and curves know when to open a figure of their own. Bounds come
 * from replaying the list with a current point and solving for where each cubic turns.
 */
#include "platform/fmx/PathData.h"

#include <algorithm>
#include <cmath>

namespace vekt::platform::fmx {

void TPathData::MoveTo(TPointF aPoint) {
  FFigureStart = static_cast<std::ptrdiff_t>(FPoints.size());
  FPoints.push_back({TPathPointKind::MoveTo, aPoint});
}

void TPathData::EnsureFigure() {
  // LastPoint skips close points, so after move (0, 0), line (10, 0) and close, a further line
  // starts its figure at (10, 0).
  if (FFigureStart < 0 || FFigureStart >= static_cast<std::ptrdiff_t>(FPoints.size())) MoveTo(LastPoint());
}

void TPathData::LineTo(TPointF aPoint) {
  EnsureFigure();
  FPoints.push_back({TPathPointKind::LineTo, aPoint});
}

void TPathData::CurveTo(TPointF aControl1, TPointF aControl2, TPointF aEnd) {
  EnsureFigure();
  FPoints.push_back({TPathPointKind::CurveTo, aControl1});
  FPoints.push_back({TPathPointKind::CurveTo, aControl2});
  FPoints.push_back({TPathPointKind::CurveTo, aEnd});
}

void TPathData::ClosePath() {
  if (FFigureStart < 0 || FFigureStart >= static_cast<std::ptrdiff_t>(FPoints.size())) return;
  // The start point is copied into a temporary before push_back can reallocate the list it is read
  // from.
  FPoints.push_back({TPathPointKind::Close, FPoints[static_cast<size_t>(FFigureStart)].Point});
  FFigureStart = -1;
}

TPointF TPathData::LastPoint() const noexcept {
  for (auto it = FPoints.rbegin(); it != FPoints.rend(); ++it)
    if (it->Kind != TPathPointKind::Close) return it->Point;
  return {};
}

namespace {

struct TBoundsBuilder {
  bool Any = false;
  TRectF R;
  void Add(double x, double y) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // Seeding from the first point keeps the origin out of the bounds of a path that lies away
    // from it.
    if (!Any) {
      R = {fx, fy, fx, fy};
      Any = true;
      return;
    }
    R.Left = std::min(R.Left, fx);
    R.Top = std::min(R.Top, fy);
    R.Right = std::max(R.Right, fx);
    R.Bottom = std::max(R.Bottom, fy);
  }
};

// The parameters in (0, 1) where one coordinate of a cubic turns.
int CubicExtrema(double p0, double p1, double p2, double p3, double (&t)[2]) {
  // A third of the cubic's derivative is a*t*t + b*t + c. For 0, 1, 1, 0 this gives a = 0, b = -2
  // and c = 1, so the linear branch keeps t = 0.5, where the curve reaches 0.75 and not its
  // control value 1.
  const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
  int n = 0;
  auto keep = [&](double v) {
    // The ends are left out because GetBounds adds them as points.
    if (v > 0 && v < 1) t[n++] = v;
  };
  if (std::abs(a) < 1e-12) {
    if (std::abs(b) > 1e-12) keep(-c / b);
    return n;
  }
  const double d = b * b - 4 * a * c;
  if (d < 0) return 0;
  const double s = std::sqrt(d);
  keep((-b + s) / (2 * a));
  keep((-b - s) / (2 * a));
  return n;
}

double CubicAt(double p0, double p1, double p2, double p3, double t) {
  const double u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

}  // namespace

TRectF TPathData::GetBounds() const noexcept {
  TBoundsBuilder b;
  TPointF last;
  for (size_t i = 0; i < FPoints.size(); ++i) {
    const TPathPoint& p = FPoints[i];
    if (p.Kind == TPathPointKind::Close) {
      last = p.Point;
      continue;
    }
    if (p.Kind == TPathPointKind::CurveTo && i + 2 < FPoints.size()) {
      const TPointF c1 = p.Point, c2 = FPoints[i + 1].Point, e = FPoints[i + 2].Point;
      double t[2];
      for (int k = 0, n = CubicExtrema(last.X, c1.X, c2.X, e.X, t); k < n; ++k)
        b.Add(CubicAt(last.X, c1.X, c2.X, e.X, t[k]), CubicAt(last.Y, c1.Y, c2.Y, e.Y, t[k]));
      for (int k = 0, n = CubicExtrema(last.Y, c1.Y, c2.Y, e.Y, t); k < n; ++k)
        b.Add(CubicAt(last.X, c1.X, c2.X, e.X, t[k]), CubicAt(last.Y, c1.Y, c2.Y, e.Y, t[k]));
      b.Add(e.X, e.Y);
      last = e;
      // With the loop's own step this passes all three points of the curve.
      i += 2;
      continue;
    }
    b.Add(p.Point.X, p.Point.Y);
    last = p.Point;
  }
  return b.R;
}

void TPathData::ApplyMatrix(const TMatrix& aMatrix) noexcept {
  // Mapping a cubic's control points affinely gives the mapped cubic, so curves need no
  // flattening.
  for (TPathPoint& p : FPoints) p.Point = aMatrix.Transform(p.Point);
}

void TPathData::Translate(float aX, float aY) noexcept {
  for (TPathPoint& p : FPoints) {
    p.Point.X += aX;
    p.Point.Y += aY;
  }
}

}  // namespace vekt::platform::fmx
