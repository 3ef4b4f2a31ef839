#pragma once
// cairo bounds a stroke by its miter limit times its width on the device
// before drawing it; past the range of its fixed-point coordinates that
// bound wraps round and the whole stroke vanishes. A miter that long cannot
// be drawn anyway, so the limit is cut to the longest miter the device can
// hold; every join shorter than that is drawn as before.

typedef struct _cairo cairo_t;

namespace vekt::platform::cairo {

// aLimit, or less where aLimit times aWidth (in the user space of aCairo)
// would reach past the longest miter the device holds; never below 1 for
// that cut.
double DrawableMiterLimit(cairo_t* aCairo, double aLimit, double aWidth);

}  // namespace vekt::platform::cairo
