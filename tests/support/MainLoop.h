#pragma once
// Running the main thread's call queue in tests of background work.

#include <chrono>

#include "platform/rtl/Threads.h"

namespace vekt::testing_support {

// Runs main-thread calls until aPred holds; false after about a minute
// (sanitizer builds on a busy machine are slow).
template <class Pred>
bool PumpUntil(Pred aPred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!aPred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    platform::rtl::CheckSynchronize(10);
  }
  return true;
}

}  // namespace vekt::testing_support
