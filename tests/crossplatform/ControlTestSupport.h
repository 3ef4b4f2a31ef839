#pragma once
// Helpers of the cross-platform control tests, headless and on X11.

#include <atomic>
#include <cstdint>
#include <string>

#include "crossplatform/ElementsFMX.h"
#include "platform/rtl/StringList.h"

namespace vekt::testing_support {

inline platform::rtl::TStringList Lines(const std::string& aText) {
  platform::rtl::TStringList lines;
  lines.SetText(aText);
  return lines;
}

// A root whose animation clock the test sets.
class TClockRoot : public TSVGRootFmx {
 public:
  explicit TClockRoot(std::atomic<uint32_t>& aClock) : FClock(aClock) {}
  uint32_t GetTimerTime() override { return FClock.load(); }

 private:
  std::atomic<uint32_t>& FClock;
};

}  // namespace vekt::testing_support
