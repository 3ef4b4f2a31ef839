#pragma once
// The render context of the canvas back end: engine brushes, strokes,
// shapes, paths, matrices and clip rectangles become the toolkit canvas's
// brushes, its matrix and its saved states. TSVGContextCanvasFMX draws on
// any canvas it is given (a printer page); TSVGContextBitmapFMX draws on a
// bitmap's canvas and hands out the bitmap and its pixels. The context
// draws no text itself (glyphs arrive as paths); masks and filter
// operations are the software ones of the base, on mapped bitmap contexts.

#include <memory>
#include <vector>

#include "Common/Render/RenderContext.h"
#include "crossplatform/Render/BitmapFMX.h"
#include "crossplatform/Render/PathDataFMX.h"
#include "platform/fmx/Canvas.h"

namespace vekt {

struct ISVGContextFMX : virtual IInterface {
  // Draws the toolkit bitmap's source rectangle into the destination one.
  virtual void DrawBitmap(platform::fmx::TBitmap& aBitmap, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                          double aOpacity) = 0;
};

// One saved canvas state with the context matrix of its time.
struct TSVGCanvasSaveStateFMX {
  TSVGMatrix FMatrix;
  platform::fmx::TCanvasSaveState* FCanvasState = nullptr;
};

class TSVGContextCanvasFMX : public TSVGBaseRenderContext, public virtual ISVGContextFMX {
 public:
  // Draws on aCanvas, which must outlive the context (or be exchanged).
  TSVGContextCanvasFMX(platform::fmx::TCanvas* aCanvas, TSVGColorSpace aColorSpace, bool aPremultiplied);
  ~TSVGContextCanvasFMX() override;

  static TSVGRenderContextCapabilities Capabilities() { return {rccClipRect, rccPrintJob}; }

  platform::fmx::TCanvas* GetCanvas() const noexcept { return FCanvas; }
  // Draws on another canvas from now on; the clip stack is dropped.
  void SetCanvas(platform::fmx::TCanvas* aCanvas);

  TSVGRenderContextType GetRenderContextType() override { return rcFMXCanvas; }
  bool GetSupportsClipRect() override { return true; }
  bool GetSupportsBitmapBrush() override { return false; }
  double GetDPI() override { return 96; }
  TSVGBufferQuality GetBufferQuality() override { return bqHighPerformance; }
  void SetBufferQuality(TSVGBufferQuality) override {}
  int GetWidth() override;
  int GetHeight() override;
  TSVGColorSpace GetColorSpace() override { return FColorSpace; }
  bool GetPremultiplied() override { return FPremultiplied; }
  int GetBeginSceneCount() override;
  RefPtr<ISVGBitmap> GetBitmap() override { return nullptr; }
  bool CheckValid() override { return FCanvas != nullptr; }
  TSVGMatrix GetMatrix() override { return FMatrix; }
  TSVGPoint GetAbsoluteScale() override;
  TSVGPoint GetAbsoluteTrans() override { return {FMatrix.m31, FMatrix.m32}; }

  bool BeginScene() override;
  bool EndScene() override;
  void Clear(TAlphaColor aColor) override;
  void SetMatrix(const TSVGMatrix& aValue) override;
  void MultiplyMatrix(const TSVGMatrix& aMatrix) override;
  void PushClipRect(const TSVGRect& aRect) override;
  // Nothing when no clip rectangle is pushed.
  void PopClipRect() override;
  // The canvas's surface within its clip, in the units its matrix maps into.
  TSVGRect GetClipBounds() override;
  virtual void IntersectClipRect(const TSVGRect& aRect);
  // The caller owns the state until RestoreCanvasState takes it back.
  std::unique_ptr<TSVGCanvasSaveStateFMX> SaveCanvasState();
  // Nothing for a null state.
  void RestoreCanvasState(std::unique_ptr<TSVGCanvasSaveStateFMX> aState);

  void ApplyFill(ISVGBrush* aFill, double aFillOpacity, double aOpacity, TSVGFillRule aFillRule) override;
  using TSVGBaseRenderContext::ApplyStroke;
  void ApplyStroke(ISVGBrush* aStroke, double aStrokeThickness, double aStrokeOpacity, double aOpacity,
                   TSVGStrokeCap aStrokeCap, TSVGStrokeJoin aStrokeJoin, double aStrokeMiterLimit,
                   const TSVGDimArray& aDashArray, double aDashOffset) override;

