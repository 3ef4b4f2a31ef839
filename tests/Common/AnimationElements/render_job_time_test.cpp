#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Common/Render/Bitmap.h"
#include "RenderJob.h"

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

}  // namespace
}  // namespace vekt::test
