// Gradient stops interpolated in linear light: cairo interpolates the stored
// (gamma-encoded) components, so each span between two stops is cut into
// short pieces whose ends are computed in linear light.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "platform/d2d/D2D1Internal.h"
#include "platform/rtl/ColorTransfer.h"

namespace vekt::platform::d2d {

namespace {

float ToLinear(float c) { return static_cast<float>(rtl::SRGBToLinear(c)); }

float ToStored(float c) { return static_cast<float>(rtl::LinearToSRGB(c)); }

D2D1_COLOR_F Mix(const D2D1_COLOR_F& a, const D2D1_COLOR_F& b, float t) {
  auto channel = [t](float x, float y) { return ToStored(ToLinear(x) + (ToLinear(y) - ToLinear(x)) * t); };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), a.a + (b.a - a.a) * t};
}

const cairo_user_data_key_t kStoredComponentRamp{};

struct TRampStop {
  float Position;
  float Color[4];  // r, g, b, a, each a whole number of 255ths
};

// The colour at t of the ramp through aStops (sorted, t already spread into
// 0..1): constant before the first and from the last stop, linear between
// two stops, the later span winning at a hard stop.
void RampColor(const std::vector<TRampStop>& aStops, float aT, float aOut[4]) {
  if (aStops.size() == 2 && aStops[0].Position == 0 && aStops[1].Position == 1) {
    for (int c = 0; c < 4; ++c) aOut[c] = aT * (aStops[1].Color[c] - aStops[0].Color[c]) + aStops[0].Color[c];
    return;
  }
  // The first stop past aT, found by halving so that a long stop list
  // costs each pixel a few steps.
  const size_t span = static_cast<size_t>(
      std::upper_bound(aStops.begin(), aStops.end(), aT,
                       [](float aValue, const TRampStop& aStop) { return aValue < aStop.Position; }) -
      aStops.begin());
  if (span == 0 || span == aStops.size()) {
    const TRampStop& s = span == 0 ? aStops.front() : aStops.back();
    for (int c = 0; c < 4; ++c) aOut[c] = s.Color[c];
    return;
  }
  const TRampStop& l = aStops[span - 1];
  const TRampStop& r = aStops[span];
  for (int c = 0; c < 4; ++c) {
    const float f = (r.Color[c] - l.Color[c]) / (r.Position - l.Position);
    aOut[c] = aT * f + (l.Color[c] - f * l.Position);
  }
}

float Spread(float aT, cairo_extend_t aExtend) {
  switch (aExtend) {
    case CAIRO_EXTEND_REPEAT: return aT - std::floor(aT);
    case CAIRO_EXTEND_REFLECT: return std::fabs((aT - 1) - 2 * std::floor((aT - 1) * 0.5f) - 1);
    default: return std::clamp(aT, 0.0f, 1.0f);
  }
}

// Stops in order of position, stops at one position keeping their order.
void SortByPosition(std::vector<D2D1_GRADIENT_STOP>& aStops) {
  std::stable_sort(aStops.begin(), aStops.end(),
                   [](const D2D1_GRADIENT_STOP& a, const D2D1_GRADIENT_STOP& b) { return a.position < b.position; });
}

uint32_t Level(float aValue) { return static_cast<uint32_t>(std::clamp(aValue, 0.0f, 1.0f) * 255 + 0.5f); }

}  // namespace

void MarkStoredComponentRamp(cairo_pattern_t* aPattern) {
  cairo_pattern_set_user_data(aPattern, &kStoredComponentRamp, aPattern, nullptr);
}

bool IsTranslucentStoredRamp(cairo_pattern_t* aPattern) {
  if (!cairo_pattern_get_user_data(aPattern, &kStoredComponentRamp)) return false;
  int count = 0;
  cairo_pattern_get_color_stop_count(aPattern, &count);
  for (int i = 0; i < count; ++i) {
    double offset, r, g, b, a;
    cairo_pattern_get_color_stop_rgba(aPattern, i, &offset, &r, &g, &b, &a);
    if (Level(static_cast<float>(a)) < 255) return true;
  }
  return false;
}

