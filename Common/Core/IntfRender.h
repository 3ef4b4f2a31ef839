#pragma once
// The drawing surface the element tree paints through: bitmaps, offscreen
// buffers, brushes, the render context, command lists, print jobs and text
// rendering. The render-context base class implements most of it; back ends
// supply the rest.
//
// Calling convention of all interfaces: parameters that are interfaces are
// borrowed raw pointers (the callee takes its own RefPtr when it keeps one);
// results that are interfaces come back as RefPtr.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/Dimensions.h"
#include "Common/Core/Enumerations.h"
#include "Common/Core/Iri.h"
#include "Common/Core/Types.h"
#include "Common/Core/ValueArrays.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Stream.h"

namespace vekt {

class TSVGMapData;
struct TSVGGradientPoint;

using platform::rtl::TNotifyEvent;
using platform::rtl::TStream;

struct ISVGRenderContext;
struct ISVGRenderBuffer;
struct ISVGBitmapBuffer;
struct ISVGPathData;
struct ISVGPathDataList;

struct ISVGBitmap : virtual IInterface {
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual TSVGColorSpace GetColorSpace() = 0;
  virtual bool GetPremultiplied() = 0;
  virtual void CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint,
                        const TSVGRect& aSrceRect) = 0;
  // Map hands out a pixel map that Unmap with the same object takes back.
  virtual bool Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) = 0;
  virtual void Unmap(std::unique_ptr<TSVGMapData>& Data) = 0;
  virtual void Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect,
                    const TSVGRect& aDestRect, double aOpacity) = 0;
  virtual void SaveToFile(const std::string& aFilename) = 0;
};

struct ISVGBrush : virtual IInterface {
  virtual TSVGBrushKind GetKind() = 0;
  virtual void SetKind(TSVGBrushKind aKind) = 0;
  // Which brush interface the brush's class implements: back ends that set
  // up paint for every fill and stroke branch on it and cast once, instead
  // of trying each interface in turn. Unlike the kind, which callers set
  // and copies take over, it is fixed by the class; btUnknown leaves the
  // caller to ask the interfaces.
  virtual TSVGBrushType GetBrushType() { return btUnknown; }
  virtual RefPtr<ISVGBrush> CreateCopy() = 0;
  virtual void Assign(IInterface* Source) = 0;
};

struct ISVGSolidBrush : virtual ISVGBrush {
  virtual TAlphaColor GetColor() = 0;
  virtual void SetColor(uint32_t aColor) = 0;
};

struct ISVGGradientBrush : virtual ISVGBrush {
  virtual TSVGRect GetBounds() = 0;
  virtual TSVGMatrix GetTransform() = 0;
  virtual TSVGObjectUnits GetUnits() = 0;
  virtual const std::vector<TSVGGradientPoint>& GetPoints() = 0;
  virtual TSVGSpreadMethod GetSpreadMethod() = 0;
  // The colour space the back end interpolates the stops in (the
  // gradient's color-interpolation).
  virtual TSVGColorSpace GetColorInterpolation() = 0;
  virtual void SetBounds(const TSVGRect& aBounds) = 0;
  virtual void SetTransform(const TSVGMatrix& aTransform) = 0;
  virtual void SetUnits(TSVGObjectUnits aUnits) = 0;
  virtual void SetSpreadMethod(TSVGSpreadMethod aSpreadMethod) = 0;
  virtual void SetColorInterpolation(TSVGColorSpace aColorSpace) = 0;
  virtual void PreparePoints() = 0;
  virtual TAlphaColor InterpolateColor(double aOffset, TSVGColorSpace aColorSpace) = 0;
};

struct ISVGLinGradBrush : virtual ISVGGradientBrush {
  virtual double GetX1() = 0;
  virtual double GetX2() = 0;
  virtual double GetY1() = 0;
  virtual double GetY2() = 0;
  virtual void SetX1(double aValue) = 0;
  virtual void SetX2(double aValue) = 0;
  virtual void SetY1(double aValue) = 0;
  virtual void SetY2(double aValue) = 0;
};

