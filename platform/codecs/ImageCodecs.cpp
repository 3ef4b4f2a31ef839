#include "platform/codecs/ImageCodecs.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <gif_lib.h>
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <png.h>
#include <zlib.h>

#include "platform/codecs/PngDeflate.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vekt::platform::codecs {

namespace {

constexpr const char* kOutOfMemory = "out of memory";

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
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
  aImage.Pixels.reserve((static_cast<size_t>(aWidth) + (aWidth & 1)) * aHeight * 4);
  aImage.Pixels.assign(static_cast<size_t>(aWidth) * aHeight * 4, 0);
}

// libjpeg reports fatal errors through error_exit; jump back to the caller
// with the library's message instead of letting it exit the process.
struct TJpegError {
  jpeg_error_mgr Mgr;
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
  // Set by the warnings of a decoder that reached the end of the data and
  // went on with made-up zeros where it needed more.
  bool DataEnded = false;
  bool DataMissing = false;

  bool CutShort() const { return DataEnded && DataMissing; }
};

void JpegErrorExit(j_common_ptr aInfo) {
  auto* err = reinterpret_cast<TJpegError*>(aInfo->err);
  (*aInfo->err->format_message)(aInfo, err->Message);
  longjmp(err->Jump, 1);
}

// Warnings are not shown; the two that tell of a file cut short are noted.
// (A file that only lacks its closing marker ends the data but misses
// nothing.)
void JpegWarning(j_common_ptr aInfo, int aLevel) {
  if (aLevel >= 0) return;
  auto* err = reinterpret_cast<TJpegError*>(aInfo->err);
  if (aInfo->err->msg_code == JWRN_JPEG_EOF) err->DataEnded = true;
  if (aInfo->err->msg_code == JWRN_HIT_MARKER) err->DataMissing = true;
}

constexpr const char* kTruncatedJpeg = "Truncated JPEG image data";

// Whether the bytes left can hold the blocks of a sequential, Huffman-coded
// JPEG with one scan: each block takes at least two bits (the code of its
// DC difference and at least one more, an end-of-block or a coefficient).
bool JpegDataHoldsBlocks(const jpeg_decompress_struct& aInfo) {
  if (aInfo.arith_code || jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&aInfo))) return true;
  uint64_t blocks = 0;
  for (int i = 0; i < aInfo.num_components; ++i)
    blocks += static_cast<uint64_t>(aInfo.comp_info[i].width_in_blocks) * aInfo.comp_info[i].height_in_blocks;
  return static_cast<uint64_t>(aInfo.src->bytes_in_buffer) * 8 >= blocks * 2;
}

struct TGifSource {
  const uint8_t* Data;
  size_t Size;
  size_t Pos;
};

int GifRead(GifFileType* aGif, GifByteType* aBuffer, int aCount) {
  auto* src = static_cast<TGifSource*>(aGif->UserData);
  size_t n = std::min(static_cast<size_t>(aCount), src->Size - src->Pos);
  std::memcpy(aBuffer, src->Data + src->Pos, n);
  src->Pos += n;
  return static_cast<int>(n);
}

// Calls aRow with each row of a GIF frame aHeight rows tall, in the order
// the file stores them: an interlaced frame stores every 8th row from 0,
// then every 8th from 4, every 4th from 2 and every 2nd from 1. Stops at
// the first row aRow returns false for, and returns false then.
template <class TRow>
bool ForEachStoredRow(int aHeight, bool aInterlaced, TRow&& aRow) {
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  const int passes = aInterlaced ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = aInterlaced ? kStart[pass] : 0; y < aHeight; y += aInterlaced ? kStep[pass] : 1) {
      if (!aRow(y)) return false;
    }
  }
  return true;
}

struct TGifCloser {
  GifFileType* Gif;
  ~TGifCloser() {
    int err = 0;
    if (Gif) DGifCloseFile(Gif, &err);
  }
};

}  // namespace

bool ImageSizeAllowed(uint64_t aWidth, uint64_t aHeight) {
  return aWidth > 0 && aHeight > 0 && aWidth <= kMaxImageSide && aHeight <= kMaxImageSide &&
         aWidth * aHeight <= kMaxImagePixels;
}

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
    case TImageFormat::ifIco: return DecodeIco(aData, aSize, aImage, aError);
    default: aError = "Unknown image format"; return false;
  }
}

