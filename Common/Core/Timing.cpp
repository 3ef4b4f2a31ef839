/*
 * Does the arithmetic of animation timing: times in whole milliseconds with reserved values for
 * indefinite and unresolved, the intervals and notifications built from them, and the easing
 * curves that map progress to progress. Time operators pass a non-definite operand on and clamp
 * other results, so callers can chain them without checking each step. There are two curve
 * evaluators: TSVGSpline precomputes its coefficients and samples in Init, which must run before
 * Solve, while TCSSAnimationTimingFunction stores only its parameters and computes them anew in
 * each Calc.
 */
#include "Common/Core/Timing.h"

#include <algorithm>
#include <cmath>

#include "Common/Core/Globals.h"
#include "Common/Core/StringParser.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

namespace {

using platform::rtl::FloatToStr;
using platform::rtl::IntToStr;

TSMILTime MakeTime(int32_t aTime) { return TSMILTime{aTime}; }

// Clamps a 64-bit result of definite operands into the definite range, so
// that arithmetic never lands on a reserved value or wraps around.
TSMILTime ClampDefinite(int64_t aValue) {
  if (aValue > TSMILTime::Latest().Time) return TSMILTime::Latest();
  if (aValue < TSMILTime::Earliest().Time) return TSMILTime::Earliest();
  return MakeTime(static_cast<int32_t>(aValue));
}

// The operand a non-definite result comes from, or nullptr when both are
// definite. The first operand wins.
const TSMILTime* NonDefiniteOperand(const TSMILTime& a, const TSMILTime& b) {
  if (!a.IsDefinite()) return &a;
  if (!b.IsDefinite()) return &b;
  return nullptr;
}

// The tables below are indexed by the numeric value of an enumeration, so their order must follow
// its declaration. A value past the end gives an empty word instead of a read outside the array.
template <typename T, size_t N>
const char* WordOf(const std::array<const char*, N>& aWords, T aValue) {
  const auto index = static_cast<size_t>(aValue);
  return index < N ? aWords[index] : "";
}

constexpr std::array<const char*, 7> kTimingKindWords = {
    "Offset", "Syncbase", "Event", "Repeat", "AccessKey", "Wallclock", "Indefinite"};
constexpr std::array<const char*, 3> kSymbolWords = {"Begin", "End", "Repeat"};
constexpr std::array<const char*, 10> kEventWords = {
    "None",      "Click",     "MouseDown", "MouseUp", "MouseOut",
    "MouseMove", "MouseOver", "Begin",     "Repeat",  "End"};
constexpr std::array<const char*, 6> kInstanceKindWords = {
    "Attribute", "Script", "Syncbase", "Repeat", "Event", "LinkActrivation"};

// Coefficients of one coordinate of a cubic Bézier from 0 to 1 with the
// control values p1 and p2: x(t) = ((a t + b) t + c) t.
struct TBezierCoefficients {
  double A, B, C;
};

// Follows from expanding the Bézier polynomial with end points 0 and 1. The three coefficients add
// up to 1, so the curve ends at exactly 1 for t = 1, apart from rounding.
TBezierCoefficients BezierCoefficients(double p1, double p2) {
  const double c = 3 * p1;
  const double b = 3 * (p2 - p1) - c;
  return {1 - c - b, b, c};
}

double BezierSample(const TBezierCoefficients& k, double t) { return ((k.A * t + k.B) * t + k.C) * t; }

double BezierSlope(const TBezierCoefficients& k, double t) {
  return (3 * k.A * t + 2 * k.B) * t + k.C;
}

// The CSS cubic-bezier() evaluation: up to four Newton steps from t = x,
// then y at that t. Where the curve's x barely moves (x1 or x2 at 0 or 1)
// Newton can leave the curve altogether; then t is found by halving [0, 1],
// on which x rises from 0 to 1.
double CubicBezierCalc(double aX, double x1, double y1, double x2, double y2) {
  // With both control points on the diagonal, x(t) and y(t) are the same polynomial, so the output
  // equals the input and no solving is needed.
  if (x1 == y1 && x2 == y2) return aX;
  const TBezierCoefficients kx = BezierCoefficients(x1, x2);
  const TBezierCoefficients ky = BezierCoefficients(y1, y2);
  double t = aX;
  for (int i = 0; i < 4; ++i) {
    const double slope = BezierSlope(kx, t);
    // A flat spot offers no Newton step and would divide by zero; the check below then decides
    // whether t is good enough.
    if (slope == 0) break;
    t -= (BezierSample(kx, t) - aX) / slope;
  }
  const bool inside = aX >= 0 && aX <= 1;
  // Only inputs within [0, 1] can be bracketed by t in [0, 1]; for others the Newton result is
  // used as it is. The test is written with a negation so that a NaN in t also leads to the
  // bisection.
  if (inside && !(t >= 0 && t <= 1 && std::fabs(BezierSample(kx, t) - aX) < 1e-6)) {
    double lo = 0;
    double hi = 1;
    for (int i = 0; i < 60; ++i) {
      t = (lo + hi) / 2;
      const double x = BezierSample(kx, t);
      if (std::fabs(x - aX) < 1e-9) break;
      if (x < aX)
        lo = t;
      else
        hi = t;
    }
  }
  return BezierSample(ky, t);
}

// Counts the steps passed, then divides by their number. With 4 steps, 0.5 gives 2/4 for a jump at
// the end of each step and 3/4 for atfsStart.
double StepsCalc(double aX, int32_t aSteps, TCSSAnimationTimingFunctionStepKind aStepKind, bool aBeforeFlag) {
  // A step count below one has no meaning; one step keeps the result defined.
  const double steps = aSteps < 1 ? 1.0 : static_cast<double>(aSteps);
  double k = std::floor(aX * steps);
  if (aStepKind == atfsStart) k += 1;
  // Exactly on a step boundary, the before flag selects the value ahead of the jump: 0.5 with 4
  // end steps gives 1/4 instead of 2/4.
  if (aBeforeFlag && std::floor(aX * steps) == aX * steps) k -= 1;
  // The two limits apply only on their own side of the range. Input 1 with atfsStart would
  // otherwise give steps + 1, while input beyond 1 may still go above 1, and negative input below
  // 0.
  if (aX >= 0 && k < 0) k = 0;
  if (aX <= 1 && k > steps) k = steps;
  return k / steps;
}

}  // namespace

