#include "Common/Elements/Culling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/DashList.h"
#include "Common/Elements/ElementCore.h"
#include "Common/Elements/RenderState.h"
#include "Common/Render/DrawableGeometry.h"
#include "Common/Render/ShapeFigures.h"
#include "platform/rtl/Flattening.h"

namespace vekt {

namespace {

// Within single precision: what lies beyond is refused (and logged) when
// it is drawn, and must reach that check rather than be left out here.
bool Drawable(const TSVGRect& aRect) {
  return SVGDrawableValue(aRect.Left) && SVGDrawableValue(aRect.Top) && SVGDrawableValue(aRect.Right) &&
         SVGDrawableValue(aRect.Bottom);
}

// Pixels around the clip that drawing may still touch: antialiased edges
// reach into the pixel an edge crosses, and the back end rounds
// coordinates to single precision on the way, which for large user
// coordinates moves them by more than a pixel.
double Margin(const TSVGRect& aBounds, const TSVGMatrix& aDevice) {
  const double user = std::max({std::fabs(aBounds.Left), std::fabs(aBounds.Top), std::fabs(aBounds.Right),
                                 std::fabs(aBounds.Bottom)});
  const double scale = std::max({std::fabs(aDevice.m11), std::fabs(aDevice.m12), std::fabs(aDevice.m21),
                                 std::fabs(aDevice.m22)});
  return 2 + 1e-5 * (user * scale + std::fabs(aDevice.m31) + std::fabs(aDevice.m32));
}

// The most points of a path copied to check its edges.
constexpr uint32_t kMaxCopiedEdges = 65536;

// Flattening a path to cut it: the tolerance in pixels, the most chords
// given to one piece of a curve at once (a longer one is split first, so
// that the parts far outside cost nothing), how often a curve is split at
// the most, and the most points of a whole cut path.
constexpr double kCutTolerance = 0.05;
constexpr int kMaxCutChords = 64;
constexpr int kMaxCutDepth = 128;
constexpr size_t kMaxCutPoints = size_t{1} << 20;

using TDevicePolyline = std::vector<TSVGPoint>;

// Whether the box around aPoints lies wholly outside aArea.
bool BoxMisses(std::initializer_list<TSVGPoint> aPoints, const TSVGRect& aArea) {
  const auto [minX, maxX] = std::minmax(aPoints, [](const TSVGPoint& aA, const TSVGPoint& aB) { return aA.X < aB.X; });
  const auto [minY, maxY] = std::minmax(aPoints, [](const TSVGPoint& aA, const TSVGPoint& aB) { return aA.Y < aB.Y; });
  return maxX.X < aArea.Left || minX.X > aArea.Right || maxY.Y < aArea.Top || minY.Y > aArea.Bottom;
}

// Appends the cubic aC (device points) to aOut without its start. A piece
// whose control polygon misses aArea becomes its chord, which lies within
// that polygon and so also misses it: within aArea the outline and what
// it encloses stay as they are.
void FlattenCut(const TSVGCubicBezier& aC, const TSVGRect& aArea, int aDepth, TDevicePolyline& aOut) {
  if (aOut.size() > kMaxCutPoints) return;
  if (aDepth >= kMaxCutDepth || BoxMisses({aC.P1, aC.C1, aC.C2, aC.P2}, aArea)) {
    aOut.push_back(aC.P2);
    return;
  }
  const platform::rtl::TFlatPoint f[4] = {{aC.P1.X, aC.P1.Y}, {aC.C1.X, aC.C1.Y}, {aC.C2.X, aC.C2.Y}, {aC.P2.X, aC.P2.Y}};
  const int chords = platform::rtl::CubicChordCount(f[0], f[1], f[2], f[3], kCutTolerance);
  if (chords <= kMaxCutChords) {
    platform::rtl::FlattenCubic(f[0], f[1], f[2], f[3], chords,
                                [&](const platform::rtl::TFlatPoint& aQ) { aOut.push_back({aQ.X, aQ.Y}); });
    return;
  }
  TSVGCubicBezier first, second;
  SplitCubic(aC, 0.5, first, second);
  FlattenCut(first, aArea, aDepth + 1, aOut);
  FlattenCut(second, aArea, aDepth + 1, aOut);
}

struct TDeviceSubpath {
  TDevicePolyline Points;
  bool Closed = false;
};

// The subpaths of aPath on the device, curves flattened; false when they
// hold too many points or a path cannot be read.
bool DeviceSubpaths(ISVGPathDataList& aPath, const TSVGMatrix& aDevice, const TSVGRect& aArea,
                    std::vector<TDeviceSubpath>& aOut) {
  size_t total = 0;
  for (int i = 0; i < aPath.GetCount(); ++i) {
    RefPtr<ISVGPathData> path = aPath.GetItem(i);
    if (!path || path->IsEmpty()) continue;
    RefPtr<ISVGPathDataIterator> points = path->CreateIterator();
    if (!points) return false;
    points->Rewind();
    TSVGPoint start, current;
    bool open = false;
    std::vector<TSVGPoint> curve;
    const auto finish = [&] {
      if (open) total += aOut.back().Points.size();
      open = false;
    };
    const auto begin = [&](const TSVGPoint& aAt) {
      finish();
      aOut.push_back({{aAt}, false});
      open = true;
    };
    for (TSVGPathPoint point; points->NextPoint(point);) {
      if (total > kMaxCutPoints) return false;
      const TSVGPoint at = TransformPoint(point.Point.X, point.Point.Y, aDevice);
      switch (point.Kind) {
        case ppMoveTo:
          begin(at);
          start = current = at;
          break;
        case ppClose:
          if (open) aOut.back().Closed = true;
          finish();
          current = start;
          break;
        case ppLineTo:
        case ppCurveTo:
          // A segment straight after a close starts where the closed
          // subpath did.
          if (!open) begin(current);
          if (point.Kind == ppLineTo) {
            aOut.back().Points.push_back(at);
            current = at;
            break;
          }
          curve.push_back(at);
          if (curve.size() < 3) break;
          FlattenCut({current, curve[0], curve[1], curve[2]}, aArea, 0, aOut.back().Points);
          current = curve[2];
          curve.clear();
          break;
      }
    }
    finish();
  }
  return total <= kMaxCutPoints;
}

// The signed distance of aP inside edge aEdge of aArea (left, right, top,
// bottom), positive within.
double Inside(const TSVGRect& aArea, int aEdge, const TSVGPoint& aP) {
  switch (aEdge) {
    case 0: return aP.X - aArea.Left;
    case 1: return aArea.Right - aP.X;
    case 2: return aP.Y - aArea.Top;
    default: return aArea.Bottom - aP.Y;
  }
}

// Where the segment from aA to aB crosses the line of edge aEdge, measured
// from the end nearer that line: an end far beyond single precision would
// otherwise swamp the crossing's place in rounding.
TSVGPoint Crossing(const TSVGRect& aArea, int aEdge, TSVGPoint aA, TSVGPoint aB) {
  if (std::fabs(Inside(aArea, aEdge, aB)) < std::fabs(Inside(aArea, aEdge, aA))) std::swap(aA, aB);
  if (aEdge < 2) {
    const double x = aEdge == 0 ? aArea.Left : aArea.Right;
    return {x, aA.Y + (x - aA.X) * ((aB.Y - aA.Y) / (aB.X - aA.X))};
  }
  const double y = aEdge == 2 ? aArea.Top : aArea.Bottom;
  return {aA.X + (y - aA.Y) * ((aB.X - aA.X) / (aB.Y - aA.Y)), y};
}

// The polygon aPolygon cut to the rectangle aArea, one edge at a time.
TDevicePolyline CutPolygon(TDevicePolyline aPolygon, const TSVGRect& aArea) {
  for (int edge = 0; edge < 4 && !aPolygon.empty(); ++edge) {
    TDevicePolyline cut;
    TSVGPoint previous = aPolygon.back();
    bool previousIn = Inside(aArea, edge, previous) >= 0;
    for (const TSVGPoint& p : aPolygon) {
      const bool in = Inside(aArea, edge, p) >= 0;
      if (in != previousIn) cut.push_back(Crossing(aArea, edge, previous, p));
      if (in) cut.push_back(p);
      previous = p;
      previousIn = in;
    }
    aPolygon = std::move(cut);
  }
  return aPolygon;
}

// The part of the segment from aFrom to aTo within aArea: false when none
// is; aCutFrom and aCutTo tell which ends were moved.
bool CutToArea(TSVGPoint& aFrom, TSVGPoint& aTo, const TSVGRect& aArea, bool& aCutFrom, bool& aCutTo) {
  aCutFrom = aCutTo = false;
  for (int edge = 0; edge < 4; ++edge) {
    const bool fromIn = Inside(aArea, edge, aFrom) >= 0, toIn = Inside(aArea, edge, aTo) >= 0;
    if (!fromIn && !toIn) return false;
    if (fromIn && toIn) continue;
    const TSVGPoint cross = Crossing(aArea, edge, aFrom, aTo);
    if (!fromIn) {
      aFrom = cross;
      aCutFrom = true;
    } else {
      aTo = cross;
      aCutTo = true;
    }
  }
  return true;
}

// Appends the arc of the ellipse C + A cos t + B sin t from aFrom to aTo
// (at most a quarter turn) to aOut without its start, as chords within the
// tolerance where the arc may come into aArea and as one chord where it
// cannot: the arc lies within the triangle of its ends and the meeting
// point of their tangents.
void FlattenEllipseCut(const TSVGPoint& aC, const TSVGPoint& aA, const TSVGPoint& aB, double aFrom, double aTo,
                       const TSVGRect& aArea, int aDepth, TDevicePolyline& aOut) {
  const auto at = [&](double aT, double aScale) {
    return TSVGPoint{aC.X + (aA.X * std::cos(aT) + aB.X * std::sin(aT)) * aScale,
                     aC.Y + (aA.Y * std::cos(aT) + aB.Y * std::sin(aT)) * aScale};
  };
  const double half = (aTo - aFrom) / 2;
  const TSVGPoint from = at(aFrom, 1), to = at(aTo, 1), corner = at(aFrom + half, 1 / std::cos(half));
  const double sag = (1 - std::cos(half)) * (std::hypot(aA.X, aA.Y) + std::hypot(aB.X, aB.Y));
  if (BoxMisses({from, to, corner}, aArea) || sag <= kCutTolerance || aDepth >= kMaxCutDepth || aOut.size() > kMaxCutPoints) {
    aOut.push_back(to);
    return;
  }
  FlattenEllipseCut(aC, aA, aB, aFrom, aFrom + half, aArea, aDepth + 1, aOut);
  FlattenEllipseCut(aC, aA, aB, aFrom + half, aTo, aArea, aDepth + 1, aOut);
}

// Sends the device subpaths aSubpaths cut to aArea, mapped back to user
// space by aInverse, to the two sinks (see CutPath).
void EmitCut(const std::vector<TDeviceSubpath>& aSubpaths, const TSVGRect& aArea, const TSVGMatrix& aInverse,
             ISVGPathDataSink& aFill, ISVGPathDataSink& aStroke, bool& aEmpty) {
  const auto user = [&](const TSVGPoint& aP) { return TransformPoint(aP.X, aP.Y, aInverse); };
  bool empty = true;
  aFill.BeginFigure();
  aStroke.BeginFigure();
  for (const TDeviceSubpath& subpath : aSubpaths) {
    const TDevicePolyline& points = subpath.Points;
    // A fill closes every subpath.
    if (points.size() >= 3) {
      const TDevicePolyline polygon = CutPolygon(points, aArea);
      if (polygon.size() >= 3) {
        aFill.MoveTo(user(polygon[0]));
        for (size_t i = 1; i < polygon.size(); ++i) aFill.LineTo(user(polygon[i]));
        aFill.ClosePath(true);
        empty = false;
      }
    }
    // The stroke: each segment cut on its own. A run broken by a cut
    // starts and ends outside the area, where its caps do not show; a
    // closed subpath is walked from the first break, so that no run ends
    // at a corner within the area.
    const size_t n = points.size();
    if (n < 2) continue;
    const size_t segments = subpath.Closed ? n : n - 1;
    struct TPiece {
      TSVGPoint From, To;
      bool Shown, CutFrom, CutTo;
    };
    std::vector<TPiece> pieces(segments);
    size_t firstBreak = segments;
    for (size_t i = 0; i < segments; ++i) {
      TPiece& piece = pieces[i];
      piece.From = points[i];
      piece.To = points[(i + 1) % n];
      piece.Shown = CutToArea(piece.From, piece.To, aArea, piece.CutFrom, piece.CutTo);
      if (firstBreak == segments && (!piece.Shown || piece.CutTo)) firstBreak = i;
    }
    if (firstBreak == segments) {
      // Nothing of this subpath was cut.
      aStroke.MoveTo(user(points[0]));
      for (size_t i = 1; i < n; ++i) aStroke.LineTo(user(points[i]));
      if (subpath.Closed) aStroke.ClosePath(true);
      empty = false;
      continue;
    }
    const size_t first = subpath.Closed ? firstBreak + 1 : 0;
    bool running = false;
    for (size_t k = 0; k < segments; ++k) {
      const TPiece& piece = pieces[(first + k) % segments];
      if (!piece.Shown) {
        running = false;
        continue;
      }
      if (!running || piece.CutFrom) aStroke.MoveTo(user(piece.From));
      aStroke.LineTo(user(piece.To));
      running = !piece.CutTo;
      empty = false;
    }
  }
  aFill.EndFigure();
  aStroke.EndFigure();
  aEmpty = empty;
}


}  // namespace

TSVGCullTest::TSVGCullTest(ISVGRoot* aRoot) {
  if (!aRoot) return;
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  if (!rc) return;
  FDevice = TSVGMatrix::Multiply(aRoot->GetCTM(), rc->GetMatrix());
  FHasDevice = SVGDrawableMatrix(FDevice);
  FClip = rc->GetClipBounds();
  if (RectIsUndefined(FClip) || !Drawable(FClip)) return;
  // A clip path's outline is used on the same target it is painted for,
  // so geometry far past that target may be cut there too; only leaving
  // whole fills out waits, as each fill counts towards the outline.
  FCuts = FHasDevice;
  FActive = FHasDevice && aRoot->GetRenderState().ClippathRendering == 0;
}

bool TSVGCullTest::Outside(const TSVGRect& aBounds, double aReach) const noexcept {
  if (!FActive || RectIsUndefined(aBounds) || !Drawable(aBounds) || !(aReach >= 0) || !SVGDrawableValue(aReach))
    return false;
  TSVGRect user = aBounds;
  user.Inflate(aReach, aReach);
  if (!Drawable(user)) return false;
  const TSVGRect device = TransformRect(user, FDevice);
  if (!Drawable(device)) return false;
  const double margin = Margin(user, FDevice);
  return device.Right < FClip.Left - margin || device.Left > FClip.Right + margin ||
         device.Bottom < FClip.Top - margin || device.Top > FClip.Bottom + margin;
}

bool TSVGCullTest::Outside(const TSVGRect& aBounds, const TSVGMatrix& aMatrix, double aReach) const noexcept {
  if (!FActive || RectIsUndefined(aBounds) || !SVGDrawableMatrix(aMatrix)) return false;
  return Outside(TransformRect(aBounds, aMatrix), aReach);
}

bool TSVGCullTest::InDeviceRange(const TSVGRect& aBounds, double aReach) const noexcept {
  if (!FHasDevice || RectIsUndefined(aBounds) || !(aReach >= 0)) return true;
  TSVGRect user = aBounds;
  user.Inflate(aReach, aReach);
  if (!Drawable(user)) return true;
  const TSVGRect device = TransformRect(user, FDevice);
  if (!Drawable(device)) return true;
  return std::max({std::fabs(device.Left), std::fabs(device.Top), std::fabs(device.Right),
                   std::fabs(device.Bottom)}) <= kMaxDeviceCoordinate;
}

bool TSVGCullTest::Placeable(const TSVGRect& aBounds, double aReach) const noexcept {
  if (!FHasDevice || RectIsUndefined(aBounds)) return true;
  if (!(aReach >= 0)) return false;
  TSVGRect user = aBounds;
  user.Inflate(aReach, aReach);
  return Drawable(user) && Drawable(TransformRect(user, FDevice));
}

bool TSVGCullTest::EdgeFits(const TSVGPoint& aFrom, const TSVGPoint& aTo) const noexcept {
  if (!FHasDevice) return true;
  const double x = aTo.X - aFrom.X, y = aTo.Y - aFrom.Y;
  const double dx = FDevice.m11 * x + FDevice.m21 * y, dy = FDevice.m12 * x + FDevice.m22 * y;
  // Not a number (an edge past single precision) is refused elsewhere.
  return !(std::fabs(dx * dy) > kMaxEdgeArea);
}

bool TSVGCullTest::RectEdgesFit(const TSVGRect& aRect, double aReach) const noexcept {
  TSVGRect outer = aRect;
  outer.Inflate(aReach, aReach);
  const TSVGPoint corner{outer.Left, outer.Top};
  return EdgeFits(corner, {outer.Right, outer.Top}) && EdgeFits(corner, {outer.Left, outer.Bottom});
}

bool TSVGCullTest::PathEdgesFit(ISVGPathDataList& aPath, const TSVGRect& aBounds) const {
  // No edge is wider or taller than the whole on the device.
  if (!FHasDevice || RectIsUndefined(aBounds)) return true;
  const TSVGRect device = TransformRect(aBounds, FDevice);
  if (!(device.GetWidth() * device.GetHeight() > kMaxEdgeArea)) return true;
  TSVGPoint start, current, curveStart;
  int curvePoints = 0;
  // The back end flattens a curve into edges along it, and one that is
  // nearly straight (a quadratic with its control point on an end) into one
  // long edge: its control legs and its chord are held to the limit like
  // edges, which a curve that bends enough to be cut short meets anyway.
  const auto fits = [&](const TSVGPathPoint& aPoint) {
    const TSVGPoint from = current;
    current = aPoint.Kind == ppClose ? start : aPoint.Point;
    if (aPoint.Kind == ppMoveTo) {
      start = current;
      curvePoints = 0;
      return true;
    }
    if (aPoint.Kind != ppCurveTo) {
      curvePoints = 0;
      return EdgeFits(from, current);
    }
    if (curvePoints == 0) curveStart = from;
    curvePoints = (curvePoints + 1) % 3;
    return EdgeFits(from, current) && (curvePoints != 0 || EdgeFits(curveStart, current));
  };
  for (int i = 0; i < aPath.GetCount(); ++i) {
    RefPtr<ISVGPathData> path = aPath.GetItem(i);
    if (!path) continue;
    // Paths kept as points are read in place; the others make a copy of
    // theirs to be read, which only a path of moderate size is worth.
    if (auto* points = dynamic_cast<ISVGPathDataUtil*>(path.get())) {
      if (!std::all_of(points->GetData().begin(), points->GetData().end(), fits)) return false;
      continue;
    }
    RefPtr<ISVGPathDataIterator> points = path->GetCount() <= kMaxCopiedEdges ? path->CreateIterator() : nullptr;
    if (!points) continue;
    points->Rewind();
    for (TSVGPathPoint point; points->NextPoint(point);)
      if (!fits(point)) return false;
  }
  return true;
}

TSVGRect TSVGCullTest::CutArea(double aReach) const {
  // How far a user unit can reach on the device.
  const double stretch =
      std::max(std::fabs(FDevice.m11) + std::fabs(FDevice.m21), std::fabs(FDevice.m12) + std::fabs(FDevice.m22));
  TSVGRect area = FClip;
  const double grow = aReach * stretch + 4;
  area.Inflate(grow, grow);
  return area;
}

bool TSVGCullTest::CutRect(TSVGRect& aRect, double aReach, bool& aEmpty) const {
  aEmpty = false;
  if (!FCuts || FDevice.Determinant() == 0) return false;
  // The box around the area's image in user space: under a turn or a skew
  // it holds more than the area, but what it adds lies outside the area on
  // the device, so the rectangle's new edges never show.
  const TSVGRect area = TransformRect(CutArea(aReach), FDevice.Inverse());
  const TSVGRect cut = TSVGRect::Create(std::max(aRect.Left, area.Left), std::max(aRect.Top, area.Top),
                                        std::min(aRect.Right, area.Right), std::min(aRect.Bottom, area.Bottom));
  aEmpty = !(cut.Left <= cut.Right && cut.Top <= cut.Bottom);
  if (!aEmpty) aRect = cut;
  return true;
}

bool TSVGCullTest::CutSegment(TSVGPoint& aP0, TSVGPoint& aP1, double aReach, double aDashPeriod,
                              bool& aEmpty) const {
  aEmpty = false;
  if (!FCuts || FDevice.Determinant() == 0) return false;
  const TSVGRect area = CutArea(aReach);
  const TSVGPoint d0 = TransformPoint(aP0.X, aP0.Y, FDevice);
  const TSVGPoint d1 = TransformPoint(aP1.X, aP1.Y, FDevice);
  const double dx = d1.X - d0.X, dy = d1.Y - d0.Y;
  // The part of the segment, as parameters from d0 to d1, on the inner
  // side of each edge of the area.
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {d0.X - area.Left, area.Right - d0.X, d0.Y - area.Top, area.Bottom - d0.Y};
  double t0 = 0, t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) t0 = 2;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  aEmpty = !(t0 <= t1);
  if (aEmpty) return true;
  if (aDashPeriod > 0) {
    // The dashes are laid from the start: a new start a whole number of
    // periods along keeps each of them in its place.
    const double length = std::hypot(aP1.X - aP0.X, aP1.Y - aP0.Y);
    if (!(length > 0) || !std::isfinite(length)) return false;
    t0 = std::floor(t0 * length / aDashPeriod) * aDashPeriod / length;
    const TSVGPoint from = aP0, step = aP1 - aP0;
    aP0 = from + step * t0;
    aP1 = from + step * t1;
    return true;
  }
  const TSVGMatrix inverse = FDevice.Inverse();
  const TSVGPoint c0 = TransformPoint(d0.X + t0 * dx, d0.Y + t0 * dy, inverse);
  const TSVGPoint c1 = TransformPoint(d0.X + t1 * dx, d0.Y + t1 * dy, inverse);
  aP0 = c0;
  aP1 = c1;
  return true;
}

