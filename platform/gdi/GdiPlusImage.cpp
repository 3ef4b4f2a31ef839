/*
 * Keeps images as cairo surfaces: bitmaps as premultiplied 32-bit pixels, metafiles as recordings
 * that may end in an EMF file. Pixels coming from a decoder or a straight-alpha lock pass through
 * Premultiply, and those going to an encoder or such a lock pass through Unpremultiply. Direct
 * pixel access needs a cairo flush before it and a dirty mark after writing. Constructors report
 * failure through FStatus and leave no surface. A metafile gathers items while it is drawn on, and
 * Close replays the recording into a bitmap and writes both out once.
 */
#include "platform/gdi/GdiPlusImage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>

#include "platform/codecs/ImageCodecs.h"
#include "platform/gdi/EmfFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ReplacingFile.h"

namespace vekt::platform::gdi::gdiplus {

namespace codecs = platform::codecs;

namespace {

// Encoded files are read whole; anything larger cannot be an image the
// codecs accept.
constexpr uint64_t kMaxEncodedBytes = uint64_t{1} << 30;

struct TEncoder {
  ImageCodecInfo Info;
  codecs::TImageFormat Format;
};

constexpr GUID EncoderClsid(uint32_t aIndex) {
  return {0x557CF400u + aIndex, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}

const TEncoder kEncoders[] = {
    {{EncoderClsid(0), EncoderClsid(0x100), u"Built-in BMP Codec", u"BMP", u"*.BMP;*.DIB;*.RLE", u"image/bmp"},
     codecs::TImageFormat::ifBmp},
    {{EncoderClsid(1), EncoderClsid(0x101), u"Built-in JPEG Codec", u"JPEG", u"*.JPG;*.JPEG;*.JPE;*.JFIF",
      u"image/jpeg"},
     codecs::TImageFormat::ifJpeg},
    {{EncoderClsid(6), EncoderClsid(0x106), u"Built-in PNG Codec", u"PNG", u"*.PNG", u"image/png"},
     codecs::TImageFormat::ifPng},
};

bool ValidFormat(PixelFormat aFormat) {
  return aFormat == PixelFormat32bppPARGB || aFormat == PixelFormat32bppARGB || aFormat == PixelFormat32bppRGB;
}

// Straight BGRA from premultiplied, and back.
void Unpremultiply(const uint8_t* aSrc, uint8_t* aDst, size_t aPixels) {
  for (size_t i = 0; i < aPixels; ++i, aSrc += 4, aDst += 4) {
    const unsigned a = aSrc[3];
    // Adding a / 2 rounds to nearest: a stored 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
    // colour above its alpha, such as 200 at alpha 100, would give 510 and is capped at 255. Alpha
    // 0 holds no colour to recover and must not reach the division.
    for (int c = 0; c < 3; ++c) aDst[c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (aSrc[c] * 255u + a / 2) / a));
    aDst[3] = static_cast<uint8_t>(a);
  }
}

void Premultiply(const uint8_t* aSrc, uint8_t* aDst, size_t aPixels) {
  for (size_t i = 0; i < aPixels; ++i, aSrc += 4, aDst += 4) {
    const unsigned a = aSrc[3];
    // Rounds to nearest as well, so 128 at alpha 128 gives (16384 + 127) / 255 = 64, and at alpha
    // 255 a colour is unchanged.
    for (int c = 0; c < 3; ++c) aDst[c] = static_cast<uint8_t>((aSrc[c] * a + 127) / 255);
    aDst[3] = static_cast<uint8_t>(a);
  }
}

const TEncoder* FindEncoder(const CLSID* aClsid) {
  if (!aClsid) return nullptr;
  for (const TEncoder& e : kEncoders)
    if (e.Info.Clsid == *aClsid) return &e;
  return nullptr;
}

// The encoder is checked before the surface, so an unknown id is InvalidParameter even for a
// bitmap without pixels. The codec's error text is dropped; callers see GenericError.
Status Encode(cairo_surface_t* aSurface, REAL aDpiX, REAL aDpiY, const CLSID* aEncoder, const codecs::TByteSink& aSink) {
  const TEncoder* encoder = FindEncoder(aEncoder);
  if (!encoder) return InvalidParameter;
  if (!aSurface) return WrongState;
  cairo_surface_flush(aSurface);
  const uint8_t* data = cairo_image_surface_get_data(aSurface);
  const int stride = cairo_image_surface_get_stride(aSurface);
  codecs::TImageRows rows;
  rows.Width = static_cast<uint32_t>(cairo_image_surface_get_width(aSurface));
  rows.Height = static_cast<uint32_t>(cairo_image_surface_get_height(aSurface));
  rows.DpiX = aDpiX;
  rows.DpiY = aDpiY;
  // Converts just the rows asked for into the codec's buffer, which must hold aCount * Width * 4
  // bytes, as rows are packed without the surface's stride. It refers to locals here, so it must
  // not be called after EncodeImage returns.
  rows.Rows = [&](uint32_t aTop, uint32_t aCount, uint8_t* aScratch) -> const uint8_t* {
    for (uint32_t y = 0; y < aCount; ++y)
      Unpremultiply(data + static_cast<size_t>(aTop + y) * stride, aScratch + size_t{y} * rows.Width * 4, rows.Width);
    return aScratch;
  };
  std::string error;
  return codecs::EncodeImage(encoder->Format, rows, aSink, error) ? Ok : GenericError;
}

}  // namespace

Image::~Image() {
  if (FSurface) cairo_surface_destroy(FSurface);
}

// The one open lock. Data is the bitmap's own record of what it handed out, so UnlockBits need not
// rely on sizes in the caller's copy. Converted holds the straight-alpha pixels and stays empty
// for a premultiplied lock.
struct Bitmap::TLock {
  BitmapData Data;
  Rect Area;
  uint32_t Flags = 0;
  std::vector<uint8_t> Converted;
};

// The accepted formats all get the same ARGB32 surface, and the format is only noted. Success does
// not touch FStatus, which is why FromStream sets it to Ok before calling this.
void Bitmap::Init(int aWidth, int aHeight, PixelFormat aFormat) {
  if (aWidth <= 0 || aHeight <= 0 || !ValidFormat(aFormat) ||
      !codecs::ImageSizeAllowed(static_cast<uint64_t>(aWidth), static_cast<uint64_t>(aHeight))) {
    FStatus = InvalidParameter;
    return;
  }
  FSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, aWidth, aHeight);
  if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(FSurface);
    FSurface = nullptr;
    FStatus = OutOfMemory;
    return;
  }
  FWidth = static_cast<uint32_t>(aWidth);
  FHeight = static_cast<uint32_t>(aHeight);
  FFormat = aFormat;
}

