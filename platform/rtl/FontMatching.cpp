/*
 * Maps widths to stretch steps and ranks a face against a request. In the stretch and weight ranks
 * the first number is the preference group and the second the distance, so a face in a better
 * group beats a nearer one in a worse group.
 */
#include "platform/rtl/FontMatching.h"

#include <cmath>

namespace vekt::platform::rtl {

double FontStretchWidth(int aStretch) noexcept {
  if (aStretch < 1 || aStretch > static_cast<int>(kFontStretchWidths.size()))
    return kFontStretchWidths[kFontStretchNormal - 1];
  return kFontStretchWidths[aStretch - 1];
}

int FontStretchFromWidth(double aWidth) noexcept {
  // NaN makes each comparison below false, so the loop would otherwise settle on step 1.
  if (std::isnan(aWidth)) return kFontStretchNormal;
  int best = 1;
  for (int i = 2; i <= static_cast<int>(kFontStretchWidths.size()); ++i) {
    // Only a strictly nearer step wins, so a tie keeps the narrower one: 106.25 lies midway
    // between 100 and 112.5 and gives step 5.
    if (std::fabs(kFontStretchWidths[i - 1] - aWidth) < std::fabs(kFontStretchWidths[best - 1] - aWidth)) best = i;
  }
  return best;
}

TFontMatchRank FontStretchRank(double aFaceWidth, double aWantedWidth) noexcept {
  if (aFaceWidth == aWantedWidth) return {0, 0};
  const bool narrower = aFaceWidth < aWantedWidth;
  const double distance = std::fabs(aFaceWidth - aWantedWidth);
  const bool preferNarrower = aWantedWidth <= kFontStretchWidths[kFontStretchNormal - 1];
  return {narrower == preferNarrower ? 1 : 2, distance};
}

TFontMatchRank FontStyleRank(TFontMatchStyle aFace, TFontMatchStyle aWanted) noexcept {
  static constexpr int kRank[3][3] = {
      {0, 1, 2},  // normal wanted: normal, oblique, italic
      {2, 0, 1},  // oblique wanted: oblique, italic, normal
      {2, 1, 0},  // italic wanted: italic, oblique, normal
  };
  return {kRank[aWanted][aFace], 0};
}

TFontMatchRank FontWeightRank(double aFaceWeight, double aWantedWeight) noexcept {
  if (aFaceWeight == aWantedWeight) return {0, 0};
  const bool heavier = aFaceWeight > aWantedWeight;
  const double distance = std::fabs(aFaceWeight - aWantedWeight);
  // With 400 wanted, 450 ranks {1, 50}, 300 ranks {2, 100} and 600 ranks {3, 200}.
  if (aWantedWeight >= 400 && aWantedWeight <= 500) {
    if (heavier && aFaceWeight <= 500) return {1, distance};
    return {heavier ? 3 : 2, distance};
  }
  if (aWantedWeight > 500) return {heavier ? 1 : 2, distance};
  return {heavier ? 2 : 1, distance};
}

}  // namespace vekt::platform::rtl
