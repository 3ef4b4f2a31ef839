#pragma once
// Swap chains on X11 windows: one buffer, a texture of the device that
// Direct2D draws into, copied to the window by Present.

#include "platform/d3d11/D3D11.h"
#include "platform/x11/X11Display.h"

namespace vekt::platform::x11 {

// A swap chain for aDevice (a Direct3D 11 device) on the window aDesc
// names, presenting through aDisplay: one buffer of the described size in
// B8G8R8A8, windowed. Fails with E_INVALIDARG for another description.
d3d11::HRESULT CreateX11SwapChain(TX11Display& aDisplay, IInterface* aDevice, const d3d11::DXGI_SWAP_CHAIN_DESC& aDesc,
                                  RefPtr<d3d11::IDXGISwapChain>& aSwapChain);
// Lets aFactory make swap chains on aDisplay's windows.
void InstallX11SwapChains(d3d11::IDXGIFactory& aFactory, RefPtr<TX11Display> aDisplay);

}  // namespace vekt::platform::x11
