/*
 * Enters five component classes in the class registry under their bare names, each only while its
 * name is free, so a repeated call or an earlier registration leaves the existing entry in place.
 */
#include "crossplatform/ComponentClasses.h"

#include "crossplatform/ControlFMX.h"
#include "crossplatform/ImageFMX.h"
#include "crossplatform/ImageListFMX.h"
#include "crossplatform/LinkedImageFMX.h"
#include "platform/rtl/ClassRegistry.h"

namespace vekt::fmx {

void RegisterComponentClasses() {
  platform::rtl::RegisterClassIfFree<TVektControl>("TVektControl");
  platform::rtl::RegisterClassIfFree<TVektImage>("TVektImage");
  platform::rtl::RegisterClassIfFree<TVektLinkedImage>("TVektLinkedImage");
  platform::rtl::RegisterClassIfFree<TVektImageList>("TVektImageList");
  platform::rtl::RegisterClassIfFree<TVektLinkedImageList>("TVektLinkedImageList");
}

}  // namespace vekt::fmx