bool TSVGCullTest::CutPath(ISVGPathDataList& aPath, double aReach, ISVGPathDataSink& aFill,
                           ISVGPathDataSink& aStroke, bool& aEmpty) const {
  aEmpty = false;
  if (!FCuts || FDevice.Determinant() == 0) return false;
  const TSVGRect area = CutArea(aReach);
  std::vector<TDeviceSubpath> subpaths;
  if (!DeviceSubpaths(aPath, FDevice, area, subpaths)) return false;
  EmitCut(subpaths, area, FDevice.Inverse(), aFill, aStroke, aEmpty);
  return true;
}

bool TSVGCullTest::CutEllipse(const TSVGPoint& aCentre, double aRX, double aRY, double aReach,
                              ISVGPathDataSink& aFill, ISVGPathDataSink& aStroke, bool& aEmpty) const {
  aEmpty = false;
  if (!FCuts || FDevice.Determinant() == 0) return false;
  // The ellipse on the device: C + A cos t + B sin t.
  const TSVGPoint c = TransformPoint(aCentre.X, aCentre.Y, FDevice);
  const TSVGPoint a{FDevice.m11 * aRX, FDevice.m12 * aRX}, b{FDevice.m21 * aRY, FDevice.m22 * aRY};
  // Past this its points are not placed to a fraction of a pixel.
  constexpr double kMaxExtent = 1e12;
  if (!(std::max({std::fabs(c.X), std::fabs(c.Y), std::hypot(a.X, a.Y), std::hypot(b.X, b.Y)}) <= kMaxExtent))
    return false;
  const TSVGRect area = CutArea(aReach);
  std::vector<TDeviceSubpath> subpaths(1);
  TDeviceSubpath& outline = subpaths.front();
  outline.Closed = true;
  outline.Points.push_back({c.X + a.X, c.Y + a.Y});
  for (int quarter = 0; quarter < 4; ++quarter)
    FlattenEllipseCut(c, a, b, quarter * std::numbers::pi / 2, (quarter + 1) * std::numbers::pi / 2, area, 0,
                      outline.Points);
  // The last point is the first again.
  outline.Points.pop_back();
  EmitCut(subpaths, area, FDevice.Inverse(), aFill, aStroke, aEmpty);
  return true;
}

