#pragma once
// The filter element family: filter and the fe... primitives.

namespace vekt {

// Binds the filter tags of the SVG namespace to their element classes in
// the document tag registry. Called once by the common deliverable's
// RegisterVektElements (Common/Package.h).
void RegisterFilterElements();

}  // namespace vekt
