/*
 * Gives render tests a target whose pixels can be read back and whose calls can be counted. A
 * context forwards mapping and drawing to the bitmap it holds; a bitmap drawn onto a test context
 * calls back into that context, which walks the covered device pixels and blends each one. Filling
 * takes the same walk. Drawing and clearing write the pixel vector directly, so a map held for
 * writing must be unmapped first, or its write-back replaces what they drew.
 */
#pragma once
// A minimal software back end for the render tests: a bitmap over a plain
// pixel vector that maps copies (written back at Unmap after a write
// access), and a context over such a bitmap that fills axis-aligned
// rectangles in one colour and composes bitmaps with nearest sampling.
// Pixels are premultiplied sRGB unless a test asks otherwise.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Common/Core/GeomUtility.h"
#include "Common/Render/Bitmap.h"
#include "Common/Render/RenderContext.h"

namespace vekt::test {

class TTestRenderContext;

class TTestBitmap : public TSVGBaseBitmap {
 public:
  TTestBitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace = csSRGB, bool aPremultiplied = true)
      : FWidth(aWidth), FHeight(aHeight), FColorSpace(aColorSpace), FPremultiplied(aPremultiplied) {
    // Checked before the casts below, because a negative side turned into size_t becomes a huge
    // count. The product is formed in size_t so that it cannot overflow int.
    SVGCheckBitmapSize(aWidth, aHeight);
    FPixels.assign(static_cast<size_t>(aWidth) * static_cast<size_t>(aHeight), 0);
  }

  int GetWidth() override { return FWidth; }
  int GetHeight() override { return FHeight; }
  TSVGColorSpace GetColorSpace() override { return FColorSpace; }
  bool GetPremultiplied() override { return FPremultiplied; }

  // Hands out a separate copy of the pixels, one at a time: a second call before Unmap returns
  // false, and so does a bitmap with a zero side. On false, Data is left as it was and must not be
  // unmapped.
  bool Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) override {
    if (FMapped || FWidth == 0 || FHeight == 0) return false;
    const int stride = FWidth * 4;
    Data = std::make_unique<TSVGMapData>(stride * FHeight, stride, FWidth, FHeight, FColorSpace, FPremultiplied,
                                         aAccess);
    // Write-only access starts from a cleared map instead of the current pixels. Unmap copies back
    // the whole map, so a caller that sets only some pixels loses the old content of the others;
    // maReadWrite keeps it.
    if (aAccess == maWrite) {
      Data->Clear();
    } else {
      Data->Copy(FPixels.data(), stride * FHeight, stride);
    }
    FMapped = true;
    ++MapCount;
    return true;
  }

  void Unmap(std::unique_ptr<TSVGMapData>& Data) override {
    // An empty pointer ends nothing: a bitmap that is mapped stays mapped.
    if (!Data) return;
    // Changes made to a read-only map are dropped here; any other access writes every row back.
    if (Data->GetAccess() != maRead) {
      for (int y = 0; y < FHeight; ++y) {
        std::copy_n(Data->Row(y), FWidth, reinterpret_cast<TSVGPixelRec*>(&FPixels[static_cast<size_t>(y) * FWidth]));
      }
      // The caller may have converted the map while holding it, so the bitmap takes over the map's
      // format together with its pixels. Without this the new pixels would be read under the old
      // format.
      FColorSpace = Data->GetColorSpace();
      FPremultiplied = Data->GetPremultiplied();
      ++WriteBackCount;
    }
    FMapped = false;
    Data.reset();
  }

  void Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
            double aOpacity) override;

  void SaveToFile(const std::string& aFilename) override { SVGSaveBitmapToPNG(this, aFilename); }

  // Rows are packed without padding, so in a bitmap 4 wide the pixel at 1,2 has index 9. Neither
  // accessor checks its coordinates; the caller must stay inside the bitmap.
  uint32_t Pixel(int aX, int aY) const { return FPixels[static_cast<size_t>(aY) * FWidth + aX]; }
  void SetPixel(int aX, int aY, uint32_t aColor) { FPixels[static_cast<size_t>(aY) * FWidth + aX] = aColor; }
  void FillAll(uint32_t aColor) { std::fill(FPixels.begin(), FPixels.end(), aColor); }
  bool IsMapped() const { return FMapped; }

  // Counts successful Map calls, while WriteBackCount counts only the Unmap calls that stored
  // pixels. Comparing the two shows whether code under test mapped for reading or for writing.
  int MapCount = 0;
  int WriteBackCount = 0;

 private:
  int FWidth;
  int FHeight;
  TSVGColorSpace FColorSpace;
  bool FPremultiplied;
  bool FMapped = false;
  std::vector<uint32_t> FPixels;
};

