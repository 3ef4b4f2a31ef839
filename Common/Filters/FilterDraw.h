#pragma once
// Drawing filter inputs into the render buffers of primitives that place
// pixels (feOffset, feTile, feDisplacementMap with nothing to move), and
// the transparent result of a primitive that draws nothing.

#include "Common/Core/IntfRender.h"

namespace vekt {

// aIn when it already has aColorSpace and aPremultiplied, else a converted
// copy: inputs are shared by every primitive that names them, so they are
// never converted in place.
RefPtr<ISVGBuffer> SVGBufferInFormat(ISVGBuffer* aIn, TSVGColorSpace aColorSpace, bool aPremultiplied);

// aIn's rectangle in the device pixels of aOut (both absolute rectangles
// made relative to aOut's).
TSVGRect SVGRectInBuffer(ISVGBuffer* aIn, ISVGBuffer* aOut);

// Clears aOut and draws aIn into it where it lies, moved by aShiftX and
// aShiftY device pixels. An input moved wholly off aOut leaves it clear:
// drawing there would hand the context coordinates beyond its range.
void SVGDrawInputMoved(ISVGBuffer* aIn, ISVGRenderBuffer* aOut, double aShiftX, double aShiftY);

// Makes aOut transparent black through aRC: the result of a primitive that
// draws nothing (an input without area, a value in error), which the
// primitives that read it still get. False when it could not be written.
bool SVGFilterTransparent(ISVGRenderContext* aRC, ISVGBuffer* aOut);

}  // namespace vekt