struct ISVGRadGradBrush : virtual ISVGGradientBrush {
  virtual double GetCx() = 0;
  virtual double GetCy() = 0;
  virtual double GetFx() = 0;
  virtual double GetFy() = 0;
  virtual double GetR() = 0;
  virtual void SetCx(double aValue) = 0;
  virtual void SetCy(double aValue) = 0;
  virtual void SetFx(double aValue) = 0;
  virtual void SetFy(double aValue) = 0;
  virtual void SetR(double aValue) = 0;
};

struct ISVGBitmapBrush : virtual ISVGBrush {
  virtual RefPtr<ISVGBitmap> GetBitmap() = 0;
  virtual TSVGMatrix GetTransform() = 0;
  virtual void SetBitmap(ISVGBitmap* aBitmap) = 0;
  virtual void SetTransform(const TSVGMatrix& aTransform) = 0;
};

struct ISVGFontFace;
struct ISVGGlyphRun;

// The text side of a render context: the text formatting options it offers
// and the measuring and drawing of text it sets itself.
struct ISVGTextRendering : virtual IInterface {
  virtual TSVGTextFormattingOptions GetTextFormattingOptions() = 0;
  virtual void SetTextFormattingOptions(TSVGTextFormattingOptions aOptions) = 0;
  // The box aText set in the face takes with the pen at aPosition on the
  // baseline, in the face's design units: its advances along x, the face's
  // ascent above and descent below. False, leaving aBounds as it was, when
  // the text cannot be measured.
  virtual bool MeasureString(std::u16string_view aText, ISVGFontFace* aFontFace, const TSVGPoint& aPosition,
                             TSVGRect& aBounds) = 0;
  // The same for a glyph run shaped from aText, at the run's em size, in
  // user units.
  virtual bool MeasureGlyphRun(std::u16string_view aText, ISVGGlyphRun* aGlyphRun, const TSVGPoint& aPosition,
                               TSVGRect& aBounds) = 0;
  // Draws aText set in the run's face and em size with the baseline origin
  // of its first line at the first of aPositions (the others do not move
  // characters), in the current fill, underlined or struck through as
  // aDecoration says. Nothing without a position.
  virtual void DrawGlyphRun(std::u16string_view aText, ISVGGlyphRun* aGlyphRun,
                            const std::vector<TSVGPoint>& aPositions, TSVGTextDecoration aDecoration) = 0;
};

// Marker interfaces: a render context that records commands, or a metafile.
struct ISVGRenderContextCmdList : virtual IInterface {};
struct ISVGRenderContextMetafile : virtual IInterface {};

struct ISVGRenderContext;

// A job's pages, in order: BeginPage gives the context to draw one page of
// aWidth x aHeight device-independent pixels on, EndPage hands it on.
struct ISVGPrintJob : virtual IInterface {
  virtual RefPtr<ISVGRenderContext> BeginPage(double aWidth, double aHeight) = 0;
  virtual void EndPage() = 0;
};

struct ISVGBuffer;

struct ISVGRenderContext : virtual ISVGBitmap {
  virtual TSVGPoint GetAbsoluteScale() = 0;
  virtual TSVGPoint GetAbsoluteTrans() = 0;
  virtual int GetBeginSceneCount() = 0;
  virtual RefPtr<ISVGBitmap> GetBitmap() = 0;
  virtual TSVGBufferQuality GetBufferQuality() = 0;
  virtual double GetDPI() = 0;
  virtual TSVGMatrix GetGeometryMatrix() = 0;
  virtual TNotifyEvent GetOnBeginScene() = 0;
  virtual TNotifyEvent GetOnEndScene() = 0;
  virtual TSVGMatrix GetMatrix() = 0;
  virtual TSVGRenderContextType GetRenderContextType() = 0;
  virtual bool GetSupportsBitmapBrush() = 0;
  virtual bool GetSupportsClipRect() = 0;
  virtual void SetBufferQuality(TSVGBufferQuality aValue) = 0;
  virtual void SetOnBeginScene(TNotifyEvent aValue) = 0;
  virtual void SetOnEndScene(TNotifyEvent aValue) = 0;
  virtual void SetGeometryMatrix(const TSVGMatrix& aValue) = 0;
  virtual void SetMatrix(const TSVGMatrix& aValue) = 0;