Bitmap::Bitmap(int aWidth, int aHeight, PixelFormat aFormat) { Init(aWidth, aHeight, aFormat); }

// Wraps the caller's pixels without a copy, so that memory must outlive the surface. Only the
// premultiplied format is taken, since it is cairo's own layout. A width of 10 needs a stride of
// at least 40 that is a multiple of 4; negative strides are refused.
Bitmap::Bitmap(int aWidth, int aHeight, int aStride, PixelFormat aFormat, uint8_t* aScan0) {
  if (!aScan0 || aFormat != PixelFormat32bppPARGB || aWidth <= 0 || aHeight <= 0 || aStride % 4 != 0 ||
      aStride < aWidth * 4 || !codecs::ImageSizeAllowed(static_cast<uint64_t>(aWidth), static_cast<uint64_t>(aHeight))) {
    FStatus = InvalidParameter;
    return;
  }
  FSurface = cairo_image_surface_create_for_data(aScan0, CAIRO_FORMAT_ARGB32, aWidth, aHeight, aStride);
  if (cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(FSurface);
    FSurface = nullptr;
    FStatus = InvalidParameter;
    return;
  }
  FWidth = static_cast<uint32_t>(aWidth);
  FHeight = static_cast<uint32_t>(aHeight);
}

// Reads the stream from its start, wherever it stood, and returns an object even on failure. The
// caller owns it and must check its status: InvalidParameter for a null, empty, too large or short
// stream, UnknownImageFormat when decoding fails.
Bitmap* Bitmap::FromStream(IStream* aStream) {
  auto* bitmap = new Bitmap();
  bitmap->FStatus = InvalidParameter;
  if (!aStream) return bitmap;
  const uint64_t size = aStream->GetSize();
  if (size == 0 || size > kMaxEncodedBytes || FAILED(aStream->Seek(0, STREAM_SEEK_SET, nullptr))) return bitmap;
  std::vector<uint8_t> bytes(size);
  uint32_t read = 0;
  if (FAILED(aStream->Read(bytes.data(), static_cast<uint32_t>(size), &read)) || read != size) return bitmap;
  codecs::TRawImage raw;
  std::string error;
  if (!codecs::DecodeImage(bytes.data(), bytes.size(), raw, error)) {
    bitmap->FStatus = UnknownImageFormat;
    return bitmap;
  }
  bitmap->FStatus = Ok;
  bitmap->Init(static_cast<int>(raw.Width), static_cast<int>(raw.Height), PixelFormat32bppARGB);
  if (bitmap->FStatus != Ok) return bitmap;
  bitmap->FDpiX = static_cast<REAL>(raw.DpiX);
  bitmap->FDpiY = static_cast<REAL>(raw.DpiY);
  uint8_t* data = cairo_image_surface_get_data(bitmap->FSurface);
  const int stride = cairo_image_surface_get_stride(bitmap->FSurface);
  for (uint32_t y = 0; y < raw.Height; ++y)
    Premultiply(raw.Pixels.data() + size_t{y} * raw.Width * 4, data + size_t{y} * stride, raw.Width);
  cairo_surface_mark_dirty(bitmap->FSurface);
  return bitmap;
}

