/*
 * Stores a picture as packed rows in one of several pixel depths and connects it to cairo for
 * drawing into it and from it. GetPixelARGB and SetPixelARGB hide the storage behind 0xAARRGGBB
 * values, and format changes, masks and most loading pass through them. At 32 bits the canvas
 * surface works directly on FData; other depths use a separate surface, which CanvasChanging fills
 * and CanvasChanged reads back. FSurfaceStale records that this surface no longer matches FData.
 * Code that replaces FData or changes its layout must call ReleaseCanvasTarget first, because a
 * surface may still point into it.
 */
#include "platform/vcl/Bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "platform/codecs/ImageCodecs.h"

namespace vekt::platform::vcl {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// The 16 colours of 4-bit bitmaps, then a 6 x 6 x 6 cube and grey steps
// for 8-bit ones.
std::vector<uint32_t> DefaultPalette(int aBits) {
  static const uint32_t kVga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                                    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  if (aBits == 1) return {0x000000, 0xFFFFFF};
  std::vector<uint32_t> palette(kVga, kVga + 16);
  if (aBits == 4) return palette;
  // Steps of 51 run from 0 to 255. The cube brings the palette to 16 + 216 = 232 entries.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) palette.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51));
  // Fills the last 24 entries with greys from 10 to 244; black and white are already present.
  for (int i = 1; palette.size() < 256; ++i) {
    const uint32_t v = uint32_t(i * 255 / 25);
    palette.push_back(v << 16 | v << 8 | v);
  }
  return palette;
}

uint32_t Premultiply(uint32_t aArgb) {
  const uint32_t a = aArgb >> 24;
  if (a == 255) return aArgb;
  // Adding 127 rounds to nearest: 255 at alpha 128 gives 32767 / 255 = 128.
  auto c = [&](int aShift) { return ((((aArgb >> aShift) & 0xFF) * a + 127) / 255) << aShift; };
  return (a << 24) | c(16) | c(8) | c(0);
}

uint32_t Unpremultiply(uint32_t aArgb) {
  const uint32_t a = aArgb >> 24;
  if (a == 255) return aArgb;
  // Avoids dividing by zero; at alpha 0 no colour can be recovered.
  if (a == 0) return 0;
  // A component larger than its alpha would overflow its byte, so it is capped: 200 at alpha 100
  // works out as 510 and becomes 255.
  auto c = [&](int aShift) { return std::min<uint32_t>(255, (((aArgb >> aShift) & 0xFF) * 255 + a / 2) / a) << aShift; };
  return (a << 24) | c(16) | c(8) | c(0);
}

// Builds the value from single bytes, so memory order B, G, R, A reads as 0xAARRGGBB on every
// host. The cast keeps the top byte from being shifted into a sign bit.
uint32_t Le32At(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// An empty bitmap (a side of 0) is allowed, as a new bitmap is one.
void CheckSize(int aWidth, int aHeight) {
  // A side of 0 is tested as 1, so an empty bitmap is judged by its other side alone.
  if (aWidth < 0 || aHeight < 0 ||
      !codecs::ImageSizeAllowed(uint64_t(std::max(aWidth, 1)), uint64_t(std::max(aHeight, 1))))
    throw EInvalidGraphic("Invalid image size " + std::to_string(aWidth) + " x " + std::to_string(aHeight));
}

}  // namespace

int PixelFormatBits(TPixelFormat aFormat) {
  switch (aFormat) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit:
    case pfDevice: return 32;
    default: return 0;
  }
}

int BytesPerScanline(int aWidth, int aBits, int aAlignBits) {
  if (aAlignBits <= 0) return 0;
  const int64_t bits = int64_t(aWidth) * aBits;
  // Rounds up to whole alignment units: 3 pixels of 24 bits are 72 bits, which is 3 units of 32,
  // or 12 bytes. The product is taken in 64 bits, as width times depth can exceed an int.
  return static_cast<int>((bits + aAlignBits - 1) / aAlignBits * (aAlignBits / 8));
}

void TBitmapCanvas::CreateHandle() { FBitmap.BindCanvas(); }

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int aWidth, int aHeight) { SetSize(aWidth, aHeight); }

TBitmap::~TBitmap() {
  // The canvas must let go of its surface while FData still exists, since at 32 bits the surface
  // uses that memory.
  ReleaseCanvasTarget();
  delete FCanvas;
}

