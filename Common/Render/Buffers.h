#pragma once
// Offscreen buffers: groups with opacity, clip paths, masks and filters are
// drawn into them and composed back into the buffer below.
//
// The bottom render buffer wraps the target context; each pushed buffer is
// created from the one below it and covers an area in that buffer's device
// pixels (its destination rectangle). Pixels (a bitmap or a private render
// context) are created on first use, so buffers of elements that draw
// nothing cost no pixel memory.
//
// Interface identity: a render buffer is also an ISVGBuffer, and asking any
// buffer for ISVGRenderBuffer (Supports / dynamic_cast) answers with its
// render-buffer face when it has one. So a CreateCopy of a render buffer,
// returned as ISVGBuffer, can be pushed again as an ISVGRenderBuffer; a
// bitmap buffer answers only as a plain buffer.

#include "Common/Core/IntfRender.h"
#include "Common/Render/Bitmap.h"

namespace vekt {

class TSVGBuffer : public TSVGBaseBitmap, public virtual ISVGBuffer {
 public:
  // The bottom buffer over a target context: its whole area, its format
  // and its absolute scale; no parent and no destination context.
  explicit TSVGBuffer(ISVGRenderContext* aRenderContext);
  // A buffer covering all of aDestBuffer.
  explicit TSVGBuffer(ISVGRenderBuffer* aDestBuffer);
  // A buffer over aBoundsRect (user units under the destination context's
  // current matrix), rounded outwards to whole device pixels and, with
  // aClipping, clipped to the parent. Raises ESvgRcException when the area
  // exceeds the bitmap size limits.
  TSVGBuffer(ISVGRenderBuffer* aDestBuffer, const TSVGRect& aBoundsRect, TSVGColorSpace aColorSpace,
             bool aPremultiplied, bool aClipping);

  int GetWidth() override;
  int GetHeight() override;
  TSVGColorSpace GetColorSpace() override { return FColorSpace; }
  bool GetPremultiplied() override { return FPremultiplied; }
  void CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) override;
  void Convert(TSVGColorSpace aColorSpace, bool aPremultiplied) override;
  // Maps through the bitmap; False for an empty buffer. A map taken with
  // maWrite is handed out cleared whatever the bitmap delivered.
  bool Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) override;
  void Unmap(std::unique_ptr<TSVGMapData>& Data) override;
  void Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
            double aOpacity) override;
  void SaveToFile(const std::string& aFilename) override;

  TSVGRect GetAbsRect() override;
  double GetBufferScaleX() override { return FBufferScale.X; }
  double GetBufferScaleXY() override;
  double GetBufferScaleY() override { return FBufferScale.Y; }
  TSVGRect GetDestRect() override { return FDestRoundRect; }
  bool GetIsEmpty() override;
  RefPtr<ISVGBuffer> GetParentBuffer() override;
  TSVGRect GetSrceRect() override { return FSrceRect; }
  void SetColorSpace(TSVGColorSpace aColorSpace) override { FColorSpace = aColorSpace; }
  void SetPremultiplied(bool aPremultiplied) override { FPremultiplied = aPremultiplied; }
  void SetDestRect(const TSVGRect& aRect) override { FDestRoundRect = aRect; }
  void SetSrceRect(const TSVGRect& aRect) override { FSrceRect = aRect; }
  void Fill(TAlphaColor aColor) override;
  bool MapConvert(std::unique_ptr<TSVGMapData>& Data, TSVGColorSpace aColorSpace, bool aPremultiplied,
                  TSVGMapAccess aAccess) override;
  void DrawBuffer(ISVGRenderBuffer* aDestBuffer, double aOpacity) override;
  void DrawBuffer(ISVGRenderBuffer* aDestBuffer, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                  double aOpacity) override;
  void Apply(double aOpacity) override;

  // Takes format, destination context, parent, scale and rectangles of
  // another buffer, never its pixels.
  virtual void Assign(const TSVGBuffer& Source);

  // The unrounded requested area in the destination's device pixels.
  const TSVGRect& GetDestRectUnrounded() const noexcept { return FDestRect; }
  const RefPtr<ISVGRenderContext>& GetDestContext() const noexcept { return FDestContext; }

 protected:
  TSVGBuffer() = default;

  bool FPremultiplied = true;
  TSVGColorSpace FColorSpace = csSRGB;
  RefPtr<ISVGRenderContext> FDestContext;
  RefPtr<ISVGRenderBuffer> FParentBuffer;
  TSVGPoint FBufferScale{1, 1};
  TSVGRect FSrceRect;
  TSVGRect FDestRect;
  TSVGRect FDestRoundRect;
};

// An area backed by a plain back-end bitmap (intermediate filter results).
class TSVGBitmapBuffer : public TSVGBuffer, public virtual ISVGBitmapBuffer {
 public:
  TSVGBitmapBuffer(ISVGRenderBuffer* aDestBuffer, const TSVGRect& aBoundsRect, TSVGColorSpace aColorSpace,
                   bool aPremultiplied, bool aClipping);

  int GetWidth() override;
  int GetHeight() override;
  // Created by the destination context on first use; none for a buffer
  // without pixels.
  RefPtr<ISVGBitmap> GetBitmap() override;
  void SetBitmap(ISVGBitmap* aBitmap) override { FBitmap = aBitmap; }
  RefPtr<ISVGBuffer> CreateCopy(bool aCopyData) override;

 protected:
  TSVGBitmapBuffer() = default;

  RefPtr<ISVGBitmap> FBitmap;
};

// An area backed by a private render context that the element tree draws
// into in user units; the bottom buffer's context is the target itself.
class TSVGRenderBuffer : public TSVGBuffer, public virtual ISVGRenderBuffer {
 public:
  explicit TSVGRenderBuffer(ISVGRenderContext* aRenderContext);
  TSVGRenderBuffer(ISVGRenderBuffer* aDestBuffer, const TSVGRect& aBoundsRect, TSVGColorSpace aColorSpace,
                   bool aPremultiplied, bool aClipping);

  int GetWidth() override;
  int GetHeight() override;
  RefPtr<ISVGBitmap> GetBitmap() override;
  void SetBitmap(ISVGBitmap*) override {}
  RefPtr<ISVGBuffer> CreateCopy(bool aCopyData) override;

  TSVGMatrix GetAbsMatrix() override;
  TSVGMatrix GetMatrix() override;
  // Created on first use with the destination context's current matrix,
  // moved so that user coordinates land in this buffer's own pixels.
  RefPtr<ISVGRenderContext> GetRC() override;
  void SetMatrix(const TSVGMatrix& aMatrix) override;
  RefPtr<ISVGBitmapBuffer> CreateBitmapBuffer(const TSVGRect& aRect, bool aClipping) override;
  bool BeginScene() override;
  bool EndScene() override;
  // Fills the whole buffer with one ARGB colour when it has a context.
  void Clear(TAlphaColor aColor);

 protected:
  TSVGRenderBuffer() = default;

  RefPtr<ISVGRenderContext> FRC;
};

}  // namespace vekt
