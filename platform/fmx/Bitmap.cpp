/*
 * Keeps a bitmap's pixels in a cairo image surface and copies them to and from the plain byte
 * buffers that codecs use. Loading decodes into a temporary TBitmapSurface, which Assign then
 * copies in; saving takes the way back through AssignTo. Direct reads of the pixel memory flush
 * the surface first, and direct writes mark it dirty afterwards, so that cairo's own drawing and
 * outside access see the same pixels. SetSize is where the surface gets replaced, and it hands the
 * new one to an existing canvas.
 */
#include "platform/fmx/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/fmx/BitmapCodec.h"
#include "platform/fmx/Canvas.h"
#include "platform/rtl/Exception.h"

namespace vekt::platform::fmx {

void CheckBitmapSize(int64_t aWidth, int64_t aHeight) {
  // The sides are tested before the product, so the product is at most 2^30 and cannot overflow. A
  // bitmap of 32768 x 8192 has exactly 2^28 pixels and passes; one more row is refused.
  if (aWidth < 0 || aHeight < 0 || aWidth > kMaxBitmapSide || aHeight > kMaxBitmapSide ||
      aWidth * aHeight > kMaxBitmapPixels)
    throw rtl::EArgumentException("Bitmap size too big.");
}

void TBitmapSurface::SetSize(int aWidth, int aHeight) {
  CheckBitmapSize(aWidth, aHeight);
  FPixels.assign(static_cast<size_t>(aWidth) * static_cast<size_t>(aHeight) * 4, 0);
  FWidth = aWidth;
  FHeight = aHeight;
}

void PremultiplyRow(uint8_t* p, int aCount) noexcept {
  for (int i = 0; i < aCount; ++i, p += 4) {
    // Adding 127 before the division rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
    // Opaque pixels would come out unchanged and are skipped.
    const unsigned a = p[3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
  }
}

void UnpremultiplyRow(uint8_t* p, int aCount) noexcept {
  for (int i = 0; i < aCount; ++i, p += 4) {
    // Capping a component at its alpha keeps the result within 255, and alpha 0 gives black
    // instead of a division by zero. The round trip can lose a step: 200 at alpha 128 is stored as
    // 100 and comes back as 25564 / 128 = 199.
    const unsigned a = p[3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) p[c] = a == 0 ? 0 : static_cast<uint8_t>((std::min<unsigned>(p[c], a) * 255 + a / 2) / a);
  }
}

// Even an empty bitmap gets a surface of size 0 x 0, so FSurface is not null once construction
// succeeds.
TBitmap::TBitmap() { SetSize(0, 0); }

TBitmap::TBitmap(int aWidth, int aHeight) { SetSize(aWidth, aHeight); }

TBitmap::~TBitmap() {
  // The canvas draws on FSurface, so it has to go first; left to the member destructors it would
  // outlive the surface reference dropped below.
  FCanvas.reset();
  Release();
}

void TBitmap::Release() noexcept {
  if (FSurface) cairo_surface_destroy(FSurface);
  FSurface = nullptr;
}

void TBitmap::SetSize(int aWidth, int aHeight) {
  CheckBitmapSize(aWidth, aHeight);
  // An open mapping holds a pointer into the old surface's memory, and an open scene is still
  // drawing on it.
  if (FMapped || (FCanvas && FCanvas->BeginSceneCount() > 0))
    throw rtl::Exception("Cannot resize a bitmap while it is mapped or drawn on.");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, aWidth, aHeight);
  // Cairo reports failure through the status of the returned surface, not by a null pointer. The
  // old surface is released only after this test, so a failed resize leaves the bitmap as it was.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    throw rtl::Exception("Out of memory for a bitmap.");
  }
  Release();
  FSurface = surface;
  FWidth = aWidth;
  FHeight = aHeight;
  if (FCanvas) FCanvas->SetSurface(FSurface, FWidth, FHeight);
}

void TBitmap::SetBitmapScale(float aScale) noexcept {
  if (std::isfinite(aScale) && aScale > 0) FBitmapScale = aScale;
}

// Later resizes pass the new surface to this same canvas, so a reference obtained here stays valid
// for the life of the bitmap.
TCanvas& TBitmap::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(FSurface, FWidth, FHeight);
  return *FCanvas;
}

bool TBitmap::Map(TMapAccess aAccess, TBitmapData& aData) {
  if (FMapped || IsEmpty()) return false;
  // Finishes pending cairo drawing before the caller sees the memory.
  cairo_surface_flush(FSurface);
  FMappedData = cairo_image_surface_get_data(FSurface);
  if (!FMappedData) return false;
  aData = {FMappedData, cairo_image_surface_get_stride(FSurface), FWidth, FHeight, aAccess};
  FMapped = true;
  return true;
}

void TBitmap::Unmap(TBitmapData& aData) {
  if (!FMapped || aData.Data != FMappedData) return;
  // Tells cairo that the pixels changed behind its back; a read mapping has nothing to report.
  if (aData.Access != TMapAccess::Read) cairo_surface_mark_dirty(FSurface);
  FMapped = false;
  FMappedData = nullptr;
  // With Data null, a second call with the same aData is ignored even if the bitmap has been
  // mapped again at the same address.
  aData = {};
}

