#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Common/Render/Bitmap.h"
#include "RenderJob.h"

namespace vekt::test {
namespace {

// The columns that hold ink in a band of rows of a rendered document.
struct TInk {
  int Pixels = 0;
  int Left = 1 << 30;
  int Right = -1;
};

constexpr int kWidth = 120;
constexpr int kBaseline = 60;

// Renders the text at the baseline of a 120 x 100 document and returns the
// ink above and below the baseline.
void RenderInk(const std::string& aText, TInk& aAbove, TInk& aBelow) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vekt-text-cluster.svg";
  std::ofstream(file) << "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='100'>"
                         "<text font-family='DejaVu Sans' font-size='60' x='30' y='60'>"
                      << aText << "</text></svg>";
  TRenderJob job;
  std::string message;
  RefPtr<ISVGRenderContext> rc = job.RenderFile(file.string(), message);
  std::filesystem::remove(file);
  ASSERT_TRUE(rc) << message;
  auto* bitmap = dynamic_cast<ISVGBitmap*>(rc.get());
  ASSERT_NE(bitmap, nullptr);
  TSVGMapGuard map(bitmap);
  ASSERT_TRUE(map.Map(maRead));
  for (int y = 0; y < 100; ++y) {
    // A row at the baseline belongs to neither side.
    if (y >= kBaseline - 1 && y <= kBaseline + 1) continue;
    TInk& ink = y < kBaseline ? aAbove : aBelow;
    for (int x = 0; x < kWidth; ++x) {
      if (map->GetData()[y * map->GetStride() + x * 4 + 3] < 128) continue;
      ++ink.Pixels;
      ink.Left = std::min(ink.Left, x);
      ink.Right = std::max(ink.Right, x);
    }
  }
}

// A mark that the shaper keeps in its base's cluster (no precomposed
// letter exists) is drawn, under its base, in left-to-right and in
// right-to-left text; neither base reaches below the baseline.
TEST(TextClusters, MarksDrawWithTheirBase) {
  const std::string cases[] = {
      "x\xCC\xA3",          // x, combining dot below
      "\xD8\xA7\xD9\x90",   // alef, kasra
  };
  for (const std::string& text : cases) {
    TInk above, below;
    RenderInk(text, above, below);
    ASSERT_GT(above.Pixels, 0) << text;
    EXPECT_GT(below.Pixels, 10) << text;
    const int middle = (below.Left + below.Right) / 2;
    EXPECT_GE(middle, above.Left - 2) << text;
    EXPECT_LE(middle, above.Right + 2) << text;
  }
}

}  // namespace
}  // namespace vekt::test