// TSMILTime

int TSMILTime::Compare(TSMILTime aTime1, TSMILTime aTime2) {
  // Compares the raw numbers, as Min and Max do, so the reserved values take part in the ordering
  // by their numeric value.
  if (aTime1.Time < aTime2.Time) return -1;
  return aTime1.Time > aTime2.Time ? 1 : 0;
}

TSMILTime TSMILTime::Min(TSMILTime aTime1, TSMILTime aTime2) {
  return aTime2.Time < aTime1.Time ? aTime2 : aTime1;
}

TSMILTime TSMILTime::Max(TSMILTime aTime1, TSMILTime aTime2) {
  return aTime2.Time > aTime1.Time ? aTime2 : aTime1;
}

std::string TSMILTime::AsString() const {
  // Each non-definite value prints this word, so an unresolved time cannot be told from an
  // indefinite one in the text.
  if (!IsDefinite()) return "indefinite";
  return IntToStr(Time) + "ms";
}

TSMILTime TSMILTime::Convert(const std::string& aValue) {
  if (aValue == "indefinite") return MakeTime(Indefinite());
  TSVGStringParser parser(aValue, false, false);
  int32_t value = 0;
  // Text that is not a clock value becomes time 0, so a caller cannot tell it from a real "0".
  if (!parser.ReadClockValue(value)) return MakeTime(0);
  return MakeTime(value);
}

