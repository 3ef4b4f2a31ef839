#include "platform/cairo/StrokeLimits.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

// Whether cairo would leave out the cap of an empty dash of the pattern:
// one followed by a gap where some dash has a length, or where the period
// holds several empty dashes (cairo caps only the first of those). A
// pattern of one empty dash and its gap draws its caps as it is. In a
// pattern of odd length every entry is a dash in one of the two rounds
// that make up its period.
bool DropsEmptyDashCaps(const std::vector<double>& aDashes) {
  const size_t count = aDashes.size(), step = count % 2 ? 1 : 2;
  bool someLength = false;
  int emptyBeforeGap = 0;
  for (size_t i = 0; i < count; i += step) {
    someLength = someLength || aDashes[i] > 0;
    if (aDashes[i] == 0 && aDashes[(i + 1) % count] > 0) ++emptyBeforeGap;
  }
  return emptyBeforeGap > 0 && (someLength || emptyBeforeGap > 1);
}

}  // namespace

void SetDash(cairo_t* aCairo, std::vector<double>& aDashes, double aOffset) {
  if (cairo_get_line_cap(aCairo) != CAIRO_LINE_CAP_BUTT && DropsEmptyDashCaps(aDashes)) {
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

double DashScale(const std::vector<double>& aDashes) {
  double total = 0;
  for (double d : aDashes) total += d;
  const double period = aDashes.size() % 2 ? 2 * total : total;
  return total > 0 && period < 1 && std::isfinite(1 / period) ? 1 / period : 1;
}

void SquareCapsOnPoints(cairo_t* aCairo) {
  cairo_path_t* path = cairo_copy_path(aCairo);
  if (!path || path->status != CAIRO_STATUS_SUCCESS) {
    cairo_path_destroy(path);
    return;
  }
  cairo_matrix_t m;
  cairo_get_matrix(aCairo, &m);
  const double unit = std::hypot(m.xx, m.yx);
  const double step = unit > 0 ? 0.02 / unit : 0;
  // Each subpath runs from its move to the next move.
  bool changed = false;
  const cairo_path_data_t* in = path->data;
  std::vector<cairo_path_data_t> data;
  data.reserve(path->num_data + 8);
  for (int i = 0; i < path->num_data;) {
    if (in[i].header.type != CAIRO_PATH_MOVE_TO || step <= 0) {
      data.insert(data.end(), in + i, in + i + in[i].header.length);
      i += in[i].header.length;
      continue;
    }
    const double x = in[i + 1].point.x, y = in[i + 1].point.y;
    int j = i + in[i].header.length;
    bool point = true, closed = false, drawn = false;
    for (; j < path->num_data && in[j].header.type != CAIRO_PATH_MOVE_TO; j += in[j].header.length) {
      if (in[j].header.type == CAIRO_PATH_CLOSE_PATH) {
        closed = true;
        continue;
      }
      drawn = true;
      for (int k = 1; k < in[j].header.length; ++k)
        point = point && in[j + k].point.x == x && in[j + k].point.y == y;
    }
    const size_t start = data.size();
    data.insert(data.end(), in + i, in + j);
    if (point && drawn && !closed) {
      // The subpath's last segment ends a step further along x.
      data.back().point.x += step;
      changed = true;
    } else if (!drawn && closed) {
      data.resize(start + in[i].header.length);
      cairo_path_data_t line[2];
      line[0].header.type = CAIRO_PATH_LINE_TO;
      line[0].header.length = 2;
      line[1].point.x = x + step;
      line[1].point.y = y;
      data.insert(data.end(), line, line + 2);
      changed = true;
    }
    i = j;
  }
  if (changed) {
    cairo_path_t copy = *path;
    copy.data = data.data();
    copy.num_data = static_cast<int>(data.size());
    cairo_new_path(aCairo);
    cairo_append_path(aCairo, &copy);
  }
  cairo_path_destroy(path);
}

}  // namespace vekt::platform::cairo