void TBitmap::ReleaseCanvasTarget() {
  // The canvas is detached before the bitmap drops its own reference. At 32 bits FCanvasSurface is
  // null and only the canvas target has to go.
  if (FCanvas) FCanvas->ClearTarget();
  if (FCanvasSurface) cairo_surface_destroy(FCanvasSurface);
  FCanvasSurface = nullptr;
  FSurfaceStale = true;
}

TCanvas& TBitmap::GetCanvas() {
  if (!FCanvas) {
    FCanvas = new TBitmapCanvas(*this);
    // The callbacks capture this, so the canvas belongs to this one object; Assign copies pixels
    // and settings but not the canvas.
    FCanvas->OnChanging = [this] { CanvasChanging(); };
    FCanvas->OnChange = [this] { CanvasChanged(); };
  }
  return *FCanvas;
}

void TBitmap::BindCanvas() {
  if (GetEmpty() || !FCanvas) return;
  // Drawing at 32 bits lands in FData at once, with no copying. The local reference is dropped
  // after the hand-over, which relies on the canvas holding its own.
  if (FPixelFormat == pf32bit) {
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(FData.data(), CAIRO_FORMAT_ARGB32, FWidth, FHeight, GetStride());
    FCanvas->SetTarget(surface);
    cairo_surface_destroy(surface);
    return;
  }
  FCanvasSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FWidth, FHeight);
  // The new surface is blank; the mark makes CanvasChanging copy the picture in before the first
  // drawing.
  FSurfaceStale = true;
  FCanvas->SetTarget(FCanvasSurface);
}

void TBitmap::CanvasChanging() {
  if (FPixelFormat == pf32bit) {
    // Pixels may have been written through ScanLine or SetPixelARGB without cairo's knowledge, so
    // it is told to read them again.
    if (cairo_surface_t* s = FCanvas->GetSurface()) cairo_surface_mark_dirty(s);
    return;
  }
  // Copying the whole picture is skipped while the surface still matches, which keeps a series of
  // drawing calls cheap.
  if (!FCanvasSurface || !FSurfaceStale) return;
  cairo_surface_flush(FCanvasSurface);
  uint8_t* data = cairo_image_surface_get_data(FCanvasSurface);
  const int stride = cairo_image_surface_get_stride(FCanvasSurface);
  for (int y = 0; y < FHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < FWidth; ++x) row[x] = GetPixelARGB(x, y) | kOpaque;
  }
  cairo_surface_mark_dirty(FCanvasSurface);
  FSurfaceStale = false;
}

void TBitmap::CanvasChanged() {
  if (FPixelFormat != pf32bit && FCanvasSurface) {
    cairo_surface_flush(FCanvasSurface);
    const uint8_t* data = cairo_image_surface_get_data(FCanvasSurface);
    const int stride = cairo_image_surface_get_stride(FCanvasSurface);
    for (int y = 0; y < FHeight; ++y) {
      auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
      // These depths store no alpha, so the value is made opaque. With a palette, the nearest
      // entry is stored.
      for (int x = 0; x < FWidth; ++x) SetPixelARGB(x, y, row[x] | kOpaque);
    }
    // SetPixelARGB has just marked the surface stale, although the pixels came from it. Taking the
    // mark back avoids a refill, and the surface keeps its finer colours until something else
    // writes to the bitmap.
    FSurfaceStale = false;
  }
  Changed();
}

void TBitmap::SetSize(int aWidth, int aHeight) {
  CheckSize(aWidth, aHeight);
  // An equal size is a complete no-op: the contents and the mask stay and no change is reported.
  if (aWidth == FWidth && aHeight == FHeight) return;
  ReleaseCanvasTarget();
  const int bits = PixelFormatBits(FPixelFormat);
  // Read before FWidth changes, as the rows are still laid out for the old width.
  const size_t oldStride = size_t(GetStride());
  const size_t newStride = size_t(BytesPerScanline(aWidth, bits, 32));
  // New area is zero: palette entry 0 in indexed formats, black in the others, with alpha 0 at 32
  // bits.
  std::vector<uint8_t> data(newStride * size_t(aHeight), 0);
  const size_t copyBytes = std::min(newStride, oldStride);
  for (int y = 0; copyBytes > 0 && y < std::min(FHeight, aHeight); ++y)
    std::memcpy(data.data() + size_t(y) * newStride, FData.data() + size_t(y) * oldStride, copyBytes);
  FData = std::move(data);
  FWidth = aWidth;
  FHeight = aHeight;
  // Loading clears the palette beforehand to get the default one here; an existing palette
  // survives resizing.
  if (FPalette.empty() && bits <= 8) FPalette = DefaultPalette(bits);
  // A mask has to match the bitmap's size, so the old one is dropped.
  FMask = nullptr;
  Changed();
}

