/*
 * Draws fills, strokes, images and clips through one cairo context on an image, a device context
 * or a printer page. Shape calls build a GraphicsPath and pass it to Fill or Stroke, which check
 * Drawable, put the path on the context and let Paint draw it; DrawImage clips and paints by
 * itself. A bad argument is answered by the call alone and leaves FStatus as the constructor set
 * it. FWorld is the kept transform, and ApplyMatrix has to follow a change to it so that cairo's
 * matrix and FSingular agree with it. Drawings on a recording metafile also go to the Record
 * methods.
 */
#include "platform/gdi/GdiPlusGraphics.h"

#include <cairo.h>

#include <cmath>

#include "platform/cairo/LongStroke.h"
#include "platform/cairo/StrokeLimits.h"
#include "platform/gdi/CairoRange.h"
#include "platform/gdi/PrinterDC.h"

namespace vekt::platform::gdi::gdiplus {

namespace {

bool Finite(double aValue) { return std::isfinite(aValue); }
bool Finite(const RectF& aRect) {
  return Finite(aRect.X) && Finite(aRect.Y) && Finite(aRect.Width) && Finite(aRect.Height);
}

// An infinity or NaN in its matrix would put the cairo context into an error state that cannot be
// cleared, so SetTransform refuses such a matrix before FWorld changes.
bool FiniteMatrix(const Matrix& aMatrix) {
  for (int i = 0; i < 6; ++i)
    if (!Finite(aMatrix.Elements()[i])) return false;
  return true;
}

}  // namespace

Status Region::Union(const RectF& aRect) {
  if (!Finite(aRect)) return InvalidParameter;
  FRects.push_back(aRect);
  return Ok;
}

void Graphics::Init(cairo_surface_t* aSurface) {
  if (!aSurface || cairo_surface_status(aSurface) != CAIRO_STATUS_SUCCESS) {
    FStatus = InvalidParameter;
    return;
  }
  // On failure cairo_create returns a context in an error state rather than null, so only the
  // status tells.
  FCairo = cairo_create(aSurface);
  if (cairo_status(FCairo) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(FCairo);
    FCairo = nullptr;
    FStatus = OutOfMemory;
    return;
  }
  cairo_set_antialias(FCairo, CAIRO_ANTIALIAS_NONE);
  ApplyMatrix();
}

Graphics::Graphics(Image* aImage) {
  if (!aImage) {
    FStatus = InvalidParameter;
    return;
  }
  if (aImage->GetType() == ImageTypeMetafile) {
    auto* metafile = static_cast<Metafile*>(aImage);
    if (metafile->RecordsItems()) FMetafile = metafile;
    FDpiX = aImage->GetHorizontalResolution();
    FDpiY = aImage->GetVerticalResolution();
  }
  Init(aImage->Surface());
}

Graphics::Graphics(HDC aDC, void*) : FDC(aDC) {
  if (!aDC) {
    FStatus = InvalidParameter;
    return;
  }
  TPrinterPage page;
  if (GetPrinterPage(aDC, page)) {
    // The page is in points; the graphics draw in printer pixels.
    FDpiX = static_cast<REAL>(page.DpiX);
    FDpiY = static_cast<REAL>(page.DpiY);
    // At 600 dpi the scale is 72 / 600 = 0.12, so 600 printer pixels become 72 points. Both scales
    // must be set before Init, whose ApplyMatrix reads them.
    FBaseScaleX = 72.0 / page.DpiX;
    FBaseScaleY = 72.0 / page.DpiY;
    Init(page.Surface);
    return;
  }
  Init(GetDCSurface(aDC));
}

Graphics::~Graphics() {
  // The lent DC goes first, because ReleaseHDC still asks FCairo for its target.
  if (FLentDC) ReleaseHDC(FLentDC);
  if (FCairo) {
    cairo_surface_flush(cairo_get_target(FCairo));
    cairo_destroy(FCairo);
  }
}

// Rebuilds cairo's matrix from scratch, so that a point goes through FWorld first and the base
// scale after it: with a world scale of 2 and a base of 0.12, x = 100 becomes 200 and then 24. A
// singular world is left out of cairo's matrix, and FSingular blocks drawing until an invertible
// one is set.
void Graphics::ApplyMatrix() {
  if (!FCairo) return;
  FSingular = !FWorld.IsInvertible();
  cairo_identity_matrix(FCairo);
  cairo_scale(FCairo, FBaseScaleX, FBaseScaleY);
  if (FSingular) return;
  cairo_matrix_t m;
  FWorld.ToCairo(m);
  cairo_transform(FCairo, &m);
}

Status Graphics::SetTransform(const Matrix* aMatrix) {
  if (!aMatrix || !FiniteMatrix(*aMatrix)) return InvalidParameter;
  FWorld = *aMatrix;
  ApplyMatrix();
  return Ok;
}

Status Graphics::GetTransform(Matrix* aMatrix) const {
  if (!aMatrix) return InvalidParameter;
  *aMatrix = FWorld;
  return Ok;
}

Status Graphics::ResetTransform() {
  FWorld = Matrix();
  ApplyMatrix();
  return Ok;
}

// Intersects the current clip with the union of the rectangles. The winding rule is needed for
// that: under even-odd the overlap of two rectangles would be a hole.
void Graphics::AddClipRects(const RectF* aRects, size_t aCount) {
  GraphicsPath path;
  for (size_t i = 0; i < aCount; ++i) path.AddRectangle(aRects[i]);
  AppendInRange(FCairo, path, true);
  cairo_set_fill_rule(FCairo, CAIRO_FILL_RULE_WINDING);
  cairo_clip(FCairo);
}

Status Graphics::SetClip(const RectF& aRect, CombineMode aMode) {
  const Region region(aRect);
  return SetClip(&region, aMode);
}

// The arguments are checked before the first change, so a refused call keeps the old clip. cairo
// holds the clip in device space, so a later SetTransform does not move it.
Status Graphics::SetClip(const Region* aRegion, CombineMode aMode) {
  if (!aRegion || (aMode != CombineModeReplace && aMode != CombineModeIntersect)) return InvalidParameter;
  for (const RectF& r : aRegion->Rects())
    if (!Finite(r)) return InvalidParameter;
  if (!FCairo) return FStatus;
  if (FSingular) return Ok;
  // cairo_clip can only narrow the clip, so replacing it starts from the whole target.
  if (aMode == CombineModeReplace) cairo_reset_clip(FCairo);
  FClipped = true;
  // Rectangles with sides turned inward cover nothing (winding 0 with the
  // others is still a union since all run the same way once normalised).
  std::vector<RectF> rects;
  rects.reserve(aRegion->Rects().size());
  for (RectF r : aRegion->Rects()) {
    if (r.Width < 0) r.X += r.Width, r.Width = -r.Width;
    if (r.Height < 0) r.Y += r.Height, r.Height = -r.Height;
    rects.push_back(r);
  }
  AddClipRects(rects.data(), rects.size());
  return Ok;
}

Status Graphics::IntersectClip(const RectF& aRect) { return SetClip(aRect, CombineModeIntersect); }

Status Graphics::ResetClip() {
  FClipped = false;
  if (FCairo) cairo_reset_clip(FCairo);
  return FStatus;
}

Status Graphics::GetClipBounds(RectF* aRect) const {
  if (!aRect) return InvalidParameter;
  *aRect = {};
  // A singular transform leaves FStatus at Ok, so WrongState stands in for it; the rectangle is
  // already zeroed.
  if (!FCairo || FSingular) return FStatus == Ok ? WrongState : FStatus;
  double x1, y1, x2, y2;
  cairo_clip_extents(FCairo, &x1, &y1, &x2, &y2);
  *aRect = {static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2 - x1), static_cast<REAL>(y2 - y1)};
  return Ok;
}

