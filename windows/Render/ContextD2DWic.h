#pragma once
// The software variant of the Direct2D back end: a render target on an
// imaging bitmap whose pixels the CPU can lock, convert, copy and save, and
// the engine bitmap over such a bitmap.

#include "windows/Render/ContextD2D.h"

namespace vekt {

class TSVGBitmapD2dWic : public TSVGBaseBitmap, public virtual ISVGBitmapD2dWic {
 public:
  TSVGBitmapD2dWic(d2d::IWICBitmap* aWICBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied);

  int GetWidth() override { return FWidth; }
  int GetHeight() override { return FHeight; }
  TSVGColorSpace GetColorSpace() override { return FColorSpace; }
  bool GetPremultiplied() override { return FPremultiplied; }
  RefPtr<d2d::IWICBitmap> GetWICBitmap() override { return FWICBitmap; }

  bool Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) override;
  void Unmap(std::unique_ptr<TSVGMapData>& Data) override;
  void CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) override;
  void Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
            double aOpacity) override;
  // The encoder follows the file name's extension.
  void SaveToFile(const std::string& aFilename) override;
  // Raises "Unsupported format" for types without an encoder.
  void SaveToIStream(d2d::IWICStream* aStream, TSVGMimeType aMimeType);

 private:
  RefPtr<d2d::IWICBitmap> FWICBitmap;
  RefPtr<d2d::IWICBitmapLock> FWICLock;
  int FWidth = 0;
  int FHeight = 0;
  TSVGColorSpace FColorSpace;
  bool FPremultiplied;
  uint32_t FBufferSize = 0;
  uint32_t FStride = 0;
  uint8_t* FLockedData = nullptr;
};

class TSVGContextD2dWic : public TSVGContextD2D, public virtual ISVGBitmapD2dWic {
 public:
  TSVGContextD2dWic(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied, double aDPIX,
                    double aDPIY, TSVGBufferQuality aQuality);
  TSVGContextD2dWic(d2d::IWICBitmap* aWICBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied,
                    TSVGBufferQuality aQuality);
  TSVGContextD2dWic(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied,
                    TSVGBufferQuality aQuality);

  static TSVGRenderContextCapabilities Capabilities() { return {rccClipRect, rccDrawText}; }
  // True when an imaging bitmap and a render target on it can be made.
  static bool IsSupported();

  RefPtr<ISVGBitmap> GetBitmap() override;
  // On the target, made on demand.
  void GetHDC() override;
  TSVGColorSpace GetColorSpace() override;
  bool GetPremultiplied() override;
  RefPtr<d2d::IWICBitmap> GetWICBitmap() override;
  void CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) override;
  void Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
            double aOpacity) override;

  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight) override;
  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied) override;
  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize, void* aBuffer) override;
  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize, void* aBuffer,
                                  TSVGColorSpace aColorSpace, bool aPremultiplied) override;
  RefPtr<ISVGBitmap> CreateBitmap(TStream& aStream, TSVGMimeType aMimeType);
  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight) override;
  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                bool aPremultiplied) override;
  // The decoded image as a new context of its size; empty for no image.
  RefPtr<ISVGRenderContext> CreateRenderContext(TStream* aStream, TSVGMimeType aMimeType) override;
  RefPtr<d2d::ID2D1Bitmap> CreateBitmapFromWicBitmap(d2d::IWICBitmap* aWICBitmap);

  // Keeps this context's pixels scaled by the mask's alpha.
  void AlphaMask(ISVGBuffer* aMask) override;

  void CreateResources() override;
  void DisposeResources() override;

 protected:
  bool DoMap(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) override;
  void DoUnmap(std::unique_ptr<TSVGMapData>& Data) override;

 private:
  RefPtr<TSVGBitmapD2dWic> MakeBitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied);

  RefPtr<TSVGBitmapD2dWic> FBitmap;
  TSVGColorSpace FColorSpace;
  bool FPremultiplied;
};

}  // namespace vekt
