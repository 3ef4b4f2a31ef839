#include <string>
#include <utility>
#include <vector>

#include "tests/Common/Filters/filter_fixture.h"
#include "tests/Common/Filters/recording_context.h"

namespace vekt::test {
namespace {

// A 40 by 40 blue square at (10, 10) with filter f; effects region 6..54.
std::string Square(const std::string& aFilterBody, const std::string& aFilterAttrs = "") {
  return "<filter id='f' " + aFilterAttrs + ">" + aFilterBody +
         "</filter><rect x='10' y='10' width='40' height='40' fill='blue' filter='url(#f)'/>";
}

class PrimitiveTest : public FilterTest {
 protected:
  // The single call named aName that painting aBody records.
  TFilterCall OnlyCall(const std::string& aBody, const std::string& aName) {
    Load(Square(aBody));
    RefPtr<TRecordingContext> rc = MakeRef<TRecordingContext>(kSize, kSize);
    Paint(rc.get());
    const std::vector<TFilterCall> calls = rc->Calls(aName);
    EXPECT_EQ(calls.size(), 1u) << aBody;
    return calls.empty() ? TFilterCall{} : calls[0];
  }
};

TEST_F(PrimitiveTest, BlendAndCompositeCallTheirOperationWithDefaultsAndUnitedRegions) {
  struct TCase {
    std::string Body;
    std::string Operation;
    std::vector<double> Args;
    TSVGColorSpace ColorSpace;
  };
  const std::string flood = "<feFlood x='30' width='10' result='fl'/>";
  const std::vector<TCase> cases = {
      // Normal blending is in over in2; blending works in the filter's colour
      // space like compositing, not in that of its (here sRGB) first input.
      {flood + "<feBlend in='SourceGraphic' in2='fl'/>", "FilterComposite", {coOver, 0, 0, 0, 0}, csLinear},
      {flood + "<feBlend in='SourceGraphic' in2='fl' mode='multiply'/>", "FilterBlend", {bmMultiply}, csLinear},
      {flood + "<feBlend in='SourceGraphic' in2='fl' mode='bogus'/>", "FilterComposite", {coOver, 0, 0, 0, 0},
       csLinear},
      {flood + "<feComposite in='SourceGraphic' in2='fl'/>", "FilterComposite", {coOver, 0, 0, 0, 0}, csLinear},
      {flood + "<feComposite in='SourceGraphic' in2='fl' operator='xor' k1='1'/>", "FilterComposite",
       {coXor, 1, 0, 0, 0}, csLinear},
      {flood + "<feComposite in='SourceGraphic' in2='fl' operator='arithmetic' k2='0.5' k3='0.25' k4='-1'/>",
       "FilterComposite", {coArithmetic, 0, 0.5, 0.25, -1}, csLinear},
  };
  for (const TCase& test : cases) {
    const TFilterCall call = OnlyCall(test.Body, test.Operation);
    EXPECT_EQ(call.Args, test.Args) << test.Body;
    EXPECT_EQ(call.OutColorSpace, test.ColorSpace) << test.Body;
    EXPECT_TRUE(call.OutPremultiplied);
    ASSERT_EQ(call.Buffers.size(), 3u);
    // Output over the union of the source graphic and the flood strip.
    EXPECT_EQ(call.Buffers[2].Left, 6);
    EXPECT_EQ(call.Buffers[2].Right, 54);
    EXPECT_EQ(call.Buffers[1].Left, 30);
  }
}

// The primitive's own x, y, width and height bound its output whichever
// its inputs are: keywords, which take them as their region, or results of
// other primitives, which bring regions of their own. A missing height is
// the height of the inputs' regions, not stretched to reach the bottom of
// the result's region from a y above it.
TEST_F(PrimitiveTest, TwoInputPrimitivesKeepToTheirOwnSubregion) {
  struct TAt {
    int X, Y;
  };
  struct TCase {
    std::string Region;
    TAt Inside;
    std::vector<TAt> Outside;
  };
  const std::vector<TCase> cases = {
      {"x='20' width='10'", {25, 30}, {{15, 30}, {35, 30}}},
      // Effects region 6..54 tall: the subregion is -20..28.
      {"y='-20'", {30, 20}, {{30, 35}, {30, 45}}},
  };
  for (const TCase& test : cases) {
    for (const char* inputs : {"in='SourceGraphic' in2='SourceGraphic'", "in='SourceGraphic' in2='all'",
                                      "in='all' in2='SourceGraphic'", "in='all' in2='all'"}) {
      for (const char* primitive : {"feBlend", "feComposite", "feDisplacementMap scale='1'"}) {
        const std::string body = "<feOffset result='all'/><" + std::string(primitive) + " " + inputs + " " +
                                 test.Region + "/>";
        Load(Square(body));
        RefPtr<TSVGContextD2dWic> rc = Paint();
        EXPECT_EQ(PixelAt(rc.get(), test.Inside.X, test.Inside.Y).A, 255) << body;
        for (const TAt& outside : test.Outside)
          EXPECT_EQ(PixelAt(rc.get(), outside.X, outside.Y).A, 0) << body << " at " << outside.Y;
      }
    }
  }
}

// With a standard input among its inputs, a two-input primitive's missing
// x, y, width and height are the effects region's (6..54), not those of a
// result reaching far above it (-40..60): a height of 20 keeps 6..26.
TEST_F(PrimitiveTest, TwoInputPrimitivesReadingAStandardInputDefaultToTheEffectsRegion) {
  const std::string tall = "<feFlood y='-40' height='100' flood-opacity='0' result='tall'/>";
  for (const char* primitive :
       {"feBlend in='SourceGraphic' in2='tall'", "feBlend in='tall' in2='SourceGraphic'",
        "feComposite in='SourceGraphic' in2='tall'", "feComposite in='tall' in2='SourceGraphic'",
        "feDisplacementMap scale='1' in='SourceGraphic' in2='tall'"}) {
    const std::string body = tall + "<" + primitive + " height='20'/>";
    Load(Square(body));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(PixelAt(rc.get(), 30, 20).A, 255) << body;
    EXPECT_EQ(PixelAt(rc.get(), 30, 35).A, 0) << body;
  }
}

// The flood strip covers x 30..40 only; where it has no pixels it counts as
// transparent, not as absent.
TEST_F(PrimitiveTest, CompositeTreatsTheAreaAnInputDoesNotReachAsTransparent) {
  struct TCase {
    std::string Operator;
    int AlphaOutsideStrip;
    int AlphaInStrip;
  };
  const std::vector<TCase> cases = {
      {"operator='in'", 0, 255},       {"operator='out'", 255, 0},
      {"operator='atop'", 0, 255},     {"operator='xor'", 255, 0},
      {"operator='over'", 255, 255},   {"operator='arithmetic' k2='1'", 255, 255},
      {"operator='arithmetic' k3='1'", 0, 255},
  };
  for (const TCase& test : cases) {
    Load(Square("<feFlood x='30' width='10' flood-color='blue' result='strip'/>"
                "<feComposite in='SourceGraphic' in2='strip' " + test.Operator + "/>"));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_EQ(PixelAt(rc.get(), 20, 30).A, test.AlphaOutsideStrip) << test.Operator;
    EXPECT_EQ(PixelAt(rc.get(), 35, 30).A, test.AlphaInStrip) << test.Operator;
  }
}

TEST_F(PrimitiveTest, BlendModesBeyondTheFirstFiveMixColours) {
  struct TCase {
    std::string Mode;
    TPixel Expected;
  };
  // Top #ff8000 over backdrop #4080ff, both opaque.
  const std::vector<TCase> cases = {
      {"multiply", TPixel{255, 64, 64, 0}},      {"difference", TPixel{255, 191, 0, 255}},
      {"exclusion", TPixel{255, 191, 128, 255}}, {"color-burn", TPixel{255, 64, 2, 255}},
      {"luminosity", TPixel{255, 106, 156, 255}},
  };
  for (const TCase& test : cases) {
    Load(Square("<feFlood flood-color='#4080ff' result='back'/><feFlood flood-color='#ff8000'/>"
                "<feBlend in2='back' mode='" + test.Mode + "'/>",
                "color-interpolation-filters='sRGB'"));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 30), test.Expected)) << test.Mode;
  }
}

