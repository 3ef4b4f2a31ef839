#include <gtest/gtest.h>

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
  const std::string rect = "<rect x='25' y='35' width='40' height='30' fill='blue' filter='url(#f)'";
  Render("upright", filter + rect + "/>");
  const TRawImage bitmap =
      Render("bitmap", "<image width='100' height='100' xlink:href='upright.png' transform='rotate(30 50 50)'/>");
  const TRawImage rotated = Render("rotated", filter + rect + " transform='rotate(30 50 50)'/>");
  ASSERT_EQ(bitmap.Pixels.size(), rotated.Pixels.size());
  size_t covered = 0;
  for (size_t i = 3; i < rotated.Pixels.size(); i += 4) covered += bitmap.Pixels[i] > 0 || rotated.Pixels[i] > 0;
  ASSERT_GT(covered, 1000u);
  const auto diff = CompareImages(bitmap, rotated, testing_support::kLenientThreshold, true);
  // The bitmap's resampling softens edges; a filter run unrotated differs
  // on a third or more of the covered pixels.
  EXPECT_LE(diff.Differing * 100, covered * 8) << diff.Differing << " of " << covered;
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
                      "<feComposite in2='b' operator='in'/>"));

}  // namespace
}  // namespace vekt::test
