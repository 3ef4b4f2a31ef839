#include "platform/gdi/CairoRange.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/GdiPlusGeometry.h"

namespace vekt::platform::gdi::gdiplus {

namespace {

// Paths within this many device units on either side of the origin are
// drawn as they are; others are cut to it. cairo's anti-aliasing
// rasteriser already loses long edges beyond about 2^16 units, far below
// the fixed-point limit; no picture is wider than 2^15.
constexpr double kWindow = 1 << 15;
// Curve flattening: device units of deviation, and a bound on the halvings.
constexpr double kFlatness = 0.25;
constexpr int kMaxDepth = 16;

struct TPoint {
  double X, Y;
};

struct TFigure {
  std::vector<TPoint> Points;
  bool Closed = false;
};

TPoint ToDevice(cairo_t* aCairo, const PointF& aPoint) {
  double x = aPoint.X, y = aPoint.Y;
  cairo_user_to_device(aCairo, &x, &y);
  return {x, y};
}

bool Safe(const TPoint& aPoint) { return std::fabs(aPoint.X) <= kWindow && std::fabs(aPoint.Y) <= kWindow; }

TPoint Mid(const TPoint& a, const TPoint& b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

// The curve from aP0 as lines to aOut: pieces off the window (hull and
// all) become their chord, which stays off it too.
void FlattenCurve(const TPoint& aP0, const TPoint& aP1, const TPoint& aP2, const TPoint& aP3, int aDepth,
                  std::vector<TPoint>& aOut) {
  const double left = std::min({aP0.X, aP1.X, aP2.X, aP3.X}), right = std::max({aP0.X, aP1.X, aP2.X, aP3.X});
  const double top = std::min({aP0.Y, aP1.Y, aP2.Y, aP3.Y}), bottom = std::max({aP0.Y, aP1.Y, aP2.Y, aP3.Y});
  const bool off = right < -kWindow || left > kWindow || bottom < -kWindow || top > kWindow;
  const double bend = std::max({std::fabs(aP0.X - 2 * aP1.X + aP2.X), std::fabs(aP0.Y - 2 * aP1.Y + aP2.Y),
                                std::fabs(aP1.X - 2 * aP2.X + aP3.X), std::fabs(aP1.Y - 2 * aP2.Y + aP3.Y)});
  if (off || aDepth >= kMaxDepth || !(bend > kFlatness)) {
    aOut.push_back(aP3);
    return;
  }
  const TPoint a = Mid(aP0, aP1), b = Mid(aP1, aP2), c = Mid(aP2, aP3);
  const TPoint d = Mid(a, b), e = Mid(b, c), m = Mid(d, e);
  FlattenCurve(aP0, a, d, m, aDepth + 1, aOut);
  FlattenCurve(m, e, c, aP3, aDepth + 1, aOut);
}

std::vector<TFigure> DeviceFigures(cairo_t* aCairo, const GraphicsPath& aPath) {
  std::vector<TFigure> figures;
  const std::vector<PointF>& points = aPath.Points();
  const std::vector<uint8_t>& types = aPath.Types();
  for (size_t i = 0; i < points.size(); ++i) {
    const uint8_t kind = types[i] & PathPointTypePathTypeMask;
    if (kind == PathPointTypeStart || figures.empty()) figures.emplace_back();
    std::vector<TPoint>& figure = figures.back().Points;
    if (kind == PathPointTypeBezier && i + 2 < points.size() && !figure.empty()) {
      FlattenCurve(figure.back(), ToDevice(aCairo, points[i]), ToDevice(aCairo, points[i + 1]),
                   ToDevice(aCairo, points[i + 2]), 0, figure);
      i += 2;
    } else {
      figure.push_back(ToDevice(aCairo, points[i]));
    }
    if (types[i] & PathPointTypeCloseSubpath) figures.back().Closed = true;
  }
  return figures;
}

// One side of the window: inside when aSign * coordinate <= kWindow.
struct TEdge {
  bool Vertical;  // bounds x
  double Sign;
};
constexpr TEdge kEdges[] = {{true, 1}, {true, -1}, {false, 1}, {false, -1}};

bool Inside(const TPoint& aPoint, const TEdge& aEdge) {
  return aEdge.Sign * (aEdge.Vertical ? aPoint.X : aPoint.Y) <= kWindow;
}

TPoint Crossing(const TPoint& a, const TPoint& b, const TEdge& aEdge) {
  const double bound = aEdge.Sign * kWindow;
  const double from = aEdge.Vertical ? a.X : a.Y, to = aEdge.Vertical ? b.X : b.Y;
  const double t = (bound - from) / (to - from);
  return aEdge.Vertical ? TPoint{bound, a.Y + t * (b.Y - a.Y)} : TPoint{a.X + t * (b.X - a.X), bound};
}

// The polygon cut to the window side by side: every point inside the
// window keeps its winding number.
std::vector<TPoint> ClipPolygon(std::vector<TPoint> aPolygon) {
  for (const TEdge& edge : kEdges) {
    std::vector<TPoint> out;
    const size_t count = aPolygon.size();
    for (size_t i = 0; i < count; ++i) {
      const TPoint& current = aPolygon[i];
      const TPoint& previous = aPolygon[(i + count - 1) % count];
      if (Inside(current, edge)) {
        if (!Inside(previous, edge)) out.push_back(Crossing(previous, current, edge));
        out.push_back(current);
      } else if (Inside(previous, edge)) {
        out.push_back(Crossing(previous, current, edge));
      }
    }
    aPolygon = std::move(out);
  }
  return aPolygon;
}

// The part of the segment inside the window (Liang-Barsky); false when
// none is.
bool ClipSegment(TPoint& a, TPoint& b) {
  double t0 = 0, t1 = 1;
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.X + kWindow, kWindow - a.X, a.Y + kWindow, kWindow - a.Y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  const TPoint from = a;
  a = {from.X + t0 * dx, from.Y + t0 * dy};
  b = {from.X + t1 * dx, from.Y + t1 * dy};
  return true;
}

void AddFill(cairo_t* aCairo, const TFigure& aFigure) {
  const std::vector<TPoint> polygon = ClipPolygon(aFigure.Points);
  if (polygon.size() < 2) return;
  cairo_move_to(aCairo, polygon[0].X, polygon[0].Y);
  for (size_t i = 1; i < polygon.size(); ++i) cairo_line_to(aCairo, polygon[i].X, polygon[i].Y);
  cairo_close_path(aCairo);
}

void AddStroke(cairo_t* aCairo, const TFigure& aFigure) {
  std::vector<TPoint> points = aFigure.Points;
  if (aFigure.Closed && !points.empty()) points.push_back(points.front());
  bool whole = true;
  bool joined = false;  // the last segment drawn ended where the next starts
  for (size_t i = 1; i < points.size(); ++i) {
    TPoint a = points[i - 1], b = points[i];
    const bool kept = ClipSegment(a, b);
    const bool startCut = kept && (a.X != points[i - 1].X || a.Y != points[i - 1].Y);
    const bool endCut = kept && (b.X != points[i].X || b.Y != points[i].Y);
    if (!kept || startCut || endCut) whole = false;
    if (!kept) {
      joined = false;
      continue;
    }
    if (!joined || startCut) cairo_move_to(aCairo, a.X, a.Y);
    cairo_line_to(aCairo, b.X, b.Y);
    joined = !endCut;
  }
  if (aFigure.Closed && whole && points.size() > 1) cairo_close_path(aCairo);
}

}  // namespace

bool InRange(cairo_t* aCairo, double aX, double aY) {
  cairo_user_to_device(aCairo, &aX, &aY);
  return std::fabs(aX) <= kWindow && std::fabs(aY) <= kWindow;
}

void AppendInRange(cairo_t* aCairo, const GraphicsPath& aPath, bool aFill) {
  const std::vector<PointF>& points = aPath.Points();
  if (std::all_of(points.begin(), points.end(),
                  [&](const PointF& aPoint) { return Safe(ToDevice(aCairo, aPoint)); })) {
    aPath.AppendTo(aCairo);
    return;
  }
  const std::vector<TFigure> figures = DeviceFigures(aCairo, aPath);
  // Built in device space; the path outlives the matrix it was made under.
  cairo_save(aCairo);
  cairo_identity_matrix(aCairo);
  cairo_new_path(aCairo);
  for (const TFigure& figure : figures) {
    if (figure.Points.empty()) continue;
    if (aFill) {
      AddFill(aCairo, figure);
    } else {
      AddStroke(aCairo, figure);
    }
  }
  cairo_restore(aCairo);
}

}  // namespace vekt::platform::gdi::gdiplus
