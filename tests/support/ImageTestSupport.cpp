/*
 * Carries a picture from a renderer's bitmap to a pass or fail verdict. Snapshot copies the pixels
 * into a plain image, WritePng and ReadPng move such images to and from disk, and CompareImages
 * counts the pixels that differ while painting a picture of where. ExpectMatchesReference joins
 * the last three: it loads the stored picture, compares, and leaves files behind when too many
 * pixels are off.
 */
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "Common/Render/MapData.h"
#include "Common/Render/Bitmap.h"

namespace vekt::testing_support {

TRawImage Snapshot(ISVGBitmap* aBitmap, int aWidth, int aHeight) {
  TSVGMapGuard map(aBitmap);
  EXPECT_TRUE(map.Map(maRead));
  TRawImage image;
  if (!map.get()) return image;
  // The conversion runs on a copy, so the bitmap under test keeps its own pixel format.
  std::unique_ptr<TSVGMapData> copy = map->CreateCopy();
  copy->Convert(csSRGB, false);
  image.Width = static_cast<uint32_t>(aWidth);
  image.Height = static_cast<uint32_t>(aHeight);
  image.Pixels.reserve(static_cast<size_t>(aWidth) * static_cast<size_t>(aHeight) * 4);
  // Copying row by row packs the result at aWidth * 4 bytes a line. The size isn't checked against
  // the bitmap, so the caller must ask for no more than it holds.
  for (int y = 0; y < aHeight; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(copy->Row(y));
    image.Pixels.insert(image.Pixels.end(), row, row + aWidth * 4);
  }
  map.Release();
  return image;
}

bool WritePng(const TRawImage& aImage, const std::string& aPath) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!platform::codecs::EncodeImage(platform::codecs::TImageFormat::ifPng, aImage, bytes, error)) return false;
  std::ofstream out(aPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool ReadPng(const std::string& aPath, TRawImage& aImage) {
  std::ifstream in(aPath, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  return !bytes.empty() && platform::codecs::DecodePng(bytes.data(), bytes.size(), aImage, error);
}

TImageDiff CompareImages(const TRawImage& aExpected, const TRawImage& aActual, int aThreshold,
                         bool aIgnoreTransparent) {
  TImageDiff result;
  const uint32_t width = std::max(aExpected.Width, aActual.Width);
  const uint32_t height = std::max(aExpected.Height, aActual.Height);
  result.Total = static_cast<size_t>(width) * height;
  result.Picture.Width = width;
  result.Picture.Height = height;
  result.Picture.Pixels.assign(result.Total * 4, 255);
  const auto pixel = [](const TRawImage& image, uint32_t x, uint32_t y) -> const uint8_t* {
    if (x >= image.Width || y >= image.Height) return nullptr;
    return &image.Pixels[(static_cast<size_t>(y) * image.Width + x) * 4];
  };
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* e = pixel(aExpected, x, y);
      const uint8_t* a = pixel(aActual, x, y);
      // A pixel outside either image counts as differing whatever the threshold: 2 x 1 against 1 x
      // 1 gives a Total of 2 with at least one differing.
      bool differs = !e || !a;
      if (!differs && !(aIgnoreTransparent && e[3] == 0 && a[3] == 0)) {
        // Strictly more than the threshold: with 3, channels 10 and 13 agree, 10 and 14 do not.
        for (int c = 0; c < 4 && !differs; ++c) differs = std::abs(e[c] - a[c]) > aThreshold;
      }
      if (!differs) continue;
      ++result.Differing;
      uint8_t* out = &result.Picture.Pixels[(static_cast<size_t>(y) * width + x) * 4];
      out[0] = out[1] = 0;  // blue and green off: red
    }
  }
  return result;
}

void ExpectMatchesReference(const std::string& aName, const TRawImage& aActual) {
  const std::string refPath = std::string(VEKT_TEST_DATA_DIR) + "/render/" + aName + ".png";
  // Being set is enough, even to 0.
  if (std::getenv("VEKT_UPDATE_RENDER_REFS")) {
    ASSERT_TRUE(WritePng(aActual, refPath));
    return;
  }
  TRawImage expected;
  ASSERT_TRUE(ReadPng(refPath, expected)) << refPath;
  ASSERT_EQ(expected.Width, aActual.Width);
  ASSERT_EQ(expected.Height, aActual.Height);
  const TImageDiff diff = CompareImages(expected, aActual, kReferenceTolerance, false);
  // Rounds down: 100 x 100 pixels allow 5, and a picture under 2000 pixels allows none.
  const size_t allowed = diff.Total / kReferenceAllowanceDivisor;
  if (diff.Differing > allowed) {
    WritePng(aActual, aName + ".actual.png");
    WritePng(diff.Picture, aName + ".diff.png");
  }
  EXPECT_LE(diff.Differing, allowed) << aName << ": " << diff.Differing << " pixels differ; see "
                                     << std::filesystem::current_path().string() << "/" << aName
                                     << ".actual.png";
}

}  // namespace vekt::testing_support