bool TBitmap::GetSupportsPartialTransparency() const {
  return FPixelFormat == pf32bit && FAlphaFormat != afIgnored;
}

// Compares squared distances in RGB, and the first of equal entries wins. In a black and white
// palette, 0x808080 is 49152 from black and 48387 from white, so it becomes white. An empty
// palette gives 0.
uint8_t TBitmap::NearestIndex(uint32_t aRGB) const {
  int best = 0;
  int64_t bestDistance = INT64_MAX;
  for (size_t i = 0; i < FPalette.size(); ++i) {
    const uint32_t p = FPalette[i];
    const int dr = int((p >> 16) & 0xFF) - int((aRGB >> 16) & 0xFF);
    const int dg = int((p >> 8) & 0xFF) - int((aRGB >> 8) & 0xFF);
    const int db = int(p & 0xFF) - int(aRGB & 0xFF);
    const int64_t distance = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = int(i);
      if (distance == 0) break;
    }
  }
  return uint8_t(best);
}

uint32_t TBitmap::GetPixelARGB(int aX, int aY) const {
  // ScanLine checks the row. In this const method its const overload runs, so reading does not
  // mark the surface stale.
  const uint8_t* row = ScanLine(aY);
  if (aX < 0 || aX >= FWidth) throw EInvalidGraphic("Pixel outside the bitmap");
  const int bits = PixelFormatBits(FPixelFormat);
  if (bits <= 8) {
    const int bit = aX * bits;
    // The leftmost pixel sits in the highest bits: at 4 bits, pixel 0 is shifted by 4 and pixel 1
    // by 0.
    const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    // An index beyond a short palette reads as black.
    return kOpaque | (index < FPalette.size() ? FPalette[index] : 0);
  }
  if (bits == 16) {
    const uint32_t v = row[aX * 2] | row[aX * 2 + 1] << 8;
    uint32_t r, g, b;
    // Scales 5-bit values so that 31 becomes 255 and 16 becomes 131. Green has 6 bits in the other
    // 16-bit layout, hence its own divisor.
    if (FPixelFormat == pf15bit)
      r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31, g = g * 255 / 31;
    else
      r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31, g = g * 255 / 63;
    return kOpaque | (r * 255 / 31) << 16 | g << 8 | (b * 255 / 31);
  }
  if (bits == 24) {
    const uint8_t* p = row + aX * 3;
    return kOpaque | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  const uint32_t v = Le32At(row + aX * 4);
  // The stored fourth byte has no meaning in this mode, so the pixel is reported as opaque.
  if (FAlphaFormat == afIgnored) return v | kOpaque;
  return FAlphaFormat == afPremultiplied ? Unpremultiply(v) : v;
}

void TBitmap::SetPixelARGB(int aX, int aY, uint32_t aColor) {
  if (aX < 0 || aX >= FWidth || aY < 0 || aY >= FHeight) throw EInvalidGraphic("Pixel outside the bitmap");
  FSurfaceStale = true;
  uint8_t* row = FData.data() + size_t(aY) * size_t(GetStride());
  const int bits = PixelFormatBits(FPixelFormat);
  if (bits <= 8) {
    const int bit = aX * bits;
    const uint8_t shift = uint8_t(8 - bits - bit % 8);
    const uint8_t mask = uint8_t(((1u << bits) - 1) << shift);
    // Replaces only this pixel's bits, as neighbours share the byte. The colour is searched for in
    // the palette on each write, so filling an 8-bit bitmap this way costs up to 256 comparisons
    // per pixel.
    row[bit / 8] = uint8_t((row[bit / 8] & ~mask) | (NearestIndex(aColor & 0xFFFFFF) << shift));
    return;
  }
  const uint32_t r = (aColor >> 16) & 0xFF, g = (aColor >> 8) & 0xFF, b = aColor & 0xFF;
  if (bits == 16) {
    // The low bits are lost: red 200 is stored as 25 and reads back as 205.
    const uint32_t v = FPixelFormat == pf15bit ? (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)
                                               : (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    row[aX * 2] = uint8_t(v);
    row[aX * 2 + 1] = uint8_t(v >> 8);
    return;
  }
  if (bits == 24) {
    uint8_t* p = row + aX * 3;
    p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r);
    return;
  }
  // Callers pass straight alpha; only the premultiplied mode converts it, and the other modes
  // store the value as given.
  const uint32_t v = FAlphaFormat == afPremultiplied ? Premultiply(aColor) : aColor;
  uint8_t* p = row + aX * 4;
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

const uint8_t* TBitmap::ScanLine(int aRow) const {
  if (aRow < 0 || aRow >= FHeight) throw EInvalidGraphic("Scan line index out of range");
  return FData.data() + size_t(aRow) * size_t(GetStride());
}

uint8_t* TBitmap::ScanLine(int aRow) {
  const uint8_t* row = static_cast<const TBitmap*>(this)->ScanLine(aRow);
  // The caller can write through the returned pointer, so the surface counts as stale from now on.
  // At depths other than 32 bits, fetch the row again after drawing on the canvas: later writes
  // through an old pointer go unnoticed.
  FSurfaceStale = true;
  return const_cast<uint8_t*>(row);
}

void TBitmap::SetPalette(const std::vector<uint32_t>& aPalette) {
  const int bits = PixelFormatBits(FPixelFormat);
  if (bits > 8) return;
  // Entries beyond what the depth can address are cut off. Pixel indexes are not remapped, so
  // existing pixels take on the new colours.
  FPalette.assign(aPalette.begin(), aPalette.begin() + std::min<size_t>(aPalette.size(), size_t{1} << bits));
  if (FPalette.empty()) FPalette = DefaultPalette(bits);
  FSurfaceStale = true;
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat aValue) {
  // Stored as pf32bit so that the comparisons with pf32bit elsewhere cover it.
  if (aValue == pfDevice) aValue = pf32bit;
  if (aValue == pfCustom) throw EInvalidGraphicOperation("Unsupported pixel format");
  if (aValue == FPixelFormat) return;
  ReleaseCanvasTarget();
  // The pixels are read out in full before FPixelFormat changes, because GetPixelARGB interprets
  // FData by the current format.
  std::vector<uint32_t> pixels;
  pixels.reserve(size_t(FWidth) * size_t(FHeight));
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) pixels.push_back(GetPixelARGB(x, y));
  FPixelFormat = aValue;
  const int bits = PixelFormatBits(aValue);
  // An indexed result starts from the default palette, and each pixel is matched to its nearest
  // entry below; a custom palette is not carried over.
  FPalette = bits <= 8 ? DefaultPalette(bits) : std::vector<uint32_t>();
  FData.assign(size_t(GetStride()) * size_t(FHeight), 0);
  size_t i = 0;
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) SetPixelARGB(x, y, pixels[i++]);
  Changed();
}

