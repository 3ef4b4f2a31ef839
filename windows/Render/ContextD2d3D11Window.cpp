/*
 * Gives a Direct2D context its drawing target, either the back buffer of a window's swap chain or
 * a Direct3D 11 texture. CreateResources chooses by whether FWindowHandle is set; both ways fill
 * FTarget, and the texture way also makes FBitmap, a bitmap over the same pixels for the bitmap
 * and image getters. The CreateRenderContext overloads allocate a texture with CreateSurface and
 * wrap it in a new texture context. DoEndScene presents the swap chain once the outermost scene
 * has ended well. DisposeResources drops what CreateResources made but keeps the handle and the
 * texture, so the resources can be built again.
 */
#include "windows/Render/ContextD2d3D11Window.h"

#include "Common/Core/ImageSniff.h"

namespace vekt {

namespace {

constexpr char kSwapChainFailed[] = "CreateSwapChain failed in TSVGContextD2D_3D11.CreateResources";
constexpr char kSurfaceTargetFailed[] = "CreateDxgiSurfaceRenderTarget failed in TSVGContextD2D_3D11.CreateResources";
constexpr char kSharedBitmapFailed[] = "CreateSharedBitmap failed in TSVGContextD2D_3D11.CreateResources";

// A null surface counts as 0 wide. The surface constructor calls this while initialising its base,
// before any check in a body could run.
int TextureWidth(d3d11::ID3D11Texture2D* aSurface) {
  d3d11::D3D11_TEXTURE2D_DESC desc;
  if (aSurface) aSurface->GetDesc(desc);
  return aSurface ? static_cast<int>(desc.Width) : 0;
}
int TextureHeight(d3d11::ID3D11Texture2D* aSurface) {
  d3d11::D3D11_TEXTURE2D_DESC desc;
  if (aSurface) aSurface->GetDesc(desc);
  return aSurface ? static_cast<int>(desc.Height) : 0;
}

// A premultiplied B8G8R8A8 bitmap on aSurface's pixels; raises when the
// device context refuses.
RefPtr<d2d::ID2D1Bitmap1> CreateSharedBitmap(d2d::ID2D1DeviceContext& aContext, d3d11::IDXGISurface* aSurface,
                                             float aDpiX, float aDpiY) {
  d2d::D2D1_BITMAP_PROPERTIES1 properties;
  properties.pixelFormat = {d3d11::DXGI_FORMAT_B8G8R8A8_UNORM, d2d::D2D1_ALPHA_MODE_PREMULTIPLIED};
  properties.dpiX = aDpiX;
  properties.dpiY = aDpiY;
  RefPtr<d2d::ID2D1Bitmap1> shared;
  // The bitmap shares the surface's memory instead of copying it, so what is written through the
  // bitmap lands in the texture.
  CheckD2dResult(aContext.CreateSharedBitmap(aSurface, &properties, shared), kSharedBitmapFailed, true);
  return shared;
}

// The Direct2D factory that makes render targets on texture surfaces.
RefPtr<d2d::ID2D1Factory1> SurfaceTargetFactory() {
  // Null when the shared factory does not offer ID2D1Factory1; both callers turn that into the
  // surface target error.
  return Supports<d2d::ID2D1Factory1>(TSVGContextD2D::GetSharedFactory());
}

}  // namespace

// FSurface stays null here. A handle of 0 would send CreateResources the surface way, where the
// null surface raises.
TSVGContextD2d3D11Window::TSVGContextD2d3D11Window(d3d11::HWND aWindowHandle, int aWidth, int aHeight,
                                                   TSVGColorSpace aColorSpace, bool aPremultiplied,
                                                   TSVGBufferQuality aQuality)
    : TSVGContextD2d3D11(aWidth, aHeight, aColorSpace, aPremultiplied, 96, 96, aQuality, {}),
      FWindowHandle(aWindowHandle) {}

// FWindowHandle keeps its 0, which is what selects surface mode. FSurface holds its own reference,
// so the caller may let go of the texture, as CreateRenderContext does on return.
TSVGContextD2d3D11Window::TSVGContextD2d3D11Window(d3d11::ID3D11Texture2D* aSurface, TSVGColorSpace aColorSpace,
                                                   bool aPremultiplied)
    : TSVGContextD2d3D11(TextureWidth(aSurface), TextureHeight(aSurface), aColorSpace, aPremultiplied, 96, 96,
                         bqHighQuality, {}),
      FSurface(aSurface) {}

// The release has to happen here, because virtual calls from the base destructor no longer reach
// this class's override.
TSVGContextD2d3D11Window::~TSVGContextD2d3D11Window() { TSVGContextD2d3D11Window::DisposeResources(); }

bool TSVGContextD2d3D11Window::CreateSurface(int aWidth, int aHeight, RefPtr<d3d11::ID3D11Texture2D>& aTexture) {
  // Cleared first, so a caller that gets false never sees an earlier texture.
  aTexture = nullptr;
  if (aWidth <= 0 || aHeight <= 0) return false;
  RefPtr<d3d11::ID3D11Device> device = GetDevice();
  // IsSupported is called for its effect on GetDevice as much as for its answer, so the device is
  // asked for a second time.
  if (!device && IsSupported()) device = GetDevice();
  if (!device) throw ESvgRcD2dException("CreateTexture2D failed in TSVGContextD2D_3D11.CreateResources");
  d3d11::D3D11_TEXTURE2D_DESC desc;
  desc.Width = static_cast<uint32_t>(aWidth);
  desc.Height = static_cast<uint32_t>(aHeight);
  desc.Usage = d3d11::D3D11_USAGE_DEFAULT;
  // The render target binding lets Direct2D draw into the texture, and the shader resource binding
  // lets the same pixels be read as an image.
  desc.BindFlags = d3d11::D3D11_BIND_SHADER_RESOURCE | d3d11::D3D11_BIND_RENDER_TARGET;
  CheckD2dResult(device->CreateTexture2D(desc, nullptr, aTexture),
                 "CreateTexture2D failed in TSVGContextD2D_3D11.CreateResources", true);
  return true;
}

RefPtr<ISVGRenderContext> TSVGContextD2d3D11Window::CreateRenderContext(int aWidth, int aHeight) {
  return CreateRenderContext(aWidth, aHeight, GetColorSpace(), GetPremultiplied());
}

RefPtr<ISVGRenderContext> TSVGContextD2d3D11Window::CreateRenderContext(int aWidth, int aHeight,
                                                                        TSVGColorSpace aColorSpace,
                                                                        bool aPremultiplied) {
  RefPtr<d3d11::ID3D11Texture2D> texture;
  // An empty size gives null, whereas a device that refuses the texture raises out of
  // CreateSurface.
  if (!CreateSurface(aWidth, aHeight, texture)) return nullptr;
  return RefPtr<ISVGRenderContext>(new TSVGContextD2d3D11Window(texture.get(), aColorSpace, aPremultiplied));
}

RefPtr<ISVGRenderContext> TSVGContextD2d3D11Window::CreateRenderContext(TStream* aStream, TSVGMimeType aMimeType) {
  if (!aStream) return nullptr;
  TSVGColorSpace colorSpace = csSRGB;
  bool premultiplied = false;
  GetColorSpaceAndPremultipliedFromImage(*aStream, aMimeType, colorSpace, premultiplied);
  RefPtr<d2d::ID2D1Bitmap> decoded = CreateD2D1BitmapfromStream(*aStream);
  // A null decode ends the call before any device resource is made for it.
  if (!decoded) return nullptr;
  // The upload below needs this context's own device context, so its resources are built now; the
  // call returns at once if they already exist.
  CreateResources();
  d2d::ID2D1DeviceContext* context = DeviceContext();
  const d2d::D2D1_SIZE_U size = decoded->GetPixelSize();
  RefPtr<d3d11::ID3D11Texture2D> texture;
  if (!context || !CreateSurface(static_cast<int>(size.width), static_cast<int>(size.height), texture)) {
    return nullptr;
  }
  auto* surface = dynamic_cast<d3d11::IDXGISurface*>(texture.get());
  // This bitmap serves only the upload. Copying into it fills the texture, and the new context
  // later makes its own bitmap over the same surface.
  RefPtr<d2d::ID2D1Bitmap1> shared = CreateSharedBitmap(*context, surface, FDPIX, FDPIY);
  const d2d::D2D1_POINT_2U origin{};
  const d2d::D2D1_RECT_U rect{0, 0, size.width, size.height};
  CheckD2dResult(shared->CopyFromBitmap(&origin, decoded.get(), &rect),
                 "CopyFromBitmap faild in TSVGContextD2D_3D11.CreateRenderContext", true);
  // The decoded pixels are premultiplied, whatever the file held.
  return RefPtr<ISVGRenderContext>(new TSVGContextD2d3D11Window(texture.get(), colorSpace, true));
}

RefPtr<d2d::ID2D1Bitmap1> TSVGContextD2d3D11Window::GetID2D1Bitmap() {
  // Null until CreateResources has run in surface mode, and again after DisposeResources.
  return FBitmap ? FBitmap->GetID2D1Bitmap() : nullptr;
}

RefPtr<d2d::ID2D1Image> TSVGContextD2d3D11Window::GetID2D1Image() {
  return FBitmap ? FBitmap->GetID2D1Image() : nullptr;
}

void TSVGContextD2d3D11Window::CreateResources() {
  // FTarget doubles as the mark that the resources exist, so repeated calls cost nothing. An empty
  // context makes none.
  if (FTarget || FWidth <= 0 || FHeight <= 0) return;
  if (!GetDevice()) IsSupported();
  if (FWindowHandle) {
    CreateWindowResources();
  } else {
    CreateSurfaceResources();
  }
  // Runs after FTarget exists, so that a target rebuilt after DisposeResources gets the stored
  // quality again.
  SetBufferQuality(FQuality);
  TSVGContextD2D::CreateResources();
}

void TSVGContextD2d3D11Window::CreateWindowResources() {
  RefPtr<d3d11::IDXGIFactory> factory = GetDXGIFactory();
  RefPtr<d3d11::ID3D11Device> device = GetDevice();
  if (!factory || !device) throw ESvgRcD2dException(kSwapChainFailed);
  d3d11::DXGI_SWAP_CHAIN_DESC desc;
  desc.BufferDesc.Width = static_cast<uint32_t>(FWidth);
  desc.BufferDesc.Height = static_cast<uint32_t>(FHeight);
  desc.BufferDesc.Format = d3d11::DXGI_FORMAT_B8G8R8A8_UNORM;
  desc.BufferUsage = d3d11::DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 1;
  desc.OutputWindow = FWindowHandle;
  desc.Windowed = true;
  // The sequential effect keeps the back buffer's contents after Present, so a later scene may
  // redraw just a part of the window.
  desc.SwapEffect = d3d11::DXGI_SWAP_EFFECT_SEQUENTIAL;
  CheckD2dResult(factory->CreateSwapChain(device.get(), desc, FSwapChain), kSwapChainFailed, true);
  // A success code without a swap chain counts as a failure too, since the next call goes through
  // the pointer.
  if (!FSwapChain) throw ESvgRcD2dException(kSwapChainFailed);
  RefPtr<IInterface> buffer;
  const d2d::HRESULT hr = FSwapChain->GetBuffer(0, buffer);
  auto* resource = dynamic_cast<d3d11::ID3D11Resource*>(buffer.get());
  // The result check below would let a success code with an unsuitable buffer pass, so that case
  // raises here. Past both checks, resource is not null.
  if (d2d::SUCCEEDED(hr) && !resource) {
    throw ESvgRcD2dException("SwapChain.GetBuffer failed in TSVGContextD2D_3D11.CreateResources");
  }
  CheckD2dResult(hr, "SwapChain.GetBuffer failed in TSVGContextD2D_3D11.CreateResources", true);
  CheckD2dResult(device->CreateRenderTargetView(resource, FRenderTargetView),
                 "CreateRenderTargetView failed in TSVGContextD2D_3D11.CreateResources", true);
  RefPtr<d2d::ID2D1Factory1> targets = SurfaceTargetFactory();
  // The same back buffer is used twice, as a resource for the render target view and as a DXGI
  // surface for Direct2D.
  auto* surface = dynamic_cast<d3d11::IDXGISurface*>(buffer.get());
  if (!targets || !surface) throw ESvgRcD2dException(kSurfaceTargetFailed);
  CheckD2dResult(targets->CreateDxgiSurfaceRenderTarget(surface, d2d::D2D1_RENDER_TARGET_PROPERTIES{}, FTarget),
                 kSurfaceTargetFailed, true);
}

void TSVGContextD2d3D11Window::CreateSurfaceResources() {
  RefPtr<d2d::ID2D1Factory1> targets = SurfaceTargetFactory();
  auto* surface = dynamic_cast<d3d11::IDXGISurface*>(FSurface.get());
  // The cast also gives null for a null FSurface, so a context made on no texture ends here.
  if (!targets || !surface) throw ESvgRcD2dException(kSurfaceTargetFailed);
  CheckD2dResult(targets->CreateDxgiSurfaceRenderTarget(surface, d2d::D2D1_RENDER_TARGET_PROPERTIES{}, FTarget),
                 kSurfaceTargetFailed, true);
  d2d::ID2D1DeviceContext* context = DeviceContext();
  if (!context) return;
  RefPtr<d2d::ID2D1Bitmap1> shared = CreateSharedBitmap(*context, surface, FDPIX, FDPIY);
  FBitmap = MakeRef<TSVGBitmapD2d3D11>(shared.get(), FColorSpace, FPremultiplied);
}

void TSVGContextD2d3D11Window::DisposeResources() {
  // DXGI wants a swap chain out of full-screen mode before it is released, so this comes before
  // the references are dropped.
  if (FSwapChain) FSwapChain->SetFullscreenState(false, nullptr);
  FBitmap = nullptr;
  FTarget = nullptr;
  FSwapChain = nullptr;
  FRenderTargetView = nullptr;
  TSVGContextD2D::DisposeResources();
}

int TSVGContextD2d3D11Window::DoEndScene() {
  const int result = TSVGContextD2d3D11::DoEndScene();
  // The count still includes the scene that is ending: with two nested scenes the inner end sees 2
  // and presents nothing, the outer sees 1 and presents.
  if (d2d::SUCCEEDED(result) && FBeginSceneCount == 1 && FSwapChain) {
    // A failed Present is not raised, and the caller still gets the result of the drawing.
    CheckD2dResult(FSwapChain->Present(0, 0), "Present failed in TSVGContextD2D_3D11.DoEndScene", false);
  }
  return result;
}

}  // namespace vekt
