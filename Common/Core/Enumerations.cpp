/*
 * Translates between enumeration values, their keyword texts and plain numbers, driven by one
 * keyword table per enumeration. Writing passes a value to WriteKeyword, which looks up a writable
 * entry and throws when there is none. Reading searches the same kind of table by text, either for
 * the whole text or for a keyword at its start, and reports a miss with a null pointer. Numbers
 * become enumeration values by clamping their ordinal, without a look at the keywords. Nothing
 * here keeps state between calls.
 */
#include "Common/Core/Enumerations.h"

#include "Common/Core/Base.h"
#include "Common/Core/StringUtils.h"
#include "Common/Core/Timing.h"

namespace vekt {

namespace {

// The case-sensitive path needs no length check, since substr stops at the end of the text: for
// text "no" and prefix "none" it compares "no" with "none" and fails. An empty prefix matches
// there whatever the text is.
bool StartsWith(std::string_view text, std::string_view prefix, bool caseSensitive) {
  if (!caseSensitive) return StartsWithNoCase(text, prefix);
  return text.substr(0, prefix.size()) == prefix;
}

// E occurs only in the return type, so callers must name it, and they must pair it with the table
// of the same enumeration: the compiler cannot detect a mismatch. The limit is the table's
// ValueCount and not its number of entries, as lookups go by the stored Value and not by position.
template <typename E>
E Clamped(int value, const TKeywordTable& table) {
  return static_cast<E>(ClampOrdinal(value, table.ValueCount));
}

}  // namespace

// The first entry in table order wins, so when several spellings share a value, the order decides
// which one is written. Spellings without the kuWrite bit are accepted on input at most and are
// skipped here. The result points at the table's own entry.
const TKeyword* FindKeyword(const TKeywordTable& table, int value) {
  for (const TKeyword& keyword : table.Keywords) {
    if (keyword.Value == value && (keyword.Usage & kuWrite) != 0) return &keyword;
  }
  return nullptr;
}

// A value without a writable entry is an error and not an empty string: the exception carries the
// table's own message. The text is copied, so the result does not depend on the table.
std::string WriteKeyword(const TKeywordTable& table, int value) {
  const TKeyword* keyword = FindKeyword(table, value);
  if (keyword == nullptr) throw Exception(std::string(table.UnknownMessage));
  return std::string(keyword->Text);
}

// Compares the whole text, case included, and trims nothing: " none" does not find "none". Entries
// without the kuRead bit are ignored even if their text is equal.
const TKeyword* FindKeywordText(const TKeywordTable& table, std::string_view text) {
  for (const TKeyword& keyword : table.Keywords) {
    if ((keyword.Usage & kuRead) != 0 && keyword.Text == text) return &keyword;
  }
  return nullptr;
}

// Returns the first readable keyword that the text begins with, not the longest. If a table lists
// "new" before "newer", the text "newer" yields "new", so a keyword must come after the longer
// ones it begins. What follows the match is not examined; the caller has to deal with the rest of
// the text.
const TKeyword* MatchKeyword(const TKeywordTable& table, std::string_view text,
                             bool caseSensitive) {
  for (const TKeyword& keyword : table.Keywords) {
    if ((keyword.Usage & kuRead) == 0) continue;
    if (StartsWith(text, keyword.Text, caseSensitive)) return &keyword;
  }
  return nullptr;
}

// The writers from here to ConvertWritingMode rely on the implicit conversion of the enumeration
// to int. A wrong table would therefore still compile and give a foreign keyword or an exception,
// so check the pairing when adding one. Each throws as WriteKeyword does.
std::string ConvertAdditive(TSVGAdditive value) { return WriteKeyword(AdditiveKeywords, value); }
std::string ConvertAccumulate(TSVGAccumulate value) {
  return WriteKeyword(AccumulateKeywords, value);
}
std::string ConvertArabicForm(TSVGGlyphArabicForm value) {
  return WriteKeyword(ArabicFormKeywords, value);
}
std::string ConvertAttributeSource(TSVGAttrSource value) {
  return WriteKeyword(AttributeSourceKeywords, value);
}
std::string ConvertBlendMode(TSVGBlendMode value) { return WriteKeyword(BlendModeKeywords, value); }
std::string ConvertDirection(TSVGDirection value) { return WriteKeyword(DirectionKeywords, value); }
std::string ConvertCalcMode(TSVGCalcMode value) { return WriteKeyword(CalcModeKeywords, value); }
std::string ConvertColorComponent(TSVGColorComponent value) {
  return WriteKeyword(ColorComponentKeywords, value);
}
std::string ConvertColorMatrixType(TSVGColorMatrixType value) {
  return WriteKeyword(ColorMatrixTypeKeywords, value);
}
// Shares its name with the overload that takes an int. An enumeration argument matches this one
// exactly and gives the keyword; a plain number selects the other and gives an enumeration value.
std::string ConvertColorSpace(TSVGColorSpace value) {
  return WriteKeyword(ColorSpaceKeywords, value);
}
std::string ConvertCompositeOperator(TSVGCompositeOperator value) {
  return WriteKeyword(CompositeOperatorKeywords, value);
}
std::string ConvertDisplay(TSVGDisplay value) { return WriteKeyword(DisplayKeywords, value); }
std::string ConvertEdgeMode(TSVGEdgeMode value) { return WriteKeyword(EdgeModeKeywords, value); }
std::string ConvertFill(TSVGFill value) { return WriteKeyword(FillKeywords, value); }
std::string ConvertFillRule(TSVGFillRule value) { return WriteKeyword(FillRuleKeywords, value); }
std::string ConvertFilterFunctionType(TSVGFilterFunctionType value) {
  return WriteKeyword(FilterFunctionTypeKeywords, value);
}
std::string ConvertFontStretch(TSVGFontStretch value) {
  return WriteKeyword(FontStretchKeywords, value);
}
std::string ConvertFontStyle(TSVGFontStyle value) {
  return WriteKeyword(FontStyleKeywords, value);
}
std::string ConvertFontVariant(TSVGFontVariant value) {
  return WriteKeyword(FontVariantKeywords, value);
}
std::string ConvertFontWeight(TSVGFontWeight value) {
  return WriteKeyword(FontWeightKeywords, value);
}
std::string ConvertGlyphOrientation(TSVGGlyphOrientation value) {
  return WriteKeyword(GlyphOrientationKeywords, value);
}
std::string ConvertIsolationMode(TSVGIsolationMode value) {
  return WriteKeyword(IsolationModeKeywords, value);
}
std::string ConvertLengthAdjust(TSVGLengthAdjust value) {
  return WriteKeyword(LengthAdjustKeywords, value);
}
std::string ConvertMarkerUnits(TSVGMarkerUnits value) {
  return WriteKeyword(MarkerUnitsKeywords, value);
}
std::string ConvertMorphologyOperator(TSVGMorphologyOperator value) {
  return WriteKeyword(MorphologyOperatorKeywords, value);
}
std::string ConvertObjectUnits(TSVGObjectUnits value) {
  return WriteKeyword(ObjectUnitsKeywords, value);
}
std::string ConvertOverflow(TSVGOverflow value) { return WriteKeyword(OverflowKeywords, value); }
std::string ConvertPointerEventsType(TSVGPointerEventsType value) {
  return WriteKeyword(PointerEventsKeywords, value);
}
std::string ConvertRestart(TSVGRestart value) { return WriteKeyword(RestartKeywords, value); }
std::string ConvertSpreadMethod(TSVGSpreadMethod value) {
  return WriteKeyword(SpreadMethodKeywords, value);
}
std::string ConvertStitchTiles(TSVGStitchTiles value) {
  return WriteKeyword(StitchTilesKeywords, value);
}
std::string ConvertStrokeCap(TSVGStrokeCap value) {
  return WriteKeyword(StrokeCapKeywords, value);
}
std::string ConvertStrokeJoin(TSVGStrokeJoin value) {
  return WriteKeyword(StrokeJoinKeywords, value);
}
std::string ConvertTextAlign(TSVGTextAlign value) {
  return WriteKeyword(TextAlignKeywords, value);
}
std::string ConvertTextAnchor(TSVGTextAnchor value) {
  return WriteKeyword(TextAnchorKeywords, value);
}
std::string ConvertTextDecoration(TSVGTextDecoration value) {
  return WriteKeyword(TextDecorationKeywords, value);
}
std::string ConvertTurbulenceType(TSVGTurbulenceType value) {
  return WriteKeyword(TurbulenceTypeKeywords, value);
}
std::string ConvertUnicodeBidi(TSVGUnicodeBidi value) {
  return WriteKeyword(UnicodeBidiKeywords, value);
}
std::string ConvertVisibility(TSVGVisibility value) {
  return WriteKeyword(VisibilityKeywords, value);
}
std::string ConvertWhiteSpace(TSVGWhiteSpace value) {
  return WriteKeyword(WhiteSpaceKeywords, value);
}
std::string ConvertWritingMode(TSVGWritingMode value) {
  return WriteKeyword(WritingModeKeywords, value);
}
// Needs no table and has no failing case, unlike the writers above.
std::string ConvertBoolean(bool value) { return value ? "true" : "false"; }

// Gives a name for each listed state and does not throw. The switch has no default, which lets
// compilers warn when a new state is not handled; a number outside the enumeration falls through
// to "Unknown".
std::string ConvertSMILElementState(TSMILElementState value) {
  switch (value) {
    case esStartup: return "Startup";
    case esWaiting: return "Waiting";
    case esActive: return "Active";
    case esEnd: return "End";
    case esPostActive: return "PostActive";
  }
  return "Unknown";
}

// The numeric converters start here. They do not check that the resulting value has a writable
// keyword, so writing it afterwards can still throw.
TSVGColorSpace ConvertColorSpace(int value) {
  return Clamped<TSVGColorSpace>(value, ColorSpaceKeywords);
}
TSVGDisplay ConvertDisplay(int value) { return Clamped<TSVGDisplay>(value, DisplayKeywords); }
// Passes its limit directly instead of taking it from a keyword table. The limit is a count: ebNew
// is 2, so 3 covers the ordinals 0 to 2. Clamping must come before the cast, because the
// enumeration is stored in a uint8_t and a bare cast would turn 258 into 2, which is ebNew.
TSVGEnableBackgroundMode ConvertEnableBackground(int value) {
  return static_cast<TSVGEnableBackgroundMode>(ClampOrdinal(value, ebNew + 1));
}
TSVGFillRule ConvertFillRule(int value) { return Clamped<TSVGFillRule>(value, FillRuleKeywords); }
TSVGFontStyle ConvertFontStyle(int value) {
  return Clamped<TSVGFontStyle>(value, FontStyleKeywords);
}
TSVGFontVariant ConvertFontVariant(int value) {
  return Clamped<TSVGFontVariant>(value, FontVariantKeywords);
}
// The number is an ordinal of the enumeration, not a CSS weight such as 700.
TSVGFontWeight ConvertFontWeight(int value) {
  return Clamped<TSVGFontWeight>(value, FontWeightKeywords);
}
TSVGFontStretch ConvertFontStretch(int value) {
  return Clamped<TSVGFontStretch>(value, FontStretchKeywords);
}
TSVGIsolationMode ConvertIsolationMode(int value) {
  return Clamped<TSVGIsolationMode>(value, IsolationModeKeywords);
}
TSVGOverflow ConvertOverflow(int value) { return Clamped<TSVGOverflow>(value, OverflowKeywords); }
// Uses the same table as the writer for this type, so a change to PointerEventsKeywords affects
// both directions.
TSVGPointerEventsType ConvertPointerEventsType(int value) {
  return Clamped<TSVGPointerEventsType>(value, PointerEventsKeywords);
}
TSVGStrokeCap ConvertStrokeCap(int value) {
  return Clamped<TSVGStrokeCap>(value, StrokeCapKeywords);
}
TSVGStrokeJoin ConvertStrokeJoin(int value) {
  return Clamped<TSVGStrokeJoin>(value, StrokeJoinKeywords);
}
TSVGTextAnchor ConvertTextAnchor(int value) {
  return Clamped<TSVGTextAnchor>(value, TextAnchorKeywords);
}
TSVGVisibility ConvertVisibility(int value) {
  return Clamped<TSVGVisibility>(value, VisibilityKeywords);
}
TSVGWritingMode ConvertWritingMode(int value) {
  return Clamped<TSVGWritingMode>(value, WritingModeKeywords);
}

}  // namespace vekt
