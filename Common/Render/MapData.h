#pragma once
// Pixel sources: a source read through a matrix (TSVGPixelBufferTransform),
// a single colour inside a rectangle (TSVGFloodBuffer) and a mapped 32-bit
// bitmap (TSVGMapData), plus the routines that convert, premultiply, mask
// and flood whole maps.

#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Core/Base.h"
#include "Common/Core/Enumerations.h"
#include "Common/Core/Types.h"
#include "Common/Render/PixelMath.h"

namespace vekt {

// One pointer per pixel row, top row first.
using TSVGPixelRecArray = std::vector<PSVGPixelRec>;

// A pixel source that consumers sample through FPixelOut at real-valued
// positions; FMatrix places the source in the consumer's space. FPixelOut
// starts as Bilinear; a subclass with its own sampler stores it with
// static_cast<TProcPixelOut>(&Subclass::Sampler).
class TSVGPixelBufferTransform {
 public:
  using TProcPixelOut = TSVGPixelRec (TSVGPixelBufferTransform::*)(double aX, double aY) const;

  TSVGPixelBufferTransform() noexcept;
  virtual ~TSVGPixelBufferTransform() = default;
  TSVGPixelBufferTransform(const TSVGPixelBufferTransform&) = delete;
  TSVGPixelBufferTransform& operator=(const TSVGPixelBufferTransform&) = delete;

  // Copies the matrix of another source.
  virtual void Assign(const TSVGPixelBufferTransform& aSource);
  virtual TAlphaColor GetPixel(int aX, int aY) const = 0;
  // Bilinear mix of the four pixels around (trunc(aX), trunc(aY)).
  virtual TSVGPixelRec Bilinear(double aX, double aY) const;
  virtual TSVGPixelRec NearestNeighbour(double aX, double aY) const;

  // The source's sampler.
  TSVGPixelRec PixelOut(double aX, double aY) const { return (this->*FPixelOut)(aX, aY); }
  const TSVGMatrix& GetMatrix() const noexcept { return FMatrix; }
  void SetMatrix(const TSVGMatrix& aMatrix) noexcept { FMatrix = aMatrix; }

 protected:
  TSVGMatrix FMatrix;
  TProcPixelOut FPixelOut;
};

// One colour inside a rectangle (left/top inclusive), transparent outside.
class TSVGFloodBuffer : public TSVGPixelBufferTransform {
 public:
  TSVGFloodBuffer(const TSVGRect& aBoundsRect, TAlphaColor aColor) noexcept;

  TAlphaColor GetPixel(int aX, int aY) const override;

 private:
  TSVGPixelRec FloodPixel(double aX, double aY) const;

  TSVGRect FBoundsRect;
  TAlphaColor FColor;
};

// A mapped 32-bit pixel map over caller memory or its own allocation.
//
// The actual width is |stride| / 4 and the actual height size / |stride|;
// the row table always runs top to bottom, also for bottom-up memory
// (negative stride). Kernels iterate the logical width and height, which
// are validated on construction not to exceed the actual size.
class TSVGMapData : public TSVGPixelBufferTransform {
 public:
  // Over caller memory, which the map does not own.
  TSVGMapData(void* aData, int aSize, int aStride, int aWidth, int aHeight, TSVGColorSpace aColorSpace,
              bool aPremultiplied, TSVGMapAccess aAccess);
  // Allocates aSize bytes (contents undefined) and owns them.
  TSVGMapData(int aSize, int aStride, int aWidth, int aHeight, TSVGColorSpace aColorSpace, bool aPremultiplied,
              TSVGMapAccess aAccess);
  ~TSVGMapData() override;

  // From another map: takes its layout, flags, access and matrix; copies its
  // pixels when it owns them, shares its memory otherwise. From any other
  // source only the matrix is taken.
  void Assign(const TSVGPixelBufferTransform& aSource) override;
  // 0 outside the actual size.
  TAlphaColor GetPixel(int aX, int aY) const override;
  virtual int GetHeight() const noexcept { return FHeight; }
  virtual int GetWidth() const noexcept { return FWidth; }

