#include "Common/Filters/Turbulence.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Common/Core/GeomUtility.h"
#include "Common/Filters/FilterDraw.h"
#include "Common/Filters/FilterParams.h"
#include "Common/Render/Bitmap.h"
#include "Common/Render/FilterTurbulence.h"
#include "Common/Render/MapData.h"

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

// Mirrors the pixels of aBuffer across its vertical (aX) and horizontal
// (aY) centre lines.
void Mirror(ISVGBuffer* aBuffer, bool aX, bool aY) {
  TSVGMapGuard map(aBuffer);
  if (!map.Map(maReadWrite)) return;
  const int width = map->GetWidth(), height = map->GetHeight();
  if (aX) {
    for (int y = 0; y < height; ++y) std::reverse(map->Row(y), map->Row(y) + width);
  }
  if (aY) {
    for (int y = 0; y < height / 2; ++y) std::swap_ranges(map->Row(y), map->Row(y) + width, map->Row(height - 1 - y));
  }
  map.Release();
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
  if (frequency.X < 0 || frequency.Y < 0) return SVGFilterTransparent(rc.get(), aOutBuffer.get());
  // The noise is sampled from the user-space position of the output's first
  // pixel. The output starts on a whole pixel, which is not where the
  // subregion starts when the element lies a fraction of a pixel off the
  // grid, and it is cut to the effects region and the canvas, so it may
  // start inside the subregion: the origin is that pixel's corner taken back
  // to user space, or the noise would slide by the difference.
  // The noise is laid out from left to right and top to bottom in user
  // space. A buffer mirrored against user space (a filtered object drawn
  // through scale(-1, 1)) has its first pixel at the user-space right or
  // bottom: the noise then starts at the other corner and is mirrored with
  // the buffer, so that the object shows the same noise however it is drawn.
  TSVGRect noiseRegion = aSubRegion;
  bool flipX = false, flipY = false;
  if (RefPtr<ISVGRenderContext> targetRC = target->GetRC()) {
    const TSVGMatrix toDevice = targetRC->GetMatrix();
    if (toDevice.Determinant() != 0) {
      const TSVGRect dest = aOutBuffer->GetDestRect();
      const TSVGPoint origin = TransformRect(dest, toDevice.Inverse()).TopLeft();
      noiseRegion = TSVGRect::Create(origin.X, origin.Y, origin.X + aSubRegion.GetWidth(),
                                     origin.Y + aSubRegion.GetHeight());
      if (IsAxisAligned(toDevice)) {
        flipX = toDevice.m11 < 0;
        flipY = toDevice.m22 < 0;
      }
    }
  }
  // Every pixel sums, for each of its four channels, one lattice noise
  // lookup per octave (up to the octaves the noise computes).
  constexpr double kNoiseWork = 2.5;
  constexpr double kPixelWork = 2;
  const int octaves = std::clamp(GetNumOctaves(), 0, render::TSVGTurbulenceBuffer::kMaxOctaves);
  if (!ReserveWork(aEval, aRoot, aOutBuffer.get(), BufferPixels(*aOutBuffer) * (kPixelWork + 4 * kNoiseWork * octaves)))
    return false;
  if (!rc->FilterTurbulence(aOutBuffer.get(), noiseRegion, frequency, GetNumOctaves(), SeedValue(GetSeed()),
                            GetTurbulenceType() == ttFractalNoise, GetStitchTiles() == stStitch, aRoot->GetCTM()))
    return false;
  if (flipX || flipY) Mirror(aOutBuffer.get(), flipX, flipY);
  return true;
}

}  // namespace vekt
