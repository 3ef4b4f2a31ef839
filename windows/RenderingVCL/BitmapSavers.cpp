/*
 * Writes widget-set bitmaps as PNG or JPEG and fills bitmaps with one colour. A 32-bit bitmap
 * bound for PNG is first turned into straight colour and encoded by the codec, which keeps its
 * alpha; other PNG and all JPEG output goes through the widget set's image classes. The overloads
 * taking a file name fix the extension and run the stream overloads inside SaveFileReplacing.
 */
#include <filesystem>

#include "Common/Core/Exceptions.h"
#include "Common/ImageLists/ExportNames.h"
#include "platform/codecs/ImageCodecs.h"
#include "windows/RenderingVCL/RenderingVCL.h"

namespace vekt::vcl {

namespace pvcl = platform::vcl;
namespace codecs = platform::codecs;

namespace {

void CheckBitmap(const TBitmap* aBitmap) {
  if (!aBitmap || aBitmap->GetEmpty()) throw ESvgException("Invalid bitmap.");
}

// aColor / aAlpha x 255 to the nearest integer (halves to even), at most
// 255: a colour brighter than its alpha is not a premultiplied colour, and
// keeping the low bits would turn it dark.
uint8_t Unpremultiplied(uint8_t aColor, uint8_t aAlpha) {
  // 100 at alpha 200 is 25500 / 200 = 127 rest 100, an exact half with an odd quotient, so it
  // becomes 128; 1 at alpha 30 is 8.5 and stays 8. aAlpha must not be 0, as it is the divisor.
  const unsigned numerator = aColor * 255u, quotient = numerator / aAlpha, twiceRest = 2 * (numerator % aAlpha);
  const unsigned rounded = quotient + (twiceRest > aAlpha || (twiceRest == aAlpha && (quotient & 1)));
  return uint8_t(std::min(rounded, 255u));
}

// The 32-bit bitmap's pixels as straight colour with alpha.
codecs::TRawImage StraightPixels(const TBitmap& aBitmap) {
  codecs::TRawImage image;
  image.Width = uint32_t(aBitmap.GetWidth());
  image.Height = uint32_t(aBitmap.GetHeight());
  image.Pixels.resize(size_t(image.Width) * image.Height * 4);
  const pvcl::TAlphaFormat format = aBitmap.GetAlphaFormat();
  uint8_t* out = image.Pixels.data();
  for (uint32_t y = 0; y < image.Height; ++y) {
    // Each row is fetched by its own ScanLine call, so the output is packed top to bottom whatever
    // the bitmap's row order or padding.
    const uint8_t* in = aBitmap.ScanLine(int(y));
    for (uint32_t x = 0; x < image.Width; ++x, in += 4, out += 4) {
      // With afIgnored the fourth byte carries no meaning, so the pixel counts as opaque.
      const uint8_t alpha = format == pvcl::afIgnored ? 255 : in[3];
      // Handled before the colour step because Unpremultiplied would divide by zero.
      if (alpha == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        continue;
      }
      for (int c = 0; c < 3; ++c) out[c] = format == pvcl::afPremultiplied ? Unpremultiplied(in[c], alpha) : in[c];
      out[3] = alpha;
    }
  }
  return image;
}

std::string WithExtension(const std::string& aFileName, const char* aExtension) {
  // Only the last extension is replaced: "a.b.bmp" becomes "a.b.png", a bare "photo" gains one,
  // and "v1.2" turns into "v1.png".
  return std::filesystem::path(aFileName).replace_extension(aExtension).string();
}

}  // namespace

void SaveBitmapAsPng(TBitmap* aBitmap, platform::rtl::TStream& aStream) {
  CheckBitmap(aBitmap);
  if (aBitmap->GetPixelFormat() != pvcl::pf32bit) {
    auto png = MakeRef<pvcl::TPngImage>();
    png->Assign(*aBitmap);
    png->SaveToStream(aStream);
    return;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  // Encoding goes to memory first, so a failed encode writes nothing to the stream.
  if (!codecs::EncodeImage(codecs::TImageFormat::ifPng, StraightPixels(*aBitmap), bytes, error))
    throw pvcl::EInvalidGraphicOperation(error);
  aStream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

void SaveBitmapAsPng(TBitmap* aBitmap, const std::string& aFileName) {
  // Checked here as well as in the stream overload, so a bad bitmap raises before any file is
  // touched.
  CheckBitmap(aBitmap);
  SaveFileReplacing(WithExtension(aFileName, ".png"),
                    [&](platform::rtl::TStream& aStream) { SaveBitmapAsPng(aBitmap, aStream); });
}

void SaveBitmapAsJpg(TBitmap* aBitmap, platform::rtl::TStream& aStream) {
  CheckBitmap(aBitmap);
  auto jpeg = MakeRef<pvcl::TJPEGImage>();
  jpeg->Assign(*aBitmap);
  jpeg->SaveToStream(aStream);
}

void SaveBitmapAsJpg(TBitmap* aBitmap, const std::string& aFileName) {
  CheckBitmap(aBitmap);
  SaveFileReplacing(WithExtension(aFileName, ".jpg"),
                    [&](platform::rtl::TStream& aStream) { SaveBitmapAsJpg(aBitmap, aStream); });
}

void FillBitmap(TBitmap* aBitmap, uint32_t aColor) {
  if (!aBitmap || aBitmap->GetEmpty()) return;
  const pvcl::TPixelFormat format = aBitmap->GetPixelFormat();
  if (format != pvcl::pf32bit && format != pvcl::pf24bit) return;
  const int bytes = format == pvcl::pf32bit ? 4 : 3;
  // Lowest byte first: 0x80FF0000 is stored as 00 00 FF 80. A 24-bit row takes just the first
  // three, and the colour is not premultiplied.
  const uint8_t pixel[4] = {uint8_t(aColor), uint8_t(aColor >> 8), uint8_t(aColor >> 16), uint8_t(aColor >> 24)};
  for (int y = 0; y < aBitmap->GetHeight(); ++y) {
    uint8_t* row = aBitmap->ScanLine(y);
    for (int x = 0; x < aBitmap->GetWidth(); ++x)
      for (int b = 0; b < bytes; ++b) row[x * bytes + b] = pixel[b];
  }
}

}  // namespace vekt::vcl