  void Fill(TAlphaColor aColor) noexcept;
  void Clear() noexcept;
  // Takes the source's layout, flags and pixels; both maps must have the
  // same byte size and actual height.
  void Copy(const TSVGMapData& aSource);
  // Raw copy of aSize bytes; size and stride must equal the map's.
  void Copy(const void* aData, int aSize, int aStride);
  std::unique_ptr<TSVGMapData> CreateCopy() const;
  // Converts the pixels in place to the colour space and premultiplied state.
  void Convert(TSVGColorSpace aColorSpace, bool aPremultiplied);
  // Every logical pixel (x, y) takes aSource's sampler at (x, y) mapped
  // through the inverse of aSource's matrix.
  void CopyTransform(const TSVGPixelBufferTransform& aSource);
  // True when every logical pixel has alpha 0.
  bool IsEmpty() const noexcept;
  // Reads every pixel of the row table (no effect; a probe for bad layouts).
  void Debug() const noexcept;

  int GetActualWidth() const noexcept;
  int GetActualHeight() const noexcept;
  TSVGColorSpace GetColorSpace() const noexcept { return FColorSpace; }
  bool GetPremultiplied() const noexcept { return FPremultiplied; }
  TSVGMapAccess GetAccess() const noexcept { return FAccess; }
  uint8_t* GetData() const noexcept { return FData; }
  int GetSize() const noexcept { return FSize; }
  int GetStride() const noexcept { return FStride; }
  bool GetOwnsData() const noexcept { return FOwnsData; }
  const TSVGPixelRecArray& GetRows() const noexcept { return FRows; }
  // Row aY (0 = top); aY must lie below the actual height.
  PSVGPixelRec Row(int aY) noexcept { return FRows[static_cast<size_t>(aY)]; }
  const TSVGPixelRec* Row(int aY) const noexcept { return FRows[static_cast<size_t>(aY)]; }

 protected:
  virtual void MapRows();

 private:
  void ReleaseData() noexcept;

  uint8_t* FData = nullptr;
  int FSize = 0;
  int FStride = 0;
  int FWidth = 0;
  int FHeight = 0;
  bool FPremultiplied = false;
  TSVGColorSpace FColorSpace = csSRGB;
  TSVGPixelRecArray FRows;
  bool FOwnsData = false;
  TSVGMapAccess FAccess = maRead;
};

// Whole-map routines; they iterate the logical size (B, G, R are the colour
// bytes).
void SVGPremultiply(TSVGMapData& aMap) noexcept;
// Colour bytes are clamped to alpha first, so the result never exceeds 255.
void SVGUnPremultiply(TSVGMapData& aMap) noexcept;
void SVGsRGBToLinear(TSVGMapData& aMap) noexcept;
void SVGLinearTosRGB(TSVGMapData& aMap) noexcept;
// Every byte of aMap times the mask's alpha (byte sizes must match; only
// the area both logical sizes cover is touched).
void SVGAlphaMask(TSVGMapData& aMap, const TSVGMapData& aMask);
// Every byte of aMap times the mask's luminance.
void SVGAlphLuminanceToAlphaMask(TSVGMapData& aMap, const TSVGMapData& aMask);
// One byte per pixel, 255 - alpha (or 255 - luminance); the row pitch of
// aPixels is |aStride| / 4 pixels.
std::vector<uint8_t> SVGCreateAlphaMask(const TSVGPixelRec* aPixels, int aWidth, int aHeight, int aStride);
std::vector<uint8_t> SVGCreateLuminanceToAlphaMask(const TSVGPixelRec* aPixels, int aWidth, int aHeight,
                                                   int aStride);
// Every pixel whose mask byte m is not 0 is scaled by 255 - m; the mask
// holds aWidth bytes per row.
void SVGApplyMask(TSVGPixelRec* aPixels, int aWidth, int aHeight, const uint8_t* aMask, int aStride);
// The rectangle (clipped to the logical size) takes the colour; everything
// else becomes 0.
void SVGFlood(TSVGMapData& aMap, const TRect& aRect, TAlphaColor aColor) noexcept;

}  // namespace vekt
