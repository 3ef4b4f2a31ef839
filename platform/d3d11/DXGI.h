#pragma once
// The DXGI objects the Direct3D contexts reach: the device's adapter and
// factory, and surfaces (the pixels of a 2D texture as Direct2D sees
// them). Swap chains are made by the window layer through the factory's
// hook, so offscreen programs link no window system.

#include <cstdint>
#include <functional>

#include "platform/d2d/WinCodec.h"
#include "platform/rtl/Interface.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vekt::platform::d3d11 {

using d2d::E_FAIL;
using d2d::E_INVALIDARG;
using d2d::E_OUTOFMEMORY;
using d2d::FAILED;
using d2d::HRESULT;
using d2d::S_OK;
using d2d::SUCCEEDED;
using rtl::IInterface;
using rtl::RefPtr;

inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT DXGI_ERROR_UNSUPPORTED = static_cast<HRESULT>(0x887A0004u);
inline constexpr HRESULT DXGI_ERROR_NOT_FOUND = static_cast<HRESULT>(0x887A0002u);
inline constexpr HRESULT DXGI_ERROR_INVALID_CALL = static_cast<HRESULT>(0x887A0001u);
inline constexpr HRESULT DXGI_ERROR_WAS_STILL_DRAWING = static_cast<HRESULT>(0x887A000Au);

enum DXGI_FORMAT : uint32_t { DXGI_FORMAT_UNKNOWN = 0, DXGI_FORMAT_B8G8R8A8_UNORM = 87 };

struct DXGI_SAMPLE_DESC { uint32_t Count = 1, Quality = 0; };
struct DXGI_SURFACE_DESC {
  uint32_t Width = 0, Height = 0;
  DXGI_FORMAT Format = DXGI_FORMAT_UNKNOWN;
  DXGI_SAMPLE_DESC SampleDesc;
};

// The pixels of a texture: premultiplied B, G, R, A, shared with every
// Direct2D bitmap made on the surface.
class IDXGISurface : public virtual IInterface {
 public:
  virtual HRESULT GetDesc(DXGI_SURFACE_DESC& aDesc) = 0;
  // The cairo image surface holding the pixels (owned by the texture).
  virtual cairo_surface_t* GetCairoSurface() = 0;
};

class IDXGIFactory;
class IDXGISwapChain;

class IDXGIAdapter : public virtual IInterface {
 public:
  virtual HRESULT GetParent(RefPtr<IDXGIFactory>& aFactory) = 0;
};

class IDXGIDevice : public virtual IInterface {
 public:
  virtual HRESULT GetAdapter(RefPtr<IDXGIAdapter>& aAdapter) = 0;
};

struct DXGI_RATIONAL { uint32_t Numerator = 0, Denominator = 0; };
struct DXGI_MODE_DESC {
  uint32_t Width = 0, Height = 0;
  DXGI_RATIONAL RefreshRate;
  DXGI_FORMAT Format = DXGI_FORMAT_UNKNOWN;
  uint32_t ScanlineOrdering = 0, Scaling = 0;
};
inline constexpr uint32_t DXGI_USAGE_RENDER_TARGET_OUTPUT = 0x20;
enum DXGI_SWAP_EFFECT : uint32_t { DXGI_SWAP_EFFECT_DISCARD = 0, DXGI_SWAP_EFFECT_SEQUENTIAL = 1 };
// A window is named by its native handle (an X11 window id here).
using HWND = uint64_t;
struct DXGI_SWAP_CHAIN_DESC {
  DXGI_MODE_DESC BufferDesc;
  DXGI_SAMPLE_DESC SampleDesc;
  uint32_t BufferUsage = 0;
  uint32_t BufferCount = 0;
  HWND OutputWindow = 0;
  bool Windowed = true;
  DXGI_SWAP_EFFECT SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  uint32_t Flags = 0;
};

// Made by the window layer (platform/x11): one buffer, a texture of the
// device, that Present copies to the window.
class IDXGISwapChain : public virtual IInterface {
 public:
  // The texture of buffer aIndex (only 0 exists).
  virtual HRESULT GetBuffer(uint32_t aIndex, RefPtr<IInterface>& aBuffer) = 0;
  virtual HRESULT Present(uint32_t aSyncInterval, uint32_t aFlags) = 0;
  virtual HRESULT SetFullscreenState(bool aFullscreen, IInterface* aTarget) = 0;
};

// Makes a swap chain for a device on a window. The factory has none until
// the window layer installs one, and then refuses with
// DXGI_ERROR_UNSUPPORTED: programs without windows never link one.
using TDXGISwapChainMaker =
    std::function<HRESULT(IInterface* aDevice, const DXGI_SWAP_CHAIN_DESC& aDesc, RefPtr<IDXGISwapChain>& aSwapChain)>;

class IDXGIFactory : public virtual IInterface {
 public:
  virtual HRESULT CreateSwapChain(IInterface* aDevice, const DXGI_SWAP_CHAIN_DESC& aDesc,
                                  RefPtr<IDXGISwapChain>& aSwapChain) = 0;
  // Installs the window layer's maker (an empty one removes it).
  virtual void SetSwapChainMaker(TDXGISwapChainMaker aMaker) = 0;
};

}  // namespace vekt::platform::d3d11
