#pragma once
// The GDI+ render context: draws on a GDI+ bitmap of its own (new, decoded
// or given) or on a device context, with GDI+ pens and brushes (solid,
// linear gradient, path gradient, texture). Filters run in software on the
// bitmap's mapped pixels (the base class). No render-context selection
// picks it: code constructs it directly.

#include <memory>
#include <string>
#include <vector>

#include "Common/Core/Exceptions.h"
#include "Common/Render/Bitmap.h"
#include "Common/Render/RenderContext.h"
#include "platform/gdi/GdiPlusGraphics.h"
#include "platform/gdi/GdiPlusText.h"
#include "platform/gdi/GlobalMemory.h"
#include "windows/RenderGP/PathDataGP.h"

namespace vekt {

namespace gdi = platform::gdi;

inline constexpr char IID_ISVGBitmapGP[] = "{3E0B7B57-7A0B-4D43-8F2A-7F1B0C6A2E61}";
inline constexpr char IID_ISVGContextGP[] = "{A5A9D0C1-58F4-4B8B-9E0E-64B2C4D1F7A3}";

class ESvgRcGPException : public ESvgRcException {
 public:
  using ESvgRcException::ESvgRcException;
};

struct ISVGBitmapGP : virtual ISVGBitmap {
  virtual gdiplus::Bitmap* GetGPBitmap() = 0;
};

struct ISVGContextGP : virtual IInterface {
  // aSource (pixels of the bitmap) into aDest (pixels of the context),
  // faded by aOpacity.
  virtual void DrawBitmap(gdiplus::Bitmap* aBitmap, const TSVGRect& aSource, const TSVGRect& aDest,
                          double aOpacity) = 0;
};

inline constexpr char IID_ISVGCmdListGP[] = "{5D1F2E8A-0C3B-4E57-A6D4-93B8F1C2E7D5}";

// A command list of this back end: a GDI+ metafile that a context records
// into and DrawCmdList replays.
struct ISVGCmdListGP : virtual ISVGRenderContextCmdList {
  virtual gdiplus::Metafile* GetMetaFile() = 0;
  // Replaces the metafile; whether the list frees it stays as it was.
  virtual void SetMetaFile(gdiplus::Metafile* aMetafile) = 0;
};

class TSVGCmdListGP : public TInterfacedObject, public virtual ISVGCmdListGP {
 public:
  // A new, unbounded recording of its own.
  TSVGCmdListGP();
  // Wraps aMetafile, which the caller keeps.
  explicit TSVGCmdListGP(gdiplus::Metafile* aMetafile) : FMetafile(aMetafile) {}
  ~TSVGCmdListGP() override;
  gdiplus::Metafile* GetMetaFile() override { return FMetafile; }
  void SetMetaFile(gdiplus::Metafile* aMetafile) override { FMetafile = aMetafile; }

 private:
  gdiplus::Metafile* FMetafile = nullptr;
  bool FOwnsMetafile = false;
};

class TSVGBitmapGP : public TSVGBaseBitmap, public virtual ISVGBitmapGP {
 public:
  // Takes ownership of aBitmap.
  TSVGBitmapGP(gdiplus::Bitmap* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied);

  int GetWidth() override;
  int GetHeight() override;
  TSVGColorSpace GetColorSpace() override { return FColorSpace; }
  bool GetPremultiplied() override { return FPremultiplied; }
  gdiplus::Bitmap* GetGPBitmap() override { return FGPBitmap.get(); }

  // The pixels as stored (the bitmap's colour space and premultiplication).
  bool Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) override;
  void Unmap(std::unique_ptr<TSVGMapData>& Data) override;
  // Into this bitmap at its size and format; the source never changes.
  void CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) override;
  void Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
            double aOpacity) override;
  // By the file's MIME type: BMP, JPEG or PNG; raises "Unsupported format"
  // otherwise.
  void SaveToFile(const std::string& aFilename) override;

 private:
  std::unique_ptr<gdiplus::Bitmap> FGPBitmap;
  bool FMapped = false;
  gdiplus::BitmapData FBitmapData;
  TSVGColorSpace FColorSpace;
  bool FPremultiplied;
};

