// The Direct3D 11 and DXGI stand-ins and the Direct2D 1.1 objects on them.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d2d/D2D1_1.h"
#include "platform/d3d11/D3D11.h"

namespace vekt::platform::d3d11 {
namespace {

using d2d::ID2D1Bitmap1;
using d2d::ID2D1DeviceContext;

// Restores the machine's drivers when a test narrowed them.
struct TDriverScope {
  // Read when the scope is constructed, so the scope has to be declared before the first
  // D3DSetDriverLimits call of a test.
  TD3DDriverLimits Saved = D3DGetDriverLimits();
  // Also runs when a failed ASSERT returns early from the test, so narrowed limits do not leak
  // into the tests after it.
  ~TDriverScope() { D3DSetDriverLimits(Saved); }
};

RefPtr<ID3D11Device> MakeDevice(RefPtr<ID3D11DeviceContext>* aContext = nullptr) {
  RefPtr<ID3D11Device> device;
  D3D_FEATURE_LEVEL level{};
  // A failure here is recorded but does not stop the test, so the returned device can be null.
  // With no list of levels the choice of level is left to the call, and aContext is handed on as
  // it is, null when the caller wants no context.
  EXPECT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr,
                              0, D3D11_SDK_VERSION, &device, &level, aContext),
            S_OK);
  return device;
}

// A Direct2D device context on a new device; null when one is not made.
RefPtr<ID2D1DeviceContext> MakeDeviceContext() {
  RefPtr<d2d::ID2D1Factory> factory;
  d2d::D2D1CreateFactory(factory);
  auto* factory1 = dynamic_cast<d2d::ID2D1Factory1*>(factory.get());
  RefPtr<d2d::ID2D1Device> d2dDevice;
  RefPtr<ID2D1DeviceContext> dc;
  // The order matters: each check guards the one after it, and d2dDevice is used only once
  // CreateDevice has succeeded. The Direct3D device is a temporary that this function lets go of
  // at the end of the condition.
  if (!factory1 || d2d::FAILED(factory1->CreateDevice(dynamic_cast<IDXGIDevice*>(MakeDevice().get()), d2dDevice)) ||
      d2d::FAILED(d2dDevice->CreateDeviceContext(d2d::D2D1_DEVICE_CONTEXT_OPTIONS_NONE, dc)))
    return nullptr;
  return dc;
}

TEST(D3D11, DevicesByDriverAndLevel) {
  TDriverScope scope;
  // Highest first, as the list is tried in order. Hardware takes 11.1 at once; WARP, capped at
  // 10.1 further down, has to skip 11.1 and settles on 10.0.
  const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_10_0};
  RefPtr<ID3D11Device> device;
  D3D_FEATURE_LEVEL level{};
  ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &device,
                              &level, nullptr),
            S_OK);
  EXPECT_EQ(level, D3D_FEATURE_LEVEL_11_1);
  EXPECT_EQ(D3DGetDeviceDriverType(device.get()), D3D_DRIVER_TYPE_HARDWARE);
  // Hardware off and WARP on, with WARP reaching no higher than 10.1. The next two calls differ
  // only in driver type, so the limits alone explain their different results.
  D3DSetDriverLimits({false, true, D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_10_1});
  EXPECT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &device,
                              &level, nullptr),
            DXGI_ERROR_UNSUPPORTED);
  ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &device, &level,
                              nullptr),
            S_OK);
  EXPECT_EQ(level, D3D_FEATURE_LEVEL_10_0);
  // Only the SDK version differs from the WARP call that has just succeeded, so the refusal can
  // come from nothing else.
  EXPECT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, 0, levels, 2, 6, &device, &level, nullptr),
            E_INVALIDARG);
  RefPtr<ID3D10Device1> device1;
  // This call takes a single level instead of a list. 10.1 is exactly the WARP cap, which shows
  // that the cap itself is still allowed.
  EXPECT_EQ(D3D10CreateDevice1(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, 0, D3D_FEATURE_LEVEL_10_1,
                               D3D10_1_SDK_VERSION, device1),
            S_OK);
  D3DSetDriverLimits({true, true, D3D_FEATURE_LEVEL_10_0, D3D_FEATURE_LEVEL_10_0});
  // The level asked for is now one step above the hardware cap of 10.0. With no list to fall back
  // on, the call must fail rather than hand out a lower device.
  EXPECT_TRUE(FAILED(D3D10CreateDevice1(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D_FEATURE_LEVEL_10_1,
                                        D3D10_1_SDK_VERSION, device1)));
}

