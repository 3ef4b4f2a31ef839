/*
 * Turns style values into SVG attribute text, builds ready-made values of the same types, and
 * assembles small SVG documents that wrap a drawing in an effect. Composite writers delegate
 * downwards: a paint writes its IRI and then its colour through ConvertColor, and plain numbers go
 * through ConvertNumber, while the effect templates format theirs with fixed decimals. The colour
 * matrices start from a zeroed array and fill in only the entries that matter, and the filter
 * templates share one frame that links a filter to the group using it. Nothing here keeps state
 * between calls; the shared data are constant tables.
 */
#include "Common/Core/ValueWriters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Common/Core/GeomUtility.h"
#include "Common/Core/StringParser.h"
#include "Common/Core/StringUtils.h"
#include "Common/Core/ValueRecords.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Unicode.h"

namespace vekt {

using platform::rtl::FloatToStr;
using platform::rtl::Format;
using platform::rtl::IntToHex;
using platform::rtl::IntToStr;

namespace {

// The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and count
// as blank, so UTF-8 letters at the ends of a name would be cut. Control characters count as blank
// too.
bool IsBlank(char aChar) { return static_cast<unsigned char>(aChar) <= ' '; }

// The result points into the caller's buffer, so it must be copied before that text changes or
// goes away; the callers here build a std::string from it at once.
std::string_view Trimmed(std::string_view aText) {
  while (!aText.empty() && IsBlank(aText.front())) aText.remove_prefix(1);
  while (!aText.empty() && IsBlank(aText.back())) aText.remove_suffix(1);
  return aText;
}

// Position of the first case-insensitive (ASCII) occurrence of aWord, or npos.
size_t FindNoCase(std::string_view aText, std::string_view aWord) {
  // An empty word would otherwise match at position 0.
  if (aWord.empty() || aWord.size() > aText.size()) return std::string_view::npos;
  for (size_t i = 0; i + aWord.size() <= aText.size(); ++i) {
    size_t k = 0;
    while (k < aWord.size() && AsciiLower(aText[i + k]) == AsciiLower(aWord[k])) ++k;
    if (k == aWord.size()) return i;
  }
  return std::string_view::npos;
}

// Template numbers: a non-finite value would make the attribute unreadable,
// so it is written as 0.
double Finite(double aValue) { return std::isfinite(aValue) ? aValue : 0; }

constexpr std::string_view kOuterSvgOpen =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n";
constexpr std::string_view kOuterSvgClose = "</svg>\n";

// The root, a defs block holding aFilter, and a group that applies the
// filter aId to the drawing.
std::string FilteredOuterSVG(std::string_view aId, const std::string& aFilter) {
  // aFilter must bring its own indentation and final line break, and the id it declares must equal
  // aId, or the group would refer to a filter that does not exist.
  std::string result(kOuterSvgOpen);
  result += "  <defs>\n";
  result += aFilter;
  result += "  </defs>\n";
  result += "  <g filter=\"url(#";
  result += aId;
  result += ")\">\n    &cur_svg;\n  </g>\n";
  result += kOuterSvgClose;
  return result;
}

// An entry's index is row * 5 + column, so m[18] (row 3, column 3) is the share of source alpha in
// the resulting alpha.
TSVGNumberArray ZeroMatrix() { return TSVGNumberArray(20, 0.0); }

}  // namespace

// ---------------------------------------------------------------------------
// Records

std::string TSVGPaintColor::GetAsString() const {
  switch (Kind) {
    case pkNone: return "none";
    case pkSolid: return ConvertColor(Color);
    case pkCurrentColor: return "currentColor";
  }
  return {};
}

std::string TSVGPaint::GetAsString() const {
  // With a reference the colour follows it as the fallback, giving "url(...) #FF0000"; a fallback
  // of kind pkNone is left out. Without a reference the colour part stands alone, and there pkNone
  // is written as "none".
  if (HRef.IsEmpty()) return Paint.GetAsString();
  std::string result = "url(" + HRef.AsString() + ")";
  if (Paint.Kind != pkNone) result += " " + Paint.GetAsString();
  return result;
}

// Writes the keyword itself, not the length that ConvertToDim gives it; Size is used only for
// fsValue.
std::string TSVGFontSize::GetAsString() const {
  switch (Mode) {
    case fsMedium: return "medium";
    case fsXXSmall: return "xx-small";
    case fsXSmall: return "x-small";
    case fsSmall: return "small";
    case fsLarge: return "large";
    case fsXLarge: return "x-large";
    case fsXXLarge: return "xx-large";
    case fsSmaller: return "smaller";
    case fsLarger: return "larger";
    case fsInitial: return "initial";
    case fsValue: return Size.GetAsString();
  }
  return {};
}

TSVGDimension TSVGFontSize::ConvertToDim() const noexcept {
  switch (Mode) {
    case fsXXSmall: return SVGDim(6.9, dimPt);
    case fsXSmall: return SVGDim(8.3, dimPt);
    case fsSmall: return SVGDim(10, dimPt);
    case fsLarge: return SVGDim(14.4, dimPt);
    case fsXLarge: return SVGDim(17.3, dimPt);
    case fsXXLarge: return SVGDim(20.7, dimPt);
    case fsValue: return Size;
    // Takes in medium and initial, and also smaller and larger, which have no fixed size:
    // CalcFontSize deals with those two before it calls this method.
    default: return SVGDim(12, dimPt);
  }
}

double TSVGFontSize::CalcFontSize(double aRef) const {
  // larger and smaller step from the parent's size by the ratio between
  // adjacent keyword sizes, as browsers do, instead of jumping to medium.
  if (Mode == fsLarger) return aRef * kFontSizeStep;
  // The inverse of the step above, so a larger element inside a smaller one comes back to the
  // starting size, apart from rounding.
  if (Mode == fsSmaller) return aRef / kFontSizeStep;
  return ConvertToDim().CalcAsFontSize(aRef);
}

std::string TSVGBaselineShift::GetAsString() const {
  switch (Mode) {
    case bsBaseLine: return "baseline";
    case bsSub: return "sub";
    case bsSuper: return "super";
    case bsValue: return Value.GetAsString();
  }
  return {};
}

std::string TSVGSpacing::GetAsString() const { return Normal ? "normal" : Space.GetAsString(); }

std::string TSVGMarkerOrient::GetAsString() const {
  switch (MarkerOrientType) {
    case motAngle: return ConvertNumber(Angle);
    case motAuto: return "auto";
    case motAutoStartReverse: return "auto-start-reverse";
  }
  return "Invalid";
}

std::string TSVGRotate::AsString() const {
  switch (FMode) {
    case rmAuto: return "auto";
    case rmAutoReverse: return "auto-reverse";
    case rmValue: return ConvertNumber(FValue);
  }
  return {};
}

// ---------------------------------------------------------------------------
// Writers

std::string ConvertNumber(double aValue) { return FloatToStr(aValue); }

std::string ConvertNumberArray(const TSVGNumberArray& aValues) {
  std::string result;
  for (size_t i = 0; i < aValues.size(); ++i) {
    // The separator goes before every item but the first, so nothing trails and an empty array
    // gives "".
    if (i > 0) result += ' ';
    result += ConvertNumber(aValues[i]);
  }
  return result;
}

std::string ConvertDimArray(const TSVGDimArray& aDims) {
  std::string result;
  for (size_t i = 0; i < aDims.size(); ++i) {
    if (i > 0) result += ", ";
    result += aDims[i].GetAsString();
  }
  return result;
}

std::string ConvertDimRect(const TSVGDimRect& aRect) {
  // Tested first because the general form below would write "rect(auto, auto, auto, auto)" for
  // this case.
  if (aRect.Top.IsUndefined() && aRect.Right.IsUndefined() && aRect.Bottom.IsUndefined() &&
      aRect.Left.IsUndefined())
    return "auto";
  const auto side = [](const TSVGDimension& aDim) { return aDim.IsUndefined() ? std::string("auto") : aDim.GetAsString(); };
  return "rect(" + side(aRect.Top) + ", " + side(aRect.Right) + ", " + side(aRect.Bottom) + ", " + side(aRect.Left) +
         ")";
}

// The mask drops the alpha byte, and the width of 6 keeps leading zeros: 0xFF0000FF becomes
// "#0000FF".
std::string ConvertColor(TAlphaColor aColor) { return "#" + IntToHex(aColor & 0xFFFFFF, 6); }

std::string ConvertClockValue(int32_t aMilliseconds) { return IntToStr(aMilliseconds) + "ms"; }

std::string ConvertDuration(int32_t aMilliseconds) {
  // Only -1 stands for indefinite; another negative value is written as a time, so -500 gives
  // "-500ms".
  if (aMilliseconds == -1) return "indefinite";
  return ConvertClockValue(aMilliseconds);
}

std::string ConvertRepeatCount(double aCount) {
  // Here any negative count means indefinite, unlike ConvertDuration. Fractions are kept: 2.5
  // gives "2.5".
  if (aCount < 0) return "indefinite";
  return ConvertNumber(aCount);
}

std::string ConvertTransform(const TSVGTransformList& aList) {
  std::string result;
  // Items are written in stored order, first to last, although CalcMatrixFromTransformList walks
  // them backwards.
  for (size_t i = 0; i < aList.size(); ++i) {
    if (i > 0) result += ' ';
    result += aList[i].GetAsString();
  }
  return result;
}

TSVGFontFileType ConvertFontFileType(std::string_view aText) {
  // Only the case is evened out; blanks are not trimmed, so " svg" is unsupported.
  const std::string lower = AsciiLower(aText);
  if (lower == "svg") return fftSvg;
  if (lower == "truetype") return fftTrueType;
  return fftUnsupported;
}

namespace {

// A whole-word keyword of the table, or the fallback when the word is none.
template <typename E>
E KeywordOrDefault(const TKeywordTable& aTable, std::string_view aText, E aDefault) {
  // The stored value is cast to E unchecked, so aTable must be the table that belongs to that
  // enumeration.
  const TKeyword* keyword = FindKeywordText(aTable, aText);
  return keyword ? static_cast<E>(keyword->Value) : aDefault;
}

}  // namespace

TSVGFontStyle ConvertFontStyle(std::string_view aText) {
  return KeywordOrDefault(FontStyleKeywords, aText, sfsNormal);
}

TSVGFontVariant ConvertFontVariant(std::string_view aText) {
  return KeywordOrDefault(FontVariantKeywords, aText, sfvNormal);
}

// The weight table's "all" is write-only, so it converts to normal here.
TSVGFontWeight ConvertFontWeight(std::string_view aText) {
  return KeywordOrDefault(FontWeightKeywords, aText, sfwNormal);
}

TSVGFontStretch ConvertFontStretch(std::string_view aText) {
  return KeywordOrDefault(FontStretchKeywords, aText, sfstNormal);
}

// ---------------------------------------------------------------------------
// Builders

TSVGFontSize SVGFontSize(double aSize) { return TSVGFontSize::Init(fsValue, SVGDim(aSize)); }

TSVGFontSize SVGFontSize(double aSize, TSVGDimensionType aDimType) {
  return TSVGFontSize::Init(fsValue, SVGDim(aSize, aDimType));
}

// The length matters only if aMode is fsValue; for the other modes both the text and the size come
// from the mode.
TSVGFontSize SVGFontSize(TSVGFontSizeMode aMode) { return TSVGFontSize::Init(aMode, SVGDim(12)); }

TSVGPaintColor SVGPaintColor(TAlphaColor aColor) { return {pkSolid, aColor}; }

TSVGPaintColor SVGPaintColor(TSVGPaintKind aKind, TAlphaColor aColor) { return {aKind, aColor}; }

TSVGPaintColor SVGPaintColorNone() { return {pkNone, SVGColorOpaqueBlack}; }

TSVGPaint SVGPaint(const TSVGPaintColor& aPaintColor, const TSVGIri& aIri) { return {aPaintColor, aIri}; }

TSVGPaint SVGPaint(TAlphaColor aColor) { return {SVGPaintColor(aColor), TSVGIri()}; }

TSVGPaint SVGPaint(TSVGPaintKind aKind, TAlphaColor aColor) { return {SVGPaintColor(aKind, aColor), TSVGIri()}; }

TSVGPaint SVGPaintBlackSolid() { return SVGPaint(SVGColorOpaqueBlack); }

TSVGPaint SVGPaintWhiteSolid() { return SVGPaint(SVGColorOpaqueWhite); }

TSVGPaint SVGPaintNone() { return {SVGPaintColorNone(), TSVGIri()}; }

TSVGNumberArray SVGColorMatrixIdentity() {
  TSVGNumberArray m = ZeroMatrix();
  // The diagonal of the colour part: rows 0 to 3 at row * 5 + row, so each channel passes through
  // unchanged.
  m[0] = m[6] = m[12] = m[18] = 1;
  return m;
}

// Blends between grey and the source colour. At s = 0 the three colour rows are all 0.213, 0.715,
// 0.072, so each channel gets the same luminance; at s = 1 the matrix is the identity. Each row
// sums to 1 for every s, which leaves greys unchanged; keep that when editing a coefficient. s is
// not clamped.
TSVGNumberArray SVGColorMatrixSaturate(double s) {
  TSVGNumberArray m = ZeroMatrix();
  m[0] = 0.213 + 0.787 * s;
  m[1] = 0.715 - 0.715 * s;
  m[2] = 0.072 - 0.072 * s;
  m[5] = 0.213 - 0.213 * s;
  m[6] = 0.715 + 0.285 * s;
  m[7] = 0.072 - 0.072 * s;
  m[10] = 0.213 - 0.213 * s;
  m[11] = 0.715 - 0.715 * s;
  m[12] = 0.072 + 0.928 * s;
  m[18] = 1;
  return m;
}

// At 0 degrees the result is the identity. In each colour row the factors of c add up to 0, as do
// those of s, so the row sums to 1 and greys keep their value at any angle. At 90 degrees (c = 0,
// s = 1) the first row becomes 0, 0, 1: the new red is the old blue.
TSVGNumberArray SVGColorMatrixHueRotate(double aDegrees) {
  const double angle = aDegrees * std::numbers::pi / 180;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  TSVGNumberArray m = ZeroMatrix();
  m[0] = 0.213 + 0.787 * c - 0.213 * s;
  m[1] = 0.715 - 0.715 * c - 0.715 * s;
  m[2] = 0.072 - 0.072 * c + 0.928 * s;
  m[5] = 0.213 - 0.213 * c + 0.143 * s;
  m[6] = 0.715 + 0.285 * c + 0.140 * s;
  m[7] = 0.072 - 0.072 * c - 0.283 * s;
  m[10] = 0.213 - 0.213 * c - 0.787 * s;
  m[11] = 0.715 - 0.715 * c + 0.715 * s;
  m[12] = 0.072 + 0.928 * c + 0.072 * s;
  m[18] = 1;
  return m;
}

// The colour rows stay zero, so the result is black in the shape of the source's alpha.
TSVGNumberArray SVGColorMatrixAlpha() {
  TSVGNumberArray m = ZeroMatrix();
  m[18] = 1;
  return m;
}

TSVGNumberArray SVGColorMatrixLuminanceToAlpha() {
  // Only the alpha row is filled. Its weights add up to 1, so white gives alpha 1 and black gives
  // 0, and the source alpha plays no part because m[18] stays 0.
  TSVGNumberArray m = ZeroMatrix();
  m[15] = 0.2125;
  m[16] = 0.7154;
  m[17] = 0.0721;
  return m;
}

TSVGNumberArray SVGColorMatrixLuminanceToAlphaMask() {
  TSVGNumberArray m = SVGColorMatrixLuminanceToAlpha();
  m[18] = 1;
  return m;
}

TSVGDimArray SVGDashArray(TSVGDashType aDashType) {
  switch (aDashType) {
    // Entries alternate between drawn and skipped lengths: 8 units on, 8 off.
    case dtDash: return {SVGDim(8), SVGDim(8)};
    case dtDot: return {SVGDim(2), SVGDim(2)};
    case dtDashDot: return {SVGDim(8), SVGDim(2)};
    case dtDashDotDot: return {SVGDim(8), SVGDim(2), SVGDim(2)};
    default: return {};
  }
}

TSVGTransformList CreateTransformList(const TSVGMatrix& aMatrix) {
  TSVGTransform item;
  item.SetMatrix(aMatrix);
  return {item};
}

TSVGTransformList CreateTransformList(double aSx, double aSy, double aDx, double aDy, double aAngle, double aCx,
                                      double aCy) {
  return CreateTransformList(CreateTransformationMatrix(aSx, aSy, aDx, aDy, aAngle, aCx, aCy));
}

TSVGMatrix CalcMatrixFromTransformList(const TSVGTransformList& aList, ISVGRefDimensions* aRef) {
  // Row vectors: Multiply(A, B) applies A first, so the running product
  // takes the items from the last to the first.
  TSVGMatrix result = TSVGMatrix::CreateIdentity();
  // For "translate(10) scale(2)" the scale enters the product first and the translation second, so
  // x = 1 goes to 2 and then to 12. Walking forwards would give 22.
  for (auto it = aList.rbegin(); it != aList.rend(); ++it) result = TSVGMatrix::Multiply(result, it->CalcMatrix(aRef));
  return result;
}

// ---------------------------------------------------------------------------
// Font names

std::string SVGFontsAppendFallback(std::string_view aFamilies) {
  std::string result(Trimmed(aFamilies));
  for (std::string_view font : FallbackFontsArray) {
    // Avoids a leading comma when the trimmed list is empty. "Arial" becomes "Arial,'Segoe
    // UI','Tahoma','MS Sans Serif'"; a fallback font already in the list is added again.
    if (!result.empty()) result += ',';
    result += '\'';
    result += font;
    result += '\'';
  }
  return result;
}

void SVGFontsAppendFallback(platform::rtl::TStringList& aList) {
  for (std::string_view font : FallbackFontsArray) aList.Add(std::string(font));
}

// Each word is searched in what the earlier removals left. "Arial Bold Italic" loses "bold", then
// "italic", and the trim leaves "Arial". Blanks inside the name stay, so "Arial Bold MT" keeps two
// spaces.
std::string SVGFamilyNameStripped(std::string_view aName) {
  std::string result(aName);
  for (std::string_view word : SVGFamilyStyleWords) {
    const size_t pos = FindNoCase(result, word);
    if (pos != std::string_view::npos) result.erase(pos, word.size());
  }
  return std::string(Trimmed(result));
}

std::vector<TSVGCharRange> SVGInitUnicodeRange(std::string_view aValue) {
  // "U+" is accepted in either case, as CSS does.
  TSVGStringParser parser(aValue, false, false);
  return parser.ReadUnicodeRange();
}

bool SVGInUnicodeRange(char16_t aChar, std::span<const TSVGCharRange> aRanges) {
  // No ranges means no restriction.
  if (aRanges.empty()) return true;
  return std::any_of(aRanges.begin(), aRanges.end(), [aChar](const TSVGCharRange& r) { return r.InRange(aChar); });
}

// Keep the entries ascending: IsRandAlChar takes the first one as the lowest. The size is fixed at
// 34 here and in the header; with fewer entries the code would still compile, but the array would
// end in zero ranges.
const std::array<TSVGCodePointRange, 34> RandAlChars = {{
    {0x05BE, 0x05BE}, {0x05C0, 0x05C0}, {0x05C3, 0x05C3}, {0x05D0, 0x05EA}, {0x05F0, 0x05F4},
    {0x061B, 0x061B}, {0x061F, 0x061F}, {0x0621, 0x063A}, {0x0640, 0x064A}, {0x066D, 0x066F},
    {0x0671, 0x06D5}, {0x06DD, 0x06DD}, {0x06E5, 0x06E6}, {0x06FA, 0x06FE}, {0x0700, 0x070D},
    {0x0710, 0x0710}, {0x0712, 0x072C}, {0x0780, 0x07A5}, {0x07B1, 0x07B1}, {0x200F, 0x200F},
    {0xFB1D, 0xFB1D}, {0xFB1F, 0xFB28}, {0xFB2A, 0xFB36}, {0xFB38, 0xFB3C}, {0xFB3E, 0xFB3E},
    {0xFB40, 0xFB41}, {0xFB43, 0xFB44}, {0xFB46, 0xFBB1}, {0xFBD3, 0xFD3D}, {0xFD50, 0xFD8F},
    {0xFD92, 0xFDC7}, {0xFDF0, 0xFDFC}, {0xFE70, 0xFE74}, {0xFE76, 0xFEFC},
}};

bool IsRandAlChar(char32_t aChar) {
  // Most text is below the first range; reject it without a search.
  if (aChar < RandAlChars.front().First) return false;
  // Both ends belong to a range, so U+05D0 and U+05EA both match {0x05D0, 0x05EA}.
  return std::any_of(RandAlChars.begin(), RandAlChars.end(),
                     [aChar](const TSVGCodePointRange& r) { return r.First <= aChar && aChar <= r.Last; });
}

bool IsRandAlCat(std::u16string_view aText, int aIndex) {
  if (aIndex < 0 || static_cast<size_t>(aIndex) >= aText.size()) return false;
  auto pos = static_cast<size_t>(aIndex);
  return IsRandAlChar(platform::rtl::Utf16Decode(aText, pos));
}

// ---------------------------------------------------------------------------
// Effect templates

std::string CreateOuterSVGCustom() {
  std::string result(kOuterSvgOpen);
  result += "  <defs>\n\n  </defs>\n";
  result += "  <g>\n    &cur_svg;\n  </g>\n";
  result += kOuterSvgClose;
  return result;
}

std::string CreateOuterSVGOpacity(double aOpacity) {
  // Finite must come before the clamp, because std::clamp returns NaN unchanged. An infinite
  // opacity therefore becomes 0, not 1, while 1.7 becomes 1.
  const double opacity = std::clamp(Finite(aOpacity), 0.0, 1.0);
  std::string result(kOuterSvgOpen);
  result += Format("  <g opacity=\"%1.2f\">\n    &cur_svg;\n  </g>\n", {opacity});
  result += kOuterSvgClose;
  return result;
}

// The id appears twice and must match: once for the reference, once in the filter. The amount is
// not clamped, so 2.5 is written as "2.50" and oversaturates.
std::string CreateOuterSVGSaturate(double aSaturation) {
  return FilteredOuterSVG(
      "fltr_saturate",
      Format("    <filter id=\"fltr_saturate\">\n"
             "      <feColorMatrix in=\"SourceGraphic\" type=\"saturate\" values=\"%1.2f\"/>\n"
             "    </filter>\n",
             {Finite(aSaturation)}));
}

// With objectBoundingBox units the deviation is a fraction of the drawing's box: 0.05 blurs by 5
// percent of its size. The blurred copy is merged three times to strengthen the halo (an alpha of
// 0.5 builds up to 0.875), and the source comes last so that it lies on top.
std::string CreateOuterSVGGlow(double aDeviation) {
  return FilteredOuterSVG(
      "fltr_glow",
      Format("    <filter id=\"fltr_glow\" primitiveUnits=\"objectBoundingBox\">\n"
             "      <feGaussianBlur stdDeviation=\"%2.3f\" result=\"coloredBlur\"/>\n"
             "      <feMerge>\n"
             "        <feMergeNode in=\"coloredBlur\"/>\n"
             "        <feMergeNode in=\"coloredBlur\"/>\n"
             "        <feMergeNode in=\"coloredBlur\"/>\n"
             "        <feMergeNode in=\"SourceGraphic\"/>\n"
             "      </feMerge>\n"
             "    </filter>\n",
             {Finite(aDeviation)}));
}

// The order of the primitives matters. The blurred alpha is shifted by the same offset in x and y,
// the flood colour is cut to that shape by the "in" composite, and the merge node without an input
// takes the result just before it, which is the coloured shadow. The source is merged last, above
// it. Deviation and offset are fractions of the drawing's box, and the format arguments must keep
// the order of their placeholders.
std::string CreateOuterSVGDropShadow(double aDeviation, double aOffset, TAlphaColor aColor) {
  // Only the colour's RGB is written: callers pass colours whose alpha byte
  // may be unset, and a shadow must not vanish because of it.
  return FilteredOuterSVG(
      "fltr_dropshadow",
      Format("    <filter id=\"fltr_dropshadow\" primitiveUnits=\"objectBoundingBox\">\n"
             "      <feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"%2.3f\"/>\n"
             "      <feOffset dx=\"%2.3f\" dy=\"%2.3f\" result=\"offsetblur\"/>\n"
             "      <feFlood flood-color=\"%s\"/>\n"
             "      <feComposite in2=\"offsetblur\" operator=\"in\"/>\n"
             "      <feMerge>\n"
             "        <feMergeNode/>\n"
             "        <feMergeNode in=\"SourceGraphic\"/>\n"
             "      </feMerge>\n"
             "    </filter>\n",
             {Finite(aDeviation), Finite(aOffset), Finite(aOffset), ConvertColor(aColor)}));
}

}  // namespace vekt