double StrokeReach(ISVGRoot* aRoot, const std::function<double(double)>& aMiterReach) {
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  if (!csa->GetStroke().IsPainted()) return 0;
  const double width = aRoot->CalcDimAsLength(csa->GetStrokeWidth());
  if (!(width > 0)) return 0;
  double factor = 1;
  if (csa->GetStrokeJoin() == sjMiter) {
    // The back end never miters with a limit below 1.
    const double limit = std::max(1.0, csa->GetStrokeMiterLimit());
    factor = std::max(factor, aMiterReach ? std::min(limit, aMiterReach(limit)) : limit);
  }
  if (csa->GetStrokeCap() == scSquare) factor = std::max(factor, std::numbers::sqrt2);
  return width / 2 * factor;
}

double StrokeReach(ISVGRoot* aRoot) { return StrokeReach(aRoot, nullptr); }

namespace {

// The farthest the joins along one outline reach when mitered with a
// limit: a join whose miter would be longer than the limit allows is
// bevelled and reaches no farther than half the stroke width (factor 1);
// any other reaches its miter length. Corners inside a curve are bounded
// by how far the curve turns in all.
class TMiterReach {
 public:
  explicit TMiterReach(double aLimit) : FLimitSquared(aLimit * aLimit), FFactor(1) {}

