#pragma once
// The offscreen Direct3D 11 context: it draws into a target bitmap and
// keeps CPU copies so the engine's software pixel operations can map it (a
// CPU-readable bitmap to read through, a dynamic texture shared with a
// bitmap to write through). Every offscreen buffer of the family is one.

#include "windows/Render/ContextD2d3D11.h"

namespace vekt {

class TSVGContextD2d3D11Bitmap : public TSVGContextD2d3D11 {
 public:
  TSVGContextD2d3D11Bitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied, double aDPIX,
                           double aDPIY, TSVGBufferQuality aQuality, TSVGTextFormattingOptions aTextFormattingOptions);
  TSVGContextD2d3D11Bitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied,
                           TSVGBufferQuality aQuality, TSVGTextFormattingOptions aTextFormattingOptions);
  ~TSVGContextD2d3D11Bitmap() override;

  RefPtr<d2d::ID2D1Bitmap1> GetID2D1Bitmap() override;
  RefPtr<d2d::ID2D1Image> GetID2D1Image() override;
  // aBitmap's CopyFromBitmap of the whole target; the result is ignored.
  void CopyToBitmap(d2d::ID2D1Bitmap* aBitmap);

  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight) override;
  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                bool aPremultiplied) override;
  // The decoded image as a new bitmap context of its pixel size.
  RefPtr<ISVGRenderContext> CreateRenderContext(TStream* aStream, TSVGMimeType aMimeType) override;

  void CreateResources() override;
  void DisposeResources() override;

 protected:
  // The staging texture's memory, holding the target's pixels for maRead
  // and maReadWrite; for maWrite as it was left (not cleared).
  bool DoMap(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) override;
  // Writes maWrite and maReadWrite maps back into the target.
  void DoUnmap(std::unique_ptr<TSVGMapData>& Data) override;
  const RefPtr<d2d::ID2D1Bitmap1>& GetCPUReadBitmap() const { return FCPUReadBitmap; }

 private:
  RefPtr<d2d::ID2D1Bitmap1> FDestBitmap;
  RefPtr<d2d::ID2D1Bitmap1> FCPUReadBitmap;
  RefPtr<d3d11::ID3D11Texture2D> FCPUWriteBuffer;
  RefPtr<d2d::ID2D1Bitmap1> FCPUWriteBitmap;
};

// Creates the decoded picture's bitmap context for any context of the
// family: shared by the bitmap and the command-list contexts.
RefPtr<ISVGRenderContext> SVGDecodeToD2d3D11Bitmap(TSVGContextD2D& aDecoder, TStream* aStream,
                                                   TSVGMimeType aMimeType, TSVGBufferQuality aQuality);

}  // namespace vekt
