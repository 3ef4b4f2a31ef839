/*
 * Provides a swap chain that draws into a single texture and shows it by copying the texture's
 * cairo surface to an X window. InstallX11SwapChains registers a maker with the factory; the maker
 * calls CreateX11SwapChain, which checks the description, creates the texture on the given device
 * and wraps it with the display and window.
 */
#include "platform/x11/X11SwapChain.h"

#include "platform/x11/X11Window.h"

namespace vekt::platform::x11 {

namespace {

using d3d11::HRESULT;

class TX11SwapChain : public d3d11::IDXGISwapChain {
 public:
  TX11SwapChain(TX11Display& aDisplay, HWND aWindow, RefPtr<d3d11::ID3D11Texture2D> aBuffer)
      : FDisplay(&aDisplay), FWindow(aWindow), FBuffer(std::move(aBuffer)) {}

  HRESULT GetBuffer(uint32_t aIndex, RefPtr<IInterface>& aBuffer) override {
    // Cleared first, so a caller that passes a wrong index is not left with an old buffer.
    aBuffer = nullptr;
    if (aIndex != 0) return d3d11::DXGI_ERROR_INVALID_CALL;
    aBuffer = FBuffer;
    return d3d11::S_OK;
  }

  HRESULT Present(uint32_t /*aSyncInterval*/, uint32_t /*aFlags*/) override {
    // The pixels are reached through the texture's surface interface; a texture that doesn't
    // implement it can't be presented.
    auto* surface = dynamic_cast<d3d11::IDXGISurface*>(FBuffer.get());
    if (!surface) return d3d11::E_FAIL;
    return PresentImage(*FDisplay, FWindow, surface->GetCairoSurface()) ? d3d11::S_OK
                                                                         : d3d11::DXGI_ERROR_INVALID_CALL;
  }

  // Windows here are always windowed.
  HRESULT SetFullscreenState(bool /*aFullscreen*/, IInterface* /*aTarget*/) override { return d3d11::S_OK; }

 private:
  // A counted reference, so the connection stays open as long as the chain exists.
  RefPtr<TX11Display> FDisplay;
  HWND FWindow;
  RefPtr<d3d11::ID3D11Texture2D> FBuffer;
};

}  // namespace

HRESULT CreateX11SwapChain(TX11Display& aDisplay, IInterface* aDevice, const d3d11::DXGI_SWAP_CHAIN_DESC& aDesc,
                           RefPtr<d3d11::IDXGISwapChain>& aSwapChain) {
  aSwapChain = nullptr;
  auto* device = dynamic_cast<d3d11::ID3D11Device*>(aDevice);
  // Accepts just what the chain can do: one BGRA buffer without multisampling, used as a render
  // target, in a windowed output. A null device, or one of another type, fails the cast and ends
  // here too.
  if (!device || !aDesc.OutputWindow || aDesc.BufferCount != 1 || !aDesc.Windowed ||
      aDesc.BufferDesc.Format != d3d11::DXGI_FORMAT_B8G8R8A8_UNORM || aDesc.SampleDesc.Count != 1 ||
      !(aDesc.BufferUsage & d3d11::DXGI_USAGE_RENDER_TARGET_OUTPUT)) {
    return d3d11::E_INVALIDARG;
  }
  d3d11::D3D11_TEXTURE2D_DESC desc;
  desc.Width = aDesc.BufferDesc.Width;
  desc.Height = aDesc.BufferDesc.Height;
  desc.Usage = d3d11::D3D11_USAGE_DEFAULT;
  desc.BindFlags = d3d11::D3D11_BIND_RENDER_TARGET | d3d11::D3D11_BIND_SHADER_RESOURCE;
  RefPtr<d3d11::ID3D11Texture2D> buffer;
  const HRESULT hr = device->CreateTexture2D(desc, nullptr, buffer);
  if (d3d11::FAILED(hr)) return hr;
  aSwapChain = RefPtr<d3d11::IDXGISwapChain>(new TX11SwapChain(aDisplay, aDesc.OutputWindow, std::move(buffer)));
  return d3d11::S_OK;
}

void InstallX11SwapChains(d3d11::IDXGIFactory& aFactory, RefPtr<TX11Display> aDisplay) {
  if (!aDisplay) {
    aFactory.SetSwapChainMaker(nullptr);
    return;
  }
  // The lambda holds its own reference to the display, so the connection lives at least as long as
  // the installed maker.
  aFactory.SetSwapChainMaker([aDisplay](IInterface* aDevice, const d3d11::DXGI_SWAP_CHAIN_DESC& aDesc,
                                        RefPtr<d3d11::IDXGISwapChain>& aSwapChain) {
    return CreateX11SwapChain(*aDisplay, aDevice, aDesc, aSwapChain);
  });
}

}  // namespace vekt::platform::x11
