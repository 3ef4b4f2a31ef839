// CSS font matching of a face list: stretch, then style, then weight. Each
// step ranks every face against the request, finds the best rank present and
// drops the faces of any other rank.

#include <algorithm>
#include <limits>
#include <utility>

#include "Common/Text/FontFamily.h"
#include "platform/rtl/FontMatching.h"

namespace vekt {

namespace {

using platform::rtl::TFontMatchRank;

constexpr double AnyValue = -1;

// Widths in percent of normal; "all" matches any width.
double StretchPercent(TSVGFontStretch aStretch) {
  using platform::rtl::FontStretchWidth;
  switch (aStretch) {
    case sfstUltraCondensed: return FontStretchWidth(1);
    case sfstExtraCondensed: return FontStretchWidth(2);
    case sfstCondensed: return FontStretchWidth(3);
    case sfstSemiCondensed:
    case sfstNarrower: return FontStretchWidth(4);
    case sfstSemiExpanded:
    case sfstWider: return FontStretchWidth(6);
    case sfstExpanded: return FontStretchWidth(7);
    case sfstExtraExpanded: return FontStretchWidth(8);
    case sfstUltraExpanded: return FontStretchWidth(9);
    case sfstAll: return AnyValue;
    case sfstNormal: break;
  }
  return FontStretchWidth(platform::rtl::kFontStretchNormal);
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

// A face declared for all widths or weights comes right after the exact one,
// so a face made for the request wins over one made for any request.
TFontMatchRank StretchRank(double aFace, double aWanted) {
  if (aFace == AnyValue) return {0, 1};
  return platform::rtl::FontStretchRank(aFace, aWanted);
}

TFontMatchRank WeightRank(double aFace, double aWanted) {
  if (aFace == AnyValue) return {0, 1};
  return platform::rtl::FontWeightRank(aFace, aWanted);
}

platform::rtl::TFontMatchStyle MatchStyle(TSVGFontStyle aStyle) {
  switch (aStyle) {
    case sfsItalic: return platform::rtl::fmsItalic;
    case sfsOblique: return platform::rtl::fmsOblique;
    default: return platform::rtl::fmsNormal;
  }
}

// A face declared for all styles comes right after the exact style.
TFontMatchRank StyleRank(TSVGFontStyle aFace, TSVGFontStyle aWanted) {
  if (aFace == sfsAll) return {0, 1};
  return platform::rtl::FontStyleRank(MatchStyle(aFace), MatchStyle(aWanted));
}

template <class TRankOf>
void KeepBestRank(TSVGFontDescriptorList& aList, TRankOf aRankOf) {
  TFontMatchRank best{std::numeric_limits<int>::max(), 0};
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
