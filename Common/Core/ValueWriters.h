#pragma once
// Text writers for numbers, lists, colours, times and transform lists; the
// builders of ready-made values (paints, colour matrices, dash patterns, font
// sizes, transform lists); the font-name helpers; and the SVG templates that
// wrap a drawing in an effect for the image-list components.
//
// Every number is written locale-independently with "." as the decimal
// separator, in a form the string parser reads back.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Core/Dimensions.h"
#include "Common/Core/Enumerations.h"
#include "Common/Core/PaintRecords.h"
#include "Common/Core/Ranges.h"
#include "Common/Core/Types.h"
#include "Common/Core/ValueArrays.h"

namespace vekt {

namespace platform::rtl {
class TStringList;
}  // namespace platform::rtl

// ---------------------------------------------------------------------------
// Writers

// General format with at most 15 significant digits ("0.5", "100", "1E20").
std::string ConvertNumber(double aValue);
// The numbers separated by one space.
std::string ConvertNumberArray(const TSVGNumberArray& aValues);
// The dimensions' texts separated by ", ".
std::string ConvertDimArray(const TSVGDimArray& aDims);
// The clip rectangle: "auto" when all four sides are undefined, otherwise
// "rect(top, right, bottom, left)" with "auto" for an undefined side.
std::string ConvertDimRect(const TSVGDimRect& aRect);
// "#RRGGBB" in upper-case hex; the alpha byte is not written.
std::string ConvertColor(TAlphaColor aColor);
// Whole milliseconds followed by "ms".
std::string ConvertClockValue(int32_t aMilliseconds);
// "indefinite" for -1, otherwise the clock value.
std::string ConvertDuration(int32_t aMilliseconds);
// "indefinite" for a negative count, otherwise the number.
std::string ConvertRepeatCount(double aCount);
// The items' texts separated by one space.
std::string ConvertTransform(const TSVGTransformList& aList);
// A font format name, compared lower-cased: "svg", "truetype", anything
// else is unsupported.
TSVGFontFileType ConvertFontFileType(std::string_view aText);

// Font keywords from text: exact, case-sensitive comparisons; anything not
// recognised gives the first value (normal). ConvertFontWeight does not
// accept "all".
TSVGFontStyle ConvertFontStyle(std::string_view aText);
TSVGFontVariant ConvertFontVariant(std::string_view aText);
TSVGFontWeight ConvertFontWeight(std::string_view aText);
TSVGFontStretch ConvertFontStretch(std::string_view aText);

// ---------------------------------------------------------------------------
// Builders

TSVGFontSize SVGFontSize(double aSize);
TSVGFontSize SVGFontSize(double aSize, TSVGDimensionType aDimType);
// A keyword size; the stored length is 12 user units.
TSVGFontSize SVGFontSize(TSVGFontSizeMode aMode);

TSVGPaintColor SVGPaintColor(TAlphaColor aColor);
TSVGPaintColor SVGPaintColor(TSVGPaintKind aKind, TAlphaColor aColor);
TSVGPaintColor SVGPaintColorNone();
TSVGPaint SVGPaint(const TSVGPaintColor& aPaintColor, const TSVGIri& aIri);
TSVGPaint SVGPaint(TAlphaColor aColor);
TSVGPaint SVGPaint(TSVGPaintKind aKind, TAlphaColor aColor);
TSVGPaint SVGPaintBlackSolid();
TSVGPaint SVGPaintWhiteSolid();
TSVGPaint SVGPaintNone();

// Colour matrices: 20 entries, four rows (R, G, B, A) of five columns
// (r, g, b, a, offset), as feColorMatrix lays them out.
TSVGNumberArray SVGColorMatrixIdentity();
TSVGNumberArray SVGColorMatrixSaturate(double s);
TSVGNumberArray SVGColorMatrixHueRotate(double aDegrees);
// Colour removed, alpha kept.
TSVGNumberArray SVGColorMatrixAlpha();
TSVGNumberArray SVGColorMatrixLuminanceToAlpha();
// Luminance to alpha with the source alpha kept as well, for masks.
TSVGNumberArray SVGColorMatrixLuminanceToAlphaMask();

// A dash pattern in user units; solid gives an empty array.
TSVGDimArray SVGDashArray(TSVGDashType aDashType);

// A one-item list holding a matrix item.
TSVGTransformList CreateTransformList(const TSVGMatrix& aMatrix);
// The same with the matrix of CreateTransformationMatrix (GeomUtility.h).
TSVGTransformList CreateTransformList(double aSx, double aSy, double aDx, double aDy, double aAngle, double aCx,
                                      double aCy);
// The list's combined matrix: the last item acts first on a point, as in
// the transform attribute. An empty list gives the identity.
TSVGMatrix CalcMatrixFromTransformList(const TSVGTransformList& aList, ISVGRefDimensions* aRef);

// ---------------------------------------------------------------------------
// Font names

// The fonts appended to every family list, in this order.
inline constexpr std::array<std::string_view, 3> FallbackFontsArray = {"Segoe UI", "Tahoma", "MS Sans Serif"};
// The style words SVGFamilyNameStripped removes, in the order it tries them.
inline constexpr std::array<std::string_view, 10> SVGFamilyStyleWords = {
    "regular", "bold", "italic", "oblique", "condensed", "expanded", "narrow", "wide", "black", "light"};

// The trimmed family list followed by each fallback font in single quotes,
// comma-separated (no spaces added).
std::string SVGFontsAppendFallback(std::string_view aFamilies);
// Appends the fallback fonts, unquoted.
void SVGFontsAppendFallback(platform::rtl::TStringList& aList);
// The name without the first occurrence of each style word (case-insensitive,
// also inside a longer word), trimmed.
std::string SVGFamilyNameStripped(std::string_view aName);

// The character ranges of a unicode-range value ("U+0041-005A, U+4??").
std::vector<TSVGCharRange> SVGInitUnicodeRange(std::string_view aValue);
// True when aRanges is empty or one of them contains aChar.
bool SVGInUnicodeRange(char16_t aChar, std::span<const TSVGCharRange> aRanges);

// Code-point ranges (inclusive) of the characters with bidirectional class R
// or AL, ascending.
struct TSVGCodePointRange {
  char32_t First;
  char32_t Last;
};
extern const std::array<TSVGCodePointRange, 34> RandAlChars;
// Whether a code point has bidirectional class R or AL.
bool IsRandAlChar(char32_t aChar);
// The same for the character at a UTF-16 index (a surrogate pair is
// combined first); an index outside the text gives false.
bool IsRandAlCat(std::u16string_view aText, int aIndex);

// ---------------------------------------------------------------------------
// Effect templates: complete SVG documents in which the entity reference
// "&cur_svg;" stands for the drawing the caller puts in.

std::string CreateOuterSVGCustom();
// Opacity clamped to 0..1.
std::string CreateOuterSVGOpacity(double aOpacity);
std::string CreateOuterSVGSaturate(double aSaturation);
std::string CreateOuterSVGGlow(double aDeviation);
std::string CreateOuterSVGDropShadow(double aDeviation, double aOffset, TAlphaColor aColor);

}  // namespace vekt
