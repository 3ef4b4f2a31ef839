/*
 * Holds the keyword tables of the SVG enumerations to their contract from both sides: the Convert
 * writers turn a value into text, and MatchKeyword turns text back into a table entry. WriterCases
 * pairs tables with their writers behind an int parameter, so the same loops can walk the valid
 * values and go past the end. Values that break the round trip are listed in kNoKeyword and
 * kWriteOnly and have their own expected outcome. kAllTables feeds the check of keyword order, on
 * which prefix matching depends. The remaining tests pin literal texts, the tagged TSVGEnumeration
 * holder, the clamping integer overloads and the option sets.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "Common/Core/EnumerationValue.h"
#include "Common/Core/Enumerations.h"
#include "Common/Core/Timing.h"

using namespace vekt;

namespace {

// Puts writers for unrelated enum types behind one signature. Table is a reference, so a case
// copies nothing and sees the same table that is handed to MatchKeyword.
struct WriterCase {
  // Doubles as the lookup key into kNoKeyword and kWriteOnly. If the two spellings drift apart,
  // the value is treated as an ordinary one and the round trip fails.
  const char* Name;
  const TKeywordTable& Table;
  std::function<std::string(int)> Write;
};

// The explicit E at the call picks the overload: ConvertFontWeight, for one, also accepts an int
// and returns the enum, and that version does not fit this parameter type.
template <typename E>
std::function<std::string(int)> Writer(std::string (*convert)(E)) {
  // The cast performs no range check, which lets the tests hand a writer integers outside its
  // table.
  return [convert](int value) { return convert(static_cast<E>(value)); };
}

const std::vector<WriterCase>& WriterCases() {
  // Built once, on the first call, and shared by the tests that loop over it. A writer missing
  // here gets neither the round trip nor the table-driven out-of-range check.
  static const std::vector<WriterCase> cases = {
      {"Additive", AdditiveKeywords, Writer<TSVGAdditive>(ConvertAdditive)},
      {"Accumulate", AccumulateKeywords, Writer<TSVGAccumulate>(ConvertAccumulate)},
      {"ArabicForm", ArabicFormKeywords, Writer<TSVGGlyphArabicForm>(ConvertArabicForm)},
      {"AttributeSource", AttributeSourceKeywords,
       Writer<TSVGAttrSource>(ConvertAttributeSource)},
      {"BlendMode", BlendModeKeywords, Writer<TSVGBlendMode>(ConvertBlendMode)},
      {"Direction", DirectionKeywords, Writer<TSVGDirection>(ConvertDirection)},
      {"CalcMode", CalcModeKeywords, Writer<TSVGCalcMode>(ConvertCalcMode)},
      {"ColorComponent", ColorComponentKeywords,
       Writer<TSVGColorComponent>(ConvertColorComponent)},
      {"ColorMatrixType", ColorMatrixTypeKeywords,
       Writer<TSVGColorMatrixType>(ConvertColorMatrixType)},
      {"ColorSpace", ColorSpaceKeywords, Writer<TSVGColorSpace>(ConvertColorSpace)},
      {"CompositeOperator", CompositeOperatorKeywords,
       Writer<TSVGCompositeOperator>(ConvertCompositeOperator)},
      {"Display", DisplayKeywords, Writer<TSVGDisplay>(ConvertDisplay)},
      {"EdgeMode", EdgeModeKeywords, Writer<TSVGEdgeMode>(ConvertEdgeMode)},
      {"Fill", FillKeywords, Writer<TSVGFill>(ConvertFill)},
      {"FillRule", FillRuleKeywords, Writer<TSVGFillRule>(ConvertFillRule)},
      {"FilterFunctionType", FilterFunctionTypeKeywords,
       Writer<TSVGFilterFunctionType>(ConvertFilterFunctionType)},
      {"FontStretch", FontStretchKeywords, Writer<TSVGFontStretch>(ConvertFontStretch)},
      {"FontStyle", FontStyleKeywords, Writer<TSVGFontStyle>(ConvertFontStyle)},
      {"FontVariant", FontVariantKeywords, Writer<TSVGFontVariant>(ConvertFontVariant)},
      {"FontWeight", FontWeightKeywords, Writer<TSVGFontWeight>(ConvertFontWeight)},
      {"GlyphOrientation", GlyphOrientationKeywords,
       Writer<TSVGGlyphOrientation>(ConvertGlyphOrientation)},
      {"IsolationMode", IsolationModeKeywords, Writer<TSVGIsolationMode>(ConvertIsolationMode)},
      {"LengthAdjust", LengthAdjustKeywords, Writer<TSVGLengthAdjust>(ConvertLengthAdjust)},
      {"MarkerUnits", MarkerUnitsKeywords, Writer<TSVGMarkerUnits>(ConvertMarkerUnits)},
      {"MorphologyOperator", MorphologyOperatorKeywords,
       Writer<TSVGMorphologyOperator>(ConvertMorphologyOperator)},
      {"ObjectUnits", ObjectUnitsKeywords, Writer<TSVGObjectUnits>(ConvertObjectUnits)},
      {"Overflow", OverflowKeywords, Writer<TSVGOverflow>(ConvertOverflow)},
      {"PointerEvents", PointerEventsKeywords,
       Writer<TSVGPointerEventsType>(ConvertPointerEventsType)},
      {"Restart", RestartKeywords, Writer<TSVGRestart>(ConvertRestart)},
      {"SpreadMethod", SpreadMethodKeywords, Writer<TSVGSpreadMethod>(ConvertSpreadMethod)},
      {"StitchTiles", StitchTilesKeywords, Writer<TSVGStitchTiles>(ConvertStitchTiles)},
      {"StrokeCap", StrokeCapKeywords, Writer<TSVGStrokeCap>(ConvertStrokeCap)},
      {"StrokeJoin", StrokeJoinKeywords, Writer<TSVGStrokeJoin>(ConvertStrokeJoin)},
      {"TextAlign", TextAlignKeywords, Writer<TSVGTextAlign>(ConvertTextAlign)},
      {"TextAnchor", TextAnchorKeywords, Writer<TSVGTextAnchor>(ConvertTextAnchor)},
      {"TextDecoration", TextDecorationKeywords,
       Writer<TSVGTextDecoration>(ConvertTextDecoration)},
      {"TurbulenceType", TurbulenceTypeKeywords,
       Writer<TSVGTurbulenceType>(ConvertTurbulenceType)},
      {"UnicodeBidi", UnicodeBidiKeywords, Writer<TSVGUnicodeBidi>(ConvertUnicodeBidi)},
      {"Visibility", VisibilityKeywords, Writer<TSVGVisibility>(ConvertVisibility)},
      {"WhiteSpace", WhiteSpaceKeywords, Writer<TSVGWhiteSpace>(ConvertWhiteSpace)},
      {"WritingMode", WritingModeKeywords, Writer<TSVGWritingMode>(ConvertWritingMode)},
  };
  return cases;
}

// Values that have no keyword at all (writing them raises) and values whose
// keyword is written but not accepted back.
const std::set<std::pair<std::string, int>> kNoKeyword = {
    {"GlyphOrientation", goBoth}, {"ObjectUnits", ouUndefined}, {"SpreadMethod", smUndefined}};
// A value belongs in at most one of the two sets: the round trip looks in kNoKeyword first and
// then skips the rest of the loop body, so an entry in both would not reach the write-only check.
const std::set<std::pair<std::string, int>> kWriteOnly = {
    {"Display", dpOther}, {"FontWeight", sfwAll}, {"TextDecoration", tdBlink}};

// Turns a raised Exception into a string that EXPECT_EQ can compare. An exception of another type
// is not caught here and leaves the test body, which GoogleTest reports as a failure.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  // Makes a missing exception visible in the failure output, as the text compared with the
  // expected message.
  return "<no exception>";
}

// Three outcomes are possible for a value: the writer raises the table's message, it writes a text
// the reader refuses, or the text leads back to the same value. For example, dpOther is written as
// "other" but reading that gives null, while sfwBold must come back as sfwBold.
TEST(EnumerationsTest, EveryValueRoundTripsThroughItsKeyword) {
  for (const WriterCase& c : WriterCases()) {
    for (int value = 0; value < c.Table.ValueCount; ++value) {
      SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(value));
      const std::pair<std::string, int> key{c.Name, value};
      if (kNoKeyword.count(key) != 0) {
        EXPECT_EQ(MessageOf([&] { c.Write(value); }), c.Table.UnknownMessage);
        continue;
      }
      const std::string text = c.Write(value);
      // Case-sensitive, so the written text has to agree with the table in letter case as well.
      const TKeyword* read = MatchKeyword(c.Table, text, true);
      if (kWriteOnly.count(key) != 0) {
        EXPECT_EQ(read, nullptr) << text;
        continue;
      }
      // Fatal, unlike the EXPECT checks, because the next line dereferences read; a failure here
      // also ends the test for the remaining tables.
      ASSERT_NE(read, nullptr) << text;
      EXPECT_EQ(read->Value, value) << text;
    }
  }
}

// ValueCount is the first integer after the valid range 0 to ValueCount - 1, which catches a bound
// that is off by one; 255 probes a more distant value.
TEST(EnumerationsTest, WritersRaiseTheirMessageBeyondTheTable) {
  for (const WriterCase& c : WriterCases()) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(MessageOf([&] { c.Write(c.Table.ValueCount); }), c.Table.UnknownMessage);
    EXPECT_EQ(MessageOf([&] { c.Write(255); }), c.Table.UnknownMessage);
  }
  // The loop compares a message with the table's own copy, so a changed table text would still
  // pass there; these literals pin the text itself. goBoth is a named enumerator that raises as
  // well, because it has no keyword.
  EXPECT_EQ(MessageOf([] { ConvertGlyphOrientation(goBoth); }), "Unknown glyph-orientation value");
  EXPECT_EQ(MessageOf([] { ConvertStrokeCap(static_cast<TSVGStrokeCap>(3)); }),
            "Unknkown stroke-cap value");
  EXPECT_EQ(MessageOf([] { ConvertColorSpace(static_cast<TSVGColorSpace>(2)); }),
            "Uknown color-space");
}

// Literal expectations catch what the round trip cannot: a wrong keyword in a table shared by
// writer and reader would still lead back to the same value. The rows include a text that differs
// from its enumerator name, coTop giving "atop", and the write-only "other".
TEST(EnumerationsTest, WrittenTexts) {
  const std::pair<std::string, std::string> cases[] = {
      {ConvertColorComponent(ccAlpha), "A"},
      {ConvertColorComponent(ccBlue), "B"},
      {ConvertColorSpace(csLinear), "linearRGB"},
      {ConvertWhiteSpace(wsPre), "pre"},
      {ConvertMarkerUnits(muUserSpaceOnUse), "userSpaceOnUse"},
      {ConvertCompositeOperator(coTop), "atop"},
      {ConvertFontWeight(sfw900), "900"},
      {ConvertFontStretch(sfstAll), "all"},
      {ConvertDisplay(dpOther), "other"},
      {ConvertBoolean(true), "true"},
      {ConvertBoolean(false), "false"},
  };
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

// Unlike the keyword writers, this converter does not raise for a value without a name: the cast 9
// yields "Unknown".
TEST(EnumerationsTest, SMILElementStateNames) {
  const std::pair<TSMILElementState, std::string> cases[] = {
      {esStartup, "Startup"}, {esWaiting, "Waiting"}, {esActive, "Active"},
      {esEnd, "End"}, {esPostActive, "PostActive"}, {static_cast<TSMILElementState>(9), "Unknown"}};
  for (const auto& [state, text] : cases) EXPECT_EQ(ConvertSMILElementState(state), text);
}

// Each Init overload must be the one chosen for its argument and record the
// matching data type (bool and small enumerations must not fall into int).
TEST(EnumerationsTest, HolderKeepsKindAndValue) {
  // One object is reused through the test, so an Init also has to replace the kind left by the
  // previous call.
  TSVGEnumeration value;
  EXPECT_EQ(value.FDataType, adtUnknown);
  value.Init(true);
  EXPECT_EQ(value.FDataType, adtBoolean);
  EXPECT_TRUE(value.Boolean);
  value.Init(-7);
  EXPECT_EQ(value.FDataType, adtInteger);
  EXPECT_EQ(value.Integer, -7);
  value.Init(sfwBold);
  EXPECT_EQ(value.FDataType, adtFontWeight);
  EXPECT_EQ(value.FontWeight, sfwBold);
  value.Init(ttSkewX);
  EXPECT_EQ(value.FDataType, adtTransformType);
  value.Init(TSVGEnableBackground::Init(ebNew, TSVGRect::Create(1, 2, 3, 4)));
  // Copied before the next Init, so the tag and the nested record are checked on the copy rather
  // than on the original.
  const TSVGEnumeration copy = value;
  EXPECT_EQ(copy.FDataType, adtEnableBackground);
  EXPECT_EQ(copy.EnableBackground.Mode, ebNew);
  // The arguments of Create are edges: 4 comes back as Bottom, where a width and height reading
  // would give 2 + 4 = 6.
  EXPECT_EQ(copy.EnableBackground.Region.Bottom, 4);
  value.Init(TSVGBaselineShift::Init(bsValue, TSVGDimension::Init(-3, dimPx)));
  EXPECT_EQ(value.FDataType, adtBaselineShift);
  EXPECT_EQ(value.BaselineShift.Value.DimValue, -3);
}

// With an int argument the Convert functions run the other way and return an enumerator.
// Out-of-range numbers take the nearest end instead of raising: for font weight, 20 gives sfwAll
// and -3 gives sfwNormal, while 5 is in range and gives sfw200. INT32_MIN and 1000000 check that
// extreme inputs clamp too.
TEST(EnumerationsTest, IntegerOverloadsClamp) {
  EXPECT_EQ(ConvertFontWeight(20), sfwAll);
  EXPECT_EQ(ConvertFontWeight(-3), sfwNormal);
  EXPECT_EQ(ConvertFontWeight(5), sfw200);
  EXPECT_EQ(ConvertEnableBackground(7), ebNew);
  EXPECT_EQ(ConvertEnableBackground(-1), ebNone);
  EXPECT_EQ(ConvertWritingMode(1000000), wmTb);
  EXPECT_EQ(ConvertDisplay(1), dpOther);
  EXPECT_EQ(ConvertVisibility(INT32_MIN), vbVisible);
}

// Reaches further than WriterCases: tables with no entry there, such as TransformTypeKeywords,
// BooleanKeywords and FontSizeModeKeywords, get their order checked as well. A new table has to be
// added by hand. The elements are pointers because an array cannot hold references.
const TKeywordTable* const kAllTables[] = {
    &AdditiveKeywords, &AccumulateKeywords, &ArabicFormKeywords, &AttributeSourceKeywords,
    &BlendModeKeywords, &DirectionKeywords, &CalcModeKeywords, &ColorComponentKeywords,
    &ColorMatrixTypeKeywords, &ColorSpaceKeywords, &CompositeOperatorKeywords, &DisplayKeywords,
    &EdgeModeKeywords, &FillKeywords, &FillRuleKeywords, &FilterFunctionTypeKeywords,
    &FontStretchKeywords, &FontStyleKeywords, &FontVariantKeywords, &FontWeightKeywords,
    &GlyphOrientationKeywords, &IsolationModeKeywords, &LengthAdjustKeywords,
    &MarkerUnitsKeywords, &MorphologyOperatorKeywords, &ObjectUnitsKeywords, &OverflowKeywords,
    &PointerEventsKeywords, &RestartKeywords, &SpreadMethodKeywords, &StitchTilesKeywords,
    &StrokeCapKeywords, &StrokeJoinKeywords, &TextAlignKeywords, &TextAnchorKeywords,
    &TextDecorationKeywords, &TransformBoxKeywords, &TransformTypeKeywords,
    &TurbulenceTypeKeywords, &UnicodeBidiKeywords, &VisibilityKeywords, &WhiteSpaceKeywords,
    &WritingModeKeywords, &BooleanKeywords, &AnimationDirectionKeywords,
    &AnimationFillModeKeywords, &AnimationPlayStateKeywords, &BaselineShiftModeKeywords,
    &FontSizeModeKeywords};

// A reader takes the first keyword that starts its input, so a keyword placed
// after one of its own prefixes could never be read.
TEST(EnumerationsTest, TablesAreReadableInOrder) {
  for (const TKeywordTable* table : kAllTables) {
    const auto& keywords = table->Keywords;
    for (size_t j = 0; j < keywords.size(); ++j) {
      SCOPED_TRACE(std::string(keywords[j].Text));
      // The bounds apply to write-only keywords too, hence their place before the Usage test.
      EXPECT_GE(keywords[j].Value, 0);
      EXPECT_LT(keywords[j].Value, table->ValueCount);
      if ((keywords[j].Usage & kuRead) == 0) continue;
      for (size_t i = 0; i < j; ++i) {
        // A keyword that is not readable cannot shadow a later one, so it is left out of the
        // comparison.
        if ((keywords[i].Usage & kuRead) == 0) continue;
        // starts_with is also true for equal texts, so a readable duplicate fails too. With "pre"
        // ahead of "pre-wrap", the input "pre-wrap" would stop at "pre", which is why the longer
        // keyword has to come first.
        EXPECT_FALSE(keywords[j].Text.starts_with(keywords[i].Text))
            << "shadowed by " << keywords[i].Text;
      }
    }
  }
}

// A keyword matches when the input begins with it: "nonzeroX" finds frNonZero, while "even" and
// the empty text are too short and find nothing. Several texts may lead to one value, as "auto"
// does to csLinear, although ConvertColorSpace writes that value as "linearRGB".
TEST(EnumerationsTest, MatchKeywordPrefixAndCase) {
  struct Case {
    const TKeywordTable& Table;
    const char* Text;
    bool CaseSensitive;
    int Expected;  // -1: no match
  };
  const Case cases[] = {
      {FillRuleKeywords, "nonzeroX", true, frNonZero},
      {FillRuleKeywords, "EvenOdd", false, frEvenOdd},
      {FillRuleKeywords, "EvenOdd", true, -1},
      {FillRuleKeywords, "", false, -1},
      {FillRuleKeywords, "even", false, -1},
      {AnimationDirectionKeywords, "alternate-reverse", true, adAlternateReverse},
      {FontWeightKeywords, "bolder", true, sfwBolder},
      {FontWeightKeywords, "all", true, -1},
      {FontSizeModeKeywords, "smaller", true, fsSmaller},
      {FontSizeModeKeywords, "larger", true, fsLarger},
      {WhiteSpaceKeywords, "pre-wrap", true, wsPreWrap},
      {WhiteSpaceKeywords, "pre-line", true, wsPreLine},
      {WhiteSpaceKeywords, "preserve", true, wsPre},
      {ColorSpaceKeywords, "auto", true, csLinear},
      {TextDecorationKeywords, "blink", true, -1},
      {BlendModeKeywords, "color-burn", true, bmColorBurn},
      {BlendModeKeywords, "colorDodge", true, bmColorDodge},
      {BlendModeKeywords, "color", true, bmColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    const TKeyword* match = MatchKeyword(c.Table, c.Text, c.CaseSensitive);
    // -1 cannot collide with a real value, since TablesAreReadableInOrder requires keyword values
    // of at least 0.
    EXPECT_EQ(match == nullptr ? -1 : match->Value, c.Expected);
  }
}

// Starting from filters and events, dropping filters and adding schema leaves events and schema;
// subtracting that same set must leave nothing.
TEST(EnumerationsTest, SetsHoldTheirMembers) {
  TSVGRenderOptions options{sroFilters, sroEvents};
  EXPECT_TRUE(options.Contains(sroEvents));
  EXPECT_FALSE(options.Contains(sroClippath));
  options.Exclude(sroFilters);
  options.Include(sroSchema);
  // The extra parentheses keep the preprocessor from taking the comma inside the braces as a
  // separator between macro arguments.
  EXPECT_EQ(options, (TSVGRenderOptions{sroEvents, sroSchema}));
  EXPECT_TRUE((options - TSVGRenderOptions{sroEvents, sroSchema}).IsEmpty());
}

}  // namespace
