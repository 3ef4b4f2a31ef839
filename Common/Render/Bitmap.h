#pragma once
// The bitmap base class of every back end, the size limits that guard pixel
// allocations, a guard that pairs Map with Unmap, and the PNG writer that
// back-end bitmaps use for SaveToFile.

#include <memory>
#include <string>
#include <vector>

#include "Common/Core/IntfRender.h"
#include "Common/Render/MapData.h"

namespace vekt {

// Bitmaps and offscreen buffers never exceed these: a hostile document must
// not make the renderer allocate gigabytes.
inline constexpr int SVG_MaxBitmapSide = 16384;
inline constexpr int64_t SVG_MaxBitmapPixels = int64_t{1} << 28;

// Raises ESvgRcException when a bitmap of this size must not be allocated
// (negative, wider or higher than SVG_MaxBitmapSide, or more than
// SVG_MaxBitmapPixels in all). Zero sizes are allowed: they map nothing.
void SVGCheckBitmapSize(int64_t aWidth, int64_t aHeight);
// Size check above plus the caller memory a bitmap is created over: the
// stride (negative for bottom-up rows, aBuffer being the lowest address
// either way, as TSVGMapData lays them out) must be a whole number of
// pixels holding a full row, and |stride| * height bytes must fit in
// aBufferSize. Raises ESvgRcException otherwise, so a bitmap never reads
// past the caller's buffer.
void SVGCheckBitmapBuffer(int aWidth, int aHeight, int aStride, int aBufferSize, const void* aBuffer);

// Owns one map taken from a bitmap and gives it back to that same bitmap.
// Release() gives it back and lets errors pass; the destructor does the
// same for maps still held when an exception unwinds, swallowing a second
// error so that the first one reaches the caller.
class TSVGMapGuard {
 public:
  explicit TSVGMapGuard(ISVGBitmap* aOwner) noexcept : FOwner(aOwner) {}
  ~TSVGMapGuard();
  TSVGMapGuard(const TSVGMapGuard&) = delete;
  TSVGMapGuard& operator=(const TSVGMapGuard&) = delete;

  bool Map(TSVGMapAccess aAccess);
  // Buffers only: maps and converts to the given format.
  bool MapConvert(TSVGColorSpace aColorSpace, bool aPremultiplied, TSVGMapAccess aAccess);
  void Release();

  TSVGMapData& operator*() const noexcept { return *FData; }
  TSVGMapData* operator->() const noexcept { return FData.get(); }
  TSVGMapData* get() const noexcept { return FData.get(); }

 private:
  ISVGBitmap* FOwner;
  std::unique_ptr<TSVGMapData> FData;
};

// The base of every back-end bitmap. Map, Unmap, Draw and SaveToFile belong
// to the back end, which must keep this pixel access contract:
// - Map returns False (and leaves Data empty) when there is nothing to map
//   or the bitmap is already mapped; otherwise a map of all pixels in the
//   bitmap's colour space and premultiplication with the access asked for.
// - A map taken with maWrite starts cleared (transparent black): whoever
//   writes it owns every pixel, and stale or uninitialised memory never
//   leaks into the result.
// - Unmap writes the pixels back after maWrite or maReadWrite only; changes
//   to a maRead map never reach the bitmap.
class TSVGBaseBitmap : public TInterfacedObject, public virtual ISVGBitmap {
 public:
  // Copies aSrceRect of aSrce (clipped to both bitmaps) to this bitmap's
  // origin, converting to this bitmap's pixel format. A destination point
  // other than (0, 0) is not supported and raises.
  void CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) override;
  // Converts the pixels in place; nothing when the format already matches.
  virtual void Convert(TSVGColorSpace aColorSpace, bool aPremultiplied);
};

// The copy of TSVGBaseBitmap::CopyFrom with an explicit destination, for
// buffers that copy into the bitmap behind them.
void SVGCopyBitmap(ISVGBitmap* aDest, ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect);
// The pixels of a bitmap, top row first, in rows of aRowPixels (at least
// its width; the columns past it transparent), converted to aColorSpace and
// premultiplied as asked. Raises ESvgRcException when the bitmap cannot be
// read; empty for a bitmap of no pixels.
std::vector<uint8_t> SVGBitmapPixels(ISVGBitmap* aBitmap, int aRowPixels, TSVGColorSpace aColorSpace,
                                     bool aPremultiplied);
// Draws a bitmap into a render context of another back end: its pixels are
// copied into a bitmap the context makes, which draws them. Raises
// ESvgRcException when the pixels cannot be read or the context makes no
// bitmap it can draw.
void SVGDrawBitmapThrough(ISVGBitmap* aSource, ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect,
                          const TSVGRect& aDestRect, double aOpacity);
// Converts a bitmap's pixels in place through a read-write map.
void SVGConvertBitmap(ISVGBitmap* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied);

// Writes the map's logical area as an 8-bit RGBA PNG: sRGB, not
// premultiplied (colour bytes clamped to alpha first). The map itself is
// left as it is.
void SVGSaveMapDataToPNG(const TSVGMapData& aMap, TStream& aStream);
// Maps the bitmap for reading and writes it to a PNG file; a bitmap with
// nothing to map writes nothing.
void SVGSaveBitmapToPNG(ISVGBitmap* aBitmap, const std::string& aFilename);

}  // namespace vekt
