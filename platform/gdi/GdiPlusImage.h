#pragma once
// Images of the GDI+ stand-in. A bitmap is a cairo image surface in the
// 32-bit premultiplied ARGB format (BGRA bytes, as the platform's
// PixelFormat32bppPARGB), its own or over caller memory; it is decoded and
// encoded by the raw codecs (BMP, JPEG, PNG, GIF in, BMP, JPEG, PNG out)
// and locked for the CPU in the premultiplied or the straight format.

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/ComStream.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/EmfFile.h"
#include "platform/gdi/GdiPlusTypes.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vekt::platform::gdi::gdiplus {

class Image {
 public:
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  virtual ImageType GetType() const = 0;
  uint32_t GetWidth() const { return FWidth; }
  uint32_t GetHeight() const { return FHeight; }
  REAL GetHorizontalResolution() const { return FDpiX; }
  REAL GetVerticalResolution() const { return FDpiY; }
  Status GetLastStatus() const { return FStatus; }
  // The surface cairo draws the image from; null when the image failed.
  cairo_surface_t* Surface() const { return FSurface; }

 protected:
  Image() = default;

  cairo_surface_t* FSurface = nullptr;
  uint32_t FWidth = 0;
  uint32_t FHeight = 0;
  REAL FDpiX = 96;
  REAL FDpiY = 96;
  Status FStatus = Ok;
};

class Bitmap : public Image {
 public:
  // A cleared bitmap; aFormat must be one of the 32-bit formats.
  Bitmap(int aWidth, int aHeight, PixelFormat aFormat = PixelFormat32bppPARGB);
  // Over the caller's premultiplied rows (used in place, never freed):
  // aStride a positive multiple of 4 holding a row.
  Bitmap(int aWidth, int aHeight, int aStride, PixelFormat aFormat, uint8_t* aScan0);
  // Decoded from the whole stream (from its start); GetLastStatus tells
  // whether it worked, UnknownImageFormat for data no codec reads.
  static Bitmap* FromStream(IStream* aStream);
  ~Bitmap() override;

  ImageType GetType() const override { return ImageTypeBitmap; }
  PixelFormat GetPixelFormat() const { return FFormat; }
  Status SetResolution(REAL aDpiX, REAL aDpiY);

  // Locks aRect (the whole bitmap when null) in aFormat (32-bit ARGB or
  // PARGB): one lock at a time (WrongState otherwise). With
  // ImageLockModeWrite the pixels in aData go back on UnlockBits.
  Status LockBits(const Rect* aRect, uint32_t aFlags, PixelFormat aFormat, BitmapData* aData);
  Status UnlockBits(BitmapData* aData);
  // A new bitmap of aRect's pixels; null when aRect leaves the bitmap.
  Bitmap* Clone(const Rect& aRect, PixelFormat aFormat) const;
  // Encodes with the encoder whose class identifier is aEncoder.
  Status Save(const std::string& aFileName, const CLSID* aEncoder) const;
  Status Save(IStream* aStream, const CLSID* aEncoder) const;

 private:
  Bitmap() = default;
  void Init(int aWidth, int aHeight, PixelFormat aFormat);

  PixelFormat FFormat = PixelFormat32bppPARGB;
  struct TLock;
  std::unique_ptr<TLock> FLock;
};

// A recording: graphics made on it keep what they draw (as a cairo
// recording, vectors kept), and drawing the metafile replays it. A metafile
// made for a file is written there as EMF when it is closed (or destroyed):
// the graphics list each drawing beside the recording, as a path the file
// holds as vectors or as an area whose pixels of the finished recording go
// in as a picture (gradients, textures, alpha, clipped drawings, images).
class Metafile : public Image {
 public:
  // aFrame in pixels (its size is the metafile's); with a frame of no area
  // the recording is unbounded and its size is that of what was drawn,
  // from the origin. aReferenceDC is not used.
  Metafile(HDC aReferenceDC, const RectF& aFrame);
  Metafile(const std::string& aFileName, HDC aReferenceDC, const RectF& aFrame);
  ~Metafile() override;

  ImageType GetType() const override { return ImageTypeMetafile; }
  // The size of what was drawn, for an unbounded recording.
  Rect GetDrawnBounds() const;
  // Writes the file (once); the status of the write.
  Status Close();

  // Whether drawings are listed for a file still to be written.
  bool RecordsItems() const { return !FFileName.empty() && !FClosed && FSurface; }
  // Lists a drawing for the file (device pixels). A picture inside the one
  // listed before it adds nothing; one over the whole frame replaces
  // everything listed so far.
  void AddItem(TEmfItem aItem);
  const std::vector<TEmfItem>& Items() const { return FItems; }

 private:
  std::string FFileName;
  std::vector<TEmfItem> FItems;
  bool FClosed = false;
};

// One installed encoder.
struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const char16_t* CodecName = nullptr;
  const char16_t* FormatDescription = nullptr;
  const char16_t* FilenameExtension = nullptr;
  const char16_t* MimeType = nullptr;
};

// The number of encoders and the bytes GetImageEncoders fills.
Status GetImageEncodersSize(uint32_t* aNumEncoders, uint32_t* aSize);
Status GetImageEncoders(uint32_t aNumEncoders, uint32_t aSize, ImageCodecInfo* aEncoders);

}  // namespace vekt::platform::gdi::gdiplus
