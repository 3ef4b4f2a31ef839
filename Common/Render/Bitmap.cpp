/*
 * Checks bitmap sizes and buffers, reads pixels out of mapped bitmaps, and copies, converts,
 * redraws and PNG-encodes them. Access to a bitmap's pixels goes through a TSVGMapGuard: map, work
 * on the mapped data, then call Release, with the destructor as the fallback when an exception
 * cuts that short. The packed copies made for redrawing and for PNG output are wrapped in a
 * TSVGMapData of their own, so the colour conversion there runs on the copy. Size or buffer errors
 * throw ESvgRcException, while several of the copy and convert functions return quietly on a null
 * bitmap or a failed mapping.
 */
#include "Common/Render/Bitmap.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "Common/Core/Exceptions.h"
#include "platform/rtl/Format.h"

namespace vekt {

using platform::rtl::Format;

// Zero sides pass; callers that need pixels test for them separately.
void SVGCheckBitmapSize(int64_t aWidth, int64_t aHeight) {
  if (aWidth < 0 || aHeight < 0) {
    throw ESvgRcException(Format("Invalid bitmap size %d x %d.", {aWidth, aHeight}));
  }
  // The side tests come first, so the product is formed only for sides already within the limit.
  if (aWidth > SVG_MaxBitmapSide || aHeight > SVG_MaxBitmapSide || aWidth * aHeight > SVG_MaxBitmapPixels) {
    throw ESvgRcException(Format("Bitmap size %d x %d exceeds the limit of %d pixels per side and %d pixels.",
                                 {aWidth, aHeight, SVG_MaxBitmapSide, SVG_MaxBitmapPixels}));
  }
}

// An empty bitmap is accepted with any stride and buffer, even a null one, since no pixel of it is
// ever addressed.
void SVGCheckBitmapBuffer(int aWidth, int aHeight, int aStride, int aBufferSize, const void* aBuffer) {
  SVGCheckBitmapSize(aWidth, aHeight);
  if (aWidth == 0 || aHeight == 0) return;
  if (aBuffer == nullptr) throw ESvgRcException("Bitmap buffer is missing.");
  // Widened before negating, because the smallest int has no positive counterpart in int.
  const int64_t stride = aStride < 0 ? -int64_t{aStride} : int64_t{aStride};
  // Rows are whole 4-byte pixels: a width of 3 needs a stride of at least 12 either way, and 14 is
  // refused as no multiple of 4.
  if (stride % 4 != 0 || stride < int64_t{aWidth} * 4) {
    throw ESvgRcException(Format("Bitmap stride %d does not hold a row of %d pixels.", {aStride, aWidth}));
  }
  // The last row counts with its padding too: 3 x 2 pixels at stride -16 need 32 bytes, not 28.
  const int64_t needed = stride * aHeight;
  if (aBufferSize < 0 || needed > aBufferSize) {
    throw ESvgRcException(
        Format("Bitmap buffer of %d bytes is too small for %d x %d pixels.", {aBufferSize, aWidth, aHeight}));
  }
}

// TSVGMapGuard

TSVGMapGuard::~TSVGMapGuard() {
  // Release() leaves FData null, so a mapping given back there is not unmapped a second time.
  if (!FData) return;
  try {
    FOwner->Unmap(FData);
  } catch (...) {
    // Only reached while another exception unwinds (Release() runs on the
    // normal path); that first error is the one the caller must see.
  }
}

bool TSVGMapGuard::Map(TSVGMapAccess aAccess) {
  if (FOwner == nullptr) return false;
  if (!FOwner->Map(FData, aAccess)) {
    // A failed mapping leaves the guard empty, so neither Release() nor the destructor unmaps
    // anything.
    FData.reset();
    return false;
  }
  return FData != nullptr;
}

bool TSVGMapGuard::MapConvert(TSVGColorSpace aColorSpace, bool aPremultiplied, TSVGMapAccess aAccess) {
  if (FOwner == nullptr) return false;
  // A buffer does the mapping and conversion in one call of its own; other bitmaps are mapped
  // first and their mapped data is converted afterwards.
  auto* buffer = dynamic_cast<ISVGBuffer*>(FOwner);
  if (buffer != nullptr) {
    if (!buffer->MapConvert(FData, aColorSpace, aPremultiplied, aAccess)) {
      FData.reset();
      return false;
    }
    return FData != nullptr;
  }
  if (!Map(aAccess)) return false;
  FData->Convert(aColorSpace, aPremultiplied);
  return true;
}

void TSVGMapGuard::Release() {
  // An exception from Unmap reaches the caller here, whereas the destructor swallows it, so code
  // that must learn of a failed unmap has to call this on its normal path.
  if (FData) FOwner->Unmap(FData);
  FData.reset();
}

// Copy and conversion

std::vector<uint8_t> SVGBitmapPixels(ISVGBitmap* aBitmap, int aRowPixels, TSVGColorSpace aColorSpace,
                                     bool aPremultiplied) {
  const int width = aBitmap->GetWidth(), height = aBitmap->GetHeight();
  // Rows may be wider than the bitmap but not narrower; the result is empty for a narrower row or
  // an empty bitmap.
  if (width <= 0 || height <= 0 || aRowPixels < width) return {};
  SVGCheckBitmapSize(aRowPixels, height);
  const size_t rowBytes = static_cast<size_t>(aRowPixels) * 4;
  // Zero-filled, so columns beyond the bitmap and rows the mapping does not supply stay
  // transparent.
  std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(height), 0);
  TSVGMapGuard map(aBitmap);
  if (!map.Map(maRead)) throw ESvgRcException("Cannot read the pixels of the bitmap.");
  const size_t pitch = static_cast<size_t>(std::abs(map->GetStride()));
  const int rows = std::min(height, map->GetActualHeight());
  const size_t columnBytes = static_cast<size_t>(std::min(width, map->GetActualWidth())) * 4;
  // Copies only when the mapped size covers all the rows read; otherwise the pixels stay zero.
  if (rows > 0 && columnBytes <= pitch && pitch * static_cast<size_t>(rows) <= static_cast<size_t>(map->GetSize())) {
    // Bottom-up rows (a negative stride) start at the last row of memory.
    for (int y = 0; y < rows; ++y) {
      // The result is always top-down: with 3 rows and a negative stride, y = 0 reads memory row 2
      // and y = 2 reads row 0.
      const size_t row = map->GetStride() < 0 ? static_cast<size_t>(rows - 1 - y) : static_cast<size_t>(y);
      std::memcpy(pixels.data() + static_cast<size_t>(y) * rowBytes, map->GetData() + row * pitch, columnBytes);
    }
  }
  // Read before Release(), which drops the mapped data these values come from.
  const TSVGColorSpace colorSpace = map->GetColorSpace();
  const bool premultiplied = map->GetPremultiplied();
  map.Release();
  TSVGMapData converted(pixels.data(), static_cast<int>(pixels.size()), static_cast<int>(rowBytes), aRowPixels, height,
                        colorSpace, premultiplied, maReadWrite);
  converted.Convert(aColorSpace, aPremultiplied);
  return pixels;
}

