/*
 * Turns PNG, JPEG, GIF and BMP bytes into rows of B, G, R, A pixels and writes such rows as PNG,
 * JPEG, BMP or ICO. DecodeImage picks the decoder by the leading bytes; EncodeImage checks the
 * picture and picks the encoder by the requested format. The decoders pass the claimed dimensions
 * through SizeError before Allocate sizes the pixels, so a header can't ask for more than the
 * limits. Failure is false with a message in aError, and aImage may then be partly filled. Fatal
 * libjpeg errors and errors of the PNG writer come back by longjmp to the function that began the
 * work.
 */
#include "platform/d2d/ImageCodecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace vekt::platform::d2d {

namespace {

// Reads byte by byte, so p needs no alignment: bytes 0x34, 0x12 give 0x1234. The caller has to
// know that the bytes are there.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  // Widened before the shift: as an int, a top byte of 0x80 or more would be shifted into the sign
  // bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// True means refused, with the message already set, so the caller only releases what it holds and
// returns false.
bool SizeError(uint64_t aWidth, uint64_t aHeight, std::string& aError) {
  if (ImageSizeAllowed(aWidth, aHeight)) return false;
  aError = "Image dimensions " + std::to_string(aWidth) + " x " + std::to_string(aHeight) +
           " exceed the supported size";
  return true;
}

// Room is kept for one more pixel a row when the width is odd: the render
// contexts draw into even widths and widen a decoded picture in place
// instead of copying it.
void Allocate(TRawImage& aImage, uint32_t aWidth, uint32_t aHeight) {
  aImage.Width = aWidth;
  aImage.Height = aHeight;
  // A 5 x 2 picture reserves 6 * 2 * 4 = 48 bytes and uses 40.
  aImage.Pixels.reserve((static_cast<size_t>(aWidth) + (aWidth & 1)) * aHeight * 4);
  // Zero is transparent black, which DecodeGif relies on for pixels it skips. The size stays
  // exactly width * height * 4, as EncodeImage demands.
  aImage.Pixels.assign(static_cast<size_t>(aWidth) * aHeight * 4, 0);
}

// libjpeg reports fatal errors through error_exit; jump back to the caller
// with the library's message instead of letting it exit the process.
struct TJpegError {
  // Must stay the first member: libjpeg is given a pointer to Mgr, and JpegErrorExit casts it back
  // to the whole TJpegError.
  jpeg_error_mgr Mgr;
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

// Formats the text before the jump, while the library object still holds the error's details. The
// setjmp in DecodeJpeg or EncodeJpeg then copies it to aError and cleans up.
void JpegErrorExit(j_common_ptr aInfo) {
  auto* err = reinterpret_cast<TJpegError*>(aInfo->err);
  (*aInfo->err->format_message)(aInfo, err->Message);
  longjmp(err->Jump, 1);
}

// Drops warnings and trace messages, so DecodeJpeg goes on with data the library can recover from.
void JpegSilence(j_common_ptr, int) {}

// A read position in the caller's bytes, which are not copied. Pos stays at or below Size, so the
// subtraction in GifRead can't wrap.
struct TGifSource {
  const uint8_t* Data;
  size_t Size;
  size_t Pos;
};

int GifRead(GifFileType* aGif, GifByteType* aBuffer, int aCount) {
  auto* src = static_cast<TGifSource*>(aGif->UserData);
  // Near the end of the data fewer bytes than asked are handed over, down to 0, which giflib takes
  // as a read error.
  size_t n = std::min(static_cast<size_t>(aCount), src->Size - src->Pos);
  std::memcpy(aBuffer, src->Data + src->Pos, n);
  src->Pos += n;
  return static_cast<int>(n);
}

// Closes the GIF on each way out of DecodeGif; Gif is null when opening failed.
struct TGifCloser {
  GifFileType* Gif;
  ~TGifCloser() {
    int err = 0;
    if (Gif) DGifCloseFile(Gif, &err);
  }
};

}  // namespace

bool ImageSizeAllowed(uint64_t aWidth, uint64_t aHeight) {
  // The sides are tested before the area, so the product is formed only from sides within
  // kMaxImageSide.
  return aWidth > 0 && aHeight > 0 && aWidth <= kMaxImageSide && aHeight <= kMaxImageSide &&
         aWidth * aHeight <= kMaxImagePixels;
}

// Each test looks at the length first, so short or empty input is not read past its end and comes
// out as ifUnknown.
TImageFormat SniffImageFormat(const uint8_t* aData, size_t aSize) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (aSize >= 8 && std::memcmp(aData, kPng, 8) == 0) return TImageFormat::ifPng;
  if (aSize >= 3 && aData[0] == 0xFF && aData[1] == 0xD8 && aData[2] == 0xFF) return TImageFormat::ifJpeg;
  if (aSize >= 6 && (std::memcmp(aData, "GIF87a", 6) == 0 || std::memcmp(aData, "GIF89a", 6) == 0))
    return TImageFormat::ifGif;
  if (aSize >= 2 && aData[0] == 'B' && aData[1] == 'M') return TImageFormat::ifBmp;
  if (aSize >= 4 && aData[0] == 0 && aData[1] == 0 && aData[2] == 1 && aData[3] == 0) return TImageFormat::ifIco;
  return TImageFormat::ifUnknown;
}