cairo_pattern_t* ExactTranslucentRamp(cairo_pattern_t* aPattern, cairo_t* aCairo, double aLeft, double aTop,
                                      double aRight, double aBottom) {
  if (!cairo_pattern_get_user_data(aPattern, &kStoredComponentRamp)) return nullptr;
  const cairo_pattern_type_t type = cairo_pattern_get_type(aPattern);
  double x0 = 0, y0 = 0, r0 = 0, x1 = 0, y1 = 0, r1 = 0;
  if (type == CAIRO_PATTERN_TYPE_LINEAR) {
    cairo_pattern_get_linear_points(aPattern, &x0, &y0, &x1, &y1);
  } else if (type == CAIRO_PATTERN_TYPE_RADIAL) {
    cairo_pattern_get_radial_circles(aPattern, &x0, &y0, &r0, &x1, &y1, &r1);
    // Only a ramp out from the centre: a moved focus takes another path.
    if (r0 != 0 || x0 != x1 || y0 != y1 || !(r1 > 0)) return nullptr;
  } else {
    return nullptr;
  }
  int count = 0;
  cairo_pattern_get_color_stop_count(aPattern, &count);
  if (count < 1) return nullptr;
  std::vector<TRampStop> stops;
  bool translucent = false;
  for (int i = 0; i < count; ++i) {
    double offset, r, g, b, a;
    cairo_pattern_get_color_stop_rgba(aPattern, i, &offset, &r, &g, &b, &a);
    TRampStop s{static_cast<float>(std::clamp(offset, 0.0, 1.0)),
                {Level(r) / 255.0f, Level(g) / 255.0f, Level(b) / 255.0f, Level(a) / 255.0f}};
    if (!stops.empty()) s.Position = std::max(s.Position, stops.back().Position);
    translucent = translucent || s.Color[3] < 1;
    stops.push_back(s);
  }
  if (!translucent) return nullptr;
  // The ramp is defined from 0 to 1: the first and last colours extend to
  // the ends when the stops do not reach them.
  if (stops.front().Position > 0) {
    TRampStop first = stops.front();
    first.Position = 0;
    stops.insert(stops.begin(), first);
  }
  if (stops.back().Position < 1) {
    TRampStop last = stops.back();
    last.Position = 1;
    stops.push_back(last);
  }

  // Device pixels to gradient space: a linear ramp's unit runs from its
  // start to its end, a radial one's from the centre to the circle.
  cairo_matrix_t toPattern, userToDevice;
  cairo_pattern_get_matrix(aPattern, &toPattern);
  cairo_get_matrix(aCairo, &userToDevice);
  cairo_matrix_t deviceToUser = userToDevice;
  if (cairo_matrix_invert(&deviceToUser) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_matrix_t deviceToPattern;
  cairo_matrix_multiply(&deviceToPattern, &deviceToUser, &toPattern);
  cairo_matrix_t unit;
  if (type == CAIRO_PATTERN_TYPE_LINEAR) {
    const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    if (!(length2 > 0)) return nullptr;
    cairo_matrix_init(&unit, dx / length2, -dy / length2, dy / length2, dx / length2,
                      -(x0 * dx + y0 * dy) / length2, -(y0 * dx - x0 * dy) / length2);
  } else {
    cairo_matrix_init(&unit, 1 / r1, 0, 0, 1 / r1, -x0 / r1, -y0 / r1);
  }
  cairo_matrix_t deviceToUnit;
  cairo_matrix_multiply(&deviceToUnit, &deviceToPattern, &unit);
  const float sx = static_cast<float>(deviceToUnit.xx), kx = static_cast<float>(deviceToUnit.xy),
              tx = static_cast<float>(deviceToUnit.x0), ky = static_cast<float>(deviceToUnit.yx),
              sy = static_cast<float>(deviceToUnit.yy), ty = static_cast<float>(deviceToUnit.y0);
  if (!std::isfinite(sx + kx + tx + ky + sy + ty)) return nullptr;

  const double left = std::floor(aLeft), top = std::floor(aTop);
  const double width = std::ceil(aRight) - left, height = std::ceil(aBottom) - top;
  constexpr double kLargestArea = 4096.0 * 4096.0;
  if (!(width > 0) || !(height > 0) || !(width * height <= kLargestArea)) return nullptr;
  // The pixels are worked out in single precision. A ramp so fine that the
  // positions reached over the area overflow it (or, repeated, keep no
  // fraction) is left to cairo, which works in double precision.
  const cairo_extend_t extend = cairo_pattern_get_extend(aPattern);
  const bool spread = extend == CAIRO_EXTEND_REPEAT || extend == CAIRO_EXTEND_REFLECT;
  const double largestPosition = spread ? 16777216.0 : 1e18;
  for (double x : {left, left + width}) {
    for (double y : {top, top + height}) {
      const double u = x * deviceToUnit.xx + y * deviceToUnit.xy + deviceToUnit.x0;
      const double v = x * deviceToUnit.yx + y * deviceToUnit.yy + deviceToUnit.y0;
      if (!(std::fabs(u) <= largestPosition)) return nullptr;
      if (type == CAIRO_PATTERN_TYPE_RADIAL && !(std::fabs(v) <= largestPosition)) return nullptr;
    }
  }
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const bool radial = type == CAIRO_PATTERN_TYPE_RADIAL;
  for (int row = 0; row < static_cast<int>(height); ++row) {
    auto* out = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(row) * stride);
    const float y = static_cast<float>(top + row) + 0.5f;
    for (int col = 0; col < static_cast<int>(width); ++col) {
      const float x = static_cast<float>(left + col) + 0.5f;
      const float u = x * sx + (y * kx + tx);
      float t = u;
      if (radial) {
        const float v = x * ky + (y * sy + ty);
        t = std::sqrt(u * u + v * v);
      }
      float c[4];
      // Padded, a position before the start takes the first stop's colour,
      // even when a later stop shares its offset (a hard step at 0).
      if (!spread && t < 0)
        std::copy(std::begin(stops.front().Color), std::end(stops.front().Color), c);
      else
        RampColor(stops, Spread(t, extend), c);
      const uint32_t a = Level(c[3]);
      auto premultiplied = [a](float aChannel) { return (Level(aChannel) * a + 255) >> 8; };
      out[col] = a << 24 | premultiplied(c[0]) << 16 | premultiplied(c[1]) << 8 | premultiplied(c[2]);
    }
  }
  cairo_surface_mark_dirty(image);
  cairo_pattern_t* result = cairo_pattern_create_for_surface(image);
  cairo_surface_destroy(image);
  // The image lies on the device pixels it was computed for.
  cairo_matrix_t userToImage = userToDevice;
  cairo_matrix_t shift;
  cairo_matrix_init_translate(&shift, -left, -top);
  cairo_matrix_multiply(&userToImage, &userToImage, &shift);
  cairo_pattern_set_matrix(result, &userToImage);
  cairo_pattern_set_filter(result, CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(result, CAIRO_EXTEND_PAD);
  return result;
}

std::vector<D2D1_GRADIENT_STOP> LinearLightStops(std::vector<D2D1_GRADIENT_STOP> aStops) {
  SortByPosition(aStops);
  // Sixteen pieces keep the error of the encoded ramp below one level in
  // 255; a long stop list gets fewer so the list stays bounded.
  const size_t pieces = std::clamp<size_t>(4096 / std::max<size_t>(aStops.size(), 1), 1, 16);
  std::vector<D2D1_GRADIENT_STOP> result;
  result.reserve(aStops.size() * pieces + 1);
  for (size_t i = 0; i < aStops.size(); ++i) {
    result.push_back(aStops[i]);
    if (i + 1 == aStops.size()) break;
    const D2D1_GRADIENT_STOP& a = aStops[i];
    const D2D1_GRADIENT_STOP& b = aStops[i + 1];
    if (!(b.position > a.position)) continue;
    for (size_t k = 1; k < pieces; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(pieces);
      result.push_back({a.position + (b.position - a.position) * t, Mix(a.color, b.color, t)});
    }
  }
  return result;
}

std::vector<D2D1_GRADIENT_STOP> BoundedStops(std::vector<D2D1_GRADIENT_STOP> aStops) {
  if (aStops.size() <= kMostPatternStops) return aStops;
  for (D2D1_GRADIENT_STOP& s : aStops) s.position = s.position > 0 ? std::min(s.position, 1.0f) : 0.0f;
  SortByPosition(aStops);
  std::vector<D2D1_GRADIENT_STOP> result;
  result.reserve(kMostPatternStops);
  size_t span = 0;  // the first stop past the position
  for (size_t k = 0; k < kMostPatternStops; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(kMostPatternStops - 1);
    while (span < aStops.size() && aStops[span].position <= t) ++span;
    if (span == 0 || span == aStops.size()) {
      result.push_back({t, span == 0 ? aStops.front().color : aStops.back().color});
      continue;
    }
    const D2D1_GRADIENT_STOP& l = aStops[span - 1];
    const D2D1_GRADIENT_STOP& r = aStops[span];
    const float f = (t - l.position) / (r.position - l.position);
    auto mix = [f](float a, float b) { return a + (b - a) * f; };
    result.push_back({t, {mix(l.color.r, r.color.r), mix(l.color.g, r.color.g), mix(l.color.b, r.color.b),
                          mix(l.color.a, r.color.a)}});
  }
  return result;
}

}  // namespace vekt::platform::d2d
