/*
 * Checks the text written for SVG values, the parsing of keywords back into enums, and the small
 * builders and lookups around them. Most tests walk a table of inputs and expected results.
 * Numbers are also read back through the string parser, so writer and reader are held to the same
 * format. Unknown keywords and odd inputs are part of the contract: they give a fallback value or
 * an empty text rather than an exception. The expected strings are exact, so a change in spacing,
 * letter case or number of decimals fails here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "Common/Core/GeomUtility.h"
#include "Common/Core/StringParser.h"
#include "Common/Core/ValueRecords.h"
#include "Common/Core/ValueWriters.h"
#include "platform/rtl/StringList.h"

using namespace vekt;

namespace {

// Compares two 4 by 5 colour matrices entry by entry. The size checks use ASSERT because the loop
// would otherwise read past the end of a short array. ASSERT leaves just this helper, so the
// calling test carries on after such a failure.
void ExpectMatrixNear(const TSVGNumberArray& aActual, const TSVGNumberArray& aExpected) {
  ASSERT_EQ(aActual.size(), 20u);
  ASSERT_EQ(aExpected.size(), 20u);
  for (size_t i = 0; i < 20; ++i) EXPECT_NEAR(aActual[i], aExpected[i], 1e-12) << "entry " << i;
}

// Reads a number back the way attribute values are read.
double ReadBack(const std::string& aText) {
  TSVGStringParser parser(aText, true, false);
  double value = 0;
  EXPECT_TRUE(parser.ReadNumber(value)) << aText;
  // The whole text must be used up. A reader that stopped at the E of 1.5E-7 would return 1.5 and
  // leave the rest, which this line catches.
  EXPECT_TRUE(parser.AtEnd()) << aText;
  return value;
}

}  // namespace

TEST(ValueWriters, NumbersAreLocaleFreeAndReadBack) {
  // Exponents are written with a capital E and without a plus sign. These values have few digits,
  // so they must come back as exactly the same double.
  const struct {
    double Value;
    const char* Text;
  } cases[] = {{0, "0"},          {0.5, "0.5"},       {-0.1, "-0.1"},     {100, "100"},
               {1e20, "1E20"},    {1.5e-7, "1.5E-7"}, {123456.789, "123456.789"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertNumber(c.Value), c.Text);
    EXPECT_EQ(ReadBack(ConvertNumber(c.Value)), c.Value) << c.Text;
  }
  // 15 significant digits: what is written reads back within that precision.
  for (double v : {1.0 / 3, std::numbers::pi * 1e7, -2.0 / 7 * 1e-9}) {
    // These values have no short decimal form. Rounding to 15 digits changes a value by at most
    // 5e-15 of its size, so the allowed 1e-14 leaves a little room. The margin scales with the
    // value because the list runs from about 3e-10 to 3e7.
    EXPECT_NEAR(ReadBack(ConvertNumber(v)), v, std::fabs(v) * 1e-14) << ConvertNumber(v);
  }
}

TEST(ValueWriters, ListsAndRectangles) {
  // Plain numbers are separated by a space, lengths by a comma and a space. An empty array gives
  // an empty text.
  EXPECT_EQ(ConvertNumberArray({1, 2.5, -3}), "1 2.5 -3");
  EXPECT_EQ(ConvertNumberArray({}), "");
  EXPECT_EQ(ConvertDimArray({SVGDim(10, dimPx), SVGDim(5, dimPerc), SVGDim(2)}), "10px, 5%, 2");

  const TSVGDimension u = SVGDimUndefined();
  // With all four sides undefined the whole rectangle collapses to a single auto. With at least
  // one side set, the rect form is used and each undefined side is written as auto in its place.
  EXPECT_EQ(ConvertDimRect(TSVGDimRect::Init(u, u, u, u)), "auto");
  // Sides are written top, right, bottom, left; only left undefined.
  EXPECT_EQ(ConvertDimRect(TSVGDimRect::Init(u, SVGDim(1, dimPx), SVGDim(2, dimPx), SVGDim(3, dimPx))),
            "rect(1px, 2px, 3px, auto)");
  // Init takes left, top, right, bottom, while the text starts at the top. Left 4 therefore ends
  // up last and right 2 second.
  EXPECT_EQ(ConvertDimRect(TSVGDimRect::Init(SVGDim(4), u, SVGDim(2), u)), "rect(auto, 2, auto, 4)");
}

TEST(ValueWriters, ColoursTimesAndTransforms) {
  EXPECT_EQ(ConvertColor(0x80FF8000), "#FF8000");  // alpha is not written
  // Each channel takes two digits, so 0A keeps its leading zero. Without the padding the text
  // would be too short to be the same colour.
  EXPECT_EQ(ConvertColor(0x000A0B0C), "#0A0B0C");

  EXPECT_EQ(ConvertClockValue(1500), "1500ms");
  // -1 stands for "indefinite" in durations and repeat counts. Other durations are written in
  // whole milliseconds, and a repeat count may have a fraction.
  EXPECT_EQ(ConvertDuration(-1), "indefinite");
  EXPECT_EQ(ConvertDuration(250), "250ms");
  EXPECT_EQ(ConvertRepeatCount(-1), "indefinite");
  EXPECT_EQ(ConvertRepeatCount(2.5), "2.5");

  TSVGTransform translate, scale;
  translate.SetTranslate(SVGDim(10), SVGDim(5));
  scale.SetScale(2, 2);
  // Items are written in list order with a space between them, and each one uses its own short
  // form: the equal scale factors become scale(2).
  EXPECT_EQ(ConvertTransform({translate, scale}), "translate(10,5) scale(2)");
  EXPECT_EQ(ConvertTransform({}), "");
}

TEST(ValueWriters, FontKeywordsFromText) {
  // File types outside the known keywords give fftUnsupported, so a caller can skip such a font
  // source.
  EXPECT_EQ(ConvertFontFileType("SVG"), fftSvg);
  EXPECT_EQ(ConvertFontFileType("TrueType"), fftTrueType);
  EXPECT_EQ(ConvertFontFileType("woff"), fftUnsupported);

  EXPECT_EQ(ConvertFontStyle(std::string_view("oblique")), sfsOblique);
  // "all" is accepted for the style but not for the weight, where it falls back to normal a few
  // lines further down.
  EXPECT_EQ(ConvertFontStyle(std::string_view("all")), sfsAll);
  EXPECT_EQ(ConvertFontStyle(std::string_view("Italic")), sfsNormal);  // case-sensitive
  EXPECT_EQ(ConvertFontVariant(std::string_view("small-caps")), sfvSmallCaps);
  EXPECT_EQ(ConvertFontVariant(std::string_view("caps")), sfvNormal);
  EXPECT_EQ(ConvertFontWeight(std::string_view("700")), sfw700);
  // bolder and narrower are relative keywords with enum values of their own; they are not resolved
  // against a parent here.
  EXPECT_EQ(ConvertFontWeight(std::string_view("bolder")), sfwBolder);
  EXPECT_EQ(ConvertFontWeight(std::string_view("all")), sfwNormal);
  EXPECT_EQ(ConvertFontStretch(std::string_view("semi-expanded")), sfstSemiExpanded);
  EXPECT_EQ(ConvertFontStretch(std::string_view("narrower")), sfstNarrower);
  EXPECT_EQ(ConvertFontStretch(std::string_view("squashed")), sfstNormal);
}

TEST(ValueWriters, PaintTexts) {
  EXPECT_EQ(SVGPaintColorNone().GetAsString(), "none");
  EXPECT_EQ(SVGPaintColor(0xFFFF0000).GetAsString(), "#FF0000");
  EXPECT_EQ(SVGPaintColor(pkCurrentColor, 0).GetAsString(), "currentColor");
  // A kind outside the enum gives an empty text instead of an error.
  EXPECT_EQ((TSVGPaintColor{static_cast<TSVGPaintKind>(9), 0}.GetAsString()), "");

  const TSVGIri gradient = TSVGIri::Create("#g");
  // The reference comes first and the fallback colour after it. A fallback of none is left out
  // next to a reference, although on its own it is written as "none".
  EXPECT_EQ(SVGPaint(SVGPaintColor(0xFFFF0000), gradient).GetAsString(), "url(#g) #FF0000");
  EXPECT_EQ(SVGPaint(SVGPaintColorNone(), gradient).GetAsString(), "url(#g)");
  EXPECT_EQ(SVGPaint(SVGPaintColor(pkCurrentColor, 0), gradient).GetAsString(), "url(#g) currentColor");
  EXPECT_EQ(SVGPaint(0xFF00FF00).GetAsString(), "#00FF00");
}

TEST(ValueWriters, PaintBuilders) {
  // The colour is stored whatever the kind is: none still carries opaque black, and currentColor
  // keeps the number it was given. Code that reads Color has to look at Kind first.
  const struct {
    TSVGPaint Paint;
    TSVGPaintKind Kind;
    TAlphaColor Color;
  } cases[] = {
      {SVGPaintBlackSolid(), pkSolid, 0xFF000000},
      {SVGPaintWhiteSolid(), pkSolid, 0xFFFFFFFF},
      {SVGPaintNone(), pkNone, 0xFF000000},
      {SVGPaint(pkCurrentColor, 0x12345678), pkCurrentColor, 0x12345678},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Paint.Paint.Kind, c.Kind);
    EXPECT_EQ(c.Paint.Paint.Color, c.Color);
    EXPECT_TRUE(c.Paint.HRef.IsEmpty());
  }
  EXPECT_EQ(SVGPaintColorNone().Color, 0xFF000000u);
}

TEST(ValueWriters, KeywordRecordTexts) {
  // The mode decides and the value beside it is ignored unless the mode asks for it: normal
  // spacing hides the 4, and auto hides the angle 10. Modes outside the enum do not throw, but the
  // results differ: marker orientation writes "Invalid", rotation and font size write nothing.
  const struct {
    std::string Actual;
    const char* Expected;
  } cases[] = {
      {TSVGBaselineShift::Init(bsBaseLine, SVGDimUndefined()).GetAsString(), "baseline"},
      {TSVGBaselineShift::Init(bsSub, SVGDimUndefined()).GetAsString(), "sub"},
      {TSVGBaselineShift::Init(bsSuper, SVGDimUndefined()).GetAsString(), "super"},
      {TSVGBaselineShift::Init(bsValue, SVGDim(-3, dimPx)).GetAsString(), "-3px"},
      {TSVGSpacing::Init(true, SVGDim(4)).GetAsString(), "normal"},
      {TSVGSpacing::Init(false, SVGDim(0.5, dimEm)).GetAsString(), "0.5em"},
      {TSVGMarkerOrient::Init(motAngle, 45.5).GetAsString(), "45.5"},
      {TSVGMarkerOrient::Init(motAuto, 10).GetAsString(), "auto"},
      {TSVGMarkerOrient::Init(motAutoStartReverse, 0).GetAsString(), "auto-start-reverse"},
      {TSVGMarkerOrient::Init(static_cast<TSVGMarkerOrientType>(7), 0).GetAsString(), "Invalid"},
      {TSVGRotate::Init(rmAuto, 3).AsString(), "auto"},
      {TSVGRotate::Init(rmAutoReverse, 3).AsString(), "auto-reverse"},
      {TSVGRotate::Init(rmValue, -30).AsString(), "-30"},
      {TSVGRotate::Init(static_cast<TSVGRotationMode>(5), 1).AsString(), ""},
      {TSVGFontSize::Init(static_cast<TSVGFontSizeMode>(40), SVGDim(1)).GetAsString(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Actual, c.Expected);
}

TEST(ValueWriters, FontSizes) {
  // Points is what ConvertToDim returns for the keyword. The Size field is 12 for all of them, so
  // it says nothing about the keyword's real size. smaller, larger and initial convert to 12pt
  // because ConvertToDim is given no parent size.
  const struct {
    TSVGFontSizeMode Mode;
    const char* Text;
    double Points;
  } cases[] = {
      {fsMedium, "medium", 12},     {fsXXSmall, "xx-small", 6.9}, {fsXSmall, "x-small", 8.3},
      {fsSmall, "small", 10},       {fsLarge, "large", 14.4},     {fsXLarge, "x-large", 17.3},
      {fsXXLarge, "xx-large", 20.7}, {fsSmaller, "smaller", 12},   {fsLarger, "larger", 12},
      {fsInitial, "initial", 12},
  };
  for (const auto& c : cases) {
    const TSVGFontSize size = SVGFontSize(c.Mode);
    EXPECT_EQ(size.GetAsString(), c.Text);
    EXPECT_TRUE(TSVGDimension::IsEqual(size.Size, SVGDim(12))) << c.Text;
    EXPECT_TRUE(TSVGDimension::IsEqual(size.ConvertToDim(), SVGDim(c.Points, dimPt))) << c.Text;
  }
  EXPECT_EQ(SVGFontSize(14).GetAsString(), "14");
  EXPECT_EQ(SVGFontSize(2, dimEm).GetAsString(), "2em");
  // Keyword sizes are absolute; larger, smaller and relative lengths follow
  // the parent size.
  EXPECT_DOUBLE_EQ(SVGFontSize(fsLarge).CalcFontSize(30), 19.2);
  // larger multiplies the parent by 1.2 and smaller divides by it: 30 * 1.2 = 36 and 30 / 1.2 =
  // 25. One step up and one step down thus cancel out.
  EXPECT_DOUBLE_EQ(SVGFontSize(fsLarger).CalcFontSize(30), 36);
  EXPECT_DOUBLE_EQ(SVGFontSize(fsSmaller).CalcFontSize(30), 25);
  EXPECT_DOUBLE_EQ(SVGFontSize(150, dimPerc).CalcFontSize(10), 15);
  EXPECT_DOUBLE_EQ(SVGFontSize(2, dimEm).CalcFontSize(10), 20);
  // A plain number is taken as it is, whatever the parent size.
  EXPECT_DOUBLE_EQ(SVGFontSize(9).CalcFontSize(10), 9);
}

TEST(ValueWriters, SmallRecordBuilders) {
  const TSVGGradientPoint p3 = TSVGGradientPoint::Init(0xFF112233, 0.5, 0.25);
  EXPECT_EQ(p3.Color, 0xFF112233u);
  EXPECT_EQ(p3.Opacity, 0.5);
  // With three arguments the offset doubles as the corrected offset. The form with four arguments
  // sets the two apart.
  EXPECT_EQ(p3.CorrOffset, 0.25);
  EXPECT_EQ(TSVGGradientPoint::Init(0, 1, 0.25, 0.75).CorrOffset, 0.75);
  const TSVGTextDecorationMetrics metrics = TSVGTextDecorationMetrics::Init(-2, 1.5);
  EXPECT_EQ(metrics.Position, -2);
  EXPECT_EQ(metrics.Thickness, 1.5);
}

TEST(ValueWriters, ColourMatrices) {
  const TSVGNumberArray identity = SVGColorMatrixIdentity();
  // Four rows of five entries lie one after another, so entry row * 5 + column is addressed. The
  // diagonal is 0, 6, 12 and 18, and the fifth column holds the constant part.
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(identity[i], (i == 0 || i == 6 || i == 12 || i == 18) ? 1 : 0);
  ExpectMatrixNear(SVGColorMatrixSaturate(1), identity);
  ExpectMatrixNear(SVGColorMatrixHueRotate(0), identity);
  // The angle is in degrees. The sine of a full turn computed in doubles is not exactly 0, hence
  // the comparison with a tolerance.
  ExpectMatrixNear(SVGColorMatrixHueRotate(360), identity);

  // Saturation 0 gives the same luminance row three times.
  const TSVGNumberArray grey = SVGColorMatrixSaturate(0);
  for (size_t row = 0; row < 3; ++row) {
    // The three weights add up to 1, so a grey input keeps its brightness while colours turn grey.
    EXPECT_NEAR(grey[row * 5 + 0], 0.213, 1e-12);
    EXPECT_NEAR(grey[row * 5 + 1], 0.715, 1e-12);
    EXPECT_NEAR(grey[row * 5 + 2], 0.072, 1e-12);
  }
  // Half a turn: c = -1, s = 0.
  const TSVGNumberArray half = SVGColorMatrixHueRotate(180);
  // Each entry is a weight plus a cosine term and a sine term. With c = -1 the cosine term changes
  // sign, so entry 0 is 0.213 - 0.787 = -0.574.
  EXPECT_NEAR(half[0], 0.213 - 0.787, 1e-12);
  EXPECT_NEAR(half[1], 0.715 + 0.715, 1e-12);
  EXPECT_NEAR(half[12], 0.072 - 0.928, 1e-12);
  // A quarter turn checks the sine terms: c = 0, s = 1.
  const TSVGNumberArray quarter = SVGColorMatrixHueRotate(90);
  // Here the cosine terms vanish, so a wrong sign or factor in a sine term shows up directly; the
  // half turn cannot reveal it, since its sine is 0.
  EXPECT_NEAR(quarter[2], 0.072 + 0.928, 1e-12);
  EXPECT_NEAR(quarter[5], 0.213 + 0.143, 1e-12);
  EXPECT_NEAR(quarter[7], 0.072 - 0.283, 1e-12);
  EXPECT_NEAR(quarter[10], 0.213 - 0.787, 1e-12);

  TSVGNumberArray alpha(20, 0.0);
  // Entry 18 passes alpha through. The zero rows above it turn the colour channels black.
  alpha[18] = 1;
  ExpectMatrixNear(SVGColorMatrixAlpha(), alpha);
  TSVGNumberArray lum(20, 0.0);
  // Entries 15 to 17 are the start of the alpha row: the new alpha is the weighted sum of red,
  // green and blue, and the old alpha is dropped.
  lum[15] = 0.2125;
  lum[16] = 0.7154;
  lum[17] = 0.0721;
  ExpectMatrixNear(SVGColorMatrixLuminanceToAlpha(), lum);
  // The mask version differs from the one above in this single entry, which also adds in the
  // source alpha. It changes the array just compared, so the order of the two checks matters.
  lum[18] = 1;
  ExpectMatrixNear(SVGColorMatrixLuminanceToAlphaMask(), lum);
}

TEST(ValueWriters, DashArrays) {
  // A solid line has no dash lengths at all, so callers have to treat an empty array as "no
  // dashes". The other styles are plain numbers without a unit.
  EXPECT_TRUE(SVGDashArray(dtSolid).empty());
  EXPECT_EQ(ConvertDimArray(SVGDashArray(dtDash)), "8, 8");
  EXPECT_EQ(ConvertDimArray(SVGDashArray(dtDot)), "2, 2");
  EXPECT_EQ(ConvertDimArray(SVGDashArray(dtDashDot)), "8, 2");
  EXPECT_EQ(ConvertDimArray(SVGDashArray(dtDashDotDot)), "8, 2, 2");
}

TEST(ValueWriters, TransformLists) {
  const TSVGMatrix m = TSVGMatrix::CreateTranslation(3, 4);
  // A matrix is wrapped in one item of matrix kind, not split into translate, scale and rotate.
  const TSVGTransformList single = CreateTransformList(m);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].FTransformType, ttMatrix);
  EXPECT_TRUE(single[0].FMatrix.IsEqual(m));

  // The seven values are combined into a single matrix item as well, the same one
  // CreateTransformationMatrix builds, so the separate parts cannot be read back from the list.
  const TSVGTransformList seven = CreateTransformList(2, 3, 10, 20, 0.5, 1, 2);
  ASSERT_EQ(seven.size(), 1u);
  EXPECT_TRUE(seven[0].FMatrix.IsEqual(CreateTransformationMatrix(2, 3, 10, 20, 0.5, 1, 2)));

  EXPECT_TRUE(CalcMatrixFromTransformList({}, nullptr).IsIdentity());
  // translate(10) scale(2): the point is scaled first, then moved.
  TSVGTransform translate, scale;
  translate.SetTranslate(SVGDim(10), SVGDim(0));
  scale.SetScale(2, 2);
  const TSVGMatrix combined = CalcMatrixFromTransformList({translate, scale}, nullptr);
  // (1, 1) is scaled to (2, 2) and then moved to (12, 2). The reversed list moves it to (11, 1)
  // first and doubles that to (22, 2), so the last item in a list acts first, as in SVG.
  EXPECT_EQ(TransformPoint(1, 1, combined), SVGPoint(12, 2));
  const TSVGMatrix reversed = CalcMatrixFromTransformList({scale, translate}, nullptr);
  EXPECT_EQ(TransformPoint(1, 1, reversed), SVGPoint(22, 2));
}

TEST(ValueWriters, FontFallbacks) {
  // With no families given, the fallback list stands alone and has no leading comma.
  EXPECT_EQ(SVGFontsAppendFallback(""), "'Segoe UI','Tahoma','MS Sans Serif'");
  // Spaces around the whole text are trimmed, while the text inside, such as the space after its
  // comma, stays as it was.
  EXPECT_EQ(SVGFontsAppendFallback("  Arial, serif "), "Arial, serif,'Segoe UI','Tahoma','MS Sans Serif'");

  platform::rtl::TStringList list;
  list.Add("Arial");
  // The list overload changes its argument in place and adds the names without quotes, since each
  // one is an entry of its own: 1 + 3 = 4.
  SVGFontsAppendFallback(list);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list[1], "Segoe UI");
  EXPECT_EQ(list[3], "MS Sans Serif");
}

TEST(ValueWriters, FamilyNameStripped) {
  // Style words are cut out wherever they occur, ignoring case, and left-over spaces are tidied
  // away. A name made up of nothing but a style word becomes empty, so callers must be ready for
  // an empty family name.
  const struct {
    const char* Name;
    const char* Stripped;
  } cases[] = {
      {"Arial Bold Italic", "Arial"},
      {"Highlight Sans", "High Sans"},  // a style word inside a word goes too
      {"DejaVu Sans Condensed Oblique", "DejaVu Sans"},
      {"BOLD Serif", "Serif"},
      {"Bold Bold", "Bold"},  // only the first occurrence of each word
      {"Regular", ""},
      {"Times", "Times"},
  };
  for (const auto& c : cases) EXPECT_EQ(SVGFamilyNameStripped(c.Name), c.Stripped) << c.Name;
}

TEST(ValueWriters, UnicodeRangeMembership) {
  // An empty list means no restriction, so any character matches, not none.
  EXPECT_TRUE(SVGInUnicodeRange(u'z', {}));
  const TSVGCharRange ranges[] = {TSVGCharRange::Init(u'a', u'f'), TSVGCharRange::Init(0x400, 0x4FF)};
  // Both ends belong to a range: a, f and 0x4FF are in, their outer neighbours g and 0x3FF are
  // out.
  EXPECT_TRUE(SVGInUnicodeRange(u'a', ranges));
  EXPECT_TRUE(SVGInUnicodeRange(u'f', ranges));
  EXPECT_TRUE(SVGInUnicodeRange(0x4FF, ranges));
  EXPECT_FALSE(SVGInUnicodeRange(u'g', ranges));
  EXPECT_FALSE(SVGInUnicodeRange(0x3FF, ranges));

  const std::vector<TSVGCharRange> parsed = SVGInitUnicodeRange("u+0041-005A, U+4??");
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_TRUE(SVGInUnicodeRange(u'M', parsed));
  EXPECT_TRUE(SVGInUnicodeRange(0x4AB, parsed));
  EXPECT_FALSE(SVGInUnicodeRange(u'a', parsed));
}

TEST(ValueWriters, RightToLeftCharacters) {
  // The ranges must be in ascending order and must not overlap. The loop starts at 1 because each
  // entry is compared with the one before it.
  for (size_t i = 1; i < RandAlChars.size(); ++i) {
    EXPECT_LE(RandAlChars[i].First, RandAlChars[i].Last);
    EXPECT_GT(RandAlChars[i].First, RandAlChars[i - 1].Last);
  }
  // The cases sit on the borders of ranges: 0x05BE is in and 0x05BF is out, 0xFEFC is in and
  // 0xFEFD is out. 0x1F600 needs more than 16 bits, so the lookup has to take the full code point.
  const struct {
    char32_t Char;
    bool RandAl;
  } cases[] = {{U'a', false},   {0x05BE, true},  {0x05BF, false}, {0x05D0, true},  {0x05EA, true},
               {0x0627, true},  {0x0660, false}, {0x200F, true},  {0x200E, false}, {0xFB1E, false},
               {0xFEFC, true},  {0xFEFD, false}, {0x1F600, false}};
  for (const auto& c : cases) EXPECT_EQ(IsRandAlChar(c.Char), c.RandAl) << std::hex << uint32_t(c.Char);

  // The units are: 0 the letter a, 1 a Hebrew letter, 2 and 3 the surrogate pair of one emoji, 4 a
  // high surrogate with no partner. The length is 5, so -1 and 5 at the end lie just outside the
  // text and must give false.
  const std::u16string text = u"a\u05D0\U0001F600\xD800";
  EXPECT_FALSE(IsRandAlCat(text, 0));
  EXPECT_TRUE(IsRandAlCat(text, 1));
  EXPECT_FALSE(IsRandAlCat(text, 2));  // a surrogate pair is one character
  EXPECT_FALSE(IsRandAlCat(text, 4));  // a lone surrogate
  EXPECT_FALSE(IsRandAlCat(text, -1));
  EXPECT_FALSE(IsRandAlCat(text, 5));
}

TEST(ValueWriters, EffectTemplates) {
  // The opening tag is shared by all the templates. In each of them &cur_svg; marks the place of
  // the drawing that the effect is wrapped around; it stays in the text as an entity reference.
  const std::string open =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n";
  EXPECT_EQ(CreateOuterSVGCustom(), open +
                                        "  <defs>\n"
                                        "\n"
                                        "  </defs>\n"
                                        "  <g>\n"
                                        "    &cur_svg;\n"
                                        "  </g>\n"
                                        "</svg>\n");
  // Opacity and saturation are written with two decimals, the blur and offset lengths below with
  // three, so 0.5 becomes 0.50 and 0.02 becomes 0.020.
  EXPECT_EQ(CreateOuterSVGOpacity(0.5), open +
                                            "  <g opacity=\"0.50\">\n"
                                            "    &cur_svg;\n"
                                            "  </g>\n"
                                            "</svg>\n");
  EXPECT_EQ(CreateOuterSVGSaturate(0.25), open +
                                              "  <defs>\n"
                                              "    <filter id=\"fltr_saturate\">\n"
                                              "      <feColorMatrix in=\"SourceGraphic\" type=\"saturate\" "
                                              "values=\"0.25\"/>\n"
                                              "    </filter>\n"
                                              "  </defs>\n"
                                              "  <g filter=\"url(#fltr_saturate)\">\n"
                                              "    &cur_svg;\n"
                                              "  </g>\n"
                                              "</svg>\n");
  // With objectBoundingBox units the blur is a fraction of the drawing's size, 0.02 being 2%. The
  // blur is merged three times to make the glow stronger, and the source comes last because later
  // merge nodes are painted on top.
  EXPECT_EQ(CreateOuterSVGGlow(0.02), open +
                                          "  <defs>\n"
                                          "    <filter id=\"fltr_glow\" primitiveUnits=\"objectBoundingBox\">\n"
                                          "      <feGaussianBlur stdDeviation=\"0.020\" result=\"coloredBlur\"/>\n"
                                          "      <feMerge>\n"
                                          "        <feMergeNode in=\"coloredBlur\"/>\n"
                                          "        <feMergeNode in=\"coloredBlur\"/>\n"
                                          "        <feMergeNode in=\"coloredBlur\"/>\n"
                                          "        <feMergeNode in=\"SourceGraphic\"/>\n"
                                          "      </feMerge>\n"
                                          "    </filter>\n"
                                          "  </defs>\n"
                                          "  <g filter=\"url(#fltr_glow)\">\n"
                                          "    &cur_svg;\n"
                                          "  </g>\n"
                                          "</svg>\n");
  // The second argument serves as both dx and dy, so the shadow falls diagonally. The alpha byte
  // of the colour is dropped from flood-color. The merge node without an input takes the result
  // just before it, the coloured shadow, and the drawing is painted over it.
  EXPECT_EQ(CreateOuterSVGDropShadow(0.03, 0.015, 0xFF404040),
            open +
                "  <defs>\n"
                "    <filter id=\"fltr_dropshadow\" primitiveUnits=\"objectBoundingBox\">\n"
                "      <feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"0.030\"/>\n"
                "      <feOffset dx=\"0.015\" dy=\"0.015\" result=\"offsetblur\"/>\n"
                "      <feFlood flood-color=\"#404040\"/>\n"
                "      <feComposite in2=\"offsetblur\" operator=\"in\"/>\n"
                "      <feMerge>\n"
                "        <feMergeNode/>\n"
                "        <feMergeNode in=\"SourceGraphic\"/>\n"
                "      </feMerge>\n"
                "    </filter>\n"
                "  </defs>\n"
                "  <g filter=\"url(#fltr_dropshadow)\">\n"
                "    &cur_svg;\n"
                "  </g>\n"
                "</svg>\n");
}

TEST(ValueWriters, EffectTemplateNumbersStayReadable) {
  // Opacity is a unit interval; values outside it and non-finite numbers
  // never reach the text.
  EXPECT_NE(CreateOuterSVGOpacity(1.7).find("opacity=\"1.00\""), std::string::npos);
  EXPECT_NE(CreateOuterSVGOpacity(-3).find("opacity=\"0.00\""), std::string::npos);
  // NaN compares false with everything, so a clamp built on comparisons alone could let it
  // through. It is written as zero, and so is infinity in the glow, which does not become some
  // large number.
  EXPECT_NE(CreateOuterSVGOpacity(NAN).find("opacity=\"0.00\""), std::string::npos);
  EXPECT_NE(CreateOuterSVGGlow(INFINITY).find("stdDeviation=\"0.000\""), std::string::npos);
}

TEST(ValueWriters, FontKeywordsFromWholeWords) {
  // Plain literals reach the text versions here too, without the explicit string_view used in the
  // earlier keyword test.
  EXPECT_EQ(ConvertFontWeight("bold"), sfwBold);
  EXPECT_EQ(ConvertFontWeight("bolder"), sfwBolder);
  EXPECT_EQ(ConvertFontWeight("700"), sfw700);
  EXPECT_EQ(ConvertFontWeight("all"), sfwNormal);  // written for matching, never read
  EXPECT_EQ(ConvertFontWeight("Bold"), sfwNormal);  // case-sensitive
  // bold is a prefix of both bolder and boldx, so matching by prefix would mix them up. The style,
  // variant and stretch lines check the same for their own keywords.
  EXPECT_EQ(ConvertFontWeight("boldx"), sfwNormal);  // whole words only
  EXPECT_EQ(ConvertFontStyle("all"), sfsAll);
  EXPECT_EQ(ConvertFontStyle("oblique"), sfsOblique);
  EXPECT_EQ(ConvertFontStyle("slanted"), sfsNormal);
  EXPECT_EQ(ConvertFontVariant("small-caps"), sfvSmallCaps);
  EXPECT_EQ(ConvertFontVariant("small"), sfvNormal);
  EXPECT_EQ(ConvertFontStretch("semi-condensed"), sfstSemiCondensed);
  // Stretch, like style, accepts "all", whereas weight turns it into normal.
  EXPECT_EQ(ConvertFontStretch("all"), sfstAll);
  EXPECT_EQ(ConvertFontStretch("condensedx"), sfstNormal);
}