class TTestRenderContext : public TSVGBaseRenderContext {
 public:
  // Without a bitmap the context stands for a window-like target.
  TTestRenderContext(int aWidth, int aHeight, TSVGColorSpace aColorSpace = csSRGB, bool aPremultiplied = true,
                     bool aWithBitmap = true)
      : FWidth(aWidth), FHeight(aHeight), FColorSpace(aColorSpace), FPremultiplied(aPremultiplied) {
    // With no bitmap, CheckValid and Map return false and the drawing calls change nothing, while
    // the size, colour space and alpha format are still answered from the fields.
    if (aWithBitmap) FBitmap = MakeRef<TTestBitmap>(aWidth, aHeight, aColorSpace, aPremultiplied);
  }

  TTestBitmap* Bits() const { return FBitmap.get(); }

  // The colour FillRect uses (straight ARGB).
  void SetFillColor(TAlphaColor aColor) { FFillColor = aColor; }

  TSVGPoint GetAbsoluteScale() override { return ScaleFromTransform(FMatrix); }
  TSVGPoint GetAbsoluteTrans() override { return {FMatrix.m31, FMatrix.m32}; }
  int GetBeginSceneCount() override { return FSceneCount; }
  RefPtr<ISVGBitmap> GetBitmap() override { return FBitmap; }
  TSVGBufferQuality GetBufferQuality() override { return FQuality; }
  // The bitmap is asked first because a write-back can change its format after construction;
  // FColorSpace then no longer matches. GetPremultiplied follows the same rule.
  TSVGColorSpace GetColorSpace() override { return FBitmap ? FBitmap->GetColorSpace() : FColorSpace; }
  double GetDPI() override { return 96; }
  int GetHeight() override { return FHeight; }
  TSVGMatrix GetMatrix() override { return FMatrix; }
  bool GetPremultiplied() override { return FBitmap ? FBitmap->GetPremultiplied() : FPremultiplied; }
  TSVGRenderContextType GetRenderContextType() override { return rcNone; }
  bool GetSupportsBitmapBrush() override { return false; }
  bool GetSupportsClipRect() override { return false; }
  int GetWidth() override { return FWidth; }
  void SetBufferQuality(TSVGBufferQuality aValue) override { FQuality = aValue; }
  void SetMatrix(const TSVGMatrix& aValue) override { FMatrix = aValue; }
  // The new matrix is the left operand and the current one the right. Matrix products do not
  // commute, so swapping them would change where nested transforms land.
  void MultiplyMatrix(const TSVGMatrix& aMatrix) override { FMatrix = TSVGMatrix::Multiply(aMatrix, FMatrix); }

