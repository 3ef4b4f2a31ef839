// What graphics on a metafile made for a file add to the file: a drawing
// the file's path records can hold (an opaque solid fill or a solid stroke
// with a round pen, not cut by the clip) as a path, anything else as a
// picture of its area.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gdi/GdiPlusGraphics.h"

namespace vekt::platform::gdi::gdiplus {

namespace {

// Paths further off than this stay pictures (their logical coordinates
// would not fit the file's 32-bit integers).
constexpr double kMaxPathCoordinate = 1 << 22;

int32_t ClampToInt(double aValue) {
  constexpr double limit = std::numeric_limits<int32_t>::max() / 2;
  return static_cast<int32_t>(std::clamp(aValue, -limit, limit));
}

// The device box around a user-space box under aCairo's matrix, grown by
// aMargin pixels.
TEmfBox DeviceBox(cairo_t* aCairo, double aX1, double aY1, double aX2, double aY2, double aMargin) {
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (double x : {aX1, aX2}) {
    for (double y : {aY1, aY2}) {
      double dx = x, dy = y;
      cairo_user_to_device(aCairo, &dx, &dy);
      left = std::min(left, dx), right = std::max(right, dx);
      top = std::min(top, dy), bottom = std::max(bottom, dy);
    }
  }
  if (!(left <= right && top <= bottom)) return {};
  return {ClampToInt(std::floor(left - aMargin)), ClampToInt(std::floor(top - aMargin)),
          ClampToInt(std::ceil(right + aMargin)), ClampToInt(std::ceil(bottom + aMargin))};
}

// An opaque solid brush's colour as 0xRRGGBB.
bool OpaqueSolid(const Brush* aBrush, uint32_t& aColor) {
  if (!aBrush || aBrush->GetType() != BrushTypeSolidColor || aBrush->PatternAlpha() < 1) return false;
  Color color;
  static_cast<const SolidBrush*>(aBrush)->GetColor(&color);
  aColor = color.GetValue() & 0xFFFFFFu;
  return color.GetA() == 255;
}

// The current path in device pixels with GDI+ point types; false when a
// point lies too far off.
bool DevicePath(cairo_t* aCairo, TEmfItem& aItem) {
  cairo_path_t* path = cairo_copy_path(aCairo);
  bool inRange = path->status == CAIRO_STATUS_SUCCESS;
  const auto add = [&](const cairo_path_data_t& aPoint, uint8_t aType) {
    double x = aPoint.point.x, y = aPoint.point.y;
    cairo_user_to_device(aCairo, &x, &y);
    inRange = inRange && std::fabs(x) <= kMaxPathCoordinate && std::fabs(y) <= kMaxPathCoordinate;
    aItem.Points.push_back({static_cast<float>(x), static_cast<float>(y)});
    aItem.Types.push_back(aType);
  };
  for (int i = 0; inRange && i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* data = &path->data[i];
    switch (data->header.type) {
      case CAIRO_PATH_MOVE_TO:
        add(data[1], PathPointTypeStart);
        break;
      case CAIRO_PATH_LINE_TO:
        add(data[1], PathPointTypeLine);
        break;
      case CAIRO_PATH_CURVE_TO:
        for (int k = 1; k <= 3; ++k) add(data[k], PathPointTypeBezier);
        break;
      case CAIRO_PATH_CLOSE_PATH:
        if (!aItem.Types.empty()) aItem.Types.back() |= PathPointTypeCloseSubpath;
        break;
    }
  }
  cairo_path_destroy(path);
  return inRange;
}

// Whether a pen of the stroke's width draws the same under the matrix as
// the path records' round pens: scaled alike in every direction.
bool KeepsPensRound(cairo_t* aCairo, double& aScale) {
  cairo_matrix_t m;
  cairo_get_matrix(aCairo, &m);
  aScale = std::hypot(m.xx, m.yx);
  return aScale > 0 && std::fabs(std::hypot(m.xy, m.yy) - aScale) <= 1e-6 * aScale &&
         std::fabs(m.xx * m.xy + m.yx * m.yy) <= 1e-6 * aScale * aScale;
}

}  // namespace

TEmfBox Graphics::DeviceClipBox() const {
  double x1, y1, x2, y2;
  cairo_save(FCairo);
  cairo_identity_matrix(FCairo);
  cairo_clip_extents(FCairo, &x1, &y1, &x2, &y2);
  cairo_restore(FCairo);
  return {ClampToInt(std::floor(x1)), ClampToInt(std::floor(y1)), ClampToInt(std::ceil(x2)),
          ClampToInt(std::ceil(y2))};
}

bool Graphics::InsideClip(const TEmfBox& aBox) const {
  const bool bounded = FMetafile->GetWidth() > 0;
  if (!FClipped) {
    const TEmfBox frame{0, 0, static_cast<int32_t>(FMetafile->GetWidth()),
                        static_cast<int32_t>(FMetafile->GetHeight())};
    return !bounded || frame.Contains(aBox);
  }
  cairo_save(FCairo);
  cairo_identity_matrix(FCairo);
  cairo_rectangle_list_t* rects = cairo_copy_clip_rectangle_list(FCairo);
  cairo_restore(FCairo);
  bool inside = false;
  if (rects->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < rects->num_rectangles && !inside; ++i) {
      const cairo_rectangle_t& r = rects->rectangles[i];
      inside = aBox.Left >= r.x && aBox.Top >= r.y && aBox.Right <= r.x + r.width && aBox.Bottom <= r.y + r.height;
    }
  }
  cairo_rectangle_list_destroy(rects);
  return inside;
}

