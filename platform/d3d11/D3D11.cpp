// Devices, textures and the immediate context, and the machine's one
// adapter with its DXGI factory.

#include "platform/d3d11/D3D11.h"

#include <cairo.h>

#include <cstring>
#include <iterator>
#include <mutex>

namespace vekt::platform::d3d11 {

namespace {

// Creates CPU-backed Direct3D 10 and 11 devices whose textures keep their pixels in cairo image
// surfaces. The creation functions check their arguments, ask DriverMaxLevel what the configured
// limits allow and make a device at an accepted level. Both device kinds build textures through
// MakeTexture, which validates the description before it allocates or copies. Later CPU access
// goes through the immediate context, which casts the resource to the concrete texture and calls
// its Map and Unmap. One process-wide record behind a mutex holds the driver limits and the swap
// chain maker, so adapters and factories carry no state and are made afresh on request.
struct TMachine {
  // Guards both fields below. It is not recursive, so code that holds it must not call the driver
  // limit functions or SetSwapChainMaker.
  std::mutex Lock;
  TD3DDriverLimits Limits;
  TDXGISwapChainMaker SwapChainMaker;
};

// The machine the stand-in drivers run on: its drivers and its one adapter.
TMachine& Machine() {
  // Built on the first call, which C++ makes thread-safe, so it can be used during static
  // initialisation too.
  static TMachine machine;
  return machine;
}

// Has no state of its own: a maker installed through one factory is used by every other, including
// those made earlier.
class TFactory : public IDXGIFactory {
 public:
  HRESULT CreateSwapChain(IInterface* aDevice, const DXGI_SWAP_CHAIN_DESC& aDesc,
                          RefPtr<IDXGISwapChain>& aSwapChain) override {
    TDXGISwapChainMaker maker;
    {
      // The maker is copied under the lock and called after it is released. It may then use the
      // driver limit functions without deadlock, and it stays alive if another thread replaces it
      // meanwhile.
      std::lock_guard<std::mutex> guard(Machine().Lock);
      maker = Machine().SwapChainMaker;
    }
    if (!aDevice) return E_INVALIDARG;
    if (!maker) return DXGI_ERROR_UNSUPPORTED;
    return maker(aDevice, aDesc, aSwapChain);
  }
  void SetSwapChainMaker(TDXGISwapChainMaker aMaker) override {
    std::lock_guard<std::mutex> guard(Machine().Lock);
    Machine().SwapChainMaker = std::move(aMaker);
  }
};

class TAdapter : public IDXGIAdapter {
 public:
  HRESULT GetParent(RefPtr<IDXGIFactory>& aFactory) override {
    aFactory = RefPtr<IDXGIFactory>(new TFactory);
    return S_OK;
  }
};

// True only when all bits of aFlag are set, so a combined mask needs each of its bits present.
bool HasFlag(uint32_t aFlags, uint32_t aFlag) { return (aFlags & aFlag) == aFlag; }

// The combinations the platform accepts: one mip level, one slice, one
// sample, B8G8R8A8, and CPU access only where the usage allows it.
HRESULT CheckTextureDesc(const D3D11_TEXTURE2D_DESC& d, const D3D11_SUBRESOURCE_DATA* aInitialData) {
  // MipLevels 0 passes as well as 1; the texture's constructor turns it into 1. The CPU access
  // mask refuses unknown bits, so the usage tests below deal with READ and WRITE alone.
  if (d.Width == 0 || d.Height == 0 || d.Width > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
      d.Height > D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION || d.MipLevels > 1 || d.ArraySize != 1 ||
      d.Format != DXGI_FORMAT_B8G8R8A8_UNORM || d.SampleDesc.Count != 1 || d.SampleDesc.Quality != 0 ||
      (d.CPUAccessFlags & ~(D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE)) != 0)
    return E_INVALIDARG;
  switch (d.Usage) {
    case D3D11_USAGE_DEFAULT: return d.CPUAccessFlags == 0 ? S_OK : E_INVALIDARG;
    case D3D11_USAGE_IMMUTABLE:
      // Initial data is required because Map refuses immutable textures, leaving creation as the
      // point where their pixels are supplied.
      return d.CPUAccessFlags == 0 && aInitialData && !HasFlag(d.BindFlags, D3D11_BIND_RENDER_TARGET) ? S_OK
                                                                                                      : E_INVALIDARG;
    case D3D11_USAGE_DYNAMIC:
      // The equality makes write access mandatory and also refuses READ combined with WRITE.
      return d.CPUAccessFlags == D3D11_CPU_ACCESS_WRITE && !HasFlag(d.BindFlags, D3D11_BIND_RENDER_TARGET)
                 ? S_OK
                 : E_INVALIDARG;
    case D3D11_USAGE_STAGING: return d.BindFlags == 0 && d.CPUAccessFlags != 0 ? S_OK : E_INVALIDARG;
  }
  // Reached when the usage is a number outside the enumeration.
  return E_INVALIDARG;
}

// One object serves the Direct3D 11, Direct3D 10 and DXGI views, so all three see the same pixels.
// After construction, Valid must be checked before the pixels are touched.
class TTexture2D : public ID3D11Texture2D, public ID3D10Texture2D, public IDXGISurface {
 public:
  explicit TTexture2D(const D3D11_TEXTURE2D_DESC& aDesc) : FDesc(aDesc) {
    FDesc.MipLevels = 1;
    // CheckTextureDesc has capped both sides at 16384, so the casts to int keep their values.
    // cairo zeroes the new pixels, so a texture without initial data starts transparent. On
    // failure cairo returns an error surface, not null, which Valid detects and the destructor can
    // still destroy.
    FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(aDesc.Width),
                                          static_cast<int>(aDesc.Height));
  }
  ~TTexture2D() override { cairo_surface_destroy(FSurface); }
  bool Valid() const { return cairo_surface_status(FSurface) == CAIRO_STATUS_SUCCESS; }