namespace {

// libpng's error record for both the reader and the writer: the message of
// the error that stopped it, kept for the caller after the jump back.
struct TPngError {
  char Message[200] = "";
};

[[noreturn]] void PngFail(png_structp aPng, png_const_charp aMessage) {
  auto* error = static_cast<TPngError*>(png_get_error_ptr(aPng));
  std::snprintf(error->Message, sizeof error->Message, "%s", aMessage);
  std::longjmp(png_jmpbuf(aPng), 1);
}

void PngWarn(png_structp, png_const_charp) {}

struct TPngReader {
  const uint8_t* Data;
  size_t Size;
  size_t Pos = 0;
  TPngError Error;
};

void PngRead(png_structp aPng, png_bytep aData, png_size_t aSize) {
  auto* reader = static_cast<TPngReader*>(png_get_io_ptr(aPng));
  if (aSize > reader->Size - reader->Pos) png_error(aPng, "Read past the end of the PNG data");
  std::memcpy(aData, reader->Data + reader->Pos, aSize);
  reader->Pos += aSize;
}

}  // namespace

// Every colour type and depth is expanded to 8-bit B, G, R, A bytes holding
// the samples as the file stores them: 16-bit samples are scaled to 8 bits
// (sRGB values like 8-bit ones, not linear light), tRNS becomes alpha, and
// interlaced files are read pass by pass. The file's gAMA is not applied:
// the engine takes a picture whose gamma is 1.0 for linear light and turns
// it into sRGB itself, so a decoder that corrected the gamma as well would
// brighten such a picture twice.
bool DecodePng(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError) {
  TPngReader reader{aData, aSize, 0, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader.Error, PngFail, PngWarn);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    aError = kOutOfMemory;
    return false;
  }
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    aError = reader.Error.Message;
    return false;
  }
  png_set_read_fn(png, &reader, PngRead);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (SizeError(width, height, aError)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // Deflate packs at most 1032 bytes into one, so rows that the rest of the
  // file cannot hold mean a file cut short: it is refused before a picture
  // of the announced size is made (libpng would pass the missing rows as
  // empty).
  const uint64_t fileRowBytes = png_get_rowbytes(png, info);
  if (fileRowBytes * height > (static_cast<uint64_t>(aSize - reader.Pos) + 1) * 1032) {
    png_destroy_read_struct(&png, &info, nullptr);
    aError = "Truncated PNG image data";
    return false;
  }
  png_set_scale_16(png);
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  Allocate(aImage, width, height);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = aImage.Pixels.data() + static_cast<size_t>(y) * width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool DecodeJpeg(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError) {
  jpeg_decompress_struct info;
  TJpegError err;
  info.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = JpegErrorExit;
  err.Mgr.emit_message = JpegWarning;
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
  // libjpeg pads a file cut short with grey: one whose data cannot hold its
  // blocks is refused before a picture of the announced size is made, and
  // one found short while it is decoded (a file of several scans is read
  // whole as decoding starts) as soon as that shows.
  if (!JpegDataHoldsBlocks(info)) {
    jpeg_destroy_decompress(&info);
    aError = kTruncatedJpeg;
    return false;
  }
  // libjpeg turns CMYK (and YCCK) files, as print-oriented editors embed
  // them, only into CMYK; those are read so and converted to BGRA here.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  const auto cutShort = [&] {
    jpeg_destroy_decompress(&info);
    aImage = TRawImage{};
    aError = kTruncatedJpeg;
    return false;
  };
  jpeg_start_decompress(&info);
  if (err.CutShort()) return cutShort();
  Allocate(aImage, info.output_width, info.output_height);
  if (info.density_unit == 1 && info.X_density && info.Y_density) {
    aImage.DpiX = info.X_density;
    aImage.DpiY = info.Y_density;
  }
  // Files with an Adobe marker store the CMYK inks inverted (0 is full ink),
  // as Photoshop writes them; others store them plainly.
  const bool inverted = info.saw_Adobe_marker;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = aImage.Pixels.data() + static_cast<size_t>(info.output_scanline) * aImage.Width * 4;
    jpeg_read_scanlines(&info, &row, 1);
    if (err.CutShort()) return cutShort();
    if (!cmyk) continue;
    // CMYK and BGRA both take four bytes a pixel, so the row converts in place.
    for (uint32_t x = 0; x < aImage.Width; ++x) {
      uint8_t* p = row + static_cast<size_t>(x) * 4;
      const unsigned c = inverted ? p[0] : 255u - p[0], m = inverted ? p[1] : 255u - p[1];
      const unsigned y = inverted ? p[2] : 255u - p[2], k = inverted ? p[3] : 255u - p[3];
      p[0] = static_cast<uint8_t>((y * k + 127) / 255);
      p[1] = static_cast<uint8_t>((m * k + 127) / 255);
      p[2] = static_cast<uint8_t>((c * k + 127) / 255);
      p[3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// The first frame of a GIF over its logical screen; pixels outside the
// frame and transparent indices stay transparent.
bool DecodeGif(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError) {
  TGifSource src{aData, aSize, 0};
  int err = 0;
  TGifCloser gif{DGifOpen(&src, GifRead, &err)};
  if (!gif.Gif) {
    aError = GifErrorString(err) ? GifErrorString(err) : "GIF open failed";
    return false;
  }
  if (SizeError(static_cast<uint32_t>(gif.Gif->SWidth), static_cast<uint32_t>(gif.Gif->SHeight), aError))
    return false;
  int transparent = -1;
  GifRecordType record;
  do {
    if (DGifGetRecordType(gif.Gif, &record) == GIF_ERROR) break;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.Gif, &code, &ext) == GIF_ERROR) break;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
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
    if (SizeError(static_cast<uint32_t>(desc.Width), static_cast<uint32_t>(desc.Height), aError)) return false;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif.Gif->SColorMap;
    if (!map) {
      aError = "GIF without colour map";
      return false;
    }
    // The frame's rows are read before the picture is made, so a file whose
    // image data is cut short or corrupt fails having used no more memory
    // than its data decodes to, instead of a picture of its screen size.
    // Each code of at least 3 bits gives at most 4096 pixels, which bounds
    // what the remaining bytes can hold.
    const size_t frameWidth = static_cast<size_t>(desc.Width);
    const size_t framePixels = frameWidth * static_cast<size_t>(desc.Height);
    constexpr size_t kMaxPixelsPerByte = 8 * 4096 / 3 + 1;
    std::vector<GifPixelType> frame;
    frame.reserve(std::min(framePixels, (src.Size - src.Pos) * kMaxPixelsPerByte + frameWidth));
    const bool read = ForEachStoredRow(desc.Height, desc.Interlace, [&](int) {
      const size_t at = frame.size();
      frame.resize(at + frameWidth);
      return DGifGetLine(gif.Gif, frame.data() + at, desc.Width) != GIF_ERROR;
    });
    if (!read) {
      aError = "Corrupt GIF image data";
      return false;
    }
    // Only frames paint the screen, and the file's bytes bound what they
    // can cover: a screen far larger than that (a one-pixel frame on a
    // screen of millions) is refused instead of made, beyond a size any
    // file may have.
    constexpr uint64_t kAnyScreenPixels = uint64_t{1} << 24;
    const uint64_t screenPixels =
        static_cast<uint64_t>(gif.Gif->SWidth) * static_cast<uint64_t>(gif.Gif->SHeight);
    if (screenPixels > kAnyScreenPixels && screenPixels > static_cast<uint64_t>(aSize) * kMaxPixelsPerByte) {
      aError = "GIF screen larger than its image data can fill";
      return false;
    }
    Allocate(aImage, static_cast<uint32_t>(gif.Gif->SWidth), static_cast<uint32_t>(gif.Gif->SHeight));
    const GifPixelType* line = frame.data();
    ForEachStoredRow(desc.Height, desc.Interlace, [&](int y) {
      const GifPixelType* stored = line;
      line += frameWidth;
      const int dy = desc.Top + y;
      if (dy < 0 || dy >= gif.Gif->SHeight) return true;
      uint8_t* row = aImage.Pixels.data() + static_cast<size_t>(dy) * aImage.Width * 4;
      for (int x = 0; x < desc.Width; ++x) {
        const int dx = desc.Left + x;
        const int index = stored[x];
        if (dx < 0 || dx >= gif.Gif->SWidth || index == transparent || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        uint8_t* p = row + static_cast<size_t>(dx) * 4;
        p[0] = c.Blue;
        p[1] = c.Green;
        p[2] = c.Red;
        p[3] = 255;
      }
      return true;
    });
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
    if (!aMask) return;
    while (!((aMask >> Shift) & 1)) ++Shift;
    Max = aMask >> Shift;
  }
  uint8_t Get(uint32_t aValue) const {
    if (!Mask) return 0;
    return static_cast<uint8_t>((((aValue & Mask) >> Shift) * 255 + Max / 2) / Max);
  }
};

}  // namespace

bool DecodeBmp(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError) {
  if (aSize < 26 || aData[0] != 'B' || aData[1] != 'M') {
    aError = "Not a BMP file";
    return false;
  }
  const uint32_t offset = Le32(aData + 10);
  const uint32_t headerSize = Le32(aData + 14);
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
  uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  if (bpp == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  size_t paletteStart = 14 + headerSize;
  if (bitfields) {
    const size_t maskCount = compression == 6 || headerSize >= 56 ? 4 : 3;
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
  const uint64_t rowSize = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
  if (offset > aSize || rowSize * static_cast<uint64_t>(height) > aSize - offset) {
    aError = "Truncated BMP pixel data";
    return false;
  }
  Allocate(aImage, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  if (headerSize >= 40) {
    const uint32_t ppmX = Le32(aData + 38), ppmY = Le32(aData + 42);
    if (ppmX && ppmY) aImage.DpiX = ppmX * 0.0254, aImage.DpiY = ppmY * 0.0254;
  }
  const TChannel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
  bool anyAlpha = false;
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* src = aData + offset + rowSize * static_cast<uint64_t>(y);
    const int64_t dy = topDown ? y : height - 1 - y;
    uint8_t* dst = aImage.Pixels.data() + static_cast<size_t>(dy) * aImage.Width * 4;
    for (int64_t x = 0; x < width; ++x, dst += 4) {
      uint32_t argb;
      if (bpp <= 8) {
        const uint64_t bit = static_cast<uint64_t>(x) * bpp;
        const uint32_t index = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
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

// An icon directory entry whose data lies inside the file.
struct TIcoEntry {
  uint32_t Width, Height, BitCount;
  const uint8_t* Data;
  size_t Size;
};

bool ReadIcoDirectory(const uint8_t* aData, size_t aSize, TIcoEntry& aBest, std::string& aError) {
  if (aSize < 6 || Le16(aData) != 0 || (Le16(aData + 2) != 1 && Le16(aData + 2) != 2)) {
    aError = "Not an ICO file";
    return false;
  }
  const size_t count = Le16(aData + 4);
  if (count == 0 || 6 + count * 16 > aSize) {
    aError = "Truncated ICO directory";
    return false;
  }
  bool found = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = aData + 6 + i * 16;
    const uint32_t bytes = Le32(e + 8), offset = Le32(e + 12);
    if (offset > aSize || bytes > aSize - offset || bytes == 0) {
      aError = "ICO image data outside the file";
      return false;
    }
    const TIcoEntry entry{e[0] ? e[0] : 256u, e[1] ? e[1] : 256u, Le16(e + 6), aData + offset, bytes};
    const uint64_t area = uint64_t{entry.Width} * entry.Height, bestArea = uint64_t{aBest.Width} * aBest.Height;
    if (!found || area > bestArea || (area == bestArea && entry.BitCount > aBest.BitCount)) aBest = entry;
    found = true;
  }
  return true;
}

void PutLe32(std::vector<uint8_t>& aOut, size_t aPos, uint32_t aValue) {
  for (int i = 0; i < 4; ++i) aOut[aPos + i] = static_cast<uint8_t>(aValue >> (8 * i));
}

}  // namespace

bool DecodeIco(const uint8_t* aData, size_t aSize, TRawImage& aImage, std::string& aError) {
  TIcoEntry entry{};
  if (!ReadIcoDirectory(aData, aSize, entry, aError)) return false;
  const uint8_t* p = entry.Data;
  if (entry.Size >= 8 && SniffImageFormat(p, entry.Size) == TImageFormat::ifPng)
    return DecodePng(p, entry.Size, aImage, aError);
  // A bitmap header whose height counts the colour rows and the mask rows.
  if (entry.Size < 40 || Le32(p) < 40 || Le32(p) > entry.Size) {
    aError = "Invalid ICO bitmap header";
    return false;
  }
  const uint32_t headerSize = Le32(p);
  const int32_t width = static_cast<int32_t>(Le32(p + 4)), doubled = static_cast<int32_t>(Le32(p + 8));
  const uint32_t bpp = Le16(p + 14), compression = Le32(p + 16), colorsUsed = Le32(p + 32);
  if (width <= 0 || doubled <= 1 || compression != 0) {
    aError = "Unsupported ICO bitmap";
    return false;
  }
  const int32_t height = doubled / 2;
  if (SizeError(static_cast<uint64_t>(width), static_cast<uint64_t>(height), aError)) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
    aError = "Unsupported ICO bit depth";
    return false;
  }
  const uint64_t paletteBytes = bpp <= 8 ? 4 * std::min<uint64_t>(colorsUsed ? colorsUsed : 1u << bpp, 1u << bpp) : 0;
  const uint64_t colorRow = ((uint64_t(width) * bpp + 31) / 32) * 4, maskRow = ((uint64_t(width) + 31) / 32) * 4;
  const uint64_t colorEnd = headerSize + paletteBytes + colorRow * uint64_t(height);
  if (colorEnd > entry.Size) {
    aError = "Truncated ICO bitmap";
    return false;
  }
  const bool hasMask = colorEnd + maskRow * uint64_t(height) <= entry.Size;
  if (!hasMask && bpp != 32) {
    aError = "Truncated ICO mask";
    return false;
  }
  // The colour part as a BMP file for the BMP decoder.
  std::vector<uint8_t> bmp(14 + colorEnd);
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutLe32(bmp, 2, static_cast<uint32_t>(bmp.size()));
  PutLe32(bmp, 10, static_cast<uint32_t>(14 + headerSize + paletteBytes));
  std::memcpy(bmp.data() + 14, p, colorEnd);
  PutLe32(bmp, 14 + 8, static_cast<uint32_t>(height));
  if (!DecodeBmp(bmp.data(), bmp.size(), aImage, aError)) return false;
  bool anyAlpha = false;
  if (bpp == 32)
    for (size_t i = 0; i < colorEnd - headerSize; i += 4) anyAlpha |= p[headerSize + i + 3] != 0;
  if (!hasMask || anyAlpha) return true;
  // Mask bit 1: transparent. Rows are stored bottom up.
  const uint8_t* mask = p + colorEnd;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = mask + maskRow * uint64_t(height - 1 - y);
    uint8_t* dst = aImage.Pixels.data() + size_t(y) * aImage.Width * 4;
    for (int32_t x = 0; x < width; ++x, dst += 4) {
      if ((row[x / 8] >> (7 - x % 8)) & 1) dst[0] = dst[1] = dst[2] = dst[3] = 0;
    }
  }
  return true;
}

namespace {

constexpr const char* kReadError = "Cannot read the pixels to encode";
constexpr const char* kWriteError = "Cannot write the encoded image";

// Encoded bytes on their way to the sink, gathered into pieces of 64 KiB:
// a file gets a few large writes instead of libpng's many small ones.
// Nothing here throws: the encoders call it from inside C libraries that
// must not be unwound, so a failure is kept and reported by Write.
class TOutput {
 public:
  explicit TOutput(const TByteSink& aSink) : FSink(aSink), FBuffer(new uint8_t[kPieceBytes]) {}

  bool Write(const uint8_t* aData, size_t aSize) noexcept {
    while (aSize > 0 && !FError) {
      const size_t n = std::min(aSize, kPieceBytes - FUsed);
      std::memcpy(FBuffer.get() + FUsed, aData, n);
      FUsed += n;
      aData += n;
      aSize -= n;
      if (FUsed == kPieceBytes) Flush();
    }
    return !FError;
  }
  bool Write(const std::vector<uint8_t>& aBytes) noexcept { return Write(aBytes.data(), aBytes.size()); }

  // Hands over what is still gathered; false with aError set when any
  // write failed.
  bool Finish(std::string& aError) noexcept {
    Flush();
    if (FError) aError = FError;
    return !FError;
  }
  const char* Error() const noexcept { return FError ? FError : ""; }
  bool Good() const noexcept { return !FError; }

 private:
  static constexpr size_t kPieceBytes = 64 * 1024;

  void Flush() noexcept {
    if (FUsed == 0 || FError) return;
    try {
      if (!FSink(FBuffer.get(), FUsed)) FError = kWriteError;
    } catch (const std::bad_alloc&) {
      FError = kOutOfMemory;
    } catch (...) {
      FError = kWriteError;
    }
    FUsed = 0;
  }

  const TByteSink& FSink;
  std::unique_ptr<uint8_t[]> FBuffer;
  size_t FUsed = 0;
  const char* FError = nullptr;
};

// The picture's rows a band of about 64 KiB at a time (at least one row),
// read into a scratch buffer of that size.
class TBands {
 public:
  explicit TBands(const TImageRows& aImage)
      : FImage(aImage),
        FStride(static_cast<size_t>(aImage.Width) * 4),
        FRows(static_cast<uint32_t>(std::clamp<size_t>(kBandBytes / FStride, 1, aImage.Height))),
        FScratch(FStride * FRows) {}

  size_t Stride() const { return FStride; }
  uint32_t Rows() const { return FRows; }
  // The band from row aTop: min(Rows(), height - aTop) rows; null when they
  // cannot be read.
  const uint8_t* Read(uint32_t aTop) noexcept {
    try {
      return FImage.Rows(aTop, Count(aTop), FScratch.data());
    } catch (...) {
      return nullptr;
    }
  }
  uint32_t Count(uint32_t aTop) const { return std::min(FRows, FImage.Height - aTop); }

 private:
  static constexpr size_t kBandBytes = 64 * 1024;

  const TImageRows& FImage;
  size_t FStride;
  uint32_t FRows;
  std::vector<uint8_t> FScratch;
};

// A chunk: its length, type and data, and the CRC of type and data.
void WritePngChunk(TOutput& aOut, const char* aType, const uint8_t* aData, size_t aSize) {
  uint8_t head[8];
  for (int i = 0; i < 4; ++i) head[i] = static_cast<uint8_t>(aSize >> (24 - 8 * i));
  std::memcpy(head + 4, aType, 4);
  uLong crc = crc32(0, head + 4, 4);
  if (aSize) crc = crc32(crc, aData, static_cast<uInt>(aSize));
  uint8_t tail[4];
  for (int i = 0; i < 4; ++i) tail[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  aOut.Write(head, sizeof head);
  if (aSize) aOut.Write(aData, aSize);
  aOut.Write(tail, sizeof tail);
}

// Swaps the blue and red bytes of aCount pixels, four at a time with SSE2.
void BgraToRgba(const uint8_t* aIn, uint8_t* aOut, uint32_t aCount) {
  uint32_t x = 0;
#if defined(__SSE2__)
  const __m128i greenAlpha = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
  for (; x + 4 <= aCount; x += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(aIn + 4 * x));
    const __m128i blueRed = _mm_andnot_si128(greenAlpha, pixels);
    const __m128i swapped = _mm_or_si128(_mm_srli_epi32(blueRed, 16), _mm_slli_epi32(blueRed, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(aOut + 4 * x),
                     _mm_or_si128(_mm_and_si128(pixels, greenAlpha), swapped));
  }
#endif
  for (; x < aCount; ++x) {
    uint32_t pixel;
    std::memcpy(&pixel, aIn + 4 * x, 4);
    pixel = (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
    std::memcpy(aOut + 4 * x, &pixel, 4);
  }
}

// Compressed data goes out in chunks of about this size.
constexpr size_t kIdatBytes = 64 * 1024;

// 8-bit RGBA without row filters (flat areas and edges of drawings gain
// little from them), compressed by TPngDeflate, which is several times
// faster on rendered pictures than zlib for files of about the same size.
bool EncodePng(const TImageRows& aImage, TOutput& aOut, std::string& aError) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  aOut.Write(kSignature, sizeof kSignature);
  uint8_t header[13] = {};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<uint8_t>(aImage.Width >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(aImage.Height >> (24 - 8 * i));
  }
  header[8] = 8;   // bits a sample
  header[9] = 6;   // RGBA
  WritePngChunk(aOut, "IHDR", header, sizeof header);
  const uint8_t perceptual = 0;
  WritePngChunk(aOut, "sRGB", &perceptual, 1);
  TBands bands(aImage);
  TPngDeflate deflate(bands.Stride() + 1, aImage.Height);
  for (uint32_t top = 0; top < aImage.Height; top += bands.Rows()) {
    const uint8_t* rows = bands.Read(top);
    if (!rows) {
      aError = kReadError;
      return false;
    }
    for (uint32_t i = 0; i < bands.Count(top); ++i) {
      // BGRA to RGBA, after the filter byte (none).
      uint8_t* out = deflate.NextRow();
      const uint8_t* in = rows + i * bands.Stride();
      out[0] = 0;
      BgraToRgba(in, out + 1, aImage.Width);
      deflate.AddRow();
    }
    if (deflate.Output().size() >= kIdatBytes) {
      WritePngChunk(aOut, "IDAT", deflate.Output().data(), deflate.Output().size());
      deflate.Output().clear();
    }
    // A refused write stops the encoder instead of compressing the rest of
    // the picture for nothing.
    if (!aOut.Good()) {
      aError = aOut.Error();
      return false;
    }
  }
  deflate.Finish();
  WritePngChunk(aOut, "IDAT", deflate.Output().data(), deflate.Output().size());
  WritePngChunk(aOut, "IEND", nullptr, 0);
  return true;
}

// libjpeg's output goes through a buffer of its own to aOut; a refused
// write ends the compression through the error handler.
struct TJpegDest {
  jpeg_destination_mgr Mgr;
  TOutput* Out;
  JOCTET Buffer[16 * 1024];
};

void JpegDeliver(j_compress_ptr aInfo, size_t aSize) {
  auto* dest = reinterpret_cast<TJpegDest*>(aInfo->dest);
  if (dest->Out->Write(dest->Buffer, aSize)) return;
  auto* err = reinterpret_cast<TJpegError*>(aInfo->err);
  std::snprintf(err->Message, sizeof err->Message, "%s", dest->Out->Error());
  longjmp(err->Jump, 1);
}

void JpegInitDestination(j_compress_ptr aInfo) {
  auto* dest = reinterpret_cast<TJpegDest*>(aInfo->dest);
  dest->Mgr.next_output_byte = dest->Buffer;
  dest->Mgr.free_in_buffer = sizeof dest->Buffer;
}

boolean JpegEmptyBuffer(j_compress_ptr aInfo) {
  JpegDeliver(aInfo, sizeof TJpegDest::Buffer);
  JpegInitDestination(aInfo);
  return TRUE;
}

void JpegTermDestination(j_compress_ptr aInfo) {
  JpegDeliver(aInfo, sizeof TJpegDest::Buffer - aInfo->dest->free_in_buffer);
}

bool EncodeJpeg(const TImageRows& aImage, TOutput& aOut, std::string& aError) {
  TBands bands(aImage);
  auto dest = std::make_unique<TJpegDest>();
  dest->Mgr.init_destination = JpegInitDestination;
  dest->Mgr.empty_output_buffer = JpegEmptyBuffer;
  dest->Mgr.term_destination = JpegTermDestination;
  dest->Out = &aOut;
  jpeg_compress_struct info;
  TJpegError err;
  info.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = JpegErrorExit;
  if (setjmp(err.Jump)) {
    aError = err.Message;
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  info.dest = &dest->Mgr;
  info.image_width = aImage.Width;
  info.image_height = aImage.Height;
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint32_t top = info.next_scanline;
    const uint8_t* rows = bands.Read(top);
    if (!rows) {
      jpeg_destroy_compress(&info);
      aError = kReadError;
      return false;
    }
    for (uint32_t i = 0; i < bands.Count(top); ++i) {
      JSAMPROW row = const_cast<uint8_t*>(rows + i * bands.Stride());
      jpeg_write_scanlines(&info, &row, 1);
    }
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// 32-bit bottom-up rows with the alpha byte kept in the fourth position.
bool EncodeBmp(const TImageRows& aImage, TOutput& aOut, std::string& aError) {
  const uint32_t imageSize = aImage.Width * aImage.Height * 4;
  std::vector<uint8_t> header;
  header.push_back('B');
  header.push_back('M');
  Put32(header, 54 + imageSize);
  Put32(header, 0);
  Put32(header, 54);
  Put32(header, 40);
  Put32(header, aImage.Width);
  Put32(header, aImage.Height);
  Put16(header, 1);
  Put16(header, 32);
  Put32(header, 0);
  Put32(header, imageSize);
  Put32(header, static_cast<uint32_t>(aImage.DpiX / 0.0254 + 0.5));
  Put32(header, static_cast<uint32_t>(aImage.DpiY / 0.0254 + 0.5));
  Put32(header, 0);
  Put32(header, 0);
  aOut.Write(header);
  // Bands from the bottom of the picture up, each written last row first.
  TBands bands(aImage);
  for (uint32_t done = 0; done < aImage.Height;) {
    const uint32_t count = std::min(bands.Rows(), aImage.Height - done);
    const uint32_t top = aImage.Height - done - count;
    const uint8_t* rows = bands.Read(top);
    if (!rows) {
      aError = kReadError;
      return false;
    }
    for (uint32_t i = count; i-- > 0;)
      if (!aOut.Write(rows + i * bands.Stride(), bands.Stride())) return aOut.Finish(aError);
    done += count;
  }
  return true;
}

// One PNG-compressed entry; a side of 256 is stored as 0 in the directory.
// Icons are small: the entry is encoded in memory, since the directory
// before it holds its size.
bool EncodeIco(const TImageRows& aImage, TOutput& aOut, std::string& aError) {
  if (aImage.Width > 256 || aImage.Height > 256) {
    aError = "Icon images are at most 256 x 256 pixels";
    return false;
  }
  std::vector<uint8_t> png;
  const TByteSink gather = [&png](const uint8_t* aData, size_t aSize) {
    png.insert(png.end(), aData, aData + aSize);
    return true;
  };
  TOutput pngOut(gather);
  if (!EncodePng(aImage, pngOut, aError) || !pngOut.Finish(aError)) return false;
  std::vector<uint8_t> header;
  Put16(header, 0);
  Put16(header, 1);
  Put16(header, 1);
  header.push_back(static_cast<uint8_t>(aImage.Width & 0xFF));
  header.push_back(static_cast<uint8_t>(aImage.Height & 0xFF));
  header.push_back(0);
  header.push_back(0);
  Put16(header, 1);
  Put16(header, 32);
  Put32(header, static_cast<uint32_t>(png.size()));
  Put32(header, 22);
  aOut.Write(header);
  aOut.Write(png);
  return true;
}

}  // namespace

bool EncodeImage(TImageFormat aFormat, const TImageRows& aImage, const TByteSink& aSink, std::string& aError) {
  if (!ImageSizeAllowed(aImage.Width, aImage.Height) || !aImage.Rows) {
    aError = "Invalid image to encode";
    return false;
  }
  try {
    TOutput out(aSink);
    bool encoded = false;
    switch (aFormat) {
      case TImageFormat::ifPng: encoded = EncodePng(aImage, out, aError); break;
      case TImageFormat::ifJpeg: encoded = EncodeJpeg(aImage, out, aError); break;
      case TImageFormat::ifBmp: encoded = EncodeBmp(aImage, out, aError); break;
      case TImageFormat::ifIco: encoded = EncodeIco(aImage, out, aError); break;
      default: aError = "No encoder for this format"; return false;
    }
    return encoded && out.Finish(aError);
  } catch (const std::bad_alloc&) {
    aError = kOutOfMemory;
    return false;
  }
}

bool EncodeImage(TImageFormat aFormat, const TRawImage& aImage, std::vector<uint8_t>& aOut, std::string& aError) {
  aOut.clear();
  if (!ImageSizeAllowed(aImage.Width, aImage.Height) ||
      aImage.Pixels.size() != static_cast<size_t>(aImage.Width) * aImage.Height * 4) {
    aError = "Invalid image to encode";
    return false;
  }
  const size_t stride = static_cast<size_t>(aImage.Width) * 4;
  TImageRows rows{aImage.Width, aImage.Height, aImage.DpiX, aImage.DpiY,
                  [&](uint32_t aTop, uint32_t, uint8_t*) { return aImage.Pixels.data() + aTop * stride; }};
  const TByteSink gather = [&aOut](const uint8_t* aData, size_t aSize) {
    aOut.insert(aOut.end(), aData, aData + aSize);
    return true;
  };
  if (EncodeImage(aFormat, rows, gather, aError)) return true;
  aOut.clear();
  return false;
}

}  // namespace vekt::platform::codecs
