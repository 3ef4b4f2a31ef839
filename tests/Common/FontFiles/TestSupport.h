#pragma once
// Shared helpers of the font-file tests.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Common/FontFiles/SFNTFontStream.h"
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

// Runs a converter on a file's bytes; the sfnt output it wrote.
inline std::string ConvertWith(void (*convert)(TSFNTFontStreamRef&, TSFNTFontStream&),
                               const std::string& file) {
  TSFNTFontStreamRef source(file.data(), static_cast<int32_t>(file.size()));
  TSFNTFontStream destination;
  convert(source, destination);
  EXPECT_EQ(destination.Position(), destination.Size());
  return std::string(reinterpret_cast<const char*>(destination.Memory()), static_cast<size_t>(destination.Size()));
}

inline const char* DejaVuSans() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

}  // namespace vekt::fonttest
