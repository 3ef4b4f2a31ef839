/*
 * Adds the replicatable and pannable styles to those the base constructor already set.
 */
#include "windows/Controls/Image.h"

namespace vekt::vcl {

TVektCustomImage::TVektCustomImage() : TVektCustomControl(false, true) {
  SetControlStyle(GetControlStyle() | platform::vcl::csReplicatable | platform::vcl::csPannable);
}

}  // namespace vekt::vcl
