#pragma once
// The Direct2D context on the process-wide Direct3D 11 device (hardware,
// else WARP), and the engine bitmaps of this back end: one over any
// Direct2D image, one over a Direct2D 1.1 bitmap. The context is abstract:
// its targets (bitmap, command list, window) make the device context.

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

  // An image has no pixels to map.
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
