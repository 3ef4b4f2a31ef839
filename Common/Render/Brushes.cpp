#include "Common/Render/Brushes.h"

#include "Common/Render/PixelMath.h"

namespace vekt {

RefPtr<ISVGBrush> TSVGBaseBrush::CreateCopy() {
  RefPtr<TSVGBaseBrush> copy = NewInstance();
  copy->Assign(this);
  return copy;
}

void TSVGBaseBrush::Assign(IInterface* Source) {
  if (auto* source = dynamic_cast<TSVGBaseBrush*>(Source)) FKind = source->FKind;
}

TSVGSolidBrush::TSVGSolidBrush(TAlphaColor aColor) : FColor(aColor) { FKind = bkSolid; }

void TSVGSolidBrush::Assign(IInterface* Source) {
  TSVGBaseBrush::Assign(Source);
  if (auto* source = dynamic_cast<TSVGSolidBrush*>(Source)) FColor = source->FColor;
}

TSVGGradientBrush::TSVGGradientBrush()
    : FBounds(TSVGRect::CreateUndefined()), FTransform(TSVGMatrix::CreateIdentity()) {
  FKind = bkGradient;
}

void TSVGGradientBrush::PreparePoints() {
  double running = 0;
  for (TSVGGradientPoint& point : FPoints) {
    if (point.Offset > running) running = point.Offset > 1 ? 1 : point.Offset;
    point.CorrOffset = running;
  }
}

namespace {

TAlphaColor StopColor(const TSVGGradientPoint& aPoint) { return SVGMakeColor(aPoint.Color, aPoint.Opacity); }

}  // namespace

TAlphaColor TSVGGradientBrush::InterpolateColor(double aOffset, TSVGColorSpace aColorSpace) {
  if (FPoints.size() < 2) return 0;
  // NaN counts as 0, like an offset below the range.
  if (!(aOffset >= 0)) aOffset = 0;
  if (aOffset > 1) aOffset = 1;

  const TSVGGradientPoint& first = FPoints.front();
  const TSVGGradientPoint& last = FPoints.back();
  if (first.CorrOffset > aOffset) return StopColor(first);
  if (aOffset > last.CorrOffset) return StopColor(last);

  // Every pair around the offset is visited and the last one wins, so at a
  // stop shared by two pairs the pair that starts there decides.
  TAlphaColor result = 0;
  for (size_t i = 0; i + 1 < FPoints.size(); ++i) {
    const TSVGGradientPoint& from = FPoints[i];
    const TSVGGradientPoint& to = FPoints[i + 1];
    if (aOffset < from.CorrOffset || aOffset > to.CorrOffset) continue;
    const double length = to.CorrOffset - from.CorrOffset;
    if (length <= 0) {
      result = StopColor(from);
      continue;
    }
    const double t = (aOffset - from.CorrOffset) / length;
    result = aColorSpace == csLinear ? SVGColorInterpolateLinear(StopColor(from), StopColor(to), t)
                                     : SVGColorInterpolateSRGB(StopColor(from), StopColor(to), t);
  }
  return result;
}

void TSVGGradientBrush::Assign(IInterface* Source) {
  TSVGBaseBrush::Assign(Source);
  auto* source = dynamic_cast<TSVGGradientBrush*>(Source);
  if (!source || source == this) return;
  // The stops are replaced, not appended to: assigning twice must not
  // duplicate them.
  FPoints = source->FPoints;
  FTransform = source->FTransform;
  FUnits = source->FUnits;
  FSpreadMethod = source->FSpreadMethod;
}

void TSVGLinGradBrush::Assign(IInterface* Source) {
  TSVGGradientBrush::Assign(Source);
  auto* source = dynamic_cast<TSVGLinGradBrush*>(Source);
  if (!source) return;
  FX1 = source->FX1;
  FY1 = source->FY1;
  FX2 = source->FX2;
  FY2 = source->FY2;
}

void TSVGRadGradBrush::Assign(IInterface* Source) {
  TSVGGradientBrush::Assign(Source);
  auto* source = dynamic_cast<TSVGRadGradBrush*>(Source);
  if (!source) return;
  FCx = source->FCx;
  FCy = source->FCy;
  FR = source->FR;
  FFx = source->FFx;
  FFy = source->FFy;
}

TSVGBitmapBrush::TSVGBitmapBrush(ISVGBitmap* aBitmap)
    : FBitmap(aBitmap), FTransform(TSVGMatrix::CreateIdentity()) {}

TSVGBitmapBrush::TSVGBitmapBrush(ISVGBitmap* aBitmap, const TSVGMatrix& aTransform)
    : FBitmap(aBitmap), FTransform(aTransform) {}

void TSVGBitmapBrush::Assign(IInterface* Source) {
  TSVGBaseBrush::Assign(Source);
  auto* source = dynamic_cast<TSVGBitmapBrush*>(Source);
  if (!source) return;
  FTransform = source->FTransform;
  FBitmap = source->FBitmap;
}

}  // namespace vekt
