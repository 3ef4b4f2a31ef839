// CSS font matching of a face list: stretch, then style, then weight. Each
// step ranks every face against the request, finds the best rank present and
// drops the faces of any other rank.

#include <algorithm>
#include <limits>
#include <utility>

#include "Common/Text/FontFamily.h"

namespace vekt {

namespace {

// Lower is better; equal ranks mean equally good values.
using TRank = std::pair<int, double>;

constexpr double AnyValue = -1;

// Widths in percent of normal; "all" matches any width.
double StretchPercent(TSVGFontStretch aStretch) {
  switch (aStretch) {
    case sfstUltraCondensed: return 50;
    case sfstExtraCondensed: return 62.5;
    case sfstCondensed: return 75;
    case sfstSemiCondensed:
    case sfstNarrower: return 87.5;
    case sfstSemiExpanded:
    case sfstWider: return 112.5;
    case sfstExpanded: return 125;
    case sfstExtraExpanded: return 150;
    case sfstUltraExpanded: return 200;
    case sfstAll: return AnyValue;
    case sfstNormal: break;
  }
  return 100;
}

double WeightNumber(TSVGFontWeight aWeight) {
  switch (aWeight) {
    case sfwNormal: return 400;
    case sfwBold:
    case sfwBolder: return 700;
    case sfwLighter: return 300;
    case sfwAll: return AnyValue;
    default: break;
  }
  return 100.0 * (aWeight - sfw100 + 1);
}

// Condensed requests look at narrower widths first, others at wider ones.
TRank StretchRank(double aFace, double aWanted) {
  if (aFace == AnyValue || aFace == aWanted) return {0, 0};
  const bool narrower = aFace < aWanted;
  if (aWanted <= 100) return narrower ? TRank{1, aWanted - aFace} : TRank{2, aFace - aWanted};
  return narrower ? TRank{2, aWanted - aFace} : TRank{1, aFace - aWanted};
}

// 400 and 500 look at each other first, above 500 heavier weights first,
// below 400 lighter weights first.
TRank WeightRank(double aFace, double aWanted) {
  if (aFace == AnyValue || aFace == aWanted) return {0, 0};
  if (aWanted >= 400 && aWanted <= 500) {
    if (aFace > aWanted && aFace <= 500) return {1, aFace - aWanted};
    if (aFace < aWanted) return {2, aWanted - aFace};
    return {3, aFace - aWanted};
  }
  const bool heavier = aFace > aWanted;
  if (aWanted > 500) return heavier ? TRank{1, aFace - aWanted} : TRank{2, aWanted - aFace};
  return heavier ? TRank{2, aFace - aWanted} : TRank{1, aWanted - aFace};
}

// The exact style, then a face declared for all styles, then italic and
// oblique for each other, then normal (for normal: oblique before italic).
TRank StyleRank(TSVGFontStyle aFace, TSVGFontStyle aWanted) {
  if (aWanted == sfsAll) aWanted = sfsNormal;
  if (aFace == aWanted) return {0, 0};
  if (aFace == sfsAll) return {1, 0};
  switch (aWanted) {
    case sfsItalic: return {aFace == sfsOblique ? 2 : 3, 0};
    case sfsOblique: return {aFace == sfsItalic ? 2 : 3, 0};
    default: return {aFace == sfsOblique ? 2 : 3, 0};
  }
}

template <class TRankOf>
void KeepBestRank(TSVGFontDescriptorList& aList, TRankOf aRankOf) {
  TRank best{std::numeric_limits<int>::max(), 0};
  for (const auto& face : aList) best = std::min(best, aRankOf(face.get()));
  std::erase_if(aList, [&](const RefPtr<ISVGFontDescriptor>& face) {
    return aRankOf(face.get()) != best;
  });
}

}  // namespace

void SelectBestMatchingFontFace(TSVGFontDescriptorList& aList, TSVGFontStyle aFontStyle,
                                TSVGFontVariant /*aFontVariant*/, TSVGFontWeight aFontWeight,
                                TSVGFontStretch aFontStretch) {
  if (aList.size() <= 1) return;
  double wantedStretch = StretchPercent(aFontStretch);
  if (wantedStretch == AnyValue) wantedStretch = 100;
  KeepBestRank(aList, [&](ISVGFontDescriptor* aFace) {
    return StretchRank(StretchPercent(aFace->GetFontStretch()), wantedStretch);
  });
  KeepBestRank(aList, [&](ISVGFontDescriptor* aFace) {
    return StyleRank(aFace->GetFontStyle(), aFontStyle);
  });
  double wantedWeight = WeightNumber(aFontWeight);
  if (wantedWeight == AnyValue) wantedWeight = 400;
  KeepBestRank(aList, [&](ISVGFontDescriptor* aFace) {
    return WeightRank(WeightNumber(aFace->GetFontWeight()), wantedWeight);
  });
}

}  // namespace vekt