bool DecodeImage(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError) {
  switch (SniffImageFormat(aData, aSize)) {
    case TImageFormat::ifPng: return DecodePng(aData, aSize, aImage, aError);
    case TImageFormat::ifJpeg: return DecodeJpeg(aData, aSize, aImage, aError);
    case TImageFormat::ifGif: return DecodeGif(aData, aSize, aImage, aError);
    case TImageFormat::ifBmp: return DecodeBmp(aData, aSize, aImage, aError);
    default: aError = "Unknown image format"; return false;
  }
}

// Works in two steps: the first reads the header, so the size can be checked before memory is
// taken, and the second decodes the pixels.
bool DecodePng(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError) {
  png_image image;
  // libpng wants the structure zeroed and its version set before the first call.
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, aData, aSize)) {
    aError = image.message;
    return false;
  }
  if (SizeError(image.width, image.height, aError)) {
    png_image_free(&image);
    return false;
  }
  // Makes libpng convert whatever the file holds, such as palette, grey or 16-bit samples, to
  // 8-bit B, G, R, A.
  image.format = PNG_FORMAT_BGRA;
  Allocate(aImage, image.width, image.height);
  // A row stride of 0 means tightly packed rows of width * 4 bytes, the layout Allocate made.
  if (!png_image_finish_read(&image, nullptr, aImage.Pixels.data(), 0, nullptr)) {
    aError = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

bool DecodeJpeg(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError) {
  jpeg_decompress_struct info;
  TJpegError err;
  info.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = JpegErrorExit;
  err.Mgr.emit_message = JpegSilence;
  // Gives 0 at first; a fatal error in a libjpeg call below returns here with 1. It is set before
  // jpeg_create_decompress because that call can already fail.
  if (setjmp(err.Jump)) {
    aError = err.Message;
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, aData, static_cast<unsigned long>(aSize));
  jpeg_read_header(&info, TRUE);
  if (SizeError(info.image_width, info.image_height, aError)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Has to stand between reading the header, which sets a default, and starting the decompression,
  // which uses it. The fourth byte comes out as 255, so the picture is opaque.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  Allocate(aImage, info.output_width, info.output_height);
  // Unit 1 is dots per inch; with another unit or a zero density the resolution in aImage is left
  // as it was.
  if (info.density_unit == 1 && info.X_density && info.Y_density) {
    aImage.DpiX = info.X_density;
    aImage.DpiY = info.Y_density;
  }
  while (info.output_scanline < info.output_height) {
    // Each row is decoded straight into its place; the library advances output_scanline, which
    // ends the loop.
    JSAMPROW row = aImage.Pixels.data() + static_cast<size_t>(info.output_scanline) * aImage.Width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// The first frame of a GIF over its logical screen; pixels outside the
// frame and transparent indices stay transparent.
bool DecodeGif(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError) {
  // Declared before gif, so it still exists when the closer, destroyed first, closes the file.
  TGifSource src{aData, aSize, 0};
  int err = 0;
  TGifCloser gif{DGifOpen(&src, GifRead, &err)};
  if (!gif.Gif) {
    aError = GifErrorString(err) ? GifErrorString(err) : "GIF open failed";
    return false;
  }
  if (SizeError(static_cast<uint32_t>(gif.Gif->SWidth), static_cast<uint32_t>(gif.Gif->SHeight), aError))
    return false;
  // Matches no palette index, so without a graphics control block nothing counts as transparent.
  int transparent = -1;
  GifRecordType record;
  // Walks the records up to the first image. A failure to read a record's start breaks out to the
  // message at the end, while damaged sub-blocks and rows have messages of their own.
  do {
    if (DGifGetRecordType(gif.Gif, &record) == GIF_ERROR) break;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.Gif, &code, &ext) == GIF_ERROR) break;
      // ext[0] is the length of the block and its data begin at ext + 1.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      // The remaining sub-blocks must be read through, even for extensions not used here, or the
      // next record type would be read from the middle of one.
      while (ext) {
        if (DGifGetExtensionNext(gif.Gif, &ext) == GIF_ERROR) {
          aError = "Corrupt GIF extension";
          return false;
        }
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.Gif) == GIF_ERROR) break;
    const GifImageDesc& desc = gif.Gif->Image;
    // The frame's size is separate from the screen's, and its width sizes the line buffer.
    if (SizeError(static_cast<uint32_t>(desc.Width), static_cast<uint32_t>(desc.Height), aError)) return false;
    // A frame's own colour map takes precedence over the screen's.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif.Gif->SColorMap;
    if (!map) {
      aError = "GIF without colour map";
      return false;
    }
    Allocate(aImage, static_cast<uint32_t>(gif.Gif->SWidth), static_cast<uint32_t>(gif.Gif->SHeight));
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    // Interlaced rows arrive in four passes.
    static const int kStart[4] = {0, 4, 2, 1};
    // With 10 rows the passes bring 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    static const int kStep[4] = {8, 8, 4, 2};
    int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      int start = desc.Interlace ? kStart[pass] : 0;
      int step = desc.Interlace ? kStep[pass] : 1;
      for (int y = start; y < desc.Height; y += step) {
        if (DGifGetLine(gif.Gif, line.data(), desc.Width) == GIF_ERROR) {
          aError = "Corrupt GIF image data";
          return false;
        }
        int dy = desc.Top + y;
        // Skipped only after reading: rows come in sequence, so one that falls off the screen
        // still has to be consumed.
        if (dy < 0 || dy >= gif.Gif->SHeight) continue;
        uint8_t* row = aImage.Pixels.data() + static_cast<size_t>(dy) * aImage.Width * 4;
        for (int x = 0; x < desc.Width; ++x) {
          int dx = desc.Left + x;
          int index = line[static_cast<size_t>(x)];
          // Pixels skipped here keep the zeros from Allocate; an index past the colour map is
          // treated like the transparent one.
          if (dx < 0 || dx >= gif.Gif->SWidth || index == transparent || index >= map->ColorCount) continue;
          const GifColorType& c = map->Colors[index];
          uint8_t* p = row + static_cast<size_t>(dx) * 4;
          p[0] = c.Blue;
          p[1] = c.Green;
          p[2] = c.Red;
          p[3] = 255;
        }
      }
    }
    return true;
  } while (record != TERMINATE_RECORD_TYPE);
  aError = "GIF without image";
  return false;
}

