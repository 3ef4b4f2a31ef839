#pragma once
// Runs the command-line renderer as a child process under a time and
// memory bound and reports what it did, so a hostile document that hangs,
// crashes or exhausts memory fails one test instead of the test run.

#include <string>
#include <vector>

#include "tests/support/Sanitizer.h"

namespace vekt::hostile {

struct TRunLimits {
  // Processor seconds (user and system) before the child is killed. A
  // child that blocks, or waits for a processor on a busy machine, is
  // killed after kWallFactor times as many seconds of wall-clock time.
  unsigned Seconds = 20;
  // Address-space limit in MiB; 0 for none. Not applied under the address
  // sanitizer, which reserves far more address space than it uses.
  unsigned MemoryMiB = 1024;
};

inline constexpr unsigned kWallFactor = 5;

struct TRunResult {
  // The exit code; 128 + the signal for a child killed by one.
  int ExitCode = -1;
  std::string Stderr;
  std::string Stdout;
  double Seconds = 0;
  // Processor time, user and system: what a bound on the work done checks.
  double CpuSeconds = 0;
  // Peak resident memory.
  long PeakKiB = 0;
};

// Runs the renderer with aArgs (without the program name).
TRunResult RunRender(const std::vector<std::string>& aArgs, const TRunLimits& aLimits = {});

using test::kSanitized;

}  // namespace vekt::hostile
