#pragma once
// Binds the engine to the desktop widget set's Direct2D back end: the
// render-context and font-system factories, the manager through which the
// components get their render contexts, compatible bitmaps, command lists
// and print jobs, and the package's document root.

#include <atomic>
#include <functional>
#include <string>

#include "Common/Elements/PackageFactories.h"
#include "platform/d3d11/DXGI.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/vcl/Bitmap.h"

namespace vekt::vcl {

using TBitmap = platform::vcl::TBitmap;
using HDC = platform::gdi::HDC;
using HWND = platform::d3d11::HWND;

// Asked by a device-context target for the device context to copy a
// finished picture to: the owner sets aDC and answers true, or answers
// false to have nothing copied.
using TSVGGetDestHDCEvent = std::function<bool(HDC& aDC)>;

// One instance per back end. The base raises for every target it lacks,
// with the message that names it.
class TSVGRenderContextFactory : public TSVGBaseRenderContextFactory {
 public:
  // aBitmap is kept alive by the context.
  virtual RefPtr<ISVGRenderContext> CreateRenderContextBitmap(TBitmap* aBitmap, TSVGBufferQuality aQuality,
                                                              bool aPreserveContent) const = 0;
  virtual RefPtr<ISVGRenderContext> CreateRenderContextDC(TSVGGetDestHDCEvent aProcGetDestHDC, int aWidth,
                                                          int aHeight, TSVGBufferQuality aQuality) const;
  virtual RefPtr<ISVGRenderContext> CreateRenderContextWindow(HWND aWindowHandle, int aWidth, int aHeight,
                                                              TSVGBufferQuality aQuality) const;
};

// Direct2D: path data of that back end.
class TSVGRenderContextFactoryD2d : public TSVGRenderContextFactory {
 public:
  void FinalizeGraphics() const override;
  RefPtr<ISVGPathData> CreatePathData() const override;
  RefPtr<ISVGPathDataList> CreatePathDataList() const override;
};

// Direct2D on imaging bitmaps (software): bitmap and device-context
// targets. Complete, but the manager does not select it.
class TSVGRenderContextFactoryD2dWic final : public TSVGRenderContextFactoryD2d {
 public:
  static const TSVGRenderContextFactoryD2dWic& Instance();
  const std::type_info& GetRenderContextClass() const override;
  RefPtr<ISVGRenderContext> CreateRenderContextBitmap(TBitmap* aBitmap, TSVGBufferQuality aQuality,
                                                      bool aPreserveContent) const override;
  RefPtr<ISVGRenderContext> CreateRenderContextDC(TSVGGetDestHDCEvent aProcGetDestHDC, int aWidth, int aHeight,
                                                  TSVGBufferQuality aQuality) const override;
};

// Direct2D on the Direct3D 11 device: every target, command lists and
// print jobs. All contexts are sRGB.
class TSVGRenderContextFactoryD2d3D11 final : public TSVGRenderContextFactoryD2d {
 public:
  static const TSVGRenderContextFactoryD2d3D11& Instance();
  const std::type_info& GetRenderContextClass() const override;
  void FinalizeGraphics() const override;
  // Premultiplied when the bitmap's alpha format is afPremultiplied.
  RefPtr<ISVGRenderContext> CreateRenderContextBitmap(TBitmap* aBitmap, TSVGBufferQuality aQuality,
                                                      bool aPreserveContent) const override;
  RefPtr<ISVGRenderContext> CreateRenderContextDC(TSVGGetDestHDCEvent aProcGetDestHDC, int aWidth, int aHeight,
                                                  TSVGBufferQuality aQuality) const override;
  RefPtr<ISVGRenderContext> CreateRenderContextWindow(HWND aWindowHandle, int aWidth, int aHeight,
                                                      TSVGBufferQuality aQuality) const override;
  // An empty command list of this back end.
  RefPtr<ISVGRenderContextCmdList> CreateCmdList() const override;
  // Raises "Commandlist is not compatible with rendercontext." for a list
  // another back end made. The text formatting options are not used.
  RefPtr<ISVGRenderContext> CreateRenderContextCmdList(ISVGRenderContextCmdList* aCmdList, double aWidth,
                                                       double aHeight, TSVGBufferQuality aQuality,
                                                       TSVGTextFormattingOptions aOptions) const override;
  // A job on the widget set's selected printer (platform/vcl/Printers.h);
  // raises "Could not initialize printer." while none is selected.
  RefPtr<ISVGPrintJob> CreatePrintJob(const std::string& aJobName, TSVGBufferQuality aQuality,
                                      TSVGTextFormattingOptions aOptions) const override;
};

// Text shaped by the DirectWrite engine: installed fonts and web fonts.
class TSVGFontSystemFactoryDirectWrite final : public TSVGFontSystemFactory {
 public:
  static const TSVGFontSystemFactoryDirectWrite& Instance();
  RefPtr<ISVGTextLayout> CreateTextLayout() const override;
  RefPtr<ISVGCustomFontCollection> CreateCustomFontCollection() const override;
  // One installed-font collection per document.
  void RegisterFontCollections(ISVGFontSource* aFontSource) const override;
};

// The manager's choice of factories, made on first need and kept. The
// render-context factory is the Direct3D 11 one when that device can be
// made; otherwise every request raises "Could not select a rendercontext,
// check ContextSettings_" and the next one tests again. The font-system
// factory is DirectWrite without a test. The manager keeps one for the
// process; tests make their own to see the rules from the start.
class TSVGRenderContextSelection {
 public:
  const TSVGRenderContextFactory& GetRenderContextFactoryClass();
  const TSVGFontSystemFactory& GetFontSystemFactoryClass();
  // Whether a render-context factory has been selected; selects nothing.
  bool GetSelected() const { return FRenderContextFactory.load() != nullptr; }