void Graphics::RecordPaint(const Brush* aBrush, bool aStroke, FillMode aFillMode) {
  double x1, y1, x2, y2;
  if (aStroke) {
    cairo_stroke_extents(FCairo, &x1, &y1, &x2, &y2);
  } else {
    cairo_fill_extents(FCairo, &x1, &y1, &x2, &y2);
  }
  if (x1 >= x2 || y1 >= y2) return;  // nothing to draw
  TEmfItem item;
  item.Stroke = aStroke;
  item.Bounds = DeviceBox(FCairo, x1, y1, x2, y2, 0);
  bool vector = OpaqueSolid(aBrush, item.Color) && InsideClip(item.Bounds);
  if (vector && aStroke) {
    double scale = 1;
    vector = cairo_get_dash_count(FCairo) == 0 && KeepsPensRound(FCairo, scale);
    item.StrokeWidth = static_cast<float>(cairo_get_line_width(FCairo) * scale);
    const cairo_line_cap_t cap = cairo_get_line_cap(FCairo);
    item.Cap = cap == CAIRO_LINE_CAP_ROUND ? TEmfCap::Round : cap == CAIRO_LINE_CAP_SQUARE ? TEmfCap::Square
                                                                                          : TEmfCap::Flat;
    const cairo_line_join_t join = cairo_get_line_join(FCairo);
    item.Join = join == CAIRO_LINE_JOIN_ROUND ? TEmfJoin::Round : join == CAIRO_LINE_JOIN_BEVEL ? TEmfJoin::Bevel
                                                                                              : TEmfJoin::Miter;
    item.MiterLimit = static_cast<float>(cairo_get_miter_limit(FCairo));
  }
  item.Winding = aFillMode == FillModeWinding;
  if (vector && DevicePath(FCairo, item)) {
    FMetafile->AddItem(std::move(item));
    return;
  }
  RecordArea(x1, y1, x2, y2);
}

void Graphics::RecordArea(double aLeft, double aTop, double aRight, double aBottom) {
  TEmfItem item;
  item.IsPicture = true;
  // Anti-aliased edges reach a pixel beyond the geometry.
  item.Bounds = DeviceBox(FCairo, aLeft, aTop, aRight, aBottom, 1).Intersect(DeviceClipBox());
  if (!item.Bounds.IsEmpty()) FMetafile->AddItem(std::move(item));
}

void Graphics::RecordClear(const Color& aColor) {
  // Cleared to nothing before anything was drawn: the file's white paper.
  if (aColor.GetA() == 0 && FMetafile->Items().empty()) return;
  TEmfItem item;
  item.Bounds = DeviceClipBox();
  const TEmfBox& box = item.Bounds;
  const bool inRange = std::max({std::abs(double(box.Left)), std::abs(double(box.Top)), std::abs(double(box.Right)),
                                 std::abs(double(box.Bottom))}) <= kMaxPathCoordinate;
  // An opaque colour over a clip of one rectangle fills that rectangle.
  if (aColor.GetA() == 255 && inRange && !box.IsEmpty() && InsideClip(box)) {
    item.Color = aColor.GetValue() & 0xFFFFFFu;
    const auto left = static_cast<float>(box.Left), top = static_cast<float>(box.Top);
    const auto right = static_cast<float>(box.Right), bottom = static_cast<float>(box.Bottom);
    item.Points = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    item.Types = {PathPointTypeStart, PathPointTypeLine, PathPointTypeLine,
                  PathPointTypeLine | PathPointTypeCloseSubpath};
  } else {
    item.IsPicture = true;
  }
  FMetafile->AddItem(std::move(item));
}

}  // namespace vekt::platform::gdi::gdiplus
