/*
 * Directs a context's drawing into a Direct2D command list instead of a bitmap. CreateResources
 * makes the list, sets it as the device context's target and hands it to the engine's list object
 * FCmdList. Scenes then record into it, and the end of the outermost scene closes it, after which
 * it can be replayed. Offscreen buffers requested during a recording are bitmap contexts, since a
 * command list has no pixels to map.
 */
#include "windows/Render/ContextD2d3D11CmdList.h"

#include "windows/Render/ContextD2d3D11Bitmap.h"

namespace vekt {

void TSVGCmdListD2D1::Close() {
  // Without a list this does nothing. Direct2D refuses to close a list twice, and that failure is
  // raised like any other.
  if (FCmdList) CheckD2dResult(FCmdList->Close(), "Close failed in TSVGContextD2dCmdList", true);
}

TSVGContextD2d3D11CmdList::TSVGContextD2d3D11CmdList(ISVGCmdListD2D1* aCmdList, int aWidth, int aHeight,
                                                     TSVGColorSpace aColorSpace, bool aPremultiplied, double aDPIX,
                                                     double aDPIY, TSVGBufferQuality aQuality,
                                                     TSVGTextFormattingOptions aTextFormattingOptions)
    : TSVGContextD2d3D11(aWidth, aHeight, aColorSpace, aPremultiplied, aDPIX, aDPIY, aQuality, aTextFormattingOptions),
      FCmdList(aCmdList) {}

TSVGContextD2d3D11CmdList::TSVGContextD2d3D11CmdList(ISVGCmdListD2D1* aCmdList, int aWidth, int aHeight,
                                                     TSVGColorSpace aColorSpace, bool aPremultiplied,
                                                     TSVGBufferQuality aQuality)
    : TSVGContextD2d3D11CmdList(aCmdList, aWidth, aHeight, aColorSpace, aPremultiplied, 96, 96, aQuality, {}) {}

TSVGContextD2d3D11CmdList::~TSVGContextD2d3D11CmdList() { TSVGContextD2d3D11CmdList::DisposeResources(); }

RefPtr<ISVGRenderContext> TSVGContextD2d3D11CmdList::CreateRenderContext(int aWidth, int aHeight) {
  return CreateRenderContext(aWidth, aHeight, GetColorSpace(), GetPremultiplied());
}

RefPtr<ISVGRenderContext> TSVGContextD2d3D11CmdList::CreateRenderContext(int aWidth, int aHeight,
                                                                         TSVGColorSpace aColorSpace,
                                                                         bool aPremultiplied) {
  return RefPtr<ISVGRenderContext>(
      new TSVGContextD2d3D11Bitmap(aWidth, aHeight, aColorSpace, aPremultiplied, FDPIX, FDPIY, FQuality, {}));
}

RefPtr<ISVGRenderContext> TSVGContextD2d3D11CmdList::CreateRenderContext(TStream* aStream, TSVGMimeType aMimeType) {
  return SVGDecodeToD2d3D11Bitmap(*this, aStream, aMimeType, FQuality);
}

void TSVGContextD2d3D11CmdList::CreateResources() {
  // An existing target makes repeated calls harmless; an empty size leaves the context without
  // one.
  if (FTarget || FWidth <= 0 || FHeight <= 0) return;
  RefPtr<d2d::ID2D1DeviceContext> context = CreateTargetDeviceContext();
  RefPtr<d2d::ID2D1CommandList> list;
  CheckD2dResult(context->CreateCommandList(list), "CreateCommandList failed in TSVGContextD2D_3D11.CreateResources",
                 true);
  context->SetTarget(list.get());
  // The holder gets the list before anything is drawn, so it keeps the recording after
  // DisposeResources drops the target.
  if (FCmdList) FCmdList->SetD2dCmdList(list.get());
  context->SetDpi(FDPIX, FDPIY);
  SetBufferQuality(FQuality);
  TSVGContextD2D::CreateResources();
}

void TSVGContextD2d3D11CmdList::DisposeResources() {
  FBitmap = nullptr;
  FTarget = nullptr;
  TSVGContextD2D::DisposeResources();
}

int TSVGContextD2d3D11CmdList::DoEndScene() {
  const int result = TSVGContextD2d3D11::DoEndScene();
  // Inner scenes have a count above 1 and leave the list open, because a closed list takes no more
  // drawing. A failed scene is not closed either.
  if (d2d::SUCCEEDED(result) && FBeginSceneCount == 1 && FCmdList) FCmdList->Close();
  return result;
}

}  // namespace vekt
