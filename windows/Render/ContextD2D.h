#pragma once
// The abstract base of the Direct2D render contexts: scene nesting, the
// current transform, clip rectangles, fill and stroke set-up (solid,
// gradient and bitmap brushes, dashed stroke styles), shapes, paths and
// bitmaps on a render target that a subclass makes in CreateResources.
// It owns the process-wide 2D and imaging factories.
//
// It measures text as the text layout places glyph cells and draws text
// through font-system text layouts; it offers an empty set of text
// formatting options, so text elements still draw every glyph as a path.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Render/ClipRecording.h"
#include "Common/Render/RenderContext.h"
#include "platform/d2d/D2D1_1.h"
#include "platform/gdi/DeviceContext.h"
#include "windows/Render/ContextD2DSupport.h"
#include "windows/Render/PathDataD2D.h"

namespace vekt {

// Interface identifiers of the Direct2D family.
inline constexpr char IID_ISVGContextD2d[] = "{F14D25A2-11A0-4C42-A1A6-9B2D64954575}";
inline constexpr char IID_ISVGPathDataD2D[] = "{6FDAC44A-F890-45B0-9893-BAC63A943E6F}";
inline constexpr char IID_ISVGBitmapD2dWic[] = "{B4B72D08-4069-4DCC-8035-CFBF2077B0D8}";
inline constexpr char IID_ISVGImageD2d3D11[] = "{B9E8AEAD-81E1-461E-B531-EB9540673530}";
inline constexpr char IID_ISVGBitmapD2d3D11[] = "{9E1DCD2D-46CB-4C0A-85EA-A2BFF6290836}";
inline constexpr char IID_ISVGContextD2d3D11[] = "{5FABE7EF-E3D5-4317-B3B1-D4579A8FD977}";
inline constexpr char IID_ISVGCmdListD2D1[] = "{6A19E53B-9FEA-4270-BDF6-37892EF6706E}";

struct ISVGContextD2d : virtual IInterface {
  virtual void DrawBitmap(d2d::ID2D1Bitmap* aBitmap, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                          double aOpacity) = 0;
  virtual void DrawBitmap(d2d::ID2D1Image* aImage, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                          double aOpacity) = 0;
  virtual void DrawBitmap(d2d::IWICBitmap* aBitmap, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                          double aOpacity) = 0;
};

struct ISVGBitmapD2dWic : virtual ISVGBitmap {
  virtual RefPtr<d2d::IWICBitmap> GetWICBitmap() = 0;
};

// An engine bitmap over any image (an effect's output, say).
struct ISVGImageD2d3D11 : virtual ISVGBitmap {
  virtual RefPtr<d2d::ID2D1Image> GetID2D1Image() = 0;
  virtual void SetID2D1Image(d2d::ID2D1Image* aImage) = 0;
};

struct ISVGBitmapD2d3D11 : virtual ISVGImageD2d3D11 {
  virtual RefPtr<d2d::ID2D1Bitmap1> GetID2D1Bitmap() = 0;
};

// The effects the Direct3D 11 images convert and scale with before they
// are drawn. Each answers the effect's output, or null without an input or
// a device context.
struct ISVGContextD2d3D11 : virtual ISVGBitmapD2d3D11 {
  virtual RefPtr<d2d::ID2D1Image> EffectConvert(d2d::ID2D1Image* aIn, TSVGColorSpace aInColorSpace,
                                                TSVGColorSpace aOutColorSpace, bool aInPremultiplied,
                                                bool aOutPremultiplied) = 0;
  virtual RefPtr<d2d::ID2D1Image> EffectAffineTransform(d2d::ID2D1Image* aIn, const d2d::D2D_MATRIX_3X2_F& aMatrix) = 0;
  virtual RefPtr<d2d::ID2D1Image> EffectScale(d2d::ID2D1Image* aIn, double aCenterX, double aCenterY, double aScaleX,
                                              double aScaleY) = 0;
};

// A command list of this back end; drawing another kind raises.
struct ISVGCmdListD2D1 : virtual ISVGRenderContextCmdList {
  virtual RefPtr<d2d::ID2D1CommandList> GetD2dCmdList() = 0;
  virtual void SetD2dCmdList(d2d::ID2D1CommandList* aCmdList) = 0;
  // Raises "Close failed in TSVGContextD2dCmdList" when the list refuses.
  virtual void Close() = 0;
};

namespace gdi = platform::gdi;

// Receives a device context on the context's pixels; what it draws there
// reaches the context when it returns.
using TSVGGetHDCEvent = std::function<void(gdi::HDC& aDC)>;

class TSVGContextD2D : public TSVGBaseRenderContext,
                       public virtual ISVGTextRendering,
                       public virtual ISVGContextD2d,
                       public virtual ISVGClipRecording {
 public:
  TSVGContextD2D(int aWidth, int aHeight, double aDPIX, double aDPIY, TSVGBufferQuality aQuality,
                 TSVGTextFormattingOptions aTextFormattingOptions);
  ~TSVGContextD2D() override;

  // Process-wide factories, made on first use.
  static RefPtr<d2d::ID2D1Factory> GetSharedFactory();
  static RefPtr<d2d::IWICImagingFactory> GetSharedWICFactory();
  // The factories are shared by every context of the family, so the
  // instance hooks of the base class reach the same class-wide objects.
  static void CreateSharedFactories();
  static void DestroySharedFactories();
  static TSVGPoint GetDesktopDPI();

  RefPtr<TSVGPathData> CreatePathData();
  RefPtr<ISVGPathDataList> CreatePathDataList();

  virtual void CreateResources();
  virtual void DisposeResources();
  void HandleDeviceRemoved();
  RefPtr<d2d::ID2D1RenderTarget> GetTarget();
  bool CheckValid() override;

  // Lends the target's pixels (while a scene is open) to DoGetHDC as a
  // device context, and takes them back afterwards, also when it raises.
  // A target that cannot lend them logs the failure and calls nothing.
  virtual void GetHDC() = 0;
  // Raises OnGetHDC when it is set.
  virtual void DoGetHDC(gdi::HDC& aDC);
  const TSVGGetHDCEvent& GetOnGetHDC() const { return FOnGetHDC; }
  void SetOnGetHDC(TSVGGetHDCEvent aEvent) { FOnGetHDC = std::move(aEvent); }

  bool BeginScene() override;
  bool EndScene() override;
  int GetBeginSceneCount() override { return FBeginSceneCount; }
  void Clear(TAlphaColor aColor) override;
  TSVGMatrix GetMatrix() override { return FMatrix; }
  void SetMatrix(const TSVGMatrix& aMatrix) override;
  void MultiplyMatrix(const TSVGMatrix& aMatrix) override;
  TSVGMatrix GetGeometryMatrix() override { return FGeometryMatrix; }
  void SetGeometryMatrix(const TSVGMatrix& aMatrix) override { FGeometryMatrix = aMatrix; }
  TSVGPoint GetAbsoluteScale() override;
  TSVGPoint GetAbsoluteTrans() override;
  double GetDPI() override { return FDPIX; }
  TSVGPoint GetDPIPair() const { return {FDPIX, FDPIY}; }
  virtual double GetSceneScale() { return 1.0; }
  TSVGRenderContextType GetRenderContextType() override { return rcDirect2D; }
  bool GetSupportsClipRect() override { return true; }
  bool GetSupportsBitmapBrush() override { return false; }
  int GetWidth() override { return FWidth; }
  int GetHeight() override { return FHeight; }
  TSVGBufferQuality GetBufferQuality() override;
  void SetBufferQuality(TSVGBufferQuality aQuality) override;
  TSVGTextFormattingOptions GetTextFormattingOptions() override { return FTextFormattingOptions; }
  void SetTextFormattingOptions(TSVGTextFormattingOptions aOptions) override { FTextFormattingOptions = aOptions; }
  bool MeasureString(std::u16string_view aText, ISVGFontFace* aFontFace, const TSVGPoint& aPosition,
                     TSVGRect& aBounds) override;
  bool MeasureGlyphRun(std::u16string_view aText, ISVGGlyphRun* aGlyphRun, const TSVGPoint& aPosition,
                       TSVGRect& aBounds) override;
  // Through a font-system text layout of aText in the run's family, font
  // collection, style and em size. Draws nothing for a run without a face
  // or of em size 0; raises for a run another font engine made, and when
  // the font system refuses the format or the layout.
  void DrawGlyphRun(std::u16string_view aText, ISVGGlyphRun* aGlyphRun, const std::vector<TSVGPoint>& aPositions,
                    TSVGTextDecoration aDecoration) override;

  // Refused while a clip is recorded: pixels written then would stay.
  bool Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) override {
    return !RecordSpoiled() && DoMap(Data, aAccess);
  }
  void Unmap(std::unique_ptr<TSVGMapData>& Data) override { DoUnmap(Data); }