 private:
  std::atomic<const TSVGRenderContextFactory*> FRenderContextFactory{nullptr};
  std::atomic<const TSVGFontSystemFactory*> FFontSystemFactory{nullptr};
};

// Class operations only: each request goes to the factory selected for the
// process, selecting it first when needed (InitializeGraphics,
// FinalizeGraphics, CreateCmdList, CreatePrintJob, path data, text layouts
// and font collections as the shared forwarding does). No lock: a
// selection stores one pointer, and concurrent first selections agree.
// FinalizeGraphics releases the back end's shared objects; they are made
// again on demand.
class TSVGRenderContextManager : public TSVGManagerForwarding<TSVGRenderContextManager> {
 public:
  TSVGRenderContextManager() = delete;

  static const TSVGRenderContextFactory& GetRenderContextFactoryClass();
  static const TSVGFontSystemFactory& GetFontSystemFactoryClass();
  // Asks the Direct3D 11 device each time (it is made when missing).
  static bool GetSupportsD3D11();
  static bool GetSupportsD2dWIC();
  // Raises ESvgException "Invalid bitmap." for a null bitmap (before any
  // selection) and for one no counted reference owns (the context keeps
  // the bitmap alive by counting it, which would free such a bitmap).
  static RefPtr<ISVGRenderContext> CreateRenderContextBitmap(TBitmap* aBitmap, TSVGBufferQuality aQuality,
                                                             bool aPreserveContent);
  static RefPtr<ISVGRenderContext> CreateRenderContextDC(TSVGGetDestHDCEvent aProcGetDestHDC, int aWidth,
                                                         int aHeight, TSVGBufferQuality aQuality);
  static RefPtr<ISVGRenderContext> CreateRenderContextWindow(HWND aWindowHandle, int aWidth, int aHeight,
                                                             TSVGBufferQuality aQuality);
  static RefPtr<ISVGRenderContext> CreateRenderContextCmdList(ISVGRenderContextCmdList* aCmdList, int aWidth,
                                                              int aHeight, TSVGBufferQuality aQuality,
                                                              TSVGTextFormattingOptions aOptions);
  // A new aWidth x aHeight bitmap, 32-bit premultiplied, owned by the
  // caller. The flag has no effect here.
  static RefPtr<TBitmap> CreateCompatibleBitmap(int aWidth, int aHeight, bool aFlag);
};

// The document root of the package's components.
class TSVGRootVCL : public TSVGManagedRoot<TSVGRenderContextManager, TSVGRootVCL> {
 public:
  // Registers the element families on first use.
  TSVGRootVCL();
};

}  // namespace vekt::vcl
