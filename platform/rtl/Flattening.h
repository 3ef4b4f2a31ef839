#pragma once
// Curves as polylines: the one flattening that drawing, measuring, hit
// tests and text on a path share, so that a length and a point found at a
// distance along it agree. A cubic is cut into chords of equal parameter
// steps, as many as keep every point of the polyline within the tolerance
// of the curve. The tolerance is in the units of the points: map them to the
// device first for a tolerance in device pixels.
//
// Quadratic curves are raised to cubics before they are stored, which is
// exact and gives the chord count the quadratic's own bound would give;
// elliptical arcs are turned into cubics once, where paths are built.

namespace vekt::platform::rtl {

struct TFlatPoint {
  double X = 0;
  double Y = 0;
};

// Chords per curve at the most: a hostile curve (huge coordinates, a tiny
// tolerance) costs this much and no more.
inline constexpr int kMaxCurveChords = 1024;

// The chords that keep the cubic from aP0 through the controls aP1 and aP2
// to aP3 within aTolerance of it: 1 up to kMaxCurveChords; 1 for points
// with NaN, kMaxCurveChords for a tolerance that is not positive.
int CubicChordCount(const TFlatPoint& aP0, const TFlatPoint& aP1, const TFlatPoint& aP2, const TFlatPoint& aP3,
                    double aTolerance) noexcept;

// Calls aPoint with the end of each of aChords chords of the cubic (at
// least one), in order; the last one is aP3 exactly, aP0 is not given.
template <class F>
void FlattenCubic(const TFlatPoint& aP0, const TFlatPoint& aP1, const TFlatPoint& aP2, const TFlatPoint& aP3,
                  int aChords, F&& aPoint) {
  // The polynomial form a t^3 + b t^2 + c t + P0.
  const double cx = 3 * (aP1.X - aP0.X), cy = 3 * (aP1.Y - aP0.Y);
  const double bx = 3 * (aP2.X - aP1.X) - cx, by = 3 * (aP2.Y - aP1.Y) - cy;
  const double ax = aP3.X - aP0.X - cx - bx, ay = aP3.Y - aP0.Y - cy - by;
  const double step = 1.0 / aChords;
  for (int k = 1; k < aChords; ++k) {
    const double t = k * step;
    aPoint(TFlatPoint{((ax * t + bx) * t + cx) * t + aP0.X, ((ay * t + by) * t + cy) * t + aP0.Y});
  }
  aPoint(aP3);
}

// FlattenCubic with the chord count of CubicChordCount.
template <class F>
void FlattenCubic(const TFlatPoint& aP0, const TFlatPoint& aP1, const TFlatPoint& aP2, const TFlatPoint& aP3,
                  double aTolerance, F&& aPoint) {
  FlattenCubic(aP0, aP1, aP2, aP3, CubicChordCount(aP0, aP1, aP2, aP3, aTolerance), aPoint);
}

}  // namespace vekt::platform::rtl
