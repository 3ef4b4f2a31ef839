#pragma once
// Clocks: the millisecond tick counter and calendar date-times.

#include <cstdint>

namespace vekt::platform::rtl {

// Milliseconds since an arbitrary fixed point (system start), monotonic.
// The 32-bit form wraps after about 49.7 days, as the system timer does.
uint32_t GetTickCount();
uint64_t GetTickCount64();

// Days since 1899-12-30 00:00 local time, the fraction being the time of day.
using TDateTime = double;
TDateTime Now();

}  // namespace vekt::platform::rtl