  void GetDesc(D3D11_TEXTURE2D_DESC& aDesc) override { aDesc = FDesc; }
  HRESULT GetDesc(DXGI_SURFACE_DESC& aDesc) override {
    aDesc = {FDesc.Width, FDesc.Height, FDesc.Format, FDesc.SampleDesc};
    return S_OK;
  }
  cairo_surface_t* GetCairoSurface() override { return FSurface; }

  HRESULT CopyRows(const D3D11_SUBRESOURCE_DATA& aData) {
    const size_t rowBytes = size_t{FDesc.Width} * 4;
    // The source pitch may exceed the row but not fall short of it: a width of 3 needs at least 12
    // bytes, and with a pitch of 16 the last 4 bytes of each row are skipped.
    if (!aData.pSysMem || aData.SysMemPitch < rowBytes) return E_INVALIDARG;
    // cairo requires a flush before its pixels are accessed directly and a dirty mark after they
    // change; otherwise pending drawing or cached copies could disagree with the memory.
    cairo_surface_flush(FSurface);
    uint8_t* target = cairo_image_surface_get_data(FSurface);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(FSurface));
    // Offsets are computed in size_t because a large pitch can pass 32 bits: row 4096 at a pitch
    // of 1048576 starts at 4294967296.
    for (uint32_t y = 0; y < FDesc.Height; ++y)
      std::memcpy(target + y * stride, static_cast<const uint8_t*>(aData.pSysMem) + size_t{y} * aData.SysMemPitch,
                  rowBytes);
    cairo_surface_mark_dirty(FSurface);
    return S_OK;
  }

