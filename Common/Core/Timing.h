#pragma once
// Value records of SMIL and CSS animation timing: times in whole
// milliseconds with reserved values, intervals, repeat counts, begin/end
// conditions, the keySplines solver and the CSS easing functions.

#include <array>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <string>

#include "Common/Core/Enumerations.h"
#include "platform/rtl/Time.h"

namespace vekt {

enum TSMILTimeState : uint8_t { tsDefinite, tsUnresolved, tsIndefinite };
enum TSMILTimingKind : uint8_t {
  tkOffset,
  tkSyncbase,
  tkEvent,
  tkRepeat,
  tkAccessKey,
  tkWallclockSyn,
  tkIndefinite
};
enum TSMILTimeSymbol : uint8_t { tsBegin, tsEnd, tsRepeat };
enum TSMILEventKind : uint8_t { ekNone, ekWaiting, ekBegin, ekEnd, ekRepeat };
enum TSMILTimeInstanceKind : uint8_t {
  tikAttribute,
  tikScript,
  tikSyncBase,
  tikRepeat,
  tikEvent,
  tikLinkActivation
};
enum TSMILSchedulingState : uint8_t { ssIdle, ssFrame };
enum TSMILElementState : uint8_t { esStartup, esWaiting, esActive, esEnd, esPostActive };

struct TSMILRepeatCount;

// A time in whole milliseconds. The top of the 32-bit range is reserved:
// Unresolved > Indefinite > every definite time, so plain integer ordering
// orders them correctly.
//
// Arithmetic never overflows: results are computed in 64 bits and a
// definite result is clamped into [Earliest, Latest]. An operand that is
// not definite is passed through (the first such operand wins), so an
// unresolved or indefinite time never turns into a definite one.
struct TSMILTime {
  int32_t Time = 0;

  static constexpr int32_t Unresolved() { return 2147483647; }
  static constexpr int32_t Indefinite() { return 2147483646; }
  static constexpr TSMILTime Latest() { return TSMILTime{2147483645}; }
  static constexpr TSMILTime Earliest() { return TSMILTime{-2147483647}; }
  static constexpr TSMILTime Epsilon() { return TSMILTime{1}; }

  void Init(int32_t aTime) { Time = aTime; }
  void InitIndefinite() { Time = Indefinite(); }
  void InitUnresolved() { Time = Unresolved(); }

  constexpr bool IsDefinite() const { return Time < Indefinite(); }
  constexpr bool IsInDefinite() const { return Time == Indefinite(); }
  constexpr bool IsResolved() const { return Time != Unresolved(); }
  constexpr bool IsUnResolved() const { return Time == Unresolved(); }

  // True for a definite time other than zero.
  constexpr explicit operator bool() const { return IsDefinite() && Time != 0; }

  constexpr auto operator<=>(const TSMILTime&) const = default;

  static int Compare(TSMILTime aTime1, TSMILTime aTime2);
  // Ties give the first argument.
  static TSMILTime Min(TSMILTime aTime1, TSMILTime aTime2);
  static TSMILTime Max(TSMILTime aTime1, TSMILTime aTime2);

  // "<n>ms" for a definite time, "indefinite" for both reserved values.
  std::string AsString() const;

  // "indefinite" gives Indefinite; other text is read as a clock value and
  // text that does not read gives 0.
  static TSMILTime Convert(const std::string& aValue);
};

TSMILTime operator+(TSMILTime a, TSMILTime b);
TSMILTime operator-(TSMILTime a, TSMILTime b);
TSMILTime operator*(TSMILTime a, TSMILTime b);
// Indefinite when the count is indefinite or unspecified; otherwise the
// product truncated toward zero.
TSMILTime operator*(TSMILTime a, const TSMILRepeatCount& b);
// Integer quotient and remainder (truncating). A zero divisor does not
// trap: the quotient is Indefinite (an unbounded number of zero-length
// durations) and the remainder is 0 (a position inside a zero-length
// duration).
TSMILTime operator/(TSMILTime a, TSMILTime b);
TSMILTime operator%(TSMILTime a, TSMILTime b);

struct TSMILInterval {
  TSMILTime BeginTime;
  TSMILTime EndTime;

  void Init(TSMILTime aBeginTime, TSMILTime aEndTime);
  void InitUnresolved();
  bool IsResolved() const { return BeginTime.IsDefinite(); }

  bool BeginsAfter(TSMILTime aTime) const { return aTime < BeginTime; }
  bool BeginsBefore(TSMILTime aTime) const { return BeginTime <= aTime; }
  bool EndsAfter(TSMILTime aTime) const { return aTime < EndTime; }
  bool EndsBefore(TSMILTime aTime) const { return EndTime <= aTime; }
  bool Contains(TSMILTime aTime) const { return BeginTime <= aTime && aTime < EndTime; }

  // Position of aTime inside the interval as a fraction of its length;
  // 0 when the end is not after the begin.
  float NormalizedTime(TSMILTime aTime) const;

  bool operator==(const TSMILInterval&) const = default;

  std::string AsString() const;
};

struct TSMILRepeatCount {
  static constexpr double kIndefinite = 4294967295.0;

  double FCount = std::numeric_limits<double>::quiet_NaN();

  void Init(double aCount) { FCount = aCount; }
  void InitIndefinite() { FCount = kIndefinite; }
  void InitUnspecified() { FCount = std::numeric_limits<double>::quiet_NaN(); }

  bool IsIndefinite() const { return !std::isnan(FCount) && FCount == kIndefinite; }
  bool IsUnspecified() const { return std::isnan(FCount); }

