/*
 * Test fixture that loads SVG text into a fresh root for each test, paints it off screen and lets
 * the test read back single pixels and logged messages. Load must come before Paint or Get, since
 * both work on what it loaded.
 */
#pragma once
// A root with one document of SVG text, painted into a 64 x 64 context;
// log lines are collected.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Common/Render/MapData.h"
#include "tests/Common/Elements/test_root.h"
#include "windows/Render/ContextD2DWic.h"

namespace vekt::test {

class PaintServerTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    RegisterZovDomVendor();
    RegisterSaxParser();
    Root = MakeRef<TTestSVGRoot>();
    // Hooked up before any Load, so messages from parsing are collected as well as those from
    // painting.
    Root->SetOnLogMsg([this](ISVGRoot*, ISVGXMLDocument*, const std::string& aMsg) { Log.push_back(aMsg); });
  }

  void Load(const std::string& aBody) {
    Doc = TestRootLoad(*Root, "file:/tmp/main.svg",
                       "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                       "width='64' height='64'>" + aBody + "</svg>");
  }

  RefPtr<TSVGContextD2dWic> Paint() {
    RefPtr<TSVGContextD2dWic> rc = MakeRef<TSVGContextD2dWic>(kSize, kSize, csSRGB, true, bqHighQuality);
    EXPECT_TRUE(rc->BeginScene());
    // Starts fully transparent, so unpainted pixels read back as 0.
    rc->Clear(0);
    Root->SVGPaint(rc.get(), TSVGRect::Create(0, 0, kSize, kSize));
    rc->EndScene();
    return rc;
  }

  template <class T>
  T& Get(const std::string& aID) {
    return TestElement<T>(*Doc, aID);
  }

  // Counts matching lines, not occurrences; Log is never emptied here, so counts add up over
  // repeated loads and paints.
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
  // Rows are stride bytes apart, pixels 4; the coordinates must lie inside the bitmap.
  return *reinterpret_cast<const uint32_t*>(map->GetData() + aY * map->GetStride() + aX * 4);
}

// Shift 24 gives alpha, 16 red, 8 green, 0 blue: 0x80400000 at 16 yields 0x40.
inline int Channel(uint32_t aPixel, int aShift) { return (aPixel >> aShift) & 0xFF; }

}  // namespace vekt::test