void TBitmap::SetAlphaFormat(TAlphaFormat aValue) {
  if (aValue == FAlphaFormat) return;
  const bool wasPremultiplied = FAlphaFormat == afPremultiplied, premultiplied = aValue == afPremultiplied;
  FAlphaFormat = aValue;
  // Switching between ignored and defined alpha changes only how the bytes are read. They are
  // rewritten only when premultiplication starts or ends.
  if (FPixelFormat != pf32bit || wasPremultiplied == premultiplied) return;
  for (int y = 0; y < FHeight; ++y) {
    uint8_t* row = FData.data() + size_t(y) * size_t(GetStride());
    for (int x = 0; x < FWidth; ++x) {
      uint8_t* p = row + x * 4;
      const uint32_t v = Le32At(p);
      // Premultiplying clears the colour of pixels whose alpha byte is 0, and switching back does
      // not restore it.
      const uint32_t w = premultiplied ? Premultiply(v) : Unpremultiply(v);
      for (int k = 0; k < 4; ++k) p[k] = uint8_t(w >> (8 * k));
    }
  }
  FSurfaceStale = true;
  Changed();
}

bool TBitmap::GetMonochrome() const {
  return FPixelFormat == pf1bit && FPalette.size() == 2 && FPalette[0] == 0 && FPalette[1] == 0xFFFFFF;
}

