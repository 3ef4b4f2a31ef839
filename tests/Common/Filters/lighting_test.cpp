#include <cmath>
#include <string>
#include <vector>

#include "Common/Render/PixelMath.h"
#include "tests/Common/Filters/filter_fixture.h"
#include "tests/Common/Filters/recording_context.h"

namespace vekt::test {
namespace {

// An opaque 40 by 20 rectangle at (10, 10) lit by filter f, whose effects
// region starts at (6, 8).
std::string Lit(const std::string& aFilterBody, const std::string& aFilterAttrs = "",
                const std::string& aTransform = "") {
  return "<filter id='f' color-interpolation-filters='sRGB' " + aFilterAttrs + ">" + aFilterBody +
         "</filter><rect x='10' y='10' width='40' height='20' filter='url(#f)' transform='" + aTransform + "'/>";
}

class LightingTest : public FilterTest {
 protected:
  std::vector<TFilterCall> Record(const std::string& aBody) {
    Load(aBody);
    RefPtr<TRecordingContext> rc = MakeRef<TRecordingContext>(kSize, kSize);
    Paint(rc.get());
    return *rc->Log;
  }
  TFilterCall OnlyCall(const std::string& aBody) {
    const std::vector<TFilterCall> calls = Record(aBody);
    EXPECT_EQ(calls.size(), 1u) << aBody;
    return calls.empty() ? TFilterCall{} : calls[0];
  }
};

// A flat opaque surface seen by each light: full light where it falls
// straight on, darker or none where it does not.
TEST_F(LightingTest, EachLightShadesAFlatSurface) {
  const TPixel grey{255, 128, 128, 128};
  const TPixel black{255, 0, 0, 0};
  auto paint = [&](const std::string& aLight) {
    Load("<filter id='f' color-interpolation-filters='sRGB' filterUnits='userSpaceOnUse' x='0' y='0' width='64' "
         "height='64'><feDiffuseLighting lighting-color='#808080'>" + aLight +
         "</feDiffuseLighting></filter><rect width='64' height='64' filter='url(#f)'/>");
    return Paint();
  };
  RefPtr<TSVGContextD2dWic> rc = paint("<feDistantLight elevation='90'/>");
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 32, 32), grey));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 5, 50), grey));
  // Grazing light leaves a flat surface dark.
  rc = paint("<feDistantLight elevation='0'/>");
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 32, 32), black));

  rc = paint("<fePointLight x='32' y='32' z='10'/>");
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 32, 32), grey));
  // 20 to the side of a light 9 above the surface: cos = 9 / sqrt(481).
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 52, 32), TPixel{255, 53, 53, 53}));

  // A 20 degree cone from 50 above reaches about 18 to the side.
  rc = paint("<feSpotLight x='32' y='32' z='50' pointsAtX='32' pointsAtY='32' limitingConeAngle='20'/>");
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 32, 32), grey));
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 12, 32), black));
  // Without a cone the spot reaches everywhere it faces.
  rc = paint("<feSpotLight x='32' y='32' z='50' pointsAtX='32' pointsAtY='32'/>");
  EXPECT_GT(PixelAt(rc.get(), 12, 32).R, 60);

  // Specular light straight above: the highlight takes the colour, and its
  // alpha is the brightest channel.
  Load("<filter id='f' color-interpolation-filters='sRGB'><feSpecularLighting lighting-color='#808080'>"
       "<feDistantLight elevation='90'/></feSpecularLighting></filter>"
       "<rect width='40' height='40' filter='url(#f)'/>");
  rc = Paint();
  EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 20, 20), TPixel{128, 255, 255, 255}));
  // The same highlight over a surface from inputs that hold straight colour
  // (a flood, a colour matrix, a blur of one), at every kind of light.
  for (const std::string& input :
       {std::string("<feFlood flood-opacity='0'/>"), std::string("<feColorMatrix in='SourceAlpha' values='0'/>"),
        std::string("<feFlood flood-opacity='0'/><feGaussianBlur stdDeviation='1'/>")}) {
    for (const std::string& light :
         {std::string("<feDistantLight elevation='90'/>"), std::string("<fePointLight x='20' y='20' z='1000'/>"),
          std::string("<feSpotLight x='20' y='20' z='1000' pointsAtX='20' pointsAtY='20'/>")}) {
      Load("<filter id='f' color-interpolation-filters='sRGB'>" + input +
           "<feSpecularLighting lighting-color='#808080'>" + light +
           "</feSpecularLighting></filter><rect width='40' height='40' filter='url(#f)'/>");
      rc = Paint();
      EXPECT_TRUE(PixelNear(PixelAt(rc.get(), 20, 20), TPixel{128, 255, 255, 255})) << input << light;
    }
  }
}

