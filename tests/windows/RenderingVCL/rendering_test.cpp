// Painting a root into a widget-set bitmap at a scale and into a command
// list, filling bitmaps and converting colours.

#include <gtest/gtest.h>

#include "../ElementsVCL/VclTestSupport.h"
#include "Common/Core/Exceptions.h"
#include "windows/Render/ContextD2D.h"
#include "windows/RenderingVCL/RenderingVCL.h"

namespace vekt::vcl {
namespace {

using namespace testing_support;

// Opaque red as GetPixelARGB reports it. Pixels the drawing leaves alone are expected to read 0,
// which is how these tests tell painted from untouched.
constexpr uint32_t kRed = 0xFFFF0000;

// 100 x 50 units with its left half red.
constexpr char kHalfRed[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"><rect width="50" height="50" fill="red"/></svg>)";

TEST(SVGRenderToBitmap, ScalesTheDrawingAndTreatsScaleZeroAsOne) {
  auto root = MakeRef<TSVGRootVCL>();
  ParseInto(root.get(), kHalfRed);
  // The red half ends at x = 50 * scale. At scale 2 that is 100, so x = 75 is red; at 1 it is 50,
  // so x = 75 is empty, and 0 must give the same picture.
  const struct {
    double Scale;
    bool RedAt75;
  } cases[] = {{0, false}, {1, false}, {2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Scale);
    // Room for the largest case: 100 x 50 units at scale 2 fill exactly 200 x 100 pixels.
    RefPtr<TBitmap> bitmap = TSVGRenderContextManager::CreateCompatibleBitmap(200, 100, false);
    SVGRenderToBitmap(root.get(), bitmap.get(), c.Scale, {sroFilters, sroClippath}, false, arXMidYMid, arMeet,
                      bqHighQuality, false);
    EXPECT_EQ(bitmap->GetPixelARGB(25, 25), kRed);
    EXPECT_EQ(bitmap->GetPixelARGB(75, 25), c.RedAt75 ? kRed : 0u);
    // At scale 2 this point falls in the drawing's empty right half; at scale 1 it lies outside
    // the drawing altogether.
    EXPECT_EQ(bitmap->GetPixelARGB(150, 75), 0u);
  }
}

TEST(SVGRenderToBitmap, EmptyTargetsDrawNothingAndBadScalesRaise) {
  auto root = MakeRef<TSVGRootVCL>();
  ParseInto(root.get(), kHalfRed);
  RefPtr<TBitmap> empty = TSVGRenderContextManager::CreateCompatibleBitmap(0, 0, false);
  // These calls pass no scale and so take the other overload; a bitmap without pixels and a null
  // one must both return quietly.
  EXPECT_NO_THROW(SVGRenderToBitmap(root.get(), empty.get(), {}, true, arXMidYMid, arMeet, bqHighQuality, false));
  EXPECT_NO_THROW(SVGRenderToBitmap(root.get(), nullptr, {}, true, arXMidYMid, arMeet, bqHighQuality, false));
  RefPtr<TBitmap> bitmap = TSVGRenderContextManager::CreateCompatibleBitmap(10, 10, false);
  // NaN is tried apart from -1 because it compares false with everything, so a plain test for
  // negative values would let it through.
  for (double scale : {-1.0, std::nan("")})
    EXPECT_THROW(SVGRenderToBitmap(root.get(), bitmap.get(), scale, {}, true, arXMidYMid, arMeet, bqHighQuality, false),
                 ESvgException);
}

TEST(SVGRenderToCmdList, RecordsWhatAReplayDraws) {
  auto root = MakeRef<TSVGRootVCL>();
  ParseInto(root.get(), kHalfRed);
  RefPtr<ISVGRenderContextCmdList> list = TSVGRenderContextManager::CreateCmdList();
  // A null list has no result to inspect; the call only has to return.
  SVGRenderToCmdList(root.get(), nullptr, 100, 50, {}, {}, true, arXMidYMid, arMeet, bqHighQuality);
  SVGRenderToCmdList(root.get(), list.get(), 0, 50, {}, {}, true, arXMidYMid, arMeet, bqHighQuality);
  // The zero width must leave the list without a command list, and the same list object is then
  // recorded into at full size.
  EXPECT_FALSE(dynamic_cast<ISVGCmdListD2D1&>(*list).GetD2dCmdList()) << "an empty size records nothing";
  SVGRenderToCmdList(root.get(), list.get(), 100, 50, {sroFilters}, {}, true, arXMidYMid, arMeet, bqHighQuality);

  RefPtr<TBitmap> bitmap = TSVGRenderContextManager::CreateCompatibleBitmap(100, 50, false);
  RefPtr<ISVGRenderContext> rc =
      TSVGRenderContextManager::CreateRenderContextBitmap(bitmap.get(), bqHighQuality, false);
  // A command list has no pixels to read, so it is replayed into a bitmap. The target rectangle
  // equals the recorded 100 x 50, which keeps the red edge at x = 50.
  ASSERT_TRUE(rc->BeginScene());
  rc->DrawCmdList(list.get(), TSVGRect::Create(0, 0, 100, 50));
  rc->EndScene();
  EXPECT_EQ(bitmap->GetPixelARGB(25, 25), kRed);
  EXPECT_EQ(bitmap->GetPixelARGB(75, 25), 0u);
}

TEST(FillBitmap, WritesThe32And24BitFormatsOnly) {
  RefPtr<TBitmap> straight = FilledBitmap(3, 2, 0, pvcl::afDefined);
  FillBitmap(straight.get(), 0x80112233);
  EXPECT_EQ(straight->GetPixelARGB(2, 1), 0x80112233u);
  for (pvcl::TPixelFormat format : {pvcl::pf24bit, pvcl::pf8bit}) {
    auto bitmap = MakeRef<TBitmap>(3, 2);
    bitmap->SetPixelFormat(format);
    // Black beforehand separates the outcomes: the 24-bit bitmap turns white, with alpha read as
    // FF and no blending to grey, while the 8-bit one stays black.
    bitmap->SetPixelARGB(2, 1, 0xFF000000);
    FillBitmap(bitmap.get(), 0x80FFFFFF);
    EXPECT_EQ(bitmap->GetPixelARGB(2, 1), format == pvcl::pf24bit ? 0xFFFFFFFFu : 0xFF000000u) << int(format);
  }
  FillBitmap(nullptr, 0);
}

TEST(Colors, ConvertBetweenWidgetSetAndEngineColours) {
  EXPECT_EQ(ColorToSvgColor(pvcl::clRed), 0xFFFF0000u);
  EXPECT_EQ(ColorToSvgColor(pvcl::clNone), 0u);
  EXPECT_EQ(ColorToSvgColor(pvcl::clHighlight), 0xFF0078D7u) << "a system colour as its RGB value";
  // The widget-set colour has no place for alpha, so the 0x80 is dropped and only 11, 22, 33
  // remain.
  EXPECT_EQ(SvgColorToColor(0x80112233), pvcl::RGBColor(0x11, 0x22, 0x33));
  EXPECT_EQ(ColorToCSSColor(pvcl::clRed), "#FF0000FF");
  // Each channel keeps two digits, so 0x0A and 0x01 retain their leading zeros, and alpha comes
  // last.
  EXPECT_EQ(ColorToCSSColor(pvcl::RGBColor(0x0A, 0xB0, 0x01)), "#0AB001FF");
  EXPECT_EQ(ColorToCSSColor(pvcl::clNone), "#00000000");
}

TEST(Colors, AControlShowsItsParentsColourWhileItTakesIt) {
  EXPECT_EQ(GetControlColor(nullptr), 0);
  auto panel = MakeRef<pvcl::TCustomControl>();
  panel->SetColor(pvcl::clBtnFace);
  auto child = MakeRef<pvcl::TCustomControl>();
  child->SetParent(panel.get());
  auto grandchild = MakeRef<pvcl::TCustomControl>();
  grandchild->SetParent(child.get());
  // The lookups below depend on this default: the grandchild has no colour set, so its answer must
  // come from up the chain, first from the panel two levels above.
  ASSERT_TRUE(grandchild->GetParentColor());
  EXPECT_EQ(GetControlColor(grandchild.get()), pvcl::ColorToRGB(pvcl::clBtnFace));
  // A colour of its own ends the child's borrowing from the panel, so the grandchild's lookup now
  // stops at the child.
  child->SetColor(pvcl::clRed);
  EXPECT_EQ(GetControlColor(grandchild.get()), pvcl::clRed);
  // With no parent left to ask, the control's own colour is the answer, converted to RGB.
  grandchild->SetParent(nullptr);
  EXPECT_EQ(GetControlColor(grandchild.get()), pvcl::ColorToRGB(grandchild->GetColor()));
}

}  // namespace
}  // namespace vekt::vcl