// Screen of mid grey over mid grey: 0.75 in sRGB, but 0.385 linear, which
// is 167 in sRGB. The source graphic, an sRGB input, is mixed in the
// filter's space all the same.
TEST_F(PrimitiveTest, BlendMixesInTheFiltersColourSpace) {
  const std::vector<std::pair<std::string, int>> cases = {{"", 167}, {"color-interpolation-filters='sRGB'", 191}};
  for (const auto& [attrs, expected] : cases) {
    Load("<filter id='f' " + attrs + "><feFlood flood-color='#808080' result='grey'/>"
         "<feBlend in='SourceGraphic' in2='grey' mode='screen'/></filter>"
         "<rect x='10' y='10' width='40' height='40' fill='#808080' filter='url(#f)'/>");
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 30), TPixel{255, expected, expected, expected})) << attrs;
  }
}

TEST_F(PrimitiveTest, ColorMatrixTypesAndMissingValues) {
  struct TCase {
    std::string Body;
    std::string Operation;
    std::vector<double> Args;
  };
  const std::vector<TCase> cases = {
      {"<feColorMatrix type='saturate'/>", "FilterColorMatrixSaturate", {1}},
      {"<feColorMatrix type='saturate' values='0.25 9'/>", "FilterColorMatrixSaturate", {0.25}},
      {"<feColorMatrix type='hueRotate'/>", "FilterColorMatrixHueRotate", {0}},
      {"<feColorMatrix type='hueRotate' values='90'/>", "FilterColorMatrixHueRotate", {90}},
      {"<feColorMatrix type='luminanceToAlpha' values='1 2 3'/>", "FilterColorMatrixLuminanceToAlpha", {}},
  };
  for (const TCase& test : cases) {
    const TFilterCall call = OnlyCall(test.Body, test.Operation);
    EXPECT_EQ(call.Args, test.Args) << test.Body;
    EXPECT_FALSE(call.OutPremultiplied) << test.Body;
  }
  const TSVGNumberArray identity = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  for (const std::string values : {"", "1 2 3", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1"}) {
    const TFilterCall call = OnlyCall("<feColorMatrix values='" + values + "'/>", "FilterColorMatrix");
    ASSERT_EQ(call.Tables.size(), 1u);
    EXPECT_EQ(call.Tables[0], identity) << values;
  }
}

TEST_F(PrimitiveTest, WrongMatrixLengthLeavesTheImageUnchanged) {
  Load(Square("<feColorMatrix values='0 0 0'/>", "color-interpolation-filters='sRGB'"));
  RefPtr<TSVGContextD2dWic> rc = Paint();
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 30), TPixel{255, 0, 0, 255}));
}