void TBitmap::SetMonochrome(bool aValue) {
  if (aValue == GetMonochrome()) return;
  if (!aValue) {
    SetPixelFormat(pf24bit);
    return;
  }
  // The canvas brush chooses the key: matching pixels turn white and the rest black. Without a
  // canvas the key is white; with clNone, fully transparent pixels are the ones that match.
  const TColor background = FCanvas ? FCanvas->Brush().GetColor() : clWhite;
  const bool byAlpha = background == clNone;
  const TColor rgb = ColorToRGB(background);
  // Packed again as 0xRRGGBB to compare directly with pixel values.
  const uint32_t key = uint32_t(GetRValue(rgb)) << 16 | uint32_t(GetGValue(rgb)) << 8 | GetBValue(rgb);
  // Decided for the whole picture first, since the old pixels are gone once the format changes.
  std::vector<bool> white;
  white.reserve(size_t(FWidth) * size_t(FHeight));
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) {
      const uint32_t p = GetPixelARGB(x, y);
      white.push_back(byAlpha ? (p >> 24) == 0 : (p & 0xFFFFFF) == key);
    }
  ReleaseCanvasTarget();
  // Set directly instead of through SetPixelFormat, which would choose black or white by nearest
  // colour and not by the key.
  FPixelFormat = pf1bit;
  FPalette = {0x000000, 0xFFFFFF};
  FData.assign(size_t(GetStride()) * size_t(FHeight), 0);
  size_t i = 0;
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) SetPixelARGB(x, y, white[i++] ? 0xFFFFFFFFu : kOpaque);
  Changed();
}

