#pragma once
// Stroke settings cairo would draw wrongly, adjusted before they reach it.
//
// cairo bounds a stroke by its miter limit times its width on the device
// before drawing it; past the range of its fixed-point coordinates that
// bound wraps round and the whole stroke vanishes. A miter that long cannot
// be drawn anyway, so the limit is cut to the longest miter the device can
// hold; every join shorter than that is drawn as before.

#include <vector>

typedef struct _cairo cairo_t;

namespace vekt::platform::cairo {

// aLimit, or less where aLimit times aWidth (in the user space of aCairo)
// would reach past the longest miter the device holds; never below 1 for
// that cut.
double DrawableMiterLimit(cairo_t* aCairo, double aLimit, double aWidth);

// cairo_set_dash, for the line cap already set on aCairo. cairo draws no
// cap for a dash of no length that lies between dashes with a length, and
// only the first of several in one period where all dashes have none; a
// round or square cap makes a dot or a square at each of them. In those
// patterns each empty dash is lengthened by a hair, taken from the gap
// after it, so that the pattern keeps its period (aDashes is changed in
// place, and spelled out twice when of odd length, only then); a pattern
// of one empty dash and a gap is left as it is, which cairo draws right.
void SetDash(cairo_t* aCairo, std::vector<double>& aDashes, double aOffset);

// cairo strokes dashes shorter than about two thousandths of a unit solid,
// however long they are on the device (a drawing in metres dashed in
// millimetres). The factor by which a stroke with aDashes (in user units)
// is to be set up larger and drawn in a space that much smaller, so that
// its pattern is one unit long there; 1 when the pattern is long enough,
// empty or of no length. The path, once made, stays where it is.
double DashScale(const std::vector<double>& aDashes);

// cairo draws no square cap on a subpath of zero length, where a square
// one stroke width wide belongs, turned along the x axis of the path's
// space: an open one whose segments all stay on its start, or a move
// followed only by a close (which draws round caps as a dot). Such a
// subpath of the current path is given a tiny step along that axis (a
// fiftieth of a device pixel), whose caps make the square; a lone close
// becomes that step. For a solid stroke with square caps.
void SquareCapsOnPoints(cairo_t* aCairo);

}  // namespace vekt::platform::cairo