namespace {

// The position and width of a channel mask, for scaling its value to 8 bits.
struct TChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;
  explicit TChannel(uint32_t aMask) : Mask(aMask) {
    // Without this return the loop below would look for a set bit forever.
    if (!aMask) return;
    while (!((aMask >> Shift) & 1)) ++Shift;
    Max = aMask >> Shift;
  }
  uint8_t Get(uint32_t aValue) const {
    if (!Mask) return 0;
    // Rounds to the nearest value: mask 0x7C00 has Shift 10 and Max 31, so 16 gives (16 * 255 +
    // 15) / 31 = 132 and 31 gives 255.
    return static_cast<uint8_t>((((aValue & Mask) >> Shift) * 255 + Max / 2) / Max);
  }
};

}  // namespace

// Goes from the header to the masks, the palette and the rows, and compares each range with aSize
// before reading it, since the offsets and counts come from the file.
bool DecodeBmp(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError) {
  // 26 bytes are the 14-byte file header and the smallest info header, 12 bytes.
  if (aSize < 26 || aData[0] != 'B' || aData[1] != 'M') {
    aError = "Not a BMP file";
    return false;
  }
  const uint32_t offset = Le32(aData + 10);
  const uint32_t headerSize = Le32(aData + 14);
  // Added in 64 bits, so a huge header size can't wrap round and pass. For headers of 40 bytes or
  // more this also covers the fixed fields read below.
  if (headerSize < 12 || 14 + static_cast<uint64_t>(headerSize) > aSize) {
    aError = "Truncated BMP header";
    return false;
  }
  int64_t width, height;
  uint32_t bpp, compression = 0, colorsUsed = 0;
  if (headerSize == 12) {
    width = Le16(aData + 18);
    height = static_cast<int16_t>(Le16(aData + 20));
    bpp = Le16(aData + 24);
  } else {
    if (headerSize < 40) {
      aError = "Unsupported BMP header";
      return false;
    }
    width = static_cast<int32_t>(Le32(aData + 18));
    height = static_cast<int32_t>(Le32(aData + 22));
    bpp = Le16(aData + 28);
    compression = Le32(aData + 30);
    colorsUsed = Le32(aData + 46);
  }
  const bool topDown = height < 0;
  // A negative height marks rows stored from the top. In 64 bits even -2^31 can be negated.
  if (topDown) height = -height;
  if (width <= 0 || SizeError(static_cast<uint64_t>(width), static_cast<uint64_t>(height), aError)) {
    if (aError.empty()) aError = "Invalid BMP dimensions";
    return false;
  }
  const bool bitfields = compression == 3 || compression == 6;
  if (compression != 0 && !bitfields) {
    aError = "Unsupported BMP compression";
    return false;
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    aError = "Unsupported BMP bit depth";
    return false;
  }
  // The masks stand for red, green, blue and alpha. Without masks in the file, 16-bit pixels have
  // five bits a channel and no alpha.
  uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  if (bpp == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  size_t paletteStart = 14 + headerSize;
  if (bitfields) {
    const size_t maskCount = compression == 6 || headerSize >= 56 ? 4 : 3;
    // Byte 54 is 14 + 40: the masks follow a 40-byte header or are fields at the same place in a
    // longer one. So only the 40-byte header moves the palette, with three masks to 54 + 12 = 66.
    const size_t maskPos = 54;
    if (maskPos + maskCount * 4 > aSize) {
      aError = "Truncated BMP masks";
      return false;
    }
    for (size_t i = 0; i < maskCount; ++i) masks[i] = Le32(aData + maskPos + i * 4);
    if (headerSize == 40) paletteStart += compression == 6 ? 16 : 12;
  }
  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    const size_t entrySize = headerSize == 12 ? 3 : 4;
    size_t count = colorsUsed ? colorsUsed : (size_t{1} << bpp);
    // A count of 0 stands for the full table, and a larger one is cut: at 8 bits, 300 becomes 256.
    count = std::min<size_t>(count, size_t{1} << bpp);
    if (paletteStart + count * entrySize > aSize) {
      aError = "Truncated BMP palette";
      return false;
    }
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = aData + paletteStart + i * entrySize;
      palette.push_back(0xFF000000u | (static_cast<uint32_t>(e[2]) << 16) | (e[1] << 8) | e[0]);
    }
  }
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so 16
  // bytes with one of padding.
  const uint64_t rowSize = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
  // The offset is tested first, so aSize - offset can't wrap.
  if (offset > aSize || rowSize * static_cast<uint64_t>(height) > aSize - offset) {
    aError = "Truncated BMP pixel data";
    return false;
  }
  Allocate(aImage, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  if (headerSize >= 40) {
    const uint32_t ppmX = Le32(aData + 38), ppmY = Le32(aData + 42);
    // The file counts pixels per metre: 3780 * 0.0254 is 96.012 DPI. If either value is 0, neither
    // is taken.
    if (ppmX && ppmY) aImage.DpiX = ppmX * 0.0254, aImage.DpiY = ppmY * 0.0254;
  }
  const TChannel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
  bool anyAlpha = false;
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* src = aData + offset + rowSize * static_cast<uint64_t>(y);
    // Of 3 bottom-up rows, the first in the file goes to row 2.
    const int64_t dy = topDown ? y : height - 1 - y;
    uint8_t* dst = aImage.Pixels.data() + static_cast<size_t>(dy) * aImage.Width * 4;
    for (int64_t x = 0; x < width; ++x, dst += 4) {
      uint32_t argb;
      if (bpp <= 8) {
        const uint64_t bit = static_cast<uint64_t>(x) * bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shifted by 8 - 4 - 4 = 0, the low half.
        const uint32_t index = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // An index past a shortened palette gives opaque black.
        argb = index < palette.size() ? palette[index] : 0xFF000000u;
      } else if (bpp == 24) {
        const uint8_t* p = src + x * 3;
        argb = 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
      } else {
        const uint32_t v = bpp == 16 ? Le16(src + x * 2) : Le32(src + x * 4);
        // Plain 32-bit rows are B, G, R and a fourth byte read as alpha.
        if (bpp == 32 && compression == 0)
          argb = v;
        else
          argb = (static_cast<uint32_t>(a.Get(v)) << 24) | (r.Get(v) << 16) | (g.Get(v) << 8) | b.Get(v);
      }
      // Gathered over the whole picture, since one pixel alone can't tell an unused alpha byte
      // from real transparency.
      anyAlpha |= (argb >> 24) != 0;
      dst[0] = static_cast<uint8_t>(argb);
      dst[1] = static_cast<uint8_t>(argb >> 8);
      dst[2] = static_cast<uint8_t>(argb >> 16);
      dst[3] = static_cast<uint8_t>(argb >> 24);
    }
  }
  // Most writers leave the fourth byte (or a missing alpha mask) at 0:
  // such an image is opaque.
  if (!anyAlpha)
    for (size_t i = 3; i < aImage.Pixels.size(); i += 4) aImage.Pixels[i] = 255;
  return true;
}

