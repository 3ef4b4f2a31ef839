#pragma once
// Process-wide values of the engine. They are fixed data or are filled once
// when first asked for and only read afterwards.

#include <array>
#include <string_view>

#include "platform/rtl/Format.h"
#include "platform/rtl/Time.h"

namespace vekt {

// The resolution every absolute unit (pt, pc, mm, cm, in) is converted with.
inline constexpr double SVG_StdDPI = 96.0;

// The "." number settings every number written or read as text uses.
using platform::rtl::TFormatSettings;
using platform::rtl::USFormatSettings;

// The calendar date-time at which the 64-bit millisecond tick counter
// (platform::rtl::GetTickCount64) was zero: tick values and date-times
// convert into each other through it. Computed once, on first use.
platform::rtl::TDateTime BootupTime();

// The SVG 1.1 features a requiredFeatures test accepts.
inline constexpr std::array<std::string_view, 12> SVGFeatureStrings = {
    "http://www.w3.org/TR/SVG11/feature#SVG",
    "http://www.w3.org/TR/SVG11/feature#ConditionalProcessing",
    "http://www.w3.org/TR/SVG11/feature#Image",
    "http://www.w3.org/TR/SVG11/feature#Style",
    "http://www.w3.org/TR/SVG11/feature#Shape",
    "http://www.w3.org/TR/SVG11/feature#BasicText",
    "http://www.w3.org/TR/SVG11/feature#OpacityAttribute",
    "http://www.w3.org/TR/SVG11/feature#BasicGraphicsAttribute",
    "http://www.w3.org/TR/SVG11/feature#Marker",
    "http://www.w3.org/TR/SVG11/feature#Gradient",
    "http://www.w3.org/TR/SVG11/feature#BasicClip",
    "http://www.w3.org/TR/SVG11/feature#Hyperlinking",
};

// No extensions are supported: every requiredExtensions test fails.
inline constexpr std::array<std::string_view, 0> SVGExtensionStrings{};

}  // namespace vekt
