#pragma once
// The package's components in the form-file class registry, so that form
// files naming them can be read.

namespace vekt::fmx {

// Registers TVektControl, TVektImage, TVektLinkedImage, TVektImageList and
// TVektLinkedImageList. Safe to call again. In a program that starts both
// widget sets, a name the desktop package took first stays its class's.
void RegisterComponentClasses();

}  // namespace vekt::fmx