TColor TBitmap::GetTransparentColor() const {
  if (FTransparentMode == tmFixed || GetEmpty()) return FTransparentColor;
  // In automatic mode the bottom left pixel supplies the colour, so painting over that pixel
  // changes what is transparent.
  const uint32_t p = GetPixelARGB(0, FHeight - 1);
  return RGBColor(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
}

void TBitmap::SetTransparentColor(TColor aValue) {
  FTransparentColor = aValue;
  // Setting clDefault returns to automatic mode; other colours fix the choice.
  FTransparentMode = aValue == clDefault ? tmAuto : tmFixed;
}

void TBitmap::SetMaskHandle(const TBitmap* aMask) {
  if (!aMask) {
    FMask = nullptr;
    return;
  }
  // Sizes must agree because drawing looks up the mask at the bitmap's own coordinates.
  if (aMask->FWidth != FWidth || aMask->FHeight != FHeight) throw EInvalidGraphic("The mask has another size");
  auto mask = rtl::MakeRef<TBitmap>();
  // Works on a private copy, so later changes to aMask have no effect here. The copy has no canvas
  // yet, so white stays white, meaning transparent, and other colours become black.
  mask->Assign(*aMask);
  mask->SetMonochrome(true);
  FMask = mask;
}

void TBitmap::Mask(TColor aTransparentColor) {
  auto mask = rtl::MakeRef<TBitmap>();
  mask->Assign(*this);
  // The brush passes the key colour to SetMonochrome, which reads it from the canvas. It is set
  // back to white afterwards, so the key does not linger in the mask's canvas.
  mask->GetCanvas().Brush().SetColor(aTransparentColor);
  mask->SetMonochrome(true);
  mask->FCanvas->Brush().SetColor(clWhite);
  FMask = mask;
}

void TBitmap::Assign(const TBitmap& aSource) {
  if (&aSource == this) return;
  ReleaseCanvasTarget();
  FWidth = aSource.FWidth;
  FHeight = aSource.FHeight;
  FPixelFormat = aSource.FPixelFormat;
  FAlphaFormat = aSource.FAlphaFormat;
  FData = aSource.FData;
  FPalette = aSource.FPalette;
  FTransparentMode = aSource.FTransparentMode;
  FTransparentColor = aSource.FTransparentColor;
  SetTransparent(aSource.GetTransparent());
  FMask = nullptr;
  if (aSource.FMask) {
    // The mask is copied too, so the two bitmaps share no pixels.
    FMask = rtl::MakeRef<TBitmap>();
    FMask->Assign(*aSource.FMask);
  }
  Changed();
}

// Builds a new premultiplied surface that the caller must destroy.
cairo_surface_t* TBitmap::CreateDrawSurface() const {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FWidth, FHeight);
  uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const bool transparent = GetTransparent();
  // These rows already have cairo's layout and need no change per pixel.
  if (FPixelFormat == pf32bit && FAlphaFormat == afPremultiplied && !transparent) {
    for (int y = 0; y < FHeight; ++y) std::memcpy(data + y * stride, ScanLine(y), size_t(FWidth) * 4);
    cairo_surface_mark_dirty(surface);
    return surface;
  }
  const bool keepAlpha = FPixelFormat == pf32bit && FAlphaFormat != afIgnored;
  // Holds the temporary mask for the length of this call; mask itself is a plain pointer.
  rtl::RefPtr<TBitmap> autoMask;
  const TBitmap* mask = FMask.get();
  // Without a mask of its own, the bitmap gets one made from its transparent colour. A mask set on
  // the bitmap has no effect unless the bitmap is transparent.
  if (transparent && !mask) {
    autoMask = rtl::MakeRef<TBitmap>();
    autoMask->Assign(*this);
    autoMask->GetCanvas().Brush().SetColor(GetTransparentColor());
    autoMask->SetMonochrome(true);
    mask = autoMask.get();
  }
  for (int y = 0; y < FHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < FWidth; ++x) {
      uint32_t p = GetPixelARGB(x, y);
      if (!keepAlpha) p |= kOpaque;
      // White in the mask means transparent. The test of transparent comes first, as mask may be
      // null otherwise.
      if (transparent && (mask->GetPixelARGB(x, y) & 0xFFFFFF) == 0xFFFFFF) p = 0;
      row[x] = Premultiply(p);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

void TBitmap::Draw(TCanvas& aCanvas, const TRect& aRect) {
  if (GetEmpty()) return;
  cairo_t* cr = aCanvas.GetContext();
  if (!cr) return;
  const int width = aRect.Right - aRect.Left, height = aRect.Bottom - aRect.Top;
  // A zero scale would put the cairo context into an error state. Negative sizes pass and draw the
  // picture mirrored.
  if (width == 0 || height == 0) return;
  cairo_surface_t* source = CreateDrawSurface();
  cairo_save(cr);
  cairo_translate(cr, aRect.Left, aRect.Top);
  // After translating and scaling, coordinates are bitmap pixels, which is why the rectangle below
  // is FWidth by FHeight. Scaling first would also scale the offset.
  cairo_scale(cr, double(width) / FWidth, double(height) / FHeight);
  cairo_set_source_surface(cr, source, 0, 0);
  // Unscaled drawing copies pixels exactly; only a changed size is smoothed.
  cairo_pattern_set_filter(cairo_get_source(cr),
                           width == FWidth && height == FHeight ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // Repeats the border pixels when smoothing samples outside the picture; otherwise the edges
  // would blend into transparency.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, FWidth, FHeight);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(source);
}

void GetDIBSizes(TBitmap& aBitmap, uint32_t& aInfoHeaderSize, uint32_t& aImageSize) {
  const int bits = PixelFormatBits(aBitmap.GetPixelFormat());
  aInfoHeaderSize = 40;
  // Four bytes per palette entry: 8 bits need 4 << 8 = 1024, which makes 1064 in all.
  if (bits <= 8) aInfoHeaderSize += uint32_t(4u << bits);
  // Room for the three 32-bit colour masks that GetDIB writes for this format.
  if (aBitmap.GetPixelFormat() == pf16bit) aInfoHeaderSize += 12;
  aImageSize = uint32_t(aBitmap.GetStride()) * uint32_t(aBitmap.GetHeight());
}

// Both buffers must have the sizes that GetDIBSizes reports, as nothing here checks them.
bool GetDIB(TBitmap& aBitmap, void* aInfo, void* aBits) {
  if (aBitmap.GetEmpty()) return false;
  uint32_t headerSize, imageSize;
  GetDIBSizes(aBitmap, headerSize, imageSize);
  const int bits = PixelFormatBits(aBitmap.GetPixelFormat());
  BITMAPINFOHEADER header;
  header.biWidth = aBitmap.GetWidth();
  header.biHeight = aBitmap.GetHeight();
  header.biBitCount = uint16_t(bits);
  header.biCompression = aBitmap.GetPixelFormat() == pf16bit ? BI_BITFIELDS : BI_RGB;
  header.biSizeImage = imageSize;
  header.biXPelsPerMeter = header.biYPelsPerMeter = 3780;  // 96 dpi
  if (bits <= 8) header.biClrUsed = uint32_t(1u << bits);
  auto* out = static_cast<uint8_t*>(aInfo);
  std::memcpy(out, &header, sizeof header);
  uint8_t* p = out + sizeof header;
  if (bits <= 8) {
    std::vector<uint32_t> palette = aBitmap.GetPalette();
    // A short palette is padded with black, so that the table fills exactly the space counted for
    // it.
    palette.resize(size_t{1} << bits, 0);
    for (uint32_t entry : palette) {
      *p++ = uint8_t(entry), *p++ = uint8_t(entry >> 8), *p++ = uint8_t(entry >> 16), *p++ = 0;
    }
  } else if (aBitmap.GetPixelFormat() == pf16bit) {
    for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu})
      for (int k = 0; k < 4; ++k) *p++ = uint8_t(mask >> (8 * k));
  }
  auto* bitsOut = static_cast<uint8_t*>(aBits);
  const size_t stride = size_t(aBitmap.GetStride());
  // Reading through a const reference picks the const ScanLine, which leaves the canvas surface
  // valid.
  const TBitmap& source = aBitmap;
  // DIB rows run from bottom to top: with height 3, row 0 is written as row 2.
  for (int y = 0; y < aBitmap.GetHeight(); ++y)
    std::memcpy(bitsOut + size_t(aBitmap.GetHeight() - 1 - y) * stride, source.ScanLine(y), stride);
  return true;
}

void TBitmap::SaveToStream(rtl::TStream& aStream) const {
  // The cast only satisfies the parameter types of the two DIB functions, which do not modify the
  // bitmap.
  TBitmap& self = const_cast<TBitmap&>(*this);
  uint32_t headerSize, imageSize;
  GetDIBSizes(self, headerSize, imageSize);
  std::vector<uint8_t> file(14 + headerSize + imageSize, 0);
  file[0] = 'B', file[1] = 'M';
  auto put32 = [&](size_t aAt, uint32_t aValue) {
    for (int k = 0; k < 4; ++k) file[aAt + k] = uint8_t(aValue >> (8 * k));
  };
  put32(2, uint32_t(file.size()));
  // Pixel data follows the 14-byte file header and the info block, so a 24-bit file has it at
  // offset 54.
  put32(10, 14 + headerSize);
  // Raised before anything reaches the stream.
  if (GetEmpty()) throw EInvalidGraphicOperation("Cannot save an empty bitmap");
  GetDIB(self, file.data() + 14, file.data() + 14 + headerSize);
  aStream.WriteBuffer(file.data(), int64_t(file.size()));
}

void TBitmap::LoadFromStream(rtl::TStream& aStream) {
  // Takes everything up to the end of the stream, so the image has to be the last item in it.
  const int64_t remaining = aStream.GetSize() - aStream.GetPosition();
  if (remaining <= 0 || remaining > (int64_t{1} << 31)) throw EInvalidGraphic("Bitmap image is not valid");
  std::vector<uint8_t> bytes(size_t(remaining), 0);
  aStream.ReadBuffer(bytes.data(), remaining);
  codecs::TRawImage raw;
  std::string error;
  // Decoding comes before any change to the bitmap, so a file that fails here leaves the old
  // picture in place.
  if (!codecs::DecodeBmp(bytes.data(), bytes.size(), raw, error)) throw EInvalidGraphic("Bitmap image is not valid: " + error);
  // The decoder checked the header; its bit count and palette choose the
  // bitmap's format.
  const uint32_t headerSize = Le32At(bytes.data() + 14);
  // The old 12-byte header keeps its bit count at offset 24, the longer ones at 28.
  const uint32_t bitCount = headerSize == 12 ? (bytes[24] | bytes[25] << 8) : (bytes[28] | bytes[29] << 8);
  const uint32_t compression = headerSize >= 40 ? Le32At(bytes.data() + 30) : 0;
  TPixelFormat format = pf24bit;
  switch (bitCount) {
    case 1: format = pf1bit; break;
    case 4: format = pf4bit; break;
    case 8: format = pf8bit; break;
    // A red mask of 0xF800 identifies the 5-6-5 layout; other 16-bit files are kept as 5-5-5.
    case 16: format = compression == BI_BITFIELDS && bytes.size() >= 58 && Le32At(bytes.data() + 54) == 0xF800 ? pf16bit : pf15bit; break;
    case 32: format = pf32bit; break;
    default: break;
  }
  ReleaseCanvasTarget();
  // With the size at 0, SetSize allocates fresh rows even for an equal size and copies nothing
  // old.
  FWidth = FHeight = 0;
  FData.clear();
  FPixelFormat = format;
  FAlphaFormat = afIgnored;
  FPalette.clear();
  FMask = nullptr;
  SetSize(int(raw.Width), int(raw.Height));
  if (format == pf32bit) {
    for (int y = 0; y < FHeight; ++y) std::memcpy(ScanLine(y), raw.Pixels.data() + size_t(y) * raw.Width * 4, raw.Width * 4);
    return;
  }
  if (bitCount <= 8 && headerSize >= 40) {
    const uint32_t used = Le32At(bytes.data() + 46);
    // A count of 0 means a full palette, and larger counts are limited to what the depth can
    // address.
    const size_t count = std::min<size_t>(used ? used : 1u << bitCount, size_t{1} << bitCount);
    const size_t start = 14 + headerSize;
    if (start + count * 4 <= bytes.size()) {
      std::vector<uint32_t> palette;
      for (size_t i = 0; i < count; ++i) palette.push_back(Le32At(bytes.data() + start + i * 4) & 0xFFFFFF);
      // Must be in place before the pixels are written, because SetPixelARGB finds each index by
      // colour. Entries of equal colour therefore end up as the first of them.
      FPalette = palette;
    }
  }
  size_t i = 0;
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x, i += 4)
      SetPixelARGB(x, y, Le32At(raw.Pixels.data() + i));
  Changed();
}

