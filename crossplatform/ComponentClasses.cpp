#include "crossplatform/ComponentClasses.h"

#include "crossplatform/ControlFMX.h"
#include "crossplatform/ImageFMX.h"
#include "crossplatform/LinkedImageFMX.h"
#include "platform/rtl/ClassRegistry.h"

namespace vekt::fmx {

void RegisterComponentClasses() {
  platform::rtl::RegisterClass<TVektControl>("TVektControl");
  platform::rtl::RegisterClass<TVektImage>("TVektImage");
  platform::rtl::RegisterClass<TVektLinkedImage>("TVektLinkedImage");
}

}  // namespace vekt::fmx
