/*
 * Checks how a list of font faces is narrowed to those that best fit a request, and how a family
 * picks one face from what is left. Each table row becomes a list of fake faces; the matcher takes
 * the losers out of that list in place, and the indexes of the survivors are compared with the
 * row. A separate test goes through a family object, where ties matter because a single face must
 * come back.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Text/FontFamily.h"

namespace vekt {
namespace {

// Hands the matcher the values it was built with. The variant is fixed to normal and the tests
// request normal too, so only stretch, style and weight can tell two faces apart.
class TFakeFace : public virtual ISVGFontDescriptor, public TInterfacedObject {
 public:
  TFakeFace(std::string aName, TSVGFontStretch aStretch, TSVGFontStyle aStyle,
            TSVGFontWeight aWeight)
      : FName(std::move(aName)), FStretch(aStretch), FStyle(aStyle), FWeight(aWeight) {}
  std::string GetFontFamily() override { return FName; }
  TSVGFontStretch GetFontStretch() override { return FStretch; }
  TSVGFontStyle GetFontStyle() override { return FStyle; }
  TSVGFontVariant GetFontVariant() override { return sfvNormal; }
  TSVGFontWeight GetFontWeight() override { return FWeight; }
  std::string GetUnicodeRange() override { return ""; }

 private:
  std::string FName;
  TSVGFontStretch FStretch;
  TSVGFontStyle FStyle;
  TSVGFontWeight FWeight;
};

// Serves both as a face and as a request. Rows fill it by position, so the order of the fields
// matters: {N, sfsItalic, sfw900} is an italic face of weight 900.
struct TFaceSpec {
  TSVGFontStretch Stretch = sfstNormal;
  TSVGFontStyle Style = sfsNormal;
  TSVGFontWeight Weight = sfw400;
};

struct TMatchCase {
  // Becomes part of the test's name, so googletest needs it unique in the table and made of
  // letters, digits and underscores.
  const char* Name;
  std::vector<TFaceSpec> Faces;
  TFaceSpec Request;
  std::vector<int> Expected;  // indexes of the faces that stay, in order
};

class FontMatching : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(FontMatching, KeepsTheBestFaces) {
  const TMatchCase& c = GetParam();
  TSVGFontDescriptorList list;
  for (size_t i = 0; i < c.Faces.size(); ++i) {
    const TFaceSpec& f = c.Faces[i];
    // The index travels as the family name, which the request doesn't mention, so a survivor can
    // be traced back to its entry once others are gone.
    list.emplace_back(new TFakeFace(std::to_string(i), f.Stretch, f.Style, f.Weight));
  }
  // The arguments run style, variant, weight, stretch, unlike the stretch-first order of
  // TFaceSpec.
  SelectBestMatchingFontFace(list, c.Request.Style, sfvNormal, c.Request.Weight,
                             c.Request.Stretch);
  std::vector<int> kept;
  for (const auto& face : list) kept.push_back(std::stoi(face->GetFontFamily()));
  EXPECT_EQ(kept, c.Expected);
}

constexpr TSVGFontStretch N = sfstNormal;
constexpr TSVGFontStyle R = sfsNormal;

// Position in a row counts, since the expected values are indexes. In the last row face 0 drops
// out on stretch although its style and weight fit, face 1 drops out on style although its weight
// fits, and face 2 stays despite weighing 900 against a requested 400.
INSTANTIATE_TEST_SUITE_P(
    Table, FontMatching,
    ::testing::Values(
        TMatchCase{"EmptyList", {}, {N, R, sfw400}, {}},
        TMatchCase{"OneFaceStays", {{N, sfsItalic, sfw900}}, {N, R, sfw100}, {0}},
        TMatchCase{"EqualFacesBothStay", {{N, R, sfw400}, {N, R, sfw400}}, {N, R, sfw400}, {0, 1}},
        // Heavier first above 500: 800 wins over 300 whatever the order.
        TMatchCase{"Request600PicksHeavier", {{N, R, sfw300}, {N, R, sfw800}}, {N, R, sfw600}, {1}},
        TMatchCase{"Request600FallsBackToLighter", {{N, R, sfw300}, {N, R, sfw500}}, {N, R, sfw600}, {1}},
        // 400 looks at 500 first, 500 at 400 first.
        TMatchCase{"Request400Picks500", {{N, R, sfw300}, {N, R, sfw500}, {N, R, sfw600}}, {N, R, sfw400}, {1}},
        TMatchCase{"Request500Picks400", {{N, R, sfw600}, {N, R, sfw400}, {N, R, sfw300}}, {N, R, sfw500}, {1}},
        TMatchCase{"Request400WithoutNeighboursGoesLighter", {{N, R, sfw700}, {N, R, sfw200}}, {N, R, sfw400}, {1}},
        // Lighter first below 400.
        TMatchCase{"Request300PicksLighter", {{N, R, sfw400}, {N, R, sfw200}}, {N, R, sfw300}, {1}},
        TMatchCase{"KeywordsEqualNumbers", {{N, R, sfw700}, {N, R, sfwBold}, {N, R, sfwNormal}}, {N, R, sfwBold}, {0, 1}},
        TMatchCase{"AllWeightsMatchAnyWeight", {{N, R, sfw100}, {N, R, sfwAll}}, {N, R, sfw900}, {1}},
        // A face for the very weight or width asked for wins over a face for all.
        TMatchCase{"ExactWeightBeforeAllWeights", {{N, R, sfwAll}, {N, R, sfwBold}, {N, R, sfw400}}, {N, R, sfw700}, {1}},
        TMatchCase{"AllWeightsBeforeOtherWeights", {{N, R, sfwBold}, {N, R, sfwAll}}, {N, R, sfw400}, {1}},
        TMatchCase{"ExactStretchBeforeAllStretches", {{sfstAll, R, sfw400}, {sfstCondensed, R, sfw400}}, {sfstCondensed, R, sfw400}, {1}},
        // Styles: italic looks at oblique before normal; normal at oblique before italic.
        TMatchCase{"ItalicPrefersOblique", {{N, sfsNormal, sfw400}, {N, sfsOblique, sfw400}}, {N, sfsItalic, sfw400}, {1}},
        TMatchCase{"NormalPrefersObliqueToItalic", {{N, sfsItalic, sfw400}, {N, sfsOblique, sfw400}}, {N, sfsNormal, sfw400}, {1}},
        TMatchCase{"AllStylesBeforeOtherStyles", {{N, sfsOblique, sfw400}, {N, sfsAll, sfw400}}, {N, sfsItalic, sfw400}, {1}},
        // Stretch: condensed requests look narrower first, expanded ones wider first.
        TMatchCase{"ExpandedRequestPicksWider", {{sfstExpanded, R, sfw400}, {sfstCondensed, R, sfw400}}, {sfstSemiExpanded, R, sfw400}, {0}},
        TMatchCase{"CondensedRequestPicksNarrower", {{sfstSemiCondensed, R, sfw400}, {sfstUltraCondensed, R, sfw400}}, {sfstCondensed, R, sfw400}, {1}},
        TMatchCase{"NormalRequestPicksNarrowerFirst", {{sfstSemiExpanded, R, sfw400}, {sfstSemiCondensed, R, sfw400}}, {N, R, sfw400}, {1}},
        // Stretch is decided before style, style before weight.
        TMatchCase{"StretchBeforeStyleBeforeWeight",
                   {{sfstCondensed, R, sfw400}, {N, sfsItalic, sfw400}, {N, R, sfw900}},
                   {N, R, sfw400}, {2}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A request for 600 goes to the heavier side, which rules out light at 300. Bold1 and bold2 tie,
// as sfwBold equals 700, and the one added first is returned.
TEST(FontFamily, SelectBestMatchReturnsTheFirstRemainingFace) {
  TSVGBaseFontFamily family("Serif");
  RefPtr<ISVGFontDescriptor> light(new TFakeFace("light", N, R, sfw300));
  RefPtr<ISVGFontDescriptor> bold1(new TFakeFace("bold1", N, R, sfw700));
  RefPtr<ISVGFontDescriptor> bold2(new TFakeFace("bold2", N, R, sfwBold));
  family.Add(light.get());
  family.Add(bold1.get());
  family.Add(bold2.get());
  EXPECT_EQ(family.GetFontCount(), 3);
  RefPtr<ISVGFontDescriptor> found;
  ASSERT_TRUE(family.SelectBestMatch(sfsNormal, sfvNormal, sfw600, sfstNormal, found));
  EXPECT_EQ(found, bold1);
  // Found still refers to the face from the call above, so the return value alone tells that
  // nothing matched.
  TSVGBaseFontFamily empty("None");
  EXPECT_FALSE(empty.SelectBestMatch(sfsNormal, sfvNormal, sfw400, sfstNormal, found));
}

}  // namespace
}  // namespace vekt
