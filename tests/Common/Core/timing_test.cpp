/*
 * Checks the time arithmetic and easing curves behind animation: TSMILTime with its reserved
 * values, repeat counts, intervals, diagnostic texts, TSVGSpline and the CSS timing functions.
 * Times are int32 milliseconds in which the top two values mean indefinite and unresolved, so the
 * tests look closely at the limits, where a result must saturate instead of turning into a
 * reserved value. Curve results are compared with a separate bisection solver or with known
 * numbers. The tests share only constants and small helpers, so their order does not matter.
 */
#include "Common/Core/Timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace vekt {
namespace {

constexpr int32_t kUnres = TSMILTime::Unresolved();
constexpr int32_t kIndef = TSMILTime::Indefinite();
// Written out as a number, so that a change to the limits inside TSMILTime fails here instead of
// moving the expectations with it. The earliest time is one above the int32 minimum, which makes
// the negation of each limit representable.
constexpr int32_t kLatest = 2147483645;
constexpr int32_t kEarliest = -2147483647;

TSMILTime T(int32_t ms) { return TSMILTime{ms}; }

// Ordering relies on the raw numbers: definite < indefinite < unresolved. Min and Max therefore
// need no special case, and an indefinite time still counts as resolved.
TEST(SMILTime, ReservedValuesOrderAboveDefiniteTimes) {
  EXPECT_GT(T(kUnres), T(kIndef));
  EXPECT_GT(T(kIndef), TSMILTime::Latest());
  EXPECT_TRUE(TSMILTime::Latest().IsDefinite());
  EXPECT_FALSE(T(kIndef).IsDefinite());
  EXPECT_TRUE(T(kIndef).IsInDefinite());
  EXPECT_TRUE(T(kIndef).IsResolved());
  EXPECT_TRUE(T(kUnres).IsUnResolved());
  EXPECT_EQ(TSMILTime::Compare(T(1), T(2)), -1);
  EXPECT_EQ(TSMILTime::Compare(T(kUnres), T(kIndef)), 1);
  EXPECT_EQ(TSMILTime::Compare(T(7), T(7)), 0);
  EXPECT_EQ(TSMILTime::Min(T(3), T(kIndef)), T(3));
  EXPECT_EQ(TSMILTime::Max(T(3), T(kIndef)), T(kIndef));
}

TEST(SMILTime, ArithmeticPassesReservedValuesAndSaturates) {
  using Op = std::function<TSMILTime(TSMILTime, TSMILTime)>;
  const Op add = [](TSMILTime a, TSMILTime b) { return a + b; };
  const Op sub = [](TSMILTime a, TSMILTime b) { return a - b; };
  const Op mul = [](TSMILTime a, TSMILTime b) { return a * b; };
  const Op div = [](TSMILTime a, TSMILTime b) { return a / b; };
  const Op mod = [](TSMILTime a, TSMILTime b) { return a % b; };
  struct Case {
    const char* name;
    // A reference, so the operations have to be named Op objects that outlive the table. A bare
    // lambda in a row would create a temporary Op and leave the reference dangling once the table
    // is built.
    const Op& op;
    int32_t a, b, expected;
  };
  // A reserved operand passes through, and the left one wins when both are reserved: indefinite +
  // unresolved is indefinite. Definite results are limited, so 100000 * 100000 gives the latest
  // time. Division truncates toward zero (-7 / 2 = -3) and the remainder takes the sign of the
  // dividend (-7 % 3 = -1). Division by zero gives indefinite, but a remainder by zero gives 0.
  // The int32 minimum divided by -1 would overflow in plain int32 arithmetic and has to saturate.
  const std::vector<Case> cases = {
      {"2+3", add, 2, 3, 5},
      {"latest+1", add, kLatest, 1, kLatest},
      {"big+big", add, 2000000000, 2000000000, kLatest},
      {"indefinite+5", add, kIndef, 5, kIndef},
      {"5+unresolved", add, 5, kUnres, kUnres},
      {"indefinite+unresolved", add, kIndef, kUnres, kIndef},
      {"earliest-1", sub, kEarliest, 1, kEarliest},
      {"int-min-1", sub, std::numeric_limits<int32_t>::min(), 1, kEarliest},
      {"latest-(-5)", sub, kLatest, -5, kLatest},
      {"10-4", sub, 10, 4, 6},
      {"5-indefinite", sub, 5, kIndef, kIndef},
      {"6*7", mul, 6, 7, 42},
      {"overflowing product", mul, 100000, 100000, kLatest},
      {"negative overflowing product", mul, -100000, 100000, kEarliest},
      {"indefinite*0", mul, kIndef, 0, kIndef},
      {"7 div 2", div, 7, 2, 3},
      {"-7 div 2", div, -7, 2, -3},
      {"int-min div -1", div, std::numeric_limits<int32_t>::min(), -1, kLatest},
      {"5 div 0", div, 5, 0, kIndef},
      {"0 div 0", div, 0, 0, kIndef},
      {"7 mod 3", mod, 7, 3, 1},
      {"-7 mod 3", mod, -7, 3, -1},
      {"5 mod 0", mod, 5, 0, 0},
      {"unresolved mod 3", mod, kUnres, 3, kUnres},
  };
  for (const Case& c : cases) EXPECT_EQ(c.op(T(c.a), T(c.b)).Time, c.expected) << c.name;
}

TEST(SMILTime, TimesRepeatCount) {
  auto count = [](double value) {
    TSMILRepeatCount rc;
    rc.Init(value);
    return rc;
  };
  // A default-constructed count means that none was given. Multiplying by it gives indefinite,
  // just as an explicit indefinite count does.
  TSMILRepeatCount unspecified;
  TSMILRepeatCount indefinite;
  indefinite.InitIndefinite();
  struct Case {
    int32_t time;
    TSMILRepeatCount count;
    int32_t expected;
  };
  // Fractions are cut toward zero: 1001 * 0.5 = 500.5 becomes 500, and -1001 gives -500. Zero
  // times infinity is NaN in floating point and must become indefinite before any conversion to an
  // integer.
  const std::vector<Case> cases = {
      {1000, count(2.5), 2500},
      {1001, count(0.5), 500},
      {-1001, count(0.5), -500},
      {1000, unspecified, kIndef},
      {1000, indefinite, kIndef},
      {1000, count(1e12), kLatest},
      {-1000, count(1e12), kEarliest},
      {kUnres, count(2), kUnres},
      {0, count(std::numeric_limits<double>::infinity()), kIndef},
  };
  for (const Case& c : cases)
    EXPECT_EQ((T(c.time) * c.count).Time, c.expected) << c.time << " x " << c.count.FCount;
}

// A time is true only if it is definite and not zero, so both reserved values test false. They
// also share the text "indefinite", which means the text cannot tell them apart.
TEST(SMILTime, TruthAndText) {
  EXPECT_FALSE(static_cast<bool>(T(0)));
  EXPECT_TRUE(static_cast<bool>(T(-5)));
  EXPECT_FALSE(static_cast<bool>(T(kIndef)));
  EXPECT_FALSE(static_cast<bool>(T(kUnres)));
  EXPECT_EQ(T(1500).AsString(), "1500ms");
  EXPECT_EQ(T(-3).AsString(), "-3ms");
  EXPECT_EQ(T(kIndef).AsString(), "indefinite");
  EXPECT_EQ(T(kUnres).AsString(), "indefinite");
}

// The interval includes its begin and excludes its end. BeginsBefore and EndsBefore also accept
// equality, while BeginsAfter and EndsAfter are strict. Time 1500 lies at (1500 - 1000) / (3000 -
// 1000) = 0.25.
TEST(SMILInterval, BoundsAndNormalizedTime) {
  TSMILInterval interval;
  interval.Init(T(1000), T(3000));
  EXPECT_TRUE(interval.Contains(T(1000)));
  EXPECT_FALSE(interval.Contains(T(3000)));
  EXPECT_TRUE(interval.BeginsAfter(T(999)));
  EXPECT_TRUE(interval.BeginsBefore(T(1000)));
  EXPECT_TRUE(interval.EndsBefore(T(3000)));
  EXPECT_TRUE(interval.EndsAfter(T(2999)));
  EXPECT_FLOAT_EQ(interval.NormalizedTime(T(1500)), 0.25f);
  EXPECT_EQ(interval.AsString(), "1000ms - 3000ms");

  // A zero length would divide by zero, so the normalized time is defined as 0.
  TSMILInterval empty;
  empty.Init(T(3000), T(3000));
  EXPECT_EQ(empty.NormalizedTime(T(3000)), 0.0f);
  TSMILInterval wide;
  // The length is 2147483645 + 2147483647 = 4294967292, which does not fit in int32, so the
  // subtraction needs a wider type to reach 1.
  wide.Init(TSMILTime::Earliest(), TSMILTime::Latest());
  EXPECT_FLOAT_EQ(wide.NormalizedTime(TSMILTime::Latest()), 1.0f);

  TSMILInterval unresolved;
  unresolved.InitUnresolved();
  EXPECT_FALSE(unresolved.IsResolved());
  EXPECT_EQ(unresolved.AsString(), "indefinite - indefinite");
  EXPECT_NE(unresolved, interval);
}

TEST(SMILRecords, DiagnosticText) {
  TSMILRepeatCount rc;
  EXPECT_EQ(rc.AsString(), "");
  rc.InitIndefinite();
  EXPECT_EQ(rc.AsString(), "indefinite");
  rc.Init(2.5);
  EXPECT_EQ(rc.AsString(), "2.5");

  TSMILTiming timing;
  timing.Init();
  EXPECT_EQ(timing.AsString(), "Offset 0ms Begin None 0  BeginTimes");
  // The false argument marks the record as belonging to the end list, which appears as EndTimes in
  // the text.
  timing.Init(T(250), false);
  timing.Kind = tkSyncbase;
  timing.Symbol = tsEnd;
  timing.EventType = etMouseOver;
  timing.RepeatCount = 2;
  timing.AccessKey = U'\u00e9';
  timing.ElementID = "a";
  EXPECT_EQ(timing.AsString(), "Syncbase 250ms End MouseOver 2 \xC3\xA9 a EndTimes");

  TSMILNotifyDependentsInfo info;
  info.Init(2, T(100));
  EXPECT_EQ(info.AsString(), "Repeat 2 100ms indefinite");
  TSMILInterval interval;
  interval.Init(T(0), T(kIndef));
  // Reuses the record filled for a repeat above. The count must go back from 2 to 0 and the kind
  // from Repeat to Syncbase.
  info.Init(interval);
  EXPECT_EQ(info.AsString(), "Syncbase 0 0ms indefinite");
}

// Independent reference: y at the x of a keySplines curve by plain bisection
// on the monotonic x(t).
double ReferenceSpline(double x1, double y1, double x2, double y2, double x) {
  // One coordinate of a cubic Bezier curve from 0 to 1. The start point contributes nothing and
  // the end point contributes t * t * t.
  auto bez = [](double p1, double p2, double t) {
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
  };
  double lo = 0, hi = 1;
  for (int i = 0; i < 200; ++i) {
    // A curve value below x moves the lower bound up, otherwise the upper bound comes down. This
    // needs an x(t) that never falls, which holds for x control values within 0 to 1.
    const double mid = (lo + hi) / 2;
    (bez(x1, x2, mid) < x ? lo : hi) = mid;
  }
  return bez(y1, y2, (lo + hi) / 2);
}

TEST(SVGSpline, SolveMatchesReferenceCurve) {
  const double splines[][4] = {
      {0, 0, 1, 1}, {0.25, 0.1, 0.25, 1}, {0.42, 0, 0.58, 1}, {0.5, 0, 0.5, 1}, {1, 0, 0, 1},
      {0, 0.5, 0.5, 1}, {0.9, 0.1, 0.1, 0.9},
  };
  for (const auto& s : splines) {
    TSVGSpline spline;
    spline.Init(s[0], s[1], s[2], s[3]);
    for (int i = 0; i <= 20; ++i) {
      const double x = i / 20.0;
      // 1e-5: where x(t) is flat (1,0,0,1 at 0.5) y is ill-conditioned in x.
      EXPECT_NEAR(spline.Solve(x), ReferenceSpline(s[0], s[1], s[2], s[3], x), 1e-5)
          << s[0] << "," << s[1] << "," << s[2] << "," << s[3] << " at " << x;
    }
  }
}

// Beyond the ends the curve goes on as a straight line with the end gradient. For the ease curve
// the start gradient is 0.1 / 0.25 = 0.4 and the end gradient is (1 - 1) / (1 - 0.25) = 0, so
// Solve(2) stays at 1.
TEST(SVGSpline, ContinuesLinearlyOutsideZeroToOne) {
  TSVGSpline linear;
  linear.Init(0, 0, 1, 1);
  EXPECT_NEAR(linear.Solve(0.3), 0.3, 1e-7);
  EXPECT_DOUBLE_EQ(linear.Solve(-0.5), -0.5);
  EXPECT_DOUBLE_EQ(linear.Solve(1.5), 1.5);

  TSVGSpline ease;
  ease.Init(0.25, 0.1, 0.25, 1);
  EXPECT_DOUBLE_EQ(ease.FStartGradient, 0.4);
  EXPECT_DOUBLE_EQ(ease.FEndGradient, 0);
  EXPECT_DOUBLE_EQ(ease.Solve(2), 1);

  TSVGSpline flat;  // both control points on the x axis at x = 0
  // Dividing y1 by x1 would be 0 / 0. With both control points on the start, the direction left is
  // toward (1,1), which has gradient 1.
  flat.Init(0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(flat.FStartGradient, 1);
}

TEST(SVGSpline, RangeCoversOvershoot) {
  TSVGSpline overshoot;
  // Control values outside 0 to 1 pull y out as well: at t = 0.1 it is about -0.08. Without
  // overshoot the range must be exactly 0 to 1.
  overshoot.Init(0.5, -0.5, 0.5, 1.5);
  EXPECT_LT(overshoot.FRangeMin, 0);
  EXPECT_GT(overshoot.FRangeMax, 1);
  TSVGSpline inside;
  inside.Init(0.5, 0, 0.5, 1);
  EXPECT_EQ(inside.FRangeMin, 0);
  EXPECT_EQ(inside.FRangeMax, 1);
}

TEST(SVGSpline, HostileControlPointsTerminateWithFiniteResult) {
  TSVGSpline loop;  // x(t) is not monotonic
  // Here x(t) reaches 1 at t = 0.25, falls back to 0 at t = 0.75 and climbs to 1 again, so one x
  // has several solutions. Only a finite result is required, not a particular one.
  loop.Init(3, 0, -2, 1);
  // The bound lies slightly above 1 because repeated addition of 0.1 is inexact, and the step near
  // 1 must not be lost.
  for (double x = 0; x <= 1.0001; x += 0.1) {
    EXPECT_TRUE(std::isfinite(loop.Solve(x)));
    EXPECT_TRUE(std::isfinite(loop.Solve(x, 0)));
  }
  TSVGSpline a, b;
  a.Init(0.1, 0.2, 0.3, 0.4);
  b.Init(0.1, 0.2, 0.3, 0.4);
  EXPECT_EQ(a, b);
  b.Init(0.1, 0.2, 0.3, 0.5);
  EXPECT_NE(a, b);
}

TEST(CSSTimingFunction, CalcAtKnownPoints) {
  auto named = [](TCSSAnimationTimingFunctionKind kind) {
    TCSSAnimationTimingFunction f;
    f.Init(kind);
    return f;
  };
  auto steps = [](int32_t n, TCSSAnimationTimingFunctionStepKind kind) {
    TCSSAnimationTimingFunction f;
    f.Init(atfSteps, kind, n);
    return f;
  };
  auto bezier = [](double a, double b, double c, double d) {
    TCSSAnimationTimingFunction f;
    f.Init(a, b, c, d);
    return f;
  };
  struct Case {
    const char* name;
    TCSSAnimationTimingFunction f;
    double x, expected;
  };
  // With four steps, 0.3 gives floor(1.2) = 1, so 0.25 for end and, one step further, 0.5 for
  // start. At 1 the start form is capped at 1 instead of reaching 5/4. Counts of 0 and -3 give the
  // same results as a single step. In the flat start row y is 1 - (1 - t)^3, and t = 0.3293 gives
  // 0.6983.
  const std::vector<Case> cases = {
      {"linear", named(atfLinear), 0.3, 0.3},
      {"ease", named(atfEase), 0.5, 0.8024033877399112},
      {"ease-in", named(atfEaseIn), 0.5, 0.3153568},
      {"ease-out", named(atfEaseOut), 0.5, 0.6846432},
      {"ease-in-out", named(atfEaseInOut), 0.5, 0.5},
      {"ease at 0", named(atfEase), 0, 0},
      {"ease at 1", named(atfEase), 1, 1},
      {"cubic-bezier identity", bezier(0.3, 0.3, 0.7, 0.7), 0.42, 0.42},
      {"cubic-bezier ease", bezier(0.25, 0.1, 0.25, 1), 0.5, 0.8024033877399112},
      // x(t) = t^3: flat at the start, where Newton alone runs off the curve.
      {"cubic-bezier flat x start", bezier(0, 1, 0, 1), 0.0357, 0.6983},
      {"cubic-bezier flat x end", bezier(1, 0, 1, 0), 0.97, 0.3275},
      {"steps(4,end) 0.3", steps(4, atfsEnd), 0.3, 0.25},
      {"steps(4,start) 0.3", steps(4, atfsStart), 0.3, 0.5},
      {"steps(4,end) 0", steps(4, atfsEnd), 0, 0},
      {"steps(4,end) 0.25", steps(4, atfsEnd), 0.25, 0.25},
      {"steps(4,end) 1", steps(4, atfsEnd), 1, 1},
      {"steps(4,start) 0", steps(4, atfsStart), 0, 0.25},
      {"steps(4,start) 1", steps(4, atfsStart), 1, 1},
      {"step-start 0", named(atfStepStart), 0, 1},
      {"step-end 0.99", named(atfStepEnd), 0.99, 0},
      {"step-end 1", named(atfStepEnd), 1, 1},
      {"steps(0) stays defined", steps(0, atfsEnd), 0.5, 0},
      {"steps(-3,start) stays defined", steps(-3, atfsStart), 0.5, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.f.Calc(c.x), c.expected, 1e-4) << c.name;
}

}  // namespace
}  // namespace vekt
