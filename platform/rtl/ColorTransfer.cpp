/*
 * Converts one colour component at a time in either direction, with a straight segment near zero
 * and a power curve above it.
 */
#include "platform/rtl/ColorTransfer.h"

#include <cmath>

namespace vekt::platform::rtl {

double SRGBToLinear(double aStored) noexcept {
  return aStored <= 0.04045 ? aStored / 12.92 : std::pow((aStored + 0.055) / 1.055, 2.4);
}

double LinearToSRGB(double aLinear) noexcept {
  return aLinear <= 0.0031308 ? 12.92 * aLinear : 1.055 * std::pow(aLinear, 1.0 / 2.4) - 0.055;
}

}  // namespace vekt::platform::rtl
