#pragma once
// Pictures of toolkit bitmaps for the pixel tests.

#include <cstring>

#include "ImageTestSupport.h"
#include "platform/fmx/Bitmap.h"
#include "platform/fmx/Canvas.h"

namespace vekt::platform::fmx {

// Straight BGRA of the whole bitmap.
inline testing_support::TRawImage Picture(TBitmap& aBitmap) {
  testing_support::TRawImage image;
  image.Width = static_cast<uint32_t>(aBitmap.Width());
  image.Height = static_cast<uint32_t>(aBitmap.Height());
  TBitmapSurface surface;
  aBitmap.AssignTo(surface);
  image.Pixels.assign(surface.Bits(), surface.Bits() + static_cast<size_t>(surface.Pitch()) * surface.Height());
  UnpremultiplyRow(image.Pixels.data(), aBitmap.Width() * aBitmap.Height());
  return image;
}

// A scene on the bitmap's canvas for the length of a test block.
class TScene {
 public:
  explicit TScene(TBitmap& aBitmap) : FCanvas(aBitmap.Canvas()) { FCanvas.BeginScene(); }
  ~TScene() { FCanvas.EndScene(); }
  TCanvas* operator->() { return &FCanvas; }
  TCanvas& operator*() { return FCanvas; }

 private:
  TCanvas& FCanvas;
};

inline TGradient Gradient(TGradientStyle aStyle, std::initializer_list<TGradientPoint> aPoints) {
  TGradient g;
  g.Style = aStyle;
  g.Points = aPoints;
  return g;
}

}  // namespace vekt::platform::fmx
