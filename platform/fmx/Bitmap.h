#pragma once
// The toolkit's bitmaps: TBitmapSurface, plain pixels that codecs read and
// write, and TBitmap, pixels with a canvas that draws on them. Both hold
// premultiplied B, G, R, A bytes, rows top down without padding.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fmx/Types.h"
#include "platform/rtl/Stream.h"

namespace vekt::platform::fmx {

class TCanvas;

// Largest bitmap: per side and in all (the limits of the raw codecs).
inline constexpr int kMaxBitmapSide = 32768;
inline constexpr int64_t kMaxBitmapPixels = int64_t{1} << 28;

// Raises rtl::EArgumentException "Bitmap size too big." for sizes past the
// limits above or negative.
void CheckBitmapSize(int64_t aWidth, int64_t aHeight);

class TBitmapSurface {
 public:
  // Clears to transparent; raises for sizes past the limits.
  void SetSize(int aWidth, int aHeight);
  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }
  int Pitch() const noexcept { return FWidth * 4; }
  uint8_t* Scanline(int aY) noexcept { return FPixels.data() + static_cast<size_t>(aY) * Pitch(); }
  const uint8_t* Scanline(int aY) const noexcept { return FPixels.data() + static_cast<size_t>(aY) * Pitch(); }
  uint8_t* Bits() noexcept { return FPixels.data(); }
  const uint8_t* Bits() const noexcept { return FPixels.data(); }

 private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<uint8_t> FPixels;
};

enum class TMapAccess : uint8_t { Read, Write, ReadWrite };

// One open mapping of a bitmap's pixels.
struct TBitmapData {
  uint8_t* Data = nullptr;
  int Pitch = 0;
  int Width = 0;
  int Height = 0;
  TMapAccess Access = TMapAccess::Read;
};

class TBitmap {
 public:
  TBitmap();
  TBitmap(int aWidth, int aHeight);
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }
  bool IsEmpty() const noexcept { return FWidth == 0 || FHeight == 0; }
  // Resizes and clears to transparent (also at the same size); raises for
  // sizes past the limits. Refused while mapped or in a scene.
  void SetSize(int aWidth, int aHeight);
  float BitmapScale() const noexcept { return FBitmapScale; }
  // Scales that are not positive and finite are ignored.
  void SetBitmapScale(float aScale) noexcept;
  // The canvas drawing on this bitmap, made on first use.
  TCanvas& Canvas();

  // False when already mapped or empty. A write map shows the pixels as
  // they are; the caller writes what it wants kept.
  bool Map(TMapAccess aAccess, TBitmapData& aData);
  // Closes the open mapping; data that is not the open mapping is ignored.
  void Unmap(TBitmapData& aData);
  bool IsMapped() const noexcept { return FMapped; }

  // Copies the pixels of aSource's rectangle (clipped to both bitmaps) to
  // (aX, aY), replacing what was there.
  void CopyFromBitmap(const TBitmap& aSource, const TRectF& aSourceRect, int aX, int aY);
  void Assign(const TBitmapSurface& aSurface);
  void AssignTo(TBitmapSurface& aSurface) const;
  void Clear(TAlphaColor aColor);
  // Straight ARGB of one pixel (0 outside).
  TAlphaColor Pixel(int aX, int aY) const;

  // Through the codec manager: the format by content when loading, by the
  // file's extension when saving. Raise rtl::Exception on failure.
  void LoadFromFile(const std::string& aFileName);
  void LoadFromStream(rtl::TStream& aStream);
  void SaveToFile(const std::string& aFileName) const;

  // The image surface over the pixels (cairo's premultiplied ARGB32).
  cairo_surface_t* Surface() const noexcept { return FSurface; }

 private:
  void Release() noexcept;

  int FWidth = 0;
  int FHeight = 0;
  float FBitmapScale = 1;
  cairo_surface_t* FSurface = nullptr;
  std::unique_ptr<TCanvas> FCanvas;
  bool FMapped = false;
  uint8_t* FMappedData = nullptr;
};

// Premultiplies straight B, G, R, A bytes in place, and the reverse.
void PremultiplyRow(uint8_t* aPixels, int aCount) noexcept;
void UnpremultiplyRow(uint8_t* aPixels, int aCount) noexcept;

}  // namespace vekt::platform::fmx
