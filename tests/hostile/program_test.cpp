// vekt-render draws what the library draws: its pictures of text (shaped
// runs, which the program binds HarfBuzz for when first needed; a WOFF2 web
// font) are compared with the same render made in this process.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "HostileDocs.h"
#include "RenderJob.h"
#include "RenderProcess.h"
#include "TempTree.h"
#include "tests/support/FileBytes.h"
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

}  // namespace
}  // namespace vekt::hostile
