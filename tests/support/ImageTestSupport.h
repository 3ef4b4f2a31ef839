#pragma once
// Images for the pixel tests: snapshots of bitmaps, PNG files, and
// comparison against reference pictures.

#include <cstddef>
#include <string>

#include "Common/Core/IntfRender.h"
#include "platform/d2d/ImageCodecs.h"

namespace vekt::testing_support {

using platform::d2d::TRawImage;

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

// Expects aActual to match tests/data/render/<aName>.png: a channel may be
// off by a small tolerance and 0.5 % of the pixels by more. On a mismatch
// the actual image and a difference image are written to the working
// directory. With VEKT_UPDATE_RENDER_REFS set the reference is rewritten.
void ExpectMatchesReference(const std::string& aName, const TRawImage& aActual);

}  // namespace vekt::testing_support
