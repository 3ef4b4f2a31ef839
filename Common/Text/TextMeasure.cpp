/*
 * Boxes a string or a shaped glyph run by summing advances into a width and passing it, with an
 * ascent and a descent, to PlaceCell. Strings stay in the face's design units, while runs take
 * their vertical extent from GlyphCellExtent, scaled to the em size. The caller's bounds are
 * written only once the whole measurement has succeeded.
 */
#include "Common/Text/TextMeasure.h"

#include <cmath>
#include <cstdint>

namespace vekt {

namespace {

// With y pointing down, the ascent is subtracted: pen (10, 100), width 30, ascent 8 and descent 2
// give left 10, top 92, right 40, bottom 102. A NaN or infinite edge fails before aBounds is
// touched.
bool PlaceCell(const TSVGPoint& aPosition, double aWidth, double aAscent, double aDescent, TSVGRect& aBounds) {
  const TSVGRect box =
      TSVGRect::Create(aPosition.X, aPosition.Y - aAscent, aPosition.X + aWidth, aPosition.Y + aDescent);
  if (!std::isfinite(box.Left) || !std::isfinite(box.Top) || !std::isfinite(box.Right) || !std::isfinite(box.Bottom))
    return false;
  aBounds = box;
  return true;
}

}  // namespace

bool GlyphCellExtent(ISVGFontFace* aFace, double aFontEmSize, double& aAscent, double& aDescent) {
  if (!aFace) return false;
  TSVGFontMetrics metrics;
  aFace->GetMetrics(metrics);
  // Written as a negation so that a NaN is refused along with zero and negative values, before the
  // divisions below.
  if (!(metrics.UnitsPerEm > 0)) return false;
  aAscent = metrics.Ascent * aFontEmSize / metrics.UnitsPerEm;
  // Accepts a descent stored with either sign; -512 of 2048 units at em size 16 gives 4.
  aDescent = std::fabs(metrics.Descent) * aFontEmSize / metrics.UnitsPerEm;
  return true;
}

bool MeasureStringCell(std::u16string_view aText, ISVGFontFace* aFontFace, const TSVGPoint& aPosition,
                       TSVGRect& aBounds) {
  if (!aFontFace || aText.size() > static_cast<size_t>(INT32_MAX)) return false;
  TSVGFontMetrics metrics;
  aFontFace->GetMetrics(metrics);
  if (!(metrics.UnitsPerEm > 0)) return false;
  double width = 0;
  // An empty string skips shaping and succeeds with a zero-width box of full height.
  if (!aText.empty()) {
    TSVGIntArray glyphs, clusters;
    TSVGFloatArray advances;
    if (!aFontFace->SelectGlyphs(aText, 0, static_cast<int32_t>(aText.size()), glyphs, clusters, advances))
      return false;
    for (double advance : advances) width += advance;
  }
  return PlaceCell(aPosition, width, metrics.Ascent, std::fabs(metrics.Descent), aBounds);
}

bool MeasureGlyphRunCell(ISVGGlyphRun* aGlyphRun, const TSVGPoint& aPosition, TSVGRect& aBounds) {
  if (!aGlyphRun) return false;
  double ascent = 0, descent = 0;
  if (!GlyphCellExtent(aGlyphRun->GetFontFace().get(), aGlyphRun->GetFontEmSize(), ascent, descent)) return false;
  double width = 0;
  for (const TSVGPoint& advance : aGlyphRun->GetAdvances()) width += advance.X;
  return PlaceCell(aPosition, width, ascent, descent, aBounds);
}

}  // namespace vekt