TSMILTime operator+(TSMILTime a, TSMILTime b) {
  if (const TSMILTime* passed = NonDefiniteOperand(a, b)) return *passed;
  // Widening one operand to 64 bits before the operation makes the whole computation 64-bit, so it
  // cannot overflow before the clamp.
  return ClampDefinite(int64_t{a.Time} + b.Time);
}

TSMILTime operator-(TSMILTime a, TSMILTime b) {
  if (const TSMILTime* passed = NonDefiniteOperand(a, b)) return *passed;
  return ClampDefinite(int64_t{a.Time} - b.Time);
}

TSMILTime operator*(TSMILTime a, TSMILTime b) {
  if (const TSMILTime* passed = NonDefiniteOperand(a, b)) return *passed;
  return ClampDefinite(int64_t{a.Time} * b.Time);
}

// The count is tested before the time, so an indefinite or unspecified count gives indefinite even
// for an unresolved time. Fractions of a millisecond are cut off: 1001 ms times 2.5 is 2502.5 and
// gives 2502.
TSMILTime operator*(TSMILTime a, const TSMILRepeatCount& b) {
  if (b.IsIndefinite() || b.IsUnspecified()) return MakeTime(TSMILTime::Indefinite());
  if (!a.IsDefinite()) return a;
  const double product = std::trunc(a.Time * b.FCount);
  // 0 times an infinite count has no value; an endless repeat is indefinite.
  if (std::isnan(product)) return MakeTime(TSMILTime::Indefinite());
  // The comparison is made on the double, before the cast, because converting a value outside the
  // int32_t range is undefined. It also catches an infinite product.
  if (product >= TSMILTime::Latest().Time) return TSMILTime::Latest();
  if (product <= TSMILTime::Earliest().Time) return TSMILTime::Earliest();
  return MakeTime(static_cast<int32_t>(product));
}

TSMILTime operator/(TSMILTime a, TSMILTime b) {
  if (const TSMILTime* passed = NonDefiniteOperand(a, b)) return *passed;
  if (b.Time == 0) return MakeTime(TSMILTime::Indefinite());
  // Integer division cuts toward zero, and the remainder below takes the sign of the dividend: -7
  // / 2 is -3 and -7 % 2 is -1.
  return ClampDefinite(int64_t{a.Time} / b.Time);
}

TSMILTime operator%(TSMILTime a, TSMILTime b) {
  if (const TSMILTime* passed = NonDefiniteOperand(a, b)) return *passed;
  if (b.Time == 0) return MakeTime(0);
  return ClampDefinite(int64_t{a.Time} % b.Time);
}

// TSMILInterval

void TSMILInterval::Init(TSMILTime aBeginTime, TSMILTime aEndTime) {
  BeginTime = aBeginTime;
  EndTime = aEndTime;
}

void TSMILInterval::InitUnresolved() {
  BeginTime.InitUnresolved();
  EndTime.InitUnresolved();
}

float TSMILInterval::NormalizedTime(TSMILTime aTime) const {
  // Also guards the division: an empty or reversed interval would make the length zero or
  // negative.
  if (!(BeginTime < EndTime)) return 0;
  // The result is not limited to [0, 1]. For an interval from 1000 to 3000, time 1500 gives 0.25
  // and time 500 gives -0.25. The 64-bit differences cannot overflow, whatever the two times hold.
  const double elapsed = static_cast<double>(int64_t{aTime.Time} - BeginTime.Time);
  const double length = static_cast<double>(int64_t{EndTime.Time} - BeginTime.Time);
  return static_cast<float>(elapsed / length);
}

std::string TSMILInterval::AsString() const {
  return BeginTime.AsString() + " - " + EndTime.AsString();
}

// TSMILRepeatCount

std::string TSMILRepeatCount::AsString() const {
  if (IsIndefinite()) return "indefinite";
  if (IsUnspecified()) return "";
  return FloatToStr(FCount);
}

// TSMILTimeInstance

void TSMILTimeInstance::Init(TSMILTime aTime, TSMILTimeInstanceKind aKind) {
  FTime = aTime;
  FKind = aKind;
}

