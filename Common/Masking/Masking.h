#pragma once
// The clipping, masking and marker element family.

namespace vekt {

// Binds the clipPath, mask and marker tags of the SVG namespace to
// TSVGClipPath, TSVGMask and TSVGMarker in the document tag registry.
// Called once by the common deliverable's RegisterVektElements
// (Common/Package.h).
void RegisterMaskingElements();

}  // namespace vekt