void SVGDrawBitmapThrough(ISVGBitmap* aSource, ISVGRenderContext* aDestRC, const TSVGRect& aSrceRect,
                          const TSVGRect& aDestRect, double aOpacity) {
  if (!aSource || !aDestRC) return;
  const int width = aSource->GetWidth(), height = aSource->GetHeight();
  if (width <= 0 || height <= 0) return;
  // An even number of columns suits every back end (imaging bitmaps need
  // it); the one added is transparent and lies outside any source rectangle.
  const int rowPixels = width + width % 2;
  const TSVGColorSpace colorSpace = aSource->GetColorSpace();
  const bool premultiplied = aSource->GetPremultiplied();
  std::vector<uint8_t> pixels = SVGBitmapPixels(aSource, rowPixels, colorSpace, premultiplied);
  // The pixel vector is declared before the copy and so outlives it, including the Draw below.
  RefPtr<ISVGBitmap> copy = aDestRC->CreateBitmap(rowPixels, height, rowPixels * 4, static_cast<int>(pixels.size()),
                                                  pixels.data(), colorSpace, premultiplied);
  // A copy of the source's own kind would come back here.
  if (!copy || typeid(*copy) == typeid(*aSource))
    throw ESvgRcException("The render context makes no bitmap it can draw.");
  copy->Draw(aDestRC, aSrceRect, aDestRect, aOpacity);
}