// TSMILTiming

void TSMILTiming::Init() { Init(TSMILTime{0}, true); }

void TSMILTiming::Init(TSMILTime aOffset, bool aIsBegin) {
  Kind = tkOffset;
  Offset = aOffset;
  Symbol = tsBegin;
  EventType = etNone;
  RepeatCount = 0;
  AccessKey = 0;
  ElementID.clear();
  IsBegin = aIsBegin;
}

std::string TSMILTiming::AsString() const {
  std::string result = WordOf(kTimingKindWords, Kind);
  result += ' ';
  result += Offset.AsString();
  result += ' ';
  result += WordOf(kSymbolWords, Symbol);
  result += ' ';
  result += WordOf(kEventWords, EventType);
  result += ' ';
  result += IntToStr(RepeatCount);
  // Codes below 32 are control characters, and 0 is what Init sets for no key; neither is printed.
  if (AccessKey >= 32) {
    result += ' ';
    platform::rtl::Utf8Append(result, AccessKey);
  }
  result += ' ';
  result += ElementID;
  result += IsBegin ? " BeginTimes" : " EndTimes";
  return result;
}

// TSMILProgressState

void TSMILProgressState::Init(TSMILTime aBeginTime, TSMILElementState aState, double aProgress,
                              int32_t aRepeatCount) {
  BeginTime = aBeginTime;
  State = aState;
  Progress = aProgress;
  RepeatCount = aRepeatCount;
}

// TSMILNotifyDependentsInfo

void TSMILNotifyDependentsInfo::Init(TSMILTimeInstanceKind aKind, int32_t aRepeatCount,
                                     TSMILTime aBeginTime, TSMILTime aEndTime) {
  Kind = aKind;
  RepeatCount = aRepeatCount;
  BeginTime = aBeginTime;
  EndTime = aEndTime;
}

void TSMILNotifyDependentsInfo::Init(int32_t aRepeatCount, TSMILTime aRepeatTime) {
  // A single repeat is a range of one: RepeatTime then answers for this count alone, and the zero
  // spacing is never scaled by anything but 0.
  InitRepeats(aRepeatCount, aRepeatCount, aRepeatTime, TSMILTime{0});
}

// Describes a run of evenly spaced repeats by its last one: RepeatCount and BeginTime hold the
// last count and time, and earlier ones are derived in RepeatTime. There is no end time, hence
// unresolved.
void TSMILNotifyDependentsInfo::InitRepeats(int32_t aFirstRepeatCount, int32_t aLastRepeatCount,
                                            TSMILTime aLastRepeatTime, TSMILTime aSpacing) {
  Init(tikRepeat, aLastRepeatCount, aLastRepeatTime, TSMILTime{TSMILTime::Unresolved()});
  FirstRepeatCount = aFirstRepeatCount;
  RepeatSpacing = aSpacing;
}

// Counts back from the last repeat. With counts 2 to 5, last time 5000 and spacing 1000, count 3
// gives 5000 - 2 * 1000 = 3000. For a count outside the range, or another kind, aTime stays
// untouched.
bool TSMILNotifyDependentsInfo::RepeatTime(int32_t aRepeatCount, TSMILTime& aTime) const {
  if (Kind != tikRepeat || aRepeatCount < FirstRepeatCount || aRepeatCount > RepeatCount) return false;
  aTime = BeginTime - TSMILTime{RepeatCount - aRepeatCount} * RepeatSpacing;
  return true;
}

void TSMILNotifyDependentsInfo::Init(const TSMILInterval& aInterval) {
  Init(tikSyncBase, 0, aInterval.BeginTime, aInterval.EndTime);
}

std::string TSMILNotifyDependentsInfo::AsString() const {
  std::string result = WordOf(kInstanceKindWords, Kind);
  result += ' ';
  result += IntToStr(RepeatCount);
  result += ' ';
  result += BeginTime.AsString();
  result += ' ';
  result += EndTime.AsString();
  return result;
}

