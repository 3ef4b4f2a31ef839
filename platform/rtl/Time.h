#pragma once
// Clocks: the millisecond tick counter and calendar date-times.

#include <cstdint>
#include <string>

namespace vekt::platform::rtl {

// Milliseconds since an arbitrary fixed point (system start), monotonic.
// The 32-bit form wraps after about 49.7 days, as the system timer does.
uint32_t GetTickCount();
uint64_t GetTickCount64();

// Days since 1899-12-30 00:00 local time, the fraction being the time of day.
// Before that day the whole part is negative and the fraction still counts
// forward from midnight (-1.25 is 1899-12-29 06:00).
using TDateTime = double;
TDateTime Now();
// The current date-time in UTC.
TDateTime NowUTC();

// Years 1..9999, the month's days, 0..23 h, 0..59 min and s, 0..999 ms.
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value);
// Raise EConvertError "Invalid argument to date encode" or "Invalid argument
// to time encode" for an impossible date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int msec);
// Splits a date-time, rounded to the millisecond, into its parts.
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec);

// Converts a UTC date-time to local time with the zone rules in force then.
TDateTime UniversalTimeToLocal(TDateTime utc);

// The default date-time text, "yyyy-mm-dd hh:nn:ss".
std::string DateTimeToStr(TDateTime value);

}  // namespace vekt::platform::rtl
