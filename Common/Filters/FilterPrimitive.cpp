#include "Common/Filters/FilterPrimitive.h"

#include "Common/Core/GeomUtility.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/RenderState.h"
#include "Common/Filters/Filter.h"
#include "Common/Render/Buffers.h"

namespace vekt {

TSVGFilterIn ParseFilterIn(const std::string& aName) {
  if (aName == "SourceGraphic") return fiSourceGraphic;
  if (aName == "SourceAlpha") return fiSourceAlpha;
  if (aName == "BackgroundImage") return fiBackgroundImage;
  if (aName == "BackgroundAlpha") return fiBackgroundAlpha;
  if (aName == "FillPaint") return fiFillPaint;
  if (aName == "StrokePaint") return fiStrokePaint;
  return fiFilterPrimitiveReference;
}

double BufferPixels(ISVGBuffer& aBuffer) {
  const TSVGRect rect = aBuffer.GetDestRect();
  return rect.IsEmpty() ? 0 : rect.GetWidth() * rect.GetHeight();
}

namespace {

bool IsRegionName(const std::string& aName) {
  return aName == "x" || aName == "y" || aName == "width" || aName == "height";
}

}  // namespace

TSVGDimension TSVGFilterPrimitive::GetHeight() { return DimensionAttribute("height", SVGDimUndefined()); }
TSVGDimension TSVGFilterPrimitive::GetWidth() { return DimensionAttribute("width", SVGDimUndefined()); }
TSVGDimension TSVGFilterPrimitive::GetX() { return DimensionAttribute("x", SVGDimUndefined()); }
TSVGDimension TSVGFilterPrimitive::GetY() { return DimensionAttribute("y", SVGDimUndefined()); }
std::string TSVGFilterPrimitive::GetInName() { return GetAttribute("in"); }
std::string TSVGFilterPrimitive::GetResultName() { return GetAttribute("result"); }
void TSVGFilterPrimitive::SetHeight(const TSVGDimension& aValue) { SetAttribute("height", aValue.GetAsString()); }
void TSVGFilterPrimitive::SetWidth(const TSVGDimension& aValue) { SetAttribute("width", aValue.GetAsString()); }
void TSVGFilterPrimitive::SetX(const TSVGDimension& aValue) { SetAttribute("x", aValue.GetAsString()); }
void TSVGFilterPrimitive::SetY(const TSVGDimension& aValue) { SetAttribute("y", aValue.GetAsString()); }
void TSVGFilterPrimitive::SetInName(const std::string& aValue) { SetAttribute("in", aValue); }
void TSVGFilterPrimitive::SetResultName(const std::string& aValue) { SetAttribute("result", aValue); }

void TSVGFilterPrimitive::Init() {
  FSubRegion = TSVGRect::CreateUndefined();
  FOutBuffer = nullptr;
  FOutRegion = TSVGRect::CreateUndefined();
  FEvaluated = false;
  FOutResult = false;
}

TSVGFilter* TSVGFilterPrimitive::GetFilter() {
  auto* parent = dynamic_cast<TSVGFilter*>(ParentNode());
  return parent ? parent->GetEvaluatingFilter() : nullptr;
}

bool TSVGFilterPrimitive::GetFilterOutput(ISVGRoot* aRoot, TSVGRect& aSubRegion, RefPtr<ISVGBuffer>& aOutBuffer) {
  aOutBuffer = nullptr;
  TSVGFilter* filter = GetFilter();
  if (!filter) return false;
  if (!GetValid()) {
    RefPtr<ISVGFilterPrimitive> previous = filter->FindPrevious(aRoot, this);
    return previous && previous->GetFilterOutput(aRoot, aSubRegion, aOutBuffer);
  }
  if (!FEvaluated) {
    FEvaluated = true;
    TSVGRect region = GetSubRegion(aRoot);
    FOutResult = GetFilterOutputIndirect(aRoot, region, FOutBuffer) && FOutBuffer;
    FOutRegion = region;
  }
  aSubRegion = FOutRegion;
  aOutBuffer = FOutBuffer;
  return FOutResult;
}

TSVGRect TSVGFilterPrimitive::GetSubRegion(ISVGRoot* aRoot) {
  if (RectIsUndefined(FSubRegion)) FSubRegion = CalcSubRegion(aRoot);
  return FSubRegion;
}

TSVGRect TSVGFilterPrimitive::CalcSubRegion(ISVGRoot* aRoot) { return CalcNodeSubregion(aRoot, GetInName()); }

bool TSVGFilterPrimitive::GetFilterOutputIndirect(ISVGRoot*, TSVGRect&, RefPtr<ISVGBuffer>& aOutBuffer) {
  aOutBuffer = nullptr;
  return false;
}

TSVGRect TSVGFilterPrimitive::CalcNodeSubregion(ISVGRoot* aRoot, const std::string& aInName) {
  TSVGFilter* filter = GetFilter();
  if (!filter) return TSVGRect::CreateUndefined();
  TSVGRect fallback = TSVGRect::CreateUndefined();
  const TSVGElementType type = GetElementType();
  const bool ownRegion = type == elFeTile || type == elFeImage || type == elFeTurbulence;
  if (!ownRegion && ParseFilterIn(aInName) == fiFilterPrimitiveReference) {
    RefPtr<ISVGFilterPrimitive> input =
        aInName.empty() ? filter->FindPrevious(aRoot, this) : filter->Find(aRoot, this, aInName);
    if (input) fallback = input->GetSubRegion(aRoot);
  }
  if (RectIsUndefined(fallback)) fallback = filter->GetEffectsRegion();
  return CalcRegion(aRoot, GetX(), GetY(), GetWidth(), GetHeight(), fallback, filter->GetRefPrimitiveUnits(aRoot),
                    filter->GetObjectBBox());
}

bool TSVGFilterPrimitive::GetFilterInput(ISVGRoot* aRoot, const std::string& aInName, RefPtr<ISVGBuffer>& aInBuffer,
                                         TSVGRect& aInRegion) {
  aInBuffer = nullptr;
  TSVGFilter* filter = GetFilter();
  if (!filter) return false;
  TSVGFilterIn kind = ParseFilterIn(aInName);
  RefPtr<ISVGFilterPrimitive> input;
  TSVGRect fallback = TSVGRect::CreateUndefined();
  if (kind == fiFilterPrimitiveReference) {
    input = aInName.empty() ? filter->FindPrevious(aRoot, this) : filter->Find(aRoot, this, aInName);
    if (input)
      fallback = input->GetSubRegion(aRoot);
    else
      kind = fiSourceGraphic;
  }
  if (kind == fiFilterPrimitiveReference) return input->GetFilterOutput(aRoot, aInRegion, aInBuffer) && aInBuffer;

  if (RectIsUndefined(fallback)) fallback = filter->GetEffectsRegion();
  aInRegion = CalcRegion(aRoot, GetX(), GetY(), GetWidth(), GetHeight(), fallback,
                         filter->GetRefPrimitiveUnits(aRoot), filter->GetObjectBBox());
  switch (kind) {
    case fiSourceAlpha: aInBuffer = filter->GetSourceAlphaBuffer(aRoot); break;
    case fiBackgroundImage: aInBuffer = filter->GetBackgroundBuffer(aRoot); break;
    case fiBackgroundAlpha: aInBuffer = filter->GetBackgroundAlphaBuffer(aRoot); break;
    case fiFillPaint: aInBuffer = filter->GetPaintBuffer(aRoot, false); break;
    case fiStrokePaint: aInBuffer = filter->GetPaintBuffer(aRoot, true); break;
    default: aInBuffer = filter->GetSourceBuffer(aRoot); break;
  }
  return aInBuffer != nullptr;
}

RefPtr<ISVGBuffer> TSVGFilterPrimitive::CreateOutputBuffer(ISVGRoot* aRoot, const TSVGRect& aRect,
                                                           TSVGColorSpace aColorSpace, bool aPremultiplied) {
  TSVGFilter* filter = GetFilter();
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  if (!filter || !target) return nullptr;
  const TSVGRect area = SVGRectIntersect(aRect, filter->GetEffectsRegion());
  RefPtr<ISVGBuffer> buffer = MakeRef<TSVGBitmapBuffer>(target.get(), area, aColorSpace, aPremultiplied, true);
  return filter->ReserveBufferPixels(aRoot, BufferPixels(*buffer)) ? buffer : nullptr;
}

RefPtr<ISVGRenderBuffer> TSVGFilterPrimitive::CreateOutputRenderBuffer(ISVGRoot* aRoot, const TSVGRect& aRect,
                                                                       TSVGColorSpace aColorSpace,
                                                                       bool aPremultiplied) {
  TSVGFilter* filter = GetFilter();
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  if (!filter || !target) return nullptr;
  const TSVGRect area = SVGRectIntersect(aRect, filter->GetEffectsRegion());
  RefPtr<ISVGRenderBuffer> buffer = MakeRef<TSVGRenderBuffer>(target.get(), area, aColorSpace, aPremultiplied, true);
  return filter->ReserveBufferPixels(aRoot, BufferPixels(*buffer)) ? buffer : nullptr;
}

TSVGColorSpace TSVGFilterPrimitive::InterpolationColorSpace(ISVGRoot* aRoot) {
  TSVGRenderStateScope state(aRoot, {rspCSA});
  ApplySavedStyle(aRoot);
  return aRoot->GetCSA()->GetColorInterpolationFilters();
}

RefPtr<ISVGRenderContext> TSVGFilterPrimitive::RenderContext(ISVGRoot* aRoot) { return aRoot->GetCRC(); }

TSVGPoint TSVGFilterPrimitive::PrimitiveScale(ISVGRoot* aRoot) {
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  TSVGMatrix toDevice = aRoot->GetCTM();
  if (rc) toDevice = TSVGMatrix::Multiply(toDevice, rc->GetMatrix());
  TSVGPoint scale = ScaleFromTransform(toDevice);
  TSVGFilter* filter = GetFilter();
  if (filter && filter->GetRefPrimitiveUnits(aRoot) == ouObjectBoundingBox) {
    const TSVGRect box = filter->GetObjectBBox();
    if (RectIsUndefined(box)) return TSVGPoint{0, 0};
    scale.X *= box.GetWidth();
    scale.Y *= box.GetHeight();
  }
  return scale;
}

TSVGNumberArray TSVGFilterPrimitive::NumberArrayAttribute(const std::string& aName) {
  return TypedAttributeOr(aName, adtNumArray, &ISVGAttribute::GetAsNumArray, TSVGNumberArray{});
}

void TSVGFilterPrimitive::SetNumberAttribute(const std::string& aName, double aValue) {
  SetAttribute(aName, ConvertNumber(aValue));
}

void TSVGFilterPrimitive::SetNumberArrayAttribute(const std::string& aName, const TSVGNumberArray& aValue) {
  SetAttribute(aName, ConvertNumberArray(aValue));
}

void TSVGFilterPrimitive::ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec&) { ApplySavedStyle(aRoot); }

TSVGAttrDataType TSVGFilterPrimitive::AttributeDataType(const std::string& aAttributeName) {
  if (IsRegionName(aAttributeName)) return adtDimension;
  if (aAttributeName == "in" || aAttributeName == "result") return adtString;
  return TSVGElement::AttributeDataType(aAttributeName);
}

void TSVGFilterPrimitive::AttributeChanged(ISVGAttribute* aAttr) {
  TSVGElement::AttributeChanged(aAttr);
  if (aAttr && IsRegionName(aAttr->GetLocalName())) FSubRegion = TSVGRect::CreateUndefined();
}

void TSVGFilterPrimitive::AttributeRemoved(ISVGAttribute* aAttr) {
  TSVGElement::AttributeRemoved(aAttr);
  if (aAttr && IsRegionName(aAttr->GetLocalName())) FSubRegion = TSVGRect::CreateUndefined();
}

}  // namespace vekt
