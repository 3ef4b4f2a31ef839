#pragma once
// Records shared by the font-file readers: table tags, directory entries and
// the glyph-outline records.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vekt {

// A table tag exactly as stored in the file; compared byte by byte, as
// unsigned bytes, which is the order of an sfnt table directory.
using TTableTag = std::array<uint8_t, 4>;

constexpr TTableTag MakeTag(const char (&text)[5]) {
  return {static_cast<uint8_t>(text[0]), static_cast<uint8_t>(text[1]),
          static_cast<uint8_t>(text[2]), static_cast<uint8_t>(text[3])};
}

struct TTableTagHash {
  size_t operator()(const TTableTag& tag) const noexcept {
    return (uint32_t{tag[0]} << 24) | (uint32_t{tag[1]} << 16) | (uint32_t{tag[2]} << 8) | tag[3];
  }
};

struct TSFNTTableEntry {
  TTableTag Tag{};
  uint32_t CheckSum = 0;
  uint32_t Offset = 0;  // from the start of the font data
  uint32_t Length = 0;
};

struct TSFNTPoint {
  bool OnCurve = false;
  int16_t Axis[2] = {0, 0};  // x, y in font units
};

// x' = FA*x + FC*y + FE, y' = FB*x + FD*y + FF; the fields in the order the
// glyf table stores them.
struct TSFNTMatrix {
  double FA = 1, FB = 0, FC = 0, FD = 1, FE = 0, FF = 0;
  static TSFNTMatrix Create(double aA, double aB, double aC, double aD, double aE, double aF) {
    return {aA, aB, aC, aD, aE, aF};
  }
};

struct TSFNTComponent {
  uint16_t GlyphIndex = 0;
  TSFNTMatrix Matrix;
  // Point numbers of the parent and of the component, used when the
  // component is placed by matching points instead of by offsets.
  int16_t DestPointIndex = 0;
  int16_t SrcePointIndex = 0;
};

}  // namespace vekt
