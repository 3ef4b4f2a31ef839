/*
 * Builds an icon file in memory and lets the widget set load it. The directory is reserved in full
 * first; each bitmap then becomes a PNG or a device-independent bitmap, is appended to the file,
 * and has its directory entry filled in with its size and offset. The image builders report the
 * depth fields of that entry through TEntry. Errors are raised before the icon object is made,
 * except those from loading itself.
 */
#include <cstring>
#include <limits>

#include "Common/Core/Exceptions.h"
#include "windows/RenderingVCL/RenderingVCL.h"

namespace vekt::vcl {

namespace pvcl = platform::vcl;

namespace {

// The header is three words: reserved, type and image count. Each image then has one 16-byte
// directory entry, and all numbers are little-endian.
constexpr uint32_t kHeaderSize = 6, kEntrySize = 16;
// An icon file counts its images in a word and gives each side in a byte,
// 0 meaning 256.
constexpr size_t kMaxImages = 0xFFFF;
constexpr int kMaxSide = 256;

void Put16(std::vector<uint8_t>& aOut, size_t aAt, uint32_t aValue) {
  aOut[aAt] = uint8_t(aValue);
  aOut[aAt + 1] = uint8_t(aValue >> 8);
}

void Put32(std::vector<uint8_t>& aOut, size_t aAt, uint32_t aValue) {
  Put16(aOut, aAt, aValue & 0xFFFF);
  Put16(aOut, aAt + 2, aValue >> 16);
}

struct TEntry {
  int Width = 0, Height = 0;
  uint32_t ColorCount = 0, Planes = 0, BitCount = 0;
};

void CheckImage(const TBitmap* aBitmap) {
  if (!aBitmap || aBitmap->GetEmpty()) throw ESvgException("Invalid bitmap.");
  if (aBitmap->GetWidth() > kMaxSide || aBitmap->GetHeight() > kMaxSide)
    throw ESvgException("Icon images are at most 256 x 256 pixels.");
}

// Planes and ColorCount stay 0 in the entry; only the bit depth is reported.
std::vector<uint8_t> PngImage(TBitmap& aBitmap, TEntry& aEntry) {
  platform::rtl::TMemoryStream png;
  SaveBitmapAsPng(&aBitmap, png);
  aEntry.BitCount = 32;
  const auto* data = static_cast<const uint8_t*>(png.Memory());
  return {data, data + png.GetSize()};
}

// A mask of the bitmap's size with every pixel opaque (all bits 0).
RefPtr<TBitmap> OpaqueMask(const TBitmap& aBitmap) {
  auto mask = MakeRef<TBitmap>();
  mask->SetPixelFormat(pvcl::pf1bit);
  mask->SetSize(aBitmap.GetWidth(), aBitmap.GetHeight());
  for (int y = 0; y < mask->GetHeight(); ++y) std::memset(mask->ScanLine(y), 0, size_t(mask->GetStride()));
  return mask;
}

// The colour bitmap's header (height doubled, for the mask below it) and
// colour table, its bits, then the mask's bits.
std::vector<uint8_t> DibImage(TBitmap& aBitmap, TBitmap& aMask, TEntry& aEntry) {
  if (aBitmap.GetPixelFormat() == pvcl::pf24bit) throw ESvgException("24bit Bitmaps are not allowed in an Icon.");
  if (aMask.GetWidth() != aBitmap.GetWidth() || aMask.GetHeight() != aBitmap.GetHeight())
    throw ESvgException("Invalid bitmap.");
  if (!aMask.GetMonochrome()) throw ESvgException("Mask should be a monochrome bitmap.");
  uint32_t infoSize = 0, imageSize = 0, maskInfoSize = 0, maskImageSize = 0;
  pvcl::GetDIBSizes(aBitmap, infoSize, imageSize);
  pvcl::GetDIBSizes(aMask, maskInfoSize, maskImageSize);
  // One block holds header and colour table, then colour bits, then mask bits. The mask's own
  // header and table go to maskInfo and are dropped, since an icon image stores only the mask's
  // bits.
  std::vector<uint8_t> image(size_t(infoSize) + imageSize + maskImageSize);
  std::vector<uint8_t> maskInfo(maskInfoSize);
  if (!pvcl::GetDIB(aBitmap, image.data(), image.data() + infoSize) ||
      !pvcl::GetDIB(aMask, maskInfo.data(), image.data() + infoSize + imageSize))
    throw ESvgException("Invalid bitmap.");
  pvcl::BITMAPINFOHEADER header;
  // Copied out and back because a byte buffer cannot simply be accessed as a header structure.
  std::memcpy(&header, image.data(), sizeof header);
  // A 32 x 32 image therefore states a height of 64, while its directory entry keeps 32.
  header.biHeight *= 2;
  std::memcpy(image.data(), &header, sizeof header);
  aEntry.Planes = header.biPlanes;
  aEntry.BitCount = header.biBitCount;
  const uint32_t bits = aEntry.Planes * aEntry.BitCount;
  // 4 bits give 16 colours and 1 bit gives 2. From 8 bits up the field is 0, since 256 does not
  // fit its byte; the test also keeps the shift below the width of the type.
  aEntry.ColorCount = bits < 8 ? 1u << bits : 0;
  return image;
}

}  // namespace

RefPtr<TIcon> SVGCreateIcon(const std::vector<TBitmap*>& aBitmaps, const std::vector<TBitmap*>* aMasks) {
  if (aMasks && aMasks->size() != aBitmaps.size())
    throw ESvgException("Mask list should have same number of entries as Bitmap list.");
  if (aBitmaps.size() > kMaxImages) throw ESvgException("An icon holds at most 65535 images.");
  const size_t count = aBitmaps.size();
  std::vector<uint8_t> file(kHeaderSize + kEntrySize * count, 0);
  // Type 1 marks an icon; the reserved word before it stays 0.
  Put16(file, 2, 1);
  Put16(file, 4, uint32_t(count));
  for (size_t i = 0; i < count; ++i) {
    TBitmap* bitmap = aBitmaps[i];
    CheckImage(bitmap);
    TEntry entry{bitmap->GetWidth(), bitmap->GetHeight()};
    std::vector<uint8_t> image;
    if (!aMasks && bitmap->GetPixelFormat() == pvcl::pf32bit) {
      image = PngImage(*bitmap, entry);
    } else {
      TBitmap* mask = aMasks ? (*aMasks)[i] : nullptr;
      if (aMasks && (!mask || mask->GetEmpty())) throw ESvgException("Invalid bitmap.");
      RefPtr<TBitmap> opaque = aMasks ? nullptr : OpaqueMask(*bitmap);
      image = DibImage(*bitmap, mask ? *mask : *opaque, entry);
    }
    // Sizes and offsets in the directory are 32-bit, so the whole file has to stay within that
    // range.
    if (file.size() + image.size() > std::numeric_limits<uint32_t>::max())
      throw ESvgException("The icon is too large.");
    const size_t at = kHeaderSize + kEntrySize * i;
    // 48 stays 48, while 256 wraps to 0, the format's code for it; CheckImage has ruled out
    // anything larger.
    file[at] = uint8_t(entry.Width % kMaxSide);
    file[at + 1] = uint8_t(entry.Height % kMaxSide);
    file[at + 2] = uint8_t(entry.ColorCount);
    Put16(file, at + 4, entry.Planes);
    Put16(file, at + 6, entry.BitCount);
    Put32(file, at + 8, uint32_t(image.size()));
    // The file's present length is this image's offset, so it must be read before the insert. With
    // two images the first starts at 6 + 2 * 16 = 38.
    Put32(file, at + 12, uint32_t(file.size()));
    file.insert(file.end(), image.begin(), image.end());
  }
  platform::rtl::TMemoryStream stream;
  stream.WriteBuffer(file.data(), int64_t(file.size()));
  // Writing left the position at the end, and loading reads from the current position.
  stream.SetPosition(0);
  auto icon = MakeRef<TIcon>();
  icon->LoadFromStream(stream);
  return icon;
}

}  // namespace vekt::vcl
