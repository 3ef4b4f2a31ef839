/*
 * Walks a path's corners in user space and compares the miter-or-bevel choice at each with the one
 * its angle on the device would give; the stroke is taken over only when some corner differs.
 * CornerWalk turns the copied path into that verdict and a list of wedges.
 * StrokeWithUserSpaceMiters then strokes with bevels through the callback and fills the wedges
 * over the result. Wedges stay in user coordinates, so the context's matrix shapes them as it does
 * the stroke. The context and its path are untouched until the decision to draw is made.
 */
#include "platform/cairo/UserSpaceMiters.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vekt::platform::cairo {
namespace {

struct Point {
  double x, y;
};

Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
// An exact zero stands for "no direction yet" in the walk.
bool IsZero(Point p) { return p.x == 0 && p.y == 0; }

// Needs a non-zero vector: Corner returns on a zero cross product before it gets here.
Point Unit(Point p) {
  const double length = std::hypot(p.x, p.y);
  return {p.x / length, p.y / length};
}

// The rest of a miter beyond the bevel: the corner, the outer ends of the
// two segments there and the tip.
struct Wedge {
  Point corner, first, tip, second;
};

// Good for one walk: the wedges and the flag are never reset.
class CornerWalk {
 public:
  explicit CornerWalk(cairo_t* aCairo) {
    cairo_get_matrix(aCairo, &FMatrix);
    FHalfWidth = cairo_get_line_width(aCairo) / 2;
    FLimit = cairo_get_miter_limit(aCairo);
  }

  // Walks the path's corners; false when the path cannot be read.
  bool Walk(const cairo_path_t* aPath) {
    for (int i = 0; i < aPath->num_data; i += aPath->data[i].header.length) {
      const cairo_path_data_t* d = &aPath->data[i];
      switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
          StartSubpath({d[1].point.x, d[1].point.y});
          break;
        case CAIRO_PATH_LINE_TO: {
          const Point p{d[1].point.x, d[1].point.y};
          Segment(p - FCurrent, p - FCurrent, p);
          break;
        }
        case CAIRO_PATH_CURVE_TO: {
          const Point c1{d[1].point.x, d[1].point.y}, c2{d[2].point.x, d[2].point.y}, p{d[3].point.x, d[3].point.y};
          Point leaving{0, 0}, arriving{0, 0};
          // A control point lying on the curve's start gives no direction, so the next one off it
          // is taken; the arriving side does the same backwards from the end.
          for (Point towards : {c1, c2, p})
            if (IsZero(leaving) && !Degenerate(towards - FCurrent)) leaving = towards - FCurrent;
          for (Point from : {c2, c1, FCurrent})
            if (IsZero(arriving) && !Degenerate(p - from)) arriving = p - from;
          Segment(leaving, arriving, p);
          break;
        }
        case CAIRO_PATH_CLOSE_PATH:
          // The closing line back to the start, then the corner there.
          Segment(FStart - FCurrent, FStart - FCurrent, FStart);
          // Both directions are still zero when the subpath never left its start, and then there
          // is no corner.
          if (!IsZero(FArriving) && !IsZero(FFirstLeaving)) Corner(FStart, FArriving, FFirstLeaving);
          StartSubpath(FStart);
          break;
        default:
          return false;
      }
    }
    return true;
  }

  bool ChoiceDiffers() const { return FChoiceDiffers; }
  const std::vector<Wedge>& Wedges() const { return FWedges; }

 private:
  void StartSubpath(Point aP) {
    FStart = FCurrent = aP;
    FFirstLeaving = FArriving = {0, 0};
  }

  // cairo drops a segment that does not leave its start on the device
  // (its points are held to 1/256 of a pixel).
  bool Degenerate(Point aD) const {
    const double x = FMatrix.xx * aD.x + FMatrix.xy * aD.y, y = FMatrix.yx * aD.x + FMatrix.yy * aD.y;
    return std::hypot(x, y) < 1.0 / 512;
  }

  void Segment(Point aLeaving, Point aArriving, Point aEnd) {
    // The end is tested too, so a curve that loops back to its start still counts. A dropped
    // segment leaves FArriving alone, so the next corner joins its two neighbours.
    if (Degenerate(aLeaving) && Degenerate(aEnd - FCurrent)) {
      FCurrent = aEnd;
      return;
    }
    if (!IsZero(FArriving)) Corner(FCurrent, FArriving, aLeaving);
    if (IsZero(FFirstLeaving)) FFirstLeaving = aLeaving;
    FArriving = aArriving;
    FCurrent = aEnd;
  }

