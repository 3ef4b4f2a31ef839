#pragma once
// Leaving out drawing that lands wholly outside the clip of the render
// target. A shape, glyph or marker whose device box, grown by all that its
// stroke can add, misses the clip changes no pixel: building its outline
// and handing it to the rasteriser is work for nothing, and for a long
// text or a large drawing seen through a small picture it is nearly all
// the work.

#include "Common/Core/IntfRoot.h"

namespace vekt {

class TSVGCullTest {
 public:
  // Takes the clip of the root's current render context and the matrix
  // from the current user space to its pixels. The test is inactive (it
  // finds nothing outside) when the context cannot tell its clip and while
  // a clip path is painted, where each fill counts towards the outline
  // recorded.
  explicit TSVGCullTest(ISVGRoot* aRoot);

  bool Active() const noexcept { return FActive; }
  // Whether aBounds (user space), grown by aReach user units on every
  // side, lands wholly outside the clip. Bounds that are undefined or past
  // single precision (here or on the device) are never outside: drawing
  // refuses those with a logged line.
  bool Outside(const TSVGRect& aBounds, double aReach = 0) const noexcept;
  // The same for bounds in a space that aMatrix maps to user space (a
  // glyph's box under its glyph matrix).
  bool Outside(const TSVGRect& aBounds, const TSVGMatrix& aMatrix, double aReach) const noexcept;

 private:
  bool FActive = false;
  TSVGMatrix FDevice = TSVGMatrix::CreateIdentity();
  TSVGRect FClip;
};

// How far the stroke of the current style can paint beyond the geometry,
// in user units: 0 without a painted stroke, else half its width, as far
// again as the miter limit allows for miter joins, and by the square root
// of 2 for square caps (their corners).
double StrokeReach(ISVGRoot* aRoot);

// Whether a shape whose geometry lies within aBounds (user space), painted
// with the current style's fill and stroke, lands wholly outside the clip;
// aSlack adds user units the bounds may fall short by.
bool ShapeOutsideClip(ISVGRoot* aRoot, const TSVGRect& aBounds, double aSlack = 0);

}  // namespace vekt
