/*
 * Checks bitmaps and pictures by their stored bytes and by the colours read back. The tests build
 * small bitmaps in memory, write pixels or rows, then convert, draw or stream them and compare the
 * result with worked values. ScanLine gives the raw storage and GetPixelARGB the colour read from
 * it, so layout and colour conversion are checked separately. A round trip saves to a stream,
 * rewinds it and loads it again, since saving leaves the position at the end. The file format list
 * is shared by all pictures, so the test that adds a class to it takes the class out again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VclTestSupport.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Picture.h"

namespace vcl = vekt::platform::vcl;
namespace rtl = vekt::platform::rtl;
namespace codecs = vekt::platform::codecs;
using vekt::vcl_test::PixelAt;
using vekt::vcl_test::WhiteSurface;

namespace {

// Every row of a bitmap, as stored.
std::vector<uint8_t> Rows(vcl::TBitmap& aBitmap) {
  std::vector<uint8_t> rows;
  for (int y = 0; y < aBitmap.GetHeight(); ++y) {
    const uint8_t* row = aBitmap.ScanLine(y);
    // Whole strides are copied, padding bytes included, so two bitmaps compare equal only if their
    // padding matches too.
    rows.insert(rows.end(), row, row + aBitmap.GetStride());
  }
  return rows;
}

}  // namespace

TEST(VclBitmap, PixelFormatsStoreRowsAsDeviceIndependentBitmaps) {
  struct TCase {
    vcl::TPixelFormat Format;
    int Stride;       // of a 5-pixel row
    uint32_t Header;  // header with colour table
    uint32_t Colour;  // a colour the format holds exactly
  };
  // Strides round a row up to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are
  // stored in 16, 5 pixels of 15 or 16 bits take 10 and are stored in 12. Headers are 40 bytes
  // plus 4 for each table colour (2, 16 or 256 of them); pf16bit has three 4-byte channel masks
  // instead.
  const TCase cases[] = {
      {vcl::pf1bit, 4, 40 + 8, 0xFFFFFF},    {vcl::pf4bit, 4, 40 + 64, 0xFF0000},
      {vcl::pf8bit, 8, 40 + 1024, 0x3366CC}, {vcl::pf15bit, 12, 40, 0xFF0000},
      {vcl::pf16bit, 12, 40 + 12, 0x00FF00}, {vcl::pf24bit, 16, 40, 0x123456},
      {vcl::pf32bit, 20, 40, 0x123456},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Format));
    auto bitmap = rtl::MakeRef<vcl::TBitmap>();
    bitmap->SetPixelFormat(c.Format);
    bitmap->SetSize(5, 3);
    EXPECT_EQ(bitmap->GetStride(), c.Stride);
    // This is the last pixel of the last row. In pf1bit it shares a byte with pixel 3, so the
    // black neighbour checked below shows that only its own bit was changed.
    bitmap->SetPixelARGB(4, 2, 0xFF000000u | c.Colour);
    EXPECT_EQ(bitmap->GetPixelARGB(4, 2), 0xFF000000u | c.Colour);
    EXPECT_EQ(bitmap->GetPixelARGB(3, 2) & 0xFFFFFF, 0u);
    uint32_t header = 0, image = 0;
    // The sizes come first because the caller provides both buffers for GetDIB.
    vcl::GetDIBSizes(*bitmap, header, image);
    EXPECT_EQ(header, c.Header);
    EXPECT_EQ(image, uint32_t(c.Stride * 3));
    std::vector<uint8_t> info(header), bits(image);
    ASSERT_TRUE(vcl::GetDIB(*bitmap, info.data(), bits.data()));
    vcl::BITMAPINFOHEADER h;
    std::memcpy(&h, info.data(), sizeof h);
    // A positive height is what marks the rows of a DIB as stored bottom-up.
    EXPECT_EQ(h.biHeight, 3);
    EXPECT_EQ(h.biBitCount, vcl::PixelFormatBits(c.Format));
    // Bottom-up rows: the last row comes first.
    EXPECT_EQ(std::memcmp(bits.data(), bitmap->ScanLine(2), size_t(c.Stride)), 0);

    // A BMP file brings back the format and the stored bytes.
    rtl::TMemoryStream stream;
    bitmap->SaveToStream(stream);
    stream.SetPosition(0);
    auto loaded = rtl::MakeRef<vcl::TBitmap>();
    loaded->LoadFromStream(stream);
    EXPECT_EQ(loaded->GetPixelFormat(), c.Format);
    EXPECT_EQ(Rows(*loaded), Rows(*bitmap));
  }
}

TEST(VclBitmap, AlphaFormatChangesConvertThePixels) {
  struct TCase {
    vcl::TAlphaFormat From, To;
    uint32_t Stored, Expected;
  };
  // With alpha 0x80, premultiplying turns 0xFF into 0x80, 0x40 into 0x20 and 0x20 into 0x10.
  // Leaving afIgnored makes the stored alpha byte count: at 0x00 premultiplying wipes the colour,
  // while going to afDefined leaves the bytes as they are.
  const TCase cases[] = {
      {vcl::afDefined, vcl::afPremultiplied, 0x80FF4020u, 0x80802010u},
      {vcl::afPremultiplied, vcl::afDefined, 0x80802010u, 0x80FF4020u},
      {vcl::afIgnored, vcl::afPremultiplied, 0x00FF4020u, 0x00000000u},
      {vcl::afIgnored, vcl::afDefined, 0x40FF4020u, 0x40FF4020u},
      {vcl::afPremultiplied, vcl::afIgnored, 0x00000000u, 0x00000000u},
  };
  for (const TCase& c : cases) {
    auto bitmap = rtl::MakeRef<vcl::TBitmap>();
    bitmap->SetPixelFormat(vcl::pf32bit);
    bitmap->SetSize(1, 1);
    bitmap->SetAlphaFormat(c.From);
    // The bytes are copied in raw after the source format is set, so only the second
    // SetAlphaFormat can convert them.
    std::memcpy(bitmap->ScanLine(0), &c.Stored, 4);
    bitmap->SetAlphaFormat(c.To);
    uint32_t stored;
    std::memcpy(&stored, bitmap->ScanLine(0), 4);
    EXPECT_EQ(stored, c.Expected) << int(c.From) << " to " << int(c.To);
  }
}

TEST(VclBitmap, CanvasDrawsInEveryFormat) {
  for (vcl::TPixelFormat format : {vcl::pf1bit, vcl::pf8bit, vcl::pf24bit, vcl::pf32bit}) {
    auto bitmap = rtl::MakeRef<vcl::TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(8, 8);
    bitmap->GetCanvas().Brush().SetColor(vcl::clWhite);
    bitmap->GetCanvas().FillRect({2, 2, 6, 6});
    EXPECT_EQ(bitmap->GetPixelARGB(3, 3) & 0xFFFFFF, 0xFFFFFFu) << int(format);
    EXPECT_EQ(bitmap->GetPixelARGB(1, 1) & 0xFFFFFF, 0u) << int(format);
    // Rows written directly show on the next canvas call.
    bitmap->SetPixelARGB(0, 0, 0xFFFFFFFFu);
    // The fill touches only the far corner, so (0, 0) is white afterwards only if the canvas kept
    // the pixel written directly.
    bitmap->GetCanvas().FillRect({7, 7, 8, 8});
    EXPECT_EQ(bitmap->GetPixelARGB(0, 0) & 0xFFFFFF, 0xFFFFFFu) << int(format);
  }
}

TEST(VclBitmap, DrawBlendsPremultipliedPixelsAndHonoursMasks) {
  cairo_surface_t* surface = WhiteSurface(20, 10);
  vcl::TCanvas canvas;
  canvas.SetTarget(surface);
  auto bitmap = rtl::MakeRef<vcl::TBitmap>();
  bitmap->SetPixelFormat(vcl::pf32bit);
  bitmap->SetAlphaFormat(vcl::afPremultiplied);
  bitmap->SetSize(2, 1);
  bitmap->SetPixelARGB(0, 0, 0x80FF0000u);  // half red
  bitmap->SetPixelARGB(1, 0, 0x00000000u);
  canvas.Draw(0, 0, bitmap.get());
  // Half red over white: red is 0x80 + 0x7F = 0xFF, while green and blue keep white's share, 255 -
  // 128 = 127 = 0x7F.
  EXPECT_EQ(PixelAt(surface, 0, 0), 0xFFFF7F7Fu);
  EXPECT_EQ(PixelAt(surface, 1, 0), 0xFFFFFFFFu);
  // The 2x1 bitmap is doubled both ways, so its half red pixel covers x 4 to 5 in both rows.
  canvas.StretchDraw({4, 0, 8, 2}, bitmap.get());
  EXPECT_EQ(PixelAt(surface, 4, 1), 0xFFFF7F7Fu);

  // A 24-bit bitmap with a mask: the mask's white pixels are not drawn.
  auto opaque = rtl::MakeRef<vcl::TBitmap>(2, 1);
  opaque->SetPixelARGB(0, 0, 0xFF0000FFu);
  opaque->SetPixelARGB(1, 0, 0xFF00FF00u);
  // The mask is made from the colour lime, so the green pixel becomes white in the mask and the
  // blue one is still drawn.
  opaque->Mask(vcl::clLime);
  opaque->SetTransparent(true);
  canvas.Draw(10, 0, opaque.get());
  EXPECT_EQ(PixelAt(surface, 10, 0), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(surface, 11, 0), 0xFFFFFFFFu);
  // The canvas outlives the surface here, so it lets go of it before the surface is destroyed.
  canvas.ClearTarget();
  cairo_surface_destroy(surface);
}

TEST(VclBitmap, MonochromeTurnsTheBrushColourWhite) {
  auto bitmap = rtl::MakeRef<vcl::TBitmap>(3, 1);
  bitmap->SetPixelARGB(0, 0, 0xFFFF0000u);
  bitmap->SetPixelARGB(1, 0, 0xFF00FF00u);
  bitmap->SetPixelARGB(2, 0, 0xFFFF0000u);
  // The brush has to be red before the conversion, because its colour decides which pixels become
  // 1. The leftmost pixel is the highest bit, so red, green, red gives 1010 0000, or 0xA0.
  bitmap->GetCanvas().Brush().SetColor(vcl::clRed);
  bitmap->SetMonochrome(true);
  EXPECT_TRUE(bitmap->GetMonochrome());
  EXPECT_EQ(bitmap->GetPixelFormat(), vcl::pf1bit);
  EXPECT_EQ(bitmap->ScanLine(0)[0], 0xA0);  // 1 0 1
}

TEST(VclBitmap, RefusesSizesAndRowsOutOfRange) {
  auto bitmap = rtl::MakeRef<vcl::TBitmap>();
  // A size is refused for one long side, for a huge area or for a negative side. The height counts
  // even when a width of 0 would leave no pixels to store.
  EXPECT_THROW(bitmap->SetSize(40000, 1), vcl::EInvalidGraphic);
  EXPECT_THROW(bitmap->SetSize(20000, 20000), vcl::EInvalidGraphic);
  EXPECT_THROW(bitmap->SetSize(-1, 5), vcl::EInvalidGraphic);
  EXPECT_THROW(bitmap->SetSize(0, 40000), vcl::EInvalidGraphic);
  // Emptied again, any way round.
  for (auto [w, h] : {std::pair{0, 0}, {0, 7}, {7, 0}}) {
    // Each round starts from a bitmap with pixels, so the emptying is really tested.
    bitmap->SetSize(3, 3);
    bitmap->SetSize(w, h);
    EXPECT_TRUE(bitmap->GetEmpty());
  }
  bitmap->SetSize(4, 4);
  EXPECT_THROW(bitmap->ScanLine(4), vcl::EInvalidGraphic);
  EXPECT_THROW(bitmap->ScanLine(-1), vcl::EInvalidGraphic);
  rtl::TMemoryStream bad;
  // The stream ends right after the 14 bytes of the BMP file header. The length is passed because
  // the literal contains zero bytes.
  bad.WriteBuffer("BM\x10\0\0\0\0\0\0\0\x36\0\0\0", 14);
  bad.SetPosition(0);
  EXPECT_THROW(bitmap->LoadFromStream(bad), vcl::EInvalidGraphic);
  // A failed load leaves the earlier 4x4 bitmap in place.
  EXPECT_EQ(bitmap->GetWidth(), 4);
  // Emptied again: the size of a new bitmap.
  bitmap->SetSize(0, 0);
  EXPECT_TRUE(bitmap->GetEmpty());
  // An empty bitmap still remembers the side that is not zero.
  bitmap->SetSize(0, 7);
  EXPECT_EQ(bitmap->GetHeight(), 7);
}

TEST(VclPicture, PngKeepsStraightColourOfPremultipliedBitmaps) {
  auto bitmap = rtl::MakeRef<vcl::TBitmap>();
  bitmap->SetPixelFormat(vcl::pf32bit);
  bitmap->SetAlphaFormat(vcl::afPremultiplied);
  bitmap->SetSize(2, 2);
  bitmap->SetPixelARGB(0, 0, 0x40FF8000u);  // a soft edge: orange at quarter alpha
  auto png = rtl::MakeRef<vcl::TPngImage>();
  png->Assign(*bitmap);
  rtl::TMemoryStream stream;
  png->SaveToStream(stream);
  stream.SetPosition(0);
  auto loaded = rtl::MakeRef<vcl::TPngImage>();
  loaded->LoadFromStream(stream);
  const std::vector<uint8_t>& px = loaded->GetImage().Pixels;
  // The bytes of a pixel are in the order blue, green, red, alpha. Premultiplied at alpha 0x40,
  // green 0x80 is stored as 0x20, and dividing back gives about 127.5, hence the tolerance of 2.
  EXPECT_EQ(px[3], 0x40);
  EXPECT_NEAR(px[2], 0xFF, 2);
  EXPECT_NEAR(px[1], 0x80, 2);
  auto back = rtl::MakeRef<vcl::TBitmap>();
  back->Assign(*loaded);
  EXPECT_EQ(back->GetPixelFormat(), vcl::pf32bit);
  EXPECT_EQ(back->GetAlphaFormat(), vcl::afDefined);
}

TEST(VclPicture, JpegAndIconRoundTrip) {
  auto bitmap = rtl::MakeRef<vcl::TBitmap>(16, 16);
  bitmap->GetCanvas().Brush().SetColor(vcl::RGBColor(200, 100, 50));
  bitmap->GetCanvas().FillRect({0, 0, 16, 16});
  auto jpeg = rtl::MakeRef<vcl::TJPEGImage>();
  jpeg->Assign(*bitmap);
  rtl::TMemoryStream jpegBytes;
  jpeg->SaveToStream(jpegBytes);
  jpegBytes.SetPosition(0);
  vcl::TPicture picture;
  picture.LoadFromStream(jpegBytes);
  // The picture is given no file name, so it has to find the class from the bytes of the stream.
  ASSERT_NE(dynamic_cast<vcl::TJPEGImage*>(picture.GetGraphic()), nullptr);
  const uint32_t p = picture.GetBitmap().GetPixelARGB(8, 8);
  // JPEG is lossy, so even a plain area may come back slightly off.
  EXPECT_NEAR(int((p >> 16) & 0xFF), 200, 4);
  EXPECT_NEAR(int(p & 0xFF), 50, 4);

  auto icon = rtl::MakeRef<vcl::TIcon>();
  icon->Assign(*bitmap);
  rtl::TMemoryStream iconBytes;
  icon->SaveToStream(iconBytes);
  iconBytes.SetPosition(0);
  picture.LoadFromStream(iconBytes);
  auto* loaded = dynamic_cast<vcl::TIcon*>(picture.GetGraphic());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetWidth(), 16);
  // The file it was loaded from is saved unchanged.
  rtl::TMemoryStream again;
  loaded->SaveToStream(again);
  // The sizes must match before the comparison, or memcmp could read past the shorter block.
  ASSERT_EQ(again.GetSize(), iconBytes.GetSize());
  EXPECT_EQ(std::memcmp(again.Memory(), iconBytes.Memory(), size_t(again.GetSize())), 0);
}

namespace {
// Adds nothing to TPngImage, so it can read PNG data, but as a type of its own it shows which
// class the picture chose.
class TCustomGraphic : public vcl::TPngImage {};
}  // namespace

TEST(VclPicture, FileFormatsAreRegisteredByExtension) {
  EXPECT_EQ(vcl::TPicture::FindGraphicClass("PNG"), vcl::GraphicClassOf<vcl::TPngImage>());
  EXPECT_EQ(vcl::TPicture::FindGraphicClass("custom"), nullptr);
  vcl::TPicture::RegisterFileFormat("custom", "Custom pictures", vcl::GraphicClassOf<TCustomGraphic>());
  EXPECT_EQ(vcl::TPicture::FindGraphicClass("custom"), vcl::GraphicClassOf<TCustomGraphic>());

  const std::string file = testing::TempDir() + "picture_test.custom";
  auto png = rtl::MakeRef<vcl::TPngImage>();
  png->SetSize(3, 2);
  // The content is PNG although the extension is .custom, so loading it as TCustomGraphic shows
  // that the extension chose the class.
  png->SaveToFile(file);
  vcl::TPicture picture;
  picture.LoadFromFile(file);
  EXPECT_NE(dynamic_cast<TCustomGraphic*>(picture.GetGraphic()), nullptr);
  EXPECT_EQ(picture.GetWidth(), 3);

  // With the class gone from the list, the same file that loaded a moment ago must be refused.
  vcl::TPicture::UnregisterGraphicClass(vcl::GraphicClassOf<TCustomGraphic>());
  try {
    picture.LoadFromFile(file);
    FAIL() << "no class for the extension any more";
  } catch (const vcl::EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Unknown picture file extension (.custom)");
  }
  std::remove(file.c_str());
}
