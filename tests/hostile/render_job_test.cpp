// The render job in this process: geometry no back end can draw is refused
// for its element while the rest of the drawing is drawn, and a drawing the
// context could not finish fails instead of giving a picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Common/Render/Bitmap.h"
#include "HostileDocs.h"
#include "RenderJob.h"
#include "TempTree.h"
#include "tests/support/CpuTime.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/Render/ContextD2d3D11Bitmap.h"

namespace vekt::hostile {
namespace {

namespace fs = std::filesystem;

// Premultiplied BGRA of one pixel.
struct TPixel {
  uint8_t B = 0, G = 0, R = 0, A = 0;
};

TPixel PixelAt(ISVGRenderContext* aRC, int aX, int aY) {
  auto* bitmap = dynamic_cast<ISVGBitmap*>(aRC);
  TSVGMapGuard map(bitmap);
  if (!bitmap || !map.Map(maRead)) return {};
  const uint8_t* p = map->GetData() + aY * map->GetStride() + aX * 4;
  return {p[0], p[1], p[2], p[3]};
}

struct TRendered {
  RefPtr<ISVGRenderContext> RC;
  std::string Message;
  std::vector<std::string> Log;
};

TRendered RenderDocument(const std::string& aContent) {
  TTempTree tree;
  const std::string file = tree.Write("doc.svg", Svg(aContent));
  TRendered result;
  TRenderJob job;
  job.OnLog = [&](const std::string& aLine) { result.Log.push_back(aLine); };
  result.RC = job.RenderFile(file, result.Message);
  return result;
}

size_t CountContaining(const std::vector<std::string>& aLines, const std::string& aText) {
  return static_cast<size_t>(std::count_if(aLines.begin(), aLines.end(), [&](const std::string& aLine) {
    return aLine.find(aText) != std::string::npos;
  }));
}

// A blue square in the middle that must be drawn after the element refused.
const std::string kAfter = "<rect x=\"3\" y=\"3\" width=\"4\" height=\"4\" fill=\"#0000ff\"/>";

struct TGeometryCase {
  const char* Name;
  const char* Element;
  // Expected in the one line logged.
  const char* Line;
};

// Each kind of value that reaches the context: single precision cannot
// hold it, or it is not a number at all once the matrices are applied.
const TGeometryCase kRefused[] = {
    {"circle radius", "<circle cx=\"5\" cy=\"5\" r=\"1e308\" fill=\"red\"/>", "circle: coordinates"},
    {"ellipse radius", "<ellipse cx=\"5\" cy=\"5\" rx=\"1e39\" ry=\"2\" fill=\"red\"/>", "ellipse: coordinates"},
    {"rect size", "<rect id=\"r\" width=\"1e39\" height=\"10\" fill=\"red\"/>", "rect \"r\": coordinates"},
    {"rect position", "<rect x=\"-1e39\" width=\"10\" height=\"10\" fill=\"red\"/>", "rect: coordinates"},
    {"line end", "<line x2=\"1e39\" y2=\"1\" stroke=\"red\"/>", "line: coordinates"},
    {"path point", "<path d=\"M0 0 L1e39 10 L10 10z\" fill=\"red\"/>", "path: coordinates"},
    {"polyline point", "<polyline points=\"0 0 1e39 10 10 10\" fill=\"red\"/>", "polyline: coordinates"},
    {"polygon point", "<polygon points=\"0 0 10 -1e39 10 10\" fill=\"red\"/>", "polygon: coordinates"},
    {"stroke width", "<rect width=\"10\" height=\"10\" fill=\"red\" stroke=\"red\" stroke-width=\"1e39\"/>",
     "rect: coordinates"},
    {"transform", "<rect width=\"10\" height=\"10\" fill=\"red\" transform=\"scale(1e39)\"/>", "rect: coordinates"},
    {"transforms multiplied",
     "<g transform=\"scale(1e20)\"><rect width=\"10\" height=\"10\" fill=\"red\" transform=\"scale(1e20)\"/></g>",
     "rect: coordinates"},
    {"viewBox", "<svg viewBox=\"0 0 1e-39 1e-39\"><rect width=\"1\" height=\"1\" fill=\"red\"/></svg>",
     "rect: coordinates"},
    // Finite in single precision, but past the range the back end draws
    // in (or with a slanted edge too long for it), and no cut of them draws
    // the same pixels.
    {"huge circle", "<circle cx=\"5\" cy=\"5\" r=\"1e20\" fill=\"red\"/>", "circle: coordinates"},
    {"huge stroke", "<rect width=\"10\" height=\"10\" fill=\"none\" stroke=\"red\" stroke-width=\"1e30\"/>",
     "rect: coordinates"},
    {"huge dashed path", "<path d=\"M0 0 L1e7 10 L10 10z\" fill=\"red\" stroke=\"red\" stroke-dasharray=\"2\"/>",
     "path: coordinates"},
    {"huge dashed round rect",
     "<rect x=\"-1e7\" width=\"2e7\" height=\"10\" rx=\"1\" fill=\"red\" stroke=\"red\" stroke-dasharray=\"2\"/>",
     "rect: coordinates"},
    {"image transform",
     "<image width=\"1\" height=\"1\" transform=\"scale(1e30)\" xlink:href=\"data:image/png;base64,"
     "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==\"/>",
     "image: coordinates"},
    {"gradient vector",
     "<linearGradient id=\"g\" x2=\"1e39\" gradientUnits=\"userSpaceOnUse\"><stop stop-color=\"red\"/></linearGradient>"
     "<rect width=\"10\" height=\"10\" fill=\"url(#g)\"/>",
     "linearGradient \"g\": coordinates"},
    {"gradient radius",
     "<radialGradient id=\"g\" r=\"1e39\" gradientUnits=\"userSpaceOnUse\"><stop stop-color=\"red\"/>"
     "<stop offset=\"1\" stop-color=\"red\"/></radialGradient><rect width=\"10\" height=\"10\" fill=\"url(#g)\"/>",
     "radialGradient \"g\": coordinates"},
    {"gradient transform",
     "<linearGradient id=\"g\" gradientTransform=\"scale(1e39)\"><stop stop-color=\"red\"/>"
     "<stop offset=\"1\" stop-color=\"red\"/></linearGradient><rect width=\"10\" height=\"10\" fill=\"url(#g)\"/>",
     "linearGradient \"g\": coordinates"},
};

// The refused element logs one line and draws nothing (the corner stays
// empty); the square after it is drawn.
TEST(RefusedGeometry, IsLoggedOnceAndTheRestIsDrawn) {
  for (const TGeometryCase& test : kRefused) {
    SCOPED_TRACE(test.Name);
    const TRendered result = RenderDocument(test.Element + kAfter);
    ASSERT_TRUE(result.RC) << result.Message;
    EXPECT_EQ(CountContaining(result.Log, "out of range"), 1u);
    EXPECT_EQ(CountContaining(result.Log, test.Line), 1u) << (result.Log.empty() ? "" : result.Log.front());
    const TPixel square = PixelAt(result.RC.get(), 5, 5);
    EXPECT_EQ(square.B, 255);
    EXPECT_EQ(square.R, 0);
    EXPECT_EQ(PixelAt(result.RC.get(), 0, 9).A, 0);
  }
}

// Rectangles and lines past the range the back end draws in (its pixels
// are fixed point), or slanted and far longer than the picture, are drawn
// as their part that can show, silently; under a matrix too (a rectangle
// of one unit scaled by 1e30 covers the picture).
TEST(RefusedGeometry, LargeRectanglesAndLinesAreCutToWhatShows) {
  const TRendered result = RenderDocument(
      "<rect width=\"1\" height=\"1\" transform=\"scale(1e30)\" fill=\"#ff0000\"/>"
      "<rect x=\"2\" y=\"1\" width=\"1e7\" height=\"2\" fill=\"#0000ff\"/>"
      "<rect x=\"-1e8\" y=\"4\" width=\"1e8\" height=\"2\" fill=\"#0000ff\" stroke=\"#00ff00\" stroke-width=\"2\"/>"
      "<line x1=\"-1e5\" y1=\"-99993.5\" x2=\"1e5\" y2=\"100006.5\" stroke=\"#00ff00\" stroke-width=\"3\"/>"
      "<line x1=\"-1e9\" y1=\"8.5\" x2=\"1e9\" y2=\"8.5\" stroke=\"#0000ff\"/>");
  ASSERT_TRUE(result.RC) << result.Message;
  EXPECT_EQ(CountContaining(result.Log, "out of range"), 0u);
  struct TPoint {
    int X, Y;
    uint8_t B, G, R;
  };
  for (const TPoint& p : std::initializer_list<TPoint>{{0, 0, 0, 0, 255},
                                                       {1, 2, 0, 0, 255},
                                                       {2, 2, 255, 0, 0},
                                                       {9, 2, 255, 0, 0},
                                                       {0, 4, 0, 255, 0},
                                                       {0, 5, 0, 255, 0},
                                                       {1, 7, 0, 255, 0},
                                                       {0, 8, 255, 0, 0},
                                                       {9, 8, 255, 0, 0}}) {
    const TPixel pixel = PixelAt(result.RC.get(), p.X, p.Y);
    EXPECT_EQ((std::vector<int>{pixel.B, pixel.G, pixel.R}), (std::vector<int>{p.B, p.G, p.R}))
        << p.X << "," << p.Y;
  }
}

// Paths past the range the back end draws in, or with a slanted edge far
// longer than the picture, are drawn as their part that can show too.
TEST(RefusedGeometry, LargePathsAreCutToWhatShows) {
  const TRendered result = RenderDocument(
      "<path d=\"M0 0 L1e7 10 L10 10z\" fill=\"#0000ff\"/>"
      "<path d=\"M-1e5 -1e5 L1e5 1e5 L-1e5 1e5z\" fill=\"#00ff00\"/>");
  ASSERT_TRUE(result.RC) << result.Message;
  EXPECT_EQ(CountContaining(result.Log, "out of range"), 0u);
  EXPECT_EQ(PixelAt(result.RC.get(), 8, 2).B, 255);
  EXPECT_EQ(PixelAt(result.RC.get(), 1, 8).G, 255);
}

// A tile whose origin overflows on the device: no tile is stamped there
// (its pixel position was converted to an int unchecked), and the rest is
// drawn.
TEST(RefusedGeometry, PatternTilesPastTheDeviceRangeAreSkipped) {
  const TRendered result = RenderDocument(
      "<pattern id=\"p\" x=\"1e308\" width=\"1\" height=\"1\" patternUnits=\"userSpaceOnUse\">"
      "<rect width=\"1\" height=\"1\" fill=\"red\"/></pattern>"
      "<g transform=\"scale(2)\"><rect width=\"5\" height=\"5\" fill=\"url(#p)\"/></g>" +
      kAfter);
  ASSERT_TRUE(result.RC) << result.Message;
  EXPECT_EQ(PixelAt(result.RC.get(), 5, 5).B, 255);
  EXPECT_EQ(PixelAt(result.RC.get(), 0, 0).A, 0);
}

// A context that cannot draw (its pixels are held locked, as a device
// that fails would leave it): the job fails with one line and writes no
// picture.
TEST(FailedDraw, IsAnErrorWithoutAPicture) {
  TTempTree tree;
  const std::string file = tree.Write("doc.svg", Svg(kAfter));
  const std::string out = (tree.Root() / "out.png").string();
  RefPtr<platform::d2d::IWICBitmapLock> lock;
  TRenderJob job;
  job.CreateContext = [&](int aWidth, int aHeight) {
    RefPtr<TSVGContextD2dWic> rc(new TSVGContextD2dWic(aWidth, aHeight, csSRGB, true, bqHighQuality));
    EXPECT_EQ(rc->GetWICBitmap()->Lock(nullptr, platform::d2d::WICBitmapLockRead, lock), platform::d2d::S_OK);
    return RefPtr<ISVGRenderContext>(rc);
  };
  std::string message;
  EXPECT_FALSE(job.Render(file, out, message));
  EXPECT_EQ(message, "drawing failed: the picture could not be finished");
  EXPECT_FALSE(fs::exists(out));
  // The same job on a context that draws gives the picture.
  lock = nullptr;
  job.CreateContext = nullptr;
  EXPECT_TRUE(job.Render(file, out, message)) << message;
  EXPECT_TRUE(fs::exists(out));
}

// A blur whose deviation dwarfs a tall filter region spreads the object to
// nothing on both targets, the effect chains of the Direct3D 11 target as
// the software filters, without blurring the region's lines padded to five
// times their length (about 0.3 s of processor time each, on top of the
// 0.1 s that making the region's source alpha takes). The fastest of three
// renders is timed, so that a busy machine does not fail the bound: on one
// running three times as many jobs as it has cores the fastest took 0.27 s.
TEST(FilterRegion, HugeBlurOfATallRegionEndsQuicklyOnEveryTarget) {
  TTempTree tree;
  const std::string file = tree.Write(
      "doc.svg", Svg("<filter id=\"f\" filterUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"77\" height=\"16000\">"
                     "<feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"2147483648\"/></filter>"
                     "<rect width=\"10\" height=\"10\" fill=\"#cccccc\"/>"
                     "<rect x=\"2\" y=\"2\" width=\"6\" height=\"6\" fill=\"#ffffff\" filter=\"url(#f)\"/>"));
  struct TTarget {
    const char* Name;
    std::function<RefPtr<ISVGRenderContext>(int, int)> Create;
  };
  const TTarget targets[] = {
      {"imaging bitmap", nullptr},
      {"Direct3D 11 bitmap",
       [](int aWidth, int aHeight) {
         return RefPtr<ISVGRenderContext>(new TSVGContextD2d3D11Bitmap(aWidth, aHeight, csSRGB, true, bqHighQuality,
                                                                        TSVGTextFormattingOptions{}));
       }},
  };
  for (const TTarget& target : targets) {
    SCOPED_TRACE(target.Name);
    TRenderJob job;
    job.CreateContext = target.Create;
    std::string message;
    RefPtr<ISVGRenderContext> rc;
    double fastest = 1e9;
    for (int run = 0; run < 3; ++run) {
      const testing_support::TCpuStopwatch work;
      rc = job.RenderFile(file, message);
      fastest = std::min(fastest, work.Seconds());
    }
    EXPECT_LT(fastest, 0.3);
    ASSERT_TRUE(rc) << message;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 5}, std::pair{9, 9}}) {
      const TPixel pixel = PixelAt(rc.get(), x, y);
      EXPECT_EQ((std::vector<int>{pixel.B, pixel.G, pixel.R, pixel.A}), (std::vector<int>{204, 204, 204, 255}))
          << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace vekt::hostile
