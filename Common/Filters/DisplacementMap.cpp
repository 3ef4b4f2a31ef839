/*
 * Moves the pixels of in by amounts read from the channels of in2. DeviceScale converts the scale
 * attribute to device pixels for both Reach and GetFilterOutputIndirect, so the margin kept around
 * the view fits the distance pixels really move. A scale of 0 takes a shorter path that draws the
 * input unmoved, but both inputs have to resolve on either path.
 */
#include "Common/Filters/DisplacementMap.h"

#include <cmath>

#include "Common/Core/GeomUtility.h"
#include "Common/Elements/Objects.h"
#include "Common/Filters/FilterDraw.h"

namespace vekt {

void TSVGFilterDisplacementMap::AfterConstruction() {
  TSVGFilterCustom::AfterConstruction();
  SetElementType(elFeDisplacementMap);
}

std::string TSVGFilterDisplacementMap::GetIn2Name() { return AnimatedText("in2"); }
double TSVGFilterDisplacementMap::GetScale() { return NumberAttribute("scale", 0); }

// Shared by both selectors so that they have the same alpha fallback. The type requested has to
// match the one AttributeDataType gives these names.
TSVGColorComponent TSVGFilterDisplacementMap::Selector(const std::string& aName) {
  return TypedAttributeOr(aName, adtColorComponent, &ISVGAttribute::GetAsColorComponent, ccAlpha);
}

TSVGColorComponent TSVGFilterDisplacementMap::GetXChannelSelector() { return Selector("xChannelSelector"); }
TSVGColorComponent TSVGFilterDisplacementMap::GetYChannelSelector() { return Selector("yChannelSelector"); }
void TSVGFilterDisplacementMap::SetIn2Name(const std::string& aValue) { SetAttribute("in2", aValue); }
void TSVGFilterDisplacementMap::SetScale(double aValue) { SetNumberAttribute("scale", aValue); }

void TSVGFilterDisplacementMap::SetXChannelSelector(TSVGColorComponent aValue) {
  SetAttribute("xChannelSelector", ConvertColorComponent(aValue));
}

void TSVGFilterDisplacementMap::SetYChannelSelector(TSVGColorComponent aValue) {
  SetAttribute("yChannelSelector", ConvertColorComponent(aValue));
}

TSVGRect TSVGFilterDisplacementMap::CalcSubRegion(TFilterEvaluation& aEval, ISVGRoot* aRoot) {
  // With in spanning 0 to 10 and in2 spanning 5 to 20 along x, the result spans 0 to 20.
  return SVGRectUnion(CalcNodeSubregion(aEval, aRoot, GetIn2Name()), CalcNodeSubregion(aEval, aRoot, GetInName()));
}

TSVGAttrDataType TSVGFilterDisplacementMap::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "in2") return adtString;
  if (aAttributeName == "scale") return adtNumber;
  if (aAttributeName == "xChannelSelector" || aAttributeName == "yChannelSelector") return adtColorComponent;
  return TSVGFilterCustom::AttributeDataType(aAttributeName);
}

double TSVGFilterDisplacementMap::DeviceScale(TFilterEvaluation& aEval, ISVGRoot* aRoot) {
  RefPtr<ISVGRenderContext> rc = aRoot->GetCRC();
  TSVGMatrix toDevice = aRoot->GetCTM();
  // Without a current render context the root's matrix alone decides the scale.
  if (rc) toDevice = TSVGMatrix::Multiply(toDevice, rc->GetMatrix());
  const TSVGPoint device = ScaleFromTransform(toDevice);
  // One number serves both axes, so unequal axis scales are joined by their root mean square: 1
  // and 7 give 5, and a scale of 10 becomes 50. A uniform scale of 2 stays 2.
  double deviceScale = GetScale() * std::sqrt((device.X * device.X + device.Y * device.Y) / 2);
  if (aEval.PrimitiveUnits() == ouObjectBoundingBox) {
    const TSVGRect box = aEval.ObjectBBox();
    // In bounding box units the scale is a fraction of the box, measured by the same mean of its
    // sides: a 10 x 70 box gives 50, so 0.1 stands for 5 before the device scale.
    deviceScale *= std::sqrt((box.GetWidth() * box.GetWidth() + box.GetHeight() * box.GetHeight()) / 2);
  }
  return deviceScale;
}

// A pixel moves by at most half the scale either way, and is mixed from
// the four pixels around where it lands.
TSVGPoint TSVGFilterDisplacementMap::Reach(TFilterEvaluation& aEval, ISVGRoot* aRoot) {
  // The absolute value is needed because a negative scale moves pixels just as far the opposite
  // way. A device scale of 15 gives 7.5, rounded up to 8, plus 1 for the neighbouring pixels mixed
  // in.
  const double reach = std::ceil(std::abs(DeviceScale(aEval, aRoot)) / 2) + 1;
  return TSVGPoint{reach, reach};
}

bool TSVGFilterDisplacementMap::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                                        RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGBuffer> in;
  TSVGRect inRegion;
  TSVGRect inResult;
  if (!GetFilterInput(aEval, aRoot, GetInName(), in, inRegion, &inResult)) return false;
  RefPtr<ISVGBuffer> map;
  TSVGRect mapRegion;
  TSVGRect mapResult;
  // The map is resolved before the scale is looked at because its result also shapes the default
  // region; a missing map therefore fails the primitive even at scale 0.
  if (!GetFilterInput(aEval, aRoot, GetIn2Name(), map, mapRegion, &mapResult)) return false;
  // The primitive's own x, y, width and height, also when an input is
  // another primitive's result.
  aSubRegion = OwnRegion(aEval, aRoot, TwoInputDefaultRegion(aEval, inResult, mapResult));
  if (GetScale() == 0) {
    // Nothing moves: the input as it is, within the subregion.
    RefPtr<ISVGRenderBuffer> out = CreateOutputRenderBuffer(aEval, aRoot, aSubRegion);
    // Drawing unmoved is charged one unit per output pixel. aOutBuffer is set only after the
    // reservation succeeds, so a refusal hands no buffer to the caller.
    if (!out || !ReserveWork(aEval, aRoot, out.get(), BufferPixels(*out), {in.get()})) return false;
    aOutBuffer = out;
    SVGDrawInputMoved(in.get(), out.get(), 0, 0);
    return true;
  }
  // The format comes from in, not from the map, so moved pixels can be written in the form they
  // were read.
  aOutBuffer = CreateOutputBuffer(aEval, aRoot, aSubRegion, in->GetColorSpace(), in->GetPremultiplied());
  if (!aOutBuffer) return false;

  // Every output pixel reads its displacement from the map and mixes the
  // four input pixels around where it lands.
  constexpr double kPixelWork = 14;
  // The charge follows the output's size, not the input's: 200 x 100 output pixels reserve 280000.
  if (!ReserveWork(aEval, aRoot, aOutBuffer.get(), BufferPixels(*aOutBuffer) * kPixelWork, {in.get(), map.get()}))
    return false;
  RefPtr<ISVGRenderContext> rc = RenderContext(aRoot);
  if (!rc) return false;
  // The map's channels are read in the primitive's colour space; the
  // image it moves keeps its own.
  return rc->FilterDisplacementMap(in.get(), map.get(), aOutBuffer.get(), DeviceScale(aEval, aRoot),
                                   GetXChannelSelector(), GetYChannelSelector(), InterpolationColorSpace(aRoot));
}

}  // namespace vekt