void SVGCopyBitmap(ISVGBitmap* aDest, ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) {
  // Tested before the null check, so a nonzero destination point throws even when a bitmap is
  // missing.
  if (aDestPoint.X != 0 || aDestPoint.Y != 0) throw Exception("CopyFrom aDestpoint not supported.");
  if (aDest == nullptr || aSrce == nullptr) return;

  TSVGMapGuard srce(aSrce);
  if (!srce.Map(maRead)) return;
  // With both sides in the destination's format, the rows below can be copied as plain bytes.
  srce->Convert(aDest->GetColorSpace(), aDest->GetPremultiplied());
  TSVGMapGuard dest(aDest);
  if (!dest.Map(maReadWrite)) {
    srce.Release();
    return;
  }

  // Whole pixels of the source, clipped to both maps; wide integers keep
  // saturated coordinates of hostile rectangles from overflowing.
  const int64_t left = std::max<int64_t>(SVGFloorToInt(aSrceRect.Left), 0);
  const int64_t top = std::max<int64_t>(SVGFloorToInt(aSrceRect.Top), 0);
  // The destination's width counts from the left edge: with left 2, a source 100 wide, a rectangle
  // ending at 50.5 and a destination 10 wide, right is min(100, 51, 12) = 12, which gives 10
  // columns.
  const int64_t right = std::min<int64_t>(
      {int64_t{srce->GetWidth()}, int64_t{SVGCeilToInt(aSrceRect.Right)}, int64_t{dest->GetWidth()} + left});
  const int64_t bottom = std::min<int64_t>(
      {int64_t{srce->GetHeight()}, int64_t{SVGCeilToInt(aSrceRect.Bottom)}, int64_t{dest->GetHeight()} + top});
  // A rectangle outside the source makes right - left negative, which would turn into a huge
  // size_t; an empty range of rows simply ends the loop at once.
  if (right > left) {
    const size_t rowBytes = static_cast<size_t>(right - left) * sizeof(TSVGPixelRec);
    for (int64_t y = top; y < bottom; ++y) {
      std::memcpy(dest->Row(static_cast<int>(y - top)), srce->Row(static_cast<int>(y)) + left, rowBytes);
    }
  }

  dest.Release();
  srce.Release();
}

void SVGConvertBitmap(ISVGBitmap* aBitmap, TSVGColorSpace aColorSpace, bool aPremultiplied) {
  if (aBitmap == nullptr) return;
  // A bitmap already in the requested format is not mapped at all.
  if (aBitmap->GetColorSpace() == aColorSpace && aBitmap->GetPremultiplied() == aPremultiplied) return;
  TSVGMapGuard map(aBitmap);
  if (!map.Map(maReadWrite)) return;
  map->Convert(aColorSpace, aPremultiplied);
  map.Release();
}

// TSVGBaseBitmap

void TSVGBaseBitmap::CopyFrom(ISVGBitmap* aSrce, const TSVGPoint& aDestPoint, const TSVGRect& aSrceRect) {
  SVGCopyBitmap(this, aSrce, aDestPoint, aSrceRect);
}

void TSVGBaseBitmap::Convert(TSVGColorSpace aColorSpace, bool aPremultiplied) {
  SVGConvertBitmap(this, aColorSpace, aPremultiplied);
}

// PNG output

void SVGSaveMapDataToPNG(const TSVGMapData& aMap, TStream& aStream) {
  const int width = aMap.GetWidth();
  const int height = aMap.GetHeight();
  if (width <= 0 || height <= 0) throw ESvgRcException("Cannot save an empty bitmap.");
  SVGCheckBitmapSize(width, height);

  // A packed copy of the logical area, converted to what PNG stores.
  const int stride = width * 4;
  std::vector<uint8_t> pixels(static_cast<size_t>(stride) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::memcpy(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(stride), aMap.Row(y),
                static_cast<size_t>(stride));
  }
  TSVGMapData packed(pixels.data(), static_cast<int>(pixels.size()), stride, width, height, aMap.GetColorSpace(),
                     aMap.GetPremultiplied(), maReadWrite);
  // PNG stores colour that is not multiplied by alpha.
  packed.Convert(csSRGB, false);

  png_image image;
  // libpng expects the structure zeroed apart from the fields set here.
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // With no output memory given, this call only reports the size needed.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), stride, nullptr)) {
    throw ESvgRcException(Format("PNG encoding failed: %s", {image.message}));
  }
  std::vector<uint8_t> encoded(size);
  if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels.data(), stride, nullptr)) {
    throw ESvgRcException(Format("PNG encoding failed: %s", {image.message}));
  }
  // The second call sets size to the bytes actually written, so that is used rather than the
  // vector's length.
  aStream.WriteBuffer(encoded.data(), static_cast<int64_t>(size));
}

void SVGSaveBitmapToPNG(ISVGBitmap* aBitmap, const std::string& aFilename) {
  if (aBitmap == nullptr) return;
  TSVGMapGuard map(aBitmap);
  // Mapped before the file is created, so a bitmap that cannot be mapped leaves an existing file
  // untouched.
  if (!map.Map(maRead)) return;
  {
    // The inner block closes the file before the bitmap is unmapped.
    platform::rtl::TFileStream file(aFilename, platform::rtl::fmCreate);
    SVGSaveMapDataToPNG(*map, file);
  }
  map.Release();
}

}  // namespace vekt
