// vekt-render draws what the library draws: its pictures of text (shaped
// runs, which the program binds HarfBuzz for when first needed; a WOFF2 web
// font) are compared with the same render made in this process.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "HostileDocs.h"
#include "RenderJob.h"
#include "RenderProcess.h"
#include "TempTree.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ImageTestSupport.h"
#include "tests/support/RequiredInputs.h"

namespace vekt::hostile {
namespace {

namespace fs = std::filesystem;

// The picture of aDoc at 64 px wide, drawn by the program and by the library.
void ExpectSamePicture(const std::string& aDoc) {
  const std::string drawn = aDoc + ".program.png";
  const TRunResult run = RunRender({aDoc, "-o", drawn, "--width", "64"});
  ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  EXPECT_EQ(run.Stderr, "");
  TRenderJob job;
  job.Width = 64;
  std::string message;
  const std::string expected = aDoc + ".library.png";
  ASSERT_TRUE(job.Render(aDoc, expected, message)) << message;
  EXPECT_EQ(test::ReadFile(drawn), test::ReadFile(expected)) << aDoc;
}

TEST(Program, ShapedTextDrawsAsInTheLibrary) {
  TTempTree tree;
  ExpectSamePicture(
      tree.Write("text.svg", Svg("<text x=\"0\" y=\"8\" font-size=\"4\">Vekt \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D</text>")));
}

TEST(Program, Woff2WebFontDrawsAsInTheLibrary) {
  // A script face that is not installed: if the web font did not load, the
  // text would fall back to the default face and the pictures would differ.
  const std::string face =
      test::ReadFile(std::string(VEKT_SHARED_DIR) + "/testdata/resvg/fonts/Yellowtail-Regular.ttf");
  if (face.empty()) VEKT_MISSING_INPUT("the reference suite's fonts are not present");
  const std::string font = test::ToWoff2(face);
  ASSERT_FALSE(font.empty());
  TTempTree tree;
  ExpectSamePicture(tree.Write(
      "web.svg", Svg("<style>@font-face{font-family:Yellowtail;src:url(data:font/woff2;base64," + Base64(font) +
                     ")}</style><text x=\"0\" y=\"8\" font-size=\"5\" font-family=\"Yellowtail\">Vekt</text>")));
}

// The PNG's width and height from its header; zeros when it has none.
std::pair<uint32_t, uint32_t> PngSize(const std::string& aFile) {
  const std::string bytes = test::ReadFile(aFile);
  if (bytes.size() < 24) return {0, 0};
  auto at = [&](size_t aOffset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[aOffset + i]);
    return value;
  };
  return {at(16), at(20)};
}

// With one side given, the other follows the drawing's aspect ratio, not its
// inverse: a wide drawing stays wide and a tall one tall.
TEST(Program, OneSideGivenKeepsTheAspectRatio) {
  struct TCase {
    const char* Root;
    const char* Option;
    const char* Value;
    std::pair<uint32_t, uint32_t> Size;
  };
  const TCase cases[] = {
      {"width='200' height='100'", "--width", "50", {50, 25}},
      {"width='200' height='100'", "--height", "50", {100, 50}},
      {"width='30' height='90'", "--width", "20", {20, 60}},
      {"width='30' height='90'", "--height", "30", {10, 30}},
      {"viewBox='0 0 40 10'", "--width", "80", {80, 20}},
      {"viewBox='0 0 40 10'", "--height", "5", {20, 5}},
      // A side between whole pixels is rounded up.
      {"width='16' height='15.974'", "--width", "64", {64, 64}},
      {"width='10' height='10.2'", "--width", "20", {20, 21}},
  };
  TTempTree tree;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Root) + " " + c.Option + " " + c.Value);
    const std::string doc = tree.Write(
        "side.svg", std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + c.Root + "><rect width='100%' height='100%'/></svg>");
    const std::string drawn = doc + ".png";
    const TRunResult run = RunRender({doc, "-o", drawn, c.Option, c.Value});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_EQ(PngSize(drawn), c.Size);
    // The drawing starts at the top left corner at one scale: its first
    // row and column are covered whole.
    testing_support::TRawImage image;
    ASSERT_TRUE(testing_support::ReadPng(drawn, image));
    ASSERT_GE(image.Pixels.size(), 4u);
    EXPECT_EQ(image.Pixels[3], 255);
  }
}

// A picture that cannot be written fails the run with one line and leaves
// no file.
TEST(Program, APictureThatCannotBeWrittenFailsTheRun) {
  TTempTree tree;
  const std::string doc = tree.Write("doc.svg", Svg("<rect width=\"10\" height=\"10\"/>"));
  const std::string drawn = (fs::path(doc).parent_path() / "missing" / "out.png").string();
  const TRunResult run = RunRender({doc, "-o", drawn});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Stderr.find("cannot write " + drawn), std::string::npos) << run.Stderr;
  EXPECT_FALSE(fs::exists(drawn));
}

}  // namespace
}  // namespace vekt::hostile
