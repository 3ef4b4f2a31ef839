// Gradient stops interpolated in linear light: cairo interpolates the stored
// (gamma-encoded) components, so each span between two stops is cut into
// short pieces whose ends are computed in linear light.

#include <algorithm>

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

}  // namespace

std::vector<D2D1_GRADIENT_STOP> LinearLightStops(std::vector<D2D1_GRADIENT_STOP> aStops) {
  std::stable_sort(aStops.begin(), aStops.end(),
                   [](const D2D1_GRADIENT_STOP& a, const D2D1_GRADIENT_STOP& b) { return a.position < b.position; });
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

}  // namespace vekt::platform::d2d
