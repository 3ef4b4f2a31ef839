/*
 * Draws shapes, paths and bitmaps through a cairo context that lives only while a scene is open.
 * BeginScene creates the context and ApplyMatrix hands it the matrix combined with the scale. A
 * shape call tests Drawable, adds its path and passes it to FillCurrentPath or StrokeCurrentPath,
 * together with the box its gradient refers to. Those two set the source from the brush, draw, and
 * leave the path empty for the next shape. SaveState and RestoreState keep FDepth in step with
 * cairo's own save stack.
 */
#include "platform/fmx/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/cairo/LongStroke.h"
#include "platform/cairo/StrokeLimits.h"
#include "platform/fmx/Bitmap.h"

namespace vekt::platform::fmx {

namespace {

// Control-point distance of a quarter ellipse drawn as one cubic.
constexpr double kKappa = 0.5522847498307936;

bool Finite(float aValue) { return std::isfinite(aValue); }
bool Finite(const TRectF& r) { return Finite(r.Left) && Finite(r.Top) && Finite(r.Right) && Finite(r.Bottom); }
bool Finite(TPointF p) { return Finite(p.X) && Finite(p.Y); }

// The colour is packed as alpha, red, green, blue from the top byte down. 0x80FF0000 at opacity
// 0.5 gives red 1 and alpha 128 / 255 * 0.5, about 0.25.
void SetColor(cairo_t* aCairo, TAlphaColor aColor, double aOpacity) {
  cairo_set_source_rgba(aCairo, ((aColor >> 16) & 0xFF) / 255.0, ((aColor >> 8) & 0xFF) / 255.0,
                        (aColor & 0xFF) / 255.0, ((aColor >> 24) & 0xFF) / 255.0 * aOpacity);
}

// cairo keeps stops of equal offset in the order they are added, so the order of calls decides the
// sides of a hard edge. The radial branch of SetSource therefore walks the points backwards while
// turning 0.25 into 0.75.
void AddStop(cairo_pattern_t* aPattern, double aOffset, TAlphaColor aColor, double aOpacity) {
  cairo_pattern_add_color_stop_rgba(aPattern, std::clamp(aOffset, 0.0, 1.0), ((aColor >> 16) & 0xFF) / 255.0,
                                    ((aColor >> 8) & 0xFF) / 255.0, (aColor & 0xFF) / 255.0,
                                    ((aColor >> 24) & 0xFF) / 255.0 * aOpacity);
}

// With a height of 0 taken as 1, a line at y = 5 has its vertical gradient run from 5 to 6 instead
// of collapsing to a point.
double Side(float aSide) { return aSide == 0 || !std::isfinite(aSide) ? 1.0 : aSide; }

}  // namespace

TCanvas::TCanvas(cairo_surface_t* aSurface, int aWidth, int aHeight) { SetSurface(aSurface, aWidth, aHeight); }

// Every nested level is closed first, so the context is destroyed before the surface reference is
// given up.
TCanvas::~TCanvas() {
  while (FSceneCount > 0) EndScene();
  if (FSurface) cairo_surface_destroy(FSurface);
}

void TCanvas::SetSurface(cairo_surface_t* aSurface, int aWidth, int aHeight) {
  while (FSceneCount > 0) EndScene();
  // The new reference is taken before the old one is dropped; passing the surface already held
  // would otherwise free it if this were the last reference.
  if (aSurface) cairo_surface_reference(aSurface);
  if (FSurface) cairo_surface_destroy(FSurface);
  FSurface = aSurface;
  FWidth = aWidth;
  FHeight = aHeight;
}

bool TCanvas::BeginScene() {
  // The count is raised only after this test, so a call that returned false must not be matched by
  // an EndScene.
  if (!FSurface || cairo_surface_status(FSurface) != CAIRO_STATUS_SUCCESS) return false;
  if (FSceneCount++ > 0) return true;
  // The first scene gets serial 1, which leaves 0 free to mark states saved outside a scene.
  ++FSceneSerial;
  FCairo = cairo_create(FSurface);
  FDepth = 0;
  FMatrix = TMatrix::Identity();
  // A new context starts with cairo's identity matrix, so a scale set before the scene has to be
  // put in here.
  ApplyMatrix();
  return true;
}

void TCanvas::EndScene() {
  if (FSceneCount == 0) return;
  if (--FSceneCount > 0) return;
  // The states refer to save levels of the context destroyed next. Pointers handed out by
  // SaveState are dangling from here on.
  FStates.clear();
  cairo_destroy(FCairo);
  FCairo = nullptr;
  // Finishes pending drawing, so that code reading the surface's pixels directly sees it.
  cairo_surface_flush(FSurface);
}

bool TCanvas::Drawable() const noexcept { return FCairo && !FDegenerate; }

// The matrix acts first and the scale second: a translation of 10 units at scale 2 becomes 20
// pixels. For a matrix that cannot be inverted cairo keeps its former one, because
// cairo_set_matrix would put the context into a lasting error; FDegenerate blocks drawing until a
// usable matrix arrives.
void TCanvas::ApplyMatrix() {
  const TMatrix device = FScale == 1 ? FMatrix : FMatrix * TMatrix::CreateScaling(FScale, FScale);
  FDegenerate = !device.IsAffineInvertible();
  if (!FCairo || FDegenerate) return;
  cairo_matrix_t m;
  cairo_matrix_init(&m, device.m11, device.m12, device.m21, device.m22, device.m31, device.m32);
  cairo_set_matrix(FCairo, &m);
}

void TCanvas::SetMatrix(const TMatrix& aMatrix) {
  FMatrix = aMatrix;
  ApplyMatrix();
}

void TCanvas::SetScale(float aScale) {
  if (!std::isfinite(aScale) || !(aScale > 0)) return;
  FScale = aScale;
  ApplyMatrix();
}

TCanvasSaveState* TCanvas::SaveState() {
  auto state = std::make_unique<TCanvasSaveState>();
  state->FMatrix = FMatrix;
  // Outside a scene only the matrix is kept: FScene 0 matches no serial, so RestoreState leaves
  // cairo's stack alone.
  state->FScene = FCairo ? FSceneSerial : 0;
  if (FCairo) {
    cairo_save(FCairo);
    state->FDepth = ++FDepth;
  }
  FStates.push_back(std::move(state));
  return FStates.back().get();
}

void TCanvas::DropStatesFrom(size_t aIndex) { FStates.erase(FStates.begin() + static_cast<std::ptrdiff_t>(aIndex), FStates.end()); }

// Pops cairo down to just below the level of the state. With three saves at depths 1, 2 and 3,
// restoring the second calls cairo_restore twice and leaves depth 1.
void TCanvas::RestoreState(TCanvasSaveState* aState) {
  auto it = std::find_if(FStates.begin(), FStates.end(), [&](const auto& s) { return s.get() == aState; });
  if (it == FStates.end()) return;
  if (FCairo && aState->FScene == FSceneSerial) {
    while (FDepth >= aState->FDepth && FDepth > 0) {
      cairo_restore(FCairo);
      --FDepth;
    }
  }
  // The matrix must be copied before DropStatesFrom, which frees aState.
  FMatrix = aState->FMatrix;
  DropStatesFrom(static_cast<size_t>(it - FStates.begin()));
  // cairo_restore brought back cairo's old matrix, but FDegenerate, and a scale changed since the
  // save, still have to be taken into account.
  ApplyMatrix();
}

void TCanvas::IntersectClipRect(const TRectF& aRect) {
  if (!FCairo) return;
  // cairo_clip uses the whole current path, so anything left in it would widen the clip.
  cairo_new_path(FCairo);
  if (FDegenerate || !Finite(aRect)) {
    // Nothing of the rectangle can show: clip everything away.
    cairo_save(FCairo);
    cairo_identity_matrix(FCairo);
    // The path is not part of what cairo_save keeps, so this empty rectangle outlives the restore
    // and reaches cairo_clip.
    cairo_rectangle(FCairo, 0, 0, 0, 0);
    cairo_restore(FCairo);
  } else {
    cairo_rectangle(FCairo, aRect.Left, aRect.Top, aRect.Width(), aRect.Height());
  }
  // Intersects with the clip in force, so successive calls can only narrow it; RestoreState is the
  // way back to a wider one.
  cairo_clip(FCairo);
}

// Extents are reported in the current user space, so the matrix is swapped for the bare scale
// while asking. A surface 200 pixels wide at scale 2 without a clip yields a width of 100.
bool TCanvas::ClipBounds(TRectF& aBounds) const {
  if (!FCairo) return false;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_save(FCairo);
  cairo_identity_matrix(FCairo);
  cairo_scale(FCairo, FScale, FScale);
  cairo_clip_extents(FCairo, &x1, &y1, &x2, &y2);
  cairo_restore(FCairo);
  aBounds = {float(x1), float(y1), float(x2), float(y2)};
  return true;
}

void TCanvas::Clear(TAlphaColor aColor) {
  if (!FCairo) return;
  cairo_save(FCairo);
  cairo_reset_clip(FCairo);
  cairo_identity_matrix(FCairo);
  // SOURCE replaces the pixels together with their alpha. With the default operator, clearing to a
  // transparent colour would change nothing.
  cairo_set_operator(FCairo, CAIRO_OPERATOR_SOURCE);
  SetColor(FCairo, aColor, 1);
  cairo_paint(FCairo);
  cairo_restore(FCairo);
}

// Leaves cairo's source as it was when it returns false, so the caller must then skip drawing.
// aBounds matters to gradients of two or more points only.
bool TCanvas::SetSource(const TBrush& aBrush, float aOpacity, const TRectF& aBounds) {
  if (!std::isfinite(aOpacity) || aOpacity <= 0) return false;
  const double opacity = std::min(aOpacity, 1.0f);
  switch (aBrush.Kind) {
    case TBrushKind::Solid:
      SetColor(FCairo, aBrush.Color, opacity);
      return true;
    case TBrushKind::Gradient:
      break;
    default:
      return false;
  }
  const TGradient& g = aBrush.Gradient;
  if (g.Points.empty()) return false;
  if (g.Points.size() == 1) {
    SetColor(FCairo, g.Points.front().Color, opacity);
    return true;
  }
  const double w = Side(aBounds.Width()), h = Side(aBounds.Height());
  cairo_pattern_t* pattern = nullptr;
  if (g.Style == TGradientStyle::Linear) {
    // With a box at Left 10 and width 100, a StartPosition.X of 0.25 puts the start at 35.
    const double x1 = aBounds.Left + g.StartPosition.X * w, y1 = aBounds.Top + g.StartPosition.Y * h;
    const double x2 = aBounds.Left + g.StopPosition.X * w, y2 = aBounds.Top + g.StopPosition.Y * h;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
    pattern = cairo_pattern_create_linear(x1, y1, x2, y2);
    for (const TGradientPoint& p : g.Points) AddStop(pattern, p.Offset, p.Color, opacity);
  } else {
    // The unit circle stretched over the box, then the radial transform.
    const TMatrix unit = TMatrix::CreateScaling(float(w / 2), float(h / 2)) *
                         TMatrix::CreateTranslation(float(w / 2), float(h / 2)) * g.RadialTransform.Matrix();
    // The matrix is inverted further down, so a radial transform with a scale of 0 has to end
    // here.
    if (!unit.IsAffineInvertible()) return false;
    cairo_matrix_t m;
    cairo_matrix_init(&m, unit.m11, unit.m12, unit.m21, unit.m22, unit.m31, unit.m32);
    // The focus on the unit circle's plane.
    const double fx = 2.0 * g.RadialFocus.X - 1, fy = 2.0 * g.RadialFocus.Y - 1;
    // fx and fy run from -1 to 1 across the box. A RadialFocus of (0.5, 0.5) gives (0, 0) and
    // distance 0, the plain concentric case; (0.75, 0.5) gives (0.5, 0) and distance 0.5.
    const double d = std::hypot(fx, fy);
    if (d > 0 && std::isfinite(d)) {
      // A moved focus is drawn in a frame turned so that it lies on the x
      // axis. A focus within 1/4096 of the radius from the circle is put
      // exactly on it: the image backend's fixed-point arithmetic would see
      // it a rounding error inside or outside, and outside, the cone of
      // circles degenerates and paints nothing but the last stop.
      pattern = cairo_pattern_create_radial(std::fabs(d - 1) <= 1.0 / 4096 ? 1.0 : d, 0, 0, 0, 0, 1);
      cairo_matrix_t frame;
      // Dividing by d makes this a pure rotation that takes the x axis to the direction of the
      // focus. It maps the unit circle onto itself, so the outer ellipse does not change.
      cairo_matrix_init(&frame, fx / d, fy / d, -fy / d, fx / d, 0, 0);
      // cairo applies the first factor first: the turned frame, then the stretch onto the box.
      cairo_matrix_multiply(&m, &frame, &m);
    } else {
      pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    }
    // Offsets count from the edge inwards: cairo's run from the centre.
    for (auto it = g.Points.rbegin(); it != g.Points.rend(); ++it) AddStop(pattern, 1.0 - it->Offset, it->Color, opacity);
    // A pattern matrix leads from user space to the pattern, the opposite of the direction m was
    // built in.
    cairo_matrix_invert(&m);
    cairo_pattern_set_matrix(pattern, &m);
  }
  cairo_pattern_set_extend(pattern, g.Spread == TGradientSpread::Reflect   ? CAIRO_EXTEND_REFLECT
                                    : g.Spread == TGradientSpread::Repeat ? CAIRO_EXTEND_REPEAT
                                                                          : CAIRO_EXTEND_PAD);
  cairo_set_source(FCairo, pattern);
  // The context holds its own reference to the pattern since cairo_set_source.
  cairo_pattern_destroy(pattern);
  return true;
}

// Loads the whole pen from FStroke for each stroke, since the context still holds the settings of
// the one before.
double TCanvas::SetPen() {
  const TStrokeBrush& s = FStroke;
  cairo_set_line_width(FCairo, s.Thickness);
  cairo_set_line_cap(FCairo, s.Cap == TStrokeCap::Round    ? CAIRO_LINE_CAP_ROUND
                             : s.Cap == TStrokeCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                           : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(FCairo, s.Join == TStrokeJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                              : s.Join == TStrokeJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                             : CAIRO_LINE_JOIN_MITER);
  // A limit below 1 or not finite counts as 1.
  const double limit = std::isfinite(s.MiterLimit) && s.MiterLimit >= 1 ? s.MiterLimit : 1.0;
  cairo_set_miter_limit(FCairo, cairo::DrawableMiterLimit(FCairo, limit, s.Thickness));
  std::vector<double> dashes;
  bool anyPositive = false, valid = std::isfinite(s.DashOffset);
  if (s.Dash == TStrokeDash::Custom) {
    dashes.reserve(s.CustomDash.size());
    for (float d : s.CustomDash) {
      // A dash entry of 3 at thickness 2 becomes 6 units.
      const double v = double(d) * s.Thickness;
      valid = valid && std::isfinite(v) && v >= 0;
      anyPositive = anyPositive || v > 0;
      dashes.push_back(v);
    }
  }
  // A DashOffset that is not finite also ends up here. The dash has to be cleared explicitly, or
  // the pattern of an earlier stroke would stay in force.
  if (dashes.empty() || !valid || !anyPositive) {
    cairo_set_dash(FCairo, nullptr, 0, 0);
    return 1;
  }
  const double scale = cairo::DashScale(dashes);
  for (double& d : dashes) d *= scale;
  // Width, dashes and offset grow by the same factor. At scale 4 a pen of thickness 1 is set up as
  // 4, and the caller's space of a quarter the size brings it back to 1.
  cairo_set_line_width(FCairo, s.Thickness * scale);
  cairo::SetDash(FCairo, dashes, double(s.DashOffset) * s.Thickness * scale);
  return scale;
}

void TCanvas::FillCurrentPath(float aOpacity, const TRectF& aBounds) {
  if (SetSource(FFill, aOpacity, aBounds)) {
    cairo_set_fill_rule(FCairo, FFillRule == TFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(FCairo);
  }
  // Needed when SetSource refuses the brush: the undrawn path would otherwise join the next shape.
  cairo_new_path(FCairo);
}

void TCanvas::StrokeCurrentPath(float aOpacity, const TRectF& aBounds) {
  if (std::isfinite(FStroke.Thickness) && FStroke.Thickness > 0 && SetSource(FStroke, aOpacity, aBounds)) {
    const double scale = SetPen();
    // Has to follow SetPen, which sets the dash whose count is asked for here.
    if (FStroke.Cap == TStrokeCap::Square && cairo_get_dash_count(FCairo) == 0) cairo::SquareCapsOnPoints(FCairo);
    if (scale == 1) {
      cairo::Stroke(FCairo);
    } else {
      // The source is set: the brush stays in the canvas's space.
      cairo_save(FCairo);
      // cairo already holds the path in device coordinates, so this scale shrinks only the pen and
      // its dashes.
      cairo_scale(FCairo, 1 / scale, 1 / scale);
      cairo::Stroke(FCairo);
      cairo_restore(FCairo);
    }
  }
  cairo_new_path(FCairo);
}

// Four cubics from the rightmost point through the bottom, left and top. With rx 10 a control
// point lies about 5.52 from the axis point it belongs to.
void TCanvas::AddEllipsePath(const TRectF& r) {
  const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
  const double rx = r.Width() / 2.0, ry = r.Height() / 2.0;
  const double kx = rx * kKappa, ky = ry * kKappa;
  cairo_move_to(FCairo, cx + rx, cy);
  cairo_curve_to(FCairo, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  cairo_curve_to(FCairo, cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  cairo_curve_to(FCairo, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  cairo_curve_to(FCairo, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  cairo_close_path(FCairo);
}

void TCanvas::AddRectPath(const TRectF& r, float aXRadius, float aYRadius, TCornerType aCornerType) {
  const double w = r.Width(), h = r.Height();
  // Each radius stops at half its side: radii of 30 on a box of 100 by 20 become 30 and 10. The
  // absolute value keeps the clamp's range valid when a rectangle has its sides swapped.
  const double rx = std::clamp(double(aXRadius), 0.0, std::abs(w) / 2);
  const double ry = std::clamp(double(aYRadius), 0.0, std::abs(h) / 2);
  if (!(rx > 0) || !(ry > 0)) {
    cairo_rectangle(FCairo, r.Left, r.Top, w, h);
    return;
  }
  const double l = r.Left, t = r.Top, rt = r.Right, b = r.Bottom;
  // Distance of a control point from the sharp corner: a radius of 10 gives about 4.48. A bevel
  // ignores the control points and uses only the end point.
  const double kx = aCornerType == TCornerType::Round ? rx * (1 - kKappa) : rx;
  const double ky = aCornerType == TCornerType::Round ? ry * (1 - kKappa) : ry;
  auto corner = [&](double c1x, double c1y, double c2x, double c2y, double ex, double ey) {
    if (aCornerType == TCornerType::Round)
      cairo_curve_to(FCairo, c1x, c1y, c2x, c2y, ex, ey);
    else
      cairo_line_to(FCairo, ex, ey);
  };
  cairo_move_to(FCairo, l + rx, t);
  cairo_line_to(FCairo, rt - rx, t);
  corner(rt - kx, t, rt, t + ky, rt, t + ry);
  cairo_line_to(FCairo, rt, b - ry);
  corner(rt, b - ky, rt - kx, b, rt - rx, b);
  cairo_line_to(FCairo, l + rx, b);
  corner(l + kx, b, l, b - ky, l, b - ry);
  cairo_line_to(FCairo, l, t + ry);
  corner(l, t + ky, l + kx, t, l + rx, t);
  cairo_close_path(FCairo);
}

void TCanvas::FillRect(const TRectF& aRect, float aXRadius, float aYRadius, float aOpacity,
                       TCornerType aCornerType) {
  if (!Drawable() || !Finite(aRect)) return;
  // A radius that is not finite falls back to a square corner; only a bad rectangle drops the
  // call.
  AddRectPath(aRect, Finite(aXRadius) ? aXRadius : 0, Finite(aYRadius) ? aYRadius : 0, aCornerType);
  FillCurrentPath(aOpacity, aRect);
}

void TCanvas::DrawRect(const TRectF& aRect, float aXRadius, float aYRadius, float aOpacity,
                       TCornerType aCornerType) {
  if (!Drawable() || !Finite(aRect)) return;
  AddRectPath(aRect, Finite(aXRadius) ? aXRadius : 0, Finite(aYRadius) ? aYRadius : 0, aCornerType);
  StrokeCurrentPath(aOpacity, aRect);
}

void TCanvas::FillEllipse(const TRectF& aRect, float aOpacity) {
  if (!Drawable() || !Finite(aRect)) return;
  AddEllipsePath(aRect);
  FillCurrentPath(aOpacity, aRect);
}

void TCanvas::DrawEllipse(const TRectF& aRect, float aOpacity) {
  if (!Drawable() || !Finite(aRect)) return;
  AddEllipsePath(aRect);
  StrokeCurrentPath(aOpacity, aRect);
}

void TCanvas::DrawLine(TPointF aFrom, TPointF aTo, float aOpacity) {
  if (!Drawable() || !Finite(aFrom) || !Finite(aTo)) return;
  cairo_move_to(FCairo, aFrom.X, aFrom.Y);
  cairo_line_to(FCairo, aTo.X, aTo.Y);
  // The box is ordered with min and max, so a line drawn from right to left gets the same gradient
  // box as its reverse.
  StrokeCurrentPath(aOpacity, {std::min(aFrom.X, aTo.X), std::min(aFrom.Y, aTo.Y), std::max(aFrom.X, aTo.X),
                               std::max(aFrom.Y, aTo.Y)});
}

namespace {

// Replays the path into cairo; false (and nothing added) when a point is
// not finite.
bool AddPath(cairo_t* aCairo, const TPathData& aPath) {
  // All points are tested before the first one is added, so a bad point near the end leaves no
  // partial path in cairo.
  for (const TPathPoint& p : aPath.PointList())
    if (!Finite(p.Point)) return false;
  const auto& points = aPath.PointList();
  for (size_t i = 0; i < points.size(); ++i) {
    const TPathPoint& p = points[i];
    switch (p.Kind) {
      case TPathPointKind::MoveTo:
        cairo_move_to(aCairo, p.Point.X, p.Point.Y);
        break;
      case TPathPointKind::LineTo:
        cairo_line_to(aCairo, p.Point.X, p.Point.Y);
        break;
      case TPathPointKind::CurveTo:
        // A curve takes three entries: two control points and the end. One cut short at the end of
        // the list is dropped, and what was added before it still draws.
        if (i + 2 >= points.size()) return true;
        cairo_curve_to(aCairo, p.Point.X, p.Point.Y, points[i + 1].Point.X, points[i + 1].Point.Y,
                       points[i + 2].Point.X, points[i + 2].Point.Y);
        // Skips the two extra entries; the loop's own step moves past the first.
        i += 2;
        break;
      case TPathPointKind::Close:
        cairo_close_path(aCairo);
        break;
    }
  }
  return true;
}

}  // namespace

void TCanvas::FillPath(const TPathData& aPath, float aOpacity) {
  if (!Drawable() || aPath.IsEmpty()) return;
  cairo_new_path(FCairo);
  if (!AddPath(FCairo, aPath)) return;
  FillCurrentPath(aOpacity, aPath.GetBounds());
}

void TCanvas::DrawPath(const TPathData& aPath, float aOpacity) {
  if (!Drawable() || aPath.IsEmpty()) return;
  cairo_new_path(FCairo);
  if (!AddPath(FCairo, aPath)) return;
  StrokeCurrentPath(aOpacity, aPath.GetBounds());
}

void TCanvas::DrawBitmap(const TBitmap& aBitmap, const TRectF& aSource, const TRectF& aDest, float aOpacity,
                         bool aHighSpeed) {
  if (!Drawable() || aBitmap.IsEmpty() || !Finite(aSource) || !Finite(aDest) || aSource.IsEmpty() ||
      aDest.IsEmpty() || !std::isfinite(aOpacity) || aOpacity <= 0)
    return;
  const double scaleX = double(aDest.Width()) / aSource.Width(), scaleY = double(aDest.Height()) / aSource.Height();
  // Written so that NaN fails as well. The bounds keep cairo's matrix away from scales near 0 or
  // far too large.
  if (!(scaleX > 1e-6 && scaleX < 1e6 && scaleY > 1e-6 && scaleY < 1e6)) return;
  cairo_surface_t* source = aBitmap.Surface();
  cairo_surface_flush(source);
  // cairo cannot read the surface it draws on: draw a copy.
  cairo_surface_t* copy = nullptr;
  if (source == FSurface) {
    copy = cairo_surface_create_similar_image(source, CAIRO_FORMAT_ARGB32, aBitmap.Width(), aBitmap.Height());
    cairo_t* c = cairo_create(copy);
    cairo_set_source_surface(c, source, 0, 0);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c);
    cairo_destroy(c);
    source = copy;
  }
  cairo_save(FCairo);
  cairo_new_path(FCairo);
  cairo_rectangle(FCairo, aDest.Left, aDest.Top, aDest.Width(), aDest.Height());
  // The clip confines the paint to aDest; with the extend mode set below, edge pixels would
  // otherwise spread over everything visible.
  cairo_clip(FCairo);
  cairo_translate(FCairo, aDest.Left, aDest.Top);
  // After the translation and this scale, one unit is one source pixel, counted from the corner of
  // aDest. A source 50 wide shown 100 wide gives a scale of 2.
  cairo_scale(FCairo, scaleX, scaleY);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
  cairo_matrix_t m;
  // Shifts the lookup, so that the corner of aDest shows the bitmap at aSource.Left and
  // aSource.Top.
  cairo_matrix_init_translate(&m, aSource.Left, aSource.Top);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_filter(pattern, aHighSpeed ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // Filtering at the bitmap's border then reads edge pixels again instead of transparent ones,
  // which would fade the rim.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_set_source(FCairo, pattern);
  cairo_pattern_destroy(pattern);
  cairo_paint_with_alpha(FCairo, std::min(aOpacity, 1.0f));
  cairo_restore(FCairo);
  if (copy) cairo_surface_destroy(copy);
}

}  // namespace vekt::platform::fmx
