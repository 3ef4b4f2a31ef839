#pragma once
// The sRGB transfer curve between stored (gamma-encoded) colour components
// and linear light, on components in 0..1.

namespace vekt::platform::rtl {

double SRGBToLinear(double aStored) noexcept;
double LinearToSRGB(double aLinear) noexcept;

}  // namespace vekt::platform::rtl
