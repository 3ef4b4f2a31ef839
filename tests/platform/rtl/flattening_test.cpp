/*
 * Checks that cubic Bézier curves turned into chords stay within a requested distance of the true
 * curve, and that degenerate input still gives a predictable number of chords. Flatten gathers the
 * points FlattenCubic hands to its callback, and Deviation measures that polyline against a curve
 * given as a function of t from 0 to 1. The second test needs no distances: it compares
 * CubicChordCount with the number of callbacks FlattenCubic really makes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/rtl/Flattening.h"

using namespace vekt::platform::rtl;

namespace {

using TCurve = std::function<TFlatPoint(double)>;

// Evaluates the curve with the Bernstein weights, which sum to 1. At t = 0.5 they are 1/8, 3/8,
// 3/8 and 1/8.
TFlatPoint Cubic(const TFlatPoint (&p)[4], double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p[0].X + b * p[1].X + c * p[2].X + d * p[3].X, a * p[0].Y + b * p[1].Y + c * p[2].Y + d * p[3].Y};
}

double DistanceToSegment(const TFlatPoint& aP, const TFlatPoint& aA, const TFlatPoint& aB) {
  const double dx = aB.X - aA.X, dy = aB.Y - aA.Y, len2 = dx * dx + dy * dy;
  // The clamp keeps the nearest point on the segment rather than on its endless line: for (13, 4)
  // against (0, 0)-(10, 0), t drops from 1.3 to 1 and the distance is 5. A segment of zero length
  // takes t = 0, which avoids 0 / 0 and measures to its single point.
  const double t = len2 > 0 ? std::clamp(((aP.X - aA.X) * dx + (aP.Y - aA.Y) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(aP.X - aA.X - t * dx, aP.Y - aA.Y - t * dy);
}

// The farthest any point of the true curve lies from the polyline, or any
// point of the polyline from the true curve (both sampled densely).
double Deviation(const TCurve& aCurve, const std::vector<TFlatPoint>& aPolyline) {
  // The loop below includes both ends, so this gives 4001 points and 4000 segments to measure
  // against.
  constexpr int kSamples = 4000;
  std::vector<TFlatPoint> curve;
  for (int i = 0; i <= kSamples; ++i) curve.push_back(aCurve(static_cast<double>(i) / kSamples));
  double result = 0;
  for (const TFlatPoint& p : curve) {
    // Starting at infinity makes a polyline without any segment fail the tolerance check instead
    // of passing with distance 0.
    double nearest = std::numeric_limits<double>::infinity();
    for (size_t k = 1; k < aPolyline.size(); ++k)
      nearest = std::min(nearest, DistanceToSegment(p, aPolyline[k - 1], aPolyline[k]));
    result = std::max(result, nearest);
  }
  // The reverse direction catches chords that wander off: a polyline with a detour can still pass
  // close to every curve sample.
  for (size_t k = 1; k < aPolyline.size(); ++k) {
    for (int s = 1; s < 8; ++s) {
      const double t = s / 8.0;
      const TFlatPoint& a = aPolyline[k - 1];
      const TFlatPoint& b = aPolyline[k];
      const TFlatPoint p{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
      double nearest = std::numeric_limits<double>::infinity();
      for (size_t i = 1; i < curve.size(); ++i) nearest = std::min(nearest, DistanceToSegment(p, curve[i - 1], curve[i]));
      result = std::max(result, nearest);
    }
  }
  return result;
}

std::vector<TFlatPoint> Flatten(const TFlatPoint (&p)[4], double aTolerance) {
  // The callback is not given the start point, so it is added here. The polyline therefore holds
  // one point more than there are chords, and chord k runs from element k - 1 to k.
  std::vector<TFlatPoint> result{p[0]};
  FlattenCubic(p[0], p[1], p[2], p[3], aTolerance, [&](const TFlatPoint& aP) { result.push_back(aP); });
  return result;
}

}  // namespace

TEST(Flattening, EveryCurveStaysWithinTheTolerance) {
  // A quarter circle of radius 100 as the cubic an arc becomes: its own
  // distance from the circle (0.027) is part of what the tolerance allows.
  constexpr double kKappa = 0.5522847498307936;
  // Raised to a cubic below by placing the inner points two thirds of the way to the middle one,
  // here (33.3, 80) and (66.7, 80).
  const TFlatPoint quad[3] = {{0, 0}, {50, 120}, {100, 0}};
  const struct {
    const char* Name;
    TFlatPoint Points[4];
    double Tolerance;
    TCurve True;  // empty: the cubic itself
  } kCases[] = {
      {"s-curve", {{0, 100}, {50, 0}, {150, 200}, {200, 100}}, 0.01, {}},
      {"loop", {{0, 0}, {200, 100}, {-100, 100}, {100, 0}}, 0.05, {}},
      {"cusp", {{0, 0}, {100, 100}, {0, 100}, {100, 0}}, 0.01, {}},
      {"tight turn", {{0, 0}, {1000, 1}, {1000, -1}, {0, 0.5}}, 0.25, {}},
      {"overshooting line", {{0, 0}, {10, 0}, {-5, 0}, {5, 0}}, 0.01, {}},
      {"tiny", {{1, 1}, {1.001, 1.002}, {1.003, 1}, {1.004, 1.001}}, 0.0001, {}},
      {"large", {{-3e4, 0}, {0, 6e4}, {1e4, -6e4}, {3e4, 0}}, 0.25, {}},
      {"raised quadratic",
       {quad[0], {quad[0].X / 3 + quad[1].X * 2 / 3, quad[0].Y / 3 + quad[1].Y * 2 / 3},
        {quad[1].X * 2 / 3 + quad[2].X / 3, quad[1].Y * 2 / 3 + quad[2].Y / 3}, quad[2]},
       0.01,
       [&](double t) {
         const double u = 1 - t;
         return TFlatPoint{u * u * quad[0].X + 2 * u * t * quad[1].X + t * t * quad[2].X,
                           u * u * quad[0].Y + 2 * u * t * quad[1].Y + t * t * quad[2].Y};
       }},
      {"quarter circle",
       {{100, 0}, {100, 100 * kKappa}, {100 * kKappa, 100}, {0, 100}},
       0.25,
       [](double t) { return TFlatPoint{100 * std::cos(t * M_PI / 2), 100 * std::sin(t * M_PI / 2)}; }},
  };
  for (const auto& c : kCases) {
    const std::vector<TFlatPoint> polyline = Flatten(c.Points, c.Tolerance);
    // An empty std::function tests false, which selects the cubic. The lambda refers to c, so
    // curve must not outlive this iteration.
    const TCurve curve = c.True ? c.True : [&](double t) { return Cubic(c.Points, t); };
    EXPECT_LE(Deviation(curve, polyline), c.Tolerance) << c.Name;
    // ... without leaning on the cap on chords.
    EXPECT_LE(polyline.size(), static_cast<size_t>(kMaxCurveChords)) << c.Name;
    // The curve ends exactly on its end point, not on its evaluation.
    EXPECT_EQ(polyline.back().X, c.Points[3].X) << c.Name;
    EXPECT_EQ(polyline.back().Y, c.Points[3].Y) << c.Name;
  }
}

TEST(Flattening, DegenerateAndHostileCurvesStayBounded) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const TFlatPoint p0{0, 0}, p1{10, 20}, p2{30, 20}, p3{40, 0};
  const struct {
    const char* Name;
    TFlatPoint Points[4];
    double Tolerance;
    // Expected chord count. It is at least 1, so an end point is emitted even when all four points
    // coincide, and at most kMaxCurveChords. A NaN coordinate gives 1, while a NaN tolerance gives
    // the cap.
    int Chords;
  } kCases[] = {
      {"one point", {{5, 5}, {5, 5}, {5, 5}, {5, 5}}, 0.01, 1},
      {"even line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0.01, 1},
      {"NaN point", {p0, {kNaN, 0}, p2, p3}, 0.01, 1},
      {"NaN end", {p0, p1, p2, {0, kNaN}}, 0.01, 1},
      {"infinite point", {p0, {kInf, 0}, p2, p3}, 0.01, kMaxCurveChords},
      {"huge coordinates", {{-1e300, 0}, {1e300, 1e300}, {-1e300, 1e300}, {1e300, 0}}, 0.01, kMaxCurveChords},
      {"zero tolerance", {p0, p1, p2, p3}, 0, kMaxCurveChords},
      {"negative tolerance", {p0, p1, p2, p3}, -1, kMaxCurveChords},
      {"NaN tolerance", {p0, p1, p2, p3}, kNaN, kMaxCurveChords},
      {"tiny tolerance", {p0, p1, p2, p3}, 1e-12, kMaxCurveChords},
      {"infinite tolerance", {p0, p1, p2, p3}, kInf, 1},
  };
  for (const auto& c : kCases) {
    const TFlatPoint(&p)[4] = c.Points;
    EXPECT_EQ(CubicChordCount(p[0], p[1], p[2], p[3], c.Tolerance), c.Chords) << c.Name;
    int calls = 0;
    FlattenCubic(p[0], p[1], p[2], p[3], c.Tolerance, [&](const TFlatPoint&) { ++calls; });
    EXPECT_EQ(calls, c.Chords) << c.Name;
  }
}