  virtual RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight) = 0;
  virtual RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                          bool aPremultiplied) = 0;
  virtual RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize,
                                          void* aBuffer) = 0;
  virtual RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize,
                                          void* aBuffer, TSVGColorSpace aColorSpace,
                                          bool aPremultiplied) = 0;
  virtual RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight) = 0;
  virtual RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight,
                                                        TSVGColorSpace aColorSpace,
                                                        bool aPremultiplied) = 0;
  virtual RefPtr<ISVGRenderContext> CreateRenderContext(TStream* aStream,
                                                        TSVGMimeType aMimeType) = 0;

  virtual void Clear(TAlphaColor aColor) = 0;
  virtual bool CheckValid() = 0;
  virtual bool BeginScene() = 0;
  // Ends a scene. False when the outermost scene ends and its drawing
  // failed (what it drew is then not the picture); true otherwise.
  virtual bool EndScene() = 0;
  virtual void PushClipRect(const TSVGRect& aRect) = 0;
  virtual void PopClipRect() = 0;
  // The device-space rectangle outside which nothing drawn now can change
  // a pixel: the target's pixels within the clip rectangles pushed. An
  // undefined rectangle when the context cannot tell (nothing may then be
  // left out for lying outside).
  virtual TSVGRect GetClipBounds() = 0;
  virtual void ApplyFill(ISVGBrush* aFill, double aFillOpacity, double aOpacity,
                         TSVGFillRule aFillRule) = 0;
  virtual void ApplyStroke(ISVGBrush* aStroke, double aStrokeThickness, double aStrokeOpacity,
                           double aOpacity, TSVGStrokeCap aStrokeCap, TSVGStrokeJoin aStrokeJoin,
                           double aStrokeMiterLimit, const TSVGDimArray& aDashArray,
                           double aDashOffset) = 0;
  virtual void ApplyStroke(ISVGBrush* aStroke, double aStrokeThickness, double aStrokeOpacity,
                           double aOpacity, TSVGStrokeCap aStrokeCap, TSVGStrokeJoin aStrokeJoin,
                           double aStrokeMiterLimit) = 0;
  virtual void MultiplyMatrix(const TSVGMatrix& aMatrix) = 0;
  virtual void AlphaMask(ISVGBuffer* aMask) = 0;
  virtual void LuminanceToAlphaMask(ISVGBuffer* aDest, ISVGBuffer* aMask,
                                    TSVGColorSpace aColorSpace) = 0;

  virtual void DrawRect(const TSVGRect& ARect) = 0;
  virtual void DrawRect(const TSVGRect& ARect, double XRadius, double YRadius) = 0;
  virtual void FillRect(const TSVGRect& ARect) = 0;
  virtual void FillRect(const TSVGRect& ARect, double XRadius, double YRadius) = 0;
  virtual void DrawCircle(double aCX, double aCY, double aR) = 0;
  virtual void FillCircle(double aCX, double aCY, double aR) = 0;
  virtual void DrawEllipse(double aCX, double aCY, double aRX, double aRY) = 0;
  virtual void FillEllipse(double aCX, double aCY, double aRX, double aRY) = 0;
  virtual void DrawLine(double aX1, double aY1, double aX2, double aY2) = 0;
  virtual void DrawPath(ISVGPathData* aSVGPathData) = 0;
  virtual void DrawPath(ISVGPathDataList* aSVGPathDataList) = 0;
  virtual void FillPath(ISVGPathData* aSVGPathData) = 0;
  virtual void FillPath(ISVGPathDataList* aSVGPathDataList) = 0;
  virtual void DrawCmdList(ISVGRenderContextCmdList* aCmdList, const TSVGRect& aDestRect) = 0;

  // One operation per filter primitive; each answers whether it produced output.
  virtual bool FilterBlend(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut,
                           TSVGBlendMode aBlendMode) = 0;
  virtual bool FilterColorMatrix(ISVGBuffer* aIn, ISVGBuffer* aOut,
                                 const TSVGNumberArray& aColorMatrix) = 0;
  virtual bool FilterColorMatrixAlphaMask(ISVGBuffer* aIn, ISVGBuffer* aOut) = 0;
  virtual bool FilterColorMatrixHueRotate(ISVGBuffer* aIn, ISVGBuffer* aOut,
                                          double aHueRotate) = 0;
  virtual bool FilterColorMatrixLuminanceToAlpha(ISVGBuffer* aIn, ISVGBuffer* aOut) = 0;
  virtual bool FilterColorMatrixSaturate(ISVGBuffer* aIn, ISVGBuffer* aOut,
                                         double aSaturation) = 0;
  virtual bool FilterComponentTransfer(
      ISVGBuffer* aIn, ISVGBuffer* aOut, TSVGFilterFunctionType aFuncR,
      const TSVGNumberArray& aTableR, double aSlopeR, double aInterceptR, double aAmplitudeR,
      double aExponentR, double aOffsetR, TSVGFilterFunctionType aFuncG,
      const TSVGNumberArray& aTableG, double aSlopeG, double aInterceptG, double aAmplitudeG,
      double aExponentG, double aOffsetG, TSVGFilterFunctionType aFuncB,
      const TSVGNumberArray& aTableB, double aSlopeB, double aInterceptB, double aAmplitudeB,
      double aExponentB, double aOffsetB, TSVGFilterFunctionType aFuncA,
      const TSVGNumberArray& aTableA, double aSlopeA, double aInterceptA, double aAmplitudeA,
      double aExponentA, double aOffsetA) = 0;
  virtual bool FilterComposite(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut,
                               TSVGCompositeOperator aOperator, double aK1, double aK2,
                               double aK3, double aK4) = 0;
  virtual bool FilterConvert(ISVGBuffer* aBuffer, TSVGColorSpace aColorSpace,
                             bool aPremultiplied) = 0;
  virtual bool FilterConvolveMatrix(ISVGBuffer* aIn, ISVGBuffer* aOut, int aKernelSizeX,
                                    int aKernelSizeY, const TSVGNumberArray& aKernelMatrix,
                                    double aDivisor, double aBias, const TSVGPoint& aOffset,
                                    TSVGEdgeMode aEdgeMode, bool aPreserveAlpha) = 0;
  // aMapColorSpace: the colour space in which in2's channels are read as
  // displacements (the primitive's working space).
  virtual bool FilterDisplacementMap(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut,
                                     double aScale, TSVGColorComponent aXChannelSelect,
                                     TSVGColorComponent aYChannelSelect,
                                     TSVGColorSpace aMapColorSpace = csLinear) = 0;
  virtual bool FilterFlood(ISVGBuffer* aOut, TAlphaColor aColor) = 0;
  virtual bool FilterGaussianBlur(ISVGBuffer* aIn, ISVGBuffer* aOut, double aRadiusX,
                                  double aRadiusY) = 0;
  virtual bool FilterMorphology(ISVGBuffer* aIn, ISVGBuffer* aOut,
                                TSVGMorphologyOperator aMode, int aWidth, int aHeight) = 0;
  virtual bool FilterDistantDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut,
                                            double aSurfaceScale, double aDiffuseConstant,
                                            double aAzimuth, double aElevation,
                                            TAlphaColor aColor) = 0;
  virtual bool FilterDistantSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut,
                                             double aSurfaceScale, double aSpecularConstant,
                                             double aSpecularExponent, double aAzimuth,
                                             double aElevation, TAlphaColor aColor) = 0;
  virtual bool FilterPointDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut,
                                          double aSurfaceScale, double aDiffuseConstant,
                                          const TSVGPoint3D& aLightPosition,
                                          TAlphaColor aColor) = 0;
  virtual bool FilterPointSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut,
                                           double aSurfaceScale, double aSpecularConstant,
                                           double aSpecularExponent,
                                           const TSVGPoint3D& aLightPosition,
                                           TAlphaColor aColor) = 0;
  virtual bool FilterSpotDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut,
                                         double aSurfaceScale, double aDiffuseConstant,
                                         const TSVGPoint3D& aLightPosition,
                                         const TSVGPoint3D& aPointsAt, double aFocus,
                                         double aLimitingConeAngle, TAlphaColor aColor) = 0;
  virtual bool FilterSpotSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut,
                                          double aSurfaceScale, double aSpecularConstant,
                                          double aSpecularExponent,
                                          const TSVGPoint3D& aLightPosition,
                                          const TSVGPoint3D& aPointsAt, double aFocus,
                                          double aLimitingConeAngle, TAlphaColor aColor) = 0;
  virtual bool FilterTurbulence(ISVGBuffer* aOut, const TSVGRect& aSubRegion,
                                const TSVGPoint& aBaseFrequency, int aNumOctaves, int aSeed,
                                bool aNoise, bool aStitchable, const TSVGMatrix& aMatrix) = 0;
};

