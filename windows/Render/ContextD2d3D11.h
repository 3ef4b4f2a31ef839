#pragma once
// The Direct2D context on the process-wide Direct3D 11 device (hardware,
// else WARP), and the engine bitmaps of this back end: one over any
// Direct2D image, one over a Direct2D 1.1 bitmap. The context is abstract:
// its targets (bitmap, command list, window) make the device context.

#include <array>
#include <memory>

#include "windows/Render/ContextD2d3D.h"

namespace vekt {

// Premultiplied B8G8R8A8 bitmap properties with the given DPI and options.
d2d::D2D1_BITMAP_PROPERTIES1 SVGD2d3D11BitmapProperties(float aDpiX, float aDpiY, uint32_t aOptions);

class TSVGImageD2d3D11 : public TSVGBaseBitmap, public virtual ISVGImageD2d3D11 {
 public:
  TSVGImageD2d3D11(d2d::ID2D1Image* aImage, int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied);

  int GetWidth() override { return FWidth; }
  int GetHeight() override { return FHeight; }
  TSVGColorSpace GetColorSpace() override { return FColorSpace; }
  bool GetPremultiplied() override { return FPremultiplied; }
  RefPtr<d2d::ID2D1Image> GetID2D1Image() override { return FImage; }
  void SetID2D1Image(d2d::ID2D1Image* aImage) override { FImage = aImage; }
  // What the image's pixels now hold (after a conversion in place).
  void SetFormat(TSVGColorSpace aColorSpace, bool aPremultiplied) {
    FColorSpace = aColorSpace;
    FPremultiplied = aPremultiplied;
  }

  // Maps for reading only (a drawn copy).
  bool Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) override;
  void Unmap(std::unique_ptr<TSVGMapData>& Data) override;
  // Converted to the destination's format (for that draw only) and scaled
  // to the destination rectangle by effects, then drawn unscaled.
  void Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
            double aOpacity) override;
  // PNG, JPEG or BMP by the file name's extension, from a drawn copy of
  // the image; raises ESvgRcD2dException when it cannot be read.
  void SaveToFile(const std::string& aFilename) override;

 protected:
  RefPtr<d2d::ID2D1Image> FImage;
  int FWidth;
  int FHeight;
  TSVGColorSpace FColorSpace;
  bool FPremultiplied;
};

class TSVGBitmapD2d3D11 : public TSVGImageD2d3D11, public virtual ISVGBitmapD2d3D11 {
 public:
  // Width and height are the bitmap's pixels.
  TSVGBitmapD2d3D11(d2d::ID2D1Bitmap1* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied);

  RefPtr<d2d::ID2D1Bitmap1> GetID2D1Bitmap() override { return FBitmap; }
  void SetID2D1Image(d2d::ID2D1Image* aImage) override;

  // The bitmap's pixels through a CPU-readable copy: a read map is the
  // copy; what a write map holds is copied back at Unmap.
  bool Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) override;
  void Unmap(std::unique_ptr<TSVGMapData>& Data) override;
  void CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) override;
  void Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
            double aOpacity) override;
  void SaveToFile(const std::string& aFilename) override;

 private:
  RefPtr<d2d::ID2D1Bitmap1> FBitmap;
  bool FMapped = false;
};

class TSVGContextD2d3D11 : public TSVGContextD2d3D, public virtual ISVGContextD2d3D11 {
 public:
  TSVGContextD2d3D11(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied, double aDPIX,
                     double aDPIY, TSVGBufferQuality aQuality, TSVGTextFormattingOptions aTextFormattingOptions);

  static TSVGRenderContextCapabilities Capabilities() {
    return {rccClipRect, rccCommandList, rccDrawText, rccPrintJob};
  }
  // Hardware, else WARP, at the first of feature levels 11_1 down to 9_1.
  static d2d::HRESULT CreateDevice();
  // The device and the family's shared objects exist (made now if not).
  static bool IsSupported();
  static void AcquireDXGIFactory();
  static void DestroyDirect3DDevice();
  static d2d::HRESULT CreateTexture2D(uint32_t aWidth, uint32_t aHeight, d3d11::D3D11_USAGE aUsage,
                                      uint32_t aBindFlags, uint32_t aCPUAccessFlags,
                                      RefPtr<d3d11::ID3D10Texture2D>& aTexture);
  static RefPtr<d3d11::ID3D11Device> GetDevice();
  static RefPtr<d3d11::ID3D11DeviceContext> GetImmediateContext();
  static const TDirect3DClass& Class();
  // Everything the family shares, the device included.
  static void SharedResourcesRelease() { TSVGContextD2d3D::SharedResourcesDestroy(Class()); }