// Textures take only the combinations of usage, binding and CPU access
// the platform allows, and map only as their usage says.
TEST(D3D11, TexturesHonourUsageAndAccess) {
  RefPtr<ID3D11DeviceContext> context;
  RefPtr<ID3D11Device> device = MakeDevice(&context);
  // Made is whether creation succeeds, Maps whether mapping with Map then does. In rows where Made
  // is false the last two values are never used.
  struct TCase {
    D3D11_USAGE Usage;
    uint32_t Bind, Cpu;
    bool Made;
    D3D11_MAP Map;
    bool Maps;
  };
  // Rows that repeat a texture, such as the two dynamic ones with write access, vary only the map
  // mode. The immutable row fails because the loop passes no initial data, which such a texture
  // needs at creation.
  const TCase cases[] = {
      {D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, true, D3D11_MAP_READ, false},
      {D3D11_USAGE_DEFAULT, 0, D3D11_CPU_ACCESS_READ, false, D3D11_MAP_READ, false},
      {D3D11_USAGE_DYNAMIC, D3D11_BIND_SHADER_RESOURCE, D3D11_CPU_ACCESS_WRITE, true, D3D11_MAP_WRITE_DISCARD, true},
      {D3D11_USAGE_DYNAMIC, D3D11_BIND_SHADER_RESOURCE, D3D11_CPU_ACCESS_WRITE, true, D3D11_MAP_READ, false},
      {D3D11_USAGE_DYNAMIC, D3D11_BIND_RENDER_TARGET, D3D11_CPU_ACCESS_WRITE, false, D3D11_MAP_READ, false},
      {D3D11_USAGE_DYNAMIC, 0, D3D11_CPU_ACCESS_READ, false, D3D11_MAP_READ, false},
      {D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, true, D3D11_MAP_READ, true},
      {D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, true, D3D11_MAP_WRITE, false},
      {D3D11_USAGE_STAGING, D3D11_BIND_SHADER_RESOURCE, D3D11_CPU_ACCESS_READ, false, D3D11_MAP_READ, false},
      {D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE, 0, false, D3D11_MAP_READ, false},
  };
  for (const TCase& c : cases) {
    D3D11_TEXTURE2D_DESC desc;
    desc.Width = 3;
    desc.Height = 2;
    desc.Usage = c.Usage;
    desc.BindFlags = c.Bind;
    desc.CPUAccessFlags = c.Cpu;
    RefPtr<ID3D11Texture2D> texture;
    const HRESULT hr = device->CreateTexture2D(desc, nullptr, texture);
    EXPECT_EQ(SUCCEEDED(hr), c.Made) << c.Usage << " " << c.Bind << " " << c.Cpu;
    // The pointer is new in each pass, so it is null here exactly when nothing was made, and there
    // is nothing to map.
    if (!texture) continue;
    D3D11_MAPPED_SUBRESOURCE mapped;
    EXPECT_EQ(SUCCEEDED(context->Map(texture.get(), 0, c.Map, 0, &mapped)), c.Maps) << c.Usage << " " << c.Map;
    if (c.Maps) {
      // Three pixels of four bytes make 12, the least a row can take; the pitch may be larger
      // because of padding.
      EXPECT_GE(mapped.RowPitch, 12u);
      // One map at a time.
      EXPECT_TRUE(FAILED(context->Map(texture.get(), 0, c.Map, 0, &mapped)));
      // One Unmap is enough, since the second Map was refused.
      context->Unmap(texture.get(), 0);
    }
  }
  D3D11_TEXTURE2D_DESC huge;
  // Direct3D 11 limits the side of a 2D texture to 16384, so the width alone is too much even for
  // a single row.
  huge.Width = 20000;
  huge.Height = 1;
  RefPtr<ID3D11Texture2D> texture;
  EXPECT_EQ(device->CreateTexture2D(huge, nullptr, texture), E_INVALIDARG);
}

