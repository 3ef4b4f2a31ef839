#include "Common/Masking/Marker.h"

#include <algorithm>
#include <cmath>

#include "Common/Core/GeomUtility.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Elements/RenderState.h"
#include "Common/Masking/MaskingUtil.h"

namespace vekt {

namespace {

bool IsXMid(TSVGAspectRatioAlign aAlign) {
  return aAlign == arXMidYMin || aAlign == arXMidYMid || aAlign == arXMidYMax;
}
bool IsXMax(TSVGAspectRatioAlign aAlign) {
  return aAlign == arXMaxYMin || aAlign == arXMaxYMid || aAlign == arXMaxYMax;
}
bool IsYMid(TSVGAspectRatioAlign aAlign) {
  return aAlign == arXMinYMid || aAlign == arXMidYMid || aAlign == arXMaxYMid;
}
bool IsYMax(TSVGAspectRatioAlign aAlign) {
  return aAlign == arXMinYMax || aAlign == arXMidYMax || aAlign == arXMaxYMax;
}

bool HasFiniteArea(const TSVGRect& aRect) {
  const double w = aRect.GetWidth();
  const double h = aRect.GetHeight();
  return !RectIsUndefined(aRect) && std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
}

}  // namespace

void TSVGMarker::AfterConstruction() {
  TSVGGroup::AfterConstruction();
  SetElementType(elMarker);
}

TSVGDimension TSVGMarker::GetMarkerHeight() { return DimensionAttribute("markerHeight", SVGDim(3)); }
TSVGDimension TSVGMarker::GetMarkerWidth() { return DimensionAttribute("markerWidth", SVGDim(3)); }
TSVGDimension TSVGMarker::GetRefX() { return DimensionAttribute("refX", SVGDimZero()); }
TSVGDimension TSVGMarker::GetRefY() { return DimensionAttribute("refY", SVGDimZero()); }

TSVGMarkerUnits TSVGMarker::GetMarkerUnits() {
  RefPtr<ISVGAttribute> attr = TypedAttribute("markerUnits", adtMarkerUnits);
  return attr && attr->GetValid() ? attr->GetAsMarkerUnits() : muStrokeWidth;
}

TSVGMarkerOrient TSVGMarker::GetOrient() {
  RefPtr<ISVGAttribute> attr = TypedAttribute("orient", adtMarkerOrient);
  return attr && attr->GetValid() ? attr->GetAsMarkerOrient() : TSVGMarkerOrient::Init(motAngle, 0);
}

TSVGPreserveAspectRatio TSVGMarker::GetPreserveAspectRatio() {
  RefPtr<ISVGAttribute> attr = TypedAttribute("preserveAspectRatio", adtPreserveAspectRatio);
  return attr && attr->GetValid() ? attr->GetAsPreserveAspectRatio() : TSVGPreserveAspectRatio::InitDefault();
}

TSVGRect TSVGMarker::GetViewBox() {
  RefPtr<ISVGAttribute> attr = TypedAttribute("viewBox", adtNumArray);
  return attr && attr->GetValid() ? attr->GetAsRect() : TSVGRect::CreateUndefined();
}

void TSVGMarker::SetMarkerHeight(const TSVGDimension& aValue) { SetAttribute("markerHeight", aValue.GetAsString()); }
void TSVGMarker::SetMarkerWidth(const TSVGDimension& aValue) { SetAttribute("markerWidth", aValue.GetAsString()); }
void TSVGMarker::SetMarkerUnits(TSVGMarkerUnits aValue) { SetAttribute("markerUnits", ConvertMarkerUnits(aValue)); }
void TSVGMarker::SetOrient(const TSVGMarkerOrient& aValue) { SetAttribute("orient", aValue.GetAsString()); }
void TSVGMarker::SetRefX(const TSVGDimension& aValue) { SetAttribute("refX", aValue.GetAsString()); }
void TSVGMarker::SetRefY(const TSVGDimension& aValue) { SetAttribute("refY", aValue.GetAsString()); }

void TSVGMarker::SetPreserveAspectRatio(const TSVGPreserveAspectRatio& aValue) {
  SetAttribute("preserveAspectRatio", aValue.GetAsString());
}

void TSVGMarker::SetViewBox(const TSVGRect& aValue) {
  SetAttribute("viewBox", ConvertNumberArray({aValue.Left, aValue.Top, aValue.GetWidth(), aValue.GetHeight()}));
}

void TSVGMarker::ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec&) {
  if (RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA()) FRefStrokeWidth = aRoot->CalcDimAsLength(csa->GetStrokeWidth());
  ApplySavedStyle(aRoot);
}

