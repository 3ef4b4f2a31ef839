#pragma once
// Drawing filter inputs into the render buffers of primitives that place
// pixels (feOffset, feTile).

#include "Common/Core/IntfRender.h"

namespace vekt {

// aIn when it already has aColorSpace and aPremultiplied, else a converted
// copy: inputs are shared by every primitive that names them, so they are
// never converted in place.
RefPtr<ISVGBuffer> SVGBufferInFormat(ISVGBuffer* aIn, TSVGColorSpace aColorSpace, bool aPremultiplied);

// aIn's rectangle in the device pixels of aOut (both absolute rectangles
// made relative to aOut's).
TSVGRect SVGRectInBuffer(ISVGBuffer* aIn, ISVGBuffer* aOut);

}  // namespace vekt
