#pragma once
// Temporary file names for tests. Test processes run in parallel (ctest -j,
// and several build trees at once), so every name carries the process id.

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace vekt::testing_support {

inline std::string UniqueTempPath(const std::string& name) {
  return ::testing::TempDir() + "vekt_" + std::to_string(getpid()) + "_" + name;
}

}  // namespace vekt::testing_support
