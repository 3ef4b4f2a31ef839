#pragma once
// The Direct3D 11 subset the contexts call, and the minimal Direct3D 10 and
// 10.1 devices: devices by driver type and feature level, 2D textures in
// B8G8R8A8 that honour their usage, bind and CPU-access flags, and the
// immediate context's Map/Unmap. Textures keep their pixels in cairo image
// surfaces, which their DXGI surfaces share with Direct2D.
//
// Both driver types draw on the CPU here. The machine's drivers can be
// narrowed (D3DSetDriverLimits) to test the fallbacks callers make.

#include <cstdint>
#include <vector>

#include "platform/d3d11/DXGI.h"

namespace vekt::platform::d3d11 {

enum D3D_DRIVER_TYPE : uint32_t {
  D3D_DRIVER_TYPE_UNKNOWN = 0,
  D3D_DRIVER_TYPE_HARDWARE = 1,
  D3D_DRIVER_TYPE_REFERENCE = 2,
  D3D_DRIVER_TYPE_NULL = 3,
  D3D_DRIVER_TYPE_SOFTWARE = 4,
  D3D_DRIVER_TYPE_WARP = 5
};
// Also the Direct3D 10.1 feature levels (D3D10_FEATURE_LEVEL_*).
enum D3D_FEATURE_LEVEL : uint32_t {
  D3D_FEATURE_LEVEL_9_1 = 0x9100,
  D3D_FEATURE_LEVEL_9_2 = 0x9200,
  D3D_FEATURE_LEVEL_9_3 = 0x9300,
  D3D_FEATURE_LEVEL_10_0 = 0xa000,
  D3D_FEATURE_LEVEL_10_1 = 0xa100,
  D3D_FEATURE_LEVEL_11_0 = 0xb000,
  D3D_FEATURE_LEVEL_11_1 = 0xb100
};
enum D3D11_USAGE : uint32_t {
  D3D11_USAGE_DEFAULT = 0,
  D3D11_USAGE_IMMUTABLE = 1,
  D3D11_USAGE_DYNAMIC = 2,
  D3D11_USAGE_STAGING = 3
};
inline constexpr uint32_t D3D11_BIND_SHADER_RESOURCE = 0x8;
inline constexpr uint32_t D3D11_BIND_RENDER_TARGET = 0x20;
inline constexpr uint32_t D3D11_CPU_ACCESS_WRITE = 0x10000;
inline constexpr uint32_t D3D11_CPU_ACCESS_READ = 0x20000;
inline constexpr uint32_t D3D11_CREATE_DEVICE_BGRA_SUPPORT = 0x20;
inline constexpr uint32_t D3D10_CREATE_DEVICE_BGRA_SUPPORT = 0x20;
inline constexpr uint32_t D3D11_SDK_VERSION = 7;
inline constexpr uint32_t D3D10_SDK_VERSION = 29;
inline constexpr uint32_t D3D10_1_SDK_VERSION = 0x20;
enum D3D11_MAP : uint32_t {
  D3D11_MAP_READ = 1,
  D3D11_MAP_WRITE = 2,
  D3D11_MAP_READ_WRITE = 3,
  D3D11_MAP_WRITE_DISCARD = 4,
  D3D11_MAP_WRITE_NO_OVERWRITE = 5
};

struct D3D11_TEXTURE2D_DESC {
  uint32_t Width = 0, Height = 0, MipLevels = 1, ArraySize = 1;
  DXGI_FORMAT Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  DXGI_SAMPLE_DESC SampleDesc;
  D3D11_USAGE Usage = D3D11_USAGE_DEFAULT;
  uint32_t BindFlags = 0, CPUAccessFlags = 0, MiscFlags = 0;
};
using D3D10_TEXTURE2D_DESC = D3D11_TEXTURE2D_DESC;
struct D3D11_SUBRESOURCE_DATA {
  const void* pSysMem = nullptr;
  uint32_t SysMemPitch = 0, SysMemSlicePitch = 0;
};
struct D3D11_MAPPED_SUBRESOURCE {
  void* pData = nullptr;
  uint32_t RowPitch = 0, DepthPitch = 0;
};

class ID3D11Resource : public virtual IInterface {};
class ID3D11Texture2D : public virtual ID3D11Resource {
 public:
  virtual void GetDesc(D3D11_TEXTURE2D_DESC& aDesc) = 0;
};
// A texture seen through the Direct3D 10 interfaces.
class ID3D10Texture2D : public virtual IInterface {
 public:
  virtual void GetDesc(D3D10_TEXTURE2D_DESC& aDesc) = 0;
};
class ID3D11RenderTargetView : public virtual IInterface {
 public:
  virtual void GetResource(RefPtr<ID3D11Resource>& aResource) = 0;
};

class ID3D11DeviceContext : public virtual IInterface {
 public:
  // One map at a time per resource; the texture's usage and CPU access
  // decide which map types it takes.
  virtual HRESULT Map(ID3D11Resource* aResource, uint32_t aSubresource, D3D11_MAP aMapType, uint32_t aMapFlags,
                      D3D11_MAPPED_SUBRESOURCE* aMapped) = 0;
  virtual void Unmap(ID3D11Resource* aResource, uint32_t aSubresource) = 0;
};

class ID3D11Device : public virtual IInterface {
 public:
  virtual HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC& aDesc, const D3D11_SUBRESOURCE_DATA* aInitialData,
                                  RefPtr<ID3D11Texture2D>& aTexture) = 0;
  virtual HRESULT CreateRenderTargetView(ID3D11Resource* aResource, RefPtr<ID3D11RenderTargetView>& aView) = 0;
  virtual void GetImmediateContext(RefPtr<ID3D11DeviceContext>& aContext) = 0;
  virtual D3D_FEATURE_LEVEL GetFeatureLevel() = 0;
  virtual uint32_t GetCreationFlags() = 0;
};

