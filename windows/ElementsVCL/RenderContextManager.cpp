/*
 * Routes each static request of the manager to the factory chosen for the process. A request first
 * asks the one shared selection, which returns its stored factory or picks one, and then calls the
 * method of the same name on it. Callers therefore need no set-up call, but any render request can
 * raise the selection error. The support queries go straight to the context classes and leave the
 * selection untouched.
 */
#include "Common/Core/Exceptions.h"
#include "windows/ElementsVCL/ElementsVCL.h"
#include "windows/Render/ContextD2DWic.h"
#include "windows/Render/ContextD2d3D11.h"

namespace vekt::vcl {

namespace {

// Made on first use, so it is ready even for a request that comes during static initialisation.
TSVGRenderContextSelection& Selection() {
  static TSVGRenderContextSelection selection;
  return selection;
}

}  // namespace

const TSVGRenderContextFactory& TSVGRenderContextSelection::GetRenderContextFactoryClass() {
  if (const TSVGRenderContextFactory* factory = FRenderContextFactory.load()) return *factory;
  // Tested only while nothing is stored: once chosen, the factory stays, whatever the device does
  // later. A failed test stores nothing, which is why the next request tests again.
  if (!TSVGRenderContextManager::GetSupportsD3D11())
    throw ESvgException("Could not select a rendercontext, check ContextSettings_");
  const TSVGRenderContextFactory* factory = &TSVGRenderContextFactoryD2d3D11::Instance();
  // Threads racing to this point store the same address, since Instance returns one object.
  FRenderContextFactory.store(factory);
  return *factory;
}

const TSVGFontSystemFactory& TSVGRenderContextSelection::GetFontSystemFactoryClass() {
  if (const TSVGFontSystemFactory* factory = FFontSystemFactory.load()) return *factory;
  const TSVGFontSystemFactory* factory = &TSVGFontSystemFactoryDirectWrite::Instance();
  FFontSystemFactory.store(factory);
  return *factory;
}

const TSVGRenderContextFactory& TSVGRenderContextManager::GetRenderContextFactoryClass() {
  return Selection().GetRenderContextFactoryClass();
}

const TSVGFontSystemFactory& TSVGRenderContextManager::GetFontSystemFactoryClass() {
  return Selection().GetFontSystemFactoryClass();
}

bool TSVGRenderContextManager::GetSupportsD3D11() { return TSVGContextD2d3D11::IsSupported(); }

bool TSVGRenderContextManager::GetSupportsD2dWIC() { return TSVGContextD2dWic::IsSupported(); }

RefPtr<ISVGRenderContext> TSVGRenderContextManager::CreateRenderContextBitmap(TBitmap* aBitmap,
                                                                             TSVGBufferQuality aQuality,
                                                                             bool aPreserveContent) {
  // Null is tested before the count is read, and both before the factory, which dereferences the
  // bitmap without a check.
  if (!aBitmap || aBitmap->RefCount() == 0) throw ESvgException("Invalid bitmap.");
  return GetRenderContextFactoryClass().CreateRenderContextBitmap(aBitmap, aQuality, aPreserveContent);
}

RefPtr<ISVGRenderContext> TSVGRenderContextManager::CreateRenderContextDC(TSVGGetDestHDCEvent aProcGetDestHDC,
                                                                         int aWidth, int aHeight,
                                                                         TSVGBufferQuality aQuality) {
  return GetRenderContextFactoryClass().CreateRenderContextDC(std::move(aProcGetDestHDC), aWidth, aHeight, aQuality);
}

RefPtr<ISVGRenderContext> TSVGRenderContextManager::CreateRenderContextWindow(HWND aWindowHandle, int aWidth,
                                                                             int aHeight,
                                                                             TSVGBufferQuality aQuality) {
  return GetRenderContextFactoryClass().CreateRenderContextWindow(aWindowHandle, aWidth, aHeight, aQuality);
}

RefPtr<ISVGRenderContext> TSVGRenderContextManager::CreateRenderContextCmdList(ISVGRenderContextCmdList* aCmdList,
                                                                              int aWidth, int aHeight,
                                                                              TSVGBufferQuality aQuality,
                                                                              TSVGTextFormattingOptions aOptions) {
  // The sizes widen to double here and the Direct3D 11 factory rounds them back: 640 stays 640,
  // while a negative size becomes 0.
  return GetRenderContextFactoryClass().CreateRenderContextCmdList(aCmdList, aWidth, aHeight, aQuality, aOptions);
}

RefPtr<TBitmap> TSVGRenderContextManager::CreateCompatibleBitmap(int aWidth, int aHeight, bool) {
  auto bitmap = MakeRef<TBitmap>();
  // This format with premultiplied alpha is the one the copies to and from a device context need
  // not convert, and it makes the factory choose a premultiplied context.
  bitmap->SetPixelFormat(platform::vcl::pf32bit);
  bitmap->SetAlphaFormat(platform::vcl::afPremultiplied);
  bitmap->SetSize(aWidth, aHeight);
  return bitmap;
}

}  // namespace vekt::vcl
