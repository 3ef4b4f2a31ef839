/*
 * Gives each test a fresh root whose messages collect in a log, and turns pixels into plain
 * channel values that can be compared with a tolerance. A test loads a body, paints it, then
 * samples the bitmap; loading again within a test replaces the document but keeps the root. The
 * context passed to painting decides where the pixels end up, so sampling must read that same
 * context.
 */
#pragma once
// A document root that loads a small SVG, paints it on the cairo context
// and reads pixels back, for the filter tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Common/Render/MapData.h"
#include "Common/Xml/SaxParser.h"
#include "tests/Common/Elements/test_root.h"
#include "windows/Render/ContextD2DWic.h"

namespace vekt::test {

// Straight (unpremultiplied) channels of one pixel.
struct TPixel {
  int A = 0;
  int R = 0;
  int G = 0;
  int B = 0;
};

class FilterTest : public ::testing::Test {
 protected:
  // Must equal the 64 that Load writes as the svg element's width and height.
  static constexpr int kSize = 64;

  void SetUp() override {
    RegisterZovDomVendor();
    RegisterSaxParser();
    Root = MakeRef<TTestSVGRoot>();
    Root->SetRenderOptions({sroClippath, sroFilters});
    Root->SetOnLogMsg([this](ISVGRoot*, ISVGXMLDocument*, const std::string& aMsg) { Log.push_back(aMsg); });
  }

  void Load(const std::string& aBody) {
    Root->Clear();
    Log.clear();
    Doc = TestRootLoad(*Root, "file:/tmp/filters.svg",
                       "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>" + aBody + "</svg>");
  }

  // Paints the document on a new transparent kSize x kSize context.
  RefPtr<TSVGContextD2dWic> Paint(ISVGRenderContext* aContext = nullptr) {
    // Created even when aContext is given; it is then returned unpainted, and the caller reads its
    // own context instead.
    RefPtr<TSVGContextD2dWic> rc = MakeRef<TSVGContextD2dWic>(kSize, kSize, csSRGB, true, bqHighQuality);
    ISVGRenderContext* target = aContext ? aContext : rc.get();
    EXPECT_TRUE(target->BeginScene());
    target->Clear(0);
    Root->SVGPaint(target, TSVGRect::Create(0, 0, kSize, kSize));
    target->EndScene();
    return rc;
  }

  static TPixel PixelAt(ISVGBitmap* aBitmap, int aX, int aY) {
    TSVGMapGuard map(aBitmap);
    if (!map.Map(maRead)) return TPixel{-1, -1, -1, -1};
    const uint32_t p = *reinterpret_cast<const uint32_t*>(map->GetData() + aY * map->GetStride() + aX * 4);
    TPixel pixel;
    pixel.A = static_cast<int>(p >> 24);
    // Without alpha there is no colour to recover, and the division below would be by zero.
    if (pixel.A == 0) return pixel;
    // Undoes premultiplication, rounding to nearest: alpha 128 with a stored 64 gives (64 * 255 +
    // 64) / 128 = 128.
    auto straight = [&](int aShift) { return (static_cast<int>((p >> aShift) & 0xFF) * 255 + pixel.A / 2) / pixel.A; };
    pixel.R = straight(16);
    pixel.G = straight(8);
    pixel.B = straight(0);
    return pixel;
  }

  template <class T>
  T& Get(const std::string& aID) {
    return TestElement<T>(*Doc, aID);
  }

  RefPtr<TTestSVGRoot> Root;
  RefPtr<ISVGXMLDocument> Doc;
  // Emptied by Load but not by Paint, so messages from repeated paints of one document add up.
  std::vector<std::string> Log;
};

// Channels equal within aTolerance.
inline ::testing::AssertionResult PixelNear(const TPixel& aActual, const TPixel& aExpected, int aTolerance = 2) {
  auto near = [&](int a, int b) { return a - b <= aTolerance && b - a <= aTolerance; };
  // When the expected alpha is 0 the colours are ignored.
  if (near(aActual.A, aExpected.A) && (aExpected.A == 0 || (near(aActual.R, aExpected.R) &&
                                                            near(aActual.G, aExpected.G) &&
                                                            near(aActual.B, aExpected.B))))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel ARGB " << aActual.A << "," << aActual.R << "," << aActual.G << ","
                                       << aActual.B << " expected " << aExpected.A << "," << aExpected.R << ","
                                       << aExpected.G << "," << aExpected.B;
}

}  // namespace vekt::test
