/*
 * Holds the resolutions of an image list in ascending order of width and applies image changes to
 * each of them. The order lets PositionOf and FindBestFit stop at the first width that is large
 * enough, and Read insists on it. Resolutions may hold different numbers of images, so moves and
 * deletes skip those that do not reach the index.
 */
#include "windows/ImageLists/ImageListResolutions.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Format.h"

namespace vekt::vcl {

namespace rtl = platform::rtl;

namespace {

// The smallest record: signature, count, width and height.
constexpr int64_t kMinRecordBytes = 16;

}  // namespace

TSVGImageListResolution* TSVGImageListResolutions::Get(int aIndex) const {
  if (aIndex < 0 || aIndex >= GetCount())
    throw rtl::Exception(rtl::Format("Index out of bounds %d, count %d", {aIndex, GetCount()}));
  return FItems[size_t(aIndex)].get();
}

int TSVGImageListResolutions::PositionOf(int aWidth, bool& aExists) const {
  for (int i = 0; i < GetCount(); ++i) {
    const int width = FItems[size_t(i)]->GetWidth();
    if (width >= aWidth) {
      // With widths 16, 32 and 64, asking for 32 gives position 1 and true, 40 gives 2 and false,
      // and 100 gives 3, the end.
      aExists = width == aWidth;
      return i;
    }
  }
  aExists = false;
  return GetCount();
}

int TSVGImageListResolutions::Insert(std::unique_ptr<TSVGImageListResolution> aResolution) {
  bool exists = false;
  const int position = PositionOf(aResolution->GetWidth(), exists);
  // An equal width is not refused here; the new resolution goes in front of the old one.
  FItems.insert(FItems.begin() + position, std::move(aResolution));
  return position;
}

void TSVGImageListResolutions::Delete(int aIndex) {
  // Called only for its bounds check, which raises before erase could see a bad index.
  Get(aIndex);
  FItems.erase(FItems.begin() + aIndex);
}

TSVGImageListResolution* TSVGImageListResolutions::FindBestFit(int aWidth) const {
  if (FItems.empty()) return nullptr;
  for (const auto& resolution : FItems)
    if (resolution->GetWidth() >= aWidth) return resolution.get();
  // Nothing is wide enough, so the widest is used: of 16, 32 and 64, a width of 20 picks 32 and
  // 100 picks 64.
  return FItems.back().get();
}

void TSVGImageListResolutions::AddBlankImagesUpTo(int aCount) {
  // A resolution that already has aCount images or more gives zero or a negative number, which
  // AddBlankImages ignores.
  for (const auto& resolution : FItems) resolution->AddBlankImages(aCount - resolution->GetCount());
}

void TSVGImageListResolutions::TrimTo(int aCount) {
  // Drops from the end, so no pixels are shifted; a negative aCount empties the resolution.
  for (const auto& resolution : FItems)
    while (resolution->GetCount() > std::max(aCount, 0)) resolution->ImageDelete(resolution->GetCount() - 1);
}

void TSVGImageListResolutions::ImageMove(int aFrom, int aTo, bool aKeep) {
  for (const auto& resolution : FItems)
    if (std::max(aFrom, aTo) < resolution->GetCount()) resolution->ImageMove(aFrom, aTo, aKeep);
}

void TSVGImageListResolutions::ImageDelete(int aIndex) {
  for (const auto& resolution : FItems)
    if (aIndex < resolution->GetCount()) resolution->ImageDelete(aIndex);
}

void TSVGImageListResolutions::Write(rtl::TStream& aStream) const {
  WriteResolutionInt32(aStream, GetCount());
  for (const auto& resolution : FItems) resolution->WriteData(aStream);
}

void TSVGImageListResolutions::Read(rtl::TStream& aStream, TSVGResolutionOwner* aOwner) {
  const int32_t count = ReadResolutionInt32(aStream);
  // Each record takes at least 16 bytes, so 40 bytes left allow 2 records at most. This bounds the
  // reserve below.
  if (count < 0 || count > (aStream.GetSize() - aStream.GetPosition()) / kMinRecordBytes)
    ResolutionDataCorrupt("the record count is out of range");
  std::vector<std::unique_ptr<TSVGImageListResolution>> items;
  items.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    auto resolution = std::make_unique<TSVGImageListResolution>(aOwner, 0, 0);
    resolution->ReadData(aStream);
    // Equal widths are refused too, so each width occurs once after reading.
    if (!items.empty() && resolution->GetWidth() <= items.back()->GetWidth())
      ResolutionDataCorrupt("the widths are not in ascending order");
    items.push_back(std::move(resolution));
  }
  // Replaced only when all records are good; an error before this leaves the old resolutions in
  // place.
  FItems = std::move(items);
}

}  // namespace vekt::vcl
