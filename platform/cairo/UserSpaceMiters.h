#pragma once
// cairo chooses between a miter and a bevel at each corner of a stroke
// from the angle the two segments make on the device. The choice belongs
// to the angle in user space, where the stroke is defined: under a skew or
// a scaling that differs between the axes the two angles differ, and a
// corner sharper than the miter limit allows grows a spike on the device,
// or a corner within the limit is cut off.
//
// Where that changes a choice, the stroke is drawn with bevels, and each
// corner that is mitred in user space gets the rest of its miter (the
// quadrilateral from the corner over the two outer edges to the tip) filled
// with the same source. Drawn as cairo draws it, as before: dashed strokes
// (cairo's dasher makes the choice in user space already), strokes with
// another join or operator, strokes onto anything but an image surface, and
// strokes under a matrix that keeps angles.

#include <functional>

typedef struct _cairo cairo_t;

namespace vekt::platform::cairo {

// Strokes and clears the current path with aStroke (which strokes and
// clears the path as cairo_stroke does) and the miters described above,
// and returns true; false, with nothing drawn and the path kept, when the
// stroke needs nothing of this.
bool StrokeWithUserSpaceMiters(cairo_t* aCairo, const std::function<void(cairo_t*)>& aStroke);

}  // namespace vekt::platform::cairo