  void PushClipRect(const TSVGRect& aRect) override;
  void PopClipRect() override;
  // The target's pixels within the clip rectangles pushed (each as the
  // device box of the rectangle under the matrix it was pushed with);
  // clip outlines are not counted, they only take more away. Undefined
  // without a target and while a clip is recorded.
  TSVGRect GetClipBounds() override;

  // Clip recording: fills become outlines under the current matrix; the
  // clip is a layer with that outline as its geometric mask.
  bool BeginClipRecord() override;
  RefPtr<IInterface> EndClipRecord(int& aFills) override;
  bool PushClipOutline(IInterface* aOutline) override;
  void PopClipOutline() override;
  void LuminanceToAlphaMask(ISVGBuffer* aDest, ISVGBuffer* aMask, TSVGColorSpace aColorSpace) override;

  void ApplyFill(ISVGBrush* aBrush, double aFillOpacity, double aOpacity, TSVGFillRule aFillRule) override;
  using TSVGBaseRenderContext::ApplyStroke;
  void ApplyStroke(ISVGBrush* aStroke, double aStrokeThickness, double aStrokeOpacity, double aOpacity,
                   TSVGStrokeCap aStrokeCap, TSVGStrokeJoin aStrokeJoin, double aStrokeMiterLimit,
                   const TSVGDimArray& aDashArray, double aDashOffset) override;
  RefPtr<d2d::ID2D1Brush> CreateD2DGradientBrush(ISVGGradientBrush* aBrush, double aOpacity);
  RefPtr<d2d::ID2D1Brush> CreateD2DBitmapBrush(ISVGBitmapBrush* aBrush, TWrapMode aWrapMode, float aOpacity);

