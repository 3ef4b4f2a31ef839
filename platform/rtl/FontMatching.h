#pragma once
// The one font-matching table: the widths of the nine stretch steps and the
// ranks that order faces by stretch, style and weight against a request.
// Ranks compare as pairs, lower is better; faces of equal rank are equally
// good for that property.

#include <array>
#include <utility>

namespace vekt::platform::rtl {

// Widths in percent of normal, ultra-condensed (step 1) to ultra-expanded
// (step 9); step 5 is normal.
inline constexpr std::array<double, 9> kFontStretchWidths = {50, 62.5, 75, 87.5, 100, 112.5, 125, 150, 200};
inline constexpr int kFontStretchNormal = 5;

// The width of a step; steps outside 1..9 are normal.
double FontStretchWidth(int aStretch) noexcept;
// The step whose width is nearest to aWidth (a NaN width is normal).
int FontStretchFromWidth(double aWidth) noexcept;

enum TFontMatchStyle { fmsNormal, fmsOblique, fmsItalic };

using TFontMatchRank = std::pair<int, double>;

// Condensed and normal requests look at narrower widths first, expanded
// ones at wider widths first; nearer before farther.
TFontMatchRank FontStretchRank(double aFaceWidth, double aWantedWidth) noexcept;
// The exact style, then italic and oblique for each other, then normal
// (for normal: oblique before italic).
TFontMatchRank FontStyleRank(TFontMatchStyle aFace, TFontMatchStyle aWanted) noexcept;
// 400 and 500 look at each other first, then lighter, then heavier;
// above 500 heavier weights first, below 400 lighter weights first.
TFontMatchRank FontWeightRank(double aFaceWeight, double aWantedWeight) noexcept;

}  // namespace vekt::platform::rtl