TEST_F(PrimitiveTest, ComponentTransferTakesTheLastFunctionPerChannelWithItsDefaults) {
  const TFilterCall call = OnlyCall(
      "<feComponentTransfer><feFuncR type='linear' slope='3'/><feFuncR type='gamma' exponent='2'/>"
      "<feFuncB type='table' tableValues='0 0.5'/><desc/></feComponentTransfer>",
      "FilterComponentTransfer");
  const std::vector<double> expected = {
      ffGamma, 1, 0, 1, 2, 0,      // R: the second function; amplitude 1 and offset 0 by default
      ffIdentity, 0, 0, 0, 0, 0,   // G: no function
      ffTable, 1, 0, 1, 1, 0,      // B
      ffIdentity, 0, 0, 0, 0, 0};  // A
  EXPECT_EQ(call.Args, expected);
  ASSERT_EQ(call.Tables.size(), 4u);
  EXPECT_EQ(call.Tables[2], (TSVGNumberArray{0, 0.5}));
  EXPECT_FALSE(call.OutPremultiplied);
}

TEST_F(PrimitiveTest, ComponentTransferWithoutFunctionsOrWithEmptyTablesPassesTheImage) {
  for (const std::string body : {"<feComponentTransfer/>",
                                  "<feComponentTransfer><feFuncB type='table'/><feFuncR type='discrete' "
                                  "tableValues=''/></feComponentTransfer>"}) {
    Load(Square(body, "color-interpolation-filters='sRGB'"));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 30), TPixel{255, 0, 0, 255})) << body;
  }
}

// Pixels left without alpha (a flood of opacity 0, a colour matrix or a
// transfer that takes alpha away) have no colour: a transfer that raises alpha shows black
// there, not the colour they had.
TEST_F(PrimitiveTest, PixelsWithoutAlphaAreRaisedAsBlack) {
  const std::string raise = "<feComponentTransfer><feFuncA type='linear' intercept='0.5'/></feComponentTransfer>";
  for (const std::string& first :
       {std::string("<feFlood flood-color='red' flood-opacity='0'/>"),
        std::string("<feColorMatrix values='1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 0 0'/>"),
        std::string("<feComponentTransfer><feFuncA type='linear' slope='0'/></feComponentTransfer>")}) {
    Load(Square(first + raise, "color-interpolation-filters='sRGB'"));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 30), TPixel{128, 0, 0, 0})) << first;
  }
}

