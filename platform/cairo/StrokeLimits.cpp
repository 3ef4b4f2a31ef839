#include "platform/cairo/StrokeLimits.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace vekt::platform::cairo {

double DrawableMiterLimit(cairo_t* aCairo, double aLimit, double aWidth) {
  constexpr double kLongestMiter = 1 << 20;  // device units, well inside cairo's 2^23
  double ux = aWidth, uy = 0, vx = 0, vy = aWidth;
  cairo_user_to_device_distance(aCairo, &ux, &uy);
  cairo_user_to_device_distance(aCairo, &vx, &vy);
  const double deviceWidth = std::max(std::hypot(ux, uy), std::hypot(vx, vy));
  if (deviceWidth > 0 && aLimit * deviceWidth > kLongestMiter) return std::max(1.0, kLongestMiter / deviceWidth);
  return aLimit;
}

namespace {

// Whether a pattern holds both a dash with a length and an empty dash
// followed by a gap. In a pattern of odd length every entry is a dash in
// one of the two rounds that make up its period.
bool HasEmptyDashBetweenLongerOnes(const std::vector<double>& aDashes) {
  const size_t count = aDashes.size(), step = count % 2 ? 1 : 2;
  bool someLength = false, emptyBeforeGap = false;
  for (size_t i = 0; i < count; i += step) {
    someLength = someLength || aDashes[i] > 0;
    emptyBeforeGap = emptyBeforeGap || (aDashes[i] == 0 && aDashes[(i + 1) % count] > 0);
  }
  return someLength && emptyBeforeGap;
}

}  // namespace

void SetDash(cairo_t* aCairo, std::vector<double>& aDashes, double aOffset) {
  if (cairo_get_line_cap(aCairo) != CAIRO_LINE_CAP_BUTT && HasEmptyDashBetweenLongerOnes(aDashes)) {
    // An odd pattern repeats with dashes and gaps swapped: spell out both.
    const size_t count = aDashes.size();
    if (count % 2) {
      aDashes.reserve(2 * count);
      for (size_t i = 0; i < count; ++i) aDashes.push_back(aDashes[i]);
    }
    // Well above the 1/512 of a unit below which cairo's dasher counts a
    // dash as spent.
    constexpr double kHair = 1.0 / 128;
    for (size_t i = 0; i + 1 < aDashes.size(); i += 2)
      if (aDashes[i] == 0 && aDashes[i + 1] > 0) {
        const double hair = std::min(kHair, aDashes[i + 1] / 2);
        aDashes[i] = hair;
        aDashes[i + 1] -= hair;
      }
  }
  cairo_set_dash(aCairo, aDashes.data(), static_cast<int>(aDashes.size()), aOffset);
}

}  // namespace vekt::platform::cairo
