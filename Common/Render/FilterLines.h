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
#include <cstring>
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

// Bytes to working values and back (rounded, clamped); plain loops over
// contiguous memory that the compiler can vectorise.
inline void Widen(const uint8_t* aBytes, float* aValues, size_t aCount) noexcept {
  for (size_t i = 0; i < aCount; ++i) aValues[i] = aBytes[i];
}

// The values are means of bytes, so only rounding noise can leave 0..255;
// the clamp after the conversion keeps the result a byte anyway.
inline void Narrow(const float* aValues, uint8_t* aBytes, size_t aCount) noexcept {
  for (size_t i = 0; i < aCount; ++i) {
    const int v = static_cast<int>(aValues[i] + 0.5f);
    aBytes[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
}

inline void LoadRow(const TSVGPixelRec* aRow, int aPixels, uint8_t* aLine) noexcept {
  std::memcpy(aLine, aRow, static_cast<size_t>(aPixels) * 4);
}

inline void StoreRow(const uint8_t* aLine, int aPixels, TSVGPixelRec* aRow) noexcept {
  std::memcpy(aRow, aLine, static_cast<size_t>(aPixels) * 4);
}

inline void LoadStrip(const TSVGMapData& aMap, int aRows, int aX0, int aStripPixels, uint8_t* aLine) noexcept {
  const size_t width = static_cast<size_t>(aStripPixels) * 4;
  for (int y = 0; y < aRows; ++y) LoadRow(aMap.Row(y) + aX0, aStripPixels, aLine + y * width);
}

inline void StoreStrip(const uint8_t* aLine, int aRows, int aX0, int aStripPixels, TSVGMapData& aMap) noexcept {
  const size_t width = static_cast<size_t>(aStripPixels) * 4;
  for (int y = 0; y < aRows; ++y) StoreRow(aLine + y * width, aStripPixels, aMap.Row(y) + aX0);
}

// A block of aRows rows from aY0 as a line along x: element x holds pixel x
// of each row in turn, so that a horizontal pass also runs over wide
// elements.
// aRows is at most kStripPixels.
inline void LoadRowBlock(const TSVGMapData& aMap, int aY0, int aRows, int aPixels, uint8_t* aLine) noexcept {
  const TSVGPixelRec* rows[kStripPixels];
  for (int r = 0; r < aRows; ++r) rows[r] = aMap.Row(aY0 + r);
  for (int x = 0; x < aPixels; ++x) {
    for (int r = 0; r < aRows; ++r, aLine += 4) std::memcpy(aLine, rows[r] + x, 4);
  }
}

inline void StoreRowBlock(const uint8_t* aLine, int aY0, int aRows, int aPixels, TSVGMapData& aMap) noexcept {
  TSVGPixelRec* rows[kStripPixels];
  for (int r = 0; r < aRows; ++r) rows[r] = aMap.Row(aY0 + r);
  for (int x = 0; x < aPixels; ++x) {
    for (int r = 0; r < aRows; ++r, aLine += 4) std::memcpy(rows[r] + x, aLine, 4);
  }
}

}  // namespace vekt::render
