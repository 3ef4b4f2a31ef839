#pragma once
// Where the images of a list stand: image i shows SVG item i div S in style
// i mod S, S being the number of styles or 1 without styles; and where the
// images go when an item or a style is inserted or deleted.

#include <cstdint>
#include <vector>

namespace vekt {

inline int EffectiveStyleCount(int aStyleCount) noexcept { return aStyleCount > 0 ? aStyleCount : 1; }

struct TSVGImageIndexes {
  int SVGIndex = 0;
  int StyleIndex = 0;
};

// A negative image index gives (-1, -1).
TSVGImageIndexes CalcImageIndexes(int aIndex, int aStyleCount) noexcept;
int ImageIndexOf(int aSVGIndex, int aStyleIndex, int aStyleCount) noexcept;
// SVG count x effective style count, as 64 bits: a hostile stored list must
// not overflow it.
int64_t ImageCount(int aSVGCount, int aStyleCount) noexcept;

enum class TSVGListChange { SVGInsert, SVGDelete, StyleInsert, StyleDelete };

// For every image of the list after aChange at aIndex (the counts are those
// after the change), the index the same picture had before, or -1 for an
// image that must be rendered: the cells of a new item or style, and every
// image when the first style arrives or the last one goes (the images then
// change from unstyled to styled or back).
std::vector<int> ImageOrderAfter(TSVGListChange aChange, int aIndex, int aSVGCount, int aStyleCount);

}  // namespace vekt