  double Factor() const { return FFactor; }

  void Add(const TSVGPathPoint& aPoint) {
    if (aPoint.Kind != ppCurveTo) FCurve = 0;
    switch (aPoint.Kind) {
      case ppMoveTo:
        FStart = FCurrent = aPoint.Point;
        Restart();
        break;
      case ppLineTo:
        Turn(aPoint.Point - FCurrent);
        FCurrent = aPoint.Point;
        break;
      case ppCurveTo:
        FControl[FCurve++] = aPoint.Point;
        if (FCurve == 3) {
          FCurve = 0;
          Curve();
        }
        break;
      case ppClose:
        Turn(FStart - FCurrent);
        // The join where the outline closes.
        if (FHasFirst) Turn(FFirst);
        FCurrent = FStart;
        Restart();
        break;
      default: break;
    }
  }

 private:
  static bool Unit(TSVGPoint& aVector) {
    const double length = std::hypot(aVector.X, aVector.Y);
    if (!(length > 0) || !std::isfinite(length)) return false;
    aVector = {aVector.X / length, aVector.Y / length};
    return true;
  }

  void Restart() { FHasFirst = FHasLast = false; }

  // The join of a piece leaving in direction aOut with the piece before.
  void Turn(TSVGPoint aOut) {
    if (!Unit(aOut)) return;
    if (FHasLast) Join(1 + FLast.X * aOut.X + FLast.Y * aOut.Y);
    if (!FHasFirst) {
      FFirst = aOut;
      FHasFirst = true;
    }
    FLast = aOut;
    FHasLast = true;
  }

