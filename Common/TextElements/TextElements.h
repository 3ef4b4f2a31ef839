#pragma once
// The text element family: text, tspan, tref and textPath.

namespace vekt {

// Binds the text, tspan, tref and textPath tags of the SVG namespace to
// their classes in the document tag registry. Called once by the common
// deliverable's RegisterVektElements (Common/Package.h).
void RegisterTextElements();

}  // namespace vekt
