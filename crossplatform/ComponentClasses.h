#pragma once
// The package's components in the form-file class registry, so that form
// files naming them can be read.

namespace vekt::fmx {

// Registers TVektControl, TVektImage and TVektLinkedImage. Safe to call
// again: a class registered under its own name again is kept.
void RegisterComponentClasses();

}  // namespace vekt::fmx
