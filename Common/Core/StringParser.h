#pragma once
// The hand-written scanners every attribute value, style declaration, IRI,
// path and timing string is read with. TSVGStringParser is a cursor over its
// own builder buffer with the primitive readers the others rest on; further
// reader families (colours, transforms, timing, keywords, fonts) are declared
// here and defined in their own StringParser*.cpp files.
//
// The text is UTF-8. Pos is a byte index; all syntax characters are ASCII, so
// the readers scan bytes and decode a code point only where a character
// outside ASCII matters. Positions in error messages count code points.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Core/Dimensions.h"
#include "Common/Core/Enumerations.h"
#include "Common/Core/Exceptions.h"
#include "Common/Core/GeomTypes.h"
#include "Common/Core/Iri.h"
#include "Common/Core/StringBuilder.h"

namespace vekt {

namespace platform::rtl {
class TStream;
class TStringList;
}  // namespace platform::rtl

// Animation and timing records read by the timing readers (Timing.h,
// Enumerations.h).
struct TSMILTime;
struct TSMILTiming;
struct TSMILRepeatCount;
struct TSVGSpline;
struct TSVGRotate;
struct TCSSAnimationTimingFunction;
enum TSVGEventType : uint8_t;

// Paint and font records read by the colour and font readers (PaintRecords.h,
// Ranges.h).
struct TSVGPaintColor;
struct TSVGPaint;
struct TSVGFontSize;
struct TSVGCharRange;
using TSVGUnicodeRange = std::vector<TSVGCharRange>;

// Keyword-bearing records read by the transform, geometry and keyword
// readers (ValueRecords.h, EnumerationValue.h).
struct TSVGBaselineShift;
struct TSVGSpacing;
struct TSVGMarkerOrient;
struct TSVGEnumeration;

// Failures of the string parsers; carries only its message.
class ESvgParserException : public ESvgException {
 public:
  using ESvgException::ESvgException;
};

class TSVGStringParser : public TBaseStringBuilder {
 public:
  TSVGStringParser(std::string_view aValue, bool aCaseSensitive, bool aExceptions);
  TSVGStringParser(int32_t aCapacity, bool aCaseSensitive, bool aExceptions);
  TSVGStringParser(bool aCaseSensitive, bool aExceptions);
  ~TSVGStringParser() override;
  TSVGStringParser(const TSVGStringParser&) = delete;
  TSVGStringParser& operator=(const TSVGStringParser&) = delete;

  void Init(bool aCaseSensitive, bool aExceptions);
  void Clear();

  // Cursor.
  bool AtEnd() const { return FPos >= FLength; }
  // Step over / back over one whole character.
  void IncPos();
  void DecPos();
  // The code point at the position (index tests as GetChars).
  char32_t PeekChar() const;
  char32_t ReadChar();
  void ResetError() { FExceptionMsg.clear(); }
  // aLength bytes from aPos, clipped to the text.
  std::string SubString(int32_t aPos, int32_t aLength) const;
  std::string RemainderToString() const;
  std::string ReadRemaining();
  // Remove leading / trailing whitespace of the text itself. TrimRight never
  // removes the first character, so a text of only whitespace keeps one.
  void TrimLeft();
  void TrimRight();
  // "/" to "\" and back; the position ends at the end of the text.
  void ConvertToFilePath();
  void ConvertToUrlPath();
  // U+202A, U+202B, U+202D or U+202E at the position.
  bool IsBidiControlChar() const;
  // Skips comma-whitespace, then true when a digit (any script), "+", "-" or
  // "." follows.
  bool NextCharIsNumber();

  // Literal and delimited readers.
  bool ReadValue(std::string_view aValue);
  bool ReadValue(std::string_view aValue, bool aCaseSensitive);
  bool ReadValue(const TBaseStringBuilder& aValue, bool aCaseSensitive);
  bool EndsWith(std::string_view aValue);
  bool EndsWith(std::string_view aValue, bool aCaseSensitive);
  void SkipWhiteSpace();
  void SkipWhiteSpaceAndComma();
  void SkipDelimited(std::string_view aDelimiters);
  // Appends up to (not including) a delimiter; returns the characters read.
  int32_t ReadDelimited(TBaseStringBuilder& aOutput, std::string_view aDelimiters);
  std::string ReadDelimited(std::string_view aDelimiters);
  bool ReadAttribute(std::string& aName, std::string& aValue);
  void ReadClassNames(platform::rtl::TStringList& aOutput);
  bool EvalClassName(std::string_view aClassName);
  std::unique_ptr<platform::rtl::TStringList> ReadSpaceSeparatedStrings();
  // A NUL delimiter makes the rest of the text one item.
  bool ReadSeparatedStrings(platform::rtl::TStringList& aOutput, char32_t aDelimiter);
  // A NUL delimiter separates the items by whitespace only.
  bool ReadSeparatedNumbers(std::vector<double>& aOutput, char32_t aDelimiter);