// What the CPU writes into a dynamic texture is what a bitmap on its
// surface shows, and a CPU-readable copy reads it back.
TEST(D3D11, SharedSurfaceAndReadBack) {
  RefPtr<ID3D11DeviceContext> immediate;
  RefPtr<ID3D11Device> device = MakeDevice(&immediate);
  RefPtr<d2d::ID2D1Factory> factory;
  d2d::D2D1CreateFactory(factory);
  auto* factory1 = dynamic_cast<d2d::ID2D1Factory1*>(factory.get());
  ASSERT_TRUE(factory1);
  RefPtr<d2d::ID2D1Device> d2dDevice;
  // The Direct2D device sits on the same Direct3D device that makes the texture below, which is
  // what lets a bitmap share the texture's surface.
  ASSERT_EQ(factory1->CreateDevice(dynamic_cast<IDXGIDevice*>(device.get()), d2dDevice), S_OK);
  RefPtr<ID2D1DeviceContext> dc;
  ASSERT_EQ(d2dDevice->CreateDeviceContext(d2d::D2D1_DEVICE_CONTEXT_OPTIONS_NONE, dc), S_OK);

  D3D11_TEXTURE2D_DESC desc;
  desc.Width = 2;
  desc.Height = 2;
  // Dynamic rather than staging usage: the CPU can write it and it can still be bound as a shader
  // resource, which TexturesHonourUsageAndAccess shows a staging texture cannot.
  desc.Usage = D3D11_USAGE_DYNAMIC;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
  RefPtr<ID3D11Texture2D> staging;
  ASSERT_EQ(device->CreateTexture2D(desc, nullptr, staging), S_OK);
  D3D11_MAPPED_SUBRESOURCE mapped;
  // Discarding gives up the old contents, so both rows are written in full before Unmap.
  ASSERT_EQ(immediate->Map(staging.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
  for (int y = 0; y < 2; ++y) {
    // The second pixel is translucent, and its one colour byte equals its alpha of 0x80, so it is
    // a valid premultiplied value that should come through the copy unchanged.
    const uint32_t row[2] = {0xFF0000FFu, 0x80008000u};
    // Eight bytes are copied per row but the step is RowPitch, because rows may be padded.
    std::memcpy(static_cast<uint8_t*>(mapped.pData) + y * mapped.RowPitch, row, 8);
  }
  immediate->Unmap(staging.get(), 0);

  RefPtr<ID2D1Bitmap1> shared, readable;
  ASSERT_EQ(dc->CreateSharedBitmap(dynamic_cast<IDXGISurface*>(staging.get()), nullptr, shared), S_OK);
  d2d::D2D1_BITMAP_PROPERTIES1 props;
  // Reading by the CPU is accepted only together with CANNOT_DRAW, as BitmapOptionsAreChecked
  // shows.
  props.bitmapOptions = d2d::D2D1_BITMAP_OPTIONS_CANNOT_DRAW | d2d::D2D1_BITMAP_OPTIONS_CPU_READ;
  ASSERT_EQ(dc->CreateBitmap({2, 2}, nullptr, 0, props, readable), S_OK);
  ASSERT_EQ(readable->CopyFromBitmap(nullptr, shared.get(), nullptr), S_OK);
  d2d::D2D1_MAPPED_RECT read;
  ASSERT_EQ(readable->Map(d2d::D2D1_MAP_OPTIONS_READ, read), S_OK);
  uint32_t pixels[2];
  // Adding one pitch reaches the second row, so the check also covers the row step on the way in
  // and out.
  std::memcpy(pixels, read.bits + read.pitch, 8);
  EXPECT_EQ(pixels[0], 0xFF0000FFu);
  EXPECT_EQ(pixels[1], 0x80008000u);
  EXPECT_EQ(readable->Unmap(), S_OK);
  // Only CPU-read bitmaps map, and only for reading.
  EXPECT_TRUE(FAILED(shared->Map(d2d::D2D1_MAP_OPTIONS_READ, read)));
  // The bitmap was unmapped above, so it is the write option that is refused here and not a second
  // map.
  EXPECT_TRUE(FAILED(readable->Map(d2d::D2D1_MAP_OPTIONS_WRITE, read)));
}

TEST(D3D11, BitmapOptionsAreChecked) {
  RefPtr<ID2D1DeviceContext> dc = MakeDeviceContext();
  ASSERT_TRUE(dc);
  using namespace d2d;
  struct TCase {
    uint32_t Options;
    bool Made;
  };
  // GDI_COMPATIBLE needs TARGET beside it, while CPU_READ needs CANNOT_DRAW and rules TARGET out.
  const TCase cases[] = {
      {D2D1_BITMAP_OPTIONS_TARGET | D2D1_BITMAP_OPTIONS_GDI_COMPATIBLE, true},
      {D2D1_BITMAP_OPTIONS_GDI_COMPATIBLE, false},
      {D2D1_BITMAP_OPTIONS_CPU_READ, false},
      {D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW, true},
      {D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW | D2D1_BITMAP_OPTIONS_TARGET, false},
  };
  for (const TCase& c : cases) {
    D2D1_BITMAP_PROPERTIES1 props;
    props.bitmapOptions = c.Options;
    RefPtr<ID2D1Bitmap1> bitmap;
    EXPECT_EQ(SUCCEEDED(dc->CreateBitmap({4, 4}, nullptr, 0, props, bitmap)), c.Made) << c.Options;
  }
  // Drawing into a bitmap that is not a target, or drawing one that cannot
  // be drawn, fails the draw.
  D2D1_BITMAP_PROPERTIES1 plain, hidden;
  hidden.bitmapOptions = D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW;
  RefPtr<ID2D1Bitmap1> source, unreadable;
  ASSERT_EQ(dc->CreateBitmap({4, 4}, nullptr, 0, plain, source), S_OK);
  ASSERT_EQ(dc->CreateBitmap({4, 4}, nullptr, 0, hidden, unreadable), S_OK);
  // Neither this call nor BeginDraw gives a result to check; Direct2D keeps the error and EndDraw
  // reports it.
  dc->SetTarget(source.get());
  dc->BeginDraw();
  EXPECT_TRUE(FAILED(dc->EndDraw()));
  D2D1_BITMAP_PROPERTIES1 target;
  target.bitmapOptions = D2D1_BITMAP_OPTIONS_TARGET;
  RefPtr<ID2D1Bitmap1> drawn;
  ASSERT_EQ(dc->CreateBitmap({4, 4}, nullptr, 0, target, drawn), S_OK);
  dc->SetTarget(drawn.get());
  dc->BeginDraw();
  // The target is valid this time, so the error EndDraw returns can only come from the source
  // bitmap.
  dc->DrawImage(unreadable.get(), nullptr, nullptr, D2D1_INTERPOLATION_MODE_LINEAR, D2D1_COMPOSITE_MODE_SOURCE_OVER);
  EXPECT_EQ(dc->EndDraw(), D2DERR_BITMAP_CANNOT_DRAW);
}

// A device context holds the bitmap or command list it draws into only
// while it is its target.
TEST(D3D11, TargetsAreLetGoOf) {
  RefPtr<ID2D1DeviceContext> dc = MakeDeviceContext();
  ASSERT_TRUE(dc);
  d2d::D2D1_BITMAP_PROPERTIES1 props;
  props.bitmapOptions = d2d::D2D1_BITMAP_OPTIONS_TARGET;
  RefPtr<ID2D1Bitmap1> bitmap;
  RefPtr<d2d::ID2D1CommandList> list;
  ASSERT_EQ(dc->CreateBitmap({4, 4}, nullptr, 0, props, bitmap), S_OK);
  ASSERT_EQ(dc->CreateCommandList(list), S_OK);
  // The casts give both pointers one type, without which the braced list could not be deduced.
  for (d2d::ID2D1Image* image : {static_cast<d2d::ID2D1Image*>(bitmap.get()), static_cast<d2d::ID2D1Image*>(list.get())}) {
    dc->SetTarget(image);
    dc->BeginDraw();
    EXPECT_EQ(dc->EndDraw(), S_OK);
    // dc is still alive when the counts are checked, so its reference has to be dropped here and
    // not by its destructor.
    dc->SetTarget(nullptr);
  }
  // One reference is the test's own RefPtr; a context still holding the image would make it two.
  EXPECT_EQ(bitmap->RefCount(), 1);
  EXPECT_EQ(list->RefCount(), 1);
}

// Swap chains come from the window layer's maker; without one the factory
// refuses.
TEST(D3D11, SwapChainsNeedTheWindowLayer) {
  RefPtr<ID3D11Device> device = MakeDevice();
  RefPtr<IDXGIAdapter> adapter;
  RefPtr<IDXGIFactory> factory;
  ASSERT_EQ(dynamic_cast<IDXGIDevice*>(device.get())->GetAdapter(adapter), S_OK);
  ASSERT_EQ(adapter->GetParent(factory), S_OK);
  RefPtr<IDXGISwapChain> chain;
  EXPECT_EQ(factory->CreateSwapChain(device.get(), {}, chain), DXGI_ERROR_UNSUPPORTED);
  int made = 0;
  // The maker counts its calls through a reference to a local variable and leaves the chain unset,
  // so success below shows only that the request was passed on.
  factory->SetSwapChainMaker([&](IInterface*, const DXGI_SWAP_CHAIN_DESC&, RefPtr<IDXGISwapChain>&) {
    ++made;
    return S_OK;
  });
  // The factory is fetched anew to show that the maker is found through the adapter, not only
  // through the pointer it was set on.
  RefPtr<IDXGIFactory> again;
  adapter->GetParent(again);
  EXPECT_EQ(again->CreateSwapChain(device.get(), {}, chain), S_OK);
  EXPECT_EQ(made, 1);
  // The maker refers to made, so it must be removed before that variable goes out of scope.
  factory->SetSwapChainMaker(nullptr);
}

}  // namespace
}  // namespace vekt::platform::d3d11