  // Checks the map type against the texture's usage, then hands out the surface's own memory, not
  // a copy. Writes therefore land in the texture at once, and the pointer must not be used after
  // the texture is gone.
  HRESULT Map(D3D11_MAP aType, D3D11_MAPPED_SUBRESOURCE& aMapped) {
    if (FMapped) return E_INVALIDARG;
    const bool read = aType == D3D11_MAP_READ || aType == D3D11_MAP_READ_WRITE;
    const bool write = aType != D3D11_MAP_READ;
    // Covers both map types meant for dynamic textures; each counts as a write and not as a read.
    const bool discard = aType == D3D11_MAP_WRITE_DISCARD || aType == D3D11_MAP_WRITE_NO_OVERWRITE;
    if (aType < D3D11_MAP_READ || aType > D3D11_MAP_WRITE_NO_OVERWRITE) return E_INVALIDARG;
    if (FDesc.Usage == D3D11_USAGE_DYNAMIC) {
      if (!discard) return E_INVALIDARG;
    } else if (FDesc.Usage == D3D11_USAGE_STAGING) {
      // READ_WRITE needs both access flags: a staging texture created with READ alone accepts
      // MAP_READ but refuses MAP_READ_WRITE.
      if (discard || (read && !HasFlag(FDesc.CPUAccessFlags, D3D11_CPU_ACCESS_READ)) ||
          (write && !HasFlag(FDesc.CPUAccessFlags, D3D11_CPU_ACCESS_WRITE)))
        return E_INVALIDARG;
    } else {
      return E_INVALIDARG;
    }
    // Completes pending cairo drawing first. Nothing is cleared, even for WRITE_DISCARD, so the
    // old pixels remain until overwritten.
    cairo_surface_flush(FSurface);
    aMapped.pData = cairo_image_surface_get_data(FSurface);
    aMapped.RowPitch = static_cast<uint32_t>(cairo_image_surface_get_stride(FSurface));
    // Fits in 32 bits at the largest size: 65536 bytes a row times 16384 rows is 1073741824.
    aMapped.DepthPitch = aMapped.RowPitch * FDesc.Height;
    FMapped = true;
    return S_OK;
  }
  void Unmap() {
    // An unmatched Unmap does nothing. A matched one marks the surface dirty even after a
    // read-only map.
    if (!FMapped) return;
    cairo_surface_mark_dirty(FSurface);
    FMapped = false;
  }

 private:
  D3D11_TEXTURE2D_DESC FDesc;
  cairo_surface_t* FSurface;
  bool FMapped = false;
};

// Writes aTexture only on success. The description must be checked before construction, since the
// constructor relies on the size limits.
HRESULT MakeTexture(const D3D11_TEXTURE2D_DESC& aDesc, const D3D11_SUBRESOURCE_DATA* aInitialData,
                    RefPtr<TTexture2D>& aTexture) {
  if (const HRESULT hr = CheckTextureDesc(aDesc, aInitialData); FAILED(hr)) return hr;
  auto texture = RefPtr<TTexture2D>(new TTexture2D(aDesc));
  if (!texture->Valid()) return E_OUTOFMEMORY;
  if (aInitialData)
    if (const HRESULT hr = texture->CopyRows(*aInitialData); FAILED(hr)) return hr;
  aTexture = texture;
  return S_OK;
}

class TImmediateContext : public ID3D11DeviceContext {
 public:
  HRESULT Map(ID3D11Resource* aResource, uint32_t aSubresource, D3D11_MAP aMapType, uint32_t,
              D3D11_MAPPED_SUBRESOURCE* aMapped) override {
    // The cast gives null for a null resource as well as for one of another class, so a single
    // test refuses both.
    auto* texture = dynamic_cast<TTexture2D*>(aResource);
    if (!texture || aSubresource != 0 || !aMapped) return E_INVALIDARG;
    return texture->Map(aMapType, *aMapped);
  }
  void Unmap(ID3D11Resource* aResource, uint32_t aSubresource) override {
    if (auto* texture = dynamic_cast<TTexture2D*>(aResource); texture && aSubresource == 0) texture->Unmap();
  }
};

