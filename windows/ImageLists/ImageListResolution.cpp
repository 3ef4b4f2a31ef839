/*
 * Keeps the pictures of one size as equal slots in a single block of bytes and packs them to and
 * from a stream. FCount is the number of slots in use and FAllocCount the number there is room
 * for; bytes between the two are leftovers and may hold old pixels. Inserting, deleting and moving
 * all shift slots through ImageMove. Slot positions depend on FWidth and FHeight, so those change
 * only together with the whole block.
 */
#include "windows/ImageLists/ImageListResolution.h"

#include <algorithm>
#include <cstring>

#include "Common/Core/GeomTypes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ZLib.h"

namespace vekt::vcl {

namespace rtl = platform::rtl;
using platform::vcl::TBitmap;

namespace {

constexpr uint8_t kSignature[4] = {0x32, 0x00, 0x33, 0x00};
// Pixels are inflated and deflated in steps of at most 1 MiB.
constexpr int64_t kChunk = int64_t(1) << 20;

// Inflates the zlib stream in aSource, which must give exactly aExpected
// bytes. Room grows with what arrives, so a record that claims more pixels
// than its data holds never allocates them.
std::vector<uint8_t> InflateExactly(rtl::TMemoryStream& aSource, size_t aExpected) {
  std::vector<uint8_t> data;
  rtl::TZDecompressionStream inflater(aSource);
  try {
    while (data.size() < aExpected) {
      const size_t start = data.size();
      // Grows by one step at most, and never past aExpected, before the bytes arrive.
      data.resize(std::min(aExpected, start + size_t(kChunk)));
      const int64_t got = inflater.Read(data.data() + start, int64_t(data.size() - start));
      if (got <= 0) ResolutionDataCorrupt("the pixel data is shorter than its size");
      // Read may deliver less than was asked for, so the unused tail is cut off and the next round
      // continues right after the real data.
      data.resize(start + size_t(got));
    }
    // One further read shows whether the stream ends where the pixels do.
    uint8_t extra;
    if (inflater.Read(&extra, 1) != 0) ResolutionDataCorrupt("the pixel data is longer than its size");
  } catch (const rtl::EZLibError&) {
    ResolutionDataCorrupt("the pixel data is not a valid zlib stream");
  }
  return data;
}

}  // namespace

void WriteResolutionInt32(rtl::TStream& aStream, int32_t aValue) {
  // Shifting is done on the unsigned value, so negative numbers are split by their bit pattern.
  // 258 is written as the bytes 2, 1, 0, 0.
  const auto value = uint32_t(aValue);
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  aStream.WriteBuffer(bytes, 4);
}

int32_t ReadResolutionInt32(rtl::TStream& aStream) {
  uint8_t bytes[4];
  if (aStream.Read(bytes, 4) != 4) ResolutionDataCorrupt("the record is truncated");
  return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

void ResolutionDataCorrupt(const char* aWhat) {
  throw rtl::EReadError(rtl::Format("Invalid image-list resolution data: %s", {aWhat}));
}

TSVGImageListResolution::TSVGImageListResolution(TSVGResolutionOwner* aImageList, int aWidth, int aHeight)
    : FOwnerImageList(aImageList), FWidth(std::max(aWidth, 0)), FHeight(std::max(aHeight, 0)) {}

void TSVGImageListResolution::Clear() {
  FData.clear();
  // clear alone would keep the memory. With FAllocCount at 0 as well, the next AllocData allocates
  // afresh.
  FData.shrink_to_fit();
  FCount = 0;
  FAllocCount = 0;
}

void TSVGImageListResolution::AllocData(int aCount) {
  if (aCount <= FAllocCount) return;
  const int allocBy = std::max(FOwnerImageList ? FOwnerImageList->GetAllocBy() : 1, 1);
  // Rounds up to a multiple of allocBy: 5 images with an AllocBy of 4 give (5 + 3) / 4 * 4 = 8
  // slots.
  const int64_t rounded = (int64_t(aCount) + allocBy - 1) / allocBy * allocBy;
  FData.resize(size_t(rounded) * ImageBytes());
  FAllocCount = int(std::min<int64_t>(rounded, INT32_MAX));
}

// aLast is inclusive: FCount - 1 for an existing image, FCount for an insert position. In an empty
// resolution the former is -1, so no index passes.
void TSVGImageListResolution::CheckIndex(int aIndex, int aLast) const {
  if (aIndex < 0 || aIndex > aLast)
    throw rtl::Exception(rtl::Format("Index out of bounds %d, count %d", {aIndex, FCount}));
}

void TSVGImageListResolution::CheckBitmap(const TBitmap& aBitmap) const {
  if (aBitmap.GetPixelFormat() != platform::vcl::pf32bit || aBitmap.GetWidth() != FWidth ||
      aBitmap.GetHeight() != FHeight)
    throw rtl::Exception("Invalid bitmap.");
}

void TSVGImageListResolution::SetImageData(int aIndex, const TBitmap& aBitmap) {
  CheckBitmap(aBitmap);
  CheckIndex(aIndex, FCount - 1);
  const size_t row = size_t(FWidth) * 4;
  uint8_t* slot = Slot(aIndex);
  // Rows are copied one by one through ScanLine, so the bitmap's rows need not lie next to each
  // other in memory as the slot's do.
  for (int y = 0; y < FHeight; ++y) std::memcpy(slot + size_t(y) * row, aBitmap.ScanLine(y), row);
}

bool TSVGImageListResolution::GetBitmap(int aIndex, TBitmap& aImage) const {
  // The index is tested first, so a bad index gives false even when the bitmap does not fit.
  if (aIndex < 0 || aIndex >= FCount) return false;
  CheckBitmap(aImage);
  const size_t row = size_t(FWidth) * 4;
  const uint8_t* slot = ImageData(aIndex);
  for (int y = 0; y < FHeight; ++y) std::memcpy(aImage.ScanLine(y), slot + size_t(y) * row, row);
  return true;
}

void TSVGImageListResolution::ImageInsert(int aIndex, const TBitmap& aBitmap) {
  CheckIndex(aIndex, FCount);
  CheckBitmap(aBitmap);
  // Both checks are done by now, so a refused call leaves count and pixels alone. The count has to
  // grow before ImageMove, which accepts only slots in use.
  AllocData(FCount + 1);
  ++FCount;
  // Moving the new last slot to aIndex pushes the later images up by one. Its own bytes are
  // worthless, hence aKeep, and aIndex is overwritten next.
  if (aIndex < FCount - 1) ImageMove(FCount - 1, aIndex, true);
  SetImageData(aIndex, aBitmap);
}

void TSVGImageListResolution::ImageAdd(const TBitmap& aBitmap) { ImageInsert(FCount, aBitmap); }

void TSVGImageListResolution::ImageReplace(int aIndex, const TBitmap& aBitmap) {
  CheckIndex(aIndex, FCount - 1);
  SetImageData(aIndex, aBitmap);
}

void TSVGImageListResolution::ImageMove(int aFrom, int aTo, bool aKeep) {
  CheckIndex(aFrom, FCount - 1);
  CheckIndex(aTo, FCount - 1);
  if (aFrom == aTo) return;
  const size_t bytes = ImageBytes();
  std::vector<uint8_t> moving;
  // The shift below overwrites the moving image, so it is saved first unless the caller has no use
  // for it. Moving 0 to 2 in A B C D gives B C A D, or B C C D with aKeep.
  if (!aKeep) moving.assign(Slot(aFrom), Slot(aFrom) + bytes);
  if (aFrom < aTo)
    std::memmove(Slot(aFrom), Slot(aFrom + 1), size_t(aTo - aFrom) * bytes);
  else
    std::memmove(Slot(aTo + 1), Slot(aTo), size_t(aFrom - aTo) * bytes);
  if (!aKeep) std::memcpy(Slot(aTo), moving.data(), bytes);
}

void TSVGImageListResolution::ImageDelete(int aIndex) {
  if (aIndex == -1) {
    Clear();
    return;
  }
  CheckIndex(aIndex, FCount - 1);
  // Closes the gap by shifting the later images down; the stale last slot then falls outside the
  // count.
  if (aIndex < FCount - 1) ImageMove(aIndex, FCount - 1, true);
  --FCount;
}

void TSVGImageListResolution::AddBlankImages(int aCount) {
  if (aCount <= 0) return;
  AllocData(FCount + aCount);
  // Slots freed by ImageDelete still hold old pixels, so they must be zeroed before they count as
  // blank images.
  std::memset(Slot(FCount), 0, size_t(aCount) * ImageBytes());
  FCount += aCount;
}

void TSVGImageListResolution::Draw(ISVGRenderContext* aRC, int aIndex, int /*aX*/, int /*aY*/, int aWidth, int aHeight,
                                   double aOpacity) const {
  if (!aRC || aIndex < 0 || aIndex >= FCount || FWidth == 0 || FHeight == 0) return;
  // The context's bitmap reads the slot in place; it is dropped before the
  // slot can change.
  auto* pixels = const_cast<uint8_t*>(ImageData(aIndex));
  // The row stride is FWidth * 4 because slots have no padding between rows.
  RefPtr<ISVGBitmap> bitmap = aRC->CreateBitmap(FWidth, FHeight, FWidth * 4, int(ImageBytes()), pixels, csSRGB, true);
  bitmap->Draw(aRC, SVGRect(0, 0, FWidth, FHeight), SVGRect(0, 0, aWidth, aHeight), aOpacity);
}

void TSVGImageListResolution::Assign(const TSVGImageListResolution* aSource) {
  Clear();
  if (!aSource) return;
  // The size must be taken over before AllocData, which computes the room from it. The owner
  // stays, so its own AllocBy decides the rounding.
  FWidth = aSource->FWidth;
  FHeight = aSource->FHeight;
  AllocData(aSource->FCount);
  std::copy_n(aSource->FData.begin(), size_t(aSource->FCount) * ImageBytes(), FData.begin());
  FCount = aSource->FCount;
}

void TSVGImageListResolution::WriteData(rtl::TStream& aStream) const {
  aStream.WriteBuffer(kSignature, 4);
  WriteResolutionInt32(aStream, FCount);
  WriteResolutionInt32(aStream, FWidth);
  WriteResolutionInt32(aStream, FHeight);
  // An empty resolution ends after the height, without a length or pixels; ReadData expects the
  // same.
  if (FCount <= 0) return;
  rtl::TMemoryStream packed;
  {
    rtl::TZCompressionStream deflater(packed, rtl::TZCompressionLevel::zcMax);
    const size_t total = size_t(FCount) * ImageBytes();
    for (size_t done = 0; done < total;) {
      const size_t part = std::min(total - done, size_t(kChunk));
      deflater.WriteBuffer(FData.data() + done, int64_t(part));
      done += part;
    }
    // Finish flushes what the compressor still holds, so the size taken afterwards covers the
    // complete stream.
    deflater.Finish();
  }
  WriteResolutionInt32(aStream, int32_t(packed.GetSize()));
  packed.SaveToStream(aStream);
}

void TSVGImageListResolution::ReadData(rtl::TStream& aStream) {
  uint8_t signature[4];
  if (aStream.Read(signature, 4) != 4) ResolutionDataCorrupt("the record is truncated");
  if (std::memcmp(signature, kSignature, 4) != 0) ResolutionDataCorrupt("the record signature is not \"23\"");
  const int32_t count = ReadResolutionInt32(aStream);
  const int32_t width = ReadResolutionInt32(aStream);
  const int32_t height = ReadResolutionInt32(aStream);
  if (count < 0) ResolutionDataCorrupt("the image count is negative");
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
    ResolutionDataCorrupt("the image size is out of range");
  // Computed in 64 bits. With the sides limited above, even the largest count stays below 2^61, so
  // the product cannot overflow before it is compared.
  const int64_t expected = int64_t(count) * width * height * 4;
  if (expected > kMaxRecordBytes) ResolutionDataCorrupt("the record holds too many pixels");

  std::vector<uint8_t> data;
  if (count > 0) {
    const int32_t packedSize = ReadResolutionInt32(aStream);
    // Checked before SetSize, so a false length cannot cause a large allocation.
    if (packedSize < 0 || packedSize > aStream.GetSize() - aStream.GetPosition())
      ResolutionDataCorrupt("the compressed size is larger than the data left");
    rtl::TMemoryStream packed;
    packed.SetSize(packedSize);
    aStream.ReadBuffer(packed.Memory(), packedSize);
    packed.SetPosition(0);
    data = InflateExactly(packed, size_t(expected));
  }
  // Nothing in the object changes until the whole record has been read and inflated.
  FWidth = width;
  FHeight = height;
  FData = std::move(data);
  FCount = count;
  FAllocCount = count;
  AllocData(count);
}

}  // namespace vekt::vcl