void TBitmap::Assign(const TGraphic& aSource) {
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&aSource)) {
    Assign(*bitmap);
    return;
  }
  if (!aSource.AssignToBitmap(*this)) throw rtl::EConvertError("Cannot assign a picture of this kind to a bitmap");
}

bool TBitmap::AssignToBitmap(TBitmap& aBitmap) const {
  aBitmap.Assign(*this);
  return true;
}

void TBitmap::LoadFromRaw(uint32_t aWidth, uint32_t aHeight, const std::vector<uint8_t>& aPixels) {
  // Clamping keeps huge unsigned sizes from turning negative in the conversion to int.
  CheckSize(int(std::min<uint32_t>(aWidth, 1u << 30)), int(std::min<uint32_t>(aHeight, 1u << 30)));
  if (aPixels.size() != size_t(aWidth) * aHeight * 4) throw EInvalidGraphic("Pixel data of the wrong size");
  bool alpha = false;
  // Stops at the first pixel that is not opaque. A picture without one is stored at 24 bits, with
  // no alpha.
  for (size_t i = 3; i < aPixels.size() && !alpha; i += 4) alpha = aPixels[i] != 255;
  ReleaseCanvasTarget();
  FWidth = FHeight = 0;
  FData.clear();
  FPalette.clear();
  FMask = nullptr;
  FPixelFormat = alpha ? pf32bit : pf24bit;
  FAlphaFormat = alpha ? afDefined : afIgnored;
  SetSize(int(aWidth), int(aHeight));
  size_t i = 0;
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x, i += 4) SetPixelARGB(x, y, Le32At(aPixels.data() + i));
  Changed();
}

// Produces the B, G, R, A layout that LoadFromRaw reads, top row first and with straight alpha; an
// empty bitmap gives an empty vector.
std::vector<uint8_t> TBitmap::ToRaw() const {
  std::vector<uint8_t> pixels;
  pixels.reserve(size_t(FWidth) * size_t(FHeight) * 4);
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) {
      const uint32_t p = GetPixelARGB(x, y);
      pixels.insert(pixels.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)});
    }
  return pixels;
}

}  // namespace vekt::platform::vcl
