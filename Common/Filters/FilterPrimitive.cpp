/*
 * Evaluates one filter primitive inside a TFilterEvaluation, which holds a result slot for each
 * primitive in it. GetFilterOutput runs the overridable GetFilterOutputIndirect once and serves
 * later requests from the slot. An evaluation pulls its data through GetFilterInput, which either
 * asks the referenced primitive for its output or fetches a standard input, so a request walks
 * back along the references. Subregions are resolved the same way and cached separately, since a
 * primitive without its own x, y, width or height may inherit them from its input. Output buffers
 * are cut to the evaluation's area.
 */
#include "Common/Filters/FilterPrimitive.h"

#include "Common/Core/GeomUtility.h"
#include "Common/Core/ValueWriters.h"
#include "Common/Elements/Objects.h"
#include "Common/Elements/RenderState.h"
#include "Common/Render/Buffers.h"

namespace vekt {

// The match is exact and case-sensitive. Any other text, the empty name included, counts as a
// reference; the callers then resolve it to a primitive or fall back.
TSVGFilterIn ParseFilterIn(const std::string& aName) {
  if (aName == "SourceGraphic") return fiSourceGraphic;
  if (aName == "SourceAlpha") return fiSourceAlpha;
  if (aName == "BackgroundImage") return fiBackgroundImage;
  if (aName == "BackgroundAlpha") return fiBackgroundAlpha;
  if (aName == "FillPaint") return fiFillPaint;
  if (aName == "StrokePaint") return fiStrokePaint;
  return fiFilterPrimitiveReference;
}

// Area of the destination rectangle, which ReserveWork uses as its measure of cost: 200 by 100
// gives 20000, an empty rectangle 0.
double BufferPixels(ISVGBuffer& aBuffer) {
  const TSVGRect rect = aBuffer.GetDestRect();
  return rect.IsEmpty() ? 0 : rect.GetWidth() * rect.GetHeight();
}

namespace {

// Tells a region that can show nothing from one that is merely unset. Undefined stands for no
// restriction, so it answers false; a region from 200 to 300 against an effects region from 0 to
// 100 has no overlap and answers true.
bool HoldsNoPixel(const TSVGRect& aRegion, const TSVGRect& aEffectsRegion) {
  if (RectIsUndefined(aRegion)) return false;
  const TSVGRect inside = SVGRectIntersect(aRegion, aEffectsRegion);
  return RectIsUndefined(inside) || inside.IsEmpty();
}

bool IsRegionName(const std::string& aName) {
  return aName == "x" || aName == "y" || aName == "width" || aName == "height";
}

}  // namespace

// An absent length comes back undefined, not 0, so that OwnRegion can tell a missing width or
// height from one given as zero.
TSVGDimension TSVGFilterPrimitive::GetHeight() { return DimensionAttribute("height", SVGDimUndefined()); }
TSVGDimension TSVGFilterPrimitive::GetWidth() { return DimensionAttribute("width", SVGDimUndefined()); }
TSVGDimension TSVGFilterPrimitive::GetX() { return DimensionAttribute("x", SVGDimUndefined()); }
TSVGDimension TSVGFilterPrimitive::GetY() { return DimensionAttribute("y", SVGDimUndefined()); }
std::string TSVGFilterPrimitive::GetInName() { return AnimatedText("in"); }
std::string TSVGFilterPrimitive::GetResultName() { return AnimatedText("result"); }
void TSVGFilterPrimitive::SetHeight(const TSVGDimension& aValue) { SetAttribute("height", aValue.GetAsString()); }
void TSVGFilterPrimitive::SetWidth(const TSVGDimension& aValue) { SetAttribute("width", aValue.GetAsString()); }
void TSVGFilterPrimitive::SetX(const TSVGDimension& aValue) { SetAttribute("x", aValue.GetAsString()); }
void TSVGFilterPrimitive::SetY(const TSVGDimension& aValue) { SetAttribute("y", aValue.GetAsString()); }
void TSVGFilterPrimitive::SetInName(const std::string& aValue) { SetAttribute("in", aValue); }
void TSVGFilterPrimitive::SetResultName(const std::string& aValue) { SetAttribute("result", aValue); }

// Returns false with a null buffer, and leaves aSubRegion as it was, when this primitive is not
// part of the evaluation.
bool TSVGFilterPrimitive::GetFilterOutput(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                          RefPtr<ISVGBuffer>& aOutBuffer) {
  aOutBuffer = nullptr;
  const size_t position = aEval.PositionOf(this);
  if (position >= aEval.Count()) return false;
  // This reference stays in use while other primitives are evaluated below, so the slots must not
  // move in memory during an evaluation.
  TFilterEvaluation::TResult& result = aEval.ResultAt(position);
  if (!result.Evaluated) {
    // Set before the work starts: a request that comes back here through the inputs gets what the
    // slot holds so far instead of recursing without end. It also means that a failed evaluation
    // is not repeated.
    result.Evaluated = true;
    TSVGRect region = SubRegion(aEval, aRoot);
    // The region is passed by reference and the override may change it, so what it leaves there is
    // kept as OutRegion, apart from the cached SubRegion. Success without a buffer is recorded as
    // failure.
    result.Produced = GetFilterOutputIndirect(aEval, aRoot, region, result.Output) && result.Output;
    result.OutRegion = region;
  }
  aSubRegion = result.OutRegion;
  aOutBuffer = result.Output;
  return result.Produced;
}

// Gives the subregion without producing any pixels, so defaults can be worked out before an input
// has been drawn. Undefined marks a slot not yet filled; a calculation that itself gives undefined
// is therefore repeated on the next call.
TSVGRect TSVGFilterPrimitive::SubRegion(TFilterEvaluation& aEval, ISVGRoot* aRoot) {
  const size_t position = aEval.PositionOf(this);
  if (position >= aEval.Count()) return CalcSubRegion(aEval, aRoot);
  TFilterEvaluation::TResult& result = aEval.ResultAt(position);
  if (RectIsUndefined(result.SubRegion)) result.SubRegion = CalcSubRegion(aEval, aRoot);
  return result.SubRegion;
}

TSVGRect TSVGFilterPrimitive::CalcSubRegion(TFilterEvaluation& aEval, ISVGRoot* aRoot) {
  return CalcNodeSubregion(aEval, aRoot, GetInName());
}

TSVGPoint TSVGFilterPrimitive::Reach(TFilterEvaluation&, ISVGRoot*) { return TSVGPoint{0, 0}; }

std::vector<std::string> TSVGFilterPrimitive::InputNames() { return {GetInName()}; }

// The base produces nothing, so a type that does not override this gets a failed result in its
// slot.
bool TSVGFilterPrimitive::GetFilterOutputIndirect(TFilterEvaluation&, ISVGRoot*, TSVGRect&,
                                                  RefPtr<ISVGBuffer>& aOutBuffer) {
  aOutBuffer = nullptr;
  return false;
}

TSVGRect TSVGFilterPrimitive::CalcNodeSubregion(TFilterEvaluation& aEval, ISVGRoot* aRoot,
                                                const std::string& aInName) {
  TSVGRect fallback = TSVGRect::CreateUndefined();
  const TSVGElementType type = GetElementType();
  // Primitives that read no input (and feTile, which fills its region from
  // its input's) default to the effects region, not to the previous
  // primitive's subregion.
  const bool ownRegion = type == elFeTile || type == elFeImage || type == elFeTurbulence || type == elFeFlood;
  if (!ownRegion && ParseFilterIn(aInName) == fiFilterPrimitiveReference) {
    // An empty name means the primitive before this one. When neither lookup finds a primitive the
    // cast gives null, and the fallback stays undefined.
    ISVGFilterPrimitive* input = aInName.empty() ? aEval.Previous(this) : aEval.Find(this, aInName);
    if (auto* primitive = dynamic_cast<TSVGFilterPrimitive*>(input)) fallback = primitive->SubRegion(aEval, aRoot);
  }
  // Reached by standard inputs, by the types listed above, by references that find nothing and by
  // an input whose own subregion is undefined.
  if (RectIsUndefined(fallback)) fallback = aEval.EffectsRegion();
  return OwnRegion(aEval, aRoot, fallback);
}

TSVGRect TSVGFilterPrimitive::OwnRegion(TFilterEvaluation& aEval, ISVGRoot* aRoot, const TSVGRect& aFallback) {
  const TSVGDimension width = GetWidth();
  const TSVGDimension height = GetHeight();
  TSVGRect region;
  {
    // Font-relative lengths take the primitive's own font size.
    TSVGRenderStateScope own(aRoot, {rspCSA});
    ApplySavedStyle(aRoot);
    region = CalcRegion(aRoot, GetX(), GetY(), width, height, aFallback, aEval.PrimitiveUnits(), aEval.ObjectBBox());
  }
  // A negative width or height leaves the primitive an empty subregion (a
  // transparent result), not an inverted rectangle, which reads as "no
  // region" and would stand for the whole effects region.
  if (region.IsUndefined()) return region;
  // Only an edge that a given width or height could have put wrong is pulled back: Left 10 with
  // Right 5 becomes 10 and 10, a region of zero width that keeps its position.
  if (!width.IsUndefined() && region.Right < region.Left) region.Right = region.Left;
  if (!height.IsUndefined() && region.Bottom < region.Top) region.Bottom = region.Top;
  return region;
}

// Fetches the named input and its region. For a primitive's result, aInRegion is the region that
// primitive reported; for a standard input, it is this primitive's own region with the effects
// region as default. The optional aResultRegion is defined only by a primitive's result, which is
// how TwoInputDefaultRegion tells the two cases apart.
bool TSVGFilterPrimitive::GetFilterInput(TFilterEvaluation& aEval, ISVGRoot* aRoot, const std::string& aInName,
                                         RefPtr<ISVGBuffer>& aInBuffer, TSVGRect& aInRegion,
                                         TSVGRect* aResultRegion) {
  aInBuffer = nullptr;
  TSVGFilterIn kind = ParseFilterIn(aInName);
  TSVGFilterPrimitive* input = nullptr;
  TSVGRect fallback = TSVGRect::CreateUndefined();
  if (kind == fiFilterPrimitiveReference) {
    input = dynamic_cast<TSVGFilterPrimitive*>(aEval.InputOf(this, aInName));
    if (input)
      fallback = input->SubRegion(aEval, aRoot);
    else
      kind = fiSourceGraphic;
  }
  if (kind == fiFilterPrimitiveReference) {
    const bool produced = input->GetFilterOutput(aEval, aRoot, aInRegion, aInBuffer) && aInBuffer;
    if (aResultRegion) *aResultRegion = aInRegion;
    if (produced && !aInBuffer->GetIsEmpty()) return true;
    // A result whose region holds no pixel (a zero or negative width or
    // height, or a subregion outside the effects region) is a transparent
    // image, not a missing one: the primitives that read it still run.
    if (!(aInBuffer && aInBuffer->GetIsEmpty()) && !HoldsNoPixel(aInRegion, aEval.EffectsRegion())) {
      // The input had pixels to show but did not produce them, so it is reported as missing; the
      // buffer is cleared so that the caller cannot pick up a partial result.
      aInBuffer = nullptr;
      return false;
    }
    aInBuffer = aEval.TransparentInput(aRoot);
    return aInBuffer != nullptr;
  }

  if (RectIsUndefined(fallback)) fallback = aEval.EffectsRegion();
  if (aResultRegion) *aResultRegion = TSVGRect::CreateUndefined();
  aInRegion = OwnRegion(aEval, aRoot, fallback);
  aInBuffer = aEval.StandardInput(aRoot, kind);
  return aInBuffer != nullptr;
}

// Smallest rectangle around both results: spans of 0 to 10 and 20 to 30 give 0 to 30. An undefined
// region, as GetFilterInput reports for a standard input, widens the default to the whole effects
// region.
TSVGRect TSVGFilterPrimitive::TwoInputDefaultRegion(TFilterEvaluation& aEval, const TSVGRect& aInResult,
                                                    const TSVGRect& aIn2Result) {
  if (RectIsUndefined(aInResult) || RectIsUndefined(aIn2Result)) return aEval.EffectsRegion();
  return SVGRectUnion(aInResult, aIn2Result);
}

bool TSVGFilterPrimitive::GetFilterInput(TFilterEvaluation& aEval, ISVGRoot* aRoot, const std::string& aInName,
                                         RefPtr<ISVGBuffer>& aInBuffer) {
  TSVGRect inRegion;
  return GetFilterInput(aEval, aRoot, aInName, aInBuffer, inRegion);
}

RefPtr<ISVGBuffer> TSVGFilterPrimitive::CreateOutputBuffer(TFilterEvaluation& aEval, ISVGRoot* aRoot,
                                                           const TSVGRect& aRect, TSVGColorSpace aColorSpace,
                                                           bool aPremultiplied) {
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  if (!target) return nullptr;
  // Cutting to the evaluation's area keeps a huge subregion from asking for pixels outside it. The
  // current buffer serves as the target for the new one, so without it there is no output.
  return aEval.MakeBuffer(aRoot, target.get(), SVGRectIntersect(aRect, aEval.Area()), aColorSpace, aPremultiplied);
}

RefPtr<ISVGRenderBuffer> TSVGFilterPrimitive::CreateOutputRenderBuffer(TFilterEvaluation& aEval, ISVGRoot* aRoot,
                                                                       const TSVGRect& aRect,
                                                                       TSVGColorSpace aColorSpace,
                                                                       bool aPremultiplied) {
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  if (!target) return nullptr;
  return aEval.MakeRenderBuffer(aRoot, target.get(), SVGRectIntersect(aRect, aEval.Area()), aColorSpace,
                                aPremultiplied);
}

// Takes colour space and premultiplication from the current buffer, for callers that have no
// format of their own to ask for.
RefPtr<ISVGRenderBuffer> TSVGFilterPrimitive::CreateOutputRenderBuffer(TFilterEvaluation& aEval, ISVGRoot* aRoot,
                                                                      const TSVGRect& aRect) {
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  if (!target) return nullptr;
  return CreateOutputRenderBuffer(aEval, aRoot, aRect, target->GetColorSpace(), target->GetPremultiplied());
}

// Adds the cost of reading the inputs to the primitive's own work and asks the evaluation for the
// total; the answer is the evaluation's. Null inputs cost nothing.
bool TSVGFilterPrimitive::ReserveWork(TFilterEvaluation& aEval, ISVGRoot* aRoot, ISVGBuffer* aOut, double aOwn,
                                      std::initializer_list<ISVGBuffer*> aInputs) {
  double work = aOwn;
  for (ISVGBuffer* input : aInputs) {
    if (!input) continue;
    const bool converted = aOut && (input->GetColorSpace() != aOut->GetColorSpace() ||
                                    input->GetPremultiplied() != aOut->GetPremultiplied());
    // An input in another colour space or alpha form than the output is charged for its conversion
    // too: 100 by 100 pixels count 10000 when the formats match and 10000 * (1 + kConvertWork)
    // when they differ. Without an output buffer no conversion is charged.
    work += BufferPixels(*input) * (converted ? 1 + kConvertWork : 1);
  }
  return aEval.ReserveWork(aRoot, work);
}

TSVGColorSpace TSVGFilterPrimitive::InterpolationColorSpace(ISVGRoot* aRoot) {
  // The saved style replaces the current one just for this lookup; the scope puts the caller's
  // style back on return.
  TSVGRenderStateScope state(aRoot, {rspCSA});
  ApplySavedStyle(aRoot);
  return aRoot->GetCSA()->GetColorInterpolationFilters();
}

RefPtr<ISVGRenderContext> TSVGFilterPrimitive::RenderContext(ISVGRoot* aRoot) { return aRoot->GetCRC(); }

// Reduces a paint to one colour. A reference to a paint server, or no paint at all, has no single
// colour to offer and gives aInitial.
TAlphaColor TSVGFilterPrimitive::PaintAsColor(const TSVGPaint& aPaint, TAlphaColor aCurrentColor,
                                              TAlphaColor aInitial) {
  if (!aPaint.HRef.IsEmpty() || aPaint.Paint.Kind == pkNone) return aInitial;
  return aPaint.Paint.Kind == pkCurrentColor ? aCurrentColor : aPaint.Paint.Color;
}

// Factors from primitive units to device pixels along each axis. In bounding-box units a length is
// a fraction of the box, so with a device scale of 2 and a box of 50 by 20 the result is (100,
// 40). Without a box the scale is zero.
TSVGPoint TSVGFilterPrimitive::PrimitiveScale(TFilterEvaluation& aEval, ISVGRoot* aRoot) {
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  TSVGMatrix toDevice = aRoot->GetCTM();
  if (rc) toDevice = TSVGMatrix::Multiply(toDevice, rc->GetMatrix());
  TSVGPoint scale = ScaleFromTransform(toDevice);
  if (aEval.PrimitiveUnits() == ouObjectBoundingBox) {
    const TSVGRect box = aEval.ObjectBBox();
    if (RectIsUndefined(box)) return TSVGPoint{0, 0};
    scale.X *= box.GetWidth();
    scale.Y *= box.GetHeight();
  }
  return scale;
}

// Unlike PrimitiveScale this keeps direction, so rotation and skew turn the vector. The box
// factors have to come before the matrix, as they apply along the user-space axes.
TSVGPoint TSVGFilterPrimitive::PrimitiveVector(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGPoint aVector) {
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  TSVGMatrix toDevice = aRoot->GetCTM();
  if (rc) toDevice = TSVGMatrix::Multiply(toDevice, rc->GetMatrix());
  if (aEval.PrimitiveUnits() == ouObjectBoundingBox) {
    const TSVGRect box = aEval.ObjectBBox();
    if (RectIsUndefined(box)) return TSVGPoint{0, 0};
    aVector.X *= box.GetWidth();
    aVector.Y *= box.GetHeight();
  }
  // Just the linear part of the matrix is applied: a vector is an offset, and a translation must
  // not move it. In bounding-box units, (0.1, 0) with a box 200 wide becomes (20, 0), and under a
  // plain scale of 2, (40, 0).
  return TSVGPoint{aVector.X * toDevice.m11 + aVector.Y * toDevice.m21,
                   aVector.X * toDevice.m12 + aVector.Y * toDevice.m22};
}

// An absent attribute gives an empty list, which SVGNumberPair reads as (0, 0).
TSVGNumberArray TSVGFilterPrimitive::NumberArrayAttribute(const std::string& aName) {
  return TypedAttributeOr(aName, adtNumArray, &ISVGAttribute::GetAsNumArray, TSVGNumberArray{});
}

void TSVGFilterPrimitive::SetNumberAttribute(const std::string& aName, double aValue) {
  SetAttribute(aName, ConvertNumber(aValue));
}

void TSVGFilterPrimitive::SetNumberArrayAttribute(const std::string& aName, const TSVGNumberArray& aValue) {
  SetAttribute(aName, ConvertNumberArray(aValue));
}

// The record passed in is ignored; the style applied is the one saved for this element.
void TSVGFilterPrimitive::ApplyStyle(ISVGRoot* aRoot, const TSVGStyleAttributeRec&) { ApplySavedStyle(aRoot); }

// Types the attributes shared by the primitives and leaves other names to TSVGElement; an
// override, such as the one for feImage, handles its own names first and then passes the rest
// down.
TSVGAttrDataType TSVGFilterPrimitive::AttributeDataType(const std::string& aAttributeName) {
  if (IsRegionName(aAttributeName)) return adtDimension;
  if (aAttributeName == "in" || aAttributeName == "result") return adtString;
  return TSVGElement::AttributeDataType(aAttributeName);
}

}  // namespace vekt