Bitmap::~Bitmap() = default;

Status Bitmap::SetResolution(REAL aDpiX, REAL aDpiY) {
  // The negated tests also refuse NaN, which a plain test for zero or less would let through.
  if (!(aDpiX > 0) || !(aDpiY > 0)) return InvalidParameter;
  FDpiX = aDpiX;
  FDpiY = aDpiY;
  return Ok;
}

// A premultiplied lock points straight into the surface and uses its stride; a straight-alpha lock
// gets a packed copy that UnlockBits converts back. A second lock while one is open answers
// WrongState.
Status Bitmap::LockBits(const Rect* aRect, uint32_t aFlags, PixelFormat aFormat, BitmapData* aData) {
  if (!FSurface) return WrongState;
  if (!aData || (aFormat != PixelFormat32bppPARGB && aFormat != PixelFormat32bppARGB) ||
      (aFlags & (ImageLockModeRead | ImageLockModeWrite)) == 0) {
    return InvalidParameter;
  }
  if (FLock) return WrongState;
  const Rect area = aRect ? *aRect : Rect{0, 0, static_cast<int32_t>(FWidth), static_cast<int32_t>(FHeight)};
  // The sums are taken in 64 bits, so a large X plus Width cannot overflow and slip past the
  // limit.
  if (area.X < 0 || area.Y < 0 || area.Width <= 0 || area.Height <= 0 ||
      int64_t{area.X} + area.Width > FWidth || int64_t{area.Y} + area.Height > FHeight) {
    return InvalidParameter;
  }
  cairo_surface_flush(FSurface);
  uint8_t* origin = cairo_image_surface_get_data(FSurface);
  const int stride = cairo_image_surface_get_stride(FSurface);
  auto lock = std::make_unique<TLock>();
  lock->Area = area;
  lock->Flags = aFlags;
  BitmapData& d = lock->Data;
  d.Width = static_cast<uint32_t>(area.Width);
  d.Height = static_cast<uint32_t>(area.Height);
  d.PixelFormat = aFormat;
  // With a stride of 400, X = 2 and Y = 3 start at byte 3 * 400 + 2 * 4 = 1208.
  uint8_t* first = origin + static_cast<size_t>(area.Y) * stride + static_cast<size_t>(area.X) * 4;
  if (aFormat == PixelFormat32bppPARGB) {
    d.Stride = stride;
    d.Scan0 = first;
  } else {
    d.Stride = area.Width * 4;
    lock->Converted.resize(static_cast<size_t>(d.Stride) * area.Height);
    // Without the read flag the copy stays zeroed, yet UnlockBits writes the whole area back, so a
    // write-only caller has to fill all of it or pixels turn transparent.
    if (aFlags & ImageLockModeRead) {
      for (int y = 0; y < area.Height; ++y)
        Unpremultiply(first + static_cast<size_t>(y) * stride, lock->Converted.data() + static_cast<size_t>(y) * d.Stride,
                      d.Width);
    }
    d.Scan0 = lock->Converted.data();
  }
  // The lock's address is the token UnlockBits compares. Moving the pointer into FLock changes
  // neither that address nor Scan0.
  d.Reserved = reinterpret_cast<uintptr_t>(lock.get());
  *aData = d;
  FLock = std::move(lock);
  return Ok;
}