class TSVGContextGP : public TSVGBaseRenderContext,
                      public virtual ISVGContextGP,
                      public virtual ISVGTextRendering {
 public:
  TSVGContextGP(ISVGBitmapGP* aBitmap, TSVGBufferQuality aQuality, TSVGTextFormattingOptions aOptions);
  TSVGContextGP(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied, TSVGBufferQuality aQuality,
                TSVGTextFormattingOptions aOptions);
  // Raises ESvgRcGPException when the stream holds no image.
  TSVGContextGP(TStream& aStream, TSVGMimeType aMimeType, TSVGBufferQuality aQuality,
                TSVGTextFormattingOptions aOptions);
  // On a device context (a window's, a memory or a printer DC): drawing is
  // in the device's pixels.
  TSVGContextGP(gdi::HDC aDC, uint32_t aHandle, int aWidth, int aHeight, TSVGBufferQuality aQuality,
                TSVGTextFormattingOptions aOptions);
  // Recording into a metafile file (EMF, written when the context goes),
  // into a metafile the caller keeps, or into a command list.
  TSVGContextGP(const std::string& aMetafileName, int aWidth, int aHeight, TSVGBufferQuality aQuality,
                TSVGTextFormattingOptions aOptions);
  TSVGContextGP(gdiplus::Metafile* aMetafile, int aWidth, int aHeight, TSVGBufferQuality aQuality,
                TSVGTextFormattingOptions aOptions);
  TSVGContextGP(ISVGCmdListGP* aCmdList, int aWidth, int aHeight, TSVGBufferQuality aQuality,
                TSVGTextFormattingOptions aOptions);
  ~TSVGContextGP() override;

  // A GDI print job on the printer aDevice (a PDF file path) with the
  // settings of the device mode block (see PrintJobGP.h).
  static RefPtr<ISVGPrintJob> CreatePrintJob(const std::string& aJobName, const std::string& aDevice,
                                             gdi::HGLOBAL aDeviceMode, TSVGBufferQuality aQuality,
                                             TSVGTextFormattingOptions aOptions);

  static TSVGRenderContextCapabilities Capabilities() {
    return {rccClipRect, rccCommandList, rccDrawText, rccPrintJob};
  }

  RefPtr<TSVGPathData> CreatePathData();
  RefPtr<ISVGPathDataList> CreatePathDataList();

  virtual double GetSceneScale() { return 1; }
  virtual void CreateResources();
  virtual void DisposeResources();
  // Creates the resources when missing; null without a target.
  gdiplus::Graphics* GetGPGraphics();

  TSVGRenderContextType GetRenderContextType() override { return rcGDIPlus; }
  bool GetSupportsClipRect() override { return true; }
  bool GetSupportsBitmapBrush() override { return false; }
  TSVGColorSpace GetColorSpace() override;
  bool GetPremultiplied() override;
  double GetDPI() override { return FDpiX; }
  TSVGPoint GetAbsoluteScale() override;
  TSVGPoint GetAbsoluteTrans() override;
  RefPtr<ISVGBitmap> GetBitmap() override;
  TSVGMatrix GetMatrix() override { return FMatrix; }
  int GetWidth() override { return FWidth; }
  int GetHeight() override { return FHeight; }
  TSVGBufferQuality GetBufferQuality() override { return FBufferQuality; }
  void SetBufferQuality(TSVGBufferQuality aValue) override;
  int GetBeginSceneCount() override { return FBeginSceneCount; }
  bool CheckValid() override { return FGPGraphics != nullptr; }

  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight) override;
  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied) override;
  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize, void* aBuffer) override;
  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize, void* aBuffer,
                                  TSVGColorSpace aColorSpace, bool aPremultiplied) override;
  // Raises ESvgRcGPException when the stream holds no image.
  RefPtr<ISVGBitmap> CreateBitmap(TStream& aStream, TSVGMimeType aMimeType);
  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight) override;
  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                bool aPremultiplied) override;
  RefPtr<ISVGRenderContext> CreateRenderContext(TStream* aStream, TSVGMimeType aMimeType) override;

  bool BeginScene() override;
  bool EndScene() override;
  void Clear(TAlphaColor aColor) override;
  void SetMatrix(const TSVGMatrix& aValue) override;
  void MultiplyMatrix(const TSVGMatrix& aMatrix) override;
  // Each rectangle narrows the clip in force (under the matrix it is pushed
  // with); popping restores the clip before it.
  void PushClipRect(const TSVGRect& aRect) override;
  void PopClipRect() override;
  // The target within the clip, in the units the matrix maps into (the
  // target's pixels, a printer page's points).
  TSVGRect GetClipBounds() override;

  // Fills use aFillRule.
  void ApplyFill(ISVGBrush* aFill, double aFillOpacity, double aOpacity, TSVGFillRule aFillRule) override;
  using TSVGBaseRenderContext::ApplyStroke;
  // Width 0 draws nothing; dashes with a negative entry or a zero sum
  // stroke solid.
  void ApplyStroke(ISVGBrush* aStroke, double aStrokeThickness, double aStrokeOpacity, double aOpacity,
                   TSVGStrokeCap aStrokeCap, TSVGStrokeJoin aStrokeJoin, double aStrokeMiterLimit,
                   const TSVGDimArray& aDashArray, double aDashOffset) override;

  void DrawRect(const TSVGRect& aRect) override;
  void DrawRect(const TSVGRect& aRect, double XRadius, double YRadius) override;
  void FillRect(const TSVGRect& aRect) override;
  void FillRect(const TSVGRect& aRect, double XRadius, double YRadius) override;
  void DrawCircle(double aCX, double aCY, double aR) override;
  void FillCircle(double aCX, double aCY, double aR) override;
  void DrawEllipse(double aCX, double aCY, double aRX, double aRY) override;
  void FillEllipse(double aCX, double aCY, double aRX, double aRY) override;
  void DrawLine(double aX1, double aY1, double aX2, double aY2) override;
  void DrawPath(ISVGPathData* aSVGPathData) override;
  void DrawPath(ISVGPathDataList* aSVGPathDataList) override;
  void FillPath(ISVGPathData* aSVGPathData) override;
  void FillPath(ISVGPathDataList* aSVGPathDataList) override;
  // Replays the list's metafile at aDestRect's corner, unscaled; raises
  // for a list of another back end.
  void DrawCmdList(ISVGRenderContextCmdList* aCmdList, const TSVGRect& aDestRect) override;

  void DrawBitmap(gdiplus::Bitmap* aBitmap, const TSVGRect& aSource, const TSVGRect& aDest,
                  double aOpacity) override;
  // Bitmap targets: the bitmap's; nothing without one.
  bool Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) override;
  void Unmap(std::unique_ptr<TSVGMapData>& Data) override;
  void CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) override;
  void Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
            double aOpacity) override;
  // Bitmap targets only: draws the bitmap on aDC at (0, 0), cleared first
  // when asked; copies aDC's pixels onto the bitmap (blended by their alpha
  // with aAlpha, replacing them otherwise).
  void CopyToDC(gdi::HDC aDC, bool aClear);
  void CopyFromDC(gdi::HDC aDC, bool aAlpha);

  // Text as GDI+ driver strings in faces of the GDI font engine (or of a
  // collection's GDI+ private fonts); other faces draw nothing (see
  // ContextGPText.cpp).
  TSVGTextFormattingOptions GetTextFormattingOptions() override { return FTextFormattingOptions; }
  void SetTextFormattingOptions(TSVGTextFormattingOptions aOptions) override { FTextFormattingOptions = aOptions; }
  // aText's characters in their nominal glyphs at aFontEmSize in the fill:
  // from one baseline origin, each after the advance of the one before; or
  // each unit at its own position (the first position alone when fewer
  // positions than units are given).
  virtual void DrawString(std::u16string_view aText, ISVGFontFace* aFontFace, double aFontEmSize,
                          const TSVGPoint& aPosition);
  virtual void DrawString(std::u16string_view aText, ISVGFontFace* aFontFace, double aFontEmSize,
                          const std::vector<TSVGPoint>& aPositions);
  // False without graphics or for a face of another engine.
  bool MeasureString(std::u16string_view aText, ISVGFontFace* aFontFace, const TSVGPoint& aPosition,
                     TSVGRect& aBounds) override;
  bool MeasureGlyphRun(std::u16string_view, ISVGGlyphRun*, const TSVGPoint&, TSVGRect&) override { return false; }
  // A position per unit places each; fewer place the text from the first.
  // Raises for a run whose face another font engine made.
  void DrawGlyphRun(std::u16string_view aText, ISVGGlyphRun* aGlyphRun, const std::vector<TSVGPoint>& aPositions,
                    TSVGTextDecoration aDecoration) override;

  // State visible to tests.
  const gdiplus::Pen* GetPen() const { return FGPPen.get(); }
  const gdiplus::Brush* GetFillBrush() const { return FGPBrush.get(); }
  gdiplus::FillMode GetFillMode() const { return FFillMode; }

 protected:
  bool DoBeginScene() override;

 private:
  void Init(TSVGBufferQuality aQuality, TSVGTextFormattingOptions aOptions);
  void ApplyClipStack();
  // The brush for a fill or a stroke with aAlpha applied to its colours.
  // aImage keeps what a bitmap brush paints from when that is a copy.
  std::unique_ptr<gdiplus::Brush> CreateGPBrush(ISVGBrush* aBrush, double aAlpha,
                                                std::unique_ptr<gdiplus::Bitmap>& aImage);
  std::unique_ptr<gdiplus::Brush> CreateGPGradientBrush(ISVGGradientBrush* aBrush, double aAlpha);
  std::unique_ptr<gdiplus::Brush> CreateGPBitmapBrush(ISVGBitmapBrush* aBrush, double aAlpha,
                                                      std::unique_ptr<gdiplus::Bitmap>& aImage);
  void Fill(gdiplus::GraphicsPath& aPath);
  void Stroke(const gdiplus::GraphicsPath& aPath);
  RefPtr<ISVGBitmap> MakeBitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied);
  // The GDI+ font of a GDI face at its logical size; null for other faces.
  std::unique_ptr<gdiplus::Font> CreateGPFont(ISVGFontFace* aFontFace);
  // aPositions holds one origin with aRealized, else one per unit.
  void DrawDriverString(std::u16string_view aText, ISVGFontFace* aFontFace, double aFontEmSize,
                        const gdiplus::PointF* aPositions, bool aRealized);

  RefPtr<ISVGBitmapGP> FBitmap;
  gdiplus::Metafile* FMetafile = nullptr;
  bool FOwnsMetafile = false;
  RefPtr<ISVGCmdListGP> FCmdList;
  gdi::HDC FDC = nullptr;
  uint32_t FHandle = 0;
  std::unique_ptr<gdiplus::Graphics> FGPGraphics;
  int FLogPixelsY = 96;
  // Copies of other back ends' bitmaps the fill brush and the pen paint
  // from; declared before them, they outlive them.
  std::unique_ptr<gdiplus::Bitmap> FFillImage;
  std::unique_ptr<gdiplus::Bitmap> FStrokeImage;
  std::unique_ptr<gdiplus::Pen> FGPPen;
  std::unique_ptr<gdiplus::Brush> FGPBrush;
  gdiplus::FillMode FFillMode = gdiplus::FillModeWinding;
  int FWidth = 0;
  int FHeight = 0;
  float FDpiX = 96;
  float FDpiY = 96;
  int FBeginSceneCount = 0;
  TSVGBufferQuality FBufferQuality = bqHighQuality;
  struct TClip {
    TSVGRect Rect;
    TSVGMatrix Matrix;
  };
  std::vector<TClip> FClipRectStack;
  double FOpacity = 1;
  TSVGMatrix FMatrix = TSVGMatrix::CreateIdentity();
  TSVGTextFormattingOptions FTextFormattingOptions;
};

}  // namespace vekt