int64_t DateTimeToTicks(platform::rtl::TDateTime aDateTime) {
  // TDateTime counts days, so the difference to the start time is scaled by the milliseconds of a
  // day: half a day after BootupTime gives 43200000. Earlier moments give negative ticks.
  const double ticks = std::nearbyint((aDateTime - BootupTime()) * 86400000.0);
  // 2^63 as a double; anything at or beyond it (or NaN) is out of range.
  constexpr double kLimit = 9223372036854775808.0;
  if (std::isnan(ticks)) return 0;
  if (ticks >= kLimit) return std::numeric_limits<int64_t>::max();
  // -2^63 itself fits into int64_t, so this test is strict, while the upper one must include the
  // limit.
  if (ticks < -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(ticks);
}

// TSVGSpline

void TSVGSpline::Init(double aP1X, double aP1Y, double aP2X, double aP2Y) {
  FP1X = aP1X;
  FP1Y = aP1Y;
  FP2X = aP2X;
  FP2Y = aP2Y;

  const TBezierCoefficients kx = BezierCoefficients(aP1X, aP2X);
  const TBezierCoefficients ky = BezierCoefficients(aP1Y, aP2Y);
  // The coefficients have to be stored before the range and sample steps below, which evaluate the
  // curve through SampleX and SampleY.
  FAX = kx.A;
  FBX = kx.B;
  FCX = kx.C;
  FAY = ky.A;
  FBY = ky.B;
  FCY = ky.C;

  // Gradients of the straight continuations before 0 and after 1, taken
  // from the control polygon's first and last non-degenerate legs.
  if (aP1X > 0)
    FStartGradient = aP1Y / aP1X;
  else if (aP1Y == 0 && aP2X > 0)
    FStartGradient = aP2Y / aP2X;
  else if (aP1Y == 0 && aP2Y == 0)
    FStartGradient = 1;
  else
    FStartGradient = 0;

  if (aP2X < 1)
    FEndGradient = (aP2Y - 1) / (aP2X - 1);
  else if (aP2Y == 1 && aP1X < 1)
    FEndGradient = (aP1Y - 1) / (aP1X - 1);
  else if (aP2Y == 1 && aP1Y == 1)
    FEndGradient = 1;
  else
    FEndGradient = 0;

  // The output range leaves [0, 1] only when a control point's y does; then
  // y has extremes where y'(t) = 0 inside (0, 1).
  FRangeMin = 0;
  // The end points 0 and 1 are always on the curve, so the range starts with them and can only
  // grow.
  FRangeMax = 1;
  if (!(aP1Y >= 0 && aP1Y < 1 && aP2Y >= 0 && aP2Y <= 1)) {
    const double a = 3 * FAY;
    const double b = 2 * FBY;
    const double c = FCY;
    auto widen = [this](double t) {
      if (!(t > 0 && t < 1)) return;
      const double y = SampleY(t);
      FRangeMin = std::min(FRangeMin, y);
      FRangeMax = std::max(FRangeMax, y);
    };
    if (std::fabs(a) < 1e-7) {
      // Without a quadratic term y' is a straight line with one root; if its slope vanishes as
      // well, there is no turning point to look for.
      if (std::fabs(b) >= 1e-7) widen(-c / b);
    } else {
      const double discriminant = b * b - 4 * a * c;
      if (discriminant >= 0) {
        const double root = std::sqrt(discriminant);
        widen((-b + root) / (2 * a));
        widen((-b - root) / (2 * a));
      }
    }
  }

  // A table of x at steps of 0.1 in t, from which SolveT takes its bracket and first guess.
  for (size_t i = 0; i < FSplineSamples.size(); ++i) FSplineSamples[i] = SampleX(0.1 * static_cast<double>(i));
}

double TSVGSpline::SolveT(double aX, double aEpsilon) const {
  double t0 = 0;
  double t1 = 0;
  double t = aX;
  for (size_t i = 1; i < FSplineSamples.size(); ++i) {
    if (aX < FSplineSamples[i]) {
      // The loop did not stop at i - 1, so sample[i - 1] <= aX < sample[i].
      t1 = 0.1 * static_cast<double>(i);
      t0 = t1 - 0.1;
      // Linear interpolation within the bracket: with samples 0.2 at t = 0.3 and 0.4 at t = 0.4,
      // an aX of 0.25 starts at t = 0.325. If no sample exceeds aX, t stays at aX, and the empty
      // bracket t0 = t1 = 0 keeps the bisection below from running.
      t = t0 + 0.1 * (aX - FSplineSamples[i - 1]) / (FSplineSamples[i] - FSplineSamples[i - 1]);
      break;
    }
  }

  // A coarse aEpsilon does not loosen the Newton steps; it matters only for the bisection.
  const double newtonEpsilon = std::min(aEpsilon, 1e-7);
  for (int i = 0; i < 4; ++i) {
    const double error = SampleX(t) - aX;
    if (std::fabs(error) < newtonEpsilon) return t;
    const double slope = SampleDerivX(t);
    // On a nearly flat or falling stretch the division would throw t far away, so the search goes
    // on by bisection.
    if (slope < 1e-7) break;
    t -= error / slope;
  }
  if (std::fabs(SampleX(t) - aX) < std::numeric_limits<float>::denorm_min()) return t;

  // Bisection. Halving a double interval converges within a few dozen steps;
  // the cap keeps a non-positive epsilon or a non-monotonic curve (control
  // points outside [0, 1]) from looping forever.
  for (int i = 0; i < 100 && t0 < t1; ++i) {
    const double x = SampleX(t);
    if (std::fabs(x - aX) < aEpsilon) return t;
    if (aX > x)
      t0 = t;
    else
      t1 = t;
    t = (t0 + t1) / 2;
  }
  return t;
}

// Outside [0, 1] the curve continues as a straight line with the gradients from Init. With a first
// control point of (0.25, 0.1) the start gradient is 0.4, so an aX of -0.5 gives -0.2.
double TSVGSpline::Solve(double aX, double aEpsilon) const {
  if (aX < 0) return aX * FStartGradient;
  if (aX > 1) return 1 + (aX - 1) * FEndGradient;
  return SampleY(SolveT(aX, aEpsilon));
}

// TCSSAnimationTimingFunction

void TCSSAnimationTimingFunction::Init(double aN0, double aN1, double aN2, double aN3) {
  Kind = atfCubicBezier;
  n0 = aN0;
  n1 = aN1;
  n2 = aN2;
  n3 = aN3;
}

void TCSSAnimationTimingFunction::Init(TCSSAnimationTimingFunctionKind aKind,
                                       TCSSAnimationTimingFunctionStepKind aStepKind, int32_t aN) {
  Kind = aKind;
  StepKind = aStepKind;
  n = aN;
}

double TCSSAnimationTimingFunction::Calc(double aX, bool aBeforeFlag) const {
  switch (Kind) {
    case atfLinear:
      return aX;
    case atfEase:
      return CubicBezierCalc(aX, 0.25, 0.1, 0.25, 1);
    case atfEaseIn:
      return CubicBezierCalc(aX, 0.42, 0, 1, 1);
    case atfEaseOut:
      return CubicBezierCalc(aX, 0, 0, 0.58, 1);
    case atfEaseInOut:
      return CubicBezierCalc(aX, 0.42, 0, 0.58, 1);
    case atfCubicBezier:
      return CubicBezierCalc(aX, n0, n1, n2, n3);
    case atfStepStart:
      return StepsCalc(aX, 1, atfsStart, aBeforeFlag);
    case atfStepEnd:
      return StepsCalc(aX, 1, atfsEnd, aBeforeFlag);
    case atfSteps:
      return StepsCalc(aX, n, StepKind, aBeforeFlag);
  }
  // Reached only when Kind holds none of the listed values; progress then passes through as for
  // atfLinear.
  return aX;
}

}  // namespace vekt