class ID3D10Device : public virtual IInterface {
 public:
  virtual HRESULT CreateTexture2D(const D3D10_TEXTURE2D_DESC& aDesc, const D3D11_SUBRESOURCE_DATA* aInitialData,
                                  RefPtr<ID3D10Texture2D>& aTexture) = 0;
};
class ID3D10Device1 : public virtual ID3D10Device {
 public:
  virtual D3D_FEATURE_LEVEL GetFeatureLevel() = 0;
};

// aAdapter and aSoftware must be null (the default adapter, no software
// rasteriser module). The device is made at the first of aFeatureLevels
// the driver supports (all levels when none are given).
HRESULT D3D11CreateDevice(IDXGIAdapter* aAdapter, D3D_DRIVER_TYPE aDriverType, void* aSoftware, uint32_t aFlags,
                          const D3D_FEATURE_LEVEL* aFeatureLevels, uint32_t aFeatureLevelCount, uint32_t aSDKVersion,
                          RefPtr<ID3D11Device>* aDevice, D3D_FEATURE_LEVEL* aFeatureLevel,
                          RefPtr<ID3D11DeviceContext>* aImmediateContext);
HRESULT D3D10CreateDevice(IDXGIAdapter* aAdapter, D3D_DRIVER_TYPE aDriverType, void* aSoftware, uint32_t aFlags,
                          uint32_t aSDKVersion, RefPtr<ID3D10Device>& aDevice);
HRESULT D3D10CreateDevice1(IDXGIAdapter* aAdapter, D3D_DRIVER_TYPE aDriverType, void* aSoftware, uint32_t aFlags,
                           D3D_FEATURE_LEVEL aHardwareLevel, uint32_t aSDKVersion, RefPtr<ID3D10Device1>& aDevice);

// What the machine's drivers offer: a driver type that is not available
// fails device creation with DXGI_ERROR_UNSUPPORTED, and no driver goes
// above its highest feature level. The default offers hardware and WARP at
// every level.
struct TD3DDriverLimits {
  bool Hardware = true;
  bool Warp = true;
  D3D_FEATURE_LEVEL HardwareMaxLevel = D3D_FEATURE_LEVEL_11_1;
  D3D_FEATURE_LEVEL WarpMaxLevel = D3D_FEATURE_LEVEL_11_1;
};
void D3DSetDriverLimits(const TD3DDriverLimits& aLimits);
TD3DDriverLimits D3DGetDriverLimits();
// The driver type the device was made with (D3D_DRIVER_TYPE_UNKNOWN for
// another kind of object).
D3D_DRIVER_TYPE D3DGetDeviceDriverType(IInterface* aDevice);

// Textures have at most this many pixels a side.
inline constexpr uint32_t D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION = 16384;

}  // namespace vekt::platform::d3d11