  std::string AsString() const;
};

struct TSMILTimeInstance {
  TSMILTime FTime;
  TSMILTimeInstanceKind FKind = tikAttribute;

  void Init(TSMILTime aTime, TSMILTimeInstanceKind aKind);
  bool operator<(const TSMILTimeInstance& aOther) const { return FTime < aOther.FTime; }
};

// One parsed begin or end condition.
struct TSMILTiming {
  TSMILTimingKind Kind = tkOffset;
  TSMILTime Offset;
  TSMILTimeSymbol Symbol = tsBegin;
  TSVGEventType EventType = etNone;
  int32_t RepeatCount = 0;
  char32_t AccessKey = 0;
  std::string ElementID;
  bool IsBegin = true;

  void Init();
  void Init(TSMILTime aOffset, bool aIsBegin);

  // Diagnostic text: kind, offset, symbol, event, repeat count, access key
  // (when printable), element id and the list it belongs to.
  std::string AsString() const;
};

struct TSMILProgressState {
  TSMILTime BeginTime;
  TSMILElementState State = esStartup;
  double Progress = 0;
  int32_t RepeatCount = 0;

  void Init(TSMILTime aBeginTime, TSMILElementState aState, double aProgress,
            int32_t aRepeatCount);
};

struct TSMILNotifyDependentsInfo {
  TSMILTimeInstanceKind Kind = tikAttribute;
  int32_t RepeatCount = 0;
  TSMILTime BeginTime;
  TSMILTime EndTime;
  // A repeat notification can tell of several repeats a step passed at
  // once: those from FirstRepeatCount to RepeatCount, RepeatSpacing apart,
  // the last beginning at BeginTime.
  int32_t FirstRepeatCount = 0;
  TSMILTime RepeatSpacing;

  void Init(TSMILTimeInstanceKind aKind, int32_t aRepeatCount, TSMILTime aBeginTime,
            TSMILTime aEndTime);
  // A repeat notification: begins at aRepeatTime, end unresolved.
  void Init(int32_t aRepeatCount, TSMILTime aRepeatTime);
  // The repeats aFirstRepeatCount to aLastRepeatCount, aSpacing apart, the
  // last beginning at aLastRepeatTime.
  void InitRepeats(int32_t aFirstRepeatCount, int32_t aLastRepeatCount, TSMILTime aLastRepeatTime,
                   TSMILTime aSpacing);
  // When repeat aRepeatCount began, if this notification tells of it.
  bool RepeatTime(int32_t aRepeatCount, TSMILTime& aTime) const;
  // A syncbase notification for a new interval.
  void Init(const TSMILInterval& aInterval);

  std::string AsString() const;
};

// Millisecond tick value of a calendar date-time, comparable with the
// system's millisecond tick counter. Non-finite or far-off date-times give
// the nearest representable value.
int64_t DateTimeToTicks(platform::rtl::TDateTime aDateTime);

// One keySplines segment: a cubic Bézier from (0,0) to (1,1) with control
// points P1 and P2, solved for y at a given x.
struct TSVGSpline {
  double FP1X = 0, FP1Y = 0, FP2X = 0, FP2Y = 0;
  double FAX = 0, FAY = 0, FBX = 0, FBY = 0, FCX = 0, FCY = 0;
  double FStartGradient = 0, FEndGradient = 0;
  double FRangeMin = 0, FRangeMax = 0;
  // x of the curve at t = 0, 0.1, ..., 1: the start points of the search.
  std::array<double, 11> FSplineSamples{};

  void Init(double aP1X, double aP1Y, double aP2X, double aP2Y);

  double Solve(double aX) const { return Solve(aX, 1e-7); }
  double Solve(double aX, double aEpsilon) const;

  bool operator==(const TSVGSpline& aOther) const {
    return FP1X == aOther.FP1X && FP1Y == aOther.FP1Y && FP2X == aOther.FP2X &&
           FP2Y == aOther.FP2Y;
  }

  double SampleX(double t) const { return ((FAX * t + FBX) * t + FCX) * t; }
  double SampleY(double t) const { return ((FAY * t + FBY) * t + FCY) * t; }
  double SampleDerivX(double t) const { return (3 * FAX * t + 2 * FBX) * t + FCX; }

 private:
  double SolveT(double aX, double aEpsilon) const;
};

enum TCSSAnimationTimingFunctionKind : uint8_t {
  atfLinear,
  atfEase,
  atfEaseIn,
  atfEaseOut,
  atfEaseInOut,
  atfStepStart,
  atfStepEnd,
  atfSteps,
  atfCubicBezier
};
enum TCSSAnimationTimingFunctionStepKind : uint8_t { atfsStart, atfsEnd };

// A CSS easing function. The defaults are the CSS initial value (ease) and,
// for steps() without a position, "end".
struct TCSSAnimationTimingFunction {
  TCSSAnimationTimingFunctionKind Kind = atfEase;
  double n0 = 0, n1 = 0, n2 = 0, n3 = 0;
  TCSSAnimationTimingFunctionStepKind StepKind = atfsEnd;
  int32_t n = 1;

  void Init(TCSSAnimationTimingFunctionKind aKind) { Kind = aKind; }
  void Init(double aN0, double aN1, double aN2, double aN3);
  void Init(TCSSAnimationTimingFunctionKind aKind, TCSSAnimationTimingFunctionStepKind aStepKind,
            int32_t aN);

  // Output progress for input progress aX. aBeforeFlag marks a value held
  // before a run that goes forwards, or after one that ended going backwards:
  // a step that jumps exactly at aX has then not been taken yet.
  double Calc(double aX, bool aBeforeFlag = false) const;
};

}  // namespace vekt
