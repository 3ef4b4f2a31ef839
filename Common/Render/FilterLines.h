#pragma once
// Lines of pixels for the separable neighbourhood kernels (blur,
// morphology). A horizontal pass runs along one row at a time; a vertical
// pass copies a strip of up to kStripPixels columns into contiguous memory
// and runs along its rows, so that it reads memory in order and its inner
// loops cover a whole strip row instead of walking down single columns.
//
// A line holds Count elements of Width channel values each (4 per pixel).

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Common/Render/MapData.h"

namespace vekt::render {

inline constexpr int kStripPixels = 32;

struct TLineShape {
  int Count = 0;
  int Width = 0;
  static TLineShape Row(int aPixels) noexcept { return {aPixels, 4}; }
  static TLineShape Strip(int aRows, int aStripPixels) noexcept { return {aRows, aStripPixels * 4}; }
};

// Two working lines large enough for a row or a strip of a map.
template <class T>
class TLineBuffers {
 public:
  TLineBuffers(int aWidth, int aHeight)
      : FMaxWidth(std::max(4, std::min(aWidth, kStripPixels) * 4)),
        FSize(std::max(static_cast<size_t>(aWidth) * 4, static_cast<size_t>(aHeight) * FMaxWidth)),
        FA(FSize),
        FB(FSize) {}
  T* A() noexcept { return FA.data(); }
  T* B() noexcept { return FB.data(); }
  int MaxWidth() const noexcept { return FMaxWidth; }

 private:
  int FMaxWidth;
  size_t FSize;
  std::vector<T> FA;
  std::vector<T> FB;
};

inline uint8_t StoreChannel(float aValue) noexcept {
  return static_cast<uint8_t>(std::clamp(aValue, 0.0f, 255.0f) + 0.5f);
}
inline uint8_t StoreChannel(uint8_t aValue) noexcept { return aValue; }

template <class T>
void LoadRow(const TSVGPixelRec* aRow, int aPixels, T* aLine) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(aRow);
  std::copy_n(bytes, static_cast<size_t>(aPixels) * 4, aLine);
}

template <class T>
void StoreRow(const T* aLine, int aPixels, TSVGPixelRec* aRow) {
  auto* bytes = reinterpret_cast<uint8_t*>(aRow);
  const size_t count = static_cast<size_t>(aPixels) * 4;
  for (size_t i = 0; i < count; ++i) bytes[i] = StoreChannel(aLine[i]);
}

template <class T>
void LoadStrip(const TSVGMapData& aMap, int aRows, int aX0, int aStripPixels, T* aLine) {
  const size_t width = static_cast<size_t>(aStripPixels) * 4;
  for (int y = 0; y < aRows; ++y) LoadRow(aMap.Row(y) + aX0, aStripPixels, aLine + y * width);
}

template <class T>
void StoreStrip(const T* aLine, int aRows, int aX0, int aStripPixels, TSVGMapData& aMap) {
  const size_t width = static_cast<size_t>(aStripPixels) * 4;
  for (int y = 0; y < aRows; ++y) StoreRow(aLine + y * width, aStripPixels, aMap.Row(y) + aX0);
}

}  // namespace vekt::render