TEST_F(PrimitiveTest, FloodColourComesFromTheFloodsOwnStyle) {
  struct TCase {
    std::string Body;
    std::string FilterAttrs;
    TPixel Expected;
  };
  const std::vector<TCase> cases = {
      {"<feFlood flood-color='currentColor' color='lime' flood-opacity='0.5'/>", "color='red'",
       TPixel{128, 0, 255, 0}},
      {"<feFlood style='flood-color:currentColor'/>", "color='red'", TPixel{255, 255, 0, 0}},
      // Converted to linear light and back, the colour is what was asked.
      {"<feFlood flood-color='#808080'/>", "", TPixel{255, 128, 128, 128}},
      {"<feFlood flood-color='#808080' flood-opacity='-1'/>", "", TPixel{0, 0, 0, 0}},
      // A paint that is no colour reads as the initial black, not as its
      // fallback or as nothing.
      {"<feFlood flood-color='none'/>", "", TPixel{255, 0, 0, 0}},
      {"<feFlood flood-color='url(#f) lime'/>", "", TPixel{255, 0, 0, 0}},
  };
  for (const TCase& test : cases) {
    Load(Square(test.Body, test.FilterAttrs));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 30), test.Expected)) << test.Body;
  }
  // In linear light the colour handed to the operation is converted.
  const TFilterCall call = OnlyCall("<feFlood flood-color='#808080'/>", "FilterFlood");
  EXPECT_EQ(call.OutColorSpace, csLinear);
  EXPECT_NE(static_cast<uint32_t>(call.Args[0]), 0xFF808080u);
}

// A flood reads no input: without a region of its own it fills the effects
// region, not the subregion of the primitive before it.
TEST_F(PrimitiveTest, FloodWithoutRegionFillsTheEffectsRegion) {
  const TFilterCall call =
      OnlyCall("<feColorMatrix x='20' y='20' width='10' height='10'/><feFlood flood-color='red'/>", "FilterFlood");
  ASSERT_EQ(call.Buffers.size(), 1u);
  EXPECT_EQ(call.Buffers[0].Left, 6);
  EXPECT_EQ(call.Buffers[0].Right, 54);
  const TFilterCall own =
      OnlyCall("<feColorMatrix x='20' y='20' width='10' height='10'/><feFlood x='12' flood-color='red'/>",
               "FilterFlood");
  ASSERT_EQ(own.Buffers.size(), 1u);
  EXPECT_EQ(own.Buffers[0].Left, 12);
}

TEST_F(PrimitiveTest, MergeDrawsNodesInOrderAndSkipsLaterResults) {
  struct TCase {
    std::string Body;
    TPixel Expected;
  };
  const std::vector<TCase> cases = {
      {"<feFlood flood-color='red' result='r'/><feFlood flood-color='lime' flood-opacity='0.5' result='g'/>"
       "<feMerge><feMergeNode in='r'/><feMergeNode in='g'/></feMerge>",
       TPixel{255, 128, 128, 0}},
      {"<feFlood flood-color='red'/><feMerge/>", TPixel{0, 0, 0, 0}},
      // An empty node, or one naming a result no earlier primitive gives,
      // reads the primitive before the merge; in the first primitive a later
      // result is not found, so the node reads the source graphic.
      {"<feFlood flood-color='red'/><feMerge><feMergeNode/></feMerge>", TPixel{255, 255, 0, 0}},
      {"<feFlood flood-color='red'/><feMerge><feMergeNode in='x'/></feMerge>", TPixel{255, 255, 0, 0}},
      {"<feMerge result='m'><feMergeNode in='later'/></feMerge><feFlood flood-color='red' result='later'/>"
       "<feMerge><feMergeNode in='m'/></feMerge>",
       TPixel{255, 0, 0, 255}},
  };
  for (const TCase& test : cases) {
    Load(Square(test.Body, "color-interpolation-filters='sRGB'"));
    RefPtr<TSVGContextD2dWic> rc = Paint();
    EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 30, 30), test.Expected)) << test.Body;
  }
  // The nodes are laid over each other in the merge's colour space: half
  // lime over red mixes to 0.5 in linear light, 188 once back in sRGB.
  Load(Square(cases[0].Body, "color-interpolation-filters='linearRGB'"));
  RefPtr<TSVGContextD2dWic> linear = Paint();
  EXPECT_TRUE(PixelNear(PixelAt(linear.get(), 30, 30), TPixel{255, 188, 188, 0}));
}

}  // namespace
}  // namespace vekt::test
