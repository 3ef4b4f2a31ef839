#pragma once
// The SMIL animation element family.

namespace vekt {

// Binds the animate, animateColor, set, animateTransform, animateMotion
// and mpath tags of the
// SVG namespace to their classes in the document tag registry. Called once
// by the common deliverable's RegisterVektElements (Common/Package.h).
void RegisterAnimationElements();

}  // namespace vekt