  void DrawRect(const TSVGRect& aRect) override;
  void DrawRect(const TSVGRect& aRect, double XRadius, double YRadius) override;
  void FillRect(const TSVGRect& aRect) override;
  void FillRect(const TSVGRect& aRect, double XRadius, double YRadius) override;
  void DrawCircle(double aCX, double aCY, double aR) override;
  void FillCircle(double aCX, double aCY, double aR) override;
  void DrawEllipse(double aCX, double aCY, double aRX, double aRY) override;
  void FillEllipse(double aCX, double aCY, double aRX, double aRY) override;
  void DrawLine(double aX1, double aY1, double aX2, double aY2) override;
  // Path data of other back ends is drawn from a copy in this back end's
  // form, kept on the path for the next draw.
  void DrawPath(ISVGPathData* aSVGPathData) override;
  void DrawPath(ISVGPathDataList* aSVGPathDataList) override;
  void FillPath(ISVGPathData* aSVGPathData) override;
  void FillPath(ISVGPathDataList* aSVGPathDataList) override;
  void DrawCmdList(ISVGRenderContextCmdList* aCmdList, const TSVGRect& aDestRect) override;

  void DrawBitmap(d2d::ID2D1Bitmap* aBitmap, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                  double aOpacity) override;
  // Draws aSrceRect of the image with its corner at aDestRect's, unscaled,
  // faded by aOpacity. Only on device-context targets.
  void DrawBitmap(d2d::ID2D1Image* aImage, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                  double aOpacity) override;
  void DrawBitmap(d2d::IWICBitmap* aBitmap, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                  double aOpacity) override;
  bool CopyBitmap(d2d::ID2D1Bitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect,
                  d2d::ID2D1Bitmap* aDest);

