/*
 * Converts between a flat image index and its item and style, and works out where each image stood
 * before an insert or delete. ImageOrderAfter walks the new list and asks OldIndex about each
 * cell. A list without styles counts as having one, so the divisions never meet a zero.
 */
#include "Common/ImageLists/ImageIndexes.h"

#include <cstddef>

namespace vekt {

TSVGImageIndexes CalcImageIndexes(int aIndex, int aStyleCount) noexcept {
  if (aIndex < 0) return {-1, -1};
  const int s = EffectiveStyleCount(aStyleCount);
  return {aIndex / s, aIndex % s};
}

int ImageIndexOf(int aSVGIndex, int aStyleIndex, int aStyleCount) noexcept {
  return aSVGIndex * EffectiveStyleCount(aStyleCount) + aStyleIndex;
}

int64_t ImageCount(int aSVGCount, int aStyleCount) noexcept {
  // Negative counts give 0 too, so ImageOrderAfter never reserves a negative size.
  if (aSVGCount <= 0) return 0;
  return int64_t{aSVGCount} * EffectiveStyleCount(aStyleCount);
}

namespace {

int OldIndex(TSVGListChange aChange, int aIndex, int aStyleCount, int aSVG, int aStyle) {
  const int s = EffectiveStyleCount(aStyleCount);
  switch (aChange) {
    case TSVGListChange::SVGInsert:
      if (aSVG == aIndex) return -1;
      // With two styles and an insert at item 1, new item 2 in style 1 was image (2 - 1) * 2 + 1 =
      // 3.
      return (aSVG > aIndex ? aSVG - 1 : aSVG) * s + aStyle;
    case TSVGListChange::SVGDelete:
      return (aSVG >= aIndex ? aSVG + 1 : aSVG) * s + aStyle;
    case TSVGListChange::StyleInsert: {
      // The first style turns every unstyled image into a styled one.
      if (aStyle == aIndex || aStyleCount <= 1) return -1;
      // The row width changes as well: with three styles after an insert at 1, item 2 in style 2
      // was image 2 * 2 + 1 = 5.
      const int old = aStyleCount - 1;
      return aSVG * old + (aStyle > aIndex ? aStyle - 1 : aStyle);
    }
    case TSVGListChange::StyleDelete: {
      if (aStyleCount <= 0) return -1;
      const int old = aStyleCount + 1;
      return aSVG * old + (aStyle >= aIndex ? aStyle + 1 : aStyle);
    }
  }
  return -1;
}

}  // namespace

std::vector<int> ImageOrderAfter(TSVGListChange aChange, int aIndex, int aSVGCount, int aStyleCount) {
  const int64_t count = ImageCount(aSVGCount, aStyleCount);
  std::vector<int> result;
  result.reserve(static_cast<size_t>(count));
  const int s = EffectiveStyleCount(aStyleCount);
  for (int64_t i = 0; i < count; ++i)
    result.push_back(OldIndex(aChange, aIndex, aStyleCount, static_cast<int>(i / s), static_cast<int>(i % s)));
  return result;
}

}  // namespace vekt
