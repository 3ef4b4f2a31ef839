#pragma once
// Event handler types of the runtime class library, as std::function members.

#include <cstdint>
#include <functional>

#include "platform/rtl/Interface.h"

namespace vekt::platform::rtl {

// A parameterless notification; Sender is the object that raises it.
using TNotifyEvent = std::function<void(IInterface* Sender)>;

}  // namespace vekt::platform::rtl

namespace vekt::platform::rtl {

// Pointer buttons and the modifier state that comes with pointer input.
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

using TShiftState = uint16_t;
inline constexpr TShiftState ssShift = 1u << 0;
inline constexpr TShiftState ssAlt = 1u << 1;
inline constexpr TShiftState ssCtrl = 1u << 2;
inline constexpr TShiftState ssLeft = 1u << 3;
inline constexpr TShiftState ssRight = 1u << 4;
inline constexpr TShiftState ssMiddle = 1u << 5;
inline constexpr TShiftState ssDouble = 1u << 6;

}  // namespace vekt::platform::rtl
