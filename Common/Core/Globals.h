#pragma once
// Process-wide values of the engine. They are fixed data or are filled once
// when the library starts and only read afterwards.

#include "platform/rtl/Format.h"

namespace vekt {

// The resolution every absolute unit (pt, pc, mm, cm, in) is converted with.
inline constexpr double SVG_StdDPI = 96.0;

// The "." number settings every number written or read as text uses.
using platform::rtl::TFormatSettings;
using platform::rtl::USFormatSettings;

}  // namespace vekt