  // A join whose directions have aOnePlusCos = 1 + cos(turn): its miter
  // is sqrt(2 / aOnePlusCos) half widths long.
  void Join(double aOnePlusCos) {
    if (!(aOnePlusCos > 0)) return;
    const double squared = 2 / aOnePlusCos;
    if (squared <= FLimitSquared * (1 + 1e-9)) FFactor = std::max(FFactor, std::sqrt(squared));
  }

  void Curve() {
    const TSVGPoint p0 = FCurrent, p1 = FControl[0], p2 = FControl[1], p3 = FControl[2];
    // The tangents at the ends, where the control points coincide with
    // the ends taken from the next one.
    TSVGPoint in = p1 - p0;
    if (!Unit(in)) in = p2 - p0;
    if (!Unit(in)) in = p3 - p0;
    TSVGPoint out = p3 - p2;
    if (!Unit(out)) out = p3 - p1;
    if (!Unit(out)) out = p3 - p0;
    FCurrent = p3;
    if (!Unit(in) || !Unit(out)) return;
    Turn(in);
    // The curve's direction is a weighted sum of its control legs' and
    // stays within the narrowest angle that holds them all: no two
    // directions along the curve are farther apart.
    std::array<double, 3> angles{};
    size_t count = 0;
    for (TSVGPoint leg : {p1 - p0, p2 - p1, p3 - p2})
      if (Unit(leg)) angles[count++] = std::atan2(leg.Y, leg.X);
    // Three at most: sorted by exchanges.
    for (size_t i = 1; i < count; ++i)
      for (size_t j = i; j > 0 && angles[j] < angles[j - 1]; --j) std::swap(angles[j], angles[j - 1]);
    double widestGap = 2 * std::numbers::pi - (angles[count - 1] - angles[0]);
    for (size_t i = 1; i < count; ++i) widestGap = std::max(widestGap, angles[i] - angles[i - 1]);
    const double spread = 2 * std::numbers::pi - widestGap;
    if (spread < std::numbers::pi)
      Join(1 + std::cos(spread));
    else
      FFactor = std::max(FFactor, std::sqrt(FLimitSquared));
    FLast = out;
  }