  // Decoded image data as a platform bitmap (premultiplied BGRA); raises
  // ESvgRcD2dException naming the failed step.
  RefPtr<d2d::ID2D1Bitmap> CreateD2D1BitmapfromStream(TStream& aStream);
  RefPtr<d2d::IWICBitmap> CreateWICBitmapFromStream(TStream& aStream);
  // The first picture of the image data in aStream (all of it, from its
  // start) as a converter to premultiplied BGRA. False, with the reason
  // logged and no converter, when it cannot be decoded.
  bool LoadWicFromStream(TStream& aStream, RefPtr<d2d::IWICFormatConverter>& aConverter);

  // State visible to tests and subclasses.
  const RefPtr<d2d::ID2D1Brush>& GetFillBrush() const { return FBrush; }
  const RefPtr<d2d::ID2D1Brush>& GetStrokeBrush() const { return FStrokeBrush; }
  const RefPtr<d2d::ID2D1StrokeStyle>& GetStrokeStyle() const { return FStrokeStyle; }
  d2d::D2D1_FILL_MODE GetFillMode() const { return FFillMode; }

 protected:
  void SharedResourcesCreate() override { CreateSharedFactories(); }
  void SharedResourcesDestroy() override { DestroySharedFactories(); }
  bool DoBeginScene() override;
  int DoEndScene() override;
  virtual bool DoMap(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) = 0;
  virtual void DoUnmap(std::unique_ptr<TSVGMapData>& Data) = 0;
  // The path in this back end's form: itself, or a kept copy of another
  // back end's path.
  static RefPtr<ISVGPathDataD2D> D2DPath(ISVGPathData* aPathData);
  void FillGeometryGroup(ISVGPathDataList* aList, d2d::D2D1_FILL_MODE aFillMode, bool aFill);
  RefPtr<d2d::ID2D1Brush> PaintBrush(ISVGBrush* aBrush, double aOpacity, RefPtr<d2d::ID2D1SolidColorBrush>& aSolidCache,
                                     std::string_view aMessage);
  RefPtr<d2d::ID2D1Brush> SolidBrush(RefPtr<d2d::ID2D1SolidColorBrush>& aCache, const d2d::D2D1_COLOR_F& aColor,
                                     std::string_view aMessage);
  void ReleaseReusedObjects();
  // While a clip is recorded: keeps aGeometry (null: an outline that could
  // not be made, which spoils the record) under the current matrix and
  // answers true, so the caller draws nothing.
  bool RecordFill(d2d::ID2D1Geometry* aGeometry);
  // While a clip is recorded: spoils the record and answers true, so the
  // caller draws nothing.
  bool RecordSpoiled();
  // GetHDC on aTarget's device-context interop.
  void GetHDCFromTarget(d2d::ID2D1RenderTarget* aTarget);

  RefPtr<d2d::ID2D1RenderTarget> FTarget;
  TSVGGetHDCEvent FOnGetHDC;
  float FDPIX;
  float FDPIY;
  TSVGBufferQuality FQuality;
  int FBeginSceneCount = 0;
  TSVGMatrix FMatrix = TSVGMatrix::CreateIdentity();
  TSVGMatrix FGeometryMatrix = TSVGMatrix::CreateIdentity();
  int FWidth;
  int FHeight;
  RefPtr<d2d::ID2D1Brush> FBrush;
  d2d::D2D1_FILL_MODE FFillMode = d2d::D2D1_FILL_MODE_WINDING;
  RefPtr<d2d::ID2D1Brush> FStrokeBrush;
  RefPtr<d2d::ID2D1StrokeStyle> FStrokeStyle;
  double FStrokeWidth = 1;
  double FOpacity = 1;
  TSVGTextFormattingOptions FTextFormattingOptions;
  // Objects kept from one set-up to the next, to spare the allocations.
  RefPtr<d2d::ID2D1SolidColorBrush> FSolidFill;
  RefPtr<d2d::ID2D1SolidColorBrush> FSolidStroke;
  RefPtr<d2d::ID2D1StrokeStyle> FLastStrokeStyle;
  std::vector<float> FDashScratch;
  // The clip being recorded.
  struct TClipRecord {
    bool Active = false;
    bool Spoiled = false;
    std::vector<RefPtr<d2d::ID2D1Geometry>> Fills;
  };
  TClipRecord FClipRecord;
  // Per clip rectangle pushed in the current scene: the device box of all
  // of them so far.
  std::vector<TSVGRect> FClipBounds;
};

}  // namespace vekt
