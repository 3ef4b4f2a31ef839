#include "platform/rtl/Flattening.h"

#include <algorithm>
#include <cmath>

namespace vekt::platform::rtl {

int CubicChordCount(const TFlatPoint& aP0, const TFlatPoint& aP1, const TFlatPoint& aP2, const TFlatPoint& aP3,
                    double aTolerance) noexcept {
  // The second derivative is 6 times a blend of the two second differences
  // of the control points, so it is at most 6 m, m the longer of them. A
  // chord over a parameter step h lies within |B''| h^2 / 8 of the curve:
  // n chords keep 3/4 m / n^2.
  const double d1x = aP0.X - 2 * aP1.X + aP2.X, d1y = aP0.Y - 2 * aP1.Y + aP2.Y;
  const double d2x = aP1.X - 2 * aP2.X + aP3.X, d2y = aP1.Y - 2 * aP2.Y + aP3.Y;
  const double s1 = d1x * d1x + d1y * d1y, s2 = d2x * d2x + d2y * d2y;
  if (!(s1 + s2 > 0)) return 1;  // chords of equal steps on a line, or NaN
  const double m = std::sqrt(std::max(s1, s2));
  if (!(aTolerance > 0)) return kMaxCurveChords;
  const double n = std::ceil(std::sqrt(0.75 * m / aTolerance));
  if (!(n > 1)) return 1;  // within the tolerance as it is
  return n >= kMaxCurveChords ? kMaxCurveChords : static_cast<int>(n);
}

}  // namespace vekt::platform::rtl
