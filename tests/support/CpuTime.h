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

// Processor seconds since it was made.
class TCpuStopwatch {
 public:
  double Seconds() const { return ProcessCpuSeconds() - FStart; }

 private:
  double FStart = ProcessCpuSeconds();
};

}  // namespace vekt::testing_support
