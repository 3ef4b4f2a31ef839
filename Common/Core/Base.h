#pragma once
// The runtime names the engine uses everywhere, brought into namespace vekt.

#include "platform/rtl/Exception.h"
#include "platform/rtl/Interface.h"

namespace vekt {

using platform::rtl::Exception;
using platform::rtl::IInterface;
using platform::rtl::MakeRef;
using platform::rtl::RefPtr;
using platform::rtl::SetWeak;
using platform::rtl::Supports;
using platform::rtl::TInterfacedObject;

}  // namespace vekt