  double FLimitSquared;
  double FFactor;
  TSVGPoint FStart{0, 0}, FCurrent{0, 0}, FFirst{0, 0}, FLast{0, 0};
  bool FHasFirst = false, FHasLast = false;
  TSVGPoint FControl[3];
  int FCurve = 0;
};

}  // namespace

double PathMiterReach(ISVGPathDataList& aPath, double aLimit) {
  double factor = 1;
  for (int i = 0; i < aPath.GetCount(); ++i) {
    RefPtr<ISVGPathData> path = aPath.GetItem(i);
    if (!path) continue;
    TMiterReach item(aLimit);
    if (auto* data = dynamic_cast<ISVGPathDataUtil*>(path.get())) {
      for (const TSVGPathPoint& point : data->GetData()) item.Add(point);
    } else {
      RefPtr<ISVGPathDataIterator> points = path->GetCount() <= kMaxCopiedEdges ? path->CreateIterator() : nullptr;
      if (!points) return aLimit;
      points->Rewind();
      for (TSVGPathPoint point; points->NextPoint(point);) item.Add(point);
    }
    factor = std::max(factor, item.Factor());
  }
  return factor;
}

namespace {

// Whether the stroke of the current style is painted with dashes, whose
// pattern starts where the geometry does (so a cut would move it). A clip
// path paints no strokes, so its dashes never hold a cut back.
bool DashedStroke(ISVGRoot* aRoot) {
  if (aRoot->GetClippathRendering() > 0) return false;
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  return csa->GetStroke().IsPainted() && !csa->GetDashArray().empty();
}

// The length after which the dash pattern of the current style repeats, in
// user units, as the render context lays it: each dash resolved as a
// length, an odd list taken twice. 0 for a stroke drawn solid (no dashes,
// a negative one, or dashes that add up to nothing) and for a clip path,
// which paints no strokes.
double DashPeriod(ISVGRoot* aRoot) {
  if (aRoot->GetClippathRendering() > 0) return 0;
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  if (!csa->GetStroke().IsPainted()) return 0;
  return TDashList(*csa, aRoot).Period();
}

TSVGRect SegmentBox(const TSVGPoint& aP0, const TSVGPoint& aP1) {
  return TSVGRect::Create(std::min(aP0.X, aP1.X), std::min(aP0.Y, aP1.Y), std::max(aP0.X, aP1.X),
                          std::max(aP0.Y, aP1.Y));
}

// Leaves out geometry within aBounds that lands outside the clip. Geometry
// the back end cannot draw (aFits says whether it can, for the geometry as
// it is now) is cut by aCut, which answers whether it could cut and sets
// its bool when the cut leaves nothing, or else refused with a logged line.
// The stroke reaches aReach.Exact(), which lies between aReach.Least and
// aReach.Most: the bounds decide on their own wherever they agree, which
// for a shape in the picture and in range spares finding the exact reach.
template <class TReach, class TFits, class TCut>
bool LeftOut(ISVGRoot* aRoot, ISVGElement* aElement, const TSVGRect& aBounds, double aSlack, const TReach& aReach,
             TFits aFits, TCut aCut) {
  const TSVGCullTest test(aRoot);
  // Being outside holds for every reach below one for which it holds, and
  // fitting for every reach below one for which it holds while the
  // geometry grown by that reach stays within single precision.
  if (aReach.Least < aReach.Most) {
    if (test.Outside(aBounds, aReach.Most + aSlack)) return true;
    if (!test.Outside(aBounds, aReach.Least + aSlack) && test.Placeable(aBounds, aReach.Most) &&
        aFits(test, aReach.Most))
      return false;
  }
  const double reach = aReach.Least < aReach.Most ? aReach.Exact() : aReach.Most;
  if (test.Outside(aBounds, reach + aSlack)) return true;
  if (aFits(test, reach)) return false;
  bool empty = false;
  const bool cut = aCut(test, reach, empty);
  if (cut && empty) return true;
  if (cut && aFits(test, reach)) return false;
  SVGLogGeometryRefused(*aRoot, aElement);
  return true;
}

// A stroke reach known without bounds to narrow it.
struct TKnownReach {
  double Least, Most;
  double Exact() const { return Most; }
};

TKnownReach KnownReach(double aReach) { return {aReach, aReach}; }

// The reach of the stroke of a shape whose mitered joins reach at most
// aMiterReach(limit) half widths (see StrokeReach), within the bounds of
// its joins all bevelled and all mitered to the limit.
template <class TMiterReach>
struct TBoundedReach {
  ISVGRoot* Root;
  TMiterReach MiterReach;
  double Least, Most;