TSVGAttrDataType TSVGMarker::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "refX" || aAttributeName == "refY" || aAttributeName == "markerWidth" ||
      aAttributeName == "markerHeight")
    return adtDimension;
  if (aAttributeName == "markerUnits") return adtMarkerUnits;
  if (aAttributeName == "orient") return adtMarkerOrient;
  if (aAttributeName == "viewBox") return adtNumArray;
  if (aAttributeName == "preserveAspectRatio") return adtPreserveAspectRatio;
  return TSVGGroup::AttributeDataType(aAttributeName);
}

bool TSVGMarker::GetClipping(ISVGRoot* aRoot) {
  RefPtr<ISVGStyleAttributes> csa = aRoot->GetCSA();
  if (!csa->GetAttribute(atOverflow)) return true;
  const TSVGOverflow overflow = csa->GetOverflow();
  return overflow == ofHidden || overflow == ofScroll;
}

TSVGRect TSVGMarker::CalcCliprect(ISVGRoot* aRoot, const TSVGRect&) {
  if (RectIsUndefined(FClipRect)) return FClipRect;
  return TSVGGroup::CalcCliprect(aRoot, FClipRect);
}

TSVGRect TSVGMarker::CalcViewPort(ISVGRoot* aRoot) {
  return aRoot->CalcDimRect(SVGDimZero(), SVGDimZero(), GetMarkerWidth(), GetMarkerHeight());
}

TSVGRect TSVGMarker::CalcViewBox(ISVGRoot* aRoot) {
  const TSVGRect viewBox = GetViewBox();
  return RectIsUndefined(viewBox) ? CalcViewPort(aRoot) : viewBox;
}

TSVGMatrix TSVGMarker::CalcContentMatrix(ISVGRoot*) { return TSVGMatrix::CreateScaling(FScaleX, FScaleY); }

void TSVGMarker::UpdateCTM(ISVGRoot* aRoot) {
  TSVGGroup::UpdateCTM(aRoot);
  aRoot->CTMMultiply(FMarkerMatrix);
  const double s = GetMarkerUnits() == muUserSpaceOnUse ? 1.0 : FRefStrokeWidth;
  aRoot->CTMMultiply(TSVGMatrix::CreateScaling(s, s));

  const double mw = aRoot->CalcDimAsX(GetMarkerWidth());
  const double mh = aRoot->CalcDimAsY(GetMarkerHeight());
  const TSVGRect viewBox = CalcViewBox(aRoot);
  FClipRect = TSVGRect::CreateUndefined();
  if (!HasFiniteArea(viewBox) || !(mw > 0) || !(mh > 0)) {
    // Nothing is drawn (see IsEmpty); keep the numbers finite.
    FScaleX = FScaleY = 0;
    return;
  }
  FScaleX = mw / viewBox.GetWidth();
  FScaleY = mh / viewBox.GetHeight();
  const TSVGPreserveAspectRatio ratio = GetPreserveAspectRatio();
  if (ratio.Align != arNone) {
    const double scale =
        ratio.MeetOrSlice == arSlice ? std::max(FScaleX, FScaleY) : std::min(FScaleX, FScaleY);
    FScaleX = FScaleY = scale;
  }
  const double refX = aRoot->CalcDimAsX(GetRefX());
  const double refY = aRoot->CalcDimAsY(GetRefY());
  aRoot->CTMMultiply(TSVGMatrix::CreateTranslation(-refX * FScaleX, -refY * FScaleY));

  if (!GetClipping(aRoot)) return;
  const double w = viewBox.GetWidth() * FScaleX;
  const double h = viewBox.GetHeight() * FScaleY;
  double x = viewBox.Left * FScaleX;
  double y = viewBox.Top * FScaleY;
  if (IsXMid(ratio.Align)) x -= (mw - w) / 2;
  if (IsXMax(ratio.Align)) x -= mw - w;
  if (IsYMid(ratio.Align)) y -= (mh - h) / 2;
  if (IsYMax(ratio.Align)) y -= mh - h;
  FClipRect = TSVGRect::Create(x, y, x + mw, y + mh);
}

void TSVGMarker::UpdateViewport(ISVGRoot* aRoot) { aRoot->CVPSet(CalcViewBox(aRoot)); }

bool TSVGMarker::IsEmpty(ISVGRoot* aRoot) {
  if (!HasFiniteArea(CalcViewBox(aRoot))) return true;
  return !(aRoot->CalcDimAsX(GetMarkerWidth()) > 0) || !(aRoot->CalcDimAsY(GetMarkerHeight()) > 0);
}

void TSVGMarker::PaintIndirect(ISVGRoot* aRoot, bool aBuffered, ISVGObjectCache* aParentCache) {
  TSVGInUseScope painting(aRoot, this);
  if (!painting.Entered()) {
    LogCycleOnce(aRoot, *this, "marker");
    return;
  }
  TSVGGroup::PaintIndirect(aRoot, aBuffered, aParentCache);
}

}  // namespace vekt
