#pragma once
// Tests whose input comes from outside the repository (the reference suite,
// a system package, a locale) skip with one line when it is missing on a
// developer's machine. Where VEKT_REQUIRE_INPUTS is set to anything but 0
// (CI sets it) they fail instead, so a missing install step cannot pass as
// a green run.

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace vekt::testing_support {

inline bool InputsRequired() {
  const char* value = std::getenv("VEKT_REQUIRE_INPUTS");
  return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace vekt::testing_support

// Ends the test: skipped, or failed where inputs are required. WHAT says
// what is missing (anything that streams into a gtest message).
#define VEKT_MISSING_INPUT(what)                                                  \
  do {                                                                            \
    if (::vekt::testing_support::InputsRequired()) FAIL() << "missing: " << what; \
    GTEST_SKIP() << what;                                                         \
  } while (false)