TEST_F(LightingTest, LightPositionsMapToTheInputsPixels) {
  const std::string point = "<feDiffuseLighting><fePointLight x='0.5' y='0.5' z='0.1'/></feDiffuseLighting>";
  // Bounding-box units: the middle of the box, z scaled by
  // sqrt((40^2 + 20^2) / 2); counted from the input's corner (6, 8).
  TFilterCall call = OnlyCall(Lit(point, "primitiveUnits='objectBoundingBox'"));
  EXPECT_EQ(call.Name, "FilterPointDiffuseLighting");
  ASSERT_EQ(call.Args.size(), 6u);
  EXPECT_NEAR(call.Args[2], 24, 1e-9);
  EXPECT_NEAR(call.Args[3], 12, 1e-9);
  EXPECT_NEAR(call.Args[4], 0.1 * std::sqrt(1000.0), 1e-9);
  // User space, under scale(2): positions, z and the surface scale double.
  call = OnlyCall(Lit(point, "", "scale(2)"));
  ASSERT_EQ(call.Args.size(), 6u);
  EXPECT_NEAR(call.Args[0], 2, 1e-9);
  EXPECT_NEAR(call.Args[2], 1 - 12, 1e-9);
  EXPECT_NEAR(call.Args[3], 1 - 16, 1e-9);
  EXPECT_NEAR(call.Args[4], 0.2, 1e-9);
  // Under a viewBox starting at (10, 10) the light keeps its place on the
  // shape: the viewBox offset moves both alike. The input starts where the
  // picture does (its region reaching beyond the picture is cut), and the
  // position is counted from there.
  call = OnlyCall("<svg width='64' height='64' viewBox='10 10 64 64'>" + Lit(point) + "</svg>");
  ASSERT_EQ(call.Args.size(), 6u);
  ASSERT_EQ(call.Buffers.size(), 2u);
  EXPECT_NEAR(call.Args[2] + call.Buffers[0].Left, 0.5 - 10, 1e-9);
  EXPECT_NEAR(call.Args[3] + call.Buffers[0].Top, 0.5 - 10, 1e-9);

  call = OnlyCall(Lit("<feSpecularLighting><feSpotLight x='10' y='10' z='5' pointsAtX='30' pointsAtY='20' "
                      "specularExponent='4' limitingConeAngle='30'/></feSpecularLighting>"));
  EXPECT_EQ(call.Name, "FilterSpotSpecularLighting");
  // surface scale, constant, exponent, position, points at, focus, cone
  const std::vector<double> expected{1, 1, 1, 4, 2, 5, 24, 12, 0, 4, 30};
  ASSERT_EQ(call.Args.size(), 12u);
  EXPECT_EQ(std::vector<double>(call.Args.begin(), call.Args.end() - 1), expected);
}

