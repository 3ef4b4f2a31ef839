#pragma once
// The paint-server element family: linearGradient, radialGradient, stop
// and pattern.

namespace vekt {

// Binds the paint-server tags of the SVG namespace to their element
// classes in the document tag registry. Called once by the common
// deliverable's RegisterVektElements (Common/Package.h).
void RegisterPaintServerElements();

}  // namespace vekt