  // Number and length readers.
  int32_t ReadSign(TBaseStringBuilder& aOutput);
  int32_t ReadDigitSequence(TBaseStringBuilder& aOutput);
  int32_t ReadExponentInternal(TBaseStringBuilder& aOutput);
  int32_t ReadNumberInternal(TBaseStringBuilder& aOutput);
  bool ReadNumber(double& aOutput);
  double ReadFloat(double aDefValue);
  bool ReadInteger(int32_t& aOutput);
  bool ReadDimType(TSVGDimensionType& aOutput);
  bool ReadDimension(TSVGDimension& aOutput);
  bool ReadPoint(TSVGPoint& aOutput);
  bool ReadNumberArray(std::vector<double>& aOutput);
  bool ReadDimArray(std::vector<TSVGDimension>& aOutput);

  // IRI, url() and data: readers.
  bool ReadIri(TSVGIri& aOutput);
  bool ReadUrl(std::string& aOutput);
  bool ReadLocal(std::string& aOutput);
  bool ReadFormat(std::string& aOutput);
  // Decodes the payload of a data: URI (the text after "data:") into
  // aStream. A payload that does not decode raises ESvgParserException.
  TSVGMimeType ReadData(platform::rtl::TStream& aStream);

  // Error reporting.
  virtual void RaiseError(const std::string& aErrorText);
  virtual void RaiseExpected(const std::string& aExpected);

  // ---- Animation and timing value readers (StringParserTiming.cpp) ----
  // A SMIL clock value in milliseconds ("02:30:03", "1.5s", "250ms", "2h").
  bool ReadClockValue(int32_t& aClockValue);
  // "indefinite" or a clock value.
  bool ReadTimeInstance(TSMILTime& aOutput);
  // One begin or end value: offset, syncbase, event, repeat or wallclock.
  bool ReadTiming(TSMILTiming& aOutput);
  // "indefinite" or a number.
  bool ReadRepeatCount(TSMILRepeatCount& aOutput);
  // keySplines: groups of four numbers separated by ";".
  bool ReadSplineList(std::vector<TSVGSpline>& aOutput);
  bool ReadEvent(TSVGEventType& aOutput);
  // A CSS easing function: keyword, steps() or cubic-bezier().
  bool ReadAnimationTimingFunction(TCSSAnimationTimingFunction& aOutput);
  // The animateMotion rotate value: "auto-reverse", "auto" or an angle.
  bool ReadRotate(TSVGRotate& aOutput);
  // ---- end of animation and timing value readers ----

  // ---- Colour, paint and font value readers (StringParserColor.cpp,
  // StringParserFont.cpp) ----
  // One colour as ARGB (TAlphaColor layout): "#rgb", "#rrggbb", rgb(),
  // rgba(), a colour keyword or a system colour name. aOpacity, clamped to
  // 0..1, gives the alpha of every form but rgba(). A non-hexadecimal digit
  // after "#" raises EConvertError.
  bool ReadColor(uint32_t& aOutput, double aOpacity);
  // "none", "currentColor", an empty text, or a colour with opacity 1.
  bool ReadPaintColor(TSVGPaintColor& aOutput);
  // url(...) with an optional fallback paint colour, or a paint colour.
  bool ReadPaint(TSVGPaint& aOutput);
  // One family name, quoted or up to "," / ";".
  std::string ReadFontName();
  // A comma-separated family list; the list is cleared first.
  void ReadFontNameList(platform::rtl::TStringList& aOutput);
  // A length (negative only for %, em and ex) or a size keyword.
  bool ReadFontSize(TSVGFontSize& aOutput);
  // unicode-range: "U+hex", "U+hex-hex", "U+4??" or single characters,
  // comma-separated.
  TSVGUnicodeRange ReadUnicodeRange();
  // "&#65;" / "&#x41;" as the character; any other text is returned whole.
  std::string ReadUnicodeRef();
  // ---- end of colour, paint and font value readers ----

