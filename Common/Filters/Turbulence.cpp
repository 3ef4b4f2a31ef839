#include "Common/Filters/Turbulence.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Common/Core/GeomUtility.h"
#include "Common/Filters/FilterParams.h"

namespace vekt {

namespace {

// The seed as the noise takes it: rounded to single precision as other
// renderers read it (so 16777219 seeds as 16777220, as they do), then
// truncated toward zero, within int.
int SeedValue(double aSeed) {
  if (std::isnan(aSeed)) return 0;
  constexpr double kLimit = 2147483647.0;
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  const double single = static_cast<float>(std::clamp(aSeed, -kFloatMax, kFloatMax));
  return static_cast<int>(std::trunc(std::clamp(single, -kLimit, kLimit)));
}

}  // namespace

void TSVGFilterTurbulence::AfterConstruction() {
  TSVGFilterCustom::AfterConstruction();
  SetElementType(elFeTurbulence);
}

TSVGNumberArray TSVGFilterTurbulence::GetBaseFrequency() { return NumberArrayAttribute("baseFrequency"); }

int32_t TSVGFilterTurbulence::GetNumOctaves() {
  return TypedAttributeOr("numOctaves", adtInteger, &ISVGAttribute::GetAsInteger, 1);
}

double TSVGFilterTurbulence::GetSeed() { return NumberAttribute("seed", 0); }

TSVGStitchTiles TSVGFilterTurbulence::GetStitchTiles() {
  return TypedAttributeOr("stitchTiles", adtStitchTiles, &ISVGAttribute::GetAsStitchTiles, stNoStitch);
}

TSVGTurbulenceType TSVGFilterTurbulence::GetTurbulenceType() {
  return TypedAttributeOr("type", adtTurbulenceType, &ISVGAttribute::GetAsTurbulenceType, ttTurbulence);
}

void TSVGFilterTurbulence::SetBaseFrequency(const TSVGNumberArray& aValue) {
  SetNumberArrayAttribute("baseFrequency", aValue);
}

void TSVGFilterTurbulence::SetNumOctaves(int32_t aValue) { SetAttribute("numOctaves", std::to_string(aValue)); }
void TSVGFilterTurbulence::SetSeed(double aValue) { SetNumberAttribute("seed", aValue); }

void TSVGFilterTurbulence::SetStitchTiles(TSVGStitchTiles aValue) {
  SetAttribute("stitchTiles", ConvertStitchTiles(aValue));
}

void TSVGFilterTurbulence::SetTurbulenceType(TSVGTurbulenceType aValue) {
  SetAttribute("type", ConvertTurbulenceType(aValue));
}

TSVGAttrDataType TSVGFilterTurbulence::AttributeDataType(const std::string& aAttributeName) {
  if (aAttributeName == "baseFrequency") return adtNumArray;
  if (aAttributeName == "numOctaves") return adtInteger;
  if (aAttributeName == "seed") return adtNumber;
  if (aAttributeName == "stitchTiles") return adtStitchTiles;
  if (aAttributeName == "type") return adtTurbulenceType;
  return TSVGFilterCustom::AttributeDataType(aAttributeName);
}

// Noise is a function of the position alone, but stitched noise fits its
// frequencies to the size of the buffer it fills: a smaller buffer would
// give other noise.
TSVGPoint TSVGFilterTurbulence::Reach(TFilterEvaluation&, ISVGRoot*) {
  if (GetStitchTiles() != stStitch) return TSVGPoint{0, 0};
  return kReachesAnywhere;
}

bool TSVGFilterTurbulence::GetFilterOutputIndirect(TFilterEvaluation& aEval, ISVGRoot* aRoot, TSVGRect& aSubRegion,
                                                   RefPtr<ISVGBuffer>& aOutBuffer) {
  RefPtr<ISVGRenderBuffer> target = aRoot->GetCRB();
  if (!target || target->GetBufferScaleX() == 0 || target->GetBufferScaleY() == 0) return false;
  aOutBuffer = CreateOutputBuffer(aEval, aRoot, aSubRegion, InterpolationColorSpace(aRoot), false);
  if (!aOutBuffer) return false;
  const TSVGPoint frequency = SVGNumberPair(GetBaseFrequency());
  RefPtr<ISVGRenderContext> rc = RenderContext(aRoot);
  if (!rc) return false;
  // A negative frequency is an error: the noise function would mirror it
  // into a pattern the document never asked for. The result is transparent.
  if (frequency.X < 0 || frequency.Y < 0) return rc->FilterFlood(aOutBuffer.get(), 0);
  // The noise is sampled from the user-space position of the output's first
  // pixel. The output starts on a whole pixel, which is not where the
  // subregion starts when the element lies a fraction of a pixel off the
  // grid, and it is cut to the effects region and the canvas, so it may
  // start inside the subregion: the origin is that pixel's corner taken back
  // to user space, or the noise would slide by the difference.
  TSVGRect noiseRegion = aSubRegion;
  if (RefPtr<ISVGRenderContext> targetRC = target->GetRC()) {
    const TSVGMatrix toDevice = targetRC->GetMatrix();
    if (toDevice.Determinant() != 0) {
      const TSVGRect dest = aOutBuffer->GetDestRect();
      const TSVGPoint origin = TransformPoint(TSVGPoint{dest.Left, dest.Top}, toDevice.Inverse());
      noiseRegion = TSVGRect::Create(origin.X, origin.Y, origin.X + aSubRegion.GetWidth(),
                                     origin.Y + aSubRegion.GetHeight());
    }
  }
  return rc->FilterTurbulence(aOutBuffer.get(), noiseRegion, frequency, GetNumOctaves(), SeedValue(GetSeed()),
                                    GetTurbulenceType() == ttFractalNoise, GetStitchTiles() == stStitch,
                                    aRoot->GetCTM());
}

}  // namespace vekt
