/*
 * Checks how TSVGStringParser turns timing text into records: clock values, begin and end
 * conditions, wallclock instants, repeat counts, key splines, event names, easing functions and
 * rotate values. Many tests walk a table whose rows pair a text with the expected result, and
 * build a fresh parser for each row because reading moves the parser's position. The second
 * constructor argument selects case-sensitive matching; the third makes parse errors throw instead
 * of only being recorded. The wallclock tests share a fixture that fixes one minute, formats it in
 * several notations and compares the result with a tick value worked out through the C library.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "Common/Core/PaintRecords.h"
#include "Common/Core/StringParser.h"
#include "Common/Core/Timing.h"
#include "platform/rtl/Exception.h"

namespace vekt {
namespace {

constexpr int32_t kIndef = TSMILTime::Indefinite();

// Pins both the value and the stopping point of ReadClockValue. A bare number counts as seconds,
// and a part below one millisecond is dropped, so 0.0005s gives 0 and 1.001s gives 1001.
TEST(TimingReader, ClockValues) {
  struct Case {
    const char* text;
    bool ok;
    int32_t ms;
    const char* rest;
  };
  // Only the m of "min" is consumed: 5min gives 5 * 60000 = 300000 and leaves "in". In colon forms
  // the last part is seconds, so 1:02:03.5 is 3600000 + 120000 + 3500 = 3723500. A number starting
  // with a point cannot open a colon form, so .5:30 stops after 500 ms. Empty text succeeds with
  // 0. The largest accepted result is 2147483645, because the int32 values above it are reserved
  // for indefinite and unresolved times.
  const std::vector<Case> cases = {
      {"5", true, 5000, ""},
      {"1.5s", true, 1500, ""},
      {"250ms", true, 250, ""},
      {"2h", true, 7200000, ""},
      {"5min", true, 300000, "in"},
      {"0.5min", true, 30000, "in"},
      {"12.467h", true, 44881200, ""},
      {"-1.5s", true, -1500, ""},
      {"-0.5s", true, -500, ""},
      {"+2s", true, 2000, ""},
      {"1.001s", true, 1001, ""},
      {"0.0009h", true, 3240, ""},
      {"0.0005s", true, 0, ""},
      {"01:30", true, 90000, ""},
      {"00:10.5", true, 10500, ""},
      {"02:30:03", true, 9003000, ""},
      {"1:02:03.5", true, 3723500, ""},
      {"1:30s", true, 90000, "s"},
      {"", true, 0, ""},
      {".5s", true, 500, ""},
      {"-.25", true, -250, ""},
      {".5:30", true, 500, ":30"},
      {".s", false, 0, nullptr},
      {"-.", false, 0, nullptr},
      {"s", false, 0, nullptr},
      {"5.s", false, 0, nullptr},
      {"1:", false, 0, nullptr},
      {"1:2:", false, 0, nullptr},
      {"1:30.", false, 0, nullptr},
      {"99999999999", false, 0, nullptr},
      {"600000h", false, 0, nullptr},
      {"2147483647ms", false, 0, nullptr},
      {"2147483645ms", true, 2147483645, ""},
  };
  for (const Case& c : cases) {
    TSVGStringParser parser(c.text, false, false);
    // Starts at a value no row expects, so a successful read that left ms unwritten would show up,
    // even in the rows that expect 0.
    int32_t ms = -1;
    EXPECT_EQ(parser.ReadClockValue(ms), c.ok) << c.text;
    // Failing rows carry a null rest, so the loop has to move on before rest is compared as a
    // string.
    if (!c.ok) continue;
    EXPECT_EQ(ms, c.ms) << c.text;
    EXPECT_EQ(parser.RemainderToString(), c.rest) << c.text;
  }
}

// ReadTimeInstance accepts either the word "indefinite", which becomes the reserved value, or a
// clock value.
TEST(TimingReader, TimeInstanceAndConvert) {
  TSMILTime time;
  TSVGStringParser indefinite("indefinite", true, false);
  EXPECT_TRUE(indefinite.ReadTimeInstance(time));
  EXPECT_EQ(time.Time, kIndef);
  TSVGStringParser clock("3s", true, false);
  EXPECT_TRUE(clock.ReadTimeInstance(time));
  EXPECT_EQ(time.Time, 3000);
  TSVGStringParser bad("x", true, false);
  EXPECT_FALSE(bad.ReadTimeInstance(time));

  // Convert returns only a time, so unreadable text becomes 0 and cannot be told apart from a
  // genuine zero by the caller.
  EXPECT_EQ(TSMILTime::Convert("indefinite").Time, kIndef);
  EXPECT_EQ(TSMILTime::Convert("2.5s").Time, 2500);
  EXPECT_EQ(TSMILTime::Convert("bogus").Time, 0);
}

TEST(TimingReader, BeginAndEndValues) {
  // The defaults let failing rows give just a text and false; their remaining fields are not
  // compared.
  struct Case {
    const char* text;
    bool ok;
    TSMILTimingKind kind = tkOffset;
    int32_t offset = 0;
    TSMILTimeSymbol symbol = tsBegin;
    TSVGEventType event = etNone;
    const char* id = "";
    int32_t repeat = 0;
  };
  // Keywords match in any case although the parser is case-sensitive, while the element id keeps
  // its spelling: A.BEGIN gives id "A". An unescaped dot ends the id and a backslash keeps the
  // next character in it, so a\.b.end refers to "a.b". An event name without an enum value of its
  // own, such as focusin, still succeeds as tkEvent with etNone. accessKey takes exactly one
  // character, counted after UTF-8 decoding, so the two bytes C3 A9 are accepted and "ab" is not.
  const std::vector<Case> cases = {
      {"2s", true, tkOffset, 2000, tsBegin, etNone, "", 0},
      {" -1.25s", true, tkOffset, -1250, tsBegin, etNone, "", 0},
      {"indefinite", true, tkIndefinite, 0, tsBegin, etNone, "", 0},
      {"a.begin+1s", true, tkSyncbase, 1000, tsBegin, etNone, "a", 0},
      {"a.end-500ms", true, tkSyncbase, -500, tsEnd, etNone, "a", 0},
      {"a.begin + 1.5min", true, tkSyncbase, 90000, tsBegin, etNone, "a", 0},
      {"a.begin+1.001s", true, tkSyncbase, 1001, tsBegin, etNone, "a", 0},
      {".5s", true, tkOffset, 500, tsBegin, etNone, "", 0},
      {"a.end-.25s", true, tkSyncbase, -250, tsEnd, etNone, "a", 0},
      {"A.BEGIN", true, tkSyncbase, 0, tsBegin, etNone, "A", 0},
      {"a.repeat(2)", true, tkSyncbase, 0, tsRepeat, etNone, "a", 2},
      {"a.repeat ( 3 ) +2s", true, tkSyncbase, 2000, tsRepeat, etNone, "a", 3},
      {"a.repeat+1s", true, tkSyncbase, 1000, tsRepeat, etNone, "a", 0},
      {"click", true, tkEvent, 0, tsBegin, etClick, "", 0},
      {"mouseover+0.5s", true, tkEvent, 500, tsBegin, etMouseOver, "", 0},
      {"a.click", true, tkEvent, 0, tsBegin, etClick, "a", 0},
      {"a.mouseDown-1s", true, tkEvent, -1000, tsBegin, etMouseDown, "a", 0},
      {"a.focusin", true, tkEvent, 0, tsBegin, etNone, "a", 0},
      {"a\\.b.end", true, tkSyncbase, 0, tsEnd, etNone, "a.b", 0},
      {"my\\-id.begin", true, tkSyncbase, 0, tsBegin, etNone, "my-id", 0},
      {"a.b.begin", true, tkSyncbase, 0, tsBegin, etNone, "a", 0},
      {"focusin", true, tkEvent, 0, tsBegin, etNone, "", 0},
      {"mouseenter+1s", true, tkEvent, 1000, tsBegin, etNone, "", 0},
      {"accessKey(a)", true, tkAccessKey, 0, tsBegin, etNone, "", 0},
      {"accesskey( \xC3\xA9 )+2s", true, tkAccessKey, 2000, tsBegin, etNone, "", 0},
      {"", false},
      {"#x", false},
      {"accessKey", false},
      {"accessKey()", false},
      {"accessKey(ab)", false},
      {"a.repeat(x)", false},
      {"a.repeat(2", false},
      {"a.begin+x", false},
      {"a.begin+9999999h", false},
  };
  for (const Case& c : cases) {
    TSVGStringParser parser(c.text, true, false);
    TSMILTiming timing;
    // Seeds an id that no row expects, which proves that ReadTiming clears the field for
    // conditions without an element, such as "2s".
    timing.ElementID = "stale";
    EXPECT_EQ(parser.ReadTiming(timing), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(timing.Kind, c.kind) << c.text;
    EXPECT_EQ(timing.Offset.Time, c.offset) << c.text;
    EXPECT_EQ(timing.Symbol, c.symbol) << c.text;
    EXPECT_EQ(timing.EventType, c.event) << c.text;
    EXPECT_EQ(timing.ElementID, c.id) << c.text;
    EXPECT_EQ(timing.RepeatCount, c.repeat) << c.text;
  }
}

// Wallclock values become milliseconds on the tick counter; the expected
// values are built from the C library's own time conversion.
class WallclockReader : public ::testing::Test {
 protected:
  // Expected tick value of an instant, with extra milliseconds for fractional seconds. The
  // fixture's now_ is cut to a whole minute, so the forms that print only hours and minutes lose
  // nothing.
  static int32_t Ticks(time_t aInstant, int32_t aExtraMs = 0) {
    std::tm local{};
    localtime_r(&aInstant, &local);
    // Seconds become days, with instant 0 falling on day 25569, and tm_gmtoff moves the result to
    // the local clock. At an offset of 3600 seconds this adds 1/24 of a day.
    const double dateTime = static_cast<double>(aInstant) / 86400.0 + 25569.0 +
                            static_cast<double>(local.tm_gmtoff) / 86400.0 + aExtraMs / 86400000.0;
    // The 64-bit tick value is limited before it is narrowed; otherwise a distant instant could
    // wrap around or land on a reserved time value.
    return static_cast<int32_t>(std::clamp<int64_t>(DateTimeToTicks(dateTime),
                                                    TSMILTime::Earliest().Time,
                                                    TSMILTime::Latest().Time));
  }
  static std::string Utc(time_t aInstant, const char* aFormat) {
    std::tm t{};
    gmtime_r(&aInstant, &t);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, aFormat, &t);
    return buffer;
  }
  static std::string Local(time_t aInstant, const char* aFormat) {
    std::tm t{};
    localtime_r(&aInstant, &t);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, aFormat, &t);
    return buffer;
  }
  // The parser is built with exceptions off, so a plain syntax error comes back as false.
  static bool Read(const std::string& aText, TSMILTiming& aTiming) {
    TSVGStringParser parser(aText, true, false);
    return parser.ReadTiming(aTiming);
  }

  // The current minute, so that the values stay near the tick counter's range.
  const time_t now_ = std::time(nullptr) / 60 * 60;
};

// One instant written in UTC, with two explicit offsets and in local time must yield the same
// offset. The results are of kind tkOffset, so nothing in Kind shows that the text was a wallclock
// value.
TEST_F(WallclockReader, ZonedAndLocalFormsGiveTheSameInstant) {
  // The instant is shifted by the zone before it is formatted as UTC: 19800 seconds are 5 h 30
  // min, so 12:00Z is written as 17:30+05:30. Likewise 28800 seconds are 8 hours, giving
  // 04:00-08:00.
  const std::vector<std::string> texts = {
      "wallclock(" + Utc(now_, "%Y-%m-%dT%H:%MZ") + ")",
      "wallclock( " + Utc(now_, "%Y-%m-%dT%H:%M:%S") + ".000Z )",
      "wallclock(" + Utc(now_ + 19800, "%Y-%m-%dT%H:%M") + "+05:30)",
      "wallclock(" + Utc(now_ - 28800, "%Y-%m-%dT%H:%M") + "-08:00)",
      "wallclock(" + Local(now_, "%Y-%m-%dT%H:%M") + ")",
  };
  for (const std::string& text : texts) {
    TSMILTiming timing;
    ASSERT_TRUE(Read(text, timing)) << text;
    EXPECT_EQ(timing.Kind, tkOffset) << text;
    EXPECT_EQ(timing.Offset.Time, Ticks(now_)) << text;
  }
  TSMILTiming timing;
  // The fraction counts in tenths here, so .5 adds 500 ms.
  ASSERT_TRUE(Read("wallclock(" + Utc(now_, "%Y-%m-%dT%H:%M:%S") + ".5Z)", timing));
  EXPECT_EQ(timing.Offset.Time, Ticks(now_, 500));
}

TEST_F(WallclockReader, DateOnlyIsLocalMidnightAndTimeOnlyIsToday) {
  std::tm midnight{};
  localtime_r(&now_, &midnight);
  midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
  // Lets mktime decide whether daylight saving applies at midnight. Keeping the flag of the
  // current time would give the wrong hour on a day when the clocks change.
  midnight.tm_isdst = -1;
  TSMILTiming timing;
  ASSERT_TRUE(Read("wallclock(" + Local(now_, "%Y-%m-%d") + ")", timing));
  EXPECT_EQ(timing.Offset.Time, Ticks(std::mktime(&midnight)));
  ASSERT_TRUE(Read("wallclock(" + Local(now_, "%H:%M") + ")", timing));
  EXPECT_TRUE(timing.Offset.IsDefinite());
}

// Separates two kinds of failure. Text that does not fit the grammar makes the read return false,
// while well-formed text naming an impossible date, time or zone throws.
TEST_F(WallclockReader, MalformedAndImpossibleValues) {
  for (const char* text : {"wallclock", "wallclock 12:00", "wallclock(12)", "wallclock(12:00",
                           "wallclock(2026-01)", "wallclock(12:00+05)", "wallclock(2026-01-01T12)"}) {
    TSMILTiming timing;
    EXPECT_FALSE(Read(text, timing)) << text;
  }
  // These have the right shape but no valid meaning, such as February 30, hour 25 or an offset of
  // 75 minutes. EConvertError is raised even though Read turned parser exceptions off, so a caller
  // needs to handle it separately.
  for (const char* text : {"wallclock(2026-02-30T12:00Z)", "wallclock(2026-01-01T25:00Z)",
                           "wallclock(2026-01-01T12:00+05:75)", "wallclock(0-01-01)"}) {
    TSMILTiming timing;
    EXPECT_THROW(Read(text, timing), platform::rtl::EConvertError) << text;
  }
}

TEST(TimingReader, RepeatCount) {
  TSMILRepeatCount count;
  TSVGStringParser indefinite("indefinite", true, false);
  EXPECT_TRUE(indefinite.ReadRepeatCount(count));
  EXPECT_TRUE(count.IsIndefinite());
  TSVGStringParser number(" 2.5", true, false);
  EXPECT_TRUE(number.ReadRepeatCount(count));
  EXPECT_DOUBLE_EQ(count.FCount, 2.5);

  // The same error is reported in two ways: quiet parsers return false and keep the message, loud
  // ones throw it. The number is the zero-based position, and the parentheses hold the text up to
  // and including the offending character.
  TSVGStringParser quiet("abc", true, false);
  EXPECT_FALSE(quiet.ReadRepeatCount(count));
  EXPECT_EQ(quiet.GetExceptionMsg(), "Error parsing string, Number expected. at 0 (a)");
  TSVGStringParser loud("abc", true, true);
  EXPECT_THROW(
      {
        try {
          loud.ReadRepeatCount(count);
        } catch (const ESvgParserException& e) {
          EXPECT_STREQ(e.what(), "Error parsing string, Number expected. at 0 (a)");
          // Rethrown so that the surrounding EXPECT_THROW still sees the exception after its text
          // has been compared.
          throw;
        }
      },
      ESvgParserException);
}

TEST(TimingReader, SplineLists) {
  {
    // Splines are separated by semicolons, and their four numbers by spaces, commas or both.
    TSVGStringParser parser("0 0 1 1; .5,0 , 0.5 1", true, false);
    std::vector<TSVGSpline> splines;
    ASSERT_TRUE(parser.ReadSplineList(splines));
    ASSERT_EQ(splines.size(), 2u);
    TSVGSpline second;
    second.Init(0.5, 0, 0.5, 1);
    EXPECT_EQ(splines[1], second);
    EXPECT_NEAR(splines[0].Solve(0.3), 0.3, 1e-7);
  }
  struct Case {
    const char* text;
    size_t kept;
  };
  // A failed read keeps the splines completed before the error. A trailing semicolon promises
  // another spline and so fails with one kept, and a comma cannot replace the semicolon between
  // two splines.
  for (const Case& c : std::vector<Case>{{"", 0}, {"0 0 1 1;", 1}, {"0 0 1 1; ", 1}, {"0 0 1", 0},
                                          {"0 0 1 1 x", 1}, {"0 0 1 1 , 0 0 1 1", 1}}) {
    TSVGStringParser parser(c.text, true, false);
    std::vector<TSVGSpline> splines;
    EXPECT_FALSE(parser.ReadSplineList(splines)) << c.text;
    EXPECT_EQ(splines.size(), c.kept) << c.text;
  }
}

// Here begin, end and repeat are read as event types, and the parser's case flag is honoured:
// MouseDown matches only with case sensitivity off.
TEST(TimingReader, EventNames) {
  struct Case {
    const char* text;
    bool caseSensitive;
    bool ok;
    TSVGEventType event;
  };
  const std::vector<Case> cases = {
      {"click", true, true, etClick},         {"mousedown", true, true, etMouseDown},
      {"mouseup", true, true, etMouseUp},     {"mouseover", true, true, etMouseOver},
      {"mousemove", true, true, etMouseMove}, {"mouseout", true, true, etMouseOut},
      {"begin", true, true, etBegin},         {"end", true, true, etEnd},
      {"repeat", true, true, etRepeat},       {"MouseDown", false, true, etMouseDown},
      {"MouseDown", true, false, etNone},     {"focus", true, false, etNone},
  };
  for (const Case& c : cases) {
    TSVGStringParser parser(c.text, c.caseSensitive, false);
    TSVGEventType event = etNone;
    EXPECT_EQ(parser.ReadEvent(event), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(event, c.event) << c.text;
    }
  }
}

TEST(TimingReader, AnimationTimingFunctions) {
  struct Case {
    const char* text;
    TCSSAnimationTimingFunctionKind kind;
    int32_t n;
    TCSSAnimationTimingFunctionStepKind stepKind;
    double n0, n1, n2, n3;
  };
  // The longer keyword has to win over its prefix, as with ease, ease-in and ease-in-out. Fields a
  // function does not use hold their defaults: one step, atfsEnd and zero control values. steps(3)
  // therefore jumps at the end.
  const std::vector<Case> cases = {
      {"linear", atfLinear, 1, atfsEnd, 0, 0, 0, 0},
      {"ease", atfEase, 1, atfsEnd, 0, 0, 0, 0},
      {"ease-in", atfEaseIn, 1, atfsEnd, 0, 0, 0, 0},
      {"ease-out", atfEaseOut, 1, atfsEnd, 0, 0, 0, 0},
      {"ease-in-out", atfEaseInOut, 1, atfsEnd, 0, 0, 0, 0},
      {"step-start", atfStepStart, 1, atfsEnd, 0, 0, 0, 0},
      {"step-end", atfStepEnd, 1, atfsEnd, 0, 0, 0, 0},
      {"steps(4, start)", atfSteps, 4, atfsStart, 0, 0, 0, 0},
      {"steps( 2 ,end )", atfSteps, 2, atfsEnd, 0, 0, 0, 0},
      {"steps(3)", atfSteps, 3, atfsEnd, 0, 0, 0, 0},
      {"cubic-bezier(0.1, -0.2,0.3 , 1.4)", atfCubicBezier, 1, atfsEnd, 0.1, -0.2, 0.3, 1.4},
  };
  for (const Case& c : cases) {
    TSVGStringParser parser(c.text, false, true);
    TCSSAnimationTimingFunction f;
    ASSERT_TRUE(parser.ReadAnimationTimingFunction(f)) << c.text;
    EXPECT_EQ(f.Kind, c.kind) << c.text;
    EXPECT_EQ(f.n, c.n) << c.text;
    EXPECT_EQ(f.StepKind, c.stepKind) << c.text;
    EXPECT_EQ(f.n0, c.n0) << c.text;
    EXPECT_EQ(f.n1, c.n1) << c.text;
    EXPECT_EQ(f.n2, c.n2) << c.text;
    EXPECT_EQ(f.n3, c.n3) << c.text;
  }
}

TEST(TimingReader, AnimationTimingFunctionErrors) {
  struct Case {
    const char* text;
    const char* message;  // empty: false without a message
  };
  // In "cubic-bezier(0.1 0.2" the comma is missed at position 17, after the blank at 16 has been
  // skipped. At the end of the text the position equals the length, as in "steps(4" with 7. An
  // unreadable step count and an unknown name fail without a message.
  const std::vector<Case> cases = {
      {"cubic-bezier(0.1 0.2 0.3 0.4)",
       "Error parsing string, \",\" expected. at 17 (cubic-bezier(0.1 0)"},
      {"cubic-bezier(0.1,0.2,0.3,0.4", "Error parsing string, \")\" expected. at 28 (cubic-bezier(0.1,0.2,0.3,0.4)"},
      {"cubic-bezier(0.1,,)", "Error parsing string, Number expected. at 18 (cubic-bezier(0.1,,))"},
      {"steps(4, middle)", "Error parsing string, start or end expected at 9 (steps(4, m)"},
      {"steps 4", "Error parsing string, \"(\" expected. at 6 (steps 4)"},
      {"steps(4", "Error parsing string, \")\" expected. at 7 (steps(4)"},
      {"steps(x)", ""},
      {"bogus", ""},
  };
  for (const Case& c : cases) {
    TCSSAnimationTimingFunction f;
    TSVGStringParser quiet(c.text, false, false);
    EXPECT_FALSE(quiet.ReadAnimationTimingFunction(f)) << c.text;
    EXPECT_EQ(quiet.GetExceptionMsg(), c.message) << c.text;

    TSVGStringParser loud(c.text, false, true);
    // A row without a message must not throw even with exceptions on, so false is the only signal.
    if (*c.message == '\0') {
      EXPECT_FALSE(loud.ReadAnimationTimingFunction(f)) << c.text;
      continue;
    }
    try {
      loud.ReadAnimationTimingFunction(f);
      ADD_FAILURE() << "no exception for " << c.text;
    } catch (const ESvgParserException& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
}

TEST(TimingReader, RotateValues) {
  struct Case {
    const char* Text;
    bool Ok;
    TSVGRotationMode Mode;
    double Angle;
  };
  // auto-reverse has to be tried before its prefix auto. Text after a match is not an error, which
  // is why autox still reads as auto.
  const Case cases[] = {
      {"auto-reverse", true, rmAutoReverse, 0}, {"auto", true, rmAuto, 0},
      {"45", true, rmValue, 45},                {"-12.5e1", true, rmValue, -125},
      {"autox", true, rmAuto, 0},               {"reverse", false, rmValue, 0},
      {"", false, rmValue, 0},
  };
  for (const Case& c : cases) {
    TSVGStringParser parser(c.Text, true, false);
    TSVGRotate rotate;
    EXPECT_EQ(parser.ReadRotate(rotate), c.Ok) << c.Text;
    if (!c.Ok) continue;
    EXPECT_EQ(rotate.FMode, c.Mode) << c.Text;
    EXPECT_DOUBLE_EQ(rotate.FValue, c.Angle) << c.Text;
  }
}

}  // namespace
}  // namespace vekt
