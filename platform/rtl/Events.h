#pragma once
// Event handler types of the runtime class library, as std::function members.

#include <functional>

#include "platform/rtl/Interface.h"

namespace vekt::platform::rtl {

// A parameterless notification; Sender is the object that raises it.
using TNotifyEvent = std::function<void(IInterface* Sender)>;

}  // namespace vekt::platform::rtl
