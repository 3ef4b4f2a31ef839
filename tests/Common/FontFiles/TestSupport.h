#pragma once
// Shared helpers of the font-file tests.

#include <functional>
#include <string>

#include "platform/rtl/Exception.h"

namespace vekt::fonttest {

// The message of the exception an action raises, or "(no exception)".
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::rtl::Exception& e) {
    return e.Message();
  }
  return "(no exception)";
}

inline const char* DejaVuSans() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

}  // namespace vekt::fonttest
