#pragma once
// A resolution of an SVG image list: every image of the list pre-rendered
// at one further size, kept as 32-bit premultiplied rows (blue, green, red,
// alpha) in one contiguous block that grows by the list's AllocBy images
// and never shrinks. Resolutions let a list scale a cached picture instead
// of rendering its SVG again, and are stored in form files.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Common/Core/IntfRender.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/ImgList.h"

namespace vekt::vcl {

using TSVGResolutionOwner = platform::vcl::TCustomImageList;

// The integers of stored resolution data: 32-bit little-endian signed. The
// reader raises EReadError "Invalid image-list resolution data: ..." when
// the stream ends first.
void WriteResolutionInt32(platform::rtl::TStream& aStream, int32_t aValue);
int32_t ReadResolutionInt32(platform::rtl::TStream& aStream);
// Raises EReadError "Invalid image-list resolution data: " + aWhat.
[[noreturn]] void ResolutionDataCorrupt(const char* aWhat);

class TSVGImageListResolution {
 public:
  // Sides of a stored resolution, and the pixels of one stored record.
  static constexpr int kMaxSide = 16384;
  static constexpr int64_t kMaxRecordBytes = int64_t(1) << 28;

  TSVGImageListResolution(TSVGResolutionOwner* aImageList, int aWidth, int aHeight);
  TSVGImageListResolution(const TSVGImageListResolution&) = delete;
  TSVGImageListResolution& operator=(const TSVGImageListResolution&) = delete;

  int GetCount() const { return FCount; }
  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  TSVGResolutionOwner* GetOwnerImageList() const { return FOwnerImageList; }

  // Drops the images and their room.
  void Clear();
  // Room for aCount images, rounded up to the owner's AllocBy (below 1
  // counts as 1); existing images are kept.
  void AllocData(int aCount);

  // The record of the form-file property: signature "23" (UTF-16LE), count,
  // width, height and, with images, the zlib-compressed pixels after their
  // length. All integers 32-bit little-endian.
  void WriteData(platform::rtl::TStream& aStream) const;
  // Reads one record, replacing size and images. The record is untrusted:
  // a bad signature, a negative count or side, a side past kMaxSide, more
  // than kMaxRecordBytes of pixels, compressed data longer than the stream
  // holds, or data that does not inflate to exactly the pixels raise
  // EReadError, and the resolution stays as it was.
  void ReadData(platform::rtl::TStream& aStream);

  // Appends aCount transparent images.
  void AddBlankImages(int aCount);
  // aBitmap must be a 32-bit bitmap of the resolution's size, else they
  // raise "Invalid bitmap.". Indexes outside the images raise "Index out of
  // bounds %d, count %d" (insert allows Count).
  void ImageAdd(const platform::vcl::TBitmap& aBitmap);
  void ImageInsert(int aIndex, const platform::vcl::TBitmap& aBitmap);
  void ImageReplace(int aIndex, const platform::vcl::TBitmap& aBitmap);
  void SetImageData(int aIndex, const platform::vcl::TBitmap& aBitmap);
  // Moves image aFrom to aTo, shifting those in between. With aKeep false
  // the moving image lands at aTo; with aKeep true aTo is left with stale
  // bytes (for an image about to be dropped or overwritten).
  void ImageMove(int aFrom, int aTo, bool aKeep);
  // -1 clears the resolution; the room stays.
  void ImageDelete(int aIndex);
  // Copies image aIndex into aImage, which must be a 32-bit bitmap of the
  // resolution's size ("Invalid bitmap."); false outside the images.
  bool GetBitmap(int aIndex, platform::vcl::TBitmap& aImage) const;

  // Draws image aIndex scaled into (0, 0, aWidth, aHeight) of aRC; aX and aY
  // do not move it. Nothing for an index outside the images.
  void Draw(ISVGRenderContext* aRC, int aIndex, int aX, int aY, int aWidth, int aHeight, double aOpacity) const;

  void Assign(const TSVGImageListResolution* aSource);

  // Bytes of one image, and the bytes of every image.
  size_t ImageBytes() const { return size_t(FWidth) * size_t(FHeight) * 4; }
  const uint8_t* ImageData(int aIndex) const { return FData.data() + size_t(aIndex) * ImageBytes(); }

 private:
  void CheckIndex(int aIndex, int aLast) const;
  void CheckBitmap(const platform::vcl::TBitmap& aBitmap) const;
  uint8_t* Slot(int aIndex) { return FData.data() + size_t(aIndex) * ImageBytes(); }

  TSVGResolutionOwner* FOwnerImageList;
  int FCount = 0;
  int FWidth;
  int FHeight;
  std::vector<uint8_t> FData;
  int FAllocCount = 0;
};

}  // namespace vekt::vcl
