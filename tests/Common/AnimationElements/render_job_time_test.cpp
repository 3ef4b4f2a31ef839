#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Common/Render/Bitmap.h"
#include "RenderJob.h"
#include "tests/support/CpuTime.h"

namespace vekt::test {
namespace {

// Alpha of one pixel of the picture the render job makes at aTime (none:
// unanimated).
int AlphaAt(const std::string& aFile, std::optional<uint32_t> aTime, int aX, int aY) {
  TRenderJob job;
  job.TimeMs = aTime;
  std::string message;
  RefPtr<ISVGRenderContext> rc = job.RenderFile(aFile, message);
  EXPECT_TRUE(rc) << message;
  if (!rc) return -1;
  auto* bitmap = dynamic_cast<ISVGBitmap*>(rc.get());
  if (!bitmap) return -1;
  TSVGMapGuard map(bitmap);
  if (!map.Map(maRead)) return -1;
  return map->GetData()[aY * map->GetStride() + aX * 4 + 3];
}

TEST(RenderJobTime, FrameFollowsTheRequestedTime) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vekt-render-job-time.svg";
  std::ofstream(file) << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='20'>"
                         "<rect x='200' y='0' width='20' height='20'>"
                         "<animate attributeName='x' from='0' to='80' dur='4s' fill='freeze'/></rect></svg>";
  // Unanimated, the square stays outside the picture; at 0 it starts at
  // the left, at 3 s it is three quarters across.
  EXPECT_EQ(AlphaAt(file.string(), std::nullopt, 10, 10), 0);
  EXPECT_EQ(AlphaAt(file.string(), 0, 10, 10), 255);
  EXPECT_EQ(AlphaAt(file.string(), 3000, 10, 10), 0);
  EXPECT_EQ(AlphaAt(file.string(), 3000, 70, 10), 255);
  std::filesystem::remove(file);
}


// Processor seconds the render job takes to draw aFile at aTimeMs.
double CpuSecondsAt(const std::string& aFile, uint32_t aTimeMs) {
  TRenderJob job;
  job.TimeMs = aTimeMs;
  std::string message;
  // In the plain build's seconds, so that the fixed allowances below hold
  // in a sanitized build too.
  const testing_support::TCpuStopwatch work;
  RefPtr<ISVGRenderContext> rc = job.RenderFile(aFile, message);
  const double seconds = work.Seconds();
  EXPECT_TRUE(rc) << message;
  return seconds;
}

// To-animations of an inherited property start from the value their
// target inherits: the groups above them are worked out once per step, not
// once per animation, so a step under deep nesting costs about what it
// costs under none.
TEST(RenderJobTime, StepUnderDeepNestingCostsAboutAsMuchAsFlat) {
  const auto write = [](const std::filesystem::path& aFile, int aDepth) {
    std::string doc = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";
    for (int i = 0; i < aDepth; ++i) doc += "<g fill='red' stroke='none' stroke-width='2' font-size='12' color='red'>";
    for (int i = 0; i < 3000; ++i)
      doc += "<rect width='1' height='1'><animate attributeName='fill' to='blue' dur='2s'/></rect>";
    for (int i = 0; i < aDepth; ++i) doc += "</g>";
    std::ofstream(aFile) << doc << "</svg>";
  };
  const std::string pid = std::to_string(getpid());
  const std::filesystem::path flat = std::filesystem::temp_directory_path() / ("vekt-step-flat-" + pid + ".svg");
  const std::filesystem::path deep = std::filesystem::temp_directory_path() / ("vekt-step-deep-" + pid + ".svg");
  write(flat, 1);
  write(deep, 250);
  const double flatSeconds = CpuSecondsAt(flat.string(), 1000);
  const double deepSeconds = CpuSecondsAt(deep.string(), 1000);
  EXPECT_LT(deepSeconds, 2 * flatSeconds + 0.1) << flatSeconds << " s flat";
  std::filesystem::remove(flat);
  std::filesystem::remove(deep);
}

// Every element with a CSS animation has a timeline of its own; the begin
// and each repeat of one animation reach only its own timeline, so a
// frame late in thousands of repeating animations costs about what the
// same document costs unanimated.
TEST(RenderJobTime, ThousandsOfCssAnimationsCostAboutAsMuchAsNone) {
  const auto write = [](const std::filesystem::path& aFile, bool aAnimated) {
    std::string doc = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><style>";
    if (aAnimated) {
      for (int i = 0; i < 5; ++i)
        doc += ".c" + std::to_string(i) + "{animation:k 0." + std::to_string(i + 1) + "s infinite}";
      doc += "@keyframes k{from{fill:red}to{fill:blue}}";
    }
    doc += "</style>";
    for (int i = 0; i < 3000; ++i) doc += "<rect class='c" + std::to_string(i % 5) + "' width='1' height='1'/>";
    std::ofstream(aFile) << doc << "</svg>";
  };
  const std::string pid = std::to_string(getpid());
  const std::filesystem::path plain = std::filesystem::temp_directory_path() / ("vekt-css-plain-" + pid + ".svg");
  const std::filesystem::path animated =
      std::filesystem::temp_directory_path() / ("vekt-css-animated-" + pid + ".svg");
  write(plain, false);
  write(animated, true);
  const double plainSeconds = CpuSecondsAt(plain.string(), 15000);
  const double animatedSeconds = CpuSecondsAt(animated.string(), 15000);
  EXPECT_LT(animatedSeconds, 3 * plainSeconds + 0.3) << plainSeconds << " s unanimated";
  std::filesystem::remove(plain);
  std::filesystem::remove(animated);
}

}  // namespace
}  // namespace vekt::test