Status Bitmap::UnlockBits(BitmapData* aData) {
  if (!FLock || !aData || aData->Reserved != reinterpret_cast<uintptr_t>(FLock.get())) return WrongState;
  const TLock& lock = *FLock;
  if (lock.Flags & ImageLockModeWrite) {
    if (lock.Data.PixelFormat == PixelFormat32bppARGB) {
      uint8_t* origin = cairo_image_surface_get_data(FSurface);
      const int stride = cairo_image_surface_get_stride(FSurface);
      for (int y = 0; y < lock.Area.Height; ++y) {
        Premultiply(lock.Converted.data() + static_cast<size_t>(y) * lock.Data.Stride,
                    origin + static_cast<size_t>(lock.Area.Y + y) * stride + static_cast<size_t>(lock.Area.X) * 4,
                    lock.Data.Width);
      }
    }
    // Covers both kinds of write: the caller's own into the surface and the conversion above.
    cairo_surface_mark_dirty_rectangle(FSurface, lock.Area.X, lock.Area.Y, lock.Area.Width, lock.Area.Height);
  }
  FLock.reset();
  *aData = {};
  return Ok;
}

// Copies the rows byte for byte, since both surfaces hold premultiplied pixels whatever aFormat
// says. The caller owns the result; a bad format or a rectangle outside the bitmap gives null.
Bitmap* Bitmap::Clone(const Rect& aRect, PixelFormat aFormat) const {
  if (!FSurface || !ValidFormat(aFormat) || aRect.X < 0 || aRect.Y < 0 || aRect.Width <= 0 || aRect.Height <= 0 ||
      int64_t{aRect.X} + aRect.Width > FWidth || int64_t{aRect.Y} + aRect.Height > FHeight) {
    return nullptr;
  }
  auto clone = std::make_unique<Bitmap>(aRect.Width, aRect.Height, aFormat);
  if (clone->FStatus != Ok) return nullptr;
  cairo_surface_flush(FSurface);
  const uint8_t* from = cairo_image_surface_get_data(FSurface);
  const int fromStride = cairo_image_surface_get_stride(FSurface);
  uint8_t* to = cairo_image_surface_get_data(clone->FSurface);
  const int toStride = cairo_image_surface_get_stride(clone->FSurface);
  for (int y = 0; y < aRect.Height; ++y) {
    std::memcpy(to + static_cast<size_t>(y) * toStride,
                from + static_cast<size_t>(aRect.Y + y) * fromStride + static_cast<size_t>(aRect.X) * 4,
                static_cast<size_t>(aRect.Width) * 4);
  }
  cairo_surface_mark_dirty(clone->FSurface);
  clone->FDpiX = FDpiX;
  clone->FDpiY = FDpiY;
  return clone.release();
}

Status Bitmap::Save(const std::string& aFileName, const CLSID* aEncoder) const {
  // Checked before the file is opened, so an unknown encoder touches nothing on disk.
  if (!FindEncoder(aEncoder)) return InvalidParameter;
  // Replaced only when complete, so a failed save leaves an earlier file
  // whole.
  std::optional<rtl::TReplacingFile> file;
  try {
    file.emplace(aFileName);
  } catch (const rtl::EFCreateError&) {
    return AccessDenied;
  }
  const Status status = Encode(FSurface, FDpiX, FDpiY, aEncoder, [&file](const uint8_t* aData, size_t aSize) {
    return file->Write(aData, static_cast<int64_t>(aSize)) == static_cast<int64_t>(aSize);
  });
  if (status != Ok) return status;
  try {
    file->Commit();
  } catch (const rtl::Exception&) {
    return GenericError;
  }
  return Ok;
}

// Unlike the file version, a failure midway leaves the bytes already written in the stream.
Status Bitmap::Save(IStream* aStream, const CLSID* aEncoder) const {
  if (!aStream) return InvalidParameter;
  return Encode(FSurface, FDpiX, FDpiY, aEncoder, [aStream](const uint8_t* aData, size_t aSize) {
    uint32_t written = 0;
    return SUCCEEDED(aStream->Write(aData, static_cast<uint32_t>(aSize), &written)) && written == aSize;
  });
}

Metafile::Metafile(HDC, const RectF& aFrame) {
  // Only the frame's size counts, rounded up: 100.2 by 50 becomes 101 by 50. Without a positive,
  // finite size the recording is unbounded and GetDrawnBounds measures the ink instead.
  const bool bounded = aFrame.Width > 0 && aFrame.Height > 0 && std::isfinite(aFrame.Width) &&
                       std::isfinite(aFrame.Height);
  if (bounded && !codecs::ImageSizeAllowed(static_cast<uint64_t>(std::ceil(aFrame.Width)),
                                           static_cast<uint64_t>(std::ceil(aFrame.Height)))) {
    FStatus = InvalidParameter;
    return;
  }
  cairo_rectangle_t extents{0, 0, std::ceil(aFrame.Width), std::ceil(aFrame.Height)};
  FSurface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, bounded ? &extents : nullptr);
  if (bounded) {
    FWidth = static_cast<uint32_t>(extents.width);
    FHeight = static_cast<uint32_t>(extents.height);
  }
}