void TBitmap::CopyFromBitmap(const TBitmap& aSource, const TRectF& aSourceRect, int aX, int aY) {
  if (FMapped || aSource.FMapped || IsEmpty() || aSource.IsEmpty()) return;
  const TRectF& r = aSourceRect;
  // Converting NaN or infinity to an integer is undefined.
  if (!std::isfinite(r.Left) || !std::isfinite(r.Top) || !std::isfinite(r.Right) || !std::isfinite(r.Bottom)) return;
  int64_t left = std::max<int64_t>(static_cast<int64_t>(std::trunc(std::max(r.Left, -1e9f))), 0);
  int64_t top = std::max<int64_t>(static_cast<int64_t>(std::trunc(std::max(r.Top, -1e9f))), 0);
  int64_t right = std::min<int64_t>(aSource.FWidth, static_cast<int64_t>(std::ceil(std::min(r.Right, 1e9f))));
  int64_t bottom = std::min<int64_t>(aSource.FHeight, static_cast<int64_t>(std::ceil(std::min(r.Bottom, 1e9f))));
  int64_t x = aX, y = aY;
  // Clip to the destination as well.
  if (x < 0) left -= x, x = 0;
  // Rows above the destination are skipped in the source too: with aY = -3, top moves down by 3
  // and y becomes 0.
  if (y < 0) top -= y, y = 0;
  // Uses left and x as adjusted above. With a destination 100 wide, x = 95 and left = 10, right is
  // at most 15.
  right = std::min<int64_t>(right, left + (FWidth - x));
  bottom = std::min<int64_t>(bottom, top + (FHeight - y));
  if (right <= left || bottom <= top) return;
  cairo_surface_flush(aSource.FSurface);
  cairo_surface_flush(FSurface);
  const uint8_t* src = cairo_image_surface_get_data(aSource.FSurface);
  uint8_t* dst = cairo_image_surface_get_data(FSurface);
  const int srcStride = cairo_image_surface_get_stride(aSource.FSurface);
  const int dstStride = cairo_image_surface_get_stride(FSurface);
  const size_t bytes = static_cast<size_t>(right - left) * 4;
  for (int64_t row = 0; row < bottom - top; ++row)
    std::memmove(dst + (y + row) * dstStride + x * 4, src + (top + row) * srcStride + left * 4, bytes);
  cairo_surface_mark_dirty(FSurface);
}

void TBitmap::Assign(const TBitmapSurface& aSurface) {
  // Raises while mapped or in a scene, before any pixel is touched.
  SetSize(aSurface.Width(), aSurface.Height());
  if (IsEmpty()) return;
  uint8_t* dst = cairo_image_surface_get_data(FSurface);
  const int stride = cairo_image_surface_get_stride(FSurface);
  for (int y = 0; y < FHeight; ++y)
    std::memcpy(dst + static_cast<size_t>(y) * stride, aSurface.Scanline(y), static_cast<size_t>(aSurface.Pitch()));
  cairo_surface_mark_dirty(FSurface);
}

void TBitmap::AssignTo(TBitmapSurface& aSurface) const {
  aSurface.SetSize(FWidth, FHeight);
  if (IsEmpty()) return;
  cairo_surface_flush(FSurface);
  const uint8_t* src = cairo_image_surface_get_data(FSurface);
  const int stride = cairo_image_surface_get_stride(FSurface);
  for (int y = 0; y < FHeight; ++y)
    std::memcpy(aSurface.Scanline(y), src + static_cast<size_t>(y) * stride, static_cast<size_t>(aSurface.Pitch()));
}

void TBitmap::Clear(TAlphaColor aColor) {
  if (IsEmpty() || FMapped) return;
  cairo_t* c = cairo_create(FSurface);
  // The source operator replaces the pixels, alpha included; cairo's default would blend, and
  // clearing to a transparent colour would change nothing.
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(c, ((aColor >> 16) & 0xFF) / 255.0, ((aColor >> 8) & 0xFF) / 255.0, (aColor & 0xFF) / 255.0,
                        (aColor >> 24) / 255.0);
  cairo_paint(c);
  cairo_destroy(c);
  cairo_surface_flush(FSurface);
}

TAlphaColor TBitmap::Pixel(int aX, int aY) const {
  if (aX < 0 || aY < 0 || aX >= FWidth || aY >= FHeight) return 0;
  cairo_surface_flush(FSurface);
  uint8_t p[4];
  // Works on a copy, so the stored pixel stays premultiplied. Bytes 0, 0, 128, 128 give
  // 0x80FF0000.
  std::memcpy(p, cairo_image_surface_get_data(FSurface) + static_cast<size_t>(aY) * cairo_image_surface_get_stride(FSurface) + static_cast<size_t>(aX) * 4, 4);
  UnpremultiplyRow(p, 1);
  return TAlphaColor(p[3]) << 24 | TAlphaColor(p[2]) << 16 | TAlphaColor(p[1]) << 8 | p[0];
}

void TBitmap::LoadFromFile(const std::string& aFileName) {
  TBitmapSurface surface;
  // The limit 0 means full size. Decoding goes to a temporary surface, so an image that cannot be
  // loaded leaves this bitmap unchanged.
  TBitmapCodecManager::LoadFromFile(aFileName, surface, 0);
  Assign(surface);
}

void TBitmap::LoadFromStream(rtl::TStream& aStream) {
  TBitmapSurface surface;
  TBitmapCodecManager::LoadFromStream(aStream, surface, 0);
  Assign(surface);
}

void TBitmap::SaveToFile(const std::string& aFileName) const {
  TBitmapSurface surface;
  AssignTo(surface);
  TBitmapCodecManager::SaveToFile(aFileName, surface);
}

}  // namespace vekt::platform::fmx
