/*
 * Derives the boot moment by subtracting elapsed ticks, converted to days, from the current time.
 */
#include "Common/Core/Globals.h"

namespace vekt {

platform::rtl::TDateTime BootupTime() {
  static const platform::rtl::TDateTime bootupTime =
      platform::rtl::Now() - static_cast<double>(platform::rtl::GetTickCount64()) / 86400000.0;
  return bootupTime;
}

}  // namespace vekt