  bool Mitred(Point aIn, Point aOut) const {
    const Point a = Unit(aIn), b = Unit(aOut);
    // With t the turn between the segments, the miter's length over the width is sqrt(2 / (1 + cos
    // t)), compared here without the root. A right angle has cos t = 0, so a limit of 1.5 miters
    // (2.25 >= 2) and 1.4 bevels (1.96).
    return FLimit * FLimit * (1 + a.x * b.x + a.y * b.y) >= 2;
  }

  Point OnDevice(Point aD) const {
    return {FMatrix.xx * aD.x + FMatrix.xy * aD.y, FMatrix.yx * aD.x + FMatrix.yy * aD.y};
  }

  void Corner(Point aAt, Point aIn, Point aOut) {
    const double cross = aIn.x * aOut.y - aIn.y * aOut.x;
    if (cross == 0) return;  // straight on, or back: no miter either way
    const bool mitred = Mitred(aIn, aOut);
    // Noted before the return below, so a corner mitred only on the device counts too. Directions
    // (1, 1) and (-1, 1) with limit 2 give 4 in user space, a miter; with y scaled by 0.1 they
    // give about 0.08, a bevel.
    if (mitred != Mitred(OnDevice(aIn), OnDevice(aOut))) FChoiceDiffers = true;
    if (!mitred) return;
    // The outer side is the one the path turns away from.
    const Point a = Unit(aIn), b = Unit(aOut);
    const Point n = cross > 0 ? Point{a.y, -a.x} : Point{-a.y, a.x};
    const Point m = cross > 0 ? Point{b.y, -b.x} : Point{-b.y, b.x};
    // Mitred has passed, so the divisor is at least 2 / limit² and the tip stays finite. Turning
    // from +x to +y with half width 5 gives normals (0, -1) and (1, 0), reach 5 and a tip at (5,
    // -5) from the corner.
    const double reach = FHalfWidth / (1 + n.x * m.x + n.y * m.y);
    FWedges.push_back({aAt,
                       {aAt.x + n.x * FHalfWidth, aAt.y + n.y * FHalfWidth},
                       {aAt.x + (n.x + m.x) * reach, aAt.y + (n.y + m.y) * reach},
                       {aAt.x + m.x * FHalfWidth, aAt.y + m.y * FHalfWidth}});
  }

  cairo_matrix_t FMatrix;
  double FHalfWidth = 0, FLimit = 0;
  Point FStart{}, FCurrent{}, FFirstLeaving{}, FArriving{};
  bool FChoiceDiffers = false;
  std::vector<Wedge> FWedges;
};

// Angles are kept when the matrix's columns are perpendicular and of one
// length.
bool KeepsAngles(const cairo_matrix_t& m) {
  const double a = m.xx * m.xx + m.yx * m.yx, b = m.xy * m.xy + m.yy * m.yy;
  // Relative to the larger column, so the test works at any scale.
  const double tolerance = 1e-9 * std::max(a, b);
  return std::abs(m.xx * m.xy + m.yx * m.yy) <= tolerance && std::abs(a - b) <= tolerance;
}

// Fills the wedges, all turned the same way so that overlapping ones unite.
void FillWedges(cairo_t* aCairo, const std::vector<Wedge>& aWedges) {
  cairo_new_path(aCairo);
  for (const Wedge& w : aWedges) {
    // The sign tells which way the wedge turns; under the winding rule, opposite turns would
    // cancel where they overlap.
    const double area = (w.first.x - w.corner.x) * (w.second.y - w.corner.y) -
                        (w.first.y - w.corner.y) * (w.second.x - w.corner.x);
    const Point order[4] = {w.corner, area >= 0 ? w.first : w.second, w.tip, area >= 0 ? w.second : w.first};
    cairo_move_to(aCairo, order[0].x, order[0].y);
    for (int i = 1; i < 4; ++i) cairo_line_to(aCairo, order[i].x, order[i].y);
    cairo_close_path(aCairo);
  }
  cairo_set_fill_rule(aCairo, CAIRO_FILL_RULE_WINDING);
  cairo_fill(aCairo);
}