Metafile::Metafile(const std::string& aFileName, HDC aReferenceDC, const RectF& aFrame)
    : Metafile(aReferenceDC, aFrame) {
  FFileName = aFileName;
}

// Runs before Image's destructor frees the surface that Close replays. The status is lost here, so
// call Close first to learn whether the file was written.
Metafile::~Metafile() { Close(); }

Rect Metafile::GetDrawnBounds() const {
  if (FWidth > 0) return {0, 0, static_cast<int32_t>(FWidth), static_cast<int32_t>(FHeight)};
  if (!FSurface) return {};
  double x, y, w, h;
  cairo_recording_surface_ink_extents(FSurface, &x, &y, &w, &h);
  // The box starts at 0,0, not at the ink: ink from x = 10.5 and 20.2 wide gives a right side of
  // 31. Ink wholly left of or above the origin gives 0, and the cap keeps the casts in range.
  const double right = std::min<double>(codecs::kMaxImageSide, std::ceil(x + w));
  const double bottom = std::min<double>(codecs::kMaxImageSide, std::ceil(y + h));
  return {0, 0, static_cast<int32_t>(std::max(0.0, right)), static_cast<int32_t>(std::max(0.0, bottom))};
}

Status Metafile::Close() {
  if (FClosed || FFileName.empty()) return FStatus;
  // Set before the work, so the destructor does not repeat a failed attempt.
  FClosed = true;
  if (!FSurface) return FStatus;
  const Rect area = GetDrawnBounds();
  // Bitmap refuses a zero side, so an empty drawing is written as a single pixel.
  Bitmap picture(std::max(1, area.Width), std::max(1, area.Height));
  if (picture.GetLastStatus() != Ok) return FStatus = picture.GetLastStatus();
  cairo_t* cr = cairo_create(picture.Surface());
  cairo_set_source_surface(cr, FSurface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_t* pixels = picture.Surface();
  cairo_surface_flush(pixels);
  std::string error;
  const TEmfPixels finished{cairo_image_surface_get_data(pixels), picture.GetWidth(), picture.GetHeight(),
                            cairo_image_surface_get_stride(pixels)};
  if (!WriteEmfFile(FFileName, FItems, finished, error)) FStatus = Win32Error;
  FItems.clear();
  FItems.shrink_to_fit();
  return FStatus;
}

void Metafile::AddItem(TEmfItem aItem) {
  if (!RecordsItems()) return;
  if (aItem.IsPicture) {
    // Close hands over the pixels of the finished drawing, so a picture inside the one just before
    // it adds nothing. Only the last item is compared, because an item in between would have to
    // stay below the new picture.
    if (!FItems.empty() && FItems.back().IsPicture && FItems.back().Bounds.Contains(aItem.Bounds)) return;
    // A picture over the whole frame hides what came before, so the earlier items can go. An
    // unbounded metafile has no frame to compare with.
    if (FWidth > 0 && aItem.Bounds.Contains({0, 0, static_cast<int32_t>(FWidth), static_cast<int32_t>(FHeight)}))
      FItems.clear();
  }
  FItems.push_back(std::move(aItem));
}

Status GetImageEncodersSize(uint32_t* aNumEncoders, uint32_t* aSize) {
  if (!aNumEncoders || !aSize) return InvalidParameter;
  *aNumEncoders = static_cast<uint32_t>(std::size(kEncoders));
  *aSize = static_cast<uint32_t>(sizeof(ImageCodecInfo) * std::size(kEncoders));
  return Ok;
}

Status GetImageEncoders(uint32_t aNumEncoders, uint32_t aSize, ImageCodecInfo* aEncoders) {
  // The count must match exactly, while the size may be larger; GetImageEncodersSize supplies
  // fitting values for both.
  if (!aEncoders || aNumEncoders != std::size(kEncoders) || aSize < sizeof(ImageCodecInfo) * std::size(kEncoders))
    return InvalidParameter;
  for (size_t i = 0; i < std::size(kEncoders); ++i) aEncoders[i] = kEncoders[i].Info;
  return Ok;
}

}  // namespace vekt::platform::gdi::gdiplus
