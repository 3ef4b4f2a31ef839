// The window target under an X server: what the window shows after a
// scene, against the swap chain's back buffer.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Common/Render/Brushes.h"
#include "RequiredInputs.h"
#include "X11Capture.h"
#include "platform/x11/X11SwapChain.h"
#include "platform/x11/X11Window.h"
#include "windows/Render/ContextD2d3D11Window.h"

namespace vekt {
namespace {

namespace x11 = platform::x11;

// The window, both contexts, the captures and BackBuffer's loops share this one size, so pictures
// compare element by element: 48 * 32 = 1536 pixels, row by row, with pixel (x, y) at index y *
// kWidth + x.
constexpr int kWidth = 48, kHeight = 32;

// The back buffer's pixels as 0x00RRGGBB (opaque content only).
std::vector<uint32_t> BackBuffer(TSVGContextD2d3D11Window& aContext) {
  RefPtr<IInterface> buffer;
  std::vector<uint32_t> pixels;
  // An empty result stands for a missing swap chain, a failed GetBuffer or a buffer of another
  // type, so callers check it before indexing.
  if (!aContext.GetSwapChain() || d2d::FAILED(aContext.GetSwapChain()->GetBuffer(0, buffer))) return pixels;
  auto* surface = dynamic_cast<d3d11::IDXGISurface*>(buffer.get());
  if (!surface) return pixels;
  cairo_surface_t* image = surface->GetCairoSurface();
  // Cairo asks for a flush before its pixels are read directly; drawing still pending could
  // otherwise be missed.
  cairo_surface_flush(image);
  for (int y = 0; y < kHeight; ++y) {
    // The stride counts bytes and may exceed kWidth * 4, so the row offset is added to the byte
    // pointer before the cast.
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image) +
                                                        y * cairo_image_surface_get_stride(image));
    for (int x = 0; x < kWidth; ++x) pixels.push_back(row[x] & 0xFFFFFFu);
  }
  return pixels;
}

// The square's corner is at (8, 4): pixel (10, 10) takes aSquare while pixel (0, 0) keeps
// aBackground. The caller opens and closes the scene.
void Paint(ISVGRenderContext& rc, uint32_t aBackground, uint32_t aSquare) {
  rc.Clear(aBackground);
  auto brush = MakeRef<TSVGSolidBrush>(aSquare);
  rc.ApplyFill(brush.get(), 1, 1, frNonZero);
  rc.FillRect(TSVGRect::Create(8, 4, 30, 24));
}

class WindowContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDisplay = x11::TX11Display::Open();
    if (!FDisplay) VEKT_MISSING_INPUT("no X display (run under xvfb-run)");
    ASSERT_TRUE(TSVGContextD2d3D11::IsSupported());
    x11::InstallX11SwapChains(*TSVGContextD2d3D::GetDXGIFactory(), FDisplay);
    FWindow = x11::CreateX11Window(*FDisplay, kWidth, kHeight, "window context");
    ASSERT_NE(FWindow, 0u);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after SetUp stops early; without a display there is no window
    // to destroy.
    if (!FDisplay) return;
    x11::DestroyX11Window(*FDisplay, FWindow);
    x11::InstallX11SwapChains(*TSVGContextD2d3D::GetDXGIFactory(), nullptr);
  }
  std::vector<uint32_t> Shown() { return testing_support::CaptureWindow(*FDisplay, FWindow, kWidth, kHeight); }

  RefPtr<x11::TX11Display> FDisplay;
  x11::HWND FWindow = 0;
};

TEST_F(WindowContextTest, PresentsAtTheOutermostEndScene) {
  auto rc = MakeRef<TSVGContextD2d3D11Window>(FWindow, kWidth, kHeight, csSRGB, true, bqHighQuality);
  const std::vector<uint32_t> before = Shown();
  ASSERT_TRUE(rc->BeginScene());
  // Two begins need two ends: the first EndScene only closes the inner scene.
  ASSERT_TRUE(rc->BeginScene());
  Paint(*rc, 0xFFFFFFFF, 0xFFC00000);
  rc->EndScene();
  EXPECT_EQ(Shown(), before) << "a nested scene's end presents nothing";
  rc->EndScene();
  const std::vector<uint32_t> buffer = BackBuffer(*rc);
  ASSERT_EQ(buffer.size(), static_cast<size_t>(kWidth * kHeight));
  EXPECT_EQ(buffer[10 * kWidth + 10], 0xC00000u);
  EXPECT_EQ(Shown(), buffer);
}

TEST_F(WindowContextTest, FailedEndDrawSkipsPresent) {
  auto rc = MakeRef<TSVGContextD2d3D11Window>(FWindow, kWidth, kHeight, csSRGB, true, bqHighQuality);
  ASSERT_TRUE(rc->BeginScene());
  Paint(*rc, 0xFFFFFFFF, 0xFF0000C0);
  rc->EndScene();
  // This good scene leaves white at (0, 0), so the green of the next one would be noticed if it
  // reached the window.
  const std::vector<uint32_t> presented = Shown();
  ASSERT_EQ(presented, BackBuffer(*rc));

  ASSERT_TRUE(rc->BeginScene());
  // The clip is pushed after painting, so it cuts nothing off, and one colour for both arguments
  // makes the whole buffer green.
  Paint(*rc, 0xFF00C000, 0xFF00C000);
  // A clip left pushed makes the drawing's end fail.
  rc->GetTarget()->PushAxisAlignedClip({0, 0, 10, 10}, d2d::D2D1_ANTIALIAS_MODE_ALIASED);
  try {
    rc->EndScene();
  } catch (const std::exception&) {
    // Whether the failure raises is the base context's business.
  }
  const std::vector<uint32_t> drawn = BackBuffer(*rc);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[0], 0x00C000u) << "the failed scene drew into the buffer";
  EXPECT_EQ(Shown(), presented);
}

}  // namespace
}  // namespace vekt
