// Icon files, PNG and JPEG files of widget-set bitmaps.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "../ElementsVCL/VclTestSupport.h"
#include "Common/Core/Exceptions.h"
#include "TempFiles.h"
#include "platform/codecs/ImageCodecs.h"
#include "windows/RenderingVCL/RenderingVCL.h"

namespace vekt::vcl {
namespace {

using namespace testing_support;
namespace codecs = platform::codecs;

// The two pointers span the whole stream from its first byte, so the position the save leaves it
// at does not matter.
std::vector<uint8_t> FileOf(const TIcon& aIcon) {
  platform::rtl::TMemoryStream stream;
  aIcon.SaveToStream(stream);
  return {stream.Memory(), stream.Memory() + stream.GetSize()};
}

// Both readers build little-endian values byte by byte, so they work at unaligned offsets: bytes
// 26 00 00 00 give 0x26, which is 38. Neither checks bounds, so a test has to establish the file's
// length first.
uint32_t Read16(const std::vector<uint8_t>& aFile, size_t aAt) { return aFile[aAt] | (aFile[aAt + 1] << 8); }
uint32_t Read32(const std::vector<uint8_t>& aFile, size_t aAt) {
  return Read16(aFile, aAt) | (Read16(aFile, aAt + 2) << 16);
}

// The size test comes first, so memcmp cannot run past the end. The strict comparison also demands
// at least one byte after the eight-byte signature.
bool IsPngAt(const std::vector<uint8_t>& aFile, size_t aAt) {
  return aFile.size() > aAt + 8 && std::memcmp(aFile.data() + aAt, "\x89PNG\r\n\x1a\n", 8) == 0;
}

// Writes no pixels: a test that cares about content sets its own. The 24-bit case below uses it as
// well.
RefPtr<TBitmap> Indexed(int aWidth, int aHeight, pvcl::TPixelFormat aFormat) {
  auto bitmap = MakeRef<TBitmap>(aWidth, aHeight);
  bitmap->SetPixelFormat(aFormat);
  return bitmap;
}

TEST(SVGCreateIcon, ThirtyTwoBitBitmapsBecomePngImagesInOrder) {
  RefPtr<TBitmap> small = FilledBitmap(16, 16, 0xFF00FF00), large = FilledBitmap(32, 32, 0x80FF0000);
  RefPtr<TIcon> icon = SVGCreateIcon({small.get(), large.get()}, nullptr);
  const std::vector<uint8_t> file = FileOf(*icon);
  // 38 is the 6-byte icon header plus two 16-byte directory entries, so the entries start at 6 and
  // 22 and the first image at 38. The assertion stops the test before the fixed offsets are read.
  ASSERT_GE(file.size(), 38u);
  // Type 1 marks an icon; the word after it counts the images.
  EXPECT_EQ(Read16(file, 2), 1u);
  EXPECT_EQ(Read16(file, 4), 2u);
  // An entry begins with its width, so 16 followed by 32 shows that the order of the list was
  // kept.
  EXPECT_EQ(file[6], 16);
  EXPECT_EQ(file[22], 32);
  EXPECT_EQ(Read16(file, 6 + 6), 32u) << "bit count";
  // Within an entry the bit count is at 6, the image's byte size at 8 and its file offset at 12.
  const uint32_t firstSize = Read32(file, 6 + 8), secondSize = Read32(file, 22 + 8);
  EXPECT_EQ(Read32(file, 6 + 12), 38u);
  EXPECT_EQ(Read32(file, 22 + 12), 38u + firstSize);
  // The images lie back to back, and nothing follows the second one.
  EXPECT_EQ(file.size(), 38u + firstSize + secondSize);
  EXPECT_TRUE(IsPngAt(file, 38));
  EXPECT_TRUE(IsPngAt(file, 38 + firstSize));
  EXPECT_EQ(icon->GetWidth(), 32) << "shows the largest image";
}

TEST(SVGCreateIcon, OtherBitmapsAreDibsWithTheirMaskBelow) {
  RefPtr<TBitmap> bitmap = Indexed(16, 8, pvcl::pf8bit), mask = Indexed(16, 8, pvcl::pf1bit);
  std::vector<TBitmap*> masks{mask.get()};
  const std::vector<uint8_t> file = FileOf(*SVGCreateIcon({bitmap.get()}, &masks));
  // 22 is the icon header plus a single directory entry, and 40 the bitmap header copied below.
  ASSERT_GT(file.size(), 22u + 40u);
  EXPECT_EQ(Read16(file, 6 + 6), 8u) << "bit count";
  EXPECT_EQ(file[6 + 2], 0) << "8-bit images give no colour count";
  // Copied out instead of cast in place, because offset 22 need not be aligned for the structure.
  pvcl::BITMAPINFOHEADER header;
  std::memcpy(&header, file.data() + 22, sizeof header);
  // The height counts the colour rows and the mask rows under them, 8 + 8 = 16, although the
  // bitmap itself is 8 high. The width is simply 16.
  EXPECT_EQ(header.biHeight, 16);
  EXPECT_EQ(header.biWidth, 16);
  // Header, 256 colours, 16 x 8 bytes, and 8 mask rows of 4 bytes.
  EXPECT_EQ(Read32(file, 6 + 8), 40u + 1024 + 128 + 32);

  // Without a mask list the mask is opaque.
  RefPtr<TBitmap> colours = Indexed(4, 4, pvcl::pf4bit);
  colours->SetPixelARGB(1, 1, 0xFFFF0000);
  RefPtr<TIcon> icon = SVGCreateIcon({colours.get()}, nullptr);
  EXPECT_EQ(FileOf(*icon)[6 + 2], 16) << "4-bit images count 16 colours";
  RefPtr<TBitmap> shown = MakeRef<TBitmap>();
  ASSERT_TRUE(icon->AssignToBitmap(*shown));
  EXPECT_EQ(shown->GetPixelARGB(1, 1), 0xFFFF0000u);
  // This pixel was never set, so only its alpha is checked: 0xFF means the mask hides nothing.
  EXPECT_EQ(shown->GetPixelARGB(0, 0) >> 24, 0xFFu);
}

TEST(SVGCreateIcon, RefusesWhatAnIconCannotHold) {
  RefPtr<TBitmap> indexed = Indexed(8, 8, pvcl::pf8bit), mono = Indexed(8, 8, pvcl::pf1bit);
  RefPtr<TBitmap> bits24 = Indexed(8, 8, pvcl::pf24bit), small = Indexed(4, 4, pvcl::pf1bit);
  RefPtr<TBitmap> wide = FilledBitmap(257, 16, 0xFF000000);
  // An empty list is not the same as a null list pointer: the first has the wrong number of
  // entries, the second asks for no masks at all. nullMask has the right length but holds a null
  // entry.
  std::vector<TBitmap*> none, monoMask{mono.get()}, colourMask{indexed.get()}, smallMask{small.get()},
      nullMask{nullptr};
  // Each row breaks one rule. Three of them share the text "Invalid bitmap.", so Name is what
  // tells them apart in a failure report. The lists hold plain pointers, so the RefPtrs above must
  // outlive the loop.
  const struct {
    const char* Name;
    std::vector<TBitmap*> Bitmaps;
    const std::vector<TBitmap*>* Masks;
    const char* Message;
  } cases[] = {
      {"mask list too short", {indexed.get()}, &none, "Mask list should have same number of entries as Bitmap list."},
      {"no bitmap", {nullptr}, nullptr, "Invalid bitmap."},
      {"no mask", {indexed.get()}, &nullMask, "Invalid bitmap."},
      {"24-bit", {bits24.get()}, &monoMask, "24bit Bitmaps are not allowed in an Icon."},
      {"colour mask", {indexed.get()}, &colourMask, "Mask should be a monochrome bitmap."},
      {"mask of another size", {indexed.get()}, &smallMask, "Invalid bitmap."},
      {"wider than 256", {wide.get()}, nullptr, "Icon images are at most 256 x 256 pixels."},
  };
  for (const auto& c : cases) {
    try {
      SVGCreateIcon(c.Bitmaps, c.Masks);
      // Reached only when the call returns normally.
      ADD_FAILURE() << c.Name << ": nothing raised";
    } catch (const ESvgException& e) {
      EXPECT_EQ(e.Message(), c.Message) << c.Name;
    }
  }
}

TEST(SVGCreateIcon, ImagesUpTo256PixelsWith256StoredAsZero) {
  for (int side : {255, 256}) {
    SCOPED_TRACE(side);
    RefPtr<TBitmap> bitmap = FilledBitmap(side, side, 0xFF0000FF);
    RefPtr<TIcon> icon = SVGCreateIcon({bitmap.get()}, nullptr);
    const std::vector<uint8_t> file = FileOf(*icon);
    // Width and height have one byte each in the directory, so 255 is stored as it is and 256
    // becomes 256 % 256 = 0.
    EXPECT_EQ(file[6], side % 256);
    EXPECT_EQ(file[7], side % 256);
    // The icon must still report 256, not the stored zero.
    EXPECT_EQ(icon->GetWidth(), side);
  }
}

codecs::TRawImage DecodedPng(TBitmap& aBitmap) {
  platform::rtl::TMemoryStream stream;
  SaveBitmapAsPng(&aBitmap, stream);
  codecs::TRawImage image;
  std::string error;
  // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
  EXPECT_TRUE(codecs::DecodePng(stream.Memory(), size_t(stream.GetSize()), image, error)) << error;
  return image;
}

// Reads from the first row only, four bytes a pixel in the order B, G, R, A. Bytes 00 00 80 80
// give 0x80800000. The casts keep a high alpha byte from being shifted into the sign bit of an
// int.
uint32_t PixelOf(const codecs::TRawImage& aImage, int aX) {
  const uint8_t* p = aImage.Pixels.data() + aX * 4;
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The raw value 0x00123456 shows the difference between the formats: premultiplied and defined
// alpha both give an empty pixel, while ignored alpha gives the colour at full opacity,
// 0xFF123456.
TEST(SaveBitmapAsPng, DividesOnlyPremultipliedColourByAlpha) {
  // Raw B, G, R, A bytes per alpha format, and the PNG's straight pixel.
  const struct {
    pvcl::TAlphaFormat Format;
    uint32_t Raw;
    uint32_t Png;
  } cases[] = {
      {pvcl::afPremultiplied, 0x80400000, 0x80800000},  // 0x40 / 0x80 x 255 = 127.5: halves to even
      {pvcl::afPremultiplied, 0x40800000, 0x40FF0000},  // brighter than its alpha: clamped
      {pvcl::afPremultiplied, 0x00123456, 0x00000000},  // transparent
      {pvcl::afDefined, 0x80400000, 0x80400000},
      {pvcl::afDefined, 0x00123456, 0x00000000},
      {pvcl::afIgnored, 0x00123456, 0xFF123456},
  };
  for (const auto& c : cases) {
    RefPtr<TBitmap> bitmap = FilledBitmap(1, 1, 0, c.Format);
    // Writes the bytes directly, so no pixel setter can convert them first. On a little-endian
    // machine 0x80400000 lands as 00 00 40 80, that is B, G, R, A.
    std::memcpy(bitmap->ScanLine(0), &c.Raw, 4);
    EXPECT_EQ(PixelOf(DecodedPng(*bitmap), 0), c.Png) << std::hex << c.Raw << " format " << int(c.Format);
  }
}

// A file that cannot be opened reads as an empty string, which the test below uses to show that no
// file was made. Binary mode keeps line-end bytes unchanged.
std::string ReadFile(const std::string& aName) {
  std::ifstream in(aName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SaveBitmapAsFile, TakesItsExtensionAndReplacesOnlyWhenComplete) {
  vekt::testing_support::TTempFolder folder("vclsavers");
  RefPtr<TBitmap> bitmap = FilledBitmap(4, 4, 0xFF102030);
  // Both savers get the same .bmp name, and each has to put its own extension in place of it.
  SaveBitmapAsPng(bitmap.get(), folder.File("picture.bmp"));
  SaveBitmapAsJpg(bitmap.get(), folder.File("picture.bmp"));
  // The letters start at index 1 because a PNG file opens with the byte 0x89. A JPEG file opens
  // with FF D8.
  EXPECT_EQ(ReadFile(folder.File("picture.png")).substr(1, 3), "PNG");
  EXPECT_EQ(ReadFile(folder.File("picture.jpg")).substr(0, 2), "\xFF\xD8");
  EXPECT_TRUE(ReadFile(folder.File("picture.bmp")).empty());

  // Kept so that the file can be compared byte for byte after the refused saves.
  const std::string before = ReadFile(folder.File("picture.png"));
  RefPtr<TBitmap> empty = MakeRef<TBitmap>();
  EXPECT_THROW(SaveBitmapAsPng(empty.get(), folder.File("picture.png")), ESvgException);
  EXPECT_THROW(SaveBitmapAsJpg(nullptr, folder.File("picture.jpg")), ESvgException);
  EXPECT_EQ(ReadFile(folder.File("picture.png")), before);
  // The bitmap is good here; the folder in the path is what makes the save fail.
  EXPECT_THROW(SaveBitmapAsPng(bitmap.get(), folder.File("missing/picture.png")), platform::rtl::Exception);
}

}  // namespace
}  // namespace vekt::vcl
