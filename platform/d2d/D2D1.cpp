// The factory, stroke styles, brushes, bitmaps and the render target that
// draws with cairo into the pixels of an imaging bitmap.

#include "platform/d2d/D2D1.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>

#include "platform/cairo/LongStroke.h"
#include "platform/cairo/StrokeLimits.h"
#include "platform/d2d/D2D1Bitmap.h"
#include "platform/d2d/D2D1GdiInterop.h"
#include "platform/d2d/D2D1Internal.h"
#include "platform/d2d/WinCodecInternal.h"

namespace vekt::platform::d2d {

namespace {

bool Invertible(const D2D_MATRIX_3X2_F& m) {
  const double det = static_cast<double>(m._11) * m._22 - static_cast<double>(m._12) * m._21;
  return std::isfinite(det) && det != 0;
}

// Patterns are defined in brush space; cairo wants the map from user space
// to pattern space.
void SetPatternTransform(cairo_pattern_t* aPattern, const D2D_MATRIX_3X2_F& aTransform,
                         const cairo_matrix_t* aInner = nullptr) {
  cairo_matrix_t m = ToCairoMatrix(aTransform);
  if (aInner) cairo_matrix_multiply(&m, aInner, &m);
  if (cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS) cairo_pattern_set_matrix(aPattern, &m);
}

// The image backend turns the map from device to gradient space into 16.16
// fixed point; a gradient squeezed to a sliver (an object box of almost no
// height, a transform scaling by almost nothing) has entries beyond that
// range, and drawing with it puts the whole context into an error state.
// Such a gradient is redrawn in a space scaled down by the factor that
// brings the map into range, with its points scaled alike, which describes
// the same gradient. Returns a new reference.
cairo_pattern_t* GradientInDeviceRange(cairo_pattern_t* aPattern, cairo_t* aCairo) {
  const cairo_pattern_type_t type = cairo_pattern_get_type(aPattern);
  if (type != CAIRO_PATTERN_TYPE_LINEAR && type != CAIRO_PATTERN_TYPE_RADIAL) return cairo_pattern_reference(aPattern);
  cairo_matrix_t pattern, device;
  cairo_pattern_get_matrix(aPattern, &pattern);
  cairo_get_matrix(aCairo, &device);
  if (cairo_matrix_invert(&device) != CAIRO_STATUS_SUCCESS) return cairo_pattern_reference(aPattern);
  cairo_matrix_t map;
  cairo_matrix_multiply(&map, &device, &pattern);
  const double largest = std::max({std::fabs(map.xx), std::fabs(map.xy), std::fabs(map.yx), std::fabs(map.yy)});
  constexpr double kLimit = 4096;
  // Below this many gradient units to the pixel the fixed point's steps of
  // 1/65536 are more than a hundredth of a pixel's step.
  constexpr double kFinest = 1.0 / 512;
  // The gradient positions of the pixels drawn must fit the fixed-point
  // range too: a large user space (a map drawn in metres) reaches far past
  // it even where the map is moderate, and a moved focus then paints
  // nothing.
  double reach = 0;
  double clipLeft, clipTop, clipRight, clipBottom;
  cairo_clip_extents(aCairo, &clipLeft, &clipTop, &clipRight, &clipBottom);
  for (double x : {clipLeft, clipRight}) {
    for (double y : {clipTop, clipBottom}) {
      double px = x, py = y;
      cairo_matrix_transform_point(&pattern, &px, &py);
      reach = std::max({reach, std::fabs(px), std::fabs(py)});
    }
  }
  constexpr double kReach = 8192;
  if (!std::isfinite(largest) || !std::isfinite(reach)) return cairo_pattern_reference(aPattern);
  double k = 1;
  if (largest > kLimit || reach > kReach) {
    k = std::min(largest > kLimit ? kLimit / largest : 1.0, reach > kReach ? kReach / reach : 1.0);
  } else if (largest > 0 && largest < kFinest) {
    // The other way round, a tiny user space (a drawing in kilometres
    // shown in pixels) steps the gradient position by less than the fixed
    // point resolves from one pixel to the next, and the ramp bunches up or
    // comes out in one colour: it is drawn in a space scaled up to about a
    // unit per pixel, as far as the positions of the pixels drawn still fit.
    k = 1 / largest;
    if (reach > 0) k = std::min(k, kReach / reach);
    if (!(k > 1)) return cairo_pattern_reference(aPattern);
  } else {
    return cairo_pattern_reference(aPattern);
  }
  cairo_pattern_t* scaled = nullptr;
  if (type == CAIRO_PATTERN_TYPE_LINEAR) {
    double x0, y0, x1, y1;
    cairo_pattern_get_linear_points(aPattern, &x0, &y0, &x1, &y1);
    scaled = cairo_pattern_create_linear(x0 * k, y0 * k, x1 * k, y1 * k);
  } else {
    double x0, y0, r0, x1, y1, r1;
    cairo_pattern_get_radial_circles(aPattern, &x0, &y0, &r0, &x1, &y1, &r1);
    // Circles that shrink below a few steps of the fixed point lie out of
    // reach of every pixel, however the space is stretched (a shear of 90
    // degrees sends them far along it): a padded gradient then shows its
    // last stop throughout, where the back end would see no circle at all.
    const double extent = std::max({std::fabs(x0), std::fabs(y0), std::fabs(r0), std::fabs(x1), std::fabs(y1),
                                    std::fabs(r1)}) * k;
    int stops = 0;
    cairo_pattern_get_color_stop_count(aPattern, &stops);
    if (k < 1 && extent < 1.0 / 4096 && stops > 0 && cairo_pattern_get_extend(aPattern) == CAIRO_EXTEND_PAD) {
      double offset, r, g, b, a;
      cairo_pattern_get_color_stop_rgba(aPattern, stops - 1, &offset, &r, &g, &b, &a);
      return cairo_pattern_create_rgba(r, g, b, a);
    }
    scaled = cairo_pattern_create_radial(x0 * k, y0 * k, r0 * k, x1 * k, y1 * k, r1 * k);
  }
  int count = 0;
  cairo_pattern_get_color_stop_count(aPattern, &count);
  for (int i = 0; i < count; ++i) {
    double offset, r, g, b, a;
    cairo_pattern_get_color_stop_rgba(aPattern, i, &offset, &r, &g, &b, &a);
    cairo_pattern_add_color_stop_rgba(scaled, offset, r, g, b, a);
  }
  cairo_pattern_set_extend(scaled, cairo_pattern_get_extend(aPattern));
  cairo_pattern_set_filter(scaled, cairo_pattern_get_filter(aPattern));
  cairo_matrix_t scale;
  cairo_matrix_init_scale(&scale, k, k);
  cairo_matrix_multiply(&pattern, &pattern, &scale);
  cairo_pattern_set_matrix(scaled, &pattern);
  return scaled;
}

struct TDeviceRect {
  double Left, Top, Right, Bottom;
};

// The device box around the user-space box aLeft..aRight, aTop..aBottom
// under aCairo's matrix.
TDeviceRect DeviceRect(cairo_t* aCairo, double aLeft, double aTop, double aRight, double aBottom) {
  TDeviceRect box{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                  -std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
  for (double x : {aLeft, aRight}) {
    for (double y : {aTop, aBottom}) {
      double dx = x, dy = y;
      cairo_user_to_device(aCairo, &dx, &dy);
      box.Left = std::min(box.Left, dx), box.Right = std::max(box.Right, dx);
      box.Top = std::min(box.Top, dy), box.Bottom = std::max(box.Bottom, dy);
    }
  }
  return box;
}

// The source for drawing with aPattern over the user-space rectangle
// aLeft..aRight, aTop..aBottom: a translucent ramp (aTranslucentRamp, what
// IsTranslucentStoredRamp says of aPattern) computed on the device pixels it
// covers, else the pattern kept in the device range. Returns a new
// reference.
cairo_pattern_t* DrawingSource(cairo_pattern_t* aPattern, bool aTranslucentRamp, cairo_t* aCairo, double aLeft,
                               double aTop, double aRight, double aBottom) {
  if (!aTranslucentRamp) return GradientInDeviceRange(aPattern, aCairo);
  double clipLeft, clipTop, clipRight, clipBottom;
  cairo_clip_extents(aCairo, &clipLeft, &clipTop, &clipRight, &clipBottom);
  const TDeviceRect area = DeviceRect(aCairo, aLeft, aTop, aRight, aBottom);
  const TDeviceRect clip = DeviceRect(aCairo, clipLeft, clipTop, clipRight, clipBottom);
  const double left = std::max(area.Left, clip.Left), top = std::max(area.Top, clip.Top);
  const double right = std::min(area.Right, clip.Right), bottom = std::min(area.Bottom, clip.Bottom);
  if (right > left && bottom > top && std::isfinite(left + top + right + bottom)) {
    if (cairo_pattern_t* exact = ExactTranslucentRamp(aPattern, aCairo, left, top, right, bottom)) return exact;
  }
  return GradientInDeviceRange(aPattern, aCairo);
}

cairo_extend_t ToCairo(D2D1_EXTEND_MODE aMode) {
  switch (aMode) {
    case D2D1_EXTEND_MODE_WRAP: return CAIRO_EXTEND_REPEAT;
    case D2D1_EXTEND_MODE_MIRROR: return CAIRO_EXTEND_REFLECT;
    default: return CAIRO_EXTEND_PAD;
  }
}

cairo_operator_t CompositeOperator(D2D1_COMPOSITE_MODE aMode) {
  switch (aMode) {
    case D2D1_COMPOSITE_MODE_SOURCE_IN: return CAIRO_OPERATOR_IN;
    case D2D1_COMPOSITE_MODE_SOURCE_OUT: return CAIRO_OPERATOR_OUT;
    case D2D1_COMPOSITE_MODE_SOURCE_ATOP: return CAIRO_OPERATOR_ATOP;
    case D2D1_COMPOSITE_MODE_XOR: return CAIRO_OPERATOR_XOR;
    case D2D1_COMPOSITE_MODE_PLUS: return CAIRO_OPERATOR_ADD;
    default: return CAIRO_OPERATOR_OVER;
  }
}

// Values outside the enumerations and bad dash lists are invalid; caps
// cairo cannot draw (a triangle, or different caps at the start, the end
// and the dashes) are refused rather than drawn as another cap.
HRESULT CheckStrokeStyle(const D2D1_STROKE_STYLE_PROPERTIES& p, const float* aDashes, uint32_t aDashCount) {
  if (p.startCap > D2D1_CAP_STYLE_TRIANGLE || p.endCap > D2D1_CAP_STYLE_TRIANGLE ||
      p.dashCap > D2D1_CAP_STYLE_TRIANGLE || p.lineJoin > D2D1_LINE_JOIN_MITER_OR_BEVEL ||
      (p.dashStyle != D2D1_DASH_STYLE_SOLID && p.dashStyle != D2D1_DASH_STYLE_CUSTOM) || std::isnan(p.miterLimit))
    return E_INVALIDARG;
  const bool dashed = p.dashStyle == D2D1_DASH_STYLE_CUSTOM;
  if (dashed) {
    if (!aDashes || aDashCount == 0 || !std::isfinite(p.dashOffset)) return E_INVALIDARG;
    for (uint32_t i = 0; i < aDashCount; ++i)
      if (!(aDashes[i] >= 0) || !std::isfinite(aDashes[i])) return E_INVALIDARG;
  }
  if (p.startCap == D2D1_CAP_STYLE_TRIANGLE || p.endCap != p.startCap || (dashed && p.dashCap != p.startCap))
    return D2DERR_UNSUPPORTED_OPERATION;
  return S_OK;
}

class TStrokeStyle : public ID2D1StrokeStyle {
 public:
  TStrokeStyle(const D2D1_STROKE_STYLE_PROPERTIES& aProperties, std::vector<float> aDashes)
      : FProperties(aProperties), FDashes(std::move(aDashes)) {}
  const D2D1_STROKE_STYLE_PROPERTIES& GetProperties() override { return FProperties; }
  const std::vector<float>& GetDashes() override { return FDashes; }

 private:
  D2D1_STROKE_STYLE_PROPERTIES FProperties;
  std::vector<float> FDashes;
};

bool ValidExtendMode(D2D1_EXTEND_MODE aMode) { return aMode <= D2D1_EXTEND_MODE_MIRROR; }

// The pattern is made on first use and kept until a property changes.
class TBrushBase : public virtual ID2D1Brush {
 public:
  explicit TBrushBase(const D2D1_BRUSH_PROPERTIES* aProperties) {
    if (aProperties) FProperties = *aProperties;
  }
  ~TBrushBase() override { Invalidate(); }
  float GetOpacity() override { return FProperties.opacity; }
  void SetOpacity(float aOpacity) override {
    if (aOpacity == FProperties.opacity) return;
    FProperties.opacity = aOpacity;
    Invalidate();
  }
  D2D_MATRIX_3X2_F GetTransform() override { return FProperties.transform; }
  void SetTransform(const D2D_MATRIX_3X2_F& aTransform) override {
    FProperties.transform = aTransform;
    Invalidate();
  }
  cairo_pattern_t* GetPattern() override {
    if (!FPattern) FPattern = CreatePattern();
    return FPattern;
  }

 protected:
  // A new pattern for the current properties; the brush owns it.
  virtual cairo_pattern_t* CreatePattern() = 0;
  void Invalidate() {
    if (FPattern) cairo_pattern_destroy(FPattern);
    FPattern = nullptr;
  }

  D2D1_BRUSH_PROPERTIES FProperties;

 private:
  cairo_pattern_t* FPattern = nullptr;
};

class TSolidColorBrush : public TBrushBase, public ID2D1SolidColorBrush {
 public:
  TSolidColorBrush(const D2D1_COLOR_F& aColor, const D2D1_BRUSH_PROPERTIES* aProperties)
      : TBrushBase(aProperties), FColor(aColor) {}
  D2D1_COLOR_F GetColor() override { return FColor; }
  void SetColor(const D2D1_COLOR_F& aColor) override {
    if (aColor.r == FColor.r && aColor.g == FColor.g && aColor.b == FColor.b && aColor.a == FColor.a) return;
    FColor = aColor;
    Invalidate();
  }

 protected:
  cairo_pattern_t* CreatePattern() override {
    return cairo_pattern_create_rgba(FColor.r, FColor.g, FColor.b, FColor.a * FProperties.opacity);
  }

 private:
  D2D1_COLOR_F FColor;
};

class TGradientStopCollection : public ID2D1GradientStopCollection {
 public:
  TGradientStopCollection(std::vector<D2D1_GRADIENT_STOP> aStops, D2D1_GAMMA aGamma, D2D1_EXTEND_MODE aExtendMode)
      : FStops(std::move(aStops)), FGamma(aGamma), FExtendMode(aExtendMode) {}
  const std::vector<D2D1_GRADIENT_STOP>& GetStops() override { return FStops; }
  D2D1_GAMMA GetColorInterpolationGamma() override { return FGamma; }
  D2D1_EXTEND_MODE GetExtendMode() override { return FExtendMode; }

 private:
  std::vector<D2D1_GRADIENT_STOP> FStops;
  D2D1_GAMMA FGamma;
  D2D1_EXTEND_MODE FExtendMode;
};

void AddStop(cairo_pattern_t* aPattern, float aPosition, const D2D1_COLOR_F& c, float aOpacity) {
  cairo_pattern_add_color_stop_rgba(aPattern, aPosition, c.r, c.g, c.b, c.a * aOpacity);
}

void AddStops(cairo_pattern_t* aPattern, ID2D1GradientStopCollection* aStops, float aOpacity) {
  const std::vector<D2D1_GRADIENT_STOP>& stops = aStops->GetStops();
  if (aStops->GetColorInterpolationGamma() == D2D1_GAMMA_1_0) {
    for (const D2D1_GRADIENT_STOP& s : BoundedStops(LinearLightStops(stops)))
      AddStop(aPattern, s.position, s.color, aOpacity);
  } else if (stops.size() > kMostPatternStops) {
    for (const D2D1_GRADIENT_STOP& s : BoundedStops(stops)) AddStop(aPattern, s.position, s.color, aOpacity);
    MarkStoredComponentRamp(aPattern);
  } else {
    for (const D2D1_GRADIENT_STOP& s : stops) AddStop(aPattern, s.position, s.color, aOpacity);
    MarkStoredComponentRamp(aPattern);
  }
  cairo_pattern_set_extend(aPattern, ToCairo(aStops->GetExtendMode()));
}

class TLinearGradientBrush : public TBrushBase, public ID2D1LinearGradientBrush {
 public:
  TLinearGradientBrush(const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES& aGradient, const D2D1_BRUSH_PROPERTIES* aProperties,
                       ID2D1GradientStopCollection* aStops)
      : TBrushBase(aProperties), FGradient(aGradient), FStops(aStops) {}

 protected:
  // The gradient's position along its vector is an affine function of the
  // point, so the same gradient can be given as a vector in the space the
  // brush draws in, with no pattern matrix. A transform that squeezes the
  // gradient almost flat (an object box of almost no height) is drawn so:
  // the image backend cannot hold the inverse of its near-singular matrix.
  // A transform that only shrinks evenly (the object box of a shape in a
  // tiny user space) squeezes nothing: its inverse is drawn in range, and
  // the shortest step below would stretch its ramp far past the shape.
  cairo_pattern_t* CreatePattern() override {
    const D2D_MATRIX_3X2_F& t = FProperties.transform;
    const double sx = FGradient.startPoint.x, sy = FGradient.startPoint.y;
    const double dx = FGradient.endPoint.x - sx, dy = FGradient.endPoint.y - sy;
    const double det = static_cast<double>(t._11) * t._22 - static_cast<double>(t._21) * t._12;
    const double length2 = dx * dx + dy * dy;
    constexpr double kLargestInverse = 1024;
    const double largest = std::max({std::fabs(t._11), std::fabs(t._12), std::fabs(t._21), std::fabs(t._22)});
    cairo_pattern_t* p = nullptr;
    const bool squeezed =
        largest > std::fabs(det) * kLargestInverse && largest * largest > std::fabs(det) * kLargestInverse;
    if (std::isfinite(det) && det != 0 && length2 > 0 && squeezed) {
      // The gradient of the position in drawing space, and the vector
      // along it over which the position grows by one.
      const double gx = (t._22 * dx - t._12 * dy) / (det * length2);
      const double gy = (-t._21 * dx + t._11 * dy) / (det * length2);
      const double g2 = gx * gx + gy * gy;
      // The vector starts where the position is 0 nearest the origin, not
      // at the image of the start point: a shear of almost 90 degrees sends
      // that point far along the lines of equal position, out of the range
      // the back end holds, while the position itself stays moderate.
      const double ox = (t._21 * t._32 - t._22 * t._31) / det, oy = (t._12 * t._31 - t._11 * t._32) / det;
      const double atOrigin = ((ox - sx) * dx + (oy - sy) * dy) / length2;
      const double x0 = -gx * atOrigin / g2, y0 = -gy * atOrigin / g2;
      // A padded gradient squeezed below a thousandth of a unit is a step
      // from its first colour to its last; the image backend's fixed
      // point would lose so short a vector and paint the first colour
      // throughout, so the step is spread over that thousandth instead.
      double scale = 1 / g2;
      constexpr double kShortest = 1e-3;
      if (FStops->GetExtendMode() == D2D1_EXTEND_MODE_CLAMP && std::sqrt(g2) * kShortest > 1)
        scale = kShortest / std::sqrt(g2);
      if (g2 > 0 && std::isfinite(g2)) p = cairo_pattern_create_linear(x0, y0, x0 + gx * scale, y0 + gy * scale);
    }
    if (!p) {
      p = cairo_pattern_create_linear(sx, sy, FGradient.endPoint.x, FGradient.endPoint.y);
      SetPatternTransform(p, FProperties.transform);
    }
    AddStops(p, FStops.get(), FProperties.opacity);
    return p;
  }

 private:
  D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES FGradient;
  RefPtr<ID2D1GradientStopCollection> FStops;
};

// An elliptical gradient is a circular cairo gradient of radius radiusX in a
// space stretched vertically by radiusY / radiusX around the centre.
class TRadialGradientBrush : public TBrushBase, public ID2D1RadialGradientBrush {
 public:
  TRadialGradientBrush(const D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES& aGradient, const D2D1_BRUSH_PROPERTIES* aProperties,
                       ID2D1GradientStopCollection* aStops)
      : TBrushBase(aProperties), FGradient(aGradient), FStops(aStops) {}

 protected:
  cairo_pattern_t* CreatePattern() override {
    const auto& g = FGradient;
    const auto& stops = FStops->GetStops();
    if (!(g.radiusX > 0) || !(g.radiusY > 0)) {
      // A degenerate ellipse shows the colour of its outer edge.
      if (stops.empty()) return cairo_pattern_create_rgba(0, 0, 0, 0);
      const D2D1_COLOR_F& c = stops.back().color;
      return cairo_pattern_create_rgba(c.r, c.g, c.b, c.a * FProperties.opacity);
    }
    const double cx = g.center.x, cy = g.center.y, r = g.radiusX;
    const double ox = g.gradientOriginOffset.x, oy = static_cast<double>(g.gradientOriginOffset.y) * g.radiusX / g.radiusY;
    const double d = std::sqrt(ox * ox + oy * oy);
    cairo_matrix_t stretch;
    cairo_matrix_init(&stretch, 1, 0, 0, g.radiusY / g.radiusX, 0, cy - cy * g.radiusY / g.radiusX);
    cairo_pattern_t* p = nullptr;
    if (d > 0 && std::isfinite(d)) {
      // A moved focus is drawn in a frame turned so that it lies on the
      // x axis from the centre. There a focus on the circle is exactly on
      // it for the fixed-point arithmetic of the image backend, which
      // otherwise sees it a rounding error inside or outside: outside, the
      // cone of circles degenerates and paints nothing but the last stop.
      // A focus within 1/4096 of the radius from the circle counts as on
      // it, as browsers take it.
      const double focus = std::fabs(d - r) <= r / 4096 ? r : d;
      p = cairo_pattern_create_radial(focus, 0, 0, 0, 0, r);
      cairo_matrix_t frame;
      cairo_matrix_init(&frame, ox / d, oy / d, -oy / d, ox / d, cx, cy);
      cairo_matrix_multiply(&frame, &frame, &stretch);
      AddStops(p, FStops.get(), FProperties.opacity);
      SetPatternTransform(p, FProperties.transform, &frame);
      return p;
    }
    p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    AddStops(p, FStops.get(), FProperties.opacity);
    SetPatternTransform(p, FProperties.transform, &stretch);
    return p;
  }

 private:
  D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES FGradient;
  RefPtr<ID2D1GradientStopCollection> FStops;
};

class TBitmapBrush : public TBrushBase, public ID2D1BitmapBrush {
 public:
  TBitmapBrush(ID2D1Bitmap* aBitmap, const D2D1_BITMAP_BRUSH_PROPERTIES& aBitmapProperties,
               const D2D1_BRUSH_PROPERTIES* aProperties)
      : TBrushBase(aProperties), FBitmap(aBitmap), FBitmapProperties(aBitmapProperties) {}
  float GetPaintOpacity() override { return FProperties.opacity; }

 protected:
  // The extend modes of x and y are equal (CreateBitmapBrush checks).
  cairo_pattern_t* CreatePattern() override {
    cairo_pattern_t* p = cairo_pattern_create_for_surface(FBitmap->GetSurface());
    cairo_pattern_set_extend(p, ToCairo(FBitmapProperties.extendModeX));
    cairo_pattern_set_filter(p, FBitmapProperties.interpolationMode == D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR
                                    ? CAIRO_FILTER_NEAREST
                                    : CAIRO_FILTER_BILINEAR);
    SetPatternTransform(p, FProperties.transform);
    return p;
  }

 private:
  RefPtr<ID2D1Bitmap> FBitmap;
  D2D1_BITMAP_BRUSH_PROPERTIES FBitmapProperties;
};

// Draws with cairo into what its target surface hands out for each
// BeginDraw/EndDraw pair: an imaging bitmap's locked pixels, a target
// bitmap or a command list's recording. It is a device context as well,
// and lends its pixels to device contexts while it draws.
class TCairoRenderTarget : public ID2D1DeviceContext, public ID2D1GdiInteropRenderTarget {
 public:
  TCairoRenderTarget(ID2D1TargetSurface* aTarget, float aDpiX, float aDpiY)
      : FTargetSurface(aTarget), FDpiX(aDpiX), FDpiY(aDpiY) {}
  ~TCairoRenderTarget() override { EndSurface(); }

  void BeginDraw() override {
    if (FDrawing) {
      FError = D2DERR_WRONG_STATE;
      return;
    }
    FDrawing = true;
    FError = S_OK;
    FClips.clear();
    FLayerOpacities.clear();
    if (!FTargetSurface) {
      FError = D2DERR_NOT_INITIALIZED;
      return;
    }
    if (const HRESULT hr = FTargetSurface->Acquire(FSurface); FAILED(hr)) {
      FSurface = nullptr;
      FError = hr;
      return;
    }
    FCairo = cairo_create(FSurface);
    if (cairo_status(FCairo) != CAIRO_STATUS_SUCCESS) FError = E_OUTOFMEMORY;
  }

  HRESULT EndDraw() override {
    if (!FDrawing) return D2DERR_WRONG_STATE;
    TakeCairoError();
    if (!FClips.empty() && SUCCEEDED(FError)) FError = D2DERR_POP_CALL_DID_NOT_MATCH_PUSH;
    EndSurface();
    FDrawing = false;
    return FError;
  }

  HRESULT Flush() override {
    if (FSurface) cairo_surface_flush(FSurface);
    return FError;
  }

  HRESULT GetDC(D2D1_DC_INITIALIZE_MODE aMode, gdi::HDC* aDC) override {
    if (!FDrawing || !FSurface) {
      if (aDC) *aDC = nullptr;
      return D2DERR_WRONG_STATE;
    }
    return FGdiDC.Get(FSurface, aMode, aDC);
  }
  HRESULT ReleaseDC(const gdi::RECT* aUpdate) override { return FGdiDC.Release(FSurface, aUpdate); }

  void Clear(const D2D1_COLOR_F& aColor) override {
    if (!Ready()) return;
    cairo_save(FCairo);
    cairo_identity_matrix(FCairo);
    cairo_set_operator(FCairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(FCairo, aColor.r, aColor.g, aColor.b, aColor.a);
    cairo_paint(FCairo);
    cairo_restore(FCairo);
  }

  void SetTransform(const D2D_MATRIX_3X2_F& aTransform) override { FTransform = aTransform; }
  D2D_MATRIX_3X2_F GetTransform() override { return FTransform; }
  void SetAntialiasMode(D2D1_ANTIALIAS_MODE aMode) override { FAntialias = aMode; }
  D2D1_ANTIALIAS_MODE GetAntialiasMode() override { return FAntialias; }
  void SetDpi(float aDpiX, float aDpiY) override {
    if (aDpiX > 0 && aDpiY > 0) FDpiX = aDpiX, FDpiY = aDpiY;
  }
  void GetDpi(float& aDpiX, float& aDpiY) override {
    aDpiX = FDpiX;
    aDpiY = FDpiY;
  }
  D2D1_SIZE_U GetPixelSize() override { return FTargetSurface ? FTargetSurface->GetPixelSize() : D2D1_SIZE_U{}; }

  // The clip's edges follow its own antialias mode, not the target's.
  void PushAxisAlignedClip(const D2D1_RECT_F& aRect, D2D1_ANTIALIAS_MODE aMode) override {
    if (!Ready()) return;
    if (aMode > D2D1_ANTIALIAS_MODE_ALIASED) {
      FError = E_INVALIDARG;
      return;
    }
    cairo_save(FCairo);
    if (Prepare())
      cairo_rectangle(FCairo, aRect.left, aRect.top, aRect.right - aRect.left, aRect.bottom - aRect.top);
    cairo_set_antialias(FCairo, aMode == D2D1_ANTIALIAS_MODE_ALIASED ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    cairo_clip(FCairo);
    FClips.push_back(kAxisAlignedClip);
  }
  void PopAxisAlignedClip() override { PopClip(kAxisAlignedClip); }

  // The mask's outline becomes a clip of cairo's; no layer surface is made.
  void PushLayer(const D2D1_LAYER_PARAMETERS& aParameters) override {
    if (!Ready()) return;
    if (aParameters.maskAntialiasMode > D2D1_ANTIALIAS_MODE_ALIASED) {
      FError = E_INVALIDARG;
      return;
    }
    if (aParameters.opacityBrush || !(aParameters.opacity >= 0 && aParameters.opacity <= 1)) {
      FError = aParameters.opacityBrush ? D2DERR_UNSUPPORTED_OPERATION : E_INVALIDARG;
      return;
    }
    cairo_save(FCairo);
    FClips.push_back(kLayer);
    cairo_new_path(FCairo);
    cairo_identity_matrix(FCairo);
    const D2D1_RECT_F& bounds = aParameters.contentBounds;
    if (bounds.left > -FLT_MAX || bounds.top > -FLT_MAX || bounds.right < FLT_MAX || bounds.bottom < FLT_MAX) {
      // An inverted rectangle clips everything away.
      cairo_rectangle(FCairo, bounds.left, bounds.top, std::max(0.0f, bounds.right - bounds.left),
                      std::max(0.0f, bounds.bottom - bounds.top));
      cairo_clip(FCairo);
    }
    if (ID2D1Geometry* mask = aParameters.geometricMask) {
      cairo_set_antialias(FCairo, aParameters.maskAntialiasMode == D2D1_ANTIALIAS_MODE_ALIASED ? CAIRO_ANTIALIAS_NONE
                                                                                               : CAIRO_ANTIALIAS_DEFAULT);
      if (Invertible(aParameters.maskTransform)) {
        cairo_matrix_t m = ToCairoMatrix(aParameters.maskTransform);
        cairo_set_matrix(FCairo, &m);
        mask->AppendToPath(FCairo, true);
      }
      // A mask under a singular transform covers nothing.
      cairo_set_fill_rule(FCairo, mask->GetFillMode() == D2D1_FILL_MODE_WINDING ? CAIRO_FILL_RULE_WINDING
                                                                               : CAIRO_FILL_RULE_EVEN_ODD);
      cairo_clip(FCairo);
    }
    // A translucent layer is drawn into a group of its own, faded in at
    // the pop.
    if (aParameters.opacity < 1) {
      cairo_push_group(FCairo);
      FClips.back() = kFadedLayer;
      FLayerOpacities.push_back(aParameters.opacity);
    }
  }
  void PopLayer() override {
    if (Ready() && !FClips.empty() && FClips.back() == kFadedLayer) {
      cairo_pop_group_to_source(FCairo);
      cairo_paint_with_alpha(FCairo, FLayerOpacities.back());
      FLayerOpacities.pop_back();
      FClips.back() = kLayer;
    }
    PopClip(kLayer);
  }

  HRESULT CreateBitmap(D2D1_SIZE_U aSize, const void* aSourceData, uint32_t aPitch,
                       const D2D1_BITMAP_PROPERTIES1& aProperties, RefPtr<ID2D1Bitmap1>& aBitmap) override {
    return CreateBitmap1Object(aSize, aSourceData, aPitch, aProperties, aBitmap);
  }
  HRESULT CreateSharedBitmap(IDXGISurface* aSurface, const D2D1_BITMAP_PROPERTIES1* aProperties,
                             RefPtr<ID2D1Bitmap1>& aBitmap) override {
    return CreateSharedBitmapObject(aSurface, aProperties, aBitmap);
  }
  HRESULT CreateCommandList(RefPtr<ID2D1CommandList>& aCommandList) override {
    return CreateCommandListObject(aCommandList);
  }
  HRESULT CreateEffect(D2D1_EFFECT_CLSID aEffectId, RefPtr<ID2D1Effect>& aEffect) override {
    return CreateEffectObject(aEffectId, aEffect);
  }
  HRESULT CreateColorContext(D2D1_COLOR_SPACE aSpace, const uint8_t*, uint32_t,
                             RefPtr<ID2D1ColorContext>& aColorContext) override {
    return CreateColorContextObject(aSpace, aColorContext);
  }
  // Only a target bitmap or an open command list is taken; anything else
  // leaves no target, so the next drawing fails. The target cannot change
  // while drawing.
  void SetTarget(ID2D1Image* aImage) override {
    if (FDrawing) {
      FError = D2DERR_WRONG_STATE;
      return;
    }
    FTargetImage = aImage;
    FTargetSurface = nullptr;
    if (aImage) CreateImageTargetSurface(aImage, FTargetSurface);
  }
  void GetTarget(RefPtr<ID2D1Image>& aImage) override { aImage = FTargetImage; }
  void DrawImage(ID2D1Image* aImage, const D2D1_POINT_2F* aTargetOffset, const D2D1_RECT_F* aImageRect,
                 D2D1_INTERPOLATION_MODE aInterpolationMode, D2D1_COMPOSITE_MODE aCompositeMode) override {
    if (!Ready() || !aImage) return;
    if (aInterpolationMode > D2D1_INTERPOLATION_MODE_CUBIC || aCompositeMode > D2D1_COMPOSITE_MODE_PLUS) {
      FError = E_INVALIDARG;
      return;
    }
    const D2D1_RECT_F r = aImageRect ? *aImageRect : aImage->GetImageBounds();
    const D2D1_POINT_2F offset = aTargetOffset ? *aTargetOffset : D2D1_POINT_2F{r.left, r.top};
    if (!Finite({r.left, r.top, r.right, r.bottom, offset.x, offset.y})) return;
    if (!(r.right > r.left) || !(r.bottom > r.top) || !Prepare()) return;
    HRESULT hr = S_OK;
    cairo_pattern_t* p = aImage->CreateImagePattern(hr);
    if (!p) {
      FError = FAILED(hr) ? hr : E_FAIL;
      return;
    }
    // The image rectangle's corner lands on the offset.
    cairo_matrix_t m, shift;
    cairo_pattern_get_matrix(p, &m);
    cairo_matrix_init_translate(&shift, r.left - offset.x, r.top - offset.y);
    cairo_matrix_multiply(&m, &shift, &m);
    cairo_pattern_set_matrix(p, &m);
    if (aInterpolationMode == D2D1_INTERPOLATION_MODE_NEAREST_NEIGHBOR) cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    cairo_save(FCairo);
    cairo_rectangle(FCairo, offset.x, offset.y, r.right - r.left, r.bottom - r.top);
    cairo_clip(FCairo);
    cairo_set_source(FCairo, p);
    cairo_set_operator(FCairo, CompositeOperator(aCompositeMode));
    cairo_paint(FCairo);
    cairo_restore(FCairo);
    cairo_pattern_destroy(p);
  }

  HRESULT CreateSolidColorBrush(const D2D1_COLOR_F& aColor, const D2D1_BRUSH_PROPERTIES* aProperties,
                                RefPtr<ID2D1SolidColorBrush>& aBrush) override {
    aBrush = RefPtr<ID2D1SolidColorBrush>(new TSolidColorBrush(aColor, aProperties));
    return S_OK;
  }
  HRESULT CreateGradientStopCollection(const D2D1_GRADIENT_STOP* aStops, uint32_t aCount, D2D1_GAMMA aGamma,
                                       D2D1_EXTEND_MODE aExtendMode,
                                       RefPtr<ID2D1GradientStopCollection>& aCollection) override {
    if (!aStops || aCount == 0) return E_INVALIDARG;
    if (aGamma != D2D1_GAMMA_2_2 && aGamma != D2D1_GAMMA_1_0) return E_INVALIDARG;
    if (!ValidExtendMode(aExtendMode)) return E_INVALIDARG;
    aCollection = RefPtr<ID2D1GradientStopCollection>(
        new TGradientStopCollection(std::vector<D2D1_GRADIENT_STOP>(aStops, aStops + aCount), aGamma, aExtendMode));
    return S_OK;
  }
  HRESULT CreateLinearGradientBrush(const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES& aGradient,
                                    const D2D1_BRUSH_PROPERTIES* aProperties, ID2D1GradientStopCollection* aStops,
                                    RefPtr<ID2D1LinearGradientBrush>& aBrush) override {
    if (!aStops) return E_INVALIDARG;
    aBrush = RefPtr<ID2D1LinearGradientBrush>(new TLinearGradientBrush(aGradient, aProperties, aStops));
    return S_OK;
  }
  HRESULT CreateRadialGradientBrush(const D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES& aGradient,
                                    const D2D1_BRUSH_PROPERTIES* aProperties, ID2D1GradientStopCollection* aStops,
                                    RefPtr<ID2D1RadialGradientBrush>& aBrush) override {
    if (!aStops) return E_INVALIDARG;
    aBrush = RefPtr<ID2D1RadialGradientBrush>(new TRadialGradientBrush(aGradient, aProperties, aStops));
    return S_OK;
  }
  HRESULT CreateBitmapBrush(ID2D1Bitmap* aBitmap, const D2D1_BITMAP_BRUSH_PROPERTIES* aBitmapProperties,
                            const D2D1_BRUSH_PROPERTIES* aProperties, RefPtr<ID2D1BitmapBrush>& aBrush) override {
    if (!aBitmap) return E_INVALIDARG;
    const D2D1_BITMAP_BRUSH_PROPERTIES props = aBitmapProperties ? *aBitmapProperties : D2D1_BITMAP_BRUSH_PROPERTIES{};
    if (!ValidExtendMode(props.extendModeX) || !ValidExtendMode(props.extendModeY) ||
        props.interpolationMode > D2D1_BITMAP_INTERPOLATION_MODE_LINEAR)
      return E_INVALIDARG;
    if (props.extendModeX != props.extendModeY) return D2DERR_UNSUPPORTED_OPERATION;
    aBrush = RefPtr<ID2D1BitmapBrush>(new TBitmapBrush(aBitmap, props, aProperties));
    return S_OK;
  }
  // An imaging bitmap that nobody has locked is shown through a view of
  // its pixels; other sources (and a locked bitmap, such as the one this
  // target draws into) are copied as premultiplied BGRA.
  HRESULT CreateBitmapFromWicBitmap(IWICBitmapSource* aSource, const D2D1_BITMAP_PROPERTIES*,
                                    RefPtr<ID2D1Bitmap>& aBitmap) override {
    if (!aSource) return E_INVALIDARG;
    uint32_t w = 0, h = 0;
    WICPixelFormat format;
    aSource->GetSize(w, h);
    aSource->GetPixelFormat(format);
    if (format != GUID_WICPixelFormat32bppPBGRA) return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    if (w == 0 || h == 0 || w > 32767 || h > 32767) return E_INVALIDARG;
    uint32_t viewStride = 0;
    if (uint8_t* pixels = UnlockedWicPixels(aSource, viewStride)) {
      auto view = RefPtr<TBitmap>(new TBitmap(aSource, pixels, w, h, viewStride));
      if (!view->Valid()) return E_OUTOFMEMORY;
      aBitmap = view;
      return S_OK;
    }
    if (FSurface) cairo_surface_flush(FSurface);
    auto bitmap = RefPtr<TBitmap>(new TBitmap(w, h));
    if (!bitmap->Valid()) return E_OUTOFMEMORY;
    cairo_surface_t* s = bitmap->GetSurface();
    cairo_surface_flush(s);
    const int stride = cairo_image_surface_get_stride(s);
    HRESULT hr = aSource->CopyPixels(nullptr, static_cast<uint32_t>(stride), static_cast<uint32_t>(stride) * h,
                                     cairo_image_surface_get_data(s));
    if (FAILED(hr)) return hr;
    cairo_surface_mark_dirty(s);
    aBitmap = bitmap;
    return S_OK;
  }

  void DrawLine(D2D1_POINT_2F aP0, D2D1_POINT_2F aP1, ID2D1Brush* aBrush, float aStrokeWidth,
                ID2D1StrokeStyle* aStrokeStyle) override {
    if (!Ready() || !aBrush) return;
    if (!Prepare()) return;
    cairo_move_to(FCairo, aP0.x, aP0.y);
    cairo_line_to(FCairo, aP1.x, aP1.y);
    Stroke(aBrush, aStrokeWidth, aStrokeStyle);
  }
  void DrawRectangle(const D2D1_RECT_F& aRect, ID2D1Brush* aBrush, float aStrokeWidth,
                     ID2D1StrokeStyle* aStrokeStyle) override {
    if (!Ready() || !aBrush) return;
    if (!Prepare()) return;
    Rectangle(aRect);
    Stroke(aBrush, aStrokeWidth, aStrokeStyle);
  }
  void FillRectangle(const D2D1_RECT_F& aRect, ID2D1Brush* aBrush) override {
    if (!Ready() || !aBrush) return;
    if (!Prepare()) return;
    Rectangle(aRect);
    Fill(aBrush, CAIRO_FILL_RULE_WINDING);
  }
  void DrawRoundedRectangle(const D2D1_ROUNDED_RECT& aRect, ID2D1Brush* aBrush, float aStrokeWidth,
                            ID2D1StrokeStyle* aStrokeStyle) override {
    if (!Ready() || !aBrush) return;
    if (!Prepare()) return;
    RoundedRectangle(aRect);
    Stroke(aBrush, aStrokeWidth, aStrokeStyle);
  }
  void FillRoundedRectangle(const D2D1_ROUNDED_RECT& aRect, ID2D1Brush* aBrush) override {
    if (!Ready() || !aBrush) return;
    if (!Prepare()) return;
    RoundedRectangle(aRect);
    Fill(aBrush, CAIRO_FILL_RULE_WINDING);
  }
  void DrawEllipse(const D2D1_ELLIPSE& aEllipse, ID2D1Brush* aBrush, float aStrokeWidth,
                   ID2D1StrokeStyle* aStrokeStyle) override {
    if (!Ready() || !aBrush) return;
    if (!Prepare()) return;
    Ellipse(aEllipse);
    Stroke(aBrush, aStrokeWidth, aStrokeStyle);
  }
  void FillEllipse(const D2D1_ELLIPSE& aEllipse, ID2D1Brush* aBrush) override {
    if (!Ready() || !aBrush) return;
    if (!Prepare()) return;
    Ellipse(aEllipse);
    Fill(aBrush, CAIRO_FILL_RULE_WINDING);
  }
  void DrawGeometry(ID2D1Geometry* aGeometry, ID2D1Brush* aBrush, float aStrokeWidth,
                    ID2D1StrokeStyle* aStrokeStyle) override {
    if (!Ready() || !aBrush || !aGeometry) return;
    if (!Prepare()) return;
    aGeometry->AppendToPath(FCairo, false);
    Stroke(aBrush, aStrokeWidth, aStrokeStyle);
  }
  void FillGeometry(ID2D1Geometry* aGeometry, ID2D1Brush* aBrush, ID2D1Brush* aOpacityBrush) override {
    if (!Ready() || !aBrush || !aGeometry) return;
    // Opacity brushes are not used by the contexts; refuse rather than
    // draw something else.
    if (aOpacityBrush) {
      FError = D2DERR_UNSUPPORTED_OPERATION;
      return;
    }
    if (!Prepare()) return;
    aGeometry->AppendToPath(FCairo, true);
    Fill(aBrush, aGeometry->GetFillMode() == D2D1_FILL_MODE_WINDING ? CAIRO_FILL_RULE_WINDING
                                                                    : CAIRO_FILL_RULE_EVEN_ODD);
  }
  // The brush painted through the mask's alpha, the mask's source rectangle
  // stretched over the destination rectangle.
  void FillOpacityMask(ID2D1Bitmap* aMask, ID2D1Brush* aBrush, D2D1_OPACITY_MASK_CONTENT, const D2D1_RECT_F* aDestRect,
                       const D2D1_RECT_F* aSrcRect) override {
    if (!Ready() || !aMask || !aBrush) return;
    // Like the platform this call needs aliased drawing.
    if (FAntialias != D2D1_ANTIALIAS_MODE_ALIASED) {
      FError = D2DERR_WRONG_STATE;
      return;
    }
    const D2D1_SIZE_U size = aMask->GetPixelSize();
    const D2D1_RECT_F src = aSrcRect ? *aSrcRect : D2D1_RECT_F{0, 0, float(size.width), float(size.height)};
    const D2D1_RECT_F dst = aDestRect ? *aDestRect : src;
    if (src.right <= src.left || src.bottom <= src.top || dst.right <= dst.left || dst.bottom <= dst.top) return;
    if (!Prepare()) return;
    cairo_pattern_t* brush = aBrush->GetPattern();
    cairo_pattern_t* source =
        DrawingSource(brush, IsTranslucentStoredRamp(brush), FCairo, dst.left, dst.top, dst.right, dst.bottom);
    cairo_pattern_t* mask = cairo_pattern_create_for_surface(aMask->GetSurface());
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, src.left, src.top);
    cairo_matrix_scale(&m, (src.right - src.left) / (dst.right - dst.left), (src.bottom - src.top) / (dst.bottom - dst.top));
    cairo_matrix_translate(&m, -dst.left, -dst.top);
    cairo_pattern_set_matrix(mask, &m);
    cairo_save(FCairo);
    cairo_rectangle(FCairo, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top);
    cairo_clip(FCairo);
    cairo_set_source(FCairo, source);
    cairo_mask(FCairo, mask);
    cairo_restore(FCairo);
    cairo_pattern_destroy(mask);
    cairo_pattern_destroy(source);
  }
  void DrawBitmap(ID2D1Bitmap* aBitmap, const D2D1_RECT_F* aDestRect, float aOpacity,
                  D2D1_BITMAP_INTERPOLATION_MODE aMode, const D2D1_RECT_F* aSrcRect) override {
    if (!Ready() || !aBitmap) return;
    if (auto* options = dynamic_cast<ID2D1Bitmap1*>(aBitmap);
        options && (options->GetOptions() & D2D1_BITMAP_OPTIONS_CANNOT_DRAW)) {
      FError = D2DERR_BITMAP_CANNOT_DRAW;
      return;
    }
    if (aMode > D2D1_BITMAP_INTERPOLATION_MODE_LINEAR) {
      FError = E_INVALIDARG;
      return;
    }
    const D2D1_SIZE_U size = aBitmap->GetPixelSize();
    const D2D1_RECT_F src = aSrcRect ? *aSrcRect : D2D1_RECT_F{0, 0, float(size.width), float(size.height)};
    const D2D1_RECT_F dst = aDestRect ? *aDestRect : src;
    if (src.right <= src.left || src.bottom <= src.top || dst.right <= dst.left || dst.bottom <= dst.top) return;
    if (!Prepare()) return;
    // Sampling at the edges of the source rectangle repeats its edge pixels,
    // never the pixels beside it (such as a bitmap's padding column). A
    // sub-surface has whole-pixel bounds, so it takes in every pixel the
    // source rectangle touches and the fraction before its start is kept in
    // the pattern's offset: a rectangle starting inside a pixel is not moved
    // to that pixel's edge.
    const double left = std::clamp(std::floor(double(src.left)), 0.0, double(size.width));
    const double top = std::clamp(std::floor(double(src.top)), 0.0, double(size.height));
    const double right = std::clamp(std::ceil(double(src.right)), left, double(size.width));
    const double bottom = std::clamp(std::ceil(double(src.bottom)), top, double(size.height));
    if (right <= left || bottom <= top) return;
    const bool whole = left == 0 && top == 0 && right == double(size.width) && bottom == double(size.height);
    cairo_surface_t* source =
        whole ? cairo_surface_reference(aBitmap->GetSurface())
              : cairo_surface_create_for_rectangle(aBitmap->GetSurface(), left, top, right - left, bottom - top);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(source);
    cairo_surface_destroy(source);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, src.left - left, src.top - top);
    cairo_matrix_scale(&m, (src.right - src.left) / (dst.right - dst.left), (src.bottom - src.top) / (dst.bottom - dst.top));
    cairo_matrix_translate(&m, -dst.left, -dst.top);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    // Linear drawing blends the neighbouring pixels when enlarging and, when
    // shrinking, averages every pixel a device pixel covers: four samples
    // alone would pick a few of the pixels shrunk into one, and a fine
    // pattern drawn small would come out as coarse stripes or moire where
    // it is drawn larger, or on the other contexts, as the even tone it is.
    cairo_pattern_set_filter(p, aMode == D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR ? CAIRO_FILTER_NEAREST
                                                                                       : CAIRO_FILTER_GOOD);
    cairo_save(FCairo);
    cairo_rectangle(FCairo, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top);
    cairo_clip(FCairo);
    cairo_set_source(FCairo, p);
    cairo_paint_with_alpha(FCairo, std::clamp(aOpacity, 0.0f, 1.0f));
    cairo_restore(FCairo);
    cairo_pattern_destroy(p);
  }
  void DrawGlyphRun(D2D1_POINT_2F aBaselineOrigin, const dwrite::DWRITE_GLYPH_RUN* aGlyphRun,
                    ID2D1Brush* aForegroundBrush) override {
    if (!Ready() || !aGlyphRun || !aForegroundBrush) return;
    RefPtr<ID2D1Geometry> outline;
    if (const HRESULT hr = CreateGlyphRunGeometry(aBaselineOrigin, *aGlyphRun, outline); FAILED(hr)) {
      FError = hr;
      return;
    }
    if (outline) FillGeometry(outline.get(), aForegroundBrush, nullptr);
  }
  void DrawTextLayout(D2D1_POINT_2F aOrigin, dwrite::IDWriteTextLayout* aTextLayout, ID2D1Brush* aDefaultFillBrush,
                      D2D1_DRAW_TEXT_OPTIONS aOptions) override {
    if (!Ready() || !aTextLayout || !aDefaultFillBrush) return;
    HRESULT hr = aOptions == D2D1_DRAW_TEXT_OPTIONS_NONE ? S_OK : E_INVALIDARG;
    if (SUCCEEDED(hr)) hr = DrawTextLayoutOn(*this, aOrigin, *aTextLayout, aDefaultFillBrush);
    if (FAILED(hr) && SUCCEEDED(FError)) FError = hr;
  }

 private:
  bool Ready() {
    TakeCairoError();
    return FDrawing && FCairo && SUCCEEDED(FError);
  }

  // cairo keeps the first error of a context and ignores every call after
  // it: the draw has failed from there on, and says so when it ends.
  void TakeCairoError() {
    if (!FCairo || FAILED(FError)) return;
    cairo_status_t status = cairo_status(FCairo);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(FSurface);
    if (status != CAIRO_STATUS_SUCCESS) FError = status == CAIRO_STATUS_NO_MEMORY ? E_OUTOFMEMORY : E_FAIL;
  }

  void PopClip(char aKind) {
    if (!Ready()) return;
    if (FClips.empty() || FClips.back() != aKind) {
      FError = D2DERR_POP_CALL_DID_NOT_MATCH_PUSH;
      return;
    }
    cairo_restore(FCairo);
    FClips.pop_back();
  }

  // Current transform and antialiasing for the next path.
  // A singular transform collapses everything to nothing: draw nothing.
  bool Prepare() {
    cairo_new_path(FCairo);
    if (!Invertible(FTransform)) return false;
    cairo_matrix_t m = ToCairoMatrix(FTransform);
    cairo_set_matrix(FCairo, &m);
    cairo_set_antialias(FCairo, FAntialias == D2D1_ANTIALIAS_MODE_ALIASED ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    return true;
  }

  void Rectangle(const D2D1_RECT_F& r) { cairo_rectangle(FCairo, r.left, r.top, r.right - r.left, r.bottom - r.top); }

  // An arc of the unit circle in the current user space, which the caller
  // scaled to the radii. cairo splits an arc into as many curves as its
  // size on the device needs: an arc millions of pixels across (a hostile
  // radius) would take unbounded time and memory, so such an arc is drawn
  // with one curve per quarter, far past any precision that shows.
  void UnitArc(double a0, double a1) {
    double dx = 1, dy = 1;
    cairo_user_to_device_distance(FCairo, &dx, &dy);
    constexpr double kMaxDeviceRadius = 1 << 20;
    if (std::abs(dx) + std::abs(dy) < kMaxDeviceRadius) {
      cairo_arc(FCairo, 0, 0, 1, a0, a1);
      return;
    }
    constexpr double kappa = 0.5522847498307936;
    const int quarters = std::max(1, static_cast<int>(std::ceil((a1 - a0) / (M_PI / 2) - 1e-9)));
    const double step = (a1 - a0) / quarters;
    const double k = kappa * step / (M_PI / 2);
    if (cairo_has_current_point(FCairo))
      cairo_line_to(FCairo, std::cos(a0), std::sin(a0));
    else
      cairo_move_to(FCairo, std::cos(a0), std::sin(a0));
    for (int i = 0; i < quarters; ++i) {
      const double s = a0 + i * step, e = s + step;
      cairo_curve_to(FCairo, std::cos(s) - k * std::sin(s), std::sin(s) + k * std::cos(s),
                     std::cos(e) + k * std::sin(e), std::sin(e) - k * std::cos(e), std::cos(e), std::sin(e));
    }
  }

  // Non-finite values would put cairo's context in an error state; they
  // are refused like any other invalid argument.
  bool Finite(std::initializer_list<float> aValues) {
    for (float v : aValues)
      if (!std::isfinite(v)) {
        FError = E_INVALIDARG;
        return false;
      }
    return true;
  }

  void Ellipse(const D2D1_ELLIPSE& e) {
    if (!Finite({e.point.x, e.point.y, e.radiusX, e.radiusY})) return;
    if (!(e.radiusX > 0) || !(e.radiusY > 0)) return;
    cairo_save(FCairo);
    cairo_translate(FCairo, e.point.x, e.point.y);
    cairo_scale(FCairo, e.radiusX, e.radiusY);
    UnitArc(0, 2 * M_PI);
    cairo_close_path(FCairo);
    cairo_restore(FCairo);
  }

  void RoundedRectangle(const D2D1_ROUNDED_RECT& rr) {
    const D2D1_RECT_F& r = rr.rect;
    if (!Finite({r.left, r.top, r.right, r.bottom, rr.radiusX, rr.radiusY})) return;
    const double w = r.right - r.left, h = r.bottom - r.top;
    const double rx = std::min<double>(std::abs(rr.radiusX), w / 2), ry = std::min<double>(std::abs(rr.radiusY), h / 2);
    if (rx <= 0 || ry <= 0) return Rectangle(r);
    auto corner = [&](double cx, double cy, double a0) {
      cairo_save(FCairo);
      cairo_translate(FCairo, cx, cy);
      cairo_scale(FCairo, rx, ry);
      UnitArc(a0, a0 + M_PI / 2);
      cairo_restore(FCairo);
    };
    // Starts where the top edge leaves the top-left corner and runs
    // clockwise, so that dashes begin there as on a path drawn the same way.
    cairo_new_sub_path(FCairo);
    cairo_move_to(FCairo, r.left + rx, r.top);
    corner(r.right - rx, r.top + ry, -M_PI / 2);
    corner(r.right - rx, r.bottom - ry, 0);
    corner(r.left + rx, r.bottom - ry, M_PI / 2);
    corner(r.left + rx, r.top + ry, M_PI);
    cairo_close_path(FCairo);
  }

  // A stroke whose width and dashes were set aStrokeScale times too large
  // is drawn in a space scaled down by that factor; the source is set
  // before, so the brush stays in the user space.
  void Paint(ID2D1Brush* aBrush, bool aStroke, cairo_fill_rule_t aRule, double aStrokeScale = 1) {
    cairo_pattern_t* source = aBrush->GetPattern();
    // The area is only needed by a ramp computed on the device; the path's
    // own extents are cheap, where filled or stroked extents would build
    // the whole outline.
    double left = 0, top = 0, right = 0, bottom = 0;
    const bool translucentRamp = IsTranslucentStoredRamp(source);
    if (translucentRamp) {
      cairo_path_extents(FCairo, &left, &top, &right, &bottom);
      if (aStroke) {
        // The line width is set for a space aStrokeScale times smaller; a
        // mitred corner reaches out by at most the limit times the width.
        const double reach =
            cairo_get_line_width(FCairo) / aStrokeScale * std::max(1.0, cairo_get_miter_limit(FCairo));
        left -= reach, top -= reach, right += reach, bottom += reach;
      }
    }
    cairo_pattern_t* p = DrawingSource(source, translucentRamp, FCairo, left, top, right, bottom);
    const float opacity = aBrush->GetPaintOpacity();
    cairo_set_fill_rule(FCairo, aRule);
    auto draw = [&] {
      if (!aStroke) {
        cairo_fill(FCairo);
      } else if (aStrokeScale == 1) {
        cairo::Stroke(FCairo);
      } else {
        cairo_save(FCairo);
        cairo_scale(FCairo, 1 / aStrokeScale, 1 / aStrokeScale);
        cairo::Stroke(FCairo);
        cairo_restore(FCairo);
      }
    };
    if (opacity < 1) {
      cairo_push_group(FCairo);
      cairo_set_source(FCairo, p);
      draw();
      cairo_pop_group_to_source(FCairo);
      cairo_paint_with_alpha(FCairo, std::max(0.0f, opacity));
    } else {
      cairo_set_source(FCairo, p);
      draw();
    }
    cairo_pattern_destroy(p);
  }

  void Fill(ID2D1Brush* aBrush, cairo_fill_rule_t aRule) { Paint(aBrush, false, aRule); }

  // Dash lengths and offset are multiples of the stroke width.
  void Stroke(ID2D1Brush* aBrush, float aWidth, ID2D1StrokeStyle* aStyle) {
    if (!(aWidth > 0)) {
      cairo_new_path(FCairo);
      return;
    }
    D2D1_STROKE_STYLE_PROPERTIES props;
    if (aStyle) props = aStyle->GetProperties();
    // One cap for the whole stroke, never a triangle (CreateStrokeStyle checks).
    cairo_set_line_cap(FCairo, props.startCap == D2D1_CAP_STYLE_ROUND    ? CAIRO_LINE_CAP_ROUND
                               : props.startCap == D2D1_CAP_STYLE_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                                         : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(FCairo, props.lineJoin == D2D1_LINE_JOIN_ROUND   ? CAIRO_LINE_JOIN_ROUND
                                : props.lineJoin == D2D1_LINE_JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                                                         : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(FCairo, cairo::DrawableMiterLimit(FCairo, std::max(1.0f, props.miterLimit), aWidth));
    std::vector<double>& dashes = FDashes;
    dashes.clear();
    double strokeScale = 1;
    if (aStyle && props.dashStyle == D2D1_DASH_STYLE_CUSTOM) {
      dashes.reserve(aStyle->GetDashes().size());
      double total = 0;
      for (float d : aStyle->GetDashes()) {
        dashes.push_back(std::max(0.0f, d) * aWidth);
        total += dashes.back();
      }
      // All-zero dashes would draw nothing forever: stroke solid.
      if (total <= 0) dashes.clear();
      strokeScale = cairo::DashScale(dashes);
    }
    for (double& d : dashes) d *= strokeScale;
    cairo_set_line_width(FCairo, aWidth * strokeScale);
    cairo::SetDash(FCairo, dashes, props.dashOffset * aWidth * strokeScale);
    if (props.startCap == D2D1_CAP_STYLE_SQUARE && dashes.empty()) cairo::SquareCapsOnPoints(FCairo);
    Paint(aBrush, true, CAIRO_FILL_RULE_WINDING, strokeScale);
  }

  void EndSurface() {
    // A device context still out is given back before the pixels go.
    if (FGdiDC.Held()) FGdiDC.Release(FSurface, nullptr);
    if (FCairo) {
      cairo_surface_flush(FSurface);
      cairo_destroy(FCairo);
      FCairo = nullptr;
    }
    if (FSurface) {
      cairo_surface_destroy(FSurface);
      FSurface = nullptr;
      FTargetSurface->Relinquish();
    }
  }

  RefPtr<ID2D1TargetSurface> FTargetSurface;
  RefPtr<ID2D1Image> FTargetImage;
  float FDpiX, FDpiY;
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FCairo = nullptr;
  TD2DGdiDC FGdiDC;
  D2D_MATRIX_3X2_F FTransform;
  D2D1_ANTIALIAS_MODE FAntialias = D2D1_ANTIALIAS_MODE_PER_PRIMITIVE;
  bool FDrawing = false;
  // The kinds of the clips and layers pushed, innermost last.
  static constexpr char kAxisAlignedClip = 0;
  static constexpr char kLayer = 1;
  static constexpr char kFadedLayer = 2;
  std::vector<char> FClips;
  std::vector<float> FLayerOpacities;
  HRESULT FError = S_OK;
  std::vector<double> FDashes;  // kept between strokes to save the allocation
};

HRESULT MakeDeviceContext(RefPtr<ID2D1DeviceContext>& aDeviceContext) {
  aDeviceContext = RefPtr<ID2D1DeviceContext>(new TCairoRenderTarget(nullptr, 96, 96));
  return S_OK;
}

class TFactory : public ID2D1Factory1 {
 public:
  void GetDesktopDpi(float& aDpiX, float& aDpiY) override {
    aDpiX = 96;
    aDpiY = 96;
  }
  HRESULT CreatePathGeometry(RefPtr<ID2D1PathGeometry>& aGeometry) override { return CreatePathGeometryObject(aGeometry); }
  HRESULT CreateTransformedGeometry(ID2D1Geometry* aSource, const D2D_MATRIX_3X2_F& aTransform,
                                    RefPtr<ID2D1TransformedGeometry>& aGeometry) override {
    return CreateTransformedGeometryObject(aSource, aTransform, aGeometry);
  }
  HRESULT CreateGeometryGroup(D2D1_FILL_MODE aFillMode, ID2D1Geometry* const* aGeometries, uint32_t aCount,
                              RefPtr<ID2D1GeometryGroup>& aGroup) override {
    return CreateGeometryGroupObject(aFillMode, aGeometries, aCount, aGroup);
  }
  HRESULT CreateStrokeStyle(const D2D1_STROKE_STYLE_PROPERTIES& aProperties, const float* aDashes, uint32_t aDashCount,
                            RefPtr<ID2D1StrokeStyle>& aStrokeStyle) override {
    if (const HRESULT hr = CheckStrokeStyle(aProperties, aDashes, aDashCount); FAILED(hr)) return hr;
    std::vector<float> dashes;
    if (aProperties.dashStyle == D2D1_DASH_STYLE_CUSTOM) dashes.assign(aDashes, aDashes + aDashCount);
    aStrokeStyle = RefPtr<ID2D1StrokeStyle>(new TStrokeStyle(aProperties, std::move(dashes)));
    return S_OK;
  }
  HRESULT CreateWicBitmapRenderTarget(IWICBitmap* aTarget, const D2D1_RENDER_TARGET_PROPERTIES& aProperties,
                                      RefPtr<ID2D1RenderTarget>& aRenderTarget) override {
    if (!aTarget) return E_INVALIDARG;
    WICPixelFormat format;
    uint32_t w = 0, h = 0;
    aTarget->GetPixelFormat(format);
    aTarget->GetSize(w, h);
    if (format != GUID_WICPixelFormat32bppPBGRA) return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    if (w == 0 || h == 0 || w > 32767 || h > 32767) return E_INVALIDARG;
    aRenderTarget = RefPtr<ID2D1RenderTarget>(
        new TCairoRenderTarget(CreateWicTargetSurface(aTarget).get(), aProperties.dpiX, aProperties.dpiY));
    return S_OK;
  }
  HRESULT CreateDevice(IDXGIDevice* aDxgiDevice, RefPtr<ID2D1Device>& aDevice) override {
    return CreateDeviceObject(aDxgiDevice, MakeDeviceContext, aDevice);
  }
  // DPI 0 is the default, 96.
  HRESULT CreateDxgiSurfaceRenderTarget(IDXGISurface* aSurface, const D2D1_RENDER_TARGET_PROPERTIES& aProperties,
                                        RefPtr<ID2D1RenderTarget>& aRenderTarget) override {
    if (!aSurface) return E_INVALIDARG;
    d3d11::DXGI_SURFACE_DESC desc;
    aSurface->GetDesc(desc);
    if (desc.Format != d3d11::DXGI_FORMAT_B8G8R8A8_UNORM) return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    const float dpiX = aProperties.dpiX > 0 ? aProperties.dpiX : 96, dpiY = aProperties.dpiY > 0 ? aProperties.dpiY : 96;
    aRenderTarget = RefPtr<ID2D1RenderTarget>(new TCairoRenderTarget(CreateDxgiTargetSurface(aSurface).get(), dpiX, dpiY));
    return S_OK;
  }
};

}  // namespace

HRESULT D2D1CreateFactory(RefPtr<ID2D1Factory>& aFactory) {
  aFactory = RefPtr<ID2D1Factory>(new TFactory);
  return S_OK;
}

}  // namespace vekt::platform::d2d