Status Graphics::Clear(const Color& aColor) {
  if (!FCairo) return FStatus;
  cairo_save(FCairo);
  // SOURCE replaces the pixels, alpha included, where cairo's default operator would blend a
  // translucent colour over the old ones.
  cairo_set_operator(FCairo, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(FCairo, aColor.GetR() / 255.0, aColor.GetG() / 255.0, aColor.GetB() / 255.0,
                        aColor.GetA() / 255.0);
  cairo_paint(FCairo);
  cairo_restore(FCairo);
  if (FMetafile) RecordClear(aColor);
  return Ok;
}

void Graphics::Paint(const Brush* aBrush, bool aStroke, FillMode aFillMode, double aStrokeScale) {
  cairo_set_fill_rule(FCairo, aFillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_pattern_t* pattern = aBrush->CreatePattern();
  const double alpha = aBrush->PatternAlpha();
  // Must come before the scaling below: cairo ties a pattern to the user space in force when the
  // source is set.
  cairo_set_source(FCairo, pattern);
  const bool scaled = aStroke && aStrokeScale != 1;
  if (scaled) {
    cairo_save(FCairo);
    // A pen width set up as 50 at a scale of 100 comes out as 50 / 100 = 0.5 user units. The path
    // is already stored in device space and does not move.
    cairo_scale(FCairo, 1 / aStrokeScale, 1 / aStrokeScale);
  }
  // Recorded before painting, because cairo_fill and cairo_clip consume the current path.
  if (FMetafile) RecordPaint(aBrush, aStroke, aFillMode);
  if (alpha >= 1) {
    if (aStroke)
      cairo::Stroke(FCairo);
    else
      cairo_fill(FCairo);
  } else if (aStroke) {
    // The group starts with the source set above.
    cairo_push_group(FCairo);
    cairo::Stroke(FCairo);
    cairo_pop_group_to_source(FCairo);
    // The finished stroke is faded as one picture, so the alpha applies once even where the stroke
    // crosses itself.
    cairo_paint_with_alpha(FCairo, std::max(0.0, alpha));
  } else {
    cairo_save(FCairo);
    cairo_clip(FCairo);
    cairo_paint_with_alpha(FCairo, std::max(0.0, alpha));
    cairo_restore(FCairo);
  }
  if (scaled) cairo_restore(FCairo);
  cairo_pattern_destroy(pattern);
  cairo_new_path(FCairo);
}

Status Graphics::Fill(const Brush* aBrush, const GraphicsPath& aPath) {
  if (!aBrush) return InvalidParameter;
  // Under a singular transform FStatus is still Ok, so the caller gets Ok with nothing drawn;
  // Stroke and DrawImage answer the same way.
  if (!Drawable()) return FStatus;
  AppendInRange(FCairo, aPath, true);
  Paint(aBrush, false, aPath.GetFillMode());
  return Ok;
}

Status Graphics::Stroke(const Pen* aPen, const GraphicsPath& aPath) {
  if (!aPen) return InvalidParameter;
  if (!Drawable()) return FStatus;
  // A pen of width 0 strokes one device pixel wide.
  double dx = 1, dy = 0;
  // Under a world scale of 4 the distance (1, 0) comes back as (0.25, 0), so one device unit is
  // 0.25 user units; hypot keeps the length right under a rotation.
  cairo_device_to_user_distance(FCairo, &dx, &dy);
  const double strokeScale = aPen->ApplyTo(FCairo, std::hypot(dx, dy));
  AppendInRange(FCairo, aPath, false);
  if (cairo_get_line_cap(FCairo) == CAIRO_LINE_CAP_SQUARE && cairo_get_dash_count(FCairo) == 0)
    cairo::SquareCapsOnPoints(FCairo);
  Paint(aPen->GetBrush(), true, FillModeWinding, strokeScale);
  return Ok;
}

Status Graphics::FillPath(const Brush* aBrush, const GraphicsPath* aPath) {
  if (!aPath) return InvalidParameter;
  return Fill(aBrush, *aPath);
}

Status Graphics::DrawPath(const Pen* aPen, const GraphicsPath* aPath) {
  if (!aPath) return InvalidParameter;
  return Stroke(aPen, *aPath);
}

Status Graphics::FillRectangle(const Brush* aBrush, const RectF& aRect) {
  GraphicsPath path;
  if (path.AddRectangle(aRect) != Ok) return InvalidParameter;
  return Fill(aBrush, path);
}

Status Graphics::DrawRectangle(const Pen* aPen, const RectF& aRect) {
  GraphicsPath path;
  if (path.AddRectangle(aRect) != Ok) return InvalidParameter;
  return Stroke(aPen, path);
}

Status Graphics::FillEllipse(const Brush* aBrush, const RectF& aRect) {
  GraphicsPath path;
  if (path.AddEllipse(aRect) != Ok) return InvalidParameter;
  return Fill(aBrush, path);
}

Status Graphics::DrawEllipse(const Pen* aPen, const RectF& aRect) {
  GraphicsPath path;
  if (path.AddEllipse(aRect) != Ok) return InvalidParameter;
  return Stroke(aPen, path);
}

Status Graphics::DrawLine(const Pen* aPen, const PointF& aP1, const PointF& aP2) {
  GraphicsPath path;
  if (path.AddLine(aP1, aP2) != Ok) return InvalidParameter;
  return Stroke(aPen, path);
}

Status Graphics::DrawImage(Image* aImage, const RectF& aDest, REAL aSrcX, REAL aSrcY, REAL aSrcWidth,
                           REAL aSrcHeight, Unit aSrcUnit, const ImageAttributes* aAttributes) {
  if (!aImage || !aImage->Surface() || !Finite(aDest) || !Finite(aSrcX) || !Finite(aSrcY) || !Finite(aSrcWidth) ||
      !Finite(aSrcHeight) || aSrcUnit != UnitPixel) {
    return InvalidParameter;
  }
  if (!Drawable()) return FStatus;
  // A zero source side would divide by zero below, and a zero destination side would give cairo a
  // singular matrix.
  if (aSrcWidth == 0 || aSrcHeight == 0 || aDest.Width == 0 || aDest.Height == 0) return Ok;
  cairo_save(FCairo);
  GraphicsPath area;
  area.AddRectangle(aDest);
  AppendInRange(FCairo, area, true);
  cairo_clip(FCairo);
  // The three calls act on a point in reverse order. With a source X of 10 and width of 20, and a
  // destination X of 100 and width of 40, source pixel 15 lands at (15 - 10) * 2 + 100 = 110.
  cairo_translate(FCairo, aDest.X, aDest.Y);
  cairo_scale(FCairo, aDest.Width / aSrcWidth, aDest.Height / aSrcHeight);
  cairo_translate(FCairo, -aSrcX, -aSrcY);
  cairo_set_source_surface(FCairo, aImage->Surface(), 0, 0);
  cairo_pattern_t* source = cairo_get_source(FCairo);
  // Repeating the edge pixels stops the filter from blending a bitmap's border with transparency;
  // the clip keeps the repeats inside aDest.
  if (aImage->GetType() == ImageTypeBitmap) cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
  // Every smooth mode, high quality included, is cairo's good filter:
  // cairo's best one draws an image enlarged past twice its size as
  // squares blended only at their edges, where GDI+ keeps blending the
  // pixels smoothly into each other.
  cairo_pattern_set_filter(source,
                           FInterpolation == InterpolationModeNearestNeighbor ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(FCairo, aAttributes ? std::max<double>(0, aAttributes->GetAlphaScale()) : 1.0);
  cairo_restore(FCairo);
  if (FMetafile) RecordArea(aDest.X, aDest.Y, aDest.GetRight(), aDest.GetBottom());
  return Ok;
}

Status Graphics::DrawImage(Image* aImage, const RectF& aDest) {
  if (!aImage) return InvalidParameter;
  return DrawImage(aImage, aDest, 0, 0, static_cast<REAL>(aImage->GetWidth()), static_cast<REAL>(aImage->GetHeight()),
                   UnitPixel);
}

Status Graphics::SetSmoothingMode(SmoothingMode aMode) {
  FSmoothing = aMode;
  if (FCairo) {
    const bool smooth = aMode == SmoothingModeHighQuality || aMode == SmoothingModeAntiAlias;
    cairo_set_antialias(FCairo, smooth ? CAIRO_ANTIALIAS_GOOD : CAIRO_ANTIALIAS_NONE);
  }
  return Ok;
}

Status Graphics::SetPixelOffsetMode(PixelOffsetMode) { return Ok; }

Status Graphics::SetInterpolationMode(InterpolationMode aMode) {
  FInterpolation = aMode;
  return Ok;
}

Status Graphics::SetTextContrast(uint32_t aContrast) { return aContrast <= 12 ? Ok : InvalidParameter; }

Status Graphics::SetTextRenderingHint(TextRenderingHint) { return Ok; }

Status Graphics::SetPageUnit(Unit aUnit) {
  // Drawing is in device pixels on every target of the stand-in.
  if (aUnit != UnitPixel && aUnit != UnitDisplay) return NotImplemented;
  FPageUnit = aUnit;
  return Ok;
}

// Lends one DC at a time, so a second call before ReleaseHDC gets null. The flush brings pending
// cairo drawing into the pixels before the DC works on them.
HDC Graphics::GetHDC() {
  if (!FCairo || FLentDC) return nullptr;
  cairo_surface_t* target = cairo_get_target(FCairo);
  cairo_surface_flush(target);
  FLentDC = CreateDCOnSurface(target);
  return FLentDC;
}

// Ignores a DC that is not the lent one. The dirty mark tells cairo that the pixels were changed
// outside its own calls.
void Graphics::ReleaseHDC(HDC aDC) {
  if (!aDC || aDC != FLentDC) return;
  cairo_surface_mark_dirty(cairo_get_target(FCairo));
  DeleteDC(aDC);
  FLentDC = nullptr;
}

Status Graphics::Flush() {
  if (FCairo) cairo_surface_flush(cairo_get_target(FCairo));
  return FStatus;
}

}  // namespace vekt::platform::gdi::gdiplus
