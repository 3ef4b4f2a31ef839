/*
 * Copies settings between paints of possibly different classes and looks up colours along a
 * gradient. Assign runs up the class chain first, then takes the settings of its own level if the
 * source supports the matching interface; CreateCopy builds on that with an empty brush from
 * NewInstance. Colour lookup reads the corrected offsets, so PreparePoints must run after the
 * stops change and before InterpolateColor.
 */
#include "Common/Render/Brushes.h"

#include "Common/Render/PixelMath.h"

namespace vekt {

RefPtr<ISVGBrush> TSVGBaseBrush::CreateCopy() {
  RefPtr<TSVGBaseBrush> copy = NewInstance();
  copy->Assign(this);
  return copy;
}

void TSVGBaseBrush::Assign(IInterface* Source) {
  // A null source fails the cast and changes nothing.
  if (auto* source = dynamic_cast<ISVGBrush*>(Source)) FKind = source->GetKind();
}

TSVGSolidBrush::TSVGSolidBrush(TAlphaColor aColor) : FColor(aColor) { FKind = bkSolid; }

void TSVGSolidBrush::Assign(IInterface* Source) {
  TSVGBaseBrush::Assign(Source);
  if (auto* source = dynamic_cast<ISVGSolidBrush*>(Source)) FColor = source->GetColor();
}

TSVGGradientBrush::TSVGGradientBrush()
    : FBounds(TSVGRect::CreateUndefined()), FTransform(TSVGMatrix::CreateIdentity()) {
  FKind = bkGradient;
}

// Offsets 0.2, 0.1, 1.5 become 0.2, 0.2, 1. Negative and NaN offsets fail the comparison and take
// the running value; the original Offset stays untouched.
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
  // With corrected offsets 0, 0.5, 0.5, 1, a lookup at 0.5 visits all three pairs and ends with
  // the third stop's colour, which gives a hard edge.
  for (size_t i = 0; i + 1 < FPoints.size(); ++i) {
    const TSVGGradientPoint& from = FPoints[i];
    const TSVGGradientPoint& to = FPoints[i + 1];
    if (aOffset < from.CorrOffset || aOffset > to.CorrOffset) continue;
    const double length = to.CorrOffset - from.CorrOffset;
    // Two stops at one offset would divide by zero below.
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

// The stops carry their corrected offsets along, so a copy of a prepared gradient needs no new
// PreparePoints.
void TSVGGradientBrush::Assign(IInterface* Source) {
  TSVGBaseBrush::Assign(Source);
  auto* source = dynamic_cast<ISVGGradientBrush*>(Source);
  if (!source) return;
  // The stops are replaced, not appended to: assigning twice must not
  // duplicate them.
  FPoints = source->GetPoints();
  FTransform = source->GetTransform();
  FUnits = source->GetUnits();
  FSpreadMethod = source->GetSpreadMethod();
  FColorInterpolation = source->GetColorInterpolation();
}

// From a radial source only the common gradient settings arrive; the end points keep their values.
void TSVGLinGradBrush::Assign(IInterface* Source) {
  TSVGGradientBrush::Assign(Source);
  auto* source = dynamic_cast<ISVGLinGradBrush*>(Source);
  if (!source) return;
  FX1 = source->GetX1();
  FY1 = source->GetY1();
  FX2 = source->GetX2();
  FY2 = source->GetY2();
}

void TSVGRadGradBrush::Assign(IInterface* Source) {
  TSVGGradientBrush::Assign(Source);
  auto* source = dynamic_cast<ISVGRadGradBrush*>(Source);
  if (!source) return;
  FCx = source->GetCx();
  FCy = source->GetCy();
  FR = source->GetR();
  FFx = source->GetFx();
  FFy = source->GetFy();
}

TSVGBitmapBrush::TSVGBitmapBrush(ISVGBitmap* aBitmap)
    : FBitmap(aBitmap), FTransform(TSVGMatrix::CreateIdentity()) {}

TSVGBitmapBrush::TSVGBitmapBrush(ISVGBitmap* aBitmap, const TSVGMatrix& aTransform)
    : FBitmap(aBitmap), FTransform(aTransform) {}

void TSVGBitmapBrush::Assign(IInterface* Source) {
  TSVGBaseBrush::Assign(Source);
  auto* source = dynamic_cast<ISVGBitmapBrush*>(Source);
  if (!source) return;
  FTransform = source->GetTransform();
  // Both brushes now hold the same bitmap, so later changes to its pixels show in both.
  FBitmap = source->GetBitmap();
}

}  // namespace vekt