  TBoundedReach(ISVGRoot* aRoot, TMiterReach aMiterReach)
      : Root(aRoot),
        MiterReach(aMiterReach),
        Least(StrokeReach(aRoot, [](double) { return 1.0; })),
        Most(StrokeReach(aRoot)) {}
  double Exact() const { return StrokeReach(Root, MiterReach); }
};

}  // namespace

bool ShapeLeftOut(ISVGRoot* aRoot, ISVGElement* aElement, const TSVGRect& aBounds, double aSlack,
                  ISVGPathDataList* aPath) {
  return LeftOut(
      aRoot, aElement, aBounds, aSlack, KnownReach(StrokeReach(aRoot)),
      [&](const TSVGCullTest& aTest, double aReach) {
        return aTest.InDeviceRange(aBounds, aReach) && (!aPath || aTest.PathEdgesFit(*aPath, aBounds));
      },
      [](const TSVGCullTest&, double, bool&) { return false; });
}

bool RectLeftOut(ISVGRoot* aRoot, ISVGElement* aElement, TSVGRect& aRect) {
  const bool cuttable = !DashedStroke(aRoot);
  const TSVGRect whole = aRect;
  // Square corners miter at 90 degrees.
  const double miter = std::numbers::sqrt2;
  return LeftOut(
      aRoot, aElement, whole, 0,
      KnownReach(StrokeReach(aRoot, [miter](double aLimit) { return miter <= aLimit ? miter : 1.0; })),
      [&](const TSVGCullTest& aTest, double aReach) {
        return aTest.InDeviceRange(aRect, aReach) && aTest.RectEdgesFit(aRect, aReach);
      },
      [&](const TSVGCullTest& aTest, double aReach, bool& aEmpty) {
        return cuttable && aTest.CutRect(aRect, aReach, aEmpty);
      });
}

bool SegmentLeftOut(ISVGRoot* aRoot, ISVGElement* aElement, TSVGPoint& aP0, TSVGPoint& aP1) {
  const double period = DashPeriod(aRoot);
  return LeftOut(
      aRoot, aElement, SegmentBox(aP0, aP1), 0, KnownReach(StrokeReach(aRoot, [](double) { return 1.0; })),
      [&](const TSVGCullTest& aTest, double aReach) {
        return aTest.InDeviceRange(SegmentBox(aP0, aP1), aReach) && aTest.EdgeFits(aP0, aP1);
      },
      [&](const TSVGCullTest& aTest, double aReach, bool& aEmpty) {
        return std::isfinite(period) && aTest.CutSegment(aP0, aP1, aReach, period, aEmpty);
      });
}

namespace {

// Whether aList, with bounds aOf and its stroke grown by aReach, can be
// handed to the back end.
bool ListFits(const TSVGCullTest& aTest, double aReach, ISVGPathDataList& aList, const TSVGRect& aOf) {
  return aTest.InDeviceRange(aOf, aReach) && aTest.PathEdgesFit(aList, aOf);
}

// The ends of aPath when it is one straight segment, a moveto and a lineto
// (as a long rule is often written); false for anything else.
bool SingleSegment(ISVGPathDataList& aPath, TSVGPoint& aP0, TSVGPoint& aP1) {
  RefPtr<ISVGPathData> only;
  for (int i = 0; i < aPath.GetCount(); ++i) {
    RefPtr<ISVGPathData> path = aPath.GetItem(i);
    if (!path || path->IsEmpty()) continue;
    if (only) return false;
    only = path;
  }
  RefPtr<ISVGPathDataIterator> points = only ? only->CreateIterator() : nullptr;
  if (!points) return false;
  points->Rewind();
  int count = 0;
  for (TSVGPathPoint point; points->NextPoint(point); ++count) {
    if (count == 0 && point.Kind == ppMoveTo) aP0 = point.Point;
    else if (count == 1 && point.Kind == ppLineTo) aP1 = point.Point;
    else return false;
  }
  return count == 2;
}

// New lists from aFactory for the stand-ins that aCut sends to a fill and
// a stroke sink; false when they cannot be made or aCut does not cut.
template <class TCut>
bool MakeStandIns(ISVGPathDataList* aFactory, RefPtr<ISVGPathDataList>& aFill, RefPtr<ISVGPathDataList>& aStroke,
                  TCut aCut) {
  if (!aFactory) return false;
  RefPtr<ISVGPathDataList> fill = aFactory->CreatePathDataList(), stroke = aFactory->CreatePathDataList();
  if (!fill || !stroke) return false;
  RefPtr<ISVGPathData> fillPath = fill->CreatePathData(), strokePath = stroke->CreatePathData();
  auto* fillSink = dynamic_cast<ISVGPathDataSink*>(fillPath.get());
  auto* strokeSink = dynamic_cast<ISVGPathDataSink*>(strokePath.get());
  if (!fillSink || !strokeSink || !aCut(*fillSink, *strokeSink)) return false;
  fill->Add(fillPath.get());
  stroke->Add(strokePath.get());
  aFill = fill;
  aStroke = stroke;
  return true;
}

}  // namespace

