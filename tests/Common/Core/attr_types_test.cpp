/*
 * Checks the lookups from an attribute name to its attribute type and data type, and from an
 * attribute type to its initial value. Fixed rows cover spelling, case and prefix rules, and a
 * walk over the whole name table then checks that the lookups agree with it. Each lookup reports
 * success as its result and writes through an output argument, so the tests look at both.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "Common/Core/AttrTypes.h"

using namespace vekt;

namespace {

// A namespace prefix up to the first colon may be skipped, so "svg:unicode-bidi" is found, while
// "a:b:fill" still leaves "b:fill" and fails. A mere beginning or extension of a name, such as
// "fil" or "fills", does not match.
TEST(AttrTypesTest, NameLookups) {
  struct Case {
    const char* Name;
    bool CaseSensitive;
    TSVGAttrType AttrType;       // atUnknown: not found
    TSVGAttrDataType DataType;   // adtUnknown: not found
  };
  const Case cases[] = {
      {"fill", true, atFill, adtPaint},
      {"FILL", false, atFill, adtPaint},
      {"FILL", true, atUnknown, adtUnknown},
      {"xml:space", false, atWhiteSpace, adtWhiteSpace},
      {"white-space", true, atWhiteSpace, adtWhiteSpace},
      {"svg:unicode-bidi", true, atUnicodeBidi, adtUnicodeBidi},
      {"a:b:fill", false, atUnknown, adtUnknown},  // only the first prefix goes
      {"alignment-baseline", true, atAlignmentBaseline, adtString},
      {"clip-rule", true, atClipRule, adtFillRule},
      {"clip-path", true, atClippath, adtIri},
      {"color-interpolation-filters", true, atColorInterpolationFilters, adtColorSpace},
      {"animation-duration", true, atAnimationDuration, adtInteger},
      {"animation-delay", true, atAnimationDelay, adtInteger},
      {"animation-timing-function", true, atAnimationTimingFunction, adtInteger},
      {"animation-play-state", true, atAnimationPlayState, adtAnimationPlayState},
      {"stroke-dasharray", true, atStrokeDashArray, adtDimArray},
      {"onmouseout", true, atOnMouseOut, adtString},
      {"transform-box", true, atTransformBox, adtTransformBox},
      {"word-spacing", true, atUnknown, adtUnknown},
      {"fil", true, atUnknown, adtUnknown},
      {"fills", true, atUnknown, adtUnknown},
      {"", false, atUnknown, adtUnknown},
      {"fill:", false, atUnknown, adtUnknown},
      {"a-very-long-name-that-is-not-an-attribute-at-all", false, atUnknown, adtUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSVGAttrType attrType = atUnknown;
    // The expected result is derived from the row: atUnknown in the table stands for a failed
    // lookup, so no separate flag is needed.
    EXPECT_EQ(TryConvertAttrType(c.Name, c.CaseSensitive, attrType), c.AttrType != atUnknown);
    EXPECT_EQ(attrType, c.AttrType);
    TSVGAttrDataType dataType = adtUnknown;
    EXPECT_EQ(TryConvertAttrDataType(c.Name, c.CaseSensitive, dataType),
              c.DataType != adtUnknown);
    EXPECT_EQ(dataType, c.DataType);
  }
}

// An empty initial value is not the same as having none: atFontFamily is found with "", whereas
// atOnClick is not found. Callers have to go by the result, not by an empty string.
TEST(AttrTypesTest, InitialValues) {
  struct Case {
    TSVGAttrType AttrType;
    bool Found;
    const char* Value;
  };
  const Case cases[] = {
      {atStrokeWidth, true, "1px"},
      {atStrokeMiterLimit, true, "4"},
      {atTransformOrigin, true, "50% 50%"},
      {atDisplay, true, "inline"},
      {atLightingColor, true, "white"},
      {atPointerEvents, true, "visiblePainted"},
      {atFontFamily, true, ""},
      {atMarkerStart, true, ""},
      {atColorProfile, true, "auto"},
      {atGlyphOrientationHorizontal, true, "0"},
      {atWordSpacing, true, "normal"},
      {atUnknown, false, ""},
      {atWhiteSpace, false, ""},
      {atSystemLanguage, false, ""},
      {atOnClick, false, ""},
      {static_cast<TSVGAttrType>(200), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.AttrType));
    // Filled beforehand so that a failed lookup is seen to empty the output instead of leaving old
    // text in it.
    std::string value = "stale";
    EXPECT_EQ(TryGetAttrDefault(c.AttrType, value), c.Found);
    EXPECT_EQ(value, c.Value);
  }
}

// Every property a name reaches has an initial value except white-space and
// the event attributes, and every name is also found written upper-case.
TEST(AttrTypesTest, TableIsConsistent) {
  const std::set<TSVGAttrType> withoutDefault = {atWhiteSpace, atOnClick, atOnMouseDown,
                                                 atOnMouseUp, atOnMouseMove, atOnMouseOver,
                                                 atOnMouseOut};
  std::set<std::string_view> names;
  for (const TSVGAttrName& row : SVGAttrNames()) {
    SCOPED_TRACE(std::string(row.Name));
    // insert reports false for a name already present, so this fails on a duplicate row, of which
    // a lookup could only ever reach one.
    EXPECT_TRUE(names.insert(row.Name).second);
    std::string upper(row.Name);
    // toupper is undefined for negative values other than EOF, and plain char may be signed, hence
    // the cast to unsigned char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    TSVGAttrType attrType = atUnknown;
    ASSERT_TRUE(TryConvertAttrType(upper, false, attrType));
    EXPECT_EQ(attrType, row.AttrType);
    std::string value;
    // Compared in both directions: a missing default fails, and so does a default that turns up
    // for one of the exempt types.
    EXPECT_EQ(TryGetAttrDefault(row.AttrType, value), withoutDefault.count(row.AttrType) == 0);
  }
  // Counts names, not attributes, since two names may share one attribute type, as "white-space"
  // and "xml:space" do. Adding or removing a row means changing this number.
  EXPECT_EQ(names.size(), 68u);
}

}  // namespace
