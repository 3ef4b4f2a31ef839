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

}  // namespace vekt::platform::cairo
