// The FillPaint and StrokePaint inputs of a filter: the current fill or
// stroke paint spread over the whole effects region.

#include <cmath>

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/RenderState.h"
#include "Common/Filters/FilterEvaluation.h"
#include "Common/Filters/FilterPrimitive.h"
#include "Common/Render/Buffers.h"

namespace vekt {

namespace {

// Fills aArea on the root's current context with aPaint (a pattern, a
// gradient, a colour or nothing) spread over aRegion, at aOpacity;
// aCurrentColor stands for currentColor.
void FillWithPaint(ISVGRoot* aRoot, ISVGAttribute* aAttr, const TSVGPaint& aPaint, TAlphaColor aCurrentColor,
                   const TSVGRect& aRegion, const TSVGRect& aArea, double aOpacity) {
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  RefPtr<ISVGBrush> brush;
  RefPtr<ISVGElement> server;
  if (aAttr && !aPaint.HRef.IsEmpty() && aRoot->TryFindElement(aAttr, aPaint.HRef, server)) {
    if (auto* pattern = dynamic_cast<ISVGPattern*>(server.get()); pattern && !pattern->IsEmpty(aRoot)) {
      pattern->PaintArea(aRoot, aRegion, aArea);
      return;
    }
    if (auto* gradient = dynamic_cast<ISVGGradient*>(server.get())) brush = gradient->CreateBrush(aRoot, aRegion);
  }
  if (!brush) {
    if (aPaint.Paint.Kind == pkNone) return;
    TSVGPaintColor color = aPaint.Paint;
    if (color.Kind == pkCurrentColor) color.Color = aCurrentColor;
    brush = aRoot->CreateBrush(color);
  }
  if (!brush) return;
  rc->ApplyFill(brush.get(), aOpacity, csa->GetOpacity(), frNonZero);
  rc->FillRect(aArea);
}

}  // namespace

RefPtr<ISVGBuffer> TFilterEvaluation::PaintInput(ISVGRoot* aRoot, bool aStroke) {
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  if (!target || RectIsUndefined(FArea) || FArea.IsEmpty()) return nullptr;
  // Snapped to whole units; an area cut from the region is snapped
  // outwards, so that the pixels it leaves out stay out of sight.
  TSVGRect area = TransformRect(FArea, aRoot->GetCTM());
  area = FArea == FEffectsRegion ? SVGRectRound(area)
                                 : TSVGRect::Create(std::floor(area.Left), std::floor(area.Top), std::ceil(area.Right),
                                                    std::ceil(area.Bottom));
  RefPtr<ISVGRenderBuffer> buffer =
      MakeRenderBuffer(aRoot, target.get(), area, target->GetColorSpace(), target->GetPremultiplied());
  if (!buffer || !buffer->GetRC()) return nullptr;

  // The paint is the filtered object's, not that of the filter element
  // whose style is current.
  RefPtr<ISVGAttribute> attr;
  TSVGPaint paint;
  double opacity = 1;
  TAlphaColor currentColor = SVGColorOpaqueBlack;
  {
    TSVGRenderStateScope target(aRoot, {rspCSA});
    aRoot->CSARestore(FTargetStyle);
    RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
    attr = csa->GetAttribute(aStroke ? atStroke : atFill);
    if (attr) {
      paint = attr->GetAsPaint();
    } else {
      paint.Paint.Kind = aStroke ? pkNone : pkSolid;
      paint.Paint.Color = SVGColorOpaqueBlack;
    }
    opacity = aStroke ? csa->GetStrokeOpacity() : csa->GetFillOpacity();
    currentColor = csa->GetColor();
  }

  TSVGRenderStateScope state(aRoot, {rspBufferStack, rspRCMatrix}, buffer->GetRC().get());
  aRoot->PushBuffer(buffer.get());
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  TSVGSceneScope scene(rc.get());
  if (scene.Begun()) {
    rc->Clear(0);
    FillWithPaint(aRoot, attr.get(), paint, currentColor, FEffectsRegion, FArea, opacity);
    scene.End();
  }
  return buffer;
}

}  // namespace vekt
