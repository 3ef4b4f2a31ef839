#pragma once
// Binds the engine to the canvas back end: the render-context manager
// through which components create render contexts, path data, text layouts
// and print jobs; the factories behind it; the package's document root;
// and two routines for applications.

#include <typeinfo>

#include "Common/Elements/PackageFactories.h"
#include "platform/fmx/Bitmap.h"
#include "platform/fmx/Canvas.h"

namespace vekt {

// The operations a back end offers; one instance per back end, selected by
// the manager.
class TSVGRenderContextFactory : public TSVGBaseRenderContextFactory {
 public:
  virtual RefPtr<ISVGRenderContext> CreateRenderContextBitmap(platform::fmx::TBitmap* aBitmap) const = 0;
  // Raises "Not supported.".
  virtual void SetCanvas(ISVGRenderContext* aContext, platform::fmx::TCanvas* aCanvas) const;
};

class TSVGRenderContextFactoryFMXCanvas final : public TSVGRenderContextFactory {
 public:
  static const TSVGRenderContextFactoryFMXCanvas& Instance();
  const std::type_info& GetRenderContextClass() const override;
  // Over the caller's bitmap (not owned), sRGB and premultiplied.
  RefPtr<ISVGRenderContext> CreateRenderContextBitmap(platform::fmx::TBitmap* aBitmap) const override;
  // On the toolkit's printer; name, quality and options are not used.
  RefPtr<ISVGPrintJob> CreatePrintJob(const std::string& aJobName, TSVGBufferQuality aQuality,
                                      TSVGTextFormattingOptions aOptions) const override;
  RefPtr<ISVGPathData> CreatePathData() const override;
  RefPtr<ISVGPathDataList> CreatePathDataList() const override;
  // Raises ESvgException when aContext is not a canvas context.
  void SetCanvas(ISVGRenderContext* aContext, platform::fmx::TCanvas* aCanvas) const override;
};

class TSVGFontSystemFactoryFMXCanvas final : public TSVGFontSystemFactory {
 public:
  static const TSVGFontSystemFactoryFMXCanvas& Instance();
  // One canvas font collection per document.
  void RegisterFontCollections(ISVGFontSource* aFontSource) const override;
};

// Class operations only. The factories are selected on first use (the
// canvas ones; any thread may be first) and kept for the process.
class TSVGRenderContextManager : public TSVGManagerForwarding<TSVGRenderContextManager> {
 public:
  TSVGRenderContextManager() = delete;

  static TSVGRenderContextType GetRenderContextType();
  static const TSVGRenderContextFactory& GetRenderContextFactoryClass();
  static const TSVGFontSystemFactory& GetFontSystemFactoryClass();
  static bool GetSupportsD2dWIC() { return false; }
  static bool GetSupportsD3D11() { return false; }
  // Raises ESvgException "Invalid bitmap." for a null bitmap.
  static RefPtr<ISVGRenderContext> CreateRenderContextBitmap(platform::fmx::TBitmap* aBitmap);
  static RefPtr<ISVGRenderContext> CreateRenderContextCmdList(ISVGRenderContextCmdList* aCmdList, double aWidth,
                                                              double aHeight, TSVGBufferQuality aQuality,
                                                              TSVGTextFormattingOptions aOptions);
  // Does nothing: nothing in the system exchanges canvases through the
  // manager (the factory's SetCanvas does).
  static void SetCanvas(ISVGRenderContext*, platform::fmx::TCanvas*) {}
};

// The document root of the package's components and codec.
class TSVGRootFmx : public TSVGManagedRoot<TSVGRenderContextManager, TSVGRootFmx> {
 public:
  // Registers the element families on first use.
  TSVGRootFmx();
};

// Renders the root's svg element into the bitmap (cleared to aClearColor
// first) at the bitmap's size; nothing for a root without one or an empty
// bitmap.
void SVGRenderToBitmap(ISVGRoot* aRoot, platform::fmx::TBitmap* aBitmap, TSVGRenderOptions aRenderOptions,
                       bool aAutoViewBox, TSVGAspectRatioAlign aAlign, TSVGAspectRatioMeetOrSlice aMeetOrSlice,
                       TAlphaColor aClearColor);
// The canvas's matrix multiplied by aMatrix (aMatrix acts first).
void CanvasMatrixMultiply(platform::fmx::TCanvas& aCanvas, const TSVGMatrix& aMatrix);

}  // namespace vekt
