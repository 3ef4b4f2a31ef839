/*
 * Checks the parser's readers for transform lists and related geometry values: matrices, transform
 * origins, aspect ratios, clip rectangles, background modes and marker orientation. Transform
 * texts go through ReadList, and the items are compared by type, by stored dimension or by the
 * matrix they produce. The tests pin how far a reader tolerates odd input: some texts end a list
 * quietly, others make the read fail, and with parser exceptions on a missing number throws. One
 * test sends a written list back through the reader, so writer and reader must agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Common/Core/StringParser.h"
#include "Common/Core/Types.h"
#include "Common/Core/ValueRecords.h"
#include "Common/Core/ValueWriters.h"

using namespace vekt;

namespace {

constexpr double kPi = std::numbers::pi;

// Keeps the return value next to the items, since a failed read can still deliver the items before
// the failure.
struct ListResult {
  bool Ok = false;
  std::vector<TSVGTransform> Items;
};

// Reads with case-sensitive names and exceptions off, so errors show only in Ok and in the items.
ListResult ReadList(const std::string& aText) {
  TSVGStringParser parser(aText, true, false);
  ListResult result;
  result.Items.resize(3);  // the reader must empty the output first
  result.Ok = parser.ReadTransformList(result.Items);
  return result;
}

// Compares element by element with a tolerance, because angles pass through degree conversion and
// trigonometry. The context names the text being tested, and the indices are printed from 1.
void ExpectMatrixNear(const TSVGMatrix& aActual, const TSVGMatrix& aExpected, const std::string& aContext) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(aActual.M(r, c), aExpected.M(r, c), 1e-12) << aContext << " m" << r + 1 << c + 1;
}

// Compares value and unit through IsEqual. The result is a plain bool, so a failure message does
// not show the two dimensions.
bool SameDim(const TSVGDimension& a, const TSVGDimension& b) { return TSVGDimension::IsEqual(a, b); }

}  // namespace

TEST(TransformReader, EveryKindGivesItsMatrix) {
  // Matrices are given row by row and act on row vectors: matrix(a b c d e f) fills the rows (a b
  // 0), (c d 0) and (e f 1), with the translation at the bottom. A missing y is 0 for translate,
  // but repeats the first value for scale and for the centre of rotate, so rotate(45 5) turns
  // about (5, 5). Plain angles are degrees, and 100grad equals 90 degrees.
  const struct {
    const char* Text;
    TSVGTransformType Type;
    TSVGMatrix Matrix;
  } cases[] = {
      {"matrix(1,0,0,1,10,20)", ttMatrix, TSVGMatrix::CreateTranslation(10, 20)},
      {"matrix(2 0.5 -1 3 4 5)", ttMatrix, {2, 0.5, 0, -1, 3, 0, 4, 5, 1}},
      {"translate(3 4)", ttTranslate, TSVGMatrix::CreateTranslation(3, 4)},
      {"translate(3)", ttTranslate, TSVGMatrix::CreateTranslation(3, 0)},
      {"translateX(3)", ttTranslate, TSVGMatrix::CreateTranslation(3, 0)},
      {"translateY(4)", ttTranslate, TSVGMatrix::CreateTranslation(0, 4)},
      {"scale(2)", ttScale, TSVGMatrix::CreateScaling(2, 2)},
      {"scale(2,3)", ttScale, TSVGMatrix::CreateScaling(2, 3)},
      {"scaleX(2)", ttScale, TSVGMatrix::CreateScaling(2, 1)},
      {"scaleY(3)", ttScale, TSVGMatrix::CreateScaling(1, 3)},
      {"rotate(90)", ttRotate, TSVGMatrix::CreateRotation(kPi / 2)},
      {"rotate(0.5turn)", ttRotate, TSVGMatrix::CreateRotation(kPi)},
      {"rotate(100grad)", ttRotate, TSVGMatrix::CreateRotation(kPi / 2)},
      {"rotate(1rad)", ttRotate, TSVGMatrix::CreateRotation(1)},
      {"rotate(90 10 20)", ttRotatePoint, TSVGMatrix::CreateRotation(kPi / 2, 10, 20)},
      {"rotate(45 5)", ttRotatePoint, TSVGMatrix::CreateRotation(kPi / 4, 5, 5)},
      {"skewX(30)", ttSkewX, TSVGMatrix::CreateSkewX(kPi / 6)},
      {"skewX(30deg)", ttSkewX, TSVGMatrix::CreateSkewX(kPi / 6)},
      {"skewY(45)", ttSkewY, TSVGMatrix::CreateSkewY(kPi / 4)},
  };
  for (const auto& c : cases) {
    const ListResult r = ReadList(c.Text);
    ASSERT_TRUE(r.Ok) << c.Text;
    ASSERT_EQ(r.Items.size(), 1u) << c.Text;
    EXPECT_EQ(r.Items[0].FTransformType, c.Type) << c.Text;
    ExpectMatrixNear(r.Items[0].CalcMatrix(nullptr), c.Matrix, c.Text);
  }
}

TEST(TransformReader, ListsAndSeparators) {
  const ListResult two = ReadList("translate(10) rotate(45 5)");
  ASSERT_TRUE(two.Ok);
  ASSERT_EQ(two.Items.size(), 2u);
  EXPECT_TRUE(SameDim(two.Items[0].FX, SVGDim(10)));
  EXPECT_TRUE(SameDim(two.Items[0].FY, SVGDim(0)));
  EXPECT_EQ(two.Items[1].FTransformType, ttRotatePoint);
  // Angles are stored in radians, whatever unit the text used.
  EXPECT_DOUBLE_EQ(two.Items[1].FAngle, kPi / 4);
  EXPECT_TRUE(SameDim(two.Items[1].FX, SVGDim(5)));
  EXPECT_TRUE(SameDim(two.Items[1].FY, SVGDim(5)));

  // The same list however it is separated; the last item acts first.
  const TSVGMatrix expected = TSVGMatrix::Multiply(TSVGMatrix::CreateScaling(3, 3), TSVGMatrix::CreateTranslation(1, 2));
  // Commas and white space between items are optional, and doubled or trailing commas are skipped.
  // With this list the point (1, 1) is first scaled to (3, 3) and then moved to (4, 5).
  for (const char* text : {"translate(1,2)scale(3)", "translate(1 , 2),scale(3)",
                           " \n\ttranslate( 1  2 ) ,\r\n scale( 3 ) ", "translate(1,2),,scale(3,)"}) {
    const ListResult r = ReadList(text);
    ASSERT_TRUE(r.Ok) << text;
    ASSERT_EQ(r.Items.size(), 2u) << text;
    ExpectMatrixNear(CalcMatrixFromTransformList(r.Items, nullptr), expected, text);
  }
  // Units travel with the lengths.
  const ListResult units = ReadList("translate(1em 2%) translateY(3px)");
  ASSERT_EQ(units.Items.size(), 2u);
  EXPECT_TRUE(SameDim(units.Items[0].FX, SVGDim(1, dimEm)));
  EXPECT_TRUE(SameDim(units.Items[0].FY, SVGDim(2, dimPerc)));
  // The axis that translateY does not name becomes zero in the unit of the given length, hence 0px
  // and not a bare 0.
  EXPECT_TRUE(SameDim(units.Items[1].FX, SVGDim(0, dimPx)));
  EXPECT_TRUE(SameDim(units.Items[1].FY, SVGDim(3, dimPx)));
}

// Covers texts that yield fewer items than they seem to contain and still count as read. A
// function without arguments is skipped, whereas an unknown name with arguments stops the list
// because its arguments stay unread.
TEST(TransformReader, MissingAndUnknownParts) {
  const struct {
    const char* Text;
    std::vector<TSVGTransformType> Types;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"translate() scale(2)", {ttScale}},  // no arguments: nothing added, the list goes on
      {"rotate() scale() skewX(5)", {ttSkewX}},
      {"Translate(5) scale(2)", {}},  // names are case-sensitive; the list ends
      {"scale(2) Translate(5) scale(3)", {ttScale}},
      {"foo() scale(2)", {ttScale}},
      {"foo(1 2) scale(2)", {}},  // the unread arguments end the list
      {"scale(2) garbage", {ttScale}},
      {"scale(2", {ttScale}},  // a missing ")" is tolerated
      // White space before ")" does not end the list.
      {"rotate(45 ) scale(2)", {ttRotate, ttScale}},
      {"matrix(1 0 0 1 0 0 ) skewY(3)", {ttMatrix, ttSkewY}},
  };
  for (const auto& c : cases) {
    const ListResult r = ReadList(c.Text);
    // Ok is true for every row, including those that stop at garbage. A caller cannot learn from
    // the result that part of the text was ignored.
    EXPECT_TRUE(r.Ok) << c.Text;
    std::vector<TSVGTransformType> types;
    for (const TSVGTransform& t : r.Items) types.push_back(t.FTransformType);
    EXPECT_EQ(types, c.Types) << c.Text;
  }
  // Missing matrix numbers are 0 when exceptions are off.
  const ListResult partial = ReadList("matrix(1 2)");
  ASSERT_EQ(partial.Items.size(), 1u);
  // The two numbers that were read fill the first row; the last column stays 0, 0, 1 because the
  // text never supplies it.
  EXPECT_TRUE(partial.Items[0].FMatrix.IsEqual({1, 2, 0, 0, 0, 0, 0, 0, 1}));
}

// An argument that is present but unreadable makes the read fail, unlike an absent one. The item
// being read is not added, and the scale before it stays in the list. This also holds for an
// optional second argument, as in scale(3 -).
TEST(TransformReader, FailingArgumentsKeepEarlierItems) {
  for (const char* text : {"scale(2) translate(1e+)", "scale(2) skewX(x)", "scale(2) translateX(-)",
                           "scale(2) rotate(30 .)", "scale(2) scale(3 -)"}) {
    const ListResult r = ReadList(text);
    EXPECT_FALSE(r.Ok) << text;
    ASSERT_EQ(r.Items.size(), 1u) << text;
    EXPECT_EQ(r.Items[0].FTransformType, ttScale) << text;
  }
}

TEST(TransformReader, MissingNumbersRaiseWithExceptionsOn) {
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"matrix(1,2)", "Error parsing string, Number expected. at 10 (matrix(1,2))"},
      {"scaleX()", "Error parsing string, Number expected. at 7 (scaleX())"},
      {"scale(2) scaleY(x)", "Error parsing string, Number expected. at 16 (scale(2) scaleY(x)"},
  };
  for (const auto& c : cases) {
    TSVGStringParser parser(c.Text, true, true);
    std::vector<TSVGTransform> items;
    try {
      parser.ReadTransformList(items);
      // Reached only if nothing was thrown, so a reader that silently accepts the text fails here.
      ADD_FAILURE() << "no exception for " << c.Text;
    } catch (const ESvgParserException& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  // With exceptions off the message is only recorded.
  TSVGStringParser quiet("scaleX()", true, false);
  std::vector<TSVGTransform> items;
  // The read succeeds despite the missing number, so the recorded message is the only trace of it.
  EXPECT_TRUE(quiet.ReadTransformList(items));
  EXPECT_EQ(quiet.GetExceptionMsg(), "Error parsing string, Number expected. at 7 (scaleX())");
}

// Round trip through ConvertTransform. The combined matrices are compared instead of the items,
// which leaves the writer free in its spelling but requires enough digits to reproduce kPi / 3
// within the tolerance.
TEST(TransformReader, WrittenListsReadBack) {
  TSVGTransform a, b, c, d;
  // Mixes a px length with a unitless one, so the writer has to keep or drop the unit for each
  // value separately.
  a.SetTranslate(SVGDim(1.5, dimPx), SVGDim(-2));
  b.SetRotate(kPi / 3, SVGDim(4), SVGDim(5));
  c.SetScale(0.25, 4);
  d.SetMatrix({1, 2, 0, 3, 4, 0, 5, 6, 1});
  const TSVGTransformList list = {a, b, c, d};
  const ListResult r = ReadList(ConvertTransform(list));
  ASSERT_TRUE(r.Ok);
  ASSERT_EQ(r.Items.size(), list.size());
  ExpectMatrixNear(CalcMatrixFromTransformList(r.Items, nullptr), CalcMatrixFromTransformList(list, nullptr),
                   ConvertTransform(list));
}

// ReadMatrix takes six bare numbers with mixed separators and no surrounding parentheses, and adds
// the fixed last column.
TEST(GeometryReaders, Matrix) {
  TSVGStringParser parser("1 2,3 , 4 5 6", true, false);
  EXPECT_TRUE(parser.ReadMatrix().IsEqual({1, 2, 0, 3, 4, 0, 5, 6, 1}));
}

TEST(GeometryReaders, TransformOrigin) {
  // Keywords are percentages: left and top are 0, center is 50, right and bottom are 100.
  const TSVGDimension p0 = SVGDim(0, dimPerc), p50 = SVGDim(50, dimPerc), p100 = SVGDim(100, dimPerc);
  const struct {
    const char* Text;
    bool Ok;
    TSVGDimension X;
    // An axis the text leaves out is 50%. Keywords choose their own axis, so "top 10px" gives y =
    // 0% and hands the length to x. A third number is accepted without being stored, and z stays
    // 0px. On failure the part already read remains: "left foo" keeps x at 0%.
    TSVGDimension Y;
  } cases[] = {
      {"", true, p50, p50},
      {"right bottom", true, p100, p100},
      {"bottom right", true, p100, p100},
      {"left 10px", true, p0, SVGDim(10, dimPx)},
      {"10px top", true, SVGDim(10, dimPx), p0},
      {"top 10px", true, SVGDim(10, dimPx), p0},
      {"center", true, p50, p50},
      {"center top", true, p50, p0},
      {"left center", true, p0, p50},
      {" 20%\t30PX ", true, SVGDim(20, dimPerc), SVGDim(30, dimPx)},  // units in any case
      {"1 2 3", true, SVGDim(1), SVGDim(2)},
      {"foo", false, p50, p50},
      {"left foo", false, p0, p50},
  };
  for (const auto& c : cases) {
    TSVGStringParser parser(c.Text, true, false);
    TSVGTransformOrigin origin;
    EXPECT_EQ(parser.ReadTransformOrigin(origin), c.Ok) << c.Text;
    EXPECT_TRUE(SameDim(origin.FXValue, c.X)) << c.Text;
    EXPECT_TRUE(SameDim(origin.FYValue, c.Y)) << c.Text;
    EXPECT_TRUE(SameDim(origin.FZValue, SVGDim(0, dimPx))) << c.Text;
  }
}

// Parts that are absent take fixed values: no defer, and meet when the second word is missing.
// Alignment names encode x first and then y.
TEST(GeometryReaders, PreserveAspectRatio) {
  const struct {
    const char* Text;
    bool Defer;
    TSVGAspectRatioAlign Align;
    TSVGAspectRatioMeetOrSlice MeetOrSlice;
  } cases[] = {
      {"", false, arNone, arMeet},
      {"none", false, arNone, arMeet},
      {"defer xMidYMid slice", true, arXMidYMid, arSlice},
      {"xMaxYMin meet", false, arXMaxYMin, arMeet},
      {"  xMinYMax \t slice", false, arXMinYMax, arSlice},
      {"xMinYMin", false, arXMinYMin, arMeet},
      {"xMidYMin", false, arXMidYMin, arMeet},
      {"xMinYMid", false, arXMinYMid, arMeet},
      {"xMaxYMid", false, arXMaxYMid, arMeet},
      {"xMidYMax", false, arXMidYMax, arMeet},
      {"xMaxYMax slice", false, arXMaxYMax, arSlice},
  };
  for (const auto& c : cases) {
    TSVGStringParser parser(c.Text, true, false);
    // Starts from the default setting; the reader has to overwrite it, and empty text gives arNone
    // with arMeet.
    TSVGPreserveAspectRatio value = TSVGPreserveAspectRatio::InitDefault();
    EXPECT_TRUE(parser.ReadPreserveAspectRatio(value)) << c.Text;
    EXPECT_TRUE(value.IsEqual(TSVGPreserveAspectRatio::Init(c.Defer, c.Align, c.MeetOrSlice))) << c.Text;
  }
}

// The reader delivers four sides whatever the outcome, in the order of the text, with an undefined
// dimension standing for auto. When a side is unreadable, it and the following ones stay undefined
// while earlier ones keep their values.
TEST(GeometryReaders, ClipRect) {
  const TSVGDimension u = SVGDimUndefined();
  const struct {
    const char* Text;
    bool Ok;
    std::vector<TSVGDimension> Sides;
  } cases[] = {
      {"auto", true, {u, u, u, u}},
      {"inherit", true, {u, u, u, u}},
      {"", true, {u, u, u, u}},
      {"rect(1px, auto, 3px, 4px)", true, {SVGDim(1, dimPx), u, SVGDim(3, dimPx), SVGDim(4, dimPx)}},
      {"rect (1 2 3 4)", true, {SVGDim(1), SVGDim(2), SVGDim(3), SVGDim(4)}},
      {"rect(auto,auto,auto,auto)", true, {u, u, u, u}},
      {"rect(1px, x, 3px, 4px)", false, {SVGDim(1, dimPx), u, u, u}},
  };
  for (const auto& c : cases) {
    TSVGStringParser parser(c.Text, true, false);
    std::vector<TSVGDimension> sides;
    EXPECT_EQ(parser.ReadClipRect(sides), c.Ok) << c.Text;
    ASSERT_EQ(sides.size(), 4u) << c.Text;
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(SameDim(sides[i], c.Sides[i])) << c.Text << " side " << i;
  }
}

TEST(GeometryReaders, EnableBackground) {
  // One record serves the three reads in turn. The final check depends on this: the mode set by
  // the second read must survive the third, failing one.
  TSVGEnableBackground value;
  TSVGStringParser accumulate("accumulate", true, false);
  ASSERT_TRUE(accumulate.ReadEnableBackground(value));
  EXPECT_EQ(value.Mode, ebAccumulate);

  TSVGStringParser withRegion("new 0 0 100 100", true, false);
  ASSERT_TRUE(withRegion.ReadEnableBackground(value));
  EXPECT_EQ(value.Mode, ebNew);
  EXPECT_TRUE(value.Region.IsUndefined());

  TSVGStringParser other("old", true, false);
  EXPECT_FALSE(other.ReadEnableBackground(value));
  EXPECT_EQ(value.Mode, ebNew);  // unchanged
}

// auto-start-reverse must not be cut short to auto, which the empty remainder confirms. Numbers
// end up in degrees, so 0.5turn is 0.5 * 360 = 180 and 1rad is about 57.3.
TEST(GeometryReaders, MarkerOrient) {
  const struct {
    const char* Text;
    bool Ok;
    TSVGMarkerOrientType Type;
    double Angle;
    const char* Rest;
  } cases[] = {
      {"auto", true, motAuto, 0, ""},
      {"auto-start-reverse", true, motAutoStartReverse, 0, ""},
      {"45", true, motAngle, 45, ""},
      {" -30.5", true, motAngle, -30.5, ""},
      // Angle units are converted to degrees.
      {"45deg", true, motAngle, 45, ""},
      {"0.5turn", true, motAngle, 180, ""},
      {"100grad", true, motAngle, 90, ""},
      {"1rad", true, motAngle, 180 / kPi, ""},
      {"45px", true, motAngle, 45, "px"},  // not an angle unit: left unread
      {"x", false, motAngle, 0, nullptr},
  };
  for (const auto& c : cases) {
    TSVGStringParser parser(c.Text, true, false);
    TSVGMarkerOrient value = TSVGMarkerOrient::Init(motAngle, 0);
    EXPECT_EQ(parser.ReadMarkerOrient(value), c.Ok) << c.Text;
    // The failing row has a null Rest, so the comparison with the remainder below must not be
    // reached.
    if (!c.Ok) continue;
    EXPECT_EQ(value.MarkerOrientType, c.Type) << c.Text;
    EXPECT_NEAR(value.Angle, c.Angle, 1e-12) << c.Text;
    EXPECT_EQ(parser.RemainderToString(), c.Rest) << c.Text;
  }
}