  bool CheckValid() override { return FBitmap != nullptr; }
  void CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) override {
    if (FBitmap) FBitmap->CopyFrom(aSrce, aDestPoint, aSrceRect);
  }
  bool Map(std::unique_ptr<TSVGMapData>& Data, TSVGMapAccess aAccess) override {
    return FBitmap ? FBitmap->Map(Data, aAccess) : false;
  }
  void Unmap(std::unique_ptr<TSVGMapData>& Data) override {
    if (FBitmap) FBitmap->Unmap(Data);
  }
  void Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
            double aOpacity) override {
    if (FBitmap) FBitmap->Draw(aDestRC, aSrceRect, aDestRect, aOpacity);
  }

  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight) override {
    return CreateBitmap(aWidth, aHeight, GetColorSpace(), GetPremultiplied());
  }
  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                  bool aPremultiplied) override {
    return MakeRef<TTestBitmap>(aWidth, aHeight, aColorSpace, aPremultiplied);
  }
  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize, void* aBuffer) override {
    return CreateBitmap(aWidth, aHeight, aStride, aBufferSize, aBuffer, GetColorSpace(), GetPremultiplied());
  }
  // Copies the caller's pixels; the buffer is checked first so that a
  // short buffer raises instead of being read past its end.
  RefPtr<ISVGBitmap> CreateBitmap(int aWidth, int aHeight, int aStride, int aBufferSize, void* aBuffer,
                                  TSVGColorSpace aColorSpace, bool aPremultiplied) override {
    SVGCheckBitmapBuffer(aWidth, aHeight, aStride, aBufferSize, aBuffer);
    auto bitmap = MakeRef<TTestBitmap>(aWidth, aHeight, aColorSpace, aPremultiplied);
    // With a zero side there is no pixel to copy, so the source map is not built at all.
    if (aWidth == 0 || aHeight == 0) return bitmap;
    const TSVGMapData source(aBuffer, aBufferSize, aStride, aWidth, aHeight, aColorSpace, aPremultiplied, maRead);
    // Copied through Row because the caller's stride may be larger than aWidth * 4, while the
    // bitmap's own rows are packed.
    for (int y = 0; y < aHeight; ++y) {
      for (int x = 0; x < aWidth; ++x) bitmap->SetPixel(x, y, source.Row(y)[x].Color());
    }
    return bitmap;
  }
  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight) override {
    return CreateRenderContext(aWidth, aHeight, GetColorSpace(), GetPremultiplied());
  }
  RefPtr<ISVGRenderContext> CreateRenderContext(int aWidth, int aHeight, TSVGColorSpace aColorSpace,
                                                bool aPremultiplied) override {
    // Counted before the forced failure, so a test that sets FailCreateRenderContext can still see
    // how often a context was asked for.
    ++CreatedContexts;
    if (FailCreateRenderContext) return nullptr;
    auto rc = MakeRef<TTestRenderContext>(aWidth, aHeight, aColorSpace, aPremultiplied);
    rc->FailCreateRenderContext = FailCreateRenderContext;
    return rc;
  }
  RefPtr<ISVGRenderContext> CreateRenderContext(TStream*, TSVGMimeType) override { return nullptr; }

  void Clear(TAlphaColor aColor) override {
    // The colour arrives with straight alpha and must be converted to match the stored format.
    // This replaces every pixel; nothing is blended, and the matrix plays no part.
    if (FBitmap) FBitmap->FillAll(GetPremultiplied() ? PixelPremultiplyAlpha(aColor) : aColor);
  }
  bool BeginScene() override {
    // Only the outermost call starts a scene. If that start fails the count stays 0, so the caller
    // must not match it with EndScene.
    if (FSceneCount == 0 && !DoBeginScene()) return false;
    ++FSceneCount;
    return true;
  }
  bool EndScene() override {
    // DoEndScene runs only when the count is about to drop from 1 to 0, and its result 0 means
    // success. Two begins and two ends give counts 1, 2, 1, 0, with the real end on the last call.
    // A surplus call returns true and leaves the count at 0.
    const bool ended = FSceneCount != 1 || DoEndScene() == 0;
    if (FSceneCount > 0) --FSceneCount;
    return ended;
  }
  void PushClipRect(const TSVGRect&) override {}
  void PopClipRect() override {}
  void ApplyFill(ISVGBrush*, double aFillOpacity, double aOpacity, TSVGFillRule) override {
    // The brush is ignored; the colour comes from SetFillColor. Only the product of both opacities
    // is kept, so 0.5 and 0.5 give 0.25, and it holds for later fills until the next ApplyFill.
    FFillOpacity = aFillOpacity * aOpacity;
  }
  using TSVGBaseRenderContext::ApplyStroke;
  void ApplyStroke(ISVGBrush*, double aStrokeThickness, double aStrokeOpacity, double aOpacity, TSVGStrokeCap,
                   TSVGStrokeJoin, double aStrokeMiterLimit, const TSVGDimArray& aDashArray,
                   double aDashOffset) override {
    // Strokes are recorded, not drawn. Of the dash array only the length is kept, so a test cannot
    // compare single dashes.
    LastStroke = {aStrokeThickness, aStrokeOpacity * aOpacity, aStrokeMiterLimit, aDashArray.size(), aDashOffset};
  }

  // Fills the device pixels whose centres lie in the transformed rectangle
  // (its bounding box) with the fill colour, source-over.
  void FillRect(const TSVGRect& ARect) override {
    const TSVGRect device = TransformRect(ARect, FMatrix);
    // The opacity goes in before premultiplying, so the colour channels are scaled by the final
    // alpha as BlendPixel expects. Doing it once here saves the work per pixel.
    const TSVGPixelRec color = SVGPixelRec(PixelPremultiplyAlpha(SVGMakeColor(FFillColor, FFillOpacity)));
    ForDevicePixels(device, [&](int x, int y, double, double) { BlendPixel(x, y, color); });
  }
  void DrawRect(const TSVGRect&) override {}
  void DrawRect(const TSVGRect&, double, double) override {}
  // The two extra numbers are ignored, so this covers the same pixels as the plain rectangle.
  void FillRect(const TSVGRect& ARect, double, double) override { FillRect(ARect); }
  void DrawCircle(double, double, double) override {}
  void FillCircle(double, double, double) override {}
  void DrawEllipse(double, double, double, double) override {}
  void FillEllipse(double, double, double, double) override {}
  void DrawLine(double, double, double, double) override {}
  void DrawPath(ISVGPathData*) override {}
  void DrawPath(ISVGPathDataList*) override {}
  void FillPath(ISVGPathData*) override {}
  void FillPath(ISVGPathDataList*) override {}

  // Composes aSrce's pixels (aSrceRect) into the transformed aDestRect with
  // nearest sampling and the opacity, source-over; both premultiplied.
  void ComposeBitmap(TTestBitmap& aSrce, const TSVGRect& aSrceRect, const TSVGRect& aDestRect, double aOpacity) {
    // Counts calls, including those that return below without touching a pixel.
    ++ComposeCount;
    const TSVGRect device = TransformRect(aDestRect, FMatrix);
    // An empty target would make the divisions below divide by zero.
    if (device.IsEmpty()) return;
    // Source units per device pixel. A source 2 wide drawn 4 wide gives 0.5, so the centres 0.5,
    // 1.5, 2.5 and 3.5 land at 0.25, 0.75, 1.25 and 1.75 and read source columns 0, 0, 1 and 1.
    const double scaleX = aSrceRect.GetWidth() / device.GetWidth();
    const double scaleY = aSrceRect.GetHeight() / device.GetHeight();
    ForDevicePixels(device, [&](int x, int y, double cx, double cy) {
      const int sx = static_cast<int>(std::floor(aSrceRect.Left + (cx - device.Left) * scaleX));
      const int sy = static_cast<int>(std::floor(aSrceRect.Top + (cy - device.Top) * scaleY));
      // A source rectangle may reach past the bitmap, and Pixel does no checking. Such samples are
      // skipped and leave the target pixel unchanged.
      if (sx < 0 || sy < 0 || sx >= aSrce.GetWidth() || sy >= aSrce.GetHeight()) return;
      TSVGPixelRec p = SVGPixelRec(aSrce.Pixel(sx, sy));
      // The opacity scales colour as well as alpha, which keeps the pixel premultiplied.
      p.B = ClampToByte(p.B * aOpacity);
      p.G = ClampToByte(p.G * aOpacity);
      p.R = ClampToByte(p.R * aOpacity);
      p.A = ClampToByte(p.A * aOpacity);
      BlendPixel(x, y, p);
    });
  }

  struct TStrokeRecord {
    double Thickness = 0;
    double Opacity = 0;
    double MiterLimit = 0;
    // The dash defaults differ from a stroke recorded with no dashes and offset 0, so an untouched
    // record can be told from a plain stroke.
    size_t DashCount = 99;
    double DashOffset = -1;
    bool operator==(const TStrokeRecord&) const = default;
  };
  TStrokeRecord LastStroke;
  int CreatedContexts = 0;
  int ComposeCount = 0;
  bool FailCreateRenderContext = false;

 private:
  // Calls op with the index and centre of each device pixel whose centre lies in the rectangle,
  // clipped to the context. The clipping is what lets BlendPixel access the bitmap unchecked.
  template <class Op>
  void ForDevicePixels(const TSVGRect& aDevice, Op op) {
    if (!FBitmap) return;
    // A pixel counts when Left <= x + 0.5 < Right. From 0.5 to 2.5 the bounds become 0 and 2, so
    // pixels 0 and 1 are visited and pixel 2, centred on the right edge, is not. Adjoining
    // rectangles therefore never blend the same pixel twice.
    const int x0 = std::max(0, static_cast<int>(std::ceil(aDevice.Left - 0.5)));
    const int y0 = std::max(0, static_cast<int>(std::ceil(aDevice.Top - 0.5)));
    const int x1 = std::min(FWidth, static_cast<int>(std::ceil(aDevice.Right - 0.5)));
    const int y1 = std::min(FHeight, static_cast<int>(std::ceil(aDevice.Bottom - 0.5)));
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) op(x, y, x + 0.5, y + 0.5);
    }
  }

  void BlendPixel(int aX, int aY, const TSVGPixelRec& aSrce) {
    TSVGPixelRec d = SVGPixelRec(FBitmap->Pixel(aX, aY));
    // Source-over for premultiplied pixels: an opaque source replaces the target, a fully
    // transparent one leaves it. Alpha 128 with channel 128 over 255 gives 128 + 127 = 255. The
    // sum fits a byte only while no source channel exceeds its alpha.
    const unsigned inv = 255u - aSrce.A;
    d.B = static_cast<uint8_t>(aSrce.B + FastDivideBy255(d.B * inv));
    d.G = static_cast<uint8_t>(aSrce.G + FastDivideBy255(d.G * inv));
    d.R = static_cast<uint8_t>(aSrce.R + FastDivideBy255(d.R * inv));
    d.A = static_cast<uint8_t>(aSrce.A + FastDivideBy255(d.A * inv));
    FBitmap->SetPixel(aX, aY, SVGPixelColor(d));
  }

  int FWidth;
  int FHeight;
  TSVGColorSpace FColorSpace;
  bool FPremultiplied;
  RefPtr<TTestBitmap> FBitmap;
  TSVGMatrix FMatrix = TSVGMatrix::CreateIdentity();
  int FSceneCount = 0;
  TSVGBufferQuality FQuality = bqHighQuality;
  TAlphaColor FFillColor = 0xFF000000;
  double FFillOpacity = 1;
};

// Defined after the context class because the cast and the call need its full definition. For any
// other kind of context, or a null one, the cast yields null and nothing is drawn.
inline void TTestBitmap::Draw(ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect, const TSVGRect& aDestRect,
                              double aOpacity) {
  if (auto* rc = dynamic_cast<TTestRenderContext*>(aDestRC)) rc->ComposeBitmap(*this, aSrceRect, aDestRect, aOpacity);
}

}  // namespace vekt::test