TEST_F(LightingTest, LightChoiceConeColourAndExponentRange) {
  // The last light child counts; comments and titles in between do not.
  TFilterCall call = OnlyCall(Lit("<feDiffuseLighting diffuseConstant='2'><feDistantLight/><!-- c --><title>t</title>"
                                  "<fePointLight/></feDiffuseLighting>"));
  EXPECT_EQ(call.Name, "FilterPointDiffuseLighting");
  EXPECT_EQ(call.Args[1], 2);

  // No cone reaches the context as NaN, a written one as it is.
  call = OnlyCall(Lit("<feDiffuseLighting><feSpotLight/></feDiffuseLighting>"));
  EXPECT_TRUE(std::isnan(call.Args.at(9)));
  call = OnlyCall(Lit("<feDiffuseLighting><feSpotLight limitingConeAngle='-30'/></feDiffuseLighting>"));
  EXPECT_EQ(call.Args.at(9), -30);
  // A negative focus exponent reads as the default 1; 0 stays 0.
  call = OnlyCall(Lit("<feDiffuseLighting><feSpotLight specularExponent='-10'/></feDiffuseLighting>"));
  EXPECT_EQ(call.Args.at(8), 1);
  call = OnlyCall(Lit("<feDiffuseLighting><feSpotLight specularExponent='0'/></feDiffuseLighting>"));
  EXPECT_EQ(call.Args.at(8), 0);

  // currentColor is the primitive's own color; a linear output gets the
  // colour in linear light.
  call = OnlyCall(Lit("<feDiffuseLighting lighting-color='currentColor' color='#ff8000'><feDistantLight/>"
                      "</feDiffuseLighting>"));
  EXPECT_EQ(static_cast<TAlphaColor>(call.Args.at(4)), TAlphaColor{0xFFFF8000});
  // A paint that is no colour reads as the initial white.
  for (const char* paint : {"none", "url(#f) red"}) {
    call = OnlyCall(Lit(std::string("<feDiffuseLighting lighting-color='") + paint +
                        "'><feDistantLight/></feDiffuseLighting>"));
    EXPECT_EQ(static_cast<TAlphaColor>(call.Args.at(4)), SVGColorOpaqueWhite) << paint;
  }
  Load("<filter id='f'><feDiffuseLighting lighting-color='#808080'><feDistantLight/></feDiffuseLighting></filter>"
       "<rect width='10' height='10' filter='url(#f)'/>");
  RefPtr<TRecordingContext> rc = MakeRef<TRecordingContext>(kSize, kSize);
  Paint(rc.get());
  ASSERT_EQ(rc->Log->size(), 1u);
  EXPECT_EQ(static_cast<TAlphaColor>(rc->Log->at(0).Args.at(4)), SRGBColorToLinear(0xFF808080));
  EXPECT_EQ(rc->Log->at(0).OutColorSpace, csLinear);

  // Without a light nothing is lit and the rectangle is not drawn.
  EXPECT_TRUE(Record(Lit("<feDiffuseLighting/>")).empty());
  EXPECT_EQ(PixelAt(Paint().get(), 20, 20).A, 0);
}

// A specular exponent outside 1..128 lights nothing: the result is
// transparent, and a primitive over another input still shows that input.
TEST_F(LightingTest, SpecularExponentOutOfRangeGivesATransparentResult) {
  for (const char* exponent : {"0", "0.5", "129", "-1"}) {
    const std::string specular =
        std::string("<feSpecularLighting specularExponent='") + exponent + "'><feDistantLight/></feSpecularLighting>";
    for (const TFilterCall& call : Record(Lit(specular)))
      EXPECT_EQ(call.Name.find("Lighting"), std::string::npos) << exponent;
    EXPECT_EQ(PixelAt(Paint().get(), 20, 20).A, 0) << exponent;
    Load(Lit("<feFlood flood-color='lime' result='fl'/>" + specular + "<feBlend in2='fl'/>"));
    const TPixel pixel = PixelAt(Paint().get(), 20, 20);
    EXPECT_EQ(pixel.A, 255) << exponent;
    EXPECT_EQ(pixel.G, 255) << exponent;
    EXPECT_EQ(pixel.R, 0) << exponent;
  }
}

}  // namespace
}  // namespace vekt::test