  TSVGColorSpace GetColorSpace() override { return FColorSpace; }
  bool GetPremultiplied() override { return FPremultiplied; }
  RefPtr<ISVGBitmap> GetBitmap() override;
  void GetHDC() override;
  void Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
            double aOpacity) override;
  void CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) override;
  void SetID2D1Image(d2d::ID2D1Image*) override {}
  RefPtr<d2d::ID2D1Image> GetID2D1Image() override = 0;
  RefPtr<d2d::ID2D1Bitmap1> GetID2D1Bitmap() override = 0;

  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight) override;
  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied) override;
  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize, void* aBuffer) override;
  // aStride >= aWidth x 4 and aBufferSize >= aStride x (aHeight - 1) +
  // aWidth x 4, else no bitmap (logged).
  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize, void* aBuffer,
                                  TSVGColorSpace aColorSpace, bool aPremultiplied) override;
  // Premultiplied B8G8R8A8 at the context's DPI; null for an empty size or
  // without a device context; raises when the platform refuses.
  RefPtr<d2d::ID2D1Bitmap1> CreateD2D1Bitmap1(int aWidth, int aHeight, int aPitch, const void* aData);
  RefPtr<d2d::ID2D1Bitmap1> CreateD2D1Bitmap1(int aWidth, int aHeight);

  RefPtr<d2d::ID2D1Image> EffectConvert(d2d::ID2D1Image* aIn, TSVGColorSpace aInColorSpace,
                                        TSVGColorSpace aOutColorSpace, bool aInPremultiplied,
                                        bool aOutPremultiplied) override;
  RefPtr<d2d::ID2D1Image> EffectAffineTransform(d2d::ID2D1Image* aIn, const d2d::D2D_MATRIX_3X2_F& aMatrix) override;
  RefPtr<d2d::ID2D1Image> EffectScale(d2d::ID2D1Image* aIn, double aCenterX, double aCenterY, double aScaleX,
                                      double aScaleY) override;

  // Effect wrappers (ContextD2d3D11Effects.cpp): each makes its effect on
  // the device context, connects the inputs, sets the properties (raising
  // ESvgRcD2dException when one fails) and gives the output; null when an
  // input is missing or there is no device context.
  RefPtr<d2d::ID2D1Image> EffectBlend(d2d::ID2D1Image* aIn1, d2d::ID2D1Image* aIn2, TSVGBlendMode aBlendMode);
  RefPtr<d2d::ID2D1Image> EffectColorMatrix(d2d::ID2D1Image* aIn, const d2d::D2D_MATRIX_5X4_F& aMatrix,
                                            bool aPremultiplied, bool aClamp);
  RefPtr<d2d::ID2D1Image> EffectColorMatrixHueRotate(d2d::ID2D1Image* aIn, double aHueRotate);
  RefPtr<d2d::ID2D1Image> EffectColorMatrixLuminanceToAlpha(d2d::ID2D1Image* aIn);
  RefPtr<d2d::ID2D1Image> EffectColorMatrixSaturate(d2d::ID2D1Image* aIn, double aSaturation);
  RefPtr<d2d::ID2D1Image> EffectComposite(d2d::ID2D1Image* aIn1, d2d::ID2D1Image* aIn2,
                                          TSVGCompositeOperator aOperator, double aK1, double aK2, double aK3,
                                          double aK4);
  RefPtr<d2d::ID2D1Image> EffectConvolveMatrix(d2d::ID2D1Image* aIn, int aKernelSizeX, int aKernelSizeY,
                                               const TSVGNumberArray& aKernelMatrix, double aDivisor, double aBias,
                                               const TSVGPoint& aOffset, TSVGEdgeMode aEdgeMode,
                                               bool aPreserveAlpha);
  RefPtr<d2d::ID2D1Image> EffectCrop(d2d::ID2D1Image* aIn, const d2d::D2D1_RECT_F& aRect);
  // Per channel R, G, B, A: disabled, or the table's values.
  RefPtr<d2d::ID2D1Image> EffectDiscreteTransfer(d2d::ID2D1Image* aIn, const std::array<bool, 4>& aDisable,
                                                 const std::array<const TSVGNumberArray*, 4>& aTable,
                                                 bool aClampOutput);
  RefPtr<d2d::ID2D1Image> EffectTableTransfer(d2d::ID2D1Image* aIn, const std::array<bool, 4>& aDisable,
                                              const std::array<const TSVGNumberArray*, 4>& aTable,
                                              bool aClampOutput);
  RefPtr<d2d::ID2D1Image> EffectGammaTransfer(d2d::ID2D1Image* aIn, const std::array<bool, 4>& aDisable,
                                              const std::array<double, 4>& aAmplitude,
                                              const std::array<double, 4>& aExponent,
                                              const std::array<double, 4>& aOffset, bool aClampOutput);
  RefPtr<d2d::ID2D1Image> EffectLinearTransfer(d2d::ID2D1Image* aIn, const std::array<bool, 4>& aDisable,
                                               const std::array<double, 4>& aIntercept,
                                               const std::array<double, 4>& aSlope, bool aClampOutput);
  RefPtr<d2d::ID2D1Image> EffectDisplacementMap(d2d::ID2D1Image* aIn1, d2d::ID2D1Image* aIn2, double aScale,
                                                TSVGColorComponent aXChannelSelect,
                                                TSVGColorComponent aYChannelSelect);
  RefPtr<d2d::ID2D1Image> EffectDistantDiffuseLighting(d2d::ID2D1Image* aIn, double aSurfaceScale,
                                                       double aDiffuseConstant, double aAzimuth, double aElevation,
                                                       TAlphaColor aColor);
  RefPtr<d2d::ID2D1Image> EffectDistantSpecularLighting(d2d::ID2D1Image* aIn, double aSurfaceScale,
                                                        double aSpecularConstant, double aSpecularExponent,
                                                        double aAzimuth, double aElevation, TAlphaColor aColor);
  RefPtr<d2d::ID2D1Image> EffectPointDiffuseLighting(d2d::ID2D1Image* aIn, double aSurfaceScale,
                                                     double aDiffuseConstant, const TSVGPoint3D& aLightPosition,
                                                     TAlphaColor aColor);
  RefPtr<d2d::ID2D1Image> EffectPointSpecularLighting(d2d::ID2D1Image* aIn, double aSurfaceScale,
                                                      double aSpecularConstant, double aSpecularExponent,
                                                      const TSVGPoint3D& aLightPosition, TAlphaColor aColor);
  RefPtr<d2d::ID2D1Image> EffectSpotDiffuseLighting(d2d::ID2D1Image* aIn, double aSurfaceScale,
                                                    double aDiffuseConstant, const TSVGPoint3D& aLightPosition,
                                                    const TSVGPoint3D& aPointsAt, double aFocus,
                                                    double aLimitingConeAngle, TAlphaColor aColor);
  RefPtr<d2d::ID2D1Image> EffectSpotSpecularLighting(d2d::ID2D1Image* aIn, double aSurfaceScale,
                                                     double aSpecularConstant, double aSpecularExponent,
                                                     const TSVGPoint3D& aLightPosition, const TSVGPoint3D& aPointsAt,
                                                     double aFocus, double aLimitingConeAngle, TAlphaColor aColor);
  RefPtr<d2d::ID2D1Image> EffectFlood(TAlphaColor aColor);
  // Deviations along x and along y: one Gaussian blur when equal, else a
  // directional blur along each axis.
  RefPtr<d2d::ID2D1Image> EffectGaussianBlur(d2d::ID2D1Image* aIn, double aRadiusX, double aRadiusY);
  // Radii: the window is 2 x radius + 1 pixels.
  RefPtr<d2d::ID2D1Image> EffectMorphology(d2d::ID2D1Image* aIn, TSVGMorphologyOperator aMode, int aWidth,
                                           int aHeight);
  RefPtr<d2d::ID2D1Image> EffectTurbulence(const TSVGRect& aSubRegion, const TSVGPoint& aBaseFrequency,
                                           int aNumOctaves, int aSeed, bool aNoise, bool aStitchable);

  // Filter operations (ContextD2d3D11Filters.cpp) as effect chains. Each
  // answers False (the output untouched) when an input is missing or its
  // bitmap is not a Direct3D 11 image.
  bool FilterBlend(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut, TSVGBlendMode aBlendMode) override;
  bool FilterColorMatrix(ISVGBuffer* aIn, ISVGBuffer* aOut, const TSVGNumberArray& aColorMatrix) override;
  bool FilterColorMatrixAlphaMask(ISVGBuffer* aIn, ISVGBuffer* aOut) override;
  bool FilterColorMatrixHueRotate(ISVGBuffer* aIn, ISVGBuffer* aOut, double aHueRotate) override;
  bool FilterColorMatrixLuminanceToAlpha(ISVGBuffer* aIn, ISVGBuffer* aOut) override;
  bool FilterColorMatrixSaturate(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSaturation) override;
  bool FilterComponentTransfer(ISVGBuffer* aIn, ISVGBuffer* aOut, TSVGFilterFunctionType aFuncR,
                               const TSVGNumberArray& aTableR, double aSlopeR, double aInterceptR,
                               double aAmplitudeR, double aExponentR, double aOffsetR, TSVGFilterFunctionType aFuncG,
                               const TSVGNumberArray& aTableG, double aSlopeG, double aInterceptG,
                               double aAmplitudeG, double aExponentG, double aOffsetG, TSVGFilterFunctionType aFuncB,
                               const TSVGNumberArray& aTableB, double aSlopeB, double aInterceptB,
                               double aAmplitudeB, double aExponentB, double aOffsetB, TSVGFilterFunctionType aFuncA,
                               const TSVGNumberArray& aTableA, double aSlopeA, double aInterceptA,
                               double aAmplitudeA, double aExponentA, double aOffsetA) override;
  bool FilterComposite(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut, TSVGCompositeOperator aOperator,
                       double aK1, double aK2, double aK3, double aK4) override;
  bool FilterConvert(ISVGBuffer* aBuffer, TSVGColorSpace aColorSpace, bool aPremultiplied) override;
  bool FilterConvolveMatrix(ISVGBuffer* aIn, ISVGBuffer* aOut, int aKernelSizeX, int aKernelSizeY,
                            const TSVGNumberArray& aKernelMatrix, double aDivisor, double aBias,
                            const TSVGPoint& aOffset, TSVGEdgeMode aEdgeMode, bool aPreserveAlpha) override;
  bool FilterDisplacementMap(ISVGBuffer* aIn1, ISVGBuffer* aIn2, ISVGBuffer* aOut, double aScale,
                             TSVGColorComponent aXChannelSelect, TSVGColorComponent aYChannelSelect,
                             TSVGColorSpace aMapColorSpace = csLinear) override;
  bool FilterFlood(ISVGBuffer* aOut, TAlphaColor aColor) override;
  bool FilterGaussianBlur(ISVGBuffer* aIn, ISVGBuffer* aOut, double aRadiusX, double aRadiusY) override;
  bool FilterMorphology(ISVGBuffer* aIn, ISVGBuffer* aOut, TSVGMorphologyOperator aMode, int aWidth,
                        int aHeight) override;
  bool FilterDistantDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale, double aDiffuseConstant,
                                    double aAzimuth, double aElevation, TAlphaColor aColor) override;
  bool FilterDistantSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                     double aSpecularConstant, double aSpecularExponent, double aAzimuth,
                                     double aElevation, TAlphaColor aColor) override;
  bool FilterPointDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale, double aDiffuseConstant,
                                  const TSVGPoint3D& aLightPosition, TAlphaColor aColor) override;
  bool FilterPointSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale,
                                   double aSpecularConstant, double aSpecularExponent,
                                   const TSVGPoint3D& aLightPosition, TAlphaColor aColor) override;
  bool FilterSpotDiffuseLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale, double aDiffuseConstant,
                                 const TSVGPoint3D& aLightPosition, const TSVGPoint3D& aPointsAt, double aFocus,
                                 double aLimitingConeAngle, TAlphaColor aColor) override;
  bool FilterSpotSpecularLighting(ISVGBuffer* aIn, ISVGBuffer* aOut, double aSurfaceScale, double aSpecularConstant,
                                  double aSpecularExponent, const TSVGPoint3D& aLightPosition,
                                  const TSVGPoint3D& aPointsAt, double aFocus, double aLimitingConeAngle,
                                  TAlphaColor aColor) override;
  bool FilterTurbulence(ISVGBuffer* aOut, const TSVGRect& aSubRegion, const TSVGPoint& aBaseFrequency,
                        int aNumOctaves, int aSeed, bool aNoise, bool aStitchable, const TSVGMatrix& aMatrix) override;

  // Masks (ContextD2d3D11Masks.cpp).
  void AlphaMask(ISVGBuffer* aMask) override;
  void LuminanceToAlphaMask(ISVGBuffer* aDest, ISVGBuffer* aMask, TSVGColorSpace aColorSpace) override;

 protected:
  const TDirect3DClass& Direct3DClass() const override { return Class(); }
  // The device context, made on demand; null when the target is not one.
  d2d::ID2D1DeviceContext* DeviceContext();
  // A new device context of the family's Direct2D device (made first when
  // missing) as the target; raises when there is none.
  RefPtr<d2d::ID2D1DeviceContext> CreateTargetDeviceContext();
  // The steps EffectConvert chains.
  RefPtr<d2d::ID2D1Image> EffectColorManagement(d2d::ID2D1Image* aIn, d2d::D2D1_COLOR_SPACE aSrceColorSpace,
                                                d2d::D2D1_COLOR_SPACE aDestColorSpace,
                                                d2d::D2D1_ALPHA_MODE aSrceAlphaMode,
                                                d2d::D2D1_ALPHA_MODE aDestAlphaMode);
  RefPtr<d2d::ID2D1Image> EffectPremultiply(d2d::ID2D1Image* aIn);
  RefPtr<d2d::ID2D1Image> EffectUnPremultiply(d2d::ID2D1Image* aIn);

  TSVGColorSpace FColorSpace;
  bool FPremultiplied;
  RefPtr<TSVGBitmapD2d3D11> FBitmap;
};

}  // namespace vekt