class TRenderTargetView : public ID3D11RenderTargetView {
 public:
  // Holds a reference, so the texture lives at least as long as its view.
  explicit TRenderTargetView(ID3D11Resource* aResource) : FResource(aResource) {}
  void GetResource(RefPtr<ID3D11Resource>& aResource) override { aResource = FResource; }

 private:
  RefPtr<ID3D11Resource> FResource;
};

// Every device reaches the machine's adapter.
class TDXGIDevice : public IDXGIDevice {
 public:
  explicit TDXGIDevice(D3D_DRIVER_TYPE aDriverType) : FDriverType(aDriverType) {}
  HRESULT GetAdapter(RefPtr<IDXGIAdapter>& aAdapter) override {
    aAdapter = RefPtr<IDXGIAdapter>(new TAdapter);
    return S_OK;
  }
  D3D_DRIVER_TYPE GetDriverType() const { return FDriverType; }

 private:
  D3D_DRIVER_TYPE FDriverType;
};

// The context is made with the device and shared by all callers of GetImmediateContext. It keeps
// no pointer back to the device, so there is no reference cycle.
class TDevice11 : public TDXGIDevice, public ID3D11Device {
 public:
  TDevice11(D3D_DRIVER_TYPE aDriverType, D3D_FEATURE_LEVEL aLevel, uint32_t aFlags)
      : TDXGIDevice(aDriverType), FLevel(aLevel), FFlags(aFlags), FContext(new TImmediateContext) {}
  HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC& aDesc, const D3D11_SUBRESOURCE_DATA* aInitialData,
                          RefPtr<ID3D11Texture2D>& aTexture) override {
    RefPtr<TTexture2D> texture;
    const HRESULT hr = MakeTexture(aDesc, aInitialData, texture);
    if (SUCCEEDED(hr)) aTexture = texture;
    return hr;
  }
  HRESULT CreateRenderTargetView(ID3D11Resource* aResource, RefPtr<ID3D11RenderTargetView>& aView) override {
    auto* texture = dynamic_cast<TTexture2D*>(aResource);
    if (!texture) return E_INVALIDARG;
    D3D11_TEXTURE2D_DESC desc;
    static_cast<ID3D11Texture2D*>(texture)->GetDesc(desc);
    // A texture bound only as a shader resource (0x8) lacks the 0x20 bit and gets no view.
    if (!HasFlag(desc.BindFlags, D3D11_BIND_RENDER_TARGET)) return E_INVALIDARG;
    aView = RefPtr<ID3D11RenderTargetView>(new TRenderTargetView(aResource));
    return S_OK;
  }
  void GetImmediateContext(RefPtr<ID3D11DeviceContext>& aContext) override { aContext = FContext; }
  D3D_FEATURE_LEVEL GetFeatureLevel() override { return FLevel; }
  uint32_t GetCreationFlags() override { return FFlags; }

 private:
  D3D_FEATURE_LEVEL FLevel;
  uint32_t FFlags;
  RefPtr<ID3D11DeviceContext> FContext;
};

// Its texture description is an alias of the Direct3D 11 one, so the same checks apply and the
// same texture class results.
class TDevice10 : public TDXGIDevice, public ID3D10Device1 {
 public:
  TDevice10(D3D_DRIVER_TYPE aDriverType, D3D_FEATURE_LEVEL aLevel) : TDXGIDevice(aDriverType), FLevel(aLevel) {}
  HRESULT CreateTexture2D(const D3D10_TEXTURE2D_DESC& aDesc, const D3D11_SUBRESOURCE_DATA* aInitialData,
                          RefPtr<ID3D10Texture2D>& aTexture) override {
    RefPtr<TTexture2D> texture;
    const HRESULT hr = MakeTexture(aDesc, aInitialData, texture);
    if (SUCCEEDED(hr)) aTexture = texture;
    return hr;
  }
  D3D_FEATURE_LEVEL GetFeatureLevel() override { return FLevel; }

 private:
  D3D_FEATURE_LEVEL FLevel;
};

