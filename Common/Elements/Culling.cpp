#include "Common/Elements/Culling.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Common/Core/GeomUtility.h"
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

}  // namespace

TSVGCullTest::TSVGCullTest(ISVGRoot* aRoot) {
  if (!aRoot || aRoot->GetRenderState().ClippathRendering > 0) return;
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  if (!rc) return;
  FClip = rc->GetClipBounds();
  if (RectIsUndefined(FClip) || !Drawable(FClip)) return;
  FDevice = TSVGMatrix::Multiply(aRoot->GetCTM(), rc->GetMatrix());
  FActive = SVGDrawableMatrix(FDevice);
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

bool ShapeOutsideClip(ISVGRoot* aRoot, const TSVGRect& aBounds, double aSlack) {
  const TSVGCullTest test(aRoot);
  return test.Active() && test.Outside(aBounds, StrokeReach(aRoot) + aSlack);
}

}  // namespace vekt
