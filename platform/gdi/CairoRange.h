#pragma once
// cairo keeps device coordinates in 24.8 fixed point: beyond about 8
// million units they wrap around, so geometry far off the picture would
// land on it (and its anti-aliasing loses long edges much sooner). Paths
// that reach that far are cut to a window around the picture before cairo
// sees them.

typedef struct _cairo cairo_t;

namespace vekt::platform::gdi::gdiplus {

class GraphicsPath;

// Sets aPath (in the user space of aCairo) as cairo's current path. A path
// with a point beyond the window is flattened and cut to the window in
// device space: its figures as closed polygons for fills and clips
// (aFill), as polylines for strokes.
void AppendInRange(cairo_t* aCairo, const GraphicsPath& aPath, bool aFill);

// Whether the user-space point lies inside the window on the device.
bool InRange(cairo_t* aCairo, double aX, double aY);

}  // namespace vekt::platform::gdi::gdiplus