// Makes the later numeric comparisons meaningful: 0xa200 would sort between 10.1 and 11.0 but is
// refused here.
bool KnownLevel(D3D_FEATURE_LEVEL aLevel) {
  switch (aLevel) {
    case D3D_FEATURE_LEVEL_9_1:
    case D3D_FEATURE_LEVEL_9_2:
    case D3D_FEATURE_LEVEL_9_3:
    case D3D_FEATURE_LEVEL_10_0:
    case D3D_FEATURE_LEVEL_10_1:
    case D3D_FEATURE_LEVEL_11_0:
    case D3D_FEATURE_LEVEL_11_1: return true;
  }
  return false;
}

// The highest level the driver type offers, or an error for a driver the
// machine lacks or a call that names no usable driver.
HRESULT DriverMaxLevel(IDXGIAdapter* aAdapter, D3D_DRIVER_TYPE aDriverType, void* aSoftware,
                       D3D_FEATURE_LEVEL& aMaxLevel) {
  if (aAdapter || aSoftware) return E_INVALIDARG;
  // One snapshot, so the availability and the level come from the same settings even if another
  // thread changes them.
  const TD3DDriverLimits limits = D3DGetDriverLimits();
  switch (aDriverType) {
    case D3D_DRIVER_TYPE_HARDWARE:
      // Set even when the driver is unavailable, so callers must test the result before using the
      // level.
      aMaxLevel = limits.HardwareMaxLevel;
      return limits.Hardware ? S_OK : DXGI_ERROR_UNSUPPORTED;
    case D3D_DRIVER_TYPE_WARP:
      aMaxLevel = limits.WarpMaxLevel;
      return limits.Warp ? S_OK : DXGI_ERROR_UNSUPPORTED;
    case D3D_DRIVER_TYPE_REFERENCE:
    case D3D_DRIVER_TYPE_NULL:
    case D3D_DRIVER_TYPE_SOFTWARE: return DXGI_ERROR_UNSUPPORTED;
    default: return E_INVALIDARG;
  }
}

}  // namespace

// Affects later device creation only; existing devices keep the level they were made with.
void D3DSetDriverLimits(const TD3DDriverLimits& aLimits) {
  std::lock_guard<std::mutex> guard(Machine().Lock);
  Machine().Limits = aLimits;
}

TD3DDriverLimits D3DGetDriverLimits() {
  std::lock_guard<std::mutex> guard(Machine().Lock);
  return Machine().Limits;
}

D3D_DRIVER_TYPE D3DGetDeviceDriverType(IInterface* aDevice) {
  auto* device = dynamic_cast<TDXGIDevice*>(aDevice);
  return device ? device->GetDriverType() : D3D_DRIVER_TYPE_UNKNOWN;
}