// An offscreen buffer for groups, clip paths, masks and filters. Querying a
// render buffer for ISVGBuffer gives its render-buffer face (one GUID for both).
struct ISVGBuffer : virtual ISVGBitmap {
  virtual TSVGRect GetAbsRect() = 0;
  virtual RefPtr<ISVGBitmap> GetBitmap() = 0;
  virtual double GetBufferScaleX() = 0;
  // One scale for both directions: sqrt((sx^2 + sy^2) / 2).
  virtual double GetBufferScaleXY() = 0;
  virtual double GetBufferScaleY() = 0;
  virtual TSVGRect GetDestRect() = 0;
  virtual bool GetIsEmpty() = 0;
  virtual RefPtr<ISVGBuffer> GetParentBuffer() = 0;
  virtual TSVGRect GetSrceRect() = 0;
  virtual void SetBitmap(ISVGBitmap* aBitmap) = 0;
  virtual void SetColorSpace(TSVGColorSpace aColorSpace) = 0;
  virtual void SetPremultiplied(bool aPremultiplied) = 0;
  virtual void SetDestRect(const TSVGRect& aRect) = 0;
  virtual void SetSrceRect(const TSVGRect& aRect) = 0;
  virtual void Fill(TAlphaColor aColor) = 0;
  virtual RefPtr<ISVGBuffer> CreateCopy(bool aCopyData) = 0;
  virtual void Convert(TSVGColorSpace aColorSpace, bool aPremultiplied) = 0;
  virtual bool MapConvert(std::unique_ptr<TSVGMapData>& Data, TSVGColorSpace aColorSpace,
                          bool aPremultiplied, TSVGMapAccess aAccess) = 0;
  virtual void DrawBuffer(ISVGRenderBuffer* aDestBuffer, double aOpacity) = 0;
  virtual void DrawBuffer(ISVGRenderBuffer* aDestBuffer, const TSVGRect& aSrceRect,
                          const TSVGRect& aDestRect, double aOpacity) = 0;
  virtual void Apply(double aOpacity) = 0;
};

struct ISVGBitmapBuffer : virtual ISVGBuffer {};

struct ISVGRenderBuffer : virtual ISVGBuffer {
  virtual TSVGMatrix GetAbsMatrix() = 0;
  virtual TSVGMatrix GetMatrix() = 0;
  virtual RefPtr<ISVGRenderContext> GetRC() = 0;
  virtual void SetMatrix(const TSVGMatrix& aMatrix) = 0;
  virtual RefPtr<ISVGBitmapBuffer> CreateBitmapBuffer(const TSVGRect& aRect, bool aClipping) = 0;
  virtual bool BeginScene() = 0;
  // The context's EndScene; true without a context.
  virtual bool EndScene() = 0;
};

}  // namespace vekt
