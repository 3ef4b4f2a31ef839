/*
 * Builds maps from literal pixel lists and reads rows back as vectors, so a test can hand pixels
 * to a kernel and compare the outcome with a single equality.
 */
#pragma once
// Small pixel maps for the kernel tests.

#include <memory>
#include <vector>

#include "Common/Render/MapData.h"
#include "tests/Common/Render/PixelTestUtil.h"

namespace vekt::test {

using Pixels = std::vector<TSVGPixelRec>;

// Arguments run blue, green, red, alpha, and each cast keeps the low eight bits, so 256 turns into
// 0.
inline TSVGPixelRec Px(int b, int g, int r, int a) {
  return TSVGPixelRec{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r),
                      static_cast<uint8_t>(a)};
}

// A premultiplied sRGB map filled with one pixel.
inline std::unique_ptr<TSVGMapData> MakeMap(int width, int height, TSVGPixelRec fill = TSVGPixelRec{}) {
  auto map = std::make_unique<TSVGMapData>(width * height * 4, width * 4, width, height, csSRGB, true, maReadWrite);
  map->Fill(fill.Color());
  return map;
}

inline std::unique_ptr<TSVGMapData> MakeRow(const Pixels& pixels) {
  auto map = MakeMap(static_cast<int>(pixels.size()), 1);
  for (size_t x = 0; x < pixels.size(); ++x) map->Row(0)[x] = pixels[x];
  return map;
}

inline Pixels RowOf(const TSVGMapData& map, int y = 0) { return Pixels(map.Row(y), map.Row(y) + map.GetWidth()); }

}  // namespace vekt::test