HRESULT D3D11CreateDevice(IDXGIAdapter* aAdapter, D3D_DRIVER_TYPE aDriverType, void* aSoftware, uint32_t aFlags,
                          const D3D_FEATURE_LEVEL* aFeatureLevels, uint32_t aFeatureLevelCount, uint32_t aSDKVersion,
                          RefPtr<ID3D11Device>* aDevice, D3D_FEATURE_LEVEL* aFeatureLevel,
                          RefPtr<ID3D11DeviceContext>* aImmediateContext) {
  if (aSDKVersion != D3D11_SDK_VERSION || (aFeatureLevelCount > 0 && !aFeatureLevels)) return E_INVALIDARG;
  D3D_FEATURE_LEVEL maxLevel = D3D_FEATURE_LEVEL_11_1;
  if (const HRESULT hr = DriverMaxLevel(aAdapter, aDriverType, aSoftware, maxLevel); FAILED(hr)) return hr;
  // 11.1 is left out, so a call without a list gets at most 11.0; a caller that wants 11.1 must
  // name it.
  static constexpr D3D_FEATURE_LEVEL kDefaultLevels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                                         D3D_FEATURE_LEVEL_10_0, D3D_FEATURE_LEVEL_9_3,
                                                         D3D_FEATURE_LEVEL_9_2, D3D_FEATURE_LEVEL_9_1};
  if (aFeatureLevelCount == 0) {
    aFeatureLevels = kDefaultLevels;
    aFeatureLevelCount = static_cast<uint32_t>(std::size(kDefaultLevels));
  }
  // The whole list is checked before a choice is made, so an unknown value fails the call even
  // behind a usable one.
  for (uint32_t i = 0; i < aFeatureLevelCount; ++i)
    if (!KnownLevel(aFeatureLevels[i])) return E_INVALIDARG;
  for (uint32_t i = 0; i < aFeatureLevelCount; ++i) {
    const D3D_FEATURE_LEVEL level = aFeatureLevels[i];
    // The caller's order decides, not the highest value. With a 10.0 limit, the list 11.0, 10.1,
    // 10.0 skips two entries and yields 10.0; with an 11.1 limit, the list 10.0, 11.0 also yields
    // 10.0.
    if (level > maxLevel) continue;
    auto device = RefPtr<TDevice11>(new TDevice11(aDriverType, level, aFlags));
    if (aFeatureLevel) *aFeatureLevel = level;
    // Each output is optional. The context has its own reference count, so it survives when the
    // caller takes no device and this one is released on return.
    if (aImmediateContext) device->GetImmediateContext(*aImmediateContext);
    if (aDevice) *aDevice = device;
    return S_OK;
  }
  return DXGI_ERROR_UNSUPPORTED;
}

// Takes one exact level and never falls back. A level above the driver's limit gives E_INVALIDARG,
// where D3D11CreateDevice reports DXGI_ERROR_UNSUPPORTED.
HRESULT D3D10CreateDevice1(IDXGIAdapter* aAdapter, D3D_DRIVER_TYPE aDriverType, void* aSoftware, uint32_t,
                           D3D_FEATURE_LEVEL aHardwareLevel, uint32_t aSDKVersion, RefPtr<ID3D10Device1>& aDevice) {
  if (aSDKVersion != D3D10_1_SDK_VERSION || !KnownLevel(aHardwareLevel)) return E_INVALIDARG;
  D3D_FEATURE_LEVEL maxLevel = D3D_FEATURE_LEVEL_11_1;
  if (const HRESULT hr = DriverMaxLevel(aAdapter, aDriverType, aSoftware, maxLevel); FAILED(hr)) return hr;
  // Direct3D 10.1 devices run at 10.1 at the most.
  if (aHardwareLevel > D3D_FEATURE_LEVEL_10_1 || aHardwareLevel > maxLevel) return E_INVALIDARG;
  aDevice = RefPtr<ID3D10Device1>(new TDevice10(aDriverType, aHardwareLevel));
  return S_OK;
}

HRESULT D3D10CreateDevice(IDXGIAdapter* aAdapter, D3D_DRIVER_TYPE aDriverType, void* aSoftware, uint32_t,
                          uint32_t aSDKVersion, RefPtr<ID3D10Device>& aDevice) {
  if (aSDKVersion != D3D10_SDK_VERSION) return E_INVALIDARG;
  D3D_FEATURE_LEVEL maxLevel = D3D_FEATURE_LEVEL_11_1;
  if (const HRESULT hr = DriverMaxLevel(aAdapter, aDriverType, aSoftware, maxLevel); FAILED(hr)) return hr;
  // The device is always made at 10.0, so a driver limited to 9.3 (0x9300, below 0xa000) cannot
  // provide it.
  if (maxLevel < D3D_FEATURE_LEVEL_10_0) return DXGI_ERROR_UNSUPPORTED;
  aDevice = RefPtr<ID3D10Device>(new TDevice10(aDriverType, D3D_FEATURE_LEVEL_10_0));
  return S_OK;
}

}  // namespace vekt::platform::d3d11
