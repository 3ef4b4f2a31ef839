#pragma once
// Images for the pixel tests: snapshots of bitmaps, PNG files, and
// comparison against reference pictures.

#include <cstddef>
#include <string>

#include "Common/Core/IntfRender.h"
#include "platform/codecs/ImageCodecs.h"

namespace vekt::testing_support {

using platform::codecs::TRawImage;

// Straight sRGB BGRA of the top-left aWidth x aHeight pixels of a bitmap.
TRawImage Snapshot(ISVGBitmap* aBitmap, int aWidth, int aHeight);

bool ReadPng(const std::string& aPath, TRawImage& aImage);
bool WritePng(const TRawImage& aImage, const std::string& aPath);

struct TImageDiff {
  // Pixels where some channel differs by more than the threshold; images of
  // different sizes differ everywhere.
  size_t Differing = 0;
  size_t Total = 0;
  // White where the images agree, red where they differ.
  TRawImage Picture;
};

// Compares two straight-alpha images channel by channel. Pixels transparent
// in both never differ when aIgnoreTransparent.
TImageDiff CompareImages(const TRawImage& aExpected, const TRawImage& aActual, int aThreshold,
                         bool aIgnoreTransparent);

// The reference suite's lenient rule: a picture matches when at most 1 % of
// its pixels have a channel off by more than kLenientThreshold. Wrong output
// fails it; anti-aliasing differences between renderers do not.
constexpr int kLenientThreshold = 32;
inline bool MatchesLeniently(const TImageDiff& aDiff) { return aDiff.Differing * 100 <= aDiff.Total; }

// Expects aActual to match tests/data/render/<aName>.png. The references
// are drawn by this renderer, so only rounding may differ: a channel may be
// off by kReferenceTolerance, and one pixel in kReferenceAllowanceDivisor by
// more. A wrong join, cap or arc changes far more pixels than that. On a
// mismatch the actual image and a difference image are written to the
// working directory. With VEKT_UPDATE_RENDER_REFS set the reference is
// rewritten.
constexpr int kReferenceTolerance = 3;
constexpr size_t kReferenceAllowanceDivisor = 2000;
void ExpectMatchesReference(const std::string& aName, const TRawImage& aActual);

}  // namespace vekt::testing_support