  // ---- Transform, geometry and keyword readers (StringParserTransform.cpp,
  // StringParserKeywords.cpp) ----
  // A transform list; the output is emptied first. A failing argument ends
  // the list with false, keeping the items read before it.
  bool ReadTransformList(std::vector<TSVGTransform>& aOutput);
  // Six numbers a b c d e f; a missing number is 0 (or raises "Number
  // expected." when exceptions are on).
  TSVGMatrix ReadMatrix();
  // Keywords (left, right, top, bottom, center) and lengths, x before y.
  bool ReadTransformOrigin(TSVGTransformOrigin& aOutput);
  // [defer] [align] [meet | slice]; always true.
  bool ReadPreserveAspectRatio(TSVGPreserveAspectRatio& aOutput);
  // "auto" or rect(top, right, bottom, left): four lengths, undefined for
  // "auto".
  bool ReadClipRect(std::vector<TSVGDimension>& aOutput);
  // "accumulate" or "new"; the region is left undefined.
  bool ReadEnableBackground(TSVGEnableBackground& aOutput);
  // "auto-start-reverse", "auto" or an angle in degrees (an angle unit is
  // converted to degrees).
  bool ReadMarkerOrient(TSVGMarkerOrient& aOutput);

  // One keyword each, tried longest first where keywords share a prefix;
  // nothing after the keyword is read. False leaves the output unchanged.
  bool ReadAdditive(TSVGAdditive& aOutput);
  bool ReadAccumulate(TSVGAccumulate& aOutput);
  bool ReadAnimationDirection(TCSSAnimationDirection& aOutput);
  bool ReadAnimationFillMode(TCSSAnimationFillMode& aOutput);
  bool ReadAnimationPlayState(TCSSAnimationPlayState& aOutput);
  bool ReadArabicForm(TSVGGlyphArabicForm& aOutput);
  bool ReadAttributeSource(TSVGAttrSource& aOutput);
  bool ReadBaselineShiftMode(TSVGBaseLineShiftMode& aOutput);
  bool ReadBlendMode(TSVGBlendMode& aOutput);
  bool ReadBoolean(bool& aOutput);
  bool ReadCalcMode(TSVGCalcMode& aOutput);
  bool ReadColorComponent(TSVGColorComponent& aOutput);
  bool ReadColorSpace(TSVGColorSpace& aOutput);
  bool ReadColorMatrixType(TSVGColorMatrixType& aOutput);
  bool ReadCompositeOperator(TSVGCompositeOperator& aOutput);
  bool ReadDirection(TSVGDirection& aOutput);
  // "none", or any other word as dpOther (skipped up to whitespace or ";");
  // always true.
  bool ReadDisplay(TSVGDisplay& aOutput);
  bool ReadEdgeMode(TSVGEdgeMode& aOutput);
  bool ReadFill(TSVGFill& aOutput);
  bool ReadFillRule(TSVGFillRule& aOutput);
  bool ReadFilterFunctionType(TSVGFilterFunctionType& aOutput);
  bool ReadFontSizeMode(TSVGFontSizeMode& aOutput);
  bool ReadFontStretch(TSVGFontStretch& aOutput);
  bool ReadFontStyle(TSVGFontStyle& aOutput);
  bool ReadFontVariant(TSVGFontVariant& aOutput);
  bool ReadFontWeight(TSVGFontWeight& aOutput);
  bool ReadGlyphOrientation(TSVGGlyphOrientation& aOutput);
  bool ReadIsolationMode(TSVGIsolationMode& aOutput);
  bool ReadLengthAdjust(TSVGLengthAdjust& aOutput);
  bool ReadMarkerUnits(TSVGMarkerUnits& aOutput);
  bool ReadMorphologyOperator(TSVGMorphologyOperator& aOutput);
  bool ReadObjectUnits(TSVGObjectUnits& aOutput);
  bool ReadOverflow(TSVGOverflow& aOutput);
  bool ReadPointerEvents(TSVGPointerEventsType& aOutput);
  bool ReadRestart(TSVGRestart& aOutput);
  bool ReadSpreadMethod(TSVGSpreadMethod& aOutput);
  bool ReadStitchTiles(TSVGStitchTiles& aOutput);
  bool ReadStrokeCap(TSVGStrokeCap& aOutput);
  bool ReadStrokeJoin(TSVGStrokeJoin& aOutput);
  bool ReadTextAnchor(TSVGTextAnchor& aOutput);
  bool ReadTextDecoration(TSVGTextDecoration& aOutput);
  bool ReadTransformBox(TSVGTransformBox& aOutput);
  bool ReadTransformType(TSVGTransformType& aOutput);
  bool ReadTurbulenceType(TSVGTurbulenceType& aOutput);
  bool ReadUnicodeBidi(TSVGUnicodeBidi& aOutput);
  bool ReadVisibility(TSVGVisibility& aOutput);
  bool ReadWhiteSpace(TSVGWhiteSpace& aOutput);
  bool ReadWritingMode(TSVGWritingMode& aOutput);
  // A length (bsValue) or baseline, sub, super.
  bool ReadBaselineShift(TSVGBaselineShift& aOutput);
  // "normal" or a length.
  bool ReadSpacing(TSVGSpacing& aOutput);
  // Reads the member of aOutput its data type selects; false for a data type
  // that is not read through here.
  bool ReadEnumeration(TSVGEnumeration& aOutput);
  // ---- end of transform, geometry and keyword readers ----

