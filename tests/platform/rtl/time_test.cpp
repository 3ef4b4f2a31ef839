/*
 * Tests the tick counters, the conversion between calendar dates and a day count held as a double,
 * and the step from universal to local time. Day 0 is 1899-12-30, the whole part counts days and
 * the fraction gives the time of day. The time zone comes from the TZ variable of the whole
 * process, so the zone test uses a fixture that puts the old value back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Time.h"

using namespace vekt::platform::rtl;

namespace {

// Runs the body with the process time zone set, and restores it.
class TimeZone : public testing::Test {
 protected:
  void SetZone(const char* zone) {
    setenv("TZ", zone, 1);
    // The C library caches the zone, and tzset makes it read the changed variable.
    tzset();
  }
  void TearDown() override {
    if (FSaved) {
      setenv("TZ", FSaved->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Read when the fixture is built, before a test can change TZ. It is copied because setenv may
  // invalidate the pointer from getenv, and it is empty when TZ was not set, so that TearDown can
  // unset it again.
  std::optional<std::string> FSaved =
      std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST(TickCount, IsMonotonicAndAgreesWithThe64BitCounter) {
  const uint64_t a = GetTickCount64();
  const uint32_t mid = GetTickCount();
  uint64_t previous = a;
  for (int i = 0; i < 1000; ++i) {
    const uint64_t now = GetTickCount64();
    ASSERT_GE(now, previous);
    previous = now;
  }
  // Unsigned subtraction works modulo 2^32, so the difference is right even if the 32-bit counter
  // wraps. The middle reading cannot be later than the last one.
  EXPECT_LE(static_cast<uint32_t>(mid - static_cast<uint32_t>(a)), previous - a);
}

TEST(DateTime, EncodesAndDecodesCalendarDates) {
  struct Case {
    int Y, Mo, D, H, Mi, S, Ms;
    double Expected;
  };
  // Before day 0 the fraction still counts forward from midnight, without the sign: 1899-12-29
  // 06:00 is day -1 with 0.25 of a day, written -1.25 and not -0.75. Noon on 1900-01-01 is 2 + 0.5
  // = 2.5.
  const Case cases[] = {
      {1899, 12, 30, 0, 0, 0, 0, 0.0},
      {1900, 1, 1, 12, 0, 0, 0, 2.5},
      {1899, 12, 29, 6, 0, 0, 0, -1.25},
      {2000, 2, 29, 18, 0, 0, 0, 36585.75},
      {1970, 1, 1, 0, 0, 0, 0, 25569.0},
      {1, 1, 1, 0, 0, 0, 0, -693593.0},
      {9999, 12, 31, 23, 59, 59, 999, 2958465.0 + 86399999.0 / 86400000},
  };
  for (const auto& c : cases) {
    const TDateTime v = EncodeDateTime(c.Y, c.Mo, c.D, c.H, c.Mi, c.S, c.Ms);
    EXPECT_DOUBLE_EQ(v, c.Expected) << c.Y << "-" << c.Mo << "-" << c.D;
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(v, y, mo, d, h, mi, s, ms);
    EXPECT_EQ((std::array{y, mo, d, h, mi, s, ms}),
              (std::array{c.Y, c.Mo, c.D, c.H, c.Mi, c.S, c.Ms}));
  }
  // Milliseconds are cut off, not rounded, so 4.999 seconds prints as 04.
  EXPECT_EQ(DateTimeToStr(EncodeDateTime(2026, 3, 7, 9, 5, 4, 999)), "2026-03-07 09:05:04");
  // 0.0000001 of a day is about 8.6 ms, which leaves 23:59:59.991 on the day before.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 1, 31) - 0.0000001), "2024-01-30 23:59:59")
      << "a value just below midnight does not print 24:00";
}

TEST(DateTime, RejectsImpossibleDatesAndTimes) {
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(2000, 13, 1), EConvertError);
  EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
  // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 in the cases
  // above has one.
  EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
  try {
    EncodeTime(24, 0, 0, 0);
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Invalid argument to time encode");
  }
  EXPECT_THROW(EncodeDateTime(2024, 4, 31, 0, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(1, 0, 0, 1000), EConvertError);
  int y, mo, d, h, mi, s, ms;
  // This many days lies far beyond the year 9999.
  EXPECT_THROW(DecodeDateTime(1e12, y, mo, d, h, mi, s, ms), EConvertError);
  EXPECT_THROW(DateTimeToStr(std::nan("")), EConvertError);
}

TEST_F(TimeZone, NowAndUtcConversionFollowTheLocalZone) {
  SetZone("UTC");
  // Seconds since 1970 become days, and 25569 is the day number of 1970-01-01.
  const double expected = static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0;
  EXPECT_NEAR(Now(), expected, 2.0 / 86400);

  // POSIX zone strings reverse the sign, so CET-1 lies one hour east of UTC. Summer time runs from
  // the last Sunday in March to the last Sunday in October.
  SetZone("CET-1CEST,M3.5.0,M10.5.0/3");  // +1 h in winter, +2 h in summer
  // In winter one hour is added, which carries 23:30 into the next day.
  EXPECT_EQ(DateTimeToStr(UniversalTimeToLocal(EncodeDateTime(2024, 1, 15, 23, 30, 0, 0))),
            "2024-01-16 00:30:00");
  EXPECT_EQ(DateTimeToStr(UniversalTimeToLocal(EncodeDateTime(2024, 7, 1, 12, 0, 0, 0))),
            "2024-07-01 14:00:00");
  const double offsetHours = (Now() - expected) * 24;
  // Either offset may be right, depending on the date of the run. The margin of 0.001 hours, 3.6
  // seconds, covers the time since expected was taken.
  EXPECT_TRUE(std::fabs(offsetHours - 1) < 0.001 || std::fabs(offsetHours - 2) < 0.001) << offsetHours;
}

}  // namespace
