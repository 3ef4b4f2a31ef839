#include "Common/Elements/Culling.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/ElementCore.h"
#include "Common/Elements/RenderState.h"
#include "Common/Render/DrawableGeometry.h"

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

}  // namespace

TSVGCullTest::TSVGCullTest(ISVGRoot* aRoot) {
  if (!aRoot) return;
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  if (!rc) return;
  FDevice = TSVGMatrix::Multiply(aRoot->GetCTM(), rc->GetMatrix());
  FHasDevice = SVGDrawableMatrix(FDevice);
  if (aRoot->GetRenderState().ClippathRendering > 0) return;
  FClip = rc->GetClipBounds();
  if (RectIsUndefined(FClip) || !Drawable(FClip)) return;
  FActive = FHasDevice;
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
  TSVGPoint start, current;
  // Curves reach the back end as curves: only their end matters.
  const auto fits = [&](const TSVGPathPoint& aPoint) {
    const TSVGPoint from = current;
    current = aPoint.Kind == ppClose ? start : aPoint.Point;
    if (aPoint.Kind == ppMoveTo) start = current;
    return aPoint.Kind == ppMoveTo || aPoint.Kind == ppCurveTo || EdgeFits(from, current);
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
  if (!FActive || FDevice.Determinant() == 0) return false;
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

bool TSVGCullTest::CutSegment(TSVGPoint& aP0, TSVGPoint& aP1, double aReach, bool& aEmpty) const {
  aEmpty = false;
  if (!FActive || FDevice.Determinant() == 0) return false;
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
  const TSVGMatrix inverse = FDevice.Inverse();
  const TSVGPoint c0 = TransformPoint(d0.X + t0 * dx, d0.Y + t0 * dy, inverse);
  const TSVGPoint c1 = TransformPoint(d0.X + t1 * dx, d0.Y + t1 * dy, inverse);
  aP0 = c0;
  aP1 = c1;
  return true;
}

double StrokeReach(ISVGRoot* aRoot) {
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  if (!csa->GetStroke().IsPainted()) return 0;
  const double width = aRoot->CalcDimAsLength(csa->GetStrokeWidth());
  if (!(width > 0)) return 0;
  double factor = 1;
  if (csa->GetStrokeJoin() == sjMiter) factor = std::max(factor, csa->GetStrokeMiterLimit());
  if (csa->GetStrokeCap() == scSquare) factor = std::max(factor, std::numbers::sqrt2);
  return width / 2 * factor;
}

namespace {

// Whether the stroke of the current style is painted with dashes, whose
// pattern starts where the geometry does (so a cut would move it).
bool DashedStroke(ISVGRoot* aRoot) {
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  return csa->GetStroke().IsPainted() && !csa->GetDashArray().empty();
}

TSVGRect SegmentBox(const TSVGPoint& aP0, const TSVGPoint& aP1) {
  return TSVGRect::Create(std::min(aP0.X, aP1.X), std::min(aP0.Y, aP1.Y), std::max(aP0.X, aP1.X),
                          std::max(aP0.Y, aP1.Y));
}

// Leaves out geometry within aBounds that lands outside the clip. Geometry
// the back end cannot draw (aFits says whether it can, for the geometry as
// it is now) is cut by aCut, which answers whether it could cut and sets
// its bool when the cut leaves nothing, or else refused with a logged line.
template <class TFits, class TCut>
bool LeftOut(ISVGRoot* aRoot, ISVGElement* aElement, const TSVGRect& aBounds, double aSlack, TFits aFits,
             TCut aCut) {
  const TSVGCullTest test(aRoot);
  const double reach = StrokeReach(aRoot);
  if (test.Outside(aBounds, reach + aSlack)) return true;
  if (aFits(test, reach)) return false;
  bool empty = false;
  const bool cut = aCut(test, reach, empty);
  if (cut && empty) return true;
  if (cut && aFits(test, reach)) return false;
  SVGLogGeometryRefused(*aRoot, aElement);
  return true;
}

}  // namespace

bool ShapeLeftOut(ISVGRoot* aRoot, ISVGElement* aElement, const TSVGRect& aBounds, double aSlack,
                  ISVGPathDataList* aPath) {
  return LeftOut(
      aRoot, aElement, aBounds, aSlack,
      [&](const TSVGCullTest& aTest, double aReach) {
        return aTest.InDeviceRange(aBounds, aReach) && (!aPath || aTest.PathEdgesFit(*aPath, aBounds));
      },
      [](const TSVGCullTest&, double, bool&) { return false; });
}

bool RectLeftOut(ISVGRoot* aRoot, ISVGElement* aElement, TSVGRect& aRect, bool aCuttable) {
  const bool cuttable = aCuttable && !DashedStroke(aRoot);
  const TSVGRect whole = aRect;
  return LeftOut(
      aRoot, aElement, whole, 0,
      [&](const TSVGCullTest& aTest, double aReach) {
        return aTest.InDeviceRange(aRect, aReach) && aTest.RectEdgesFit(aRect, aReach);
      },
      [&](const TSVGCullTest& aTest, double aReach, bool& aEmpty) {
        return cuttable && aTest.CutRect(aRect, aReach, aEmpty);
      });
}

bool SegmentLeftOut(ISVGRoot* aRoot, ISVGElement* aElement, TSVGPoint& aP0, TSVGPoint& aP1) {
  const bool cuttable = !DashedStroke(aRoot);
  return LeftOut(
      aRoot, aElement, SegmentBox(aP0, aP1), 0,
      [&](const TSVGCullTest& aTest, double aReach) {
        return aTest.InDeviceRange(SegmentBox(aP0, aP1), aReach) && aTest.EdgeFits(aP0, aP1);
      },
      [&](const TSVGCullTest& aTest, double aReach, bool& aEmpty) {
        return cuttable && aTest.CutSegment(aP0, aP1, aReach, aEmpty);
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
