#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "ImageTestSupport.h"
#include "RenderJob.h"

namespace vekt::test {
namespace {

namespace fs = std::filesystem;
using testing_support::CompareImages;
using testing_support::ReadPng;
using testing_support::TRawImage;

// A filter runs in the filtered object's own user space: a rotated object
// gives the picture of the unrotated one, rotated as a bitmap. Run in a
// buffer aligned with the picture instead, an uneven blur, a light or an
// offset would point the wrong way.
class TransformedFilterTest : public ::testing::TestWithParam<const char*> {
 protected:
  void TearDown() override { fs::remove_all(FFolder); }

  TRawImage Render(const std::string& aName, const std::string& aBody) {
    const fs::path svg = FFolder / (aName + ".svg");
    const fs::path png = FFolder / (aName + ".png");
    std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                          "width='100' height='100'>"
                       << aBody << "</svg>";
    TRenderJob job;
    std::string message;
    EXPECT_TRUE(job.Render(svg.string(), png.string(), message)) << message;
    TRawImage image;
    EXPECT_TRUE(ReadPng(png.string(), image));
    return image;
  }

  fs::path FFolder = fs::temp_directory_path() / ("vekt-transformed-filter-" + std::to_string(::getpid()));
};

TEST_P(TransformedFilterTest, RotatedObjectMatchesTheRotatedPicture) {
  fs::create_directories(FFolder);
  const std::string filter = std::string("<filter id='f' x='-0.5' y='-0.5' width='2' height='2'>") + GetParam() +
                             "</filter>";
  const std::string rect = "<rect x='25' y='35' width='40' height='30' fill='blue' filter='url(#f)'/>";
  Render("upright", filter + rect);
  // Turned, and turned and mirrored: a mirror must neither lower the
  // buffer's resolution nor turn a filter's directions.
  for (const char* transform : {"rotate(30 50 50)", "rotate(30 50 50) matrix(-1 0 0 1 100 0)"}) {
    SCOPED_TRACE(transform);
    const std::string image = "<image width='100' height='100' xlink:href='upright.png' transform='";
    const TRawImage bitmap = Render("bitmap", image + transform + "'/>");
    const TRawImage rotated = Render("rotated", filter + "<g transform='" + transform + "'>" + rect + "</g>");
    ASSERT_EQ(bitmap.Pixels.size(), rotated.Pixels.size());
    size_t covered = 0;
    for (size_t i = 3; i < rotated.Pixels.size(); i += 4) covered += bitmap.Pixels[i] > 0 || rotated.Pixels[i] > 0;
    ASSERT_GT(covered, 1000u);
    const auto diff = CompareImages(bitmap, rotated, testing_support::kLenientThreshold, true);
    // The bitmap's resampling softens edges; a filter run unrotated differs
    // on a third or more of the covered pixels.
    EXPECT_LE(diff.Differing * 100, covered * 8) << diff.Differing << " of " << covered;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Filters, TransformedFilterTest,
    ::testing::Values("<feGaussianBlur stdDeviation='6 0.5'/><feOffset dx='12'/>",
                      "<feGaussianBlur stdDeviation='5 1' result='b'/>"
                      "<feDiffuseLighting in='b' surfaceScale='8'><feDistantLight azimuth='0' elevation='30'/>"
                      "</feDiffuseLighting><feComposite in2='b' operator='in'/>",
                      "<feGaussianBlur stdDeviation='6 0.5' result='b'/>"
                      "<feSpecularLighting in='b' surfaceScale='5' specularExponent='4'>"
                      "<fePointLight x='30' y='40' z='20'/></feSpecularLighting>"
                      "<feComposite in2='b' operator='in'/>",
                      // Copies of a subregion whose edges lie on whole user
                      // units meet without seams.
                      "<feOffset x='25' y='35' width='10' height='10'/><feTile/>",
                      "<feFlood flood-color='green' x='27' y='37' width='6' height='4'/>"
                      "<feOffset x='25' y='35' width='10' height='8'/><feTile/>"));

// Content turned by a multiple of 90 degrees or mirrored, as a whole, gives
// the upright picture turned or mirrored as a bitmap: up to anti-aliasing,
// nothing in a filter may depend on the picture's own orientation.
using ExactTurnTest = TransformedFilterTest;

struct TExactTurn {
  const char* Transform;
  // The upright picture's pixel that lands on (aX, aY) of the 100 x 100 one.
  int (*FromX)(int aX, int aY);
  int (*FromY)(int aX, int aY);
};

const TExactTurn kExactTurns[] = {
    {"matrix(-1 0 0 1 100 0)", [](int x, int) { return 99 - x; }, [](int, int y) { return y; }},
    {"matrix(1 0 0 -1 0 100)", [](int x, int) { return x; }, [](int, int y) { return 99 - y; }},
    {"rotate(90 50 50)", [](int, int y) { return y; }, [](int x, int) { return 99 - x; }},
    {"rotate(180 50 50)", [](int x, int) { return 99 - x; }, [](int, int y) { return 99 - y; }},
    {"rotate(270 50 50)", [](int, int y) { return 99 - y; }, [](int x, int) { return x; }},
};

TEST_P(ExactTurnTest, TurnedOrMirroredContentMatchesTheTurnedPicture) {
  fs::create_directories(FFolder);
  const std::string content = GetParam();
  const TRawImage upright = Render("upright", content);
  ASSERT_EQ(upright.Width, 100u);
  ASSERT_EQ(upright.Height, 100u);
  for (const TExactTurn& turn : kExactTurns) {
    const TRawImage turned = Render("turned", std::string("<g transform='") + turn.Transform + "'>" + content + "</g>");
    ASSERT_EQ(turned.Pixels.size(), upright.Pixels.size());
    TRawImage expected = upright;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        const size_t from = 4 * static_cast<size_t>(turn.FromY(x, y) * 100 + turn.FromX(x, y));
        std::copy_n(&upright.Pixels[from], 4, &expected.Pixels[4 * static_cast<size_t>(y * 100 + x)]);
      }
    }
    // Edges that cross pixels may round the other way.
    const auto diff = CompareImages(expected, turned, testing_support::kLenientThreshold, true);
    EXPECT_LE(diff.Differing, 20u) << turn.Transform;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Filters, ExactTurnTest,
    ::testing::Values(
        // Noise laid out in user space, mirrored with the object.
        "<filter id='f' x='0' y='0' width='1' height='1'>"
        "<feTurbulence baseFrequency='0.07 0.03' numOctaves='2' seed='3'/></filter>"
        "<rect x='10' y='20' width='70' height='60' filter='url(#f)'/>",
        "<filter id='f' x='0' y='0' width='1' height='1' primitiveUnits='objectBoundingBox'>"
        "<feTurbulence baseFrequency='0.05' type='fractalNoise' stitchTiles='stitch'/></filter>"
        "<rect x='12' y='5' width='80' height='50' filter='url(#f)'/>",
        // A light, a displacement and a kernel point along user space's
        // axes, mirrored with the object.
        "<filter id='f' x='-0.2' y='-0.2' width='1.4' height='1.4'><feGaussianBlur stdDeviation='4' result='b'/>"
        "<feDiffuseLighting in='b' surfaceScale='8'><feDistantLight azimuth='20' elevation='30'/>"
        "</feDiffuseLighting><feComposite in2='SourceGraphic' operator='in'/></filter>"
        "<rect x='20' y='30' width='50' height='40' fill='blue' filter='url(#f)'/>",
        "<linearGradient id='g' x2='1' y2='0.3'><stop offset='0' stop-color='#000'/><stop offset='1' "
        "stop-color='#f80'/></linearGradient>"
        "<filter id='f' x='-0.2' y='-0.2' width='1.4' height='1.4'><feImage href='#m' result='m'/>"
        "<feDisplacementMap in='SourceGraphic' in2='m' scale='20' xChannelSelector='R' yChannelSelector='G'/>"
        "</filter><rect id='m' x='20' y='30' width='50' height='40' fill='url(#g)' visibility='hidden'/>"
        "<g filter='url(#f)'><rect x='20' y='30' width='50' height='40' fill='blue'/>"
        "<circle cx='35' cy='45' r='8' fill='yellow'/></g>",
        "<filter id='f' x='-0.2' y='-0.2' width='1.4' height='1.4'>"
        "<feConvolveMatrix order='3' kernelMatrix='2 1 0 1 0 -1 0 -1 -2' divisor='1' bias='0.5'/></filter>"
        "<rect x='20' y='30' width='50' height='40' fill='blue' filter='url(#f)'/>"));

}  // namespace
}  // namespace vekt::test
