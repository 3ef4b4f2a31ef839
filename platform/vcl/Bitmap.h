#pragma once
// Bitmaps in the pixel formats of device-independent bitmaps (1 to 32 bits
// per pixel, indexed formats with a palette), rows top down, each padded to
// 4 bytes. A 32-bit bitmap's alpha format says how its pixels are stored:
// afIgnored and afDefined hold straight colour, afPremultiplied
// premultiplied; changing it converts the pixels.
//
// The canvas of a 32-bit bitmap draws on the pixels themselves (as
// premultiplied colour); other formats draw on a 32-bit copy that is
// written back in the bitmap's format after each drawing call.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"

namespace vekt::platform::vcl {

class EInvalidGraphic : public rtl::Exception {
  using Exception::Exception;
};
class EInvalidGraphicOperation : public rtl::Exception {
  using Exception::Exception;
};

enum TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TAlphaFormat : uint8_t { afIgnored, afDefined, afPremultiplied };
enum TTransparentMode : uint8_t { tmAuto, tmFixed };

// Bits per pixel of a format (pfDevice is 32, pfCustom 0).
int PixelFormatBits(TPixelFormat aFormat);
// Bytes per row of a bitmap aWidth pixels wide with aBits per pixel,
// padded to aAlignBits.
int BytesPerScanline(int aWidth, int aBits, int aAlignBits);

// The header of a device-independent bitmap, as stored in files.
struct BITMAPINFOHEADER {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};
inline constexpr uint32_t BI_RGB = 0;
inline constexpr uint32_t BI_BITFIELDS = 3;

class TBitmap;

class TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap& aBitmap) : FBitmap(aBitmap) {}

 protected:
  void CreateHandle() override;

 private:
  TBitmap& FBitmap;
};

class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int aWidth, int aHeight);
  ~TBitmap() override;

  bool GetEmpty() const override { return FWidth == 0 || FHeight == 0; }
  int GetWidth() const override { return FWidth; }
  int GetHeight() const override { return FHeight; }
  void SetWidth(int aValue) override { SetSize(aValue, FHeight); }
  void SetHeight(int aValue) override { SetSize(FWidth, aValue); }
  // Keeps the pixels that fit; new ones are 0 (black, transparent).
  // Raises EInvalidGraphic beyond 32768 a side or 2^28 pixels.
  void SetSize(int aWidth, int aHeight) override;
  bool GetSupportsPartialTransparency() const override;

  TPixelFormat GetPixelFormat() const { return FPixelFormat; }
  // Converts the pixels (indexed formats: to the nearest palette entry).
  void SetPixelFormat(TPixelFormat aValue);
  TAlphaFormat GetAlphaFormat() const { return FAlphaFormat; }
  // Premultiplies or unpremultiplies a 32-bit bitmap's pixels.
  void SetAlphaFormat(TAlphaFormat aValue);
  bool GetMonochrome() const;
  // To 1 bit: pixels of the canvas brush colour become white (1), all
  // others black (0); with a clear brush (clNone) the transparent pixels
  // become white. False converts to 24 bits.
  void SetMonochrome(bool aValue);

  // Row aRow (0 = top) in the bitmap's format; raises EInvalidGraphic
  // outside the bitmap. Writing through it changes the bitmap.
  uint8_t* ScanLine(int aRow);
  const uint8_t* ScanLine(int aRow) const;
  int GetStride() const { return BytesPerScanline(FWidth, PixelFormatBits(FPixelFormat), 32); }

  // Palette of an indexed bitmap as 0x00RRGGBB entries.
  const std::vector<uint32_t>& GetPalette() const { return FPalette; }
  void SetPalette(const std::vector<uint32_t>& aPalette);

  // A pixel's straight colour and alpha, 0xAARRGGBB (opaque for formats
  // without alpha and for afIgnored).
  uint32_t GetPixelARGB(int aX, int aY) const;
  void SetPixelARGB(int aX, int aY, uint32_t aColor);

  TCanvas& GetCanvas();

  // Drawing with a mask: white (1) pixels of the mask are not drawn.
  bool GetTransparent() const override { return TGraphic::GetTransparent(); }
  TTransparentMode GetTransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode aValue) { FTransparentMode = aValue; }
  // tmAuto: the bottom-left pixel's colour.
  TColor GetTransparentColor() const;
  void SetTransparentColor(TColor aValue);
  // A copy of aMask (monochrome, of this size) becomes the mask; null
  // drops it. Raises EInvalidGraphic for another size.
  void SetMaskHandle(const TBitmap* aMask);
  const TBitmap* GetMaskHandle() const { return FMask.get(); }
  // Makes a mask of the pixels of aTransparentColor.
  void Mask(TColor aTransparentColor);

  void Assign(const TBitmap& aSource);
  // Another picture drawn into this bitmap; raises rtl::EConvertError
  // when it cannot be.
  void Assign(const TGraphic& aSource);
  bool AssignToBitmap(TBitmap& aBitmap) const override;
  void Draw(TCanvas& aCanvas, const TRect& aRect) override;

  // BMP file, in the bitmap's own format.
  void LoadFromStream(rtl::TStream& aStream) override;
  void SaveToStream(rtl::TStream& aStream) const override;
  // Straight-alpha BGRA rows: 32-bit afDefined when any pixel is not
  // opaque, else 24-bit.
  void LoadFromRaw(uint32_t aWidth, uint32_t aHeight, const std::vector<uint8_t>& aPixels);
  // Straight BGRA rows (afIgnored and formats without alpha: opaque).
  std::vector<uint8_t> ToRaw() const;

 private:
  friend class TBitmapCanvas;
  friend void GetDIBSizes(TBitmap&, uint32_t&, uint32_t&);
  void ReleaseCanvasTarget();
  void BindCanvas();
  void CanvasChanging();
  void CanvasChanged();
  uint8_t NearestIndex(uint32_t aRGB) const;
  // The pixels as a premultiplied ARGB32 image surface to draw from; the
  // caller destroys it.
  cairo_surface_t* CreateDrawSurface() const;

  int FWidth = 0, FHeight = 0;
  TPixelFormat FPixelFormat = pf24bit;
  TAlphaFormat FAlphaFormat = afIgnored;
  std::vector<uint8_t> FData;
  std::vector<uint32_t> FPalette;
  TTransparentMode FTransparentMode = tmAuto;
  TColor FTransparentColor = clDefault;
  rtl::RefPtr<TBitmap> FMask;
  TBitmapCanvas* FCanvas = nullptr;
  // For formats other than 32-bit: the surface the canvas draws on, and
  // whether the pixels changed since it was filled.
  cairo_surface_t* FCanvasSurface = nullptr;
  bool FSurfaceStale = true;
};

// Sizes of the header with colour table and of the pixel bits of the
// bitmap as a device-independent bitmap (bottom-up rows).
void GetDIBSizes(TBitmap& aBitmap, uint32_t& aInfoHeaderSize, uint32_t& aImageSize);
// Fills aInfo (room for the header size) and aBits (room for the image
// size); false for an empty bitmap.
bool GetDIB(TBitmap& aBitmap, void* aInfo, void* aBits);

}  // namespace vekt::platform::vcl
