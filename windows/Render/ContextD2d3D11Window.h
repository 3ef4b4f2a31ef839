#pragma once
// A Direct2D context on a window through a swap chain, presented when the
// outermost scene ends, or (surface mode) on a given Direct3D 11 texture.
// The window layer (platform/x11) makes the swap chains; this class only
// asks the DXGI factory for one.

#include "windows/Render/ContextD2d3D11.h"

namespace vekt {

class TSVGContextD2d3D11Window : public TSVGContextD2d3D11 {
 public:
  TSVGContextD2d3D11Window(d3d11::HWND aWindowHandle, int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                           bool aPremultiplied, TSVGBufferQuality aQuality);
  // Surface mode: draws into aSurface, whose size the context takes.
  TSVGContextD2d3D11Window(d3d11::ID3D11Texture2D* aSurface, TSVGColorSpace aColorSpace, bool aPremultiplied);
  ~TSVGContextD2d3D11Window() override;

  // A render-target texture of that size on the shared device; false for
  // an empty size. Raises when the device refuses.
  static bool CreateSurface(int aWidth, int aHeight, RefPtr<d3d11::ID3D11Texture2D>& aTexture);

  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight) override;
  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                bool aPremultiplied) override;
  RefPtr<ISVGRenderContext> CreateRenderContext(TStream* aStream, TSVGMimeType aMimeType) override;
  RefPtr<d2d::ID2D1Bitmap1> GetID2D1Bitmap() override;
  RefPtr<d2d::ID2D1Image> GetID2D1Image() override;

  void CreateResources() override;
  void DisposeResources() override;
  RefPtr<d3d11::IDXGISwapChain> GetSwapChain() const { return FSwapChain; }
  d3d11::HWND GetWindowHandle() const { return FWindowHandle; }

 protected:
  bool DoMap(std::unique_ptr<TSVGMapData>&, TSVGMapAccess) override { return false; }
  void DoUnmap(std::unique_ptr<TSVGMapData>& Data) override { Data.reset(); }
  // Presents at the end of the outermost scene when drawing succeeded.
  int DoEndScene() override;

 private:
  void CreateWindowResources();
  void CreateSurfaceResources();

  d3d11::HWND FWindowHandle = 0;
  RefPtr<d3d11::IDXGISwapChain> FSwapChain;
  RefPtr<d3d11::ID3D11RenderTargetView> FRenderTargetView;
  RefPtr<d3d11::ID3D11Texture2D> FSurface;
};

}  // namespace vekt