bool OpaqueSolidSource(cairo_t* aCairo) {
  double r, g, b, a;
  // A gradient or surface source fails the call and takes the group path, even if opaque.
  return cairo_pattern_get_rgba(cairo_get_source(aCairo), &r, &g, &b, &a) == CAIRO_STATUS_SUCCESS && a >= 1;
}

// Keeps a group to the device area the stroke can reach.
void ClipToReach(cairo_t* aCairo, double aReach) {
  double x1, y1, x2, y2;
  cairo_path_extents(aCairo, &x1, &y1, &x2, &y2);
  double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
  for (Point p : {Point{x1, y1}, Point{x2, y1}, Point{x1, y2}, Point{x2, y2}}) {
    cairo_user_to_device(aCairo, &p.x, &p.y);
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  cairo_matrix_t matrix;
  cairo_get_matrix(aCairo, &matrix);
  // The clip needs a path of its own, so the stroke's is copied and put back under the same
  // matrix.
  cairo_path_t* path = cairo_copy_path(aCairo);
  cairo_new_path(aCairo);
  cairo_identity_matrix(aCairo);
  // The extra 1 makes up for rounding the corner down: left 10.6, right 20.2 and reach 3 start at
  // 7 and need 23.2; 16 wide would end at 23.
  cairo_rectangle(aCairo, std::floor(left - aReach), std::floor(top - aReach),
                  std::ceil(right - left + 2 * aReach) + 1, std::ceil(bottom - top + 2 * aReach) + 1);
  cairo_clip(aCairo);
  cairo_set_matrix(aCairo, &matrix);
  cairo_append_path(aCairo, path);
  cairo_path_destroy(path);
}

}  // namespace

bool StrokeWithUserSpaceMiters(cairo_t* aCairo, const std::function<void(cairo_t*)>& aStroke) {
  cairo_matrix_t matrix;
  cairo_get_matrix(aCairo, &matrix);
  if (cairo_get_line_join(aCairo) != CAIRO_LINE_JOIN_MITER || cairo_get_dash_count(aCairo) > 0 ||
      cairo_get_operator(aCairo) != CAIRO_OPERATOR_OVER || !(cairo_get_line_width(aCairo) > 0) ||
      cairo_surface_get_type(cairo_get_target(aCairo)) != CAIRO_SURFACE_TYPE_IMAGE || KeepsAngles(matrix))
    return false;
  cairo_path_t* path = cairo_copy_path(aCairo);
  CornerWalk walk(aCairo);
  const bool read = path->status == CAIRO_STATUS_SUCCESS && walk.Walk(path);
  cairo_path_destroy(path);
  if (!read || !walk.ChoiceDiffers()) return false;

  cairo_save(aCairo);
  cairo_set_line_join(aCairo, CAIRO_LINE_JOIN_BEVEL);
  if (OpaqueSolidSource(aCairo)) {
    aStroke(aCairo);
    FillWedges(aCairo, walk.Wedges());
  } else {
    // Stroke and wedges overlap: a source that is not opaque is painted
    // once, through the coverage of both.
    double ux = 1, uy = 0, vx = 0, vy = 1;
    cairo_user_to_device_distance(aCairo, &ux, &uy);
    cairo_user_to_device_distance(aCairo, &vx, &vy);
    const double scale = std::hypot(ux, uy) + std::hypot(vx, vy);
    // The two column lengths added bound how far the matrix stretches any direction; 1.5 covers a
    // square cap's corner, 1.42 half widths out.
    ClipToReach(aCairo, cairo_get_line_width(aCairo) / 2 * std::max(cairo_get_miter_limit(aCairo), 1.5) * scale + 2);
    cairo_push_group_with_content(aCairo, CAIRO_CONTENT_ALPHA);
    cairo_set_source_rgba(aCairo, 0, 0, 0, 1);
    aStroke(aCairo);
    FillWedges(aCairo, walk.Wedges());
    cairo_pattern_t* coverage = cairo_pop_group(aCairo);
    // Popping the group brought back the caller's source, which is painted here.
    cairo_mask(aCairo, coverage);
    cairo_pattern_destroy(coverage);
  }
  cairo_restore(aCairo);
  cairo_new_path(aCairo);
  return true;
}

}  // namespace vekt::platform::cairo
