/*
 * Turns a request for a render target, command list, print job, path object or text layout into a
 * new object of one back end. The base factory answers device-context and window requests by
 * raising, and each back end overrides the ones it can serve; the Direct2D layer between them
 * supplies path data to both. The factories hold no state of their own: the shared graphics
 * objects belong to the context classes, and FinalizeGraphics releases them there. Text layouts
 * and font collections come from a separate factory, so the choice of drawing back end does not
 * affect them.
 */
#include <cmath>

#include "Common/Core/Exceptions.h"
#include "platform/vcl/Printers.h"
#include "windows/ElementsVCL/ContextsVCL.h"
#include "windows/FontDWrite/FontDWrite.h"
#include "windows/FontDWrite/TextLayoutDWrite.h"
#include "windows/Render/ContextD2d3D11CmdList.h"
#include "windows/Render/PathDataD2D.h"

namespace vekt::vcl {

namespace {

// Only afPremultiplied counts; with another alpha format the context is made for straight colours.
// The bitmap is dereferenced here, so a null one has to be turned away earlier, as the manager
// does.
bool Premultiplied(const TBitmap& aBitmap) { return aBitmap.GetAlphaFormat() == platform::vcl::afPremultiplied; }

// Rounds a size to whole pixels, halves upwards: 99.5 gives 100. Infinity and NaN give 0 and are
// tested first, because clamp passes NaN through. Clamping to 0..1e9 keeps the result within a
// 32-bit int: -3 gives 0 and 5e12 gives 1000000000.
int Pixels(double aValue) { return std::isfinite(aValue) ? int(std::lround(std::clamp(aValue, 0.0, 1e9))) : 0; }

}  // namespace

RefPtr<ISVGRenderContext> TSVGRenderContextFactory::CreateRenderContextDC(TSVGGetDestHDCEvent, int, int,
                                                                          TSVGBufferQuality) const {
  throw ESvgException("The rendercontext does not support rendering to a DC.");
}

// The imaging-bitmap factory does not override this, so a window request made to it ends in this
// error.
RefPtr<ISVGRenderContext> TSVGRenderContextFactory::CreateRenderContextWindow(HWND, int, int,
                                                                              TSVGBufferQuality) const {
  throw ESvgException("The rendercontext does not support rendering to a Window.");
}

// The Direct3D 11 factory replaces this with its own release and does not call it.
void TSVGRenderContextFactoryD2d::FinalizeGraphics() const { TSVGContextD2D::DestroySharedFactories(); }

RefPtr<ISVGPathData> TSVGRenderContextFactoryD2d::CreatePathData() const { return MakeRef<TSVGPathDataD2D>(); }

RefPtr<ISVGPathDataList> TSVGRenderContextFactoryD2d::CreatePathDataList() const {
  return MakeRef<TSVGPathDataListD2D>();
}

const TSVGRenderContextFactoryD2dWic& TSVGRenderContextFactoryD2dWic::Instance() {
  // Built on the first call, which the language makes thread-safe, and kept until the process
  // ends. That lifetime is what lets a selection hold a plain pointer to it.
  static const TSVGRenderContextFactoryD2dWic instance;
  return instance;
}

const std::type_info& TSVGRenderContextFactoryD2dWic::GetRenderContextClass() const {
  return typeid(TSVGContextD2dWic);
}

RefPtr<ISVGRenderContext> TSVGRenderContextFactoryD2dWic::CreateRenderContextBitmap(TBitmap* aBitmap,
                                                                                    TSVGBufferQuality aQuality,
                                                                                    bool aPreserveContent) const {
  return MakeRef<TSVGContextD2dWicBitmapVcl>(aBitmap, csSRGB, Premultiplied(*aBitmap), aQuality, aPreserveContent);
}

RefPtr<ISVGRenderContext> TSVGRenderContextFactoryD2dWic::CreateRenderContextDC(TSVGGetDestHDCEvent aProcGetDestHDC,
                                                                                int aWidth, int aHeight,
                                                                                TSVGBufferQuality aQuality) const {
  // There is no bitmap to take an alpha format from, so the picture is made premultiplied. The
  // callback is moved into the context because it is first asked when the outermost scene ends,
  // long after this call.
  return MakeRef<TSVGContextD2dWicDcVcl>(std::move(aProcGetDestHDC), aWidth, aHeight, csSRGB, true, aQuality);
}

const TSVGRenderContextFactoryD2d3D11& TSVGRenderContextFactoryD2d3D11::Instance() {
  static const TSVGRenderContextFactoryD2d3D11 instance;
  return instance;
}

const std::type_info& TSVGRenderContextFactoryD2d3D11::GetRenderContextClass() const {
  return typeid(TSVGContextD2d3D11);
}

void TSVGRenderContextFactoryD2d3D11::FinalizeGraphics() const { TSVGContextD2d3D11::SharedResourcesRelease(); }

RefPtr<ISVGRenderContext> TSVGRenderContextFactoryD2d3D11::CreateRenderContextBitmap(TBitmap* aBitmap,
                                                                                     TSVGBufferQuality aQuality,
                                                                                     bool aPreserveContent) const {
  // This request carries no text formatting options, so the context gets default ones.
  return MakeRef<TSVGContextD2d3D11BitmapVcl>(aBitmap, csSRGB, Premultiplied(*aBitmap), aQuality,
                                              TSVGTextFormattingOptions{}, aPreserveContent);
}

RefPtr<ISVGRenderContext> TSVGRenderContextFactoryD2d3D11::CreateRenderContextDC(TSVGGetDestHDCEvent aProcGetDestHDC,
                                                                                 int aWidth, int aHeight,
                                                                                 TSVGBufferQuality aQuality) const {
  return MakeRef<TSVGContextD2d3D11DcVcl>(std::move(aProcGetDestHDC), aWidth, aHeight, csSRGB, true, aQuality,
                                          TSVGTextFormattingOptions{});
}

RefPtr<ISVGRenderContext> TSVGRenderContextFactoryD2d3D11::CreateRenderContextWindow(HWND aWindowHandle, int aWidth,
                                                                                     int aHeight,
                                                                                     TSVGBufferQuality aQuality) const {
  return MakeRef<TSVGContextD2d3D11WindowVcl>(aWindowHandle, aWidth, aHeight, csSRGB, true, aQuality);
}

RefPtr<ISVGRenderContextCmdList> TSVGRenderContextFactoryD2d3D11::CreateCmdList() const {
  return MakeRef<TSVGCmdListD2D1>();
}

RefPtr<ISVGRenderContext> TSVGRenderContextFactoryD2d3D11::CreateRenderContextCmdList(
    ISVGRenderContextCmdList* aCmdList, double aWidth, double aHeight, TSVGBufferQuality aQuality,
    TSVGTextFormattingOptions) const {
  // The cast gives null both for a list of another back end and for a null pointer, so the two
  // raise the same error.
  auto* cmdList = dynamic_cast<ISVGCmdListD2D1*>(aCmdList);
  if (!cmdList) throw ESvgException("Commandlist is not compatible with rendercontext.");
  return MakeRef<TSVGContextD2d3D11CmdList>(cmdList, Pixels(aWidth), Pixels(aHeight), csSRGB, true, aQuality);
}

// On the widget set's selected printer, with its device mode. The device
// name is the PDF file's whole path: cutting it short would print to
// another file.
RefPtr<ISVGPrintJob> TSVGRenderContextFactoryD2d3D11::CreatePrintJob(const std::string& aJobName,
                                                                     TSVGBufferQuality aQuality,
                                                                     TSVGTextFormattingOptions aOptions) const {
  std::string device, driver, port;
  platform::gdi::HGLOBAL deviceMode = nullptr;
  // Fills all four values, but only the device name and its mode go on to the print job. A null
  // mode is taken to mean that no printer is selected.
  platform::vcl::Printer().GetPrinter(device, driver, port, deviceMode);
  if (!deviceMode) throw ESvgException("Could not initialize printer.");
  return TSVGContextD2d3D::CreatePrintJob(aJobName, device, deviceMode, aQuality, aOptions);
}

const TSVGFontSystemFactoryDirectWrite& TSVGFontSystemFactoryDirectWrite::Instance() {
  static const TSVGFontSystemFactoryDirectWrite instance;
  return instance;
}

RefPtr<ISVGTextLayout> TSVGFontSystemFactoryDirectWrite::CreateTextLayout() const {
  return MakeRef<TSVGTexLayoutDWrite>();
}

RefPtr<ISVGCustomFontCollection> TSVGFontSystemFactoryDirectWrite::CreateCustomFontCollection() const {
  return MakeRef<TSVGCustomFontCollectionDWrite>();
}

void TSVGFontSystemFactoryDirectWrite::RegisterFontCollections(ISVGFontSource* aFontSource) const {
  // The temporary reference ends with this statement, so the collection lives on only through a
  // reference the source takes. A null source is ignored.
  if (aFontSource) aFontSource->FontCollectionRegister(MakeRef<TSVGFontCollectionDWrite>().get());
}

}  // namespace vekt::vcl
