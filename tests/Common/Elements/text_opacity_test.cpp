#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Common/Render/Bitmap.h"
#include "RenderJob.h"

namespace vekt::test {
namespace {

// Alpha at the centre of a 40 x 40 document whose text covers it (a full
// block glyph over the whole picture).
int CentreAlpha(const std::string& aBody) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vekt-text-opacity.svg";
  std::ofstream(file) << "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                         "width='40' height='40'><path id='p' d='M0 32H40'/>"
                      << aBody << "</svg>";
  TRenderJob job;
  std::string message;
  RefPtr<ISVGRenderContext> rc = job.RenderFile(file.string(), message);
  std::filesystem::remove(file);
  EXPECT_TRUE(rc) << message;
  auto* bitmap = rc ? dynamic_cast<ISVGBitmap*>(rc.get()) : nullptr;
  if (!bitmap) return -1;
  TSVGMapGuard map(bitmap);
  if (!map.Map(maRead)) return -1;
  return map->GetData()[20 * map->GetStride() + 20 * 4 + 3];
}

// A text's opacity applies to all it holds, whatever element holds the
// glyphs; a tspan's own opacity applies to its glyphs.
TEST(TextOpacity, AppliesToTheWholeTextAndToEachTspan) {
  const char* const text = "<text font-family='DejaVu Sans' font-size='48' x='0' y='32' ";
  const std::pair<std::string, int> cases[] = {
      {std::string(text) + "opacity='0.5'>\u2588</text>", 128},
      {std::string(text) + "opacity='0.5'><tspan>\u2588</tspan></text>", 128},
      {std::string(text) + "opacity='0.5'><textPath xlink:href='#p'>\u2588</textPath></text>", 128},
      {std::string(text) + "><tspan opacity='0.5'>\u2588</tspan></text>", 128},
      {std::string(text) + "opacity='0.5'><tspan opacity='0.5'>\u2588</tspan></text>", 64},
  };
  for (const auto& [body, alpha] : cases) EXPECT_NEAR(CentreAlpha(body), alpha, 2) << body;
}

}  // namespace
}  // namespace vekt::test
