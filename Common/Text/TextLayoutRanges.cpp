// The per-character attribute ranges of the base text layout: recording a
// value at a position and looking one up.

#include <algorithm>

#include "Common/Text/TextLayout.h"

namespace vekt {

namespace {

const std::string& RangeValue(const TSVGFontFamilyRange& aRange) { return aRange.FFontFamily; }
double RangeValue(const TSVGFontSizeRange& aRange) { return aRange.FFontSize; }
TSVGFontStyle RangeValue(const TSVGFontStyleRange& aRange) { return aRange.FFontStyle; }
TSVGFontStretch RangeValue(const TSVGFontStretchRange& aRange) { return aRange.FFontStretch; }
TSVGFontWeight RangeValue(const TSVGFontWeightRange& aRange) { return aRange.FFontWeight; }
const TSVGLayoutInfo& RangeValue(const TSVGLayoutInfoRange& aRange) { return aRange.FInfo; }

template <class T>
bool SameValue(const T& aLeft, const T& aRight) {
  return aLeft == aRight;
}
bool SameValue(const TSVGLayoutInfo& aLeft, const TSVGLayoutInfo& aRight) {
  return TSVGLayoutInfo::Compare(aLeft, aRight) == 0;
}

// Called with increasing positions this extends the last range while the
// value stays and opens a new one when it changes; a position before the
// last range rewrites everything from the range that holds it on (also
// when that is the only range), so starts never decrease. Returns whether
// a range was opened.
template <class TRange, class TValue>
bool AddRange(std::vector<TRange>& aRanges, const TValue& aValue, int32_t aCharPos) {
  const int n = static_cast<int>(aRanges.size());
  // The last range after the first whose next range starts past the position.
  int i = 0;
  if (n > 1) {
    auto next = std::upper_bound(aRanges.begin() + 1, aRanges.end(), aCharPos,
                                 [](int32_t aPos, const TRange& aRange) { return aPos < aRange.FStartPos; });
    i = static_cast<int>(next - aRanges.begin()) - 1;
  }
  if (i < n - 1 || (n > 0 && aCharPos < aRanges[n - 1].FStartPos)) {
    if (SameValue(RangeValue(aRanges[i]), aValue)) return false;
    aRanges.erase(aRanges.begin() + i, aRanges.end());
    i = static_cast<int>(aRanges.size());
  } else {
    i = n;
  }
  bool opened = false;
  if (i == 0 || !SameValue(RangeValue(aRanges[i - 1]), aValue)) {
    aRanges.emplace_back(aCharPos, 0, aValue);
    opened = true;
    ++i;
  }
  aRanges[i - 1].FLength = aCharPos - aRanges[i - 1].FStartPos + 1;
  return opened;
}

// Ranges are ordered by start; a later range wins over an earlier one that
// overlaps it, so the search goes back from the last range starting at or
// before the position.
template <class TRange, class TValue>
int32_t FindRange(const std::vector<TRange>& aRanges, int32_t aCharPos, const TValue& aDefault,
                  int32_t aTextLength, TValue& aValue) {
  auto after = std::upper_bound(aRanges.begin(), aRanges.end(), aCharPos,
                                [](int32_t aPos, const TRange& aRange) { return aPos < aRange.FStartPos; });
  for (auto it = after; it != aRanges.begin();) {
    --it;
    if (it->Includes(aCharPos)) {
      aValue = RangeValue(*it);
      return it->FStartPos + it->FLength;
    }
  }
  aValue = aDefault;
  return aTextLength;
}

}  // namespace

void TSVGBaseTextLayout::AddFontFamily(const std::string& aFontFamily, int32_t aCharPos) {
  if (AddRange(FFontFamilyRanges, aFontFamily, aCharPos)) FChanged = true;
}

void TSVGBaseTextLayout::AddFontSize(double aFontSize, int32_t aCharPos) {
  if (AddRange(FFontSizeRanges, aFontSize, aCharPos)) FChanged = true;
}

void TSVGBaseTextLayout::AddFontStyle(TSVGFontStyle aFontStyle, int32_t aCharPos) {
  if (AddRange(FFontStyleRanges, aFontStyle, aCharPos)) FChanged = true;
}

void TSVGBaseTextLayout::AddFontStretch(TSVGFontStretch aFontStretch, int32_t aCharPos) {
  if (AddRange(FFontStretchRanges, aFontStretch, aCharPos)) FChanged = true;
}

void TSVGBaseTextLayout::AddFontWeight(TSVGFontWeight aFontWeight, int32_t aCharPos) {
  if (AddRange(FFontWeightRanges, aFontWeight, aCharPos)) FChanged = true;
}

void TSVGBaseTextLayout::AddLayoutInfo(const TSVGLayoutInfo& aInfo, int32_t aCharPos) {
  if (AddRange(FLayoutInfoRanges, aInfo, aCharPos)) FChanged = true;
}

int32_t TSVGBaseTextLayout::TryFindFontFamily(int32_t aCharPos, std::string& aValue) const {
  return FindRange(FFontFamilyRanges, aCharPos, FFontFamily, GetTextLengthConst(), aValue);
}

int32_t TSVGBaseTextLayout::TryFindFontSize(int32_t aCharPos, double& aValue) const {
  return FindRange(FFontSizeRanges, aCharPos, FFontSize, GetTextLengthConst(), aValue);
}

int32_t TSVGBaseTextLayout::TryFindFontStyle(int32_t aCharPos, TSVGFontStyle& aValue) const {
  return FindRange(FFontStyleRanges, aCharPos, FFontStyle, GetTextLengthConst(), aValue);
}

int32_t TSVGBaseTextLayout::TryFindFontStretch(int32_t aCharPos, TSVGFontStretch& aValue) const {
  return FindRange(FFontStretchRanges, aCharPos, FFontStretch, GetTextLengthConst(), aValue);
}

int32_t TSVGBaseTextLayout::TryFindFontWeight(int32_t aCharPos, TSVGFontWeight& aValue) const {
  return FindRange(FFontWeightRanges, aCharPos, FFontWeight, GetTextLengthConst(), aValue);
}

int32_t TSVGBaseTextLayout::TryFindLayoutInfo(int32_t aCharPos, TSVGLayoutInfo& aValue) const {
  return FindRange(FLayoutInfoRanges, aCharPos, FLayoutInfo, GetTextLengthConst(), aValue);
}

}  // namespace vekt