  bool GetCaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool aValue) { FCaseSensitive = aValue; }
  int32_t GetPos() const { return FPos; }
  void SetPos(int32_t aValue) { FPos = aValue; }
  TBaseStringBuilder& TempValue();
  bool GetExceptions() const { return FExceptions; }
  void SetExceptions(bool aValue) { FExceptions = aValue; }
  const std::string& GetExceptionMsg() const { return FExceptionMsg; }

  static bool IsWhiteSpace(char aChar) {
    return aChar == ' ' || aChar == '\t' || aChar == '\n' || aChar == '\r';
  }
  static bool IsWhiteSpaceOrComma(char aChar) { return IsWhiteSpace(aChar) || aChar == ','; }
  static bool IsDigit(char aChar) { return aChar >= '0' && aChar <= '9'; }

 protected:
  // The byte at the position, or NUL outside the text (the text may hold
  // NULs; callers test AtEnd where that matters).
  char Peek() const { return PeekAt(FPos); }
  char PeekAt(int32_t aPos) const {
    return aPos >= 0 && aPos < FLength ? Text()[aPos] : '\0';
  }
  // The number of items a list of numbers or lengths from the position
  // would hold at most.
  size_t ItemsAhead() const;
  // Number of code points before aBytePos.
  int32_t CharIndex(int32_t aBytePos) const;
  // Scans the number grammar at the position and converts it; false when
  // nothing was scanned or the text does not convert. *aScanned tells
  // whether any character was consumed.
  bool ScanNumber(double& aOutput, bool* aScanned);
  bool ReadBracketed(std::string_view aOpening, std::string& aOutput);
  // Reads one scratch builder, creating it on first use.
  TBaseStringBuilder& Scratch(std::unique_ptr<TBaseStringBuilder>& aBuilder);

  bool FExceptions = false;
  std::string FExceptionMsg;
  int32_t FPos = 0;
  bool FCaseSensitive = false;
  std::unique_ptr<TBaseStringBuilder> FNumBuffer;
  std::unique_ptr<TBaseStringBuilder> FCompValue;
  std::unique_ptr<TBaseStringBuilder> FTempValue;
};

// Reads a decimal number in the parser's grammar from a whole string span
// (sign, digits, fraction, exponent), locale-independently; false when the
// span is not such a number or overflows.
bool SVGConvertNumber(std::string_view aText, double& aValue);

// Decodes %XX escapes (bytes, then UTF-8); "+" stays. Raises
// ESvgParserException "URI conversion error." on a malformed escape.
std::string SVGPercentDecode(std::string_view aText);

// Decodes the data IRI text after "data:" (media type, parameters, comma,
// payload) into aStream at its position, which is left at the start of the
// bytes; returns the media type (sniffed when not recognised). Base64 is
// decoded straight into a memory stream, without a copy of the bytes.
// Raises ESvgParserException, leaving the stream as it was.
TSVGMimeType ReadDataUri(std::string_view aText, platform::rtl::TStream& aStream);

}  // namespace vekt
