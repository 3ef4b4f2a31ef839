// Device creation of the Direct3D contexts and its fallbacks.

#include <gtest/gtest.h>

#include "windows/Render/ContextD2d3D11Bitmap.h"

namespace vekt {
namespace {

// Starts and ends with no shared device and the machine's full drivers.
class D3DDevices : public testing::Test {
 protected:
  // The devices are shared between tests, so one made earlier under other limits would be used
  // again if it were not dropped here.
  void SetUp() override { Reset(); }
  void TearDown() override {
    // The limits are put back before the devices are dropped, so the next device is created with
    // the machine's own drivers even if this test ended early.
    d3d11::D3DSetDriverLimits(FSaved);
    Reset();
  }
  // Drops the devices of all three families. The 10 and 10.1 contexts are released for a given
  // class, while Direct3D 11 has a call of its own.
  static void Reset() {
    TSVGContextD2d3D10::SharedResourcesDestroy(TSVGContextD2d3D10::Class());
    TSVGContextD2d3D10_1::SharedResourcesDestroy(TSVGContextD2d3D10_1::Class());
    TSVGContextD2d3D11::SharedResourcesRelease();
  }
  // Read when the fixture is constructed, before SetUp and the test body, and therefore before a
  // test changes the limits. GoogleTest makes a new fixture for each test.
  d3d11::TD3DDriverLimits FSaved = d3d11::D3DGetDriverLimits();
};

TEST_F(D3DDevices, Direct3D11FallsBackToWarp) {
  // The first flag is off and the second on, which leaves WARP as the one driver to create a
  // device with; the levels stay at 11.1, so the fallback concerns the driver and not the feature
  // level.
  d3d11::D3DSetDriverLimits({false, true, d3d11::D3D_FEATURE_LEVEL_11_1, d3d11::D3D_FEATURE_LEVEL_11_1});
  ASSERT_TRUE(TSVGContextD2d3D11::IsSupported());
  EXPECT_EQ(TSVGContextD2d3D::GetDirect3DLevel(), d3dlDirect3D11);
  EXPECT_EQ(TSVGContextD2d3D::GetDirect3DSupport(), d3dsDirect3D11);
  // Support and level look the same on hardware and on WARP, so the driver type has to be asked
  // from the device itself.
  EXPECT_EQ(d3d11::D3DGetDeviceDriverType(TSVGContextD2d3D11::GetDevice().get()), d3d11::D3D_DRIVER_TYPE_WARP);
  EXPECT_TRUE(TSVGContextD2d3D::GetDXGIFactory());
  EXPECT_TRUE(TSVGContextD2d3D::GetSharedDeviceContext());
  // Contexts draw on the WARP device like on any other.
  auto rc = MakeRef<TSVGContextD2d3D11Bitmap>(2, 2, csSRGB, true, bqHighQuality, TSVGTextFormattingOptions{});
  EXPECT_TRUE(rc->BeginScene());
  EXPECT_TRUE(rc->EndScene());
}

TEST_F(D3DDevices, NoDriverNoSupport) {
  // With both flags off there is no driver left to fall back to. The support query has to answer
  // false, and asking for the device has to give null.
  d3d11::D3DSetDriverLimits({false, false, d3d11::D3D_FEATURE_LEVEL_11_1, d3d11::D3D_FEATURE_LEVEL_11_1});
  EXPECT_FALSE(TSVGContextD2d3D11::IsSupported());
  EXPECT_FALSE(TSVGContextD2d3D11::GetDevice());
}

TEST_F(D3DDevices, Direct3D10_1FallsBackToLevel10_0) {
  // The drivers are available but both levels are held at 10.0, below what a 10.1 device would
  // report.
  d3d11::D3DSetDriverLimits({true, true, d3d11::D3D_FEATURE_LEVEL_10_0, d3d11::D3D_FEATURE_LEVEL_10_0});
  ASSERT_TRUE(d2d::SUCCEEDED(TSVGContextD2d3D10_1::CreateDevice()));
  // The device came from the 10.1 class, yet the level reported is the one it was actually created
  // with.
  EXPECT_EQ(TSVGContextD2d3D::GetDirect3DLevel(), d3dlDirect3D10);
  EXPECT_EQ(TSVGContextD2d3D::GetDirect3DSupport(), d3dsDirect3D10);
  // The 10.0 device has to go before the limits are lifted; the support query further down would
  // otherwise find it and the level would stay at 10.0.
  TSVGContextD2d3D10_1::DestroyDirect3DDevice();
  d3d11::D3DSetDriverLimits(FSaved);
  ASSERT_TRUE(TSVGContextD2d3D10_1::IsSupported());
  EXPECT_EQ(TSVGContextD2d3D::GetDirect3DLevel(), d3dlDirect3D10_1);
  // The family's Direct2D device stands on the 10.1 device.
  EXPECT_TRUE(TSVGContextD2d3D::GetDirect2DDevice());
  RefPtr<d3d11::ID3D10Texture2D> texture;
  // A render target of one pixel is enough to show that the new device creates resources.
  EXPECT_TRUE(d2d::SUCCEEDED(TSVGContextD2d3D10_1::CreateTexture2D(
      1, 1, d3d11::D3D11_USAGE_DEFAULT, d3d11::D3D11_BIND_RENDER_TARGET, 0, texture)));
}

TEST_F(D3DDevices, Direct3D10Legacy) {
  ASSERT_TRUE(TSVGContextD2d3D10::IsSupported());
  EXPECT_EQ(TSVGContextD2d3D::GetDirect3DLevel(), d3dlDirect3D10);
  // The level is the same as in the 10.0 fallback of the 10.1 class; the support value is what
  // tells the two ways to a 10.0 device apart.
  EXPECT_EQ(TSVGContextD2d3D::GetDirect3DSupport(), d3dsDirect3D10Legacy);
}

}  // namespace
}  // namespace vekt