  void DrawRect(const TSVGRect& aRect) override;
  void DrawRect(const TSVGRect& aRect, double aXRadius, double aYRadius) override;
  void FillRect(const TSVGRect& aRect) override;
  void FillRect(const TSVGRect& aRect, double aXRadius, double aYRadius) override;
  void DrawCircle(double aCX, double aCY, double aR) override;
  void FillCircle(double aCX, double aCY, double aR) override;
  void DrawEllipse(double aCX, double aCY, double aRX, double aRY) override;
  void FillEllipse(double aCX, double aCY, double aRX, double aRY) override;
  void DrawLine(double aX1, double aY1, double aX2, double aY2) override;
  // Path data of other back ends is drawn from a copy in the canvas's
  // form, kept on the path for the next draw.
  void DrawPath(ISVGPathData* aPathData) override;
  void DrawPath(ISVGPathDataList* aPathDataList) override;
  void FillPath(ISVGPathData* aPathData) override;
  void FillPath(ISVGPathDataList* aPathDataList) override;
  // High-speed (nearest) sampling when the bitmap is drawn at its own size
  // under a matrix that does not scale.
  void DrawBitmap(platform::fmx::TBitmap& aBitmap, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                  double aOpacity) override;

  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight) override;
  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied) override;
  // Copies the caller's rows after checking that the buffer holds them.
  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize, void* aBuffer) override;
  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize, void* aBuffer,
                                  TSVGColorSpace aColorSpace, bool aPremultiplied) override;
  // Raster images only (PNG, JPEG, GIF, BMP); raises for anything else.
  RefPtr<ISVGBitmap> CreateBitmap(TStream& aStream, TSVGMimeType aMimeType);
  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight) override;
  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                bool aPremultiplied) override;
  RefPtr<ISVGRenderContext> CreateRenderContext(TStream* aStream, TSVGMimeType aMimeType) override;

  bool Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) override { return DoMap(Data, aAccess); }
  void Unmap(std::unique_ptr<TSVGMapData>& Data) override { DoUnmap(Data); }
  // A canvas (a printer page) holds no pixels to be read or replaced:
  // both raise ESvgRcException; the bitmap context overrides them.
  void CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) override;
  void Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
            double aOpacity) override;

 protected:
  // A canvas cannot be mapped.
  virtual bool DoMap(std::unique_ptr<TSVGMapData>&, TSVGMapAccess) { return false; }
  virtual void DoUnmap(std::unique_ptr<TSVGMapData>&) {}
  // Sets the canvas brush from the engine brush at the brush opacity;
  // raises for a bitmap brush, which the canvas cannot paint.
  void AssignBrush(platform::fmx::TBrush& aTarget, double aBrushOpacity, ISVGBrush* aBrush);
  void AssignGradient(platform::fmx::TGradient& aGradient, ISVGGradientBrush* aBrush, double aBrushOpacity);
  // The path in the canvas's form: itself, or a kept copy of another back
  // end's path.
  static RefPtr<ISVGPathDataFMX> CanvasPath(ISVGPathData* aPathData);
  // All items of the list, one after another, in aAll; false when there is
  // nothing to draw.
  static bool JoinCanvasPaths(ISVGPathDataList* aPathDataList, platform::fmx::TPathData& aAll);

  platform::fmx::TCanvas* FCanvas;
  std::vector<std::unique_ptr<TSVGCanvasSaveStateFMX>> FStateStack;
  double FOpacity = 1;
  TSVGColorSpace FColorSpace;
  bool FPremultiplied;
  TSVGMatrix FMatrix = TSVGMatrix::CreateIdentity();
};

class TSVGContextBitmapFMX : public TSVGContextCanvasFMX {
 public:
  // Over a caller's bitmap, not owned.
  TSVGContextBitmapFMX(platform::fmx::TBitmap* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied);
  // A new bitmap of the size, cleared, owned.
  TSVGContextBitmapFMX(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied);
  // Over a bitmap the context owns already.
  explicit TSVGContextBitmapFMX(RefPtr<TSVGBitmapFMX> aBitmap);

  RefPtr<ISVGBitmap> GetBitmap() override { return RefPtr<ISVGBitmap>(FBitmap.get()); }
  int GetWidth() override { return FBitmap->GetWidth(); }
  int GetHeight() override { return FBitmap->GetHeight(); }
  TSVGColorSpace GetColorSpace() override { return FBitmap->GetColorSpace(); }
  bool GetPremultiplied() override { return FBitmap->GetPremultiplied(); }
  void CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) override;
  void Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
            double aOpacity) override;
  void SaveToFile(const std::string& aFilename) override { FBitmap->SaveToFile(aFilename); }

 protected:
  bool DoMap(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) override;
  void DoUnmap(std::unique_ptr<TSVGMapData>& Data) override;

 private:
  RefPtr<TSVGBitmapFMX> FBitmap;
};

}  // namespace vekt
