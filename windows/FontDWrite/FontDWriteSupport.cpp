// The result check of font-system calls and the maps between the engine's
// font vocabulary and the font system's numbers.

#include "windows/FontDWrite/FontDWrite.h"
#include "windows/Render/ContextD2DSupport.h"

namespace vekt {

// Translates between the engine's style, weight, stretch and matrix types and the numbers the font
// system uses, and turns failed result codes into log lines or exceptions. The overloads of
// D2FontStyle, D2FontWeight and D2FontStretch work in both directions and are picked by argument
// type. A failure is logged even when it is also raised, so a caller that catches the exception
// need not log it again.
bool CheckDWResult(dwrite::HRESULT hr, std::string_view aMessage, bool aRaise) {
  if (dwrite::SUCCEEDED(hr)) return true;
  const std::string text = LogFailedResult(hr, aMessage);
  if (aRaise) throw ESvgRcDWException(text);
  return false;
}

dwrite::DWRITE_FONT_STYLE D2FontStyle(TSVGFontStyle aStyle) {
  switch (aStyle) {
    case sfsItalic: return dwrite::DWRITE_FONT_STYLE_ITALIC;
    case sfsOblique: return dwrite::DWRITE_FONT_STYLE_OBLIQUE;
    default: return dwrite::DWRITE_FONT_STYLE_NORMAL;
  }
}

dwrite::DWRITE_FONT_WEIGHT D2FontWeight(TSVGFontWeight aWeight) {
  // Relies on sfw100 to sfw900 being consecutive enumerators: sfw300 lies two past sfw100 and
  // gives 100 * 3 = 300. A value outside that run, other than sfwBold, becomes normal weight.
  if (aWeight >= sfw100 && aWeight <= sfw900) return 100u * (aWeight - sfw100 + 1);
  return aWeight == sfwBold ? dwrite::DWRITE_FONT_WEIGHT_BOLD : dwrite::DWRITE_FONT_WEIGHT_NORMAL;
}

dwrite::DWRITE_FONT_STRETCH D2FontStretch(TSVGFontStretch aStretch) {
  switch (aStretch) {
    case sfstUltraCondensed: return 1;
    case sfstExtraCondensed: return 2;
    case sfstCondensed: return 3;
    case sfstSemiCondensed: return 4;
    case sfstNormal: return 5;
    case sfstSemiExpanded: return 6;
    case sfstExpanded: return 7;
    case sfstExtraExpanded: return 8;
    case sfstUltraExpanded: return 9;
    default: return dwrite::DWRITE_FONT_STRETCH_UNDEFINED;
  }
}

TSVGFontStyle D2FontStyle(uint32_t aStyle) {
  switch (aStyle) {
    case 0: return sfsNormal;
    case 1: return sfsOblique;
    case 2: return sfsItalic;
    default: return sfsAll;
  }
}

// Exact hundreds map back; 350, for example, gives sfwAll. 400 and 700 come back under their
// names, as sfwNormal and sfwBold.
TSVGFontWeight D2FontWeight(uint32_t aWeight) {
  switch (aWeight) {
    case 100: return sfw100;
    case 200: return sfw200;
    case 300: return sfw300;
    case 400: return sfwNormal;
    case 500: return sfw500;
    case 600: return sfw600;
    case 700: return sfwBold;
    case 800: return sfw800;
    case 900: return sfw900;
    default: return sfwAll;
  }
}

TSVGFontStretch D2FontStretch(uint32_t aStretch) {
  static constexpr TSVGFontStretch kStretches[] = {
      sfstUltraCondensed, sfstExtraCondensed, sfstCondensed,     sfstSemiCondensed, sfstNormal,
      sfstSemiExpanded,   sfstExpanded,       sfstExtraExpanded, sfstUltraExpanded};
  // Stretch numbers start at 1 and the table at 0, so 5 reads entry 4, sfstNormal. The range test
  // keeps 0, the undefined stretch, and values above 9 from indexing outside the table.
  return aStretch >= 1 && aStretch <= 9 ? kStretches[aStretch - 1] : sfstAll;
}

dwrite::DWRITE_MATRIX SVGMatrixToDWriteMatrix(const TSVGMatrix& aMatrix) {
  return {static_cast<float>(aMatrix.m11), static_cast<float>(aMatrix.m12), static_cast<float>(aMatrix.m21),
          static_cast<float>(aMatrix.m22), static_cast<float>(aMatrix.m31), static_cast<float>(aMatrix.m32)};
}

void ReadFontFaceMetrics(ISVGFontFace& aFace, TSVGFontMetrics& aMetrics) {
  aMetrics.UnitsPerEm = aFace.GetUnitsPerEM();
  aMetrics.Ascent = aFace.GetAscent();
  aMetrics.Descent = aFace.GetDescent();
  aMetrics.UnderlinePosition = aFace.GetUnderlinePosition();
  aMetrics.UnderlineThickness = aFace.GetUnderlineThickness();
  aMetrics.StrikeThroughPosition = aFace.GetStrikethroughPosition();
  aMetrics.StrikeThroughThickness = aFace.GetStrikethroughThickness();
  aMetrics.OverlinePosition = aFace.GetOverlinePosition();
  aMetrics.OverlineThickness = aFace.GetOverlineThickness();
}

}  // namespace vekt
