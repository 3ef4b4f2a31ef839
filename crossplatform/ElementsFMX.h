#pragma once
// Binds the engine to the canvas back end: the render-context manager
// through which components create render contexts, path data, text layouts
// and print jobs; the factories behind it; the package's document root;
// and two routines for applications.

#include <typeinfo>

#include "Common/Core/IntfRender.h"
#include "Common/Core/IntfText.h"
#include "Common/Elements/Root.h"
#include "platform/fmx/Bitmap.h"
#include "platform/fmx/Canvas.h"

namespace vekt {

// The operations a back end offers; one instance per back end, selected by
// the manager.
class TSVGRenderContextFactory {
 public:
  virtual ~TSVGRenderContextFactory() = default;
  virtual const std::type_info& GetRenderContextClass() const = 0;
  virtual void InitializeGraphics() const {}
  virtual void FinalizeGraphics() const {}
  virtual RefPtr<ISVGRenderContext> CreateRenderContextBitmap(platform::fmx::TBitmap* aBitmap) const = 0;
  // Raise: command lists are not supported.
  virtual RefPtr<ISVGRenderContextCmdList> CreateCmdList() const;
  virtual RefPtr<ISVGRenderContext> CreateRenderContextCmdList(ISVGRenderContextCmdList* aCmdList, double aWidth,
                                                               double aHeight, TSVGBufferQuality aQuality,
                                                               TSVGTextFormattingOptions aOptions) const;
  // Raises: printing is not supported.
  virtual RefPtr<ISVGPrintJob> CreatePrintJob(const std::string& aJobName, TSVGBufferQuality aQuality,
                                              TSVGTextFormattingOptions aOptions) const;
  virtual RefPtr<ISVGPathData> CreatePathData() const = 0;
  virtual RefPtr<ISVGPathDataList> CreatePathDataList() const = 0;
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

class TSVGFontSystemFactory {
 public:
  virtual ~TSVGFontSystemFactory() = default;
  // The engine's own layout.
  virtual RefPtr<ISVGTextLayout> CreateTextLayout() const;
  // Raises: web fonts are not supported.
  virtual RefPtr<ISVGCustomFontCollection> CreateCustomFontCollection() const;
  virtual void RegisterFontCollections(ISVGFontSource* aFontSource) const = 0;
};

class TSVGFontSystemFactoryFMXCanvas final : public TSVGFontSystemFactory {
 public:
  static const TSVGFontSystemFactoryFMXCanvas& Instance();
  // One canvas font collection per document.
  void RegisterFontCollections(ISVGFontSource* aFontSource) const override;
};

// Class operations only. The factories are selected on first use (the
// canvas ones; any thread may be first) and kept for the process.
class TSVGRenderContextManager {
 public:
  TSVGRenderContextManager() = delete;

  static TSVGRenderContextType GetRenderContextType();
  static const TSVGRenderContextFactory& GetRenderContextFactoryClass();
  static const TSVGFontSystemFactory& GetFontSystemFactoryClass();
  static const std::type_info& GetRenderContextClass();
  static bool GetSupportsD2dWIC() { return false; }
  static bool GetSupportsD3D11() { return false; }
  static void InitializeGraphics();
  static void FinalizeGraphics();
  // Raises ESvgException "Invalid bitmap." for a null bitmap.
  static RefPtr<ISVGRenderContext> CreateRenderContextBitmap(platform::fmx::TBitmap* aBitmap);
  static RefPtr<ISVGRenderContextCmdList> CreateCmdList();
  static RefPtr<ISVGRenderContext> CreateRenderContextCmdList(ISVGRenderContextCmdList* aCmdList, double aWidth,
                                                              double aHeight, TSVGBufferQuality aQuality,
                                                              TSVGTextFormattingOptions aOptions);
  static RefPtr<ISVGPrintJob> CreatePrintJob(const std::string& aJobName, TSVGBufferQuality aQuality,
                                             TSVGTextFormattingOptions aOptions);
  static RefPtr<ISVGPathData> CreatePathData();
  static RefPtr<ISVGPathDataList> CreatePathDataList();
  static RefPtr<ISVGTextLayout> CreateTextLayout();
  static RefPtr<ISVGCustomFontCollection> CreateCustomFontCollection();
  static void RegisterFontCollections(ISVGFontSource* aFontSource);
  // Does nothing: nothing in the system exchanges canvases through the
  // manager (the factory's SetCanvas does).
  static void SetCanvas(ISVGRenderContext*, platform::fmx::TCanvas*) {}
};

// The document root of the package's components and codec.
class TSVGRootFmx : public TSVGRoot {
 public:
  // Registers the element families on first use.
  TSVGRootFmx();
  // The toolkit's tick count: milliseconds of a monotonic clock.
  uint32_t GetTimerTime() override;
  RefPtr<ISVGTextLayout> CreateTextLayout() override;
  RefPtr<ISVGCustomFontCollection> CreateCustomFontCollection() override;
  RefPtr<ISVGPathData> CreatePathData() override;
  RefPtr<ISVGPathDataList> CreatePathDataList() override;
  RefPtr<ISVGRoot> CreateRoot(const TSVGIri& aIri) override;
  void RegisterFontCollections(ISVGFontSource* aFontSource) override;
  RefPtr<ISVGRoot> CreateCopy() override;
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
