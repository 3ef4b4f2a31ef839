#pragma once
// The runtime's 32-bit colour: 0xAARRGGBB, straight (not premultiplied) alpha.

#include <cstdint>

namespace vekt::platform::rtl {

using TAlphaColor = uint32_t;

}  // namespace vekt::platform::rtl
