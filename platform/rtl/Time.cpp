/*
 * Reads the system clocks and converts between calendar fields and a single count of days held in
 * a double. Clock readings and encoded dates get their day number from DaysFromCivil; decoding
 * runs the other way, through SplitDateTime and then CivilFromDays. The Try functions report
 * impossible fields by returning false, and the Encode functions turn that result into
 * EConvertError.
 */
#include "platform/rtl/Time.h"

#include <sys/time.h>
#include <time.h>

#include <cmath>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace vekt::platform::rtl {

namespace {

constexpr int64_t kMsPerDay = 86400000;
// 1970-01-01 counted from 1899-12-30, day 0 of the date-time scale.
constexpr int64_t kUnixEpochDays = 25569;
// The range a TDateTime may hold: 0001-01-01 .. 9999-12-31.
constexpr double kMinDateTime = -693593.0;
constexpr double kMaxDateTime = 2958466.0;

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from 1 March, so January and February belong to the year before and a leap
  // day is the last day of its year.
  y -= m <= 2;
  // Rounds down for negative years too: y = -1 gives -400 / 400 = -1, where plain division would
  // give era 0 and a negative yoe.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year, from 0: 1 March gives 2 / 5 = 0, 1 April gives 155 / 5 = 31.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. Day 1460, the 29 February that ends year 3,
  // becomes 1459 / 365 = 3; undivided by this correction it would count as year 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

bool IsLeapYear(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// The month must already be 1..12, as it indexes the table directly.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Below zero the time is subtracted, so that it enlarges the fraction: day -1 at 06:00 is -1 -
// 0.25 = -1.25.
TDateTime Combine(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

// Whole days and milliseconds of the day; the time of a negative date-time
// counts forward from its midnight.
void SplitDateTime(TDateTime value, int64_t& days, int64_t& ms) {
  // Truncating toward zero keeps the day and the time apart on both sides of zero: -1.25 gives day
  // -1 and 0.25 * 86400000 = 21600000 ms, which is 06:00.
  const double whole = std::trunc(value);
  days = static_cast<int64_t>(whole);
  ms = std::llround(std::fabs(value - whole) * kMsPerDay);
  if (ms >= kMsPerDay) {  // rounding reached the next midnight
    ms -= kMsPerDay;
    days += value < 0 ? -1 : 1;
  }
}

TDateTime FromBrokenDown(const tm& local, int msec) {
  const int64_t days = DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                     static_cast<unsigned>(local.tm_mday)) +
                       kUnixEpochDays;
  const int64_t dayMs = ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 + msec;
  return Combine(static_cast<double>(days), static_cast<double>(dayMs) / kMsPerDay);
}

TDateTime FromUnix(time_t seconds, int msec) {
  // localtime_r applies the zone offset valid at that instant, daylight saving included; msec
  // travels separately because tm has no field for it.
  tm local{};
  localtime_r(&seconds, &local);
  return FromBrokenDown(local, msec);
}

}  // namespace

uint64_t GetTickCount64() {
  timespec ts{};
  // The monotonic clock does not jump when the wall clock is set, so differences between ticks
  // stay meaningful.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint32_t GetTickCount() { return static_cast<uint32_t>(GetTickCount64()); }

TDateTime Now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return FromUnix(tv.tv_sec, static_cast<int>(tv.tv_usec / 1000));
}

TDateTime NowUTC() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  tm utc{};
  gmtime_r(&tv.tv_sec, &utc);
  return FromBrokenDown(utc, static_cast<int>(tv.tv_usec / 1000));
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  // Runs after the month check because DaysInMonth indexes by month. On failure value is left
  // untouched.
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  value = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month),
                                            static_cast<unsigned>(day)) +
                              kUnixEpochDays);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      msec < 0 || msec > 999) {
    return false;
  }
  // The fields are summed as integers and divided once, so only one rounding occurs: 12:00 is
  // 43200000 / 86400000 = 0.5.
  value = static_cast<double>(((hour * 60LL + minute) * 60 + second) * 1000 + msec) / kMsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime value = 0;
  if (!TryEncodeDate(year, month, day, value)) throw EConvertError("Invalid argument to date encode");
  return value;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  TDateTime value = 0;
  if (!TryEncodeTime(hour, minute, second, msec, value)) {
    throw EConvertError("Invalid argument to time encode");
  }
  return value;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int msec) {
  // The date is encoded first, so when both parts are impossible the error names the date.
  const TDateTime date = EncodeDate(year, month, day);
  return Combine(date, EncodeTime(hour, minute, second, msec));
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec) {
  // NaN compares false with both bounds, so it needs the separate finiteness test before the
  // conversion to an integer.
  if (!std::isfinite(value) || value < kMinDateTime || value >= kMaxDateTime) {
    throw EConvertError(Format("Invalid date-time value %g", {value}));
  }
  int64_t days = 0;
  int64_t ms = 0;
  SplitDateTime(value, days, ms);
  CivilFromDays(days - kUnixEpochDays, year, month, day);
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

TDateTime UniversalTimeToLocal(TDateTime utc) {
  // Values outside the range come back unchanged instead of raising an error as DecodeDateTime
  // does.
  if (!std::isfinite(utc) || utc < kMinDateTime || utc >= kMaxDateTime) return utc;
  int64_t days = 0;
  int64_t ms = 0;
  SplitDateTime(utc, days, ms);
  const int64_t unixMs = (days - kUnixEpochDays) * kMsPerDay + ms;
  // Rounds down so that the remainder is 0..999 before 1970 as well: -1 ms gives second -1 and 999
  // ms.
  const int64_t seconds = unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000;
  return FromUnix(static_cast<time_t>(seconds), static_cast<int>(unixMs - seconds * 1000));
}

std::string DateTimeToStr(TDateTime value) {
  int y, mo, d, h, mi, s, ms;
  // The milliseconds are decoded but not printed, so 23:59:59.900 shows as 23:59:59.
  DecodeDateTime(value, y, mo, d, h, mi, s, ms);
  return Format("%04d-%02d-%02d %02d:%02d:%02d", {y, mo, d, h, mi, s});
}

}  // namespace vekt::platform::rtl
