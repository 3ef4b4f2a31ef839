/*
 * Connects the engine to the canvas back end. Callers go through the manager, which picks a
 * factory once for the process and forwards to it; the factory then creates contexts, print jobs
 * and path data of the canvas classes. Font collections follow a parallel path with their own
 * factory and their own one-time selection. The two routines at the end serve applications that
 * draw into a bitmap or canvas directly.
 */
#include "crossplatform/ElementsFMX.h"

#include <mutex>

#include "Common/Core/Exceptions.h"
#include "Common/Elements/RenderToContext.h"
#include "crossplatform/Package.h"
#include "crossplatform/Render/ContextFMX.h"
#include "crossplatform/Render/FmxConvert.h"
#include "crossplatform/Render/FontFMX.h"
#include "crossplatform/Render/PathDataFMX.h"
#include "crossplatform/Render/PrintJobFMX.h"

namespace vekt {

void TSVGRenderContextFactory::SetCanvas(ISVGRenderContext*, platform::fmx::TCanvas*) const {
  throw Exception("Not supported.");
}

const TSVGRenderContextFactoryFMXCanvas& TSVGRenderContextFactoryFMXCanvas::Instance() {
  static const TSVGRenderContextFactoryFMXCanvas instance;
  return instance;
}

const std::type_info& TSVGRenderContextFactoryFMXCanvas::GetRenderContextClass() const {
  return typeid(TSVGContextCanvasFMX);
}

RefPtr<ISVGRenderContext> TSVGRenderContextFactoryFMXCanvas::CreateRenderContextBitmap(
    platform::fmx::TBitmap* aBitmap) const {
  // The context works on the caller's bitmap without owning it, so the bitmap has to outlive the
  // context.
  return RefPtr<ISVGRenderContext>(new TSVGContextBitmapFMX(aBitmap, csSRGB, true));
}

RefPtr<ISVGPrintJob> TSVGRenderContextFactoryFMXCanvas::CreatePrintJob(const std::string&, TSVGBufferQuality,
                                                                       TSVGTextFormattingOptions) const {
  return RefPtr<ISVGPrintJob>(new TSVGContextFMXPrintJob(platform::fmx::Printer()));
}

RefPtr<ISVGPathData> TSVGRenderContextFactoryFMXCanvas::CreatePathData() const {
  return RefPtr<ISVGPathData>(new TSVGPathDataFMX);
}

RefPtr<ISVGPathDataList> TSVGRenderContextFactoryFMXCanvas::CreatePathDataList() const {
  return RefPtr<ISVGPathDataList>(new TSVGPathDataListFMX);
}

void TSVGRenderContextFactoryFMXCanvas::SetCanvas(ISVGRenderContext* aContext, platform::fmx::TCanvas* aCanvas) const {
  // The cast also yields null for a null context, so that case raises the same exception as a
  // context of another back end. A null canvas is passed on unchecked.
  auto* context = dynamic_cast<TSVGContextCanvasFMX*>(aContext);
  if (!context) throw ESvgException("Invalid class typecast");
  context->SetCanvas(aCanvas);
}

const TSVGFontSystemFactoryFMXCanvas& TSVGFontSystemFactoryFMXCanvas::Instance() {
  static const TSVGFontSystemFactoryFMXCanvas instance;
  return instance;
}

void TSVGFontSystemFactoryFMXCanvas::RegisterFontCollections(ISVGFontSource* aFontSource) const {
  // The temporary reference ends with this statement, so the new collection lives on only through
  // a reference the font source takes. A null source is ignored.
  if (aFontSource) aFontSource->FontCollectionRegister(MakeRef<TSVGFontCollectionFMX>().get());
}

namespace {

// The process-wide choice of factories. Each factory pointer has its own once flag, so asking for
// fonts does not select the render factory, nor the other way round.
struct TSelection {
  std::once_flag Once;
  TSVGRenderContextType Type = rcNone;
  const TSVGRenderContextFactory* Factory = nullptr;
  std::once_flag FontOnce;
  const TSVGFontSystemFactory* FontFactory = nullptr;
};

TSelection& Selection() {
  // A function-local static is built on first call, which lets static initialisers elsewhere use
  // the manager in any order.
  static TSelection selection;
  return selection;
}

}  // namespace

TSVGRenderContextType TSVGRenderContextManager::GetRenderContextType() { return Selection().Type; }

const TSVGRenderContextFactory& TSVGRenderContextManager::GetRenderContextFactoryClass() {
  TSelection& s = Selection();
  // Threads that arrive during the first call wait until it finishes, so the pointer dereferenced
  // below is set for every caller. Later calls skip the lambda.
  std::call_once(s.Once, [&] {
    s.Factory = &TSVGRenderContextFactoryFMXCanvas::Instance();
    s.Type = rcFMXCanvas;
  });
  return *s.Factory;
}

const TSVGFontSystemFactory& TSVGRenderContextManager::GetFontSystemFactoryClass() {
  TSelection& s = Selection();
  std::call_once(s.FontOnce, [&] { s.FontFactory = &TSVGFontSystemFactoryFMXCanvas::Instance(); });
  return *s.FontFactory;
}

RefPtr<ISVGRenderContext> TSVGRenderContextManager::CreateRenderContextBitmap(platform::fmx::TBitmap* aBitmap) {
  // Raised here, before a factory is chosen, so a null bitmap never reaches the context's
  // constructor.
  if (!aBitmap) throw ESvgException("Invalid bitmap.");
  return GetRenderContextFactoryClass().CreateRenderContextBitmap(aBitmap);
}

RefPtr<ISVGRenderContext> TSVGRenderContextManager::CreateRenderContextCmdList(ISVGRenderContextCmdList* aCmdList,
                                                                              double aWidth, double aHeight,
                                                                              TSVGBufferQuality aQuality,
                                                                              TSVGTextFormattingOptions aOptions) {
  return GetRenderContextFactoryClass().CreateRenderContextCmdList(aCmdList, aWidth, aHeight, aQuality, aOptions);
}

TSVGRootFmx::TSVGRootFmx() { fmx::InitializePackage(); }

void SVGRenderToBitmap(ISVGRoot* aRoot, platform::fmx::TBitmap* aBitmap, TSVGRenderOptions aRenderOptions,
                       bool aAutoViewBox, TSVGAspectRatioAlign aAlign, TSVGAspectRatioMeetOrSlice aMeetOrSlice,
                       TAlphaColor aClearColor) {
  // Missing input is a silent no-op here, unlike the manager's creation call, which raises for a
  // null bitmap.
  if (!aRoot || !aRoot->GetSVG() || !aBitmap || aBitmap->IsEmpty()) return;
  RefPtr<ISVGRenderContext> rc = TSVGRenderContextManager::CreateRenderContextBitmap(aBitmap);
  rc->BeginScene();
  try {
    // Clearing comes first because the drawing is laid over whatever the bitmap already holds.
    rc->Clear(aClearColor);
    SVGRenderToRenderContext(aRoot, rc.get(), aBitmap->Width(), aBitmap->Height(), aRenderOptions, aAutoViewBox,
                             aAlign, aMeetOrSlice);
  } catch (...) {
    // Closes the scene on the failure path too, so that each successful BeginScene gets its
    // EndScene, then passes the exception on unchanged.
    rc->EndScene();
    throw;
  }
  rc->EndScene();
}

void CanvasMatrixMultiply(platform::fmx::TCanvas& aCanvas, const TSVGMatrix& aMatrix) {
  // The left factor acts on points first. With a canvas that moves by 10 and a matrix that scales
  // by 2, x = 3 becomes 6 and then 16; the reverse order would give 26.
  aCanvas.SetMatrix(ToFmx(aMatrix) * aCanvas.Matrix());
}

}  // namespace vekt
