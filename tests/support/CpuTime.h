#pragma once
// Processor time, for tests that bound how much work a call does. Unlike
// wall time it hardly grows when other programs keep the machine busy, so
// such a bound catches a quadratic regression without failing on a loaded
// CI machine.

#include <ctime>

namespace vekt::testing_support {

// Seconds of processor time used by this process (all its threads).
inline double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// How many times slower sanitized code runs than the plain build the
// bounds are written for.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEKT_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VEKT_TEST_SANITIZED)
inline constexpr double kSanitizerSlowdown = 4;
#else
inline constexpr double kSanitizerSlowdown = 1;
#endif

// Processor seconds since it was made, as the plain build would spend them:
// a sanitized build's time is divided by its slowdown, so one bound serves
// both builds.
class TCpuStopwatch {
 public:
  double Seconds() const { return (ProcessCpuSeconds() - FStart) / kSanitizerSlowdown; }

 private:
  double FStart = ProcessCpuSeconds();
};

}  // namespace vekt::testing_support
