/*
 * Checks the keyword readers of TSVGStringParser against the functions and tables that write the
 * same keywords. Cases() pairs a writer with a reader behind signatures based on int, so one loop
 * can take every listed value through writing, exact reading, upper-case reading and, where a data
 * type is given, ReadEnumeration. Other tests look up a single pair with Case() to pin aliases,
 * leftover text and rejected input. Readers that yield a dimension or a whole record are called
 * directly, because an int cannot hold their result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Common/Core/EnumerationValue.h"
#include "Common/Core/StringParser.h"
#include "Common/Core/ValueRecords.h"

using namespace vekt;

namespace {

using WriteFn = std::function<std::string(int)>;
using ReadFn = std::function<bool(TSVGStringParser&, int&)>;

// Adapts a typed converter to int. E is normally deduced from the function; naming it, as in
// Writer<TSVGDisplay>, picks one function when a converter name is overloaded. The cast is
// unchecked, so callers have to keep the number within the range of the enumeration.
template <typename E>
WriteFn Writer(std::string (*aConvert)(E)) {
  return [aConvert](int aValue) { return aConvert(static_cast<E>(aValue)); };
}

// For enumerations whose keywords are only read, write with their table.
WriteFn TableWriter(const TKeywordTable& aTable) {
  // The lambda refers to the table instead of copying it, and it ends up in the static list of
  // Cases(). A table passed here therefore has to live as long as the program; a temporary would
  // dangle.
  return [&aTable](int aValue) { return WriteKeyword(aTable, aValue); };
}

// Adapts a typed reader member function to int, so that readers of different enumerations fit into
// one list.
template <typename E>
ReadFn Reader(bool (TSVGStringParser::*aRead)(E&)) {
  return [aRead](TSVGStringParser& aParser, int& aValue) {
    E value{};
    // Returning before the assignment keeps the caller's number on failure; the tests start from
    // -1 and expect to find it again.
    if (!(aParser.*aRead)(value)) return false;
    aValue = static_cast<int>(value);
    return true;
  };
}

// One enumeration with its two directions. Name is the key used by Case() and IsWriteOnly(), so
// renaming an entry means changing those uses as well.
struct KeywordCase {
  const char* Name;
  // The loop runs from 0 to ValueCount - 1, so the count includes the last enumerator, as in
  // ttSkewY + 1. A value added at the end of an enumeration stays untested until this is raised.
  int ValueCount;
  WriteFn Write;
  ReadFn Read;
  TSVGAttrDataType DataType;  // adtUnknown: not read through ReadEnumeration
};

// Built on the first call and kept for the rest of the run, so references into the list stay
// valid. Boolean uses a lambda of its own because its converter takes a bool, not an enumeration.
const std::vector<KeywordCase>& Cases() {
  static const std::vector<KeywordCase> cases = {
      {"Additive", 2, Writer(ConvertAdditive), Reader(&TSVGStringParser::ReadAdditive), adtAdditive},
      {"Accumulate", 2, Writer(ConvertAccumulate), Reader(&TSVGStringParser::ReadAccumulate), adtAccumulate},
      {"AnimationDirection", 4, TableWriter(AnimationDirectionKeywords),
       Reader(&TSVGStringParser::ReadAnimationDirection), adtUnknown},
      {"AnimationFillMode", 4, TableWriter(AnimationFillModeKeywords),
       Reader(&TSVGStringParser::ReadAnimationFillMode), adtUnknown},
      {"AnimationPlayState", 2, TableWriter(AnimationPlayStateKeywords),
       Reader(&TSVGStringParser::ReadAnimationPlayState), adtUnknown},
      {"ArabicForm", 4, Writer(ConvertArabicForm), Reader(&TSVGStringParser::ReadArabicForm), adtArabicForm},
      {"AttributeSource", 3, Writer(ConvertAttributeSource), Reader(&TSVGStringParser::ReadAttributeSource),
       adtAttributeSource},
      {"BaselineShiftMode", 3, TableWriter(BaselineShiftModeKeywords),
       Reader(&TSVGStringParser::ReadBaselineShiftMode), adtUnknown},
      {"BlendMode", 16, Writer(ConvertBlendMode), Reader(&TSVGStringParser::ReadBlendMode), adtBlendMode},
      {"Boolean", 2, [](int v) { return ConvertBoolean(v != 0); }, Reader(&TSVGStringParser::ReadBoolean),
       adtBoolean},
      {"CalcMode", 4, Writer(ConvertCalcMode), Reader(&TSVGStringParser::ReadCalcMode), adtCalcMode},
      {"ColorComponent", 4, Writer(ConvertColorComponent), Reader(&TSVGStringParser::ReadColorComponent),
       adtColorComponent},
      {"ColorMatrixType", 4, Writer(ConvertColorMatrixType), Reader(&TSVGStringParser::ReadColorMatrixType),
       adtColorMatrixType},
      {"ColorSpace", 2, Writer<TSVGColorSpace>(ConvertColorSpace), Reader(&TSVGStringParser::ReadColorSpace),
       adtColorSpace},
      {"CompositeOperator", 7, Writer(ConvertCompositeOperator), Reader(&TSVGStringParser::ReadCompositeOperator),
       adtCompositeOperator},
      {"Direction", 2, Writer(ConvertDirection), Reader(&TSVGStringParser::ReadDirection), adtDirection},
      {"Display", 2, Writer<TSVGDisplay>(ConvertDisplay), Reader(&TSVGStringParser::ReadDisplay), adtDisplay},
      {"EdgeMode", 3, Writer(ConvertEdgeMode), Reader(&TSVGStringParser::ReadEdgeMode), adtEdgeMode},
      {"Fill", 2, Writer(ConvertFill), Reader(&TSVGStringParser::ReadFill), adtFill},
      {"FillRule", 2, Writer<TSVGFillRule>(ConvertFillRule), Reader(&TSVGStringParser::ReadFillRule), adtFillRule},
      {"FilterFunctionType", 5, Writer(ConvertFilterFunctionType),
       Reader(&TSVGStringParser::ReadFilterFunctionType), adtFilterFunctionType},
      {"FontSizeMode", 10, TableWriter(FontSizeModeKeywords), Reader(&TSVGStringParser::ReadFontSizeMode),
       adtUnknown},
      {"FontStretch", 12, Writer<TSVGFontStretch>(ConvertFontStretch), Reader(&TSVGStringParser::ReadFontStretch),
       adtFontStretch},
      {"FontStyle", 4, Writer<TSVGFontStyle>(ConvertFontStyle), Reader(&TSVGStringParser::ReadFontStyle),
       adtFontStyle},
      {"FontVariant", 2, Writer<TSVGFontVariant>(ConvertFontVariant), Reader(&TSVGStringParser::ReadFontVariant),
       adtFontVariant},
      {"FontWeight", 14, Writer<TSVGFontWeight>(ConvertFontWeight), Reader(&TSVGStringParser::ReadFontWeight),
       adtFontWeight},
      {"GlyphOrientation", 3, Writer(ConvertGlyphOrientation), Reader(&TSVGStringParser::ReadGlyphOrientation),
       adtGlyphOrientation},
      {"IsolationMode", 2, Writer<TSVGIsolationMode>(ConvertIsolationMode),
       Reader(&TSVGStringParser::ReadIsolationMode), adtIsolationMode},
      {"LengthAdjust", 2, Writer(ConvertLengthAdjust), Reader(&TSVGStringParser::ReadLengthAdjust),
       adtLengthAdjust},
      {"MarkerUnits", 2, Writer(ConvertMarkerUnits), Reader(&TSVGStringParser::ReadMarkerUnits), adtMarkerUnits},
      {"MorphologyOperator", 2, Writer(ConvertMorphologyOperator),
       Reader(&TSVGStringParser::ReadMorphologyOperator), adtMorphologyOperator},
      {"ObjectUnits", 3, Writer(ConvertObjectUnits), Reader(&TSVGStringParser::ReadObjectUnits), adtObjectUnits},
      {"Overflow", 4, Writer<TSVGOverflow>(ConvertOverflow), Reader(&TSVGStringParser::ReadOverflow), adtOverflow},
      {"PointerEvents", 9, Writer<TSVGPointerEventsType>(ConvertPointerEventsType),
       Reader(&TSVGStringParser::ReadPointerEvents), adtPointerEventsType},
      {"Restart", 3, Writer(ConvertRestart), Reader(&TSVGStringParser::ReadRestart), adtRestart},
      {"SpreadMethod", 4, Writer(ConvertSpreadMethod), Reader(&TSVGStringParser::ReadSpreadMethod),
       adtSpreadMethod},
      {"StitchTiles", 2, Writer(ConvertStitchTiles), Reader(&TSVGStringParser::ReadStitchTiles), adtStitchTiles},
      {"StrokeCap", 3, Writer<TSVGStrokeCap>(ConvertStrokeCap), Reader(&TSVGStringParser::ReadStrokeCap),
       adtStrokeCap},
      {"StrokeJoin", 3, Writer<TSVGStrokeJoin>(ConvertStrokeJoin), Reader(&TSVGStringParser::ReadStrokeJoin),
       adtStrokeJoin},
      {"TextAnchor", 3, Writer<TSVGTextAnchor>(ConvertTextAnchor), Reader(&TSVGStringParser::ReadTextAnchor),
       adtTextAnchor},
      {"TextDecoration", 5, Writer(ConvertTextDecoration), Reader(&TSVGStringParser::ReadTextDecoration),
       adtTextDecoration},
      {"TransformBox", 5, TableWriter(TransformBoxKeywords), Reader(&TSVGStringParser::ReadTransformBox),
       adtTransformBox},
      {"TransformType", ttSkewY + 1, TableWriter(TransformTypeKeywords),
       Reader(&TSVGStringParser::ReadTransformType), adtTransformType},
      {"TurbulenceType", 2, Writer(ConvertTurbulenceType), Reader(&TSVGStringParser::ReadTurbulenceType),
       adtTurbulenceType},
      {"UnicodeBidi", 3, Writer(ConvertUnicodeBidi), Reader(&TSVGStringParser::ReadUnicodeBidi), adtUnicodeBidi},
      {"Visibility", 3, Writer<TSVGVisibility>(ConvertVisibility), Reader(&TSVGStringParser::ReadVisibility),
       adtVisibility},
      {"WhiteSpace", 5, Writer(ConvertWhiteSpace), Reader(&TSVGStringParser::ReadWhiteSpace), adtWhiteSpace},
      {"WritingMode", 6, Writer<TSVGWritingMode>(ConvertWritingMode), Reader(&TSVGStringParser::ReadWritingMode),
       adtWritingMode},
  };
  return cases;
}

// A mistyped name raises an error that quotes it, instead of dereferencing the end iterator.
const KeywordCase& Case(std::string_view aName) {
  const auto& cases = Cases();
  const auto it = std::find_if(cases.begin(), cases.end(), [aName](const KeywordCase& c) { return c.Name == aName; });
  if (it == cases.end()) throw std::logic_error("no keyword case " + std::string(aName));
  return *it;
}

// Keywords that are written but deliberately not accepted when reading.
bool IsWriteOnly(std::string_view aName, int aValue) {
  // These are the weight all and the decoration blink; InvalidInputs checks the same two texts as
  // rejected input.
  return (aName == "FontWeight" && aValue == sfwAll) || (aName == "TextDecoration" && aValue == tdBlink);
}

// Converts ASCII letters only, independent of the locale: a is 97 and becomes 65. Digits and
// hyphens in keywords are left as they are.
std::string Upper(std::string aText) {
  std::transform(aText.begin(), aText.end(), aText.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  return aText;
}

// The keyword member of the value area: every keyword enumeration is one byte
// at its start.
int KeywordMember(const TSVGEnumeration& aValue) { return *reinterpret_cast<const uint8_t*>(&aValue.Integer); }

}  // namespace

// Takes each value through up to three readings of the text its writer produced: case-sensitive,
// upper-cased with a case-insensitive parser, and through the dispatcher.
TEST(KeywordReaders, EveryWrittenKeywordReadsBack) {
  for (const KeywordCase& c : Cases()) {
    for (int value = 0; value < c.ValueCount; ++value) {
      std::string text;
      // The writers raise for values that have no keyword, which lets the loop cover the full
      // range without a list of gaps.
      try {
        text = c.Write(value);
      } catch (const Exception&) {
        continue;  // a value without a keyword (goBoth, ouUndefined, ...)
      }
      const std::string context = std::string(c.Name) + " " + text;
      // No value in the loop is -1, so a result that was never stored cannot pass for a correct
      // one.
      int read = -1;
      TSVGStringParser exact(text, true, false);
      // Write-only keywords must be refused, and the remaining readings are skipped for them since
      // they expect success.
      if (IsWriteOnly(c.Name, value)) {
        EXPECT_FALSE(c.Read(exact, read)) << context;
        continue;
      }
      ASSERT_TRUE(c.Read(exact, read)) << context;
      EXPECT_EQ(read, value) << context;
      // The whole text has to be consumed; a shorter keyword that matches the beginning would
      // leave something behind.
      EXPECT_TRUE(exact.AtEnd()) << context;

      // Under a case-insensitive parser any letter case reads the same.
      TSVGStringParser anyCase(Upper(text), false, false);
      // Reset, so that the value from the first reading cannot satisfy the check of the second.
      read = -1;
      ASSERT_TRUE(c.Read(anyCase, read)) << context;
      EXPECT_EQ(read, value) << context;

      // For these entries the test ends with the direct reader and tries no dispatch.
      if (c.DataType == adtUnknown) continue;
      TSVGEnumeration e;
      // The data type has to be set before the call, because ReadEnumeration chooses its reader by
      // it. The call must also leave it unchanged.
      e.FDataType = c.DataType;
      TSVGStringParser dispatched(text, true, false);
      ASSERT_TRUE(dispatched.ReadEnumeration(e)) << context;
      EXPECT_EQ(e.FDataType, c.DataType) << context;
      // The result is fetched as a raw byte because the named member differs from type to type.
      EXPECT_EQ(KeywordMember(e), value) << context;
    }
  }
}

// Where one keyword begins another, the longer one has to win: alternate-reverse must not be read
// as alternate with -reverse left over, nor pre-wrap as pre. Aliases map to an existing value, so
// vertical-rl reads as wmTbRl just like tb-rl.
TEST(KeywordReaders, PrefixesAliasesAndTrailingText) {
  const struct {
    const char* Reader;
    const char* Text;
    int Value;
    const char* Rest;
  } cases[] = {
      {"AnimationDirection", "alternate-reverse", adAlternateReverse, ""},
      {"AnimationDirection", "alternate", adAlternate, ""},
      {"FontWeight", "bolder", sfwBolder, ""},
      {"FontSizeMode", "smaller", fsSmaller, ""},
      {"FontSizeMode", "larger", fsLarger, ""},
      {"FontSizeMode", "xx-small", fsXXSmall, ""},
      {"WhiteSpace", "pre-wrap", wsPreWrap, ""},
      {"WhiteSpace", "pre-line", wsPreLine, ""},
      {"WhiteSpace", "preserve", wsPre, ""},    // the xml:space keywords
      {"WhiteSpace", "default", wsNormal, ""},
      {"ColorSpace", "auto", csLinear, ""},
      {"PointerEvents", "visibleStroke", peVisibleStroke, ""},
      {"WritingMode", "tb-rl", wmTbRl, ""},
      {"WritingMode", "vertical-rl", wmTbRl, ""},
      {"WritingMode", "vertical-lr", wmTb, ""},
      {"WritingMode", "horizontal-tb", wmLrTb, ""},
      {"LengthAdjust", "spacingAndGlyphs", laSpacingAndGlyphs, ""},
      // The match is a prefix match: what follows stays unread.
      {"FillRule", "nonzeroX", frNonZero, "X"},
      {"StrokeJoin", "round;", sjRound, ";"},
      {"Boolean", "true false", 1, " false"},
  };
  for (const auto& c : cases) {
    TSVGStringParser parser(c.Text, true, false);
    int value = -1;
    ASSERT_TRUE(Case(c.Reader).Read(parser, value)) << c.Reader << " " << c.Text;
    EXPECT_EQ(value, c.Value) << c.Reader << " " << c.Text;
    // Readers do not ask for a word boundary, so callers have to inspect what is left: nonzeroX
    // succeeds and leaves X.
    EXPECT_EQ(parser.RemainderToString(), c.Rest) << c.Reader << " " << c.Text;
  }
}

// Covers incomplete keywords, wrong letter case, unknown words and leading blanks. Numeric weights
// need more than the usual prefix match: 7000 begins with 700, yet must fail instead of leaving a
// 0 behind.
TEST(KeywordReaders, InvalidInputs) {
  const struct {
    const char* Reader;
    const char* Text;
  } cases[] = {
      {"FillRule", ""},
      {"FillRule", "even"},
      {"FillRule", "EvenOdd"},  // the parser is case-sensitive here
      {"Boolean", "yes"},
      {"Boolean", "1"},
      {"FontWeight", "all"},
      {"FontWeight", "950"},
      {"FontWeight", "1000"},  // a longer number, not 100 followed by text
      {"FontWeight", "7000"},
      {"TextDecoration", "blink"},
      {"GlyphOrientation", "x"},
      {"StrokeCap", " round"},  // no white space is skipped
      {"WritingMode", "l"},
      {"CompositeOperator", "i"},
      {"FontStretch", "ultra"},
      {"ObjectUnits", "userSpace"},
      {"ColorComponent", "r"},
      {"BaselineShiftMode", "middle"},
      {"TransformType", "matrix"},
      {"AnimationPlayState", "stopped"},
  };
  for (const auto& c : cases) {
    TSVGStringParser parser(c.Text, true, false);
    int value = -1;
    EXPECT_FALSE(Case(c.Reader).Read(parser, value)) << c.Reader << " " << c.Text;
    EXPECT_EQ(value, -1) << c.Reader << " " << c.Text;
    // A failed read must not move the position, so that another reader can try the same text.
    EXPECT_EQ(parser.GetPos(), 0) << c.Reader << " " << c.Text;
  }
}

// This reader always succeeds here: none gives dpNone and any other word dpOther, even an empty
// one. It consumes the word up to a semicolon or blank, hyphens included, so inline-block;fill:red
// leaves ;fill:red.
TEST(KeywordReaders, DisplayReadsAnyWord) {
  const struct {
    const char* Text;
    TSVGDisplay Value;
    const char* Rest;
  } cases[] = {
      {"none", dpNone, ""},
      {"inline", dpOther, ""},
      {"inline-block;fill:red", dpOther, ";fill:red"},
      {"block other", dpOther, " other"},
      {"", dpOther, ""},
  };
  for (const auto& c : cases) {
    TSVGStringParser parser(c.Text, true, false);
    // Starts from dpNone, so each expected dpOther must really have been stored by the reader.
    TSVGDisplay value = dpNone;
    EXPECT_TRUE(parser.ReadDisplay(value)) << c.Text;
    EXPECT_EQ(value, c.Value) << c.Text;
    EXPECT_EQ(parser.RemainderToString(), c.Rest) << c.Text;
  }
}

// Both readers accept either a keyword or a dimension and fill a record with the two parts.
TEST(KeywordReaders, BaselineShiftAndSpacing) {
  // A keyword sets its mode and makes the dimension undefined, while a number sets bsValue and
  // keeps its unit. A comma and blanks before a number are skipped, so a comma followed by 5 reads
  // as 5.
  const struct {
    const char* Text;
    bool Ok;
    TSVGBaseLineShiftMode Mode;
    TSVGDimension Value;
  } shifts[] = {
      {"-3px", true, bsValue, SVGDim(-3, dimPx)},
      {"20%", true, bsValue, SVGDim(20, dimPerc)},
      {", 5", true, bsValue, SVGDim(5)},
      {"super", true, bsSuper, SVGDimUndefined()},
      {"sub", true, bsSub, SVGDimUndefined()},
      {"baseline", true, bsBaseLine, SVGDimUndefined()},
      {"middle", false, bsBaseLine, SVGDim(7)},
      {"-", false, bsBaseLine, SVGDim(7)},
  };
  for (const auto& c : shifts) {
    TSVGStringParser parser(c.Text, true, false);
    // The 7 shows whether the record was touched. It must survive a failed read, and for baseline,
    // whose mode equals the starting mode, its disappearance is the proof that the record was
    // written.
    TSVGBaselineShift value = TSVGBaselineShift::Init(bsBaseLine, SVGDim(7));
    EXPECT_EQ(parser.ReadBaselineShift(value), c.Ok) << c.Text;
    EXPECT_EQ(value.Mode, c.Mode) << c.Text;
    EXPECT_TRUE(TSVGDimension::IsEqual(value.Value, c.Value)) << c.Text;
  }

  // The word normal sets the flag together with a zero space; a dimension clears the flag, and
  // negative values are allowed.
  const struct {
    const char* Text;
    bool Ok;
    bool Normal;
    TSVGDimension Space;
  } spacings[] = {
      {"normal", true, true, SVGDimZero()},
      {"2px", true, false, SVGDim(2, dimPx)},
      {"-0.1em", true, false, SVGDim(-0.1, dimEm)},
      {"wide", false, false, SVGDim(9)},
  };
  for (const auto& c : spacings) {
    TSVGStringParser parser(c.Text, true, false);
    // Starts from a space of 9 that no valid case expects, so the rejected word wide must leave
    // exactly this record behind.
    TSVGSpacing value = TSVGSpacing::Init(false, SVGDim(9));
    EXPECT_EQ(parser.ReadSpacing(value), c.Ok) << c.Text;
    EXPECT_EQ(value.Normal, c.Normal) << c.Text;
    EXPECT_TRUE(TSVGDimension::IsEqual(value.Space, c.Space)) << c.Text;
  }
}

// Covers the branches of ReadEnumeration that the keyword table cannot, because their results are
// numbers or records, or because the text is accepted without a keyword.
TEST(KeywordReaders, DispatcherReadsRecordsAndSpecialTypes) {
  // Sets the type and parses the text from its start with a new parser. The same record is reused
  // from call to call, so after each one only the member that belongs to the type just read is
  // examined.
  auto read = [](TSVGAttrDataType aType, const char* aText, TSVGEnumeration& aValue) {
    aValue.FDataType = aType;
    TSVGStringParser parser(aText, true, false);
    return parser.ReadEnumeration(aValue);
  };
  TSVGEnumeration e;
  // A blank before an integer is skipped, unlike one before a keyword such as round.
  ASSERT_TRUE(read(adtInteger, " -42", e));
  EXPECT_EQ(e.Integer, -42);
  ASSERT_TRUE(read(adtColorMatrix, "hueRotate", e));
  EXPECT_EQ(e.ColorMatrixType, cmHueRotate);
  ASSERT_TRUE(read(adtBaselineShift, "super", e));
  EXPECT_EQ(e.BaselineShift.Mode, bsSuper);
  ASSERT_TRUE(read(adtSpacing, "3px", e));
  EXPECT_TRUE(TSVGDimension::IsEqual(e.Spacing.Space, SVGDim(3, dimPx)));
  ASSERT_TRUE(read(adtMarkerOrient, "auto-start-reverse", e));
  EXPECT_EQ(e.MarkerOrient.MarkerOrientType, motAutoStartReverse);
  ASSERT_TRUE(read(adtPreserveAspectRatio, "xMinYMax slice", e));
  EXPECT_TRUE(e.PreserveAspectRatio.IsEqual(TSVGPreserveAspectRatio::Init(false, arXMinYMax, arSlice)));
  ASSERT_TRUE(read(adtEnableBackground, "new", e));
  EXPECT_EQ(e.EnableBackground.Mode, ebNew);

  // A string is not read at all; types without a keyword reader fail.
  TSVGStringParser stringParser("anything", true, false);
  e.FDataType = adtString;
  // Success here means only that the type is acceptable. The position stays at 0, so the text
  // itself is still there for the caller to take.
  EXPECT_TRUE(stringParser.ReadEnumeration(e));
  EXPECT_EQ(stringParser.GetPos(), 0);
  // The three animation types are in this list because center is not one of their keywords; given
  // their own keywords they succeed further down. For the remaining types the text makes no
  // difference to the point being tested.
  for (TSVGAttrDataType type : {adtTextAlign, adtAnimationDirection, adtAnimationFillMode, adtAnimationPlayState,
                                adtUnknown, adtColor, adtDimension}) {
    EXPECT_FALSE(read(type, "center", e)) << static_cast<int>(type);
  }
  // A type that has a reader still fails on text that does not fit it, so an unknown fill rule is
  // reported and not replaced by a default.
  EXPECT_FALSE(read(adtInteger, "x", e));
  EXPECT_FALSE(read(adtFillRule, "winding", e));

  // Free text and the CSS animation keywords are valid values, so a valid
  // style declaration such as "animation-direction: alternate" is kept.
  EXPECT_TRUE(read(adtStringList, "a b c", e));
  EXPECT_TRUE(read(adtUnicodeString, "\xE2\x82\xAC", e));
  EXPECT_TRUE(read(adtAnimationDirection, "alternate-reverse", e));
  EXPECT_TRUE(read(adtAnimationFillMode, "both", e));
  EXPECT_TRUE(read(adtAnimationPlayState, "paused", e));
  // Accepting the animation types does not mean accepting any word: one that is not a play state
  // still fails.
  EXPECT_FALSE(read(adtAnimationPlayState, "sideways", e));
}