bool PathLeftOut(ISVGRoot* aRoot, ISVGElement* aElement, const TSVGRect& aBounds, double aSlack,
                 const RefPtr<ISVGPathDataList>& aPath, RefPtr<ISVGPathDataList>& aFill,
                 RefPtr<ISVGPathDataList>& aStroke) {
  aFill = aPath;
  aStroke = aPath;
  if (!aPath) return true;
  const bool cuttable = !DashedStroke(aRoot);
  return LeftOut(
      aRoot, aElement, aBounds, aSlack,
      TBoundedReach(aRoot, [&](double aLimit) { return PathMiterReach(*aPath, aLimit); }),
      [&](const TSVGCullTest& aTest, double aReach) {
        if (aFill == aPath) return ListFits(aTest, aReach, *aPath, aBounds);
        return ListFits(aTest, aReach, *aFill, aFill->GetBounds()) &&
               ListFits(aTest, aReach, *aStroke, aStroke->GetBounds());
      },
      [&](const TSVGCullTest& aTest, double aReach, bool& aEmpty) {
        // Geometry past single precision is refused as elsewhere.
        if (!Drawable(aBounds)) return false;
        if (cuttable) {
          return MakeStandIns(aPath.get(), aFill, aStroke,
                              [&](ISVGPathDataSink& aFillSink, ISVGPathDataSink& aStrokeSink) {
                                return aTest.CutPath(*aPath, aReach, aFillSink, aStrokeSink, aEmpty);
                              });
        }
        // A dashed stroke keeps its dashes in place only when cut at a
        // whole number of periods from its start, which a single straight
        // segment allows as a line element does; it fills nothing.
        TSVGPoint p0, p1;
        const double period = DashPeriod(aRoot);
        if (!std::isfinite(period) || !SingleSegment(*aPath, p0, p1) ||
            !aTest.CutSegment(p0, p1, aReach, period, aEmpty))
          return false;
        if (aEmpty) return true;
        return MakeStandIns(aPath.get(), aFill, aStroke, [&](ISVGPathDataSink& aFillSink, ISVGPathDataSink& aStrokeSink) {
          for (ISVGPathDataSink* sink : {&aFillSink, &aStrokeSink}) {
            sink->BeginFigure();
            sink->MoveTo(p0);
            sink->LineTo(p1);
            sink->EndFigure();
          }
          return true;
        });
      });
}

bool EllipseLeftOut(ISVGRoot* aRoot, ISVGElement* aElement, const TSVGRect& aBounds, RefPtr<ISVGPathDataList>& aFill,
                    RefPtr<ISVGPathDataList>& aStroke) {
  aFill = nullptr;
  aStroke = nullptr;
  const bool cuttable = !DashedStroke(aRoot);
  // An ellipse turns smoothly all round: no corner to miter.
  return LeftOut(
      aRoot, aElement, aBounds, 0, KnownReach(StrokeReach(aRoot, [](double) { return 1.0; })),
      [&](const TSVGCullTest& aTest, double aReach) {
        if (!aFill) return aTest.InDeviceRange(aBounds, aReach);
        return ListFits(aTest, aReach, *aFill, aFill->GetBounds()) &&
               ListFits(aTest, aReach, *aStroke, aStroke->GetBounds());
      },
      [&](const TSVGCullTest& aTest, double aReach, bool& aEmpty) {
        if (!cuttable || !Drawable(aBounds)) return false;
        const TSVGPoint centre{(aBounds.Left + aBounds.Right) / 2, (aBounds.Top + aBounds.Bottom) / 2};
        const double rx = aBounds.GetWidth() / 2, ry = aBounds.GetHeight() / 2;
        return MakeStandIns(aRoot->CreatePathDataList().get(), aFill, aStroke,
                            [&](ISVGPathDataSink& aFillSink, ISVGPathDataSink& aStrokeSink) {
                              return aTest.CutEllipse(centre, rx, ry, aReach, aFillSink, aStrokeSink, aEmpty);
                            });
      });
}

bool RoundRectLeftOut(ISVGRoot* aRoot, ISVGElement* aElement, const TSVGRect& aRect, double aRX, double aRY,
                      RefPtr<ISVGPathDataList>& aFill, RefPtr<ISVGPathDataList>& aStroke) {
  aFill = nullptr;
  aStroke = nullptr;
  const bool cuttable = !DashedStroke(aRoot);
  // Round corners join smoothly; a corner with one radius 0 is square.
  const double miter = aRX > 0 && aRY > 0 ? 1 : std::numbers::sqrt2;
  return LeftOut(
      aRoot, aElement, aRect, 0,
      KnownReach(StrokeReach(aRoot, [miter](double aLimit) { return miter <= aLimit ? miter : 1.0; })),
      [&](const TSVGCullTest& aTest, double aReach) {
        if (!aFill) return aTest.InDeviceRange(aRect, aReach) && aTest.RectEdgesFit(aRect, aReach);
        return ListFits(aTest, aReach, *aFill, aFill->GetBounds()) &&
               ListFits(aTest, aReach, *aStroke, aStroke->GetBounds());
      },
      [&](const TSVGCullTest& aTest, double aReach, bool& aEmpty) {
        if (!cuttable || !Drawable(aRect)) return false;
        RefPtr<ISVGPathDataList> outline = aRoot->CreatePathDataList();
        RefPtr<ISVGPathData> path = outline ? outline->CreatePathData() : nullptr;
        auto* sink = dynamic_cast<ISVGPathDataSink*>(path.get());
        if (!sink) return false;
        SVGAddRectangleFigure(*sink, aRect, aRX, aRY);
        outline->Add(path.get());
        return MakeStandIns(outline.get(), aFill, aStroke,
                            [&](ISVGPathDataSink& aFillSink, ISVGPathDataSink& aStrokeSink) {
                              return aTest.CutPath(*outline, aReach, aFillSink, aStrokeSink, aEmpty);
                            });
      });
}

void SVGLogRefused(ISVGRoot& aRoot, ISVGElement* aElement, const std::string& aWhat) {
  std::string text = aElement ? aElement->GetLocalName() : std::string("element");
  if (aElement && !aElement->GetID().empty()) text += " \"" + aElement->GetID() + "\"";
  text += ": " + aWhat;
  if (auto* element = dynamic_cast<TSVGElement*>(aElement))
    element->LogMsg(text);
  else
    aRoot.LogMsg(nullptr, text);
}

void SVGLogGeometryRefused(ISVGRoot& aRoot, ISVGElement* aElement) {
  SVGLogRefused(aRoot, aElement, "coordinates, sizes or transform out of range: not drawn");
}

}  // namespace vekt
