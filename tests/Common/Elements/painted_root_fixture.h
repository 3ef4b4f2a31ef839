#pragma once
// A test root that holds one document of SVG text at a time and paints it
// into a new 64 x 64 context; the lines the root logs are collected.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Common/Render/MapData.h"
#include "tests/Common/Elements/test_root.h"
#include "windows/Render/ContextD2DWic.h"

namespace vekt::test {

class PaintedRootTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    RegisterZovDomVendor();
    RegisterSaxParser();
    Root = MakeRef<TTestSVGRoot>();
    Root->SetOnLogMsg([this](ISVGRoot*, ISVGXMLDocument*, const std::string& aMsg) { Log.push_back(aMsg); });
  }

  // Replaces the document (and the log) with a 64 x 64 svg around aBody.
  void Load(const std::string& aBody) {
    Root->Clear();
    Log.clear();
    Doc = TestRootLoad(*Root, "file:/tmp/main.svg",
                       "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                       "width='64' height='64'>" + aBody + "</svg>");
  }

  RefPtr<TSVGContextD2dWic> Paint() {
    RefPtr<TSVGContextD2dWic> rc = MakeRef<TSVGContextD2dWic>(kSize, kSize, csSRGB, true, bqHighQuality);
    EXPECT_TRUE(rc->BeginScene());
    rc->Clear(0);
    Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, kSize, kSize));
    rc->EndScene();
    return rc;
  }

  template <class T>
  T& Get(const std::string& aID) {
    return TestElement<T>(*Doc, aID);
  }

  // Logged lines that contain aText.
  int LogCount(const std::string& aText) const {
    int count = 0;
    for (const std::string& line : Log) count += line.find(aText) != std::string::npos;
    return count;
  }

  RefPtr<TTestSVGRoot> Root;
  RefPtr<ISVGXMLDocument> Doc;
  std::vector<std::string> Log;
};

// Premultiplied 0xAARRGGBB of one pixel.
inline uint32_t PixelAt(ISVGBitmap* aBitmap, int aX, int aY) {
  TSVGMapGuard map(aBitmap);
  if (!map.Map(maRead)) return 0xDEADBEEF;
  return *reinterpret_cast<const uint32_t*>(map->GetData() + aY * map->GetStride() + aX * 4);
}

inline int Channel(uint32_t aPixel, int aShift) { return (aPixel >> aShift) & 0xFF; }

inline int AlphaAt(ISVGBitmap* aBitmap, int aX, int aY) { return Channel(PixelAt(aBitmap, aX, aY), 24); }

}  // namespace vekt::test
