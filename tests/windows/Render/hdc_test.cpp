// Device contexts on the Direct2D contexts' pixels (GetHDC and OnGetHDC).

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "Common/Render/Bitmap.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/Render/ContextD2d3D11Bitmap.h"
#include "windows/Render/ContextD2d3D11CmdList.h"

namespace vekt {
namespace {

// Reads one pixel as a 32-bit value, or gives 0 when the bitmap cannot be mapped. The tests expect
// opaque colours, so a failed map cannot pass for one of them.
uint32_t PixelAt(ISVGBitmap* aBitmap, int aX, int aY) {
  TSVGMapGuard map(aBitmap);
  if (!map.Map(maRead)) return 0;
  // The row is found by the stride, which may be larger than the width times 4. With a stride of
  // 32, pixel (2, 3) lies at byte 3 * 32 + 2 * 4 = 104.
  return *reinterpret_cast<const uint32_t*>(map->GetData() + aY * map->GetStride() + aX * 4);
}

// A kind of context and the way to make one. Each test calls Make for itself, so no scene or
// handler is passed on from the test before.
struct HdcCase {
  const char* Name;
  std::function<RefPtr<TSVGContextD2D>()> Make;
};

const HdcCase kCases[] = {
    {"wic", [] { return RefPtr<TSVGContextD2D>(MakeRef<TSVGContextD2dWic>(8, 8, csSRGB, true, bqHighQuality).get()); }},
    {"d3d11 bitmap",
     [] {
       // A null context means the machine has no such device; the tests then go on to the next
       // kind. In the other branch the temporary from MakeRef lives until the returned pointer of
       // the base type has been made.
       if (!TSVGContextD2d3D11::IsSupported()) return RefPtr<TSVGContextD2D>();
       return RefPtr<TSVGContextD2D>(MakeRef<TSVGContextD2d3D11Bitmap>(8, 8, csSRGB, true, 96, 96, bqHighQuality,
                                                                       TSVGTextFormattingOptions{})
                                         .get());
     }},
};

TEST(GetHDC, LendsThePixelsDuringASceneAndTakesBackWhatWasDrawn) {
  for (const HdcCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    RefPtr<TSVGContextD2D> rc = c.Make();
    if (!rc) continue;
    int calls = 0;
    gdi::COLORREF seen = 0;
    // The handler receives the device context during the call to GetHDC. It reads one pixel and
    // writes another, so both directions of the copy are checked: what was drawn goes in, and what
    // GDI wrote comes out.
    rc->SetOnGetHDC([&](gdi::HDC& aDC) {
      ++calls;
      seen = gdi::GetPixel(aDC, 1, 1);
      gdi::SetPixel(aDC, 2, 3, gdi::RGB(0, 0xC0, 0));
    });
    // Called before BeginScene on purpose; the handler must not run, which the count shows.
    rc->GetHDC();
    EXPECT_EQ(calls, 0) << "no scene: no pixels to lend";
    ASSERT_TRUE(rc->BeginScene());
    rc->Clear(0xFFC00000);
    rc->GetHDC();
    // The scene is closed before the pixels are read back through a map.
    rc->EndScene();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, gdi::RGB(0xC0, 0, 0)) << "copy mode shows what was drawn";
    // A GDI colour has no alpha, yet the pixel set through the device context has to come back
    // opaque. The other pixel shows that the copy back leaves the rest of the picture unchanged.
    EXPECT_EQ(PixelAt(rc.get(), 2, 3), 0xFF00C000u);
    EXPECT_EQ(PixelAt(rc.get(), 1, 1), 0xFFC00000u);
  }
}

// An exception from the handler has to reach the caller, and the context has to stay usable in the
// same scene afterwards.
TEST(GetHDC, GivesTheDeviceContextBackWhenTheHandlerRaises) {
  for (const HdcCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    RefPtr<TSVGContextD2D> rc = c.Make();
    if (!rc) continue;
    ASSERT_TRUE(rc->BeginScene());
    rc->SetOnGetHDC([](gdi::HDC&) { throw std::runtime_error("handler"); });
    EXPECT_THROW(rc->GetHDC(), std::runtime_error);
    int calls = 0;
    // The second handler replaces the one that throws. It adds 1 when it gets a device context and
    // 0 for null, so the count of 1 shows both that it ran and that it got a context.
    rc->SetOnGetHDC([&](gdi::HDC& aDC) { calls += aDC != nullptr; });
    rc->GetHDC();
    EXPECT_EQ(calls, 1) << "the first device context was released";
    rc->EndScene();
  }
}

TEST(GetHDC, RecordingContextsHaveNoPixelsToLend) {
  if (!TSVGContextD2d3D11::IsSupported()) GTEST_SKIP() << "no Direct3D 11 device";
  auto list = MakeRef<TSVGCmdListD2D1>();
  auto rc = MakeRef<TSVGContextD2d3D11CmdList>(list.get(), 8, 8, csSRGB, true, bqHighQuality);
  int calls = 0;
  rc->SetOnGetHDC([&](gdi::HDC&) { ++calls; });
  // The scene is open here, so the missing call cannot be put down to the lack of a scene, as in
  // the first test. A command list records drawing commands and has no pixels to copy.
  ASSERT_TRUE(rc->BeginScene());
  rc->GetHDC();
  rc->EndScene();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace vekt