namespace {

// Zlib level 3 without row filters: on drawings (flat areas, edges, some
// gradients) about four times faster than libpng's defaults (level 6, a
// filter chosen per row) for files of about the same size.
constexpr int kPngLevel = 3;

// The state libpng hands back to the callbacks, registered both as error and as output pointer;
// Out is the caller's vector.
struct TPngWriter {
  std::vector<uint8_t>& Out;
  bool OutOfMemory = false;
  char Message[200] = "";
};

[[noreturn]] void PngFail(png_structp aPng, png_const_charp aMessage) {
  auto* writer = static_cast<TPngWriter*>(png_get_error_ptr(aPng));
  // Copied before the jump, since the text need not outlast the failing call; longer messages are
  // cut to fit.
  std::snprintf(writer->Message, sizeof writer->Message, "%s", aMessage);
  std::longjmp(png_jmpbuf(aPng), 1);
}

void PngWarn(png_structp, png_const_charp) {}

void PngWrite(png_structp aPng, png_bytep aData, png_size_t aSize) {
  auto* writer = static_cast<TPngWriter*>(png_get_io_ptr(aPng));
  // Once an append has failed, further output is dropped while libpng finishes its rows.
  if (writer->OutOfMemory) return;
  try {
    writer->Out.insert(writer->Out.end(), aData, aData + aSize);
  } catch (const std::bad_alloc&) {
    // No unwinding through libpng: the failure is reported when it returns.
    writer->OutOfMemory = true;
  }
}

void PngFlush(png_structp) {}

bool EncodePng(const TRawImage& aImage, std::vector<uint8_t>& aOut, std::string& aError) {
  aOut.clear();
  TPngWriter writer{aOut};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, PngFail, PngWarn);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    aError = "out of memory";
    return false;
  }
  // Errors in the libpng calls below arrive here through PngFail, and the partial output is
  // cleared.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    aError = writer.Message;
    aOut.clear();
    return false;
  }
  png_set_write_fn(png, &writer, PngWrite, PngFlush);
  png_set_IHDR(png, info, aImage.Width, aImage.Height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_set_compression_level(png, kPngLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  // The pixels are B, G, R, A and PNG stores R, G, B, A; libpng swaps them in its own row copy, so
  // aImage is unchanged.
  png_set_bgr(png);
  const size_t stride = static_cast<size_t>(aImage.Width) * 4;
  for (uint32_t y = 0; y < aImage.Height; ++y)
    png_write_row(png, const_cast<png_bytep>(aImage.Pixels.data() + y * stride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (writer.OutOfMemory) {
    aError = "out of memory";
    aOut.clear();
    return false;
  }
  return true;
}

bool EncodeJpeg(const TRawImage& aImage, std::vector<uint8_t>& aOut, std::string& aError) {
  jpeg_compress_struct info;
  TJpegError err;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  info.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = JpegErrorExit;
  if (setjmp(err.Jump)) {
    aError = err.Message;
    jpeg_destroy_compress(&info);
    free(buffer);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = aImage.Width;
  info.image_height = aImage.Height;
  info.input_components = 4;
  // The fourth byte is ignored, so transparent pixels are stored with the colour they hold. This
  // must precede jpeg_set_defaults, which chooses the file's colour space from it.
  info.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(aImage.Pixels.data()) + static_cast<size_t>(info.next_scanline) * aImage.Width * 4;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // The library sets the final buffer and size in jpeg_finish_compress, so the copy can't come
  // earlier. The buffer is from malloc and is freed here, not by the destroy call.
  aOut.assign(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  free(buffer);
  return true;
}

// 32-bit bottom-up rows with the alpha byte kept in the fourth position.
void EncodeBmp(const TRawImage& aImage, std::vector<uint8_t>& aOut) {
  const uint32_t imageSize = aImage.Width * aImage.Height * 4;
  aOut.clear();
  aOut.push_back('B');
  aOut.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte info header; a 2 x 2 picture has 16 bytes of
  // pixels and a file of 70.
  Put32(aOut, 54 + imageSize);
  Put32(aOut, 0);
  Put32(aOut, 54);
  Put32(aOut, 40);
  Put32(aOut, aImage.Width);
  // A positive height announces bottom-up rows, which the loop below writes.
  Put32(aOut, aImage.Height);
  Put16(aOut, 1);
  Put16(aOut, 32);
  Put32(aOut, 0);
  Put32(aOut, imageSize);
  // Pixels per metre, rounded: 96 / 0.0254 + 0.5 is 3780.03, stored as 3780.
  Put32(aOut, static_cast<uint32_t>(aImage.DpiX / 0.0254 + 0.5));
  Put32(aOut, static_cast<uint32_t>(aImage.DpiY / 0.0254 + 0.5));
  Put32(aOut, 0);
  Put32(aOut, 0);
  const size_t rowBytes = static_cast<size_t>(aImage.Width) * 4;
  // Compares before it decrements, so the unsigned y runs 2, 1, 0 for a height of 3 and stops.
  for (uint32_t y = aImage.Height; y-- > 0;) {
    const uint8_t* row = aImage.Pixels.data() + y * rowBytes;
    aOut.insert(aOut.end(), row, row + rowBytes);
  }
}

// One PNG-compressed entry; a side of 256 is stored as 0 in the directory.
bool EncodeIco(const TRawImage& aImage, std::vector<uint8_t>& aOut, std::string& aError) {
  if (aImage.Width > 256 || aImage.Height > 256) {
    aError = "Icon images are at most 256 x 256 pixels";
    return false;
  }
  std::vector<uint8_t> png;
  // Goes to a vector of its own because the directory in front of it needs the compressed size.
  if (!EncodePng(aImage, png, aError)) return false;
  aOut.clear();
  Put16(aOut, 0);
  Put16(aOut, 1);
  Put16(aOut, 1);
  aOut.push_back(static_cast<uint8_t>(aImage.Width & 0xFF));
  aOut.push_back(static_cast<uint8_t>(aImage.Height & 0xFF));
  aOut.push_back(0);
  aOut.push_back(0);
  Put16(aOut, 1);
  Put16(aOut, 32);
  Put32(aOut, static_cast<uint32_t>(png.size()));
  // The picture starts after the 6-byte header and one 16-byte directory entry.
  Put32(aOut, 22);
  aOut.insert(aOut.end(), png.begin(), png.end());
  return true;
}

}  // namespace

bool EncodeImage(TImageFormat aFormat, const TRawImage& aImage, std::vector<uint8_t>& aOut, std::string& aError) {
  // The exact size check lets the encoders step through the rows without bounds tests of their
  // own.
  if (!ImageSizeAllowed(aImage.Width, aImage.Height) ||
      aImage.Pixels.size() != static_cast<size_t>(aImage.Width) * aImage.Height * 4) {
    aError = "Invalid image to encode";
    return false;
  }
  switch (aFormat) {
    case TImageFormat::ifPng: return EncodePng(aImage, aOut, aError);
    case TImageFormat::ifJpeg: return EncodeJpeg(aImage, aOut, aError);
    case TImageFormat::ifBmp: EncodeBmp(aImage, aOut); return true;
    case TImageFormat::ifIco: return EncodeIco(aImage, aOut, aError);
    default: aError = "No encoder for this format"; return false;
  }
}

}  // namespace vekt::platform::d2d
