#pragma once
// The GDI+ drawing surface of the stand-in, on cairo: graphics on an image
// (a bitmap, or a metafile being recorded) or on a device context, with a
// world transform, a clip, smoothing, and fills and strokes of paths,
// rectangles, ellipses, lines and images.
//
// Coordinates and matrices that are not finite draw nothing and answer
// InvalidParameter; a singular world transform is kept but draws nothing,
// so the cairo context never latches an error.

#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiPlusBrushes.h"
#include "platform/gdi/GdiPlusGeometry.h"
#include "platform/gdi/GdiPlusImage.h"

namespace vekt::platform::gdi::gdiplus {

class Font;
class StringFormat;

// A union of rectangles in world coordinates.
class Region {
 public:
  Region() = default;
  explicit Region(const RectF& aRect) : FRects{aRect} {}
  Status Union(const RectF& aRect);
  const std::vector<RectF>& Rects() const { return FRects; }

 private:
  std::vector<RectF> FRects;
};

class Graphics {
 public:
  // On a bitmap or a metafile being recorded (the image must outlive the
  // graphics).
  explicit Graphics(Image* aImage);
  // On a device context's surface; aDevice is accepted for the platform's
  // signature and not used.
  explicit Graphics(HDC aDC, void* aDevice = nullptr);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  Status GetLastStatus() const { return FStatus; }
  REAL GetDpiX() const { return FDpiX; }
  REAL GetDpiY() const { return FDpiY; }
  // The device context the graphics were made on, or null.
  HDC GetDeviceDC() const { return FDC; }

  Status SetTransform(const Matrix* aMatrix);
  Status GetTransform(Matrix* aMatrix) const;
  Status ResetTransform();

  Status SetClip(const RectF& aRect, CombineMode aMode = CombineModeReplace);
  Status SetClip(const Region* aRegion, CombineMode aMode = CombineModeReplace);
  Status IntersectClip(const RectF& aRect);
  Status ResetClip();
  // The clip's box in world coordinates (the target's when unclipped).
  Status GetClipBounds(RectF* aRect) const;

  // Sets every pixel in the clip to aColor.
  Status Clear(const Color& aColor);
  Status FillPath(const Brush* aBrush, const GraphicsPath* aPath);
  Status DrawPath(const Pen* aPen, const GraphicsPath* aPath);
  Status FillRectangle(const Brush* aBrush, const RectF& aRect);
  Status DrawRectangle(const Pen* aPen, const RectF& aRect);
  Status FillEllipse(const Brush* aBrush, const RectF& aRect);
  Status DrawEllipse(const Pen* aPen, const RectF& aRect);
  Status DrawLine(const Pen* aPen, const PointF& aP1, const PointF& aP2);
  // aSource (pixels of the image) drawn into aDest, faded by the
  // attributes' alpha scale.
  Status DrawImage(Image* aImage, const RectF& aDest, REAL aSrcX, REAL aSrcY, REAL aSrcWidth, REAL aSrcHeight,
                   Unit aSrcUnit, const ImageAttributes* aAttributes = nullptr);
  // The whole image (a metafile's frame) into aDest.
  Status DrawImage(Image* aImage, const RectF& aDest);

  // Text (GdiPlusText.cpp). A driver string's glyphs are shaped by
  // aMatrix's linear part, each at its own position in world units (see
  // PlaceDriverString); it is filled with the brush.
  Status DrawDriverString(const uint16_t* aText, int32_t aLength, const Font* aFont, const Brush* aBrush,
                          const PointF* aPositions, int32_t aFlags, const Matrix* aMatrix);
  // The union of the placed glyphs' cells (advance by ascent and descent).
  Status MeasureDriverString(const uint16_t* aText, int32_t aLength, const Font* aFont, const PointF* aPositions,
                             int32_t aFlags, const Matrix* aMatrix, RectF* aBoundingBox) const;
  // One line of text from aOrigin (its top left): the nominal glyphs'
  // advances by the font's ascent and descent; aLength -1 for a terminated
  // text.
  Status MeasureString(const char16_t* aText, int32_t aLength, const Font* aFont, const PointF& aOrigin,
                       const StringFormat* aFormat, RectF* aBoundingBox) const;

  Status SetSmoothingMode(SmoothingMode aMode);
  SmoothingMode GetSmoothingMode() const { return FSmoothing; }
  Status SetPixelOffsetMode(PixelOffsetMode aMode);
  Status SetInterpolationMode(InterpolationMode aMode);
  InterpolationMode GetInterpolationMode() const { return FInterpolation; }
  Status SetTextContrast(uint32_t aContrast);
  Status SetTextRenderingHint(TextRenderingHint aHint);
  Status SetPageUnit(Unit aUnit);
  Unit GetPageUnit() const { return FPageUnit; }

  // A device context on the graphics' pixels (bitmap targets only; null
  // otherwise); what is drawn on it shows once ReleaseHDC returns.
  HDC GetHDC();
  void ReleaseHDC(HDC aDC);
  Status Flush();

  // The cairo context with the world transform set, for the text calls of
  // the stand-in; null when drawing is impossible.
  cairo_t* Cairo() { return Drawable() ? FCairo : nullptr; }

 private:
  void Init(cairo_surface_t* aSurface);
  // Metafile file targets (GdiPlusRecording.cpp): what a drawing adds to
  // the file, the drawing being cairo's current path and state.
  void RecordPaint(const Brush* aBrush, bool aStroke, FillMode aFillMode);
  // A user-space box that goes into the file as a picture.
  void RecordArea(double aLeft, double aTop, double aRight, double aBottom);
  void RecordClear(const Color& aColor);
  TEmfBox DeviceClipBox() const;
  // Whether the clip leaves the device box whole.
  bool InsideClip(const TEmfBox& aBox) const;
  bool Drawable() const { return FCairo && FStatus == Ok && !FSingular; }
  void ApplyMatrix();
  void AddClipRects(const RectF* aRects, size_t aCount);
  // Paints the current path with the brush (fill or stroke), then clears it.
  // A stroke whose width and dashes were set up aStrokeScale times larger
  // is drawn in a space that much smaller; the brush stays in user space.
  void Paint(const Brush* aBrush, bool aStroke, FillMode aFillMode, double aStrokeScale = 1);
  Status Fill(const Brush* aBrush, const GraphicsPath& aPath);
  Status Stroke(const Pen* aPen, const GraphicsPath& aPath);

  cairo_t* FCairo = nullptr;
  // The metafile whose file the drawings go to, or null.
  Metafile* FMetafile = nullptr;
  bool FClipped = false;
  Status FStatus = Ok;
  HDC FDC = nullptr;
  HDC FLentDC = nullptr;
  REAL FDpiX = 96;
  REAL FDpiY = 96;
  // Device units per world unit before the world transform (a printer's
  // pages are in points, its graphics in printer pixels).
  double FBaseScaleX = 1;
  double FBaseScaleY = 1;
  Matrix FWorld;
  bool FSingular = false;
  SmoothingMode FSmoothing = SmoothingModeDefault;
  InterpolationMode FInterpolation = InterpolationModeDefault;
  Unit FPageUnit = UnitDisplay;
};

}  // namespace vekt::platform::gdi::gdiplus
